// The canal window as the user meets it: opened by "a" on the main window's L-Sect button, its
// opening fill and Show, its controls, Get Data File, Save and Draw L-Section.
#include <fstream>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "platform/cad/application.h"
#include "platform/cad/document.h"
#include "platform/cad/entities.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/lsection/canal.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/frmlsect2.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/project/acad.h"

namespace fs = std::filesystem;

namespace {

using namespace lsection::ccol;
using quantitiestest::Fields;
using quantitiestest::rowTexts;
using Texts = std::vector<std::string>;

quantitiestest::Section canalRow(std::string chn, Fields f) {
  return {std::move(chn), std::move(f), {{"C", 0, 100, 0}}};
}

// Road rows (RNum empty or 0) among canal rows, a chainage stored twice (01-250 and 01-250X).
std::vector<quantitiestest::Section> mixed() {
  // Each canal row covers a different depth case: Rem1 is "1.5", "T", "0" and missing in turn. The
  // two road rows differ too: 00-000 has no RNum at all and 00-060 holds 0, and both must stay out
  // of the lists and the table.
  return {
      {"00-000", Fields{{"Grl", 100.0f}, {"Frl", 100.5f}}, {{"C", 0, 100, 100.5f}}},
      canalRow("00-020",
               {{"Grl", 0.0f}, {"Frl", 99.25f}, {"RNum", 100.5f}, {"RNum1", 104.2f}, {"Rem1", "1.5"}}),
      canalRow("00-050", {{"Grl", 101.5f},
                          {"Frl", 100.0f},
                          {"RNum", 101.0f},
                          {"RNum1", 103.0f},
                          {"Rem1", "T"},
                          {"Rem2", "0.8"},
                          {"RNum2", 2.0f},
                          {"Rem", "culvert"}}),
      {"00-060", Fields{{"Grl", 90.0f}, {"RNum", 0.0f}}, {}},
      canalRow("01-250", {{"Grl", 102.0f}, {"Frl", 100.5f}, {"RNum", 101.5f}, {"Rem1", "0"}}),
      canalRow("01-250X", {{"Grl", 102.5f}, {"Frl", 100.6f}, {"RNum", 101.6f}}),
  };
}

// Copies the entries in list order, so a comparison also checks their order and any duplicates.
Texts listOf(const forms::ComboBox& c) {
  Texts t;
  for (int i = 0; i < c.listCount(); ++i) t.push_back(c.list(i));
  return t;
}

// Starts at row 1 to leave out the headings; a table of headings only gives an empty result.
Texts column(const forms::FlexGrid& g, int c) {
  Texts t;
  for (int r = 1; r < g.rows(); ++r) t.push_back(g.textMatrix(r, c));
  return t;
}

// Adds a loaded canal window and a CAD clean-up to the project fixture. The window, the hooks and
// the CAD pointers are global, so what one test leaves in them would reach the next.
class CanalWindow : public quantitiestest::QuantitiesFixture {
 protected:
  void TearDown() override {
    // The hooks are static and would outlive the test that set them.
    frmMain::lsectWindowHook() = nullptr;
    frmMain::canalWindowHook() = nullptr;
    QuantitiesFixture::TearDown();
    cad::application().closeAll();
    // These globals would still refer to documents that closeAll has just closed. Some tests also
    // check that AcadDoc is null to show that nothing was drawn, which needs a null start.
    road::AcadApp = nullptr;
    road::AcadDoc = nullptr;
    road::AcadMS = nullptr;
  }
  frmLSect2& open(const std::vector<quantitiestest::Section>& sections = mixed(),
                  const std::string& name = "P") {
    // The project has to be open before the window is loaded, because loading fills the lists and
    // the table from it. The test that opens several projects calls forms::unloadAll() in between,
    // so that it gets a newly filled window.
    dir = openProject(name, sections);
    forms::ScriptedUi s;
    return forms::get<frmLSect2>();
  }
  // Writes to the fixture's root, not the project folder, so an import file is kept apart from the
  // Canl.csv that Save writes.
  fs::path writeCsv(const std::string& name, const std::string& text) {
    const fs::path p = root / name;
    writeFile(p, text);
    return p;
  }
  // Puts a query result into one comparable string: fields are separated by a space and each row
  // ends with ";", so one row of 0, 0.5 and 0 reads "0 0.5 0;". No rows give an empty string.
  // Queries over several rows need an Order By for a stable result.
  std::string storedText(const std::string& sql) {
    dao::Recordset q = road::DbRoad.openQuery(sql);
    std::string out;
    for (; !q.eof(); q.moveNext()) {
      for (int i = 0; i < static_cast<int>(q.fields().size()); ++i) out += (i ? " " : "") + q.get(i).toText();
      out += ";";
    }
    return out;
  }
  fs::path dir;
};

TEST_F(CanalWindow, LowerCaseAOnLSectOpensTheCanalWindowAndAClickTheRoadWindow) {
  connectLSectWindow();
  openProject("P", mixed());
  frmMain& m = forms::get<frmMain>();
  ASSERT_TRUE(m.cmdLSect->isEnabled());
  forms::ScriptedUi s;
  int canal = 0, road = 0;
  // The handler runs while the window is open as a modal one and has to press Exit itself, or
  // pressKey below would not come back.
  s.onModal<frmLSect2>([&](frmLSect2& w) {
    ++canal;
    EXPECT_EQ(w.caption(), "Longitudinal-Section Canal");
    w.cmdexit->press();
  });
  s.onModal<frmLSect>([&](frmLSect& w) {
    ++road;
    w.cmdexit->press();
  });
  forms::sim::pressKey(m.cmdLSect, forms::key::letter('a'));
  EXPECT_EQ(canal, 1);
  EXPECT_FALSE(forms::isLoaded<frmLSect2>()) << "Exit unloads the window";
  // The same letter with Shift stands for "A". Both counters must stay as they were after this and
  // after the typed "bq1".
  forms::sim::pressKey(m.cmdLSect, forms::key::letter('a'), forms::ShiftMask);
  forms::sim::typeText(m.cmdLSect, "bq1");
  EXPECT_EQ(canal, 1) << "\"A\" and other keys do nothing";
  EXPECT_EQ(road, 0);
  m.cmdLSect->press();
  EXPECT_EQ(road, 1);
  EXPECT_EQ(canal, 1);
  EXPECT_EQ(s.modals(), (Texts{"frmLSect2", "frmLSect"}));
}

TEST_F(CanalWindow, OpeningListsEveryCanalRowAndShowTheLastOfEachChainage) {
  frmLSect2& w = open();
  const forms::FlexGrid& g = *w.MSFGS;
  // 00-000 and 00-060 are missing as road rows, while 01-250 and 01-250X both stay: the lists do
  // not merge a chainage stored twice, although Show does.
  EXPECT_EQ(listOf(*w.cboFrChn), (Texts{"00-020", "00-050", "01-250", "01-250X"}));
  EXPECT_EQ(listOf(*w.cboToChn), listOf(*w.cboFrChn));
  EXPECT_EQ(w.cboFrChn->text(), "00-020");
  EXPECT_EQ(w.cboToChn->text(), "01-250X");
  EXPECT_EQ(w.txtPLName->text(), "G-00-020-01-250X");
  // Four canal rows and the heading make five.
  ASSERT_EQ(g.rows(), 5) << "no empty row after the last";
  EXPECT_EQ(rowTexts(g, 0, 0, 10),
            (Texts{"", "Chn.", "Dist", "G.L.", "CBL.", "FSL.", "TBL.", "Dep", "Hgt", "VRB.", "Rem"}));
  // Shows how missing values appear: Dist is blank on the first row, a missing Rem2 gives "--"
  // under Hgt, and a missing RNum2 gives "0" under VRB.
  EXPECT_EQ(rowTexts(g, 1, 0, 10),
            (Texts{"1", "00-020", "", "0", "99.25", "100.5", "104.2", "1.5", "--", "0", ""}));
  // Dist is the step from the row before, 50 - 20 = 30. The depth "T" is no number and shows as
  // "--".
  EXPECT_EQ(rowTexts(g, 2, 0, 10),
            (Texts{"2", "00-050", "30", "101.5", "100", "101", "103", "--", "0.8", "2", "culvert"}));
  EXPECT_EQ(column(g, Dep), (Texts{"1.5", "--", "--", "--"})) << "1.5, T, 0 and empty";
  // The lowest level is the 99.25 of 00-020, although that row's ground level is 0: a zero counts
  // as no level, or the minimum would be 0.000. The highest is its RNum1, 104.2.
  EXPECT_EQ(w.lblMn->caption(), "99.250");
  EXPECT_EQ(w.lblMx->caption(), "104.200");
  EXPECT_EQ(w.txtDtm->text(), "99");
  EXPECT_FLOAT_EQ(w.MinRL, 99.25f);

  // The second round checks that Show replaces the table instead of adding to it, and that its own
  // result does not change what the next press gives.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    forms::ScriptedUi s;
    w.cmdShow->press();
    // 01-250 gives way to 01-250X, the later of the two. The X does not count in the distance:
    // 1250 - 50 = 1200.
    EXPECT_EQ(column(g, Chn), (Texts{"00-020", "00-050", "01-250X"}));
    EXPECT_EQ(column(g, Row), (Texts{"1", "2", "3"}));
    EXPECT_EQ(column(g, Dist), (Texts{"", "30", "1200"}));
    EXPECT_EQ(w.lblMx->caption(), "104.200");
    EXPECT_EQ(listOf(*w.cboFrChn).size(), 4u) << "Show leaves the lists";
    EXPECT_TRUE(w.MSFGS->visibleFlag());
    EXPECT_FALSE(w.pbr1->visibleFlag());
  }
  // A range that holds rows but no canal row: headings only, and the labels of no level.
  w.cboFrChn->setText("00-060");
  w.cboToChn->setText("00-060");
  {
    forms::ScriptedUi s;
    w.cmdShow->press();
  }
  EXPECT_EQ(g.rows(), 1);
  // 32000 is where the search for the minimum starts, and it stays in the label and the datum box
  // when no level is found.
  EXPECT_EQ(w.lblMn->caption(), "32000.000");
  EXPECT_EQ(w.txtDtm->text(), "32000");
  // From after To: nothing in the range, the table stays.
  w.cboFrChn->setText("00-050");
  w.cboToChn->setText("00-020");
  // A value that Show would not come up with by itself, so the check below proves that the datum
  // box is left alone.
  w.txtDtm->setText("90");
  {
    forms::ScriptedUi s;
    s.expect("There is no Data Entry...");
    w.cmdShow->press();
  }
  EXPECT_EQ(g.rows(), 1);
  EXPECT_EQ(w.txtDtm->text(), "90");
}

