// Reads a DXF file into a document. The file is split here into group code / value pairs (either
// line ending), checking its structure on the way: a damaged or cut-off drawing is refused as a
// whole rather than read in part, since a drawing read in part would be saved back over the
// user's file by the next drawing command. The pairs of each object are gathered and turned into
// the document's tables, blocks and entities, so that every property this layer keeps (handles,
// per-vertex widths, oblique angles, extended data, attribute definitions) survives a load and
// save.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "platform/cad/dxf.h"

namespace cad {

namespace {

// Factor from the degrees of the file to the radians the entities keep: 90 becomes about 1.5708.
// The angles read from codes 50 and 51 all go through it.
constexpr double kRad = std::numbers::pi / 180.0;

// Returns a view into the same characters, so the result lives no longer than the text it was cut
// from. Text that is all blanks comes back empty.
std::string_view blanksTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A real value: the whole text (blanks around it aside) is a finite number. A comma stands for
// the decimal point as a program that used its locale wrote it.
std::optional<double> realValue(std::string_view s) {
  s = blanksTrimmed(s);
  // from_chars takes a minus sign but no plus sign, so "+2.5" has to lose its sign first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    // The second try is made only when the first fails or stops short. "1,5" first gives 1 and
    // stops at the comma; the copy "1.5" then parses to its end as 1.5. Text such as "1,2,3"
    // becomes "1.2.3", stops short again and is refused.
    std::string t(s);
    std::replace(t.begin(), t.end(), ',', '.');
    r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  }
  // from_chars accepts "inf" and "nan" as numbers, so they are turned away here.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole value: a whole number, or a real one rounded.
std::optional<long> wholeValue(std::string_view s) {
  s = blanksTrimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
  // Reached for text that is not purely an integer: "7.0" stops the integer parse at the point,
  // then is read as 7.0 and rounded to 7. "abc" fails both ways and gives no value.
  const auto real = realValue(s);
  if (!real || std::fabs(*real) >= 0x1p62) return std::nullopt;
  return std::lround(*real);
}

// What a group code's value must be (the codes of the drawing format; codes it does not define
// are taken as text).
enum class ValueKind { Text, Real, Whole };

// The bounds are inclusive. A code in no range, such as 8 for a layer name or 1001 for an
// application name, is Text and passes the reader's number check whatever it holds. Widening a
// range makes readDxf refuse files whose values there are not numbers.
ValueKind valueKind(int code) {
  auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return ValueKind::Real;
  if (in(60, 79) || in(90, 99) || in(160, 179) || in(270, 299) || in(370, 389) || in(400, 409) ||
      in(420, 429) || in(440, 459) || in(1060, 1071))
    return ValueKind::Whole;
  return ValueKind::Text;
}

// Values are checked against their codes as the file is read, so these only convert.
double toReal(const std::string& s) { return realValue(s).value_or(0); }
long toLong(const std::string& s) { return wholeValue(s).value_or(0); }

// Writes one to three bytes, which covers the callers: they pass either a single byte or four
// hexadecimal digits, so at most FFFF. For B0 the top bits give C2 and the low six bits give B0,
// two bytes in all.
void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// What makes a drawing unreadable, without the file's name and line (added by the caller).
struct Damaged {
  std::string what;
};

}  // namespace

// Builds the document from a stream of groups. A group of code 0 starts an object, and its other
// groups are only gathered; the object is acted on when the next code 0 or finish() arrives. The
// state therefore always lags one object behind the input, and the checks in structure() rely on
// that order.
class DxfReader {
 public:
  explicit DxfReader(Document& d) : doc_(d) {}

  // One group; raises Damaged when it breaks the nesting of sections and blocks.
  void pair(int code, std::string_view value) {
    if (code == 0) {
      // The finished object must be handled before type_ and pairs_ are overwritten. structure()
      // comes last because it tests section_ and inBlock_ as flush() has just left them: when the
      // first BLOCK arrives, it is this flush that sets section_ to BLOCKS.
      flush();
      type_ = value;
      pairs_.clear();
      structure();
    } else {
      pairs_.emplace_back(code, std::string(value));
    }
  }

