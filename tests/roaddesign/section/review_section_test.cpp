// Loading and saving a section through the main window on stored rows written straight into the
// project database: the panel defaults of missing fields, the level range, the chainage list's
// keys, the layer colours and the marks of calculated readings.
#include <functional>
#include <optional>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;
using forms::Answer;

namespace {

// Cases built on this fixture write rows into LSect, CSect or NLay through road::DbRoad, then load
// the section through the list as a user would. The project has two chainages so that a test can
// move to 01-020 and back, which forces 01-000 to be read again.
class SectionLoadReview : public sectiontest::ProjectFixture {
 protected:
  // Call this first in a test: reading() and the direct SQL work on road::DbRoad, the project the
  // window has open. The check is an EXPECT because a fatal gtest assertion cannot be used in a
  // function that returns a value.
  frmMain& open() {
    dir = makeProject("P", {{"01-000"}, {"01-020"}});
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(dir.string()));
    return w;
  }
  // The fatal assertion at the end leaves only this helper, so after a failed selection load()
  // still goes on to DoubleClick().
  static void select(frmMain& w, const std::string& chn) {
    w.lstChn->setListIndex(-1);  // one entry selected, as a click leaves it
    // There is no break, so if two entries had the same text the last one would stay selected.
    for (int i = 0; i < w.lstChn->listCount(); ++i)
      if (w.lstChn->list(i) == chn) w.lstChn->setListIndex(i);
    ASSERT_EQ(w.lstChn->list(w.lstChn->listIndex()), chn);
  }
  // The load reads the database as it stands at this moment, so stored rows have to be written
  // before the call.
  static void load(frmMain& w, const std::string& chn) {
    select(w, chn);
    w.DoubleClick();
  }
  // Writes one CSect row without passing through the window, so none of the checks of a save
  // apply. A level of 0 stands for one that was not given: the load leaves its ground level cell
  // empty and keeps it out of the level range.
  static void reading(const std::string& chn, const char* side, double oft, double grl, double frl,
                      bool calc = false) {
    road::DbRoad.execute("INSERT INTO CSect (Chn, Side, Oft, Grl, Frl, Calc) VALUES (?, ?, ?, ?, ?, ?)",
                         {chn, side, oft, grl, frl, calc});
  }
  fs::path dir;
};

// Each case stores one LSect row of 01-000 and reads a control after the load.
struct StoredFieldCase {
  const char* name;
  const char* set;  // the SET part of an UPDATE of the row
  // Called after the load, on the same window, and returns the text of one or more controls as a
  // single string.
  std::function<std::string(frmMain&)> shown;
  // Compared as exact text, so "0", "0.0" and "1.50" are different results and the number format
  // is part of what is checked.
  const char* expected;
};

