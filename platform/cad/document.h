#pragma once
// A drawing document: model space, layers, linetypes, text and dimension styles, block
// definitions, system variables and selection sets. Loaded from and saved to DXF.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/cad/entities.h"

namespace cad {

// Lower-case copy, the key under which drawing names (layers, linetypes, styles, blocks, selection
// sets) are looked up: names in a drawing match without regard to case.
std::string foldName(std::string_view s);

// Whether `name` can name a layer of a drawing file: not empty, and none of the characters a DXF
// symbol name cannot hold (< > / \ " : ; ? * | = , ` and control characters). A window asks it
// first, to refuse a typed name with a message of its own before anything is drawn; adding a
// layer by a name it refuses raises "Invalid input".
bool validLayerName(std::string_view name);

class Layers;
struct Layer;

// Whether a layer is on (LayerOn). Switching a layer on tells its drawing, which keeps the list
// of the layers that are on, so that a command switching every other layer off finds them
// without walking a drawing of thousands of layers.
class LayerOnFlag {
 public:
  LayerOnFlag(bool v = true) : v_(v) {}
  LayerOnFlag(const LayerOnFlag& o) : v_(o.v_) {}
  LayerOnFlag& operator=(const LayerOnFlag& o) { return *this = static_cast<bool>(o); }
  LayerOnFlag& operator=(bool v);
  operator bool() const { return v_; }

 private:
  friend class Layers;
  bool v_;
  bool listed_ = false;
  Layers* owner_ = nullptr;
  Layer* layer_ = nullptr;
};

struct Layer {
  std::string name;
  LayerOnFlag on = true;  // LayerOn
  bool locked = false;    // Lock
  bool frozen = false;
  int color = 7;
  std::string linetype = "Continuous";
};

struct Linetype {
  std::string name;
  std::string description;
  std::vector<double> pattern;  // dash > 0, gap < 0, dot 0
};

struct TextStyle {
  std::string name;
  std::string font = "txt";
  double height = 0;  // 0: not fixed
  double widthFactor = 1;
};

struct DimStyle {
  std::string name;
};

// A named table of a drawing, in the order the entries were made, found by name in constant time.
template <class T>
class NamedTable {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  T& item(int i) { return *items_.at(i); }
  const T& item(int i) const { return *items_.at(i); }
  T* find(std::string_view name) {
    auto it = index_.find(foldName(name));
    return it == index_.end() ? nullptr : items_[it->second].get();
  }
  const T* find(std::string_view name) const { return const_cast<NamedTable*>(this)->find(name); }
  // Returns the entry of that name, made when there is none.
  T& add(std::string_view name) {
    if (T* t = find(name)) return *t;
    auto p = std::make_unique<T>();
    p->name = std::string(name);
    index_.emplace(foldName(name), items_.size());
    items_.push_back(std::move(p));
    return *items_.back();
  }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
  std::unordered_map<std::string, size_t> index_;
};

class Layers : public NamedTable<Layer> {
 public:
  Layers() = default;
  // Takes another table's layers whole (a drawing read again from its file).
  Layers& operator=(Layers&& o) noexcept;

  // Returns the layer of that name, made (on) when there is none. A name validLayerName refuses
  // raises kErrInvalidInput ("Invalid input") and adds nothing.
  Layer& add(std::string_view name);
  // The layers that are on, in the order they were switched on or made. Costs the number of
  // layers on plus those switched off since the last call, not the size of the table.
  std::vector<Layer*> layersOn();

 private:
  friend class LayerOnFlag;
  friend class DxfReader;
  friend class ModelSpace;
  // As add, without the check: a drawing read from a file (or a block drawing inserted) keeps
  // the names it holds, so that a file another program wrote still opens.
  Layer& addAsRead(std::string_view name);
  void noteOn(LayerOnFlag& f);
  std::vector<Layer*> maybeOn_;
};

using TextStyles = NamedTable<TextStyle>;
using DimStyles = NamedTable<DimStyle>;

class Linetypes : public NamedTable<Linetype> {
 public:
  // Loads a linetype by name from the standard linetype file ("acad.lin"; the definitions are
  // built in). A name already in the drawing raises "Duplicate record name"; a name the file
  // does not define raises "Invalid input".
  void load(std::string_view name, std::string_view file = "acad.lin");
  // The names the standard linetype file defines.
  static std::vector<std::string> standardNames();
};

struct Block {
  std::string name;
  Point3 base;
  std::vector<std::unique_ptr<Entity>> entities;
  std::vector<AttributeDefinition> attributeDefinitions;
};

class ModelSpace {
 public:
  explicit ModelSpace(Document& d) : doc_(d) {}
  int count() const;
  // Entity by index from 0, in drawing order.
  Entity& item(int i) const;

