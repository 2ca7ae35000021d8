/*
 * Selects and formats the rows of the level table without touching the database or the grid.
 * levelTable walks the sorted chainages from the requested start, and addReadings turns each one's
 * readings into rows.
 */
#include "roaddesign/levelbooks/leveltable.h"

#include <cstddef>

#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace levelbooks {

namespace {

std::string levelText(float level) { return vb::Format(level, "#0.000"); }

// Appends the rows of one chainage's readings; false when it has no centre reading.
bool addReadings(const std::vector<Reading>& readings, bool withCalculated, std::vector<TableRow>& rows) {
  // Rows start at the centre reading with offset 0; without one the chainage adds nothing.
  std::size_t first = 0;
  while (first < readings.size() && !(readings[first].side == "C" && readings[first].oft == 0)) ++first;
  if (first == readings.size()) return false;
  for (std::size_t i = first; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    if (r.calc && !withCalculated) continue;
    TableRow row;
    row.chn = r.chn;
    if (r.side == "C") {
      row.cen.push_back('0');  // "0": the centre line itself
    } else {
      // A side reading at offset 0 would repeat the centre line.
      if (r.oft == 0) continue;
      (r.side == "L" ? row.left : row.right) = vb::CStr(r.oft);
      row.offsetColoured = r.calc;
    }
    // A ground level of 0 counts as no level and leaves both texts empty. A formation level of 0
    // falls back to ground: 101.25 and 0 give "101.250" twice.
    if (r.grl != 0) {
      row.grl = levelText(r.grl);
      row.frl = levelText(r.frl != 0 ? r.frl : r.grl);
      row.levelsColoured = r.calc;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace

TableResult levelTable(const std::vector<std::string>& chainages, const ReadingsOf& readingsOf,
                       const TableRequest& request, const std::function<void(int percent)>& progress) {
  TableResult result;
  std::size_t i = 0;
  while (i < chainages.size() && chainages[i] != request.from) ++i;
  if (i == chainages.size()) return result;
  result.fromFound = true;

  const auto& g2 = road::objG2();
  const std::size_t count = chainages.size();
  while (i < count) {
    // A duplicate chainage is listed once, under the last of its run.
    while (i + 1 < count && g2.RemvX(chainages[i + 1]) == g2.RemvX(chainages[i])) ++i;
    if (addReadings(readingsOf(chainages[i]), request.withCalculated, result.rows) && progress)
      progress(static_cast<int>((i + 1) * 100 / count));
    ++i;
    // Tested only after a chainage is listed, so the from chainage appears even when to sorts
    // before it.
    if (i < count && chainages[i] > request.to) break;
  }
  return result;
}

}  // namespace levelbooks
