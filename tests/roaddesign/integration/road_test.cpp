// The main road of the road design program, end to end through the scripted Ui: start-up and
// login, a new project from the chooser, a section typed through the grid's keys, checked,
// saved and loaded again, the close back to the chooser and the opening from the recent list,
// and a batch check-and-save. Program and home folders are temporary, with the shipped
// templates, login store and font copied from the build's program folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cad/application.h"
#include "platform/dao/database.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/gridkeys.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/wiring.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/infosis.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/windows/login_window.h"
#include "shared/windows/program.h"
#include "tests/roaddesign/integration/carvelo_wiring.h"
#include "tests/roaddesign/integration/shipped_folders.h"

namespace fs = std::filesystem;
using forms::Answer;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class CarveloRoad : public ::testing::Test, public ShippedFolders {
 protected:
  void SetUp() override {
    make({"Rod.mdb", "rod.dxf", "rod1.dxf", "suprt.dll", "fnt.fnt", "dbkeys.ini"},
         {"Rod.mdb", "rod.dxf", "rod1.dxf", "suprt.dll"});
    saved_ = fs::current_path();
    sharedwin::endProgramHook() = [this] { ++ended; };
    road::exitProgram = [this] { ++ended; };
    road::connectChooserAndMainWindow();
  }

  void TearDown() override {
    endCarvelo();
    fs::current_path(saved_);
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }

  // Start-up and the password "road": the chooser.
  road::frmOpen& loggedIn(forms::ScriptedUi&) {
    road::Main();
    auto& login = forms::get<sharedwin::frmLogin>();
    login.txtPassword->setText("road");
    login.cmdOK->press();
    EXPECT_TRUE(forms::isLoaded<road::frmOpen>());
    return forms::get<road::frmOpen>();
  }

  // New in the chooser, a folder name and a project name typed in the project information: the
  // main window on the new project.
  frmMain& newProject(forms::ScriptedUi& s, const std::string& folder, const std::string& name) {
    loggedIn(s).cmdNew->press();
    EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
    road::frmInfosis& info = forms::get<road::frmInfosis>();
    info.txtPath->setText(folder);
    info.txtPName->setText(name);
    info.cmdOK->press();
    EXPECT_TRUE(forms::isLoaded<frmMain>());
    return forms::get<frmMain>();
  }

  // New chainage, then the readings typed key by key from the centre's G.R.L.: the centre
  // G.R.L. and F.R.L., then offset and G.R.L. pairs of the left, then of the right (a falling
  // offset starts the right side).
  static void typeNewSection(frmMain& w, const std::string& centre, const std::string& readings) {
    w.cmdNew->press();
    ASSERT_TRUE(w.editMode());
    w.MSFG->setRow(1);
    w.MSFG->setCol(section::kGrl);
    forms::sim::typeText(w.MSFG, centre);
    forms::sim::typeText(w.MSFG, readings);
  }

  // The design panels of a 10 m formation with a 7 m carriageway, filling 2:1, cutting 1:1.
  static void fillPanels(frmMain& w) {
    w.optWLR->setValue(true);
    w.txtLW->setText("5");
    w.txtRW->setText("5");
    w.txtCamWt[0].setText("3.5");
    w.txtCamWt[1].setText("3.5");
    w.cboFill->setText("2");
    w.cboCut->setText("1");
  }

  static Rows cells(const frmMain& w) {
    Rows out;
    for (int r = 1; r < w.MSFG->rows(); ++r) {
      out.emplace_back();
      for (int c = 0; c < w.MSFG->cols(); ++c) out.back().push_back(w.MSFG->textMatrix(r, c));
    }
    return out;
  }
  // The grid as numbers: the side's first letter, then each cell's number. A check and a load
  // write the same values in different forms ("Center" and "Centr", "-" and "--", "100.0" and
  // "100.00").
  static std::vector<std::vector<double>> values(const frmMain& w) {
    std::vector<std::vector<double>> out;
    for (int r = 1; r < w.MSFG->rows(); ++r) {
      out.emplace_back();
      out.back().push_back(w.MSFG->textMatrix(r, 0).substr(0, 1)[0]);
      for (int c = 1; c < 7; ++c) out.back().push_back(vb::Val(w.MSFG->textMatrix(r, c)));
    }
    return out;
  }
  static void expectSameValues(const std::vector<std::vector<double>>& got,
                               const std::vector<std::vector<double>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t r = 0; r < got.size(); ++r)
      for (size_t c = 0; c < got[r].size(); ++c)
        EXPECT_NEAR(got[r][c], want[r][c], 1e-4) << "row " << r + 1 << ", column " << c;
  }
  static std::vector<std::string> areas(const frmMain& w) {
    std::vector<std::string> out;
    for (const forms::Label* l :
         {w.lblFL, w.lblFR, w.lblFT, w.lblCL, w.lblCR, w.lblCT, w.lblGL, w.lblGR, w.lblGT})
      out.push_back(l->caption());
    return out;
  }
  static std::vector<std::string> listed(const frmMain& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.lstChn->listCount(); ++i) out.push_back(w.lstChn->list(i));
    return out;
  }
  static int indexOf(const frmMain& w, const std::string& chn) {
    for (int i = 0; i < w.lstChn->listCount(); ++i)
      if (w.lstChn->list(i) == chn) return i;
    return -1;
  }
  // A double click on the chainage's entry in the list.
  static void load(frmMain& w, const std::string& chn) {
    const int at = indexOf(w, chn);
    ASSERT_GE(at, 0) << chn << " is not listed";
    w.lstChn->setListIndex(at);
    ASSERT_TRUE(w.lstChn->onDblClick);
    w.lstChn->onDblClick();
  }

  dao::Database openDb(const fs::path& dir) {
    return dao::Database::open(dir / "Road.mdb", dbkeys::password(dbkeys::Key::Project));
  }
  // The stored LSect areas and the CSect readings of a chainage, as text.
  std::vector<std::string> stored(const fs::path& dir, const std::string& chn) {
    dao::Database db = openDb(dir);
    std::vector<std::string> out;
    auto ls = db.openQuery("SELECT LfA, RfA, LcA, RcA FROM LSect WHERE Chn = ?", {chn});
    if (ls.eof()) return out;
    for (int c = 0; c < 4; ++c) out.push_back(ls.get(c).toText());
    auto cs =
        db.openQuery("SELECT Side, Oft, Grl, Frl, Calc FROM CSect WHERE Chn = ? ORDER BY Side, Oft", {chn});
    for (; !cs.eof(); cs.moveNext()) {
      std::string r;
      for (int c = 0; c < 5; ++c) r += cs.get(c).toText() + " ";
      out.push_back(r);
    }
    return out;
  }

  int ended = 0;

 private:
  fs::path saved_;
};