  LwPolyline& addLightWeightPolyline(const std::vector<double>& xy);
  Polyline3d& add3DPoly(const std::vector<double>& xyz);
  Line& addLine(Point3 a, Point3 b);
  Text& addText(std::string_view text, Point3 insertion, double height);
  MText& addMText(Point3 insertion, double width, std::string_view contents);
  Circle& addCircle(Point3 center, double radius);
  Arc& addArc(Point3 center, double radius, double startAngle, double endAngle);
  PointEntity& addPoint(Point3 p);
  // Inserts a block by name, or by the path of a drawing file whose contents become the block
  // (named after the file) the first time. An unknown block or a missing file raises kErrBlockFile.
  // The reference gets one attribute per attribute definition of the block, with its default text.
  BlockReference& insertBlock(Point3 at, std::string_view nameOrFile, double xs, double ys, double zs,
                              double rotation);

  // Adds an entity made elsewhere (the reader, a copy) at the end of model space.
  Entity& append(std::unique_ptr<Entity> e);
  // The entities in drawing order (a snapshot: erasing one does not disturb it).
  std::vector<Entity*> entities() const;

 private:
  friend class Document;
  friend class Entity;
  void compact() const;
  Document& doc_;
  mutable std::vector<std::unique_ptr<Entity>> entities_;
  // Erased entities are kept alive so that a caller's reference to one stays valid.
  mutable std::vector<std::unique_ptr<Entity>> graveyard_;
  mutable size_t erasedCount_ = 0;
};

// The prompt of a selection on screen: the drawing window ends one on Enter, Space or the right
// button and drops it on Esc.
inline constexpr const char* kSelectPrompt =
    "Select objects, then Enter, Space or the right button to end (Esc cancels): ";

class SelectionSet {
 public:
  SelectionSet(Document& d, std::string name) : doc_(d), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  int count() const;
  Entity& item(int i) const;
  void addItem(Entity& e);
  void clear() { handles_.clear(); }
  // Lets the user pick entities on screen through the installed picker; a cancelled pick selects
  // nothing. The picked entities are added to the set in the order they were picked.
  void selectOnScreen(std::string_view prompt = kSelectPrompt);
  // The entities still in the drawing, in the set's order.
  std::vector<Entity*> entities() const;

 private:
  Document& doc_;
  std::string name_;
  std::vector<std::string> handles_;
};

class SelectionSets {
 public:
  explicit SelectionSets(Document& d) : doc_(d) {}
  // A name already present raises "Duplicate record name".
  SelectionSet& add(std::string_view name);
  SelectionSet* find(std::string_view name);
  int count() const { return static_cast<int>(sets_.size()); }
  SelectionSet& item(int i) { return *sets_.at(i); }
  void remove(std::string_view name);

 private:
  Document& doc_;
  std::vector<std::unique_ptr<SelectionSet>> sets_;
};

using VariableValue = std::variant<long, double, std::string, Point3>;

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Reads a DXF file into a new document. A missing file raises kErrFileNotFound ("Filer error").
  static std::unique_ptr<Document> load(const std::filesystem::path& file);

  // Whether the file changed on disk since this document last read or wrote it: another program
  // saved over it, damaged it or removed it. False for a document never read nor written.
  bool changedOnDisk() const;
  // Reads the file again when it changed on disk and the document holds no unsaved change, so
  // that the next save keeps what was done to the file outside; true when it did. The drawing's
  // views are regenerated. A file that cannot be read raises as load does (kErrFileNotFound,
  // kErrBadFile) and leaves the document as it was: still marked changed on disk, so every later
  // call refuses it again and nothing is saved over it by a command that asks first. Entities of
  // the old contents a caller still holds stay valid, erased and out of the drawing.
  bool reloadIfChanged();

