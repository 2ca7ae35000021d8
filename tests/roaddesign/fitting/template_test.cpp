// The template of a check: camber and shoulder heights, edge levels, the gutter and the start
// state of each side.
#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

class Template : public FitFixture {
 protected:
  Template() {
    // Centre on the ground; the sides fall gently.
    section({{"Centr", "0", "100", "100"},
             {"Left", "1", "99.95"},
             {"Left", "8", "99"},
             {"Right", "1", "99.95"},
             {"Right", "8", "99"}});
  }
};

TEST_F(Template, PercentModeWritesRoundedHeights) {
  panels.txtCrgCam[0] = "2.5";
  panels.txtSldCam[0] = "3";
  panels.txtExCamWt = {"2.2", "1.1"};
  ASSERT_TRUE(check());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(panels.txtCamHt[i], "0.047");
    EXPECT_EQ(panels.txtCamber[i], "0.103") << "built on the rounded camber height";
    EXPECT_FLOAT_EQ(fit.side(i).C, 0.046875f);
    EXPECT_EQ(panels.txtExCamWt[i], "0") << "no existing carriageway";
    EXPECT_EQ(lv(fit.side(i).Zc), "99.953");
    EXPECT_EQ(lv(fit.side(i).Zf), "99.897");
  }
}

TEST_F(Template, HeightModeWritesSlopes) {
  panels.chkPer = 0;
  panels.txtCamHt = {"0.09", "0.09"};
  panels.txtCamber = {"0.15", "0.15"};
  ASSERT_TRUE(check());
  EXPECT_EQ(panels.txtCrgCam[0], "4.8");
  EXPECT_EQ(panels.txtSldCam[0], "3.2");
  EXPECT_EQ(panels.txtCrgCam[1], "4.8");
  EXPECT_EQ(panels.txtSldCam[1], "3.2");
  EXPECT_EQ(lv(fit.side(0).Zf), "99.85");
}

TEST_F(Template, HeightModeWithoutShoulderHeightKeepsTheShoulderPercent) {
  panels.chkPer = 0;
  panels.txtCamber = {"0", "0"};
  panels.txtSldCam = {"7.5", "7.5"};
  ASSERT_TRUE(check());
  EXPECT_EQ(panels.txtSldCam[0], "7.5");
  EXPECT_EQ(panels.txtSldCam[1], "7.5");
}

TEST_F(Template, SuperElevationRaisesOneSideByTheUnroundedValues) {
  panels.txtCrgCam[0] = "2.5";
  panels.txtSldCam[0] = "3";
  panels.superElevation = SuperElevation::LeftUp;
  ASSERT_TRUE(check());
  EXPECT_FLOAT_EQ(fit.side(0).Zc, 100.046875f);
  EXPECT_FLOAT_EQ(fit.side(0).Zf, 100.0f + fit.side(0).S);
  EXPECT_EQ(lv(fit.side(1).Zc), "99.953");

  panels.superElevation = SuperElevation::RightUp;
  ASSERT_TRUE(check());
  EXPECT_EQ(lv(fit.side(0).Zf), "99.897");
  EXPECT_FLOAT_EQ(fit.side(1).Zc, 100.046875f);
}

TEST_F(Template, ExistingCarriagewayHeightHoldsTheWholeFall) {
  section({{"Centr", "0", "100.0", "100.0"},
           {"Left", "2.0", "99.5", "--"},
           {"Left", "8", "98"},
           {"Right", "2", "99.5", "99.5"},
           {"Right", "8", "98"}});
  panels.chkExCamWt = 1;
  panels.txtExCamWt[0] = "2";
  panels.txtCamWt[0] = "3";
  panels.txtCrgCam[0] = "2.5";
  ASSERT_TRUE(check());
  EXPECT_EQ(panels.txtCamHt[0], "0.525");
  // S = (3.75 - 3) x 5 / 100 + 0.525
  EXPECT_EQ(panels.txtCamber[0], "0.563");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fit.side(i).refRow, i == 0 ? 2 : 4);
    EXPECT_FLOAT_EQ(fit.side(i).refLevel, 99.5f);
    // The new carriageway edge lies C below the existing edge, whatever F.R.L. the grid holds
    // at the existing edge ("--" on the left, the ground on the right).
    EXPECT_EQ(lv(fit.side(i).Zc), "99.475");
    EXPECT_EQ(lv(fit.side(i).Zf), "99.437");
  }
}

TEST_F(Template, ExistingWidthMatchesAtSinglePrecision) {
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.80", "99.9"},
           {"Left", "6", "99"},
           {"Right", "1.80000001", "99.9"},
           {"Right", "1.8", "99.9"},
           {"Right", "6", "99"}});
  panels.chkExCamWt = 1;
  ASSERT_TRUE(check());
  EXPECT_EQ(fit.side(0).refRow, 2);
  // 1.80000001 is the same single as 1.8, so the right scan takes it first.
  EXPECT_EQ(fit.side(1).refRow, 4);
}

TEST_F(Template, GutterCorners) {
  panels.chkPer = 0;
  panels.txtCamHt = {"0.047", "0.047"};
  panels.txtCamber = {"0.103", "0.103"};
  panels.txtDDrn = {"0.3", "0.3"};
  ASSERT_TRUE(check());
  const SideTemplate& s = fit.side(0);
  EXPECT_TRUE(s.hasGutter);
  EXPECT_EQ(lv(s.Zf), "99.897");
  EXPECT_EQ(lv(s.Xi) + " " + lv(s.Zi), "3.9 99.597");
  EXPECT_EQ(lv(s.Xo) + " " + lv(s.Zo), "4.4 99.597");
  EXPECT_EQ(lv(s.Xt) + " " + lv(s.Zt), "4.55 99.897");
}

