// Small sections for the unchecked fit's tests: a grid of readings, the panels, the form values, a
// recorder of messages and focus moves, and the fit bound to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fittingvariants/uncheckedfit.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fittingvariants::testing {

using fitting::testing::fillGrid;
using fitting::testing::lv;
using fitting::testing::Reading;

// Level ground at 100 with the centre's design 1 m above it.
inline const std::vector<Reading> kFill = {{"Centr", "0", "100", "101"},
                                           {"Left", "2", "100"},
                                           {"Left", "10", "98"},
                                           {"Right", "2", "100"},
                                           {"Right", "10", "98"}};

// The table tests set the fixture's inputs through lambdas, so its members are public.
class UncheckedFitTest : public ::testing::Test {
 public:
  // A flat template that every level can be worked by hand on: carriageway 3.5 and formation 5
  // on each side, no camber or shoulder fall (height mode), no gutters; fill 2 : 1, cut 1 : 1.
  UncheckedFitTest()
      : fit(grid, panels, vars, ui, labels, [this](const forms::FlexGrid& g, std::string& dtm) {
          datumRows.push_back(g.rows());
          dtm = "98";
        }) {
    panels.txtLW = panels.txtRW = "5";
    panels.txtCamWt = {"3.5", "3.5"};
    panels.chkPer = 0;
    panels.txtCamHt = {"0", "0"};
    panels.txtCamber = {"0", "0"};
    panels.chkLG = panels.chkRg = 0;
    panels.txtDDrn = {"0.5", "0.5"};
    panels.txtWDrn = {"0.6", "0.6"};
    panels.txtGSlp = {"1", "1"};
    panels.txtGOSlp = {"1.5", "1.5"};
    panels.cboFill = "2";
    panels.cboCut = "1";
    section(kFill);
  }

  // The readings typed afresh: no cell keeps the colour of an inserted row.
  void section(const std::vector<Reading>& readings) {
    fillGrid(grid, readings);
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 1; c < grid.cols(); ++c) grid.setCellBackColor(r, c, forms::kWindowBackground);
  }
  bool run() { return fit.OmGan(); }
  bool stages() { return fit.fitStages(); }
  const fittingvariants::UncheckedSide& side(int i) const { return fit.side(i); }

  // One side's points in table order as "offset:design level" with "*" on a point the fit
  // inserted; a design level of 0 shows as "0".
  std::vector<std::string> points(char side) const { return fitting::testing::sideRows(fit.table(), side); }
  // The point of a side at an offset (single precision); 0 when there is none.
  int pointAt(char side, double offset) const {
    const fitting::WorkTable& t = fit.table();
    for (int r = 1; r < t.rowCount(); ++r)
      if (!t[r].side.empty() && t[r].side[0] == side &&
          static_cast<float>(t[r].offset) == static_cast<float>(offset))
        return r;
    return 0;
  }
  const fitting::WorkRow& point(char side, double offset) const {
    const int r = pointAt(side, offset);
    EXPECT_NE(r, 0) << side << " " << offset;
    return fit.table()[r];
  }

  forms::FlexGrid grid{2, 8, 1, 1};
  fitting::Panels panels;
  fitting::FormVars vars;
  fitting::RecordedMessages ui;
  fitting::AreaLabels labels;
  std::vector<int> datumRows;  // the grid's row count at each proposal of the datum
  UncheckedFit fit;
};

}  // namespace fittingvariants::testing