// The cases share one window and one LSect row, and the row is not reset between them: a column
// set by one case keeps its value until a later case sets it again. A new case should therefore
// name each column its result depends on. The totals are plain sums: 1.2346 + 1 = 2.2346 is shown
// as 2.235, while 0.004 + nothing stays under 0.01 and is shown as nil.
const StoredFieldCase kStoredFields[] = {
    {"tiny left fill shown as stored", "LfA = 0.004, RfA = NULL",
     [](frmMain& w) { return w.lblFL->caption(); }, "0.004"},
    {"missing right fill is nil", "LfA = 0.004, RfA = NULL", [](frmMain& w) { return w.lblFR->caption(); },
     "-- Nil --"},
    {"fill total under 0.01 is nil", "LfA = 0.004, RfA = NULL", [](frmMain& w) { return w.lblFT->caption(); },
     "-- Nil --"},
    {"right fill text 0 is given", "LfA = 0, RfA = '0'", [](frmMain& w) { return w.lblFR->caption(); }, "0"},
    {"left fill 0 is nil", "LfA = 0, RfA = '0'", [](frmMain& w) { return w.lblFL->caption(); }, "-- Nil --"},
    {"fill total of both sides", "LfA = 2.5, RfA = '1.25'", [](frmMain& w) { return w.lblFT->caption(); },
     "3.75"},
    {"cut total to three decimals", "LcA = 1.2346, RcA = 1", [](frmMain& w) { return w.lblCT->caption(); },
     "2.235"},
    {"left gutter area", "LGA = 1.5, RGA = NULL", [](frmMain& w) { return w.lblGL->caption(); }, "1.50"},
    {"missing right gutter area", "LGA = 1.5, RGA = NULL", [](frmMain& w) { return w.lblGR->caption(); },
     "-- Nil --"},
    {"gutter total", "LGA = 1.5, RGA = NULL", [](frmMain& w) { return w.lblGT->caption(); }, "1.50"},
    {"no gutter areas", "LGA = 0, RGA = NULL", [](frmMain& w) { return w.lblGT->caption(); }, "-- Nil --"},
    {"right bottom width from the left", "DrnWid = 0.6, RGW = NULL",
     [](frmMain& w) { return w.txtWDrn[1].text(); }, "0.6"},
    {"right depth 0 beside a left depth", "DrnDep = 0.5, RGD = NULL",
     [](frmMain& w) { return w.txtDDrn[1].text(); }, "0"},
    {"left depth missing", "DrnDep = NULL, RGD = NULL", [](frmMain& w) { return w.txtDDrn[0].text(); },
     "0.0"},
    {"right depth missing too", "DrnDep = NULL, RGD = NULL", [](frmMain& w) { return w.txtDDrn[1].text(); },
     "0.0"},
    {"percent camber keeps the first run's default", "TKPer = 1, RCam = NULL, LCam = 0.09",
     [](frmMain& w) { return w.txtCamber[1].text(); }, "0.0"},
    {"height camber rewrites the shoulder", "TKPer = 0, RCam = NULL, LCam = 0.09",
     [](frmMain& w) { return w.txtCamber[1].text(); }, "0"},
    {"percent camber into the percentage box", "TKPer = 1, CamPer = 2.5, ShdPer = 4",
     [](frmMain& w) { return w.txtCrgCam[0].text() + "|" + w.txtSldCam[0].text(); }, "2.5|4"},
    {"left camber height beside a right one", "TKPer = 1, LCamH = NULL, RCamH = 0.1",
     [](frmMain& w) { return w.txtCamHt[0].text(); }, "0"},
    {"missing gutter slopes", "DrnTWid = NULL, RGIS = NULL, LGOS = 0, RGOS = NULL",
     [](frmMain& w) { return w.txtGSlp[0].text() + w.txtGSlp[1].text() + w.txtGOSlp[0].text(); }, "111"},
    {"missing slopes of the sides", "CSlp = NULL, FSlp = 0",
     [](frmMain& w) { return w.cboCut->text() + "|" + w.cboFill->text(); }, "1.0|2.0"},
    {"existing carriageway always written", "LExCrW = NULL, RExCrW = 2.25, Rem1 = 'T'",
     [](frmMain& w) {
       // Joining both boxes and the tick lets one comparison cover them. The NULL left width reads
       // "0", the right one keeps 2.25, and the 'T' in Rem1 ticks the box.
       return w.txtExCamWt[0].text() + "|" + w.txtExCamWt[1].text() + "|" +
              std::to_string(w.chkExCamWt->value());
     },
     "0|2.25|1"},
    {"total width of the two halves", "LRW = 3.5, RRW = 3.75", [](frmMain& w) { return w.txtTW->text(); },
     "7.25"},
    {"missing halves", "LRW = NULL, RRW = NULL",
     [](frmMain& w) { return w.txtLW->text() + "|" + w.txtTW->text(); }, "0.0|0"},
    {"meeting points given", "WC = 1, LCOft = 6, RCOft = NULL, LCRL = 99.5, RCRL = 0",
     [](frmMain& w) {
       // Stored values come back as they are, 6 and 99.5, while both the NULL offset and the level
       // of 0 on the right become "0.0".
       return w.txtLOft->text() + "|" + w.txtROft->text() + "|" + w.txtLrl->text() + "|" + w.txtRrl->text() +
              "|" + std::to_string(w.chkWC->value());
     },
     "6|0.0|99.5|0.0|1"},
    {"meeting points not used", "WC = 0, LCOft = 6", [](frmMain& w) { return w.txtLOft->text(); }, ""},
    {"super-elevation right", "SElev = 'R'", [](frmMain& w) { return std::to_string(w.optR->value()); }, "1"},
};