TEST_F(Template, NoGutterPutsEveryCornerAtTheFormationEdge) {
  panels.chkMirror = 0;
  panels.txtDDrn = {"", "0.4"};
  panels.chkRg = 0;
  ASSERT_TRUE(check());
  for (int i = 0; i < 2; ++i) {
    const SideTemplate& s = fit.side(i);
    EXPECT_FALSE(s.hasGutter) << i;
    for (float x : {s.Xi, s.Xo, s.Xt}) EXPECT_EQ(x, s.Wf);
    for (float z : {s.Zi, s.Zo, s.Zt}) EXPECT_EQ(z, s.Zf);
  }
}

// --------------------------------------------------------------------------------------------
// Start state of each side

// The fit changes a side's state only where the template crosses the ground or completes, so
// readings that lie on the start state's side of the template leave it as the start made it.

TEST_F(Template, CentreInFillingStartsBothSidesAtTheFormationEdge) {
  section({{"Centr", "0", "100.0", "100.2"}, {"Left", "1", "99"}, {"Right", "3", "99"}});
  ASSERT_TRUE(check());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fit.side(i).state, 'F');
    EXPECT_EQ(fit.side(i).Xs, fit.side(i).Wf);
    EXPECT_EQ(fit.side(i).Zs, fit.side(i).Zf);
  }
}

TEST_F(Template, CentreInCuttingStartsBothSidesAtTheGutterTop) {
  section({{"Centr", "0", "100.3", "100"}, {"Left", "0.5", "100.3"}, {"Right", "0.5", "100.3"}});
  ASSERT_TRUE(check());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fit.side(i).state, 'C');
    EXPECT_EQ(fit.side(i).Xs, fit.side(i).Xt);
    EXPECT_EQ(fit.side(i).Zs, fit.side(i).Zt);
  }
}

struct StartCase {
  const char* name;
  const char* camWt;
  const char* firstLeftGround;  // at 1 m
  char state;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartOnTheGround : public FitFixture, public ::testing::WithParamInterface<StartCase> {};

// Centre F.R.L. on the ground: the design's fall per metre against the ground's fall to the
// first reading of the side decides. With the carriageway 1.875 and camber height 0.09 the
// design falls 0.048 per metre; without a carriageway the shoulder height over the formation
// width (0.188 / 3.75) is taken.
TEST_P(StartOnTheGround, DesignFallAgainstGroundFall) {
  const StartCase& c = GetParam();
  section({{"Centr", "0", "100", "100"}, {"Left", "1", c.firstLeftGround}});
  panels.txtCamWt = {c.camWt, c.camWt};
  if (std::string(c.camWt) != "0") {
    panels.chkPer = 0;
    panels.txtCamHt = {"0.09", "0.09"};
    panels.txtCamber = {"0.09", "0.09"};
  }
  ASSERT_TRUE(check());
  EXPECT_EQ(table().rowCount(), 3) << "no meeting point: the state matched the ground";
  const SideTemplate& s = fit.side(0);
  EXPECT_EQ(s.state, c.state);
  EXPECT_EQ(s.Xs, c.state == 'C' ? s.Xt : s.Wf);
  // A side without readings has no ground fall: it starts in cutting when its design falls.
  EXPECT_EQ(fit.side(1).state, 'C');
  EXPECT_EQ(fit.side(1).Xs, fit.side(1).Xt);
}

const StartCase kStart[] = {
    {"GroundFallsFaster", "1.875", "99.95", 'F'},
    {"GroundFallsSlower", "1.875", "99.96", 'C'},
    {"NoCarriagewayGroundFallsFaster", "0", "99.94", 'F'},
    {"NoCarriagewayGroundFallsSlower", "0", "99.96", 'C'},
};
INSTANTIATE_TEST_SUITE_P(Template, StartOnTheGround, ::testing::ValuesIn(kStart),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Template, LeftExistingCarriagewayKeepsTheGround) {
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.0", "99.9", "50"},
           {"Left", "2.0", "99.8", "--"},
           {"Left", "3.0", "99.7"},
           {"Right", "2", "99.8"},
           {"Right", "6", "99"}});
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"2", "2"};
  panels.txtCamWt = {"3", "3"};
  ASSERT_TRUE(check());
  EXPECT_DOUBLE_EQ(table()[2].frl, 99.9);
  EXPECT_DOUBLE_EQ(table()[3].frl, 99.8);
  const int r3 = rowAt('L', 3.0);
  EXPECT_NE(table()[r3].frl, table()[r3].grl) << "the reading at 3.0 is left to the fit";
  EXPECT_DOUBLE_EQ(table()[rowAt('R', 2)].frl, 99.8);
}

TEST_F(Template, ExistingCarriagewayStartsInCuttingWhenTheGroundRisesAboveTheDesign) {
  const std::pair<const char*, char> cases[] = {{"99.9", 'C'}, {"99.0", 'F'}};
  for (const auto& [ground, state] : cases) {
    section({{"Centr", "0", "100", "100"},
             {"Left", "2", "99.8"},
             {"Left", "2.5", ground},
             {"Right", "2", "99.8"},
             {"Right", "2.5", ground}});
    panels.chkExCamWt = 1;
    panels.txtExCamWt = {"2", "2"};
    panels.txtCamWt = {"3", "3"};
    panels.chkLG = panels.chkRg = 0;
    ASSERT_TRUE(check());
    for (int i = 0; i < 2; ++i) {
      // No meeting point between the existing edge and the next reading: the start state
      // already matched the ground there.
      EXPECT_EQ(offsets(i == 0 ? 'L' : 'R').at(1), 2.5f) << ground;
      EXPECT_EQ(fit.side(i).state, state) << ground;
    }
  }
}

}  // namespace
}  // namespace fitting::testing
