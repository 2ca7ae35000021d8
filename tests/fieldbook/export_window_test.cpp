/*
 * Drives the export frame of the field-book window through its own controls and checks what the
 * grid, frame and buttons show afterwards. A test creates a ScriptedUi first, so that expected
 * messages and dialog answers are in place, then calls window() to fill the grid. Opening the
 * frame reduces the levels and disables the main buttons, and closing it gives them back. The rest
 * covers what is chosen inside the frame: formation levels or drawing, name of work, formation
 * widths and gutter sizes.
 */
#include <gtest/gtest.h>

#include "fieldbook/frmgrl.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "tests/fieldbook/fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

class ExportWindowTest : public ::testing::Test, public FieldBookFolders {
 protected:
  // The window over `rows`, with the drawing template that enables Export when `drawing`.
  frmGrl& window(const std::vector<Row>& rows, bool drawing = true) {
    // Written before the window is first requested, so the window finds the template however early
    // it looks for it.
    if (drawing) sys::writeLines(prog / "rod.dxf", {"0", "EOF"});
    frmGrl& w = forms::get<frmGrl>();
    w.show();
    w.setGridRows(rows);
    return w;
  }
  // The buttons that must be disabled while the export frame is open. cmdExport is left out, since
  // its state depends on the template as well.
  static std::vector<forms::CommandButton*> mainButtons(frmGrl& w) {
    return {w.cmdDel, w.cmdIns, w.cmdList, w.cmdNew, w.cmdOpen, w.cmdSave, w.cmdCal, w.cmdExit};
  }
  // The frame and the main buttons are opposites: editing means the frame is hidden and the
  // buttons work. Checking both together catches a path that changes one and forgets the other.
  static void expectEditing(frmGrl& w, bool editing) {
    EXPECT_EQ(w.fExport->visibleFlag(), !editing);
    for (auto* b : mainButtons(w)) EXPECT_EQ(b->isEnabled(), editing) << b->caption();
  }
  // A bench mark and two sights from it.
  const std::vector<Row> book = {
      {"00-000", "", "0", "", "1.5", "", "", "", "100", "BM"},
      {"00-000", "3", "", "", "", "1.2", "", "", "", ""},
      {"00-020", "", "0", "", "", "", "0.9", "", "", ""},
  };
};

TEST_F(ExportWindowTest, ExportNeedsTwoReadingRowsThenReducesAndLocksTheMainButtons) {
  forms::ScriptedUi s;
  // The bench mark alone is one reading row, one short of what Export needs.
  frmGrl& w = window({book[0]});
  s.expect("1st Enter Field Book Data...");
  w.cmdExport->press();
  expectEditing(w, true);

  w.setGridRows(book);
  w.cmdExport->press();
  expectEditing(w, false);
  // Grid row 0 holds the headings, so book[1] is grid row 2. The height of instrument is 100 + 1.5
  // = 101.5, giving 101.5 - 1.2 = 100.300 here and 101.5 - 0.9 = 100.600 in the next row.
  EXPECT_EQ(w.MSFG->textMatrix(2, cRL), "100.300") << "reduced before the frame shows";
  EXPECT_EQ(w.MSFG->textMatrix(3, cRL), "100.600");
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());

  forms::sim::pressKey(w.txtName, forms::key::Escape);
  expectEditing(w, true);
  // Still the one message from the first press: the successful export and the Escape added none.
  EXPECT_EQ(s.shown(), std::vector<std::string>{"1st Enter Field Book Data..."});
}

TEST_F(ExportWindowTest, AFailedReductionIsReportedAndLeavesTheButtonsEnabled) {
  forms::ScriptedUi s;
  frmGrl& w = window(book);
  // Put into the grid after loading, so the failure comes from the reduction that Export runs.
  // That has to fail before the buttons are locked, or the user would be left with no frame and no
  // buttons.
  w.MSFG->setTextMatrix(2, cIS, "1e14");
  s.expect("Overflow");
  w.cmdExport->press();
  expectEditing(w, true);
}

