// The median check as the main window's operation (no command runs it): the window's boxes go
// into it and come back, its messages move the focus to the window's controls, and the grid is
// visible on every way out.
#include "check_fixture.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fittingvariants/medianfit.h"
#include "roaddesign/section/frmmain_checkstate.h"

namespace {

using namespace sectiontest;

class MedianWindow : public CheckWindow {
 protected:
  // road::RsMedian on a median table of the open project, with one record.
  void openMedian(bool on) {
    road::DbRoad.createTable(fittingvariants::medianTableDef());
    road::RsMedian = road::DbRoad.openTable("Median");
    road::RsMedian.addNew();
    road::RsMedian.set("Chn", "00-000");
    road::RsMedian.set("MOn", on);
    for (const char* f : {"LOF", "ROF", "crl", "lHt", "RHt"}) road::RsMedian.set(f, 1.0f);
    road::RsMedian.update();
  }
  void TearDown() override {
    road::RsMedian.close();
    road::RsMedian = dao::Recordset();
    CheckWindow::TearDown();
  }

  frmMain& typed() {
    frmMain& w = openWindow();
    typeSection(w, kFillSection);
    w.txtChn->setText("00-000");
    w.txtLW->setText("3.75");
    w.txtRW->setText("3.75");
    return w;
  }
};

// The fits beside the check read the rounding step as the check does: one that is no number, or
// none a level's rounding can mean, is named, the focus goes to its box (the settings lie open on
// it) and nothing is fitted.
TEST_F(MedianWindow, TheFitsBesideTheCheckRefuseARoundingStepThatIsNoNumber) {
  frmMain& w = typed();
  openMedian(true);
  w.show();
  w.mnuSettings->trigger();
  std::vector<std::string> before;
  for (int r = 1; r < w.MSFG->rows(); ++r)
    for (int c = 0; c < 7; ++c) before.push_back(w.MSFG->textMatrix(r, c));
  for (const char* typed : {"5mm", "1e38"}) {
    for (bool median : {true, false}) {
      SCOPED_TRACE(std::string(typed) + (median ? ", median" : ", unchecked"));
      w.cboRound->setText(typed);
      w.cmdOK->setFocus();
      ASSERT_EQ(w.focusWidget(), w.cmdOK);
      forms::ScriptedUi s;
      s.expect(std::string("Round Figer: \"") + typed + "\" *");
      if (median)
        w.ChkDe();
      else
        w.OmGan();
      ASSERT_TRUE(s.scriptDone());
      EXPECT_TRUE(s.shown().back().ends_with(" Nothing was checked."));
      EXPECT_EQ(w.focusWidget(), w.cboRound);
      std::vector<std::string> after;
      for (int r = 1; r < w.MSFG->rows(); ++r)
        for (int c = 0; c < 7; ++c) after.push_back(w.MSFG->textMatrix(r, c));
      EXPECT_EQ(after, before);
      EXPECT_FLOAT_EQ(w.RndStp, 0.005f);
    }
  }
}

TEST_F(MedianWindow, MessagesMoveTheFocusToTheWindowsControls) {
  frmMain& w = typed();
  openMedian(true);
  w.show();

  {
    forms::ScriptedUi s;
    s.expect("1st Fill the CUTTING Slope...");
    w.cboCut->setText("0");
    w.ChkDe();
    EXPECT_EQ(w.focusWidget(), w.cboCut);
  }
  w.cboCut->setText("1.0");
  {
    // "Invalid Offset" leaves the offending Offset cell current with the focus on the grid.
    forms::ScriptedUi s;
    s.expect("Invalid Offset");
    w.MSFG->setTextMatrix(3, 1, "--");
    w.ChkDe();
    EXPECT_EQ(w.focusWidget(), w.MSFG);
    EXPECT_EQ(w.MSFG->row(), 3);
    EXPECT_EQ(w.MSFG->col(), 1);
  }
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

TEST_F(MedianWindow, FitComesBackIntoTheWindow) {
  frmMain& w = typed();
  openMedian(true);
  w.optWTot->setValue(true);
  w.txtTW->setText("9");
  w.cboDgOft->setText("3");
  w.CorrMade = true;
  forms::ScriptedUi s;
  w.ChkDe();
  EXPECT_TRUE(s.shown().empty());
  EXPECT_EQ(w.txtLW->text(), "4.5");
  EXPECT_EQ(w.txtRW->text(), "4.5");
  EXPECT_EQ(w.OftDigits, 3);
  EXPECT_GT(w.MeetOft, 4.5f) << "the last meeting point lies on the right fill slope";
  EXPECT_FALSE(w.CorrMade);
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

// The whole check of the section on screen leaves in the window what the engine leaves on a copy
// of the same grid and boxes: the grid with its colours, the nine labels, the datum, the level
// range and the rounding step; with chkGut clear the drains and the area calculation (and the
// window's datum routine) come in too.
TEST_F(MedianWindow, WholeCheckShowsTheEnginesGridLabelsAndDatum) {
  frmMain& w = typed();
  openMedian(true);
  w.chkLG->setValue(1);
  w.chkRg->setValue(1);
  w.txtDDrn[0].setText("0.5");
  w.txtDDrn[1].setText("0.5");
  w.cboRound->setText("0.01");
  for (int chkGut : {1, 0}) {
    SCOPED_TRACE(chkGut);
    typeSection(w, kFillSection);
    w.chkGut->setValue(chkGut);
    w.txtDtm->setText("");

    SectionCopy ref(w);
    fittingvariants::MedianFit engine(ref.grid, ref.panels, ref.vars, ref.ui, ref.labels,
                                      SectionCopy::datum(), road::RsMedian, [](const std::string&) {});
    ASSERT_TRUE(engine.ChkDe("00-000"));
    ASSERT_TRUE(ref.ui.messages.empty());

    forms::ScriptedUi s;
    w.ChkDe();
    EXPECT_TRUE(s.shown().empty());
    expectWindowShows(w, ref);
    EXPECT_FLOAT_EQ(w.RndStp, 0.01f);
    EXPECT_EQ(w.focusWidget(), w.cmdDraw);
    if (chkGut == 0) {
      EXPECT_GT(ref.grid.rows(), 12) << "the drains are in the grid";
    }
  }
}

// As the program stands nothing opens the median source: the check clears the inserted rows and
// ends with the failure's description, before any width is looked at.
TEST_F(MedianWindow, WithoutAMedianSourceTheCheckEndsAtTheLookup) {
  frmMain& w = typed();
  w.txtLW->setText("0");
  const int rows = w.MSFG->rows();
  w.MSFG->setRows(rows + 1);
  w.MSFG->setTextMatrix(rows, 0, "Right");
  w.MSFG->setTextMatrix(rows, 1, "13");
  for (int c = 1; c < 8; ++c) w.MSFG->setCellBackColor(rows, c, fitting::kCalcColor);
  forms::ScriptedUi s;
  s.expect("The recordset is not open.");
  w.ChkDe();
  EXPECT_EQ(s.shown().size(), 1u);
  EXPECT_EQ(w.MSFG->rows(), rows);
  EXPECT_TRUE(w.CorrMade);
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

}  // namespace
