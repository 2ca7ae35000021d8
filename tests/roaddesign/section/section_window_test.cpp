// Loading and saving a cross-section through the main window and the scripted Ui, the design
// panels and the layer frame.
#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>

#include "fixture.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/layers.h"
#include "roaddesign/section/project.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;
using forms::Answer;

namespace {

using Snapshot = std::map<std::string, std::string>;

// Makes texts that mean the same number equal, such as "3.50" and "3.5". A text that is not
// numeric, such as "-- Nil --" or an empty one, is returned as it is and compared literally.
std::string norm(const std::string& s) { return vb::IsNumeric(s) ? vb::CStr(vb::Val(s)) : s; }

// What the window shows of a section, with numbers compared as numbers.
Snapshot snap(frmMain& w) {
  // The map holds one entry per control or cell under a readable key, so a difference is reported
  // by its name. The set of keys depends on the section, since ticked layers and grid rows add
  // entries, and the number of entries is therefore worth comparing too.
  Snapshot m;
  m["chn"] = w.txtChn->text();
  // Adds both sides of a control array under the name with 0 for left and 1 for right, for example
  // CamWt0 and CamWt1.
  auto pair = [&](const char* name, forms::ControlArray<forms::TextBox>& a) {
    for (int s = 0; s < 2; ++s) m[name + std::to_string(s)] = norm(a[s].text());
  };
  pair("CamWt", w.txtCamWt);
  pair("CamHt", w.txtCamHt);
  pair("Camber", w.txtCamber);
  pair("ExCamWt", w.txtExCamWt);
  pair("DDrn", w.txtDDrn);
  pair("WDrn", w.txtWDrn);
  pair("GSlp", w.txtGSlp);
  pair("GOSlp", w.txtGOSlp);
  pair("DGNp", w.txtDGNp);
  m["CrgCam0"] = norm(w.txtCrgCam[0].text());
  m["SldCam0"] = norm(w.txtSldCam[0].text());
  for (auto [n, t] : {std::pair{"TW", w.txtTW},
                      {"LW", w.txtLW},
                      {"RW", w.txtRW},
                      {"LOft", w.txtLOft},
                      {"Lrl", w.txtLrl},
                      {"ROft", w.txtROft},
                      {"Rrl", w.txtRrl}})
    m[n] = norm(t->text());
  for (auto [n, c] : {std::pair{"LG", w.chkLG},
                      {"Rg", w.chkRg},
                      {"WC", w.chkWC},
                      {"Per", w.chkPer},
                      {"Mirror", w.chkMirror},
                      {"ExCam", w.chkExCamWt}})
    m[n] = std::to_string(c->value());
  m["SElev"] = w.optN->value() ? "N" : w.optL->value() ? "L" : w.optR->value() ? "R" : "";
  m["WTot"] = std::to_string(w.optWTot->value());
  m["Cut"] = norm(w.cboCut->text());
  m["Fill"] = norm(w.cboFill->text());
  for (auto [n, l] : {std::pair{"FL", w.lblFL},
                      {"FR", w.lblFR},
                      {"CL", w.lblCL},
                      {"CR", w.lblCR},
                      {"GL", w.lblGL},
                      {"GR", w.lblGR}})
    m[n] = norm(l->caption());
  for (int k = 0; k < 10; ++k) {
    std::string L = "L" + std::to_string(k);
    m[L] = std::to_string(w.chkLayer[k].value());
    // An unticked layer adds only its flag. A save does not store the other boxes of such a layer,
    // so they need not come back the same.
    if (w.chkLayer[k].value() != 1) continue;
    m[L + "n"] = w.txtLay[k].text();
    m[L + "h"] = norm(w.txtLyrH[k].text());
    // Layer 9 takes its widths from the formation, and they are not stored with the layer.
    if (k < 9) {
      m[L + "wl"] = norm(w.txtLyrWL[k].text());
      m[L + "wr"] = norm(w.txtLyrWR[k].text());
    }
    m[L + "a"] = norm(w.lblArea[k].caption());
    m[L + "Cr"] = norm(w.txtLColor[k].text());
  }
  m["rows"] = std::to_string(w.MSFG->rows());
  for (int r = 1; r < w.MSFG->rows(); ++r) {
    std::string R = "r" + std::to_string(r) + ".";
    // Only the first letter is kept, because the stored side is a single letter and the grid texts
    // for the centre vary ("Centr", "Center").
    m[R + "side"] = w.MSFG->textMatrix(r, 0).substr(0, 1);
    // Val() turns "--" and an empty cell into 0, which is what a save makes of them. Columns 4 and
    // 5 are left out because the load works them out again from the two levels.
    for (int c : {1, 2, 3, 6}) m[R + std::to_string(c)] = vb::CStr(vb::Val(w.MSFG->textMatrix(r, c)));
    // The mark of a calculated reading is read from column 1; the side in column 0 is not
    // coloured.
    m[R + "calc"] = std::to_string(w.MSFG->cellBackColor(r, 1) == fitting::kCalcColor);
  }
  return m;
}

// Each entry gives side, offset, ground level and formation level; fill, cut and area are set to
// "--". Row 0 of the grid is the heading, so entry r - 1 goes to grid row r. A test that needs an
// area sets column 6 after this call.
void setGrid(frmMain& w, const std::vector<std::array<const char*, 4>>& rows) {
  w.MSFG->setRows(static_cast<int>(rows.size()) + 1);
  for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < 4; ++c) w.MSFG->setTextMatrix(r, c, rows[r - 1][c]);
    for (int c = 4; c < 7; ++c) w.MSFG->setTextMatrix(r, c, "--");
  }
}

class SectionEditing : public sectiontest::ProjectFixture {
 protected:
  // The second chainage gives the tests somewhere to go before they load the first one again.
  // Tests about names pass their own rows.
  frmMain& open(const std::vector<sectiontest::LRow>& rows = {{"01-000"}, {"01-020"}}) {
    dir = makeProject("P", rows);
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(dir.string()));
    return w;
  }
  // Goes through the list and the double click, so the question about unsaved corrections can come
  // up here. A test that leaves CorrMade set must queue an answer or clear the flag first.
  static void load(frmMain& w, const std::string& chn) {
    for (int i = 0; i < w.lstChn->listCount(); ++i)
      if (w.lstChn->list(i) == chn) w.lstChn->setListIndex(i);
    ASSERT_EQ(w.lstChn->list(w.lstChn->listIndex()), chn);
    w.DoubleClick();
  }
  // Loads and opens edit mode on a chainage.
  static void edit(frmMain& w, const std::string& chn) {
    load(w, chn);
    w.cmdEdit_Click();
    ASSERT_TRUE(w.editMode());
  }
  // Counts through a connection of its own, not the window's, so it sees what has been committed
  // to the project file.
  int readingCount(const std::string& chn) {
    dao::Database db = openDb(dir);
    dao::Recordset q = db.openQuery("SELECT COUNT(*) AS n FROM CSect WHERE Chn = ?", {chn});
    int n = static_cast<int>(q.get("n").toInt());
    db.close();
    return n;
  }
  fs::path dir;
};

struct RoundTrip {
  const char* name;
  // Runs in edit mode after commonEdits(), so it can change what that has set.
  std::function<void(frmMain&)> edit;
};

