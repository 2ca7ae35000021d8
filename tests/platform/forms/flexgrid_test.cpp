/*
 * Checks FlexGrid through its public calls: texts and formats of cells, the current cell and
 * selection, changes of shape, merging, and what listeners are told. The ReadingsGrid tests each
 * start from a fresh grid of four rows and eight columns filled by SetUp, while the plain tests
 * build a grid shaped for their own rule. Rows and columns count from 0, heading rows included. A
 * cell is reached either by explicit row and column or through the current cell, and several
 * checks write one way and read the other. Steps within a test build on one another, since the
 * current cell, selection, fill style and formats carry over.
 */
#include "platform/forms/flexgrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/error.h"

namespace {

using forms::FlexGrid;

// The grid of readings as window code sets it up: a heading row, a centre row, two readings.
struct ReadingsGrid : ::testing::Test {
  // Four rows and eight columns, of which one row and no column are fixed; the current cell
  // therefore starts at row 1, column 0, below the heading.
  FlexGrid g{4, 8, 1, 0};
  // The centre row gets no offset, so column 1 reads "Offset", "", "5", "7.5"; later tests compare
  // against exactly that list, the empty text included.
  void SetUp() override {
    const char* heads[] = {"Side", "Offset", "G.R.L.", "F.R.L.", "Filing", "Cuting", "Area", "Rem"};
    for (int c = 0; c < 8; ++c) g.setTextMatrix(0, c, heads[c]);
    g.setTextMatrix(1, 0, "Center");
    g.setTextMatrix(2, 0, "Left");
    g.setTextMatrix(2, 1, "5");
    g.setTextMatrix(3, 0, "Right");
    g.setTextMatrix(3, 1, "7.5");
  }
  // Walks as many rows as the grid has at the time of the call, so comparing the result with a
  // list checks the row count along with the texts.
  std::vector<std::string> column(int c) const {
    std::vector<std::string> v;
    for (int r = 0; r < g.rows(); ++r) v.push_back(g.textMatrix(r, c));
    return v;
  }
};

TEST_F(ReadingsGrid, CurrentCellAddressingReadsAndWritesTheSameCellsAsTextMatrix) {
  g.setRow(2);
  g.setCol(2);
  g.setText("100.25");
  EXPECT_EQ(g.textMatrix(2, 2), "100.25");
  g.setTextMatrix(3, 2, "99.5");
  g.setRow(3);
  EXPECT_EQ(g.text(), "99.5");
  // The column stays when only the row moves: a fault that mixed the two would read row 3's Side.
  EXPECT_EQ(g.col(), 2);
  // A fixed row can be made current from code; only a row outside 0 to 3 is refused.
  g.setRow(0);
  EXPECT_EQ(g.text(), "G.R.L.");
}

TEST_F(ReadingsGrid, OutsideTheGridIsARuntimeErrorWithItsNumber) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int number;
  };
  // Each act makes one call that must throw. With four rows and eight columns, 4 and 8 are the
  // first numbers past the end, and setRows(0) would leave fewer rows than the one fixed row.
  const std::vector<Case> cases = {
      {"row = rows", [&] { g.setRow(4); }, forms::kErrInvalidRow},
      {"row < 0", [&] { g.setRow(-1); }, forms::kErrInvalidRow},
      {"col = cols", [&] { g.setCol(8); }, forms::kErrInvalidCol},
      {"textMatrix row", [&] { (void)g.textMatrix(9, 0); }, forms::kErrInvalidRow},
      {"textMatrix col", [&] { g.setTextMatrix(0, 8, "x"); }, forms::kErrInvalidCol},
      {"colWidth", [&] { g.setColWidth(8, 100); }, forms::kErrInvalidCol},
      {"removeItem heading", [&] { g.removeItem(0); }, forms::kErrInvalidRow},
      {"rows below fixed", [&] { g.setRows(0); }, forms::kErrInvalidValue},
      {"alignment code", [&] { g.setCellAlignment(10); }, forms::kErrInvalidValue},
  };
  for (const auto& c : cases) {
    try {
      c.act();
      // Reached only when the call returned normally. It records a failure without leaving the
      // test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const forms::Error& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
      EXPECT_FALSE(e.description().empty()) << c.what;
    }
  }
  // A failed move leaves the current cell where it was.
  EXPECT_EQ(g.row(), 1);
  // Holds because no case moves the current cell successfully; a case added above that does would
  // break these last two checks.
  EXPECT_EQ(g.col(), 0);
}