  // After the end-of-file marker: a section or block still open means the drawing is incomplete.
  void finish() {
    // No further code 0 follows the last object, so it is handled here; usually it is the ENDSEC
    // that clears section_.
    flush();
    if (inBlock_) throw Damaged{"the block \"" + blockName_ + "\" has no ENDBLK"};
    if (inSection_) throw Damaged{"the section " + section_ + " has no ENDSEC"};
    type_.clear();
    // Left to the end because the header names the current layer before the tables have defined
    // it. A name that matches no layer is ignored.
    if (!clayer_.empty() && doc_.layers().find(clayer_)) doc_.setActiveLayer(clayer_);
  }

  // Meaningful once finish() has run, since a section counts only when its object has been
  // flushed.
  bool sawSection() const { return sawSection_; }

 private:
  using Pairs = std::vector<std::pair<int, std::string>>;

  // Turns a value of the file into UTF-8. Plain ASCII without a backslash is returned unchanged;
  // otherwise \U+ escapes are decoded and, in a file that is not UTF-8, each high byte is widened:
  // E9 becomes C3 A9.
  std::string text(const std::string& s) const {
    bool plain = true;
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') plain = false;
    if (plain) return s;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      // An escape takes seven characters, so the last one, at i + 6, must exist. In "\U+00B0" at i
      // = 0 that is 6 < 7, which passes.
      if (c == '\\' && i + 6 < s.size() + 0 && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
        unsigned cp = 0;
        auto r = std::from_chars(s.data() + i + 3, s.data() + std::min(s.size(), i + 7), cp, 16);
        // All four digits have to be hexadecimal. In "\U+00G0" the parse stops early, and the
        // backslash and what follows are copied as they stand.
        if (r.ec == std::errc() && r.ptr == s.data() + i + 7) {
          appendUtf8(out, cp);
          // Together with the loop's own step this moves seven characters on, past the escape.
          i += 6;
          continue;
        }
      }
      if (c >= 0x80 && !utf8_) {
        appendUtf8(out, c);  // the single-byte code page, taken as Latin-1
      } else {
        out += static_cast<char>(c);
      }
    }
    return out;
  }

  // The nesting, checked as each object starts (its name follows in the next groups).
  void structure() {
    if (type_ == "SECTION") {
      if (inSection_) throw Damaged{"the section " + section_ + " has no ENDSEC"};
      inSection_ = true;
    } else if (type_ == "ENDSEC") {
      if (inBlock_) throw Damaged{"the block \"" + blockName_ + "\" has no ENDBLK"};
      if (!inSection_) throw Damaged{"ENDSEC without a SECTION"};
      // section_ keeps its name until the ENDSEC itself is flushed; inSection_ changes at once, so
      // a second ENDSEC in a row is caught.
      inSection_ = false;
    } else if (section_ == "BLOCKS" && type_ == "BLOCK") {
      if (inBlock_) throw Damaged{"the block \"" + blockName_ + "\" has no ENDBLK"};
    } else if (section_ == "BLOCKS" && type_ == "ENDBLK") {
      if (!inBlock_) throw Damaged{"ENDBLK without a BLOCK"};
    }
  }

  // Acts on the gathered object according to the section it stands in. Objects of sections other
  // than HEADER, TABLES, BLOCKS and ENTITIES fall through and leave no trace. An empty type_ means
  // no object has started yet.
  void flush() {
    if (type_.empty()) return;
    if (type_ == "SECTION") {
      sawSection_ = true;
      section_.clear();
      for (const auto& [c, v] : pairs_)
        if (c == 2) {
          section_ = v;
          break;
        }
      // The header variables have no code 0 of their own, so they all arrive as groups of the
      // SECTION object and are read from it.
      if (section_ == "HEADER") header();
      return;
    }
    if (type_ == "ENDSEC") {
      section_.clear();
      return;
    }
    if (section_ == "TABLES") {
      table();
    } else if (section_ == "BLOCKS") {
      if (type_ == "BLOCK") {
        std::string name;
        Point3 base;
        for (const auto& [c, v] : pairs_) {
          if (c == 2)
            name = text(v);
          else if (c == 10)
            base.x = toReal(v);
          else if (c == 20)
            base.y = toReal(v);
          else if (c == 30)
            base.z = toReal(v);
        }
        // Layout blocks ("*Model_Space", "*Paper_Space" ...) are not kept: what they hold is
        // read from the ENTITIES section.
        block_ = (name.empty() || name[0] == '*') ? nullptr : &doc_.addBlock(name, base);
        blockName_ = name;
        // Set for layout blocks too, where block_ is null. The nesting is thus checked for every
        // block, while the entities of a layout block are skipped because flush() asks for block_.
        inBlock_ = true;
      } else if (type_ == "ENDBLK") {
        block_ = nullptr;
        inBlock_ = false;
      } else if (block_) {
        entity();
      }
    } else if (section_ == "ENTITIES") {
      entity();
    }
  }

