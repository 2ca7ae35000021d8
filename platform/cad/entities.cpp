/*
 * Implements the changes and lookups on entities that need rules. An entity attached to a document
 * checks layer and linetype names against that document's tables and reports changes through
 * touch(); one without a document takes names as given. Extended data is kept as one group of
 * items per application, each led by its 1001 item, which is how groups are found again.
 */
#include "platform/cad/entities.h"

#include "platform/cad/document.h"

namespace cad {

const char* Entity::objectName() const {
  switch (kind_) {
    case EntityKind::LwPolyline:
      return "AcDbPolyline";
    case EntityKind::Polyline3d:
      return "AcDb3dPolyline";
    case EntityKind::Line:
      return "AcDbLine";
    case EntityKind::Text:
      return "AcDbText";
    case EntityKind::MText:
      return "AcDbMText";
    case EntityKind::Circle:
      return "AcDbCircle";
    case EntityKind::Arc:
      return "AcDbArc";
    case EntityKind::Point:
      return "AcDbPoint";
    case EntityKind::BlockReference:
      return "AcDbBlockReference";
  }
  return "AcDbEntity";
}

void Entity::setLayer(std::string_view name) {
  if (doc_) {
    const Layer* l = doc_->layers().find(name);
    if (!l) throw Error(kErrKeyNotFound, "Key not found", "layer " + std::string(name));
    // Keeps the table's spelling of the name, not the caller's.
    layer_ = l->name;
    doc_->touch();
  } else {
    layer_ = std::string(name);
  }
}

void Entity::setColor(int aci) {
  if (aci < 0 || aci > 256) throw Error(kErrInvalidInput, "Invalid input", "colour " + std::to_string(aci));
  color_ = aci;
  if (doc_) doc_->touch();
}

void Entity::setLinetype(std::string_view name) {
  std::string f = foldName(name);
  // ByLayer and ByBlock are settled before the table is searched, because they are not linetypes
  // of the drawing, and are stored in one fixed spelling whatever the caller typed.
  if (f == "bylayer") {
    linetype_ = "ByLayer";
  } else if (f == "byblock") {
    linetype_ = "ByBlock";
  } else if (doc_) {
    const Linetype* lt = doc_->linetypes().find(name);
    if (!lt) throw Error(kErrKeyNotFound, "Key not found", "linetype " + std::string(name));
    linetype_ = lt->name;
  } else {
    linetype_ = std::string(name);
  }
  if (doc_) doc_->touch();
}

void Entity::setXData(const std::vector<XDataItem>& items) {
  if (items.empty() || items.front().code != 1001 ||
      !std::holds_alternative<std::string>(items.front().value))
    throw Error(kErrInvalidInput, "Invalid input",
                "extended data must begin with 1001 and the application name");
  const std::string& app = std::get<std::string>(items.front().value);
  if (app.empty()) throw Error(kErrInvalidInput, "Invalid input", "empty application name");
  // Starts at 1 because item 0 is the 1001 just checked. A second 1001 is refused, since it would
  // begin another application's data inside this group. All checks come before the first change,
  // so refused input leaves entity and document as they were.
  for (size_t i = 1; i < items.size(); ++i) {
    int c = items[i].code;
    if (c < 1000 || c > 1071 || c == 1001)
      throw Error(kErrInvalidInput, "Invalid input", "extended data group code " + std::to_string(c));
  }
  if (doc_) {
    doc_->registerApp(app);
    doc_->touch();
  }
  std::string key = foldName(app);
  for (auto& group : xdata_) {
    // The std::get relies on every stored group beginning with its application name as text.
    if (foldName(std::get<std::string>(group.front().value)) == key) {
      group = items;
      return;
    }
  }
  xdata_.push_back(items);
}

std::vector<XDataItem> Entity::getXData(std::string_view app) const {
  std::string key = foldName(app);
  for (const auto& group : xdata_)
    if (foldName(std::get<std::string>(group.front().value)) == key) return group;
  return {};
}

// Erasing twice does nothing. On a locked layer it throws before anything changes, so the entity
// stays in the drawing.
void Entity::erase() {
  if (erased_) return;
  if (doc_) {
    const Layer* l = doc_->layers().find(layer_);
    if (l && l->locked) throw Error(kErrLockedLayer, "On locked layer", "layer " + layer_);
    doc_->forget(*this);
  }
  erased_ = true;
}

std::vector<double> LwPolyline::coordinates() const {
  std::vector<double> out;
  out.reserve(vertices.size() * 2);
  for (const auto& v : vertices) {
    out.push_back(v.x);
    out.push_back(v.y);
  }
  return out;
}

// Replaces the vertices entirely, so earlier widths and bulges go back to 0. An odd count is
// refused before the old vertices are cleared; an empty list leaves none.
void LwPolyline::setCoordinates(const std::vector<double>& xy) {
  if (xy.size() % 2 != 0) throw Error(kErrInvalidInput, "Invalid input", "odd number of coordinates");
  vertices.clear();
  for (size_t i = 0; i + 1 < xy.size(); i += 2) vertices.push_back({xy[i], xy[i + 1]});
}

std::vector<double> Polyline3d::coordinates() const {
  std::vector<double> out;
  out.reserve(vertices.size() * 3);
  for (const auto& v : vertices) {
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
  }
  return out;
}

std::vector<Attribute*> BlockReference::getAttributes() {
  std::vector<Attribute*> out;
  // The pointers lead into the attributes vector and become invalid once attributes are added or
  // removed.
  for (auto& a : attributes) out.push_back(&a);
  return out;
}

}  // namespace cad