// Dropped rows must lose their formats for good, or a reading added later would show up coloured
// as a calculated one.
TEST_F(ReadingsGrid, ShrinkingDropsRowsAndGrowingAddsEmptyUnformattedOnes) {
  g.setCellBackColor(3, 1, 13158650);
  g.setCellFontBold(3, 1, true);
  // Puts the current cell in a row about to go: setRows(2) leaves rows 0 and 1, so the current row
  // must come back from 3 to 1.
  g.setRow(3);
  g.setRows(2);
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(g.row(), 1) << "the current row stays inside the grid";
  g.setRows(5);
  // Row 3 comes back empty: no text, colour or bold left over from the dropped row.
  EXPECT_EQ(g.textMatrix(3, 0), "");
  EXPECT_EQ(g.textMatrix(3, 1), "");
  EXPECT_EQ(g.cellBackColor(3, 1), g.backColor());
  EXPECT_FALSE(g.cellFontBold(3, 1));
  EXPECT_EQ(g.textMatrix(1, 0), "Center");
}

// A cell's text belongs to its row and column, not to its place in a running count: cell (2, 1) is
// number 17 in a grid eight wide but number 7 in one three wide, and "5" must be found there
// either way.
TEST_F(ReadingsGrid, ChangingTheColumnCountKeepsEachTextInItsCell) {
  g.setCols(3);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Offset", "", "5", "7.5"}));
  g.setCols(9);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Offset", "", "5", "7.5"}));
  EXPECT_EQ(column(0), (std::vector<std::string>{"Side", "Center", "Left", "Right"}));
  // Column 8 did not exist before, so it must come with no text and the default width.
  EXPECT_EQ(g.textMatrix(2, 8), "");
  EXPECT_EQ(g.colWidth(8), FlexGrid::kDefaultColWidth);
}

TEST_F(ReadingsGrid, SettingRowOrColCollapsesTheSelectionOntoIt) {
  g.select(1, 0, 3, 2);
  EXPECT_EQ(g.selection(), (forms::CellRange{1, 0, 3, 2}));
  // Only the row end of the selection follows: the range was rows 1 to 3 and columns 0 to 2, and
  // colSel stays 2 until setCol(1) below brings it to 1 as well.
  g.setRow(2);
  EXPECT_EQ(g.rowSel(), 2);
  EXPECT_EQ(g.colSel(), 2) << "setRow leaves the column selection alone";
  g.setCol(1);
  EXPECT_EQ(g.selection(), (forms::CellRange{2, 1, 2, 1}));
  // The selection's other end may lie above and left of the current cell; selection() sorts.
  g.setRowSel(1);
  g.setColSel(0);
  EXPECT_EQ(g.selection(), (forms::CellRange{1, 0, 2, 1}));
}

TEST(FlexGridColours, CalculatedColourAndDefaultsTellCodeColouredCellsApart) {
  // Red sits in the lowest byte, then green, then blue: 250 + 200 * 256 + 200 * 65536 = 13158650.
  EXPECT_EQ(forms::rgb(250, 200, 200), 13158650u);
  EXPECT_EQ(forms::redOf(13158650), 250);
  EXPECT_EQ(forms::greenOf(13158650), 200);
  EXPECT_EQ(forms::blueOf(13158650), 200);

  // One fixed row and one fixed column here, so both (0, 1) and (1, 0) count as heading cells.
  FlexGrid g(3, 3, 1, 1);
  // Never-set cells report the grid's colours: heading cells the fixed ones.
  EXPECT_EQ(g.cellBackColor(1, 1), forms::kWindowBackground);
  EXPECT_EQ(g.cellBackColor(0, 1), forms::kButtonFace);
  EXPECT_EQ(g.cellBackColor(1, 0), forms::kButtonFace);
  EXPECT_EQ(g.cellForeColor(2, 2), forms::kWindowText);
  // A cell without a colour of its own follows the grid's colour as it changes, and still counts
  // as not set afterwards.
  g.setBackColor(forms::rgb(255, 255, 255));
  EXPECT_EQ(g.cellBackColor(2, 2), forms::rgb(255, 255, 255));
  EXPECT_FALSE(g.cellBackColorSet(2, 2));

  // The setters without a row and column act on the current cell, (2, 1), so the reads by explicit
  // position below show where the colour went.
  g.setRow(2);
  g.setCol(1);
  g.setCellBackColor(13158650);
  g.setCellForeColor(forms::rgb(0, 0, 255));
  EXPECT_EQ(g.cellBackColor(), 13158650u);
  EXPECT_EQ(g.cellBackColor(2, 1), 13158650u);
  EXPECT_EQ(g.cellForeColor(2, 1), forms::rgb(0, 0, 255));
  EXPECT_NE(g.cellBackColor(2, 2), 13158650u) << "only the current cell is coloured";
  // Black is a colour like any other, not "unset".
  g.setCellBackColor(0);
  EXPECT_EQ(g.cellBackColor(), 0u);
  // Whether a colour was set is told apart from its value; a test for a nonzero colour would take
  // this black cell for an unset one.
  EXPECT_TRUE(g.cellBackColorSet(2, 1));
}