  // A code 9 group holds a variable's name with a leading mark, which is cut off, and the groups
  // after it hold the value. The name is cleared once a value is taken, so further groups are
  // ignored until the next code 9.
  void header() {
    // The variables kept by the document, and the current layer.
    std::string name;
    for (size_t i = 0; i < pairs_.size(); ++i) {
      const auto& [c, v] = pairs_[i];
      if (c == 9) {
        name = v.size() > 1 ? v.substr(1) : "";
        continue;
      }
      if (name == "ACADVER") {
        // Versions compare as text, which works because they have the same length and form:
        // "AC1015" sorts before "AC1021". Drawings are stored as UTF-8 from AC1021 on; for older
        // ones text() widens the high bytes.
        utf8_ = v >= "AC1021";
      } else if (name == "CLAYER") {
        clayer_ = text(v);
      } else if (!name.empty() && doc_.variables().count(name)) {
        // The type the document already holds for the variable decides how the value is converted,
        // so a variable never changes type by being loaded. Names the document does not know are
        // skipped.
        VariableValue cur = doc_.variables().at(name);
        if (std::holds_alternative<Point3>(cur)) {
          Point3 p;
          for (; i < pairs_.size() && pairs_[i].first != 9; ++i) {
            if (pairs_[i].first == 10) p.x = toReal(pairs_[i].second);
            if (pairs_[i].first == 20) p.y = toReal(pairs_[i].second);
            if (pairs_[i].first == 30) p.z = toReal(pairs_[i].second);
          }
          // The inner loop stops on the next code 9 or past the end. Stepping back lets the outer
          // loop's increment land on that group, so the next variable's name is not lost.
          --i;
          doc_.vars_[name] = p;
        } else if (std::holds_alternative<long>(cur)) {
          doc_.vars_[name] = toLong(v);
        } else if (std::holds_alternative<double>(cur)) {
          doc_.vars_[name] = toReal(v);
        } else {
          doc_.vars_[name] = text(v);
        }
      }
      name.clear();
    }
  }

  // Handles one entry of a table; the first code 2 is its name. TABLE and ENDTAB are only brackets
  // around the entries, and entries without a name are dropped.
  void table() {
    std::string name;
    for (const auto& [c, v] : pairs_)
      if (c == 2) {
        name = text(v);
        break;
      }
    if (name.empty() || type_ == "TABLE" || type_ == "ENDTAB") return;
    if (type_ == "LAYER") {
      Layer& l = doc_.layers().addAsRead(name);
      for (const auto& [c, v] : pairs_) {
        if (c == 70) {
          long f = toLong(v);
          // Bit 1 is frozen and bit 4 is locked, so flags of 5 set both.
          l.frozen = f & 1;
          l.locked = f & 4;
        } else if (c == 62) {
          long col = toLong(v);
          // The sign carries the on/off state and the magnitude the colour: -3 is a layer that is
          // off with colour 3. Zero and anything beyond 255 either way become 7. The range is
          // tested before narrowing to int.
          l.on = col >= 0;
          l.color = col >= -255 && col <= 255 ? static_cast<int>(std::labs(col)) : 7;
          if (l.color < 1) l.color = 7;
        } else if (c == 6) {
          l.linetype = text(v);
        }
      }
    } else if (type_ == "LTYPE") {
      Linetype& lt = doc_.linetypes().add(name);
      // Starts from an empty pattern so that it holds exactly the code 49 lengths of the file, in
      // their order.
      lt.pattern.clear();
      for (const auto& [c, v] : pairs_) {
        if (c == 3)
          lt.description = text(v);
        else if (c == 49)
          lt.pattern.push_back(toReal(v));
      }
    } else if (type_ == "STYLE") {
      // The flags are looked up in a pass of their own, before add(), so that a shape file leaves
      // no text style behind.
      long flags = 0;
      for (const auto& [c, v] : pairs_)
        if (c == 70) flags = toLong(v);
      if (flags & 1) return;  // a shape file, not a text style
      TextStyle& s = doc_.textStyles().add(name);
      for (const auto& [c, v] : pairs_) {
        if (c == 3)
          s.font = text(v);
        else if (c == 40)
          s.height = toReal(v);
        else if (c == 41)
          s.widthFactor = toReal(v);
      }
    } else if (type_ == "DIMSTYLE") {
      doc_.dimStyles().add(name);
    } else if (type_ == "APPID") {
      if (foldName(name) != "acad") doc_.registerApp(name);
    }
  }

