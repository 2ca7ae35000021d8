// The check's routines on the grid itself.
#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

// Builds a small grid for each test, runs one of the check's row routines on it and compares whole
// columns of text and the row marks afterwards. Row 0 and column 0 are fixed, so readings start at
// row 1, with the side in column 0, the offset in 1, ground in 2 and formation in 3. Background
// kCalcColor marks a calculated row: the inserting routines set it and clr removes rows by it. The
// routines that take no row number work at the grid's current row, so tests call setRow first.
class GridOps : public ::testing::Test {
 protected:
  GridOps() : grid(2, 8, 1, 1) {}
  std::vector<std::string> column(int c) const {
    std::vector<std::string> out;
    for (int r = 1; r < grid.rows(); ++r) out.push_back(grid.textMatrix(r, c));
    return out;
  }
  void colourRow(int r) {
    for (int c = 1; c < grid.cols(); ++c) grid.setCellBackColor(r, c, kCalcColor);
  }
  // Column 1 stands for the whole row here; the other cells are not looked at.
  bool coloured(int r) const { return grid.cellBackColor(r, 1) == kCalcColor; }
  using S = std::vector<std::string>;
  forms::FlexGrid grid;
};

TEST_F(GridOps, ClrRemovesTheInsertedRows) {
  fillGrid(grid, {{"Centr", "0", "100", "100.2"},
                  {"Left", "1.875", "100", "100.1"},
                  {"Left", "2", "100"},
                  {"Left", "3.75", "99.9", "100"},
                  {"Right", "4", "99"}});
  grid.setTextMatrix(2, 7, "rem of the removed row");
  grid.setTextMatrix(3, 7, "rem of 2");
  colourRow(2);
  colourRow(4);
  // A colour other than kCalcColor must not get its row removed, only be reset with the rest.
  grid.setCellBackColor(3, 2, forms::rgb(1, 2, 3));
  EXPECT_TRUE(clr(grid));
  EXPECT_EQ(column(1), (S{"0", "2", "4"}));
  EXPECT_EQ(column(0), (S{"Centr", "Left", "Right"}));
  EXPECT_EQ(grid.textMatrix(2, 7), "rem of 2") << "the hidden column moves with its row";
  EXPECT_EQ(grid.textMatrix(3, 7), "");
  for (int r = 1; r < grid.rows(); ++r)
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(grid.cellBackColor(r, c), forms::kWindowBackground);
  EXPECT_FALSE(clr(grid)) << "nothing left to remove";
}

TEST_F(GridOps, InsertGridRowOpensACalculatedRowBeforeTheCurrentOne) {
  fillGrid(grid, {{"Centr", "0", "100", "100"}, {"Left", "2", "99"}, {"Left", "5", "98"}});
  colourRow(3);
  grid.setRow(3);
  insertGridRow(grid);
  EXPECT_EQ(grid.row(), 3);
  EXPECT_EQ(column(0), (S{"Centr", "Left", "Left", "Left"}));
  EXPECT_EQ(column(1), (S{"0", "2", "", "5"}));
  EXPECT_TRUE(coloured(3));
  EXPECT_TRUE(coloured(4)) << "the moved row keeps its colour";
  EXPECT_FALSE(coloured(2));

  // The grid now has four readings, so this is row 4, the moved "5"; inserting before the last row
  // must work as well.
  grid.setRow(grid.rows() - 1);
  insertGridRow(grid);
  EXPECT_EQ(column(1), (S{"0", "2", "", "", "5"}));
}

TEST_F(GridOps, GridMeetPointAtTheCrossing) {
  fillGrid(grid, {{"Centr", "0", "100", "100"}, {"Left", "2", "100", "101"}, {"Left", "4", "101", "100"}});
  grid.setRow(3);
  gridMeetPoint(grid);
  EXPECT_EQ(grid.row(), 3);
  EXPECT_EQ(column(1), (S{"0", "2", "3.0", "4"}));
  EXPECT_EQ(column(2), (S{"100", "100", "100.5", "101"}));
  EXPECT_EQ(column(3), (S{"100", "101", "100.5", "--"}));
  EXPECT_TRUE(coloured(3));
}

// No meeting row goes in at an offset that the row above or the current row shows: that row is
// the meeting point, keeps its ground and takes it as its formation level.
struct MeetOnARowCase {
  const char* name;
  // Both must be on one side, since the crossing is worked out between them.
  Reading above, current;  // rows 2 and 3, below the centre
  int meetingRow;          // the row that is the meeting point afterwards
  // Expected columns 1 to 3 from the centre row down; four entries mean that a meeting row went
  // in.
  std::vector<std::string> offsets, grl, frl;
};
// googletest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const MeetOnARowCase& c, std::ostream* os) { *os << c.name; }

class GridMeetPointOn : public GridOps, public ::testing::WithParamInterface<MeetOnARowCase> {};

TEST_P(GridMeetPointOn, ARowsOffsetIsThatRow) {
  const MeetOnARowCase& c = GetParam();
  fillGrid(grid, {{"Centr", "0", "100", "100"}, c.above, c.current});
  grid.setRow(3);
  gridMeetPoint(grid);
  EXPECT_EQ(grid.row(), c.meetingRow);
  EXPECT_EQ(column(1), c.offsets);
  EXPECT_EQ(column(2), c.grl);
  EXPECT_EQ(column(3), c.frl);
  // Three readings go in, so a fourth offset is the inserted row, which lands at row 3. Without an
  // insertion no row may be coloured, the meeting row included.
  for (int r = 1; r < grid.rows(); ++r) EXPECT_EQ(coloured(r), c.offsets.size() == 4 && r == 3) << r;
}

