#include "fieldbook/frl.h"

#include <map>
#include <optional>
#include <string>

#include "fieldbook/chainage.h"
#include "fieldbook/changepoints.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

constexpr const char* kNothingSent = "Nothing was sent.";

// The chainage a row is sent under, or nothing for a row that is not sent.
std::optional<std::string> sentChainage(const Row& row, bool clean) {
  std::string chn = row[cChn];
  if (clean)
    ClnChn(chn);
  else
    chn = vb::Trim(chn);
  if (vb::Trim(chn).empty() || isChangePoint(chn) || row[cRem] == "TBM") return std::nullopt;
  if (chn.find('-') == std::string::npos) chn = ChnStr(vb::CSng(vb::Val(chn)));
  return chn;
}

float cellSingle(const std::string& cell) { return static_cast<float>(cellNumber(cell)); }

struct Cursors {
  dao::Recordset lsect, csect;
};

// Opens both cursors with their indexes: a project database without them fails here, before
// anything is written.
Cursors openCursors(dao::Database& db) {
  Cursors c{db.openTable("LSect"), db.openTable("CSect")};
  c.lsect.setIndex("Chn");
  c.csect.setIndex("CSO");
  return c;
}

// The CSect reading at (chn, side, oft): found and edited, or added with those keys.
// True when it was added.
bool editOrAddReading(dao::Recordset& csect, const std::string& chn, const char* side, float oft) {
  csect.seek({chn, side, oft});
  if (!csect.noMatch()) {
    csect.edit();
    return false;
  }
  csect.addNew();
  csect.set("Chn", chn);
  csect.set("Side", side);
  csect.set("Oft", oft);
  // A reading the field book adds is a surveyed one, not one the design program calculated.
  csect.set("Calc", false);
  return true;
}

// The reading a row sends on the "Send as a FRL" road: its centre (Center filled and 0), else
// its Left, else its Right offset; no side for a row that sends nothing.
struct SentReading {
  const char* side = nullptr;
  float oft = 0;
};
bool isCentre(const Row& row) { return filledCell(row[cCenter]) && cellSingle(row[cCenter]) == 0; }
SentReading formationReading(const Row& row) {
  if (isCentre(row)) return {"C", 0};
  if (filledCell(row[cLeft])) return {"L", cellSingle(row[cLeft])};
  if (filledCell(row[cRight])) return {"R", cellSingle(row[cRight])};
  return {};
}

// Before anything is written: a chainage the project lacks enters it as typed, so the chainage
// of a row that would add it (`adds`) must be a chainage text of the road ("01-1250" is none).
// The refusal names the grid row.
template <class Adds>
void refuseChainagesOfNoRoad(dao::Recordset& lsect, const std::vector<Row>& rows, bool formation, Adds adds) {
  for (size_t i = 0; i < rows.size(); ++i) {
    auto chn = sentChainage(rows[i], formation);
    if (!chn || !adds(rows[i])) continue;
    lsect.seek({*chn});
    if (!lsect.noMatch()) continue;
    if (road::Checked c = road::checkChainage(*chn, "Row " + std::to_string(i + 1) + ", Chainage"); !c.ok())
      throw LevelsRefused(c.refusal + " " + kNothingSent);
  }
}

// Before anything is written: a reduced level the project would read as no level (0.000 on a
// sea-level datum, or an empty R.Level., which would go in as 0) is refused by its row, for each
// row whose level the run writes (`writes`).
template <class Writes>
void refuseLevelsLost(const std::vector<Row>& rows, bool formation, Writes writes) {
  for (size_t i = 0; i < rows.size(); ++i) {
    auto chn = sentChainage(rows[i], formation);
    if (!chn || !writes(rows[i], *chn)) continue;
    if (auto m = levelLostToProject(rows[i], static_cast<int>(i) + 1, kNothingSent)) throw LevelsRefused(*m);
  }
}

// Before anything is written: the levels and offsets are read from cells Save would store, so a
// cell Save refuses ("12abc", "&H1A") sends nothing, rather than the number it begins with.
void refuseUnstorableCells(const std::vector<Row>& rows) {
  if (auto m = unstorableCell(rows, kNothingSent)) throw LevelsRefused(*m);
}

}  // namespace

