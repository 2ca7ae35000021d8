// Saves that returned and wait in the journal are never lost without a word, nor kept out, by what
// happens to the project file under them: a write-back whose file is cut just after it counted its
// frames written back leaves every frame to every program; the user's own backup of the state the
// journal's run continues, copied back while a program reads, keeps the journal (after a write-back
// of the run killed after its first write, or one that finished in part), and put back where no read
// finds it damaged gets every frame; and a backup taken while a write-back ran, which reads damaged
// with the journal's saves over it, never gets the journal.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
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

// What a read sees once the other program's large save (its wide rows) and 00-020 at 150 are in.
const std::string kLargeSaveAnd150 = std::to_string(kWithTheLargeSave) + " 00-020|150 00-040|100 00-060|100";

}  // namespace

TEST(AWriteBackWhoseFileIsCutAfterItCountedItsFrames, LeavesThemToEveryProgramAndLosesNoSave) {
  // Another program's large save returned and waits in the journal (a third program's read held it
  // there); that program was killed. This program's write-back writes the frames into the file and
  // counts them written back; just then the file is cut, to nothing (as every `cp` begins), under
  // one page, to its first page alone or to half of its pages (still holding the first page the
  // write-back wrote, or judged, but shorter than the database that page describes), and then gets
  // its own bytes from before that write-back back: as the write-back
  // starts the journal again (it wrote every frame, after this program's save of 00-020 at 150), as
  // it looks at the file's first page at its end (a reader's snapshot held the latest frames back,
  // so it did not write that page), or as this program's close writes back and waits for a reader
  // to start the journal again. The count is taken back for every program: this program (while it
  // has the project open) and a second one open throughout read every save without a word, and
  // save again; once every program has closed, the project opens with every save, whole.
  enum class Moment { StartingTheJournalAgain, ReadingItsEnd, ClosingAndWaitingForAReader };
  const char* const moments[] = {"as it starts the journal again", "as it reads its end",
                                 "as the close's write-back waits for a reader"};
  constexpr std::size_t kHalf = ~std::size_t{0};
  const MadeOnce project(makeProjectOfManyPages);
  for (const Moment moment :
       {Moment::StartingTheJournalAgain, Moment::ReadingItsEnd, Moment::ClosingAndWaitingForAReader})
    for (const std::size_t cut : {std::size_t{0}, std::size_t{512}, std::size_t{1024}, kHalf}) {
      SCOPED_TRACE(std::string(moments[static_cast<int>(moment)]) + ", cut to " +
                   (cut == kHalf ? std::string("half of its pages") : std::to_string(cut) + " bytes"));
      TempFolder dir;
      const fs::path file = project.placedIn(dir);
      std::optional<Database> db(std::in_place, Database::open(file, kPw));
      AnotherProgram second(file);
      {
        AnotherProgram saver(file);
        HeldRead reader;
        reader.file = file;
        reader.start();
        EXPECT_EQ(saver.saveWideRows(), "");
        reader.endRead();
        EXPECT_EQ(reader.finish(), 0);
        saver.kill();
      }
      const auto cutTheFile = [&] {
        const std::string bytes = contentSeenOutside(file);
        rewriteInPlace(file, bytes.substr(0, cut == kHalf ? bytes.size() / 2 / 1024 * 1024 : cut));
      };
      std::string before;
      switch (moment) {
        case Moment::StartingTheJournalAgain:
          before = contentSeenOutside(file);
          holdAt(pausingvfs::At::WriteBackMarksItsFramesWritten, 0, cutTheFile);
          EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "") << "the save returns";
          break;
        case Moment::ReadingItsEnd: {
          HeldRead snapshot;
          snapshot.file = file;
          snapshot.start();
          before = contentSeenOutside(file);
          holdAt(pausingvfs::At::WriteBackReadsItsEnd, 0, cutTheFile);
          EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "") << "the save returns";
          snapshot.endRead();
          EXPECT_EQ(snapshot.finish(), 0);
          break;
        }
        case Moment::ClosingAndWaitingForAReader: {
          // A read holds the save back from its own write-back; a read of the latest frames then
          // holds up only the start of the journal again, which the close's write-back waits for.
          HeldRead holdsBack, latest;
          holdsBack.file = latest.file = file;
          holdsBack.start();
          EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "") << "the save returns";
          latest.start();
          holdsBack.endRead();
          EXPECT_EQ(holdsBack.finish(), 0);
          before = contentSeenOutside(file);
          holdAt(pausingvfs::At::WriteBackWaitsForReader, 0, [&] {
            cutTheFile();
            latest.endRead();
          });
          db.reset();
          EXPECT_EQ(latest.finish(), 0);
          break;
        }
      }
      EXPECT_TRUE(heldThere()) << "the moment came";
      pausingvfs::pause().armed = false;
      EXPECT_TRUE(fs::exists(file.string() + "-wal")) << "the journal stays";
      rewriteInPlace(file, before);
      EXPECT_EQ(whatTheEngineAloneReads(file), std::to_string(kWithTheLargeSave) + " 150 100 100")
          << "the count was taken back for every program";

      std::string seen = kLargeSaveAnd150;
      if (db) {
        EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*db), seen); }), "")
            << "this program reads every save";
        EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), "");
        seen = std::to_string(kWithTheLargeSave) + " 00-020|150 00-040|160 00-060|100";
      }
      EXPECT_EQ(second.whatItReads(), "read " + seen) << "the second program reads every save";
      EXPECT_EQ(second.save(), "") << "00-060 at 400";
      db.reset();
      EXPECT_EQ(second.finish(), 0);
      opensWith(file,
                {"00-020|150", moment == Moment::ClosingAndWaitingForAReader ? "00-040|100" : "00-040|160",
                 "00-060|400"});
    }
}

