// The plan window through the scripted Ui: opened from the main window's Plan menu, loading the
// stored apexes, keyboard entry through the grid, Save with its duplicate check, the settings
// panel, closing while editing, the bearing statement and the older projects' Othr.
#include <gtest/gtest.h>

#include <QApplication>

#include "fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/show.h"
#include "roaddesign/plan/alignment.h"
#include "roaddesign/plan/frmothers.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/plan/planstore.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;

namespace plantest {
namespace {

using Texts = std::vector<std::string>;

// Three apexes along a road of 1.25 km.
const std::vector<Apex> kThreeApexes{{"1", "00-000", 30}, {"2", "00-500", 100}, {"3", "01-250", 60}};

class PlanWindow : public PlanFixture {
 protected:
  frmPlan& open(const std::vector<Apex>& apexes = kThreeApexes) {
    openPlanProject(apexes);
    return forms::get<frmPlan>();
  }
  // Keys into the grid: '\r' Enter, '\b' Backspace, '\x7f' Delete, '\x0c' F12, others typed.
  static void keys(frmPlan& w, std::string_view k) {
    for (char c : k) {
      if (c == '\x7f')
        forms::sim::pressKey(w.MSFG, forms::key::Delete);
      else if (c == '\x0c')
        forms::sim::pressKey(w.MSFG, forms::key::F12);
      else
        forms::sim::typeText(w.MSFG, std::string(1, c));
    }
  }
  static void at(frmPlan& w, int r, int c) {
    w.MSFG->setRow(r);
    w.MSFG->setCol(c);
  }
  static Texts row(const frmPlan& w, int r) { return rowTexts(*w.MSFG, r, 0, 7); }
  // The window opened anew on the stored plan, in edit mode.
  static frmPlan& editAfresh() {
    forms::unload<frmPlan>();
    frmPlan& w = forms::get<frmPlan>();
    w.cmdEdit->press();
    return w;
  }
  // Save refused with `refusal`: nothing stored, edit mode kept, the refused cell current.
  void expectRefusedSave(forms::ScriptedUi& s, frmPlan& w, const std::string& refusal, int r, int c) {
    const Texts stored = storedPlan();
    at(w, 1, plan::kApex);
    s.expect(refusal + " Nothing was saved.");
    EXPECT_FALSE(w.cmdSave_Click());
    EXPECT_TRUE(w.editMode());
    EXPECT_EQ(std::make_pair(w.MSFG->row(), w.MSFG->col()), std::make_pair(r, c));
    EXPECT_EQ(storedPlan(), stored);
  }
};

TEST_F(PlanWindow, F4ShowsTheWindowOnTheStoredPlanWithTheLaterCommandsDisabled) {
  forms::ScriptedUi s;
  openPlanProject(kThreeApexes);
  frmMain& m = forms::get<frmMain>();
  ASSERT_TRUE(m.mnuPlan->enabled());
  EXPECT_EQ(m.mnuPlan->action()->shortcut().toString().toStdString(), "F4");
  s.onModal<frmOthers>([](frmOthers& o) {
    EXPECT_EQ(o.caption(), "Road-Details.");
    o.cmdExit->press();
  });
  s.onModal<frmPlan>([](frmPlan& w) {
    EXPECT_EQ(w.caption(), "For Plan of Road");
    EXPECT_EQ(w.width(), 696);
    EXPECT_EQ(w.height(), 538);
    EXPECT_EQ(w.MSFG->rows(), 4);
    EXPECT_EQ(row(w, 1), (Texts{"1", "1", "00-000", "500.", "30", "-", "-", "-"}));
    EXPECT_EQ(row(w, 2), (Texts{"2", "2", "00-500", "750.", "100", "210", "70.00", "110.00"}));
    EXPECT_EQ(row(w, 3), (Texts{"3", "3", "01-250", "", "60", "280", "-", "-"}));
    for (auto* b : {w.cmdEdit, w.cmdExport, w.cmdOthers, w.cmdExit, w.cmdSet, w.Command1, w.cmd3D, w.cmdDraw,
                    w.cmdPick, w.cmdPickT, w.cmdConnect, w.cmdDS})
      EXPECT_TRUE(b->isEnabled()) << b->caption();
    EXPECT_FALSE(w.editMode());
    EXPECT_FALSE(w.fraRW->isEnabled());
    w.cmdOthers->press();
    w.cmdExit->press();
  });
  m.mnuPlan->trigger();
  EXPECT_EQ(s.modals(), (Texts{"frmPlan", "frmOthers"}));
  EXPECT_FALSE(forms::isLoaded<frmPlan>());
}

TEST_F(PlanWindow, ReferredToWhileClosedItLoadsHiddenWithItsDesignTexts) {
  forms::ScriptedUi s;
  frmPlan& w = open({});
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.MSFG->rows(), 2);
  EXPECT_EQ(row(w, 1), (Texts{"1", "", "", "", "", "", "", ""})) << "an empty plan is not recomputed";
  EXPECT_EQ(w.txtSpeed->text(), "60");
  EXPECT_EQ(w.txtRadius->text(), "100");
  EXPECT_EQ(w.cboScale->text(), "0.1");
  EXPECT_EQ(w.cboHScale->text(), "1000");
  EXPECT_EQ(w.txtPLName->text(), "Plan");
  EXPECT_EQ((Texts{w.txtXCor->text(), w.txtYCor->text(), w.txtTXCor->text(), w.txtTYCor->text(),
                   w.txtSiz->text(), w.txtLenLine->text(), w.txtNorth->text()}),
            (Texts{"0", "40", "50", "10", "0.2", "7", "0"}));
  EXPECT_EQ((Texts{w.txtRoadWidth->text(), w.txtCarrage->text(), w.txtAqLand->text()}),
            (Texts{"", "0", "0"}));
  EXPECT_EQ((Texts{w.txtCol[0].text(), w.txtCol[1].text(), w.txtCol[2].text()}), (Texts{"1", "2", "3"}));
  EXPECT_EQ(
      (std::vector<int>{w.chkFix[0].value(), w.chkFix[1].value(), w.chkFix[2].value(), w.chkApex->value()}),
      (std::vector<int>{0, 1, 1, 1}));
  EXPECT_FALSE(w.settingsShown());
}

TEST_F(PlanWindow, EditTakesTheFocusWhenTheWindowComesToTheFront) {
  forms::ScriptedUi s;
  frmPlan& w = open();
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.focusWidget(), w.cmdEdit);
}

