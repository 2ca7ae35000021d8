// The unchecked fit's frame and first three stages: the ways out and the finish, the section
// preparation with its checks and the boxes it writes back, the heights and edge levels, and the
// template's corners and opening states.
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "shared/numbers/vb.h"
#include "unchecked_fixture.h"

namespace fittingvariants::testing {
namespace {

using UncheckedFrame = UncheckedFitTest;
using UncheckedPreparation = UncheckedFitTest;
using UncheckedHeights = UncheckedFitTest;
using UncheckedTemplatePoints = UncheckedFitTest;

void colourRow(forms::FlexGrid& g, int r) {
  for (int c = 1; c < 8; ++c) g.setCellBackColor(r, c, fitting::kCalcColor);
}

// ---------------------------------------------------------------------------------------------
// Comparing

// A width worked out in single precision one step above a typed 6.1 still counts as 6.1 where a
// test compares through the text, and not where it compares single values.
TEST(UncheckedCompare, TextAndSingleTellAWorkedOffsetFromATypedOne) {
  const double typed = 6.1;
  const float worked = std::nextafter(static_cast<float>(6.1), 7.0f);
  EXPECT_EQ(compare::text(worked), compare::number(typed));
  EXPECT_NE(compare::single(typed), worked);
  // A value the fit stored reads back through its seven digits, a typed one as it was typed.
  EXPECT_EQ(compare::number(static_cast<double>(worked)), 6.1);
  EXPECT_EQ(compare::number(6.0000001), 6.0000001);
}

// The text of a single value is worked out in arithmetic for the usual magnitudes: it must read
// back exactly as the decimal text does, halves between two seventh digits included.
TEST(UncheckedCompare, TextReadsBackAsTheDecimalTextDoes) {
  std::mt19937 rng(53);
  std::uniform_real_distribution<double> exponent(-5, 8);
  std::vector<float> values = {131072.25f, 4096.125f, 2.5f,  0.001f, 9.9999999e-3f,
                               999999.94f, 1e6f,      -3.3f, 0.0f};
  for (int i = 0; i < 200000; ++i) {
    const float v = static_cast<float>(std::pow(10.0, exponent(rng)));
    values.push_back(i % 2 == 0 ? v : -v);
  }
  for (float v : values) ASSERT_EQ(compare::text(v), vb::Val(vb::CStr(v))) << vb::CStr(v);
}

// ---------------------------------------------------------------------------------------------
// Frame

TEST_F(UncheckedFrame, ACentreReadingAloneEndsQuietlyAfterTheInsertedRowsGo) {
  for (int rowsTyped : {1, 2}) {
    section({{"Centr", "0", "100", "101"}, {"Left", "3", "100"}});
    if (rowsTyped == 1)
      colourRow(grid, 2);
    else
      grid.setRows(1);  // the heading alone
    ui.clear();
    vars.Corrected = false;
    EXPECT_FALSE(run());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(grid.visible());
    EXPECT_EQ(grid.rows(), rowsTyped == 1 ? 2 : 1);
    EXPECT_EQ(vars.Corrected, rowsTyped == 1) << "a row went";
  }
}

TEST_F(UncheckedFrame, InvalidOffsetLeavesTheCellCurrentAndNothingWritten) {
  section({{"Centr", "0", "100", "101"}, {"Left", "2", "100"}, {"Left", "--", "99"}, {"Right", "2", "100"}});
  labels.lblFT = "1.5";
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Invalid Offset"});
  EXPECT_EQ(ui.focus, std::vector<std::string>{"MSFG"});
  EXPECT_EQ(grid.row(), 3);
  EXPECT_EQ(grid.col(), 1);
  EXPECT_TRUE(grid.visible());
  for (int r = 1; r < grid.rows(); ++r) EXPECT_EQ(grid.textMatrix(r, 3), r == 1 ? "101" : "--");
  EXPECT_EQ(labels.lblFT, "1.5");
  EXPECT_TRUE(datumRows.empty());
}

// The finish runs the plain area calculation once with chkGut ticked and twice without, the
// don't-take treatment coming before the last; then the Draw button takes the focus.
TEST_F(UncheckedFrame, FinishRunsTheAreaCalculationAsTheGutterOptionSays) {
  struct Case {
    int chkGut, chkMid;
    std::vector<int> rowsAtEachCalculation;  // the don't-take split adds a row on each side
    std::vector<std::string> focus;
  };
  // The grid write adds the carriageway and formation edges on each side (10 rows); the sides stay
  // open without a word.
  const Case cases[] = {
      {1, 0, {10}, {"txtDtm", "cmdDraw"}},
      {0, 0, {10, 10}, {"txtDtm", "txtDtm", "cmdDraw"}},
      {0, 1, {10, 12}, {"txtDtm", "txtDtm", "cmdDraw"}},
      {1, 1, {12}, {"txtDtm", "cmdDraw"}},
  };
  vars.IncompleteMsg = false;
  for (const Case& c : cases) {
    section(kFill);
    panels.chkGut = c.chkGut;
    panels.chkMid = c.chkMid;
    panels.txtMidA = {"2", "2"};
    datumRows.clear();
    ui.clear();
    EXPECT_TRUE(run());
    EXPECT_EQ(datumRows, c.rowsAtEachCalculation) << c.chkGut << c.chkMid;
    EXPECT_EQ(ui.focus, c.focus);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(grid.visible());
  }
}

TEST_F(UncheckedFrame, TheSectionCountsAsCheckedOnceThePointLoopHasEnded) {
  const int rows = grid.rows();
  grid.setRows(rows + 1);
  grid.setTextMatrix(rows, 0, "Right");
  grid.setTextMatrix(rows, 1, "11");
  colourRow(grid, rows);
  EXPECT_TRUE(stages());
  EXPECT_FALSE(vars.Corrected) << "Clr marked the section corrected; the loop ended";
}

// No box is checked: a slope of 0 is met by the point loop and ends the routine with the
// description of the failure; the grid is visible and the section is still to be checked.
TEST_F(UncheckedFrame, AFailureEndsTheRoutineWithItsDescription) {
  struct Case {
    const char* what;
    std::function<void(UncheckedFitTest&)> set;
    std::string message;
  };
  const Case cases[] = {
      {"fill slope 0", [](UncheckedFitTest& t) { t.panels.cboFill = "0"; }, "Division by zero"},
      {"cut slope 0",
       [](UncheckedFitTest& t) {
         t.section({{"Centr", "0", "100", "99"}, {"Left", "10", "101"}, {"Right", "10", "101"}});
         t.panels.cboCut = "--";
       },
       "Division by zero"},
      {"given meeting offset at the slope start",
       [](UncheckedFitTest& t) {
         t.panels.chkWC = 1;
         t.panels.txtLOft = "5";
         t.panels.txtLrl = "99";
       },
       "Division by zero"},
      {"no carriageway or formation at a centre on the ground",
       [](UncheckedFitTest& t) {
         t.section({{"Centr", "0", "100", "100"}, {"Left", "10", "98"}, {"Right", "10", "98"}});
         t.panels.txtCamWt = {"0", "3.5"};
         t.panels.txtCamber = {"0.1", "0.1"};
         t.panels.txtLW = "0";
       },
       "Division by zero"},
  };
  const fitting::Panels defaults = panels;
  for (const Case& c : cases) {
    section(kFill);
    panels = defaults;
    c.set(*this);
    ui.clear();
    vars.Corrected = true;
    grid.setVisible(true);
    EXPECT_FALSE(run()) << c.what;
    EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(grid.visible()) << c.what;
    EXPECT_TRUE(vars.Corrected) << c.what;
    EXPECT_TRUE(datumRows.empty()) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Section preparation

TEST_F(UncheckedPreparation, OffsetDigitsRoundHalfToEvenWithinOneToThree) {
  const std::pair<const char*, int> cases[] = {{"0", 1},   {"7", 3}, {"2.5", 2},
                                               {"3.5", 3}, {"1", 1}, {"--", 1}};
  for (const auto& [box, digits] : cases) {
    panels.cboDgOft = box;
    EXPECT_TRUE(stages());
    EXPECT_EQ(vars.OftDigits, digits) << box;
  }
}

TEST_F(UncheckedPreparation, FormationWidthsComeFromTheBoxesAndGoBack) {
  panels.optWLR = false;
  panels.txtTW = "15";
  EXPECT_TRUE(stages());
  EXPECT_EQ(panels.txtLW, "7.5");
  EXPECT_EQ(panels.txtRW, "7.5");
  EXPECT_EQ(side(0).FrmWd, 7.5f);
  EXPECT_EQ(side(1).FrmWd, 7.5f);
  EXPECT_EQ(side(0).Wd, 5.0f) << "the box as it stood";

  panels.optWLR = true;
  panels.txtLW = "7.5";
  panels.txtRW = "6";
  EXPECT_TRUE(stages());
  EXPECT_EQ(panels.txtTW, "13.5");
  EXPECT_EQ(side(0).FrmWd, 7.5f);
  EXPECT_EQ(side(1).FrmWd, 6.0f);
}

TEST_F(UncheckedPreparation, SectionChecksEndTheRoutineWithTheirMessages) {
  struct Case {
    const char* what;
    std::function<void(UncheckedFitTest&)> set;
    std::vector<std::string> messages;
  };
  const std::string noLeftEdge = "Left Existing Carraige way Reading is not found in data Please Check it...";
  const std::string noRightEdge =
      "Right Existing Carraige way Reading is not found in data Please Check it...";
  const std::string noLeftZone = "Left don't take Reading is not found in data Please Check it...";
  const std::string noRightZone = "Right don't take Reading is not found in data Please Check it...";
  auto onTheGround = [](UncheckedFitTest& t) {
    t.section(
        {{"Centr", "0", "100", "100"}, {"Left", "2", "100"}, {"Right", "3", "100"}, {"Right", "10", "98"}});
    t.panels.chkExCamWt = 1;
  };
  const Case cases[] = {
      {"no existing edge on either side",
       [&](UncheckedFitTest& t) {
         onTheGround(t);
         t.panels.txtExCamWt = {"1.8", "1.8"};
       },
       {noLeftEdge, noRightEdge}},
      {"no right existing edge",
       [&](UncheckedFitTest& t) {
         onTheGround(t);
         t.panels.txtExCamWt = {"2", "1.8"};
       },
       {noRightEdge}},
      {"no don't-take reading on either side",
       [](UncheckedFitTest& t) {
         t.panels.chkMid = 1;
         t.panels.txtMidA = {"3", "3"};
       },
       {noLeftZone, noRightZone}},
      {"no left don't-take reading",
       [](UncheckedFitTest& t) {
         t.panels.chkMid = 1;
         t.panels.txtMidA = {"3", "2"};
       },
       {noLeftZone}},
      {"centre without design level",
       [](UncheckedFitTest& t) { t.grid.setTextMatrix(1, 3, "--"); },
       {"Enter F.R.L. First"}},
  };
  const fitting::Panels defaults = panels;
  for (const Case& c : cases) {
    section(kFill);
    panels = defaults;
    c.set(*this);
    ui.clear();
    EXPECT_FALSE(run()) << c.what;
    EXPECT_EQ(ui.messages, c.messages) << c.what;
    EXPECT_TRUE(grid.visible()) << c.what;
    EXPECT_TRUE(datumRows.empty()) << c.what;
  }
}

TEST_F(UncheckedPreparation, ACentreOffTheGroundTakesNoExistingCarriageway) {
  section({{"Centr", "0", "100.5", "101"}, {"Left", "2", "100"}, {"Right", "2", "100"}});
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"2", "2"};
  vars.IncompleteMsg = false;  // the sides stay open
  EXPECT_TRUE(run());
  EXPECT_EQ(ui.messages,
            std::vector<std::string>{"Here GRL & FRL is different so Existing carriage is going OFF"});
  EXPECT_EQ(panels.chkExCamWt, 0);
  EXPECT_EQ(panels.txtExCamWt, (fitting::Pair{"0", "0"}));
  EXPECT_EQ(side(0).ExWd, 0.0f);
  EXPECT_EQ(side(1).ExLvl, 101.0f) << "the centre's design level";
}

// The loading recognises an inserted row by its Offset cell, as the clearing does: a reading
// coloured elsewhere is loaded, and the point count follows the rows loaded.
TEST_F(UncheckedPreparation, OnlyTheOffsetCellMarksAnInsertedRow) {
  grid.setCellBackColor(2, 3, fitting::kCalcColor);
  EXPECT_TRUE(stages());
  EXPECT_NE(pointAt('L', 2), 0);
  EXPECT_EQ(fit.table()[1].side, "Centr");
  EXPECT_EQ(points('R'), (std::vector<std::string>{"2.0:101.0", "3.5:101.0*", "5.0:101.0*", "10.0:98.5"}));
}

// The left edge is the first left reading at the left width; the right edge the last right
// reading at the right width.
TEST_F(UncheckedPreparation, ExistingEdgesAreFoundAmongTheirSidesReadings) {
  section({{"Centr", "0", "100", "100"},
           {"Left", "1", "99.99"},
           {"Left", "2", "99.98"},
           {"Left", "6", "99"},
           {"Right", "2", "99.97"},
           {"Right", "2", "99.95"},
           {"Right", "6", "99"}});
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"2", "2"};
  EXPECT_TRUE(stages());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(side(0).ExIdx, 3);
  EXPECT_EQ(side(0).ExLvl, 99.98f);
  EXPECT_EQ(side(1).ExIdx, 6);
  EXPECT_EQ(side(1).ExLvl, 99.95f);
}

// ---------------------------------------------------------------------------------------------
// Heights and edge levels

TEST_F(UncheckedHeights, PercentModeWritesTheHeightsIntoTheBoxes) {
  panels.chkPer = 1;
  panels.txtCrgCam = {"2", "2"};
  panels.txtSldCam = {"3", "3"};
  EXPECT_TRUE(stages());
  EXPECT_EQ(side(0).CamHt, 0.07f);
  EXPECT_EQ(panels.txtCamHt[0], "0.07");
  EXPECT_EQ(side(0).ShdHt, 0.115f);
  EXPECT_EQ(panels.txtCamber[0], "0.115");
  EXPECT_EQ(side(0).CrgLvl, 100.93f);
  EXPECT_EQ(side(0).FrmLvl, 100.885f);

  // A total width split in halves: the shoulder runs to the formation edge the fit uses, not to
  // the left box as it stood.
  panels.optWLR = false;
  panels.txtTW = "10";
  panels.txtLW = "8";
  EXPECT_TRUE(stages());
  EXPECT_EQ(panels.txtCamber[0], "0.115");
}

TEST_F(UncheckedHeights, PercentModeWithAnExistingCarriagewayAddsItsOwnFall) {
  section({{"Centr", "0", "100.50", "100.50"},
           {"Left", "3", "100.44"},
           {"Left", "8", "100"},
           {"Right", "3", "100.44"},
           {"Right", "8", "100"}});
  panels.chkPer = 1;
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"3", "3"};
  panels.txtCrgCam = {"2", "2"};
  EXPECT_TRUE(stages());
  EXPECT_EQ(side(0).CamHt, 0.01f);
  EXPECT_EQ(panels.txtCamHt[0], "0.07");
  EXPECT_EQ(panels.txtCamHt[1], "0.07");
}

TEST_F(UncheckedHeights, HeightModeWritesThePercentagesWhereTheyCanBeWorkedOut) {
  struct Case {
    std::string camHt, camWt, camber, formation;
    std::string crgCam, sldCam;
  };
  const Case cases[] = {
      {"0.07", "3.5", "0.115", "5", "2.0", "3.0"}, {"0", "3.5", "0", "5", "kept", "kept"},  // no height
      {"0.07", "0", "0.115", "5", "kept", "0.9"},                                           // no carriageway
      {"0.07", "", "0.115", "0", "kept", "kept"},  // empty carriageway box, no formation
      {"0.07", "5", "0.115", "5", "1.4", "kept"},  // no shoulder
  };
  for (const Case& c : cases) {
    section(kFill);
    panels.txtCamHt = {c.camHt, c.camHt};
    panels.txtCamWt = {c.camWt, c.camWt};
    panels.txtCamber = {c.camber, c.camber};
    panels.txtLW = panels.txtRW = c.formation;
    panels.txtCrgCam = panels.txtSldCam = {"kept", "kept"};
    EXPECT_TRUE(stages()) << c.camHt << " " << c.camWt;
    EXPECT_EQ(panels.txtCrgCam[0], c.crgCam) << c.camHt << " " << c.camWt;
    EXPECT_EQ(panels.txtSldCam[0], c.sldCam) << c.camber << " " << c.formation;
  }
}

TEST_F(UncheckedHeights, SuperElevationRaisesOneSideFromItsExistingEdge) {
  section({{"Centr", "0", "99", "100"}, {"Left", "10", "98"}, {"Right", "10", "98"}});
  panels.txtCamHt = {"0.07", "0.07"};
  panels.txtCamber = {"0.1", "0.1"};
  struct Case {
    fitting::SuperElevation se;
    float crgL, frmL, crgR, frmR;
  };
  const Case cases[] = {{fitting::SuperElevation::None, 99.93f, 99.9f, 99.93f, 99.9f},
                        {fitting::SuperElevation::LeftUp, 100.07f, 100.1f, 99.93f, 99.9f},
                        {fitting::SuperElevation::RightUp, 99.93f, 99.9f, 100.07f, 100.1f},
                        {fitting::SuperElevation::NotChosen, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    panels.superElevation = c.se;
    EXPECT_TRUE(stages());
    EXPECT_EQ(side(0).CrgLvl, c.crgL);
    EXPECT_EQ(side(0).FrmLvl, c.frmL);
    EXPECT_EQ(side(1).CrgLvl, c.crgR);
    EXPECT_EQ(side(1).FrmLvl, c.frmR);
  }
}

// ---------------------------------------------------------------------------------------------
// Template points

TEST_F(UncheckedTemplatePoints, GutterCornersFromTheFormationEdge) {
  section({{"Centr", "0", "99", "100"}, {"Left", "10", "98"}, {"Right", "10", "98"}});
  panels.txtCamber = {"0.115", "0"};
  panels.chkLG = 1;
  EXPECT_TRUE(stages());
  const UncheckedSide& s = side(0);
  EXPECT_EQ(s.FrmLvl, 99.885f);
  EXPECT_EQ(s.GutBiOft, 5.5f);
  EXPECT_EQ(s.GutBiLvl, 99.385f);
  EXPECT_EQ(s.GutBoOft, 6.1f);
  EXPECT_EQ(s.GutBoLvl, 99.385f);
  EXPECT_EQ(s.GutToOft, 6.85f);
  EXPECT_EQ(s.GutToLvl, 99.885f);
  EXPECT_EQ(side(1).GutToOft, 5.0f) << "no gutter on the right";

  panels.txtDDrn[0] = "0";
  EXPECT_TRUE(stages());
  for (float x : {side(0).GutBiOft, side(0).GutBoOft, side(0).GutToOft}) EXPECT_EQ(x, 5.0f);
  for (float z : {side(0).GutBiLvl, side(0).GutBoLvl, side(0).GutToLvl}) EXPECT_EQ(z, 99.885f);
}

TEST_F(UncheckedTemplatePoints, ACentreOffTheGroundOpensBothSidesAlike) {
  panels.chkLG = panels.chkRg = 1;
  section({{"Centr", "0", "100", "101"}, {"Left", "10", "98"}, {"Right", "10", "98"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(fit.table()[1].fill, 1.0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(side(i).FC, 'F');
    EXPECT_EQ(side(i).SlpOft, 5.0f);
  }

  section({{"Centr", "0", "100", "99.5"}, {"Left", "10", "110"}, {"Right", "10", "110"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(fit.table()[1].cut, 0.5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(side(i).FC, 'C');
    EXPECT_EQ(side(i).SlpOft, 6.85f) << "the gutter's outer top";
  }
}

// A centre on the ground: the design's fall of 0.02 per metre against the ground's to the first
// reading, compared as single values (a tie opens in filling). The shoulder falls on to 99.9, so
// that no reading meets the design and the sides keep the state they open in.
TEST_F(UncheckedTemplatePoints, ACentreOnTheGroundOpensEachSideByItsFalls) {
  panels.txtCamHt = {"0.07", "0.07"};
  panels.txtCamber = {"0.1", "0.1"};
  const std::pair<const char*, char> cases[] = {{"99.95", 'C'}, {"99.85", 'F'}, {"99.9", 'F'}};
  for (const auto& [ground, state] : cases) {
    section({{"Centr", "0", "100", "100"}, {"Left", "5", ground}, {"Right", "5", ground}});
    EXPECT_TRUE(stages()) << ground;
    EXPECT_EQ(side(0).FC, state) << ground;
    EXPECT_EQ(side(1).FC, state) << ground;
  }

  // Without left readings the left side's fall is taken to the first right reading; without
  // right readings the right side's ground has no fall.
  section({{"Centr", "0", "100", "100"}, {"Right", "5", "99.95"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(side(0).FC, 'C');
  section({{"Centr", "0", "100", "100"}, {"Left", "5", "99.85"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(side(1).FC, 'C');
}

// With an existing carriageway a side opens in cutting where the ground beyond the existing edge
// rises above the design line; its readings up to the edge keep the ground as their design.
TEST_F(UncheckedTemplatePoints, AnExistingCarriagewayKeepsTheGroundAndOpensByTheGroundBeyond) {
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"3", "3"};
  panels.txtCamWt = {"3.5", "3.5"};
  panels.txtCamHt = {"0.07", "0.07"};
  panels.txtCamber = {"0.1", "0.1"};
  section({{"Centr", "0", "100", "100"},
           {"Left", "1", "99.99"},
           {"Left", "2", "99.97"},
           {"Left", "3", "99.95"},
           {"Left", "3.2", "99.93"},
           {"Right", "3", "99.95"},
           {"Right", "3.2", "99.946"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(side(0).ExIdx, 4);
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(fit.table()[k].frl, fit.table()[k].grl) << k;
  // Beyond the edge the design falls 0.04 per metre (0.02 in 0.5 m). Left: the ground falls 0.1
  // per metre, below the design line: filling.
  EXPECT_EQ(side(0).FC, 'F');
  // Right: the ground falls 0.02 per metre, above the design line: cutting.
  EXPECT_EQ(side(1).FC, 'C');
}

}  // namespace
}  // namespace fittingvariants::testing
