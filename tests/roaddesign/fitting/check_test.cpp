// The stages of the check after the fit: the write pass, the area labels, the datum, the
// completion of open sides, the gutter rows and the whole check.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/support/fit_sections.h"
#include "platform/forms/error.h"
#include "roaddesign/fitting/check.h"
#include "roaddesign/fitting/fitstages.h"
#include "shared/numbers/vb.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

using S = std::vector<std::string>;

// The datum rule of the main window, for these tests: the whole part of the lowest real level
// (0 and "--" are none), one less when the levels span less than 5 m; nothing without a level.
void testDatum(const forms::FlexGrid& g, std::string& box) {
  bool any = false;
  float low = 0, high = 0;
  for (int r = 1; r < g.rows(); ++r) {
    for (int c : {2, 3}) {
      const std::string& t = g.textMatrix(r, c);
      const float v = static_cast<float>(vb::Val(t));
      if (v == 0 || t == "--") continue;
      if (!any || v < low) low = v;
      if (!any || v > high) high = v;
      any = true;
    }
  }
  if (!any) return;
  const double datum = std::floor(low) - (high - low < 5 ? 1 : 0);
  box = vb::CStr(datum);
}

class CheckFixture : public FitFixture {
 protected:
  CheckFixture()
      : check(grid, panels, vars, ui, labels, [this](const forms::FlexGrid& g, std::string& box) {
          ++datumCalls;
          testDatum(g, box);
        }) {}

  S column(int c) const {
    S out;
    for (int r = 1; r < grid.rows(); ++r) out.push_back(grid.textMatrix(r, c));
    return out;
  }
  // Fills the check's work table as the fit would leave it.
  void workTable(const std::vector<WorkRow>& rows) {
    WorkTable& t = check.fit().table();
    t.reset(static_cast<int>(rows.size()));
    for (const WorkRow& w : rows) t.append() = w;
  }
  // The fit and the stages up to the completion, as one pass of the check runs them.
  bool fitAndWrite() {
    if (!(check.fit().inputStage() && check.fit().fitPass())) return false;
    check.writePass();
    check.areas();
    check.datum();
    return true;
  }

  AreaLabels labels;
  int datumCalls = 0;
  Check check;
};

// ---------------------------------------------------------------------------------------------
// Write pass

class WritePass : public CheckFixture {
 protected:
  // Without an existing carriageway, as the fit leaves the boxes.
  WritePass() { panels.txtExCamWt = {"0", "0"}; }
};

TEST_F(WritePass, RoundsLevelsWorksOutDepthsStripsAndLevelRange) {
  panels.cboRound = "0.005";
  vars.OftDigits = 2;
  grid.setCellBackColor(2, 3, kCalcColor);  // a surveyed row coloured before
  workTable({{"Centr", 0, 100.35, 101.20},
             {"Left", 2, 98.7, 0},
             {"Left", 5.5, 100.2372, 100.2419, 0, 0, true},
             {"Right", 2.125, 102.40, 101.10},
             {"Right", 4, 101.0, 101.0}});
  check.writePass();
  EXPECT_EQ(grid.rows(), 6);
  EXPECT_EQ(column(0), (S{"Centr", "Left", "Left", "Right", "Right"}));
  EXPECT_EQ(column(1), (S{"0", "2", "5.5", "2.12", "4"}));
  EXPECT_EQ(column(2), (S{"100.35", "98.7", "100.235", "102.4", "101.0"}));
  EXPECT_EQ(column(3), (S{"101.2", "--", "100.24", "101.1", "101.0"}));
  EXPECT_EQ(column(4), (S{"0.85", "--", "0.005", "--", "--"})) << "heights from the rounded levels";
  EXPECT_EQ(column(5), (S{"--", "--", "--", "1.3", "--"}));
  // L2 without formation closes the centre's filling with a triangle; the first right reading
  // is measured from the centre; R4 on the formation closes the cutting.
  EXPECT_EQ(column(6), (S{"", "0.85", "0.009", "1.381", "1.219"}));
  EXPECT_NEAR(vars.AreaFL, 0.85 + 3.5 * 0.005 / 2, 1e-5);
  EXPECT_NEAR(vars.AreaCR, 1.38125 + 1.21875, 1e-5);
  EXPECT_EQ(vars.AreaFR, 0);
  EXPECT_EQ(vars.AreaCL, 0);
  EXPECT_EQ(vars.LowLvl, 100) << "the left reading without formation does not count";
  EXPECT_EQ(vars.HighLvl, 102);
  EXPECT_NEAR(check.fit().table()[3].fill, 0.005, 1e-5);
  EXPECT_NEAR(check.fit().table()[4].cut, 1.3, 1e-5);
  for (int c = 1; c <= 6; ++c) {
    EXPECT_EQ(grid.cellBackColor(3, c), kCalcColor);
    EXPECT_EQ(grid.cellBackColor(2, c), forms::kWindowBackground);
  }
}

TEST_F(WritePass, ReadingsOnTheExistingCarriagewayTakeNoStrip) {
  panels.txtExCamWt = {"1.8", "1.8"};
  workTable({{"Centr", 0, 100, 100.5},
             {"Left", 0.9, 100, 100.4},
             {"Left", 1.5, 100, 100.3},
             {"Left", 1.8, 100, 100.2},
             {"Right", 1.8, 100, 100.2}});
  for (int r = 1; r <= 5; ++r) grid.setTextMatrix(r, 6, "old");
  check.writePass();
  // L1.8 is measured from L1.5; the right reading at the width is not below it.
  EXPECT_EQ(column(6), (S{"old", "old", "old", "0.075", "0.63"}));
  EXPECT_FLOAT_EQ(vars.AreaFL, 0.075f);
}

TEST_F(WritePass, TinyStripShowsDashesButCounts) {
  workTable({{"Centr", 0, 100, 100.01}, {"Left", 0.1, 100, 100}});
  check.writePass();
  EXPECT_EQ(grid.textMatrix(2, 6), "--");
  EXPECT_NEAR(vars.AreaFL, 0.0005, 1e-6);
}

TEST_F(WritePass, AlignsOffsetsBySide) {
  panels.chkAlignment = 1;
  workTable({{"Centr", 0, 100, 100.5}, {"Left", 2, 100, 100.4}, {"Right", 2, 100, 100.4}});
  check.writePass();
  EXPECT_EQ(grid.cellAlignment(1, 1), forms::AlignCenterCenter);
  EXPECT_EQ(grid.cellAlignment(2, 1), forms::AlignLeftCenter);
  EXPECT_EQ(grid.cellAlignment(3, 1), forms::AlignRightCenter);
}

