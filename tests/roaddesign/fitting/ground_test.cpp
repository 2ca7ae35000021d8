// Readings without a ground level (an empty G.R.L., as a reading the field book sends to a new
// offset comes; "--", "-" and "0" read the same): the Check and the plain area calculation never
// take them for ground at 0 m. Nor do they write a ground level that comes out 0.000 (typed so,
// rounded so by the step or the grid's three decimals, interpolated so), which the project's
// files would read as none; the ground of 0 the fit works out on its own rows is ground at 0 m.
#include <string>
#include <vector>

#include "roaddesign/fitting/check.h"
#include "roaddesign/fitting/ground.h"
#include "shared/numbers/vb.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

using S = std::vector<std::string>;

const std::string kDelete = " has no ground level; type its ground level or delete the reading.";
const std::string kCentre = "Row 1, G.R.L.: the centre reading has no ground level; type its ground level.";
// Why a ground level of 0.000 is refused and what to type, at the step 0.005.
const std::string kNoneInFiles =
    "; a ground level of 0.000 reads as no level in the project's files: type one at least 0.005 m "
    "above or below 0 m";
const std::string kAt0 = kNoneInFiles + ", or delete the reading.";

struct GroundCase {
  const char* name;
  std::vector<Reading> readings;
  std::string refusal;  // without what the refusal stops
  int row;
  const char* step = "0.005";
};

// Level ground at 100 but for one reading; the centre formation fills.
std::vector<Reading> withGround(int row, const std::string& grl) {
  std::vector<Reading> rs = {{"Centr", "0", "100", "100.2"}, {"Left", "2", "100"},  {"Left", "3", "100"},
                             {"Left", "4", "100"},           {"Left", "12", "100"}, {"Right", "2", "100"},
                             {"Right", "12", "100"}};
  rs[static_cast<size_t>(row - 1)].grl = grl;
  return rs;
}

class GroundCheck : public FitFixture {
 protected:
  GroundCheck()
      : check(grid, panels, vars, ui, labels, [this](const forms::FlexGrid&, std::string& box) {
          ++datumCalls;
          box = "datum";
        }) {
    labels.lblFL = labels.lblGL = "as before";
  }
  AreaLabels labels;
  int datumCalls = 0;
  Check check;
};

// The fit fills no level: every reading without ground refuses the section by its row, wherever
// it lies (between two levels too), before the check touches the grid: no row removed, no level,
// area or label written. The grid's current cell is its G.R.L.
TEST_F(GroundCheck, AReadingWithoutGroundRefusesTheSectionByItsRowAndChecksNothing) {
  const GroundCase cases[] = {
      {"sent between two levels", withGround(3, ""), "Row 3, G.R.L.: the reading at Left 3" + kDelete, 3},
      {"after the last level of its side", withGround(5, ""),
       "Row 5, G.R.L.: the reading at Left 12" + kDelete, 5},
      {"before the first right level", withGround(6, "--"), "Row 6, G.R.L.: the reading at Right 2" + kDelete,
       6},
      {"at the centre", withGround(1, ""), kCentre, 1},
      {"a typed 0", withGround(7, "0"),
       "Row 7, G.R.L.: the reading at Right 12 has the ground level 0" + kAt0, 7},
      {"a typed 0.000", withGround(2, " 0.000"),
       "Row 2, G.R.L.: the reading at Left 2 has the ground level 0.000" + kAt0, 2},
      {"rounded to 0 by the step", withGround(4, "0.002"),
       "Row 4, G.R.L.: the reading at Left 4 has the ground level 0.002, which the rounding step 0.005 makes "
       "0.000" +
           kAt0,
       4},
      {"rounded to 0 from below", withGround(6, "-0.0025"),
       "Row 6, G.R.L.: the reading at Right 2 has the ground level -0.0025, which the rounding step 0.005 "
       "makes 0.000" +
           kAt0,
       6},
      {"the centre rounded to 0", withGround(1, "0.001"),
       "Row 1, G.R.L.: the centre reading has the ground level 0.001, which the rounding step 0.005 makes "
       "0.000" +
           kNoneInFiles + ".",
       1},
      {"shown as 0.000 without a step", withGround(3, "0.0004"),
       "Row 3, G.R.L.: the reading at Left 3 has the ground level 0.0004, which the grid's three decimals "
       "make 0.000; a ground level of 0.000 reads as no level in the project's files: type one at least "
       "0.001 m above or below 0 m, or delete the reading.",
       3, "0"},
  };
  for (bool command : {true, false}) {
    for (const GroundCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (command ? ", Check" : ", the preview's Check"));
      section(c.readings);
      panels.cboRound = c.step;
      forms::FlexGrid before(2, 8, 1, 1);
      fillGrid(before, c.readings);
      // A row an earlier check inserted is removed unread, so its empty level is no refusal.
      grid.setRows(grid.rows() + 1);
      before.setRows(before.rows() + 1);
      for (forms::FlexGrid* g : {&grid, &before}) {
        const int r = g->rows() - 1;
        g->setTextMatrix(r, 0, "Right");
        g->setTextMatrix(r, 1, "13");
        g->setCellBackColor(r, 1, kCalcColor);
      }
      ui.clear();
      EXPECT_FALSE(check.run(command));
      EXPECT_EQ(ui.messages, S{c.refusal + " Nothing was checked."});
      EXPECT_EQ(ui.focus, S{"MSFG"});
      EXPECT_EQ(grid.row(), c.row);
      EXPECT_EQ(grid.col(), 2);
      ASSERT_EQ(grid.rows(), before.rows()) << "the inserted row is still there";
      for (int col = 0; col < 8; ++col) EXPECT_EQ(gridColumn(grid, col), gridColumn(before, col)) << col;
      EXPECT_EQ(labels.lblFL, "as before");
      EXPECT_EQ(labels.lblGL, "as before");
      EXPECT_EQ(datumCalls, 0);
      EXPECT_TRUE(grid.visible());
    }
  }
}

