// The earlier left-side fit and its display, called directly on small sections.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"
#include "platform/forms/error.h"
#include "roaddesign/fitting/olderfit.h"
#include "shared/numbers/vb.h"

namespace fitting {
namespace {

using testing::fillGrid;

// These tests lay a small cross-section into a grid, run the older fit over it with ChkGrd and
// read the outcome back from the grid cells, the fit's entries, the area labels and the recorded
// messages. Fixture and fit share the same grid, panels and message list, so a test sets its texts
// and readings first, then calls ChkGrd, then looks. With the centre at 100, the panel texts give
// a carriageway edge of 99.93 at 3.5 and a formation edge of 99.88 at 5.0.
class OlderFitTest : public ::testing::Test {
 protected:
  OlderFitTest() : grid(2, 8, 1, 1), old(grid, panels, vars, labels, ui) {
    panels.txtCamWt[0] = "3.5";
    panels.txtLW = "5.0";
    panels.txtCamHt[0] = "0.07";
    // The shoulder height is measured from the centre, not from the carriageway edge: 100 - 0.12 =
    // 99.88, so the shoulder itself falls only 0.05.
    panels.txtCamber[0] = "0.12";
  }
  // The F.R.L. of the grid row whose side and offset match; NaN when there is none.
  double frlAt(char side, double offset) const {
    // Only the first letter of the side is compared, so both "Left" and a shortened "L" match.
    // With equal offsets the topmost row wins.
    for (int r = 1; r < grid.rows(); ++r)
      if (grid.textMatrix(r, 0)[0] == side && std::abs(vb::Val(grid.textMatrix(r, 1)) - offset) < 1e-4)
        return vb::Val(grid.textMatrix(r, 3));
    // NaN fails every EXPECT_NEAR, so a missing row cannot pass as a level.
    return std::nan("");
  }