TEST_F(SectionLoadReview, StoredFieldsAndTheirDefaultsOnThePanels) {
  forms::ScriptedUi s;
  frmMain& w = open();
  for (const StoredFieldCase& c : kStoredFields) {
    // The SET part is joined into the statement because column names cannot be bound as
    // parameters; it comes only from the literals of the table above.
    road::DbRoad.execute(std::string("UPDATE LSect SET ") + c.set + " WHERE Chn = '01-000'");
    // Going through 01-020 puts another section on the panels first, so what is read afterwards
    // comes from a new load of 01-000 and not from the case before.
    load(w, "01-020");
    load(w, "01-000");
    EXPECT_EQ(c.shown(w), c.expected) << c.name;
  }
}

// Levels are cut to whole metres before the range is judged. 95.6 and 103.2 give 95 to 103, which
// is 8 apart and stays; 95.6 and 99.9 give 95 to 99, only 4 apart, so the lower end drops to 94.
// Levels of 0 are skipped, and with no level at all the pair stays at 31999 and 0.
TEST_F(SectionLoadReview, LevelRangeAndTheDifferenceColumns) {
  struct Case {
    const char* name;
    double centreGrl, centreFrl, leftGrl;
    // The whole-metre ends expected in road::LowLvl and road::HighLvl, which are shared by the
    // program and not members of the window.
    int low, high;
  } cases[] = {
      {"a range of 7 or more", 95.6, 0, 103.2, 95, 103},
      {"a range under 7 is widened below", 95.6, 0, 99.9, 94, 99},
      {"formation levels count too", 99.5, 101.25, 100.5, 98, 101},
      {"no levels", 0, 0, 0, 31999, 0},
  };
  forms::ScriptedUi s;
  frmMain& w = open();
  for (const Case& c : cases) {
    // Readings of the case before would still count towards the range, so they go first.
    road::DbRoad.execute("DELETE FROM CSect WHERE Chn = '01-000'");
    reading("01-000", "C", 0, c.centreGrl, c.centreFrl);
    // The left reading has the same ground and formation level on purpose: its difference is zero,
    // which the fill column must show as "--" and not as a number.
    reading("01-000", "L", 2.5, c.leftGrl, c.leftGrl);
    load(w, "01-020");
    load(w, "01-000");
    EXPECT_EQ(road::LowLvl, c.low) << c.name;
    EXPECT_EQ(road::HighLvl, c.high) << c.name;
    EXPECT_EQ(w.MSFG->textMatrix(2, 4), "--") << c.name << ": equal levels neither fill nor cut";
  }
  // 101.25 over 99.5: filling only; a ground level of 0 leaves its cell empty.
  EXPECT_EQ(w.MSFG->textMatrix(1, 4), "--");
  // Column 4 holds filling and column 5 cutting. 101.25 over 100.5 fills 0.75 in row 1; 99.25
  // under 100.5 cuts 1.25 in row 3; the column on the other side shows "--" each time.
  road::DbRoad.execute("DELETE FROM CSect WHERE Chn = '01-000'");
  reading("01-000", "C", 0, 100.5, 101.25);
  reading("01-000", "R", 3, 0, 100);
  reading("01-000", "R", 4, 100.5, 99.25);
  load(w, "01-020");
  load(w, "01-000");
  EXPECT_EQ(w.MSFG->textMatrix(1, 4), "0.75");
  EXPECT_EQ(w.MSFG->textMatrix(1, 5), "--");
  EXPECT_EQ(w.MSFG->textMatrix(2, 2), "");
  EXPECT_EQ(w.MSFG->textMatrix(2, 4), "--") << "no ground level: no difference";
  EXPECT_EQ(w.MSFG->textMatrix(3, 5), "1.25");
  EXPECT_EQ(w.MSFG->textMatrix(3, 4), "--");
}

