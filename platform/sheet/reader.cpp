// Reading .xlsx files: the zip container through minizip, its XML parts through pugixml.
#include "platform/sheet/reader.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "platform/sheet/workbook.h"
#include "platform/sys/text.h"

namespace sheet {

namespace {

// Owns one open minizip handle and closes it on destruction, so an Error thrown halfway through
// reading does not leak it. Copying is deleted because two owners would close the same handle.
// ok() must be checked before read(), since the handle is null when the archive could not be
// opened.
class Zip {
 public:
  explicit Zip(const std::filesystem::path& file) : zip_(unzOpen64(file.c_str())) {}
  ~Zip() {
    if (zip_) unzClose(zip_);
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  bool ok() const { return zip_ != nullptr; }

  // The whole content of an entry, or nothing when the archive has no such entry.
  std::optional<std::string> read(const std::string& name) {
    if (unzLocateFile(zip_, name.c_str(), 2 /* letter case ignored */) != UNZ_OK) return std::nullopt;
    if (unzOpenCurrentFile(zip_) != UNZ_OK) throw Error("Cannot open " + name + " in the workbook");
    std::string data;
    char buf[65536];
    for (;;) {
      const int n = unzReadCurrentFile(zip_, buf, sizeof buf);
      if (n < 0) {
        unzCloseCurrentFile(zip_);
        throw Error("The workbook is damaged (" + name + ")");
      }
      if (n == 0) break;
      data.append(buf, static_cast<std::size_t>(n));
    }
    // minizip compares the CRC when a fully read entry is closed, so this result is what reveals
    // content that unpacked without an error but is wrong.
    if (unzCloseCurrentFile(zip_) != UNZ_OK) throw Error("The workbook is damaged (" + name + ")");
    return data;
  }

 private:
  unzFile zip_;
};

// Element and attribute names are compared without their namespace prefix, since writers
// differ in the prefixes they use.
std::string_view local(const char* name) {
  std::string_view s(name);
  const auto colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Gives the first child element with this local name, or a null node. pugixml lets a null node be
// searched like an empty one, so calls can be nested, as for "worksheet" and then "sheetData",
// without a check at each level.
pugi::xml_node child(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && local(c.name()) == name) return c;
  return {};
}

template <typename F>
void eachChild(pugi::xml_node node, std::string_view name, F f) {
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && local(c.name()) == name) f(c);
}

// With prefixed set, an attribute without a namespace prefix is passed over: a sheet names its
// relationship in an attribute such as r:id, and a plain id would be a different attribute.
pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name, bool prefixed = false) {
  for (pugi::xml_attribute a : node.attributes()) {
    const std::string_view full(a.name());
    if (local(a.name()) == name && (!prefixed || full.find(':') != std::string_view::npos)) return a;
  }
  return {};
}

// parse_ws_pcdata_single keeps text made only of white space when it is the sole content of its
// element. Without it a t element holding a single blank would come back empty.
void parse(pugi::xml_document& doc, const std::string& data, const std::string& part) {
  const auto res =
      doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!res) throw Error("The workbook is damaged (" + part + ": " + res.description() + ")");
}

// Texts in the file escape characters XML cannot carry as _xHHHH_.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The bound i + 6 < s.size() keeps s[i + 6], the closing underscore, within the text. An
    // incomplete escape falls through and is copied as it stands.
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
      unsigned code = 0;
      const auto [end, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, code, 16);
      if (ec == std::errc() && end == s.data() + i + 6) {
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xC0 | (code >> 6));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          // For example _x20AC_ gives 0x20AC, written as the bytes E2 82 AC.
          out += static_cast<char>(0xE0 | (code >> 12));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
        // Together with the loop's own ++i this passes the seven characters of the escape. The
        // decoded character is not examined again, so _x005F_x000D_ becomes the literal text
        // _x000D_ and not a carriage return.
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// The text of a shared string item or an inline string: its own <t>, or the <t> of each run;
// phonetic guides are not part of the text.
std::string richText(pugi::xml_node node) {
  std::string text;
  for (pugi::xml_node c : node.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = local(c.name());
    if (name == "t") {
      text += c.text().get();
    } else if (name == "r") {
      if (pugi::xml_node t = child(c, "t")) text += t.text().get();
    }
  }
  return unescape(text);
}

