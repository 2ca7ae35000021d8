// The strata entry window: its typing and command keys on a scratch grid, its rows, the pages
// that follow the strata boxes, and its opening by F11 from the main window's grid.
#include <gtest/gtest.h>

#include <QApplication>

#include "fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/quantities/frmstrata.h"
#include "roaddesign/quantities/stratakeys.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/strata_hook.h"

namespace quantitiestest {
namespace {

using road::StrataSide;
using road::StrataState;

// A soil grid with rows of (side, offset, top level); the current cell at (row, col).
struct Sheet {
  forms::FlexGrid g;
  // Kept for the life of the sheet, because the side being typed and the text kept for Esc carry
  // over from one key to the next.
  StrataState st;
  Sheet(const std::vector<std::vector<std::string>>& rows, int row, int col) {
    // The layout comes first, as it sets up row 0 for the heading and row 1 for the centre. The
    // given rows therefore start at grid row 2.
    road::layOutStrataGrid(g, 2);
    g.setRows(2 + static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        g.setTextMatrix(2 + static_cast<int>(r), static_cast<int>(c), rows[r][c]);
    g.setRow(row);
    g.setCol(col);
  }
  void press(int key) { road::strataKeyPress(g, st, key); }
  void type(std::string_view keys) {
    // The cast keeps a character above 127 from reaching the key handler as a negative number.
    for (char k : keys) press(static_cast<unsigned char>(k));
  }
  // Starts at row 1, so the centre's "Center" leads each list.
  std::vector<std::string> sides() const {
    std::vector<std::string> out;
    for (int r = 1; r < g.rows(); ++r) out.push_back(g.textMatrix(r, 0));
    return out;
  }
};

TEST(StrataKeys, PlusAndMinusGoToTheNearestHalfCentimetreAndMoveDown) {
  // The sum is rounded to steps of 0.005: 100.0024 goes back to 100 and 100.003 up to 100.005. An
  // empty cell and a typed text without a number both count as 0.
  struct Case {
    const char* key;
    const char* cell;
    std::optional<std::string> typed;
    const char* result;
  } cases[] = {
      {"+", "100", "0.0024", "100"},
      {"+", "100", "0.003", "100.005"},
      {"-", "100", "0.25", "99.75"},
      {"+", "100.0012", std::nullopt, "100"},  // a cancelled box adds nothing but still rounds
      {"+", "", "abc", "0"},
  };
  for (const Case& c : cases) {
    forms::ScriptedUi s;
    // The answer has to be queued before the key is pressed, since the key opens the input box at
    // once.
    s.answerInput(c.key[0] == '+' ? "Enter Number to Add:" : "Enter Number to Subtract:", c.typed);
    Sheet sh({{"Left", "2", c.cell}, {"Left", "4", "1"}}, 2, 2);
    sh.press(c.key[0]);
    EXPECT_EQ(sh.g.textMatrix(2, 2), c.result)
        << c.key << " " << c.cell << " " << c.typed.value_or("(cancel)");
    EXPECT_EQ(sh.g.row(), 3) << "one row down";
  }
  forms::ScriptedUi s;
  s.answerInput("Enter Number to Add:", "1");
  Sheet last({{"Left", "2", "5"}}, 2, 2);
  last.press('+');
  EXPECT_EQ(last.g.row(), 2) << "the last row stays";
  EXPECT_EQ(s.messages().size(), 0u);
}

TEST(StrataKeys, ASumBeyondTheStepRangeLeavesTheCellAndBeeps) {
  forms::ScriptedUi s;
  // 20000001 in steps of 0.005 is 4000000200 steps, more than a signed 32-bit count can hold. The
  // cell must keep its 1.
  s.answerInput("Enter Number to Add:", "20000000");
  Sheet sh({{"Left", "2", "1"}}, 2, 2);
  sh.press('+');
  EXPECT_EQ(sh.g.textMatrix(2, 2), "1");
  EXPECT_EQ(s.beeps(), 1);
}

TEST(StrataKeys, AShiftsEveryLevelOfColumnTwoAndEndsOnTheLastRow) {
  forms::ScriptedUi s;
  s.answerInput("Enter + or - Number to change all G.R.L's :", "0.0014");
  Sheet sh({{"Left", "2", "100.5", "99"}, {"Left", "4", ""}, {"Right", "3", "101"}}, 2, 1);
  // The centre's level is filled too, because A starts at row 1 and not at the first side row.
  sh.g.setTextMatrix(1, 2, "100");
  sh.press('A');
  // Unlike + and -, this key keeps millimetres: 100.0014 becomes 100.001, not 100.
  EXPECT_EQ(sh.g.textMatrix(1, 2), "100.001");  // to three decimals
  EXPECT_EQ(sh.g.textMatrix(2, 2), "100.501");
  EXPECT_EQ(sh.g.textMatrix(3, 2), "") << "an empty level stays empty";
  EXPECT_EQ(sh.g.textMatrix(4, 2), "101.001");
  EXPECT_EQ(sh.g.textMatrix(2, 3), "99") << "only column 2 moves";
  // The cursor began at row 2, column 1, so both its row and its column are moved.
  EXPECT_EQ(sh.g.row(), 4);
  EXPECT_EQ(sh.g.col(), 2);
}

TEST(StrataKeys, ZCarriesTheLineOfTheTwoRowsAboveOrBeepsWithoutOne) {
  forms::ScriptedUi s;
  // The line rises (101 - 100) / (4 - 2) = 0.5 per metre, so at offset 7 it reaches 101 + 0.5 * 3
  // = 102.5.
  Sheet sh({{"Left", "2", "100"}, {"Left", "4", "101"}, {"Left", "7", ""}}, 4, 2);
  sh.press('z');
  EXPECT_EQ(sh.g.textMatrix(4, 2), "102.5");

  // Equal offsets would mean dividing by zero, so the key beeps and leaves 95 in place.
  Sheet same({{"Left", "4", "100"}, {"Left", "4", "101"}, {"Left", "7", "95"}}, 4, 2);
  same.press('z');
  EXPECT_EQ(same.g.textMatrix(4, 2), "95") << "two rows at one offset give no line";
  Sheet noOffset({{"Left", "2", "100"}, {"Left", "4", "101"}, {"Left", "", "95"}}, 4, 2);
  noOffset.press('z');
  EXPECT_EQ(noOffset.g.textMatrix(4, 2), "95");
  EXPECT_EQ(s.beeps(), 2);

  // Row 3 has one side row above it and then the centre row, which gives no pair to draw a line
  // through.
  Sheet tooHigh({{"Left", "2", "100"}, {"Left", "4", "101"}}, 3, 2);
  tooHigh.press('z');
  EXPECT_EQ(tooHigh.g.textMatrix(3, 2), "101") << "z needs two readings above";
}

TEST(StrataKeys, TypingStopsAtAFullCellButBackspaceStillWorks) {
  // Whether a cell is full is judged before the key is added: 1234 is already 1000 or more, and
  // 12.34567 already has eight characters. Backspace is let through, and on an empty cell it does
  // nothing.
  struct Case {
    const char* cell;
    const char* keys;
    const char* result;
  } cases[] = {
      {"12", "3.4.5", "123.45"},      // one point only
      {"1234", "5", "1234"},          // a number of 1000 or more takes nothing
      {"12.34567", "8", "12.34567"},  // nor does a text of eight characters
      {"1234", "\b", "123"},          // Backspace works on both
      {"12.34567", "\b\b", "12.345"}, {"", "\b7", "7"},
  };
  for (const Case& c : cases) {
    Sheet sh({{"Left", "2", "1"}, {"Left", c.cell, "1"}}, 3, 1);
    sh.type(c.keys);
    EXPECT_EQ(sh.g.textMatrix(3, 1), c.result) << c.cell << " + " << c.keys;
  }
  // Enter on a full cell does nothing: its offset is not compared with the row above.
  Sheet full({{"Left", "2000", "1"}, {"Left", "1234", "1"}}, 3, 1);
  // 1234 is less than 2000, so a comparison would have turned the row to "Right". That it stays
  // "Left" shows that Enter was dropped.
  full.press('\r');
  EXPECT_EQ(full.g.textMatrix(3, 0), "Left");
}

TEST(StrataKeys, EscWritesBackWhatDeleteOrTheSelectionKept) {
  Sheet sh({{"Left", "2", "100.25"}}, 2, 0);
  // Delete keeps the old content for Esc as a number. The cell held "Left", so what comes back is
  // 0.
  road::strataKeyDown(sh.g, sh.st, forms::key::Delete);
  EXPECT_EQ(sh.g.textMatrix(2, 0), "");
  sh.press(forms::ascii::Escape);
  EXPECT_EQ(sh.g.textMatrix(2, 0), "0") << "a cell without a number keeps 0";

  sh.g.setCol(2);
  // No window is attached to pass on the grid's events, so the test reports the change of cell
  // itself. This is the call that keeps 100.25.
  road::strataSelChange(sh.g, sh.st);
  // The second d falls on a cell that is already empty and must not replace the kept 100.25 with
  // nothing.
  sh.type("dd");
  EXPECT_EQ(sh.g.textMatrix(2, 2), "");
  sh.press(forms::ascii::Escape);
  EXPECT_EQ(sh.g.textMatrix(2, 2), "100.25");

  // Column 4 is the first one that d does not touch; it works on columns 0 to 3.
  sh.g.setCol(4);
  sh.g.setText("7");
  sh.press('d');
  EXPECT_EQ(sh.g.text(), "7") << "d empties only the first four columns";
  // Row 2 lies directly under the centre, so s overwrites its offset 2 with the centre's blank
  // one.
  sh.g.setRow(3 - 1);
  sh.g.setCol(1);
  sh.press('s');
  EXPECT_EQ(sh.g.text(), "") << "s copies the cell above (the centre's empty offset)";
}

TEST(StrataKeys, EnterAppendsRowsOnTheSideBeingTyped) {
  // No side rows yet and the cursor on the centre's last entry column, where Enter has to create
  // the first row. That row starts on the left.
  Sheet sh({}, 1, 3);
  sh.press('\r');
  EXPECT_EQ(sh.sides(), (std::vector<std::string>{"Center", "Left"})) << "Enter on the centre's F.R.L.";
  EXPECT_EQ(sh.g.row(), 2);
  EXPECT_EQ(sh.g.col(), 1);
  sh.type("2");
  // Enter appends from the last column only, so the test jumps there instead of stepping through
  // the cells between.
  sh.g.setCol(sh.g.cols() - 1);
  sh.press('\r');
  EXPECT_EQ(sh.sides(), (std::vector<std::string>{"Center", "Left", "Left"}));

  // r changes the side of the current row as well as the side for later rows, so the row appended
  // next is "Right" too.
  sh.press('r');
  EXPECT_EQ(sh.st.side, StrataSide::Right);
  EXPECT_EQ(sh.g.col(), 1) << "the cursor stays";
  sh.type("5");
  sh.g.setCol(sh.g.cols() - 1);
  sh.press('\r');
  EXPECT_EQ(sh.sides(), (std::vector<std::string>{"Center", "Left", "Right", "Right"}));

  // A falling offset turns the row to the right; Enter before the last column appends nothing.
  Sheet turn({{"Left", "3"}, {"Left", "3"}}, 3, 1);
  // Both offsets are 3, so an offset that merely equals the one above is enough to turn the row.
  // The cursor stays on it, and no row is added.
  turn.press('\r');
  EXPECT_EQ(turn.sides(), (std::vector<std::string>{"Center", "Left", "Right"}));
  EXPECT_EQ(turn.st.side, StrataSide::Right);
  EXPECT_EQ(turn.g.row(), 3);

  Sheet centre({{"Left", "3"}}, 1, 2);
  centre.press('\r');
  EXPECT_EQ(centre.g.row(), 1) << "on the centre row only the F.R.L. column moves on";
  centre.g.setCol(3);
  // A row already exists below the centre, so Enter moves to it and adds none.
  centre.press('\r');
  EXPECT_EQ(centre.g.row(), 2);
  EXPECT_EQ(centre.sides().size(), 2u);
}

TEST(StrataKeys, RowsGoInAndOutWithTheirSides) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int at;
    std::vector<std::string> sides;
  } cases[] = {
      {{{"Left", "2"}, {"Right", "2"}},
       3,
       {"Center", "Left", "Left", "Right"}},                // before the first right row
      {{{"Right", "2"}}, 2, {"Center", "Right", "Right"}},  // right under the centre
      {{{"Left", "2"}}, 2, {"Center", "Left", "Left"}},
  };
  for (const Case& c : cases) {
    // A new row goes in above the current one and takes the side of the row above. Under the
    // centre there is no such side, so it takes that of the row it pushes down.
    Sheet sh(c.rows, c.at, 2);
    EXPECT_TRUE(road::insertStrataRow(sh.g));
    EXPECT_EQ(sh.sides(), c.sides);
    EXPECT_EQ(sh.g.textMatrix(c.at, 1), "") << "the new row is empty";
    EXPECT_EQ(sh.g.textMatrix(c.at + 1, 1), "2") << "the current row moved down";
    EXPECT_EQ(sh.g.row(), c.at);
    EXPECT_EQ(sh.g.col(), 1);
  }

