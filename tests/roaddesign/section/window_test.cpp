// The main window through the scripted Ui: opening a project, edit mode, closing.
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/varnok.h"
#include "shared/helpwin/helpwin.h"
#include "shared/project/layout.h"

namespace fs = std::filesystem;
using sectiontest::LRow;

namespace {

class SectionWindow : public sectiontest::ProjectFixture {};

std::vector<std::string> listed(const frmMain& w) {
  std::vector<std::string> out;
  for (int i = 0; i < w.lstChn->listCount(); ++i) out.push_back(w.lstChn->list(i));
  return out;
}

TEST_F(SectionWindow, OpensProjectWithNameFolderSortedListAndLastEntrySelected) {
  // Rows stored out of order, with a duplicate chainage and an empty one.
  fs::path dir = makeProject("NH4", {{"00-040"}, {"00-000"}, {"00-020X"}, {""}, {"00-020"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));

  EXPECT_EQ(w.txPName->text(), "NH4 Widening");
  EXPECT_EQ(w.lblPath->caption(), dir.string() + "/");
  EXPECT_EQ(road::PrjPath, dir.string() + "/");
  EXPECT_EQ(listed(w), (std::vector<std::string>{"00-000", "00-020", "00-020X", "00-040"}));
  EXPECT_EQ(w.lstChn->listIndex(), 3);
  EXPECT_TRUE(w.txtChn->text().empty()) << "selecting does not load the chainage";
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(w.cmdDraw->caption(), "Connect AutoCA&D");
  EXPECT_EQ(w.MSFG->rows(), 2);
  EXPECT_EQ(w.MSFG->textMatrix(0, 2), "G.R.L.");
  EXPECT_EQ(w.MSFG->textMatrix(1, 0), "Center");
  EXPECT_EQ(w.cboDgOft->text(), "2");
  EXPECT_FLOAT_EQ(w.RndStp, 0.005f);
  EXPECT_TRUE(road::DbRoad.isOpen());
  EXPECT_TRUE(road::RsOthr.isOpen());
}

TEST_F(SectionWindow, EmptyProjectListsNothingAndNameStaysEmpty) {
  fs::path dir = makeProject("Empty", {}, "");
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  EXPECT_EQ(w.lstChn->listCount(), 0);
  EXPECT_EQ(w.lstChn->listIndex(), -1);
  EXPECT_EQ(w.txPName->text(), "");
}

TEST_F(SectionWindow, FailedConnectionShowsMessageAndLeavesNothingOpen) {
  fs::path good = makeProject("Good", {{"00-000"}});
  fs::path missing = root / "NoDatabase";
  fs::create_directories(missing);
  forms::ScriptedUi s;
  // A project open before: the failed open must not leave its cursors in use either.
  road::connectProject(good.string() + "/");
  s.expect("Could not find file*");
  EXPECT_FALSE(forms::get<frmMain>().openProject(missing.string()));
  EXPECT_FALSE(forms::isLoaded<frmMain>());
  EXPECT_FALSE(road::DbRoad.isOpen());
  EXPECT_FALSE(road::RsLSect.isOpen());
  EXPECT_EQ(closedCalls, 0) << "the caller goes back to the chooser itself";
  EXPECT_FALSE(fs::exists(program / "Setup.ini")) << "a failed open is not a close";
}

TEST_F(SectionWindow, EditAndCancelSwitchTheFrames) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));

  s.expect("1st Select Chainage which you want to EDIT...");
  w.cmdEdit->press();
  EXPECT_FALSE(w.editMode());

  w.txtChn->setText("00-000");
  w.MSFG->setRows(4);
  w.MSFG->setTextMatrix(3, 0, "Left");
  w.cmdEdit->press();
  EXPECT_TRUE(w.editMode());
  EXPECT_TRUE(w.f2->isVisibleTo(&w));
  EXPECT_TRUE(w.f3->isVisibleTo(&w));
  EXPECT_FALSE(w.f1->isVisibleTo(&w));
  EXPECT_FALSE(w.lstChn->isEnabled());
  EXPECT_FALSE(w.fChn->isEnabled());
  EXPECT_TRUE(w.txtChn->isEnabled());
  EXPECT_TRUE(w.fRW->isEnabled());
  EXPECT_TRUE(w.cmdLayer->isEnabled());
  EXPECT_FALSE(w.mnuFile->enabled());
  EXPECT_FALSE(w.mnuHelp->enabled());
  EXPECT_EQ(w.CurSd, "L");
  EXPECT_TRUE(w.OldSec);

  w.MSFG->setTextMatrix(2, 2, "101.5");  // typed values stay after Cancel
  w.cmdCancel->press();
  EXPECT_FALSE(w.editMode());
  EXPECT_TRUE(w.f1->isVisibleTo(&w));
  EXPECT_FALSE(w.f2->isVisibleTo(&w));
  EXPECT_TRUE(w.lstChn->isEnabled());
  EXPECT_FALSE(w.txtChn->isEnabled());
  EXPECT_FALSE(w.cmdShifting->isEnabled());
  EXPECT_TRUE(w.mnuFile->enabled());
  EXPECT_EQ(w.MSFG->textMatrix(2, 2), "101.5");
}

