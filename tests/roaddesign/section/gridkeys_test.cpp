// The command keys and the row operations on the grid model, without a window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/error.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/section/gridkeys.h"
#include "roaddesign/section/gridrows.h"

using namespace section;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// A grid of readings: heading row and the given rows (Side, Offset, G.R.L., F.R.L., Filing,
// Cuting, Area, Rem; missing cells empty).
struct Grid {
  // Vector row r lands in grid row r + 1, because grid row 0 is the heading. The grid has all
  // eight columns even when the given rows are shorter, so a row of three texts leaves F.R.L. to
  // Rem empty.
  explicit Grid(const Rows& rows) : g(static_cast<int>(rows.size()) + 1, 8, 1, 0) {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) g.setTextMatrix(r + 1, c, rows[r][c]);
  }
  // Skips the heading, so element 0 is the centre in grid row 1. The default of four columns stops
  // at F.R.L.; a test that touches Filing, Cuting, Area or Rem must ask for 8 to see it.
  Rows cells(int ncols = 4) const {
    Rows out;
    for (int r = 1; r < g.rows(); ++r) {
      out.emplace_back();
      for (int c = 0; c < ncols; ++c) out.back().push_back(g.textMatrix(r, c));
    }
    return out;
  }
  void at(int r, int c) {
    g.setRow(r);
    g.setCol(c);
  }
  forms::FlexGrid g;
  std::string CurSd = "L";
  bool OldSec = false, CorrMade = false;
  float LstOft = 0, OldVal = 0;
  // The key functions change these members through st, and a test may set them after construction
  // and still be heard. So st must stay declared below the members it is bound to, and a Grid must
  // not be copied: the copy's st would still refer to the first Grid's members.
  KeyState st{CurSd, OldSec, CorrMade, LstOft, OldVal};
};

// Grid rows 1 to 4 in the order centre, left readings outwards, right readings. Only the centre
// has a numeric F.R.L.; the "--" entries check that arithmetic leaves such text alone.
const Rows kSection = {{"Center", "0", "100", "100.5"},
                       {"Left", "5", "100.2", "--"},
                       {"Left", "10", "100.4", "--"},
                       {"Right", "5", "99.6", "--"}};

}  // namespace

// Typing: digits and one point, the length limit, Backspace, Delete and Esc.
TEST(GridKeys, TypingAppendsDigitsOnePointAndStopsAtTheLengthLimit) {
  Grid t({{"Center", "0", ""}});
  t.at(1, kGrl);
  // The second point also returns true although it is not appended: true means the key was dealt
  // with, not that the text grew.
  for (char ch : std::string("12.5.")) EXPECT_TRUE(typeChar(t.g, t.st, ch));
  EXPECT_EQ(t.g.text(), "12.5");
  EXPECT_TRUE(t.CorrMade);

  // A hill-road level of four whole digits still takes its decimals.
  t.g.setText("");
  // "1250.505" is exactly eight characters, so its last digit is still accepted and the next one
  // is the first to be refused with false.
  for (char ch : std::string("1250.505")) EXPECT_TRUE(typeChar(t.g, t.st, ch));
  EXPECT_EQ(t.g.text(), "1250.505");
  EXPECT_FALSE(typeChar(t.g, t.st, '5')) << "eight characters are the limit";
  EXPECT_EQ(t.g.text(), "1250.505");

  backspace(t.g, t.st);
  EXPECT_EQ(t.g.text(), "1250.50");
  // Emptying first puts the cell's number in OldVal. The text "1250.50" is kept as 1250.5, which
  // is why restoreCell writes back "1250.5" without the trailing zero.
  emptyCell(t.g, t.st);
  EXPECT_EQ(t.g.text(), "");
  EXPECT_FLOAT_EQ(t.OldVal, 1250.5f);
  EXPECT_TRUE(restoreCell(t.g, t.st));
  EXPECT_EQ(t.g.text(), "1250.5") << "the value comes back, not the text";
  // An old value of 0 counts as nothing to restore, so restoreCell reports false.
  t.OldVal = 0;
  EXPECT_FALSE(restoreCell(t.g, t.st));
}

