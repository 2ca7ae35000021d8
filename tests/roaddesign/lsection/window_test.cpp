// The longitudinal-section window as the user meets it: opened from the main window's L-Sect
// button on a project of chainages every 20 m from 00-000 to 02-540, its controls and Show.
#include <functional>

#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/table.h"
#include "roaddesign/section/frmmain.h"

namespace {

using quantitiestest::Fields;
using namespace lsection::tcol;

// Chainages every 20 m from 00-000 to 02-540, ground rising 0.01 m a metre from 100, formation
// 0.5 m above it, a centre reading each.
std::vector<quantitiestest::Section> road() {
  // Gives 128 sections. Ground runs from 100 to 125.4 and formation from 100.5 to 125.9, the
  // figures from which the tests below derive their lowest and highest levels.
  std::vector<quantitiestest::Section> out;
  for (int m = 0; m <= 2540; m += 20) {
    char chn[16];
    // Splits the metres into kilometres and a rest padded with zeros: 2540 becomes 02-540.
    std::snprintf(chn, sizeof chn, "%02d-%03d", m / 1000, m % 1000);
    const float grl = 100 + 0.01f * static_cast<float>(m);
    out.push_back({chn, Fields{{"Grl", grl}, {"Frl", grl + 0.5f}}, {{"C", 0, grl, grl + 0.5f}}});
  }
  return out;
}

class LSectWindow : public quantitiestest::QuantitiesFixture {
 protected:
  // Gives the tests a window on the standard road without going through the main window. They get
  // a reference from forms::get and do not own the form.
  frmLSect& open() {
    openProject("P", road());
    forms::ScriptedUi s;
    return forms::get<frmLSect>();
  }
};

TEST_F(LSectWindow, LSectButtonOpensTheWindowOnTheWholeProject) {
  openProject("P", road());
  frmMain& m = forms::get<frmMain>();
  EXPECT_FALSE(m.cmdLSect->isEnabled()) << "no window joined yet";
  // The main window already loaded was set up without the L-section window joined. It is unloaded
  // so that the one fetched after connectLSectWindow starts with the button enabled.
  forms::unloadAll();
  connectLSectWindow();
  openProject("P2", road());
  frmMain& main = forms::get<frmMain>();
  ASSERT_TRUE(main.cmdLSect->isEnabled());
  forms::ScriptedUi s;
  bool seen = false;
  // The handler has to be in place before the button is pressed, because the window is modal and
  // the press does not return until it closes.
  s.onModal<frmLSect>([&](frmLSect& w) {
    seen = true;
    w.show();
    w.activateWindow();
    EXPECT_EQ(w.caption(), "Longitudinal-Section.");
    EXPECT_EQ(w.cboFrChn->text(), "00-000");
    EXPECT_EQ(w.cboToChn->text(), "02-540");
    EXPECT_EQ(w.txtPLName->text(), "G-00-000-02-540");
    // One heading row and 128 chainages. The lowest level below is the ground at the start, the
    // highest the formation at the end, 125.4 + 0.5.
    ASSERT_EQ(w.MSFGS->rows(), 129);
    EXPECT_EQ(w.MSFGS->textMatrix(128, Chn), "02-540");
    EXPECT_EQ(w.MSFGS->textMatrix(128, Dist), "20");
    EXPECT_TRUE(w.MSFGS->visibleFlag());
    EXPECT_FALSE(w.pbr1->visibleFlag());
    EXPECT_EQ(w.lblMn->caption(), "100.000");
    EXPECT_EQ(w.lblMx->caption(), "125.900");
    EXPECT_EQ(w.txtDtm->text(), "100");
    EXPECT_EQ(w.focusWidget(), w.cmdDrawLSect);
    EXPECT_FALSE(w.cmdFRL->isEnabled());
    EXPECT_EQ(w.cmdFRL->caption(), "FRL Calculations");
    // Ends the modal window from inside the handler, which lets the press on the main window
    // return.
    w.cmdexit->press();
  });
  main.cmdLSect->press();
  // Without this the test would pass even if no window had opened, as the checks above sit inside
  // the handler.
  EXPECT_TRUE(seen);
  EXPECT_FALSE(forms::isLoaded<frmLSect>()) << "Close unloads the window";
  // The hook outlives this test's windows, so it is cleared; left set, it would enable the button
  // in a later test that expects it disabled.
  frmMain::lsectWindowHook() = nullptr;
}

TEST_F(LSectWindow, ControlsFollowEachOther) {
  frmLSect& w = open();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<void()> check;
  };
  // The steps share one window and run in order, each from the state the one before left, so
  // moving one can break those after it. The vertical scale follows as a tenth of the horizontal,
  // 2500 giving 250, and text counts as 0. A hidden column is 1 wide and a shown one 830, hence
  // the sums 2 and 1660. Of crust and curve exactly one stays ticked; the two dashed boxes exclude
  // each other but may both be off.
  const std::vector<Step> steps = {
      {"pick 2500", [&] { w.cboHScale->setListIndex(3); }, [&] { EXPECT_EQ(w.txtVScale->text(), "250"); }},
      {"type 750", [&] { w.cboHScale->setText("750"); }, [&] { EXPECT_EQ(w.txtVScale->text(), "75"); }},
      {"type text", [&] { w.cboHScale->setText("abc"); }, [&] { EXPECT_EQ(w.txtVScale->text(), "0"); }},
      {"gutter columns shown", [&] { w.chkGut->setValue(1); },
       [&] {
         EXPECT_EQ(w.MSFGS->colWidth(LGut), 830);
         EXPECT_EQ(w.MSFGS->colWidth(RGut), 830);
         EXPECT_EQ(w.MSFGS->colWidth(LNul), 1);
       }},
      {"gutter columns hidden", [&] { w.chkGut->setValue(0); },
       [&] { EXPECT_EQ(w.MSFGS->colWidth(RGut), 1); }},
      {"null columns shown", [&] { w.chkNull->setValue(1); },
       [&] { EXPECT_EQ(w.MSFGS->colWidth(LNul) + w.MSFGS->colWidth(RNul), 1660); }},
      {"carriageway columns shown", [&] { w.chkCarg->setValue(1); },
       [&] { EXPECT_EQ(w.MSFGS->colWidth(LCrg) + w.MSFGS->colWidth(RCrg), 1660); }},
      {"carriageway columns hidden", [&] { w.chkCarg->setValue(0); },
       [&] { EXPECT_EQ(w.MSFGS->colWidth(LCrg) + w.MSFGS->colWidth(RCrg), 2); }},
      {"crust ticked", [&] { w.chkCrst->setValue(1); }, [&] { EXPECT_EQ(w.chkFrl->value(), 0); }},
      {"crust unticked", [&] { w.chkCrst->setValue(0); }, [&] { EXPECT_EQ(w.chkFrl->value(), 1); }},
      {"curve unticked", [&] { w.chkFrl->setValue(0); }, [&] { EXPECT_EQ(w.chkCrst->value(), 1); }},
      {"curve ticked", [&] { w.chkFrl->setValue(1); }, [&] { EXPECT_EQ(w.chkCrst->value(), 0); }},
      {"dashed ground", [&] { w.chkGLD->setValue(1); }, [&] { EXPECT_EQ(w.chkFLD->value(), 0); }},
      {"dashed ground off", [&] { w.chkGLD->setValue(0); }, [&] { EXPECT_EQ(w.chkFLD->value(), 0); }},
      {"dashed formation", [&] { w.chkFLD->setValue(1); }, [&] { EXPECT_EQ(w.chkGLD->value(), 0); }},
      {"dashed ground again", [&] { w.chkGLD->setValue(1); },
       [&] {
         EXPECT_EQ(w.chkFLD->value(), 0);
         EXPECT_EQ(w.chkGLD->value(), 1);
       }},
      {"part-wise", [&] { w.chkKmwise->setValue(1); },
       [&] {
         EXPECT_TRUE(w.cboPart->visibleFlag());
         EXPECT_TRUE(w.lblLap->visibleFlag());
         EXPECT_TRUE(w.txtLap->visibleFlag());
         EXPECT_EQ(w.cboPart->text(), "1000");
         EXPECT_EQ(w.txtLap->text(), "50");
       }},
      {"part-wise off", [&] { w.chkKmwise->setValue(0); }, [&] { EXPECT_FALSE(w.txtLap->visibleFlag()); }},
      {"spin to 0", [&] { w.UpDn[0].setValue(0); }, [&] { EXPECT_EQ(w.txtCol[0].text(), "ByBlock"); }},
      {"spin to 256", [&] { w.UpDn[2].setValue(256); }, [&] { EXPECT_EQ(w.txtCol[2].text(), "ByLayer"); }},
      {"spin to 7", [&] { w.UpDn[1].setValue(7); }, [&] { EXPECT_EQ(w.txtCol[1].text(), "7"); }},
      {"range typed", [&] { w.cboFrChn->setText(" 01-000 "); },
       [&] { EXPECT_EQ(w.txtPLName->text(), "G-01-000-02-540"); }},
      {"range picked", [&] { w.cboToChn->setListIndex(10); },
       [&] { EXPECT_EQ(w.txtPLName->text(), "G-01-000-00-200"); }},
  };
  // The boxes as the window opens.
  EXPECT_EQ(w.cboHScale->text(), "1000");
  // The opening state is checked before the steps run, since they change these same controls.
  EXPECT_EQ(w.txtVScale->text(), "100");
  EXPECT_EQ(w.txtCol[0].text(), "1");
  EXPECT_EQ(w.txtCol[1].text(), "ByLayer");
  EXPECT_EQ(w.txtCol[2].text(), "76");
  EXPECT_EQ(w.chkFrl->value(), 1);
  EXPECT_EQ(w.chkFLD->value(), 1);
  EXPECT_EQ(w.chkGrade->value(), 1);
  EXPECT_FALSE(w.cboPart->visibleFlag());
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    s.check();
  }
}