// The fill height at the two rows gives the crossing. In KeptToTheCurrentRow it falls from 1 to
// 0.9 over 1 m, so the lines would meet at 12, far past the current row at 3. In AMillimetreOff
// the ground rises 1 m per metre from 100 to a formation of 100.001, which gives 2.001.
const MeetOnARowCase kMeetOnARow[] = {
    // The ground meets the formation at the row above: the lines cross at its offset.
    {"AtTheRowAbove",
     {"Left", "2", "100", "100"},
     {"Left", "4", "101", "102"},
     2,
     {"0", "2", "4"},
     {"100", "100", "101"},
     {"100", "100.0", "--"}},
    // The formation lies above the ground at both rows: the crossing is kept to the current row.
    {"KeptToTheCurrentRow",
     {"Left", "2", "100", "101"},
     {"Left", "3", "100.2", "101.1"},
     3,
     {"0", "2", "3"},
     {"100", "100", "100.2"},
     {"100", "101", "100.2"}},
    // Crossings 0.4 mm from a row show that row's offset ("2.0", "4.0").
    {"WithinTheRoundingOfTheRowAbove",
     {"Left", "2", "100", "100.0004"},
     {"Left", "4", "102", "100.0004"},
     2,
     {"0", "2", "4"},
     {"100", "100", "102"},
     {"100", "100.0", "--"}},
    {"WithinTheRoundingOfTheCurrentRow",
     {"Left", "2", "100", "101"},
     {"Left", "4", "100", "99.9998"},
     3,
     {"0", "2", "4"},
     {"100", "100", "100"},
     {"100", "101", "100.0"}},
    // A millimetre from the row above is an offset of its own.
    {"AMillimetreOff",
     {"Left", "2", "100", "100.001"},
     {"Left", "4", "102", "100.001"},
     3,
     {"0", "2", "2.001", "4"},
     {"100", "100", "100.001", "102"},
     {"100", "100.001", "100.001", "--"}},
};
// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(GridOps, GridMeetPointOn, ::testing::ValuesIn(kMeetOnARow),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridOps, GridGrlOnTheLineBetweenNeighbours) {
  fillGrid(grid,
           {{"Centr", "0", "100", "100"}, {"Left", "2", "100"}, {"Left", "3", ""}, {"Left", "4", "101"}});
  grid.setRow(3);
  gridGrl(grid);
  EXPECT_EQ(grid.textMatrix(3, 2), "100.5");
  EXPECT_EQ(grid.row(), 3);

  // Both neighbours now stand at offset 2, which leaves no length to interpolate over. The 100.5
  // from the first call is overwritten.
  grid.setTextMatrix(4, 1, "2");
  gridGrl(grid);
  EXPECT_EQ(grid.textMatrix(3, 2), "100.0") << "neighbours at one offset: the ground above";
}

class DontTake : public GridOps {
 protected:
  // Both sides have a reading exactly at their width, left 1.8 and right 2.5, so each gets split.
  // The right 1.8 lies inside its own width and shows that the sides are measured separately.
  DontTake() {
    fillGrid(grid, {{"Centr", "0", "100", "100.2"},
                    {"Left", "0.9", "100", "100.1"},
                    {"Left", "1.8", "99.9", "100"},
                    {"Left", "3.0", "99", "99.8"},
                    {"Right", "1.8", "99.9", "100"},
                    {"Right", "2.5", "99.8", "99.9"}});
    // Filled so that cells cleared to "--" can be told from those that are kept or copied.
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 4; c <= 6; ++c) grid.setTextMatrix(r, c, "0.1");
    panels.txtMidA = {"1.8", "2.5"};
  }
  Panels panels;
  RecordedMessages ui;
};

TEST_F(DontTake, ReadingsInsideKeepTheGroundAndTheEdgeIsSplit) {
  colourRow(4);  // an inserted row further out keeps its mark when rows move
  dontTake(grid, panels, ui);
  EXPECT_TRUE(ui.messages.empty());
  // The reading at the width stays as the inner edge, and a copy goes in 0.01 further out: 1.8
  // gives 1.81 and 2.5 gives 2.51.
  EXPECT_EQ(column(1), (S{"0", "0.9", "1.8", "1.81", "3.0", "1.8", "2.5", "2.51"}));
  // Inside the width formation becomes the ground level; the copy keeps the formation its reading
  // had, 100 at 1.81 and 99.9 at 2.51.
  EXPECT_EQ(column(3), (S{"100", "100", "99.9", "100", "99.8", "99.9", "99.8", "99.9"}));
  EXPECT_EQ(column(4), (S{"--", "--", "--", "0.1", "0.1", "--", "--", "0.1"}));
  EXPECT_EQ(column(6), (S{"--", "--", "--", "0.1", "0.1", "--", "--", "0.1"}));
  EXPECT_TRUE(coloured(4)) << "the copy at 1.81";
  EXPECT_TRUE(coloured(5)) << "the coloured row moved down with its mark";
  EXPECT_FALSE(coloured(3));
  EXPECT_FALSE(coloured(6));
  EXPECT_TRUE(coloured(8)) << "the last reading of the grid is split as well";
}

TEST_F(DontTake, WidthThatIsNotANumberEndsTheMarking) {
  panels.txtMidA = {"1.8", "wide"};
  dontTake(grid, panels, ui);
  EXPECT_EQ(ui.messages, (S{"Type mismatch"}));
  EXPECT_EQ(grid.textMatrix(2, 3), "100") << "left readings already marked stay marked";
  // Row 6 is the right 1.8, moved down one by the split on the left; its ground is 99.9, so 100 is
  // its untouched formation.
  EXPECT_EQ(grid.textMatrix(6, 3), "100") << "the first right reading is not reached";
}

}  // namespace
}  // namespace fitting::testing