  // Common properties; returns false for an entity of paper space.
  bool common(Entity& e, const Pairs& p) {
    // A paper space entity is abandoned inside this loop, before its layer or applications are
    // registered, so it adds nothing to the document. Callers must drop the entity when they get
    // false.
    for (const auto& [c, v] : p) {
      if (c == 5)
        e.handle_ = v;
      else if (c == 8)
        e.layer_ = text(v);
      else if (c == 62)
        e.color_ = std::clamp(static_cast<int>(toLong(v)), 0, 256);
      else if (c == 6)
        e.linetype_ = text(v);
      else if (c == 67 && toLong(v) == 1)
        return false;
    }
    if (e.layer_.empty()) e.layer_ = "0";
    // An existing layer's own spelling replaces the one in the entity; a layer missing from the
    // tables is created, so the entity's layer can always be found.
    if (const Layer* l = doc_.layers().find(e.layer_))
      e.layer_ = l->name;
    else
      doc_.layers().addAsRead(e.layer_);
    // The two special names are brought to one spelling and a known linetype takes the spelling of
    // its table entry. A linetype the tables do not define falls back to ByLayer.
    std::string lt = foldName(e.linetype_);
    if (lt == "bylayer" || lt.empty())
      e.linetype_ = "ByLayer";
    else if (lt == "byblock")
      e.linetype_ = "ByBlock";
    else if (const Linetype* t = doc_.linetypes().find(e.linetype_))
      e.linetype_ = t->name;
    else
      e.linetype_ = "ByLayer";
    // Extended data: everything from the first 1001 on.
    for (size_t i = 0; i < p.size(); ++i) {
      int c = p[i].first;
      if (c < 1000) continue;
      if (c == 1001) {
        XDataItem head;
        head.code = 1001;
        head.value = text(p[i].second);
        // Each 1001 opens a new list whose first item is the application's name; the items that
        // follow are added to the newest list.
        e.xdata_.emplace_back(1, std::move(head));
        doc_.registerApp(text(p[i].second));
        continue;
      }
      // Items ahead of the first 1001 belong to no application and are dropped.
      if (e.xdata_.empty()) continue;
      XDataItem item;
      item.code = c;
      if (c >= 1010 && c <= 1013) {
        Point3 pt{toReal(p[i].second), 0, 0};
        // A point is spread over three groups, for example 1010, 1020 and 1030, which become one
        // item. The index moves on only when the expected code follows, so a missing coordinate
        // stays 0 and the next item is not swallowed.
        if (i + 1 < p.size() && p[i + 1].first == c + 10) pt.y = toReal(p[++i].second);
        if (i + 1 < p.size() && p[i + 1].first == c + 20) pt.z = toReal(p[++i].second);
        item.value.emplace<Point3>(pt);
      } else if (c >= 1040 && c <= 1042) {
        item.value.emplace<double>(toReal(p[i].second));
      } else if (c == 1070 || c == 1071) {
        item.value.emplace<long>(toLong(p[i].second));
      } else {
        item.value.emplace<std::string>(text(p[i].second));
      }
      e.xdata_.back().push_back(std::move(item));
    }
    return true;
  }

  // Gathers a point one coordinate at a time: base 11 takes x from 11, y from 21 and z from 31.
  // Other codes leave the point alone, so a caller can pass each group through it unconditionally.
  static void pointCode(const std::pair<int, std::string>& pr, int base, Point3& pt) {
    if (pr.first == base)
      pt.x = toReal(pr.second);
    else if (pr.first == base + 10)
      pt.y = toReal(pr.second);
    else if (pr.first == base + 20)
      pt.z = toReal(pr.second);
  }

