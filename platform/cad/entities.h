#pragma once
// Entities of a drawing: the common properties every drawn object carries (handle, layer, colour,
// linetype, extended data) and the kinds of object the programs draw.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cad {

class Document;

// An error raised by the drawing layer, with a number and a description, as an automation
// server reports it to the caller's error trap.
class Error : public std::runtime_error {
 public:
  Error(long number, const std::string& description, std::string detail = {})
      : std::runtime_error(description), number_(number), detail_(std::move(detail)) {}
  long number() const { return number_; }
  std::string description() const { return what(); }
  // Extra words for a log or a message (for a missing file: its full path).
  const std::string& detail() const { return detail_; }

 private:
  long number_;
  std::string detail_;
};

// Error numbers.
inline constexpr long kErrFileNotFound = 1;  // description "Filer error"
inline constexpr long kErrKeyNotFound = 2;   // description "Key not found"
inline constexpr long kErrDuplicate = 3;     // description "Duplicate record name"
inline constexpr long kErrInvalidInput = 4;  // description "Invalid input"
inline constexpr long kErrLockedLayer = 5;   // description "On locked layer"
inline constexpr long kErrCancelled = 6;     // description "User cancelled the pick"
inline constexpr long kErrWriteFailed = 7;   // description "Drawing file could not be written"
inline constexpr long kErrBadFile = 8;       // description "Invalid drawing file"
inline constexpr long kErrBlockFile = static_cast<long>(0x8020004AL);  // block drawing not found

struct Point3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Point3&, const Point3&) = default;
};

inline constexpr int kByBlock = 0;
inline constexpr int kByLayer = 256;

// One item of extended data: a group code (1000 string, 1001 application name, 1002 brace,
// 1003 layer name, 1005 handle, 1010 point, 1040-1042 reals, 1070 16-bit and 1071 32-bit whole
// numbers) and its value.
struct XDataItem {
  int code = 1000;
  std::variant<std::string, double, long, Point3> value;
  friend bool operator==(const XDataItem&, const XDataItem&) = default;
};

enum class EntityKind { LwPolyline, Polyline3d, Line, Text, MText, Circle, Arc, Point, BlockReference };

class Entity {
 public:
  virtual ~Entity() = default;
  Entity& operator=(const Entity&) = delete;

  EntityKind kind() const { return kind_; }
  // The class name of the object, e.g. "AcDbPolyline", "AcDb3dPolyline", "AcDbText".
  const char* objectName() const;
  const char* entityName() const { return objectName(); }
  const std::string& handle() const { return handle_; }
  Document* document() const { return doc_; }

  const std::string& layer() const { return layer_; }
  // The layer must exist in the drawing (Key not found otherwise).
  void setLayer(std::string_view name);
  int color() const { return color_; }
  // 0 (ByBlock) to 256 (ByLayer); anything else is Invalid input.
  void setColor(int aci);
  const std::string& linetype() const { return linetype_; }
  // "ByLayer", "ByBlock" or a linetype loaded in the drawing (Key not found otherwise).
  void setLinetype(std::string_view name);
  bool linetypeGeneration() const { return ltGen_; }
  void setLinetypeGeneration(bool on) { ltGen_ = on; }

  // Extended data: `items` starts with {1001, application name}; it replaces what the entity held
  // for that application. The application name is registered in the drawing.
  void setXData(const std::vector<XDataItem>& items);
  // The items of one application, beginning with its 1001 item; empty when it has none.
  std::vector<XDataItem> getXData(std::string_view app) const;
  const std::vector<std::vector<XDataItem>>& xdata() const { return xdata_; }

  void update() {}  // redraw; the view redraws on regeneration
  // Removes the entity from its drawing; refused on a locked layer.
  void erase();
  bool erased() const { return erased_; }

 protected:
  Entity(EntityKind k) : kind_(k) {}
  Entity(const Entity&) = default;  // for copies into blocks; the copy gets its own handle

