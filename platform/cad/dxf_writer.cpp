// Writes a document as a DXF file of the AutoCAD 2000 format (AC1015), through dxflib's writer.
// Every table, block record and owner link that format expects is written, so that any CAD
// program (and a strict auditor) takes the file as it is.

#include <dxflib/dl_writer_ascii.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "platform/cad/dxf.h"
#include "platform/sys/sys.h"

namespace cad {

namespace {

// Entities hold angles in radians and DXF angle groups take degrees, so rotations, obliques and
// arc angles are multiplied by this when written: pi / 2 gives 90.
constexpr double kDeg = 180.0 / std::numbers::pi;

// Text for a DXF string value: one line, characters beyond ASCII as \U+XXXX (the format's
// escape for the code page ANSI_1252 that the header names).
std::string encode(std::string_view s, bool mtext = false) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // A raw line break would end the value early, since DXF puts each value on a line of its
      // own. Plain text gets a space and MTEXT its paragraph mark \P. In MTEXT the carriage return
      // is dropped, so "\r\n" gives one \P; in plain text the pair gives two spaces.
      if (c == '\n')
        out += mtext ? "\\P" : " ";
      else if (c == '\r') {
        if (!mtext) out += ' ';
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // The lead byte tells the length of the UTF-8 sequence and holds the top bits of the
    // character. For the bytes C3 A9, len is 2, C3 & 1F is 3, and (3 << 6) | 29 gives E9, written
    // as \U+00E9. A stray continuation byte counts as length 1 and becomes FFFD.
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    unsigned cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : len == 2 ? c & 0x1F : 0xFFFD;
    // A sequence cut short by the end of the string stops at the last byte; adding len then takes
    // i past the size, which ends the outer loop.
    for (int k = 1; k < len && i + k < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    char buf[16];
    // The escape holds four hex digits, so a character above FFFF is written as the replacement
    // character FFFD.
    std::snprintf(buf, sizeof buf, "\\U+%04X", cp > 0xFFFF ? 0xFFFD : cp);
    out += buf;
  }
  return out;
}

// Writes one document in one pass. New handles come from next_, which starts at the document's own
// seed and only grows. The header has to state the final seed before those handles are given, so
// it is worked out by counting, and seedHeld() compares the count with what was really used. An
// instance is for a single run(), because blockRecord_ is appended to. The document and the dxflib
// writer are held by reference and must outlive it.
class Writer {
 public:
  Writer(const Document& doc, DL_WriterA& w) : doc_(doc), w_(w), next_(doc.handleSeed()) {}

  void run() {
    // Must come before everything else: the header counts on from the handles given here, and the
    // tables, blocks and objects refer to one another through them.
    assignStructure();
    header();
    w_.dxfString(0, "SECTION");
    w_.dxfString(2, "CLASSES");
    w_.dxfString(0, "ENDSEC");
    tables();
    blocks();
    entities();
    objects();
    w_.dxfString(0, "EOF");
  }

 private:
  std::string hex(unsigned long h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lX", h);
    return buf;
  }
  // Each call uses up a handle, so a new call made after the header needs a matching count in
  // handlesStillNeeded() or extra().
  std::string fresh() { return hex(next_++); }

  void str(int code, std::string_view v) { w_.dxfString(code, std::string(v)); }
  void txt(int code, std::string_view v) { w_.dxfString(code, encode(v)); }
  void num(int code, double v) {
    // DXF has no notation for infinity or NaN, so such a value is written as 0.
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // to_chars gives the shortest text that reads back as the same double and ignores the locale,
    // so the separator is a point. A whole number comes out bare, and 3 is made "3.0" to keep it
    // recognisable as a real; "1e+20" is left alone.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    w_.dxfString(code, s);
  }
  void integer(int code, long v) { w_.dxfString(code, std::to_string(v)); }
  // DXF spreads a point over three groups ten apart: code 10 writes x as 10, y as 20 and z as 30.
  void point(int code, const Point3& p) {
    num(code, p.x);
    num(code + 10, p.y);
    num(code + 20, p.z);
  }

