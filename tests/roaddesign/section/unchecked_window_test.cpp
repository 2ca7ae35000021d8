// The unchecked fit as the main window's operation (no command runs it): the window's boxes go
// into it and come back, its messages move the focus to the window's controls, and the grid is
// visible on every way out.
#include "check_fixture.h"
#include "roaddesign/fittingvariants/uncheckedfit.h"

namespace {

using namespace sectiontest;

class UncheckedWindow : public CheckWindow {
 protected:
  frmMain& typed() {
    frmMain& w = openWindow();
    typeSection(w, kFillSection);
    w.txtLW->setText("3.75");
    w.txtRW->setText("3.75");
    w.show();
    return w;
  }
};

TEST_F(UncheckedWindow, InvalidOffsetPutsTheFocusOnItsCell) {
  frmMain& w = typed();
  w.MSFG->setTextMatrix(3, 1, "--");
  forms::ScriptedUi s;
  s.expect("Invalid Offset");
  w.OmGan();
  EXPECT_EQ(s.shown().size(), 1u);
  EXPECT_EQ(w.focusWidget(), w.MSFG);
  EXPECT_EQ(w.MSFG->row(), 3);
  EXPECT_EQ(w.MSFG->col(), 1);
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

TEST_F(UncheckedWindow, TheFitComesBackIntoTheWindow) {
  frmMain& w = typed();
  w.optWTot->setValue(true);
  w.txtTW->setText("9");
  w.cboDgOft->setText("3");
  w.chkPer->setValue(1);
  w.txtCamWt[0].setText("3.5");
  w.txtCrgCam[0].setText("2");
  w.chkExCamWt->setValue(1);
  w.CorrMade = true;
  forms::ScriptedUi s;
  s.expect("Here GRL & FRL is different so Existing carriage is going OFF");
  w.OmGan();
  EXPECT_EQ(s.shown().size(), 1u);
  EXPECT_EQ(w.txtLW->text(), "4.5");
  EXPECT_EQ(w.txtRW->text(), "4.5");
  EXPECT_EQ(w.txtCamHt[0].text(), "0.07");
  EXPECT_EQ(w.chkExCamWt->value(), 0);
  EXPECT_EQ(w.txtExCamWt[0].text(), "0");
  EXPECT_EQ(w.OftDigits, 3);
  EXPECT_FALSE(w.CorrMade);
  EXPECT_NE(w.lblFL->caption(), "--") << "the area calculation of the finish shows the filling";
  EXPECT_FALSE(w.txtDtm->text().empty());
  EXPECT_EQ(w.focusWidget(), w.cmdDraw);
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

// The whole routine on the section on screen leaves in the window what the engine leaves on a
// copy of the same grid and boxes: the grid with its colours, the nine labels, the datum, the
// level range, the rounding step and the extension counts. With chkGut clear the left side has
// only its reading at 2, inside the formation: it is extended once and fitted again, and the
// drains and the second area calculation come in.
TEST_F(UncheckedWindow, WholeRoutineShowsTheEnginesGridLabelsAndDatum) {
  frmMain& w = typed();
  w.chkLG->setValue(1);
  w.chkRg->setValue(1);
  w.txtDDrn[0].setText("0.5");
  w.txtDDrn[1].setText("0.5");
  w.cboRound->setText("0.01");
  w.chkSameGrl->setValue(1);
  for (int chkGut : {1, 0}) {
    SCOPED_TRACE(chkGut);
    std::vector<Row> rows = kFillSection;
    if (chkGut == 0) rows.erase(rows.begin() + 2, rows.begin() + 4);
    typeSection(w, rows);
    w.chkGut->setValue(chkGut);
    w.txtDtm->setText("");
    w.ExtendCountL = w.ExtendCountR = 0;
    w.CorrMade = true;

    SectionCopy ref(w);
    fittingvariants::UncheckedFit engine(ref.grid, ref.panels, ref.vars, ref.ui, ref.labels,
                                         SectionCopy::datum());
    ASSERT_TRUE(engine.OmGan());
    ASSERT_TRUE(ref.ui.messages.empty());

    forms::ScriptedUi s;
    w.OmGan();
    EXPECT_TRUE(s.shown().empty());
    expectWindowShows(w, ref);
    EXPECT_FLOAT_EQ(w.RndStp, 0.01f);
    EXPECT_EQ(w.ExtendCountL, chkGut == 0 ? 1 : 0);
    EXPECT_EQ(w.ExtendCountR, 0);
    EXPECT_FALSE(w.CorrMade);
    EXPECT_EQ(w.focusWidget(), w.cmdDraw);
    if (chkGut == 0) {
      EXPECT_GT(ref.grid.rows(), 12) << "the drains are in the grid";
    }
  }
}

TEST_F(UncheckedWindow, AFailureIsToldAndTheGridComesBack) {
  frmMain& w = typed();
  w.cboFill->setText("0");
  forms::ScriptedUi s;
  s.expect("Division by zero");
  w.OmGan();
  EXPECT_EQ(s.shown().size(), 1u);
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

}  // namespace