// A fill section on falling ground: the template meets the ground on both sides.
const char* kCentre = "100\r100.8\r";
const char* kReadings =
    "2\r100.1\r5\r100.2\r9\r100.3\r14\r100.4\r3\r99.9\r6\r99.8\r10\r99.7\r16\r99.6";  // no Enter after the
                                                                                      // last: it would start
                                                                                      // another reading

TEST_F(CarveloRoad, LoginRefusesAWrongPasswordThenRoadOpensTheChooser) {
  forms::ScriptedUi s;
  road::Main();
  ASSERT_TRUE(forms::isLoaded<sharedwin::frmLogin>());
  auto& login = forms::get<sharedwin::frmLogin>();
  EXPECT_TRUE(login.isVisible());
  EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
  for (const char* wrong : {"Road", "roa", "", "road "}) {
    SCOPED_TRACE(std::string("password \"") + wrong + "\"");
    s.expect("Invalid Password, try again!");
    login.txtPassword->setText(wrong);
    login.cmdOK->press();
    EXPECT_TRUE(forms::isLoaded<sharedwin::frmLogin>());
    EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
  }
  login.txtPassword->setText("road");
  login.cmdOK->press();
  EXPECT_FALSE(forms::isLoaded<sharedwin::frmLogin>());
  ASSERT_TRUE(forms::isLoaded<road::frmOpen>());
  EXPECT_TRUE(forms::get<road::frmOpen>().isVisible());
  EXPECT_EQ(ended, 0);
}

TEST_F(CarveloRoad, CancelInTheLoginEndsTheProgram) {
  forms::ScriptedUi s;
  road::Main();
  forms::get<sharedwin::frmLogin>().cmdCancel->press();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
}

