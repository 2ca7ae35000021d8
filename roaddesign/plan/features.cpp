/*
 * Carries roadside features from table Othr into two editable grids and back. The column list ties
 * each grid column to a heading and a field, so layout, loading and error messages agree on what a
 * column means. A grid is laid out first, because loading takes its column count from the grid
 * itself; the key and row functions then change cell texts only. Saving runs in three steps:
 * featuresToStore turns the texts into records, checkFeatures tries them against the table
 * definition, and storeFeatures replaces the old rows. Checking has to come before storing so that
 * a bad cell can be named by tab, row and column while the table is still untouched.
 */
#include "roaddesign/plan/features.h"

#include "platform/forms/keys.h"
#include "roaddesign/plan/celltext.h"
#include "roaddesign/section/gridkeys.h"
#include "shared/conv/fieldrange.h"
#include "shared/csv/csv.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

// One grid column; its place in the list is the column's index in the grid.
struct Column {
  const char* heading;
  int width;          // twips
  const char* field;  // of Othr; nullptr for the serial number
};

// The order here must agree with kChn to kNumber and with the literal columns 5 and 6 in
// featuresToStore. RemNum serves two meanings: the length of a linear work and the offset of a
// point feature. A grid number other than kLinearWorks gets the point columns.
const std::vector<Column>& columns(int grid) {
  static const std::vector<Column> linear{{"SrNo", 400, nullptr},    {"Chainage", 1000, "Chn"},
                                          {"Code", 450, "Code"},     {"Perticular", 1800, "Remk"},
                                          {"Length", 700, "RemNum"}, {"Width", 700, "Widt"},
                                          {"Remark", 2300, "RemTx"}};
  static const std::vector<Column> points{{"SrNo", 400, nullptr},    {"Chainage", 1100, "Chn"},
                                          {"Code", 450, "Code"},     {"Perticular", 2000, "Remk"},
                                          {"Offset", 700, "RemNum"}, {"Remark", 2300, "RemTx"}};
  return grid == kLinearWorks ? linear : points;
}

// These four columns stand at the same index in both grids. From column 5 on they differ: width
// then remark for linear works, remark at once for point features.
constexpr int kChn = 1, kCode = 2, kParticular = 3, kNumber = 4;
constexpr size_t kRemarkChars = 50;  // of a linear work

// Grid 0 becomes Tno 2 and grid 1 becomes Tno 3. cellName undoes this with tno - 2, so the two
// must change together.
int kindOf(int grid) { return grid + 2; }

bool blank(std::string_view s) { return vb::Trim(s).empty(); }

// The text, or Null when it holds only blanks.
dao::Value unlessBlank(const std::string& s) { return blank(s) ? dao::Value() : dao::Value(s); }

// Counts UTF-8 characters, not bytes, so a cut never splits one. With "aéb" and n = 2, i goes to 1
// after the "a" and to 3 after the two bytes of "é", and the first three bytes are returned. A
// text of n characters or fewer comes back whole.
std::string firstCharacters(const std::string& s, size_t n) {
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    // Steps over the first byte of a character; the loop below then skips its continuation bytes,
    // those of the form 10xxxxxx.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return s.substr(0, i);
}

// Column 0 is left out because the serial number belongs to the position and does not travel with
// the row.
void copyRow(forms::FlexGrid& g, int from, int to) {
  for (int c = 1; c < g.cols(); ++c) g.setTextMatrix(to, c, g.textMatrix(from, c));
}

void emptyRow(forms::FlexGrid& g, int r) {
  for (int c = 1; c < g.cols(); ++c) g.setTextMatrix(r, c, "");
}

}  // namespace

std::string featureTabCaption(int grid) { return grid == kLinearWorks ? "Notetions" : "Symbols"; }

// The position gives the code: code n is entry n - 1. The size of the list is also the highest
// code featureKeyPress accepts, so a new caption extends the range, and its number must match its
// place.
const std::vector<std::string>& featureCodeCaptions(int grid) {
  static const std::vector<std::string> linear{"1. CD-Work (Culvert)", "2. Minor Bridge",   "3. Cross Road",
                                               "4. L/S Road Start.",   "5. R/S Road Start", "6. Others"};
  static const std::vector<std::string> points{"1. Electric Pole",
                                               "2. Telephone Pole",
                                               "3. Tree",
                                               "4. Building",
                                               "5. Well",
                                               "6. Gate/Wall",
                                               "7. Transformar",
                                               "8. Tmp. Storage.",
                                               "9. Km. Stone.",
                                               "10. Information Board",
                                               "11. Cautionary Sign",
                                               "12. Mandatory Sign",
                                               "13. OFC Stone",
                                               "14. Temple",
                                               "15. Water Tank",
                                               "16. Power Electric Pole.",
                                               "17. Bus Stop",
                                               "18. Others"};
  return grid == kLinearWorks ? linear : points;
}