  // The cursor is on the centre row, where both calls must refuse and return false.
  Sheet sh({{"Left", "2"}, {"Right", "3"}}, 1, 2);
  EXPECT_FALSE(road::insertStrataRow(sh.g));
  EXPECT_FALSE(road::deleteStrataRow(sh.g));
  EXPECT_EQ(sh.g.rows(), 4) << "the centre row is neither added to nor deleted";
  sh.g.setRow(3);
  EXPECT_TRUE(road::deleteStrataRow(sh.g));
  EXPECT_EQ(sh.sides(), (std::vector<std::string>{"Center", "Left"}));
  EXPECT_EQ(sh.g.row(), 2) << "the cursor goes to the new last row";
}

TEST(StrataKeys, F12CyclesTheFontSize) {
  Sheet sh({}, 1, 1);
  std::vector<double> sizes;
  // Three presses are enough to show the wrap, from 12 back to 8.25.
  for (int k = 0; k < 3; ++k) {
    road::strataKeyDown(sh.g, sh.st, forms::key::F12);
    sizes.push_back(sh.g.fontSize());
  }
  EXPECT_EQ(sizes, (std::vector<double>{9.75, 12, 8.25}));
}

class StrataWindow : public QuantitiesFixture {
 protected:
  void SetUp() override {
    QuantitiesFixture::SetUp();
    // Installs the hooks through which F11 in the main window reaches the strata window; without
    // them the window would not open.
    road::connectStrataWindow();
  }
  void TearDown() override {
    // The hooks are global, so they are cleared here to keep them from reaching a later test.
    road::strataHooks() = {};
    QuantitiesFixture::TearDown();
  }
};

TEST_F(StrataWindow, F11ShowsItModelessAndSaveAndCloseKeepsTheEntries) {
  openProject("NH1", {{"00-000", {}, {{"C", 0, 100, 100}}}});
  forms::ScriptedUi s;
  frmMain& m = forms::get<frmMain>();
  forms::sim::pressKey(m.MSFG, forms::key::F11);
  ASSERT_TRUE(forms::isLoaded<frmStrata>());
  frmStrata& w = forms::get<frmStrata>();
  EXPECT_EQ(s.modeless(), (std::vector<std::string>{"frmStrata"}));
  EXPECT_EQ(w.caption(), "Stratawise Dataentry.");
  EXPECT_EQ(w.MSFG[0].textMatrix(0, 6), "Area");
  EXPECT_EQ(w.MSFG[5].textMatrix(0, 3), "Bot. RL");
  EXPECT_TRUE(w.MSFG[5].cellFontBold(0, 3));

  // Typed through the grid as the user would.
  w.SST->setTab(3);
  w.MSFG[3].setRow(1);
  w.MSFG[3].setCol(3);
  // Enter on the centre's column 3 creates row 2 and moves to its offset, so the digits after it
  // land there.
  forms::sim::typeText(&w.MSFG[3], "\r2.5");
  EXPECT_EQ(w.MSFG[3].textMatrix(2, 1), "2.5");

  // Saving only hides the window: it stays loaded, and the next F11 shows the same object with its
  // entries.
  w.cmdSave->press();
  EXPECT_TRUE(forms::isLoaded<frmStrata>());
  EXPECT_FALSE(w.isVisible());
  forms::sim::pressKey(m.MSFG, forms::key::F11);
  EXPECT_EQ(&forms::get<frmStrata>(), &w);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.MSFG[3].textMatrix(2, 1), "2.5") << "the entries are still there";