  // Hands the entity to the open block, or to model space when there is none. Callers fill in its
  // properties first, as ownership leaves them here.
  void place(std::unique_ptr<Entity> e) {
    Entity* raw = e.get();
    if (block_) {
      doc_.adopt(*raw, false);
      block_->entities.push_back(std::move(e));
    } else {
      doc_.ms_.append(std::move(e));
    }
    last_ = raw;
  }

  // Turns the gathered object into an entity. VERTEX, ATTRIB and SEQEND belong to the entity
  // before them, so they are dealt with before finishSequence() forgets it. The loops stop at code
  // 1000, where extended data begins, as common() has already taken that.
  void entity() {
    const Pairs& p = pairs_;
    if (type_ == "SEQEND") {
      finishSequence();
      return;
    }
    if (type_ == "VERTEX") {
      vertex();
      return;
    }
    if (type_ == "ATTRIB") {
      attrib();
      return;
    }
    // Any other entity ends an open sequence even without a SEQEND, so a stray vertex cannot be
    // added to an earlier polyline.
    finishSequence();
    if (type_ == "LWPOLYLINE") {
      auto e = std::make_unique<LwPolyline>();
      if (!common(*e, p)) return;
      LwPolyline::Vertex* v = nullptr;
      for (const auto& pr : p) {
        const auto& [c, s] = pr;
        if (c >= 1000) break;
        if (c == 10) {
          // Each code 10 starts a vertex, and the codes after it describe that vertex: 10, 20, 42,
          // 10, 20 gives two vertices with the bulge on the first. The pointer is taken afresh
          // because push_back may move the vertices.
          e->vertices.push_back({toReal(s), 0});
          v = &e->vertices.back();
        } else if (c == 20 && v)
          v->y = toReal(s);
        else if (c == 40 && v)
          v->startWidth = toReal(s);
        else if (c == 41 && v)
          v->endWidth = toReal(s);
        else if (c == 42 && v)
          v->bulge = toReal(s);
        else if (c == 43)
          e->constantWidth = toReal(s);
        else if (c == 38)
          e->elevation = toReal(s);
        else if (c == 70) {
          long f = toLong(s);
          e->closed = f & 1;
          e->ltGen_ = f & 128;
        }
      }
      place(std::move(e));
    } else if (type_ == "POLYLINE") {
      // The flags decide which class to create, so they are read before anything else. With 129
      // (128 + 1) the result is a closed flat polyline with ltGen_ set; with 9 (8 + 1) it is a
      // closed Polyline3d.
      long flags = 0;
      double elevation = 0;
      for (const auto& [c, s] : p) {
        if (c >= 1000) break;
        if (c == 70) flags = toLong(s);
        if (c == 30) elevation = toReal(s);
      }
      // seq_ is still null here, so the vertices that follow a skipped mesh are skipped as well.
      if (flags & (16 | 64)) return;  // meshes and polyface meshes are not kept
      std::unique_ptr<Entity> e;
      if (flags & 8) {
        auto p3 = std::make_unique<Polyline3d>();
        p3->closed = flags & 1;
        e = std::move(p3);
      } else {
        auto lw = std::make_unique<LwPolyline>();
        lw->closed = flags & 1;
        lw->elevation = elevation;
        e = std::move(lw);
      }
      if (!common(*e, p)) return;
      e->ltGen_ = flags & 128;
      // Set only after common() has accepted the entity, so that vertices of a paper space
      // polyline are dropped too. The pointer stays good when place() takes over the unique_ptr,
      // because the entity itself does not move.
      seq_ = e.get();
      place(std::move(e));
    } else if (type_ == "LINE") {
      auto e = std::make_unique<Line>();
      if (!common(*e, p)) return;
      for (const auto& pr : p) {
        if (pr.first >= 1000) break;
        pointCode(pr, 10, e->start);
        pointCode(pr, 11, e->end);
      }
      place(std::move(e));
    } else if (type_ == "TEXT") {
      auto e = std::make_unique<Text>();
      if (!common(*e, p)) return;
      bool hasAlign = false;
      for (const auto& pr : p) {
        const auto& [c, s] = pr;
        if (c >= 1000) break;
        pointCode(pr, 10, e->insertion);
        pointCode(pr, 11, e->alignmentPoint);
        if (c == 11) hasAlign = true;
        if (c == 1)
          e->text = text(s);
        else if (c == 40)
          e->height = toReal(s);
        else if (c == 50)
          e->rotation = toReal(s) * kRad;
        else if (c == 41)
          e->widthFactor = toReal(s);
        else if (c == 51)
          e->obliqueAngle = toReal(s) * kRad;
        else if (c == 7)
          e->style = text(s);
        else if (c == 72)
          e->horizontalAlignment = static_cast<int>(toLong(s));
        else if (c == 73)
          e->verticalAlignment = static_cast<int>(toLong(s));
      }
      // Without a code 11 the alignment point would stay at its default; it follows the insertion
      // point instead.
      if (!hasAlign) e->alignmentPoint = e->insertion;
      place(std::move(e));
    } else if (type_ == "MTEXT") {
      auto e = std::make_unique<MText>();
      if (!common(*e, p)) return;
      std::string chunks, last;
      bool hasRotation = false;
      double dx = 1, dy = 0;
      for (const auto& pr : p) {
        const auto& [c, s] = pr;
        if (c >= 1000) break;
        pointCode(pr, 10, e->insertion);
        if (c == 3)
          chunks += s;
        else if (c == 1)
          last = s;
        else if (c == 40)
          e->height = toReal(s);
        else if (c == 41)
          e->width = toReal(s);
        else if (c == 71)
          e->attachmentPoint = static_cast<int>(toLong(s));
        else if (c == 7)
          e->style = text(s);
        else if (c == 50) {
          e->rotation = toReal(s) * kRad;
          hasRotation = true;
        } else if (c == 11)
          dx = toReal(s);
        else if (c == 21)
          dy = toReal(s);
      }
      // Long contents come as code 3 pieces followed by a last piece in code 1. They are joined
      // before decoding, so an escape or a UTF-8 character cut between two pieces is still read
      // whole.
      e->contents = text(chunks + last);
      // An explicit angle wins over the direction vector. A direction of (0, 1) gives a quarter
      // turn, and with neither present the default (1, 0) gives 0.
      if (!hasRotation) e->rotation = std::atan2(dy, dx);
      place(std::move(e));
    } else if (type_ == "CIRCLE" || type_ == "ARC") {
      // The two kinds share their centre and radius codes, so the values are read first and the
      // class is chosen afterwards; the angles are used for an arc only.
      std::unique_ptr<Entity> e;
      Point3 center;
      double r = 0, a0 = 0, a1 = 0;
      for (const auto& pr : p) {
        if (pr.first >= 1000) break;
        pointCode(pr, 10, center);
        if (pr.first == 40)
          r = toReal(pr.second);
        else if (pr.first == 50)
          a0 = toReal(pr.second) * kRad;
        else if (pr.first == 51)
          a1 = toReal(pr.second) * kRad;
      }
      if (type_ == "CIRCLE") {
        auto c = std::make_unique<Circle>();
        c->center = center;
        c->radius = r;
        e = std::move(c);
      } else {
        auto a = std::make_unique<Arc>();
        a->center = center;
        a->radius = r;
        a->startAngle = a0;
        a->endAngle = a1;
        e = std::move(a);
      }
      if (!common(*e, p)) return;
      place(std::move(e));
    } else if (type_ == "POINT") {
      auto e = std::make_unique<PointEntity>();
      if (!common(*e, p)) return;
      for (const auto& pr : p) {
        if (pr.first >= 1000) break;
        pointCode(pr, 10, e->position);
      }
      place(std::move(e));
    } else if (type_ == "INSERT") {
      auto e = std::make_unique<BlockReference>();
      if (!common(*e, p)) return;
      bool attribs = false;
      for (const auto& pr : p) {
        const auto& [c, s] = pr;
        if (c >= 1000) break;
        pointCode(pr, 10, e->insertion);
        if (c == 2)
          e->name = text(s);
        else if (c == 41)
          e->xScale = toReal(s);
        else if (c == 42)
          e->yScale = toReal(s);
        else if (c == 43)
          e->zScale = toReal(s);
        else if (c == 50)
          e->rotation = toReal(s) * kRad;
        else if (c == 66)
          attribs = toLong(s) == 1;
      }
      // Only an insert flagged with 66 = 1 collects the ATTRIB objects after it; otherwise seq_
      // stays null and attrib() ignores them.
      if (attribs) seq_ = e.get();
      place(std::move(e));
    } else if (type_ == "ATTDEF") {
      // A definition is kept as a plain record in a list of its own, not placed among the
      // entities, so its layer and its paper space flag are handled here rather than by common().
      AttributeDefinition d;
      for (const auto& pr : p) {
        const auto& [c, s] = pr;
        if (c >= 1000) break;
        pointCode(pr, 10, d.position);
        if (c == 2)
          d.tag = text(s);
        else if (c == 3)
          d.prompt = text(s);
        else if (c == 1)
          d.defaultText = text(s);
        else if (c == 40)
          d.height = toReal(s);
        else if (c == 50)
          d.rotation = toReal(s) * kRad;
        else if (c == 7)
          d.style = text(s);
        else if (c == 8)
          d.layer = text(s);
        else if (c == 67 && toLong(s) == 1)
          return;
      }
      if (!doc_.layers().find(d.layer)) doc_.layers().addAsRead(d.layer);
      (block_ ? block_->attributeDefinitions : doc_.attdefs_).push_back(std::move(d));
    }
    // Other kinds of entity (hatches, dimensions, splines ...) are not drawn by the programs and
    // are passed over.
  }