void commonEdits(frmMain& w) {
  setGrid(w, {{"Centr", "0", "100.50", "101.00"},
              {"Left", "3.50", "99.80", "--"},
              {"Left", "6.00", "99.20", ""},
              {"Right", "4.00", "100.20", "101.00"}});
  // Colouring column 1 is enough to mark the left reading at 6.00 as calculated, and snap() reads
  // the mark from the same column.
  w.MSFG->setCellBackColor(3, 1, fitting::kCalcColor);
  w.MSFG->setTextMatrix(4, 6, "1.25");
  w.lblFL->setCaption("12.5");
  w.lblFR->setCaption("3.25");
  w.lblCL->setCaption("0.75");
  w.lblCR->setCaption("-- Nil --");
  w.lblGL->setCaption("1.50");
  w.lblGR->setCaption("-- Nil --");
  w.cboCut->setText("1.5");
  w.cboFill->setText("2.5");
  w.chkLayer[0].setValue(1);
  // Opening the frame fills in layer values from the carriageway widths, so this comes before the
  // widths and thicknesses typed below.
  w.cmdLayer_Click();
  w.txtLyrH[0].setText("0.04");
  w.chkLayer[2].setValue(1);
  w.txtLyrWL[2].setText("3");
  w.txtLyrWR[2].setText("4");
  w.txtLColor[2].setText("12");
  w.chkLayer[9].setValue(1);
  w.txtLyrH[9].setText("0.2");
}

// The names become part of the gtest names, which allow only letters, digits and underscores. The
// first entry is also used by GrabsALoadedSection.
const RoundTrip kRoundTrips[] = {
    {"PercentCamberGuttersBothSidesSuperElevationLeft",
     [](frmMain& w) {
       w.chkPer->setValue(1);
       w.txtCrgCam[0].setText("2.5");
       w.txtSldCam[0].setText("4");
       w.txtDDrn[0].setText("0.6");
       w.txtDDrn[1].setText("0.7");
       w.txtWDrn[0].setText("0.4");
       w.txtWDrn[1].setText("0.45");
       w.txtDGNp[1].setText("1.2");
       w.optL->setValue(true);
       w.txtTW->setText("7");
       w.txtLW->setText("3.5");
       w.txtRW->setText("3.5");
     }},
    {"HeightCamberLeftGutterOnlySuperElevationRight",
     [](frmMain& w) {
       w.chkPer->setValue(0);
       w.txtCamHt[0].setText("0.1");
       w.txtCamHt[1].setText("0.1");
       w.txtCamber[0].setText("0.15");
       w.txtCamber[1].setText("0.15");
       w.chkRg->setValue(0);
       w.optR->setValue(true);
     }},
    {"RightGutterOnlyWithTotalWidth",
     [](frmMain& w) {
       w.chkLG->setValue(0);
       w.txtGSlp[1].setText("0.75");
       w.txtGOSlp[1].setText("1.25");
       w.optWTot->setValue(true);
       w.txtTW->setText("9");
       // Setting the text does not leave the box, so the handler that splits the total is called
       // directly: 9 becomes 4.5 on each side.
       w.txtTW_LostFocus();
     }},
    {"ExistingCarriagewayAndMeetingPoints",
     [](frmMain& w) {
       w.chkExCamWt->setValue(1);
       w.txtExCamWt[0].setText("3.2");
       w.chkWC->setValue(1);
       w.txtLOft->setText("6");
       w.txtLrl->setText("99.5");
       w.txtROft->setText("7");
       w.txtRrl->setText("99.25");
     }},
    {"AsymmetricWidthsWithoutMirror",
     [](frmMain& w) {
       // Mirror has to go off first; while it is on, the left width would be copied over the right
       // one.
       w.chkMirror->setValue(0);
       w.txtCamWt[0].setText("3.5");
       w.txtCamWt[1].setText("3.75");
       w.chkPer->setValue(0);
       w.txtCamHt[0].setText("0.08");
       w.txtCamHt[1].setText("0.1");
       w.txtLW->setText("5");
       w.txtRW->setText("6");
       w.txtTW->setText("11");
     }},
};

