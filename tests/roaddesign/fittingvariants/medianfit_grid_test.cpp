// The median check from its grid write to its end: the grid and labels it leaves, the datum, the
// completion of open sides with its restarts, the drains beyond a side in filling, the finish, and
// a failure once the grid is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "roaddesign/fitting/drains.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fittingvariants/drainrules.h"
#include "shared/numbers/vb.h"
#include "tests/roaddesign/fittingvariants/median_fixture.h"

namespace fittingvariants {
namespace {

using fitting::testing::fillGrid;
using fitting::testing::Reading;
using mediantest::kFill;
using mediantest::MedianFitTest;
using S = std::vector<std::string>;

class MedianGrid : public MedianFitTest {
 public:
  // Column c of the rows of one side ('L', 'R'), in grid order.
  S column(char side, int c) const { return fitting::testing::sideColumn(grid, side, c); }
  int rowOf(char side, const std::string& offset) const {
    return fitting::testing::sideRow(grid, side, offset);
  }
};

// ---------------------------------------------------------------------------------------------
// Grid write, areas and datum (chkGut ticked: the grid and labels are the check's own)

TEST_F(MedianGrid, FittedSectionIsWrittenWithItsStripsLabelsAndDatum) {
  for (int r = 1; r < grid.rows(); ++r) grid.setTextMatrix(r, 6, "old");
  panels.cboRound = "0.01";
  panels.txtDtm = "kept";
  vars.Corrected = true;
  ASSERT_TRUE(run("02-340"));
  EXPECT_TRUE(ui.messages.empty());

  // Level ground at 100, formation 1 m above it and 5 m wide, the fill slope 2 : 1 meeting the
  // ground at 7. The strips: 1.875 and 0.125 to the carriageway edge and the reading at 2, 3.0
  // to the formation edge, 0.75 and the closing 0.25; the reading beyond the meeting point has
  // no formation and no strip.
  EXPECT_EQ(column('L', 1), (S{"1.88", "2", "5", "6", "7", "12"}));
  EXPECT_EQ(column('L', 2), (S{"100.0", "100.0", "100.0", "100.0", "100.0", "100.0"}));
  EXPECT_EQ(column('L', 3), (S{"101.0", "101.0", "101.0", "100.5", "100.0", "--"}));
  EXPECT_EQ(column('L', 4), (S{"1.0", "1.0", "1.0", "0.5", "--", "--"}));
  EXPECT_EQ(column('L', 5), (S{"--", "--", "--", "--", "--", "--"}));
  EXPECT_EQ(column('L', 6), (S{"1.875", "0.125", "3.0", "0.75", "0.25", "--"}));
  EXPECT_EQ(column('R', 6), column('L', 6));
  EXPECT_EQ(grid.textMatrix(1, 6), "--") << "the centre takes no strip, and keeps no stale area";
  for (const char* offset : {"1.88", "5", "7"})
    EXPECT_EQ(grid.cellBackColor(rowOf('L', offset), 1), fitting::kCalcColor) << offset;
  for (const char* offset : {"2", "6", "12"})
    EXPECT_EQ(grid.cellBackColor(rowOf('L', offset), 6), forms::kWindowBackground) << offset;

  EXPECT_EQ((S{labels.lblFL, labels.lblFR, labels.lblFT, labels.lblCL, labels.lblCR, labels.lblCT}),
            (S{"6.0", "6.0", "12.0", "-- Nil --", "-- Nil --", "-- Nil --"}));
  EXPECT_EQ((S{labels.lblGL, labels.lblGR, labels.lblGT}), (S{"-- Nil --", "-- Nil --", "-- Nil --"}));
  EXPECT_FLOAT_EQ(vars.RndStp, 0.01f);
  EXPECT_FALSE(vars.Corrected);
  // Levels 100 to 101 span less than 7 m: the datum goes one lower.
  EXPECT_EQ(vars.LowLvl, 99);
  EXPECT_EQ(vars.HighLvl, 101);
  EXPECT_EQ(panels.txtDtm, "99");
  EXPECT_EQ(seeks, S{"02-340"});
  // With chkGut ticked no area calculation runs (it would propose the datum again).
  EXPECT_EQ(datumCalls, 0);
  EXPECT_EQ(ui.focus, S{"cmdDraw"});
}

TEST_F(MedianGrid, ReadingsOnTheExistingCarriagewayShowNoArea) {
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"1.8", "1.8"};
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.0", "99.98"},
           {"Left", "1.8", "99.96"},
           {"Left", "9", "99"},
           {"Left", "14", "99"},
           {"Right", "1.8", "99.96"},
           {"Right", "9", "99"},
           {"Right", "14", "99"}});
  for (int r = 1; r < grid.rows(); ++r) grid.setTextMatrix(r, 6, "old");
  ASSERT_TRUE(run()) << ::testing::PrintToString(ui.messages);
  EXPECT_EQ(grid.textMatrix(1, 6), "--");
  EXPECT_EQ(grid.textMatrix(rowOf('L', "1"), 6), "--");
  EXPECT_EQ(grid.textMatrix(rowOf('L', "1"), 3), "99.98") << "the existing carriageway keeps its ground";
  const S areas = column('L', 6);
  EXPECT_EQ(std::count(areas.begin(), areas.end(), "old"), 0);
  EXPECT_NE(labels.lblFL, "-- Nil --");
}