// With its level typed, the same reading is checked as any other: the fit inserts its points, and
// the level typed stands in the grid.
TEST_F(GroundCheck, AGroundLevelTypedIsKept) {
  section(withGround(3, "100.4"));
  EXPECT_TRUE(check.run());
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
  EXPECT_EQ(grid.textMatrix(sideRow(grid, 'L', "3.0"), 2), "100.4");
  EXPECT_GT(grid.rows(), 8) << "the meeting points are inserted";
}

// Ground near 0 m on a sea-level datum: a level the step keeps off 0.000 is checked as any other
// and written as the step rounds it.
TEST_F(GroundCheck, GroundTheStepKeepsOff0IsCheckedAsAnyOther) {
  struct Case {
    const char* grl;
    const char* step;
    const char* written;
  };
  for (const Case& c : {Case{"0.003", "0.005", "0.005"}, Case{"-0.003", "0.005", "-0.005"},
                        Case{"0.002", "0.001", "0.002"}, Case{"0.0006", "0", "0.001"}}) {
    SCOPED_TRACE(std::string(c.grl) + " at " + c.step);
    std::vector<Reading> rs = withGround(3, c.grl);
    for (Reading& r : rs)
      if (r.grl == "100") r.grl = "0.1";
    rs[0] = {"Centr", "0", "0.1", "1.0"};
    section(rs);
    // No row is left coloured as inserted by the last check.
    for (int r = 1; r < grid.rows(); ++r)
      for (int col = 1; col < 8; ++col) grid.setCellBackColor(r, col, forms::kWindowBackground);
    panels.cboRound = c.step;
    ui.clear();
    EXPECT_TRUE(check.run());
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(grid.textMatrix(sideRow(grid, 'L', "3.0"), 2), c.written);
  }
}

// The closing calculation stops at its first refusal, shown once, and the check reports no
// success: with chkGut clear it would otherwise run again on the grid it refused.
TEST_F(GroundCheck, TheClosingCalculationStopsAtItsFirstRefusal) {
  for (int gut : {0, 1}) {
    SCOPED_TRACE(gut);
    section({{"Centr", "0", "100", "100.2"}, {"Left", "2", "100", "100.1"}, {"Left", "4", "--", "100"}});
    panels.chkGut = gut;
    ui.clear();
    datumCalls = 0;
    EXPECT_FALSE(check.closing());
    EXPECT_EQ(ui.messages, S{"Row 3, G.R.L.: the reading at Left 4" + kDelete + " Nothing was calculated."});
    EXPECT_EQ(ui.focus, S{"MSFG"}) << "the focus stays on the refused reading";
    EXPECT_EQ(datumCalls, 0);
  }
}

// Ground crossing 0 m far out: the fit meets it where its ground comes out 0.000 on both sides.
// The meeting rows are the program's own, their ground is ground at 0 m: the check ends and the
// calculation after it takes them.
const std::vector<Reading> kMeetingAt0 = {{"Centr", "0", "0.004", "5"},
                                          {"Left", "4", "0.004"},
                                          {"Left", "30", "-0.004"},
                                          {"Right", "4", "0.004"},
                                          {"Right", "30", "-0.004"}};