TEST_F(CanalWindow, NoCanalRowOneCanalRowAndAnEmptyProject) {
  {
    frmLSect2& w = open({{"00-000", Fields{{"Grl", 100.0f}}, {}}, {"00-020", Fields{{"RNum", 0.0f}}, {}}});
    EXPECT_EQ(w.cboFrChn->listCount(), 0);
    // With no canal row the table keeps one blank row that bears the number 1, unlike Show on such
    // a range, which leaves the headings only.
    EXPECT_EQ(w.MSFGS->rows(), 2);
    EXPECT_EQ(rowTexts(*w.MSFGS, 1, 0, 10), (Texts{"1", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(w.lblMn->caption(), "32000.000");
    EXPECT_EQ(w.lblMx->caption(), "0.000");
    EXPECT_EQ(w.txtDtm->text(), "32000");
    EXPECT_EQ(w.txtPLName->text(), "LSect");
    forms::ScriptedUi s;
    s.expect("No level was found in the table*");
    w.cmdDrawLSect->press();
    // Still null because the missing levels are noticed before a drawing is bound.
    EXPECT_EQ(road::AcadDoc, nullptr);
  }
  // Without this, forms::get would hand back the window filled from the previous project.
  forms::unloadAll();
  {
    frmLSect2& w =
        open({{"00-000", Fields{{"Grl", 100.0f}}, {}}, canalRow("00-020", {{"RNum", 100.0f}})}, "One");
    EXPECT_EQ(listOf(*w.cboFrChn), (Texts{"00-020"}));
    EXPECT_EQ(listOf(*w.cboToChn), (Texts{"00-020"}));
    // A single entry is listed in both boxes but not chosen, so the text of To stays empty.
    EXPECT_EQ(w.cboFrChn->listIndex(), -1);
    EXPECT_EQ(w.cboToChn->text(), "");
    // Heading, data row and an empty row make three. The empty row at the end appears with a
    // single canal row, not with the four of mixed().
    ASSERT_EQ(w.MSFGS->rows(), 3) << "the row and an empty row";
    EXPECT_EQ(w.MSFGS->textMatrix(1, Chn), "00-020");
    EXPECT_EQ(rowTexts(*w.MSFGS, 2, 0, 10), Texts(11, ""));
  }
  forms::unloadAll();
  openProject("Empty", {});
  forms::ScriptedUi s;
  // Scripted before forms::get, because the message comes up while the window is loading.
  s.expect("There is no Data Entry...");
  frmLSect2& w = forms::get<frmLSect2>();
  EXPECT_EQ(w.MSFGS->rows(), 2);
  EXPECT_EQ(w.MSFGS->textMatrix(1, 0), "1");
}

TEST_F(CanalWindow, ControlsFollowEachOther) {
  frmLSect2& w = open();
  EXPECT_EQ(w.cboHScale->text(), "1000");
  EXPECT_EQ(w.txtVScale->text(), "100");
  // One text per colour box, by index. The spin steps below use the same index for UpDn and
  // txtCol.
  const Texts colours = {"1", "ByLayer", "76", "ByLayer", "ByLayer"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.txtCol[i].text(), colours[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(w.chkGLD->value(), 0);
  EXPECT_EQ(w.chkFLD->value(), 0);
  EXPECT_FALSE(w.cboPart->visibleFlag());
  // The steps share one window and run in order, so a check may rest on what earlier steps left
  // behind.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::function<void()> check;
  };
  // The vertical scale follows at a tenth of the horizontal: 2500 gives 250 and 500 gives 50. A
  // colour of 0 reads ByBlock, 256 reads ByLayer, and 7 reads as its number. The dashed boxes
  // exclude each other, yet clearing one does not set the other. A typed range is trimmed before
  // it goes into the name.
  const std::vector<Step> steps = {
      {"pick 2500", [&] { w.cboHScale->setListIndex(3); }, [&] { EXPECT_EQ(w.txtVScale->text(), "250"); }},
      {"type 500", [&] { w.cboHScale->setText("500"); }, [&] { EXPECT_EQ(w.txtVScale->text(), "50"); }},
      {"spin 2 to 0", [&] { w.UpDn[2].setValue(0); }, [&] { EXPECT_EQ(w.txtCol[2].text(), "ByBlock"); }},
      {"spin 2 to 256", [&] { w.UpDn[2].setValue(256); }, [&] { EXPECT_EQ(w.txtCol[2].text(), "ByLayer"); }},
      {"spin 2 to 7", [&] { w.UpDn[2].setValue(7); }, [&] { EXPECT_EQ(w.txtCol[2].text(), "7"); }},
      {"spin 4 to 3", [&] { w.UpDn[4].setValue(3); }, [&] { EXPECT_EQ(w.txtCol[4].text(), "3"); }},
      {"dashed ground", [&] { w.chkGLD->setValue(1); }, [&] { EXPECT_EQ(w.chkFLD->value(), 0); }},
      {"dashed formation", [&] { w.chkFLD->setValue(1); }, [&] { EXPECT_EQ(w.chkGLD->value(), 0); }},
      {"dashed formation off", [&] { w.chkFLD->setValue(0); }, [&] { EXPECT_EQ(w.chkGLD->value(), 0); }},
      {"part-wise", [&] { w.chkKmwise->setValue(1); },
       [&] {
         EXPECT_TRUE(w.cboPart->visibleFlag());
         EXPECT_EQ(w.cboPart->text(), "1000");
       }},
      {"part-wise off", [&] { w.chkKmwise->setValue(0); }, [&] { EXPECT_FALSE(w.cboPart->visibleFlag()); }},
      {"range typed", [&] { w.cboFrChn->setText(" 00-050 "); },
       [&] { EXPECT_EQ(w.txtPLName->text(), "G-00-050-01-250X"); }},
      {"range picked", [&] { w.cboToChn->setListIndex(2); },
       [&] { EXPECT_EQ(w.txtPLName->text(), "G-00-050-01-250"); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    s.check();
  }
}

TEST_F(CanalWindow, GetDataFileFillsTheTableOrLeavesItAsItWas) {
  frmLSect2& w = open();
  const Texts before = column(*w.MSFGS, Chn);
  // The heading, the empty line and the text line must all be skipped, which leaves two rows. 1250
  // becomes 01-250, and the last row stops after three fields to check that the others stay blank.
  const fs::path good = writeCsv("levels.csv",
                                 "Chainage,Dist,GL,CBL,FSL,TBL,Dep,Hgt,VRB,Rem\r\n"
                                 "1250,0,101.5,99.2,100.7,102,1.2,0.8,0,culvert\r\n"
                                 "\r\n"
                                 "-- end of first stretch\r\n"
                                 "1270,20,101.5\r\n");
  // The second line has 11 fields where the table has ten data columns. The first line is sound,
  // so this also checks that no part of a refused file gets in.
  const fs::path bad = writeCsv("bad.csv", "1250,0,1\n1260,1,2,3,4,5,6,7,8,9,10\n");
  const fs::path none = writeCsv("none.csv", "heading only\n");
  // Runs one import and checks the file filter and that the dialog starts in the project folder.
  // The answer and the messages passed through more are scripted before the press, because the
  // dialog opens inside it.
  auto importing = [&](std::optional<fs::path> answer, std::function<void(forms::ScriptedUi&)> more = {}) {
    forms::ScriptedUi s;
    s.answerOpenFile(answer);
    if (more) more(s);
    w.cmdData->press();
    EXPECT_EQ(s.dialogs().at(0), "open: Comma Separated Files (*.csv)|*.csv");
    EXPECT_EQ(s.dialogFolders().at(0), fs::path(road::PrjPath));
  };
  importing(std::nullopt);
  EXPECT_EQ(column(*w.MSFGS, Chn), before) << "a cancelled dialog";
  importing(bad, [](forms::ScriptedUi& s) { s.expect("bad.csv: Line 2 holds 11 fields*"); });
  EXPECT_EQ(column(*w.MSFGS, Chn), before);
  importing(good);
  ASSERT_EQ(w.MSFGS->rows(), 3);
  EXPECT_EQ(rowTexts(*w.MSFGS, 1, 0, 10),
            (Texts{"1", "01-250", "0", "101.5", "99.2", "100.7", "102", "1.2", "0.8", "0", "culvert"}));
  EXPECT_EQ(rowTexts(*w.MSFGS, 2, 0, 4), (Texts{"2", "01-270", "20", "101.5", ""}));
  EXPECT_EQ(w.lblMn->caption(), "99.250") << "the import leaves the labels";
  EXPECT_EQ(listOf(*w.cboFrChn).size(), 4u) << "and the lists";
  // A pattern in place of a file name is treated like a cancelled dialog.
  importing(root / "*.csv");
  importing(std::nullopt);
  EXPECT_EQ(w.MSFGS->rows(), 3) << "nothing changes after an earlier import either";
  importing(none);
  // A file without data rows is still a valid import, so it empties the table down to the
  // headings; a cancel leaves the table as it was.
  EXPECT_EQ(w.MSFGS->rows(), 1);
}

// A file holding a level, depth or height no road can have, or a text without a number where a
// number belongs, is refused whole at Get Data File, naming the file, its line, column and value;
// the table stays as it was, so a Save after it stores the project's own rows again and nothing
// of the file.
TEST_F(CanalWindow, GetDataFileRefusesValuesNoCanalCanHave) {
  frmLSect2& w = open();
  const Texts before = rowTexts(*w.MSFGS, 1, 0, 10);
  const std::string project = "Select Chn, Grl, Frl, RNum, RNum1, Rem1, Rem2, RNum2 From LSect Order By Chn";
  {
    forms::ScriptedUi s;
    w.cmdSave->press();  // the table as the project has it
  }
  // Read after a Save, so the comparison further down is between two saves of the same table, not
  // between a save and the fixture's own values.
  const std::string stored = storedText(project);
  struct Case {
    const char* file;
    std::string refusal;
  };
  const Case cases[] = {
      {"1250,0,101.5\r\n1270,20,-99999999\r\n",
       "Line 2, column 3 (G.L.): \"-99999999\" is not a level (from -10,000 to 10,000 m)."},
      {"1250,0,101.5,1e40\r\n",
       "Line 1, column 4 (CBL.): \"1e40\" is not a level (from -10,000 to 10,000 m)."},
      {"1250,0,101.5,99,100,102,-1e40\r\n",
       "Line 1, column 7 (Dep): \"-1e40\" is not a depth or height (from -10,000 to 10,000 m)."},
      {"Chainage,Dist,GL\r\n99999999999999999999,0,100\r\n",
       "Line 2, column 1 (Chn.): \"99999999999999999999\" is not a chainage (from 00-000 to 9999-999.999)."},
      {"1250,0,101.5\r\n1260,0,NaN\r\n",
       "Line 2, column 3 (G.L.): \"NaN\" holds no number; it must be a level (from -10,000 to 10,000 m)."},
      {"1250,0,inf\r\n",
       "Line 1, column 3 (G.L.): \"inf\" holds no number; it must be a level (from -10,000 to 10,000 m)."},
      {"1250,0,abc\r\n",
       "Line 1, column 3 (G.L.): \"abc\" holds no number; it must be a level (from -10,000 to 10,000 m)."},
      {"1250,0,101.5,99,100,102,abc\r\n",
       "Line 1, column 7 (Dep): \"abc\" holds no number; it must be a depth or height (from -10,000 to "
       "10,000 m)."},
      // A number and more is no number: "12abc" is not the 12 it begins with, "&H1A" not 26.
      {"1250,0,101.5\r\n1270,20,12abc\r\n",
       "Line 2, column 3 (G.L.): \"12abc\" is not a number; it must be a level (from -10,000 to 10,000 m)."},
      {"1250,0,&H1A\r\n",
       "Line 1, column 3 (G.L.): \"&H1A\" is not a number; it must be a level (from -10,000 to 10,000 m)."},
      {"1250,0,0x1A\r\n",
       "Line 1, column 3 (G.L.): \"0x1A\" is not a number; it must be a level (from -10,000 to 10,000 m)."},
      {"1250,0,101.5,99,100,102,1,1.2.3\r\n",
       "Line 1, column 8 (Hgt): \"1.2.3\" is not a number; it must be a depth or height (from -10,000 to "
       "10,000 m)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // Each case overwrites the same file, which is why every message expected here starts with
    // "levels.csv".
    const fs::path file = writeCsv("levels.csv", c.file);
    forms::ScriptedUi s;
    s.answerOpenFile(file);
    s.expect("levels.csv: " + c.refusal + " Nothing was imported.");
    w.cmdData->press();
    EXPECT_EQ(rowTexts(*w.MSFGS, 1, 0, 10), before);
  }
  forms::ScriptedUi s;
  w.cmdSave->press();
  EXPECT_EQ(storedText(project), stored);
  // The Canl.csv that Save wrote, its "--" and empty cells included, imports back as the table.
  const Texts table = rowTexts(*w.MSFGS, 2, 0, 10);
  // Makes sure the row really holds a "--", or the import below would not cover that case. The
  // column number serves as index because rowTexts starts at column 0.
  ASSERT_EQ(table.at(Dep), "--");
  s.answerOpenFile(dir / "Canl.csv");
  w.cmdData->press();
  EXPECT_EQ(rowTexts(*w.MSFGS, 1, 0, 10), before);
  EXPECT_EQ(rowTexts(*w.MSFGS, 2, 0, 10), table);
  // Neither the Save nor the import of its file may show a message. The text after << is evaluated
  // only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(s.shown().empty()) << s.shown().front();
}

TEST_F(CanalWindow, SaveStoresRefillsTheMainListAndReloadsTheShownSectionOnClose) {
  connectLSectWindow();
  dir = openProject("P", mixed());
  frmMain& m = forms::get<frmMain>();
  // Loads 00-050 into the main window, so there is a shown section to reload when the canal window
  // closes.
  m.lstChn->setListIndex(m.lstChn->indexOf("00-050"));
  {
    forms::ScriptedUi s;
    m.lstChn_DblClick();
  }
  ASSERT_EQ(m.txtChn->text(), "00-050");
  const Texts shown = rowTexts(*m.MSFG, 1, 0, 7);
  // The rows are out of order on purpose: 01-250 and 00-050 exist already, while 02-000 and 00-700
  // are new. The 00-050 row leaves Dist, Hgt, VRB and Rem empty.
  const fs::path file = writeCsv("levels.csv",
                                 "1250,20,101.5,99.2,100.7,102,--,0.5,0\r\n"
                                 "50,,101.5,99,100.7,101.5,1.50,,,\r\n"
                                 "2000,20,100,98,99,100.5\r\n"
                                 "700,20,100,98,99,100.5,,,,\r\n");
  forms::ScriptedUi s;
  s.onModal<frmLSect2>([&](frmLSect2& w) {
    // The 999 is in the grid only. It can disappear again only if the section is read back from
    // the project, which the comparison with shown checks at the end.
    m.MSFG->setTextMatrix(1, 2, "999");  // the screen no longer shows what is stored
    s.answerOpenFile(file);
    w.cmdData->press();
    w.cmdSave->press();
    EXPECT_EQ(m.lstChn->listIndex(), m.lstChn->listCount() - 1) << "the last entry current";
    w.cmdexit->press();
  });
  forms::sim::pressKey(m.cmdLSect, forms::key::letter('a'));
  // The file keeps the order of the table, not that of the chainages. Chainages are written in
  // full form, short rows are filled up to ten fields, and 1.50 stays as it was typed.
  EXPECT_EQ(readFile(dir / "Canl.csv"),
            "01-250,20,101.5,99.2,100.7,102,--,0.5,0,\r\n"
            "00-050,,101.5,99,100.7,101.5,1.50,,,\r\n"
            "02-000,20,100,98,99,100.5,,,,\r\n"
            "00-700,20,100,98,99,100.5,,,,\r\n");
  Texts list;
  for (int i = 0; i < m.lstChn->listCount(); ++i) list.push_back(m.lstChn->list(i));
  // The list is in chainage order: the six old entries with 00-700 and 02-000 put in their places,
  // which leaves 00-050 at index 2.
  EXPECT_EQ(list, (Texts{"00-000", "00-020", "00-050", "00-060", "00-700", "01-250", "01-250X", "02-000"}));
  EXPECT_EQ(m.lstChn->listIndex(), 2) << "the shown section was loaded again";
  // Grl, Frl and RNum come from the file, and 1.50 is stored as 1.5. The 0.8 and "culvert" are
  // still those of mixed().
  EXPECT_EQ(storedText("SELECT Grl, Frl, RNum, Rem1, Rem2, Rem FROM LSect WHERE Chn = '00-050'"),
            "101.5 99 100.7 1.5 0.8 culvert;")
      << "empty cells leave the stored fields";
  // The "--" under Dep is stored as 0.
  EXPECT_EQ(storedText("SELECT Rem1, Rem2, RNum2 FROM LSect WHERE Chn = '01-250'"), "0 0.5 0;");
  EXPECT_EQ(rowTexts(*m.MSFG, 1, 0, 7), shown);

  // Saved "--" shows "--" again.
  forms::ScriptedUi s2;
  frmLSect2& w = forms::get<frmLSect2>();
  // With From and To both 01-250, the range does not take in 01-250X; otherwise Show would have
  // kept that row instead.
  w.cboFrChn->setText("01-250");
  w.cboToChn->setText("01-250");
  w.cmdShow->press();
  EXPECT_EQ(rowTexts(*w.MSFGS, 1, 1, 8), (Texts{"01-250", "", "101.5", "99.2", "100.7", "102", "--", "0.5"}));
}

TEST_F(CanalWindow, ARefusedSaveStoresNothingAndAHeadingOnlyTableEmptiesTheFile) {
  frmLSect2& w = open();
  frmMain& m = forms::get<frmMain>();
  const std::string stored = storedText("SELECT * FROM LSect ORDER BY Chn");
  writeFile(dir / "Canl.csv", "before\r\n");
  // One character more than the 25 the field takes. It is in row 2, so row 1 is good, and the
  // check on the stored rows proves that it was not saved by itself.
  w.MSFGS->setTextMatrix(2, Rem, std::string(26, 'r'));
  bool told = false;
  w.onStored = [&] { told = true; };
  // Emptied so that any refill by a refused Save would show.
  m.lstChn->clear();
  {
    forms::ScriptedUi s;
    s.expect("Row 2 (00-050): The field 'Rem' (Text(25)) is too small*");
    w.cmdSave->press();
  }
  EXPECT_EQ(storedText("SELECT * FROM LSect ORDER BY Chn"), stored);
  EXPECT_EQ(readFile(dir / "Canl.csv"), "before\r\n");
  EXPECT_EQ(m.lstChn->listCount(), 0) << "the list is refilled only after a save";
  EXPECT_FALSE(told);

  // A number cell changed to one without a number, or with a comma, is refused by row and column.
  w.MSFGS->setTextMatrix(2, Rem, "");
  // Covers levels and a height in different rows. The comma case gets its own hint about the
  // decimal point.
  const struct {
    int row, col;
    const char* text;
    std::string refusal;
  } cells[] = {
      {1, GL, "abc",
       "Row 1 (00-020), column 3 (G.L.): \"abc\" holds no number; it must be a level (from -10,000 to 10,000 "
       "m)."},
      {1, GL, "12abc",
       "Row 1 (00-020), column 3 (G.L.): \"12abc\" is not a number; it must be a level (from -10,000 to "
       "10,000 m)."},
      {2, TBL, "103,5",
       "Row 2 (00-050), column 6 (TBL.): \"103,5\" is not a level (from -10,000 to 10,000 m): use a point "
       "for decimals."},
      {3, Hgt, "-",
       "Row 3 (01-250), column 8 (Hgt): \"-\" holds no number; it must be a depth or height (from -10,000 "
       "to 10,000 m)."},
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(c.text);
    const std::string was = w.MSFGS->textMatrix(c.row, c.col);
    w.MSFGS->setTextMatrix(c.row, c.col, c.text);
    forms::ScriptedUi s;
    s.expect(c.refusal + " Nothing was saved.");
    w.cmdSave->press();
    EXPECT_EQ(storedText("SELECT * FROM LSect ORDER BY Chn"), stored);
    EXPECT_EQ(readFile(dir / "Canl.csv"), "before\r\n");
    // Puts the old text back, so that the next case has one bad cell and its message names the
    // right one.
    w.MSFGS->setTextMatrix(c.row, c.col, was);
  }
  EXPECT_FALSE(told);

  // Headings only: Save succeeds, empties Canl.csv and refills the main list with the six
  // chainages, but does not call onStored.
  w.MSFGS->setRows(1);
  {
    forms::ScriptedUi s;
    w.cmdSave->press();
  }
  EXPECT_EQ(readFile(dir / "Canl.csv"), "");
  EXPECT_EQ(m.lstChn->listCount(), 6);
  EXPECT_FALSE(told) << "nothing was stored";
}

// Imported rows reach the level labels only through Save and Show; Draw right after the import
// says so, and draws once they have.
TEST_F(CanalWindow, DrawAfterAnImportAsksForSaveAndShowFirst) {
  // The project's single row has no RNum, so the window opens without any canal level and the
  // labels cannot serve the imported rows.
  frmLSect2& w = open({{"00-000", Fields{{"Grl", 100.0f}}, {{"C", 0, 100, 0}}}});
  fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", dir / "LRod.dxf");
  const fs::path file = writeCsv("canal.csv",
                                 "Chn,Dist,GL,CBL,FSL,TBL\r\n"
                                 "1250,0,101.5,99.2,100.7,102\r\n"
                                 "1270,20,101,99,100.5,101.8\r\n"
                                 "1290,20,100.5,98.8,100.3,101.5\r\n");
  const char* ask =
      "The imported rows have no levels in the window yet: press Save, then Show them (From Chn. and To "
      "Chn.), then Draw L-Section.";
  {
    forms::ScriptedUi s;
    s.answerOpenFile(file);
    w.cmdData->press();
    ASSERT_EQ(w.MSFGS->rows(), 4);
    s.expect(ask);
    w.cmdDrawLSect->press();
    w.cmdSave->press();
    // The same message is expected again after the Save: Save alone does not bring the levels into
    // the window, Show has to follow.
    s.expect(ask);
    w.cmdDrawLSect->press();
    // Both messages must really have come up; one left over would mean that a press went through
    // without asking.
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(road::AcadDoc, nullptr) << "nothing drawn";
  w.cboFrChn->setText("01-250");
  w.cboToChn->setText("01-290");
  {
    forms::ScriptedUi s;
    w.cmdShow->press();
    EXPECT_EQ(w.lblMn->caption(), "98.800");
    w.cmdDrawLSect->press();
  }
  // Read from the disk, so the layer proves that the drawing was saved, not just changed in
  // memory.
  auto drawn = cad::Document::load(dir / "LRod.dxf");
  EXPECT_TRUE(drawn->layers().find("G-01-250-01-290"));
}

TEST_F(CanalWindow, DrawLSectDrawsTheTableIntoLRodAndSavesIt) {
  frmLSect2& w = open();
  fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", dir / "LRod.dxf");
  w.chkGLD->setValue(1);
  // A horizontal scale of 0 must come back as 1000. The vertical scale is set after it because a
  // change of the horizontal one overwrites it; the loop over refused scales keeps the same order.
  w.cboHScale->setText("0");
  w.txtVScale->setText("100");
  {
    forms::ScriptedUi s;
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(w.txtPLName->text(), "G-00-020-01-250X");
  EXPECT_EQ(w.cboHScale->text(), "1000");
  EXPECT_EQ(w.MSFGS->row(), 1);
  EXPECT_EQ(w.MSFGS->col(), CBL);
  // The levels are widened to whole metres, 99.25 down to 99 and 104.2 up to 105.
  EXPECT_FLOAT_EQ(w.MinRL, 99);
  EXPECT_FLOAT_EQ(w.MaxRL, 105);
  auto file = cad::Document::load(dir / "LRod.dxf");
  int texts = 0, dashed = 0;
  for (cad::Entity* e : file->modelSpace().entities()) {
    // Skips whatever the copied rod1.dxf already holds, so the counts cover this section alone.
    if (e->layer() != "G-00-020-01-250X") continue;
    if (e->kind() == cad::EntityKind::Text) {
      const auto* t = static_cast<const cad::Text*>(e);
      texts += t->widthFactor == 0.81;
      if (t->text == "99") {
        EXPECT_EQ(t->getXData("MY_APP").size(), 2u);
      }
    }
    if (e->kind() == cad::EntityKind::LwPolyline && static_cast<cad::LwPolyline*>(e)->linetype() == "DASHED")
      ++dashed;
  }
  // Seven texts for each of the four table rows. Show was not pressed, so 01-250 and 01-250X are
  // both still there.
  EXPECT_EQ(texts, 4 * 7);
  // The ground line is the single dashed one, from chkGLD above.
  EXPECT_EQ(dashed, 1);

  // A scale below 1:1 is refused before the drawing is touched.
  const std::string drawn = readFile(dir / "LRod.dxf");
  for (auto [h, v, box] :
       {std::tuple{"1000", "0.5", "Ver. Scale 1: \"0.5\""}, {"0.5", "100", "Hor. Scale 1: \"0.5\""}}) {
    w.cboHScale->setText(h);
    w.txtVScale->setText(v);
    forms::ScriptedUi s;
    s.expect(std::string(box) + " is not a scale that can be drawn*");
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(readFile(dir / "LRod.dxf"), drawn);
  w.cboHScale->setText("1000");
  w.txtVScale->setText("100");

  // One row below the heading: after the layer step, nothing drawn, nothing saved.
  w.MSFGS->setRows(2);
  {
    forms::ScriptedUi s;
    s.expect("First Press Show Butten..");
    w.cmdDrawLSect->press();
  }
  // The first draw left a layer named after the range, so this attempt takes the name with one
  // more X. The box keeps that name although nothing was drawn.
  EXPECT_EQ(w.txtPLName->text(), "G-00-020-01-250XX");
  // The file has no such layer because the draw stopped before saving.
  EXPECT_FALSE(cad::Document::load(dir / "LRod.dxf")->layers().find("G-00-020-01-250XX"));

  // "...." binds the drawing only.
  forms::ScriptedUi s;
  w.cmdConnect->press();
  ASSERT_TRUE(road::AcadDoc);
  EXPECT_EQ(road::AcadDoc->name(), "LRod.dxf");
}

}  // namespace
