// The unchecked fit of the main window (OmGan) as an engine on plain data: the template fitted to
// the section in the grid without any check of the panels and without the Mirror copies. No
// command, menu or key of the program runs it; the window offers it as frmMain::OmGan().
//
// Its stages, in the order OmGan runs them:
//   1 section preparation: the offset digits, the carriageway and formation widths (the width
//     boxes written back), the inserted rows cleared from the grid, the readings loaded into the
//     point table with the section checks ("Invalid Offset", the existing carriageway and
//     don't-take readings, "Enter F.R.L. First"), and the existing carriageway's edges;
//   2 the camber and shoulder heights (boxes written back) and the four edge levels;
//   3 the gutter corners, each side's opening state (filling or cutting) and slope start, the
//     centre's depth and the left existing carriageway's design levels;
//   4 the point loop: each point of each side outward through the carriageway and shoulder, the
//     gutter (a side in cutting with its gutter ticked) and the side slope, inserting the
//     template's break points and its crossings with the ground;
//   5 the grid write: the point table back into the grid (levels to cboRound's step, kept as
//     RndStp; offsets to the offset digits; filling, cutting and the strip behind each row summed
//     into the area totals; the inserted rows coloured) with the section's level range; the
//     centre and the rows on the existing carriageway keep the Area text they had;
//   6 the gutter areas, the nine area labels and the datum from the level range;
//   7 the completion of a side that did not meet the ground: with chkSameGrl one reading beyond
//     its last one at the same ground level, and the fitting starts over at stage 1's clearing
//     (widths and offset digits stay); otherwise, or once the side's three extensions are used
//     up, "Left Side Not Completed" / "Right Side Not Completed";
//   8 with chkGut clear, a drain beyond each ticked side that ends in filling, with its corner
//     rows and its back slope (fitting::drainRows with the rules of drainrules.h; the right walk
//     runs to the last row whatever the rows' side words);
// then the finish: the plain area calculation (once with chkGut ticked, twice without, the
// don't-take treatment before the last when chkMid is ticked) and the focus to the Draw button.
// The grid is hidden from the preparation on and shown on every way out. Every run-time failure
// ends the routine with its description; what was written stays, and a failure after the point
// loop leaves the section's corrections pending.
//
// No box is validated: a box without a leading number reads 0, and a division by that 0 (a side
// slope of 0, a carriageway and formation box of 0 at a centre on the ground, a given meeting
// offset at the slope start) ends the routine with "Division by zero".
//
// The tests compare in four ways, each named where it is used:
//   single  the cell read as a number, reduced to single precision, against a single value;
//   text    a single value through its decimal text of seven significant digits, against the
//           cell read as a number (a width typed 3.3 equals an offset typed 3.3);
//   cells   two cells read as numbers;
//   stored  the values as they are held.
// A cell read as a number: a value the fit stored in single precision goes through its decimal
// text of seven significant digits; a reading keeps the value of the text it was typed as.
#pragma once

#include <array>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/areas.h"
#include "roaddesign/fitting/messages.h"
#include "roaddesign/fitting/panels.h"
#include "roaddesign/fitting/worktable.h"