TEST_F(MedianGrid, SectionWithoutFormationLevelsKeepsTheDatumBox) {
  // Every level of the section is 0 or below: nothing counts for the level range.
  section({{"Centr", "0", "-1", "-0.5"}, {"Left", "2", "-1"}, {"Left", "9", "-1"}, {"Right", "9", "-1"}});
  panels.txtDtm = "kept";
  ASSERT_TRUE(run());
  EXPECT_EQ(vars.LowLvl, 32000);
  EXPECT_EQ(vars.HighLvl, 0);
  EXPECT_EQ(panels.txtDtm, "kept");
}

// ---------------------------------------------------------------------------------------------
// Completion of the sides

// A fill slope of 10 : 1 from a formation 0.4 m above level ground needs 4 m to come down: each
// extension (the height 0.3, 0.2, 0.1 rounds to no whole metre) lies 1 m beyond the last reading.
class MedianCompletion : public MedianGrid {
 public:
  MedianCompletion() {
    panels.cboFill = "10";
    panels.chkSameGrl = 1;
    section({{"Centr", "0", "100", "100.4"}, {"Left", "6", "100"}, {"Right", "6", "100"}});
  }
};

TEST_F(MedianCompletion, LeftSideFirstThreeRestartsEachThenOnlyTheMessage) {
  ASSERT_TRUE(run());
  EXPECT_EQ(vars.ExtendCountL, 3);
  EXPECT_EQ(vars.ExtendCountR, 3);
  // The left side is extended three times, then the right side; each extension runs the pass
  // again, and the last pass finds both still open at the reading lying on the slope.
  EXPECT_EQ(seeks.size(), 7u);
  EXPECT_EQ(ui.messages, (S{"Left Side Not Completed", "Left Side Not Completed", "Left Side Not Completed",
                            "Left Side Not Completed", "Right Side Not Completed"}));
  for (char side : {'L', 'R'}) {
    EXPECT_EQ(column(side, 1), (S{"1.88", "5", "6", "7", "8", "9"})) << side;
    EXPECT_EQ(column(side, 3), (S{"100.4", "100.4", "100.3", "100.2", "100.1", "100.0"})) << side;
    EXPECT_EQ(grid.cellBackColor(rowOf(side, "9"), 1), forms::kWindowBackground)
        << "a reading of the section";
  }

  // A further check adds nothing once the extensions are used up; without the messages it is
  // silent.
  ui.clear();
  vars.IncompleteMsg = false;
  const int rows = grid.rows();
  ASSERT_TRUE(run());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(grid.rows(), rows);
}

TEST_F(MedianCompletion, WithoutSameGroundOnlyTheMessagesLeftBeforeRight) {
  panels.chkSameGrl = 0;
  ASSERT_TRUE(run());
  EXPECT_EQ(ui.messages, (S{"Left Side Not Completed", "Right Side Not Completed"}));
  EXPECT_EQ(vars.ExtendCountL, 0);
  EXPECT_EQ(column('L', 1), (S{"1.88", "5", "6"}));
  EXPECT_EQ(seeks.size(), 1u);
}