TEST_F(CarveloRoad, NewProjectFromTheChooserArrivesInTheMainWindowWithItsName) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "NH4", "Ring Road Widening");
  const fs::path dir = home / "Road" / "NH4";
  EXPECT_TRUE(fs::exists(dir / "Road.mdb"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.txPName->text(), "Ring Road Widening");
  EXPECT_EQ(w.lblPath->caption(), dir.string() + "/");
  EXPECT_EQ(road::PrjPath, dir.string() + "/");
  EXPECT_TRUE(road::DbRoad.isOpen());
  EXPECT_EQ(w.lstChn->listCount(), 0);
  EXPECT_FALSE(road::NewPrj) << "the main window's start ends the new-project mode";
  EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
  EXPECT_FALSE(forms::isLoaded<road::frmInfosis>() && forms::get<road::frmInfosis>().isVisible());
}

TEST_F(CarveloRoad, TypedSectionIsCheckedSavedAndLoadsBackAsItWasShown) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "NH4", "Ring Road");
  const fs::path dir = home / "Road" / "NH4";
  typeNewSection(w, kCentre, kReadings);
  EXPECT_EQ(w.txtChn->text(), "00-000");
  const Rows typed = cells(w);
  ASSERT_EQ(typed.size(), 9u);
  EXPECT_EQ((std::vector<std::string>{typed[0][0], typed[0][1], typed[0][2], typed[0][3]}),
            (std::vector<std::string>{"Center", "0", "100", "100.8"}));
  EXPECT_EQ(typed[4][0], "Left");
  EXPECT_EQ(typed[4][1], "14");
  EXPECT_EQ(typed[5][0], "Right");
  EXPECT_EQ(typed[8][2], "99.6");
  fillPanels(w);

  w.cmdChk->press();
  EXPECT_TRUE(s.shown().empty()) << (s.shown().empty() ? "" : s.shown().front());
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_GT(w.MSFG->rows(), 10) << "the check inserts the formation and meeting points";
  const std::vector<std::string> shownAreas = areas(w);
  EXPECT_GT(vb::Val(w.lblFL->caption()), 0.0) << "a section in filling shows its filling left";
  EXPECT_GT(vb::Val(w.lblFR->caption()), 0.0);
  EXPECT_NEAR(vb::Val(w.lblFT->caption()), vb::Val(w.lblFL->caption()) + vb::Val(w.lblFR->caption()), 0.01);
  EXPECT_EQ(w.lblCT->caption(), "--") << "nothing to cut";
  EXPECT_FALSE(w.txtDtm->text().empty());
  EXPECT_LT(vb::Val(w.txtDtm->text()), 99.6) << "the datum lies below the lowest level";
  const auto checked = values(w);
  const std::string datum = w.txtDtm->text();
  std::vector<bool> inserted;
  for (int r = 1; r < w.MSFG->rows(); ++r)
    inserted.push_back(w.MSFG->cellBackColor(r, section::kOffset) == section::kCalcColor);
  EXPECT_EQ(std::count(inserted.begin(), inserted.end(), true), 5) << "the check's points are marked";

  w.cmdSave->press();
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(listed(w), std::vector<std::string>{"00-000"});
  const auto rows = stored(dir, "00-000");
  ASSERT_EQ(rows.size(), 4u + checked.size());
  EXPECT_NEAR(vb::Val(rows[0]), vb::Val(w.lblFL->caption()), 0.01) << "LfA";
  EXPECT_NEAR(vb::Val(rows[1]), vb::Val(w.lblFR->caption()), 0.01) << "RfA";

  // Another section in between, then the first again by double click.
  w.Initl();
  for (const auto& l : {w.lblFL, w.lblFR, w.lblFT}) l->setCaption("");
  w.txtDtm->setText("");
  load(w, "00-000");
  EXPECT_TRUE(s.shown().empty()) << (s.shown().empty() ? "" : s.shown().back());
  EXPECT_EQ(w.txtChn->text(), "00-000");
  expectSameValues(values(w), checked);
  for (int r = 1; r < w.MSFG->rows(); ++r)
    EXPECT_EQ(w.MSFG->cellBackColor(r, section::kOffset) == section::kCalcColor, inserted[r - 1]) << r;
  // The labels come back as numbers; the fill total is worked out again from the stored sides'
  // three-decimal areas, so it may move by one in the last place.
  const std::vector<std::string> loadedAreas = areas(w);
  for (size_t k = 0; k < loadedAreas.size(); ++k)
    EXPECT_NEAR(vb::Val(loadedAreas[k]), vb::Val(shownAreas[k]), k == 2 ? 0.0011 : 1e-6) << k;
  EXPECT_EQ(w.txtDtm->text(), datum);
  EXPECT_EQ(w.txtLW->text(), "5");
  EXPECT_EQ(w.txtCamWt[1].text(), "3.5");
  EXPECT_EQ(w.cboFill->text(), "2");
}

