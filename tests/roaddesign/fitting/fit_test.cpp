// The fit of each side: design levels along the template, corner and meeting points, the side
// slopes and the completion of a side.
#include <algorithm>
#include <string>
#include <vector>

#include "shared/numbers/vb.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

int calcRows(const WorkTable& t) {
  int n = 0;
  for (int r = 1; r < t.rowCount(); ++r) n += t[r].calc ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------------------------------------
// The crossing of the ground and the design between two points

struct CrossingCase {
  const char* name;
  float xp, gp, zp, x;
  double g, z;
  const char* offset;
  const char* level;
};
void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

class CrossingOf : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(CrossingOf, LiesWithinTheStep) {
  const CrossingCase& c = GetParam();
  const Crossing m = crossingOf(c.xp, c.gp, c.zp, c.x, c.g, c.z);
  EXPECT_EQ(lv(m.x), c.offset);
  EXPECT_EQ(lv(m.z), c.level);
}

const CrossingCase kCrossings[] = {
    // Cutting slope 1.5 : 1 from (5.0, design 100.0, ground 100.2) to a reading at 6.0.
    {"SideSlopeComesOut", 5.0f, 100.2f, 100.0f, 6.0f, 100.5, 100.0 + 1 / 1.5, "5.545", "100.364"},
    {"ParallelLines", 2.0f, 100.0f, 101.0f, 3.0f, 100.5, 101.5, "2.0", "100.0"},
    {"SameOffset", 2.0f, 100.0f, 101.0f, 2.0f, 99.0, 98.0, "2.0", "100.0"},
    {"BothAboveCrossingAhead", 2.0f, 100.0f, 101.0f, 3.0f, 100.2, 101.1, "3.0", "100.2"},
    {"BothAboveCrossingBehind", 2.0f, 100.0f, 101.0f, 3.0f, 99.5, 101.0, "2.0", "100.0"},
};
INSTANTIATE_TEST_SUITE_P(Fit, CrossingOf, ::testing::ValuesIn(kCrossings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Side slopes

class CuttingSlope : public FitFixture {
 protected:
  CuttingSlope() {
    // A flat template 5 m wide without gutters, 0.3 below the centre's ground.
    panels.chkPer = 0;
    panels.txtCamHt = {"0", "0"};
    panels.txtCamber = {"0", "0"};
    panels.txtLW = panels.txtRW = "5";
    panels.chkLG = panels.chkRg = 0;
    panels.cboCut = "1.5";
  }
  void ground(const char* at6) {
    section({{"Centr", "0", "100.3", "100.0"},
             {"Left", "5.0", "100.2"},
             {"Left", "6.0", at6},
             {"Left", "7.0", "100.5"},
             {"Right", "5", "100.2"}});
  }
};

TEST_F(CuttingSlope, ComesOutAtTheMeetingPoint) {
  ground("100.5");
  ASSERT_TRUE(check());
  EXPECT_EQ(fit.side(0).state, 'F');
  EXPECT_TRUE(fit.side(0).completed);
  const int six = rowAt('L', 6.0);
  ASSERT_GT(six, 1);
  const WorkRow& m = table()[six - 1];
  EXPECT_TRUE(m.calc);
  EXPECT_EQ(m.side, "Left");
  EXPECT_EQ(lv(m.offset), "5.545");
  EXPECT_EQ(lv(m.grl), "100.364");
  EXPECT_EQ(lv(m.frl), "100.364");
  EXPECT_EQ(table()[six].frl, 0);
  EXPECT_EQ(table()[rowAt('L', 7.0)].frl, 0);
  // The carriageway-edge corner lies on the ground line from the centre to the reading at 5:
  // 100.2625 in single precision is 100.26249..., shown 100.262.
  const WorkRow& corner = table()[rowAt('L', 1.875)];
  EXPECT_TRUE(corner.calc);
  EXPECT_EQ(lv(corner.grl), "100.262");
  EXPECT_EQ(lv(corner.frl), "100.0");
}

TEST_F(CuttingSlope, GoesOnWhileTheGroundIsAbove) {
  ground("101.0");
  ASSERT_TRUE(check());
  const int six = rowAt('L', 6.0);
  EXPECT_FALSE(table()[six - 1].calc) << "no meeting point before 6.0";
  EXPECT_EQ(lv(table()[six].frl), "100.667");
  // It comes out between 6 and 7 instead.
  EXPECT_TRUE(table()[six + 1].calc);
  EXPECT_GT(table()[six + 1].offset, 6.0);
  EXPECT_LT(table()[six + 1].offset, 7.0);
}

// A reading exactly on the slope, or within the rounding of the offsets shown, is the meeting
// point: no row is inserted beside it, and it stays a reading (calculated rows are cleared when
// the section is checked again) with its ground level as its design level.
TEST_F(CuttingSlope, AReadingOnTheSlopeIsTheMeetingPoint) {
  panels.cboCut = "1";
  for (const char* at6 : {"101.0", "101.001"}) {
    SCOPED_TRACE(at6);
    section({{"Centr", "0", "100.3", "100.0"},
             {"Left", "5.0", "100.2"},
             {"Left", "6.0", at6},
             {"Left", "7.0", "101.5"},
             {"Right", "5", "100.2"}});
    ASSERT_TRUE(check());
    EXPECT_EQ(offsets('L'), (std::vector<float>{1.875f, 5.0f, 6.0f, 7.0f}));
    const WorkRow& six = table()[rowAt('L', 6.0)];
    EXPECT_FALSE(six.calc);
    EXPECT_EQ(six.frl, six.grl);
    EXPECT_TRUE(fit.side(0).completed);
    EXPECT_EQ(table()[rowAt('L', 7.0)].frl, 0);
  }
}

TEST_F(FitFixture, FillingSlopeMeetsTheGroundBeyondTheFormationCorners) {
  section({{"Centr", "0", "100", "100.2"}, {"Left", "1", "100"}, {"Left", "6", "99"}, {"Right", "2", "100"}});
  ASSERT_TRUE(check());
  // The carriageway-edge corner in one turn, the formation-edge corner in the next, each with
  // the ground on the line to the reading at 6, then the meeting point of the filling slope.
  const std::vector<float> left = offsets('L');
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(left[0], 1.0f);
  EXPECT_EQ(left[1], 1.875f);
  EXPECT_EQ(left[2], 3.75f);
  EXPECT_GT(left[3], 3.75f);
  EXPECT_LT(left[3], 6.0f);
  EXPECT_EQ(left[4], 6.0f);
  const WorkRow& edge = table()[rowAt('L', 1.875)];
  EXPECT_EQ(lv(edge.grl), "99.825");
  EXPECT_EQ(lv(edge.frl), "100.144");
  const WorkRow& formation = table()[rowAt('L', 3.75)];
  EXPECT_EQ(lv(formation.grl), "99.45");
  EXPECT_EQ(lv(formation.frl), "100.05");
  EXPECT_TRUE(fit.side(0).completed);
  EXPECT_EQ(fit.side(0).state, 'C');
  // The gutter of a side that leaves the formation in filling is not part of the template.
  EXPECT_EQ(rowAt('L', fit.side(0).Xi), 0);
}

TEST_F(FitFixture, GroundCrossingTheCarriagewayTurnsTheSideToFilling) {
  section({{"Centr", "0", "100", "100"},
           {"Left", "0.5", "100.1"},
           {"Left", "1.5", "99.0"},
           {"Left", "8", "95"},
           {"Right", "1", "99.9"}});
  ASSERT_TRUE(check());
  const std::vector<float> left = offsets('L');
  ASSERT_GE(left.size(), 4u);
  EXPECT_EQ(left[0], 0.5f);
  const WorkRow& m = table()[rowAt('L', left[1])];
  EXPECT_TRUE(m.calc);
  EXPECT_GT(m.offset, 0.5);
  EXPECT_LT(m.offset, 1.5);
  EXPECT_EQ(m.grl, m.frl);
  const double design = 100 - m.offset * 0.056 / 1.875;
  EXPECT_NEAR(m.frl, design, 1e-4);
  EXPECT_EQ(fit.side(0).state, 'F');
  EXPECT_EQ(fit.side(0).Xs, fit.side(0).Wf);
  EXPECT_FALSE(fit.side(0).completed) << "the filling slope has not reached the ground by 8 m";
}

TEST_F(FitFixture, ReadingAtTheCarriagewayEdgeIsTestedForACrossing) {
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.0", "100.05"},
           {"Left", "1.875", "99.0"},
           {"Left", "3.0", "98.9"},
           {"Right", "1", "99.9"}});
  ASSERT_TRUE(check());
  const std::vector<float> left = offsets('L');
  EXPECT_TRUE(std::is_sorted(left.begin(), left.end()));
  ASSERT_GE(left.size(), 3u);
  EXPECT_GT(left[1], 1.0f);
  EXPECT_LT(left[1], 1.875f) << "the crossing lies between the two readings";
  EXPECT_TRUE(table()[rowAt('L', left[1])].calc);
  EXPECT_EQ(lv(table()[rowAt('L', 1.875)].frl), "99.944");
}

TEST_F(FitFixture, CuttingWithAGutterOfNoDepthStartsTheSlopeAtTheFormationEdge) {
  section({{"Centr", "0", "100.3", "100"},
           {"Left", "2", "100.3"},
           {"Left", "6", "103"},
           {"Right", "2", "100.3"}});
  panels.txtDDrn = {"0", "0"};
  ASSERT_TRUE(check());
  EXPECT_EQ(fit.side(0).Xs, fit.side(0).Wf);
  EXPECT_EQ(offsets('L'), (std::vector<float>{1.875f, 2, 3.75f, 6}));
  EXPECT_EQ(lv(table()[rowAt('L', 6)].frl), "102.1");
}

TEST_F(FitFixture, CuttingThroughTheGutter) {
  // Gutter 0.3 deep, bottom 0.5, slopes 0.5: corners at 3.9, 4.4 and 4.55.
  section({{"Centr", "0", "100.3", "100"},
           {"Left", "2", "100.3"},
           {"Left", "8", "104"},
           {"Right", "2", "100.3"}});
  panels.txtDDrn = {"0.3", "0.3"};
  ASSERT_TRUE(check());
  EXPECT_EQ(offsets('L'), (std::vector<float>{1.875f, 2, 3.75f, 3.9f, 4.4f, 4.55f, 8}));
  const SideTemplate& s = fit.side(0);
  EXPECT_EQ(table()[rowAt('L', 3.9f)].frl, s.Zi);
  EXPECT_EQ(table()[rowAt('L', 4.4f)].frl, s.Zo);
  EXPECT_EQ(table()[rowAt('L', 4.55f)].frl, s.Zt);
  // The cutting slope 1 : 1 rises from the outer top.
  EXPECT_EQ(lv(table()[rowAt('L', 8)].frl), lv(s.Zt + 3.45));
  EXPECT_FALSE(s.completed);
}

// A reading within half a unit of the last offset digit shown (two digits here) of a template
// corner shows the corner's offset: it stands for the corner, with the corner's level, and no
// corner row goes in beside it. The corners as in the gutter above.
struct ReadingAtACornerCase {
  const char* name;
  const char* offset;
  float SideTemplate::*level;
};
void PrintTo(const ReadingAtACornerCase& c, std::ostream* os) { *os << c.name; }

class ReadingAtACorner : public FitFixture, public ::testing::WithParamInterface<ReadingAtACornerCase> {};

TEST_P(ReadingAtACorner, StandsForIt) {
  const ReadingAtACornerCase& c = GetParam();
  const bool onCarriageway = vb::Val(c.offset) < 2;
  std::vector<Reading> rows{{"Centr", "0", "100.3", "100"}};
  if (onCarriageway) rows.push_back({"Left", c.offset, "100.5"});
  rows.push_back({"Left", "2", "100.3"});
  if (!onCarriageway) rows.push_back({"Left", c.offset, "101"});
  rows.push_back({"Left", "8", "104"});
  rows.push_back({"Right", "2", "100.3"});
  section(rows);
  panels.txtDDrn = {"0.3", "0.3"};
  ASSERT_TRUE(check());
  const WorkRow& reading = table()[rowAt('L', vb::Val(c.offset))];
  EXPECT_FALSE(reading.calc);
  EXPECT_EQ(reading.frl, fit.side(0).*c.level);
  std::vector<std::string> shown;
  for (int r = 2; r < table().rowCount(); ++r)
    if (table()[r].side == "Left") shown.push_back(shownOffset(table()[r], 2));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown.size(), 7u) << "three readings and four corners, one of them the reading";
}