TEST(FlexGridFormats, AlignmentAndBoldPerCellAndRepeatFillOverTheSelection) {
  FlexGrid g(4, 4, 1, 0);
  EXPECT_EQ(g.cellAlignment(1, 1), forms::AlignGeneral);
  g.setRow(1);
  g.setCol(1);
  for (int code : {1, 4, 7}) {
    g.setCellAlignment(code);
    EXPECT_EQ(g.cellAlignment(), code);
  }
  // Repeat fill: the current-cell setters cover the whole selection, nothing outside it.
  g.setFillStyle(forms::FillStyle::Repeat);
  // Covers rows 0 and 1 across all four columns, so the heading row is filled too, and the current
  // cell becomes (0, 0).
  g.select(0, 0, 1, 3);
  g.setCellFontBold(true);
  g.setCellAlignment(forms::AlignCenterCenter);
  g.setText("x");
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // The row alone decides, because the selection spans the full width.
      bool in = r <= 1;
      EXPECT_EQ(g.cellFontBold(r, c), in) << r << "," << c;
      EXPECT_EQ(g.cellAlignment(r, c) == forms::AlignCenterCenter, in) << r << "," << c;
      EXPECT_EQ(g.textMatrix(r, c), in ? "x" : "") << r << "," << c;
    }
  // The selection still covers two rows, yet in Single style the setter reaches just the current
  // cell (0, 0), and its neighbour (0, 1) stays bold.
  g.setFillStyle(forms::FillStyle::Single);
  g.setCellFontBold(false);
  EXPECT_FALSE(g.cellFontBold(0, 0));
  EXPECT_TRUE(g.cellFontBold(0, 1));
}

TEST(FlexGridSizes, WidthsAndHeightsInTwipsConvertAtFifteenToThePixel) {
  FlexGrid g(2, 8, 1, 0);
  const int widths[] = {650, 880, 970, 970, 880, 880, 970, 2};
  for (int c = 0; c < 8; ++c) g.setColWidth(c, widths[c]);
  EXPECT_EQ(g.colWidth(7), 2);
  // 650 / 15 is 43.3, giving 43 pixels, and 2 / 15 gives 0. The grid itself keeps the width in
  // twips, so colWidth returns what was set.
  EXPECT_EQ(forms::twipsToPixels(g.colWidth(0)), 43);
  EXPECT_EQ(forms::twipsToPixels(g.colWidth(7)), 0) << "the Rem column is out of sight";
  g.setRowHeight(1, 450);
  EXPECT_EQ(g.rowHeight(1), 450);
  EXPECT_EQ(g.rowHeight(0), FlexGrid::kDefaultRowHeight);
}

TEST_F(ReadingsGrid, InsertedRowPushesRowsDownWithTheirColoursAndRemovalPullsThemUp) {
  g.setCellBackColor(3, 1, 13158650);  // the Right reading is a calculated one
  // The text is split at the tab into columns 0 and 1, and the row goes in at index 3, pushing the
  // Right reading to row 4.
  g.addItem("Left\t6", 3);
  EXPECT_EQ(column(0), (std::vector<std::string>{"Side", "Center", "Left", "Left", "Right"}));
  EXPECT_EQ(g.textMatrix(3, 1), "6");
  EXPECT_EQ(g.cellBackColor(3, 1), g.backColor()) << "the new row is not calculated";
  EXPECT_EQ(g.cellBackColor(4, 1), 13158650u) << "the colour moved down with its row";

  g.setRow(3);
  g.removeItem(3);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Offset", "", "5", "7.5"}));
  EXPECT_EQ(g.cellBackColor(3, 1), 13158650u) << "the colour moved back up with its row";
  EXPECT_EQ(g.cellBackColor(2, 1), g.backColor());

  // Removing the last row while it is current leaves the cursor on the new last row.
  g.setRow(3);
  // Row 3 is the last of four here, so the current row has to step back to 2.
  g.removeItem(3);
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(g.row(), 2);
}

