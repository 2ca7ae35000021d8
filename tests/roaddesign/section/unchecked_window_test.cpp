// The unchecked fit as the main window's operation (no command runs it): the window's boxes go
// into it and come back, its messages move the focus to the window's controls, and the grid is
// visible on every way out.
#include "check_fixture.h"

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
