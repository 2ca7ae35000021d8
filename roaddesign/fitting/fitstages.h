// The stages that follow a fit of the section, as free functions on plain data: the Check runs
// them (check.h), and so do the fits that stand beside it (roaddesign/fittingvariants), each in its
// own order and with its own options.
//
//   writeFittedRows()  the work table back into the grid of readings: rounded offsets and levels,
//                      filling and cutting depths, strip areas summed into the side totals
//                      (FormVars AreaFL ...), the level range (LowLvl, HighLvl) and the colour of
//                      the inserted rows.
//   gutterArea(), showAreas()  the gutter areas measured on the written grid, and the nine labels.
//   proposeDatum()     the datum box from the level range.
//   completeSides()    an open side extended by one reading at its last reading's ground level
//                      (the fit then runs again), or reported.
//
// The grid's columns: 0 Side, 1 Offset, 2 G.R.L., 3 F.R.L., 4 Filing, 5 Cuting, 6 Area, 7 the
// hidden Rem. A number is read from a cell as the number at the start of its text ("--" reads 0).
#pragma once

#include <string>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/areas.h"
#include "roaddesign/fitting/messages.h"
#include "roaddesign/fitting/panels.h"
#include "roaddesign/fitting/worktable.h"

namespace fitting {

struct WriteOptions {
  // The centre and the readings on the existing carriageway take no strip. With this set their
  // Area cell shows "--"; otherwise it keeps the text its row held before.
  bool dashWithoutStrip = false;
};

// The write pass. The rounding step is panels.cboRound as roundingStepOf reads it (no rounding for
// 0; the caller has refused a step that is no number),
// offsets go to vars.OftDigits decimals. Each row's depths are kept in the table (fill, cut) and
// the strip from the row before it on its side (from the centre for a side's first reading) is
// added to its side's total. Returns true when a level counted for the level range, so that the
// datum has something to go by. The grid's current row is left on the last row.
bool writeFittedRows(forms::FlexGrid& grid, WorkTable& table, const Panels& panels, FormVars& vars,
                     WriteOptions options = {});

// How the gutter measurement reads a row's Offset cell when it looks for the formation edge: as
// the number its text begins with, or strictly (a text that is not a number ends the stage with
// vb::TypeMismatch).
enum class OffsetReading { Number, Strict };

// The area of side i's gutter (0 left, 1 right, square metres), measured on the grid from the row
// at the formation edge to the gutter's outer top; their offsets are rounded to `digits`
// decimals and compared at single precision. A side without a row at the formation edge has
// nothing to measure from and gives 0.
float gutterArea(const forms::FlexGrid& grid, const Panels& panels, int side, int digits,
                 OffsetReading reading = OffsetReading::Number);

// The nine labels: the gutter areas ("#0.00#", "-- Nil --" without the side's tick, the total
// "0.00" or "-- Nil --"), and the filling and cutting totals of vars ("#0.0##", "-- Nil --" for
// what would show as 0.000).
void showAreas(const forms::FlexGrid& grid, const Panels& panels, const FormVars& vars, AreaLabels& labels,
               OffsetReading reading = OffsetReading::Number);

// The datum from the level range: LowLvl goes one lower when the levels span less than 7 m, and
// the datum box shows it. Without a counted level the box keeps its text and LowLvl stays.
void proposeDatum(FormVars& vars, std::string& txtDtm, bool levelCounted);

// The sides that did not meet the ground (left first). With chkSameGrl ticked an open side gets
// one reading beyond its last one at that reading's ground level, far enough out for the side
// slope to reach it, and the function returns true: the fit must run again (the grid is marked
// as corrected). A side extended three times since the chainage was loaded, a side without
// readings, or chkSameGrl clear: "Left Side Not Completed" / "Right Side Not Completed" when
// vars.IncompleteMsg is on, with the grid shown. Returns false when the check goes on.
bool completeSides(forms::FlexGrid& grid, const Panels& panels, FormVars& vars, FitMessages& ui,
                   bool leftCompleted, bool rightCompleted);

}  // namespace fitting
