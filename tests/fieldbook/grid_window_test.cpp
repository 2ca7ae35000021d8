#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <optional>
#include <string>

#include "fieldbook/frmgrl.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/scripted_ui.h"
#include "tests/fieldbook/fixture.h"
#include "tests/fieldbook/grid_fixture.h"
#include "tests/platform/dao/other_program.h"

using namespace fieldbook;

namespace {

class GridWindowTest : public ::testing::Test, public FieldBookFolders {
 protected:
  ~GridWindowTest() override { frmGrl::entrySequence() = nullptr; }
  frmGrl& window(const std::vector<Row>& rows) {
    frmGrl& w = forms::get<frmGrl>();
    w.show();
    w.setGridRows(rows);
    return w;
  }
};

TEST_F(GridWindowTest, KeyButtonsAndEnterGoThroughTheGridsDispatch) {
  forms::ScriptedUi s;
  std::string keys;
  frmGrl::entrySequence() = [&keys](frmGrl&, char k) { keys += k; };
  frmGrl& w = window({{"2.540"}});
  for (auto* b : {w.cmdL, w.cmdR, w.cmdP, w.cmdS}) EXPECT_TRUE(b->isEnabled());
  w.cmdL->press();
  w.cmdR->press();
  w.cmdP->press();
  w.cmdS->press();
  w.MSFG->select(1, cChn, 1, cChn);
  s.expect("Chainage must be 2-540 format i.e. '-' is used between Km and Meter");
  int enter = forms::ascii::Return;
  w.MSFG_KeyPress(enter);
  EXPECT_EQ(keys, "lrp*\r");
  EXPECT_EQ(w.MSFG->textMatrix(1, cChn), "2-540");
}

TEST_F(GridWindowTest, TypingAndMovingMarkTheBookAndRepairChainages) {
  forms::ScriptedUi s;
  frmGrl& w = window({{""}, {"2540"}});
  w.MSFG->select(1, cBS, 1, cBS);
  for (int k : {'1', '.', '5'}) w.MSFG_KeyPress(k);
  EXPECT_EQ(w.MSFG->textMatrix(1, cBS), "1.5");
  EXPECT_TRUE(w.Changed);
  // A move by the user onto a chainage without "-" tells so once.
  s.expect("Chainage must be 2540 format i.e. '-' is used between Km and Meter");
  w.MSFG->select(2, cChn, 2, cChn);
  EXPECT_EQ(s.shown().size(), 1u);
  // A key's own moves are checked once, on the cell the key ends on.
  w.MSFG->select(1, cChn, 1, cChn);
  int plus = '+';
  w.MSFG_KeyPress(plus);
  EXPECT_EQ(w.MSFG->textMatrix(1, cChn), "01-000");
  EXPECT_EQ(w.MSFG->col(), cIS);
  EXPECT_EQ(s.shown().size(), 1u);
}

TEST_F(GridWindowTest, RowCommandsAskAndMarkTheBook) {
  forms::ScriptedUi s;
  frmGrl& w = window({{"01-000"}, {"01-020"}, {"01-040"}, {"01-060"}});
  w.MSFG->select(3, cIS, 3, cIS);
  s.answerInput("Enter Number of Rows want to Delete...(it counts from current row to below...)", "5");
  s.answer("Are you sure to delete 2 Rows, Because ones delete then never come..", forms::Answer::No);
  w.cmdDels->press();
  EXPECT_EQ(w.MSFG->rows(), 5);
  EXPECT_FALSE(w.Changed);
  s.answerInput("Enter Number of Rows want to Delete...(it counts from current row to below...)", "5");
  s.answer("Are you sure to delete 2 Rows, Because ones delete then never come..", forms::Answer::Yes);
  w.cmdDels->press();
  EXPECT_EQ(w.MSFG->rows(), 3);
  EXPECT_TRUE(w.Changed);
  EXPECT_EQ(s.messages().back().title, "Conferm!!!");

  w.Changed = false;
  w.MSFG->select(1, cChn, 1, cChn);
  s.answerInput("Enter Number of Rows that you want to Insert", "2");
  w.cmdInss->press();
  EXPECT_EQ(w.MSFG->rows(), 5);
  EXPECT_EQ(w.MSFG->textMatrix(3, cChn), "01-000");
  EXPECT_TRUE(w.Changed);
  w.cmdIns->press();
  EXPECT_EQ(w.MSFG->rows(), 6);
  w.cmdDel->press();
  EXPECT_EQ(w.MSFG->rows(), 5);
  s.answerInput("Enter Number of Rows that you want to Insert", "none");
  w.cmdInss->press();
  EXPECT_EQ(w.MSFG->rows(), 5);
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_TRUE(s.scriptDone());
}

// A count typed or pasted into "Rows Inserting" beyond the most it takes at once is refused by the
// box and its bound: nothing is added, the book is as it was and not marked changed. The bound
// itself goes in at once. Taken whole, such counts held the window for minutes (100001) or days
// (5569271): the presses run in a child process, so that a count taken whole fails the test once
// the (generous) limit is up instead of holding the suite.
TEST_F(GridWindowTest, RowsInsertingRefusesACountBeyondItsBoundAndTakesTheBoundAtOnce) {
  const std::vector<Row> book = numberedBook(40);
  frmGrl& w = window(book);
  const std::optional<std::string> said = otherprogram::textWithin(std::chrono::seconds(60), [&] {
    std::string out;
    for (std::string count : {"5569271", "100001", "1e9", "100000"}) {
      forms::ScriptedUi s;
      w.MSFG->select(2, cIS, 2, cIS);
      s.answerInput("Enter Number of Rows that you want to Insert", count);
      if (count != "100000")
        s.expect("Rows Inserting: \"" + count +
                 "\" is not a count of rows to insert (at most 100,000 at once). Nothing was added.");
      w.cmdInss->press();
      out += count + ": ";
      for (const std::string& m : s.shown()) out += m + " ";
      out += "| " + std::to_string(w.MSFG->rows()) + " rows";
      if (w.gridRows() == book) out += ", the book as it was";
      if (w.MSFG->rows() > 100'002)
        out += ", row 100002 holds " + w.MSFG->textMatrix(100'002, cChn) + ", row 100001 holds \"" +
               w.MSFG->textMatrix(100'001, cChn) + "\"";
      out += w.Changed ? ", marked changed" : ", not marked";
      out += w.MSFG->visibleFlag() ? "" : ", grid hidden";
      out += "\n";
    }
    return out;
  });
  EXPECT_EQ(
      said.value_or("(still inserting after 60 s)"),
      "5569271: Rows Inserting: \"5569271\" is not a count of rows to insert (at most 100,000 at once). "
      "Nothing was added. | 41 rows, the book as it was, not marked\n"
      "100001: Rows Inserting: \"100001\" is not a count of rows to insert (at most 100,000 at once). "
      "Nothing was added. | 41 rows, the book as it was, not marked\n"
      "1e9: Rows Inserting: \"1e9\" is not a count of rows to insert (at most 100,000 at once). "
      "Nothing was added. | 41 rows, the book as it was, not marked\n"
      "100000: | 100041 rows, row 100002 holds 00-2, row 100001 holds \"\", marked changed\n");
}

TEST_F(GridWindowTest, APasteThatDoesNotFitIsRefusedWithTheGridsMessage) {
  forms::ScriptedUi s;
  frmGrl& w = window({{"a"}});
  QGuiApplication::clipboard()->setText("1\t2\t3\r");
  w.MSFG->select(1, cRL, 1, cRL);
  s.expect("Invalid Column value");
  int ctrlV = forms::ascii::CtrlV;
  w.MSFG_KeyPress(ctrlV);
  EXPECT_EQ(w.MSFG->textMatrix(1, cRL), "");
  EXPECT_FALSE(w.Changed);
}

// A column of levels copied from a spreadsheet, whichever line ends it comes with, goes down the
// column one level to a row, and Save stores each as its own reading. Pasted over readings, the
// reading below the column keeps its level; pasted at the book's end, it adds the rows it fills
// and no empty one, so the saved book holds no empty record.
TEST_F(GridWindowTest, AColumnCopiedFromASpreadsheetIsPastedOneLevelToARowAndSaved) {
  const char* clipboards[] = {"1.70\n1.80\n1.90\n", "1.70\r\n1.80\r\n1.90\r\n", "1.70\n1.80\n1.90"};
  int made = 0;
  for (const char* clipboard : clipboards) {
    for (bool atTheEnd : {false, true}) {
      SCOPED_TRACE(std::string(clipboard) + (atTheEnd ? ", at the end" : ", over readings"));
      forms::ScriptedUi s;
      std::vector<Row> rows = {{"00-000", "", "0"}, {"00-020", "", "0"}, {"00-040", "", "0"}};
      if (!atTheEnd) rows.push_back({"00-060", "", "0", "", "", "2.05"});
      frmGrl& w = window(rows);
      QGuiApplication::clipboard()->setText(clipboard);
      w.MSFG->select(1, cIS, 1, cIS);
      int ctrlV = forms::ascii::CtrlV;
      w.MSFG_KeyPress(ctrlV);
      EXPECT_EQ(w.MSFG->rows(), static_cast<int>(rows.size()) + 1) << "no row added";
      for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(w.MSFG->textMatrix(r, cChn), "00-0" + std::to_string(2 * r - 2) + "0");
      EXPECT_EQ(w.MSFG->textMatrix(1, cIS), "1.70");
      EXPECT_EQ(w.MSFG->textMatrix(2, cIS), "1.80");
      EXPECT_EQ(w.MSFG->textMatrix(3, cIS), "1.90");
      if (!atTheEnd) {
        EXPECT_EQ(w.MSFG->textMatrix(4, cIS), "2.05") << "the reading below the column";
      }
      EXPECT_TRUE(w.Changed);
      const auto file = home / ("column" + std::to_string(++made) + ".grl");
      s.answerSaveFile(file);
      ASSERT_TRUE(w.mnuSaveAs_Click());
      EXPECT_TRUE(s.shown().empty()) << s.shown().front();
      std::vector<std::string> want = {"00-000|0|null|1.7|null|null|null|null",
                                       "00-020|0|null|1.8|null|null|null|null",
                                       "00-040|0|null|1.9|null|null|null|null"};
      if (!atTheEnd) want.push_back("00-060|0|null|2.05|null|null|null|null");
      EXPECT_EQ(records(file), want);
    }
  }
}

}  // namespace

namespace {

TEST_F(GridWindowTest, LoadingABookRunsNoChecksOnTheCellsItPasses) {
  auto file = book("old.grl", {{"2540", 0.0, 1.5, nullptr, nullptr, nullptr, 100.0, nullptr},
                               {"2550", 0.0, nullptr, 1.2, nullptr, nullptr, nullptr, nullptr}});
  forms::ScriptedUi s;
  frmGrl& w = window({{""}});
  w.MSFG->select(1, cChn, 1, cChn);
  ASSERT_TRUE(w.op(file));
  EXPECT_EQ(w.MSFG->row(), 2);
  EXPECT_TRUE(s.shown().empty());
}

}  // namespace
