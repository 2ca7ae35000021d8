// Area calculations that work on the levels as they stand in the grid of readings (MSFG),
// without a template: the grid normalisation (ChkData), the Cal button's plain area calculation
// (cmdcal_Click) and its twin that keeps the grid visible (GrdArea).
//
// The grid's columns: 0 Side, 1 Offset, 2 G.R.L., 3 F.R.L., 4 Filing, 5 Cuting, 6 Area, 7 the
// hidden Rem. Row 1 is the centre reading, then the left readings, then the right readings, each
// side from the centre outward. A number is read from a cell as the number at the start of its
// text ("--", "-" and an empty cell read 0).
#pragma once

#include <functional>
#include <string>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/messages.h"
#include "roaddesign/fitting/panels.h"

namespace fitting {

// The nine area labels of the main window as texts; the shell copies them to lblFL ... lblGT.
struct AreaLabels {
  std::string lblFL, lblFR, lblFT;  // filling: left, right, total
  std::string lblCL, lblCR, lblCT;  // cutting
  std::string lblGL, lblGR, lblGT;  // gutters
};

// Proposes the datum of the grid's levels into the datum box: the main window's FndDtm, which
// the shell wires in. Left empty, no datum is proposed.
using DatumHook = std::function<void(const forms::FlexGrid& grid, std::string& txtDtm)>;

// ChkData: fills each blank G.R.L. and F.R.L. cell that lies between two levels of its column
// on one side by straight-line interpolation along the offsets, rounded to the step cboRound
// (no rounding for a step of 0; a step roundingStepOf refuses throws std::invalid_argument with
// its refusal, and nothing is written), written as plain number text. A cell whose value is 0
// ("--", "-", "0") is no level: it neither starts nor ends a run of blank cells. Runs never
// cross the centre line: the right side starts again from the centre reading, and blank cells
// after the last level of a side stay blank. Rows without an offset are passed over. When the
// grid has a right reading, the left readings beyond the last left formation level (as typed)
// get "--" as their F.R.L.
void chkData(forms::FlexGrid& grid, const std::string& cboRound);

// How a plain area calculation ended: stopped before its end (a refusal or a failure, its
// message shown), or done; settled when the grid it leaves is settled: run again on it (with the
// same step), it would write the same cells, labels and datum.
enum class Calculation { Stopped, Done, Settled };

// cmdcal_Click: normalises the grid (chkData), works out the filling and cutting heights of
// every reading and the strip areas of each side, writes the six labels of filling and cutting
// (Frmt: "--" for 0), rewrites every cell after the Side in one format ("#0.0##", "-" for an
// empty value; an Offset of 0 keeps its text), gives the focus to txtDtm and proposes the datum.
// The grid is hidden while it works and shown at the end. The gutter labels, the row colours and
// the section level range are left alone. A rounding step roundingStepOf refuses is shown with
// "Nothing was calculated." and nothing is touched. So is a G.R.L. or F.R.L. of any row beyond a
// level's range (ground.h), with the grid's current cell on it, and a reading the normalisation
// leaves without a ground level or with one of 0.000 (ground.h), refused by its row with the grid's
// current cell on its G.R.L.: an empty G.R.L. between two levels of its side is filled, and
// refused when the level filled is 0.000; any other empty one is refused. Rows the program
// inserted are filled as any other and never refused.
// The Check's own closing calculation passes LevelRange::HeldAlready: the Check held the levels of
// the section's readings to the range before it fitted, and every other row it wrote is worked
// out from them, so they are not read twice more.
enum class LevelRange { Hold, HeldAlready };
Calculation calculate(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels, FitMessages& ui,
                      const DatumHook& fndDtm, LevelRange range = LevelRange::Hold);
// The same; true when the grid it leaves is settled.
bool cmdcal(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels, FitMessages& ui,
            const DatumHook& fndDtm);

// GrdArea: the same calculation with the grid left visible throughout.
bool grdArea(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels, FitMessages& ui,
             const DatumHook& fndDtm);

}  // namespace fitting