  // Adds a point to the polyline opened last. A flat polyline takes x, y, widths and bulge, its
  // height having come from the POLYLINE object; a Polyline3d takes the bare point. If seq_ is a
  // block reference, neither cast matches and the vertex is dropped.
  void vertex() {
    if (!seq_) return;
    Point3 pt;
    double w0 = 0, w1 = 0, bulge = 0;
    long flags = 0;
    for (const auto& pr : pairs_) {
      pointCode(pr, 10, pt);
      if (pr.first == 40)
        w0 = toReal(pr.second);
      else if (pr.first == 41)
        w1 = toReal(pr.second);
      else if (pr.first == 42)
        bulge = toReal(pr.second);
      else if (pr.first == 70)
        flags = toLong(pr.second);
    }
    if (flags & 16) return;  // spline frame control point
    if (auto* p3 = dynamic_cast<Polyline3d*>(seq_))
      p3->vertices.push_back(pt);
    else if (auto* lw = dynamic_cast<LwPolyline*>(seq_))
      lw->vertices.push_back({pt.x, pt.y, w0, w1, bulge});
  }

  void attrib() {
    auto* ref = dynamic_cast<BlockReference*>(seq_);
    if (!ref) return;
    Attribute a;
    for (const auto& pr : pairs_) {
      const auto& [c, s] = pr;
      if (c >= 1000) break;
      pointCode(pr, 10, a.position);
      if (c == 5)
        a.handle = s;
      else if (c == 2)
        a.tag = text(s);
      else if (c == 1)
        a.text = text(s);
      else if (c == 40)
        a.height = toReal(s);
      else if (c == 50)
        a.rotation = toReal(s) * kRad;
      else if (c == 7)
        a.style = text(s);
      else if (c == 8)
        a.layer = text(s);
      else if (c == 62)
        a.color = std::clamp(static_cast<int>(toLong(s)), 0, 256);
    }
    if (!doc_.layers().find(a.layer)) doc_.layers().addAsRead(a.layer);
    // The file's handle is kept only if it is present, names no object in the document and was not
    // used by an earlier attribute. The set is tested last because insert() also records the
    // handle: of two attributes with handle 2F, the first keeps it and the second gets a new one.
    if (a.handle.empty() || doc_.handleToObject(a.handle) || !attrHandles_.insert(foldName(a.handle)).second)
      a.handle = doc_.newHandle();
    else
      doc_.reserveHandle(a.handle);
    ref->attributes.push_back(std::move(a));
  }