// Each command key on a small section: which cells change, where the cursor goes, and that the
// section is marked as corrected.
TEST(GridKeys, CommandKeysOnASmallSection) {
  // key runs on a fresh kSection grid with the cursor at row and col; expected covers the first
  // four columns, and endRow and endCol say where the cursor must be afterwards.
  struct Case {
    const char* name;
    int row, col;
    std::function<void(Grid&)> key;
    Rows expected;
    int endRow, endCol;
  };
  // Adding moves the cursor down one row in the same column, or leaves it on the last row. For
  // 0.0075 the sum 100.0075 is stored as 100.005. The shift of all levels works on the whole
  // section wherever the cursor stands and leaves it on the last row's F.R.L. Copying from above
  // takes 5 from row 2 into row 3's Offset; the centre has only the heading above it, so it takes
  // 100.2 from row 2 instead. The copying and marking keys leave the cursor where it was.
  const Case cases[] = {
      {"plus 0.5",
       2,
       kGrl,
       [](Grid& t) { addToCell(t.g, t.st, 0.5f); },
       {{"Center", "0", "100", "100.5"}, {"Left", "5", "100.7", "--"}, kSection[2], kSection[3]},
       3,
       kGrl},
      {"plus 0.0075 rounds down to 0.005",
       1,
       kGrl,
       [](Grid& t) { addToCell(t.g, t.st, 0.0075f); },
       {{"Center", "0", "100.005", "100.5"}, kSection[1], kSection[2], kSection[3]},
       2,
       kGrl},
      {"minus on the last row stays there",
       4,
       kGrl,
       [](Grid& t) { addToCell(t.g, t.st, -0.6f); },
       {kSection[0], kSection[1], kSection[2], {"Right", "5", "99", "--"}},
       4,
       kGrl},
      {"a shifts every G.R.L. and every F.R.L. that is not 0",
       2,
       kOffset,
       [](Grid& t) { shiftLevels(t.g, t.st, 0.5f); },
       {{"Center", "0", "100.5", "101"},
        {"Left", "5", "100.7", "--"},
        {"Left", "10", "100.9", "--"},
        {"Right", "5", "100.1", "--"}},
       4,
       kFrl},
      {"s copies the cell above",
       3,
       kOffset,
       [](Grid& t) { copyFromAbove(t.g, t.st); },
       {kSection[0], kSection[1], {"Left", "5", "100.4", "--"}, kSection[3]},
       3,
       kOffset},
      {"s on the centre G.R.L. takes row 2's",
       1,
       kGrl,
       [](Grid& t) { copyFromAbove(t.g, t.st); },
       {{"Center", "0", "100.2", "100.5"}, kSection[1], kSection[2], kSection[3]},
       1,
       kGrl},
      {"f sets the centre F.R.L. from any cell",
       3,
       kOffset,
       [](Grid& t) { centreFrlFromGrl(t.g, t.st); },
       {{"Center", "0", "100", "100"}, kSection[1], kSection[2], kSection[3]},
       3,
       kOffset},
      {"y: F.R.L. := G.R.L.",
       2,
       kFrl,
       [](Grid& t) { frlFromGrl(t.g, t.st); },
       {kSection[0], {"Left", "5", "100.2", "100.2"}, kSection[2], kSection[3]},
       2,
       kFrl},
      {"m: G.R.L. := F.R.L.",
       1,
       kGrl,
       [](Grid& t) { grlFromFrl(t.g, t.st); },
       {{"Center", "0", "100.5", "100.5"}, kSection[1], kSection[2], kSection[3]},
       1,
       kGrl},
      {"l marks the row left",
       4,
       kGrl,
       [](Grid& t) { markLeft(t.g, t.st, {}); },
       {kSection[0], kSection[1], kSection[2], {"Left", "5", "99.6", "--"}},
       4,
       kGrl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new grid for each case keeps the cases independent and starts CorrMade at false, so the
    // last check can only pass if this key set it.
    Grid t(kSection);
    t.at(c.row, c.col);
    c.key(t);
    EXPECT_EQ(t.cells(), c.expected);
    EXPECT_EQ(t.g.row(), c.endRow);
    EXPECT_EQ(t.g.col(), c.endCol);
    EXPECT_TRUE(t.CorrMade) << "every change marks the section";
  }
}

TEST(GridKeys, LevelInLineExtendsTheTwoReadingsAboveAndRefusesOneOffset) {
  Grid t({{"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Left", "10", "100.4"}, {"Left", "15", ""}});
  t.at(4, kGrl);
  // The readings above rise 0.2 over 5, a slope of 0.04. Carried on from offset 10 to 15, that
  // gives 100.4 + 5 * 0.04 = 100.6.
  levelInLine(t.g, t.st, 0.005f);
  EXPECT_EQ(t.g.textMatrix(4, kGrl), "100.6");

  // Rows 2 and 3 now both lie at offset 5, so the slope would divide by 0. The error must come
  // before the cell is written, which the empty G.R.L. confirms.
  t.g.setTextMatrix(3, kOffset, "5");
  t.g.setTextMatrix(4, kGrl, "");
  EXPECT_THROW(levelInLine(t.g, t.st, 0.005f), forms::Error);
  EXPECT_EQ(t.g.textMatrix(4, kGrl), "");
}

TEST(GridKeys, RightKeyFillsTheIncrementOnlyWhenItStartsTheRightSide) {
  Grid t({{"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Left", "", ""}});
  t.at(3, kOffset);
  KeySettings k;
  k.offsetIncrement = "5";
  k.alignBySide = true;
  // The 7 is there to be replaced: row 3 is still Left, so the key turns it into the first right
  // reading and writes the increment 5 over it.
  t.g.setTextMatrix(3, kOffset, "7");
  markRight(t.g, t.st, k);
  EXPECT_EQ(t.g.textMatrix(3, kSide), "Right");
  EXPECT_EQ(t.g.textMatrix(3, kOffset), "5");
  EXPECT_EQ(t.g.cellAlignment(3, kOffset), forms::AlignRightCenter);
  EXPECT_EQ(t.CurSd, "R");
  // Row 3 is already Right and CurSd is already "R", so this time a typed 7 must survive.
  t.g.setTextMatrix(3, kOffset, "7");
  markRight(t.g, t.st, k);
  EXPECT_EQ(t.g.textMatrix(3, kOffset), "7") << "a second r leaves the offset";
}

TEST(GridKeys, ExchangeSidesSwapsReadingsKeepingOrderAndColours) {
  // Two left and three right readings, so the sides cannot simply trade rows: the boundary between
  // them moves from below row 3 to below row 4.
  Grid t({{"Center", "0", "100"},
          {"Left", "2", "101"},
          {"Left", "4", "102"},
          {"Right", "1", "99"},
          {"Right", "3", "98"},
          {"Right", "6", "97"}});
  // The coloured reading, Right 3 in row 5, becomes Left 3 in row 3. Row 5 then holds the former
  // Left 2 and must not keep the colour.
  t.g.setCellBackColor(5, kOffset, kCalcColor);  // the right reading at 3 is calculated
  exchangeSides(t.g, t.st);
  EXPECT_EQ(t.cells(3), (Rows{{"Center", "0", "100"},
                              {"Left", "1", "99"},
                              {"Left", "3", "98"},
                              {"Left", "6", "97"},
                              {"Right", "2", "101"},
                              {"Right", "4", "102"}}));
  EXPECT_EQ(t.g.cellBackColor(3, kOffset), kCalcColor);
  EXPECT_NE(t.g.cellBackColor(5, kOffset), kCalcColor);
  EXPECT_TRUE(t.CorrMade);
}

TEST(GridKeys, CrossingPointGoesBetweenFillingAndCutting) {
  // Filling 0.4 at offset 2 meets cutting 0.6 at offset 6, so the crossing lies at 2 + 4 * 0.4 /
  // (0.4 + 0.6) = 3.60. The pairs on either side are both filling or both cutting and get no row.
  // The inserted row has its offset but no G.R.L.
  Grid t({{"Center", "0", "100", "100", "0.2", "0"},
          {"Left", "2", "100", "100.4", "0.4", "0"},
          {"Left", "6", "100.6", "100", "0", "0.6"},
          {"Left", "9", "100.8", "100", "0", "0.8"}});
  crossingPoints(t.g, t.st);
  EXPECT_EQ(t.cells(3), (Rows{{"Center", "0", "100"},
                              {"Left", "2", "100"},
                              {"Left", "3.60", ""},
                              {"Left", "6", "100.6"},
                              {"Left", "9", "100.8"}}));
  EXPECT_TRUE(t.CorrMade);

  // kSection has no filling or cutting, so no row is inserted and the section must not be marked
  // as corrected.
  Grid none(kSection);
  crossingPoints(none.g, none.st);
  EXPECT_EQ(none.cells(), kSection);
  EXPECT_FALSE(none.CorrMade);
}

TEST(GridKeys, CopyAndPasteRoundTrip) {
  Grid t(kSection);
  // The selection starts at Offset, but copying widens it to begin at Side, both in the text and
  // in the grid's own selection. Cells are separated by tabs, and each row, the last included,
  // ends with a carriage return.
  t.g.select(2, kOffset, 3, kGrl);
  std::string text = copySelection(t.g);
  EXPECT_EQ(text, "Left\t5\t100.2\rLeft\t10\t100.4\r");
  EXPECT_EQ(t.g.selection(), (forms::CellRange{2, kSide, 3, kGrl}));

  // Into a new section whose last row has just been started (cursor on its Offset).
  Grid u({{"Center", "0", "99"}, {"Left", "", ""}});
  u.at(2, kOffset);
  // The cursor is on Offset, yet the copied Side must land in the Side column. The text has two
  // rows and the grid only one from the cursor down, so paste adds the missing row.
  EXPECT_TRUE(paste(u.g, u.st, text));
  EXPECT_EQ(u.cells(3), (Rows{{"Center", "0", "99"}, {"Left", "5", "100.2"}, {"Left", "10", "100.4"}}));
  EXPECT_TRUE(u.CorrMade);

  // Text from elsewhere with CR LF line ends, no line end at the close.
  Grid w({{"Center", "0", "99"}, {"", "", ""}});
  w.at(2, kSide);
  // CR LF must count as one row end, and the missing final one must not lose the last row. An
  // extra blank row would show up in the comparison, since cells returns every reading row.
  EXPECT_TRUE(paste(w.g, w.st, "Left\t5\r\nLeft\t10"));
  EXPECT_EQ(w.cells(2), (Rows{{"Center", "0"}, {"Left", "5"}, {"Left", "10"}}));
}

TEST(GridKeys, PasteThatDoesNotFitChangesNothing) {
  Grid t(kSection);
  // From Area only two columns remain. The first pasted row would fit but the second has three
  // cells, so the fit has to be checked for the whole text before anything is written.
  t.at(2, kArea);
  EXPECT_FALSE(paste(t.g, t.st, "1\t2\r3\t4\t5"));
  // All eight columns are compared, because a partial paste would show in Area and Rem.
  EXPECT_EQ(t.cells(8), Grid(kSection).cells(8));
  EXPECT_EQ(t.g.rows(), 5);
  EXPECT_FALSE(t.CorrMade);
}

TEST(GridKeys, FontSizeCycles) {
  EXPECT_EQ(nextFontSize(8.25), 9.75);
  // Three steps lead back to 8.25. A size outside the cycle, such as 10, is returned unchanged.
  EXPECT_EQ(nextFontSize(nextFontSize(nextFontSize(8.25))), 8.25);
  EXPECT_EQ(nextFontSize(10), 10);
}

// Enter, key by key: the cursor's path through a section and the side guess.
TEST(GridKeys, EnterWalksTheSectionAndStartsReadings) {
  KeySettings typing;
  Grid t({{"Center", "0", "100", ""}});
  t.CurSd = "C";
  t.at(1, kFrl);
  // With only the centre in the grid, Enter on its F.R.L. appends a row, guesses Left for it and
  // waits on its Offset, as no fixed increment is in use.
  enter(t.g, t.st, typing);
  EXPECT_EQ(t.g.rows(), 3);
  EXPECT_EQ(t.g.textMatrix(2, kSide), "Left");
  EXPECT_EQ(t.g.col(), kOffset);
  EXPECT_TRUE(t.CorrMade);

  // A falling offset in a new section turns the reading to the right; in an edited one not.
  for (bool oldSec : {false, true}) {
    // Offset 5 after 15 is the fall. With OldSec false both the current row and the newly started
    // one become Right; with OldSec true both stay Left.
    Grid u({{"Center", "0", "100"}, {"Left", "15", "101"}, {"Left", "5", "99"}});
    u.OldSec = oldSec;
    u.at(3, kGrl);
    enter(u.g, u.st, typing);
    EXPECT_EQ(u.g.textMatrix(3, kSide), oldSec ? "Left" : "Right");
    EXPECT_EQ(u.g.textMatrix(4, kSide), oldSec ? "Left" : "Right");
  }

  // Not on the last row: one column at a time up to the last column, then it stays.
  Grid v(kSection);
  v.at(2, kArea);
  enter(v.g, v.st, typing);
  EXPECT_EQ(v.g.col(), kRem);
  enter(v.g, v.st, typing);
  EXPECT_EQ(v.g.col(), kRem);
  EXPECT_EQ(v.g.row(), 2);

  // Centre F.R.L. with readings below: to row 2's G.R.L.
  v.at(1, kFrl);
  // The centre's F.R.L. is an exception to the step to the next column: the cursor drops to the
  // row below and skips its Side and Offset.
  enter(v.g, v.st, typing);
  EXPECT_EQ(v.g.row(), 2);
  EXPECT_EQ(v.g.col(), kGrl);
}

TEST(GridKeys, FixedIncrementWritesTheOffsetRoundedToTheOffsetDigits) {
  KeySettings fix;
  fix.fixedIncrement = true;
  fix.offsetIncrement = "5";
  // From the centre's F.R.L. of a grid holding only the centre: the first offset is the increment.
  Grid c({{"Center", "0", "100", "100"}});
  c.CurSd = "C";
  c.at(1, kFrl);
  // The centre's offset 0 plus 5 gives the first offset. As it is already filled in, the cursor
  // goes straight to G.R.L.
  enter(c.g, c.st, fix);
  EXPECT_EQ(c.cells(3), (Rows{{"Center", "0", "100"}, {"Left", "5", ""}}));
  EXPECT_EQ(c.g.row(), 2);
  EXPECT_EQ(c.g.col(), kGrl);

  Grid t({{"Center", "0", "100"}, {"Left", "2.3", "100.1"}});
  t.at(2, kGrl);
  // 2.3 + 5 is written as "7.3", without the stray digits float arithmetic can bring. LstOft keeps
  // the offset of the row just left, 2.3, not the new one.
  enter(t.g, t.st, fix);
  EXPECT_EQ(t.g.textMatrix(3, kOffset), "7.3");
  EXPECT_EQ(t.g.col(), kGrl);
  EXPECT_FLOAT_EQ(t.LstOft, 2.3f);
}

// Inserting and deleting readings.
TEST(GridRows, InsertTakesItsSideFromTheNeighboursAndMovesColoursWithRows) {
  struct Case {
    const char* name;
    int row;
    const char* side;
  };
  // The names also choose the data: those starting with "on a right" get a grid without left
  // readings. Rewording one can therefore change what its case tests.
  const Case cases[] = {{"on the first right reading, below a left one", 4, "Left"},
                        {"on a left reading", 3, "Left"},
                        {"on a right reading below the centre", 2, "Right"},
                        {"on a right reading below another", 3, "Right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid t(std::string(c.name).starts_with("on a right")
               ? Rows{kSection[0], kSection[3], {"Right", "9", "99"}}
               : kSection);
    t.g.setCellBackColor(c.row, kOffset, kCalcColor);
    t.at(c.row, kGrl);
    Rows before = t.cells();
    // Away from the centre the width 3.75 leaves no trace: the new row takes the cursor's row
    // number, carries only its side and pushes the old row down.
    insertReading(t.g, 3.75);
    Rows after = t.cells();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[c.row - 1], (std::vector<std::string>{c.side, "", "", ""}));
    // With the inserted row taken out again, the rest must equal the grid as it was, in content
    // and order.
    after.erase(after.begin() + (c.row - 1));
    EXPECT_EQ(after, before);
    EXPECT_EQ(t.g.cellBackColor(c.row + 1, kOffset), kCalcColor) << "the colour moved with its row";
    EXPECT_NE(t.g.cellBackColor(c.row, kOffset), kCalcColor);
    EXPECT_EQ(t.g.row(), c.row);
    EXPECT_EQ(t.g.col(), kOffset);
  }
}