// A part named by a relationship target, relative to the folder of the part that names it.
std::string resolve(const std::string& base, std::string_view target) {
  std::string path;
  if (!target.empty() && target.front() == '/') {
    path = std::string(target.substr(1));
  } else {
    const auto slash = base.rfind('/');
    path = (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + std::string(target);
  }
  // The path is rebuilt piece by piece, because zip entries are looked up by their plain name.
  // With base xl/workbook.xml, the target worksheets/sheet1.xml gives xl/worksheets/sheet1.xml and
  // ../docs/a.xml gives docs/a.xml; a ".." with no folder left to leave is ignored.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string piece = path.substr(start, end - start);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// The relationships of a part lie in a _rels folder beside it: xl/workbook.xml has
// xl/_rels/workbook.xml.rels.
std::string relsOf(const std::string& part) {
  const auto slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + name + ".rels";
}

// Reads a number with from_chars, so the decimal point does not depend on the locale. The whole
// text must be consumed: "12 m" yields nothing, and so does a value too large for a double.
std::optional<double> fileNumber(std::string_view v) {
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  double d = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
  // "inf" and "nan" parse, but no spreadsheet stores them as a number (it cannot hold one): such a
  // value is kept as the text it is, as any other value that is no number.
  if (ec != std::errc() || end != v.data() + v.size() || v.empty() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// value() hands out references, so the answer for an absent cell needs an object that outlives the
// call.
const CellValue kEmpty{};

}  // namespace

std::string CellValue::asText() const {
  switch (type) {
    case ValueType::Empty:
      return {};
    case ValueType::Number:
      return numberText(number);
    case ValueType::Boolean:
      return number != 0 ? "True" : "False";
    case ValueType::Text:
    case ValueType::Error:
      return text;
  }
  return {};
}

const CellValue& SheetData::value(int row, int column) const {
  const auto it = cells_.find(CellRef{row, column});
  return it == cells_.end() ? kEmpty : it->second;
}

const CellValue& SheetData::value(std::string_view address) const {
  const CellRef ref = parseCell(address);
  return value(ref.row, ref.column);
}

int SheetData::lastRow() const { return cells_.empty() ? 0 : cells_.rbegin()->first.row; }

// The map's order says nothing about the highest column, as B9 comes after Z1, so every cell has
// to be looked at.
int SheetData::lastColumn() const {
  int last = 0;
  for (const auto& [ref, v] : cells_) last = std::max(last, ref.column);
  return last;
}

// Works from the package inwards: its relationships name the workbook part, that part's own
// relationships map ids to sheet parts, and the workbook lists the sheets by those ids. Cell
// contents are not read here; sheet() opens the archive again for them.
XlsxReader::XlsxReader(const std::filesystem::path& file) : file_(file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw Error("Cannot find the workbook " + file.string());
  Zip zip(file);
  if (!zip.ok()) throw Error("Not an .xlsx workbook: " + file.string());

  // The workbook part is named by the package relationships; xl/workbook.xml by custom.
  std::string bookPart = "xl/workbook.xml";
  if (const auto rels = zip.read("_rels/.rels")) {
    pugi::xml_document doc;
    parse(doc, *rels, "_rels/.rels");
    eachChild(child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
      const std::string_view type = r.attribute("Type").value();
      if (type.size() >= 15 && type.substr(type.size() - 15) == "/officeDocument")
        bookPart = resolve("", r.attribute("Target").value());
    });
  }
  const auto bookXml = zip.read(bookPart);
  if (!bookXml) throw Error("Not an .xlsx workbook: " + file.string());

  // Has to be filled before the sheets are listed below, because their ids are looked up in it.
  std::map<std::string, std::string> targets;  // relationship id -> part
  std::string sharedPart;
  if (const auto rels = zip.read(relsOf(bookPart))) {
    pugi::xml_document doc;
    parse(doc, *rels, relsOf(bookPart));
    eachChild(child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
      const std::string target = resolve(bookPart, r.attribute("Target").value());
      targets[r.attribute("Id").value()] = target;
      const std::string_view type = r.attribute("Type").value();
      if (type.size() >= 14 && type.substr(type.size() - 14) == "/sharedStrings") sharedPart = target;
    });
  }

  pugi::xml_document book;
  parse(book, *bookXml, bookPart);
  const pugi::xml_node workbook = child(book, "workbook");
  eachChild(child(workbook, "sheets"), "sheet", [&](pugi::xml_node s) {
    const auto id = attribute(s, "id", true);
    const auto it = targets.find(id.value());
    if (it == targets.end()) return;  // a chart sheet or a broken entry: nothing to read
    // names_ and parts_ grow together, so one index serves both.
    names_.push_back(s.attribute("name").value());
    parts_.push_back(it->second);
  });
  if (names_.empty()) throw Error("The workbook holds no worksheet: " + file.string());
  if (pugi::xml_node view = child(child(workbook, "bookViews"), "workbookView")) {
    const unsigned tab = view.attribute("activeTab").as_uint(0);
    // An activeTab past the end leaves active_ at 0, which is a valid index because names_ is
    // known not to be empty here.
    if (tab < names_.size()) active_ = tab;
  }

  if (sharedPart.empty()) sharedPart = resolve(bookPart, "sharedStrings.xml");
  if (const auto sst = zip.read(sharedPart)) {
    pugi::xml_document doc;
    parse(doc, *sst, sharedPart);
    eachChild(child(doc, "sst"), "si", [&](pugi::xml_node si) { shared_.push_back(richText(si)); });
  }
}

SheetData XlsxReader::sheet(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (sys::equalsNoCase(names_[i], name)) return sheet(i);
  throw Error("There is no worksheet \"" + std::string(name) + "\" in " + file_.string());
}

// Opens the archive anew on each call but uses the part paths and shared strings gathered by the
// constructor, so the file has to stay in place and unchanged while the reader is in use.
SheetData XlsxReader::sheet(std::size_t index) const {
  if (index >= names_.size()) throw Error("There is no worksheet " + std::to_string(index + 1));
  Zip zip(file_);
  if (!zip.ok()) throw Error("Cannot open the workbook " + file_.string());
  const auto xml = zip.read(parts_[index]);
  if (!xml) throw Error("The workbook is damaged (" + parts_[index] + " is missing)");
  pugi::xml_document doc;
  parse(doc, *xml, parts_[index]);

  SheetData::Cells cells;
  int row = 0;
  auto damaged = [&](const std::string& what) {
    return Error("The workbook is damaged (" + parts_[index] + ": " + what + ")");
  };
  eachChild(child(child(doc, "worksheet"), "sheetData"), "row", [&](pugi::xml_node r) {
    // Rows and cells may leave out their reference; they then follow the one before.
    row = r.attribute("r") ? r.attribute("r").as_int() : row + 1;
    // Counting restarts in each row: cells without a reference get 1, 2 and so on, and one that
    // follows C5 gets column 4.
    int column = 0;
    eachChild(r, "c", [&](pugi::xml_node c) {
      if (const pugi::xml_attribute ref = c.attribute("r")) {
        const CellRef at = parseCell(ref.value());
        // A cell is kept in its row: one that names another row would be read into the wrong
        // reading.
        if (at.row != row)
          throw damaged("the cell " + std::string(ref.value()) + " lies outside its row " +
                        std::to_string(row));
        column = at.column;
      } else {
        ++column;
      }
      // parseCell has already refused a written address outside the sheet; a cell placed by
      // counting is checked here and left out when it falls beyond the limits.
      if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return;
      CellValue value;
      const std::string_view type = c.attribute("t").value();
      const pugi::xml_node v = child(c, "v");
      const std::string_view raw = v ? v.text().get() : "";
      // Tested before the missing v element, because an inline string keeps its text in the is
      // element and would otherwise pass for a cell with a format only.
      if (type == "inlineStr") {
        // Its text is all the cell holds: without it the cell is not what the file says.
        const pugi::xml_node is = child(c, "is");
        if (!is || (!child(is, "t") && !child(is, "r")))
          throw damaged("the cell " + cellName(row, column) + " is said to hold text but holds none");
        value.type = ValueType::Text;
        value.text = richText(is);
      } else if (!v) {
        // a cell with a format only
      } else if (type == "s") {
        // The index is checked as a double before the cast, as converting a double that size_t
        // cannot hold is undefined. With three shared strings, 0, 1 and 2 are accepted, while -1,
        // 3 and 1.5 are refused.
        const auto index = fileNumber(raw);
        if (!index || !(*index >= 0 && *index < static_cast<double>(shared_.size())) ||
            *index != std::floor(*index))
          throw Error("The workbook is damaged (a shared string is missing)");
        value.type = ValueType::Text;
        value.text = shared_[static_cast<std::size_t>(*index)];
      } else if (type == "str" || type == "d") {
        value.type = ValueType::Text;
        value.text = unescape(raw);
      } else if (type == "b") {
        value.type = ValueType::Boolean;
        value.number = fileNumber(raw).value_or(0) != 0 ? 1 : 0;
      } else if (type == "e") {
        value.type = ValueType::Error;
        value.text = std::string(raw);
      } else if (const auto n = fileNumber(raw)) {
        value.type = ValueType::Number;
        value.number = *n;
      } else {
        value.type = ValueType::Text;
        value.text = std::string(raw);
      }
      if (const pugi::xml_node f = child(c, "f")) {
        // The file stores formulas without the equals sign. An f element can be empty, as in the
        // further cells of a shared formula; such a cell keeps its saved value and gets no formula
        // text.
        const std::string_view text = f.text().get();
        if (!text.empty()) value.formula = "=" + std::string(text);
      }
      // Cells with neither value nor formula are dropped, so lastRow() and lastColumn() do not
      // count cells that are merely formatted.
      if (!value.empty() || !value.formula.empty()) cells[CellRef{row, column}] = std::move(value);
    });
  });
  return SheetData(names_[index], std::move(cells));
}

}  // namespace sheet