TEST(TheUsersBackupOfTheStateTheJournalContinues, CopiedBackWhileAProgramReadsKeepsEverySaveThatReturned) {
  // Another program's saves (00-060 at 400, then its large save) returned and wait in the journal;
  // that program was killed. The user's backup of the project, taken while they waited, is copied
  // back over it in place, slowly, while this program reads: a backup of the state the journal's
  // run began on, taken before a write-back of the run was killed after its first write (this
  // program read since, and knows the first page that write-back left); a backup of the file's own
  // bytes, taken after a write-back of the run finished in part (a reader's snapshot held the large
  // save back, so it wrote 00-060 but not the first page); or a backup of the state the run began
  // on, put back after such a write-back. The read is refused as one of a file replaced, or reads
  // every save; a second program, open throughout, reads right after the copy every save, or is
  // refused, never a mixture; no mark keeps the journal out, and once every program has closed the
  // project opens with every save, whole.
  enum class Backup {
    RunsStartAfterAKilledWriteBack,
    OwnBytesAfterAPartOfTheRun,
    RunsStartAfterAPartOfTheRun
  };
  const char* const backups[] = {"the run's start, after a write-back killed after its first write",
                                 "the file's own bytes, after a write-back of a part of the run",
                                 "the run's start, after a write-back of a part of the run"};
  const std::string everySave = std::to_string(kWithTheLargeSave) + " 00-020|100 00-040|100 00-060|400";
  const MadeOnce project(makeProjectOfManyPages);
  for (const Backup backup : {Backup::RunsStartAfterAKilledWriteBack, Backup::OwnBytesAfterAPartOfTheRun,
                              Backup::RunsStartAfterAPartOfTheRun}) {
    SCOPED_TRACE(backups[static_cast<int>(backup)]);
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    AnotherProgram second(file);
    std::string copy;
    if (backup == Backup::RunsStartAfterAKilledWriteBack) {
      AnotherProgram saver(file);
      savesWaitBehindARead(saver, file);
      copy = contentSeenOutside(file);
      ASSERT_TRUE(saver.beginHeldWriteBack()) << "held after its first write";
      saver.kill();
      EXPECT_NE(contentSeenOutside(file).substr(0, 1024), copy.substr(0, 1024)) << "it wrote the first page";
      // A read since (a query: the end of a walk would write the saves back), which takes the first
      // page that write-back left for known.
      EXPECT_EQ(refusalOf([&] { EXPECT_EQ(countOf(*db, "Wide"), kWithTheLargeSave); }), "") << "a read since";
    } else {
      if (backup == Backup::RunsStartAfterAPartOfTheRun) copy = contentSeenOutside(file);
      PartOfTheRunWrittenBack part(file);
      part.snapshot.endRead();
      if (backup == Backup::OwnBytesAfterAPartOfTheRun) copy = contentSeenOutside(file);
    }
    EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the saves wait in the journal";

    SlowCopyInPlace slow(file, copy, 1);
    std::string seen;
    const std::string refusal = refusalOf([&] { seen = whatIsRead(*db); });
    EXPECT_TRUE(refusal == kReplaced || (refusal.empty() && seen == everySave)) << refusal << seen;
    EXPECT_EQ(slow.finish(), 0);
    EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
    EXPECT_EQ(whatTheEngineAloneReads(file), std::to_string(kWithTheLargeSave) + " 100 100 400")
        << "every program reads the run whole over the copy";
    const std::string secondSees = second.whatItReads();
    EXPECT_TRUE(secondSees == "read " + everySave || secondSees == kReplaced) << secondSees;
    db.reset();
    EXPECT_EQ(second.finish(), 0);
    opensWith(file, {"00-020|100", "00-040|100", "00-060|400"});
  }
}