TEST_F(SectionLoadReview, CalculatedReadingsAreMarkedAcrossTheRowButTheSide) {
  forms::ScriptedUi s;
  frmMain& w = open();
  reading("01-000", "C", 0, 100, 0);
  reading("01-000", "L", 2, 99, 0, true);
  reading("01-000", "L", 4, 98, 0);
  load(w, "01-000");
  // One heading row and three readings. Rows 2 and 3 are the left readings at 2 and 4, of which
  // only the first was stored as calculated.
  ASSERT_EQ(w.MSFG->rows(), 4);
  EXPECT_NE(w.MSFG->cellBackColor(2, 0), fitting::kCalcColor);
  for (int c = 1; c < 8; ++c) EXPECT_EQ(w.MSFG->cellBackColor(2, c), fitting::kCalcColor) << c;
  // The plain reading comes right after the marked one, so a colour carried over to the next row
  // would show here.
  for (int c = 1; c < 8; ++c) EXPECT_NE(w.MSFG->cellBackColor(3, c), fitting::kCalcColor) << c;
}

TEST_F(SectionLoadReview, ChainageListKeys) {
  forms::ScriptedUi s;
  frmMain& w = open();
  // These two levels give a range of 95 to 99, widened to 94, and 94 is the datum that "g" has to
  // write below.
  reading("01-000", "C", 0, 95.6, 0);
  reading("01-000", "L", 2, 99.9, 0);
  load(w, "01-000");
  w.txtDtm->setText("");
  for (int key : {'g', 'G'}) {
    w.txtDtm->setText("");
    // The handler takes the key code by reference and may change it, so it gets a copy and the
    // loop variable stays as it is.
    int k = key;
    w.lstChn->onKeyPress(k);
    EXPECT_EQ(w.txtDtm->text(), "94") << char(key);
  }

  // Enter loads the selected entry.
  select(w, "01-020");
  int enter = 13;
  w.lstChn->onKeyPress(enter);
  EXPECT_EQ(w.txtChn->text(), "01-020");

  // Delete, "d" and "D" start the deletion; F2, "r" and "R" the renaming.
  for (int key : {'d', 'D'}) {
    // The answer has to be queued before the key is sent, since the question opens inside the
    // handler. No leaves the chainage in place for the keys that follow.
    s.answer("Are you sure to delete 01-020 Reading...", Answer::No);
    int k = key;
    w.lstChn->onKeyPress(k);
  }
  s.answer("Are you sure to delete 01-020 Reading...", Answer::No);
  // Delete and F2 produce no character, so they arrive through onKeyDown with the key codes 46 and
  // 113, while the letters go through onKeyPress.
  int del = 46;
  w.lstChn->onKeyDown(del, 0);
  for (int key : {'r', 'R'}) {
    // std::nullopt dismisses the input box without a name, so nothing is renamed.
    s.answerInput("Enter new name for 01-020 Chainage", std::nullopt);
    int k = key;
    w.lstChn->onKeyPress(k);
  }
  s.answerInput("Enter new name for 01-020 Chainage", std::nullopt);
  int f2 = 113;
  w.lstChn->onKeyDown(f2, 0);
  // Three refused deletions and three dismissed renamings leave both chainages in the list.
  EXPECT_EQ(w.lstChn->listCount(), 2);
  // "x" and the down arrow (40) have no meaning of their own here, so no answer is queued for
  // them.
  int other = 'x';
  w.lstChn->onKeyPress(other);
  int down = 40;
  w.lstChn->onKeyDown(down, 0);
}