TEST_F(GroundCheck, AMeetingPointAt0mIsGroundAt0m) {
  section(kMeetingAt0);
  ASSERT_TRUE(check.run());
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
  int at0 = 0;
  for (int r = 1; r < grid.rows(); ++r) at0 += insertedRow(grid, r) && grid.textMatrix(r, 2) == "-";
  EXPECT_EQ(at0, 2) << "one meeting point at 0.000 on each side";
  EXPECT_NE(labels.lblFL, "--");
  // The calculation on the checked grid takes them too.
  ui.clear();
  EXPECT_NE(calculate(grid, panels, labels, ui, nullptr), Calculation::Stopped);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

// A level far beyond any real one is refused where a fit or a calculation would work from it. The
// Check takes the section's readings and nothing else: the rows an earlier check inserted (a toe
// row a check of a slip left 11,138 km out) it removes unread and works out again, and the datum
// box it proposes itself. The plain area calculation works from every row as it stands, so it
// refuses such a row by its cell.
TEST_F(GroundCheck, TheCheckReadsOnlyTheLevelsItFitsFromAndTheCalculationEveryLevel) {
  const std::vector<Reading> leftOver = {
      {"Centr", "0", "100", "100.2"},        {"Left", "2", "100"},  {"Left", "12", "100"},
      {"Left", "11138340", "-", "11138350"}, {"Right", "2", "100"}, {"Right", "12", "100"}};
  auto leftOverSection = [&] {
    section(leftOver);
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 1; c < 8; ++c) {
        if (c > 3) grid.setTextMatrix(r, c, "");
        grid.setCellBackColor(r, c, r == 4 ? kCalcColor : forms::kWindowBackground);
      }
  };
  leftOverSection();
  panels.txtDtm = "-5000000";
  EXPECT_TRUE(check.run());
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
  for (int r = 1; r < grid.rows(); ++r) EXPECT_LE(vb::Val(grid.textMatrix(r, 1)), 12) << r;
  EXPECT_EQ(panels.txtDtm, "datum");

  leftOverSection();
  labels.lblFL = "as before";
  ui.clear();
  EXPECT_EQ(calculate(grid, panels, labels, ui, nullptr), Calculation::Stopped);
  EXPECT_EQ(ui.messages,
            S{"Row 4, F.R.L.: \"11138350\" is not a level (from -10,000 to 10,000 m). Nothing was "
              "calculated."});
  EXPECT_EQ(ui.focus, S{"MSFG"});
  EXPECT_EQ(grid.row(), 4);
  EXPECT_EQ(grid.col(), 3);
  for (int col = 0; col < 8; ++col) {
    forms::FlexGrid before(2, 8, 1, 1);
    fillGrid(before, leftOver);
    EXPECT_EQ(gridColumn(grid, col), gridColumn(before, col)) << col;
  }
  EXPECT_EQ(labels.lblFL, "as before");
}

// ---------------------------------------------------------------------------------------------
// The plain area calculation

class GroundCal : public ::testing::Test {
 protected:
  Calculation cal() {
    ui.clear();
    return calculate(grid, panels, labels, ui, [this](const forms::FlexGrid&, std::string& box) {
      ++datumCalls;
      box = "datum";
    });
  }
  forms::FlexGrid grid{2, 8, 1, 1};
  Panels panels;
  AreaLabels labels;
  RecordedMessages ui;
  int datumCalls = 0;
};

// An empty G.R.L. between two levels of its side is filled by the straight line between them
// before any level is read, as the calculation always did: its filling comes from that ground.
TEST_F(GroundCal, AnEmptyGroundBetweenTwoLevelsOfItsSideIsInterpolated) {
  fillGrid(grid, {{"Centr", "0", "100", "100.5"},
                  {"Left", "2", "100", "100.5"},
                  {"Left", "3", "", "100.5"},
                  {"Left", "4", "101", "100.5"},
                  {"Right", "2", "", "100.5"},
                  {"Right", "4", "101", "100.5"}});
  EXPECT_NE(cal(), Calculation::Stopped);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
  EXPECT_EQ(gridColumn(grid, 2), (S{"100.0", "100.0", "100.5", "101.0", "100.5", "101.0"}))
      << "the right side starts again from the centre";
  EXPECT_EQ(gridColumn(grid, 4), (S{"0.5", "0.5", "-", "-", "-", "-"}));
  EXPECT_EQ(gridColumn(grid, 5), (S{"-", "-", "-", "0.5", "-", "0.5"}));
  EXPECT_EQ(labels.lblFL, "1.25");
  EXPECT_EQ(labels.lblCL, "0.25");
  EXPECT_EQ(datumCalls, 1);
}

