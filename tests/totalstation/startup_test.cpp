/*
 * Starts the converter in a temporary program folder and checks what a user would meet: the
 * version screen, the working window as first shown, and the messages when a start is refused. The
 * tests call tostavi::Main() or, for the lock tests on a small disk, tostavi::openStation(), and
 * then look at the loaded forms, the open databases and the files left in the folder. Forms and
 * the station are shared by the whole process, so they must be unloaded and closed, in that order,
 * before another start. The chainage text test at the end needs none of this.
 */
#include <gtest/gtest.h>
#include <QLockFile>

#include <chrono>
#include <optional>
#include <string>

#include "platform/sys/sys.h"
#include "tests/platform/dao/other_program.h"
#include "tests/totalstation/station_fixture.h"

namespace fs = std::filesystem;
using tostavi::frmTostn;

namespace {

// Each test gets fresh folders from the StationFolders constructor. Its destructor unloads the
// forms and closes the station, so no window or open database reaches the next test.
class Startup : public ::testing::Test, public StationFolders {};

TEST_F(Startup, VersionScreenForOneSecondThenTheWorkingWindow) {
  // Must exist before Main() runs, as it records the windows that Main() shows.
  forms::ScriptedUi s;
  ASSERT_TRUE(tostavi::Main());
  EXPECT_EQ(s.modeless(), std::vector<std::string>{"frmSplash"});
  auto& splash = forms::get<tostavi::frmSplash>();
  EXPECT_EQ(splash.lblVersion->caption(), "Version 2.0.0");
  EXPECT_EQ(splash.Timer1->interval(), 1000);
  EXPECT_TRUE(splash.Timer1->enabled());
  // Calling the handler directly stands for the timer's tick, so the test does not wait the
  // second.
  splash.Timer1_Timer();
  EXPECT_FALSE(forms::isLoaded<tostavi::frmSplash>());
  // The record only grows: frmSplash stays in it although that form is already unloaded.
  EXPECT_EQ(s.modeless(), (std::vector<std::string>{"frmSplash", "frmTostn"}));

  frmTostn& w = forms::get<frmTostn>();
  EXPECT_EQ(w.sst->tab(), 1);
  EXPECT_EQ(w.sst->tabCaption(0), "File Data");
  EXPECT_EQ(w.sst->tabCaption(1), "Center Line");
  EXPECT_EQ(w.sst->tabCaption(2), "Field Book");
  // One list per grid, in the order of the MSFG index, with the heading text and width of each
  // column. The number of pairs is also the expected column count: 5, 8 and 5.
  const std::vector<std::vector<std::pair<std::string, int>>> headings = {
      {{"Point", 1100}, {"Noerthing", 1100}, {"Easting", 1100}, {"Z-Value", 1100}, {"Remark", 1400}},
      {{"Pnt", 380},
       {"Noerthing", 1100},
       {"Easting", 1100},
       {"Z-Value", 900},
       {"Dist.", 700},
       {"Chn.", 900},
       {"ForeBr.", 900},
       {"Remark", 900}},
      {{"Chainage", 1100}, {"Left", 1100}, {"Center", 1100}, {"Right", 1100}, {"GRL", 1400}}};
  for (int g = 0; g < 3; ++g) {
    forms::FlexGrid& grid = w.MSFG[g];
    ASSERT_EQ(grid.cols(), static_cast<int>(headings[g].size()));
    // Row 0 holds the headings and row 1 is a single blank row, which the loop below checks cell
    // by cell.
    EXPECT_EQ(grid.rows(), 2);
    for (int c = 0; c < grid.cols(); ++c) {
      EXPECT_EQ(grid.textMatrix(0, c), headings[g][c].first);
      EXPECT_EQ(grid.colWidth(c), headings[g][c].second);
      EXPECT_TRUE(grid.cellFontBold(0, c));
      EXPECT_EQ(grid.cellAlignment(0, c), 3);
      EXPECT_EQ(grid.textMatrix(1, c), "");
    }
    // The current cell ends on the first blank row, not in the headings that were just formatted.
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 0);
  }
  EXPECT_FALSE(w.cboRem->visibleFlag());
  EXPECT_TRUE(w.cmdGetLine->visibleFlag());
  EXPECT_TRUE(w.optCen[1].value());
  EXPECT_EQ(w.txtFName->text(), "Varnok");
  EXPECT_TRUE(w.optLC[3].value());
  EXPECT_EQ(w.txtStChn->text(), "00-000");
  EXPECT_EQ(w.txtChIn->text(), "25");
  EXPECT_EQ(w.chkZ->value(), 1);
  EXPECT_TRUE(w.optType[1].value());
  // A single & in a caption marks the access key, so the doubled one shows as one &.
  EXPECT_EQ(w.cmdCreate->caption(), "Create && Transfer");
  // The point-file route waits for a point file; the drawing route needs none.
  for (auto* b : {w.cmdCreate, w.btnAdd}) EXPECT_FALSE(b->isEnabled());
  for (auto* b : {w.cmdGetLine, w.cmdCSect, w.cmdTrans}) EXPECT_TRUE(b->isEnabled());
  EXPECT_FALSE(w.lbll->visibleFlag());

