// Routines of the check that work directly on the grid of readings (MSFG): removing the rows an
// earlier check inserted, the grid's own row insertion, meeting point and ground interpolation
// (used by the gutter rows beyond the null point), and the don't-take zone.
//
// The grid's columns: 0 Side, 1 Offset, 2 G.R.L., 3 F.R.L., 4 Filing, 5 Cuting, 6 Area, 7 the
// hidden Rem. A number is read from a cell as the number at the start of its text ("--" and an
// empty cell read 0).
#pragma once

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/messages.h"
#include "roaddesign/fitting/panels.h"

namespace fitting {

// The back colour of a row that the program inserted or calculated: rgb(250, 200, 200).
inline constexpr forms::Color kCalcColor = 13158650;

// Clr: removes every data row whose Offset cell carries kCalcColor; the other rows move up in
// their order with every column (the hidden Rem too) and their cells 1 to 6 get the window
// background colour.
// Returns true when it removed any row (the caller then marks the section as corrected).
bool clr(forms::FlexGrid& grid);

// The add-row button's insertion: an empty surveyed row at r (r may be one past the last row);
// row r and the rows below move down with their texts and back colours, the new row's cells 1 to
// the last get the window background, and it becomes the current row with column 1.
void openRow(forms::FlexGrid& grid, int r);

// InsertGridRow: opens a blank calculated row before the grid's current row; the rows from the
// current row down move one row down with their texts and back colours. The new row keeps the
// side cell of the row above it, its other cells are empty with kCalcColor, and it becomes the
// current row.
void insertGridRow(forms::FlexGrid& grid);

// GridMeetPoint: opens a row before the current row (insertGridRow) at the crossing of the
// ground line and the formation line through the row above and the current row, gives it that
// offset and that level as G.R.L. and F.R.L. ("#0.0##"), and "--" as the F.R.L. of the row below
// it. The crossing stays within the two rows' offsets. The new row is the current row.
// No row is opened at an offset that the row above or the current row shows (of the same side):
// when the crossing's offset text reads as that row's offset, that row is the meeting point. It
// keeps its G.R.L. and takes it as its F.R.L.; when it is the row above, the current row's F.R.L.
// becomes "--". That row is then the current row.
void gridMeetPoint(forms::FlexGrid& grid);
// How a meeting row shows its levels: as the grid shows levels ("#0.0##"), or with exactly three
// decimals ("0.000", as the median check writes them).
enum class LevelText { Grid, ThreeDecimals };
// The same, with the formation level of the row above given by the caller (for a row above
// that has no formation level of its own), and the new row's levels written as `levels` says.
void gridMeetPoint(forms::FlexGrid& grid, float frlAbove, LevelText levels = LevelText::Grid);

// GridGrl: gives the current row the G.R.L. on the straight line between the rows above and
// below it, at its offset ("#0.0##"). When those two rows share one offset the current row
// takes the G.R.L. of the row above.
void gridGrl(forms::FlexGrid& grid);

// DontTake: the readings inside the don't-take width of their side (txtMidA, left for rows
// whose side begins with "L" or "C") keep the ground as their formation and lose their
// quantities; a reading exactly at the width is split with inR. Every reading of the grid is
// visited, also those that a split pushed down. A width that is not a number ends the marking
// with the error's description (the rows already marked stay marked).
void dontTake(forms::FlexGrid& grid, const Panels& panels, FitMessages& ui);

// InR: inserts below row r a copy of it whose offset is 0.01 further out and whose cells 1 to
// the last carry kCalcColor; row r then takes its G.R.L. as F.R.L. and "--" as its quantities.
void inR(forms::FlexGrid& grid, int r);

}  // namespace fitting