  forms::FlexGrid grid;
  Panels panels;
  FormVars vars;
  AreaLabels labels;
  RecordedMessages ui;
  // Declared last because it is built from the five members above, which must exist before it and
  // outlive it.
  OlderFit old;
};

TEST(ClFrlTest, LevelOnTheStraightLine) {
  EXPECT_FLOAT_EQ(ClFrl(100.0f, 99.93f, 0, 3.5f, 1.75f), 99.965f);
  EXPECT_FLOAT_EQ(ClFrl(99.93f, 99.88f, 3.5f, 5.0f, 4.25f), 99.905f);
  EXPECT_THROW(ClFrl(1, 2, 3, 3, 3), forms::Error);
}

TEST_F(OlderFitTest, CarriagewayShoulderAndSideSlopeLevels) {
  struct Case {
    SuperElevation se;
    double at175, at425, atWf, at7;
  };
  // No super-elevation: Zc 99.93 and Zf 99.88; left side up: Zc 100.07 and Zf 100.12.
  const Case cases[] = {{SuperElevation::None, 99.965, 99.905, 99.88, 98.88},
                        {SuperElevation::LeftUp, 100.035, 100.095, 100.12, 99.12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.se));
    panels.superElevation = c.se;
    // The reading at 7.0 is entered ahead of the nearer ones, so the row checks below also require
    // ChkGrd to sort.
    fillGrid(grid, {{"Centr", "0", "99", "100"},
                    {"Left", "7.0", "98"},
                    {"Left", "1.75", "99"},
                    {"Left", "4.25", "98"},
                    {"Right", "3", "99", "100.5"}});
    // Both cases use one grid. A corner colour left from the first could let the colour check pass
    // in the second without the fit having coloured anything.
    for (int r = 1; r < grid.rows(); ++r)
      for (int col = 1; col < 8; ++col) grid.setCellBackColor(r, col, forms::kWindowBackground);
    ui.clear();
    old.ChkGrd();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NEAR(frlAt('L', 1.75), c.at175, 5e-4);
    EXPECT_NEAR(frlAt('L', 4.25), c.at425, 5e-4);
    // The carriageway edge is worked back from the formation edge: 99.88 + 0.05 = 99.93, or 100.12
    // - 0.05 = 100.07 with the left side up.
    EXPECT_NEAR(frlAt('L', 3.5), c.atWf - (c.se == SuperElevation::None ? -0.05 : 0.05), 5e-4) << "corner 1";
    EXPECT_NEAR(frlAt('L', 5.0), c.atWf, 5e-4) << "corner 2 inserted";
    // Two metres beyond the edge at 2 : 1 is a fall of 1, so 99.88 becomes 98.88.
    EXPECT_NEAR(frlAt('L', 7.0), c.at7, 5e-4) << "fill slope 2 from the formation edge";
    EXPECT_NEAR(frlAt('R', 3), 100.5, 1e-6) << "right readings keep their levels";
    // Rows in order, the inserted corners coloured.
    EXPECT_EQ(old.count(), 7);
    EXPECT_EQ(grid.textMatrix(2, 1), "1.75");
    EXPECT_EQ(grid.cellBackColor(3, 1), kCalcColor);
    EXPECT_NE(grid.cellBackColor(2, 1), kCalcColor);
  }
}

TEST_F(OlderFitTest, WorkedLevelsShowToTheLastDigit) {
  struct Case {
    SuperElevation se;
    const char *at175, *atWc, *at425, *atWf, *at7;
  };
  const Case cases[] = {{SuperElevation::None, "99.965", "99.93", "99.905", "99.88", "98.88"},
                        {SuperElevation::LeftUp, "100.035", "100.07", "100.095", "100.12", "99.12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.se));
    panels.superElevation = c.se;
    fillGrid(
        grid,
        {{"Centr", "0", "99", "100"}, {"Left", "1.75", "99"}, {"Left", "4.25", "98"}, {"Left", "7.0", "98"}});
    for (int r = 1; r < grid.rows(); ++r)
      for (int col = 1; col < 8; ++col) grid.setCellBackColor(r, col, forms::kWindowBackground);
    old.ChkGrd();
    // The message is read only when the assertion fails, and then the list has at least one.
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0];
    // Rows: centre, 1.75, corner 3.5, 4.25, corner 5, 7.
    const std::vector<std::pair<int, const char*>> want = {
        {2, c.at175}, {3, c.atWc}, {4, c.at425}, {5, c.atWf}, {6, c.at7}};
    for (auto [row, text] : want) EXPECT_EQ(grid.textMatrix(row, 3), text) << "row " << row;
    EXPECT_EQ(grid.textMatrix(3, 1), "3.5");
    EXPECT_EQ(grid.textMatrix(5, 1), "5.0");
  }
}

TEST_F(OlderFitTest, GroundAboveTheFillSlopeGivesTheMeetingPointAndEndsTheSide) {
  fillGrid(grid, {{"Centr", "0", "99", "100"},
                  {"Left", "1.75", "99"},
                  {"Left", "4.25", "98"},
                  {"Left", "7.0", "99.5"},
                  {"Left", "9.0", "99.8", "55"}});
  old.ChkGrd();
  ASSERT_TRUE(ui.messages.empty()) << ui.messages[0];
  // Entries: centre, 1.75, corner 3.5, 4.25, corner 5, meeting point, 7, 9.
  const auto& e = old.entries();
  ASSERT_EQ(old.count(), 8);
  // Entries count from 1 like the grid rows, so the centre is e[1] and the meeting point e[6].
  const auto& m = e[6];
  EXPECT_TRUE(m.inserted);
  EXPECT_GT(m.offset, 5.0f);
  EXPECT_LT(m.offset, 7.0f);
  EXPECT_FLOAT_EQ(m.grl, m.frl);
  // This 2 is the fill slope, while the 2.0 in the ground check below is the distance from 5.0 to
  // 7.0. Ground on the straight line from 98 at 4.25 to 99.5 at 7.0 is about 98.409 at 5.0, which
  // puts the crossing near offset 6.407 at level 99.177.
  EXPECT_NEAR(m.frl, 99.88 - (m.offset - 5.0) / 2, 1e-4) << "on the fill slope";
  const float groundAt5 = e[5].grl;
  EXPECT_NEAR(m.grl, groundAt5 + (99.5 - groundAt5) * (m.offset - 5.0) / 2.0, 1e-4) << "on the ground line";
  EXPECT_EQ(e[7].frl, 0.0f) << "the reading beyond the meeting point has no formation level";
  EXPECT_EQ(grid.textMatrix(7, 3), "--");
  // The typed 55 is a marker: any level worked for this row would replace it.
  EXPECT_EQ(e[8].frl, 55.0f) << "readings after the completed side are not treated";
}

TEST_F(OlderFitTest, ReadingAtTheFormationWidthTakesTheEdgeLevelWithoutGroundTest) {
  // The ground at 5.0 lies above the edge level, yet no meeting point is inserted there.
  fillGrid(grid, {{"Centr", "0", "99", "100"}, {"Left", "5.0", "100.5"}});
  old.ChkGrd();
  EXPECT_NEAR(frlAt('L', 5.0), 99.88, 5e-4);
}

TEST_F(OlderFitTest, StripsTotalsAndDatumOfTheDisplay) {
  // Right readings keep their levels: a reading on the formation after the centre filling 0.4.
  fillGrid(grid,
           {{"Centr", "0", "100", "100.4"}, {"Right", "2", "100", "100"}, {"Right", "4", "100.3", "100"}});
  old.ChkGrd();
  EXPECT_EQ(grid.textMatrix(1, 4), "0.4");
  // Filling drops from 0.4 to 0 over 2 m: (0.4 + 0) / 2 x 2 = 0.4. The cutting strip from 2 to 4
  // gives 0.3 in the same way.
  EXPECT_EQ(grid.textMatrix(2, 6), "0.4") << "filling strip from the centre";
  EXPECT_EQ(grid.textMatrix(3, 5), "0.3");
  EXPECT_EQ(labels.lblFR, "0.4");
  EXPECT_EQ(labels.lblCR, "0.3");
  EXPECT_EQ(labels.lblFL, "-- Nil --");
  EXPECT_EQ(labels.lblFT, "0.4");
  // The lowest level is 100 and the range only 0.4, hence 100 - 1.
  EXPECT_EQ(panels.txtDtm, "99") << "a range below 7 lowers the datum by one";
  EXPECT_EQ(grid.textMatrix(2, 0), "R");
}

// ChkGrd stops at the first message, so each call must leave exactly one. The slopes are tested
// with no readings filled in.
TEST_F(OlderFitTest, SlopeChecksAndADivisionEndTheRoutineWithAMessage) {
  panels.cboFill = "";
  old.ChkGrd();
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Invalid Filling Slope..."}));
  panels.cboFill = "2";
  panels.cboCut = "0";
  ui.clear();
  old.ChkGrd();
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Invalid Cutting Slope..."}));
  // A reading at the offset of the corner before it: the meeting point has no offset step.
  panels.cboCut = "1";
  ui.clear();
  // The second reading's ground, 100.5, lies above the edge level 99.88, which calls for a meeting
  // point across a step of 5.0 - 5.0 = 0.
  fillGrid(grid, {{"Centr", "0", "99", "100"}, {"Left", "5.0", "98"}, {"Left", "5.0", "100.5"}});
  old.ChkGrd();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "Division by zero");
}

TEST(ArngTblTest, SortsCentreLeftThenRightByOffset) {
  forms::FlexGrid g(2, 8, 1, 1);
  fillGrid(g, {{"Centr", "0", "100", "101"},
               {"Right", "3", "103", "--"},
               {"Left", "6", "106", ""},
               {"Right", "1", "101", "x"},
               {"Left", "2", "102", "--"}});
  // Row 2 holds the right reading at 3, which sorts to row 5. The mark must stay in row 2, since
  // only columns 0 to 3 move.
  g.setTextMatrix(2, 6, "area2");
  ArngTbl(g);
  const std::vector<std::vector<std::string>> want = {{"Centr", "0", "100", "101"},
                                                      {"Left", "2", "102", "--"},
                                                      {"Left", "6", "106", ""},
                                                      {"Right", "1", "101", "x"},
                                                      {"Right", "3", "103", "--"}};
  for (int r = 1; r <= 5; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g.textMatrix(r, c), want[r - 1][c]) << r << "," << c;
  EXPECT_EQ(g.textMatrix(2, 6), "area2") << "other cells stay where they are";
  EXPECT_TRUE(g.visible());
}

}  // namespace
}  // namespace fitting