// An empty G.R.L. the interpolation leaves (before the first or after the last level of its
// side, or the centre's) would be filled up to its F.R.L. from 0 m, and a level that comes out
// 0.000 (interpolated so, or typed so finely that the grid's three decimals show 0.000) would be
// stored as none: the section is refused by its row, and nothing is written, not even the levels
// the interpolation would fill.
TEST_F(GroundCal, AReadingCalWouldLeaveWithoutGroundRefusesTheSectionAndWritesNothing) {
  const GroundCase cases[] = {
      {"after the last level of its side",
       {{"Centr", "0", "100", "100.5"},
        {"Left", "2", "", "100.5"},
        {"Left", "4", "101", "100.5"},
        {"Left", "6", "", "100.2"},
        {"Right", "3", "100", "100.5"}},
       "Row 4, G.R.L.: the reading at Left 6" + kDelete,
       4},
      {"a right reading after a \"--\"",
       {{"Centr", "0", "100", "100.5"}, {"Right", "3", "--", "100.5"}, {"Right", "6", "", "100.5"}},
       "Row 2, G.R.L.: the reading at Right 3" + kDelete,
       2},
      {"at the centre",
       {{"Centr", "0", "", "100.5"}, {"Left", "2", "", "100.5"}, {"Left", "4", "101", "100.5"}},
       kCentre,
       1},
      {"interpolated to 0.000 on a sea-level datum",
       {{"Centr", "0", "-0.2", "0.5"},
        {"Left", "5", "-0.120", "0.5"},
        {"Left", "10.0", "", "0.5"},
        {"Left", "15", "0.120", "0.5"},
        {"Right", "3", "", "0.5"},
        {"Right", "6", "0.1", "0.5"}},
       "Row 3, G.R.L.: the reading at Left 10.0 has no ground level, and the one interpolated between its "
       "neighbours is 0.000" +
           kAt0,
       3},
      {"interpolated to 0.000 without a step",
       {{"Centr", "0", "0.1", "0.5"},
        {"Left", "2", "-0.002", "0.5"},
        {"Left", "3", "", "0.5"},
        {"Left", "4", "0.0024", "0.5"}},
       "Row 3, G.R.L.: the reading at Left 3 has no ground level, and the one interpolated between its "
       "neighbours is 0.000; a ground level of 0.000 reads as no level in the project's files: type one at "
       "least 0.001 m above or below 0 m, or delete the reading.",
       3,
       "0"},
      {"typed so finely that it shows 0.000",
       {{"Centr", "0", "0.1", "0.5"}, {"Left", "2", "0.0004", "0.5"}},
       "Row 2, G.R.L.: the reading at Left 2 has the ground level 0.0004, which the grid's three decimals "
       "make 0.000" +
           kAt0,
       2},
      {"a typed 0",
       {{"Centr", "0", "0.1", "0.5"}, {"Right", "2", "0.000", "0.5"}},
       "Row 2, G.R.L.: the reading at Right 2 has the ground level 0.000" + kAt0,
       2},
  };
  for (const GroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    fillGrid(grid, c.readings);
    panels.cboRound = c.step;
    forms::FlexGrid before(2, 8, 1, 1);
    fillGrid(before, c.readings);
    labels.lblFL = "as before";
    EXPECT_EQ(cal(), Calculation::Stopped);
    EXPECT_EQ(ui.messages, S{c.refusal + " Nothing was calculated."});
    EXPECT_EQ(ui.focus, S{"MSFG"});
    EXPECT_EQ(grid.row(), c.row);
    EXPECT_EQ(grid.col(), 2);
    for (int col = 0; col < 8; ++col) EXPECT_EQ(gridColumn(grid, col), gridColumn(before, col)) << col;
    EXPECT_EQ(labels.lblFL, "as before");
    EXPECT_EQ(datumCalls, 0);
    EXPECT_TRUE(grid.visible());
  }
}

// Rows the program inserted are its own: an empty ground between two levels of their side is
// filled as any other, to 0.000 too, and their ground of 0 (as a stored 0 loads: empty) is ground
// at 0 m. Neither refuses the section.
TEST_F(GroundCal, RowsTheProgramInsertedAreTakenWithGroundAt0m) {
  fillGrid(grid, {{"Centr", "0", "-0.2", "0.5"},
                  {"Left", "5", "-0.120", "0.5"},
                  {"Left", "10", "", "0.5"},
                  {"Left", "15", "0.120", "0.5"},
                  {"Right", "3", "0.1", "0.5"},
                  {"Right", "6", "", "0.5"}});
  for (int r : {3, 6})
    for (int c = 1; c < 8; ++c) grid.setCellBackColor(r, c, kCalcColor);
  EXPECT_NE(cal(), Calculation::Stopped);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
  EXPECT_EQ(gridColumn(grid, 2), (S{"-0.2", "-0.12", "-", "0.12", "0.1", "-"}));
  EXPECT_EQ(gridColumn(grid, 4), (S{"0.7", "0.62", "0.5", "0.38", "0.4", "0.5"}))
      << "filled from ground at 0 m";
}

}  // namespace
}  // namespace fitting::testing