TEST_F(ExportWindowTest, TheMenuItemOpensTheFrameWithoutTheDrawingTemplate) {
  forms::ScriptedUi s;
  frmGrl& w = window(book, false);
  EXPECT_FALSE(w.cmdExport->isEnabled()) << "no rod.dxf in the program folder";
  // The menu item is a second way in and does not depend on the template, unlike the button.
  w.mnuExport->trigger();
  expectEditing(w, false);
  w.cmdCancel->press();
  expectEditing(w, true);
}

TEST_F(ExportWindowTest, SendAsFrlSwapsTheDesignSettingsForTheProjectPickerKeepingTheirValues) {
  forms::ScriptedUi s;
  frmGrl& w = window(book);
  w.cmdExport->press();
  w.txtTW->setText("9");
  w.cboFill->setText("1.5");
  w.txtCrgWid->setText("5.5");
  auto designShown = [&] {
    std::vector<bool> v;
    // The element type is spelled out because pointers to different control classes give a braced
    // list no common type to deduce.
    for (QWidget* c : std::initializer_list<QWidget*>{w.f3, w.fG, w.fSlopes, w.lblCrgW, w.txtCrgWid})
      v.push_back(c->isVisible());
    return v;
  };
  w.chkFRL->setValue(1);
  EXPECT_EQ(designShown(), std::vector<bool>(5, false));
  EXPECT_TRUE(w.cmdSel->isVisible());
  EXPECT_TRUE(w.lblProj->isVisible());
  EXPECT_TRUE(w.Frame2->isVisible()) << "the name of work stays";
  w.chkFRL->setValue(0);
  EXPECT_EQ(designShown(), std::vector<bool>(5, true));
  EXPECT_FALSE(w.cmdSel->isVisible());
  EXPECT_EQ(w.txtTW->text(), "9");
  EXPECT_EQ(w.cboFill->text(), "1.5");
  EXPECT_EQ(w.txtCrgWid->text(), "5.5");
}

TEST_F(ExportWindowTest, TheProjectPickerTakesOnlyAChosenProjectDatabase) {
  forms::ScriptedUi s;
  frmGrl& w = window(book);
  s.answerOpenFile(std::nullopt);
  w.cmdSel_Click();
  EXPECT_EQ(w.lblProj->caption(), "") << "cancelled";
  // A bare file name without a folder counts as nothing chosen.
  s.answerOpenFile(fs::path("Road.mdb"));
  w.cmdSel_Click();
  EXPECT_EQ(w.lblProj->caption(), "") << "the name it was given";
  s.answerOpenFile(home / "Road" / "NH4" / "Road.mdb");
  w.cmdSel_Click();
  EXPECT_EQ(w.lblProj->caption(), (home / "Road" / "NH4" / "Road.mdb").string());
  ASSERT_EQ(s.dialogs().size(), 3u);
  EXPECT_NE(s.dialogs()[0].find("*.mdb"), std::string::npos) << s.dialogs()[0];
}

TEST_F(ExportWindowTest, NameOfWorkOptionsFillOrEmptyTheName) {
  forms::ScriptedUi s;
  frmGrl& w = window(book);
  w.optName[2]->setValue(true);
  EXPECT_EQ(w.txtName->text(), "S.T.B.T. to");
  // Edited by hand first, to show that option 3 clears typed text and not just a preset.
  w.txtName->setText("S.T.B.T. to Ringas");
  w.optName[3]->setValue(true);
  EXPECT_EQ(w.txtName->text(), "");
  w.optName[0]->setValue(true);
  EXPECT_EQ(w.txtName->text(), "Improvements to Road From");
}