TEST(ABackupTakenWhileAWriteBackRan, PutBackWhileSavesWaitIsNeverGivenTheJournalOnceAReadFindsItDamaged) {
  // This program deletes the wide rows at the file's end, then adds as many others, which take
  // their pages; the user's backup is taken while the write-back of that second save runs, half-way:
  // the first page the write-back wrote, and many of the other pages older than it. Another
  // program's saves then return and wait in the journal; that program is killed. The backup is put
  // back in place, and this program's read (a query, which writes nothing back at its end) finds it
  // damaged, as it reads damaged with the journal's saves over it: the journal is never written
  // into it, and the next open refuses it, naming the journal as that of the file it replaced (no
  // save of it was refused), and changes nothing. Where a whole copy of the state the journal's run
  // began on (which reads whole with the journal over it) is moved over the project just as the
  // read's check of the backup opens the file, the check judges the backup alone, which it cannot
  // read any more, and reads nothing of the file moved there: the next open takes the journal into
  // that copy, and has every save.
  for (const bool movedOver : {false, true}) {
    SCOPED_TRACE(movedOver ? "a whole copy moved over the project as the check opens it" : "the backup stays");
    OpenProject project(makeProjectWithATail);
    const fs::path& file = project.file;
    std::optional<Database>& db = project.db;
    {
      Transaction t(*db);
      db->execute("DELETE FROM Wide WHERE rowid > ?", {Value(kTailAfter)});
      t.commit();
    }
    std::string torn;
    holdAt(pausingvfs::At::WriteBack, 100, [&] { torn = contentSeenOutside(file); });
    EXPECT_EQ(refusalOf([&] { addWideRows(*db, kTailAgainFrom, kTailRows); }), "");
    ASSERT_TRUE(heldThere()) << "the moment came";
    const std::string runsStart = contentSeenOutside(file);
    {
      AnotherProgram saver(file);
      savesWaitBehindARead(saver, file);
      saver.kill();
    }
    rewriteInPlace(file, torn);
    const fs::path whole = project.dir / "whole.mdb";
    if (movedOver) {
      std::ofstream(whole, std::ios::binary) << runsStart;
      holdAt(pausingvfs::At::MainFileOpens, 0, [&] { fs::rename(whole, file); });
    }
    EXPECT_EQ(refusalOf([&] { countOf(*db, "Wide"); }), kReplaced);
    if (movedOver) {
      EXPECT_TRUE(heldThere()) << "the check opened the file";
      pausingvfs::pause().armed = false;
    }
    db.reset();
    if (movedOver) {
      EXPECT_NE(contentOf(markOf(file)).find("\nearlier "), std::string::npos)
          << "the mark names the journal as the earlier file's";
      EXPECT_EQ(refusalOf([&] { Database::open(file, kPw).close(); }), "") << "the next open takes it";
      opensWith(file, {"00-020|100", "00-040|100", "00-060|400"},
                kProjectWideRows + kTailRows + AnotherProgram::kWideRows);
      continue;
    }
    EXPECT_EQ(nextOpensRefusal(file), kJournalOfTheEarlierFile);
    EXPECT_TRUE(contentOf(file) == torn) << "nothing was written into it";
  }
}

TEST(ABackupOlderThanTheStateTheJournalsRunBeganOn, CopiedBackWhileSavesWaitLeavesTheJournalRefused) {
  // Another program saves 00-060 at 400, written back at once (the journal starts again), then 00-060
  // at 401, which waits in the journal behind a third program's read; that program is killed. This
  // program, open since before both saves, has not looked at the file since. The user's backup from
  // before them, whose first page is still the one this program knows, is copied back over the
  // project slowly while this program reads: the journal's run did not begin on that state, and the
  // mark this program leaves names the journal as that of the file the backup replaced (its save
  // returned); the next open refuses it beside the backup, saying so, and nothing goes into the copy.
  OpenProject project(makeProjectOfManyPages);
  const fs::path& file = project.file;
  {
    AnotherProgram other(file);
    EXPECT_EQ(other.save(), "") << "00-060 at 400, written back";
    EXPECT_EQ(sizeOrNone(file.string() + "-wal"), 0u) << "the journal started again";
    saveWaitsBehindARead(other, file);
    other.kill();
  }
  copiedBackAsThisProgramReads(file, project.asOpened, *project.db);
  project.db.reset();
  const std::string mark = contentOf(markOf(file));
  EXPECT_NE(mark.find("\nearlier "), std::string::npos) << "the mark names the journal as the earlier file's";
  EXPECT_EQ(mark.find("\njournal "), std::string::npos) << "and not refused";
  const std::string again = nextOpensRefusal(file);
  EXPECT_TRUE(
      again.starts_with("The journal 'Road.mdb-wal' beside 'Road.mdb' holds later saves of this file"))
      << again;
  EXPECT_TRUE(again.ends_with(kTheEarlierFilesSaves)) << again;
  EXPECT_TRUE(contentOf(file) == project.asOpened) << "nothing was written into the copy";
}