  // The file: full path, folder and file name with its extension ("Road.dxf"); baseName() is the
  // name without extension ("Road"). A new document has no folder and the name "Drawing1.dxf".
  const std::filesystem::path& fullName() const { return file_; }
  std::filesystem::path path() const { return file_.parent_path(); }
  std::string name() const { return file_.filename().string(); }
  std::string baseName() const { return file_.stem().string(); }
  void setFullName(std::filesystem::path p);

  void save();  // to its own file
  void saveAs(const std::filesystem::path& file);
  bool saved() const { return !dirty_; }

  ModelSpace& modelSpace() { return ms_; }
  const ModelSpace& modelSpace() const { return ms_; }
  Layers& layers() { return layers_; }
  const Layers& layers() const { return layers_; }
  Linetypes& linetypes() { return linetypes_; }
  const Linetypes& linetypes() const { return linetypes_; }
  TextStyles& textStyles() { return textStyles_; }
  const TextStyles& textStyles() const { return textStyles_; }
  DimStyles& dimStyles() { return dimStyles_; }
  const DimStyles& dimStyles() const { return dimStyles_; }
  SelectionSets& selectionSets() { return selectionSets_; }

  // Block definitions by name (without regard to case).
  Block* findBlock(std::string_view name);
  Block& addBlock(std::string_view name, Point3 base = {});
  const std::vector<std::unique_ptr<Block>>& blocks() const { return blocks_; }

  // Attribute definitions standing in model space (a block drawing's own attributes).
  std::vector<AttributeDefinition>& attributeDefinitions() { return attdefs_; }
  const std::vector<AttributeDefinition>& attributeDefinitions() const { return attdefs_; }

  // The current layer; new entities are put on it.
  Layer& activeLayer();
  void setActiveLayer(std::string_view name);  // must exist

  // System variables by name, without regard to case. CLAYER is the current layer's name.
  VariableValue getVariable(std::string_view name) const;
  void setVariable(std::string_view name, VariableValue v);
  const std::map<std::string, VariableValue>& variables() const { return vars_; }

  // Registered application names of extended data.
  const std::vector<std::string>& appIds() const { return appIds_; }
  void registerApp(std::string_view app);

  Entity* handleToObject(std::string_view handle) const;
  std::string newHandle();
  // Makes later handles larger than `h` (used when entities come with their own handles).
  void reserveHandle(std::string_view h);
  unsigned long handleSeed() const { return nextHandle_; }

  // Point pick through the installed picker; a cancelled pick raises kErrCancelled.
  Point3 getPoint(std::string_view prompt);

  // Regeneration: tells the views to redraw.
  void regen();
  unsigned long revision() const { return revision_; }
  void touch() { dirty_ = true; }

 private:
  friend class ModelSpace;
  friend class Entity;
  friend class DxfReader;
  void adopt(Entity& e, bool newHandle);
  void forget(Entity& e);
  void takeContents(Document& fresh);

  // What the file was like when this document last read or wrote it.
  struct FileStamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  static std::optional<FileStamp> stampOf(const std::filesystem::path& file);
  std::optional<FileStamp> stamp_;  // none before the first read or write

  std::filesystem::path file_ = "Drawing1.dxf";
  ModelSpace ms_;
  Layers layers_;
  Linetypes linetypes_;
  TextStyles textStyles_;
  DimStyles dimStyles_;
  SelectionSets selectionSets_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::unordered_map<std::string, size_t> blockIndex_;
  std::map<std::string, VariableValue> vars_;
  std::string clayer_ = "0";
  std::vector<AttributeDefinition> attdefs_;
  std::vector<std::string> appIds_;
  std::unordered_map<std::string, Entity*> handles_;
  unsigned long nextHandle_ = 0x100;
  unsigned long revision_ = 0;
  bool dirty_ = false;
};

// The first of `base`, base + "X", base + "XX" ... that names no layer of `doc` (names compared
// without regard to case): each drawing of a thing goes onto a layer of its own, the earlier
// ones kept. The name is not checked: adding it raises when `base` is not a valid layer name.
std::string freeLayerName(const Document& doc, std::string_view base);

}  // namespace cad