TEST_F(MedianCompletion, SideWithoutReadingsIsNeverExtended) {
  section({{"Centr", "0", "100", "100.4"}, {"Right", "6", "100"}});
  vars.ExtendCountR = 3;
  ASSERT_TRUE(run());
  EXPECT_EQ(ui.messages, (S{"Left Side Not Completed", "Right Side Not Completed"}));
  EXPECT_TRUE(column('L', 1).empty()) << "no left reading is invented from the centre";
  EXPECT_EQ(column('R', 1), (S{"1.88", "5", "6"}));
}

// ---------------------------------------------------------------------------------------------
// The finish, and a failure once the grid is written

TEST_F(MedianGrid, DrainsAndTheAreaCalculationOnlyWithChkGutClear) {
  panels.chkLG = panels.chkRg = 1;
  panels.txtDDrn = {"1", "1"};
  for (int chkGut : {1, 0}) {
    SCOPED_TRACE(chkGut);
    panels.chkGut = chkGut;
    datumCalls = 0;
    ui.clear();
    section(kFill);
    ASSERT_TRUE(run());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.focus.back(), "cmdDraw");
    if (chkGut == 1) {
      EXPECT_EQ(column('L', 1), (S{"1.88", "2", "5", "6", "7", "12"}));
      EXPECT_EQ(datumCalls, 0);
      EXPECT_EQ(grid.textMatrix(1, 6), "--") << "the grid write's own texts";
    } else {
      // Beyond the null point at 7 the drain's corners 7.5, 8 and 8.5 go in; its back slope
      // meets the level ground at once, so the outer top's row is the meeting point.
      EXPECT_EQ(column('L', 1), (S{"1.88", "2.0", "5.0", "6.0", "7.0", "7.5", "8.0", "8.5", "12.0"}));
      EXPECT_EQ(column('L', 3),
                (S{"101.0", "101.0", "101.0", "100.5", "100.0", "99.0", "99.0", "100.0", "-"}));
      EXPECT_EQ(column('R', 1), column('L', 1));
      EXPECT_EQ(datumCalls, 1) << "one area calculation, after the drains";
      EXPECT_EQ(grid.textMatrix(1, 6), "-") << "the area calculation's texts";
      EXPECT_EQ(labels.lblFL, "6.0");
      EXPECT_EQ(labels.lblCL, "1.0") << "the drain is cut in the ground";
      EXPECT_EQ(ui.focus, (S{"txtDtm", "cmdDraw"}));
    }
  }
}

TEST_F(MedianGrid, FailureAfterTheGridWriteLeavesTheCorrectionsPending) {
  seekFails = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages, S{"No current record."});
  EXPECT_TRUE(vars.Corrected);
  EXPECT_EQ(column('L', 1), (S{"1.88", "2", "5", "6", "7", "12"})) << "the grid as far as it was written";
  EXPECT_TRUE(ui.focus.empty());

  // A check that ends before the grid write leaves the corrections as they were.
  ui.clear();
  vars.Corrected = false;
  section(kFill);
  grid.setTextMatrix(1, 3, "0");
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages, S{"Enter F.R.L. First"});
  EXPECT_FALSE(vars.Corrected);
}

// ---------------------------------------------------------------------------------------------
// Drains beyond a side in filling, as the fits beside the Check lay them