TEST_F(PlanWindow, TypingAnAlignmentFillsItInAndSaveKeepsTheRowsWithAChainageInGridOrder) {
  forms::ScriptedUi s;
  frmPlan& w = open({});
  w.cmdEdit->press();
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(row(w, 1), (Texts{"1", "1", "00-000", "", "", "", "", ""}));
  EXPECT_EQ(w.MSFG->col(), plan::kDist);

  keys(w, "125\r30\r");
  EXPECT_EQ(row(w, 1), (Texts{"1", "1", "00-000", "125", "30", "--", "", ""}));
  keys(w, "\r\r\r");
  EXPECT_EQ(w.MSFG->rows(), 3) << "Enter on the last Included opens a numbered row";
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 0, 2), (Texts{"2", "2", ""}));
  EXPECT_EQ(w.MSFG->col(), plan::kChainage);
  keys(w, "\r");
  EXPECT_EQ(w.MSFG->textMatrix(2, plan::kChainage), "00-125") << "the chainage from the distance above";
  keys(w, "\r100\r");
  EXPECT_EQ(row(w, 2), (Texts{"2", "2", "00-125", "", "100", "210", "70", "110"}));
  keys(w, "\r\r\r");
  EXPECT_EQ(rowTexts(*w.MSFG, 3, 0, 2), (Texts{"3", "3", ""}));

  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_FALSE(w.editMode());
  // Without "Fix Width" the widths are read from the angle columns, as typed.
  EXPECT_EQ(storedPlan(), (Texts{"1|00-000|30|0|0", "2|00-125|100|70|110"}));

  w.cmdExit->press();
  frmPlan& again = forms::get<frmPlan>();
  EXPECT_EQ(again.MSFG->rows(), 3);
  EXPECT_EQ(row(again, 1), (Texts{"1", "1", "00-000", "125.", "30", "-", "-", "-"}));
  EXPECT_EQ(row(again, 2), (Texts{"2", "2", "00-125", "", "100", "210", "-", "-"}));
}