// File > Exit chosen with the mouse in the open menu, after another window was opened and
// closed: the program ends once the menu has finished with itself (its window unloaded inside
// the menu's own action left Qt writing into the freed menu).
TEST_F(SectionWindow, ExitFromTheMenuEndsTheProgramAfterTheMenuIsDone) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  s.onModal<frmTools>([](frmTools& t) { forms::unload(t); });
  w.mnuDesigns->trigger();
  QApplication::processEvents();

  // File opened from the menu bar and Exit clicked, as a user does.
  auto* bar = w.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QMenu* file = w.mnuFile->menu();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  const QPoint exitAt = file->actionGeometry(w.mnuExit->action()).center();
  QTest::mouseMove(file, exitAt);
  QTest::mouseClick(file, Qt::LeftButton, {}, exitAt);
  EXPECT_FALSE(file->isVisible()) << "the menu has closed, and is still there while its action ends";

  // The program's event loop is left with 0 once the menu is done (a guard ends a loop that
  // nothing leaves).
  QEventLoop loop;
  QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
  EXPECT_EQ(loop.exec(), 0);
  EXPECT_FALSE(forms::isLoaded<frmMain>());
}

TEST_F(SectionWindow, CloseIsRefusedWhileEditing) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  w.txtChn->setText("00-000");
  w.cmdEdit->press();

  s.expect("Current C/S is not saved, 1st save it");
  w.close();  // the close box
  EXPECT_TRUE(forms::isLoaded<frmMain>());
  EXPECT_TRUE(road::DbRoad.isOpen());
  EXPECT_FALSE(fs::exists(program / "Setup.ini"));
  EXPECT_EQ(closedCalls, 0);

  // Exit (Ctrl+X) does not end the program over the section being edited either.
  int exits = 0;
  auto exitBefore = road::exitProgram;
  road::exitProgram = [&] { ++exits; };
  s.expect("Current C/S is not saved, 1st save it");
  w.mnuExit->trigger();
  EXPECT_EQ(exits, 0);
  w.cmdCancel->press();
  w.mnuExit->trigger();
  EXPECT_EQ(exits, 1);
  road::exitProgram = exitBefore;
}

