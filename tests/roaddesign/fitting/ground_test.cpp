// Readings without a ground level (an empty G.R.L., as a reading the field book sends to a new
// offset comes; "--", "-" and "0" read the same): the Check and the plain area calculation never
// take them for ground at 0 m.
#include <string>
#include <vector>

#include "roaddesign/fitting/check.h"
#include "roaddesign/fitting/ground.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

using S = std::vector<std::string>;

const std::string kDelete = " has no ground level; type its ground level or delete the reading.";
const std::string kCentre = "Row 1, G.R.L.: the centre reading has no ground level; type its ground level.";

struct GroundCase {
  const char* name;
  std::vector<Reading> readings;
  std::string refusal;  // without what the refusal stops
  int row;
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
      {"a typed 0", withGround(7, "0"), "Row 7, G.R.L.: the reading at Right 12" + kDelete, 7},
      {"at the centre", withGround(1, ""), kCentre, 1},
  };
  for (bool command : {true, false}) {
    for (const GroundCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (command ? ", Check" : ", the preview's Check"));
      section(c.readings);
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
// side, or the centre's) would be filled up to its F.R.L. from 0 m: the section is refused by
// its row, and nothing is written, not even the levels the interpolation would fill.
TEST_F(GroundCal, AnEmptyGroundTheInterpolationLeavesRefusesTheSectionAndWritesNothing) {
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
  };
  for (const GroundCase& c : cases) {
    SCOPED_TRACE(c.name);
    fillGrid(grid, c.readings);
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

}  // namespace
}  // namespace fitting::testing
