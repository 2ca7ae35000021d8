/*
 * Types readings into an entry grid key by key and checks the cells, cursor, side and beeps that
 * result. Book connects the grid's sequence keys to entryKey(), with settings and offset tables
 * that a test sets before it types. A confirmed reading writes heights and levels as it goes, and
 * these are compared with what reduce() computes for the whole book, so the two calculations
 * cannot drift apart unnoticed. Grid row 0 is the heading; book rows start at 1.
 */
#include "fieldbook/entry.h"

#include <gtest/gtest.h>

#include "fieldbook/reduction.h"
#include "tests/fieldbook/grid_fixture.h"

using namespace fieldbook;

namespace {

// The entry grid with the reading entry behind its sequence keys.
struct Book : EntryGrid {
  // The context is built anew for each sequence key, so changes a test makes to set or tables
  // between keys take effect. The second callback reduces the whole grid and keeps the resulting
  // height of instrument and last level. The lambda captures this, so a copied Book would still
  // act on the original.
  explicit Book(const std::vector<Row>& rows) : EntryGrid(rows) {
    cx.sequence = [this](char k) {
      EntryContext e{set, tables, [this] { ++beeps; },
                     [this] {
                       Reduction red = reduce(g);
                       hi = red.hi;
                       last = red.last;
                     }};
      entryKey(g, state(), k, e);
    };
  }
  // Appends to the tables rather than replacing them, and turns fixed offsets on.
  void offsets(std::vector<double> left, std::vector<double> right) {
    for (double v : left) tables.left.push_back(Level::fromMetres(v));
    for (double v : right) tables.right.push_back(Level::fromMetres(v));
    set.fixedOffsets = true;
  }
  // Every height and level the entry wrote is, as a number, what the reduction writes.
  void expectReductionAgrees() {
    // The texts are copied first because reduce() writes into the same cells. Comparing as Level
    // lets "99.13" match "99.130". Cells the entry left blank are skipped, since the reduction may
    // fill them.
    std::vector<std::pair<std::string, std::string>> typed;
    for (int r = 1; r < g.rows(); ++r) typed.emplace_back(cell(r, cHI), cell(r, cRL));
    reduce(g);
    for (int r = 1; r < g.rows(); ++r) {
      if (!typed[r - 1].first.empty()) {
        EXPECT_EQ(Level::fromText(typed[r - 1].first), Level::fromText(cell(r, cHI))) << "Hgt.Inst row " << r;
      }
      if (!typed[r - 1].second.empty()) {
        EXPECT_EQ(Level::fromText(typed[r - 1].second), Level::fromText(cell(r, cRL)))
            << "R.Level. row " << r;
      }
    }
  }
  std::pair<int, int> cursor() const { return {g.row(), g.col()}; }

