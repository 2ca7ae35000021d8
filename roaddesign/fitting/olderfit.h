// The earlier fit and area routine of the main window (ChkGrd), which no command runs: it sorts
// the grid's readings (ArngTbl), fits the template to the left side only, with fixed heights for
// camber and shoulder and straight side slopes from the formation edge, and shows the readings
// with their depths, strips, area totals and a datum (shw). Right readings keep the formation
// levels they have. Nothing is stored.
//
//   fitting::OlderFit old(grid, panels, vars, labels, ui);
//   old.ChkGrd();
#pragma once

#include <vector>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/areas.h"
#include "roaddesign/fitting/messages.h"
#include "roaddesign/fitting/panels.h"

namespace fitting {

// The level at x on the straight line through (x1, y1) and (x2, y2), single precision. Equal
// x1 and x2 are a division by zero (forms::Error 11).
float ClFrl(float y1, float y2, float x1, float x2, float x);

// Puts the grid's rows in order: the centre and the left readings by offset, then the right
// readings by offset (a side text beginning with "R" counts as right). Rows from 2 on are
// rewritten with "Left"/"Right", the offset as plain number text and the G.R.L. and F.R.L. texts
// they had; the other cells and the colours stay where they are.
void ArngTbl(forms::FlexGrid& grid);

class OlderFit {
 public:
  struct Entry {
    char side = ' ';  // 'C', 'L' or 'R'
    float offset = 0, grl = 0, frl = 0;
    bool inserted = false;
    float fill = 0, cut = 0;
  };

  OlderFit(forms::FlexGrid& grid, Panels& panels, FormVars& vars, AreaLabels& labels, FitMessages& ui);

  // The fit of the left side with the grid redrawn before each step and once at the end. Its
  // slope checks end it with "Invalid ..." messages; a run-time failure ends it with the
  // failure's description, leaving what the grid shows.
  void ChkGrd();
  // Writes the entries into the grid with depths and strips, the six area labels ("-- Nil --"
  // for what shows as 0.000), the level range and the datum box.
  void shw();

  // Entries 1 to N in grid order (entry 0 unused).
  const std::vector<Entry>& entries() const { return e_; }
  int count() const { return n_; }
  float totalFillLeft() const { return fl_; }
  float totalCutLeft() const { return cl_; }

 private:
  void open(int i);
  void insertCorner(int i, float xk, float zk);
  void meetPoint(int i);
  void groundTest(int i);
  void treat(int i);

  forms::FlexGrid& g_;
  Panels& p_;
  FormVars& vars_;
  AreaLabels& labels_;
  FitMessages& ui_;

  std::vector<Entry> e_;
  int n_ = 0;
  bool corner_[7] = {};
  bool filling_ = true;
  bool leftDone_ = false;
  float Wc_ = 0, Wf_ = 0, Zc_ = 0, Zf_ = 0, cFrl_ = 0;
  float Xp_ = 0, Gp_ = 0, Zp_ = 0;
  float fl_ = 0, fr_ = 0, cl_ = 0, cr_ = 0;
};

}  // namespace fitting