TEST_F(PlanWindow, KeysFollowTheColumnsRulesInEditModeOnly) {
  struct Case {
    const char* name;
    int row, col;
    std::string keys;
    std::vector<std::tuple<int, int, std::string>> cells;
    bool fixWidth = false;
    std::vector<std::tuple<int, int, std::string>> preset = {};  // cells set before the keys
  };
  // Rows as loaded: 00-000/30, 00-500/100, 01-250/60, with "Dist" 500. and 750.
  const Case cases[] = {
      {"a second point is refused",
       1,
       plan::kFB,
       "\x7f"
       "1.5.",
       {{1, plan::kFB, "1.5"}}},
      {"no minus in a bearing",
       1,
       plan::kFB,
       "\x7f"
       "-4a5",
       {{1, plan::kFB, "45"}}},
      {"minus and digits in a chainage, no letters",
       1,
       plan::kChainage,
       "\x7f"
       "01-2x5",
       {{1, plan::kChainage, "01-25"}}},
      {"apex names take / to |",
       1,
       plan::kApex,
       "\x7f"
       "IP-7|~ ",
       {{1, plan::kApex, "IP7|"}}},
      {"Backspace takes the last character", 1, plan::kChainage, "\b\b", {{1, plan::kChainage, "00-0"}}},
      {"Backspace does nothing in the angles", 2, plan::kBB, "\b", {{2, plan::kBB, "210"}}},
      {"Delete does nothing in the angles", 2, plan::kIncluded, "\x7f", {{2, plan::kIncluded, "110.00"}}},
      {"s repeats the chainage above", 3, plan::kChainage, "s", {{3, plan::kChainage, "00-500"}}},
      {"s in row 1 does nothing", 1, plan::kChainage, "S", {{1, plan::kChainage, "00-000"}}},
      {"Enter on a chainage follows the distance above",
       2,
       plan::kChainage,
       "\x7f"
       "9\r",
       {{2, plan::kChainage, "00-500"}}},
      {"without a distance above, the distance follows the chainages",
       2,
       plan::kChainage,
       "\r",
       {{1, plan::kDist, "125"}, {2, plan::kChainage, "00-125"}},
       false,
       {{1, plan::kDist, ""}, {2, plan::kChainage, "00-125"}}},
      {"a distance gives an empty chainage its value",
       3,
       plan::kDist,
       "\x7f"
       "125.25\r",
       {{3, plan::kChainage, "00-625.25"}},
       false,
       {{3, plan::kChainage, ""}}},
      {"Enter on F.B. gives the back bearing and angles",
       3,
       plan::kFB,
       "\r",
       {{3, plan::kBB, "280"}, {3, plan::kIncluded, "140"}, {3, plan::kDeflect, "40"}}},
      {"Fix Width puts half the width in both angle columns and goes to the next apex",
       1,
       plan::kBB,
       "\r",
       {{1, plan::kDeflect, "3.75"}, {1, plan::kIncluded, "3.75"}},
       true},
      {"without Fix Width Included keeps its text and Enter numbers the next apex",
       1,
       plan::kIncluded,
       "\r",
       {{1, plan::kIncluded, "-"}, {2, plan::kApex, "2"}}},
  };
  forms::ScriptedUi s;
  frmPlan& w = open();
  w.txtRoadWidth->setText("7.5");
  for (const Case& c : cases) {
    plan::fillApexGrid(*w.MSFG, {{"1", "00-000", 30}, {"2", "00-500", 100}, {"3", "01-250", 60}});
    w.chkFix[0].setValue(c.fixWidth ? 1 : 0);
    for (const auto& [r, col, text] : c.preset) w.MSFG->setTextMatrix(r, col, text);
    w.Dsb();
    at(w, c.row, c.col);
    const std::vector<Texts> before{row(w, 1), row(w, 2), row(w, 3)};
    keys(w, c.keys);
    EXPECT_EQ((std::vector<Texts>{row(w, 1), row(w, 2), row(w, 3)}), before) << "view mode: " << c.name;
    w.Enb();
    at(w, c.row, c.col);
    keys(w, c.keys);
    for (const auto& [r, col, text] : c.cells) EXPECT_EQ(w.MSFG->textMatrix(r, col), text) << c.name;
  }
  EXPECT_EQ(w.MSFG->fontSize(), 8.25);
  at(w, 1, plan::kApex);
  keys(w, "\x0c");
  EXPECT_EQ(w.MSFG->fontSize(), 9.75);
  at(w, 1, plan::kBB);
  keys(w, "\x0c");
  EXPECT_EQ(w.MSFG->fontSize(), 9.75) << "F12 does nothing in the angle columns";
}

TEST_F(PlanWindow, EnterOnTheLastRowsBackBearingWithFixedWidthOpensTheNextApex) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 30}, {"2", "00-400", 100}});
  w.txtRoadWidth->setText("7");
  w.chkFix[0].setValue(1);
  w.cmdEdit->press();
  at(w, 1, plan::kBB);
  keys(w, "\r");
  EXPECT_EQ(rowTexts(*w.MSFG, 1, 6, 7), (Texts{"3.50", "3.50"}));
  EXPECT_EQ(w.MSFG->row(), 2);
  EXPECT_EQ(w.MSFG->col(), plan::kApex);
  at(w, 2, plan::kBB);
  keys(w, "\r");
  ASSERT_EQ(w.MSFG->rows(), 4);
  EXPECT_EQ(rowTexts(*w.MSFG, 3, 0, 2), (Texts{"3", "", ""}));
  EXPECT_EQ(w.MSFG->textMatrix(2, plan::kDist), "400") << "the row left gets its own chainage as distance";
  EXPECT_EQ(w.MSFG->col(), plan::kDist);
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(storedPlan(), (Texts{"1|00-000|30|3.5|3.5", "2|00-400|100|3.5|3.5"}));
}

