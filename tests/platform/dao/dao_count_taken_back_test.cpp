// A save goes by the count of frames written back that its snapshot fixed as it began: a count
// taken back after that, by this program's look or by another program (and perhaps counted again
// since by a third program's write-back), begins the save again before it reads, or refuses it at
// its commit, never letting it write pages it read by that count from a file that no longer holds
// them. And a look that meets another program's write-back or save for a moment waits for it,
// instead of refusing its step as one of a file in use.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dao_fixture.h"
#include "held_steps.h"
#include "journal_files.h"
#include "other_program.h"
#include "pausing_vfs.h"
#include "platform/dao/database.h"
#include "rewrite_helpers.h"
#include "saves_waiting.h"
#include "temp_folder.h"
#include "wide_rows.h"

using namespace dao;
using namespace journalfiles;
using namespace otherprogram;
using namespace rewrite;
using namespace widerows;
using namespace heldsteps;
using namespace saveswaiting;
namespace fs = std::filesystem;

namespace {

// `saver`'s saves (00-060 at 400, then its large save) wait in the journal behind a read; its idle
// write-back then writes every frame into the file and counts them written back, while a second read
// keeps the journal from starting again; `thenSaves` (when given) runs before that read ends.
void wholeRunCounted(AnotherProgram& saver, const fs::path& file,
                     const std::function<void()>& thenSaves = nullptr) {
  savesWaitBehindARead(saver, file);
  HeldRead latest;
  latest.file = file;
  latest.start();
  EXPECT_EQ(saver.look(), "") << "its idle write-back writes every frame, but cannot start the journal again";
  if (thenSaves) thenSaves();
  latest.endRead();
  EXPECT_EQ(latest.finish(), 0);
}

// A project open in this program, whose bytes as it opened them (the user's backup then) are put
// back over it once another program, which stays open, has saved (00-060 at 400, then its large
// save) and its idle write-back has written every frame of those saves into the file and counted
// them written back (a read kept the journal from starting again). That program knows the first
// page its write-back wrote, and this program the backup's: every program reads the whole run from
// the file, the backup, by that count until a look takes it back.
struct TheRunsStartPutBackOverAWholeWriteBack {
  TempFolder dir;
  fs::path file;
  std::optional<Database> db;
  std::optional<AnotherProgram> saver;
  explicit TheRunsStartPutBackOverAWholeWriteBack(const MadeOnce& project) : file(project.placedIn(dir)) {
    db.emplace(Database::open(file, kPw));
    const std::string backup = contentSeenOutside(file);
    saver.emplace(file);
    wholeRunCounted(*saver, file);
    rewriteInPlace(file, backup);
  }
  // Every program closed: the other program, then this one.
  void closeAll() {
    saver.reset();
    db.reset();
  }
};

}  // namespace

TEST(ACountTakenBackByAnotherProgramAsASaveLooks, BeginsTheSaveAgainAndEverySaveThatReturnedComesBack) {
  // The user's backup of the state the journal's run began on is put back over a write-back of the
  // whole run, which the program that made the saves counted. This program begins a save (00-020 at
  // 150): its snapshot is fixed by that count, which reads every page from the backup. Just as its
  // look reads the file, the other program reads: it finds the backup in place of the page it
  // knows, and its look takes the count back (waiting for this save's writer's lock a moment, then
  // leaving the index's header for this save to move on); it is refused as one of a file replaced.
  // This program's look then finds the count taken back already, but the number of take-backs moved
  // on since before its snapshot: the save begins again, reading every frame from the journal, and
  // returns. It reads every save; once every program has closed, the project opens with every save
  // that returned, whole, and no mark.
  const MadeOnce project(makeProjectOfManyPages);
  TheRunsStartPutBackOverAWholeWriteBack at(project);
  std::string otherProgramsRead = "(did not read)";
  holdAt(pausingvfs::At::FirstPageReadUnderTheWritersLock, 0,
         [&] { otherProgramsRead = at.saver->whatItReads(); });
  EXPECT_EQ(refusalOf([&] { saveOnce(*at.db, "00-020", 150); }), "");
  EXPECT_TRUE(heldThere());
  EXPECT_EQ(otherProgramsRead, kReplaced);
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*at.db), everySaveWith("150", "400")); }), "");
  EXPECT_FALSE(fs::exists(markOf(at.file))) << "no mark";
  at.closeAll();
  opensWith(at.file, {"00-020|150", "00-040|100", "00-060|400"});
}