class SectionRoundTrip : public SectionEditing, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SectionRoundTrip, LoadEditSaveLoadGivesTheSameSection) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  commonEdits(w);
  GetParam().edit(w);
  s.answer("01-000 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  w.cmdSave_Click();
  ASSERT_FALSE(w.editMode());
  // Taken after the save, so it shows the section as the window left it once stored, including
  // anything the save itself changed.
  Snapshot before = snap(w);

  // Mirror back on: a section stored asymmetric must still come back as stored.
  w.chkMirror->setValue(1);
  load(w, "01-020");
  load(w, "01-000");
  Snapshot after = snap(w);
  // The index operator adds a key that the second snapshot lacks, with an empty value, so a lost
  // entry is reported as a difference here. The size check below then catches the opposite case,
  // entries that only the second snapshot has.
  for (const auto& [k, v] : before) EXPECT_EQ(after[k], v) << k;
  EXPECT_EQ(after.size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(Sections, SectionRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionEditing, LoadShowsReadingsAreasLevelsAndDerivedCells) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  // The three rows cover the three outcomes: 101.25 - 95.60 = 5.65 of filling, equal levels, and
  // no formation level at all.
  setGrid(
      w,
      {{"Centr", "0", "95.60", "101.25"}, {"Left", "2.50", "99.90", "99.90"}, {"Right", "3", "100.50", ""}});
  w.lblFL->setCaption("0.004");
  w.lblFR->setCaption("-- Nil --");
  // The star matches the rest of the question, so these tests do not depend on its full wording.
  s.answer("01-000*", Answer::Yes);
  ASSERT_TRUE(w.SavMe());
  // The section is already on screen. This load puts the derived cells, totals and level range
  // together again from the stored rows.
  load(w, "01-000");
  EXPECT_EQ(w.MSFG->textMatrix(1, 0), "Centr");
  EXPECT_EQ(w.MSFG->textMatrix(1, 1), "0");
  EXPECT_EQ(w.MSFG->textMatrix(1, 4), "5.65");
  EXPECT_EQ(w.MSFG->textMatrix(1, 5), "--");
  EXPECT_EQ(w.MSFG->textMatrix(2, 1), "2.50");
  EXPECT_EQ(w.MSFG->textMatrix(2, 4), "--") << "equal levels fill nothing";
  EXPECT_EQ(w.MSFG->textMatrix(3, 3), "") << "no F.R.L.";
  EXPECT_EQ(w.MSFG->textMatrix(3, 4), "--");
  EXPECT_EQ(w.lblFL->caption(), "0.004");
  EXPECT_EQ(w.lblFT->caption(), "-- Nil --") << "under 0.01 counts as nothing";
  EXPECT_EQ(road::LowLvl, 94) << "95 to 101 is under 7 apart: one lower";
  EXPECT_EQ(road::HighLvl, 101);
  EXPECT_FALSE(w.txtDtm->text().empty());
  EXPECT_FALSE(w.CorrMade);
}

TEST_F(SectionEditing, UnsavedCorrectionsAskBeforeAnotherChainageLoads) {
  forms::ScriptedUi s;
  frmMain& w = open();
  load(w, "01-000");
  w.txtCamWt[0].setText("2.25");
  // The flag is set by hand because it is what the load looks at.
  w.CorrMade = true;
  const char* q = "You make corrections & not to check or Save!! Are You sure to See another Chainage???";
  s.answer(q, Answer::No);
  load(w, "01-020");
  EXPECT_EQ(w.txtChn->text(), "01-000");
  EXPECT_EQ(w.txtCamWt[0].text(), "2.25");
  EXPECT_TRUE(w.CorrMade);
  s.answer(q, Answer::Yes);
  // No second selection is needed: the refused load left 01-020 selected in the list, while the
  // panels still showed 01-000.
  w.DoubleClick();
  EXPECT_EQ(w.txtChn->text(), "01-020");
  EXPECT_FALSE(w.CorrMade);
}

TEST_F(SectionEditing, OverwriteQuestionYesNoCancel) {
  forms::ScriptedUi s;
  // 01-200X is taken from the start. Answering No saves under the name with an X added, and
  // because that one exists another X follows, giving 01-200XX.
  frmMain& w = open({{"01-200"}, {"01-200X"}});
  edit(w, "01-200");
  setGrid(w, {{"Centr", "0", "100", ""}, {"Left", "2", "99", ""}});
  const char* q = "01-200 Chainage is allready exists! Do you want to overwrite?";

  w.CorrMade = true;
  s.answer(q, Answer::Cancel);
  EXPECT_FALSE(w.SavMe());
  EXPECT_TRUE(w.editMode());
  EXPECT_TRUE(w.CorrMade) << "nothing was stored, the corrections are still unsaved";
  // The one reading is the one the fixture stored. The two in the grid were not written.
  EXPECT_EQ(readingCount("01-200"), 1);

  s.answer(q, Answer::No);
  EXPECT_TRUE(w.SavMe());
  EXPECT_EQ(w.txtChn->text(), "01-200XX");
  EXPECT_EQ(w.lstChn->list(w.lstChn->listIndex()), "01-200XX");
  EXPECT_EQ(readingCount("01-200XX"), 2);
  EXPECT_EQ(readingCount("01-200"), 1) << "the original is untouched";
  EXPECT_FALSE(w.CorrMade);
  EXPECT_FALSE(w.editMode());

  // The save left edit mode, so it is entered again to store the copy a second time, now without a
  // queued answer.
  w.cmdEdit_Click();
  w.AskUser = false;  // a batch run overwrites without a question
  EXPECT_TRUE(w.SavMe());
  EXPECT_EQ(w.txtChn->text(), "01-200XX");
  // The two chainages of the project and one copy: saving over 01-200XX must not list it twice.
  EXPECT_EQ(w.lstChn->listCount(), 3);
}

TEST_F(SectionEditing, RefusedSavesStoreNothingAndKeepEditing) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  w.CorrMade = true;
  // Each case breaks one rule: a blank name, a wrong form, metres of 1000 or more, a value past
  // the range, and two readings of one side at the same offset. The last shows that offsets are
  // compared as numbers, since "2" and "2.00" collide.
  struct Case {
    const char* chn;
    std::vector<std::array<const char*, 4>> grid;
    const char* message;
  } cases[] = {
      {"   ", {{"Centr", "0", "100", ""}}, "1st give Chainage..."},
      {"1-2-3",
       {{"Centr", "0", "100", ""}},
       "Chainage: \"1-2-3\" is not a chainage (like 02-540). Nothing is stored."},
      {"01-1250",
       {{"Centr", "0", "100", ""}},
       "Chainage: \"01-1250\" is not a chainage (like 02-540). Nothing is stored."},
      {"99999-000",
       {{"Centr", "0", "100", ""}},
       "Chainage: \"99999-000\" is not a chainage (from 00-000 to 9999-999.999). Nothing is stored."},
      {"01-000",
       {{"Centr", "0", "100", ""}, {"Left", "2", "99", ""}, {"Left", "2.00", "98", ""}},
       "Rows 2 and 3 *"},
  };
  for (const Case& c : cases) {
    w.txtChn->setText(c.chn);
    setGrid(w, c.grid);
    // The message is queued before the click because it appears during the save.
    s.expect(c.message);
    w.cmdSave_Click();
    EXPECT_TRUE(w.editMode()) << c.chn;
    EXPECT_TRUE(w.CorrMade) << c.chn;
  }
  EXPECT_EQ(readingCount("01-000"), 1);
  // Blanks around a chainage are not stored.
  w.txtChn->setText(" 01-040 ");
  // The last refused grid is replaced by a valid one. No overwrite question is queued, since
  // 01-040 is not stored yet.
  setGrid(w, {{"Centr", "0", "100", ""}});
  w.cmdSave_Click();
  EXPECT_EQ(w.txtChn->text(), "01-040");
  EXPECT_EQ(readingCount("01-040"), 1);
}

// A section stored under a chainage of old whose metres reach 1000 still opens and saves under
// that name, as a batch saves it; only a chainage typed is held to the rule.
TEST_F(SectionEditing, ASectionOfOldSavesUnderItsStoredName) {
  forms::ScriptedUi s;
  frmMain& w = open({{"01-000"}, {"01-1250"}});
  edit(w, "01-1250");
  setGrid(w, {{"Centr", "0", "101", ""}, {"Left", "2", "100.5", ""}});
  s.answer("01-1250 Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
  w.cmdSave_Click();
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(readingCount("01-1250"), 2);

  // The same name is now typed over another section's. It is refused although a section with that
  // name exists, so the exception holds only for the name the section was loaded under.
  edit(w, "01-000");
  w.txtChn->setText("01-1250");
  s.expect("Chainage: \"01-1250\" is not a chainage (like 02-540). Nothing is stored.");
  w.cmdSave_Click();
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(readingCount("01-1250"), 2);
}

TEST_F(SectionEditing, SaveFailingHalfWayLeavesTheStoredSectionUnchanged) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  setGrid(w, {{"Centr", "0", "100", ""}, {"Left", "2", "99", ""}});
  w.txtCamWt[0].setText("2.5");
  s.answer("01-000*", Answer::Yes);
  ASSERT_TRUE(w.SavMe());
  // The trigger lets rows in until one has the offset 9, which fails the save in the middle of its
  // writing.
  road::DbRoad.execute(
      "CREATE TRIGGER refuse AFTER INSERT ON CSect WHEN NEW.Oft = 9 BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END");

  w.cmdEdit_Click();
  // The row at offset 9 is last, so two new readings have already gone in when the failure comes.
  // Only a rollback of the whole save can bring the old section back.
  setGrid(w, {{"Centr", "0", "50", ""}, {"Left", "1", "51", ""}, {"Left", "9", "52", ""}});
  w.txtCamWt[0].setText("4");
  w.chkLayer[1].setValue(1);
  w.CorrMade = true;
  // Two messages in order: the overwrite question comes first, then the text raised by the
  // trigger.
  s.answer("01-000*", Answer::Yes);
  s.expect("refused*");
  w.cmdSave_Click();
  EXPECT_TRUE(w.editMode());
  EXPECT_TRUE(w.CorrMade);
  EXPECT_TRUE(w.MSFG->isVisibleTo(&w));

  road::DbRoad.execute("DROP TRIGGER refuse");
  w.cmdCancel_Click();
  // Cancelling leaves the flag to be cleared here; otherwise the next load could stop at the
  // question about corrections.
  w.CorrMade = false;
  load(w, "01-020");
  load(w, "01-000");
  EXPECT_EQ(w.MSFG->rows(), 3);
  // 99 from the first save, not 51 from the failed one, shown with two decimals.
  EXPECT_EQ(w.MSFG->textMatrix(2, 2), "99.00");
  EXPECT_EQ(w.txtCamWt[0].text(), "2.5");
  EXPECT_EQ(w.chkLayer[1].value(), 0) << "no layer row was stored";
}