TEST_F(WritePass, LevelsToTheStepOffsetsToTheirDigits) {
  panels.cboRound = "0.005";
  vars.OftDigits = 2;
  workTable({{"Centr", 0, 100.123, 100.498}, {"Left", 12.3456, 100, 100.375}, {"Right", 5, 100, 100}});
  EXPECT_TRUE(writeFittedRows(grid, check.fit().table(), panels, vars));
  EXPECT_EQ(column(1), (S{"0", "12.35", "5"}));
  EXPECT_EQ(column(2), (S{"100.125", "100.0", "100.0"}));
  EXPECT_EQ(column(3), (S{"100.5", "100.375", "100.0"}));
  EXPECT_EQ(column(4), (S{"0.375", "0.375", "--"}));
  EXPECT_EQ(column(5), (S{"--", "--", "--"}));
  vars.OftDigits = 3;
  writeFittedRows(grid, check.fit().table(), panels, vars);
  EXPECT_EQ(column(1), (S{"0", "12.346", "5"}));
}

// The level range comes from the unrounded levels of the readings that have a formation level.
TEST_F(WritePass, LevelRangeOfTheReadingsWithAFormation) {
  workTable({{"Centr", 0, 100.9, 100.9},
             {"Left", 2, 101.2, 101.2},
             {"Left", 4, 100.5, 100.5},
             {"Right", 2, 98, 0}});
  EXPECT_TRUE(writeFittedRows(grid, check.fit().table(), panels, vars));
  EXPECT_EQ(vars.LowLvl, 100);
  EXPECT_EQ(vars.HighLvl, 101);
  workTable({{"Centr", 0, 100, 0}, {"Left", 2, 101, 0}});
  EXPECT_FALSE(writeFittedRows(grid, check.fit().table(), panels, vars)) << "nothing counted";
  EXPECT_EQ(vars.LowLvl, 32000);
  EXPECT_EQ(vars.HighLvl, 0);
}

// Each strip runs from the reading before it on its side, the first of each side from the centre.
TEST_F(WritePass, StripsFromTheReadingBeforeOrTheCentre) {
  workTable({{"Centr", 0, 100, 100.5},
             {"Left", 3, 100, 100.3},
             {"Left", 4, 100, 100.4},
             {"Left", 6, 100, 100.6},
             {"Right", 2, 100, 100.5}});
  writeFittedRows(grid, check.fit().table(), panels, vars);
  EXPECT_EQ(column(6), (S{"", "1.2", "0.35", "1.0", "1.0"}));
  EXPECT_NEAR(vars.AreaFL, 2.55, 1e-5);
  EXPECT_NEAR(vars.AreaFR, 1.0, 1e-5);
}

// The readings without a strip keep the area their row showed, unless the caller asks for "--".
TEST_F(WritePass, RowsWithoutAStripKeepTheirAreaOrShowDashes) {
  panels.txtExCamWt = {"1.8", "1.8"};
  const std::vector<WorkRow> rows = {
      {"Centr", 0, 100, 100}, {"Left", 0.9, 99.99, 99.99}, {"Left", 1.8, 99.98, 99.98}};
  for (bool dashes : {false, true}) {
    workTable(rows);
    for (int r = 1; r <= 3; ++r) grid.setTextMatrix(r, 6, "old");
    WriteOptions options;
    options.dashWithoutStrip = dashes;
    writeFittedRows(grid, check.fit().table(), panels, vars, options);
    EXPECT_EQ(column(6), dashes ? (S{"--", "--", "--"}) : (S{"old", "old", "--"})) << dashes;
  }
}

TEST_F(WritePass, StepOfZeroLeavesLevelsUnrounded) {
  panels.cboRound = "0";
  workTable({{"Centr", 0, 100.2372, 100.2419}, {"Left", 2, 100.2372, 100.2419}});
  check.writePass();
  EXPECT_EQ(column(2), (S{"100.237", "100.237"}));
  EXPECT_EQ(column(4), (S{"0.005", "0.005"}));
}

// ---------------------------------------------------------------------------------------------
// Area labels

struct LabelCase {
  const char* name;
  float fl, fr, cl, cr;
  S labels;  // FL FR FT CL CR CT
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class AreaLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AreaLabelTest, NilBelowHalfAThousandth) {
  const LabelCase& c = GetParam();
  forms::FlexGrid grid(2, 8, 1, 1);
  fillGrid(grid, {{"Centr", "0", "100", "101"}});
  Panels panels;
  panels.chkLG = panels.chkRg = 0;
  FormVars vars;
  vars.AreaFL = c.fl;
  vars.AreaFR = c.fr;
  vars.AreaCL = c.cl;
  vars.AreaCR = c.cr;
  RecordedMessages ui;
  AreaLabels labels;
  Check check(grid, panels, vars, ui, labels, nullptr);
  check.areas();
  EXPECT_EQ((S{labels.lblFL, labels.lblFR, labels.lblFT, labels.lblCL, labels.lblCR, labels.lblCT}),
            c.labels);
  EXPECT_EQ((S{labels.lblGL, labels.lblGR, labels.lblGT}), (S{"-- Nil --", "-- Nil --", "-- Nil --"}));
}