  // The entity was placed when it was read, so closing the sequence only forgets the pointer.
  void finishSequence() { seq_ = nullptr; }

  // Held by reference: the document must outlive the reader.
  Document& doc_;
  // The object being gathered: type_ is its code 0 value, empty before the first one, and pairs_
  // holds its remaining groups in file order, which the vertex, header and extended data loops
  // depend on.
  std::string type_;
  Pairs pairs_;
  std::string section_;
  bool inSection_ = false;
  // The block receiving entities, owned by the document; null outside blocks and inside layout
  // blocks, so inBlock_ is needed to tell those two apart.
  Block* block_ = nullptr;
  bool inBlock_ = false;
  std::string blockName_;
  // The polyline or block reference that still accepts vertices or attributes, not owned; null
  // when there is none.
  Entity* seq_ = nullptr;
  Entity* last_ = nullptr;
  std::string clayer_;
  bool utf8_ = false;
  bool sawSection_ = false;
  // Folded handles of the attributes read so far, kept to spot duplicates among them.
  std::unordered_set<std::string> attrHandles_;
};

namespace {

// The lines of a file, either line ending, each without its end.
class Lines {
 public:
  explicit Lines(std::string data) : data_(std::move(data)) {}
  // Hands out a view into data_, valid as long as this object lives unchanged. A newline at the
  // very end of the file yields no extra empty line, and a last line without one is still
  // returned.
  bool next(std::string_view& line) {
    if (pos_ >= data_.size()) return false;
    size_t end = data_.find('\n', pos_);
    if (end == std::string::npos) end = data_.size();
    line = std::string_view(data_).substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    ++number_;
    return true;
  }
  // Number of the line last returned, counting from 1, for error messages.
  size_t number() const { return number_; }

