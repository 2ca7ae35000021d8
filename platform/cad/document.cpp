/*
 * Builds a drawing's contents in memory and keeps its entities, handles, layers and file state in
 * step. An entity made by an add method goes onto the active layer, then through append and adopt,
 * which tie it to the document and enter its handle in the table that selection sets and
 * handleToObject look it up in. Erasing only marks and counts an entity; compact later sorts it
 * out of the drawing order. Loading stamps the file before reading it, and reloadIfChanged
 * compares that stamp with the disk, reads into a second document and moves the contents over, so
 * owner pointers have to be rewritten there.
 */
#include "platform/cad/document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/cad/application.h"
#include "platform/cad/dxf.h"

namespace cad {

// Only switching on is reported. A layer switched off stays in the owner's list until layersOn
// drops it. Assigning a whole Layer also comes through here, so the target keeps its own owner_,
// layer_ and listed_ and takes over just the on state. A flag outside a table has no owner and
// reports nothing.
LayerOnFlag& LayerOnFlag::operator=(bool v) {
  v_ = v;
  if (v && owner_) owner_->noteOn(*this);
  return *this;
}

bool validLayerName(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    // Where char is signed, a byte above 0x7F would be negative and fail the control character
    // test; as unsigned it passes, so names with accented or other non-ASCII letters are accepted.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
    if (std::string_view("<>/\\\":;?*|=,`").find(ch) != std::string_view::npos) return false;
  }
  return true;
}

// With layers "Road" and "ROADX" present, base "road" is tried as "road", then "roadX", and comes
// back as "roadXX". Nothing is reserved: two calls without adding the layer in between give the
// same name.
std::string freeLayerName(const Document& doc, std::string_view base) {
  std::string name(base);
  while (doc.layers().find(name)) name += 'X';
  return name;
}

Layers& Layers::operator=(Layers&& o) noexcept {
  NamedTable<Layer>::operator=(std::move(o));
  maybeOn_ = std::move(o.maybeOn_);
  // The Layer objects themselves do not move, so the pointers in maybeOn_ and in each flag's
  // layer_ stay good. Only owner_ still points at the table that was emptied, and a later
  // switch-on would be noted there.
  for (auto& l : *this) l->on.owner_ = this;
  return *this;
}

Layer& Layers::add(std::string_view name) {
  if (!validLayerName(name)) {
    std::string shown;
    // Control characters below 0x20 are shown as '?', so a line break in the name cannot split the
    // message.
    for (char c : name) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    throw Error(kErrInvalidInput, "Invalid input", "layer name \"" + shown + "\"");
  }
  return addAsRead(name);
}

Layer& Layers::addAsRead(std::string_view name) {
  if (Layer* l = find(name)) return *l;
  Layer& l = NamedTable<Layer>::add(name);
  // Both pointers must be set before noteOn, which lists f.layer_. A new layer starts on through
  // its constructor, which tells no one, so it has to be listed here by hand.
  l.on.owner_ = this;
  l.on.layer_ = &l;
  if (l.on) noteOn(l.on);
  return l;
}

// The listed_ mark keeps a layer from being listed twice. If A is switched off and on again with
// no layersOn call between, it is still listed and keeps its old place.
void Layers::noteOn(LayerOnFlag& f) {
  if (f.listed_) return;
  f.listed_ = true;
  maybeOn_.push_back(f.layer_);
}

std::vector<Layer*> Layers::layersOn() {
  // Clearing listed_ while dropping a layer that is off lets the next switch-on list it again,
  // then at the end. The result is a copy, so the caller may switch layers while walking it.
  std::erase_if(maybeOn_, [](Layer* l) {
    if (l->on) return false;
    l->on.listed_ = false;
    return true;
  });
  return maybeOn_;
}

