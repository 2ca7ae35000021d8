/*
 * Covers the opening of an existing project, both through openProjectFolder directly and through
 * the chooser window. A successful opening copies missing drawings, appends a shifted start record
 * to dddd, adds missing tables and then notes the folder in Pelorin.tmp, so a failure at one step
 * shows in what the later steps left undone. The chooser hands the folder to the main window hook
 * and, if that fails, stays open and logs the end on Exit. The fixture counts program ends and
 * decides whether the main window opens.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/opening.h"
#include "shared/windows/program.h"
#include "tests/shared/project/project_fixture.h"

namespace fs = std::filesystem;
using road::frmOpen;

namespace {

class OpeningTest : public ::testing::Test, public ProjectFolders {
 protected:
  void SetUp() override {
    // Exit would end the program, so the hook counts the request instead and lets the test go on.
    sharedwin::endProgramHook() = [this] { ++ended; };
    road::mainWindowHook() = [this](const std::string& folder) {
      handedOver.push_back(folder);
      // The member is read at each call, so a test can switch it to false after the hook is
      // installed.
      return mainWindowOpens;
    };
  }
  void TearDown() override {
    forms::unloadAll();
    sharedwin::endProgramHook() = nullptr;
    road::mainWindowHook() = nullptr;
  }
  std::vector<std::string> dddd(const fs::path& dir) { return column(dir / "Road.mdb", "dddd", "dddd"); }
  // Undoes the storing of a log record, in which each character was moved up by kLogShift, so that
  // the words "Start" and "End" can be compared.
  static std::string plain(const std::string& record) {
    std::string s;
    for (char c : record) s += static_cast<char>(c - road::kLogShift);
    return s;
  }
  std::vector<std::string> handedOver;
  bool mainWindowOpens = true;
  int ended = 0;
};

TEST_F(OpeningTest, OpeningAppendsOneStartRecordMakesMissingTablesOnceAndNamesTheFolder) {
  // The project is made without the NLay and VCur tables, so that the first run has to add them
  // and the second finds them there.
  auto dir = project("NH4", false);
  forms::ScriptedUi s;
  for (int run = 1; run <= 2; ++run) {
    road::OpenedProject p;
    ASSERT_EQ(road::openProjectFolder(dir, p), road::OpenResult::Opened);
    EXPECT_EQ(p.folder, dir.string() + "/");
    EXPECT_TRUE(p.db.hasTable("NLay"));
    EXPECT_TRUE(p.db.hasTable("VCur"));
    EXPECT_EQ(p.db.tableNames().size(), 8u) << "the tables are made once";
    // Log and database are closed before dddd opens the same file to read the rows back.
    p.log.close();
    p.db.close();
    auto rows = dddd(dir);
    // Four project lines plus one start record for each run: 5 rows after the first, 6 after the
    // second.
    ASSERT_EQ(rows.size(), 4u + run);
    EXPECT_EQ(rows[0], "NH4") << "the project lines stay first";
    EXPECT_EQ(plain(rows.back()).substr(0, 5), "Start");
    EXPECT_EQ(rows.back().size(), 25u);
  }
  EXPECT_EQ(sys::readLines(prog / "Pelorin.tmp"), std::vector<std::string>{dir.string() + "/"});
  EXPECT_TRUE(fs::exists(dir / "Road.dxf"));
  EXPECT_TRUE(fs::exists(dir / "LRod.dxf"));
  // Opening also makes the project folder the current folder of the process.
  EXPECT_EQ(fs::current_path(), dir);
}

TEST_F(OpeningTest, TheChooserFallsBackToTheTopFolderWhenTheRememberedOneCannotBeShown) {
  fs::create_directories(home.path() / "Road");
  // The current folder is noted before the chooser is built, because the first case expects the
  // tool tip to name it.
  auto here = fs::current_path();
  struct Case {
    const char* name;
    std::vector<std::string> pelorin;  // empty: an empty file
    fs::path tip;                      // the folder the tool tip names
  } cases[] = {
      {"folder gone", {(home.path() / "Gone").string() + "/"}, fs::path()},
      {"empty file", {}, home.path() / "Road"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sys::writeLines(prog / "Pelorin.tmp", c.pelorin);
    forms::ScriptedUi s;
    frmOpen& w = forms::get<frmOpen>();
    EXPECT_EQ(w.Dir1->path(), home.path()) << "the home folder stands for the top of the drive";
    fs::path tip = c.tip.empty() ? sharedwin::normalFolder(here) : c.tip;
    EXPECT_EQ(w.cmdLast->toolTipText(), "Open Last Project " + tip.string())
        << "the tip is set before the fall-back";
    // The next case needs a chooser built afresh, since Pelorin.tmp is read while the window is
    // being made.
    forms::unloadAll();
  }
}

TEST_F(OpeningTest, ATableThatCannotBeMadeKeepsTheStartRecordButRecordsNoOpenProject) {
  auto dir = project("NH4", false);
  {
    // A table whose name differs only in letter case is not found, and its name is taken.
    dao::Database db = road::openProjectDb(dir / "Road.mdb");
    db.createTable({"nlay", {{"Chn", dao::FieldType::Text, 25}}, {}});
    db.close();
  }
  forms::ScriptedUi s;
  s.expect("The table 'NLay' already exists.");
  road::OpenedProject p;
  // NLay is tried before VCur, and the first failure stops the work, which is why VCur is still
  // missing at the end.
  EXPECT_EQ(road::openProjectFolder(dir, p), road::OpenResult::Failed);
  p.log.close();
  p.db.close();
  auto rows = dddd(dir);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(plain(rows[4]).substr(0, 5), "Start") << "written before the tables are made";
  EXPECT_FALSE(fs::exists(prog / "Pelorin.tmp")) << "a project that did not open is not recorded";
  EXPECT_FALSE(road::openProjectDb(dir / "Road.mdb").hasTable("VCur"));
}

TEST_F(OpeningTest, TheClockShowsTheWeekdayAndTheDateWithoutLeadingZeros) {
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  // Day and month may have one or two digits but no leading zero, while the time is padded to two.
  // "Tuesday- 5/3/2024[10:15:30]" matches, "Tuesday- 05/3/2024[10:15:30]" does not.
  std::regex clock(
      "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)- [1-9][0-9]?/[1-9][0-9]?/[0-9]{4}"
      "\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\]");
  EXPECT_TRUE(std::regex_match(w.lbltime->caption(), clock)) << w.lbltime->caption();
}

TEST_F(OpeningTest, AFolderWithoutAProjectDatabaseIsRefusedAndNothingIsWrittenIntoIt) {
  auto dir = home.path() / "Photos";
  fs::create_directories(dir);
  // An earlier folder is recorded first, so the last check can show that the refused one did not
  // replace it.
  road::writePelorin(home.path() / "Earlier");
  forms::ScriptedUi s;
  s.expect("Defined Path is not the project path or project database file is missing...!!!");
  road::OpenedProject p;
  EXPECT_EQ(road::openProjectFolder(dir, p), road::OpenResult::NotAProject);
  EXPECT_TRUE(fs::is_empty(dir)) << "no drawing is copied into a folder that is not a project";
  EXPECT_EQ(road::readPelorin(), (home.path() / "Earlier").string() + "/");
}

TEST_F(OpeningTest, ADrawingThatCannotBeCopiedStopsTheOpeningBeforeAnythingIsRecorded) {
  auto dir = project("NH4");
  fs::remove(prog / "rod.dxf");
  forms::ScriptedUi s;
  s.expect("File not found*");
  road::OpenedProject p;
  EXPECT_EQ(road::openProjectFolder(dir, p), road::OpenResult::Failed);
  EXPECT_FALSE(fs::exists(prog / "Pelorin.tmp"));
  // Still the four project lines: the drawings are copied before the start record is written, so a
  // failed copy leaves no trace in the log.
  EXPECT_EQ(dddd(dir).size(), 4u);

  // With its own drawing the project opens without the template.
  drawing(dir / "Road.dxf", "MINE");
  EXPECT_EQ(road::openProjectFolder(dir, p), road::OpenResult::Opened);
  p.db.close();
}

TEST_F(OpeningTest, TheChooserHandsTheOpenedFolderOverWithItsConnectionClosedAndCloses) {
  auto dir = project("NH4");
  road::writePelorin(dir);
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  EXPECT_EQ(w.Dir1->path(), dir) << "the chooser starts on the last project";
  EXPECT_EQ(w.lblName->caption(), "NH4");
  EXPECT_EQ(w.cmdLast->toolTipText(), "Open Last Project " + dir.string());
  w.cmdLast->press();
  EXPECT_EQ(handedOver, std::vector<std::string>{dir.string() + "/"});
  EXPECT_FALSE(forms::isLoaded<frmOpen>());
  // The project database is free again: an exclusive open succeeds.
  EXPECT_NO_THROW(road::openProjectDb(dir / "Road.mdb", dao::OpenMode::ExclusiveReadOnly).close());
  EXPECT_EQ(ended, 0);
}

TEST_F(OpeningTest, ExitAfterAnOpenedProjectStayedInTheChooserLogsTheEnd) {
  auto dir = project("NH4");
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  w.cmdOpen_Click();
  w.Dir1->setPath(dir);
  // With the hook reporting failure the project counts as opened, but the chooser stays on screen,
  // which is the state in which Exit has an end to log.
  mainWindowOpens = false;
  w.cmdOK->press();
  EXPECT_TRUE(forms::isLoaded<frmOpen>());
  EXPECT_TRUE(w.PrjOpn());
  w.cmdexit->press();
  EXPECT_EQ(ended, 1);
  auto rows = dddd(dir);
  // Four project lines, then the start and the end record. "End" is padded with two spaces to the
  // five letters of "Start".
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(plain(rows[4]).substr(0, 5), "Start");
  EXPECT_EQ(plain(rows[5]).substr(0, 5), "End  ");

  // A chooser started afresh ends without a record.
  forms::unloadAll();
  // This chooser has opened nothing, so Exit ends the program but has no project to log into, and
  // the row count stays at 6.
  forms::get<frmOpen>().cmdexit->press();
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(dddd(dir).size(), 6u);
}

TEST_F(OpeningTest, AFailedOpeningAfterwardsLeavesExitLoggingTheProjectThatWasOpened) {
  auto dir = project("NH4");
  auto other = home.path() / "Photos";
  fs::create_directories(other);
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  w.cmdOpen_Click();
  w.Dir1->setPath(dir);
  mainWindowOpens = false;
  w.cmdOK->press();
  ASSERT_TRUE(w.PrjOpn());
  // The second folder is refused, and the chooser must go on remembering the first. If the failure
  // replaced or cleared it, the end record would be lost.
  w.Dir1->setPath(other);
  s.expect("Defined Path is not the project path*");
  w.cmdOK->press();
  w.cmdexit->press();
  EXPECT_EQ(ended, 1) << "Exit is not blocked by the folder that failed";
  auto rows = dddd(dir);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(plain(rows[5]).substr(0, 5), "End  ");
}

TEST_F(OpeningTest, AnEndRecordThatCannotBeWrittenIsReportedAndTheProgramGoesOn) {
  auto dir = project("NH4");
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  w.cmdOpen_Click();
  w.Dir1->setPath(dir);
  mainWindowOpens = false;
  w.cmdOK->press();
  ASSERT_TRUE(w.PrjOpn());
  // The database disappears between opening and Exit. The end record is tried before the program
  // ends, so its failure is reported and cancels the ending.
  fs::remove(dir / "Road.mdb");
  s.expect("The project database is no longer there.");
  w.cmdexit->press();
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(forms::isLoaded<frmOpen>());
}

TEST_F(OpeningTest, ThePeekShowsTheNameAndTheChainageRangeOrThePlanRange) {
  auto a = project("A");
  auto b = project("B");
  auto c = project("C");
  // Only the log record an opening appends, as in a project made without its lines.
  auto d = project("D", true, {road::logRecord(road::kLogStart, vb::Date{2024, 3, 5, 10, 15, 30})});
  // A project the peek cannot read (its file is not a database of this kind).
  auto e = project("E");
  // The file exists but its content is overwritten with plain text, so the peek has to cope with a
  // failed open and not just with a missing file.
  std::ofstream(e / "Road.mdb", std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
  {
    dao::Database db = road::openProjectDb(a / "Road.mdb");
    for (const char* ch : {"02-540", "00-000", "01-000"})
      db.execute("Insert Into LSect (Chn) Values (?)", {ch});
    db.close();
    db = road::openProjectDb(b / "Road.mdb");
    // Project B has chainages in Plan but none in LSect, so its range comes from Plan and the
    // caption says so.
    for (const char* ch : {"01-250", "00-100"}) db.execute("Insert Into Plan (Chn) Values (?)", {ch});
    db.close();
  }
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  // The order of the cases matters: E follows A, so a name or range left over from A would show up
  // as a wrong caption.
  struct Case {
    fs::path dir;
    const char* name;
    const char* chn;
  } cases[] = {
      {a, "NH4", "00-000 TO 02-540"},           {e, "", ""},  // nothing of the project shown before it
      {b, "NH4", "Only Plan 00-100 TO 01-250"}, {c, "NH4", ""}, {d, "", ""}, {home.path(), "", ""}};
  for (const auto& k : cases) {
    w.Dir1->setPath(k.dir);
    EXPECT_EQ(w.lblName->caption(), k.name) << k.dir;
    EXPECT_EQ(w.lblChn->caption(), k.chn) << k.dir;
  }
}

TEST_F(OpeningTest, TheDriveListAndTheHiddenPathBoxMoveTheFolderList) {
  fs::create_directories(home.path() / "Road");
  auto dir = project("NH4");
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  w.cmdOpen->press();
  EXPECT_EQ(w.Dir1->path(), home.path() / "Road") << "without Pelorin.tmp the Road folder of home";
  // Entry 0 of the drive list is the root of the file system and entry 1 the home folder.
  w.drv1->setListIndex(0);
  EXPECT_EQ(w.Dir1->path(), fs::path("/"));
  w.drv1->setListIndex(1);
  EXPECT_EQ(w.Dir1->path(), home.path() / "Road") << "the home drive goes to its Road folder";

  EXPECT_FALSE(w.Text1->visibleFlag());
  // Ctrl+Enter arrives as character 10 and plain Enter as 13. The first brings up the hidden path
  // box, the second takes the path typed into it.
  int ctrlEnter = 10;
  w.cmdOK_KeyPress(ctrlEnter);
  EXPECT_TRUE(w.Text1->visibleFlag());
  w.Text1->setText(dir.string());
  int enter = 13;
  w.Text1_KeyPress(enter);
  EXPECT_EQ(w.Dir1->path(), dir);
  EXPECT_EQ(w.lblName->caption(), "NH4");
  s.expect("Path not found");
  w.Text1->setText((home.path() / "Gone").string());
  w.Text1_KeyPress(enter);
  // A path that does not exist is reported and leaves the list on the folder it showed before.
  EXPECT_EQ(w.Dir1->path(), dir);
}

TEST_F(OpeningTest, ARecentRowWhoseFolderIsGoneSaysSoAndOpensNothing) {
  // A row of the recent list holds folder, name, first and last chainage with bars between them.
  sys::writeLines(prog / "KZT.KZT", {(home.path() / "Gone").string() + "/|Gone|00-000|00-100"});
  forms::ScriptedUi s;
  frmOpen& w = forms::get<frmOpen>();
  w.cmdL5->press();
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  // The first project stands in row 1 of the grid.
  w.MSFG->setRow(1);
  s.expect("Project folder may be Deleted or moved or renamed");
  w.MSFG_DblClick();
  EXPECT_TRUE(handedOver.empty());

  auto dir = project("NH4");
  sys::writeLines(prog / "KZT.KZT", {dir.string() + "/|NH4|00-000|00-100"});
  // The grid still shows the old list after the file is rewritten, so mNu is called to fill it
  // again before the row is chosen.
  w.mNu();
  w.MSFG->setRow(1);
  w.MSFG_DblClick();
  EXPECT_EQ(handedOver, std::vector<std::string>{dir.string() + "/"});
}

}  // namespace