  EntrySettings set;
  OffsetTables tables;
  int beeps = 0;
};

Row benchMark(const char* chn = "00-000") { return {chn, "", "", "", "", "", "", "", "100", ""}; }

// The levels by hand: 100 + 1.235 = 101.235 is the height of instrument, and 101.235 - 2.105 =
// 99.13. At the change point 101.235 - 0.875 = 100.36, and 100.36 + 1.560 = 101.92 is the new
// height, from which 101.92 - 0.62 = 101.3.
TEST(ReadingEntry, LevelsFollowEachConfirmedReadingAndAgreeWithTheReduction) {
  Book b({benchMark()});
  b.at(1, cRL);
  b.type("\r");
  EXPECT_EQ(b.cursor(), std::make_pair(1, int(cBS))) << "the bench mark's B.S. follows its level";
  b.type("1.235\r");
  EXPECT_EQ(b.cell(1, cHI), "101.235");
  // Heading, bench mark and the row prepared for the next reading.
  ASSERT_EQ(b.g.rows(), 3);
  EXPECT_EQ(b.cell(2, cChn), "00-000");
  EXPECT_EQ(b.cell(2, cCenter), "0");
  EXPECT_EQ(b.cursor(), std::make_pair(2, int(cIS)));
  b.type("2.105\r");
  EXPECT_EQ(b.cell(2, cRL), "99.13");
  EXPECT_EQ(b.side, "L") << "the first reading leaves the centre for the starting side";
  EXPECT_EQ(b.cursor(), std::make_pair(3, int(cLeft)));
  // A change point: "p", its F.S., Enter to its B.S., Enter.
  b.type("p0.875\r");
  EXPECT_EQ(b.cell(3, cChn), "CP");
  EXPECT_EQ(b.cursor(), std::make_pair(3, int(cBS)));
  b.type("1.560\r");
  EXPECT_EQ(b.cell(3, cRL), "100.36");
  EXPECT_EQ(b.cell(3, cHI), "101.92");
  EXPECT_EQ(b.hi, Level::fromText("101.92"));
  EXPECT_EQ(b.cell(4, cChn), "00-000") << "the next row's chainage skips the change point";
  b.type("3.5\r");  // typed into Left
  // Puts the cursor on the staff reading explicitly, so this step does not depend on where the
  // offset's Enter left it.
  b.at(4, cIS);
  b.type("0.62\r");
  EXPECT_EQ(b.cell(4, cRL), "101.3");
  EXPECT_TRUE(b.changed);
  b.expectReductionAgrees();
}

// With the dumpy check on, 1.235 and 1.240 pass but 1.237 fails, as it is no multiple of 0.005;
// with it off 1.237 passes. The size check is separate: 9.25 is a multiple of 0.005 and is
// coloured with the check on or off, while 9.00 passes.
TEST(ReadingEntry, ReadingChecksColourTheFailedReadingOnly) {
  struct Case {
    int col;
    const char* reading;
    bool dumpy;
    bool coloured;
  } cases[] = {
      {cBS, "1.235", true, false}, {cBS, "1.240", true, false},  {cIS, "1.237", true, true},
      {cFS, "1.237", true, true},  {cIS, "1.237", false, false}, {cBS, "9.25", true, true},
      {cBS, "9.00", true, false},  {cIS, "9.25", false, true},
  };
  for (const auto& c : cases) {
    Book b({benchMark(), {"00-000", "", "0"}});
    b.set.dumpyCheck = c.dumpy;
    b.at(2, c.col);
    b.type(c.reading);
    b.type("\r");
    EXPECT_EQ(b.g.cellBackColor(2, c.col) == kFailedReading, c.coloured) << c.reading << " col " << c.col;
  }
}

// Row 2 carries both the centre and the first left offset, so five readings cover three left and
// two right offsets. The sixth is the centre of 00-010 in row 7, and row 8 is prepared for left
// 1.5 there. With the heading and the bench mark that makes nine rows.
TEST(ReadingEntry, FinalListProposesEveryFixedOffsetThenTheNextChainage) {
  Book b({benchMark()});
  b.offsets({1.5, 3, 6}, {1.5, 3});
  b.set.finalList = true;
  b.at(1, cBS);
  b.type("1.235\r");
  for (const char* is : {"1.5\r", "1.6\r", "1.7\r", "1.8\r", "1.9\r", "2.0\r"}) {
    EXPECT_EQ(b.g.col(), cIS) << "only staff readings need typing";
    b.type(is);
  }
  struct Expected {
    const char *chn, *left, *center, *right;
  } rows[] = {
      {"00-000", "1.5", "0", ""}, {"00-000", "3", "", ""}, {"00-000", "6", "", ""},
      {"00-000", "", "", "1.5"},  {"00-000", "", "", "3"}, {"00-010", "", "0", ""},
      {"00-010", "1.5", "", ""},
  };
  ASSERT_EQ(b.g.rows(), 9);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(b.cell(i + 2, cChn), rows[i].chn) << "row " << i + 2;
    EXPECT_EQ(b.cell(i + 2, cLeft), rows[i].left) << "row " << i + 2;
    EXPECT_EQ(b.cell(i + 2, cCenter), rows[i].center) << "row " << i + 2;
    EXPECT_EQ(b.cell(i + 2, cRight), rows[i].right) << "row " << i + 2;
  }
  EXPECT_EQ(b.cursor(), std::make_pair(8, int(cIS)));
  b.expectReductionAgrees();
}