// A block of rows goes in or out in one step: the rows below move with every format a cell and a
// row have, the new rows are empty and unformatted, and the block taken out again leaves the grid
// as it was.
TEST_F(ReadingsGrid, ABlockOfRowsMovesTheRowsBelowWithAllTheirFormats) {
  // Row 2 (Left 5) and row 3 (Right 7.5) formatted every way a row can be.
  g.setCellBackColor(2, 1, 13158650);
  g.setCellForeColor(2, 2, forms::rgb(0, 0, 255));
  g.setCellAlignment(2, 3, forms::AlignCenterCenter);
  g.setCellFontBold(3, 0, true);
  g.setRowHeight(3, 400);
  g.setMergeRow(3, true);
  // Puts what a row shows into one string, so whole rows compare at once. The "s" mark tells a
  // cell given a colour from one that merely reports the grid's own, which the colour number alone
  // could not.
  auto rowLooks = [&](int r) {
    std::string s;
    for (int c = 0; c < g.cols(); ++c)
      s += g.textMatrix(r, c) + "/" + std::to_string(g.cellBackColor(r, c)) + "/" +
           std::to_string(g.cellForeColor(r, c)) + "/" + std::to_string(g.cellAlignment(r, c)) + "/" +
           (g.cellFontBold(r, c) ? "b" : "") + (g.cellBackColorSet(r, c) ? "s" : "") + " ";
    return s + std::to_string(g.rowHeight(r)) + (g.mergeRow(r) ? " merged" : "");
  };
  std::vector<std::string> before;
  for (int r = 0; r < g.rows(); ++r) before.push_back(rowLooks(r));
  // The current cell stands in the very row where the block goes in, which shows that it stays at
  // row 2 instead of following its reading down to row 5.
  g.select(2, 1, 2, 1);

  g.addRows(2, 3);
  // Stops the test if the count is off, since the checks below read rows up to 6: old rows 2 and 3
  // move to 5 and 6.
  ASSERT_EQ(g.rows(), 7);
  EXPECT_EQ(rowLooks(1), before[1]);
  for (int r = 2; r <= 4; ++r) {
    EXPECT_EQ(column(0)[r], "") << r;
    for (int c = 0; c < g.cols(); ++c) {
      EXPECT_FALSE(g.cellBackColorSet(r, c)) << r << "," << c;
      EXPECT_EQ(g.cellForeColor(r, c), g.foreColor());
      EXPECT_EQ(g.cellAlignment(r, c), forms::AlignGeneral);
      EXPECT_FALSE(g.cellFontBold(r, c));
    }
    EXPECT_EQ(g.rowHeight(r), FlexGrid::kDefaultRowHeight);
    EXPECT_FALSE(g.mergeRow(r));
  }
  EXPECT_EQ(rowLooks(5), before[2]);
  EXPECT_EQ(rowLooks(6), before[3]);
  EXPECT_EQ(g.row(), 2) << "the current cell keeps its row number";
  EXPECT_EQ(g.col(), 1);

  // Takes out exactly the rows just added, so each row must look as it did before, heights and
  // merge flags included.
  g.removeRows(2, 3);
  ASSERT_EQ(g.rows(), 4);
  for (int r = 0; r < g.rows(); ++r) EXPECT_EQ(rowLooks(r), before[r]) << r;

  // A block at the end, and one taken from under the current cell at the end: the cursor goes to
  // the new last row.
  g.addRows(4, 2);
  EXPECT_EQ(column(0), (std::vector<std::string>{"Side", "Center", "Left", "Right", "", ""}));
  // The grid now has six rows. Removing rows 3 to 5 takes the current one away, so it falls back
  // to row 2, while column 2 is kept.
  g.select(5, 2, 5, 2);
  g.removeRows(3, 3);
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(g.row(), 2);
  EXPECT_EQ(g.col(), 2);
  EXPECT_EQ(rowLooks(2), before[2]);
}