 private:
  std::string data_;
  size_t pos_ = 0;
  size_t number_ = 0;
};

}  // namespace

// Objects enter the document while the file is being read, so the caller has to discard the
// document when this raises an error.
void readDxf(Document& doc, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw Error(kErrFileNotFound, "Filer error", "drawing file not found: " + file.string());
  auto bad = [&](const std::string& what) {
    return Error(kErrBadFile, "Invalid drawing file", file.string() + ": " + what);
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) throw bad("the file cannot be read");
  std::string data;
  // The size is measured by seeking to the end, which needs the binary mode above so that it
  // matches the bytes read. The stream test after the read catches a failed seek as well as a
  // short read.
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  in.seekg(0);
  if (size > 0) {
    data.resize(static_cast<size_t>(size));
    in.read(data.data(), size);
  }
  if (!in) throw bad("the file cannot be read");

  Lines lines(std::move(data));
  DxfReader reader(doc);
  std::string_view codeText, value;
  bool ended = false;
  try {
    while (lines.next(codeText)) {
      // Group codes are commonly padded with blanks, as in "  0". After trimming, the whole line
      // must be an integer, so "10x" is refused.
      codeText = blanksTrimmed(codeText);
      int code = 0;
      auto r = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
      if (codeText.empty() || r.ec != std::errc() || r.ptr != codeText.data() + codeText.size())
        throw Damaged{"line " + std::to_string(lines.number()) + " should hold a group code but holds \"" +
                      std::string(codeText.substr(0, 40)) + "\""};
      // A code with no value line leaves ended false, so the file is reported as cut off.
      if (!lines.next(value)) break;
      // Dropped before the number check and before the reader sees it, so a comment may stand
      // anywhere, even between the groups of one object.
      if (code == 999) continue;  // a comment
      // A value that is not a number where its code needs one: one changed byte would otherwise
      // lose a vertex or a whole polyline without a word.
      const ValueKind kind = valueKind(code);
      if ((kind == ValueKind::Real && !realValue(value)) || (kind == ValueKind::Whole && !wholeValue(value)))
        throw Damaged{"line " + std::to_string(lines.number()) + " should hold a number for group code " +
                      std::to_string(code) + " but holds \"" + std::string(value.substr(0, 40)) + "\""};
      if (code == 0) {
        // Only object names are trimmed; other values keep their blanks, which can matter in
        // drawing text.
        value = blanksTrimmed(value);
        if (value == "EOF") {
          ended = true;
          break;
        }
      }
      try {
        reader.pair(code, value);
      } catch (Damaged& d) {
        // Caught by reference so that the bare rethrow carries the extended message. Errors from
        // finish() concern the file as a whole and get no line number.
        d.what += " (line " + std::to_string(lines.number()) + ")";
        throw;
      }
    }
    // Tested before finish(), so a truncated file is reported as cut off rather than as having an
    // open section.
    if (!ended) throw Damaged{"the file ends before its EOF marker: it is cut off"};
    reader.finish();
  } catch (const Damaged& d) {
    throw bad(d.what);
  }
  // A file holding nothing but the EOF marker is well formed up to here and is refused by this
  // test.
  if (!reader.sawSection()) throw bad("no drawing sections");
}

}  // namespace cad