TEST_F(CarveloRoad, CloseGoesBackToTheChooserWhoseRecentListOpensTheProjectAgain) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "SH9", "State Highway 9");
  const fs::path dir = home / "Road" / "SH9";
  typeNewSection(w, kCentre, kReadings);
  fillPanels(w);
  w.cmdChk->press();
  w.cmdSave->press();
  ASSERT_EQ(listed(w), std::vector<std::string>{"00-000"});

  w.cmdExit->press();
  EXPECT_FALSE(forms::isLoaded<frmMain>());
  EXPECT_FALSE(road::DbRoad.isOpen());
  ASSERT_TRUE(forms::isLoaded<road::frmOpen>());
  road::frmOpen& chooser = forms::get<road::frmOpen>();
  EXPECT_TRUE(chooser.isVisible());
  EXPECT_EQ(chooser.MSFG->textMatrix(1, 1), dir.string() + "/") << "the project heads the recent list";
  EXPECT_EQ(ended, 0);

  chooser.cmdL5->press();
  chooser.MSFG->setRow(1);
  chooser.MSFG_DblClick();
  EXPECT_TRUE(s.shown().empty()) << (s.shown().empty() ? "" : s.shown().back());
  ASSERT_TRUE(forms::isLoaded<frmMain>());
  frmMain& again = forms::get<frmMain>();
  EXPECT_TRUE(again.isVisible());
  EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
  EXPECT_EQ(listed(again), std::vector<std::string>{"00-000"});
  EXPECT_EQ(again.txPName->text(), "State Highway 9");
  EXPECT_EQ(again.lblPath->caption(), dir.string() + "/");

  // Close once more: the recent list keeps the project once.
  again.cmdExit->press();
  ASSERT_TRUE(forms::isLoaded<road::frmOpen>());
  road::frmOpen& back = forms::get<road::frmOpen>();
  EXPECT_EQ(back.MSFG->textMatrix(1, 1), dir.string() + "/");
  EXPECT_NE(back.MSFG->textMatrix(2, 1), dir.string() + "/");

  // Exit in a chooser that the main window's Close showed again ends the program and writes no
  // end record: the session's records are the start records of the openings only.
  back.cmdexit->press();
  EXPECT_EQ(ended, 1);
  int starts = 0;
  {
    dao::Database db = openDb(dir);
    for (auto rs = db.openTable("dddd"); !rs.eof(); rs.moveNext()) {
      std::string plain;
      for (char c : rs.get("dddd").toText()) plain += static_cast<char>(c - road::kLogShift);
      EXPECT_NE(plain.substr(0, 5), road::kLogEnd);
      starts += plain.substr(0, 5) == "Start";
    }
  }
  EXPECT_GE(starts, 1) << "the opening from the recent list is logged";
}

