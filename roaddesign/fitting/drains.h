// The drain (gutter) laid in the natural ground beyond a side whose side slope ends in filling,
// written straight into the grid of readings once the fit is final. The Check lays it, and so do
// the fits beside it, each with its own rules for the rows it touches (DrainRules).
//
// The null point is the row just inside the side's first reading without a formation level
// ("--"); the side gets a drain only when the row before the null point (or, near the centre,
// that first reading itself) shows a filling. The drain starts txtDGNp beyond the null point at
// its ground level: inner top A, inner bottom B (txtGSlp x txtDDrn further, txtDDrn lower),
// outer bottom C (txtWDrn further), outer top D (txtGOSlp x txtDDrn further, A's level). Beyond D
// a back slope at cboCut rises until it meets the ground.
//
// Walking the side's rows beyond the null point, every row under the drain takes the drain's
// level as its F.R.L. (the rows before A keep "--"); a corner that lies between two rows goes in
// as a calculated row with the ground interpolated between them; where the ground lies below a
// corner, or below the back slope at a row, the meeting row goes in before it (its ground and
// formation level equal) and the side ends. Offsets are compared at single precision, and a
// corner or meeting point that would show the offset a row of the side already shows is that
// row: no two rows of a side ever show one offset. The walk stops at the first row that is not
// of its side (unless the rules say otherwise); it reaches the last row however many rows went in.
#pragma once

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fitting/panels.h"

namespace fitting {

struct DrainRules {
  // A corner row whose ground lies at or above the corner shows the difference under Cuting.
  bool cornerCutting = false;
  // The rows under the drain's slopes and bottom show under Cuting how far their ground lies
  // above the drain's line (when it does).
  bool cuttingUnderDrain = false;
  // A row that went in for a corner, or a meeting row that went in before it, is walked once
  // more before the walk goes on with the reading beyond it.
  bool walkInsertedRowAgain = false;
  // How a meeting row shows its levels.
  LevelText meetingLevels = LevelText::Grid;
  // The walk and the back slope stop at the first row that is not of the side; without it they
  // run to the last row whatever the rows' side words.
  bool stopsAtOtherSide = true;
};

// Lays side i's drain (0 left, 1 right) when the side ends in filling; does nothing otherwise.
// The Check's rules are the defaults. A back slope of 0 that is reached ends with
// vb::DivisionByZero, the rows written so far kept.
void drainRows(forms::FlexGrid& grid, const Panels& panels, int side, const DrainRules& rules = {});

}  // namespace fitting