void sendFormationLevels(dao::Database& db, const std::vector<Row>& rows, const Progress& progress) {
  refuseUnstorableCells(rows);
  Cursors cur = openCursors(db);
  // The centre level of each chainage, for the LSect rows the project lacks.
  std::map<std::string, float> centreLevel;
  for (const Row& row : rows)
    if (auto chn = sentChainage(row, true); chn && isCentre(row))
      centreLevel[vb::UCase(*chn)] = cellSingle(row[cRL]);
  refuseChainagesOfNoRoad(cur.lsect, rows, true,
                          [](const Row& row) { return formationReading(row).side != nullptr; });
  refuseLevelsLost(rows, true,
                   [](const Row& row, const std::string&) { return formationReading(row).side != nullptr; });

  dao::Transaction t(db);
  const long long gridRows = static_cast<long long>(rows.size()) + 1;
  int shown = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    auto key = sentChainage(row, true);
    const auto [side, oft] = key ? formationReading(row) : SentReading{};
    if (side) {
      const float rl = cellSingle(row[cRL]);
      cur.lsect.seek({*key});
      if (cur.lsect.noMatch()) {
        cur.lsect.addNew();
        cur.lsect.set("Chn", *key);
        if (auto it = centreLevel.find(vb::UCase(*key)); it != centreLevel.end()) {
          cur.lsect.set("Frl", it->second);
          cur.lsect.set("Grl", it->second);
        }
        cur.lsect.update();
        cur.lsect.seek({*key});
      }
      const std::string chn = cur.lsect.get("Chn").toText();
      if (*side == 'C') {
        cur.lsect.edit();
        cur.lsect.set("Frl", rl);
        cur.lsect.update();
      }
      bool added = editOrAddReading(cur.csect, chn, side, oft);
      cur.csect.set("Rmk", added ? "FF" : "GF");
      cur.csect.set("Frl", rl);
      cur.csect.update();
    }
    int percent = static_cast<int>(static_cast<long long>(i + 1) * 100 / gridRows);
    if (progress && percent != shown) progress(shown = percent);
  }
  t.commit();
}

void sendReadingLevels(dao::Database& db, const std::vector<Row>& rows) {
  refuseUnstorableCells(rows);
  Cursors cur = openCursors(db);
  // A side reading of a chainage the project lacks is added under the chainage as typed.
  refuseChainagesOfNoRoad(cur.lsect, rows, false,
                          [](const Row& row) { return filledCell(row[cLeft]) || filledCell(row[cRight]); });
  // A centre reading writes its level only where the project has its chainage or centre reading.
  refuseLevelsLost(rows, false, [&cur](const Row& row, const std::string& chn) {
    if (filledCell(row[cLeft]) || filledCell(row[cRight])) return true;
    if (vb::Trim(row[cCenter]) != "0") return false;
    cur.lsect.seek({chn});
    if (!cur.lsect.noMatch()) return true;
    cur.csect.seek({chn, "C", 0.0f});
    return !cur.csect.noMatch();
  });
  dao::Transaction t(db);
  for (const Row& row : rows) {
    auto chn = sentChainage(row, false);
    if (!chn) continue;
    if (vb::Trim(row[cCenter]) == "0") {
      const float rl = cellSingle(row[cRL]);
      cur.lsect.seek({*chn});
      if (!cur.lsect.noMatch()) {
        cur.lsect.edit();
        cur.lsect.set("Frl", rl);
        cur.lsect.update();
      }
      cur.csect.seek({*chn, "C", 0.0f});
      if (!cur.csect.noMatch()) {
        cur.csect.edit();
        cur.csect.set("Frl", rl);
        cur.csect.update();
      }
    }
    const char* side = filledCell(row[cLeft]) ? "L" : filledCell(row[cRight]) ? "R" : nullptr;
    if (!side) continue;
    editOrAddReading(cur.csect, *chn, side, cellSingle(row[*side == 'L' ? cLeft : cRight]));
    // The level goes in as the cell's text; the field takes it as a number or refuses it.
    cur.csect.set("Frl", row[cRL]);
    cur.csect.set("Calc", false);
    cur.csect.update();
  }
  t.commit();
}

}  // namespace fieldbook