// The first offset shares its row with the centre reading, so the cursor goes straight to the
// staff reading. From row 3 on an offset stands alone, and Enter has to confirm it before the
// reading is typed.
TEST(ReadingEntry, FixedOffsetsWithoutFinalListWaitOnTheOffsetCell) {
  Book b({benchMark()});
  b.offsets({1.5, 20, 120}, {});
  b.at(1, cBS);
  b.type("1.235\r");
  EXPECT_EQ(b.cell(2, cLeft), "1.5");
  EXPECT_EQ(b.cell(2, cCenter), "0");
  EXPECT_EQ(b.cursor(), std::make_pair(2, int(cIS)));
  b.type("1.5\r");
  EXPECT_EQ(b.cell(3, cLeft), "20");
  EXPECT_EQ(b.cursor(), std::make_pair(3, int(cLeft))) << "the proposal waits for its confirmation";
  b.type("\r");
  EXPECT_EQ(b.g.col(), cIS);
  b.type("1.5\r");
  EXPECT_EQ(b.cell(4, cLeft), "120");
}

// After 1.5 and 3 on one side, a 2 is not beyond 3, so it moves to the other column with one beep.
// From a Left start the cursor follows it to Right; from a Right start it goes on to the staff
// reading. With fixed offsets a 0 becomes the first entry of the list for the column it was typed
// in: 1.5 from Left, 4 from Right.
TEST(ReadingEntry, AnOffsetNotBeyondThePreviousOneSwitchesSide) {
  struct Case {
    const char* start;
    int col;
    const char* typed;
    bool fixed;
    int endCol;
    const char* moved;
    const char* side;
  } cases[] = {
      {"Left", cLeft, "2", false, cRight, "2", "R"},
      {"Left", cLeft, "0", true, cRight, "1.5", "R"},  // a 0 takes the left list's first entry
      {"Right", cRight, "2", false, cIS, "2", "L"},
      {"Right", cRight, "0", true, cIS, "4", "L"},
  };
  for (const auto& c : cases) {
    const int other = c.col == cLeft ? cRight : cLeft;
    Row r2{"00-000"}, r3{"00-000"};
    r2[c.col] = "1.5";
    r3[c.col] = "3";
    Book b({benchMark(), r2, r3, {"00-000"}});
    b.set.startingSide = c.start;
    if (c.fixed) b.offsets({1.5}, {4});
    b.side = c.col == cLeft ? "L" : "R";
    b.at(4, c.col);
    b.type(c.typed);
    b.type("\r");
    EXPECT_EQ(b.cell(4, c.col), "") << c.start;
    EXPECT_EQ(b.cell(4, other), c.moved) << c.start;
    EXPECT_EQ(b.side, c.side) << c.start;
    EXPECT_EQ(b.beeps, 1) << c.start;
    EXPECT_EQ(b.cursor(), std::make_pair(4, c.endCol)) << c.start;
  }
  // Beyond the previous offset, or without the automatic switch, the reading is next.
  Book b({benchMark(), {"00-000", "1.5"}, {"00-000"}});
  b.at(3, cLeft);
  b.type("3\r");
  EXPECT_EQ(b.cursor(), std::make_pair(3, int(cIS)));
  // With the switch off, 1 stays in Left although the previous offset is 1.5.
  b.set.autoLeftToRight = false;
  b.at(3, cLeft);
  b.g.setTextMatrix(3, cLeft, "1");
  b.type("\r");
  EXPECT_EQ(b.cell(3, cLeft), "1");
  EXPECT_EQ(b.beeps, 0);
}

