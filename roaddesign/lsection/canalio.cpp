#include "roaddesign/lsection/canalio.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <optional>

#include "platform/dao/error.h"
#include "platform/dao/fields.h"
#include "platform/forms/error.h"
#include "shared/conv/chainage.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/csv/csv.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

using namespace ccol;

using forms::describe;

// The fields of a line cut at every ","; the text after the last comma is a field only when it
// is not empty.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos) {
      if (start < line.size()) out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

// The chainage text of an import line's first field: a chainage text as it stands, else its
// leading number of metres as the chainage formatter writes it; empty with `why` set when it is
// no chainage of a road.
std::string chainageOf(const std::string& field, const std::string& where, std::string& why) {
  // A chainage-shaped text is taken as a chainage (and refused as one when its metres reach
  // 1000), never read for its leading number of metres: "01-1250" is not 1 m.
  if (road::hasChainageShape(vb::Trim(field))) {
    why = road::checkChainage(field, where).refusal;
    return why.empty() ? field : std::string();
  }
  const road::Checked c = road::checkLeadingNumber(field, road::Field::Chainage, where);
  if (!c.ok()) {
    why = c.refusal;
    return {};
  }
  // The formatter takes single precision: a figure just below the bound may round onto it.
  float metres = static_cast<float>(c.value);
  if (!road::inRange(metres, road::Field::Chainage)) {
    why = road::checkValue(metres, field, road::Field::Chainage, where).refusal;
    return {};
  }
  return road::objG2().FToS(metres);
}

bool isBlank(const std::string& cell) { return cell.find_first_not_of(" \t\r\n") == std::string::npos; }

// "--" is the table's own mark for no depth or height, written by its export; it reads 0.
bool isNoneMark(const std::string& cell) { return vb::Trim(cell) == "--"; }

// What each number column must hold: the levels, depths and heights of a road, VRB. a number its
// field holds, and Dist a number, which is shown and written to Canl.csv but not stored. Rem is
// text.
struct ColumnField {
  int col;
  const char* heading;
  road::Field field;
  bool stored;
};
constexpr ColumnField kNumberColumns[] = {
    {Dist, "Dist", road::Field::Single, false},   {GL, "G.L.", road::Field::Level, true},
    {CBL, "CBL.", road::Field::Level, true},      {FSL, "FSL.", road::Field::Level, true},
    {TBL, "TBL.", road::Field::Level, true},      {Dep, "Dep", road::Field::DepthHeight, true},
    {Hgt, "Hgt", road::Field::DepthHeight, true}, {VRB, "VRB.", road::Field::Single, true},
};

// Why a row's numbers cannot be taken, naming the first cell refused by `where` (a file's line or
// a table row) and its column; only the columns Save stores when `storedOnly`.
std::string numbersRefusal(const CanalRow& row, const std::string& where, bool storedOnly) {
  for (const ColumnField& c : kNumberColumns) {
    if (storedOnly && !c.stored) continue;
    const std::string& cell = row[static_cast<size_t>(c.col)];
    if (isBlank(cell) || isNoneMark(cell)) continue;
    // Columns of the table are the file's fields less the row number.
    const std::string cellName = where + ", column " + std::to_string(c.col) + " (" + c.heading + ")";
    if (road::Checked v = road::checkNumber(cell, c.field, cellName); !v.ok()) return v.refusal;
  }
  return {};
}

std::string rowName(size_t index, const CanalRow& row) {
  return "Row " + std::to_string(index + 1) + " (" + row[Chn] + ")";
}

// Where a column goes in LSect, and whether it is stored as a number or as a number's text.
struct Target {
  int col;
  const char* field;
  enum { Number, NumberText, Text } as;
};
constexpr Target kTargets[] = {{GL, "Grl", Target::Number},       {CBL, "Frl", Target::Number},
                               {FSL, "RNum", Target::Number},     {TBL, "RNum1", Target::Number},
                               {Dep, "Rem1", Target::NumberText}, {Hgt, "Rem2", Target::NumberText},
                               {VRB, "RNum2", Target::Number},    {Rem, "Rem", Target::Text}};

// The values one row stores, each already as its field holds it (throws what the field refuses).
struct Stored {
  dao::Value chn;
  std::vector<std::pair<const char*, dao::Value>> fields;
};

const dao::FieldDef& fieldDef(const dao::TableDef& t, std::string_view name) {
  for (const dao::FieldDef& f : t.fields)
    if (f.name == name) return f;
  throw dao::Error(dao::err::kItemNotFound, "LSect has no field " + std::string(name) + ".");
}