TEST_F(PlanWindow, ADuplicateChainageIsMarkedAndNothingIsStoredUntilItIsMended) {
  forms::ScriptedUi s;
  frmPlan& w = open();
  const Texts stored = storedPlan();
  w.cmdEdit->press();
  w.MSFG->setTextMatrix(3, plan::kChainage, "00-500");
  s.expect("There is a Duplicate Chainage of 00-500 Please Check it...");
  EXPECT_FALSE(w.cmdSave_Click());
  EXPECT_EQ(w.MSFG->cellBackColor(3, plan::kChainage), plan::kDuplicateColor);
  EXPECT_EQ(w.MSFG->row(), 3);
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(storedPlan(), stored);

  w.MSFG->setTextMatrix(3, plan::kChainage, "01-300");
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(w.MSFG->cellBackColor(3, plan::kChainage), plan::kClearedColor);
  EXPECT_EQ(storedPlan(), (Texts{"1|00-000|30|0|0", "2|00-500|100|70|110", "3|01-300|60|0|0"}));
}

// A fore bearing runs from 0 to below 360: Enter in "F.B." refuses 360 or more (the row's own,
// or the one above that its back bearing comes from) and works nothing out; Save refuses it too,
// naming the row, and stores nothing. An empty fore bearing still reads 0.
TEST_F(PlanWindow, AForeBearingOf360OrMoreIsRefusedAtEnterAndAtSave) {
  const std::string bearing = "is not a bearing (from 0 to less than 360 degrees).";
  struct Case {
    const char* what;
    int row;
    const char* above;  // row 1's F.B. (row 2 only)
    const char* typed;  // into the row's F.B.
    std::string refusal;
    Texts want;  // the row afterwards
  };
  const Case cases[] = {
      {"99999999999 on row 1", 1, "", "99999999999", "Row 1, F.B.: \"99999999999\" " + bearing,
       Texts{"1", "1", "00-000", "500.", "99999999999", "-", "-", "-"}},
      {"720 on row 2", 2, "30", "720", "Row 2, F.B.: \"720\" " + bearing,
       Texts{"2", "2", "00-500", "750.", "720", "210", "70.00", "110.00"}},
      {"exactly 360", 2, "30", "360", "Row 2, F.B.: \"360\" " + bearing,
       Texts{"2", "2", "00-500", "750.", "360", "210", "70.00", "110.00"}},
      {"720 above, then 100", 2, "720", "100", "Row 1, F.B.: \"720\" " + bearing,
       Texts{"2", "2", "00-500", "750.", "100", "210", "70.00", "110.00"}},
      {"359.5 is a bearing", 2, "30", "359.5", "",
       Texts{"2", "2", "00-500", "750.", "359.5", "210", "30.5", "149.5"}},
      {"an empty F.B. reads 0", 2, "30", "", "", Texts{"2", "2", "00-500", "750.", "", "210", "30", "150"}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::ScriptedUi s;
    frmPlan& w = editAfresh();
    if (c.row == 2) w.MSFG->setTextMatrix(1, plan::kFB, c.above);
    w.MSFG->setTextMatrix(c.row, plan::kFB, "");
    at(w, c.row, plan::kFB);
    if (!c.refusal.empty()) s.expect(c.refusal + " Mend it and press Enter again.");
    keys(w, std::string(c.typed) + "\r");
    EXPECT_EQ(row(w, c.row), c.want);
    EXPECT_EQ(w.MSFG->col(), c.refusal.empty() ? plan::kBB : plan::kFB);
    w.cmdCancel->press();
  }

  forms::ScriptedUi s;
  frmPlan& w = editAfresh();
  w.MSFG->setTextMatrix(2, plan::kFB, "400");
  expectRefusedSave(s, w, "Row 2, F.B.: \"400\" " + bearing, 2, plan::kFB);
  // A row without a chainage is not stored, whatever its F.B.; an empty F.B. is stored as 0.
  w.MSFG->setTextMatrix(2, plan::kFB, "");
  w.MSFG->setRows(5);
  w.MSFG->setTextMatrix(4, plan::kFB, "720");
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(storedPlan(), (Texts{"1|00-000|30|0|0", "2|00-500|0|70|110", "3|01-250|60|0|0"}));
}

// The "Deflect." and "Included" cells are stored as the widths: "/2" typed after 165 is refused by
// Save, naming the cell; the "-" of the first and last rows stays 0. With "Fix Width" ticked the
// Road Width box is read instead, by the same rule.
TEST_F(PlanWindow, SaveRefusesAWidthCellThatIsNoNumberAndStoresTheDashesAsNought) {
  open({{"1", "00-000", 30}, {"2", "00-500", 100}, {"3", "01-250", 60}, {"4", "02-000", 90}});
  forms::ScriptedUi s;
  frmPlan& w = editAfresh();
  const std::string included = w.MSFG->textMatrix(3, plan::kIncluded);
  w.MSFG->setTextMatrix(3, plan::kIncluded, included + "/2");
  expectRefusedSave(
      s, w,
      "Row 3, Included: \"" + included +
          "/2\" is not a number; it must be an angle (0 to 180 degrees) or half a road width (0 m "
          "or more).",
      3, plan::kIncluded);

  // Ticked, the cells are not read; the box is, and neither "7,5" nor "-7.5" is a road width.
  w.chkFix[0].setValue(1);
  const Texts stored = storedPlan();
  for (const char* width : {"7,5", "-7.5"}) {
    w.txtRoadWidth->setText(width);
    s.expect("Road Width: \"" + std::string(width) + "\" is not a road width (0 m or more)*");
    EXPECT_FALSE(w.cmdSave_Click());
    EXPECT_TRUE(s.scriptDone());
    EXPECT_TRUE(w.editMode());
    EXPECT_EQ(storedPlan(), stored);
  }
  w.txtRoadWidth->setText("7.5");
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(storedPlan(), (Texts{"1|00-000|30|3.75|3.75", "2|00-500|100|3.75|3.75", "3|01-250|60|3.75|3.75",
                                 "4|02-000|90|3.75|3.75"}));

  // Unticked again, with the cell mended: the rows with "-" store 0.
  frmPlan& again = editAfresh();
  again.chkFix[0].setValue(0);
  again.MSFG->setTextMatrix(3, plan::kIncluded, "165");
  EXPECT_TRUE(again.cmdSave_Click());
  const Texts saved = storedPlan();
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved[0], "1|00-000|30|0|0");
  EXPECT_TRUE(saved[2].ends_with("|165")) << saved[2];
  EXPECT_EQ(saved[3], "4|02-000|90|0|0");
}