TEST(ACountTakenBackAndCountedAgainWhileASaveIsUnderWay,
     RefusesTheSaveAtItsCommitAndLosesNoSaveThatReturned) {
  // Another program's saves (00-060 at 400, then its large save) are written back whole and counted
  // by its idle write-back, a read keeping the journal from starting again; its second large save
  // then waits in the journal past the count. This program begins a save: its look finds the file
  // holding what the count stands for. The user's backup of the state the run began on is then put
  // back, and the save reads 00-020's page by the count, from the backup (00-060 at 100 there). The
  // other program reads: it finds the backup in place of the page it knows, takes the count back
  // (under this save's writer's lock) and is refused as one of a file replaced; a third program
  // then opens the project, and its write-back writes every frame into the backup and counts them
  // again. The count is as the save began, but it was taken back meanwhile: the commit is refused
  // as one of a file replaced, nothing of it stored (it would put 00-060 back at 100), and it moves
  // the index's header on first (the take-back under its writer's lock left it as it was): a program
  // outside the suite, which read 00-060 by the count from the backup (100) and kept the page in
  // memory, then reads it as the file holds it again (400). Once every program has closed, the
  // project opens with every save that returned, whole, and no mark.
  OpenProject project(makeProjectOfManyPages);
  const fs::path& file = project.file;
  Database& db = *project.db;
  std::optional<AnotherProgram> saver(std::in_place, file);
  wholeRunCounted(*saver, file, [&] {
    EXPECT_EQ(saver->saveWideRows(), "") << "its second large save waits past the count";
  });
  std::optional<AnotherProgram> third;
  std::optional<ProgramOutsideTheSuite> outside;
  std::string otherProgramsRead = "(did not read)";
  EXPECT_EQ(refusalOf([&] {
              Transaction t(db);
              rewriteInPlace(file, project.asOpened);
              outside.emplace(file);
              EXPECT_EQ(outside->levelOf00060(), "100") << "by the count, from the backup";
              db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {150.0, "00-020"});
              otherProgramsRead = saver->whatItReads();
              third.emplace(file);  // its open writes the saves waiting back
              t.commit();
            }),
            kReplaced);
  EXPECT_EQ(otherProgramsRead, kReplaced);
  EXPECT_EQ(outside->levelOf00060(), "400") << "the header moved on as the save was refused";
  outside.reset();
  EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
  third.reset();
  saver.reset();
  project.db.reset();
  opensWith(file, {"00-020|100", "00-040|100", "00-060|400"}, kWithTheLargeSave + AnotherProgram::kWideRows);
}

TEST(ASaveBegunAsAnotherProgramTakesTheCountBack, ReturnsOrIsRefusedAndNeverLosesASaveThatReturned) {
  // As the first test of this file, but unforced, on one core: this program's save (00-020 at 150)
  // begins a few hundred microseconds after the other program is asked to read, whose look takes
  // the count back, so that the take-back lands at any moment of the save's begin, in turn. Each
  // time the save returns, or is refused as one of a file replaced or in use, and once every
  // program has closed, the project opens with every save that returned, whole, and no mark.
  const MadeOnce project(makeProjectOfManyPages);
  const OnOneCore oneCore;
  constexpr int kTries = 40;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const auto after = std::chrono::microseconds(50 * (attempt % 12));
    SCOPED_TRACE("try " + std::to_string(attempt) + ", the save begun " + std::to_string(after.count()) +
                 " us after the other program is asked to read");
    TheRunsStartPutBackOverAWholeWriteBack at(project);
    at.saver->beginRead();
    std::this_thread::sleep_for(after);
    const std::string refusal = refusalOf([&] { saveOnce(*at.db, "00-020", 150); });
    EXPECT_TRUE(refusal.empty() || refusal == kReplaced || refusal == kInUse) << refusal;
    const std::string otherProgramsRead = at.saver->answer();
    EXPECT_TRUE(otherProgramsRead == kReplaced || otherProgramsRead.starts_with("read "))
        << otherProgramsRead;
    at.closeAll();
    opensWith(at.file, {refusal.empty() ? "00-020|150" : "00-020|100", "00-040|100", "00-060|400"});
    if (HasFailure()) break;
  }
}

TEST(ALookThatMeetsAnotherProgramsWriteBackOrSaveForAMoment, WaitsForItAndReadsEverySave) {
  // The user's backup of the state the journal's run began on is put back after a write-back
  // counted part of the run (00-060 at 400). Another program holds off every write-back (one of its
  // own runs on) for longer than a look waits for one, or holds the writer's lock (a save of its
  // own under way) for a moment. This program's read finds the file lacking what the count stands
  // for: its look waits for the write-back and looks again, or waits for the save to take the count
  // back, and the read returns every save, never refused as one of a file in use.
  const char* const held[] = {"the writer's lock", "every write-back"};
  for (const IndexLock lock : {IndexLock::Writers, IndexLock::WriteBacks}) {
    SCOPED_TRACE(std::string("another program holds ") + held[static_cast<int>(lock)] + " for a moment");
    ProjectWithPartOfTheRunCounted project;
    const fs::path& file = project.file;
    rewriteInPlace(file, project.asOpened);
    {
      const IndexLockHeld forAMoment(file, lock,
                                     std::chrono::milliseconds(lock == IndexLock::Writers ? 60 : 150));
      EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*project.db), everySaveWith("100", "400")); }), "");
    }
    project.db.reset();
    opensWith(file, {"00-020|100", "00-040|100", "00-060|400"});
  }
}