std::string foldName(std::string_view s) {
  std::string out(s);
  // The cast is needed because std::tolower is undefined for negative values other than EOF.
  // Folding works byte by byte, so it does not change the length of the name.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// ---------------------------------------------------------------- linetypes

namespace {

struct StandardLinetype {
  std::string name;
  std::string description;
  std::vector<double> pattern;
};

// The standard linetype definitions, in drawing units at linetype scale 1.
const std::vector<StandardLinetype>& standardLinetypes() {
  // Built once, on the first call, and shared after that; the eight base patterns give 24 entries.
  static const std::vector<StandardLinetype> table = [] {
    struct Base {
      const char* name;
      const char* look;
      std::vector<double> pattern;
    };
    const std::vector<Base> bases = {
        {"BORDER", "__ __ . __ __ . ", {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}},
        {"CENTER", "____ _ ____ _ ", {1.25, -0.25, 0.25, -0.25}},
        {"DASHDOT", "__ . __ . ", {0.5, -0.25, 0.0, -0.25}},
        {"DASHED", "__ __ __ ", {0.5, -0.25}},
        {"DIVIDE", "____ . . ____ . . ", {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
        {"DOT", ". . . . ", {0.0, -0.25}},
        {"HIDDEN", "__ __ __ ", {0.25, -0.125}},
        {"PHANTOM", "______  __  __ ", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
    };
    std::vector<StandardLinetype> t;
    for (const auto& b : bases) {
      // Each pattern comes plain, at half size ("2") and at double size ("X2").
      for (auto [suffix, factor, what] :
           {std::tuple{"", 1.0, ""}, std::tuple{"2", 0.5, " (.5x)"}, std::tuple{"X2", 2.0, " (2x)"}}) {
        std::vector<double> p;
        // Scaling keeps the signs, so dashes stay dashes, gaps stay gaps and a dot stays 0. HIDDEN
        // {0.25, -0.125} gives HIDDEN2 {0.125, -0.0625} and HIDDENX2 {0.5, -0.25}.
        for (double d : b.pattern) p.push_back(d * factor);
        std::string name = std::string(b.name) + suffix;
        // Only the first letter stays a capital: HIDDEN2 is described as "Hidden (.5x) __ __ __ ".
        std::string desc =
            std::string(b.name).substr(0, 1) + foldName(std::string(b.name).substr(1)) + what + " " + b.look;
        t.push_back({name, desc, p});
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

void Linetypes::load(std::string_view name, std::string_view file) {
  if (find(name)) throw Error(kErrDuplicate, "Duplicate record name", "linetype " + std::string(name));
  // The file is never opened, only its name is compared, so a name with a folder in front is
  // refused. Both accepted names lead to the same built-in definitions.
  std::string f = foldName(file);
  if (f != "acad.lin" && f != "acadiso.lin")
    throw Error(kErrFileNotFound, "Filer error", "linetype file " + std::string(file));
  std::string key = foldName(name);
  for (const auto& s : standardLinetypes()) {
    if (foldName(s.name) == key) {
      // The entry takes the table's spelling, not the caller's: asking for "dashed2" adds
      // "DASHED2".
      Linetype& lt = add(s.name);
      lt.description = s.description;
      lt.pattern = s.pattern;
      return;
    }
  }
  throw Error(kErrInvalidInput, "Invalid input",
              "linetype " + std::string(name) + " is not in " + std::string(file));
}

std::vector<std::string> Linetypes::standardNames() {
  std::vector<std::string> out;
  for (const auto& s : standardLinetypes()) out.push_back(s.name);
  return out;
}

// ---------------------------------------------------------------- entities

std::unique_ptr<Entity> clone(const Entity& e) {
  // The kind decides which copy constructor runs, so the whole derived object is copied and not
  // just its Entity part. A new EntityKind needs a case here, or c stays null and the lines after
  // the switch dereference it.
  std::unique_ptr<Entity> c;
  switch (e.kind()) {
    case EntityKind::LwPolyline:
      c = std::make_unique<LwPolyline>(static_cast<const LwPolyline&>(e));
      break;
    case EntityKind::Polyline3d:
      c = std::make_unique<Polyline3d>(static_cast<const Polyline3d&>(e));
      break;
    case EntityKind::Line:
      c = std::make_unique<Line>(static_cast<const Line&>(e));
      break;
    case EntityKind::Text:
      c = std::make_unique<Text>(static_cast<const Text&>(e));
      break;
    case EntityKind::MText:
      c = std::make_unique<MText>(static_cast<const MText&>(e));
      break;
    case EntityKind::Circle:
      c = std::make_unique<Circle>(static_cast<const Circle&>(e));
      break;
    case EntityKind::Arc:
      c = std::make_unique<Arc>(static_cast<const Arc&>(e));
      break;
    case EntityKind::Point:
      c = std::make_unique<PointEntity>(static_cast<const PointEntity&>(e));
      break;
    case EntityKind::BlockReference:
      c = std::make_unique<BlockReference>(static_cast<const BlockReference&>(e));
      break;
  }
  // The copy constructor may carry these over from the source. Reset, the copy belongs to no
  // document, and the empty handle makes append ask for a new one instead of competing for the
  // source's.
  c->doc_ = nullptr;
  c->handle_.clear();
  c->erased_ = false;
  return c;
}

// ---------------------------------------------------------------- model space

void ModelSpace::compact() const {
  // Document::forget raises the counter, so reads with nothing newly erased cost no walk over the
  // entities.
  if (erasedCount_ == 0) return;
  // A stable partition keeps the drawing order of what remains: A, B (erased), C becomes A, C with
  // B moved to the graveyard. Only the owning pointers move, so references to the entities stay
  // valid.
  auto it =
      std::stable_partition(entities_.begin(), entities_.end(), [](const auto& e) { return !e->erased(); });
  for (auto j = it; j != entities_.end(); ++j) graveyard_.push_back(std::move(*j));
  entities_.erase(it, entities_.end());
  erasedCount_ = 0;
}

int ModelSpace::count() const {
  compact();
  return static_cast<int>(entities_.size());
}

// Indexes close up after an erase, so an index is good only until the next one. A loop that erases
// should walk the snapshot from entities() instead.
Entity& ModelSpace::item(int i) const {
  compact();
  if (i < 0 || i >= static_cast<int>(entities_.size()))
    throw Error(kErrInvalidInput, "Invalid input", "model space index " + std::to_string(i));
  return *entities_[i];
}

std::vector<Entity*> ModelSpace::entities() const {
  compact();
  std::vector<Entity*> out;
  out.reserve(entities_.size());
  for (const auto& e : entities_) out.push_back(e.get());
  return out;
}

Entity& ModelSpace::append(std::unique_ptr<Entity> e) {
  // Must come before the move, which leaves e empty. An entity that brings a handle keeps it
  // unless this document already uses it; one without gets a new handle.
  doc_.adopt(*e, e->handle().empty());
  entities_.push_back(std::move(e));
  doc_.touch();
  return *entities_.back();
}

namespace {
template <class T>
T& addNew(ModelSpace& ms, Document& doc, std::unique_ptr<T> e) {
  // The layer is set before append, so the entity enters the drawing already on the current layer;
  // a layer set on it earlier is overwritten.
  e->setLayer(doc.activeLayer().name);
  // Taken while e still owns the object. The move hands over ownership but does not relocate the
  // entity, so the reference stays good and keeps the derived type that append's result lacks.
  T& ref = *e;
  ms.append(std::move(e));
  return ref;
}
}  // namespace

LwPolyline& ModelSpace::addLightWeightPolyline(const std::vector<double>& xy) {
  auto e = std::make_unique<LwPolyline>();
  e->setCoordinates(xy);
  return addNew(*this, doc_, std::move(e));
}

Polyline3d& ModelSpace::add3DPoly(const std::vector<double>& xyz) {
  // Nine numbers make three vertices and eight are refused. An empty list passes and gives a
  // polyline without vertices.
  if (xyz.size() % 3 != 0) throw Error(kErrInvalidInput, "Invalid input", "coordinates not in threes");
  auto e = std::make_unique<Polyline3d>();
  for (size_t i = 0; i + 2 < xyz.size(); i += 3) e->vertices.push_back({xyz[i], xyz[i + 1], xyz[i + 2]});
  return addNew(*this, doc_, std::move(e));
}

Line& ModelSpace::addLine(Point3 a, Point3 b) {
  auto e = std::make_unique<Line>();
  e->start = a;
  e->end = b;
  return addNew(*this, doc_, std::move(e));
}

Text& ModelSpace::addText(std::string_view text, Point3 insertion, double height) {
  auto e = std::make_unique<Text>();
  e->text = std::string(text);
  e->insertion = insertion;
  // The alignment point starts at the insertion point; a caller who changes the alignment sets it
  // afterwards.
  e->alignmentPoint = insertion;
  e->height = height;
  if (auto v = doc_.getVariable("TEXTSTYLE"); std::holds_alternative<std::string>(v))
    e->style = std::get<std::string>(v);
  return addNew(*this, doc_, std::move(e));
}

MText& ModelSpace::addMText(Point3 insertion, double width, std::string_view contents) {
  auto e = std::make_unique<MText>();
  e->insertion = insertion;
  e->width = width;
  e->contents = std::string(contents);
  return addNew(*this, doc_, std::move(e));
}

Circle& ModelSpace::addCircle(Point3 center, double radius) {
  auto e = std::make_unique<Circle>();
  e->center = center;
  e->radius = radius;
  return addNew(*this, doc_, std::move(e));
}

Arc& ModelSpace::addArc(Point3 center, double radius, double a0, double a1) {
  auto e = std::make_unique<Arc>();
  e->center = center;
  e->radius = radius;
  e->startAngle = a0;
  e->endAngle = a1;
  return addNew(*this, doc_, std::move(e));
}

PointEntity& ModelSpace::addPoint(Point3 p) {
  auto e = std::make_unique<PointEntity>();
  e->position = p;
  return addNew(*this, doc_, std::move(e));
}

namespace {
// Decides between a path and a block name for insertBlock. "blocks/Tree" and "TREE.DXF" count as
// files; "Tree" and "A.1" are looked up as block names.
bool looksLikeFile(std::string_view s) {
  if (s.find('/') != std::string_view::npos || s.find('\\') != std::string_view::npos) return true;
  std::string f = foldName(s);
  return f.ends_with(".dxf") || f.ends_with(".dwg");
}

// The file a block name stands for: the path as given, else the same name with ".dxf" in place of
// ".dwg", else a file of the folder whose name matches without regard to case.
std::optional<std::filesystem::path> findBlockFile(std::string_view given) {
  std::string s(given);
  std::replace(s.begin(), s.end(), '\\', '/');
  std::filesystem::path p(s);
  // For "blocks\Tree.dwg" the candidates are blocks/Tree.dwg, then blocks/Tree.dxf; a path without
  // an extension gets ".dxf" added in the second. Each is tried exactly and then without regard to
  // case before the next one.
  std::vector<std::filesystem::path> tries{p};
  if (foldName(p.extension().string()) != ".dxf")
    tries.push_back(std::filesystem::path(p).replace_extension(".dxf"));
  std::error_code ec;
  for (const auto& t : tries) {
    if (std::filesystem::is_regular_file(t, ec)) return t;
    // A bare file name has an empty parent path, which cannot be listed, so the current folder
    // stands in for it. A folder that cannot be read sets ec and just ends the search for that
    // candidate.
    auto dir = t.parent_path().empty() ? std::filesystem::path(".") : t.parent_path();
    std::string want = foldName(t.filename().string());
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (foldName(it->path().filename().string()) == want && it->is_regular_file(ec)) return it->path();
    }
  }
  return std::nullopt;
}
}  // namespace

BlockReference& ModelSpace::insertBlock(Point3 at, std::string_view nameOrFile, double xs, double ys,
                                        double zs, double rotation) {
  Block* block = nullptr;
  if (looksLikeFile(nameOrFile)) {
    std::string s(nameOrFile);
    std::replace(s.begin(), s.end(), '\\', '/');
    std::string name = std::filesystem::path(s).stem().string();
    // A block already defined under the file's stem is used as it is and the file is not read, so
    // "a/Tree.dxf" and "b/Tree.dxf" share one definition.
    block = doc_.findBlock(name);
    if (!block) {
      auto file = findBlockFile(nameOrFile);
      if (!file) throw Error(kErrBlockFile, "File not found", std::string(nameOrFile));
      // When load raises, nothing has been added to this drawing yet. Definitions copied from src
      // below fill gaps only: a layer, linetype or text style this drawing already has wins over
      // the file's.
      auto src = Document::load(*file);
      Point3 base;
      if (auto v = src->getVariable("INSBASE"); std::holds_alternative<Point3>(v)) base = std::get<Point3>(v);
      // The block's entities keep their layers and linetypes: bring those definitions along.
      for (const auto& l : src->layers())
        if (!doc_.layers().find(l->name)) doc_.layers().addAsRead(l->name) = *l;
      for (const auto& lt : src->linetypes())
        if (!doc_.linetypes().find(lt->name)) doc_.linetypes().add(lt->name) = *lt;
      for (const auto& ts : src->textStyles())
        if (!doc_.textStyles().find(ts->name)) doc_.textStyles().add(ts->name) = *ts;
      Block& b = doc_.addBlock(name, base);
      for (Entity* e : src->modelSpace().entities()) {
        // src and its entities are destroyed at the end of this branch, so the block needs copies.
        // They get new handles because the file's handles may already be in use here.
        auto c = clone(*e);
        doc_.adopt(*c, true);
        b.entities.push_back(std::move(c));
      }
      b.attributeDefinitions = src->attributeDefinitions();
      block = &b;
    }
  } else {
    block = doc_.findBlock(nameOrFile);
    if (!block) throw Error(kErrBlockFile, "Block not found", std::string(nameOrFile));
  }
  auto ref = std::make_unique<BlockReference>();
  ref->name = block->name;
  ref->insertion = at;
  ref->xScale = xs;
  ref->yScale = ys;
  ref->zScale = zs;
  ref->rotation = rotation;
  const double c = std::cos(rotation), s = std::sin(rotation);
  for (const auto& d : block->attributeDefinitions) {
    Attribute a;
    a.handle = doc_.newHandle();
    a.tag = d.tag;
    a.text = d.defaultText;
    // The offset from the block's base is scaled first, then turned about the z axis and moved to
    // the insertion point. With base (0,0), definition (2,1), scales 2, rotation pi/2 and
    // insertion (10,20): dx = 4, dy = 2, giving x = 10 - 2 = 8 and y = 20 + 4 = 24.
    double dx = (d.position.x - block->base.x) * xs, dy = (d.position.y - block->base.y) * ys;
    a.position = {at.x + dx * c - dy * s, at.y + dx * s + dy * c, at.z + (d.position.z - block->base.z) * zs};
    // A mirrored block has a negative y scale; the text height must stay positive.
    a.height = d.height * std::fabs(ys);
    a.rotation = d.rotation + rotation;
    // Layer "0" in a definition means the layer the reference goes onto, which addNew sets to the
    // active layer as well. Other layer names are kept.
    a.layer = foldName(d.layer) == "0" ? doc_.activeLayer().name : d.layer;
    a.style = d.style;
    ref->attributes.push_back(std::move(a));
  }
  return addNew(*this, doc_, std::move(ref));
}

// ---------------------------------------------------------------- selection sets

int SelectionSet::count() const { return static_cast<int>(entities().size()); }

// The list is resolved again on each call, so an index can shift when an entity is erased; for a
// loop, take entities() once.
Entity& SelectionSet::item(int i) const {
  auto all = entities();
  if (i < 0 || i >= static_cast<int>(all.size()))
    throw Error(kErrInvalidInput, "Invalid input", "selection index " + std::to_string(i));
  return *all[i];
}

// The set stores handles, not pointers. An entity already in it keeps its first place.
void SelectionSet::addItem(Entity& e) {
  if (std::find(handles_.begin(), handles_.end(), e.handle()) == handles_.end())
    handles_.push_back(e.handle());
}

// Handles are looked up at each call, and forget removes them from the document's table, so erased
// entities drop out without the set being told.
std::vector<Entity*> SelectionSet::entities() const {
  std::vector<Entity*> out;
  for (const auto& h : handles_)
    if (Entity* e = doc_.handleToObject(h); e && !e->erased()) out.push_back(e);
  return out;
}

void SelectionSet::selectOnScreen(std::string_view prompt) {
  auto picked = application().picker().selectEntities(doc_, prompt);
  if (!picked) return;
  // Handles are unique only within one document: one picked from another drawing could name a
  // different entity here, so foreign, null and erased picks are skipped.
  for (Entity* e : *picked)
    if (e && e->document() == &doc_ && !e->erased()) addItem(*e);
}

SelectionSet& SelectionSets::add(std::string_view name) {
  if (find(name)) throw Error(kErrDuplicate, "Duplicate record name", "selection set " + std::string(name));
  sets_.push_back(std::make_unique<SelectionSet>(doc_, std::string(name)));
  return *sets_.back();
}

SelectionSet* SelectionSets::find(std::string_view name) {
  std::string key = foldName(name);
  for (auto& s : sets_)
    if (foldName(s->name()) == key) return s.get();
  return nullptr;
}

// An unknown name is ignored. References to the removed set become invalid, while those to other
// sets stay good.
void SelectionSets::remove(std::string_view name) {
  std::string key = foldName(name);
  std::erase_if(sets_, [&](const auto& s) { return foldName(s->name()) == key; });
}

// ---------------------------------------------------------------- document

Document::Document() : ms_(*this), selectionSets_(*this) {
  // activeLayer falls back on layer "0" and dereferences it without a test, so this layer must
  // exist.
  layers_.add("0");
  linetypes_.add("ByBlock");
  linetypes_.add("ByLayer");
  linetypes_.add("Continuous").description = "Solid line";
  textStyles_.add("Standard");
  dimStyles_.add("Standard");
  // The type of the first value fixes the type of the variable, because setVariable converts later
  // values to it or refuses them: 0L makes a whole number, 0.0 a real. Writing to vars_ directly
  // leaves a new document unmodified.
  vars_["PDMODE"] = 0L;
  vars_["PDSIZE"] = 0.0;
  vars_["SDI"] = 0L;
  vars_["LTSCALE"] = 1.0;
  vars_["TEXTSTYLE"] = std::string("Standard");
  vars_["DIMSTYLE"] = std::string("Standard");
  vars_["INSBASE"] = Point3{};
}

Document::~Document() = default;

std::unique_ptr<Document> Document::load(const std::filesystem::path& file) {
  auto doc = std::make_unique<Document>();
  // Stamped before it is read: a change made while it is read shows at the next check.
  auto stamp = stampOf(file);
  readDxf(*doc, file);
  // Made absolute so that save and the disk check still find the file after the program's current
  // folder changes.
  doc->file_ = std::filesystem::absolute(file).lexically_normal();
  doc->stamp_ = stamp;
  // Adding entities and blocks during the read marks the document as changed, so the mark is
  // cleared afterwards.
  doc->dirty_ = false;
  return doc;
}

void Document::save() { saveAs(file_); }

void Document::saveAs(const std::filesystem::path& file) {
  // Written first: when this raises, the document keeps its old file name, stamp and unsaved mark.
  writeDxf(*this, file);
  file_ = std::filesystem::absolute(file).lexically_normal();
  stamp_ = stampOf(file_);
  dirty_ = false;
}

void Document::setFullName(std::filesystem::path p) {
  file_ = std::move(p);
  // The stamp described the previous file. Without one, changedOnDisk answers false until the next
  // load or save.
  stamp_.reset();
}

std::optional<Document::FileStamp> Document::stampOf(const std::filesystem::path& file) {
  std::error_code ec;
  FileStamp s;
  s.time = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  s.size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  return s;
}

bool Document::changedOnDisk() const {
  if (!stamp_) return false;
  auto now = stampOf(file_);
  // A file that is gone or unreadable gives no stamp and counts as changed.
  return !now || *now != *stamp_;
}

bool Document::reloadIfChanged() {
  if (dirty_ || !changedOnDisk()) return false;
  // Read into a separate document, so an exception leaves this one and its stamp untouched.
  // Unsaved changes stop the reload before this point.
  auto fresh = load(file_);
  takeContents(*fresh);
  regen();
  return true;
}

void Document::takeContents(Document& fresh) {
  // The old entities leave the drawing but stay alive for any reference a caller still holds.
  ms_.compact();
  for (auto& e : ms_.entities_) {
    // Marked directly and not through forget, since the handle table is replaced as a whole below
    // and erasedCount_ is reset.
    e->erased_ = true;
    e->doc_ = nullptr;
    ms_.graveyard_.push_back(std::move(e));
  }
  ms_.entities_ = std::move(fresh.ms_.entities_);
  ms_.erasedCount_ = 0;
  // The entities still point at fresh, which is destroyed when reloadIfChanged returns. Those
  // inside the blocks need the same change.
  for (auto& e : ms_.entities_) e->doc_ = this;
  for (auto& b : fresh.blocks_)
    for (auto& e : b->entities) e->doc_ = this;
  // blockIndex_ holds positions in blocks_, so the two must be moved together.
  blocks_ = std::move(fresh.blocks_);
  blockIndex_ = std::move(fresh.blockIndex_);
  // The old Layer objects are destroyed here, so a Layer pointer or reference kept from before a
  // reload must be looked up again.
  layers_ = std::move(fresh.layers_);
  linetypes_ = std::move(fresh.linetypes_);
  textStyles_ = std::move(fresh.textStyles_);
  dimStyles_ = std::move(fresh.dimStyles_);
  // SDI belongs to the program, not to the drawing: the program's setting stays.
  auto sdi = vars_.find("SDI");
  if (sdi != vars_.end()) fresh.vars_["SDI"] = sdi->second;
  vars_ = std::move(fresh.vars_);
  clayer_ = std::move(fresh.clayer_);
  attdefs_ = std::move(fresh.attdefs_);
  appIds_ = std::move(fresh.appIds_);
  // The table holds entity addresses, and these survive the move of the owning pointers. The
  // counter comes along so that new handles do not repeat those from the file.
  handles_ = std::move(fresh.handles_);
  nextHandle_ = fresh.nextHandle_;
  // A selection set named entities of the old contents.
  for (int i = 0; i < selectionSets_.count(); ++i) selectionSets_.item(i).clear();
  stamp_ = fresh.stamp_;
  dirty_ = false;
}

Block* Document::findBlock(std::string_view name) {
  auto it = blockIndex_.find(foldName(name));
  return it == blockIndex_.end() ? nullptr : blocks_[it->second].get();
}

Block& Document::addBlock(std::string_view name, Point3 base) {
  // An existing block comes back with its own base and contents; the base passed in is then
  // ignored.
  if (Block* b = findBlock(name)) return *b;
  auto b = std::make_unique<Block>();
  b->name = std::string(name);
  b->base = base;
  // The size before push_back is the position the new block will get, so this line has to come
  // first.
  blockIndex_.emplace(foldName(name), blocks_.size());
  blocks_.push_back(std::move(b));
  touch();
  return *blocks_.back();
}

Layer& Document::activeLayer() {
  if (Layer* l = layers_.find(clayer_)) return *l;
  // The current layer's name may be missing from the table; the fallback is stored so that later
  // calls agree.
  clayer_ = "0";
  return *layers_.find("0");
}

void Document::setActiveLayer(std::string_view name) {
  const Layer* l = layers_.find(name);
  if (!l) throw Error(kErrKeyNotFound, "Key not found", "layer " + std::string(name));
  // Takes the table's spelling: setting "road" when the layer is "Road" stores "Road".
  clayer_ = l->name;
}

VariableValue Document::getVariable(std::string_view name) const {
  std::string key = foldName(name);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  // These three names are answered from the document's state, not from vars_. The const_cast is
  // needed because activeLayer may reset a stale current layer.
  if (key == "CLAYER") return const_cast<Document*>(this)->activeLayer().name;
  if (key == "DWGNAME") return this->name();
  if (key == "DWGPREFIX") return path().string();
  auto it = vars_.find(key);
  if (it == vars_.end())
    throw Error(kErrInvalidInput, "Invalid input", "system variable " + std::string(name));
  return it->second;
}

void Document::setVariable(std::string_view name, VariableValue v) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  if (key == "CLAYER") {
    if (!std::holds_alternative<std::string>(v)) throw Error(kErrInvalidInput, "Invalid input", "CLAYER");
    setActiveLayer(std::get<std::string>(v));
    return;
  }
  auto it = vars_.find(key);
  // A known variable keeps its type: LTSCALE set to the whole number 2 stores 2.0, PDMODE set to
  // 2.6 stores 3, and a string for either is refused. An unknown name creates a variable of the
  // type passed.
  if (it != vars_.end() && it->second.index() != v.index()) {
    // Whole numbers and reals stand in for one another, as an automation client passes them.
    if (std::holds_alternative<double>(it->second) && std::holds_alternative<long>(v))
      v = static_cast<double>(std::get<long>(v));
    else if (std::holds_alternative<long>(it->second) && std::holds_alternative<double>(v))
      v = static_cast<long>(std::lround(std::get<double>(v)));
    else
      throw Error(kErrInvalidInput, "Invalid input", "system variable " + key);
  }
  vars_[key] = std::move(v);
  // SDI is the program's setting and is not written to the file: setting it changes no drawing.
  if (key != "SDI") touch();
}

void Document::registerApp(std::string_view app) {
  std::string key = foldName(app);
  for (const auto& a : appIds_)
    if (foldName(a) == key) return;
  appIds_.emplace_back(app);
}

Entity* Document::handleToObject(std::string_view handle) const {
  std::string key(handle);
  // newHandle writes upper-case hex digits, so "1a3" has to become "1A3" to be found.
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  auto it = handles_.find(key);
  return it == handles_.end() ? nullptr : it->second;
}

std::string Document::newHandle() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lX", nextHandle_++);
  return buf;
}

// Text that does not start with a hex number, or one too large, is ignored and leaves the counter
// alone. Reserving "1FF" moves the counter to 0x200, and a handle below the counter changes
// nothing.
void Document::reserveHandle(std::string_view h) {
  unsigned long v = 0;
  try {
    v = std::stoul(std::string(h), nullptr, 16);
  } catch (...) {
    return;
  }
  if (v >= nextHandle_) nextHandle_ = v + 1;
}

void Document::adopt(Entity& e, bool fresh) {
  e.doc_ = this;
  // A new handle is given when asked for, when there is none, or when the entity's own is already
  // taken here, since the table holds one entity per handle. Otherwise the handle stays and the
  // counter is moved past it.
  if (fresh || e.handle_.empty() || handles_.count(e.handle_))
    e.handle_ = newHandle();
  else
    reserveHandle(e.handle_);
  handles_[e.handle_] = &e;
}

// Leaves the entity in model space until the next compact, which moves out only entities whose
// erased_ is set; this method does not set it.
void Document::forget(Entity& e) {
  handles_.erase(e.handle_);
  ++ms_.erasedCount_;
  touch();
}

Point3 Document::getPoint(std::string_view prompt) {
  auto p = application().picker().getPoint(*this, prompt);
  if (!p) throw Error(kErrCancelled, "User cancelled the pick");
  return *p;
}

void Document::regen() {
  // Raised before the views are told, so a listener already sees the new number. Regenerating does
  // not mark the drawing as changed.
  ++revision_;
  application().notifyRegen(*this);
}

}  // namespace cad