// The "-" the recomputation writes where a row has no distance or angle (and the "--" of row 1's
// back bearing) stands for no value, not for a sign: a character the cell takes starts its text
// afresh, and Save stores what was typed. A chainage's "-" is the user's own and is kept. Save
// still refuses, by row and column, a width cell below 0 as it refuses a text.
TEST_F(PlanWindow, TypingOverTheProgramsDashStartsTheCellAfreshAndSaveStoresWhatWasTyped) {
  struct Case {
    const char* what;
    int row, col;
    const char* preset;   // the cell's text before the keys
    std::string typed;    // UTF-8, each character a key press
    const char* cell;     // the cell afterwards
    std::string refusal;  // of Save, or empty when it stores
    Texts stored;
  };
  const Texts loaded{"1|00-000|30|0|0", "2|00-500|100|70|110", "3|01-250|60|0|0"};
  const Case cases[] = {
      {"12 into a Deflect. showing -",
       3,
       plan::kDeflect,
       "-",
       "12",
       "12",
       "",
       {"1|00-000|30|0|0", "2|00-500|100|70|110", "3|01-250|60|12|0"}},
      {"12\u00b030' into an Included showing -: the degree and minute signs are not taken",
       1,
       plan::kIncluded,
       "-",
       "12\u00b030'",
       "1230",
       "",
       {"1|00-000|30|0|1230", "2|00-500|100|70|110", "3|01-250|60|0|0"}},
      {"a point first",
       3,
       plan::kIncluded,
       "-",
       ".5",
       ".5",
       "",
       {"1|00-000|30|0|0", "2|00-500|100|70|110", "3|01-250|60|0|0.5"}},
      {"the -- of row 1's back bearing", 1, plan::kBB, "--", "7", "7", "", loaded},
      {"a key the cell does not take leaves the dash", 3, plan::kDeflect, "-", "a", "-", "", loaded},
      {"a chainage keeps the user's own -", 3, plan::kChainage, "01-", "250", "01-250", "", loaded},
      {"a width below 0 left in a cell", 2, plan::kDeflect, "-1", "2", "-12",
       "Row 2, Deflect.: \"-12\" is not an angle (0 to 180 degrees) or half a road width (0 m or more).",
       loaded},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::ScriptedUi s;
    frmPlan& w = editAfresh();
    w.MSFG->setTextMatrix(c.row, c.col, c.preset);
    at(w, c.row, c.col);
    forms::sim::typeText(w.MSFG, c.typed);
    EXPECT_EQ(w.MSFG->textMatrix(c.row, c.col), c.cell);
    if (c.refusal.empty())
      EXPECT_TRUE(w.cmdSave_Click());
    else
      expectRefusedSave(s, w, c.refusal, c.row, c.col);
    w.cmdCancel->press();
    EXPECT_EQ(storedPlan(), c.stored);
    // The plan as loaded again for the next case.
    plan::storePlan(road::DbRoad, road::RsPlan,
                    {{"1", "00-000", 30, 0, 0}, {"2", "00-500", 100, 70, 110}, {"3", "01-250", 60, 0, 0}});
    ASSERT_EQ(storedPlan(), loaded);
  }
}