  // The two choices swap controls: optCen[0] brings up cboRem and takes away cmdGetLine, the
  // reverse of the state at the start.
  w.optCen[0].setValue(true);
  EXPECT_TRUE(w.cboRem->visibleFlag());
  EXPECT_FALSE(w.cmdGetLine->visibleFlag());
}

TEST_F(Startup, ClosingTheWorkingWindowEndsTheProgram) {
  frmTostn& w = start();
  // The fixture's hook counts in `ended` instead of ending the test process. The 0 here shows that
  // starting alone does not call it.
  EXPECT_EQ(ended, 0);
  forms::unload(w);
  EXPECT_EQ(ended, 1);
}

TEST_F(Startup, AStartThatCannotOpenItsDatabasesEndsWithoutAWindow) {
  struct Case {
    const char* what;
    std::function<void(StationFolders&)> spoil;
    std::string message;
  };
  const Case cases[] = {
      {"no main.mdb", [](StationFolders& f) { fs::remove(f.prog / "main.mdb"); }, "Could not find the file*"},
      {"no Rod.mdb", [](StationFolders& f) { fs::remove(f.prog / "Rod.mdb"); }, "File not found: *"},
      {"a main.mdb of another password",
       [](StationFolders& f) {
         // The replacement is a sound database under the same name, so it is the password that
         // fails and not the file.
         fs::remove(f.prog / "main.mdb");
         dao::Database::create(f.prog / "main.mdb", "other").close();
       },
       "Not a valid password*"},
  };
  for (const Case& c : cases) {
    // Every case spoils its own folders, so a file removed in one is present in the next. The
    // destructor of `f` also clears the end-program hook, so the outer fixture's `ended` no longer
    // counts after the first case.
    StationFolders f;
    c.spoil(f);
    forms::ScriptedUi s;
    s.expect(c.message);
    EXPECT_FALSE(tostavi::Main()) << c.what;
    EXPECT_TRUE(s.modeless().empty()) << c.what;
    // Also holds when only Rod.mdb is missing: a failed start leaves main.mdb closed.
    EXPECT_FALSE(tostavi::station().DbMain.isOpen()) << c.what;
  }
}

TEST_F(Startup, ASecondRunningCopyIsRefused) {
  // Holding the lock file beside Rd.mdb plays the part of the other running copy. tryLock(0)
  // returns at once instead of waiting.
  QLockFile other(QString::fromStdString((prog / "Rd.mdb.lock").string()));
  ASSERT_TRUE(other.tryLock(0));
  forms::ScriptedUi s;
  s.expect("'" + (prog / "Rd.mdb").string() + "' is in use by another running copy of the program.");
  EXPECT_FALSE(tostavi::Main());
  EXPECT_TRUE(s.modeless().empty());
  other.unlock();
  // The refused start left nothing behind that blocks a later one in the same process.
  EXPECT_TRUE(tostavi::Main());
}

