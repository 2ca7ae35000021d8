/*
 * Keeps what LSect, CSect and NLay store for a chainage together under the text key Chn, and moves
 * the centre line of the readings held in a grid. Renaming and deleting look the chainage up in
 * LSect inside the transaction and return before the first write when refused. The shift touches
 * no table: it reads the grid into a list, gives each reading its new side and offset, sorts, adds
 * a centre if none came out, and only then rewrites the grid.
 */
#include "roaddesign/section/chainages.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "roaddesign/section/gridkeys.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace section {

namespace {

bool hasRow(dao::Database& db, const char* table, const std::string& chn) {
  dao::Recordset q =
      db.openQuery(std::string("SELECT Count(*) AS n FROM ") + table + " WHERE Chn = ?", {chn});
  return q.get("n").toDouble() > 0;
}

}  // namespace

bool isStored(dao::Database& db, const std::string& chn) { return hasRow(db, "LSect", chn); }

std::optional<std::string> nextChainage(dao::Recordset& lsect, double increment) {
  lsect.setIndex("Chn");
  if (lsect.recordCount() == 0) return std::nullopt;
  lsect.moveLast();
  std::string last = road::IsN(lsect, "chn").toText();
  float next = static_cast<float>(road::objG2().StoF(last) + increment);
  return road::objG2().FToS(next);
}

RenameResult renameChainage(dao::Database& db, const std::string& from, const std::string& to) {
  dao::Transaction t(db);
  if (!hasRow(db, "LSect", from)) return RenameResult::NotFound;
  if (hasRow(db, "LSect", to)) return RenameResult::Exists;
  for (const char* table : {"CSect", "NLay"}) {
    // Left-overs must go before the update, or they would mix with the readings and layers moved
    // to the same name.
    db.execute(std::string("DELETE FROM ") + table + " WHERE Chn = ?", {to});
    db.execute(std::string("UPDATE ") + table + " SET Chn = ? WHERE Chn = ?", {to, from});
  }
  db.execute("UPDATE LSect SET Chn = ? WHERE Chn = ?", {to, from});
  t.commit();
  return RenameResult::Renamed;
}

bool deleteChainage(dao::Database& db, const std::string& chn) {
  dao::Transaction t(db);
  if (!hasRow(db, "LSect", chn)) return false;
  for (const char* table : {"CSect", "NLay", "LSect"})
    db.execute(std::string("DELETE FROM ") + table + " WHERE Chn = ?", {chn});
  t.commit();
  return true;
}

// The length test gives the direction: 02-540X is a copy of 02-540 but not the other way round,
// and equal texts never match.
bool isLaterCopy(const std::string& entry, const std::string& next) {
  return next.size() > entry.size() && road::objG2().RemvX(next) == road::objG2().RemvX(entry);
}

std::optional<std::string> shiftCentreLine(forms::FlexGrid& g, ShiftSide side, float distance,
                                           bool alignBySide) {
  struct Reading {
    char side;  // 'C', 'L' or 'R'
    float oft, grl, frl;
    // Sort key: centre first, then left, then right, each outwards; left 3.5 gives 10003.5. The
    // sides stay apart only while offsets are below 10000.
    float key() const { return side == 'C' ? 0.0f : (side == 'L' ? 10000.0f : 20000.0f) + oft; }
  };
  const float d = distance;
  // Towards the left: readings on the left and the centre pass the new centre line, those on
  // the right move away from it. Towards the right the same with the sides exchanged.
  const char near = side == ShiftSide::Left ? 'L' : 'R';
  const char far = side == ShiftSide::Left ? 'R' : 'L';
  std::vector<Reading> rd;
  bool haveCentre = false;
  for (int r = 1; r < g.rows(); ++r) {
    const std::string& s = g.textMatrix(r, kSide);
    // Any text that starts with neither L nor C counts as right, an empty cell included.
    char sd = s.starts_with("L") ? 'L' : s.starts_with("C") ? 'C' : 'R';
    Reading x{sd, static_cast<float>(cellValue(g, r, kOffset)), static_cast<float>(cellValue(g, r, kGrl)),
              static_cast<float>(cellValue(g, r, kFrl))};
    if (x.side == near || x.side == 'C') {
      // Compared at three decimals, and before the < test, so 1.9996 against 2 becomes the centre
      // instead of a reading 0.0004 beside it.
      if (vb::Round(x.oft, 3) == vb::Round(d, 3)) {
        x.side = 'C';
        x.oft = 0;
        haveCentre = true;
      } else if (x.oft < d) {
        // Passed by the new centre: for a shift of 2 to the left, left 1.5 becomes right 0.5 and
        // the old centre right 2, while left 5 becomes left 3.
        x.side = far;
        x.oft = d - x.oft;
      } else {
        x.side = near;
        x.oft = x.oft - d;
      }
    } else {
      x.side = far;
      x.oft = x.oft + d;
    }
    rd.push_back(x);
  }
  // Exchange sort, swapping only when a key is strictly greater than a later one: readings of
  // one side at one offset come out in the order this gives, not necessarily their own.
  for (std::size_t i = 0; i + 1 < rd.size(); ++i)
    for (std::size_t j = i + 1; j < rd.size(); ++j)
      if (rd[i].key() > rd[j].key()) std::swap(rd[i], rd[j]);

  if (!haveCentre) {
    // The list is sorted, so the first match on each side is the nearest to the new centre.
    auto left = std::find_if(rd.begin(), rd.end(), [](const Reading& x) { return x.side == 'L'; });
    auto right = std::find_if(rd.begin(), rd.end(), [](const Reading& x) { return x.side == 'R'; });
    if (left == rd.end() || right == rd.end())
      return std::string("The new centre line has no reading on its ") +
             (left == rd.end() ? "left" : "right") + " side to take its level from. Shift refused.";
    // Straight line between the two: left 2 at level 100 and right 3 at level 101 give 100 + 1 * 2
    // / 5 = 100.4.
    float level = left->grl - (left->grl - right->grl) * left->oft / (left->oft + right->oft);
    rd.insert(rd.begin(), Reading{'C', 0, road::objG2().Rond(level, 0.005f), 0});
  }

  int row = g.row(), col = g.col();
  g.setRows(static_cast<int>(rd.size()) + 1);
  auto number = [](float v) { return v != 0 ? vb::CStr(vb::Round(v, 3)) : std::string("--"); };
  for (int i = 0; i < static_cast<int>(rd.size()); ++i) {
    const Reading& x = rd[i];
    int r = i + 1;
    g.setTextMatrix(r, kSide, x.side == 'C' ? "Center" : x.side == 'L' ? "Left" : "Right");
    // number() would turn the centre's 0 into "--".
    g.setTextMatrix(r, kOffset, x.side == 'C' ? std::string("0") : number(x.oft));
    g.setTextMatrix(r, kGrl, number(x.grl));
    g.setTextMatrix(r, kFrl, number(x.frl));
    if (!haveCentre && alignBySide)
      g.setCellAlignment(r, kOffset,
                         x.side == 'C'   ? forms::AlignCenterCenter
                         : x.side == 'L' ? forms::AlignLeftCenter
                                         : forms::AlignRightCenter);
  }
  g.setRow(std::min(row, g.rows() - 1));
  g.setCol(col);
  return std::nullopt;
}

}  // namespace section
