// The unchecked fit from its grid write to its end: the written grid with its strips, level range
// and colours; the gutter areas, labels and datum; the completion of open sides with the fitting
// started over; the drains beyond a side in filling over the grid's row routines; a failure once
// the grid is written.
#include <string>
#include <vector>

#include "roaddesign/fitting/gridops.h"
#include "shared/numbers/vb.h"
#include "unchecked_fixture.h"

namespace fittingvariants::testing {
namespace {

using S = std::vector<std::string>;

class UncheckedGrid : public UncheckedFitTest {
 public:
  // Column c of the rows of one side ('L', 'R', 'C'), in grid order.
  S column(char side, int c) const { return fitting::testing::sideColumn(grid, side, c); }
  // Whether each row of a side is coloured as inserted, in grid order.
  std::vector<bool> inserted(char side) const {
    std::vector<bool> out;
    for (int r = 1; r < grid.rows(); ++r)
      if (grid.textMatrix(r, 0)[0] == side) out.push_back(grid.cellBackColor(r, 1) == fitting::kCalcColor);
    return out;
  }
  int rowOf(char side, const std::string& offset) const {
    return fitting::testing::sideRow(grid, side, offset);
  }
};

// ---------------------------------------------------------------------------------------------
// Grid write

// Level ground at 100.2 under a formation 0.5 m above it, 5 m a side: the fill slope 2 : 1 meets
// the ground at 6. Offsets show two digits; the levels go to the millimetre.
TEST_F(UncheckedGrid, FittedSectionIsWrittenWithItsStripsRangeAndColours) {
  section({{"Centr", "0", "100.2", "100.7"},
           {"Left", "2.346", "100.2"},
           {"Left", "5", "100.2"},
           {"Left", "8", "100.2"},
           {"Right", "2", "100.2"},
           {"Right", "6.5", "100.2"},
           {"Right", "12", "90.5"}});
  panels.cboRound = "0.001";
  for (int r = 1; r < grid.rows(); ++r) grid.setTextMatrix(r, 6, "old");
  ASSERT_TRUE(stages());
  fit.writeGrid();

  EXPECT_EQ(column('L', 1), (S{"2.35", "3.5", "5", "6", "8"}));
  EXPECT_EQ(column('L', 2), (S{"100.2", "100.2", "100.2", "100.2", "100.2"}));
  EXPECT_EQ(column('L', 3), (S{"100.7", "100.7", "100.7", "100.2", "--"}));
  EXPECT_EQ(column('L', 4), (S{"0.5", "0.5", "0.5", "--", "--"}));
  EXPECT_EQ(column('L', 5), (S{"--", "--", "--", "--", "--"}));
  // The first strip is measured from the centre; the meeting point on the formation closes the
  // filling with a triangle; the reading beyond it has no strip.
  EXPECT_EQ(column('L', 6), (S{"1.173", "0.577", "0.75", "0.25", "--"}));
  EXPECT_EQ(column('R', 1), (S{"2", "3.5", "5", "6", "6.5", "12"}));
  EXPECT_EQ(column('R', 3), (S{"100.7", "100.7", "100.7", "100.2", "--", "--"}));
  EXPECT_EQ(column('R', 6), (S{"1.0", "0.75", "0.75", "0.25", "--", "--"}));
  EXPECT_EQ(column('C', 4), S{"0.5"});
  EXPECT_EQ(column('C', 6), S{"old"}) << "the centre takes no strip and keeps its text";
  EXPECT_FLOAT_EQ(vars.AreaFL, 2.75f);
  EXPECT_FLOAT_EQ(vars.AreaFR, 2.75f);
  EXPECT_EQ(vars.AreaCL + vars.AreaCR, 0.0f);

  // Only the fit's own points are coloured: the carriageway and formation edges it inserted and
  // the meeting points, not the readings at 5 or beyond the meeting point.
  EXPECT_EQ(inserted('L'), (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(inserted('R'), (std::vector<bool>{false, true, true, true, false, false}));

  // Levels 100.2 and 100.7 both count as 100; the ground at 90.5 beyond the meeting point has no
  // formation and does not count.
  EXPECT_EQ(vars.LowLvl, 100);
  EXPECT_EQ(vars.HighLvl, 100);
  EXPECT_FLOAT_EQ(vars.RndStp, 0.001f);
}

TEST_F(UncheckedGrid, LevelsGoToTheRoundingStepOrStayAsTheyAre) {
  struct Case {
    const char* cboRound;
    float step;
    const char *frl, *filling;
  };
  const Case cases[] = {{"", 0, "100.724", "0.524"},
                        {"0", 0, "100.724", "0.524"},
                        {"0.005", 0.005f, "100.725", "0.525"},
                        {"0.05", 0.05f, "100.7", "0.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cboRound);
    section({{"Centr", "0", "100.2", "100.7237"}, {"Left", "2", "100.2"}, {"Right", "2", "100.2"}});
    panels.cboRound = c.cboRound;
    ASSERT_TRUE(stages());
    fit.writeGrid();
    EXPECT_EQ(grid.textMatrix(1, 3), c.frl);
    EXPECT_EQ(grid.textMatrix(1, 4), c.filling);
    EXPECT_EQ(grid.textMatrix(1, 2), "100.2");
    EXPECT_FLOAT_EQ(vars.RndStp, c.step);
  }
}

// ---------------------------------------------------------------------------------------------
// Gutter areas, labels and datum

// The centre lies on the ground. The ground rises to the left, which opens in cutting with its
// gutter (0.5 m deep, 1 : 1 sides, 2.5 m bottom: 1.5 m2); it falls to the right, which opens in
// filling and lays no gutter.
TEST_F(UncheckedGrid, GutterLabelsOfACutAndAFilledSideAndTheDatum) {
  struct Case {
    int ticked;
    S gutters;  // lblGL, lblGR, lblGT
  };
  const Case cases[] = {{0, {"-- Nil --", "-- Nil --", "-- Nil --"}}, {1, {"1.50", "0.00", "1.50"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticked);
    section({{"Centr", "0", "100", "100"},
             {"Left", "2", "100.5"},
             {"Left", "12", "101"},
             {"Right", "2", "99"},
             {"Right", "12", "98.5"}});
    panels.chkLG = panels.chkRg = c.ticked;
    panels.txtDDrn = {"0.5", "0.5"};
    panels.txtWDrn = {"2.5", "2.5"};
    panels.txtGOSlp = {"1", "1"};
    panels.txtDtm = "kept";
    ASSERT_TRUE(stages());
    EXPECT_TRUE(side(0).Done && side(1).Done);
    fit.writeGrid();
    fit.areasAndDatum();
    EXPECT_EQ((S{labels.lblGL, labels.lblGR, labels.lblGT}), c.gutters);
    EXPECT_EQ(labels.lblFL, "-- Nil --");
    EXPECT_EQ(labels.lblCR, "-- Nil --");
    EXPECT_EQ(labels.lblFT, labels.lblFR);
    EXPECT_EQ(labels.lblCT, labels.lblCL);
    EXPECT_NE(labels.lblCL, "-- Nil --");
    // Levels from 98.85 (the right formation edge's ground) to 100.9 span less than 7 m.
    EXPECT_EQ(vars.LowLvl, 97);
    EXPECT_EQ(vars.HighLvl, 100);
    EXPECT_EQ(panels.txtDtm, "97");
  }
}

// ---------------------------------------------------------------------------------------------
// Completion of open sides

// The left side ends at its reading at 5 (or 3), short of where its fill slope 2 : 1 comes down to
// the level ground; the right side meets it. With chkSameGrl the left side gets one reading
// beyond at the same ground level, the depth there counted in whole metres, before the first
// right reading, and the fitting starts over: the side then meets the ground. A depth of 0.5 or
// 2.5 puts the reading exactly where the slope reaches the ground; a reading on the slope is no
// meeting point while nothing lies beyond it, so the side is extended once more, 1 m further.
// (The finish's area calculation shows the offsets with a decimal.)
TEST_F(UncheckedGrid, OpenSideGetsAReadingFurtherOutAndIsFittedAgain) {
  struct Case {
    const char* name;
    const char* centreFrl;
    const char* outermost;
    const char* extension;
    int extensions;
  };
  const Case cases[] = {
      {"FillingOf1.6Counts2", "101.6", "5", "10.0", 1}, {"Depth0.4Counts0", "100.4", "5", "6.0", 1},
      {"Depth0.5Counts0", "100.5", "5", "6.0", 2},      {"Depth1.5Counts2", "101.5", "5", "10.0", 1},
      {"Depth2.5Counts2", "102.5", "5", "10.0", 2},     {"ReadingInsideTheFormation", "100.5", "3", "7.0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    section({{"Centr", "0", "100", c.centreFrl},
             {"Left", "2", "100"},
             {"Left", c.outermost, "100"},
             {"Right", "2", "100"},
             {"Right", "30", "100"}});
    panels.chkSameGrl = 1;
    vars.ExtendCountL = vars.ExtendCountR = 0;
    ui.clear();
    ASSERT_TRUE(run());
    EXPECT_TRUE(ui.messages.empty()) << ::testing::PrintToString(ui.messages);
    EXPECT_EQ(vars.ExtendCountL, c.extensions);
    EXPECT_EQ(vars.ExtendCountR, 0);
    EXPECT_TRUE(side(0).Done) << "fitted again with the new reading";
    EXPECT_FALSE(vars.Corrected);
    const int r = rowOf('L', c.extension);
    ASSERT_NE(r, 0) << ::testing::PrintToString(column('L', 1));
    EXPECT_EQ(grid.textMatrix(r, 2), "100.0");
    EXPECT_EQ(grid.cellBackColor(r, 1), forms::kWindowBackground) << "a reading of the section";
    EXPECT_LT(r, rowOf('R', "2.0")) << "among the left readings";
  }
}

// A formation 0.4 m above level ground with a fill slope of 10 : 1 needs 4 m to come down; each
// extension lies 1 m beyond the last reading.
TEST_F(UncheckedGrid, BothSidesOpenLeftFirstThreeTimesEachThenOnlyTheMessage) {
  panels.cboFill = "10";
  panels.chkSameGrl = 1;
  section({{"Centr", "0", "100", "100.4"}, {"Left", "6", "100"}, {"Right", "6", "100"}});
  ASSERT_TRUE(run());
  EXPECT_EQ(vars.ExtendCountL, 3);
  EXPECT_EQ(vars.ExtendCountR, 3);
  // Three restarts for the left side; from the fourth pass on the left side is reported at each
  // pass while the right side has its three.
  EXPECT_EQ(ui.messages, (S{"Left Side Not Completed", "Left Side Not Completed", "Left Side Not Completed",
                            "Left Side Not Completed", "Right Side Not Completed"}));
  for (char s : {'L', 'R'}) EXPECT_EQ(column(s, 1), (S{"3.5", "5.0", "6.0", "7.0", "8.0", "9.0"})) << s;
  EXPECT_EQ(datumRows.size(), 1u) << "one finish";

  ui.clear();
  vars.IncompleteMsg = false;
  const int rows = grid.rows();
  ASSERT_TRUE(run());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(grid.rows(), rows) << "no reading once the extensions are used up";
}

// No left reading is made from the centre, nor before a first row that is a right reading; no
// right reading is made from the outermost left one.
TEST_F(UncheckedGrid, SideWithoutReadingsIsReportedNotExtended) {
  struct Case {
    const char* name;
    std::vector<fitting::testing::Reading> readings;
    const char* message;
  };
  const Case cases[] = {
      {"NoLeftReading",
       {{"Centr", "0", "100", "100.5"}, {"Right", "2", "100"}, {"Right", "30", "100"}},
       "Left Side Not Completed"},
      {"FirstRowARightReading",
       {{"Right", "0", "100", "100.5"}, {"Right", "2", "100"}, {"Right", "30", "100"}},
       "Left Side Not Completed"},
      {"NoRightReading",
       {{"Centr", "0", "100", "100.5"}, {"Left", "2", "100"}, {"Left", "30", "100"}},
       "Right Side Not Completed"},
  };
  auto texts = [this] {
    S out;
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 0; c <= 6; ++c) out.push_back(grid.textMatrix(r, c));
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S without;
    for (int same : {0, 1}) {
      panels.chkSameGrl = same;
      vars.ExtendCountL = vars.ExtendCountR = 0;
      ui.clear();
      section(c.readings);
      ASSERT_TRUE(run());
      EXPECT_EQ(ui.messages, S{c.message});
      EXPECT_EQ(vars.ExtendCountL + vars.ExtendCountR, 0);
      if (same == 0) without = texts();
    }
    EXPECT_EQ(texts(), without) << "the grid as without chkSameGrl";
  }
}

// ---------------------------------------------------------------------------------------------
// The grid's row routines the drains use

TEST(UncheckedGridRows, OpenInterpolateAndMeet) {
  forms::FlexGrid grid(9, 8, 1, 1);
  for (int r = 1; r < 9; ++r) {
    grid.setTextMatrix(r, 0, r < 5 ? "Left" : "Right");
    for (int c = 1; c < 8; ++c) grid.setTextMatrix(r, c, std::to_string(r) + "." + std::to_string(c));
  }
  grid.setCellBackColor(6, 2, fitting::kCalcColor);
  grid.setRow(5);
  fitting::insertGridRow(grid);
  EXPECT_EQ(grid.rows(), 10);
  EXPECT_EQ(grid.row(), 5);
  EXPECT_EQ(grid.textMatrix(5, 0), "Left") << "the side of the row above";
  for (int c = 1; c < 8; ++c) {
    EXPECT_EQ(grid.textMatrix(5, c), "");
    EXPECT_EQ(grid.cellBackColor(5, c), fitting::kCalcColor);
  }
  for (int r = 6; r <= 9; ++r) EXPECT_EQ(grid.textMatrix(r, 3), std::to_string(r - 1) + ".3");
  EXPECT_EQ(grid.textMatrix(6, 0), "Right");
  EXPECT_EQ(grid.cellBackColor(7, 2), fitting::kCalcColor) << "the colour moves with its row";
  EXPECT_EQ(grid.cellBackColor(6, 2), forms::kWindowBackground);

  fitting::testing::fillGrid(grid, {{"Centr", "0", "100", "100"},
                                    {"Left", "10", "100", "101"},
                                    {"Left", "11", ""},
                                    {"Left", "14", "102", "102"}});
  grid.setRow(3);
  fitting::gridGrl(grid);
  EXPECT_EQ(grid.textMatrix(3, 2), "100.5");

  // The ground rises 1 in 1 from 100 to 104, the design 1 in 4 from 101 to 102: they meet 4/3 m out.
  fitting::testing::fillGrid(
      grid, {{"Centr", "0", "100", "100"}, {"Left", "10", "100", "101"}, {"Left", "14", "104", "102"}});
  grid.setRow(3);
  fitting::gridMeetPoint(grid, 101);
  EXPECT_EQ(grid.row(), 3);
  EXPECT_EQ(grid.textMatrix(3, 1), "11.333");
  EXPECT_EQ(grid.textMatrix(3, 2), "101.333");
  EXPECT_EQ(grid.textMatrix(3, 3), "101.333");
  EXPECT_EQ(grid.textMatrix(4, 3), "--");
}

// ---------------------------------------------------------------------------------------------
// Drains beyond a side in filling

// Side `which` ends in filling at its null point at 10 on ground at 100, with readings beyond it
// at 11, 12 and 13.5 on 100, 16 on 102, 18 (on `at18`) and 20 on 101; the other side has one
// reading. The drain starts 1 m beyond the null point, 1 m deep with 1 : 1 sides and a 1 m bottom:
// corners 11/100, 12/99, 13/99 and 14/100; its back slope rises 1 in 2 from the outer top.
class UncheckedDrains : public UncheckedGrid {
 public:
  UncheckedDrains() {
    panels.chkGut = 0;
    panels.chkLG = panels.chkRg = 1;
    panels.txtDGNp = panels.txtDDrn = panels.txtWDrn = {"1", "1"};
    panels.txtGSlp = panels.txtGOSlp = {"1", "1"};
    panels.cboCut = "2";
  }
  void sideBeyond(char which, const std::string& at18) {
    const std::string word = which == 'L' ? "Left" : "Right";
    std::vector<fitting::testing::Reading> rs{{"Centr", "0", "100", "101"}};
    if (which == 'R') rs.push_back({"Left", "2", "100", "100.9"});
    rs.push_back({word, "5", "100", "101"});
    rs.push_back({word, "10", "100", "100"});
    for (const S& b : std::vector<S>{
             {"11", "100"}, {"12", "100"}, {"13.5", "100"}, {"16", "102"}, {"18", at18}, {"20", "101"}})
      rs.push_back({word, b[0], b[1], "--"});
    if (which == 'L') rs.push_back({"Right", "2", "100", "100.9"});
    section(rs);
    for (int r = 1; r < grid.rows(); ++r) {
      const double h = vb::Val(grid.textMatrix(r, 3)) - vb::Val(grid.textMatrix(r, 2));
      grid.setTextMatrix(r, 4, h > 0 && grid.textMatrix(r, 3) != "--" ? lv(h) : "--");
      grid.setTextMatrix(r, 5, "--");
    }
  }
  // Column c of the side's rows from its null point outward.
  S beyond(char which, int c) const {
    S out;
    for (int r = rowOf(which, "10"); r > 0 && r < grid.rows() && grid.textMatrix(r, 0)[0] == which; ++r)
      out.push_back(grid.textMatrix(r, c));
    return out;
  }
};

TEST_F(UncheckedDrains, DrainCornersAndBackSlopeOnEitherSide) {
  struct Case {
    const char* at18;
    S offsets, frl;
  };
  const Case cases[] = {
      // The back slope (102.0 at 18) stays below the ground at 18 and meets it on the way to 20.
      {"102.5",
       {"10", "11", "12", "13.0", "13.5", "14.0", "16", "18", "18.4", "20"},
       {"100", "--", "99.0", "99.0", "99.5", "100.0", "101.0", "102.0", "102.2", "--"}},
      // The ground at 18 lies on the back slope: that reading is the meeting point.
      {"102",
       {"10", "11", "12", "13.0", "13.5", "14.0", "16", "18", "20"},
       {"100", "--", "99.0", "99.0", "99.5", "100.0", "101.0", "102.0", "--"}},
  };
  for (const Case& c : cases) {
    for (char which : {'L', 'R'}) {
      SCOPED_TRACE(std::string(1, which) + " " + c.at18);
      sideBeyond(which, c.at18);
      fit.gutterRows();
      EXPECT_EQ(beyond(which, 1), c.offsets);
      EXPECT_EQ(beyond(which, 3), c.frl);
      const S grl = beyond(which, 2);
      EXPECT_EQ(grl[3], "100.0") << "the corner at 13 on the ground between 12 and 13.5";
      EXPECT_EQ(grl[5], "100.4") << "the corner at 14 on the ground between 13.5 and 16";
      // The corner rows show how deep they lie under the ground; on the right the readings under
      // the drain show theirs too.
      S cutting = which == 'L' ? S{"--", "--", "--", "1.0", "--", "0.4", "--", "--"}
                               : S{"--", "--", "1.0", "1.0", "0.5", "0.4", "--", "--"};
      if (c.offsets.size() == 10) cutting.push_back("");
      cutting.push_back("--");
      EXPECT_EQ(beyond(which, 5), cutting);
      for (size_t k = 0; k < c.offsets.size(); ++k) {
        const std::string& o = c.offsets[k];
        const bool calc = o == "13.0" || o == "14.0" || o == "18.4";
        EXPECT_EQ(grid.cellBackColor(rowOf(which, o), 1) == fitting::kCalcColor, calc) << o;
      }
    }
  }
}

// The outermost reading at 20 carries the other side's word. The left walk stops before it, so its
// back slope ends at 18 without meeting the ground; the right walk looks at no side word, and its
// back slope meets the ground on the way to 20.
TEST_F(UncheckedDrains, OnlyTheLeftWalkStopsAtAReadingOfTheOtherSide) {
  struct Case {
    char which;
    S offsets;  // from the null point to the last row
  };
  const Case cases[] = {{'L', {"10", "11", "12", "13.0", "13.5", "14.0", "16", "18", "20", "2"}},
                        {'R', {"10", "11", "12", "13.0", "13.5", "14.0", "16", "18", "18.4", "20"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    sideBeyond(c.which, "102.5");
    grid.setTextMatrix(rowOf(c.which, "20"), 0, c.which == 'L' ? "Right" : "Left");
    fit.gutterRows();
    S offsets;
    for (int r = rowOf(c.which, "10"); r > 0 && r < grid.rows(); ++r)
      offsets.push_back(grid.textMatrix(r, 1));
    EXPECT_EQ(offsets, c.offsets);
    EXPECT_EQ(grid.textMatrix(rowOf(c.which, "18"), 3), "102.0");
  }
}

TEST_F(UncheckedDrains, NothingWithChkGutTickedOrTheSideUnticked) {
  for (int chkGut : {1, 0}) {
    panels.chkGut = chkGut;
    panels.chkLG = chkGut == 1 ? 1 : 0;
    sideBeyond('L', "102.5");
    const S offsets = beyond('L', 1), frl = beyond('L', 3);
    fit.gutterRows();
    EXPECT_EQ(beyond('L', 1), offsets) << chkGut;
    EXPECT_EQ(beyond('L', 3), frl) << chkGut;
  }
}

// No box is checked: a back slope of 0 is reached only by the drain, after the grid write. The
// routine ends with the description, the section is still to be checked, and what was written
// stays.
TEST_F(UncheckedGrid, AFailureInTheDrainLeavesTheCorrectionsPending) {
  panels.chkGut = 0;
  panels.chkLG = 1;
  panels.txtDDrn = {"1", "1"};
  panels.cboCut = "0";
  section({{"Centr", "0", "100", "101"},
           {"Left", "2", "100"},
           {"Left", "7", "100"},
           {"Left", "12", "100"},
           {"Right", "2", "100"},
           {"Right", "12", "100"}});
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages, S{"Division by zero"});
  EXPECT_TRUE(vars.Corrected);
  EXPECT_TRUE(grid.visible());
  EXPECT_EQ(labels.lblGL, "0.00") << "the labels of the area stage stay";
  EXPECT_GT(rowOf('L', "8.0"), 0) << "the drain's rows written before the failure stay";
  EXPECT_TRUE(datumRows.empty()) << "no finish";
}

}  // namespace
}  // namespace fittingvariants::testing