class MedianDrains : public ::testing::Test {
 public:
  MedianDrains() {
    panels.chkGut = 0;
    panels.txtDGNp = {"1", "1"};
    panels.txtDDrn = {"1", "1"};
    panels.txtWDrn = {"0.5", "0.5"};
    panels.txtGSlp = panels.txtGOSlp = {"0.5", "0.5"};
    panels.cboCut = "1.0";
  }
  // Side `which` ends in filling with its null point at 20 on level ground at 100, then the
  // readings beyond it (offset, ground); the other side has one reading.
  void sideBeyond(char which, const std::vector<S>& beyond) {
    const std::string word = which == 'L' ? "Left" : "Right";
    std::vector<Reading> rs{{"Centr", "0", "100", "101"}};
    if (which == 'R') rs.push_back({"Left", "2", "100", "100.9"});
    rs.push_back({word, "10", "100", "100.5"});
    rs.push_back({word, "20", "100", "100"});
    for (const S& b : beyond) rs.push_back({word, b[0], b[1], "--"});
    if (which == 'L') rs.push_back({"Right", "2", "100", "100.9"});
    fillGrid(grid, rs);
    for (int r = 1; r < grid.rows(); ++r) {
      for (int c = 1; c < grid.cols(); ++c) grid.setCellBackColor(r, c, forms::kWindowBackground);
      const double h = vb::Val(grid.textMatrix(r, 3)) - vb::Val(grid.textMatrix(r, 2));
      const bool fill = h > 0 && grid.textMatrix(r, 3) != "--";
      grid.setTextMatrix(r, 4, fill ? fitting::testing::lv(h) : "--");
      grid.setTextMatrix(r, 5, "--");
    }
  }
  void lay(char which) {
    const int side = which == 'L' ? 0 : 1;
    fitting::drainRows(grid, panels, side, drainRulesBesideCheck(side, fitting::LevelText::ThreeDecimals));
  }
  // The grid rows of the side from its null point outward.
  std::vector<int> rowsBeyond(char which) const {
    std::vector<int> out;
    for (int r = 1; r < grid.rows(); ++r) {
      if (grid.textMatrix(r, 0)[0] != which) continue;
      if (!out.empty() || grid.textMatrix(r, 1) == "20") out.push_back(r);
    }
    return out;
  }
  S beyond(char which, int c) const {
    S out;
    for (int r : rowsBeyond(which)) out.push_back(grid.textMatrix(r, c));
    return out;
  }

  forms::FlexGrid grid{2, 8, 1, 1};
  fitting::Panels panels;
};

// The drain starts 1 m beyond the null point: corners (21, 100), (21.5, 99), (22, 99) and (22.5,
// 100); its back slope rises 1 in 1 and meets the ground between the outer top and the reading at 23.
TEST_F(MedianDrains, DrainAndBackSlopeOnEitherSide) {
  const std::vector<S> readings = {
      {"20.5", "100.2"}, {"21.25", "100.3"}, {"21.75", "100.4"}, {"22.25", "100.5"}, {"23", "100.2"}};
  for (char which : {'L', 'R'}) {
    SCOPED_TRACE(which);
    sideBeyond(which, readings);
    lay(which);
    EXPECT_EQ(beyond(which, 1),
              (S{"20", "20.5", "21.25", "21.5", "21.75", "22.0", "22.25", "22.5", "22.786", "23"}));
    EXPECT_EQ(beyond(which, 2), (S{"100", "100.2", "100.3", "100.35", "100.4", "100.45", "100.5", "100.4",
                                   "100.286", "100.2"}));
    EXPECT_EQ(beyond(which, 3),
              (S{"100", "--", "99.5", "99.0", "99.0", "99.0", "99.5", "100.0", "100.286", "--"}));
    // Each corner row shows how deep it lies under the ground; on the right the readings under the
    // drain show theirs too.
    const S cutting = which == 'L' ? S{"--", "--", "--", "1.35", "--", "1.45", "--", "0.4", "", "--"}
                                   : S{"--", "--", "0.8", "1.35", "1.4", "1.45", "1.0", "0.4", "", "--"};
    EXPECT_EQ(beyond(which, 5), cutting);
    for (int r : rowsBeyond(which)) {
      const std::string& offset = grid.textMatrix(r, 1);
      const bool inserted = offset == "21.5" || offset == "22.0" || offset == "22.5" || offset == "22.786";
      EXPECT_EQ(grid.cellBackColor(r, 1) == fitting::kCalcColor, inserted) << offset;
    }
  }
}