namespace fittingvariants {

namespace compare {
// A cell of the point table read as a number.
double number(double cell);
// "single": the cell read as a number, in single precision.
float single(double cell);
// "text": a single value through its decimal text.
double text(float value);
}  // namespace compare

// One side's values of the fit (index 0 left, 1 right). Widths, offsets and levels in metres,
// single precision.
struct UncheckedSide {
  float CrgWd = 0;                   // carriageway width
  float Wd = 0;                      // formation width as typed (txtLW / txtRW before a total width is split)
  float FrmWd = 0;                   // formation width the fit uses
  float ExWd = 0;                    // existing carriageway width, 0 when none is taken
  float ExLvl = 0;                   // level at the existing edge (the centre F.R.L. without one)
  int ExIdx = 0;                     // point of the existing edge reading, 0 without one
  float CamHt = 0, ShdHt = 0;        // camber and shoulder heights
  float CrgLvl = 0, FrmLvl = 0;      // design levels at the carriageway and formation edges
  float GutBiOft = 0, GutBiLvl = 0;  // gutter inner bottom corner
  float GutBoOft = 0, GutBoLvl = 0;  // outer bottom corner
  float GutToOft = 0, GutToLvl = 0;  // outer top corner
  char FC = 0;                       // 'F' filling, 'C' cutting at the point reached
  float SlpOft = 0, SlpLvl = 0;      // where the side slope starts
  bool Done = false;                 // the template met the ground on this side
};

// The values of the segment from the previous point to the current one, and of the current
// step (single precision; offsets and levels in metres, slopes per metre).
struct Segment {
  float SgOft = 0, SgGrl = 0, SgDsl = 0;  // the segment's start: offset, ground, design level
  float SgLen = 0;                        // its width
  float GrSlp = 0, DsSlp = 0;             // ground and design slopes over it
  float SgDif = 0;                        // design minus ground at its start
  float XDst = 0, XOft = 0, XLvl = 0;     // the crossing: distance from the start, offset, level
  float GrFall = 0;                       // ground at the start minus ground at the point
  float XSlp = 0, CamDrp = 0, DsLvl = 0;  // fall per metre, drop, design level at the point
};

class UncheckedFit {
 public:
  UncheckedFit(forms::FlexGrid& grid, fitting::Panels& panels, fitting::FormVars& vars,
               fitting::FitMessages& ui, fitting::AreaLabels& labels, fitting::DatumHook fndDtm);
  // The next section's grid, panels and labels, keeping the point table's storage.
  void bind(forms::FlexGrid& grid, fitting::Panels& panels, fitting::AreaLabels& labels);

  // The whole routine. True when it reached the end of its finish; false when it ended early
  // (its message, if any, shown). The grid is visible afterwards.
  bool OmGan();
  // Stages 1 to 4 alone, without the finish and the failure handler (run-time failures come out
  // as forms::Error): true when the point loop ran to its end.
  bool fitStages();
  // The stages after the point loop, one at a time, as OmGan runs them after each pass.
  void writeGrid();      // 5
  void areasAndDatum();  // 6
  bool completeSides();  // 7: true when a side was extended and the fitting must start over
  void gutterRows();     // 8

  // The point table: point 1 the centre, then the left and the right points outward; the
  // fitting's own points carry `calc` (and `meeting` for a crossing with the ground).
  const fitting::WorkTable& table() const { return t_; }
  const UncheckedSide& side(int i) const { return side_[static_cast<size_t>(i)]; }
  const Segment& segment() const { return seg_; }
  // The centre's ground level as loaded, metres.
  double centreGrl() const { return ctrGrl_; }

 private:
  void startCall();
  void settleWidths();
  // One pass of stages 1 (from the clearing on) to 4; the fitting starts over here.
  bool fitPass();
  bool prepareSection();
  bool loadReadings();
  bool dontTakeReadings();
  void existingEdges();
  void heights();
  void templatePoints();
  void openingState(int i);
  void pointLoop();
  void pass();
  void rightEntry();
  void carriagewayAndShoulder(int i);
  void crossingTest(int i, bool groundAbove, bool groundBelow);
  void cornerPoint(float offset, float level, bool insert);
  void gutter(int i);
  void gutterSteps(int i);
  void sideSlope(int i);
  void finish();

  // The subroutines on the current point.
  void ldGrd();
  void crsSeg();
  void addPt();

  // The point at k; a point past the last one is empty.
  const fitting::WorkRow& pt(int k) const;
  fitting::WorkRow& cur() { return t_[cur_]; }
  double off() const { return compare::number(t_[cur_].offset); }
  double grd() const { return compare::number(t_[cur_].grl); }
  double dsg() const { return compare::number(t_[cur_].frl); }

  forms::FlexGrid* grid_;
  fitting::Panels* panels_;
  fitting::FormVars& vars_;
  fitting::FitMessages& ui_;
  fitting::AreaLabels* labels_;
  fitting::DatumHook fndDtm_;

  fitting::WorkTable t_;
  std::array<UncheckedSide, 2> side_{};
  Segment seg_;
  double ctrGrl_ = 0;
  int cur_ = 0;  // the point loop's counter: the current point
  bool loopEnded_ = false;
  bool levelCounted_ = false;  // the last grid write counted a level for the datum
};

}  // namespace fittingvariants