 private:
  friend class Document;
  friend class ModelSpace;
  friend class DxfReader;
  friend std::unique_ptr<Entity> clone(const Entity&);
  EntityKind kind_;
  Document* doc_ = nullptr;
  std::string handle_;
  std::string layer_ = "0";
  int color_ = kByLayer;
  std::string linetype_ = "ByLayer";
  bool ltGen_ = false;
  bool erased_ = false;
  std::vector<std::vector<XDataItem>> xdata_;
};

// Lightweight (2-D) polyline. Widths of 0 draw a thin line.
class LwPolyline : public Entity {
 public:
  struct Vertex {
    double x = 0, y = 0, startWidth = 0, endWidth = 0, bulge = 0;
    friend bool operator==(const Vertex&, const Vertex&) = default;
  };
  LwPolyline() : Entity(EntityKind::LwPolyline) {}
  std::vector<Vertex> vertices;
  bool closed = false;
  double constantWidth = 0;
  double elevation = 0;
  // x0, y0, x1, y1, ...
  std::vector<double> coordinates() const;
  void setCoordinates(const std::vector<double>& xy);
};

class Polyline3d : public Entity {
 public:
  Polyline3d() : Entity(EntityKind::Polyline3d) {}
  std::vector<Point3> vertices;
  bool closed = false;
  // x0, y0, z0, x1, y1, z1, ...
  std::vector<double> coordinates() const;
};

class Line : public Entity {
 public:
  Line() : Entity(EntityKind::Line) {}
  Point3 start, end;
};

// Horizontal alignment 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit;
// vertical alignment 0 baseline, 1 bottom, 2 middle, 3 top. Angles in radians.
class Text : public Entity {
 public:
  Text() : Entity(EntityKind::Text) {}
  std::string text;
  Point3 insertion;
  Point3 alignmentPoint;
  double height = 0.2;
  double rotation = 0;
  double obliqueAngle = 0;
  double widthFactor = 1;
  int horizontalAlignment = 0;
  int verticalAlignment = 0;
  std::string style = "Standard";
};

// Multiline text; attachment point 1 top left ... 4 middle left ... 9 bottom right.
class MText : public Entity {
 public:
  MText() : Entity(EntityKind::MText) {}
  std::string contents;
  Point3 insertion;
  double width = 0;
  double height = 0.2;
  double rotation = 0;
  int attachmentPoint = 1;
  std::string style = "Standard";
};

class Circle : public Entity {
 public:
  Circle() : Entity(EntityKind::Circle) {}
  Point3 center;
  double radius = 0;
};

// Drawn counter-clockwise from the start to the end angle (radians).
class Arc : public Entity {
 public:
  Arc() : Entity(EntityKind::Arc) {}
  Point3 center;
  double radius = 0;
  double startAngle = 0, endAngle = 0;
};

class PointEntity : public Entity {
 public:
  PointEntity() : Entity(EntityKind::Point) {}
  Point3 position;
};

// An attribute of a block reference: its tag, its text and where the text stands.
struct Attribute {
  std::string handle;
  std::string tag;
  std::string text;  // TextString
  Point3 position;
  double height = 0.2;
  double rotation = 0;
  std::string layer = "0";
  int color = kByLayer;
  std::string style = "Standard";
};

class BlockReference : public Entity {
 public:
  BlockReference() : Entity(EntityKind::BlockReference) {}
  std::string name;
  Point3 insertion;
  double xScale = 1, yScale = 1, zScale = 1;
  double rotation = 0;
  std::vector<Attribute> attributes;
  // The attribute references in their order, to be changed in place.
  std::vector<Attribute*> getAttributes();
};

// A copy outside any drawing (no handle), erased flag cleared.
std::unique_ptr<Entity> clone(const Entity& e);

// What a block definition says of an attribute its references carry.
struct AttributeDefinition {
  std::string tag;
  std::string prompt;
  std::string defaultText;
  Point3 position;
  double height = 0.2;
  double rotation = 0;
  std::string layer = "0";
  std::string style = "Standard";
};

}  // namespace cad
