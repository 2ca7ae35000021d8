// The statement window through the scripted Ui on a project of three chainages: Show, the
// remembered range, the frame toggles, the cutting option and the haulage transfer.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;
using namespace road::stmtcol;

namespace quantitiestest {

// 02-500 and 02-520 in bank (the second without cutting fields), 02-540 in cutting with gutters.
std::vector<Section> threeChainages() {
  // RfA is stored as the text "2" among numbers and still counts, so 02-500 has 12 of filling. The
  // strips then give (12 + 8) / 2 * 20 = 200 and (8 + 0) / 2 * 20 = 80 for filling, and (0 + 6) /
  // 2 * 20 = 60 for cutting.
  return {
      {"02-500",
       {{"Grl", 100.0f}, {"Frl", 100.5f}, {"LfA", 10.0f}, {"RfA", "2"}, {"LcA", 0.0f}, {"RcA", 0.0f}},
       {{"C", 0, 100, 100.5f}}},
      {"02-520", {{"Grl", 100.0f}, {"Frl", 100.4f}, {"LfA", 8.0f}}, {{"C", 0, 100, 100.4f}}},
      {"02-540",
       {{"Grl", 100.0f}, {"Frl", 99.0f}, {"LcA", 6.0f}, {"RcA", 0.0f}, {"LGA", 0.5f}, {"RGA", 0.5f}},
       {{"C", 0, 100, 99}}},
  };
}

class StatementWindow : public QuantitiesFixture {
 protected:
  // The window opened on a project of three chainages; `remembered` is the tmp.tmp it finds.
  frmStmt& openOn(const std::string& from, const std::string& to, const std::string& remembered = {}) {
    dir = openProject("NH7", threeChainages());
    // The file must be in place before forms::get creates the window, which makes a statement of
    // the remembered range as it opens.
    if (!remembered.empty()) writeFile(dir / "tmp.tmp", remembered);
    frmStmt& w = forms::get<frmStmt>();
    // Set after the window is up, so these texts take effect only at the next Show.
    w.cboFrChn->setText(from);
    w.cboToChn->setText(to);
    return w;
  }
  // Folder of the project opened by openOn; tests read tmp.tmp back from here.
  fs::path dir;
};

TEST_F(StatementWindow, ShowFillsTheGridAndRemembersTheRangeForTheVolumes) {
  forms::ScriptedUi s;
  frmStmt& w = openOn("02-500", "02-540");
  w.cmdShow_Click();
  const forms::FlexGrid& g = *w.MSFGS;
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(rowTexts(g, 2, 0, FlQty),
            (std::vector<std::string>{"2", "02-520", "100", "100.4", "0.40", "--", "20.00", "--", "--", "--",
                                      "8", "10.0000", "200.000"}))
      << "a row without cutting fields still has its filling quantity";
  EXPECT_EQ(rowTexts(g, 4, CtQty, CtQty), (std::vector<std::string>{"60.00"}));
  EXPECT_EQ(g.textMatrix(4, FlQty), "280.00");
  EXPECT_TRUE(g.visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_EQ(readFile(dir / "tmp.tmp"), "02-500\r\n02-540\r\n");
  EXPECT_EQ(w.statementFrom(), "02-500");

  frmMain& m = forms::get<frmMain>();
  // CQty is given no range, yet its figures match the totals of the range just shown, here to one
  // decimal.
  m.CQty();
  EXPECT_EQ(m.lblQ[0].caption(), "Fill=280.0");
  EXPECT_EQ(m.lblQ[1].caption(), "Cut=60.0");
}

TEST_F(StatementWindow, AnEmptyRangeLeavesTheGridAndTheRangeFileAlone) {
  forms::ScriptedUi s;
  frmStmt& w = openOn("02-500", "02-520");
  w.cmdShow_Click();
  ASSERT_EQ(w.MSFGS->rows(), 4);
  // No chainage lies between these two, so Show has nothing to replace the earlier rows with.
  w.cboFrChn->setText("05-000");
  w.cboToChn->setText("06-000");
  w.cmdShow_Click();
  EXPECT_EQ(w.MSFGS->rows(), 4);
  EXPECT_EQ(w.MSFGS->textMatrix(2, Chn), "02-520");
  EXPECT_EQ(readFile(dir / "tmp.tmp"), "02-500\r\n02-520\r\n");
  // statementTo gives the end of the statement on the grid, not the text now in the box.
  EXPECT_EQ(w.statementTo(), "02-520");
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(StatementWindow, AFailedShowReportsAndShowsTheGridAgain) {
  forms::ScriptedUi s;
  frmStmt& w = openOn("02-500", "02-520");
  // With the project closed Show cannot read its input, which forces the failure path. The window
  // must then restore the grid and hide the progress bar itself.
  road::closeProject();
  s.expect("*");
  w.cmdShow_Click();
  EXPECT_TRUE(w.MSFGS->visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  // The boxes ask for 02-520, so the 02-540 in the file can only come from the opening. A failed
  // Show must not write its range.
  EXPECT_EQ(readFile(dir / "tmp.tmp"), "02-500\r\n02-540\r\n") << "only the opening's statement was recorded";
}

TEST_F(StatementWindow, CuttingWithoutGutterClickedTwiceEndsWithTheGrossAreas) {
  forms::ScriptedUi s;
  frmStmt& w = openOn("02-500", "02-540");
  w.cmdShow_Click();
  EXPECT_EQ(w.MSFGS->textMatrix(3, CtArea), "6");
  // Changing the box redoes the statement without a press of Show: the gutters of 0.5 + 0.5 leave
  // 6 - 1 = 5.
  w.chkCutArea->setValue(1);
  EXPECT_EQ(w.MSFGS->textMatrix(3, CtArea), "5.000");
  // The gross 6 must come back exactly, so the net area may not replace the input.
  w.chkCutArea->setValue(0);
  EXPECT_EQ(w.MSFGS->textMatrix(3, CtArea), "6");
  EXPECT_EQ(w.MSFGS->textMatrix(4, CtQty), "60.00");
}

TEST_F(StatementWindow, FramesToggleAndAllInOneHidesTheListOptions) {
  forms::ScriptedUi s;
  frmStmt& w = openOn("02-500", "02-540");
  // The window is shown and activated because the test also asks where the keyboard focus is.
  w.show();
  w.activateWindow();
  EXPECT_FALSE(w.Frame3->visibleFlag());
  w.cmdExp_Click();
  EXPECT_TRUE(w.Frame3->visibleFlag());
  EXPECT_EQ(w.focusWidget(), w.cmdExport);
  w.cmdExp_Click();
  EXPECT_FALSE(w.Frame3->visibleFlag());

  w.cmdSet_Click();
  EXPECT_TRUE(w.fraSet->visibleFlag());
  EXPECT_EQ(w.chkAll->value(), 1);
  EXPECT_FALSE(w.optKm[0].visibleFlag());
  // Clearing the box brings the three list options back, and ticking it hides them again together
  // with the list.
  w.chkAll->setValue(0);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(w.optKm[k].visibleFlag()) << k;
  EXPECT_TRUE(w.lstChn->visibleFlag());
  w.chkAll->setValue(1);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(w.optKm[k].visibleFlag()) << k;
  EXPECT_FALSE(w.lstChn->visibleFlag());
  // The list options show their own boxes; only "Specify List" empties the list.
  w.lstChn->addItem("02-500");
  w.optKm[1].setValue(true);
  EXPECT_TRUE(w.cboSpDist->visibleFlag());
  EXPECT_FALSE(w.fraSpList->visibleFlag());
  EXPECT_EQ(w.lstChn->listCount(), 1);
  w.optKm[2].setValue(true);
  EXPECT_FALSE(w.cboSpDist->visibleFlag());
  EXPECT_TRUE(w.fraSpList->visibleFlag());
  EXPECT_EQ(w.lstChn->listCount(), 0);
  w.cmdSetOK_Click();
  EXPECT_FALSE(w.fraSet->visibleFlag());
}

TEST_F(StatementWindow, HaulageTakesEveryRowButTheTotals) {
  forms::ScriptedUi s;
  forms::FlexGrid haulage(2, 13, 1, 1);
  int shown = 0;
  std::string range;
  // The hooks are global and hold references to locals of this test, so they are reset at the end
  // before those locals go.
  road::haulageHooks() = {[&]() -> forms::FlexGrid& { return haulage; },
                          [&](const std::string& from, const std::string& to) {
                            ++shown;
                            range = from + " " + to;
                          }};
  // The remembered range holds no chainage, so the opening makes no statement and the first press
  // finds nothing to hand over.
  frmStmt& w = openOn("02-500", "02-540", "05-000\r\n06-000\r\n");
  EXPECT_TRUE(w.cmdHollage->isEnabled());

  s.expect("1st Press SHOW Button...");
  w.cmdHollage_Click();
  EXPECT_EQ(shown, 0);

  w.chkImagine->setValue(1);
  w.cmdShow_Click();
  ASSERT_EQ(w.MSFGS->rows(), 6) << "three chainages, one imaginary row and the totals";
  // The box now disagrees with the rows on the grid; the transfer must still name 02-540.
  w.cboToChn->setText("02-520");  // changed after the statement
  w.cmdHollage_Click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(range, "02-500 02-540") << "the range of the rows handed over";
  ASSERT_EQ(haulage.rows(), 5);
  // From a bank of 0.4 to a cutting of 1.0 the zero point lies 0.4 / 1.4 * 20 = 5.714 m past
  // 02-520. Haulage takes chainages as kilometres, hence 2.525714.
  EXPECT_EQ(rowTexts(haulage, 3, 0, 5),
            (std::vector<std::string>{"3", "2.525714", "5.71", "--", "0.0", "0.0"}))
      << "the zero section in its place";
  // Means and quantities stay those of the whole 20 m strip, (0 + 6) / 2 = 3 and 60, although the
  // zero section now stands inside it.
  EXPECT_EQ(rowTexts(haulage, 4, 0, 5),
            (std::vector<std::string>{"4", "2.54", "20.00", "6", "3.0000", "60.000"}));
  EXPECT_EQ(rowTexts(haulage, 4, 9, 11), (std::vector<std::string>{"--", "4.0000", "80.000"}));
  EXPECT_EQ(haulage.textMatrix(4, 6), "") << "the other columns are not written";
  EXPECT_TRUE(w.MSFGS->visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  road::haulageHooks() = {};
}

}  // namespace quantitiestest