Stored storedValues(const dao::TableDef& t, const CanalRow& row) {
  Stored s;
  s.chn = dao::coerce(dao::Value(row[Chn]), fieldDef(t, "Chn"));
  for (const Target& target : kTargets) {
    const std::string& cell = row[static_cast<size_t>(target.col)];
    // A remark is stored as it stands. A number cell of blanks alone is as empty as it looks: it
    // leaves its field, never puts a 0 nobody typed over a level.
    if (target.as == Target::Text ? cell.empty() : isBlank(cell)) continue;
    dao::Value v;
    switch (target.as) {
      case Target::Number:
        v = vb::Val(cell);
        break;
      case Target::NumberText:
        v = vb::CStr(vb::Val(cell));
        break;
      case Target::Text:
        v = cell;
        break;
    }
    s.fields.emplace_back(target.field, dao::coerce(v, fieldDef(t, target.field)));
  }
  return s;
}

}  // namespace

CanalImport importCanalLines(std::vector<std::string> lines) {
  CanalImport out;
  if (!lines.empty() && lines.front().starts_with("\xEF\xBB\xBF")) lines.front().erase(0, 3);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line.front()))) continue;
    const std::string where = "Line " + std::to_string(i + 1);
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.size() > static_cast<size_t>(kCanalFields)) {
      out.rows.clear();
      out.refusal =
          where + " holds " + std::to_string(fields.size()) +
          " fields, more than the ten a line may hold (chainage, Dist, G.L., CBL., FSL., TBL., Dep, "
          "Hgt, VRB., Rem). Nothing was imported.";
      return out;
    }
    CanalRow row;
    std::string why;
    row[Chn] = chainageOf(fields[0], where + ", column 1 (Chn.)", why);
    row[Row] = std::to_string(out.rows.size() + 1);
    for (size_t f = 1; f < fields.size(); ++f) row[f + 1] = fields[f];
    if (why.empty()) why = numbersRefusal(row, where, false);
    if (!why.empty()) {
      out.rows.clear();
      out.refusal = why + " Nothing was imported.";
      return out;
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::string canalLine(const CanalRow& row) {
  std::string line;
  bool started = false;
  for (int c = Chn; c <= Rem; ++c) {
    const std::string& cell = row[static_cast<size_t>(c)];
    if (!started && cell.empty()) continue;
    if (started) line += ',';
    line += cell;
    started = true;
  }
  return line;
}

CanalSave saveCanal(dao::Database& db, dao::Recordset& lsect, const std::vector<CanalRow>& rows,
                    const std::filesystem::path& csvFile) {
  CanalSave out;
  // Every row is checked before anything is stored, so a refusal names its row and stores none.
  std::vector<std::pair<size_t, Stored>> store;
  std::string text;
  try {
    const dao::TableDef def = db.tableDef("LSect");
    for (size_t i = 0; i < rows.size(); ++i) {
      // A row without a chainage is no chainage to store, nor a line of the file.
      if (vb::Trim(rows[i][Chn]).empty()) continue;
      if (std::string why = numbersRefusal(rows[i], rowName(i, rows[i]), true); !why.empty()) {
        out.refusal = why + " Nothing was saved.";
        return out;
      }
      try {
        store.emplace_back(i, storedValues(def, rows[i]));
      } catch (const std::exception& e) {
        out.refusal = rowName(i, rows[i]) + ": " + describe(e) + " Nothing was saved.";
        return out;
      }
      text += canalLine(rows[i]);
      text += "\r\n";
    }
  } catch (const std::exception& e) {
    out.refusal = describe(e) + " Nothing was saved.";
    return out;
  }

  size_t at = 0;
  try {
    dao::Transaction t(db);
    lsect.setIndex("Chn");
    for (auto& [i, s] : store) {
      at = i;
      lsect.seek({s.chn});
      if (lsect.noMatch()) {
        lsect.addNew();
        lsect.set("Chn", s.chn);
      } else {
        lsect.edit();
      }
      for (auto& [field, value] : s.fields) lsect.set(field, value);
      lsect.update();
    }
    at = rows.size();
    // The file follows the rows: written beside before they are committed, so a failed write
    // stores nothing, and put in place only after the commit, so a failed commit leaves the old
    // file beside the old rows.
    road::FileBeside file(csvFile, text);
    t.commit();
    out.stored = static_cast<int>(store.size());
    try {
      file.place();
    } catch (const std::exception& e) {
      out.fileError =
          describe(e) + " The rows were saved in the project; the file still holds the lines saved before.";
    }
  } catch (const std::exception& e) {
    out.refusal = (at < rows.size() ? rowName(at, rows[at]) + ": " : std::string()) + describe(e) +
                  " Nothing was saved.";
    return out;
  }
  return out;
}

}  // namespace lsection