// The field book sends a formation level into the section while it is on screen: the Save says so
// and asks. Yes stores what the window shows; No loads the stored section, the sent level with it.
TEST_F(SectionEditing, ASaveOverAChangeMadeSinceTheLoadAsksFirst) {
  const char* overwrite = "01-000 Chainage is allready exists! Do you want to overwrite?";
  const char* changed =
      "01-000 has been changed since it was loaded, by another program or window. Save this section over "
      "it?\n\nNo loads the stored section.";
  // Both answers go through the same steps on a new project, so their results can be set side by
  // side in the conditional expectations.
  for (Answer answer : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(forms::toString(answer));
    forms::ScriptedUi s;
    frmMain& w = open();
    edit(w, "01-000");
    setGrid(w, {{"Centr", "0", "100", "100.5"}, {"Left", "2", "99", "100.4"}});
    s.answer(overwrite, Answer::Yes);
    ASSERT_TRUE(w.SavMe());
    w.cmdEdit_Click();
    // The window changes the ground level and the other connection the formation level of the same
    // reading. The stored pair then shows whose version won: 98.5 and 100.4 for Yes, 99 and 101.25
    // for No.
    w.MSFG->setTextMatrix(2, 2, "98.5");
    w.CorrMade = true;
    {
      dao::Database other = openDb(dir);
      other.execute("UPDATE CSect SET Frl = 101.25, Rmk = 'GF' WHERE Chn = '01-000' AND Side = 'L'");
      other.close();
    }
    // The order of the two answers is the order of the questions: first whether to overwrite, then
    // the one about the change.
    s.answer(overwrite, Answer::Yes);
    s.answer(changed, answer);
    // Only Yes counts as saved. No also leaves edit mode and clears the corrections, because the
    // stored section is loaded in place of the one on screen.
    EXPECT_EQ(w.SavMe(), answer == Answer::Yes);
    EXPECT_FALSE(w.editMode());
    EXPECT_FALSE(w.CorrMade);
    dao::Database db = openDb(dir);
    dao::Recordset q = db.openQuery("SELECT Grl, Frl FROM CSect WHERE Chn = '01-000' AND Side = 'L'");
    // The expected values are single precision, like the value read: 100.4 has no exact binary
    // form, so a double would not compare equal.
    EXPECT_EQ(q.get("Grl").toFloat(), answer == Answer::Yes ? 98.5f : 99.0f);
    EXPECT_EQ(q.get("Frl").toFloat(), answer == Answer::Yes ? 100.4f : 101.25f);
    q.close();
    db.close();
    EXPECT_EQ(vb::Val(w.MSFG->textMatrix(2, 3)), answer == Answer::Yes ? 100.4 : 101.25)
        << "what the window shows";
    // Saved or loaded again, the next save compares with the section as stored now: no question.
    w.cmdEdit_Click();
    s.answer(overwrite, Answer::Yes);
    EXPECT_TRUE(w.SavMe());
    // The next pass creates a project with the same name, so the windows, the open project and its
    // folder all have to go first.
    forms::unloadAll();
    road::closeProject();
    fs::remove_all(dir);
  }
}

// Another program holds the project for longer than a Save waits: the Save says so, stores nothing
// and stays in edit mode, so it can be saved again; a batch names the section at its end instead.
TEST_F(SectionEditing, ASaveTheOtherProgramHoldsOffTooLongSaysSoAndStoresNothing) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  setGrid(w, {{"Centr", "0", "100", ""}, {"Left", "2", "99", ""}});
  // Shortens the time the save waits for the other program, so the test does not have to sit
  // through the normal wait.
  w.SaveWait = std::chrono::milliseconds(100);
  dao::Database other = openDb(dir);
  // The open transaction holds the write lock after its first update. It touches 01-020, not the
  // section being saved, so it is the lock and not a changed section that stops the save.
  other.beginTrans();
  other.execute("UPDATE LSect SET LCOft = 1 WHERE Chn = '01-020'");
  s.answer("01-000 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  s.expect(
      "01-000 is not saved. Road.mdb is in use by another program; nothing was changed. Try again when "
      "that program is done.");
  EXPECT_FALSE(w.SavMe());
  EXPECT_TRUE(w.editMode());
  // The lock is released before the readings are counted.
  other.commitTrans();
  other.close();
  EXPECT_EQ(readingCount("01-000"), 1) << "nothing of the section was written";
}

TEST_F(SectionEditing, OneHundredFiftyReadingsLoadAndSave) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  std::vector<std::string> texts;
  std::vector<std::array<const char*, 4>> rows{{"Centr", "0", "100", ""}};
  // The grid rows below hold pointers into these strings. They are taken only in the second loop,
  // when the vector has stopped growing, so no reallocation can leave them dangling.
  texts.reserve(300);
  for (int i = 1; i < 150; ++i) {
    texts.push_back(std::to_string(i));
    texts.push_back(std::to_string(90 + i % 20));
  }
  // 75 left and 74 right readings, which with the centre one make 150. The offsets run from 1 to
  // 149, so no two readings of a side share one.
  for (int i = 0; i < 149; ++i)
    rows.push_back({i < 75 ? "Left" : "Right", texts[2 * i].c_str(), texts[2 * i + 1].c_str(), ""});
  setGrid(w, rows);
  s.answer("01-000*", Answer::Yes);
  ASSERT_TRUE(w.SavMe());
  EXPECT_EQ(readingCount("01-000"), 150);
  load(w, "01-020");
  load(w, "01-000");
  EXPECT_EQ(w.MSFG->rows(), 151);
  // Row 150 is the last, after the heading and the 149 readings before it.
  EXPECT_EQ(w.MSFG->textMatrix(150, 0), "Right");
  w.cmdEdit_Click();
  s.answer("01-000*", Answer::Yes);
  EXPECT_TRUE(w.SavMe());
  // A second save must replace the readings; adding them to the old ones would give 300.
  EXPECT_EQ(readingCount("01-000"), 150);
}

TEST_F(SectionEditing, FailedLoadShowsDefaultsAndBlocksEditUntilAChainageLoads) {
  forms::ScriptedUi s;
  frmMain& w = open();
  // 01-000 is given a width and a layer that differ from the defaults, so anything left over from
  // it after the failed load would show.
  edit(w, "01-000");
  setGrid(w, {{"Centr", "0", "100", ""}, {"Left", "2", "99", ""}});
  w.txtCamWt[0].setText("2.5");
  w.chkLayer[3].setValue(1);
  s.answer("01-000*", Answer::Yes);
  ASSERT_TRUE(w.SavMe());
  // A stored level that is not a number makes the reading of 01-020 fail.
  road::DbRoad.execute("INSERT INTO CSect (Chn, Side, Oft, Grl) VALUES ('01-020', 'L', 2, 'abc')");
  s.expect("*");
  load(w, "01-020");
  EXPECT_TRUE(w.LoadFailed);
  // With Edit disabled, the defaults on screen cannot be edited and saved as if they were the
  // section that failed to load.
  EXPECT_FALSE(w.cmdEdit->isEnabled());
  EXPECT_EQ(w.txtChn->text(), "");
  EXPECT_EQ(w.txtCamWt[0].text(), "1.875");
  EXPECT_EQ(w.chkLayer[3].value(), 0);
  EXPECT_EQ(w.MSFG->rows(), 2);
  load(w, "01-000");
  EXPECT_FALSE(w.LoadFailed);
  EXPECT_TRUE(w.cmdEdit->isEnabled());
  EXPECT_EQ(w.txtCamWt[0].text(), "2.5");
}