const ReadingAtACornerCase kReadingsAtCorners[] = {
    {"CarriagewayEdgeBeyond", "1.876", &SideTemplate::Zc},
    // 1.875 shows "1.88" with two digits, as does a reading typed 1.88.
    {"CarriagewayEdgeAsShown", "1.88", &SideTemplate::Zc},
    {"FormationEdgeBeyond", "3.751", &SideTemplate::Zf},
    {"FormationEdgeBefore", "3.749", &SideTemplate::Zf},
    {"InnerBottom", "3.901", &SideTemplate::Zi},
    {"OuterBottom", "4.401", &SideTemplate::Zo},
    {"OuterTopBeyond", "4.551", &SideTemplate::Zt},
    {"OuterTopBefore", "4.549", &SideTemplate::Zt},
};
INSTANTIATE_TEST_SUITE_P(Fit, ReadingAtACorner, ::testing::ValuesIn(kReadingsAtCorners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FitFixture, GutterComingOutAtItsBottomCompletesTheSide) {
  // The ground drops below the gutter bottom's level just past the inner bottom.
  section({{"Centr", "0", "100.3", "100"},
           {"Left", "2", "100.3"},
           {"Left", "3.9", "100"},
           {"Left", "4.2", "99.0"},
           {"Left", "6", "98"},
           {"Right", "2", "100.3"}});
  panels.txtDDrn = {"0.3", "0.3"};
  ASSERT_TRUE(check());
  const SideTemplate& s = fit.side(0);
  EXPECT_TRUE(s.completed);
  const int r = rowAt('L', 4.2);
  const WorkRow& m = table()[r - 1];
  EXPECT_TRUE(m.calc);
  EXPECT_GT(m.offset, 3.9);
  EXPECT_LT(m.offset, 4.2);
  EXPECT_EQ(lv(m.frl), lv(s.Zi));
  EXPECT_EQ(table()[rowAt('L', 6)].frl, 0);
}

TEST_F(FitFixture, ReadingAtAGutterCornerIsTestedForACrossing) {
  // The ground falls below the gutter's inner bottom (3.9, 99.55) right at that reading: the
  // gutter comes out between the formation edge and it, not beyond it.
  section({{"Centr", "0", "100.3", "100"},
           {"Left", "2", "100.3"},
           {"Left", "3.75", "100"},
           {"Left", "3.9", "99.4"},
           {"Left", "6", "98"},
           {"Right", "2", "100.3"}});
  panels.txtDDrn = {"0.3", "0.3"};
  ASSERT_TRUE(check());
  EXPECT_TRUE(fit.side(0).completed);
  const std::vector<float> left = offsets('L');
  ASSERT_EQ(left.size(), 6u);
  EXPECT_EQ(lv(left[3]), "3.825");
  const WorkRow& m = table()[rowAt('L', left[3])];
  EXPECT_TRUE(m.calc);
  EXPECT_EQ(lv(m.frl), "99.7");
  EXPECT_EQ(left[4], 3.9f);
  EXPECT_EQ(table()[rowAt('L', 3.9f)].frl, 0);
  EXPECT_EQ(table()[rowAt('L', 6)].frl, 0);
}

TEST_F(FitFixture, GivenMeetingPointEndsTheSideWithoutAMeetingRow) {
  section({{"Centr", "0", "100", "100.2"},
           {"Left", "2", "100"},
           {"Left", "6", "100"},
           {"Left", "9", "100"},
           {"Left", "12", "100"},
           {"Right", "2", "100"}});
  panels.chkWC = 1;
  panels.txtLOft = panels.txtROft = "8";
  panels.txtLrl = panels.txtRrl = "99";
  ASSERT_TRUE(check());
  EXPECT_EQ(offsets('L'), (std::vector<float>{1.875f, 2, 3.75f, 6, 9, 12}));
  // On the line from the formation edge (3.75, 100.05) to (8, 99), also beyond 8.
  EXPECT_EQ(lv(table()[rowAt('L', 9)].frl), "98.753");
  EXPECT_EQ(table()[rowAt('L', 12)].frl, 0);
  EXPECT_TRUE(fit.side(0).completed);
}

TEST_F(FitFixture, GivenMeetingPointAtOrInsideTheFormationEdgeIsRefused) {
  for (const char* at : {"3.75", "2"}) {
    ui.clear();
    panels.chkWC = 1;
    panels.txtLOft = at;
    panels.txtROft = "8";
    EXPECT_FALSE(check()) << at;
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Left Meeting Point Offset must lie beyond the "
                                                     "Formation Edge and off the Gutter's outer top..."}));
    EXPECT_EQ(ui.focus, (std::vector<std::string>{"txtLOft"}));
  }
  // The gutter's outer top of a side in cutting: 3.75 + 0.5 + 0.5 + 0.5.
  ui.clear();
  panels.txtLOft = "8";
  panels.txtROft = "5.25";
  EXPECT_FALSE(check());
  EXPECT_EQ(ui.focus, (std::vector<std::string>{"txtROft"}));
}