TEST_F(LSectWindow, ShowFillsTheRangeAndAnEmptyRangeLeavesTheTable) {
  frmLSect& w = open();
  w.cboFrChn->setText("01-000");
  w.cboToChn->setText("01-100");
  {
    forms::ScriptedUi s;
    w.cmdShow->press();
  }
  // A heading and the six chainages from 01-000 to 01-100, both ends included.
  ASSERT_EQ(w.MSFGS->rows(), 7);
  // The first row shown has distance 0, although the project has a section 20 m before it:
  // distances start afresh with the range.
  EXPECT_EQ(w.MSFGS->textMatrix(1, Dist), "0");
  EXPECT_EQ(w.lblMn->caption(), "110.000");
  // The highest level is the formation at 01-100: ground 111 plus 0.5.
  EXPECT_EQ(w.lblMx->caption(), "111.500");
  EXPECT_EQ(w.txtDtm->text(), "110");
  EXPECT_FLOAT_EQ(w.MinRL, 110);
  // A datum unlike the one Show filled in, so that the check further down can tell whether a Show
  // without data overwrites it.
  w.txtDtm->setText("105");
  w.cboFrChn->setText("05-000");
  w.cboToChn->setText("06-000");
  {
    forms::ScriptedUi s;
    // The range lies beyond the road's end at 02-540, so no chainage falls in it and the message
    // is due.
    s.expect("There is no Data Entry...");
    w.cmdShow->press();
  }
  EXPECT_EQ(w.MSFGS->rows(), 7);
  EXPECT_EQ(w.lblMn->caption(), "110.000");
  EXPECT_EQ(w.txtDtm->text(), "105");
  // The table, labels and datum keep their old contents after a Show that finds nothing, but these
  // two fields do not: they hold 32000 and 0, a minimum above the maximum.
  EXPECT_FLOAT_EQ(w.MinRL, 32000);
  EXPECT_FLOAT_EQ(w.MaxRL, 0);
  EXPECT_TRUE(w.MSFGS->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
}

TEST_F(LSectWindow, AnEmptyProjectSaysSoAndNamesTheLayerAfterEmptyBoxes) {
  openProject("Empty", {});
  forms::ScriptedUi s;
  // Opening the window on a project without sections brings the message twice, so both are
  // announced before the window is fetched.
  s.expect("There is no Data Entry...");
  s.expect("There is no Data Entry...");
  frmLSect& w = forms::get<frmLSect>();
  w.show();
  EXPECT_EQ(w.cboFrChn->listCount(), 0);
  // The layer name is joined from "G", the first and the last chainage; with both boxes empty the
  // two hyphens remain.
  EXPECT_EQ(w.txtPLName->text(), "G--");
  // The table keeps a heading and one blank row, which still carries its number 1.
  EXPECT_EQ(w.MSFGS->rows(), 2);
  EXPECT_EQ(w.MSFGS->textMatrix(1, 0), "1");
}

}  // namespace