TEST_F(SectionEditing, ChainageNotFoundLosesItsListEntryOnly) {
  forms::ScriptedUi s;
  frmMain& w = open();
  load(w, "01-000");
  // Removed after the list was filled, so the entry is still there to click while its row is gone.
  road::DbRoad.execute("DELETE FROM LSect WHERE Chn = ?", {"01-020"});
  s.expect("Not Found");
  load(w, "01-020");
  EXPECT_EQ(w.lstChn->listCount(), 1);
  EXPECT_EQ(w.txtChn->text(), "01-000");
}

TEST_F(SectionEditing, LayerValuesOfZeroAreStoredAndTheBottomLayerFollowsTheFormation) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  w.chkLayer[4].setValue(1);
  w.txtLyrH[4].setText("0.3");
  w.txtLyrWL[4].setText("2");
  w.chkLayer[9].setValue(1);
  w.txtLyrH[9].setText("0.5");
  s.answer("01-000*", Answer::Yes);
  w.cmdSave_Click();
  w.cmdEdit_Click();
  w.txtLyrH[4].setText("0");
  // Only the left width is typed; the right one follows it, which the reload checks through the
  // right box.
  w.txtLyrWL[4].setText("0");
  w.txtLW->setText("4");
  w.txtRW->setText("3");
  // The label follows the formation widths as they are typed, before any save.
  EXPECT_EQ(w.lblArea[9].caption(), "3.5") << "(4 + 3) x 0.5";
  s.answer("01-000*", Answer::Yes);
  w.cmdSave_Click();
  load(w, "01-020");
  load(w, "01-000");
  EXPECT_EQ(w.txtLyrH[4].text(), "0");
  EXPECT_EQ(w.txtLyrWR[4].text(), "0");
  EXPECT_EQ(w.lblArea[4].caption(), "0");
  EXPECT_EQ(w.lblArea[9].caption(), "3.5");

  w.cmdEdit_Click();
  w.txtLColor[4].setText("300");
  s.answer("01-000*", Answer::Yes);
  w.cmdSave_Click();
  EXPECT_FALSE(w.editMode()) << "a colour past the drawing colours does not stop the save";
  load(w, "01-020");
  load(w, "01-000");
  EXPECT_EQ(w.txtLColor[4].text(), "256") << "and is not stored";
}

TEST_F(SectionEditing, ClrRemovesCalculatedRowsAndMarksTheCorrection) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  setGrid(w, {{"Centr", "0", "100", ""}, {"Left", "1", "99", ""}, {"Left", "2", "98", ""}});
  // With no coloured row there is nothing to remove, and the section must not count as corrected.
  w.Clr();
  EXPECT_FALSE(w.CorrMade);
  // One coloured cell in column 1 is enough for the whole row to go. The reading at offset 2 then
  // moves up to row 2.
  w.MSFG->setCellBackColor(2, 1, fitting::kCalcColor);
  w.Clr();
  EXPECT_TRUE(w.CorrMade);
  EXPECT_EQ(w.MSFG->rows(), 3);
  EXPECT_EQ(w.MSFG->textMatrix(2, 1), "2");
}

// --- panels ------------------------------------------------------------------------------------

TEST_F(SectionEditing, PanelHandlers) {
  forms::ScriptedUi s;
  frmMain& w = open();
  // Mirror ties the carriageway widths while typing.
  w.txtCamWt[0].setText("2.5");
  EXPECT_EQ(w.txtCamWt[1].text(), "2.5");
  // isHidden() reports whether the control itself was hidden, so it works although the window is
  // not shown in this test.
  EXPECT_TRUE(w.txtCamWt[1].isHidden());
  w.chkMirror->setValue(0);
  EXPECT_FALSE(w.txtCamWt[1].isHidden());
  EXPECT_FALSE(w.txtMidA[1].isHidden());
  w.txtCamWt[0].setText("3");
  EXPECT_EQ(w.txtCamWt[1].text(), "2.5");
  // The shoulder box on the right is set apart while Mirror is off, to show that ticking it
  // overwrites the right side with the left at once, not only at the next typing.
  w.txtSldCam[1].setText("7");
  w.chkMirror->setValue(1);
  EXPECT_EQ(w.txtSldCam[1].text(), "5") << "ticking copies all left boxes";
  EXPECT_EQ(w.txtCamWt[1].text(), "3");

  // Sign key and numeric filter.
  struct Key {
    forms::TextBox* box;
    const char* before;
    int key;
    const char* after;
    // The key code after the handler: 0 means the key was swallowed. For "-" in a camber height
    // the handler changes the sign of the text itself and then swallows the key; a width box
    // refuses the sign, as it does a second decimal point.
    int passed;
  } keys[] = {{&w.txtCamHt[0], "0.09", '-', "-0.09", 0},
              {&w.txtCamHt[0], "-0.09", '-', "0.09", 0},
              {&w.txtCamWt[0], "3", '-', "3", 0},
              {&w.txtCamWt[0], "3.5", '.', "3.5", 0},
              {&w.txtCamWt[0], "3", '.', "3", '.'},
              {w.txtTW, "7", 'a', "7", 0},
              {w.txtTW, "7", '5', "7", '5'}};
  for (const Key& k : keys) {
    k.box->setText(k.before);
    int code = k.key;
    k.box->onKeyPress(code);
    EXPECT_EQ(k.box->text(), k.after) << k.before << " " << char(k.key);
    EXPECT_EQ(code, k.passed) << k.before << " " << char(k.key);
  }

  // Formation widths.
  w.txtTW->setText("7.5");
  // Leaving the total box halves it into the two sides, 7.5 / 2 = 3.75.
  w.txtTW_LostFocus();
  EXPECT_EQ(w.txtLW->text(), "3.75");
  w.txtLW->setText("3.5");
  w.txtRW->setText("4");
  // Switching to the total sums the side boxes, 3.5 + 4 = 7.5, and swaps which boxes can be typed
  // in.
  w.optWTot->setValue(true);
  EXPECT_EQ(w.txtTW->text(), "7.5");
  EXPECT_TRUE(w.txtTW->isEnabledTo(w.fRW));
  EXPECT_FALSE(w.txtLW->isEnabledTo(w.fRW));

  // Gutter slopes from a top width.
  s.answerInput("Enter TOP WIDTH of Gutter to Calculate Slopes", "1.5");
  w.cmdTW_Click();
  for (auto* a : {&w.txtGSlp, &w.txtGOSlp})
    for (int i = 0; i < 2; ++i) EXPECT_EQ((*a)[i].text(), "0.5");
  // A bottom width of 2 is more than the top width of 1.5, so the calculation is refused. The 0.7
  // typed below shows that the slopes are left as they were.
  w.txtWDrn[1].setText("2");
  s.answerInput("Enter TOP WIDTH of Gutter to Calculate Slopes", "1.5");
  s.expect("TOP width is must be grator then Bottom Width");
  w.txtGSlp[0].setText("0.7");
  w.cmdTW_Click();
  EXPECT_EQ(w.txtGSlp[0].text(), "0.7");
  s.answerInput("Enter TOP WIDTH of Gutter to Calculate Slopes", std::nullopt);
  w.cmdTW_Click();
  s.answerInput("Enter TOP WIDTH of Gutter to Calculate Slopes", "3m");
  s.expect("Side Slope: \"3m\" is not a number; *");
  w.cmdTW_Click();
  EXPECT_EQ(w.txtGSlp[0].text(), "0.7") << "a top width that is no number is not its leading number";

  // Meeting level look-up from the grid.
  setGrid(w, {{"Centr", "0", "100.5", ""}, {"Left", "3.000", "99.8", ""}, {"Right", "3", "101.1", ""}});
  // The offset is matched as a number on the box's own side, so "3" finds the left reading at
  // "3.000" with 99.8 and not the right one at 3 with 101.1.
  w.txtLOft->setText("3");
  w.txtLrl->setText("x");
  int enter = 13;
  w.txtLOft->onKeyPress(enter);
  EXPECT_EQ(w.txtLrl->text(), "99.8");
  // Offset 0 is found in the centre reading, which serves the right side here.
  w.txtROft->setText("0");
  w.txtROft->onKeyPress(enter);
  EXPECT_EQ(w.txtRrl->text(), "100.5");
  // No reading lies at 8, so Enter leaves the level box with its 100.5.
  w.txtROft->setText("8");
  w.txtROft->onKeyPress(enter);
  EXPECT_EQ(w.txtRrl->text(), "100.5");

  // Check boxes show and enable what depends on them.
  w.chkWC->setValue(1);
  EXPECT_FALSE(w.fWC->isHidden());
  EXPECT_TRUE(w.FSlp->isHidden());
  w.chkPer->setValue(0);
  EXPECT_TRUE(w.txtCamHt[0].isEnabledTo(w.F4));
  EXPECT_FALSE(w.txtCrgCam[1].isEnabledTo(w.F4));
}