TEST(ReadingEntry, AddReadingRewritesTheOffset) {
  Book b({benchMark(), {"00-000", "1.5"}, {"00-000", "2.50"}});
  b.set.addReading = true;
  b.at(3, cLeft);
  b.type("\r");
  // The offset is written back as a number shows it, without the trailing zero.
  EXPECT_EQ(b.cell(3, cLeft), "2.5");
}

// In the second case the search from row 4 passes "CP" in row 3, finds "02-540" in row 2 and adds
// the 10 m step. In the third a blank bench mark counts as zero, giving "00-010". In the last
// there is nothing but change points above, so the chainage stays blank and the cursor goes to the
// bench mark's B.S.
TEST(ReadingEntry, NextChainageSearchesUpPastChangePoints) {
  struct Case {
    std::vector<Row> rows;
    int row;
    const char* chn;
    std::pair<int, int> cursor;
  } cases[] = {
      {{benchMark("02-540")}, 1, "02-540", {1, cBS}},  // on the bench mark: to its B.S.
      {{benchMark("02-540"), {"02-540", "3"}, {"CP"}, {"", "4", "", "2"}}, 4, "02-550", {4, cIS}},
      {{benchMark(""), {"", "3"}}, 2, "00-010", {2, cIS}},
      {{benchMark("CP"), {"CP"}, {""}}, 3, "", {1, cBS}},
  };
  for (const auto& c : cases) {
    Book b(c.rows);
    b.side = "R";
    b.at(c.row, cLeft);
    b.type("*");
    EXPECT_EQ(b.side, "C");
    EXPECT_EQ(b.cell(c.row, cCenter), "0");
    EXPECT_EQ(b.cell(c.row, cChn), c.chn);
    EXPECT_EQ(b.cursor(), c.cursor) << c.chn;
    // A new chainage starts at the centre, so offsets already in the row, such as 4 and 2 in the
    // second case, must be gone.
    if (c.cursor.second == cIS) {
      EXPECT_EQ(b.cell(c.row, cLeft) + b.cell(c.row, cRight), "");
    }
  }
}

// Enter on the chainage goes to the starting side, Right here. The side keys work in either case
// and leave the offset 3 alone, whereas "p" turns the row into a change point and clears its
// offset and staff reading.
TEST(ReadingEntry, SideKeysChangePointAndEnterOnChainage) {
  Book b({benchMark(), {"00-010", "3", "", "", "", "1.2"}});
  b.set.startingSide = "Right";
  b.at(2, cChn);
  b.type("\r");
  EXPECT_EQ(b.side, "R");
  EXPECT_EQ(b.g.col(), cRight);
  b.type("l");
  EXPECT_EQ(b.side, "L");
  EXPECT_EQ(b.g.col(), cLeft);
  EXPECT_EQ(b.cell(2, cLeft), "3") << "no offset is proposed";
  b.type("R");
  EXPECT_EQ(b.side, "R");
  EXPECT_EQ(b.g.col(), cRight);
  b.type("p");
  EXPECT_EQ(b.cell(2, cChn), "CP");
  EXPECT_EQ(b.cell(2, cLeft) + b.cell(2, cIS), "");
  EXPECT_EQ(b.g.col(), cFS);
}

// Row 1 has rows below it, so its B.S. changes their levels: 101.235 - 1.5 = 99.735 and 101.235 -
// 2 = 99.235. The cursor moves down in the same column instead of going to a new row.
TEST(ReadingEntry, EnterOnAnEarlierRowReducesTheBookAndMovesDown) {
  Book b({benchMark(), {"00-000", "", "0", "", "", "1.5"}, {"00-000", "", "0", "", "", "2"}});
  b.at(1, cBS);
  b.type("1.235\r");
  EXPECT_EQ(b.g.rows(), 4) << "no row is prepared";
  EXPECT_EQ(b.cell(2, cRL), "99.735");
  EXPECT_EQ(b.cell(3, cRL), "99.235");
  EXPECT_EQ(b.hi, Level::fromText("101.235"));
  EXPECT_EQ(b.cursor(), std::make_pair(2, int(cBS)));
}

}  // namespace