// A block that does not fit the grid is refused whole with the grid's error, changing nothing.
TEST_F(ReadingsGrid, ABlockOfRowsOutsideTheGridIsRefusedWhole) {
  // Adding may name index 4, just past the last row, but not 5. Removing 3 rows from row 2 would
  // need rows 2 to 4, and the last is 3.
  const struct {
    const char* what;
    bool add;
    int index, count, number;
  } cases[] = {
      {"added before the first row", true, -1, 1, forms::kErrInvalidRow},
      {"added past the end", true, 5, 1, forms::kErrInvalidRow},
      {"a count below 0 added", true, 1, -1, forms::kErrInvalidValue},
      {"the heading removed", false, 0, 2, forms::kErrInvalidRow},
      {"removed past the end", false, 2, 3, forms::kErrInvalidRow},
      {"a count below 0 removed", false, 2, -1, forms::kErrInvalidValue},
  };
  for (const auto& c : cases) {
    try {
      if (c.add)
        g.addRows(c.index, c.count);
      else
        g.removeRows(c.index, c.count);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const forms::Error& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
    }
    // Checked after each case, so that a refused call which had already moved some rows is
    // reported under its own name.
    EXPECT_EQ(column(1), (std::vector<std::string>{"Offset", "", "5", "7.5"})) << c.what;
  }
  // A count of 0 is no error: it does nothing, unlike a count below 0.
  g.addRows(2, 0);
  g.removeRows(2, 0);
  EXPECT_EQ(g.rows(), 4);
}

// The first item has four parts for three columns: the empty second part keeps its place, so "c"
// lands in column 2, and "d" is dropped. Parts an item lacks leave empty cells, and an empty item
// still adds a row.
TEST(FlexGridRows, AddItemSplitsOnTabsAndIgnoresPartsBeyondTheLastColumn) {
  FlexGrid g(1, 3, 1, 0);
  g.addItem("a\t\tc\td");
  g.addItem("only");
  g.addItem("");
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.textMatrix(1, 0), "a");
  EXPECT_EQ(g.textMatrix(1, 1), "");
  EXPECT_EQ(g.textMatrix(1, 2), "c");
  EXPECT_EQ(g.textMatrix(2, 0), "only");
  EXPECT_EQ(g.textMatrix(2, 1), "");
  EXPECT_EQ(g.textMatrix(3, 0), "");
  EXPECT_THROW(g.addItem("x", 9), forms::Error);
}

// The heading texts go as well, so a window must set them again after clear(); widths and the
// current row need no setting again.
TEST_F(ReadingsGrid, ClearEmptiesTextsAndFormatsButKeepsShapeAndWidths) {
  g.setColWidth(7, 2);
  g.setCellBackColor(2, 2, 13158650);
  g.setCellFontBold(0, 0, true);
  g.setCellAlignment(1, 1, 7);
  g.setRow(2);
  g.clear();
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cols(), 8);
  EXPECT_EQ(g.colWidth(7), 2);
  EXPECT_EQ(g.row(), 2);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(g.textMatrix(r, c), "");
  EXPECT_EQ(g.cellBackColor(2, 2), g.backColor());
  EXPECT_FALSE(g.cellFontBold(0, 0));
  EXPECT_EQ(g.cellAlignment(1, 1), forms::AlignGeneral);
}