TEST_F(Startup, AStartThatCannotMakeItsLockSaysWhyNotAnotherCopy) {
  struct Case {
    const char* name;
    bool readOnly;
    std::string said;
  };
  TempFolder base;
  const fs::path disk = base / "disk";
  fs::create_directories(disk);
  const Case cases[] = {
      {"a full disk", false,
       "The disk holding '" + (disk / "Rd.mdb").string() +
           "' is full: the program was not started, as its working copy needs room there. Nothing was "
           "changed."},
      {"a read-only folder", true,
       "The folder of '" + (disk / "Rd.mdb").string() +
           "' is read-only: the program was not started, as it writes its working copy there. To start it, "
           "the folder must be writable (make it writable, or copy the program's folder to a writable "
           "disk)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The steps inside report by returned text, which is compared outside. No value within 60
    // seconds fails the test.
    const std::optional<std::string> said = otherprogram::textWithin(std::chrono::seconds(60), [&] {
      if (!otherprogram::mountSmallDisk(disk, 2 * 1024 * 1024, c.readOnly)) return std::string("no disk");
      // The databases go in before the filler takes the remaining room. The read-only disk gets
      // neither, so its expected message also shows that the folder is reported before any missing
      // database.
      if (!c.readOnly) {
        for (const char* f : {"main.mdb", "Rod.mdb"}) fs::copy_file(prog / f, disk / f);
        otherprogram::fillDisk(disk / "filler");
      }
      sys::setProgramFolder(disk);
      std::string message = "started";
      try {
        tostavi::openStation();
      } catch (const sys::FileError& e) {
        message = e.what();
      }
      tostavi::closeStation();
      // Names other than those put there are added to the message, so a leftover lock or half-made
      // copy breaks the comparison below.
      for (const auto& e : fs::directory_iterator(disk)) {
        const std::string name = e.path().filename().string();
        if (name != "main.mdb" && name != "Rod.mdb" && name != "filler") message += " | left: " + name;
      }
      return message;
    });
    ASSERT_TRUE(said.has_value());
    // Skipping leaves the whole test, so the remaining cases are not tried either.
    if (*said == "no disk") GTEST_SKIP() << "this machine does not let a test mount a small disk";
    EXPECT_EQ(*said, c.said);
  }
}

TEST_F(Startup, EachStartMakesAFreshWorkingCopyWhileThePointsStay) {
  start();
  auto& st = tostavi::station();
  // One row goes into the working copy and one into main.mdb. After the second start the first
  // must be gone and the second still there.
  st.DbRd.execute("Insert Into LSect (Chn) Values ('00-025')");
  st.DbMain.execute("Insert Into Orgn (Srno, x, y, z, rm) Values (1, 2, 3, 4, 'CL')");
  forms::unloadAll();
  tostavi::closeStation();
  // A journal left by a run that did not end cleanly must not come back into the new copy.
  std::ofstream(prog / "Rd.mdb-wal") << "left over";

  start();
  EXPECT_EQ(tostavi::station().DbRd.openQuery("Select * From LSect Where Chn = '00-025'").recordCount(), 0);
  EXPECT_EQ(rows("Orgn"), 1);
  EXPECT_FALSE(fs::exists(sys::partFile(prog / "Rd.mdb")));
}

TEST_F(Startup, TheWorkingCopyIsFoundInAnyLetterCase) {
  // With RD.MDB already present, the start must use that name and not put a second file, Rd.mdb,
  // beside it.
  fs::copy_file(prog / "Rod.mdb", prog / "RD.MDB");
  start();
  EXPECT_TRUE(fs::exists(prog / "RD.MDB"));
  EXPECT_FALSE(fs::exists(prog / "Rd.mdb"));
  EXPECT_EQ(tostavi::station().DbRd.path().filename(), "RD.MDB");
}

// Whole thousands go before the dash and the rest after it, so 2540 gives 02-540. At most two
// decimals are kept, without trailing zeros, and rounding carries over the dash: 999.996 becomes
// 01-000. A float holds about seven digits, hence 123456.78 gives 123-456.8.
TEST(StnFToS, ChainageTexts) {
  const std::pair<float, const char*> cases[] = {
      {0, "00-000"},
      {25, "00-025"},
      {2540, "02-540"},
      {12345.67f, "12-345.67"},
      {1009.5f, "01-009.5"},
      {0.5f, "00-000.5"},
      {99.5f, "00-099.5"},
      {12.345f, "00-012.34"},
      {123456.78f, "123-456.8"},
      {999.996f, "01-000"},
  };
  for (auto [m, text] : cases) EXPECT_EQ(tostavi::StnFToS(m), text) << m;
}

}  // namespace