const LabelCase kLabels[] = {
    {"BelowHalfAThousandth",
     0.0004f,
     0,
     0,
     0,
     {"-- Nil --", "-- Nil --", "-- Nil --", "-- Nil --", "-- Nil --", "-- Nil --"}},
    {"AboveHalfAThousandth",
     0.0006f,
     0,
     0,
     0,
     {"0.001", "-- Nil --", "0.001", "-- Nil --", "-- Nil --", "-- Nil --"}},
    {"ThreeDecimals",
     12.3456f,
     1.5f,
     0,
     0,
     {"12.346", "1.5", "13.846", "-- Nil --", "-- Nil --", "-- Nil --"}},
    {"CuttingOnOneSide", 0, 0, 2.5f, 0, {"-- Nil --", "-- Nil --", "-- Nil --", "2.5", "-- Nil --", "2.5"}},
};
INSTANTIATE_TEST_SUITE_P(Check, AreaLabelTest, ::testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

class GutterArea : public CheckFixture {
 protected:
  GutterArea() {
    panels.txtLW = "3.75";
    panels.chkLG = 1;
    panels.chkRg = 0;
    panels.txtDDrn = {"0.3", "0.3"};
    panels.txtGSlp = {"0.5", "0.5"};
    panels.txtWDrn = {"0.5", "0.5"};
    panels.txtGOSlp = {"0.5", "0.5"};
    vars.OftDigits = 3;
  }
  // Readings of the left gutter: offset, F.R.L., cutting.
  void gutter(const std::vector<S>& rows) {
    std::vector<Reading> rs{{"Centr", "0", "100", "100.2"}};
    for (const S& r : rows) rs.push_back({"Left", r[0], "100", r[1]});
    rs.push_back({"Right", "2", "100", "100"});
    fillGrid(grid, rs);
    for (size_t i = 0; i < rows.size(); ++i) grid.setTextMatrix(static_cast<int>(i) + 2, 5, rows[i][2]);
  }
};

TEST_F(GutterArea, TrapezoidsFromTheFormationEdgeToTheOuterTop) {
  gutter({{"3.75", "99.897", "0.3"},
          {"3.9", "99.597", "0.5"},
          {"4.4", "99.597", "0.6"},
          {"4.55", "--", "0.25"}});
  check.areas();
  EXPECT_EQ(labels.lblGL, "0.195");
  EXPECT_EQ(labels.lblGR, "-- Nil --");
}

TEST_F(GutterArea, ShallowCuttingCountsAsItIs) {
  // Ground below the formation edge's level at 4.4: its cutting of 0.2 is the depth there.
  gutter({{"3.75", "99.897", "0.3"},
          {"3.9", "99.597", "0.5"},
          {"4.4", "99.597", "0.2"},
          {"4.55", "--", "0.25"}});
  check.areas();
  const double area = 0.15 * 0.3 / 2 + 0.5 * (0.3 + 0.2) / 2 + 0.15 * 0.2 / 2;
  EXPECT_NEAR(vb::Val(labels.lblGL), area, 0.0006);
}

// Read strictly, an Offset cell that is not a number ends the measurement; read as a number it
// counts as 0.
TEST_F(GutterArea, StrictOffsetsRefuseAText) {
  gutter({{"3.75", "99.897", "0.3"}, {"x", "99.597", "0.5"}, {"4.55", "--", "0.25"}});
  EXPECT_THROW(gutterArea(grid, panels, 0, 3, OffsetReading::Strict), vb::TypeMismatch);
  EXPECT_NO_THROW(gutterArea(grid, panels, 0, 3, OffsetReading::Number));
  grid.setTextMatrix(3, 1, "3.9");
  EXPECT_EQ(gutterArea(grid, panels, 0, 3, OffsetReading::Strict), gutterArea(grid, panels, 0, 3));
}

TEST_F(GutterArea, WithoutAReadingAtTheStartTheAreaIsZero) {
  gutter({{"3.9", "99.597", "0.5"}, {"4.4", "99.597", "0.6"}, {"4.55", "--", "0.25"}});
  check.areas();
  EXPECT_EQ(labels.lblGL, "0.00");
  EXPECT_EQ(labels.lblGT, "-- Nil --");
}

TEST_F(GutterArea, BothTickedWithoutReadingsInside) {
  panels.chkRg = 1;
  panels.txtRW = "3.75";
  gutter({{"2", "100", "--"}, {"8", "--", "--"}});
  check.areas();
  EXPECT_EQ((S{labels.lblGL, labels.lblGR, labels.lblGT}), (S{"0.00", "0.00", "-- Nil --"}));
}

// Where the measurement opens and closes. The gutter is 0.3 deep with 0.5 : 1 sides and a 0.5 m
// bottom from the formation edge at 3.75, so it ends at 4.55; readings are offset, F.R.L., cutting.
struct GutterAreaCase {
  const char* name;
  std::vector<S> readings;
  const char* depth;
  const char* label;
};
void PrintTo(const GutterAreaCase& c, std::ostream* os) { *os << c.name; }

class GutterAreaOf : public GutterArea, public ::testing::WithParamInterface<GutterAreaCase> {};

TEST_P(GutterAreaOf, OpensAtTheStartAndClosesAtTheEndOrOnTheGround) {
  const GutterAreaCase& c = GetParam();
  panels.txtDDrn = {c.depth, c.depth};
  gutter(c.readings);
  check.areas();
  EXPECT_EQ(labels.lblGL, c.label);
}

const GutterAreaCase kGutterAreas[] = {
    // 3.9 has no cutting: the gutter closes there with nothing to add; 4.4 still adds its strip
    // (0 + 0.3) / 2 x 0.5, and no closing triangle follows at the end.
    {"InsideReadingOnTheGroundClosesIt",
     {{"3.75", "99.897", "0.3"}, {"3.9", "99.597", "0"}, {"4.4", "99.597", "0.6"}, {"4.55", "--", "0.25"}},
     "0.3",
     "0.075"},
    // Opened and closed at once at the start; 3.95 still adds 0.2 / 2 x 0.2 and 4.45 adds
    // (0.2 + 0.3) / 2 x 0.5, and no closing triangle follows.
    {"StartReadingOnTheGroundOpensAndCloses",
     {{"3.75", "99.897", "0"}, {"3.95", "99.697", "0.5"}, {"4.45", "99.597", "0.6"}, {"4.55", "--", "0.25"}},
     "0.3",
     "0.145"},
    // The reading at the end only closes: its own cutting adds nothing.
    {"EndReadingOnlyCloses",
     {{"3.75", "99.897", "0.3"}, {"4.15", "99.597", "0.5"}, {"4.55", "--", "2.5"}},
     "0.3",
     "0.12"},
    // No depth: the gutter is its bottom alone, 3.75 to 4.25, where it closes; the reading at
    // 4.5 lies beyond it. Strips 0.2 / 2 x 0.25 and the closing triangle 0.2 / 2 x 0.25.
    {"NoDepthEndsOneBottomWidthOut",
     {{"3.75", "100", "0.2"}, {"4.0", "99.8", "0.4"}, {"4.25", "99.8", "0.4"}, {"4.5", "99.8", "0.4"}},
     "0",
     "0.05"},
};
INSTANTIATE_TEST_SUITE_P(Check, GutterAreaOf, ::testing::ValuesIn(kGutterAreas),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GutterArea, AreaShowsTwoDecimalsAtLeast) {
  // A gutter 1 m deep with 1 : 1 sides and a 0.5 m bottom, from 3.75 to 6.25: its readings at the
  // bottom corners and the outer top give the trapezoid, 1.5 m2.
  panels.txtDDrn = {"1", "1"};
  panels.txtGSlp = panels.txtGOSlp = {"1", "1"};
  gutter({{"3.75", "100", "0.2"}, {"4.75", "99", "1.2"}, {"5.25", "99", "1.2"}, {"6.25", "100", "0.2"}});
  check.areas();
  EXPECT_EQ((S{labels.lblGL, labels.lblGR, labels.lblGT}), (S{"1.50", "-- Nil --", "1.50"}));
}

TEST_F(GutterArea, OneSideWithoutGutterShowsNil) {
  panels.chkLG = 0;
  panels.chkRg = 1;
  panels.txtRW = "3.75";
  panels.txtDDrn = {"1", "1"};
  // The right gutter runs from 3.75 to 5.25: two strips of 0.35 x 0.6, the second closing on
  // the ground at 4.95.
  fillGrid(grid, {{"Centr", "0", "100", "100.2"},
                  {"Left", "3.75", "100", "100"},
                  {"Right", "3.75", "100", "100"},
                  {"Right", "4.35", "100", "99.3"},
                  {"Right", "4.95", "100", "99.3"}});
  grid.setTextMatrix(2, 5, "1");
  grid.setTextMatrix(3, 5, "1");
  grid.setTextMatrix(4, 5, "2");
  grid.setTextMatrix(5, 5, "0");
  check.areas();
  EXPECT_EQ((S{labels.lblGL, labels.lblGR, labels.lblGT}), (S{"-- Nil --", "0.42", "0.42"}));
}

// ---------------------------------------------------------------------------------------------
// Datum

struct DatumCase {
  const char* name;
  std::vector<WorkRow> rows;
  const char* datum;
};
void PrintTo(const DatumCase& c, std::ostream* os) { *os << c.name; }

class DatumOf : public CheckFixture, public ::testing::WithParamInterface<DatumCase> {};

TEST_P(DatumOf, ComesFromTheLevelRange) {
  const DatumCase& c = GetParam();
  panels.txtDtm = "kept";
  workTable(c.rows);
  check.writePass();
  check.datum();
  EXPECT_EQ(panels.txtDtm, c.datum);
}

const DatumCase kDatums[] = {
    {"NarrowRangeGoesOneLower", {{"Centr", 0, 100.5, 101}, {"Right", 2, 102.4, 102.9}}, "99"},
    {"RangeOfSevenStays", {{"Centr", 0, 100.2, 100.5}, {"Right", 2, 107.3, 107.1}}, "100"},
    {"RangeOfSixGoesOneLower", {{"Centr", 0, 100.2, 100.5}, {"Right", 2, 106.3, 106.1}}, "99"},
    {"NoCountedLevelLeavesTheBox", {{"Centr", 0, 100, 0}, {"Right", 2, 101, 0}}, "kept"},
    {"HighRoadsAreNotCapped", {{"Centr", 0, 5200.5, 5205}, {"Right", 2, 5204, 5203}}, "5199"},
};
INSTANTIATE_TEST_SUITE_P(Check, DatumOf, ::testing::ValuesIn(kDatums),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Completion of the sides

class Completion : public CheckFixture {
 protected:
  Completion() {
    panels.chkSameGrl = 1;
    // The left ground ends at 2 m, before the filling slope comes down to it.
    section({{"Centr", "0", "100.000", "100.200"},
             {"Left", "2", "100"},
             {"Right", "2", "100"},
             {"Right", "6", "100"},
             {"Right", "12", "100"}});
  }
  int firstRight() const {
    for (int r = 1; r < grid.rows(); ++r)
      if (grid.textMatrix(r, 0) == "Right") return r;
    return 0;
  }
};

TEST_F(Completion, OpenSideIsExtendedAndFittedAgain) {
  check.run();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(check.fit().side(0).completed);
  EXPECT_EQ(vars.ExtendCountL, 1);
  EXPECT_EQ(vars.ExtendCountR, 0);
  const int last = firstRight() - 1;
  EXPECT_EQ(grid.textMatrix(last, 0), "Left");
  EXPECT_EQ(grid.textMatrix(last, 1), "5.75") << "inside the formation: two metres beyond its edge";
  EXPECT_EQ(grid.textMatrix(last, 2), "100.0");
  EXPECT_EQ(grid.cellBackColor(last, 1), forms::kWindowBackground) << "a reading, kept by the next check";
  EXPECT_TRUE(grid.visible());
}

struct ExtensionCase {
  const char* name;
  const char *offset, *grl, *frl;
  const char* newOffset;
};
void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class ExtensionOf : public Completion, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionOf, LiesWhereTheSideSlopeReachesTheSameGround) {
  const ExtensionCase& c = GetParam();
  panels.cboCut = "1.0";
  ASSERT_TRUE(fitAndWrite());
  ASSERT_FALSE(check.fit().side(0).completed);
  const int last = firstRight() - 1;
  grid.setTextMatrix(last, 1, c.offset);
  grid.setTextMatrix(last, 2, c.grl);
  grid.setTextMatrix(last, 3, c.frl);
  ASSERT_TRUE(check.complete());
  EXPECT_EQ(firstRight(), last + 2);
  EXPECT_EQ((S{grid.textMatrix(last + 1, 0), grid.textMatrix(last + 1, 1), grid.textMatrix(last + 1, 2)}),
            (S{"Left", c.newOffset, vb::CStr(vb::Val(c.grl))}));
  EXPECT_TRUE(vars.Corrected);
}

const ExtensionCase kExtensions[] = {
    {"Filling", "12.0", "100.0", "101.3", "15"},        {"HalfRoundsToEvenDown", "12", "100", "102.5", "17"},
    {"HalfRoundsToEvenUp", "12", "100", "103.5", "21"}, {"InsideTheFormation", "2.0", "100", "100.1", "5.75"},
    {"Cutting", "20.0", "102.6", "100.0", "24"},        {"OnTheFormation", "12", "100", "100", "13"},
    {"CuttingRoundsDown", "12", "100", "98.6", "14"},
};
INSTANTIATE_TEST_SUITE_P(Check, ExtensionOf, ::testing::ValuesIn(kExtensions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Completion, RightSideIsAppendedAtTheEnd) {
  section({{"Centr", "0", "100.000", "100.200"},
           {"Left", "2", "100"},
           {"Left", "6", "100"},
           {"Left", "12", "100"},
           {"Right", "2", "100"}});
  check.run();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(vars.ExtendCountR, 1);
  EXPECT_EQ(grid.textMatrix(grid.rows() - 1, 0), "Right");
  EXPECT_EQ(grid.textMatrix(grid.rows() - 1, 1), "5.75");
}

TEST_F(Completion, LeftOnlyGridIsExtendedAtItsEnd) {
  section({{"Centr", "0", "100.000", "100.200"}, {"Left", "2", "100"}});
  ASSERT_TRUE(fitAndWrite());
  ASSERT_TRUE(check.complete());
  EXPECT_EQ(grid.textMatrix(grid.rows() - 1, 0), "Left");
  EXPECT_EQ(grid.textMatrix(grid.rows() - 1, 1), "5.75");
}

TEST_F(Completion, SideWithoutReadingsIsReportedNotInvented) {
  section({{"Centr", "0", "100.000", "100.200"},
           {"Left", "2", "100"},
           {"Left", "6", "100"},
           {"Left", "12", "100"}});
  ASSERT_TRUE(fitAndWrite());
  const int rows = grid.rows();
  EXPECT_FALSE(check.complete());
  EXPECT_EQ(grid.rows(), rows);
  EXPECT_EQ(ui.messages, (S{"Right Side Not Completed"}));
  EXPECT_EQ(vars.ExtendCountR, 0);
}

TEST_F(Completion, UsedUpExtensionsAddNoReading) {
  vars.ExtendCountL = 3;
  ASSERT_TRUE(fitAndWrite());
  grid.setVisible(false);
  const int rows = grid.rows();
  EXPECT_FALSE(check.complete());
  EXPECT_EQ(grid.rows(), rows);
  EXPECT_EQ(ui.messages, (S{"Left Side Not Completed"}));
  EXPECT_TRUE(grid.visible()) << "the grid is shown with the message";
  EXPECT_EQ(vars.ExtendCountL, 3);
}

TEST_F(Completion, MessagesFollowTheSwitches) {
  panels.chkSameGrl = 0;
  check.run();
  EXPECT_EQ(ui.messages, (S{"Left Side Not Completed"}));
  EXPECT_EQ(vars.ExtendCountL, 0);
  ui.clear();
  vars.IncompleteMsg = false;
  check.run();
  EXPECT_TRUE(ui.messages.empty());
}

// ---------------------------------------------------------------------------------------------
// Gutter rows

class GutterRows : public CheckFixture {
 protected:
  GutterRows() {
    panels.chkGut = 0;
    panels.chkLG = 1;
    panels.chkRg = 0;
    panels.txtDGNp = {"0", "0"};
    panels.txtDDrn = {"1", "1"};
    panels.txtWDrn = {"0.5", "0.5"};
    panels.txtGSlp = {"0.5", "0.5"};
    panels.txtGOSlp = {"0.5", "0.5"};
    panels.cboCut = "1";
  }
  // A left side in filling whose slope meets the ground at `nullPoint`; then the readings beyond
  // (offset, ground) and one right reading.
  void side(const char* nullPoint, const std::vector<S>& beyond) {
    std::vector<Reading> rs{{"Centr", "0", "100", "101"},
                            {"Left", "2", "100", "100.9"},
                            {"Left", "4", "100", "100.5"},
                            {"Left", nullPoint, "100", "100"}};
    for (const S& b : beyond) rs.push_back({"Left", b[0], b[1], "--"});
    rs.push_back({"Right", "2", "100", "100.9"});
    fillGrid(grid, rs);
    for (int r = 1; r < grid.rows(); ++r) {
      const double h = vb::Val(grid.textMatrix(r, 3)) - vb::Val(grid.textMatrix(r, 2));
      grid.setTextMatrix(r, 4, h > 0 && grid.textMatrix(r, 3) != "--" ? lv(h) : "--");
    }
  }
  S leftColumn(int c) const {
    S out;
    for (int r = 2; r < grid.rows() && grid.textMatrix(r, 0) == "Left"; ++r)
      out.push_back(grid.textMatrix(r, c));
    return out;
  }
};

// The back slope meets level ground at once: the outer top's row is the meeting point, and no
// second row goes in at its offset.
TEST_F(GutterRows, CornersAndTheBackSlopeMeetingLevelGround) {
  side("5", {{"6", "100"}, {"8", "100"}});
  check.gutterRows();
  EXPECT_EQ(leftColumn(1), (S{"2", "4", "5", "5.5", "6", "6.5", "8"}));
  EXPECT_EQ(leftColumn(2), (S{"100", "100", "100", "100.0", "100", "100.0", "100"}));
  EXPECT_EQ(leftColumn(3), (S{"100.9", "100.5", "100", "99.0", "99.0", "100.0", "--"}));
  for (int r : {5, 7}) EXPECT_EQ(grid.cellBackColor(r, 1), kCalcColor) << r;
  for (int r : {6, 8}) EXPECT_EQ(grid.cellBackColor(r, 1), forms::kWindowBackground) << r;
}

TEST_F(GutterRows, NothingWhenSwitchedOffOrNotInFilling) {
  for (int variant = 0; variant < 3; ++variant) {
    side("5", {{"6", "100"}, {"8", "100"}});
    if (variant == 0) panels.chkGut = 1;
    if (variant == 1) panels.chkLG = 0;
    if (variant == 2) grid.setTextMatrix(3, 4, "--");  // the reading before the null point in cutting
    check.gutterRows();
    EXPECT_EQ(leftColumn(1), (S{"2", "4", "5", "6", "8"})) << variant;
    panels.chkGut = 0;
    panels.chkLG = 1;
  }
}

TEST_F(GutterRows, ReadingAtACornerStandsForIt) {
  // The outer bottom lies 1.3 beyond the inner bottom at 10.5: single precision puts it at 11.8
  // exactly as a reading typed 11.8.
  panels.txtWDrn = {"1.3", "1.3"};
  side("10", {{"10.2", "100"}, {"11.8", "100"}, {"14", "103"}});
  check.gutterRows();
  const S offsets = leftColumn(1);
  EXPECT_EQ(std::count(offsets.begin(), offsets.end(), "11.8"), 1);
  EXPECT_EQ(offsets, (S{"2", "4", "10", "10.2", "10.5", "11.8", "12.3", "14"}));
  EXPECT_EQ(leftColumn(3)[5], "99.0");
}

TEST_F(GutterRows, LeftWalkStopsAtTheRightReadings) {
  side("5", {{"6", "100"}});
  check.gutterRows();
  EXPECT_EQ(leftColumn(1), (S{"2", "4", "5", "5.5", "6"}));
  EXPECT_EQ(grid.textMatrix(grid.rows() - 1, 3), "100.9") << "the right reading keeps its level";
}

TEST_F(GutterRows, MeetingAfterAReadingWithoutFormationFollowsTheGutterLine) {
  panels.txtDGNp = {"1", "1"};
  // The ground drops into the gutter before its inner bottom (6.5, level 99).
  side("5", {{"5.5", "100.2"}, {"7", "98"}});
  check.gutterRows();
  const S offsets = leftColumn(1);
  ASSERT_EQ(offsets.size(), 7u);
  // The meeting row lies between the reading at 5.5 and the inner bottom's row, where the ground
  // passes through the gutter's top level (100) coming down from 100.2.
  // The gutter line stays at the top's level before the top, so the formation line runs from
  // 100 at 5.5 to 99 at 6.5 and crosses the ground falling from 100.2 to 98.733 at 5.928.
  EXPECT_EQ(offsets[4], "5.928");
  EXPECT_EQ(leftColumn(3)[4], "99.572");
  EXPECT_EQ(offsets[5], "6.5");
  EXPECT_EQ(leftColumn(3)[5], "--") << "the corner row below the meeting row";
}

// Where the gutter and its back slope go beyond a null point at 5: the gutter is 1 m deep with
// 0.5 : 1 sides, so its corners lie at 5.5 and 6 (level 99) and 6.5 (level 100).
struct GutterRowsCase {
  const char* name;
  const char* depth;
  std::vector<S> beyond;  // readings beyond the null point: offset, ground
  S offsets, grl, frl;    // the left side afterwards
  const char* gap = "0";  // between the null point and the gutter
};
void PrintTo(const GutterRowsCase& c, std::ostream* os) { *os << c.name; }

class GutterRowsOf : public GutterRows, public ::testing::WithParamInterface<GutterRowsCase> {};

TEST_P(GutterRowsOf, CornersMeetingRowsAndLevels) {
  const GutterRowsCase& c = GetParam();
  panels.txtDDrn = {c.depth, c.depth};
  panels.txtDGNp = {c.gap, c.gap};
  side("5", c.beyond);
  check.gutterRows();
  EXPECT_EQ(leftColumn(1), c.offsets);
  EXPECT_EQ(leftColumn(2), c.grl);
  EXPECT_EQ(leftColumn(3), c.frl);
  EXPECT_EQ(grid.textMatrix(grid.rows() - 1, 3), "100.9") << "the right reading keeps its level";
  // No two rows of the side show one offset, as Save reads them.
  std::vector<float> shown;
  for (const std::string& x : leftColumn(1)) shown.push_back(static_cast<float>(vb::Val(x)));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
}

const GutterRowsCase kGutterRows[] = {
    // All three corners go in before the reading, each with the ground on the line from the row
    // above to the reading; the back slope then meets the level ground at the outer top, whose
    // row is the meeting point.
    {"FirstReadingBeyondTheOuterTop",
     "1",
     {{"8", "100"}, {"10", "100"}},
     {"2", "4", "5", "5.5", "6.0", "6.5", "8", "10"},
     {"100", "100", "100", "100.0", "100.0", "100.0", "100", "100"},
     {"100.9", "100.5", "100", "99.0", "99.0", "100.0", "--", "--"}},
    // Ground above the back slope to the end of the side: every later reading takes the slope's
    // level and no meeting row goes in.
    {"GroundAboveTheBackSlope",
     "1",
     {{"6", "100"}, {"8", "104"}, {"9", "106"}},
     {"2", "4", "5", "5.5", "6", "6.5", "8", "9"},
     {"100", "100", "100", "100.0", "100", "101.0", "104", "106"},
     {"100.9", "100.5", "100", "99.0", "99.0", "100.0", "101.5", "102.5"}},
    // No depth still places the gutter: the inner bottom on the inner top, the outer bottom and
    // the outer top one bottom width further out, at one offset; the back slope starts there and
    // meets the level ground at once. The null point's reading stands for the inner bottom and
    // one row for the outer bottom, the outer top and the meeting point.
    {"NoDepth",
     "0",
     {{"6", "100"}, {"8", "100"}},
     {"2", "4", "5", "5.5", "6", "8"},
     {"100", "100", "100", "100.0", "100", "100"},
     {"100.9", "100.5", "100.0", "100.0", "--", "--"}},
    // Ground falling 1 in 1 through the gutter: at the inner bottom (99.25) it is above the
    // corner, at the outer bottom (98.75) below it. The meeting row goes in before the outer
    // bottom's row, which keeps its offset and ground but loses its level, and the side ends.
    {"GroundBelowACorner",
     "1",
     {{"5.25", "99.5"}, {"7.25", "97.5"}},
     {"2", "4", "5", "5.25", "5.5", "5.75", "6.0", "7.25"},
     {"100", "100", "100", "99.5", "99.25", "99.0", "98.75", "97.5"},
     {"100.9", "100.5", "100", "99.5", "99.0", "99.0", "--", "--"}},
    // A reading on the ground exactly where a corner of the gutter or the back slope meets it
    // is the meeting point: it keeps its ground as its level, and the row after it loses its
    // level. At the inner bottom (5.5, 99) and the outer bottom (6, 99) the ground falls below
    // the next corner; at the outer top (6.5, 100) and on the back slope (7.5, 101) it falls
    // below the back slope.
    {"ReadingWhereTheInnerBottomMeetsTheGround",
     "1",
     {{"5.5", "99"}, {"8", "97"}},
     {"2", "4", "5", "5.5", "6.0", "8"},
     {"100", "100", "100", "99", "98.6", "97"},
     {"100.9", "100.5", "100", "99.0", "--", "--"}},
    {"ReadingWhereTheOuterBottomMeetsTheGround",
     "1",
     {{"6", "99"}, {"8", "97"}},
     {"2", "4", "5", "5.5", "6", "6.5", "8"},
     {"100", "100", "100", "99.5", "99", "98.5", "97"},
     {"100.9", "100.5", "100", "99.0", "99.0", "--", "--"}},
    {"ReadingWhereTheOuterTopMeetsTheGround",
     "1",
     {{"6.5", "100"}, {"8", "99"}},
     {"2", "4", "5", "5.5", "6.0", "6.5", "8"},
     {"100", "100", "100", "100.0", "100.0", "100", "99"},
     {"100.9", "100.5", "100", "99.0", "99.0", "100.0", "--"}},
    {"ReadingOnTheBackSlope",
     "1",
     {{"7.5", "101"}, {"9", "100"}},
     {"2", "4", "5", "5.5", "6.0", "6.5", "7.5", "9"},
     {"100", "100", "100", "100.2", "100.4", "100.6", "101", "100"},
     {"100.9", "100.5", "100", "99.0", "99.0", "100.0", "101.0", "--"}},
    // The gutter starts 0.4 mm beyond the null point: its inner bottom (5.5004) shows the offset
    // of the reading at 5.5, which stands for it.
    {"CornerWithinTheRoundingOfAReading",
     "1",
     {{"5.5", "100"}, {"8", "100"}},
     {"2", "4", "5", "5.5", "6.0", "6.5", "8"},
     {"100", "100", "100", "100", "100.0", "100.0", "100"},
     {"100.9", "100.5", "100", "99.0", "99.0", "100.0", "--"},
     "0.0004"},
};
INSTANTIATE_TEST_SUITE_P(Check, GutterRowsOf, ::testing::ValuesIn(kGutterRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GutterRows, RightSideWalksToTheLastRow) {
  panels.chkLG = 0;
  panels.chkRg = 1;
  fillGrid(grid, {{"Centr", "0", "100", "101"},
                  {"Left", "2", "100", "100.9"},
                  {"Right", "2", "100", "100.9"},
                  {"Right", "4", "100", "100.5"},
                  {"Right", "5", "100", "100"},
                  {"Right", "8", "100", "--"},
                  {"Right", "10", "100", "--"}});
  for (int r = 1; r < grid.rows(); ++r) {
    const double h = vb::Val(grid.textMatrix(r, 3)) - vb::Val(grid.textMatrix(r, 2));
    grid.setTextMatrix(r, 4, h > 0 && grid.textMatrix(r, 3) != "--" ? lv(h) : "--");
  }
  check.gutterRows();
  S offsets, frl;
  for (int r = 3; r < grid.rows(); ++r) {
    offsets.push_back(grid.textMatrix(r, 1));
    frl.push_back(grid.textMatrix(r, 3));
  }
  EXPECT_EQ(offsets, (S{"2", "4", "5", "5.5", "6.0", "6.5", "8", "10"}));
  EXPECT_EQ(frl, (S{"100.9", "100.5", "100", "99.0", "99.0", "100.0", "--", "--"}));
  EXPECT_EQ(grid.textMatrix(2, 3), "100.9") << "the left side is not touched";
}

// ---------------------------------------------------------------------------------------------
// The whole check

TEST_F(CheckFixture, EndsWithThePlainAreaCalculation) {
  EXPECT_TRUE(check.run());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(grid.visible());
  EXPECT_EQ(datumCalls, 1);
  EXPECT_EQ(panels.txtDtm, "99");
  EXPECT_EQ(ui.focus.back(), "cmdDraw");
  // The grid is in the Cal button's format, and a Cal on it changes nothing.
  S cells;
  for (int c = 0; c < grid.cols(); ++c) {
    const S col = column(c);
    cells.insert(cells.end(), col.begin(), col.end());
  }
  const AreaLabels after = labels;
  EXPECT_NE(after.lblFL, "-- Nil --");
  cmdcal(grid, panels, labels, ui, nullptr);
  S again;
  for (int c = 0; c < grid.cols(); ++c) {
    const S col = column(c);
    again.insert(again.end(), col.begin(), col.end());
  }
  EXPECT_EQ(again, cells);
  EXPECT_EQ(labels.lblFL, after.lblFL);
  EXPECT_EQ(labels.lblFR, after.lblFR);
}

// Without gutters the calculation runs before the don't-take zone and after it; with no zone in
// between, a grid the first one settled is not calculated again.
TEST_F(CheckFixture, GutterSwitchRunsTheCalculationAgainOnlyWhenNeeded) {
  panels.chkGut = 0;
  check.run();
  EXPECT_EQ(datumCalls, 1);
}

TEST_F(CheckFixture, GridIsShownWhenThePreviewsCheckStops) {
  grid.setTextMatrix(1, 3, "--");
  EXPECT_FALSE(check.run(false));
  EXPECT_EQ(ui.messages, (S{"Enter F.R.L. First"}));
  EXPECT_TRUE(grid.visible());
}

TEST_F(CheckFixture, GutterRowsBeyondAFilledSideReachTheGrid) {
  panels.chkGut = 0;
  check.run();
  EXPECT_TRUE(ui.messages.empty());
  S left, frl;
  for (int r = 2; r < grid.rows() && grid.textMatrix(r, 0) == "Left"; ++r) {
    left.push_back(grid.textMatrix(r, 1));
    frl.push_back(grid.textMatrix(r, 3));
    const bool inserted = r >= 6 && r <= 8;
    EXPECT_EQ(grid.cellBackColor(r, 1) == kCalcColor, inserted || r == 2 || r == 4 || r == 5) << r;
  }
  // The slope meets the level ground at 3.85; the gutter follows at once (no distance), 1 m deep
  // with 0.5 : 1 sides and a 0.5 m bottom, and its back slope meets the ground at its outer top,
  // whose row is the meeting point.
  EXPECT_EQ(left, (S{"1.88", "2.0", "3.75", "3.85", "4.35", "4.85", "5.35", "6.0", "12.0"}));
  EXPECT_EQ(frl, (S{"100.145", "100.14", "100.05", "100.0", "99.0", "99.0", "100.0", "-", "-"}));
  // The filling labels are the closing calculation's; the gutter labels stay the check's own.
  EXPECT_EQ(labels.lblFL, "0.51");
  EXPECT_EQ(labels.lblGL, "0.00");
  EXPECT_EQ(labels.lblGT, "-- Nil --");
}

TEST_F(CheckFixture, SecondCheckGivesTheSameGridAndLabels) {
  panels.chkGut = 0;
  check.run();
  std::vector<S> first;
  for (int c = 0; c < grid.cols(); ++c) first.push_back(column(c));
  std::vector<forms::Color> colours;
  for (int r = 1; r < grid.rows(); ++r) colours.push_back(grid.cellBackColor(r, 1));
  const AreaLabels before = labels;
  check.run();
  for (int c = 0; c < grid.cols(); ++c) EXPECT_EQ(column(c), first[static_cast<size_t>(c)]) << "column " << c;
  for (int r = 1; r < grid.rows(); ++r)
    EXPECT_EQ(grid.cellBackColor(r, 1), colours[static_cast<size_t>(r - 1)]) << r;
  EXPECT_EQ((S{labels.lblFL, labels.lblFR, labels.lblCL, labels.lblCR, labels.lblGL, labels.lblGR}),
            (S{before.lblFL, before.lblFR, before.lblCL, before.lblCR, before.lblGL, before.lblGR}));
  EXPECT_TRUE(ui.messages.empty());
}

// The don't-take zone at the end of the check: its readings keep the ground, the reading at the
// zone's width is split, and the areas shown are those of a Cal after the marking. With the
// gutter switch clear a Cal runs before the marking too.
TEST_F(CheckFixture, DontTakeZoneIsMarkedBeforeTheLastCalculation) {
  for (int chkGut : {1, 0}) {
    section({{"Centr", "0", "100.000", "100.200"},
             {"Left", "2", "100"},
             {"Left", "6", "100"},
             {"Left", "12", "100"},
             {"Right", "2", "100"},
             {"Right", "6", "100"},
             {"Right", "12", "100"}});
    for (int r = 1; r < grid.rows(); ++r)  // a fresh section: none of its rows is calculated
      for (int c = 1; c < grid.cols(); ++c) grid.setCellBackColor(r, c, forms::kWindowBackground);
    panels.chkMid = 1;
    panels.txtMidA = {"2", "9"};  // the Mirror copy gives the right side the left width
    panels.chkGut = chkGut;
    panels.txtDDrn = {"1", "1"};
    datumCalls = 0;
    ui.clear();
    ASSERT_TRUE(check.run()) << chkGut;
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(panels.txtMidA[1], "2");
    EXPECT_EQ(datumCalls, chkGut == 1 ? 1 : 2);
    EXPECT_EQ(column(0).front(), "Centr");
    EXPECT_EQ(column(1).front(), "0");
    EXPECT_EQ(grid.textMatrix(1, 3), "100.0") << "the centre keeps its ground";
    EXPECT_EQ(grid.textMatrix(1, 4), "-");
    for (const char* side : {"Left", "Right"}) {
      std::vector<int> rows;
      for (int r = 2; r < grid.rows(); ++r)
        if (grid.textMatrix(r, 0) == side) rows.push_back(r);
      ASSERT_GE(rows.size(), 4u);
      S offsets, frl;
      for (int i = 0; i < 4; ++i) {
        offsets.push_back(grid.textMatrix(rows[i], 1));
        frl.push_back(grid.textMatrix(rows[i], 3));
      }
      // The carriageway corner and the reading at 2 keep the ground; the copy at 2.01 carries
      // the design level on, marked as calculated.
      EXPECT_EQ(offsets, (S{"1.88", "2.0", "2.01", "3.75"})) << side;
      EXPECT_EQ(frl, (S{"100.0", "100.0", "100.14", "100.05"})) << side;
      EXPECT_EQ(grid.textMatrix(rows[1], 4), "-") << side;
      EXPECT_EQ(grid.cellBackColor(rows[1], 1), forms::kWindowBackground) << side;
      EXPECT_EQ(grid.cellBackColor(rows[2], 1), kCalcColor) << side;
    }
    // Filling from 2 outward only: (0 + 0.14) x 0.01 / 2 + (0.14 + 0.05) x 1.74 / 2
    // + (0.05 + 0) x 0.1 / 2.
    EXPECT_NEAR(vb::Val(labels.lblFL), 0.1685, 0.0006);
    EXPECT_EQ(labels.lblFR, labels.lblFL);
  }
}

// A shell whose focus move to the Draw button fails, as when its window is hidden.
class FailingFocus : public RecordedMessages {
 public:
  void setFocus(std::string_view control) override {
    if (control == "cmdDraw") throw forms::Error(5, "Invalid procedure call or argument");
    RecordedMessages::setFocus(control);
  }
};

TEST(CheckFailures, FailedFocusEndsTheCheckSilentlyOtherFailuresAreShown) {
  forms::FlexGrid grid(2, 8, 1, 1);
  fillGrid(grid, {{"Centr", "0", "100", "100.2"},
                  {"Left", "2", "100"},
                  {"Left", "12", "100"},
                  {"Right", "2", "100"},
                  {"Right", "12", "100"}});
  Panels panels;
  panels.txtLW = panels.txtRW = "3.75";
  FormVars vars;
  FailingFocus ui;
  AreaLabels labels;
  Check check(grid, panels, vars, ui, labels,
              [](const forms::FlexGrid&, std::string&) { throw forms::Error(6, "Overflow"); });
  EXPECT_FALSE(check.run());
  // The area calculation reports its own failure and the check goes on to its last step.
  EXPECT_EQ(ui.messages, (S{"Overflow"}));
  EXPECT_NE(labels.lblFL, "");
  EXPECT_TRUE(grid.visible());
}

}  // namespace
}  // namespace fitting::testing

namespace fitting::testing {
namespace {

// Generated sections of every kind (filling, cutting, crossings, gutters, given meeting points,
// extensions): the check runs to its end or reports an open side, keeps each side's offsets in
// order, and leaves a grid that a Cal and a second check leave as it is.
TEST(CheckOfGeneratedSections, KeepsOffsetsInOrderAndIsStable) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  auto cells = [](const forms::FlexGrid& g) {
    S out;
    for (int r = 1; r < g.rows(); ++r)
      for (int c = 0; c < 7; ++c) out.push_back(g.textMatrix(r, c));
    return out;
  };
  for (int n = 0; n < 600; ++n) {
    std::vector<Reading> rs{
        {"Centr", "0", "100", vb::CStr(n % 3 == 0 ? 100.0 : std::round((100 + u(rng)) * 200) / 200)}};
    for (const char* side : {"Left", "Right"}) {
      double x = 0, g = 100;
      const int k = 2 + static_cast<int>(rng() % 8);
      for (int i = 0; i < k; ++i) {
        x += 0.3 + 3 * std::abs(u(rng));
        if (rng() % 5 == 0) x = std::round(x * 2) / 2;  // readings at the template's corners
        g += u(rng) * 1.2;
        // Offsets and levels as the check writes them (two offset digits, the 0.005 step), so
        // that a second check starts from the same readings.
        rs.push_back({side, vb::Format(x, "0.0#"), vb::Format(std::round(g * 200) / 200, "0.0##"), "--"});
      }
    }
    forms::FlexGrid grid(2, 8, 1, 1);
    fillGrid(grid, rs);
    Panels panels;
    panels.txtLW = panels.txtRW = "3.75";
    panels.chkGut = n % 2;
    panels.chkSameGrl = (n / 2) % 2;
    panels.txtDDrn = {n % 5 == 0 ? "0" : "0.6", "0.6"};
    panels.txtDGNp = {"0.5", "0"};
    if (n % 7 == 0) {
      panels.chkWC = 1;
      panels.txtLOft = "9";
      panels.txtLrl = "99";
      panels.txtROft = "11";
      panels.txtRrl = "101";
    }
    FormVars vars;
    RecordedMessages ui;
    AreaLabels labels;
    Check check(grid, panels, vars, ui, labels, nullptr);
    check.run();
    for (const std::string& m : ui.messages)
      ASSERT_TRUE(m == "Left Side Not Completed" || m == "Right Side Not Completed") << n << ": " << m;
    ASSERT_TRUE(grid.visible());
    double last[2] = {-1, -1};  // a meeting point may lie at the centre line
    for (int r = 2; r < grid.rows(); ++r) {
      const int s = grid.textMatrix(r, 0)[0] == 'L' ? 0 : 1;
      const double x = vb::Val(grid.textMatrix(r, 1));
      ASSERT_GT(x, last[s]) << "two rows of a side at one offset, or out of order: section " << n << ", row "
                            << r;
      last[s] = x;
    }
    const S checked = cells(grid);
    cmdcal(grid, panels, labels, ui, nullptr);
    ASSERT_EQ(cells(grid), checked) << "a Cal after the check, section " << n;
    if (panels.chkSameGrl == 0) {
      ui.clear();
      check.run();
      ASSERT_EQ(cells(grid), checked) << "a second check, section " << n;
    }
  }
}

}  // namespace
}  // namespace fitting::testing