// Merging: one table of small grids, each showing one rule.
TEST(FlexGridMerge, MergedRangesFollowTheRowAndColumnRules) {
  // r and c name the cell asked about, and expect is the block it belongs to, both corners
  // included; a cell that merges with nothing expects itself.
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> cells;
    forms::MergeMode mode;
    std::vector<int> mergeRows, mergeCols;
    int r, c;
    forms::CellRange expect;
  };
  using forms::MergeMode;
  // Merging across needs the row's flag and merging down the column's. In the last case (0, 0)
  // could join either way, but the run across wins, and it cannot grow down because row 1 holds
  // "Cut" beside "Fill".
  const std::vector<Case> cases = {
      {"never merges", {{"A", "A"}, {"x", "y"}}, MergeMode::Never, {0}, {0, 1}, 0, 1, {0, 1, 0, 1}},
      {"heading pair across",
       {{"Road class", "Road class", "Plain"}, {"1", "2", "3"}},
       MergeMode::Free,
       {0},
       {},
       0,
       1,
       {0, 0, 0, 1}},
      {"row without the flag", {{"A", "A"}, {"B", "B"}}, MergeMode::Free, {0}, {}, 1, 0, {1, 0, 1, 0}},
      {"empty texts stay apart", {{"", ""}, {"", ""}}, MergeMode::Free, {0, 1}, {0, 1}, 0, 0, {0, 0, 0, 0}},
      {"down a column",
       {{"Chn", "L"}, {"Chn", "R"}, {"--", "1"}},
       MergeMode::Free,
       {},
       {0},
       1,
       0,
       {0, 0, 1, 0}},
      {"run of -- in data rows",
       {{"h"}, {"--"}, {"--"}, {"--"}, {"N"}},
       MergeMode::Free,
       {},
       {0},
       2,
       0,
       {1, 0, 3, 0}},
      {"column without the flag", {{"A", "A"}, {"A", "A"}}, MergeMode::Free, {}, {0}, 0, 1, {0, 1, 0, 1}},
      {"block spans two heading rows",
       {{"Fill", "Fill", "Z"}, {"Fill", "Fill", "Y"}, {"1", "2", "3"}},
       MergeMode::Free,
       {0, 1},
       {0, 1, 2},
       1,
       0,
       {0, 0, 1, 1}},
      {"block stops where the run differs",
       {{"Fill", "Fill"}, {"Fill", "Cut"}},
       MergeMode::Free,
       {0, 1},
       {0, 1},
       0,
       1,
       {0, 0, 0, 1}},
  };
  for (const auto& k : cases) {
    int rows = static_cast<int>(k.cells.size()), cols = static_cast<int>(k.cells[0].size());
    // No fixed rows or columns, so the texts, the mode and the flags alone decide what merges.
    FlexGrid g(rows, cols, 0, 0);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) g.setTextMatrix(r, c, k.cells[r][c]);
    g.setMergeCells(k.mode);
    for (int r : k.mergeRows) g.setMergeRow(r, true);
    for (int c : k.mergeCols) g.setMergeCol(c, true);
    auto m = g.mergedRange(k.r, k.c);
    EXPECT_EQ(m, k.expect) << k.what << ": got " << m.row1 << "," << m.col1 << " - " << m.row2 << ","
                           << m.col2;
    // Every cell of a merged block reports the same block.
    for (int r = m.row1; r <= m.row2; ++r)
      for (int c = m.col1; c <= m.col2; ++c)
        EXPECT_EQ(g.mergedRange(r, c), m) << k.what << " at " << r << "," << c;
  }
}

// Keeps the change bits of each notification in order, so a test can check both how many came and
// what each one said.
struct RecordingListener : forms::FlexGridListener {
  std::vector<unsigned> calls;
  void gridChanged(unsigned changes) override { calls.push_back(changes); }
};

TEST(FlexGridNotify, RedrawOffCollectsChangesIntoOneNotificationButVisibilityIsImmediate) {
  FlexGrid g(1, 8, 1, 0);
  RecordingListener l;
  g.addListener(&l);
  g.setRedraw(false);
  for (int i = 0; i < 100; ++i) g.addItem("a\tb");
  g.setTextMatrix(5, 1, "x");
  g.setColWidth(0, 500);
  EXPECT_TRUE(l.calls.empty());
  // Passes redraw being off with the Visibility bit alone; the changes collected so far stay
  // waiting until redraw is turned on.
  g.setVisible(false);
  ASSERT_EQ(l.calls.size(), 1u);
  EXPECT_EQ(l.calls[0], forms::FlexGridListener::Visibility);
  g.setRedraw(true);
  ASSERT_EQ(l.calls.size(), 2u);
  using L = forms::FlexGridListener;
  // The mask lets other bits be present too, but these three must have survived the collecting.
  EXPECT_EQ(l.calls[1] & (L::Structure | L::Cells | L::Layout), L::Structure | L::Cells | L::Layout);
  // Redraw is on again, so the text set next would be notified at once if the listener were still
  // attached.
  g.removeListener(&l);
  g.setTextMatrix(1, 1, "y");
  EXPECT_EQ(l.calls.size(), 2u);
}

TEST(FlexGridNotify, SelChangeRunsForEveryMoveOfTheCurrentCellFromCode) {
  FlexGrid g(5, 3, 1, 0);
  std::vector<std::pair<int, int>> seen;
  // Reads the position from inside the handler, so the grid must have moved the current cell
  // before it calls.
  g.onSelChange = [&] { seen.emplace_back(g.row(), g.col()); };
  g.setRow(2);
  g.setRow(2);  // no move
  g.setCol(1);
  // Row and column both change here but are reported once, as (3, 2). With three rows left, the
  // last entry is (2, 2).
  g.select(3, 2, 4, 2);
  g.setRows(3);  // the current row falls off the grid and moves to the last row
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {3, 2}, {2, 2}}));
}

}  // namespace