TEST_F(SectionLoadReview, ASelectedEntryResetsTheExtensionCountsEvenWhenNothingLoads) {
  forms::ScriptedUi s;
  frmMain& w = open();
  load(w, "01-000");
  w.cmdEdit_Click();
  ASSERT_TRUE(w.editMode());
  w.ExtendCountL = 3;
  w.ExtendCountR = 2;
  select(w, "01-020");
  // In edit mode the double click loads nothing, yet both counts go back to 0: the reset comes
  // before the point where the load is given up.
  w.DoubleClick();
  EXPECT_EQ(w.ExtendCountL, 0);
  EXPECT_EQ(w.ExtendCountR, 0);
  EXPECT_EQ(w.txtChn->text(), "01-000") << "nothing loads in edit mode";

  w.cmdCancel_Click();
  w.ExtendCountL = 1;
  // With this flag set, leaving the section raises the question about unsaved corrections. Cancel
  // stops the load, and the count must be 0 all the same.
  w.CorrMade = true;
  s.answer("You make corrections*", Answer::Cancel);
  w.DoubleClick();
  EXPECT_EQ(w.ExtendCountL, 0) << "also when the question stops the load";
  EXPECT_EQ(w.txtChn->text(), "01-000");
}

TEST_F(SectionLoadReview, StoredLayersAndAColourPastTheDrawingColours) {
  forms::ScriptedUi s;
  frmMain& w = open();
  // The stored area of 9.99 disagrees with the widths and thickness on purpose: (2 + 2) x 0.3
  // would give 1.2, so the label shows which of the two the load uses.
  road::DbRoad.execute(
      "INSERT INTO NLay (Chn, L8, L8n, L8h, L8wl, L8wr, L8a, L8Cr) "
      "VALUES ('01-000', 1, 'GSB', 0.3, 2, 2, 9.99, 12)");
  load(w, "01-000");
  EXPECT_EQ(w.chkLayer[8].value(), 1);
  EXPECT_EQ(w.txtLay[8].text(), "GSB");
  EXPECT_EQ(w.lblArea[8].caption(), "9.99") << "the stored area, not the one the widths give";
  EXPECT_EQ(w.txtLColor[8].text(), "12");

  // A colour of 257 or more is not stored; the rest of the section is.
  w.cmdEdit_Click();
  w.txtLColor[8].setText("300");
  // Changed together with the refused colour to show that only the colour is left out of the save:
  // after the reload the thickness is 0.25 and the colour still 12.
  w.txtLyrH[8].setText("0.25");
  s.answer("01-000 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  w.cmdSave_Click();
  EXPECT_FALSE(w.editMode());
  load(w, "01-020");
  EXPECT_EQ(w.chkLayer[8].value(), 0) << "a chainage without a layer row ticks no layer";
  load(w, "01-000");
  EXPECT_EQ(w.txtLColor[8].text(), "12");
  EXPECT_EQ(w.txtLyrH[8].text(), "0.25");

  w.cmdEdit_Click();
  // 256 is the highest colour that is stored, one below the first refused value.
  w.txtLColor[8].setText("256");
  s.answer("01-000 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  w.cmdSave_Click();
  load(w, "01-020");
  load(w, "01-000");
  EXPECT_EQ(w.txtLColor[8].text(), "256");
}

}  // namespace

namespace {

// What a save writes into the LSect and NLay rows, read back straight from the database.
class SectionSaveReview : public SectionLoadReview {
 protected:
  // The result tells apart what a plain number would hide: no row at all, a NULL, a text (in
  // single quotes) and a number. That is how RfA can be seen to hold the text '3.25' while LfA
  // holds the number 0.
  static std::string stored(const char* table, const char* column) {
    dao::Recordset q = road::DbRoad.openQuery(
        std::string("SELECT ") + column + " AS v FROM " + table + " WHERE Chn = '01-000'", {});
    if (q.eof()) return "no row";
    dao::Value v = q.get("v");
    if (v.isNull()) return "Null";
    if (v.isText()) return "'" + v.toText() + "'";
    return vb::CStr(v.toDouble());
  }
  // The window must be in edit mode and the section already stored, or the queued question does
  // not come. A save that is refused stays in edit mode, which the assertion catches.
  static void save(frmMain& w, forms::ScriptedUi& s) {
    s.answer("01-000 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
    w.cmdSave_Click();
    ASSERT_FALSE(w.editMode());
  }
};

struct SavedColumnCase {
  const char* name;
  std::function<void(frmMain&)> edit;
  const char* table;
  const char* column;
  const char* expected;
};

// The order matters. A case with an empty edit reads another column after the edit of the case
// before it, and the layer 3 cases build on the name and thickness stored by the first of them.
// Keep such groups together when adding or moving cases.
const SavedColumnCase kSavedColumns[] = {
    {"percentages: camber", [](frmMain& w) { w.chkPer->setValue(1), w.txtCrgCam[0].setText("2.5"); }, "LSect",
     "CamPer", "2.5"},
    {"percentages: shoulder", [](frmMain& w) { w.txtSldCam[0].setText("4"); }, "LSect", "ShdPer", "4"},
    {"percentages: flag", [](frmMain&) {}, "LSect", "TKPer", "1"},
    {"heights: camber",
     [](frmMain& w) {
       // CamPer and ShdPer are used for both kinds of camber: with percentages off they take the
       // heights, here 0.125 and 0.25, and TKPer tells which kind is stored.
       w.chkPer->setValue(0);
       w.txtCamHt[0].setText("0.125");
       w.txtCamber[0].setText("0.25");
     },
     "LSect", "CamPer", "0.125"},
    {"heights: shoulder", [](frmMain&) {}, "LSect", "ShdPer", "0.25"},
    {"heights: flag", [](frmMain&) {}, "LSect", "TKPer", "0"},
    {"total width: left half",
     [](frmMain& w) {
       // Only the total is typed in this mode, and the save splits it: 7 is stored as 3.5 in LRW
       // and in RRW.
       w.optWTot->setValue(true);
       w.txtTW->setText("7");
     },
     "LSect", "LRW", "3.5"},
    {"total width: right half", [](frmMain&) {}, "LSect", "RRW", "3.5"},
    {"meeting points unticked keep the stored ones",
     [](frmMain& w) {
       // The 6 is put into the database only, while the box says 9. With the meeting points
       // unticked the stored offset has to survive the save.
       road::DbRoad.execute("UPDATE LSect SET LCOft = 6 WHERE Chn = '01-000'");
       w.chkWC->setValue(0);
       w.txtLOft->setText("9");
     },
     "LSect", "LCOft", "6"},
    {"meeting points unticked: flag", [](frmMain&) {}, "LSect", "WC", "0"},
    {"meeting points ticked",
     [](frmMain& w) {
       w.chkWC->setValue(1);
       w.txtLOft->setText("7.5");
     },
     "LSect", "LCOft", "7.5"},
    {"existing carriageway mark", [](frmMain& w) { w.chkExCamWt->setValue(1); }, "LSect", "Rem1", "'T'"},
    {"no existing carriageway: one blank", [](frmMain& w) { w.chkExCamWt->setValue(0); }, "LSect", "Rem1",
     "' '"},
    {"right fill kept as text", [](frmMain& w) { w.lblFR->setCaption("3.25"); }, "LSect", "RfA", "'3.25'"},
    {"nil area stored as 0", [](frmMain& w) { w.lblFL->setCaption("-- Nil --"); }, "LSect", "LfA", "0"},
    {"super-elevation", [](frmMain& w) { w.optR->setValue(true); }, "LSect", "SElev", "'R'"},
    {"unticked layer keeps its name",
     [](frmMain& w) {
       w.chkLayer[3].setValue(1);
       w.txtLay[3].setText("DBM");
       w.txtLyrH[3].setText("0.25");
     },
     "NLay", "L3n", "'DBM'"},
    {"unticked layer: flag only",
     [](frmMain& w) {
       // Both boxes are changed after the untick, so the next two cases can show that the save
       // wrote the flag and left the name and thickness at 'DBM' and 0.25.
       w.chkLayer[3].setValue(0);
       w.txtLay[3].setText("changed");
       w.txtLyrH[3].setText("0.5");
     },
     "NLay", "L3", "0"},
    {"unticked layer: thickness kept", [](frmMain&) {}, "NLay", "L3h", "0.25"},
    {"unticked layer: name kept", [](frmMain&) {}, "NLay", "L3n", "'DBM'"},
    {"tenth layer widths never stored",
     [](frmMain& w) {
       // Layer 9 has no widths of its own: its area comes from the formation widths, (3 + 4) x 0.5
       // = 3.5, and the width column stays NULL.
       w.chkLayer[9].setValue(1);
       w.txtLW->setText("3");
       w.txtRW->setText("4");
       w.txtLyrH[9].setText("0.5");
     },
     "NLay", "L9wl", "Null"},
    {"tenth layer area from the formation widths", [](frmMain&) {}, "NLay", "L9a", "3.5"},
};

TEST_F(SectionSaveReview, SavedColumnsFollowTheBoxesShown) {
  forms::ScriptedUi s;
  frmMain& w = open();
  load(w, "01-000");
  for (const SavedColumnCase& c : kSavedColumns) {
    // A save leaves edit mode, so each case has to enter it again before changing anything.
    w.cmdEdit_Click();
    c.edit(w);
    save(w, s);
    EXPECT_EQ(stored(c.table, c.column), c.expected) << c.name;
  }
}

TEST_F(SectionSaveReview, ReadingCellsWithoutANumberAreStoredAsZero) {
  forms::ScriptedUi s;
  frmMain& w = open();
  load(w, "01-000");
  w.cmdEdit_Click();
  w.MSFG->setRows(3);
  const char* row1[] = {"Center", "0", "100.5", "--", "--", "--", "--"};
  // The formation level is an empty text here and "--" in the row above. Both must reach the
  // database as 0, like the dashes in the area column.
  const char* row2[] = {"Left", "2.50", "99.75", "", "--", "--", "--"};
  for (int c = 0; c < 7; ++c) {
    w.MSFG->setTextMatrix(1, c, row1[c]);
    w.MSFG->setTextMatrix(2, c, row2[c]);
  }
  save(w, s);
  // Side is stored as one letter, so descending order returns the left reading before the centre
  // one.
  dao::Recordset q = road::DbRoad.openQuery(
      "SELECT Side, Oft, Grl, Frl, Area FROM CSect WHERE Chn = '01-000' ORDER BY Side DESC", {});
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.get("Side").toText(), "L");
  EXPECT_EQ(q.get("Oft").toDouble(), 2.5);
  EXPECT_EQ(q.get("Grl").toDouble(), 99.75);
  EXPECT_EQ(q.get("Frl").toDouble(), 0);
  EXPECT_EQ(q.get("Area").toDouble(), 0);
  q.moveNext();
  EXPECT_EQ(q.get("Side").toText(), "C");
  EXPECT_EQ(stored("LSect", "Grl"), "100.5") << "the centre reading's levels go into the row";
  EXPECT_EQ(stored("LSect", "Frl"), "0");
}

}  // namespace

namespace {

TEST_F(SectionLoadReview, KeysOfTheDatumChainageAndMeetingPointBoxes) {
  forms::ScriptedUi s;
  frmMain& w = open();
  reading("01-000", "C", 0, 100.4, 0);
  reading("01-000", "L", 3, 97.25, 0);
  load(w, "01-000");
  w.cmdEdit_Click();

  // "g" fills the datum from the section's levels and types nothing; other letters are refused.
  for (int key : {'g', 'G'}) {
    w.txtDtm->setText("");
    int k = key;
    w.txtDtm->onKeyPress(k);
    // A code of 0 tells the caller to drop the key, so the "g" itself does not end up in the box.
    EXPECT_EQ(k, 0) << char(key);
    EXPECT_FALSE(w.txtDtm->text().empty()) << char(key);
  }
  int letter = 'a', digit = '7';
  w.txtDtm->onKeyPress(letter);
  w.txtDtm->onKeyPress(digit);
  EXPECT_EQ(letter, 0);
  EXPECT_EQ(digit, '7');

  // The chainage and meeting-point offset boxes refuse no key.
  for (forms::TextBox* box : {w.txtChn, w.txtLOft, w.txtROft})
    for (int key : {int('a'), int('-'), int('.'), int('X'), 13}) {
      // The box already holds a decimal point, so a second "." would be refused if the box had the
      // numeric filter of the width boxes.
      box->setText("1.5");
      int k = key;
      box->onKeyPress(k);
      EXPECT_EQ(k, key) << key;
    }

  // Backspace in an empty right offset box goes to the left level box.
  w.chkWC->setValue(1);
  w.txtROft->setText("");
  w.txtROft->setFocus();
  // The key is passed on unchanged; only the focus moves, and only the empty box is tried here.
  int back = 8;
  w.txtROft->onKeyPress(back);
  EXPECT_EQ(back, 8);
  EXPECT_EQ(w.focusWidget(), w.txtLrl);
}

TEST_F(SectionLoadReview, ExistingCarriagewayTiesTheRightBoxWhileTicked) {
  forms::ScriptedUi s;
  frmMain& w = open();
  // With Mirror on, the right box might follow for that reason. Turning it off leaves the existing
  // carriageway tick as the only tie.
  w.chkMirror->setValue(0);
  w.chkExCamWt->setValue(1);
  // isEnabledTo(F4) asks about the state inside the frame alone, so the answer does not depend on
  // whether the frame or the window around it is enabled.
  EXPECT_TRUE(w.txtExCamWt[1].isEnabledTo(w.F4));
  w.txtExCamWt[0].setText("3");
  EXPECT_EQ(w.txtExCamWt[1].text(), "3");
  w.txtExCamWt[1].setText("3.5");
  EXPECT_EQ(w.txtExCamWt[0].text(), "3") << "the right box copies nothing";
  w.chkExCamWt->setValue(0);
  EXPECT_FALSE(w.txtExCamWt[0].isEnabledTo(w.F4));
  w.txtExCamWt[0].setText("2");
  EXPECT_EQ(w.txtExCamWt[1].text(), "3.5");
}

TEST_F(SectionLoadReview, ClrKeepsTheUncolouredRowsInTheirOrder) {
  forms::ScriptedUi s;
  frmMain& w = open();
  w.MSFG->setRows(6);
  for (int r = 1; r <= 5; ++r) {
    w.MSFG->setTextMatrix(r, 0, r == 1 ? "Center" : "Left");
    w.MSFG->setTextMatrix(r, 1, std::to_string(r));
    // Rows 2 and 4 are coloured so that plain rows lie between and after the removed ones. The
    // rows that move up must bring their own colours with them and not take over those of the
    // removed rows.
    if (r == 2 || r == 4)
      for (int c = 1; c < 7; ++c) w.MSFG->setCellBackColor(r, c, fitting::kCalcColor);
  }
  w.Clr();
  // Five readings less two calculated ones, plus the heading row.
  ASSERT_EQ(w.MSFG->rows(), 4);
  const char* offsets[] = {"1", "3", "5"};
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(w.MSFG->textMatrix(r, 1), offsets[r - 1]);
    for (int c = 1; c < 7; ++c) EXPECT_NE(w.MSFG->cellBackColor(r, c), fitting::kCalcColor) << r << "," << c;
  }
  EXPECT_TRUE(w.CorrMade);
}

}  // namespace