TEST_F(SectionEditing, LayerFrame) {
  forms::ScriptedUi s;
  frmMain& w = open();
  w.chkMirror->setValue(0);
  w.txtCamWt[0].setText("1.875");
  w.txtCamWt[1].setText("2.5");
  w.cmdLayer_Click();
  EXPECT_FALSE(w.fraLayer->isHidden());
  EXPECT_EQ(w.txtLyrWL[1].text(), "1.875");
  EXPECT_EQ(w.txtLyrWR[1].text(), "2.5");
  w.txtCamWt[1].setText("1.875");
  // Opened a second time because the frame takes the carriageway widths when it opens. Both sides
  // are 1.875 now.
  w.cmdLayer_Click();
  EXPECT_EQ(w.lblArea[0].caption(), "0.075");
  EXPECT_EQ(w.lblArea[1].caption(), "0.281");
  w.txtLyrWL[2].setText("3");
  // The right layer width follows the left one although Mirror is off. The area is the sum of both
  // widths times the thickness: 6 wide gives 0.45, so the thickness is 0.075, and 7 wide gives
  // 0.525.
  EXPECT_EQ(w.txtLyrWR[2].text(), "3");
  EXPECT_EQ(w.lblArea[2].caption(), "0.45");
  w.txtLyrWR[2].setText("4");
  EXPECT_EQ(w.lblArea[2].caption(), "0.525");
  w.chkLayer[9].setValue(1);
  EXPECT_FALSE(w.txtLyrH[9].isHidden());
  w.chkLayer[2].setValue(1);
  // Unticking hides the boxes of the layer but keeps their text, so ticking it again can bring the
  // values back.
  w.chkLayer[2].setValue(0);
  EXPECT_TRUE(w.txtLyrWL[2].isHidden());
  EXPECT_EQ(w.txtLyrWL[2].text(), "3");
  w.cmdLyrCancel_Click();
  // Cancel only closes the frame; the width typed before it stays.
  EXPECT_TRUE(w.fraLayer->isHidden());
  EXPECT_EQ(w.txtLyrWR[2].text(), "4");
}