// After Edit on one saved apex, a distance typed into row 1's "-" lays the next apex out that far
// on, not that far back.
TEST_F(PlanWindow, ADistanceTypedOverTheDashOfASingleApexLaysTheNextOneOutAhead) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"IP7", "00-540", 45}});
  w.cmdEdit->press();
  ASSERT_EQ(w.MSFG->textMatrix(1, plan::kDist), "-");
  // Dist, F.B., B.B., Deflect. and Included, then the next row's chainage and distance.
  keys(w, "125\r\r\r\r\r");
  ASSERT_EQ(w.MSFG->rows(), 3);
  EXPECT_EQ(w.MSFG->textMatrix(1, plan::kDist), "125");
  keys(w, "\r");
  EXPECT_EQ(w.MSFG->textMatrix(2, plan::kChainage), "00-665");
  keys(w, "\r60\r");
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 5, 7), (Texts{"225", "15", "165"}));
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(storedPlan(), (Texts{"IP7|00-540|45|0|0", "2|00-665|60|15|165"}));
}

// A chainage is typed as every chainage of the road: kilometres, "-" and metres below 1000.
// Enter refuses a chainage it works from that is none (the row's own, or the one above that the
// distance or the next chainage comes from) and changes nothing; Save refuses it too, naming the
// row, before anything is stored. A plan already holding such a text still opens.
TEST_F(PlanWindow, AChainageWhoseMetresReach1000IsRefusedAtEnterAndAtSave) {
  const std::string notChainage = "is not a chainage (like 02-540).";
  struct Case {
    const char* what;
    int row, col;
    const char* above;      // row 1's chainage
    const char* aboveDist;  // row 1's distance: one not 0 gives the chainage below
    const char* own;        // the row's chainage before the keys
    const char* typed;      // into the current cell
    std::string refusal;
    Texts want;  // the row afterwards
  };
  const Case cases[] = {
      {"01-1250 typed on row 2", 2, plan::kChainage, "00-000", "", "", "01-1250",
       "Row 2, Chainage: \"01-1250\" " + notChainage,
       Texts{"2", "2", "01-1250", "750.", "100", "210", "70.00", "110.00"}},
      {"below a row holding 00-1000", 2, plan::kChainage, "00-1000", "500.", "", "00-500",
       "Row 1, Chainage: \"00-1000\" " + notChainage,
       Texts{"2", "2", "00-500", "750.", "100", "210", "70.00", "110.00"}},
      {"a distance on from 01-1250", 2, plan::kDist, "01-1250", "500.", "", "",
       "Row 1, Chainage: \"01-1250\" " + notChainage,
       Texts{"2", "2", "", "750.", "100", "210", "70.00", "110.00"}},
      {"01-250 is a chainage: the distance above follows from it", 2, plan::kChainage, "00-000", "", "",
       "01-250", "", Texts{"2", "2", "01-250", "750.", "100", "210", "70.00", "110.00"}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::ScriptedUi s;
    frmPlan& w = editAfresh();
    w.MSFG->setTextMatrix(1, plan::kChainage, c.above);
    w.MSFG->setTextMatrix(1, plan::kDist, c.aboveDist);
    w.MSFG->setTextMatrix(c.row, plan::kChainage, c.own);
    const std::string dist = w.MSFG->textMatrix(1, plan::kDist);
    at(w, c.row, c.col);
    if (!c.refusal.empty()) s.expect(c.refusal + " Mend it and press Enter again.");
    keys(w, std::string(c.typed) + "\r");
    EXPECT_EQ(row(w, c.row), c.want);
    EXPECT_EQ(w.MSFG->textMatrix(1, plan::kDist), c.refusal.empty() ? "1250" : dist);
    EXPECT_EQ(w.MSFG->col(), c.refusal.empty() ? c.col + 1 : c.col);
    w.cmdCancel->press();
  }

  forms::ScriptedUi s;
  frmPlan& w = editAfresh();
  // The chainage is named before a fore bearing of a later row.
  w.MSFG->setTextMatrix(2, plan::kChainage, "01-1250");
  w.MSFG->setTextMatrix(3, plan::kFB, "400");
  expectRefusedSave(s, w, "Row 2, Chainage: \"01-1250\" " + notChainage, 2, plan::kChainage);
  w.MSFG->setTextMatrix(2, plan::kChainage, "00-750");
  w.MSFG->setTextMatrix(3, plan::kFB, "60");
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(storedPlan(), (Texts{"1|00-000|30|0|0", "2|00-750|100|70|110", "3|01-250|60|0|0"}));
}

// A plan stored before the rule keeps opening, its distances read as they always were.
TEST_F(PlanWindow, APlanHoldingAChainageOfOldStillOpens) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 30}, {"2", "01-1250", 100}});
  EXPECT_EQ(row(w, 2), (Texts{"2", "2", "01-1250", "", "100", "210", "-", "-"}));
  EXPECT_EQ(w.MSFG->textMatrix(1, plan::kDist), "2250.");
}