// ---------------------------------------------------------------------------------------------
// Rows and their order

TEST_F(FitFixture, ReadingTypedAtTheCarriagewayWidthLiesAtTheEdge) {
  panels.txtCamWt = {"3.3", "3.3"};
  section({{"Centr", "0", "100", "100.2"},
           {"Left", "3.3", "100"},
           {"Left", "5", "100"},
           {"Right", "3.3", "100"}});
  ASSERT_TRUE(check());
  EXPECT_EQ(offsets('L').front(), 3.3f);
  const WorkRow& r = table()[rowAt('L', 3.3)];
  EXPECT_FALSE(r.calc);
  EXPECT_EQ(static_cast<float>(r.frl), fit.side(0).Zc);
}

TEST_F(FitFixture, FirstRightReadingIsMeasuredFromTheCentre) {
  section({{"Centr", "0", "100", "100.2"}, {"Left", "6", "90"}, {"Right", "6", "100"}});
  ASSERT_TRUE(check());
  EXPECT_EQ(lv(table()[rowAt('R', 1.875)].grl), "100.0");
  EXPECT_EQ(lv(table()[rowAt('L', 1.875)].grl), "96.875");
}

TEST_F(FitFixture, ReadingWithoutGroundLevelKeepsItWhenRowsAreInsertedAboveIt) {
  section({{"Centr", "0", "100", "100.2"},
           {"Left", "1", "100"},
           {"Left", "6", "--"},
           {"Left", "12", "100"},
           {"Right", "2", "100"}});
  ASSERT_TRUE(check());
  const WorkRow& r = table()[rowAt('L', 6)];
  EXPECT_FALSE(r.calc);
  EXPECT_EQ(r.grl, 0);
}

