// Opening the statement window: from the main window's Statement button and the end of a saving
// batch run, on the remembered range; the detail layout; the quantity panel.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/statement_hook.h"

namespace fs = std::filesystem;
using namespace road::stmtcol;

namespace quantitiestest {

std::vector<Section> threeChainages();  // statement_window_test.cpp

// Connects the statement window to the main window for each test and takes it off again. The hook
// is shared by the whole program, so leaving it set would let later tests open the window
// unexpectedly.
class StatementOpening : public QuantitiesFixture {
 protected:
  void SetUp() override {
    QuantitiesFixture::SetUp();
    road::connectStatementWindow();
  }
  void TearDown() override {
    road::statementWindowHook() = {};
    QuantitiesFixture::TearDown();
  }
  // Opens the statement from the Statement button with tmp.tmp holding `remembered` (none when
  // empty); `check` runs on the open window.
  void openFromButton(const std::string& remembered, const std::function<void(frmStmt&)>& check) {
    dir = openProject("NH7", threeChainages());
    if (!remembered.empty()) writeFile(dir / "tmp.tmp", remembered);
    forms::ScriptedUi s;
    // The handler has to be registered before the button is pressed, because the press returns
    // only after the modal window closes. A failed ASSERT inside `check` leaves just that lambda,
    // so the window is still closed afterwards.
    s.onModal<frmStmt>([&](frmStmt& w) {
      check(w);
      w.cmdexit_Click();
    });
    frmMain& m = forms::get<frmMain>();
    ASSERT_TRUE(m.cmdstat->isEnabled());
    m.cmdstat->press();
    EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmStmt"}));
  }
  fs::path dir;
};

TEST_F(StatementOpening, WithoutARememberedRangeTheWholeProject) {
  openFromButton({}, [&](frmStmt& w) {
    EXPECT_EQ(w.caption(), "Statement");
    EXPECT_EQ(w.cboFrChn->text(), "02-500");
    EXPECT_EQ(w.cboToChn->text(), "02-540");
    EXPECT_EQ(w.cboDigit->text(), "2");
    ASSERT_EQ(w.MSFGS->cols(), 21);
    EXPECT_EQ(rowTexts(*w.MSFGS, 0, 0, 3), (std::vector<std::string>{"", "Chn.", "GRL", "FRL"}));
    EXPECT_EQ(w.MSFGS->textMatrix(0, 20), "Layer");
    EXPECT_EQ(w.MSFGS->colWidth(13), 1);
    EXPECT_EQ(w.MSFGS->colWidth(1), 920);
    EXPECT_TRUE(w.MSFGS->cellFontBold(0, 5));
    // A heading, three chainages and the totals row.
    EXPECT_EQ(w.MSFGS->rows(), 5);
    for (auto* f : {w.Frame3, w.fraSet, w.fQty}) EXPECT_FALSE(f->visibleFlag());
    EXPECT_EQ(w.chkAll->value(), 1);
    EXPECT_TRUE(w.optKm[0].value());
  });
  // The range that was shown is written back, one chainage per line with CR LF, so the next
  // opening has something to remember.
  EXPECT_EQ(readFile(dir / "tmp.tmp"), "02-500\r\n02-540\r\n");
}

TEST_F(StatementOpening, ARememberedRangeIsUsedEvenWhenNotInTheProject) {
  openFromButton("01-000\r\n02-520\r\n", [&](frmStmt& w) {
    EXPECT_EQ(w.cboFrChn->text(), "01-000");
    EXPECT_EQ(w.cboToChn->text(), "02-520");
    // The range starts before the first chainage and takes in 02-500 and 02-520: two rows besides
    // the heading and the totals.
    EXPECT_EQ(w.MSFGS->rows(), 4);
    EXPECT_EQ(w.MSFGS->textMatrix(2, Chn), "02-520");
  });
}

TEST_F(StatementOpening, AOneLineRangeFileEndsTheOpeningWithItsReadError) {
  dir = openProject("NH7", threeChainages());
  writeFile(dir / "tmp.tmp", "02-520\r\n");
  forms::ScriptedUi s;
  // The file's second line is missing, so reading stops after the first. By then the start has
  // been taken from the file, while the end keeps its default, the project's last chainage.
  s.expect("Input past end of file");
  frmStmt& w = forms::get<frmStmt>();
  EXPECT_EQ(w.cboFrChn->text(), "02-520");
  EXPECT_EQ(w.cboToChn->text(), "02-540");
  EXPECT_EQ(w.MSFGS->rows(), 2) << "no statement";
  w.cmdShow_Click();
  EXPECT_EQ(w.MSFGS->rows(), 4) << "Show still works";
}

TEST_F(StatementOpening, ASavingBatchRunEndsWithTheStatement) {
  dir = openProject("NH7", threeChainages());
  frmMain& m = forms::get<frmMain>();
  forms::ScriptedUi s;
  int opened = 0;
  // Needs all three chainages in the grid, which shows that the run's own range reached the
  // statement.
  s.onModal<frmStmt>([&](frmStmt& w) {
    ++opened;
    EXPECT_EQ(w.MSFGS->rows(), 5);
    w.cmdexit_Click();
  });
  s.onModal<frmMain>([](frmMain&) {});
  m.mnuAuto_Click();
  m.cboFrChn->setText("02-500");
  m.cboToChn->setText("02-540");
  m.chkSS[3].setValue(0);
  m.chkSS[5].setValue(0);  // load and save only
  m.chkSS[0].setValue(1);
  m.cmdStart_Click();
  EXPECT_EQ(opened, 1);
  // Only the save switch changes between the two runs, so the unchanged count comes from that
  // alone.
  m.chkSS[0].setValue(0);
  m.cmdStart_Click();
  EXPECT_EQ(opened, 1) << "a run that saves nothing opens no statement";
}

TEST_F(StatementOpening, CtrlEnterOnShowGivesTheDetailHeadingsUntilTheNextStatement) {
  openFromButton({}, [&](frmStmt& w) {
    w.show();
    w.activateWindow();
    // Ctrl+Enter changes just the layout: six more columns and no figures. Pressing it again must
    // keep 27 columns instead of adding another six.
    forms::sim::pressKey(w.cmdShow, forms::key::Return, forms::CtrlMask);
    ASSERT_EQ(w.MSFGS->cols(), 27);
    EXPECT_EQ(rowTexts(*w.MSFGS, 0, 7, 9), (std::vector<std::string>{"LCt.Area", "LCt.Mean", "LCt.Qnty"}));
    EXPECT_EQ(w.MSFGS->textMatrix(0, 26), "Layer");
    EXPECT_EQ(w.MSFGS->textMatrix(1, 0), "1");
    EXPECT_EQ(w.MSFGS->textMatrix(2, Chn), "") << "every cell cleared";
    EXPECT_TRUE(w.MSFGS->cellFontBold(0, 26));
    forms::sim::pressKey(w.cmdShow, forms::key::Return, forms::CtrlMask);
    EXPECT_EQ(w.MSFGS->cols(), 27);

    // A plain press runs the statement anew, which brings back the 21 columns together with their
    // values.
    w.cmdShow->press();
    ASSERT_EQ(w.MSFGS->cols(), 21);
    EXPECT_EQ(w.MSFGS->textMatrix(0, CtArea), "Ct.Area");
    EXPECT_EQ(w.MSFGS->textMatrix(3, CtArea), "6");
  });
}

TEST_F(StatementOpening, F7PricesTheTotalsAndEveryChangeReprices) {
  openFromButton({}, [&](frmStmt& w) {
    w.show();
    forms::sim::pressKey(w.MSFGS, forms::key::F7);
    EXPECT_TRUE(w.fQty->visibleFlag());
    // Totals: cutting 60.00, gutter 10.00, filling 280.00.
    EXPECT_EQ(w.txtQRA[0].text(), "50");
    EXPECT_EQ(w.txtQRA[1].text(), "10.00");
    EXPECT_EQ(w.txtQRA[2].text(), "60");
    EXPECT_EQ(w.txtQRA[3].text(), "220");
    EXPECT_EQ(w.txtQRA[20].text(), "0.00");
    // Setting a rate is enough to reprice: 50 * 100 = 5000 and 220 * 250.5 = 55110, together
    // 60,110.00.
    w.txtQRA[4].setText("100");
    w.txtQRA[7].setText("250.5");
    EXPECT_EQ(w.txtQRA[8].text(), "5000");
    EXPECT_EQ(w.txtQRA[11].text(), "55110");
    EXPECT_EQ(w.txtQRA[20].text(), "60,110.00");
    // The indexes jump from 11 to 20, and asking for one in between is an error, not an empty box.
    EXPECT_THROW(w.txtQRA[12], forms::Error);
    EXPECT_TRUE(w.txtQRA[0].locked());
    EXPECT_FALSE(w.txtQRA[5].locked());

    w.chkCutArea->setValue(1);  // the statement runs again with the panel shown
    // Taking the gutters off a second time would give 40 here.
    EXPECT_EQ(w.txtQRA[0].text(), "50") << "the statement's cutting already leaves out the gutters";
    w.cmdOK_Click();
    EXPECT_FALSE(w.fQty->visibleFlag());
  });
}

}  // namespace quantitiestest
