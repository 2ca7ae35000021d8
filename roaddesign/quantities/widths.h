// The road-width report: for each chainage of a range, in one row of 19 columns, the carriageway,
// formation and null-point widths left and right with their totals, the formation levels at the
// carriageway edges, the formation edges and the null points, and the sloping length of the
// embankment on each side.
//
// The null point of a side is its reading with the largest offset at or beyond the side's
// formation half-width whose F.R.L. equals its G.R.L. (levels compared as stored, in single
// precision); an edge reading is the reading of that side whose offset equals the half-width
// exactly. Every chainage stands on its own readings: a null point or level not found leaves its
// cells empty, and its sloping length reads "--".
//
//   road::WidthInput in = road::readWidthInput(road::DbRoad, "00-000", "01-000");
//   road::fillWidthGrid(*MSFG, in);
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/quantities/statement.h"

namespace road {

inline constexpr int kWidthCols = 19;

// One LSect row with its readings in index order (side, then offset). Half-widths in metres.
struct WidthSection {
  std::string chn;
  float lcamw = 0, rcamw = 0;  // carriageway
  float lrw = 0, rrw = 0;      // formation
  std::vector<StatementReading> readings;
};
using WidthInput = std::vector<WidthSection>;

using WidthRow = std::array<std::string, kWidthCols>;

// The LSect rows whose chainage text lies from `from` to `to`, in chainage order, with their
// readings: one range query and one ordered read of the readings, the texts bound as parameters.
// Throws dao::Error.
WidthInput readWidthInput(dao::Database& db, const std::string& from, const std::string& to);

// The row of a chainage; `serial` goes into column 0.
WidthRow widthRow(const WidthSection& section, int serial);

// The heading rows: row 0 the group titles (equal neighbours merged), row 1 the side labels, both
// bold and centred at the bottom; widths 500, 1100, then 700 twips.
void layOutWidthGrid(forms::FlexGrid& grid);
const std::array<const char*, kWidthCols>& widthTitles();

// The rows of `sections` from grid row 2 on, the grid cut to them (no empty row after the last;
// only the headings for none). `progress` hears the percent done after each chainage.
void fillWidthGrid(forms::FlexGrid& grid, const WidthInput& sections,
                   const std::function<void(int percent)>& progress = {});

}  // namespace road