TEST(ACountTakenBackByAnotherProgramOnceThisProgramsSaveHoldsTheWritersLock,
     BeginsTheSaveAgainAndNoEngineReadsByThatCountAgain) {
  // The user's backup of the state the journal's run began on is put back over a write-back of the
  // whole run, which the program that made the saves counted. A program outside the suite reads
  // 00-060 by that count, from the backup (100), and keeps the page in memory. This program begins a
  // save: its BEGIN IMMEDIATE fixes its snapshot by the count and takes the writer's lock; just then,
  // before it returns, the other program reads, finds the backup in place of the page it knows and
  // takes the count back whatever the lock (this save holds it: the index's header stays as it was),
  // and is refused as one of a file replaced. The save's look finds the count as it now stands, but
  // the number of take-backs it noted before its snapshot has moved on: it moves the header on under
  // its writer's lock and begins again, reading every frame from the journal. The outside program,
  // reading while the save is under way, drops the page it kept and reads 00-060 from the journal
  // (400); the save (00-020 at 150) returns, and once every program has closed, the project opens
  // with every save, whole, and no mark.
  const MadeOnce project(makeProjectOfManyPages);
  TheRunsStartPutBackOverAWholeWriteBack at(project);
  ProgramOutsideTheSuite outside(at.file);
  EXPECT_EQ(outside.levelOf00060(), "100") << "by the count, from the backup";
  std::string otherProgramsRead = "(did not read)";
  holdAt(pausingvfs::At::WritersLockTaken, 0, [&] { otherProgramsRead = at.saver->whatItReads(); });
  EXPECT_EQ(refusalOf([&] {
              Transaction t(*at.db);
              EXPECT_TRUE(heldThere()) << "the moment came";
              EXPECT_EQ(otherProgramsRead, kReplaced);
              EXPECT_EQ(outside.levelOf00060(), "400") << "the header moved on before the save began again";
              at.db->execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {150.0, "00-020"});
              t.commit();
            }),
            "");
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*at.db), everySaveWith("150", "400")); }), "");
  EXPECT_FALSE(fs::exists(markOf(at.file))) << "no mark";
  at.closeAll();
  opensWith(at.file, {"00-020|150", "00-040|100", "00-060|400"});
}

TEST(ACountAnotherProgramsWriteBackTakesBackAtItsEnd, RefusesASaveWhoseSnapshotItFixedAtTheSavesCommit) {
  // Another program's saves (00-060 at 400, then its large save) wait in the journal; a read holds
  // the large save back, and a third program holds the writer's lock as the other program's idle
  // write-back begins: it leaves that lock to others, writes 00-060's pages (not the first page) and
  // counts them written back, and stands still just before it looks at the file's end. This program
  // begins a save (00-020 at 150): its snapshot is fixed by that count, and its look finds the file
  // holding what the count stands for. The user's backup of the state the run began on (the file's
  // own bytes then: the same size and first page) is put back. The write-back's end finds the page
  // it wrote undone and takes the count back under this save's writer's lock, moving the number of
  // take-backs on. The save, which read 00-060's page by its snapshot from the backup, is refused at
  // its commit as one of a file replaced, nothing of it stored (it would put 00-060 back at 100); once
  // every program has closed, the project opens with every save that returned, whole, and no mark.
  OpenProject project(makeProjectOfManyPages);
  const fs::path& file = project.file;
  AnotherProgram saver(file);
  HeldRead snapshot;
  largeSaveHeldBackByASnapshot(saver, snapshot, file);
  {
    const IndexLockHeld writers(file, IndexLock::Writers);
    ASSERT_TRUE(saver.beginWriteBackHeldAtItsEnd());
  }
  EXPECT_EQ(refusalOf([&] {
              Transaction t(*project.db);
              rewriteInPlace(file, project.asOpened);
              EXPECT_EQ(saver.letGoOfTheWriteBack(), "");
              project.db->execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {150.0, "00-020"});
              t.commit();
            }),
            kReplaced);
  EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
  snapshot.endRead();
  EXPECT_EQ(snapshot.finish(), 0);
  project.db.reset();
  EXPECT_EQ(saver.finish(), 0);
  opensWith(file, {"00-020|100", "00-040|100", "00-060|400"});
}