// The frames that open over the window give the focus back when they close: to the control the
// user was in before (the Layers button, the grid), never to the chainage box with its text
// selected, where the next key ("c" to check) would replace the chainage.
TEST_F(SectionEditing, AClosedFrameGivesTheFocusBackAndTheNextKeyKeepsTheChainage) {
  forms::ScriptedUi s;
  frmMain& w = open();
  // Focus and typed keys need a window that is shown and active, and events have to run before
  // that is true.
  w.show();
  w.activateWindow();
  edit(w, "01-020");
  QApplication::processEvents();
  ASSERT_TRUE(w.isActiveWindow());
  struct Case {
    const char* what;
    // Null for the settings, which open from the menu; the grid then has the focus beforehand.
    forms::CommandButton* opener;
    std::function<void()> open;
    forms::CommandButton* ok;
  };
  const Case cases[] = {
      {"Layers, OK", w.cmdLayer, [&] { w.cmdLayer->press(); }, w.cmdLyrOK},
      {"Layers, Cancel", w.cmdLayer, [&] { w.cmdLayer->press(); }, w.cmdLyrCancel},
      {"Settings, OK", nullptr, [&] { w.mnuSettings_Click(); }, w.cmdOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* before = c.opener ? static_cast<QWidget*>(c.opener) : static_cast<QWidget*>(w.MSFG);
    before->setFocus();
    ASSERT_EQ(w.focusWidget(), before);
    c.open();
    // Moves the focus into the frame as a mouse click would, so closing it really has something to
    // give back.
    c.ok->setFocus();  // clicked
    ASSERT_EQ(w.focusWidget(), c.ok);
    c.ok->press();
    QApplication::processEvents();
    EXPECT_EQ(w.focusWidget(), before);
    // In the grid "c" starts the check, which stops at the left road width; queuing that message
    // shows that the key reached the grid. On the Layers button the key does nothing that needs an
    // answer.
    if (before == w.MSFG) s.expect("Left road width is not valid or zero");  // "c" checks
    forms::sim::typeText(QApplication::focusWidget(), "c");
    QApplication::processEvents();
    EXPECT_EQ(w.txtChn->text(), "01-020");
  }
}

// A loaded section with its panels and layers, grabbed when SECTION_SCREENSHOT names a file.
// Every row of the chainage's LSect, CSect and NLay rows, each column by name.
std::string storedRows(dao::Database& db, const std::string& chn) {
  // The text is compared whole before and after a refused save. The readings are sorted by side
  // and offset so the same rows give the same text, and a NULL is written out so that it differs
  // from a 0 or an empty text.
  std::string out;
  for (const char* sql :
       {"SELECT * FROM LSect WHERE Chn = ?", "SELECT * FROM CSect WHERE Chn = ? ORDER BY Side, Oft",
        "SELECT * FROM NLay WHERE Chn = ?"}) {
    dao::Recordset q = db.openQuery(sql, {chn});
    for (; !q.eof(); q.moveNext()) {
      for (const auto& f : q.fields()) {
        const dao::Value v = q.get(f.name);
        out += f.name + "=" + (v.isNull() ? std::string("Null") : v.toText()) + " ";
      }
      out += "\n";
    }
  }
  return out;
}

// An ordinary section on screen: levels, a "--" the fit writes, the panels and layer 3.
void ordinarySection(frmMain& w) {
  setGrid(
      w,
      {{"Centr", "0", "100.50", "101.00"}, {"Left", "3.50", "99.80", "--"}, {"Right", "4.00", "100.20", ""}});
  w.MSFG->setTextMatrix(3, 6, "1.25");
  // Mirror comes before the width, so the right width becomes 3.5 as well. The mode of the
  // formation widths is set before its boxes for the same reason. The order also undoes what a
  // case before has switched.
  w.chkMirror->setValue(1);
  w.txtCamWt[0].setText("3.5");
  w.txtDDrn[0].setText("0.6");
  w.txtDDrn[1].setText("0.7");
  w.cboCut->setText("1.5");
  w.optWLR->setValue(true);
  w.txtLW->setText("5");
  w.txtRW->setText("6");
  w.chkWC->setValue(0);
  w.chkLayer[2].setValue(1);
  w.txtLyrH[2].setText("0.15");
  w.txtLyrWL[2].setText("3");
  w.txtLColor[2].setText("12");
}

// The Save reads every cell and box it stores as a number and nothing more: a text that is not
// a number of its field (a level beyond a road's, a number and more, a hexadecimal or full-width
// form, a comma) is refused by its row and column or its box, and nothing is stored.
TEST_F(SectionEditing, SaveRefusesACellOrBoxThatIsNoNumberOfItsFieldAndStoresNothing) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  ordinarySection(w);
  s.answer("01-000*", Answer::Yes);
  w.cmdSave_Click();
  ASSERT_FALSE(w.editMode());
  const std::string before = storedRows(road::DbRoad, "01-000");
  // Guards the comparisons below: an empty or wrong text would also be equal to itself.
  ASSERT_NE(before.find("Grl=100.5"), std::string::npos) << before;

  // Two kinds of limit appear in the cases. A level must lie within 10,000 m either way, so 1e38
  // is refused there although it is a number; an offset, area or width has only to fit single
  // precision, which 1e39 does not.
  const std::string level = "it must be a level (from -10,000 to 10,000 m). Nothing is stored.";
  const std::string single =
      "it must be a number the project can store (at most 3.4E+38 either way). Nothing is stored.";
  struct Case {
    std::function<void(frmMain&)> mistype;
    std::string message;
    // Row 0 means that the mistake is in a box and not in the grid, so no cell is checked.
    int row = 0, col = 0;  // the cell shown for the mend
  } cases[] = {
      {[](frmMain& w) { w.MSFG->setTextMatrix(2, 2, "&H1A"); },
       "Row 2, G.R.L.: \"&H1A\" is not a number; " + level, 2, 2},
      {[](frmMain& w) { w.MSFG->setTextMatrix(1, 2, "１２"); },
       "Row 1, G.R.L.: \"１２\" has digits other than 0 to 9; " + level, 1, 2},
      {[](frmMain& w) { w.MSFG->setTextMatrix(3, 1, "1.25 7"); },
       "Row 3, Offset: \"1.25 7\" is not a number; " + single, 3, 1},
      {[](frmMain& w) { w.MSFG->setTextMatrix(1, 3, "12abc"); },
       "Row 1, F.R.L.: \"12abc\" is not a number; " + level, 1, 3},
      {[](frmMain& w) { w.MSFG->setTextMatrix(2, 6, "1/2"); },
       "Row 2, Area: \"1/2\" is not a number; " + single, 2, 6},
      {[](frmMain& w) { w.MSFG->setTextMatrix(3, 2, "100.2.5"); },
       "Row 3, G.R.L.: \"100.2.5\" is not a number; " + level, 3, 2},
      {[](frmMain& w) { w.MSFG->setTextMatrix(2, 2, "1e38"); },
       "Row 2, G.R.L.: \"1e38\" is not a level (from -10,000 to 10,000 m). Nothing is stored.", 2, 2},
      {[](frmMain& w) { w.MSFG->setTextMatrix(2, 1, "1e39"); },
       "Row 2, Offset: \"1e39\" is not a number the project can store (at most 3.4E+38 either way). Nothing "
       "is "
       "stored.",
       2, 1},
      {[](frmMain& w) { w.MSFG->setTextMatrix(2, 3, "- -"); },
       "Row 2, F.R.L.: \"- -\" holds no number; " + level, 2, 3},
      // Two lines pasted on the last G.R.L.: the second makes a row without a side.
      {[](frmMain& w) {
         QApplication::clipboard()->setText("1.2\r\n1.3");
         w.MSFG->setTextMatrix(3, 2, "");
         w.MSFG->setRow(3);
         w.MSFG->setCol(2);
         // 22 is the character code of Ctrl+V, which makes the grid paste from the clipboard.
         int k = 22;
         w.MSFG_KeyPress(k);
         // The heading, three readings and the row added by the second line. The assertion leaves
         // only this lambda, so the case would still go on to its save.
         ASSERT_EQ(w.MSFG->rows(), 5);
       },
       "Row 4, Side: \"\" is not a side (Left, Right or Center). Nothing is stored.", 4, 0},
      {[](frmMain& w) { w.txtCamWt[0].setText("12abc"); },
       "Left Carriageway Width: \"12abc\" is not a number; " + single},
      {[](frmMain& w) { w.txtDDrn[1].setText("&H1A"); },
       "Right Gutter Depth/Height: \"&H1A\" is not a number; " + single},
      {[](frmMain& w) { w.cboCut->setText("1:1"); }, "Slope in Cutting: \"1:1\" is not a number; " + single},
      {[](frmMain& w) {
         w.optWTot->setValue(true);
         w.txtTW->setText("7,5");
       },
       "Total Formation Width: \"7,5\" is not a number the project can store (at most 3.4E+38 either way): "
       "use a "
       "point for decimals. Nothing is stored."},
      {[](frmMain& w) {
         w.chkWC->setValue(1);
         w.txtLrl->setText("1e38");
       },
       "Left Meet RL: \"1e38\" is not a level (from -10,000 to 10,000 m). Nothing is stored."},
      {[](frmMain& w) { w.txtLyrH[2].setText("0.15m"); },
       "Layer 3 Height: \"0.15m\" is not a number; " + single},
      {[](frmMain& w) { w.txtLColor[2].setText("-1e12"); },
       "Layer 3 Color: \"-1e12\" is not a colour number (0 to 256). Nothing is stored."},
  };
  for (const Case& c : cases) {
    w.cmdEdit_Click();
    // Writes the valid section over the mistake of the case before, so each case has a single
    // wrong value.
    ordinarySection(w);
    c.mistype(w);
    // The cursor starts in a cell that no case names, so finding it at the expected cell
    // afterwards shows that the save moved it there.
    w.MSFG->setRow(1);
    w.MSFG->setCol(1);
    s.expect(c.message);
    w.cmdSave_Click();
    EXPECT_TRUE(w.editMode()) << c.message;
    EXPECT_EQ(storedRows(road::DbRoad, "01-000"), before) << c.message;
    if (c.row > 0) {
      EXPECT_EQ(std::pair(w.MSFG->row(), w.MSFG->col()), std::pair(c.row, c.col)) << c.message;
    }
    w.cmdCancel_Click();
    w.CorrMade = false;
    // Confirms that the queued message was really shown. A save that stored nothing but also said
    // nothing would pass the other checks.
    EXPECT_TRUE(s.scriptDone()) << c.message;
  }
  // The preview's Save and the batch save through the same routine.
  w.cmdEdit_Click();
  ordinarySection(w);
  w.MSFG->setTextMatrix(2, 2, "&H1A");
  s.expect("Row 2, G.R.L.: \"&H1A\" is not a number*");
  EXPECT_FALSE(w.SavMe());
  EXPECT_EQ(storedRows(road::DbRoad, "01-000"), before);
}