TEST_F(CarveloRoad, BatchChecksAndSavesTheTypedChainagesAsSingleChecksDo) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "Batch", "Batch Road");
  const fs::path dir = home / "Road" / "Batch";
  // Three sections typed and saved unchecked, at 00-000, 00-025 and 00-050.
  const std::vector<std::string> centres = {"100\r100.8\r", "100\r99.2\r", "100\r100.5\r"};
  for (const std::string& c : centres) {
    typeNewSection(w, c, kReadings);
    fillPanels(w);
    w.cmdSave->press();
  }
  ASSERT_EQ(listed(w), (std::vector<std::string>{"00-000", "00-025", "00-050"}));
  std::vector<std::vector<std::string>> unchecked;
  for (const auto& chn : listed(w)) unchecked.push_back(stored(dir, chn));
  ASSERT_EQ(unchecked[0].size(), 4u + 9u);

  w.mnuAuto_Click();
  ASSERT_TRUE(w.ff5->visibleFlag());
  w.cboFrChn->setText("00-000");
  w.cboToChn->setText("00-050");
  w.cmdStart->press();
  EXPECT_TRUE(w.BatchFailures.empty());
  EXPECT_EQ(s.modeless().back(), "frmFront");
  EXPECT_FALSE(w.ff5->visibleFlag());
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(listed(w)[k]);
    const auto after = stored(dir, listed(w)[k]);
    EXPECT_GT(after.size(), unchecked[k].size()) << "the check inserted its points";
    EXPECT_NE(std::vector<std::string>(after.begin(), after.begin() + 4),
              std::vector<std::string>(unchecked[k].begin(), unchecked[k].begin() + 4))
        << "areas stored";
  }

  // The batch's stored result is the one a Check and a Save of the loaded section gives.
  const auto batched = stored(dir, "00-025");
  load(w, "00-025");
  w.Enb();
  w.cmdChk->press();
  s.answer("00-025 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  w.cmdSave->press();
  EXPECT_EQ(stored(dir, "00-025"), batched);
}

// The window as a user sees it on a 1280 x 1024 screen. The sizes come from the layout's own
// size hints, the ones the window takes when shown.
TEST_F(CarveloRoad, MainWindowKeepsItsWidthInEditModeAndFitsTheScreen) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "NH4", "Ring Road");
  const int viewing = w.minimumSizeHint().width();
  w.cmdNew->press();
  ASSERT_TRUE(w.editMode());
  QApplication::processEvents();
  EXPECT_EQ(w.minimumSizeHint().width(), viewing) << "the panels do not jump when editing starts";
  EXPECT_LE(w.minimumSizeHint().width(), 1280);
  EXPECT_LE(w.width(), 1280);
}

// A long project folder neither widens the window past the screen nor squeezes the name box: the
// folder label shows the end of the path, the whole path as its tool tip. The settings frame
// keeps to the same width.
TEST_F(CarveloRoad, ALongProjectFolderKeepsTheMainWindowWithinTheScreen) {
  forms::ScriptedUi s;
  const std::string folder(150, 'w');
  frmMain& w = newProject(s, folder, "Ring Road");
  w.show();
  QApplication::processEvents();
  EXPECT_LE(w.minimumSizeHint().width(), 1280);
  EXPECT_LE(w.width(), 1280);
  EXPECT_GE(w.txPName->width(), 100) << "the name box keeps its room";
  EXPECT_EQ(w.lblPath->caption(), road::PrjPath);
  EXPECT_EQ(w.lblPath->toolTipText(), road::PrjPath);
  const std::string shown = w.lblPath->text().toStdString();
  EXPECT_LT(shown.size(), road::PrjPath.size()) << "elided";
  EXPECT_EQ(shown.substr(shown.size() - 20), road::PrjPath.substr(road::PrjPath.size() - 20))
      << "the end of the path is shown";
  w.mnuSettings_Click();
  QApplication::processEvents();
  EXPECT_LE(w.width(), 1280);
  w.cmdOK_Click();
  QApplication::processEvents();
  EXPECT_LE(w.width(), 1280);
}