// The reading at 22.25 carries the other side's word. The left walk stops before it: the drain
// ends at the inner bottom's corner row and the readings from 22.25 out keep "--". The right walk
// looks at no side word: it lays the drain through that reading and on to the meeting point.
TEST_F(MedianDrains, OnlyTheLeftWalkStopsAtAReadingOfTheOtherSide) {
  struct Case {
    char which;
    S offsets, frl;  // from the null point to the last row
  };
  const Case cases[] = {
      {'L',
       {"20", "20.5", "21.25", "21.5", "21.75", "22.25", "23", "2"},
       {"100", "--", "99.5", "99.0", "99.0", "--", "--", "100.9"}},
      {'R',
       {"20", "20.5", "21.25", "21.5", "21.75", "22.0", "22.25", "22.5", "22.786", "23"},
       {"100", "--", "99.5", "99.0", "99.0", "99.0", "99.5", "100.0", "100.286", "--"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    sideBeyond(
        c.which,
        {{"20.5", "100.2"}, {"21.25", "100.3"}, {"21.75", "100.4"}, {"22.25", "100.5"}, {"23", "100.2"}});
    const int other = rowsBeyond(c.which)[4];
    ASSERT_EQ(grid.textMatrix(other, 1), "22.25");
    grid.setTextMatrix(other, 0, c.which == 'L' ? "Right" : "Left");
    lay(c.which);
    S offsets, frl;
    for (int r = rowsBeyond(c.which)[0]; r < grid.rows(); ++r) {
      offsets.push_back(grid.textMatrix(r, 1));
      frl.push_back(grid.textMatrix(r, 3));
    }
    EXPECT_EQ(offsets, c.offsets);
    EXPECT_EQ(frl, c.frl);
  }
}

// The ground falls through the drain: above the inner bottom's level at its corner, below the outer
// bottom's. The meeting row goes in before the outer bottom's row, which loses its level. On the
// right the meeting row is walked once more and takes the drain's level as written there.
TEST_F(MedianDrains, GroundBelowACornerEndsTheDrain) {
  panels.txtDGNp = {"0", "0"};
  for (char which : {'L', 'R'}) {
    SCOPED_TRACE(which);
    sideBeyond(which, {{"20.25", "99.5"}, {"22.25", "97.5"}});
    lay(which);
    EXPECT_EQ(beyond(which, 1), (S{"20", "20.25", "20.5", "20.75", "21.0", "22.25"}));
    EXPECT_EQ(beyond(which, 2), (S{"100", "99.5", "99.25", "99.000", "98.75", "97.5"}));
    EXPECT_EQ(beyond(which, 3), (S{"100", "99.5", "99.0", which == 'L' ? "99.000" : "99.0", "--", "--"}));
    EXPECT_EQ(beyond(which, 5),
              (S{"--", which == 'L' ? "--" : "0.0", "0.25", which == 'L' ? "" : "0.0", "", "--"}));
  }
}

// Offsets are compared at single precision: a reading typed at a corner's offset is that corner,
// and so is a reading where the back slope meets the ground.
TEST_F(MedianDrains, ReadingAtACornerOrAtTheMeetingPointIsThatRow) {
  panels.txtDGNp = {"0.6", "0.6"};  // the inner bottom at 20.6 + 0.5 = 21.1
  sideBeyond('L', {{"20.8", "100.1"}, {"21.1", "100.2"}, {"23", "100.3"}});
  lay('L');
  S offsets = beyond('L', 1);
  EXPECT_EQ(std::count(offsets.begin(), offsets.end(), "21.1"), 1);
  EXPECT_EQ(beyond('L', 3)[2], "99.0") << "the reading stands for the corner";

  // The back slope from the outer top (21.5, 100) at 1 in 1 reaches 101.5 at 23, where the
  // ground lies; beyond, the ground stays below it.
  panels.txtDGNp = {"0", "0"};
  sideBeyond('L', {{"23", "101.5"}, {"24", "101.6"}});
  lay('L');
  offsets = beyond('L', 1);
  EXPECT_EQ(offsets, (S{"20", "20.5", "21.0", "21.5", "23", "24"}));
  EXPECT_EQ(beyond('L', 3), (S{"100", "99.0", "99.0", "100.0", "101.5", "--"}));
}

}  // namespace
}  // namespace fittingvariants