TEST_F(PlanWindow, AFailedSaveLeavesTheTableAsItWasAndStaysInEditMode) {
  forms::ScriptedUi s;
  frmPlan& w = open();
  const Texts stored = storedPlan();
  w.cmdEdit->press();
  w.MSFG->setTextMatrix(1, plan::kApex, "Apex 1 ");
  w.MSFG->setTextMatrix(3, plan::kApex, std::string(51, 'A'));
  s.expect("The field 'Apx' (Text(50)) is too small*");
  EXPECT_FALSE(w.cmdSave_Click());
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(storedPlan(), stored);
}

TEST_F(PlanWindow, EditNeverOverwritesASavedSingleApexAndCancelKeepsWhatWasTyped) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"IP7", "00-540", 45}});
  w.show();
  w.cmdEdit->press();
  EXPECT_EQ(row(w, 1), (Texts{"1", "IP7", "00-540", "-", "45", "-", "-", "-"}));
  EXPECT_EQ(w.MSFG->col(), plan::kDist);
  w.cmdInsRow->press();
  EXPECT_EQ(w.MSFG->rows(), 3);
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 1, 2), (Texts{"IP7", "00-540"}));
  forms::sim::typeText(w.MSFG, "\x1b");  // Esc: the edit bar's Cancel
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(w.MSFG->rows(), 3) << "Cancel reads nothing again";
  EXPECT_EQ(storedPlan(), (Texts{"IP7|00-540|45||"}));
}

TEST_F(PlanWindow, SetAndDrawFillsTheApexListsAndTheChoiceNamesTheLayer) {
  forms::ScriptedUi s;
  frmPlan& one = open({{"1", "00-000", 0}});
  s.expect("Enter PLAN chainages and fore-bearing 1st then DRAW the PLAN");
  one.cmdSet->press();
  EXPECT_FALSE(one.settingsShown());
  forms::unload(one);

  road::RsPlan.addNew();
  road::RsPlan.set("Chn", "01-250");
  road::RsPlan.update();
  frmPlan& w = forms::get<frmPlan>();
  w.MSFG->setTextMatrix(2, plan::kChainage, " 01-250 ");
  w.cmdSet->press();
  EXPECT_TRUE(w.settingsShown());
  EXPECT_FALSE(w.cmdSet->visibleFlag());
  EXPECT_FALSE(w.ff1->isEnabled());
  EXPECT_EQ(w.cboFrom->listCount(), 1);
  EXPECT_EQ(w.cboTo->listCount(), 1);
  EXPECT_EQ(w.cboFrom->listIndex(), -1);
  EXPECT_EQ(w.cboTo->listIndex(), -1);
  EXPECT_EQ(w.txtPLName->text(), "Plan");
  w.cboFrom->setListIndex(0);
  w.cboTo->setListIndex(0);
  EXPECT_EQ(w.txtPLName->text(), "A-00-000-01-250");
  EXPECT_EQ(w.MSFG->textMatrix(2, plan::kChainage), "01-250");

  w.cmdCan->press();
  EXPECT_FALSE(w.settingsShown());
  EXPECT_TRUE(w.cmdSet->visibleFlag());
  EXPECT_TRUE(w.ff1->isEnabled());
  EXPECT_TRUE(s.scriptDone());
}

TEST_F(PlanWindow, ThreeApexesChooseTheWholeRangeAtOnce) {
  forms::ScriptedUi s;
  frmPlan& w = open();
  w.cmdSet->press();
  EXPECT_EQ(w.cboFrom->text(), "00-000");
  EXPECT_EQ(w.cboTo->text(), "01-250");
  EXPECT_EQ(w.txtPLName->text(), "A-00-000-01-250");
  w.cmdEdit->press();
  w.cmdCancel_Click();  // the edit bar's Cancel also closes the panel
  EXPECT_FALSE(w.settingsShown());
}

TEST_F(PlanWindow, ClosingWhileEditingAsksToSave) {
  forms::ScriptedUi s;
  frmPlan& w = open();
  w.cmdEdit->press();
  w.MSFG->setTextMatrix(1, plan::kApex, "A");
  const char* question = "The table is not saved. Save it now?";

  s.answer(question, forms::Answer::Cancel);
  EXPECT_FALSE(forms::unload(w));
  EXPECT_TRUE(w.editMode());

  w.MSFG->setTextMatrix(3, plan::kChainage, "00-000");
  s.answer(question, forms::Answer::Yes);
  s.expect("There is a Duplicate Chainage of 00-000 Please Check it...");
  EXPECT_FALSE(forms::unload(w)) << "a refused save keeps the window";

  w.MSFG->setTextMatrix(3, plan::kChainage, "01-250");
  s.answer(question, forms::Answer::Yes);
  EXPECT_TRUE(forms::unload(w));
  EXPECT_EQ(storedPlan().front(), "A|00-000|30|0|0");

  frmPlan& again = forms::get<frmPlan>();
  again.cmdEdit->press();
  again.MSFG->setTextMatrix(1, plan::kApex, "B");
  s.answer(question, forms::Answer::No);
  EXPECT_TRUE(forms::unload(again));
  EXPECT_EQ(storedPlan().front(), "A|00-000|30|0|0");

  frmPlan& third = forms::get<frmPlan>();
  third.cmdEdit->press();
  third.cmdCancel->press();
  EXPECT_TRUE(forms::unload(third)) << "after Cancel the window closes without a question";
  EXPECT_TRUE(s.scriptDone());
}