// The number boxes keep letters out but let the desktop's editing chords through, and a pasted
// text that typing could not bring in is refused whole.
TEST_F(CarveloRoad, NumberBoxesTakeTheEditingChordsAndRefuseAPasteTheyCannotTake) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "NH4", "Ring Road");
  w.cmdNew->press();
  ASSERT_TRUE(w.editMode());
  QApplication::processEvents();
  const int ctrl = forms::CtrlMask;
  for (forms::TextBox* box : {w.txtLW, &w.txtCrgCam[0], w.txtDtm}) {
    ASSERT_TRUE(box->isEnabled());
    box->setText("0");
    forms::sim::pressKey(box, forms::key::letter('a'), ctrl);
    forms::sim::typeText(box, "5");
    EXPECT_EQ(box->text(), "5") << "Ctrl+A selected the text";
    box->setText("12.5");
    forms::sim::pressKey(box, forms::key::letter('a'), ctrl);
    forms::sim::pressKey(box, forms::key::letter('c'), ctrl);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "12.5");
    forms::sim::pressKey(box, forms::key::letter('x'), ctrl);
    EXPECT_EQ(box->text(), "");
    forms::sim::pressKey(box, forms::key::letter('z'), ctrl);
    EXPECT_EQ(box->text(), "12.5");
    box->setText("");
    QGuiApplication::clipboard()->setText("1a2.3.4x");
    const int beeps = s.beeps();
    forms::sim::pressKey(box, forms::key::letter('v'), ctrl);
    EXPECT_EQ(box->text(), "") << "a paste with letters and a second point is refused whole";
    EXPECT_EQ(s.beeps(), beeps + 1);
    QGuiApplication::clipboard()->setText("12.34");
    forms::sim::pressKey(box, forms::key::letter('v'), ctrl);
    EXPECT_EQ(box->text(), "12.34");
  }
  // A box without a filter pastes as it is.
  QGuiApplication::clipboard()->setText("Ring Road 2");
  w.txPName->setText("");
  forms::sim::pressKey(w.txPName, forms::key::letter('v'), ctrl);
  EXPECT_EQ(w.txPName->text(), "Ring Road 2");
  // The name is stored in a field of 255 characters: the box takes no more.
  w.txPName->setText(std::string(300, 'n'));
  EXPECT_EQ(w.txPName->text().size(), 255u);
}

// A spreadsheet cell comes to the clipboard with its line end: pasted into a number box, the
// number is taken and stored; two cells, or a cell typing could not bring in, are refused whole.
TEST_F(CarveloRoad, ASpreadsheetCellPastedIntoANumberBoxIsTakenWithoutItsLineEnd) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "NH4", "Ring Road");
  typeNewSection(w, kCentre, kReadings);
  fillPanels(w);
  const int ctrl = forms::CtrlMask;
  const struct {
    const char* clipboard;
    const char* box;
  } cases[] = {{"7.5\r\n", "7.5"}, {"7.25\n", "7.25"}, {"6\n7\n", "5"}, {"6\r\n7\r\n", "5"}, {"1O\n", "5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    w.txtLW->setText("5");
    w.txtLW->selectAll();
    const int beeps = s.beeps();
    QGuiApplication::clipboard()->setText(c.clipboard);
    forms::sim::pressKey(w.txtLW, forms::key::letter('v'), ctrl);
    EXPECT_EQ(w.txtLW->text(), c.box);
    EXPECT_EQ(s.beeps() - beeps, std::string(c.box) == "5" ? 1 : 0);
  }
  w.txtLW->setText("");
  QGuiApplication::clipboard()->setText("6.5\r\n");
  forms::sim::pressKey(w.txtLW, forms::key::letter('v'), ctrl);
  w.cmdChk->press();
  w.cmdSave->press();
  EXPECT_TRUE(s.shown().empty()) << s.shown().front();
  dao::Database db = openDb(home / "Road" / "NH4");
  auto ls = db.openQuery("SELECT LRW FROM LSect WHERE Chn = ?", {std::string("00-000")});
  ASSERT_FALSE(ls.eof());
  EXPECT_EQ(ls.get(0).toText(), "6.5");
}

// The automatic-calculation frame is laid over the grid: it must hide the readings under it,
// or its captions and the grid's numbers print through one another.
TEST_F(CarveloRoad, AutoDrawFrameOverTheGridHidesTheReadingsUnderIt) {
  forms::ScriptedUi s;
  frmMain& w = newProject(s, "NH4", "Ring Road");
  typeNewSection(w, kCentre, kReadings);
  fillPanels(w);
  w.cmdSave->press();
  w.mnuAuto_Click();
  QApplication::processEvents();
  ASSERT_TRUE(w.ff5->isVisible());
  ASSERT_EQ(w.ff5->parentWidget(), w.MSFG->parentWidget());
  const QRect over = w.ff5->geometry().intersected(w.MSFG->geometry());
  if (over.isEmpty()) return;  // beside the grid: nothing to hide
  QWidget* top = w.ff5->parentWidget()->childAt(over.center());
  EXPECT_TRUE(top == w.ff5 || w.ff5->isAncestorOf(top)) << "the frame lies above the grid";
  EXPECT_TRUE(w.ff5->autoFillBackground()) << "the frame paints its own background";
}

}  // namespace