// Cuts a fixed count of characters, whatever the number's length: "3. Tree" loses three and gives
// "Tree", while "14. Temple" loses three and gives " Temple". A code outside the list makes at()
// throw; featureKeyPress tests the range beforehand.
std::string featureParticular(int grid, int code) {
  return featureCodeCaptions(grid).at(static_cast<size_t>(code - 1)).substr(grid == kLinearWorks ? 2 : 3);
}

void layOutFeatureGrid(forms::FlexGrid& g, int grid) {
  const auto& cols = columns(grid);
  g.setCols(static_cast<int>(cols.size()));
  g.setRows(2);
  g.setFixedRows(1);
  g.setFixedCols(1);
  for (int c = 0; c < g.cols(); ++c) {
    g.setColWidth(c, cols[static_cast<size_t>(c)].width);
    g.setTextMatrix(0, c, cols[static_cast<size_t>(c)].heading);
    g.setCellFontBold(0, c, true);
    g.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  // Row 1 is numbered here because loadFeatures numbers just the rows it fills; with no records
  // this one stays ready for typing.
  g.setTextMatrix(1, 0, "1");
  g.setRow(1);
  g.setCol(1);
}

// Passes over the cursor once per grid, so each grid numbers its own rows from 1. Rows are added
// but none are removed or cleared, so the grids are expected as layOutFeatureGrid leaves them.
void loadFeatures(dao::Recordset& othr, forms::FlexGrid& linear, forms::FlexGrid& points) {
  // Both ends at once mean an empty cursor, on which moveFirst would fail.
  if (othr.bof() && othr.eof()) return;
  for (int grid : {kLinearWorks, kPointFeatures}) {
    forms::FlexGrid& g = grid == kLinearWorks ? linear : points;
    const auto& cols = columns(grid);
    int r = 0;
    for (othr.moveFirst(); !othr.eof(); othr.moveNext()) {
      if (othr.get("Tno").toInt() != kindOf(grid)) continue;
      ++r;
      // The first record uses the row that layout made; the second finds r = 2 equal to rows() and
      // makes a third row.
      if (r >= g.rows()) g.setRows(r + 1);
      g.setTextMatrix(r, 0, std::to_string(r));
      for (int c = 1; c < g.cols(); ++c) {
        // Starting at column 1 matters: column 0 has a null field, from which no string may be
        // built.
        const std::string field = cols[static_cast<size_t>(c)].field;
        const dao::Value v = othr.get(field);
        if (field == "Widt") {
          const double w = v.isNull() ? 0 : v.toDouble();
          g.setTextMatrix(r, c, w == 0 ? std::string() : v.toText());
        } else if (v.isNull() && (field == "Code" || field == "RemNum")) {
          g.setTextMatrix(r, c, "0");
        } else {
          g.setTextMatrix(r, c, v.toText());
        }
      }
    }
  }
}

// Edits the cell text itself, key by key. Backspace, Enter and the dot are dealt with before the
// columns are told apart, so the limit of one dot per cell holds in text columns too.
bool featureKeyPress(forms::FlexGrid& g, int grid, int keyAscii) {
  std::string t = g.text();
  const int c = g.col();
  if (keyAscii == forms::ascii::Back) {
    if (dropLastCharacter(t)) g.setText(t);
    return true;
  }
  if (keyAscii == forms::ascii::Return) {
    if (c == kCode) {
      // The fraction is dropped, so "3.9" counts as code 3. The range is tested while the value is
      // still a double, because converting a huge typed number to int first would be undefined.
      const double code = vb::Fix(vb::Val(t));
      if (code < 1 || code > static_cast<double>(featureCodeCaptions(grid).size())) return false;
      // The column moves first, since setText writes to the current cell; the other way round the
      // particular would overwrite the code.
      g.setCol(kParticular);
      g.setText(featureParticular(grid, static_cast<int>(code)));
    } else if (c < g.cols() - 1) {
      g.setCol(c + 1);
    } else {
      // Enter in the last column goes to the next row's chainage, adding a row just when none
      // follows. From row 1 of a grid with 2 rows, rows() becomes 3, the new row is numbered "2"
      // and becomes current.
      if (g.row() == g.rows() - 1) {
        g.setRows(g.rows() + 1);
        g.setTextMatrix(g.rows() - 1, 0, std::to_string(g.rows() - 1));
      }
      g.select(g.row() + 1, kChn, g.row() + 1, kChn);
    }
    return true;
  }
  if (keyAscii == '.') {
    if (t.find('.') == std::string::npos) g.setText(t + ".");
    return true;
  }
  // Length, offset and width fall in this branch as well and take any printable character; whether
  // they are numbers is judged by checkFeatures at saving.
  if (c >= kParticular) {
    // Control characters (Esc and the like) are not text.
    if (keyAscii >= 32) {
      appendCharacter(t, keyAscii);
      g.setText(t);
    }
  } else if (c == kChn || c == kCode) {
    // A second minus sign is swallowed. The slash comes directly before "0" in ASCII, so the range
    // below takes it together with the digits.
    if (keyAscii == '-' && t.find('-') != std::string::npos) return true;
    if ((keyAscii >= '/' && keyAscii <= '9') || keyAscii == '-') g.setText(t + static_cast<char>(keyAscii));
  }
  return true;
}

void featureKeyDown(forms::FlexGrid& g, int keyCode) {
  if (keyCode == forms::key::F12)
    g.setFontSize(section::nextFontSize(g.fontSize()));
  else if (keyCode == forms::key::Delete)
    g.setText("");
}

void insertFeatureRow(forms::FlexGrid& g) {
  const int r = g.row();
  g.setRows(g.rows() + 1);
  const int last = g.rows() - 1;
  // Copies from the bottom up, so that each row is read before it is overwritten. With rows 1 to 3
  // and row 2 current, 3 goes to 4 and 2 goes to 3, after which row 2 can be emptied.
  for (int k = last; k >= r + 1; --k) copyRow(g, k - 1, k);
  g.setTextMatrix(last, 0, std::to_string(last));
  emptyRow(g, r);
  g.setCol(kChn);
}

void deleteFeatureRow(forms::FlexGrid& g) {
  if (g.rows() <= 2) {
    if (g.rows() == 2) emptyRow(g, 1);
    return;
  }
  // Copies from the top down, the reverse of inserting. With rows 1 to 4 and row 2 current, 3 goes
  // to 2 and 4 goes to 3; row 4 is then a duplicate and is cut off.
  for (int k = g.row() + 1; k < g.rows(); ++k) copyRow(g, k, k - 1);
  g.setRows(g.rows() - 1);
  g.setRow(g.rows() - 1);
}

std::vector<FeatureRecord> featuresToStore(const forms::FlexGrid& linear, const forms::FlexGrid& points) {
  std::vector<FeatureRecord> out;
  for (int grid : {kLinearWorks, kPointFeatures}) {
    const forms::FlexGrid& g = grid == kLinearWorks ? linear : points;
    // Counts stored rows, not grid rows: with chainages in rows 1 and 3, the records get sno 1 and
    // 2 but keep gridRow 1 and 3 for messages.
    int sno = 1;
    for (int r = 1; r < g.rows(); ++r) {
      // Tests for an empty text, not a blank one. A chainage of spaces keeps its row, becomes Null
      // below and meets the chainage test in checkFeatures.
      if (g.textMatrix(r, kChn).empty()) continue;
      FeatureRecord rec;
      rec.gridRow = r;
      rec.tno = kindOf(grid);
      rec.sno = sno++;
      rec.chn = unlessBlank(g.textMatrix(r, kChn));
      rec.code = unlessBlank(g.textMatrix(r, kCode));
      const std::string& particular = g.textMatrix(r, kParticular);
      rec.remk = blank(particular) ? std::string("--") : particular;
      rec.remNum = unlessBlank(g.textMatrix(r, kNumber));
      if (grid == kLinearWorks) {
        const std::string& width = g.textMatrix(r, 5);
        // Point features have no width column, so their widt stays Null and storing does not set
        // the field.
        rec.widt = blank(width) ? dao::Value(1) : dao::Value(width);
        const std::string& remark = g.textMatrix(r, 6);
        // The cut is for linear works alone; a point feature's remark goes on whole, and its
        // length is tested against the field in checkFeatures.
        rec.remTx = blank(remark) ? std::string("--") : firstCharacters(remark, kRemarkChars);
      } else {
        const std::string& remark = g.textMatrix(r, 5);
        rec.remTx = blank(remark) ? std::string("--") : remark;
      }
      out.push_back(std::move(rec));
    }
  }
  return out;
}

namespace {

struct FieldOf {
  const char* name;
  dao::Value FeatureRecord::*value;
};
// Checking and storing both walk this list, so a field added here is tested and written alike. Tno
// and Sno are set apart because they are plain integers, not cell values.
constexpr FieldOf kWritten[] = {{"Chn", &FeatureRecord::chn},     {"Code", &FeatureRecord::code},
                                {"Remk", &FeatureRecord::remk},   {"RemNum", &FeatureRecord::remNum},
                                {"RemTx", &FeatureRecord::remTx}, {"Widt", &FeatureRecord::widt}};

// Ignores case. The pointer leads into the given table definition and is valid no longer than
// that.
const dao::FieldDef* findField(const dao::TableDef& t, std::string_view name) {
  for (const auto& f : t.fields)
    if (f.name.size() == name.size() && vb::UCase(f.name) == vb::UCase(name)) return &f;
  return nullptr;
}

// Falls back to the field's own name when the grid has no such column, as for Widt among point
// features. The null test guards the serial number column.
std::string headingOf(int grid, std::string_view field) {
  for (const Column& c : columns(grid))
    if (c.field && field == c.field) return c.heading;
  return std::string(field);
}

// A cell of a stored row as the user finds it: its tab, grid row and column heading.
std::string cellName(const FeatureRecord& rec, std::string_view field) {
  const int grid = rec.tno - 2;
  return "\"" + featureTabCaption(grid) + "\", row " + std::to_string(rec.gridRow) + ", column \"" +
         headingOf(grid, field) + "\"";
}

}  // namespace

// Stops at the first bad cell in record order, so linear works are reported before point features.
// It changes neither the records nor the table.
std::optional<std::string> checkFeatures(const std::vector<FeatureRecord>& records,
                                         const dao::TableDef& othr) {
  for (const FeatureRecord& rec : records) {
    for (const FieldOf& f : kWritten) {
      const dao::Value& v = rec.*(f.value);
      if (v.isNull()) continue;
      const dao::FieldDef* def = findField(othr, f.name);
      if (!def) continue;  // storing then names the missing field
      try {
        // The converted value is thrown away; what counts is whether the conversion throws.
        dao::coerce(v, *def);
      } catch (const dao::Error& e) {
        return cellName(rec, f.name) + ": " + e.description() + "\nNothing is saved.";
      }
    }
    // A chainage is typed as every chainage of the road is: "01-1250" would be drawn at 2,250 m.
    if (road::Checked c = road::checkChainage(rec.chn.toText(), cellName(rec, "Chn")); !c.ok())
      return c.refusal + "\nNothing is saved.";
  }
  return std::nullopt;
}

void storeFeatures(dao::Database& db, dao::Recordset& othr, const std::vector<FeatureRecord>& records) {
  dao::Transaction t(db);
  // The old features are removed wholesale and written anew, so no stored row has to be matched
  // with a grid row. The cursor still needs moveNext after a deletion.
  if (!(othr.bof() && othr.eof()))
    for (othr.moveFirst(); !othr.eof(); othr.moveNext())
      if (othr.get("Tno").toInt() != 1) othr.deleteCurrent();
  for (const FeatureRecord& rec : records) {
    othr.addNew();
    othr.set("Tno", rec.tno);
    othr.set("Sno", rec.sno);
    // Null values are skipped, leaving the field as addNew made it.
    for (const FieldOf& f : kWritten)
      if (!(rec.*(f.value)).isNull()) othr.set(f.name, rec.*(f.value));
    othr.update();
  }
  // Comes last, so that the deletions and the new rows take effect together or not at all.
  t.commit();
}

std::string featuresCsv(const forms::FlexGrid& g) {
  std::string out;
  std::vector<std::string> cells(static_cast<size_t>(g.cols()));
  for (int r = 0; r < g.rows(); ++r) {
    for (int c = 0; c < g.cols(); ++c) cells[static_cast<size_t>(c)] = g.textMatrix(r, c);
    road::appendCsvLine(out, cells);
  }
  return out;
}

}  // namespace plan