class Launcher {
 public:
  explicit Launcher(bool starts) {
    previous_ = sheet::setLauncher([starts](const fs::path&) { return starts; });
  }
  ~Launcher() { sheet::setLauncher(std::move(previous_)); }

 private:
  sheet::Launcher previous_;
};

TEST_F(PlanWindow, BearingStatementHoldsTheGridAsShownWithoutSerialNumbers) {
  forms::ScriptedUi s;
  Launcher starts(true);
  frmPlan& w = open({{"=1", "00-000", 30}, {"B", "00-500", 100}, {"C", "01-250", 60}});
  s.expect((dir / "BearingStmt.xlsx").string() + " is written");
  w.cmdExport->press();
  const sheet::SheetData d = sheet::XlsxReader(dir / "BearingStmt.xlsx").sheet("Sheet1");
  EXPECT_EQ(d.value("A1").asText(), "NH4 Widening");
  EXPECT_EQ(d.value("A2").asText(), "Bearing Statement");
  Texts headings, apex1;
  for (int c = 1; c <= 8; ++c) {
    headings.push_back(d.value(3, c).asText());
    apex1.push_back(d.value(4, c).asText());
  }
  EXPECT_EQ(headings, (Texts{"Apex", "Chainage", "Dist", "F.B.", "B.B.", "Deflect.", "Included", ""}));
  EXPECT_EQ(apex1, (Texts{"=1", "00-000", "500", "30", "-", "-", "-", ""}));
  EXPECT_EQ(d.value("A4").type, sheet::ValueType::Text);
  EXPECT_TRUE(d.value("A4").formula.empty()) << "a name beginning with = is no formula";
  EXPECT_EQ(d.value("E5").number, 210);
  EXPECT_EQ(d.lastRow(), 6);
}

TEST_F(PlanWindow, BearingStatementSaysWhenItCannotBeShownOrSaved) {
  forms::ScriptedUi s;
  Launcher fails(false);
  frmPlan& w = open({{"1", "00-000", 30}});
  s.expect((dir / "BearingStmt.xlsx").string() +
           " is written; no spreadsheet program could be started to show it");
  w.cmdExport->press();
  EXPECT_EQ(sheet::XlsxReader(dir / "BearingStmt.xlsx").sheet("Sheet1").value("C4").asText(), "-");

  fs::remove(dir / "BearingStmt.xlsx");
  fs::create_directory(dir / "BearingStmt.xlsx");  // a folder in the way: the save fails
  s.expect("The workbook could not be saved as *");
  w.cmdExport->press();
}

TEST_F(PlanWindow, OlderProjectsGetTheOthrIndexAndWidthOnce) {
  forms::ScriptedUi s;
  openPlanProject(kThreeApexes, {{2, "00-100", 1, "Culvert", 6.5f, "--", {}}}, false);
  auto layout = [] {
    Texts t = road::DbRoad.indexNames("Othr");
    for (const auto& f : road::DbRoad.tableDef("Othr").fields) t.push_back(f.name);
    return t;
  };
  EXPECT_EQ(layout(), (Texts{"TChn", "Tno", "Sno", "Chn", "Code", "Remk", "RemNum", "RemTx"}));
  forms::get<frmPlan>();
  const Texts upgraded = layout();
  EXPECT_EQ(upgraded, (Texts{"TChn", "Chn", "Tno", "Sno", "Chn", "Code", "Remk", "RemNum", "RemTx", "Widt"}));
  EXPECT_TRUE(road::RsOthr.isOpen());
  EXPECT_EQ(road::RsOthr.get("Remk").toText(), "Culvert") << "the cursor is opened again on the table";
  forms::unload<frmPlan>();
  forms::get<frmPlan>();
  EXPECT_EQ(layout(), upgraded);
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(PlanWindow, AProjectWithoutOthrIsOfAnOlderVersionButItsPlanStillOpens) {
  forms::ScriptedUi s;
  openPlanProject(kThreeApexes);
  road::RsOthr.close();
  road::DbRoad.execute("DROP TABLE Othr");
  s.expect("Your Selected Project is of Older version...");
  frmPlan& w = forms::get<frmPlan>();
  EXPECT_EQ(w.MSFG->rows(), 4);
  EXPECT_EQ(w.MSFG->textMatrix(2, plan::kBB), "210");
}

}  // namespace
}  // namespace plantest