TEST_F(ExportWindowTest, FormationWidthsMoveBetweenSidesAndTotal) {
  forms::ScriptedUi s;
  frmGrl& w = window(book);
  EXPECT_FALSE(w.txtLW->isEnabled());
  w.optWLR->setValue(true);
  EXPECT_EQ(w.txtLW->text(), "3.75");
  EXPECT_EQ(w.txtRW->text(), "3.75");
  EXPECT_TRUE(w.txtLW->isEnabled());
  EXPECT_TRUE(w.txtRW->isEnabled());
  EXPECT_FALSE(w.txtTW->isEnabled());
  // Unequal sides prove the total is a sum: 3 + 4.5 = 7.5, while doubling either side would give 6
  // or 9.
  w.txtLW->setText("3");
  w.txtRW->setText("4.5");
  w.optWTot->setValue(true);
  EXPECT_EQ(w.txtTW->text(), "7.5");
  EXPECT_TRUE(w.txtTW->isEnabled());
  EXPECT_FALSE(w.txtLW->isEnabled());
  EXPECT_TRUE(s.shown().empty());
}

// With the top width given, each slope is (top - bottom) / 2 / depth: (1.5 - 0.5) / 2 / 1 = 0.50.
// With the slopes given, the top is bottom + depth x (inner + outer): 0.5 + 1 x (0.5 + 1.0) =
// 2.00. A refused entry shows its message and changes none of the fields.
TEST_F(ExportWindowTest, TheGutterCheckKeepsWidthsDepthAndSlopesConsistent) {
  struct Case {
    const char* name;
    // True picks optGut[1], where the top width is typed and the slopes are worked out; false
    // picks optGut[0], the reverse.
    bool topMode;
    const char *top, *bottom, *depth, *gis, *gos;
    const char* message;  // "" for none
    // Computed values come back with two decimals, while typed ones keep their text, so "0.50" and
    // "0.5" tell the two apart.
    const char *wantTop, *wantGis, *wantGos;
  } cases[] = {
      {"slopes from the top width", true, "1.5", "0.5", "1", "0.5", "0.5", "", "1.5", "0.50", "0.50"},
      {"top equal to bottom", true, "0.5", "0.5", "1", "0.5", "0.5", "", "0.5", "0.00", "0.00"},
      {"top below bottom", true, "1.5", "2", "1", "0.3", "0.4",
       "Top width of gutter is Less than Bottom width, Please check it", "1.5", "0.3", "0.4"},
      {"no top width", true, "0", "0.5", "1", "0.3", "0.4", "Gutter Top Width is invalid or Zero", "0", "0.3",
       "0.4"},
      {"no depth", true, "1.5", "0.5", "0", "0.3", "0.4", "Gutter Depth is invalid or Zero", "1.5", "0.3",
       "0.4"},
      {"top from the slopes", false, "9", "0.5", "1", "0.5", "1.0", "", "2.00", "0.5", "1.0"},
      {"inner slope zero", false, "9", "0.5", "1", "0", "1.0", "Gutter Inner side is invalid or Zero", "9",
       "0", "1.0"},
      {"outer slope not a number", false, "9", "0.5", "1", "0.5", "x", "Gutter Outer side is invalid or Zero",
       "9", "0.5", "x"},
      {"inner slope negative", false, "9", "0.5", "1", "-1", "1", "Gutter Inner side is invalid or Zero", "9",
       "-1", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forms::ScriptedUi s;
    frmGrl& w = window(book);
    w.optGut[c.topMode ? 1 : 0]->setValue(true);
    EXPECT_EQ(w.txtTopW->isEnabled(), c.topMode);
    EXPECT_EQ(w.cboGIS->isEnabled(), !c.topMode);
    w.txtTopW->setText(c.top);
    w.txtWDrn->setText(c.bottom);
    w.txtDDrn->setText(c.depth);
    w.cboGIS->setText(c.gis);
    w.cboGOS->setText(c.gos);
    // Scripted before the lost-focus handler is called below, because the check runs inside it.
    if (*c.message) s.expect(c.message);
    (c.topMode ? w.txtTopW->onLostFocus : w.cboGOS->onLostFocus)();
    EXPECT_EQ(w.txtTopW->text(), c.wantTop);
    EXPECT_EQ(w.cboGIS->text(), c.wantGis);
    EXPECT_EQ(w.cboGOS->text(), c.wantGos);
    // The next case must start from a new window, not from this one's texts and option.
    forms::unloadAll();
  }
}

}  // namespace
