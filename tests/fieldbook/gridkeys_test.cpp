#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "fieldbook/gridkeys.h"
#include "platform/forms/error.h"
#include "platform/forms/keys.h"
#include "tests/fieldbook/grid_fixture.h"
#include "tests/platform/dao/other_program.h"

using namespace fieldbook;

namespace {

const Row kEmpty{};

TEST(GridKeys, KeySequencesOnOneCell) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    int row, col;
    std::string keys;
    std::vector<std::optional<std::string>> answers;
    int expectRow, expectCol;
    std::vector<std::tuple<int, int, std::string>> cells;  // (row, col, text) afterwards
    bool changed;
  } cases[] = {
      {"plus in the chainage: next whole kilometre",
       {{"09-875"}},
       1,
       cChn,
       "+",
       {},
       1,
       cIS,
       {{1, cChn, "10-000"}, {1, cCenter, "0"}},
       true},
      {"plus below 10 km keeps two digits",
       {{"00-950"}},
       1,
       cChn,
       "+",
       {},
       1,
       cIS,
       {{1, cChn, "01-000"}},
       true},
      {"plus in Left adds the offset above",
       {{"", "3"}, {"", "2.5"}},
       2,
       cLeft,
       "+",
       {},
       2,
       cIS,
       {{2, cLeft, "5.5"}},
       true},
      {"plus in I.S. asks what to add",
       {{"", "", "", "", "", "1.2"}},
       1,
       cIS,
       "+",
       {"0.05"},
       1,
       cIS,
       {{1, cIS, "1.25"}},
       true},
      {"plus in I.S. with nothing to add",
       {{"", "", "", "", "", "1.2"}},
       1,
       cIS,
       "+",
       {std::nullopt},
       1,
       cIS,
       {{1, cIS, "1.2"}},
       false},
      {"a second point is dropped", {kEmpty}, 1, cIS, "1..5", {}, 1, cIS, {{1, cIS, "1.5"}}, true},
      {"minus in I.S. negates, twice gives it back",
       {{"", "", "", "", "", "0.855"}},
       1,
       cIS,
       "-",
       {},
       1,
       cIS,
       {{1, cIS, "-0.855"}},
       true},
      {"", {{"", "", "", "", "", "-0.855"}}, 1, cIS, "-", {}, 1, cIS, {{1, cIS, "0.855"}}, true},
      {"minus on an empty I.S.", {kEmpty}, 1, cIS, "-", {}, 1, cIS, {{1, cIS, "-"}}, true},
      {"minus once in a chainage", {kEmpty}, 1, cChn, "2-5-4", {}, 1, cChn, {{1, cChn, "2-54"}}, true},
      {"t writes TBM and leaves the cell",
       {{"", "2"}},
       1,
       cLeft,
       "t",
       {},
       1,
       cLeft,
       {{1, cLeft, "2"}, {1, cRem, "TBM"}},
       true},
      {"s copies the cell above",
       {{"", "", "", "", "1.5"}, kEmpty},
       2,
       cBS,
       "s",
       {},
       2,
       cBS,
       {{2, cBS, "1.5"}},
       true},
      {"s on row 1 does nothing",
       {{"", "", "", "", "1.5"}},
       1,
       cBS,
       "s",
       {},
       1,
       cBS,
       {{1, cBS, "1.5"}},
       false},
      {"the remark takes every key", {kEmpty}, 1, cRem, "lt+.9 x", {}, 1, cRem, {{1, cRem, "lt+.9 x"}}, true},
      {"backspace", {{"12-5"}}, 1, cChn, "\b", {}, 1, cChn, {{1, cChn, "12-"}}, true},
      {"a letter without a rule changes nothing but marks the book",
       {{"1"}},
       1,
       cBS,
       "q",
       {},
       1,
       cBS,
       {{1, cBS, ""}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EntryGrid e(c.rows);
    for (auto& a : c.answers) e.answers.push_back(a);
    e.at(c.row, c.col);
    e.type(c.keys);
    EXPECT_EQ(e.g.row(), c.expectRow);
    EXPECT_EQ(e.g.col(), c.expectCol);
    for (const auto& [r, col, text] : c.cells) EXPECT_EQ(e.cell(r, col), text) << r << "," << col;
    EXPECT_EQ(e.changed, c.changed);
    EXPECT_TRUE(e.answers.empty());
  }
}

TEST(GridKeys, PlusInISOverSeveralRowsEndsOnTheLast) {
  EntryGrid e({{"", "", "", "", "", "1"},
               {"", "", "", "", "", "1.5"},
               {"", "", "", "", "", ""},
               {"", "", "", "", "", "2"}});
  e.g.select(1, cIS, 3, cIS);
  e.answers.push_back("0.25");
  e.type("+");
  EXPECT_EQ(e.prompts, (std::vector<std::string>{"Enter Value to Add..."}));
  EXPECT_EQ(e.cell(1, cIS), "1.25");
  EXPECT_EQ(e.cell(2, cIS), "1.75");
  EXPECT_EQ(e.cell(3, cIS), "0.25");
  EXPECT_EQ(e.cell(4, cIS), "2");
  EXPECT_EQ(e.g.row(), 3);
}

TEST(GridKeys, EntrySequenceKeysGoToTheSequenceEnterAfterItsCheck) {
  EntryGrid e({{".5"}});
  e.at(1, cChn);
  e.type("lRpc*\r");
  EXPECT_EQ(e.sequence, "lrpc*\r");
  EXPECT_EQ(e.cell(1, cChn), "0-5") << "Enter ran the check first";
  EXPECT_EQ(e.messages.size(), 1u);
}

// The book's own copy ends every cell with a tab and every row with a carriage return; pasted
// back elsewhere, the block covers its own cells: the cell right of it and the row below it keep
// their texts, and no row is added for the closing line end.
TEST(GridKeys, CopyAndPasteABlock) {
  EntryGrid e({{"00-000", "", "0", "", "1.5", "", "", "101.5", "100", ""},
               {"00-020", "", "0", "", "", "1.2", "", "", "", ""},
               {"00-040", "", "0", "", "9", "9", "9", "right", "", ""},
               {"00-060", "", "0", "", "8", "8", "8", "", "", ""}});
  e.g.select(2, cFS, 1, cBS);  // a 2 x 3 block picked from its far corner
  e.key(forms::ascii::CtrlC);
  EXPECT_EQ(e.clipboard, "1.5\t\t\t\r\t1.2\t\t\r");
  EXPECT_EQ(e.clipboardWrites, 1);
  EXPECT_EQ(e.g.selection(), (forms::CellRange{1, cBS, 2, cFS}));
  EXPECT_FALSE(e.changed);

  e.at(2, cBS);
  e.key(forms::ascii::CtrlV);
  EXPECT_EQ(e.g.rows(), 5) << "no row added";
  EXPECT_EQ(e.cell(2, cBS), "1.5") << "the cell under the cursor is appended to";
  EXPECT_EQ(e.cell(2, cIS), "");
  EXPECT_EQ(e.cell(3, cBS), "");
  EXPECT_EQ(e.cell(3, cIS), "1.2");
  EXPECT_EQ(e.cell(3, cFS), "");
  EXPECT_EQ(e.cell(3, cHI), "right") << "the cell right of the block";
  EXPECT_EQ(e.cell(2, cHI), "");
  for (int c : {cBS, cIS, cFS}) EXPECT_EQ(e.cell(4, c), "8") << "the row below the block";
  EXPECT_EQ(e.g.row(), 3);
  EXPECT_EQ(e.g.col(), cFS) << "the cursor ends on the block's last cell";
  EXPECT_TRUE(e.changed);
  EXPECT_EQ(e.clipboardWrites, 1);

  // Pasted on the last row, the block adds the rows it covers and no more.
  e.at(4, cBS);
  e.key(forms::ascii::CtrlV);
  EXPECT_EQ(e.g.rows(), 6);
  EXPECT_EQ(e.cell(4, cBS), "81.5");
  EXPECT_EQ(e.cell(5, cIS), "1.2");

  // A block that would run past the last column changes nothing.
  EntryGrid f({{"a", "b"}, kEmpty});
  f.clipboard = "1\t2\t3\r";
  f.at(1, cRL);
  EXPECT_THROW(f.key(forms::ascii::CtrlV), forms::Error);
  EXPECT_EQ(f.cell(1, cRL), "");
  EXPECT_EQ(f.cell(1, cRem), "");
  EXPECT_FALSE(f.changed);
  // The ending tab of a copied row at the last column only ends the row.
  f.clipboard = "x\ty\t\r";
  f.key(forms::ascii::CtrlV);
  EXPECT_EQ(f.cell(1, cRL), "x");
  EXPECT_EQ(f.cell(1, cRem), "y");
  EXPECT_EQ(f.g.rows(), 3);
  // An empty clipboard: nothing.
  f.clipboard.clear();
  f.changed = false;
  f.key(forms::ascii::CtrlV);
  EXPECT_FALSE(f.changed);
}

// A spreadsheet's column comes with a line feed, or a carriage return and line feed, after each
// cell: each ends a line as the book's own carriage return does, so the levels go down the column
// and no cell keeps a line break. The line end after the last cell ends it and reaches no
// further: the reading below the column keeps its level, and a column pasted at the book's end
// adds the rows it fills and no empty one.
TEST(GridKeys, EveryKindOfLineEndEndsAPastedLine) {
  const struct {
    const char* clipboard;
    std::vector<std::string> column;  // I.S. of rows 1 ..., after the paste
    int row;                          // the cursor's row afterwards
  } cases[] = {
      {"1.70\n1.80\n1.90\n", {"1.70", "1.80", "1.90", "keep"}, 3},
      {"1.70\r\n1.80\r\n1.90\r\n", {"1.70", "1.80", "1.90", "keep"}, 3},
      {"1.70\r1.80\r1.90\r", {"1.70", "1.80", "1.90", "keep"}, 3},
      {"1.70\n1.80\r\n1.90", {"1.70", "1.80", "1.90", "keep"}, 3},
      {"1.70\r\n\r\n1.90\n", {"1.70", "", "1.90", "keep"}, 3},  // an empty cell of the column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    EntryGrid e({kEmpty, {"", "", "", "", "", "x"}, kEmpty, {"", "", "", "", "", "keep"}});
    e.clipboard = c.clipboard;
    e.at(1, cIS);
    e.key(forms::ascii::CtrlV);
    for (size_t r = 0; r < c.column.size(); ++r) EXPECT_EQ(e.cell(static_cast<int>(r) + 1, cIS), c.column[r]);
    EXPECT_EQ(e.g.rows(), 5) << "no row added: the grid had room";
    EXPECT_EQ(e.g.row(), c.row);
    EXPECT_EQ(e.g.col(), cIS);
    EXPECT_TRUE(e.changed);

    // The same column from the last row: the rows it fills are added, none beyond.
    EntryGrid end({{"00-000", "", "0", "", "1.5"}});
    end.clipboard = c.clipboard;
    end.at(1, cIS);
    end.key(forms::ascii::CtrlV);
    EXPECT_EQ(end.g.rows(), 4);
    EXPECT_EQ(end.cell(3, cIS), "1.90");
    EXPECT_EQ(end.g.row(), 3);
  }
  // Copied rows with a line feed after each row's closing tab fit as the book's own copies do,
  // and a row added at the end takes the next line.
  EntryGrid f({{"", "", "", "", "", "", "", "", "a"}});
  f.clipboard = "1\t2\t\r\n3\t4\t\n";
  f.at(1, cRL);
  f.key(forms::ascii::CtrlV);
  EXPECT_EQ(f.cell(1, cRL), "a1");
  EXPECT_EQ(f.cell(1, cRem), "2");
  EXPECT_EQ(f.cell(2, cRL), "3");
  EXPECT_EQ(f.cell(2, cRem), "4");
  EXPECT_EQ(f.g.rows(), 3);
  // Tabs between cells still empty the cells they reach.
  EntryGrid between({{"00-000", "", "0", "", "1", "2", "3", "4"}});
  between.clipboard = "5\t\t7";
  between.at(1, cBS);
  between.key(forms::ascii::CtrlV);
  EXPECT_EQ(between.cell(1, cBS), "15");
  EXPECT_EQ(between.cell(1, cIS), "");
  EXPECT_EQ(between.cell(1, cFS), "7");
  EXPECT_EQ(between.cell(1, cHI), "4");
  // A line that runs past the last column still changes nothing, whatever ends it.
  EntryGrid wide({{"a"}});
  wide.clipboard = "1\t2\t3\n";
  wide.at(1, cRL);
  EXPECT_THROW(wide.key(forms::ascii::CtrlV), forms::Error);
  EXPECT_EQ(wide.cell(1, cRL), "");
  EXPECT_EQ(wide.g.rows(), 2);
}

TEST(GridKeys, SelectAllThenGoesOn) {
  EntryGrid e({{"1"}, {"2"}});
  e.at(2, cRL);
  e.key(forms::ascii::CtrlA);
  EXPECT_EQ(e.g.selection(), (forms::CellRange{1, 0, 2, cRem}));
  EXPECT_EQ(e.g.row(), 1);
}

TEST(GridKeys, ChainageRepairWhenTheCursorArrives) {
  struct Case {
    const char* text;
    const char* after;
    bool message;
  } cases[] = {{"2540", "2540", true}, {"2.540", "2-540", true}, {"02-540", "02-540", false},
               {"CP", "CP", false},    {"cp", "cp", false},      {"", "", false}};
  for (const auto& c : cases) {
    EntryGrid e({{c.text}});
    e.at(1, cChn);
    selChange(e.g, e.state(), e.cx);
    EXPECT_EQ(e.cell(1, cChn), c.after) << c.text;
    std::vector<std::string> said;
    if (c.message)
      said.push_back(std::string("Chainage must be ") + c.after +
                     " format i.e. '-' is used between Km and Meter");
    EXPECT_EQ(e.messages, said) << c.text;
  }
  EntryGrid e({{"", "", "", "", "", ".5"}});
  e.g.setCellBackColor(1, cIS, kFailedReading);
  e.at(1, cIS);
  selChange(e.g, e.state(), e.cx);
  EXPECT_EQ(e.cell(1, cIS), "0.5");
  EXPECT_EQ(e.g.cellBackColor(1, cIS), forms::kWindowBackground);
}

TEST(GridKeys, FunctionKeys) {
  EntryGrid e({{"CP", "", "", "", "1.5"}, {"01-000"}, {"01-020"}});
  e.at(1, cBS);
  e.down(forms::key::Delete);
  EXPECT_EQ(e.cell(1, cBS), "");
  EXPECT_TRUE(e.changed);

  e.answers = {"2.25"};
  e.down(forms::key::F2);
  EXPECT_EQ(e.cell(1, cBS), "2.25");
  e.answers = {"-0.5"};
  e.down(forms::key::F3);
  EXPECT_EQ(e.cell(1, cBS), "1.75");
  e.answers = {"x"};
  e.down(forms::key::F3);
  EXPECT_EQ(e.cell(1, cBS), "1.75");
  EXPECT_EQ(e.prompts, (std::vector<std::string>{"Enter New Value ", "Enter Number to Add OR Subtract...",
                                                 "Enter Number to Add OR Subtract..."}));

  e.at(3, cRL);
  e.down(forms::key::Divide);
  EXPECT_EQ(e.cell(3, cRL), "");

  e.down(forms::key::F9);  // nothing flagged above
  EXPECT_EQ(e.g.row(), 1);
  EXPECT_EQ(e.g.col(), cChn);
  e.g.setCellBackColor(2, cChn, kFlaggedChainage);
  e.at(3, cRL);
  e.down(forms::key::F9);
  EXPECT_EQ(e.g.row(), 2);
  EXPECT_EQ(e.g.col(), cChn);

  std::vector<double> sizes;
  for (int k = 0; k < 4; ++k) {
    e.down(forms::key::F12);
    sizes.push_back(e.g.fontSize());
  }
  EXPECT_EQ(sizes, (std::vector<double>{9.75, 12, 8.25, 9.75}));
  e.g.setFontSize(10);
  e.down(forms::key::F12);
  EXPECT_EQ(e.g.fontSize(), 10);
}

TEST(GridRows, InsertAndDelete) {
  EntryGrid e({{"01-000"}, {"01-020"}, {"01-040"}, {"01-060"}});
  e.g.setCellBackColor(3, cChn, kFlaggedChainage);
  e.at(2, cIS);
  insertRows(e.g, 2);
  ASSERT_EQ(e.g.rows(), 7);
  EXPECT_EQ(e.cell(2, cChn), "");
  EXPECT_EQ(e.cell(3, cChn), "");
  EXPECT_EQ(e.cell(4, cChn), "01-020");
  EXPECT_EQ(e.g.cellBackColor(5, cChn), kFlaggedChainage) << "the flag moves with its row";
  EXPECT_NE(e.g.cellBackColor(3, cChn), kFlaggedChainage);
  EXPECT_EQ(e.g.row(), 2);
  EXPECT_EQ(e.g.col(), cIS);

  // Deleting 5 from the second-last row deletes 2.
  e.at(5, cBS);
  EXPECT_EQ(rowsToDelete(e.g, 5), 2);
  deleteRows(e.g, 5);
  ASSERT_EQ(e.g.rows(), 5);
  EXPECT_EQ(e.cell(4, cChn), "01-020");
  EXPECT_EQ(e.g.row(), 4);
  EXPECT_EQ(e.g.col(), cBS);

  e.at(1, cChn);
  deleteRows(e.g, 1);
  EXPECT_EQ(e.cell(1, cChn), "");
  EXPECT_EQ(e.cell(3, cChn), "01-020");

  EntryGrid only({{"01-000", "2", "", "", "1.5"}});
  deleteRows(only.g, 1);
  EXPECT_EQ(only.g.rows(), 2);
  for (int c = 0; c < kCols; ++c) EXPECT_EQ(only.cell(1, c), "");

  EntryGrid all({{"a"}, {"b"}, {"c"}});
  all.at(1, cChn);
  deleteRows(all.g, 9);
  EXPECT_EQ(all.g.rows(), 2) << "one empty reading row stays";
  EXPECT_EQ(all.cell(1, cChn), "");
}

// "Rows Inserting" takes the whole number of its answer up to its bound, and nothing for no count;
// a slipped or pasted count beyond the bound is refused by the box and its bound.
TEST(GridRows, RowsInsertingTakesAWholeCountUpToItsBound) {
  auto beyond = [](const char* text) {
    return "Rows Inserting: \"" + std::string(text) +
           "\" is not a count of rows to insert (at most 100,000 at once).";
  };
  const struct {
    std::optional<std::string> answer;
    double rows;
    std::string refusal;
  } cases[] = {
      {"1", 1, ""},
      {" 2.7 ", 2, ""},
      {"100000", 100'000, ""},
      {"100000.9", 100'000, ""},
      {std::nullopt, 0, ""},
      {"", 0, ""},
      {"none", 0, ""},
      {"0.5", 0, ""},
      {"-3", 0, ""},
      {"100001", 0, beyond("100001")},
      {"5569271", 0, beyond("5569271")},
      {"999999999", 0, beyond("999999999")},
      {"1e12", 0, beyond("1e12")},
  };
  for (const auto& c : cases) {
    const road::Checked n = rowsToInsert(c.answer);
    EXPECT_EQ(n.value, c.rows) << c.answer.value_or("(cancelled)");
    EXPECT_EQ(n.refusal, c.refusal) << c.answer.value_or("(cancelled)");
  }
}

// The colours the entry gives a book: a flagged chainage every 7th row, a failed reading every 5th.
void colourBook(forms::FlexGrid& g) {
  for (int r = 1; r < g.rows(); ++r) {
    if (r % 7 == 0) g.setCellBackColor(r, cChn, kFlaggedChainage);
    if (r % 5 == 0) g.setCellBackColor(r, cIS, kFailedReading);
  }
}

// The first cell, texts and back colours, where `count` rows of `g` from `from` differ from those
// of `ref` from `refFrom`; empty when they are the same.
std::string firstDifference(const forms::FlexGrid& g, int from, const forms::FlexGrid& ref, int refFrom,
                            int count) {
  for (int k = 0; k < count; ++k)
    for (int c = 0; c < kCols; ++c) {
      const int r = from + k, rr = refFrom + k;
      if (g.textMatrix(r, c) != ref.textMatrix(rr, c) || g.cellBackColor(r, c) != ref.cellBackColor(rr, c) ||
          g.cellBackColorSet(r, c) != ref.cellBackColorSet(rr, c))
        return "row " + std::to_string(r) + ", column " + std::to_string(c) + " holds \"" +
               g.textMatrix(r, c) + "\" where row " + std::to_string(rr) + " held \"" +
               ref.textMatrix(rr, c) + "\" (or its colour); ";
    }
  return {};
}

// The first of `count` rows from `from` that is not empty and uncoloured; empty when none.
std::string firstNotEmpty(const forms::FlexGrid& g, int from, int count) {
  for (int r = from; r < from + count; ++r)
    for (int c = 0; c < kCols; ++c)
      if (!g.textMatrix(r, c).empty() || g.cellBackColorSet(r, c))
        return "row " + std::to_string(r) + ", column " + std::to_string(c) +
               " is not empty and uncoloured; ";
  return {};
}

// The most rows "Rows Inserting" takes at once, and "Rows Deleting" of 100,000 rows of a book a
// little larger, move the rest of the book in one block, texts and colours unchanged. Moved a row
// at a time, each took minutes (the time grows with the square of the count): each runs in a child
// process, so that such a move fails the test once the (generous) limit is up instead of holding
// the suite.
TEST(GridRows, TheMostRowsAtOnceMoveTheRestOfTheBookWhole) {
  const struct Case {
    const char* what;
    int bookRows, row;  // the book's readings and the current row
    bool insert;
    int n;
    std::string said;
  } cases[] = {
      {"100,000 rows inserted at row 2 of 1,000", 1000, 2, true, 100'000,
       "101001 rows, cursor at row 2, column 5; the rest of the book moved whole"},
      {"100,000 rows deleted from row 200 of 100,500", 100'500, 200, false, 100'000,
       "501 rows, cursor at row 200, column 5; the rest of the book moved whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryGrid book(numberedBook(c.bookRows));
    colourBook(book.g);
    const std::optional<std::string> said = otherprogram::textWithin(std::chrono::seconds(60), [&] {
      EntryGrid before(numberedBook(c.bookRows));
      colourBook(before.g);
      book.at(c.row, cIS);
      if (c.insert)
        insertRows(book.g, c.n);
      else
        deleteRows(book.g, c.n);
      const forms::FlexGrid& g = book.g;
      std::string wrong = firstDifference(g, 0, before.g, 0, c.row);  // the heading and the rows above
      if (c.insert) {
        wrong += firstNotEmpty(g, c.row, c.n);
        wrong += firstDifference(g, c.row + c.n, before.g, c.row, before.g.rows() - c.row);
      } else {
        wrong += firstDifference(g, c.row, before.g, c.row + c.n, before.g.rows() - c.row - c.n);
      }
      return std::to_string(g.rows()) + " rows, cursor at row " + std::to_string(g.row()) + ", column " +
             std::to_string(g.col()) + "; " + (wrong.empty() ? "the rest of the book moved whole" : wrong);
    });
    EXPECT_EQ(said.value_or("(still moving rows after 60 s)"), c.said);
  }
}

}  // namespace