TEST_F(FitFixture, ManyCrossingsAllFit) {
  // The ground zig-zags across a 20 m carriageway: one meeting point between every two readings.
  panels.txtCamWt = {"20", "20"};
  panels.txtLW = panels.txtRW = "21";
  std::vector<Reading> readings = {{"Centr", "0", "100", "100"}};
  for (int k = 1; k <= 40; ++k) {
    const double x = 0.5 * k;
    const double design = 100 - x * 0.6 / 20;
    readings.push_back({"Left", vb::CStr(x), vb::CStr(design + (k % 2 == 1 ? 0.05 : -0.05))});
  }
  readings.push_back({"Right", "2", "99"});
  section(readings);
  ASSERT_TRUE(check());
  EXPECT_GE(calcRows(table()), 39);
  const std::vector<float> left = offsets('L');
  EXPECT_TRUE(std::is_sorted(left.begin(), left.end()));
}

TEST_F(FitFixture, RightExistingCarriagewayWithoutAReadingBeyondLeavesTheSideOpen) {
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.8", "99.9"},
           {"Left", "5", "99"},
           {"Right", "0.9", "99.95"},
           {"Right", "1.8", "99.9"}});
  panels.chkExCamWt = 1;
  ASSERT_TRUE(check());
  EXPECT_EQ(table().rowCount(), 6 + calcRows(table()));
  EXPECT_DOUBLE_EQ(table()[rowAt('R', 0.9)].frl, 99.95);
  EXPECT_DOUBLE_EQ(table()[rowAt('R', 1.8)].frl, 99.9);
  EXPECT_FALSE(fit.side(1).completed);
}

TEST_F(FitFixture, SideLetterAndCorrectedAfterTheFit) {
  vars.Corrected = true;
  ASSERT_TRUE(check());
  EXPECT_EQ(vars.SideLetter, 'R');
  EXPECT_FALSE(vars.Corrected);
  for (int r = 1; r < table().rowCount(); ++r) {
    if (table()[r].calc && table()[r].side == "Right") return;
  }
  ADD_FAILURE() << "the right side's corners carry the right side text";
}

TEST_F(FitFixture, RestartFitsTheGridAgainFromTheSameInputs) {
  ASSERT_TRUE(check());
  const int rows = table().rowCount();
  const double level = table()[rowAt('L', 6)].frl;
  // The completion stage adds a reading and comes back to the restart point.
  ASSERT_TRUE(fit.fitPass());
  EXPECT_EQ(table().rowCount(), rows);
  EXPECT_EQ(table()[rowAt('L', 6)].frl, level);
}

}  // namespace
}  // namespace fitting::testing
