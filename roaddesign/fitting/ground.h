// Readings without a ground level. A G.R.L. cell that is empty or reads 0 ("--", "-", "0") holds
// no level: nobody typed one (a reading the field book sent to an offset the section lacked
// comes so), and 0 m is what every reader of a stored 0 takes for "none". A calculation that
// took such a cell for ground at 0 m would fit the template to a ground nobody surveyed and
// store its levels and areas, so the Check, the plain area calculation, the drawing and the
// preview refuse the section instead, naming the row and what to do.
//
// On a project whose datum is sea level the ground crosses 0 m, and a level given there can
// come out 0.000: typed so, rounded so by the rounding step or by the grid's three decimals, or
// interpolated so by the plain area calculation. Stored, it would read as no level; so it is
// refused where it comes out, before anything is written, with why and what to do.
//
// Rows the program inserted (the Offset cell coloured kCalcColor: meeting points, gutter rows)
// are its own, worked out again by every Check: their ground of 0.000 is ground at 0 m, and no
// refusal reads them.
//
// A level far beyond any real one (a decimal point missed: "5569271" for 55.69271) would hang the
// template millions of metres up and extend the ground out to where its slope meets it, rows the
// grid would keep as readings after the level is corrected. The Check and the plain area
// calculation refuse such a G.R.L. or F.R.L. cell by the range the section's Save, the drawing and
// the preview hold levels to (shared/conv/gridlevels.h), before they write anything.
//
//   if (const fitting::GroundRefusal why = fitting::readingWithoutGround(grid, step); why.refused())
//     ... show why.message (with what the refusal stops) at (why.row, fitting::kGrlColumn) ...
#pragma once

#include <string>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/messages.h"
#include "shared/conv/gridlevels.h"

namespace fitting {

inline constexpr int kGrlColumn = 2;

struct GroundRefusal {
  int row = 0;  // the grid row of the reading; 0 when none is refused
  std::string message;
  bool refused() const { return row > 0; }
};

// Whether a G.R.L. cell's text holds a level.
bool holdsGroundLevel(const std::string& grlText);

// Whether grid row `row` is one the program inserted.
bool insertedRow(const forms::FlexGrid& grid, int row);

// How a level given comes out 0.000.
enum class LevelLost {
  Rounded,       // the rounding step rounds it to 0
  Decimals,      // the grid's three decimals show it as 0.000
  Interpolated,  // the level filled in between the reading's neighbours is 0.000
};

// The level a fit writes for `level` (metres): single precision, rounded to the rounding step
// `step` (metres; 0 for none).
float fittedLevel(double level, float step);

// The refusal of the reading in grid row `row`, named by its side and offset, by its G.R.L. as
// it stands: empty ("Row 4, G.R.L.: the reading at Left 3 has no ground level; type its ground
// level or delete the reading.") or a number that reads 0, which says why 0.000 is no level and
// what to type instead at the rounding step `step`. The centre reading cannot be deleted: its
// refusal asks only for the level.
GroundRefusal groundRefusal(const forms::FlexGrid& grid, int row, float step);

// The refusal of the reading in grid row `row` whose level comes out 0.000 `how`.
GroundRefusal levelLostRefusal(const forms::FlexGrid& grid, int row, LevelLost how, float step);

// The first data row not inserted by the program whose G.R.L. holds no level.
GroundRefusal readingWithoutGround(const forms::FlexGrid& grid, float step);

// The first data row not inserted by the program whose ground a fit cannot keep: no level, or
// one the rounding step `step` or the grid's three decimals make 0.000.
GroundRefusal groundAFitLoses(const forms::FlexGrid& grid, float step);

// Shows `why` with what the refusal stops ("Nothing was checked."), the grid's current cell on the
// reading's G.R.L. and the focus on the grid.
void showGroundRefusal(forms::FlexGrid& grid, FitMessages& ui, const GroundRefusal& why,
                       const std::string& stops);

// The first G.R.L. or F.R.L. cell whose level, its leading number as the fit reads it, lies
// beyond a level's range. With `passInserted` the rows the program inserted are passed over: the
// Check removes them unread and works them out again.
road::LevelCellRefusal levelBeyondRange(const forms::FlexGrid& grid, bool passInserted);

// Whether every level levelBeyondRange reads lies within a level's range; when not, the refusal
// is shown with what it stops ("Nothing was checked."), the grid's current cell on the level and
// the focus on the grid.
bool levelsInRange(forms::FlexGrid& grid, FitMessages& ui, bool passInserted, const std::string& stops);

}  // namespace fitting