TEST_F(SectionWindow, CloseWritesSettingsAndRecentListAndReturnsToChooser) {
  fs::path dir = makeProject("NH4", {{"02-540"}, {"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  w.cmdExit->press();

  EXPECT_FALSE(forms::isLoaded<frmMain>());
  EXPECT_FALSE(road::DbRoad.isOpen());
  EXPECT_EQ(closedCalls, 1);
  std::string setup = readFile(program / "Setup.ini");
  EXPECT_EQ(
      setup,
      "c00-ByLayer\r\nc01-ByLayer\r\nc02-ByLayer\r\nc03-ByLayer\r\nc04-ByLayer\r\nc05-ByLayer\r\n"
      "c06-ByLayer\r\nIncr25\r\nArea0\r\nFRLD1\r\nGRLD0\r\nGSlp0.5\r\nDigt3\r\nTmpl13\r\nNilQ1\r\nSmeG0\r\n");
  EXPECT_EQ(readFile(program / "KZT.KZT"),
            dir.string() + "/|NH4 Widening|00-000|02-540\r\n||||\r\n||||\r\n||||\r\n||||\r\n");
}

TEST_F(SectionWindow, CloseBoxRunsTheCloseSequenceOnce) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  w.close();
  EXPECT_FALSE(forms::isLoaded<frmMain>());
  EXPECT_EQ(closedCalls, 1);
  EXPECT_TRUE(fs::exists(program / "Setup.ini"));
  EXPECT_FALSE(road::DbRoad.isOpen());
}

TEST_F(SectionWindow, UnwritableSettingsAreReportedAndTheCloseGoesOn) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  fs::create_directories(program / "Setup.ini");  // a folder where the file should be
  s.expect("*");
  w.cmdExit->press();
  EXPECT_EQ(s.shown().size(), 1u);
  EXPECT_FALSE(forms::isLoaded<frmMain>());
  EXPECT_EQ(closedCalls, 1);
  EXPECT_TRUE(fs::exists(program / "KZT.KZT"));
}

// A project made without its lines has an opening's log record first: it is never shown as the
// name, and leaving the empty box keeps it; a typed name takes its place.
TEST_F(SectionWindow, ProjectNameIsStoredWhenTheBoxLosesFocus) {
  const std::string log = road::logRecord(road::kLogStart, vb::Date{2024, 3, 5, 10, 15, 30});
  struct Case {
    std::string stored, shown, typed, kept;
  } cases[] = {
      {"NH4 Widening", "NH4 Widening", "SH9 Bypass", "SH9 Bypass"},
      {"NH4 Widening", "NH4 Widening", "", ""},
      {log, "", "", log},
      {log, "", "SH9 Bypass", "SH9 Bypass"},
  };
  int n = 0;
  for (const Case& c : cases) {
    fs::path dir = makeProject("P" + std::to_string(++n), {{"00-000"}}, c.stored);
    forms::ScriptedUi s;
    frmMain& w = forms::get<frmMain>();
    ASSERT_TRUE(w.openProject(dir.string()));
    EXPECT_EQ(w.txPName->text(), c.shown) << n;
    w.txPName->setText(c.typed);
    w.txPName_LostFocus();
    w.cmdExit->press();
    dao::Database db = openDb(dir);
    dao::Recordset d = db.openTable("dddd");
    EXPECT_EQ(d.get("dddd").toText(), c.kept) << n;
  }
}

TEST_F(SectionWindow, LaterWindowsAreDisabledAndSaveAsIsNotComplete) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  EXPECT_TRUE(w.cmdstat->isEnabled()) << "the statement window shows itself through its hook";
  EXPECT_FALSE(w.cmdLSect->isEnabled());
  for (auto* m : {w.mnuQry, w.mnuPlan, w.mnuLay, w.mnuFB}) EXPECT_FALSE(m->enabled()) << m->caption();
  EXPECT_EQ(w.mnuQry->action()->shortcut().toString().toStdString(), "Ctrl+Q");
  EXPECT_EQ(w.mnuPlan->action()->shortcut().toString().toStdString(), "F4");
  s.expect("Yet not complete...");
  w.mnuSaveas->trigger();
  s.onModal<frmTools>([](frmTools& t) {
    EXPECT_EQ(t.caption(), "Tools.");
    forms::unload(t);
  });
  w.mnuDesigns->trigger();
  EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmTools"}));
}

}  // namespace

namespace {
// Grabs the window with a fixture project open; with SECTION_SCREENSHOT set, the picture is
// saved there (to look at it under a real X server).
TEST_F(SectionWindow, GrabsTheOpenWindow) {
  fs::path dir = makeProject("NH4", {{"00-000"}, {"00-020"}, {"00-040"}});
  writeFile(dir / "tmp.tmp", "00-000\r\n00-040\r\n");
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  w.resize(1200, 760);
  w.txtChn->setText("00-020");
  const char* rows[][7] = {{"Center", "0", "100.25", "101", "0.75", "--", "--"},
                           {"Left", "2.5", "100.1", "100.93", "0.83", "--", "2.1"},
                           {"Right", "3", "101.2", "100.86", "--", "0.34", "0.8"}};
  w.MSFG->setRows(4);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 7; ++c) w.MSFG->setTextMatrix(r + 1, c, rows[r][c]);
  w.FndDtm();
  QApplication::processEvents();
  QPixmap shot = w.grab();
  EXPECT_FALSE(shot.isNull());
  if (const char* out = std::getenv("SECTION_SCREENSHOT")) {
    EXPECT_TRUE(shot.save(out));
  }
}
}  // namespace

namespace {
TEST_F(SectionWindow, ChainageTextsFollowTheKmDigitsOfTheOpenWindow) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  {
    frmMain& w = forms::get<frmMain>();
    ASSERT_TRUE(w.openProject(dir.string()));
    w.cmdExit->press();
  }
  // The closed window is deleted only later; the next one's setting must hold meanwhile and after.
  frmMain& again = forms::get<frmMain>();
  ASSERT_TRUE(again.openProject(dir.string()));
  again.cboKmDgt->setText("3");
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  float m = 2540;
  EXPECT_EQ(road::objG2().FToS(m), "002-540");
}
}  // namespace