namespace fitting::testing {
namespace {

// Without gutters the check ran the plain calculation twice in a row; over a grid the first one
// settled it now leaves the second out. On the benches' 10,000 generated sections (filling,
// cutting, crossings and gutters, half of them without gutters) the rows it leaves are those
// the second calculation would have left: every cell, the area labels and the datum.
TEST(CheckOfBenchSections, LeavingOutTheSecondCalculationChangesNoRow) {
  const std::vector<benchsupport::Section>& all = benchsupport::sections();
  forms::FlexGrid grid(31, 8, 1, 1), again(31, 8, 1, 1);
  Panels panels;
  FormVars vars;
  RecordedMessages ui;
  AreaLabels labels;
  int calculations = 0;
  const DatumHook datum = [&calculations](const forms::FlexGrid& g, std::string& box) {
    ++calculations;
    testDatum(g, box);
  };
  Check check(grid, panels, vars, ui, labels, datum);
  int leftOut = 0;
  for (size_t n = 0; n < all.size(); ++n) {
    const benchsupport::Section& s = all[n];
    benchsupport::load(s, grid);
    panels = s.panels;
    vars.ExtendCountL = vars.ExtendCountR = 0;
    calculations = 0;
    ui.clear();
    check.run();
    ASSERT_TRUE(ui.messages.empty()) << n;
    if (panels.chkGut == 1 || calculations != 1) continue;
    ++leftOut;
    // The calculation the check used to run again, on a copy of what the check left.
    again.setRows(grid.rows());
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 0; c < grid.cols(); ++c) again.setTextMatrix(r, c, grid.textMatrix(r, c));
    Panels twice = panels;
    AreaLabels labelsTwice = labels;
    cmdcal(again, twice, labelsTwice, ui, datum);
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 0; c < grid.cols(); ++c)
        ASSERT_EQ(again.textMatrix(r, c), grid.textMatrix(r, c))
            << "section " << n << ", row " << r << ", column " << c;
    ASSERT_EQ((S{labelsTwice.lblFL, labelsTwice.lblFR, labelsTwice.lblFT, labelsTwice.lblCL,
                 labelsTwice.lblCR, labelsTwice.lblCT, twice.txtDtm}),
              (S{labels.lblFL, labels.lblFR, labels.lblFT, labels.lblCL, labels.lblCR, labels.lblCT,
                 panels.txtDtm}))
        << "section " << n;
  }
  // Nearly every section without gutters is settled by the first calculation.
  EXPECT_GT(leftOut, 4000);
}

}  // namespace
}  // namespace fitting::testing