// A run of pasted digits beyond every number in a formation-width box: leaving the box, or
// switching between the side widths and the total, writes nothing into the other boxes and says
// nothing; Save and Check each say once which box it is and the range it takes, and nothing is
// stored.
TEST_F(SectionEditing, AFormationWidthBeyondEveryNumberIsNamedWithItsRange) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  ordinarySection(w);
  s.answer("01-000*", Answer::Yes);
  w.cmdSave_Click();
  const std::string before = storedRows(road::DbRoad, "01-000");
  const std::string digits(5000, '9');
  // The message quotes the first 32 characters and gives the length, so a long paste does not fill
  // the screen.
  const std::string quoted = "\"" + std::string(32, '9') + "...\" (5000 characters)";
  const std::string range = " is not a number the project can store (at most 3.4E+38 either way).";
  for (bool total : {false, true}) {
    SCOPED_TRACE(total ? "total width" : "side widths");
    w.cmdEdit_Click();
    ordinarySection(w);
    if (total) {
      w.optWTot->setValue(true);
      // 5 + 6 from the side boxes, a sound total before the digits replace it.
      ASSERT_EQ(w.txtTW->text(), "11");
      w.txtTW->setText(digits);
      w.txtTW_LostFocus();  // the halves of no number are not written
    } else {
      w.txtLW->setText(digits);
      EXPECT_EQ(w.lblArea[road::kFullWidthLayer].caption(), "") << "no area of no number";
    }
    EXPECT_EQ(w.txtLW->text(), total ? "5" : digits);
    EXPECT_EQ(w.txtRW->text(), "6");
    ASSERT_TRUE(s.scriptDone()) << "nothing said yet";
    const std::string box = total ? "Total Formation Width: " : "Left Formation Width: ";
    // Save and Check name the box and range in the same words; only the closing sentence differs.
    s.expect(box + quoted + range + " Nothing is stored.");
    w.cmdSave_Click();
    s.expect(box + quoted + range + " Nothing was checked.");
    w.cmdChk_Click();
    ASSERT_TRUE(s.scriptDone());
    EXPECT_EQ(storedRows(road::DbRoad, "01-000"), before);
    // Switching to the other widths writes nothing from no number either.
    if (total) {
      w.optWLR->setValue(true);
      EXPECT_EQ(w.txtLW->text(), "5");
      EXPECT_EQ(w.txtRW->text(), "6");
    } else {
      // The total shown before the switch is kept as the reference, since the left width has no
      // usable value to sum.
      const std::string shown = w.txtTW->text();
      w.optWTot->setValue(true);
      EXPECT_EQ(w.txtTW->text(), shown);
      w.optWLR->setValue(true);
    }
    w.cmdCancel_Click();
    w.CorrMade = false;
  }
}

// What the load and the fit write passes: "--" in an F.R.L. cell, "-" in an Area cell and a
// blank level are stored as 0, blanks around a number are read past, the numbers as typed.
TEST_F(SectionEditing, SaveStoresOrdinaryValuesWithDashesAndBlanksAsZero) {
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  ordinarySection(w);
  // Replaces the grid of ordinarySection() and covers the accepted forms: a blank level, dashes,
  // blanks around a number, a negative level and an exponent, where "1e2" is stored as 100.
  setGrid(w, {{"Centr", "0", "100.50", "101.00"},
              {"Left", "3.50", "", "--"},
              {"Left", "6.00", " 99.2 ", "99.5"},
              {"Right", "4.00", "-0.5", "1e2"}});
  w.MSFG->setTextMatrix(4, 6, "1.25");
  w.MSFG->setTextMatrix(3, 6, "-");  // the fit's closing pass writes "-" for 0
  w.chkWC->setValue(1);
  w.txtLOft->setText("6");
  w.txtLrl->setText("99.25");
  s.answer("01-000*", Answer::Yes);
  w.cmdSave_Click();
  ASSERT_FALSE(w.editMode());
  dao::Database db = openDb(dir);
  dao::Recordset q =
      db.openQuery("SELECT Side, Oft, Grl, Frl, Area FROM CSect WHERE Chn = ? ORDER BY Side, Oft",
                   {std::string("01-000")});
  std::vector<std::string> rows;
  for (; !q.eof(); q.moveNext())
    rows.push_back(q.get("Side").toText() + " " + vb::CStr(q.get("Oft").toFloat()) + " " +
                   vb::CStr(q.get("Grl").toFloat()) + " " + vb::CStr(q.get("Frl").toFloat()) + " " +
                   vb::CStr(q.get("Area").toFloat()));
  EXPECT_EQ(rows, (std::vector<std::string>{"C 0 100.5 101 0", "L 3.5 0 0 0", "L 6 99.2 99.5 0",
                                            "R 4 -0.5 100 1.25"}));
  dao::Recordset l =
      db.openQuery("SELECT LCamW, RCamW, DrnDep, RGD, CSlp, LRW, RRW, LCRL FROM LSect WHERE Chn = ?",
                   {std::string("01-000")});
  EXPECT_FLOAT_EQ(l.get("LCamW").toFloat(), 3.5f);
  EXPECT_FLOAT_EQ(l.get("RCamW").toFloat(), 3.5f);
  EXPECT_FLOAT_EQ(l.get("DrnDep").toFloat(), 0.6f);
  EXPECT_FLOAT_EQ(l.get("RGD").toFloat(), 0.7f);
  EXPECT_FLOAT_EQ(l.get("CSlp").toFloat(), 1.5f);
  EXPECT_FLOAT_EQ(l.get("LRW").toFloat(), 5);
  EXPECT_FLOAT_EQ(l.get("RRW").toFloat(), 6);
  EXPECT_FLOAT_EQ(l.get("LCRL").toFloat(), 99.25f);
  // The boxes count layers from 0, and so do the columns: L2 is the layer that messages call Layer
  // 3.
  dao::Recordset n = db.openQuery("SELECT L2h, L2wl, L2Cr FROM NLay WHERE Chn = ?", {std::string("01-000")});
  EXPECT_FLOAT_EQ(n.get("L2h").toFloat(), 0.15f);
  EXPECT_FLOAT_EQ(n.get("L2wl").toFloat(), 3);
  EXPECT_EQ(n.get("L2Cr").toInt(), 12);
}

TEST_F(SectionEditing, GrabsALoadedSection) {
  const char* out = std::getenv("SECTION_SCREENSHOT_LOADED");
  // Without the variable the test is skipped, so ordinary runs write no picture.
  if (!out) GTEST_SKIP() << "SECTION_SCREENSHOT_LOADED not set";
  forms::ScriptedUi s;
  frmMain& w = open();
  edit(w, "01-000");
  commonEdits(w);
  kRoundTrips[0].edit(w);
  s.answer("01-000*", Answer::Yes);
  w.cmdSave_Click();
  // Leaving the section and coming back makes the picture show what a load puts on screen, not
  // what was typed.
  load(w, "01-020");
  load(w, "01-000");
  w.resize(1300, 760);
  w.cmdLayer_Click();
  QApplication::processEvents();
  ASSERT_TRUE(w.grab().save(out));
}

}  // namespace
