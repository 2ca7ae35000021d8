// The Check command's template fit, as an engine on plain data: the grid of readings, a snapshot
// of the design panels, the main window's form-level values and a message sink.
//
// The stages, in the order the check runs them:
//   checkCommand()  the Check button's own checks and the Mirror copy (run before the grid is
//                   hidden; the preview's Check and Save skip it).
//   inputStage()    the fit's input checks, mirror copies, width boxes and offset digits.
//   fitPass()       the restart point: the side-completed flags are cleared, the carriageway is
//                   checked against the formation, the readings are prepared into the work
//                   table, the camber and shoulder heights, edge levels, gutter template and
//                   start states are settled, and the left and then the right side are fitted.
//                   The completion of the sides comes back here after it extends a side.
// Each returns false when the check ends there (its message, if any, already shown); the
// caller then runs nothing further of the check.
//
// After fitPass() returns true, table() holds the fitted section for the write pass, and
// side(0) / side(1) the per-side template values, states and completed flags. The stages after
// the fit, and the whole check in their order, are in check.h.
//
// Run-time failures (a number too large to read) come out as forms::Error; the caller's error
// trap shows the description and ends the check, keeping what was written.
//
// A Fit keeps its work table between passes and checks, so one object can fit many sections
// without new allocations: bind() it to the next section's grid and panels.
//
// The further fits that stand beside the Check (roaddesign/fittingvariants) derive from Fit: they
// run its stages and routines and replace the few whose rules are their own (the virtual ones).
#pragma once

#include <array>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/messages.h"
#include "roaddesign/fitting/panels.h"
#include "roaddesign/fitting/worktable.h"

namespace fitting {

// Per-side template values of one check (single precision, metres).
struct SideTemplate {
  float Wc = 0;        // carriageway width
  float Wf = 0;        // formation width
  float E = 0;         // existing carriageway width (0 when none is taken over)
  int refRow = 1;      // reference reading: the reading at the existing width, else the centre
  float refLevel = 0;  // its G.R.L., or the centre's F.R.L. without an existing carriageway
  float C = 0;         // camber value
  float S = 0;         // shoulder value
  float Zc = 0;        // carriageway-edge level
  float Zf = 0;        // formation-edge level
  bool hasGutter = false;
  float Xi = 0, Zi = 0;    // gutter inner bottom
  float Xo = 0, Zo = 0;    // gutter outer bottom
  float Xt = 0, Zt = 0;    // gutter outer top
  char state = 'F';        // 'F' filling (design above the ground), 'C' cutting
  float Xs = 0, Zs = 0;    // current point: where the side slope leaves the template
  bool completed = false;  // the template met the ground on this side
};

class Fit {
 public:
  Fit(forms::FlexGrid& grid, Panels& panels, FormVars& vars, FitMessages& ui);
  virtual ~Fit() = default;
  void bind(forms::FlexGrid& grid, Panels& panels);

  bool checkCommand();
  bool inputStage();
  bool fitPass();

  const WorkTable& table() const { return t_; }
  WorkTable& table() { return t_; }
  const SideTemplate& side(int i) const { return side_[static_cast<size_t>(i)]; }
  double centreGrl() const { return centreGrl_; }

 protected:
  // checks shared by the command and the input stage
  bool slopeChecks();
  bool gutterValueChecks();
  bool formationWidthCheck();
  bool existingWidthCheck();
  bool carriageWithinFormation();
  // The carriageway widths against the camber and shoulder they carry.
  virtual bool carriagewayChecks();
  void mirrorExistingAndZone();
  void mirrorCamber();
  bool meetingPointChecks();
  bool fail(const std::string& text, const char* focus);

  // stages of a pass
  // The grid's readings into the work table (false: the check ends, its message shown).
  virtual bool prepareReadings();
  void referenceReadings();
  void camberAndShoulder();
  // Height mode: the camber and shoulder percent boxes from the heights.
  virtual void percentFromHeights();
  void edgeLevels();
  void gutterTemplate();
  void startStates();
  // Centre on the ground, no existing carriageway: the reading whose ground gives side i's
  // ground grade from the centre (0 for none).
  virtual int groundGradeReading(int i) const;
  // The first reading the pass over the sides fits: the one after the left reference reading (the
  // existing carriageway's edge, else the centre, whose level the Check keeps).
  virtual int firstFittedReading() const { return side_[0].refRow + 1; }
  void fitSides();

  // fitting routines
  void prevPoint();
  void insertRow();
  void meetPoint();
  void insertCorner(float xk, float zk);
  void groundTest(SideTemplate& s);
  void treatReading(int i);
  bool gutterSteps(int i);
  void sideSlope(int i);
  // Rise (or fall) of the shoulder per metre of offset on side i.
  virtual double shoulderSlope(int i) const;

  float curX() const { return static_cast<float>(t_[cur_].offset); }
  float curG() const { return static_cast<float>(t_[cur_].grl); }
  float curZ() const { return static_cast<float>(t_[cur_].frl); }
  void setZ(double z) { t_[cur_].frl = z; }

  forms::FlexGrid* grid_;
  Panels* p_;
  FormVars& vars_;
  FitMessages& ui_;

  WorkTable t_;
  std::array<SideTemplate, 2> side_{};
  std::array<bool, 2> existingFound_{};
  double centreGrl_ = 0;
  double centreFrl_ = 0;

  int cur_ = 1;
  float Xp_ = 0, Gp_ = 0, Zp_ = 0;  // previous point
};

// The crossing of the ground line and the design line between a previous point (single
// precision) and a current point. The previous levels enter as their 7-digit text reads back;
// the crossing is kept within the step from the previous offset to the current one.
struct Crossing {
  float x = 0;
  float z = 0;
};
Crossing crossingOf(float xp, float gp, float zp, float x, double g, double z);

}  // namespace fitting