TEST(ARunOfSavesNotEndedWhenTheFilesOwnBytesAreCopiedBack, IsRefusedAndItsSavesNeverComeBack) {
  // This program's run of saves (00-020 at 150) has not ended when the file's own bytes from before
  // it (the state its journal's run began on) are copied back over the project, slowly, while it
  // reads. Its saves have not returned: the run is refused, and so is the journal the copy would
  // otherwise continue (the mark names it); without it, the copy opens as it is, without them.
  OpenProject project(makeProjectOfManyPages);
  const fs::path& file = project.file;
  std::optional<Database>& db = project.db;
  std::optional<SaveRun> run(std::in_place, *db);
  EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
  copiedBackAsThisProgramReads(file, project.asOpened, *db);
  EXPECT_EQ(refusalOf([&] { run->end(); }), kReplaced) << "the run is refused";
  run.reset();
  db.reset();
  const std::string again = nextOpensRefusal(file);
  EXPECT_NE(again.find("holds saves that were refused"), std::string::npos) << again;
  EXPECT_EQ(readingsWithoutItsJournal(file)[1], "00-020|100") << "the refused save never comes back";
}

TEST(ABackupOfTheRunsStartPutBackAfterAWriteBackOfPartOfTheRun, GetsEveryFrameThoughNoReadFoundItDamaged) {
  // Another program's saves (00-060 at 400, then its large save) wait in the journal, and a write-back
  // wrote the part of the run before the large save, which a third program's snapshot held back
  // (00-060, but not the first page). The user's backup of the state the run began on is put back at
  // once, and no read finds it damaged: every program reads the pages that write-back counted from
  // the file, and a write-back would go on past them. This program's read as the copy stands, or its
  // write-back (after its save of a wide row, which leaves the page of 00-060 to the count) as the
  // copy lands before its first write, finds the file lacking what the count stands for: the count is taken
  // back, this program and a second one read every save, never a mixture, and the next write-back writes
  // every frame into the copy; once every program has closed, the project opens with every save, whole, and
  // no mark.
  enum class Meets { ARead, AWriteBack };
  const MadeOnce project(makeProjectOfManyPages);
  for (const Meets meets : {Meets::ARead, Meets::AWriteBack}) {
    SCOPED_TRACE(meets == Meets::ARead ? "a read meets the copy" : "a write-back meets the copy");
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    const std::string runsStart = contentSeenOutside(file);
    AnotherProgram second(file);
    PartOfTheRunWrittenBack part(file);
    const std::string everySave = std::to_string(kWithTheLargeSave) + " 00-020|100 00-040|100 00-060|400";
    if (meets == Meets::ARead) {
      rewriteInPlace(file, runsStart);
    } else {
      part.snapshot.endRead();
      holdAt(pausingvfs::At::WriteBackSyncsTheJournal, 0, [&] { rewriteInPlace(file, runsStart); });
      EXPECT_EQ(refusalOf([&] {
                  Transaction t(*db);
                  db->execute("UPDATE Wide SET A = ? WHERE rowid = 1", {Value("changed")});
                  t.commit();
                }),
                "")
          << "the save returns";
      EXPECT_TRUE(heldThere()) << "the moment came";
      EXPECT_TRUE(contentSeenOutside(file) == runsStart) << "nothing was written into the copy then";
      EXPECT_EQ(whatTheEngineAloneReads(file), std::to_string(kWithTheLargeSave) + " 100 100 400")
          << "the write-back took the count back for every program, before any of them looked";
    }
    EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*db), everySave); }), "");
    EXPECT_EQ(second.whatItReads(), "read " + everySave);
    if (meets == Meets::ARead) part.snapshot.endRead();
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), "") << "written back whole";
    db.reset();
    EXPECT_EQ(second.finish(), 0);
    opensWith(file, {"00-020|100", "00-040|160", "00-060|400"});
  }
}