TEST(GridRows, InsertOnTheCentreAppendsOneReadingBeyondTheRightWidth) {
  Grid t({{"Center", "0", "100.25"}});
  t.at(1, kOffset);
  // The new offset is one beyond the width, 3.75 + 1 = 4.75, and the level is copied from the
  // centre's 100.25.
  insertReading(t.g, 3.75);
  EXPECT_EQ(t.cells(3), (Rows{{"Center", "0", "100.25"}, {"Right", "4.75", "100.25"}}))
      << "one row, no empty reading before it";
  EXPECT_EQ(t.g.row(), 2);
  EXPECT_EQ(t.g.col(), kGrl);
}

TEST(GridRows, DeleteRemovesTheReadingButNeverTheCentre) {
  Grid t(kSection);
  // Row 3 is coloured and row 2 deleted, so the colour has to move up to row 2 with its reading.
  t.g.setCellBackColor(3, kGrl, kCalcColor);
  t.at(2, kOffset);
  EXPECT_TRUE(deleteReading(t.g));
  EXPECT_EQ(t.cells(), (Rows{kSection[0], kSection[2], kSection[3]}));
  EXPECT_EQ(t.g.cellBackColor(2, kGrl), kCalcColor);
  EXPECT_EQ(t.g.row(), 2);
  EXPECT_EQ(t.g.col(), kArea);

  t.at(3, kGrl);
  EXPECT_TRUE(deleteReading(t.g));
  EXPECT_EQ(t.g.row(), 2) << "the last row went: the new last row is current";
  EXPECT_EQ(t.g.col(), kGrl);

  // On the centre the function returns false, and the row count stays at three: heading, centre
  // and one reading.
  t.at(1, kGrl);
  EXPECT_FALSE(deleteReading(t.g));
  EXPECT_EQ(t.g.rows(), 3);
}