  // Cancel unloads the window, so w may not be used after this. The next get makes a new one with
  // just the heading and the centre row.
  w.cmdCancel->press();
  EXPECT_FALSE(forms::isLoaded<frmStrata>());
  forms::sim::pressKey(m.MSFG, forms::key::F11);
  EXPECT_EQ(forms::get<frmStrata>().MSFG[3].rows(), 2) << "after Cancel it starts empty";

  m.cmdexit_Click();
  EXPECT_FALSE(forms::isLoaded<frmStrata>()) << "it goes with the main window";
}

TEST_F(StrataWindow, PagesFollowTheirBoxesAndSoilComesBackWhenNoneIsLeft) {
  forms::ScriptedUi s;
  frmStrata& w = forms::get<frmStrata>();
  auto shownPages = [&] {
    std::vector<std::string> out;
    for (int k = 0; k < road::kStrataGrids; ++k)
      if (w.SST->tabShown(k)) out.push_back(w.SST->tabCaption(k));
    return out;
  };
  w.SST->setTab(7);
  // Filling and Slush come first and have no box, so box k belongs to page k + 2: box 5 withdraws
  // page 7, the current one.
  w.chkStrata[5].setValue(0);  // "HR - Hard Rock"
  EXPECT_EQ(shownPages(), (std::vector<std::string>{"Filling", "Slush", "Soil", "S.M.", "H.M.", "H.M.B.",
                                                    "S.R.", "Other"}));
  EXPECT_NE(w.SST->tab(), 7) << "a withdrawn page is not the current one";
  // Soil goes first while other strata are still ticked, so it does stay cleared for a while. Only
  // when box 6 leaves none does it come back.
  for (int k = 0; k < 7; ++k) w.chkStrata[k].setValue(0);
  EXPECT_EQ(w.chkStrata[0].value(), 1) << "the last stratum cleared ticks Soil again";
  EXPECT_EQ(shownPages(), (std::vector<std::string>{"Filling", "Slush", "Soil"}));
  w.chkStrata[7].setValue(0);
  w.chkStrata[6].setValue(1);
  EXPECT_EQ(shownPages(), (std::vector<std::string>{"Filling", "Slush", "Soil", "Other"}));
  EXPECT_TRUE(s.messages().empty());
}

TEST_F(StrataWindow, RowButtonsWorkOnTheCurrentPage) {
  forms::ScriptedUi s;
  frmStrata& w = forms::get<frmStrata>();
  w.SST->setTab(1);
  forms::FlexGrid& g = w.MSFG[1];
  g.setRows(4);
  g.setTextMatrix(2, 0, "Left");
  g.setTextMatrix(3, 0, "Right");
  // Row 3 is the first right row, so the added row takes "Left" from the row above and pushes
  // "Right" down to row 4.
  g.setRow(3);
  w.cmdAddRow->press();
  EXPECT_EQ(g.rows(), 5);
  EXPECT_EQ(g.textMatrix(3, 0), "Left");
  w.cmdDelRow->press();
  // Two deletions take the five rows to three: the heading, the centre and one side row.
  w.cmdDelRow->press();
  EXPECT_EQ(g.rows(), 3);
  EXPECT_EQ(w.MSFG[0].rows(), 2) << "other pages are untouched";
  w.cmdCheck->press();
  EXPECT_TRUE(s.messages().empty());
}

}  // namespace
}  // namespace quantitiestest
