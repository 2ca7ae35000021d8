#include "fieldbook/frl.h"

#include <map>
#include <optional>
#include <string>

#include "fieldbook/chainage.h"
#include "fieldbook/changepoints.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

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

bool filled(const std::string& cell) { return !vb::Trim(cell).empty(); }
float number(const std::string& cell) { return vb::CSng(vb::Val(cell)); }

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

}  // namespace

void sendFormationLevels(dao::Database& db, const std::vector<Row>& rows, const Progress& progress) {
  Cursors cur = openCursors(db);
  // The centre level of each chainage, for the LSect rows the project lacks.
  std::map<std::string, float> centreLevel;
  auto isCentre = [](const Row& row) { return filled(row[cCenter]) && vb::Val(row[cCenter]) == 0; };
  for (const Row& row : rows)
    if (auto chn = sentChainage(row, true); chn && isCentre(row))
      centreLevel[vb::UCase(*chn)] = number(row[cRL]);

  dao::Transaction t(db);
  const long long gridRows = static_cast<long long>(rows.size()) + 1;
  int shown = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    auto key = sentChainage(row, true);
    const char* side = nullptr;
    float oft = 0;
    if (key) {
      if (isCentre(row))
        side = "C";
      else if (filled(row[cLeft]))
        side = "L", oft = number(row[cLeft]);
      else if (filled(row[cRight]))
        side = "R", oft = number(row[cRight]);
    }
    if (side) {
      const float rl = number(row[cRL]);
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
  Cursors cur = openCursors(db);
  dao::Transaction t(db);
  for (const Row& row : rows) {
    auto chn = sentChainage(row, false);
    if (!chn) continue;
    if (vb::Trim(row[cCenter]) == "0") {
      const float rl = number(row[cRL]);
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
    const char* side = filled(row[cLeft]) ? "L" : filled(row[cRight]) ? "R" : nullptr;
    if (!side) continue;
    editOrAddReading(cur.csect, *chn, side, number(row[*side == 'L' ? cLeft : cRight]));
    // The level goes in as the cell's text; the field takes it as a number or refuses it.
    cur.csect.set("Frl", row[cRL]);
    cur.csect.set("Calc", false);
    cur.csect.update();
  }
  t.commit();
}

}  // namespace fieldbook
