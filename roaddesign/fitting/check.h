// The whole Check command on plain data: the fit (fit.h) and the stages that follow it.
//
// The stages after each pass of the fit, in the order the check runs them:
//   writePass()   the work table back into the grid: rounded offsets and levels, filling and
//                 cutting depths, strip areas summed into the side totals (FormVars AreaFL ...),
//                 the section's level range (LowLvl, HighLvl) and the colour of inserted rows.
//   areas()       the gutter areas and the nine area labels.
//   datum()       the datum box from the level range.
//   complete()    an open side: with chkSameGrl one more reading beyond the side's last one at
//                 the same ground level, and the fit again (returns true); otherwise, or once
//                 the extensions of that side are used up, "Left Side Not Completed" /
//                 "Right Side Not Completed" when IncompleteMsg is on.
// and once the fit is final:
//   gutterRows()  gutters in the ground beyond a side that ends in filling (chkGut clear).
//   closing()     the plain area calculation (chkGut clear), the don't-take zone (chkMid), the
//                 plain area calculation again, and the focus to the Draw button; it stops at
//                 the first calculation that stopped (returns false).
//
// The stages themselves are free functions (fitstages.h, drains.h) that the fits beside the Check
// share; these members run them on the check's grid, panels and values.
//
// run() runs them all and shows the grid again on every way out. A run-time failure ends the
// check with its description (error 5, a failed focus move, without a message), keeping what
// was written.
//
// The window shell keeps one FormVars for the window (it sets ExtendCountL and ExtendCountR to 0
// when it loads a chainage; the batch run sets IncompleteMsg), copies its boxes into the Panels
// before run() and back after it (txtDtm included), copies the AreaLabels to lblFL ... lblGT,
// and wires the DatumHook to its FndDtm and the FitMessages to its message boxes and focus moves
// ("txtDtm", "cmdDraw").
#pragma once

#include "roaddesign/fitting/areas.h"
#include "roaddesign/fitting/fit.h"

namespace fitting {

class Check {
 public:
  Check(forms::FlexGrid& grid, Panels& panels, FormVars& vars, FitMessages& ui, AreaLabels& labels,
        DatumHook fndDtm);
  void bind(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels);

  // The Check button (command true: its own checks first) or the preview's Check and Save.
  // True when the check ran to its end; false when it stopped early (a refused input, a reading
  // without a ground level, a section it cannot fit, a closing calculation that stopped, a
  // run-time failure), its message already shown. A G.R.L. or F.R.L. beyond a level's range, a
  // reading without a ground level, or one whose level the fit would write as 0.000, is refused by
  // its row after the panels' checks and before the grid is touched, with the grid's current cell
  // on the level. The rows an earlier check inserted are not read: the check removes them.
  bool run(bool command = true);

  void writePass();
  void areas();
  void datum();
  bool complete();
  void gutterRows();
  bool closing();

  Fit& fit() { return fit_; }

 private:
  bool groundGiven();

  forms::FlexGrid* grid_;
  Panels* p_;
  FormVars& vars_;
  FitMessages& ui_;
  AreaLabels* labels_;
  DatumHook fndDtm_;
  Fit fit_;
  bool levelCounted_ = false;
};

}  // namespace fitting