  // Gives handles to the objects that others name as owner or entry, before any of them is
  // written. These are taken before the header does its count, so handlesStillNeeded() leaves them
  // out.
  void assignStructure() {
    for (const char* t :
         {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"})
      tableHandle_[t] = fresh();
    rootDict_ = fresh();
    groupDict_ = fresh();
    msRecord_ = fresh();
    psRecord_ = fresh();
    // Entry i belongs to doc_.blocks()[i]. tables() and blocks() both rely on this pairing, so the
    // order of the blocks must not change during a run.
    for (size_t i = 0; i < doc_.blocks().size(); ++i) blockRecord_.push_back(fresh());
  }

  void header() {
    str(0, "SECTION");
    str(2, "HEADER");
    str(9, "$ACADVER");
    str(1, "AC1015");
    str(9, "$DWGCODEPAGE");
    str(3, "ANSI_1252");
    Point3 base;
    if (auto v = doc_.getVariable("INSBASE"); std::holds_alternative<Point3>(v)) base = std::get<Point3>(v);
    str(9, "$INSBASE");
    point(10, base);
    str(9, "$CLAYER");
    txt(8, std::get<std::string>(doc_.getVariable("CLAYER")));
    // The type held by the value picks the group code: long 70, double 40, point 10, text 1.
    // TEXTSTYLE and DIMSTYLE hold text but need codes 7 and 2, so they are tested by name first;
    // another variable with a code of its own would need a branch here too.
    for (const auto& [name, value] : doc_.variables()) {
      if (name == "INSBASE" || name == "SDI") continue;  // SDI belongs to the program, not the drawing
      if (name == "TEXTSTYLE") {
        str(9, "$TEXTSTYLE");
        txt(7, std::get<std::string>(value));
      } else if (name == "DIMSTYLE") {
        str(9, "$DIMSTYLE");
        txt(2, std::get<std::string>(value));
      } else if (const long* l = std::get_if<long>(&value)) {
        str(9, "$" + name);
        integer(70, *l);
      } else if (const double* d = std::get_if<double>(&value)) {
        str(9, "$" + name);
        num(40, *d);
      } else if (const Point3* p = std::get_if<Point3>(&value)) {
        str(9, "$" + name);
        point(10, *p);
      } else {
        str(9, "$" + name);
        txt(1, std::get<std::string>(value));
      }
    }
    str(9, "$HANDSEED");
    // The seed must be known before the rest is written: count the handles still to be given.
    seedLimit_ = next_ + handlesStillNeeded();
    str(5, hex(seedLimit_));
    str(0, "ENDSEC");
  }

  // Handles that entity() will take for one entity. A 3-D polyline with 5 vertices and no handle
  // needs 1 + 5 + 1 = 7, the last for its SEQEND. A block reference without a handle that has 2
  // attributes without handles needs 1 + 1 + 2 = 4; with no attributes it writes no SEQEND and
  // needs 1.
  static unsigned long extra(const Entity& e) {
    unsigned long n = e.handle().empty() ? 1 : 0;
    if (auto* p = dynamic_cast<const Polyline3d*>(&e)) n += p->vertices.size() + 1;
    if (auto* r = dynamic_cast<const BlockReference*>(&e); r && !r->attributes.empty()) {
      n += 1;
      for (const auto& a : r->attributes) n += a.handle.empty() ? 1 : 0;
    }
    return n;
  }

  // Mirrors, call for call, the use of fresh() in tables(), blocks() and entities(). The first 1
  // is the VPORT record and the last the ACAD application. The 4 are BLOCK and ENDBLK for model
  // and paper space, and each further block adds 2 for its own pair. A change to what those
  // methods write must be matched here.
  unsigned long handlesStillNeeded() const {
    unsigned long n = 1 + doc_.linetypes().count() + doc_.layers().count() + doc_.textStyles().count() +
                      doc_.dimStyles().count() + 1;
    for (const auto& a : doc_.appIds()) n += foldName(a) != "acad" ? 1 : 0;
    n += 4;
    for (const auto& b : doc_.blocks()) {
      n += 2 + b->attributeDefinitions.size();
      for (const auto& e : b->entities) n += extra(*e);
    }
    for (Entity* e : doc_.modelSpace().entities()) n += extra(*e);
    n += doc_.attributeDefinitions().size();
    return n;
  }

 public:
  // To be asked after run(). next_ is then the first unused handle, so it may equal the seed in
  // the header but not pass it; beyond that, the seed would name a handle already in the file.
  bool seedHeld() const { return next_ <= seedLimit_; }

 private:
  void tableBegin(const char* name, int n) {
    str(0, "TABLE");
    str(2, name);
    str(5, tableHandle_[name]);
    str(330, "0");
    str(100, "AcDbSymbolTable");
    integer(70, n);
  }
  void record(const char* type, const char* table, const char* subclass) {
    str(0, type);
    // DIMSTYLE records carry their handle in group 105, unlike the other tables, which use 5.
    str(std::string_view(type) == "DIMSTYLE" ? 105 : 5, fresh());
    str(330, tableHandle_[table]);
    str(100, "AcDbSymbolTableRecord");
    str(100, subclass);
  }

  void tables() {
    str(0, "SECTION");
    str(2, "TABLES");

    tableBegin("VPORT", 1);
    record("VPORT", "VPORT", "AcDbViewportTableRecord");
    str(2, "*Active");
    integer(70, 0);
    point(10, {0, 0, 0});
    point(11, {1, 1, 0});
    num(12, 0);
    num(22, 0);
    num(13, 0);
    num(23, 0);
    num(14, 1);
    num(24, 1);
    num(15, 1);
    num(25, 1);
    point(16, {0, 0, 1});
    point(17, {0, 0, 0});
    num(40, 100);
    num(41, 1.5);
    num(42, 50);
    num(43, 0);
    num(44, 0);
    num(50, 0);
    num(51, 0);
    integer(71, 0);
    integer(72, 100);
    integer(73, 1);
    integer(74, 3);
    integer(75, 0);
    integer(76, 0);
    integer(77, 0);
    integer(78, 0);
    str(0, "ENDTAB");

    tableBegin("LTYPE", doc_.linetypes().count());
    for (const auto& lt : doc_.linetypes()) {
      record("LTYPE", "LTYPE", "AcDbLinetypeTableRecord");
      txt(2, lt->name);
      integer(70, 0);
      txt(3, lt->description);
      integer(72, 65);
      integer(73, static_cast<long>(lt->pattern.size()));
      // The pattern length counts dashes and gaps alike, and gaps are negative, hence fabs: {0.5,
      // -0.25} gives 0.75.
      double total = 0;
      for (double d : lt->pattern) total += std::fabs(d);
      num(40, total);
      for (double d : lt->pattern) {
        num(49, d);
        integer(74, 0);
      }
    }
    str(0, "ENDTAB");

    tableBegin("LAYER", doc_.layers().count());
    for (const auto& l : doc_.layers()) {
      record("LAYER", "LAYER", "AcDbLayerTableRecord");
      txt(2, l->name);
      integer(70, (l->frozen ? 1 : 0) | (l->locked ? 4 : 0));
      // A layer needs a colour of its own, so ByBlock (0), ByLayer (256) and anything else outside
      // 1 to 255 become 7. The sign is then free to carry the on/off state: a layer of colour 3
      // that is off is written as -3.
      int c = l->color < 1 || l->color > 255 ? 7 : l->color;
      integer(62, l->on ? c : -c);
      // A linetype name missing from the LTYPE table would be a broken reference, so Continuous
      // takes its place.
      txt(6, doc_.linetypes().find(l->linetype) ? l->linetype : std::string("Continuous"));
      integer(370, -3);
    }
    str(0, "ENDTAB");

    tableBegin("STYLE", doc_.textStyles().count());
    for (const auto& s : doc_.textStyles()) {
      record("STYLE", "STYLE", "AcDbTextStyleTableRecord");
      txt(2, s->name);
      integer(70, 0);
      num(40, s->height);
      num(41, s->widthFactor);
      num(50, 0);
      integer(71, 0);
      num(42, 0.2);
      txt(3, s->font);
      str(4, "");
    }
    str(0, "ENDTAB");

    tableBegin("VIEW", 0);
    str(0, "ENDTAB");
    tableBegin("UCS", 0);
    str(0, "ENDTAB");

    // ACAD is listed once and first, whatever the document holds. Its own entry, compared by
    // folded name, is skipped here and in handlesStillNeeded(), so that count and table agree.
    std::vector<std::string> apps{"ACAD"};
    for (const auto& a : doc_.appIds())
      if (foldName(a) != "acad") apps.push_back(a);
    tableBegin("APPID", static_cast<int>(apps.size()));
    for (const auto& a : apps) {
      record("APPID", "APPID", "AcDbRegAppTableRecord");
      txt(2, a);
      integer(70, 0);
    }
    str(0, "ENDTAB");

    tableBegin("DIMSTYLE", doc_.dimStyles().count());
    str(100, "AcDbDimStyleTable");
    integer(71, 0);
    for (const auto& d : doc_.dimStyles()) {
      record("DIMSTYLE", "DIMSTYLE", "AcDbDimStyleTableRecord");
      txt(2, d->name);
      integer(70, 0);
    }
    str(0, "ENDTAB");

    tableBegin("BLOCK_RECORD", 2 + static_cast<int>(doc_.blocks().size()));
    // Takes a handle given earlier instead of a fresh one, because the BLOCK, ENDBLK and entities
    // of each block name this record as their owner.
    auto blockRecord = [&](const std::string& h, std::string_view name) {
      str(0, "BLOCK_RECORD");
      str(5, h);
      str(330, tableHandle_["BLOCK_RECORD"]);
      str(100, "AcDbSymbolTableRecord");
      str(100, "AcDbBlockTableRecord");
      txt(2, name);
    };
    blockRecord(msRecord_, "*Model_Space");
    blockRecord(psRecord_, "*Paper_Space");
    for (size_t i = 0; i < doc_.blocks().size(); ++i) blockRecord(blockRecord_[i], doc_.blocks()[i]->name);
    str(0, "ENDTAB");

    str(0, "ENDSEC");
  }

  // Writes the opening of a block definition. The owner is the handle of its BLOCK_RECORD, and
  // blockEnd() must follow with the same owner once the contents are written. Flag 2 tells readers
  // that the block has attribute definitions.
  void blockBegin(const std::string& owner, std::string_view name, const Point3& base, bool attdefs) {
    str(0, "BLOCK");
    str(5, fresh());
    str(330, owner);
    str(100, "AcDbEntity");
    str(8, "0");
    str(100, "AcDbBlockBegin");
    txt(2, name);
    integer(70, attdefs ? 2 : 0);
    point(10, base);
    txt(3, name);
    str(1, "");
  }
  void blockEnd(const std::string& owner) {
    str(0, "ENDBLK");
    str(5, fresh());
    str(330, owner);
    str(100, "AcDbEntity");
    str(8, "0");
    str(100, "AcDbBlockEnd");
  }

  void blocks() {
    str(0, "SECTION");
    str(2, "BLOCKS");
    // Model and paper space need block definitions too, but they stay empty here: what is drawn in
    // model space goes into the ENTITIES section with msRecord_ as owner.
    blockBegin(msRecord_, "*Model_Space", {}, false);
    blockEnd(msRecord_);
    blockBegin(psRecord_, "*Paper_Space", {}, false);
    blockEnd(psRecord_);
    for (size_t i = 0; i < doc_.blocks().size(); ++i) {
      const Block& b = *doc_.blocks()[i];
      const std::string& owner = blockRecord_[i];
      blockBegin(owner, b.name, b.base, !b.attributeDefinitions.empty());
      for (const auto& e : b.entities) entity(*e, owner);
      for (const auto& d : b.attributeDefinitions) attdef(d, owner);
      blockEnd(owner);
    }
    str(0, "ENDSEC");
  }

  void entities() {
    str(0, "SECTION");
    str(2, "ENTITIES");
    for (Entity* e : doc_.modelSpace().entities()) entity(*e, msRecord_);
    for (const auto& d : doc_.attributeDefinitions()) attdef(d, msRecord_);
    str(0, "ENDSEC");
  }

  // Writes the smallest object tree: a root dictionary, owned by handle 0, whose one entry
  // ACAD_GROUP points to an empty group dictionary that names the root as its owner.
  void objects() {
    str(0, "SECTION");
    str(2, "OBJECTS");
    str(0, "DICTIONARY");
    str(5, rootDict_);
    str(330, "0");
    str(100, "AcDbDictionary");
    integer(281, 1);
    str(3, "ACAD_GROUP");
    str(350, groupDict_);
    str(0, "DICTIONARY");
    str(5, groupDict_);
    str(330, rootDict_);
    str(100, "AcDbDictionary");
    integer(281, 1);
    str(0, "ENDSEC");
  }

  // The opening groups shared by drawn objects. An empty handle takes a fresh one, and those cases
  // are what extra() counts.
  void common(const char* type, const std::string& handle, const std::string& owner, const std::string& layer,
              int color, const std::string& linetype) {
    str(0, type);
    str(5, handle.empty() ? fresh() : handle);
    str(330, owner);
    str(100, "AcDbEntity");
    // A layer the drawing does not hold is replaced by "0", so the entity does not refer to a
    // missing record.
    txt(8, doc_.layers().find(layer) ? layer : std::string("0"));
    // ByLayer is the default and is left out, and so is a linetype the drawing does not hold,
    // which then reads back as ByLayer. ByBlock is not in the table, so it is let through by name.
    if (foldName(linetype) != "bylayer" &&
        (foldName(linetype) == "byblock" || doc_.linetypes().find(linetype)))
      txt(6, linetype);
    if (color != kByLayer) integer(62, color);
  }

  // Writes the extended data after an entity's own groups. The group code decides the form of the
  // value, and an item holding another type is converted: a point code without a point gives the
  // origin, and text under a real or whole-number code is parsed, giving 0 when it is no number.
  void xdata(const Entity& e) {
    for (const auto& group : e.xdata()) {
      for (const auto& item : group) {
        int c = item.code;
        if (c == 1010 || c == 1011 || c == 1012 || c == 1013) {
          Point3 p;
          if (auto* q = std::get_if<Point3>(&item.value)) p = *q;
          point(c, p);
        } else if (c >= 1040 && c <= 1042) {
          double d = 0;
          if (auto* v = std::get_if<double>(&item.value))
            d = *v;
          else if (auto* l = std::get_if<long>(&item.value))
            d = static_cast<double>(*l);
          else if (auto* s = std::get_if<std::string>(&item.value))
            d = std::atof(s->c_str());
          num(c, d);
        } else if (c == 1070 || c == 1071) {
          // Reals are rounded half away from zero, so 2.5 is written as 3.
          long l = 0;
          if (auto* v = std::get_if<long>(&item.value))
            l = *v;
          else if (auto* d = std::get_if<double>(&item.value))
            l = std::lround(*d);
          else if (auto* s = std::get_if<std::string>(&item.value))
            l = std::atol(s->c_str());
          integer(c, l);
        } else {
          // The remaining codes, 1001 with the application name among them, are written as text. A
          // point held under such a code gives an empty string.
          std::string s;
          if (auto* v = std::get_if<std::string>(&item.value))
            s = *v;
          else if (auto* d = std::get_if<double>(&item.value)) {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, *d);
            s.assign(buf, r.ptr);
          } else if (auto* l = std::get_if<long>(&item.value))
            s = std::to_string(*l);
          txt(c, s);
        }
      }
    }
  }

  // The AcDbText part shared by TEXT, ATTDEF and ATTRIB, called straight after common(). Values
  // equal to the DXF default (rotation 0, width factor 1, oblique 0) are left out, and an unknown
  // style becomes Standard.
  void textBody(const Point3& ins, double height, std::string_view text, double rotation, double width,
                double oblique, const std::string& style) {
    str(100, "AcDbText");
    point(10, ins);
    num(40, height);
    txt(1, text);
    if (rotation != 0) num(50, rotation * kDeg);
    if (width != 1) num(41, width);
    if (oblique != 0) num(51, oblique * kDeg);
    txt(7, doc_.textStyles().find(style) ? style : std::string("Standard"));
  }

  // Definitions carry no handle, so each takes a fresh one; handlesStillNeeded() counts one
  // apiece.
  void attdef(const AttributeDefinition& d, const std::string& owner) {
    common("ATTDEF", {}, owner, d.layer, kByLayer, "ByLayer");
    textBody(d.position, d.height, d.defaultText, d.rotation, 1, 0, d.style);
    str(100, "AcDbAttributeDefinition");
    txt(3, d.prompt);
    txt(2, d.tag);
    integer(70, 0);
  }

  void entity(const Entity& e, const std::string& owner) {
    const std::string ltype = e.linetype();
    switch (e.kind()) {
      case EntityKind::LwPolyline: {
        const auto& p = static_cast<const LwPolyline&>(e);
        common("LWPOLYLINE", e.handle(), owner, e.layer(), e.color(), ltype);
        str(100, "AcDbPolyline");
        integer(90, static_cast<long>(p.vertices.size()));
        integer(70, (p.closed ? 1 : 0) | (e.linetypeGeneration() ? 128 : 0));
        // One vertex with a width is enough to write widths for all of them, and the constant
        // width is then left out so that the two do not compete.
        bool widths = false;
        for (const auto& v : p.vertices) widths = widths || v.startWidth != 0 || v.endWidth != 0;
        if (!widths && p.constantWidth != 0) num(43, p.constantWidth);
        if (p.elevation != 0) num(38, p.elevation);
        for (const auto& v : p.vertices) {
          num(10, v.x);
          num(20, v.y);
          if (widths) {
            num(40, v.startWidth);
            num(41, v.endWidth);
          }
          if (v.bulge != 0) num(42, v.bulge);
        }
        xdata(e);
        break;
      }
      case EntityKind::Polyline3d: {
        const auto& p = static_cast<const Polyline3d&>(e);
        // The handle is settled before common() because the vertices and the SEQEND name it as
        // their owner.
        std::string h = e.handle().empty() ? fresh() : e.handle();
        common("POLYLINE", h, owner, e.layer(), e.color(), ltype);
        str(100, "AcDb3dPolyline");
        integer(66, 1);
        point(10, {0, 0, 0});
        // The flags add up: 8 marks the 3-D kind, so a closed polyline with linetype generation
        // gives 8 + 1 + 128 = 137.
        integer(70, 8 | (p.closed ? 1 : 0) | (e.linetypeGeneration() ? 128 : 0));
        // Has to come before the first VERTEX, or the extended data would be read as belonging to
        // a vertex.
        xdata(e);
        for (const auto& v : p.vertices) {
          common("VERTEX", {}, h, e.layer(), e.color(), ltype);
          str(100, "AcDbVertex");
          str(100, "AcDb3dPolylineVertex");
          point(10, v);
          integer(70, 32);
        }
        common("SEQEND", {}, h, e.layer(), e.color(), ltype);
        break;
      }
      case EntityKind::Line: {
        const auto& l = static_cast<const Line&>(e);
        common("LINE", e.handle(), owner, e.layer(), e.color(), ltype);
        str(100, "AcDbLine");
        point(10, l.start);
        point(11, l.end);
        xdata(e);
        break;
      }
      case EntityKind::Text: {
        const auto& t = static_cast<const Text&>(e);
        common("TEXT", e.handle(), owner, e.layer(), e.color(), ltype);
        textBody(t.insertion, t.height, t.text, t.rotation, t.widthFactor, t.obliqueAngle, t.style);
        if (t.horizontalAlignment != 0) integer(72, t.horizontalAlignment);
        // The alignment point is written only when one of the alignments is not 0; left and
        // baseline text is placed by its insertion point alone.
        if (t.horizontalAlignment != 0 || t.verticalAlignment != 0) point(11, t.alignmentPoint);
        // TEXT has two AcDbText parts in this format, and the vertical alignment belongs to the
        // second.
        str(100, "AcDbText");
        if (t.verticalAlignment != 0) integer(73, t.verticalAlignment);
        xdata(e);
        break;
      }
      case EntityKind::MText: {
        const auto& m = static_cast<const MText&>(e);
        common("MTEXT", e.handle(), owner, e.layer(), e.color(), ltype);
        str(100, "AcDbMText");
        point(10, m.insertion);
        num(40, m.height);
        num(41, m.width);
        integer(71, m.attachmentPoint >= 1 && m.attachmentPoint <= 9 ? m.attachmentPoint : 1);
        integer(72, 1);
        // Encoded before it is cut, so the limit applies to the length as written, escapes
        // included. The pieces then go out through str(), not txt().
        std::string all = encode(m.contents, true);
        size_t pos = 0;
        // Long contents go out as pieces of 250 in group 3, with the rest in group 1. A length of
        // 600 gives two pieces and a rest of 100; exactly 250 goes wholly into group 1, and empty
        // contents still write an empty group 1.
        while (all.size() - pos > 250) {
          str(3, all.substr(pos, 250));
          pos += 250;
        }
        str(1, all.substr(pos));
        txt(7, doc_.textStyles().find(m.style) ? m.style : std::string("Standard"));
        if (m.rotation != 0) num(50, m.rotation * kDeg);
        xdata(e);
        break;
      }
      case EntityKind::Circle: {
        const auto& c = static_cast<const Circle&>(e);
        common("CIRCLE", e.handle(), owner, e.layer(), e.color(), ltype);
        str(100, "AcDbCircle");
        point(10, c.center);
        num(40, c.radius);
        xdata(e);
        break;
      }
      case EntityKind::Arc: {
        const auto& a = static_cast<const Arc&>(e);
        common("ARC", e.handle(), owner, e.layer(), e.color(), ltype);
        str(100, "AcDbCircle");
        point(10, a.center);
        num(40, a.radius);
        str(100, "AcDbArc");
        num(50, a.startAngle * kDeg);
        num(51, a.endAngle * kDeg);
        xdata(e);
        break;
      }
      case EntityKind::Point: {
        const auto& p = static_cast<const PointEntity&>(e);
        common("POINT", e.handle(), owner, e.layer(), e.color(), ltype);
        str(100, "AcDbPoint");
        point(10, p.position);
        xdata(e);
        break;
      }
      case EntityKind::BlockReference: {
        const auto& r = static_cast<const BlockReference&>(e);
        std::string h = e.handle().empty() ? fresh() : e.handle();
        common("INSERT", h, owner, e.layer(), e.color(), ltype);
        str(100, "AcDbBlockReference");
        // Group 66 announces that ATTRIB records follow, up to a SEQEND. Both are written only
        // when there are attributes, as extra() assumes.
        if (!r.attributes.empty()) integer(66, 1);
        txt(2, r.name);
        point(10, r.insertion);
        num(41, r.xScale);
        num(42, r.yScale);
        num(43, r.zScale);
        if (r.rotation != 0) num(50, r.rotation * kDeg);
        xdata(e);
        if (!r.attributes.empty()) {
          for (const auto& a : r.attributes) {
            // The attribute is owned by the reference through h, not by the block record that owns
            // the reference.
            common("ATTRIB", a.handle, h, a.layer, a.color, "ByLayer");
            textBody(a.position, a.height, a.text, a.rotation, 1, 0, a.style);
            str(100, "AcDbAttribute");
            txt(2, a.tag);
            integer(70, 0);
          }
          common("SEQEND", {}, h, e.layer(), e.color(), ltype);
        }
        break;
      }
    }
  }

  const Document& doc_;
  DL_WriterA& w_;
  unsigned long next_;
  // The seed written in the header, which is one past the last handle expected to be given.
  unsigned long seedLimit_ = 0;
  std::map<std::string, std::string> tableHandle_;
  std::string rootDict_, groupDict_, msRecord_, psRecord_;
  std::vector<std::string> blockRecord_;
};

// Checks that the writing reached its end by looking for the EOF marker that run() puts last. A
// file that cannot be opened or is under 4 bytes fails.
bool endsWithEof(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  auto size = static_cast<long>(in.tellg());
  if (size < 4) return false;
  // Eight bytes are enough for EOF and its line end, in either the one- or the two-byte form;
  // max() keeps the position from going negative for files shorter than that.
  in.seekg(std::max(0L, size - 8));
  std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return tail.find("EOF") != std::string::npos;
}

}  // namespace

void writeDxf(const Document& doc, const std::filesystem::path& file) {
  // Written beside the target and moved over it only when complete, so a failed save never
  // leaves a half-written drawing in place of the old one.
  const std::filesystem::path tmp = sys::partFile(file);
  {
    DL_WriterA w(tmp.string().c_str(), DL_Codes::AC1015);
    if (w.openFailed()) throw Error(kErrWriteFailed, "Drawing file could not be written", file.string());
    Writer writer(doc, w);
    writer.run();
    // The file must be closed before endsWithEof() reads it, or text still in the buffer would be
    // missing, and before the rename, which Windows can refuse for an open file.
    w.close();
    if (!writer.seedHeld()) throw Error(kErrWriteFailed, "Drawing file could not be written", "handle seed");
  }
  std::error_code ec;
  if (!endsWithEof(tmp)) {
    std::filesystem::remove(tmp, ec);
    throw Error(kErrWriteFailed, "Drawing file could not be written", file.string());
  }
  // The error_code form reports failure through ec instead of throwing, so the part file can be
  // removed before the error is raised.
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    throw Error(kErrWriteFailed, "Drawing file could not be written", file.string());
  }
}

}  // namespace cad
