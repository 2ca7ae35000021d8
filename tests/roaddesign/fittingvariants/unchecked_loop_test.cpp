// The unchecked fit's point loop on small hand-worked sections: the carriageway and shoulder with
// their break points, the crossings with the ground, the gutter, the side slopes and the given
// meeting points. The fixture's template is flat (design 101 from the centre to the formation
// edge at 5 unless a case says otherwise), fill 2 : 1 and cut 1 : 1.
#include <string>
#include <vector>

#include "unchecked_fixture.h"

namespace fittingvariants::testing {
namespace {

using UncheckedPointLoop = UncheckedFitTest;
using UncheckedGutter = UncheckedFitTest;
using UncheckedSideSlope = UncheckedFitTest;

using Points = std::vector<std::string>;

TEST_F(UncheckedPointLoop, CarriagewayEdgeAndShoulderEndGoInInOrderWithTheGroundBetween) {
  section({{"Centr", "0", "100", "101"}, {"Left", "10", "98"}, {"Right", "2", "100"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('L'), (Points{"3.5:101.0*", "5.0:101.0*", "10.0:98.5"}));
  EXPECT_EQ(lv(point('L', 3.5).grl), "99.3");
  EXPECT_EQ(lv(point('L', 5).grl), "99.0");
  EXPECT_FALSE(side(0).Done) << "the fill slope has not reached the ground";
}

TEST_F(UncheckedPointLoop, FirstRightPointRunsFromTheCentre) {
  // The ground rises above the design before the first right reading: the crossing lies on the
  // line from the centre (0, 100), not from the outermost left reading.
  section({{"Centr", "0", "100", "101"}, {"Left", "10", "98"}, {"Right", "2", "101.5"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('R').front(), "1.333:101.0*");
  EXPECT_EQ(side(1).FC, 'C');
  EXPECT_EQ(side(1).SlpOft, 5.0f);
}

// Two readings at one offset: the segment between them has no width, so the crossing goes in at
// its start with the start's ground level, and that reading is the meeting point.
TEST_F(UncheckedPointLoop, ASegmentOfNoWidthCrossesAtItsStart) {
  section(
      {{"Centr", "0", "100", "101"}, {"Left", "2", "100"}, {"Left", "2", "101.5"}, {"Right", "2", "100"}});
  EXPECT_TRUE(stages());
  const Segment& s = fit.segment();
  EXPECT_EQ(s.SgLen, 0.0f);
  EXPECT_EQ(s.GrSlp, 0.0f);
  EXPECT_EQ(s.DsSlp, 0.0f);
  EXPECT_EQ(s.XDst, 0.0f);
  EXPECT_EQ(s.XOft, 2.0f);
  EXPECT_EQ(s.XLvl, 100.0f);
  EXPECT_EQ(points('L'), (Points{"2.0:100.0", "2.0:101.0"}));
  EXPECT_EQ(side(0).FC, 'C');
}

// The camber and the shoulder add their drops on the raised side and take them off a falling
// one: camber 0.07 over 3.5, shoulder 0.03 more over 1.5 (0.02 per metre each).
TEST_F(UncheckedPointLoop, SuperElevationSetsTheSignOfEachSidesDrops) {
  panels.txtCamHt = {"0.07", "0.07"};
  panels.txtCamber = {"0.1", "0.1"};
  section({{"Centr", "0", "100", "101"},
           {"Left", "2", "100"},
           {"Left", "4.5", "99"},
           {"Right", "2", "100"},
           {"Right", "4.5", "99"}});
  const Points up = {"2.0:101.04", "3.5:101.07*", "4.5:101.09"};
  const Points down = {"2.0:100.96", "3.5:100.93*", "4.5:100.91"};
  struct Case {
    fitting::SuperElevation se;
    Points left, right;
  };
  const Case cases[] = {{fitting::SuperElevation::None, down, down},
                        {fitting::SuperElevation::LeftUp, up, down},
                        {fitting::SuperElevation::RightUp, down, up}};
  for (const Case& c : cases) {
    panels.superElevation = c.se;
    EXPECT_TRUE(stages());
    EXPECT_EQ(points('L'), c.left);
    EXPECT_EQ(points('R'), c.right);
  }
}

// A reading on the carriageway side of the centre line (a negative offset) divides by the
// carriageway width: on the left a width of 0 fails, on the right it gives a level camber.
TEST_F(UncheckedPointLoop, ACarriagewayOfNoWidthHasNoCamberOnTheRightOnly) {
  panels.txtCamHt = {"0.07", "0.07"};
  section({{"Centr", "0", "100", "101"}, {"Right", "-1", "100"}});
  panels.txtCamWt = {"3.5", "0"};
  EXPECT_TRUE(run());
  EXPECT_EQ(fit.table()[2].frl, 101.0);

  section({{"Centr", "0", "100", "101"}, {"Left", "-1", "100"}});
  panels.txtCamWt = {"0", "3.5"};
  ui.clear();
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Division by zero"});
}

// A reading at a template corner takes the corner's level and is tested against the ground, so a
// crossing before it is found within its own segment.
TEST_F(UncheckedPointLoop, AReadingAtABreakPointIsTestedForACrossing) {
  struct Case {
    const char* what;
    std::vector<Reading> readings;
    int gutter;
    Points left;
  };
  const Case cases[] = {
      {"carriageway edge, ground rising above the design",
       {{"Centr", "0", "100", "101"},
        {"Left", "2", "100.5"},
        {"Left", "3.5", "101.5"},
        {"Left", "6", "101.5"}},
       0,
       {"2.0:101.0", "2.75:101.0*", "3.5:101.0", "5.0:101.0*", "5.5:101.5*", "6.0:0"}},
      {"gutter's outer bottom, ground above it",
       {{"Centr", "0", "100", "99"}, {"Left", "5", "100"}, {"Left", "6.1", "101"}, {"Left", "12", "110"}},
       1,
       {"3.5:99.0*", "5.0:99.0", "5.5:98.5*", "6.1:98.5", "6.85:99.0*", "12.0:104.15"}},
      {"gutter's outer bottom, ground below it",
       {{"Centr", "0", "100", "99"}, {"Left", "5", "100"}, {"Left", "6.1", "98"}, {"Left", "12", "110"}},
       1,
       {"3.5:99.0*", "5.0:99.0", "5.5:98.5*", "5.825:98.5*", "6.1:0", "12.0:0"}},
  };
  for (const Case& c : cases) {
    section(c.readings);
    panels.chkLG = c.gutter;
    EXPECT_TRUE(stages()) << c.what;
    EXPECT_EQ(points('L'), c.left) << c.what;
  }
}

// A right existing carriageway keeps the ground as its design up to its width, the reading at the
// width included; the first reading beyond starts its segment there. With no reading beyond, the
// right side has nothing more to fit.
TEST_F(UncheckedPointLoop, TheRightExistingCarriagewayKeepsTheGround) {
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"3", "3"};
  const std::vector<Reading> within = {{"Centr", "0", "100", "100"},
                                       {"Left", "3", "99.95"},
                                       {"Left", "8", "99"},
                                       {"Right", "1", "99.99"},
                                       {"Right", "3", "99.95"}};
  section(within);
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('R'), (Points{"1.0:99.99", "3.0:99.95"}));
  EXPECT_EQ(fit.table().lastRow(), pointAt('R', 3)) << "no point after the last reading";

  std::vector<Reading> beyond = within;
  beyond.push_back({"Right", "4.5", "99.9"});
  section(beyond);
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('R'), (Points{"1.0:99.99", "3.0:99.95", "3.5:100.0*", "4.5:100.0"}));
  EXPECT_EQ(lv(point('R', 3.5).grl), "99.933") << "on the ground line from the reading at 3";
}

// An inserted point moves every later point on with all its cells: a reading without a ground
// level keeps none.
TEST_F(UncheckedPointLoop, InsertingMovesEveryCellOfTheLaterPoints) {
  section({{"Centr", "0", "100", "101"}, {"Left", "4", "100"}, {"Left", "6", "--"}, {"Left", "9", "100"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(point('L', 6).grl, 0.0);
  EXPECT_EQ(point('L', 9).grl, 100.0);
}

// The point table has no fixed room: a carriageway crossing the ground at every reading inserts
// far more points than a table of 29 spare places would hold.
TEST_F(UncheckedPointLoop, ManyCrossingsAllGoIn) {
  panels.txtCamWt = {"40", "40"};
  panels.txtLW = panels.txtRW = "41";
  std::vector<Reading> readings = {{"Centr", "0", "100", "101"}};
  for (int k = 1; k <= 35; ++k)
    readings.push_back({"Left", std::to_string(k), k % 2 == 0 ? "101.1" : "100.9"});
  readings.push_back({"Right", "2", "100"});
  section(readings);
  vars.IncompleteMsg = false;  // the right side stays open
  EXPECT_TRUE(run());
  EXPECT_TRUE(ui.messages.empty());
  int crossings = 0;
  for (int r = 1; r < fit.table().rowCount(); ++r) crossings += fit.table()[r].meeting ? 1 : 0;
  EXPECT_EQ(crossings, 34);
}

// ---------------------------------------------------------------------------------------------
// Gutter

// A cut section with the left gutter (corners 5.5, 6.1 and 6.85; bottom at 98.5): between the
// reading at the formation edge and one far beyond, the three corners go in one pass each with
// the ground interpolated, then the cut slope takes the reading, which stays in the ground.
TEST_F(UncheckedGutter, CornersGoInOnePassEachThenTheSlopeTakesTheReading) {
  panels.chkLG = 1;
  section({{"Centr", "0", "100", "99"}, {"Left", "5", "100"}, {"Left", "12", "110"}, {"Right", "3", "100"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('L'),
            (Points{"3.5:99.0*", "5.0:99.0", "5.5:98.5*", "6.1:98.5*", "6.85:99.0*", "12.0:104.15"}));
  EXPECT_EQ(lv(point('L', 5.5).grl), "100.714");
  EXPECT_EQ(lv(point('L', 6.85).grl), "102.643");
  EXPECT_FALSE(side(0).Done) << "a cut that never leaves the ground stays open";
  EXPECT_EQ(side(0).FC, 'C');
}

TEST_F(UncheckedGutter, GroundBelowTheBottomEndsTheSide) {
  panels.chkLG = 1;
  section({{"Centr", "0", "100", "99"},
           {"Left", "5", "100"},
           {"Left", "5.8", "98"},
           {"Left", "12", "110"},
           {"Right", "3", "100"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('L'), (Points{"3.5:99.0*", "5.0:99.0", "5.5:98.5*", "5.6:98.5*", "5.8:0", "12.0:0"}));
  EXPECT_TRUE(side(0).Done);
}

TEST_F(UncheckedGutter, ASideInFillingHasNoGutter) {
  panels.chkLG = 1;
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('L'), (Points{"2.0:101.0", "3.5:101.0*", "5.0:101.0*", "10.0:98.5"}));
}

// ---------------------------------------------------------------------------------------------
// Side slopes

TEST_F(UncheckedSideSlope, FillMeetsTheGroundAndTheSideEnds) {
  section({{"Centr", "0", "100", "101"},
           {"Left", "10", "98"},
           {"Left", "14", "98"},
           {"Left", "20", "97"},
           {"Right", "2", "100"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('L'), (Points{"3.5:101.0*", "5.0:101.0*", "10.0:98.5", "11.0:98.0*", "14.0:0", "20.0:0"}));
  EXPECT_TRUE(side(0).Done);
  EXPECT_EQ(side(0).FC, 'C');
}

// Ground exactly on the fill slope at a reading: the slope meets the ground there, and that
// reading is the meeting point; no second row goes in at its offset.
TEST_F(UncheckedSideSlope, AReadingOnTheSlopeIsItsMeetingPoint) {
  section({{"Centr", "0", "100", "101"}, {"Left", "9", "99"}, {"Left", "11", "99.5"}, {"Right", "2", "100"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('L'), (Points{"3.5:101.0*", "5.0:101.0*", "9.0:99.0", "11.0:0"}));
  EXPECT_TRUE(side(0).Done);
}

// Work Complete: the line from the slope start through the given point, run on to the first
// reading at or beyond it; nothing is inserted and the marker stays.
TEST_F(UncheckedSideSlope, AGivenMeetingPointInsertsNothing) {
  panels.chkWC = 1;
  panels.txtLOft = panels.txtROft = "8";
  panels.txtLrl = panels.txtRrl = "99";
  section({{"Centr", "0", "100", "101"},
           {"Left", "10", "98"},
           {"Left", "14", "98"},
           {"Right", "7", "98"},
           {"Right", "10", "98"}});
  EXPECT_TRUE(stages());
  EXPECT_EQ(points('L'), (Points{"3.5:101.0*", "5.0:101.0*", "10.0:97.667", "14.0:0"}));
  EXPECT_EQ(points('R'), (Points{"3.5:101.0*", "5.0:101.0*", "7.0:99.667", "10.0:97.667"}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(side(i).Done);
    EXPECT_EQ(side(i).FC, 'F');
  }
}

// On the right in filling a given meeting offset at the slope start draws no line: the reading
// keeps its level (on the left, and in cutting, the same offset divides by zero).
TEST_F(UncheckedSideSlope, AGivenMeetingPointAtTheRightSlopeStartKeepsTheLevel) {
  panels.chkWC = 1;
  panels.txtLOft = "8";
  panels.txtLrl = "99";
  panels.txtROft = "5";
  panels.txtRrl = "99";
  section({{"Centr", "0", "100", "101"}, {"Left", "10", "98"}, {"Right", "10", "98"}});
  EXPECT_TRUE(run());
  EXPECT_EQ(point('R', 10).frl, 0.0) << "a reading's F.R.L. as loaded (--)";
  EXPECT_TRUE(side(1).Done);
}

}  // namespace
}  // namespace fittingvariants::testing
