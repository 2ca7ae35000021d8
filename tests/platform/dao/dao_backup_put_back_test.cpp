// The user's backup put back over the project while saves that returned wait in the journal: every
// look at the file (a read's or a transaction's start, a write-back, the close) makes sure that the
// journal's run continues the file it finds, and that the file holds what a write-back's count of
// frames written back stands for, before the engine reads by it. A backup of a state the run did not
// begin on is refused by name and gets nothing; a backup of the state the run began on gets the
// count taken back for every program (from what an engine keeps in memory too), and every save that
// returned. A look that cannot judge the count refuses its step as one of a file in use.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dao_fixture.h"
#include "held_steps.h"
#include "journal_files.h"
#include "other_program.h"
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

TEST(ABackupOfAStateTheJournalsRunDidNotBeginOn, PutBackWhileSavesWaitIsRefusedByNameAndGetsNothing) {
  // This program opens the project, reads it (00-060 at 100) and sits idle; the user copies the
  // project file aside. Another program saves wide rows that grow the file and quits (they are
  // written back); a third saves 00-060 at 400 while a fourth program's read holds it in the journal,
  // and is killed. The backup is copied back over the project, at once or slowly, and this program
  // reads, saves, or only closes: the first page on disk is the one it knows, but the journal's run
  // began on a later state. It is refused by name, and nothing goes into the backup, by a read, a
  // save, a write-back or the close: the next open refuses the journal by name, and the backup with
  // the journal put aside opens whole, as it was copied.
  enum class Step { Reads, Saves, OnlyCloses };
  const char* const steps[] = {"reads", "saves", "only closes"};
  for (const Step step : {Step::Reads, Step::Saves, Step::OnlyCloses})
    for (const bool slowly : {false, true}) {
      SCOPED_TRACE(std::string(steps[static_cast<int>(step)]) + ", the backup copied back " +
                   (slowly ? "slowly" : "at once"));
      OpenProject project(makeProjectOfManyPages);
      const fs::path& file = project.file;
      const fs::path wal = file.string() + "-wal";
      EXPECT_EQ(readingsOf(*project.db).at(3), "00-060|100");
      {
        AnotherProgram grows(file);
        EXPECT_EQ(grows.saveWideRows(), "");
        EXPECT_EQ(grows.finish(), 0);
      }
      EXPECT_EQ(sizeOrNone(wal), 0u) << "written back";
      {
        AnotherProgram saver(file);
        saveWaitsBehindARead(saver, file);
        saver.kill();
      }
      EXPECT_GT(sizeOrNone(wal), 0u) << "the save waits in the journal";
      const std::string journal = contentOf(wal);

      std::optional<SlowCopyInPlace> slow;
      if (slowly)
        slow.emplace(file, project.asOpened, 1);
      else
        rewriteInPlace(file, project.asOpened);
      if (step == Step::Reads) {
        EXPECT_EQ(refusalOf([&] { readingsOf(*project.db); }), kReplaced);
      } else if (step == Step::Saves) {
        EXPECT_EQ(refusalOf([&] { saveOnce(*project.db, "00-020", 150); }), kReplaced);
      }
      project.db.reset();
      if (slow) {
        EXPECT_EQ(slow->finish(), 0);
      }

      EXPECT_TRUE(contentOf(file) == project.asOpened) << "nothing went into the backup";
      EXPECT_TRUE(contentOf(wal) == journal) << "the journal is kept as it was";
      const std::string again = nextOpensRefusal(file);
      EXPECT_TRUE(again.starts_with("The journal 'Road.mdb-wal' beside 'Road.mdb' ")) << again;
      moveItsJournalOutOfTheFolder(file, project.dir / "aside");
      AsItOpens back;
      ASSERT_EQ(refusalOf([&] { back = asItOpens(file); }), "");
      EXPECT_TRUE(back.whole);
      EXPECT_EQ(back.rows.at(3), "00-060|100");
      EXPECT_EQ(storedAlone(file).first, kProjectWideRows);
    }
}

TEST(ABackupOfTheRunsStartPutBackAfterAWriteBackCountedPartOfTheRun, GivesEveryProgramEverySaveThatReturned) {
  // Another program's saves wait in the journal: 00-060, then its large save, which a third
  // program's snapshot held back from a write-back that wrote 00-060 (but not the first page, which
  // every save writes anew) and counted it written back; the program was killed. The user's backup
  // of the state the run began on is put back, at once or slowly. This program knows that state's
  // first page (it opened the project on it), or an older one (the other program's save of 00-060
  // at 400 began that state, written back at once; the run holds 401 and the large save). It then
  // reads and saves (00-020 at 150), saves and reads, or only closes. Each look finds the file
  // lacking what the count stands for before the engine reads by it, and takes the count back (a
  // transaction begins again after it): this program reads every save, never a mixture, or is
  // refused as one of a file replaced, and its save returns or is refused; once every program has
  // closed, the project opens with every save that returned, whole, with no mark.
  enum class Knows { TheRunsStart, AnOlderState };
  enum class Step { ReadsThenSaves, SavesThenReads, OnlyCloses };
  const char* const steps[] = {"reads, then saves", "saves, then reads", "only closes"};
  const MadeOnce project(makeProjectOfManyPages);
  for (const Knows knows : {Knows::TheRunsStart, Knows::AnOlderState})
    for (const Step step : {Step::ReadsThenSaves, Step::SavesThenReads, Step::OnlyCloses})
      for (const bool slowly : {false, true}) {
        SCOPED_TRACE(
            std::string(knows == Knows::TheRunsStart ? "knows the run's start" : "knows an older state") +
            ", " + steps[static_cast<int>(step)] + ", the backup copied back " +
            (slowly ? "slowly" : "at once"));
        TempFolder dir;
        const fs::path file = project.placedIn(dir);
        std::optional<Database> db(std::in_place, Database::open(file, kPw));
        std::string runsStart, at060 = "400";
        if (knows == Knows::TheRunsStart) {
          runsStart = contentSeenOutside(file);
          PartOfTheRunWrittenBack part(file);
          part.snapshot.endRead();
        } else {
          PartOfTheRunWrittenBack part(file, [&](AnotherProgram& saver) {
            EXPECT_EQ(saver.save(), "") << "00-060 at 400, written back at once";
            runsStart = contentSeenOutside(file);
          });
          part.snapshot.endRead();
          at060 = "401";
        }
        EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the saves wait in the journal";

        std::optional<SlowCopyInPlace> slow;
        if (slowly)
          slow.emplace(file, runsStart, 1);
        else
          rewriteInPlace(file, runsStart);
        bool saved = false;
        const auto reads = [&](const std::string& at020) {
          std::string seen;
          const std::string refusal = refusalOf([&] { seen = whatIsRead(*db); });
          EXPECT_TRUE((refusal.empty() && seen == everySaveWith(at020, at060)) ||
                      (slowly && refusal == kReplaced))
              << refusal << seen;
        };
        const auto saves = [&] {
          const std::string refusal = refusalOf([&] { saveOnce(*db, "00-020", 150); });
          EXPECT_TRUE(refusal.empty() || (slowly && refusal == kReplaced)) << refusal;
          saved = refusal.empty();
        };
        switch (step) {
          case Step::ReadsThenSaves:
            reads("100");
            saves();
            break;
          case Step::SavesThenReads:
            saves();
            reads(saved ? "150" : "100");
            break;
          case Step::OnlyCloses:
            break;
        }
        if (!slowly) {
          EXPECT_TRUE(step == Step::OnlyCloses || saved) << "at once, nothing refuses the save";
        }
        db.reset();
        if (slow) {
          EXPECT_EQ(slow->finish(), 0);
        }
        opensWith(file, {saved ? "00-020|150" : "00-020|100", "00-040|100", "00-060|" + at060});
      }
}

TEST(AProgramOutsideTheSuiteThatReadTheBackupByTheCount, ReadsTheWholeRunOnceAProgramOfTheSuiteTakesItBack) {
  // The user's backup of the state the journal's run began on is put back after a write-back counted
  // part of the run (00-060 at 400). A program outside the suite, which judges nothing, reads 00-060
  // by the count from the backup (100) and stays open with the pages it read. This program's read (a
  // query, which writes nothing back at its end) then takes the count back: the outside program's next read
  // drops the pages it keeps and reads 00-060 from the journal (400), as after any other program's save.
  ProjectWithPartOfTheRunCounted project;
  const fs::path& file = project.file;
  rewriteInPlace(file, project.asOpened);
  ProgramOutsideTheSuite outside(file);
  EXPECT_EQ(outside.levelOf00060(), "100") << "by the count, from the backup";
  // A query, whose end writes nothing back (the end of a walk would, starting the journal again).
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(countOf(*project.db, "Wide"), kWithTheLargeSave); }), "");
  EXPECT_EQ(outside.levelOf00060(), "400") << "the count taken back reaches what it keeps in memory";
  project.db.reset();
  opensWith(file, {"00-020|100", "00-040|100", "00-060|400"});
}

TEST(TheRunsStartPutBackAfterAWriteBackOfTheWholeRunThatAReaderKeptFromStartingTheJournalAgain,
     LeavesEverySaveToEveryProgram) {
  // Another program's saves (00-060 at 400, then its large save) wait in the journal; a third
  // program's snapshot of every frame keeps its write-back, which wrote every frame and counted them
  // written back, from starting the journal again; it is killed. Every program now reads the whole
  // run from the file. The user's backup of the state the run began on is then put back at once.
  // Where this program read since (it knows the first page that write-back wrote), its read finds
  // the first page changed, and is refused as one of a file replaced; where it did not (it knows the
  // run's start), it saves (00-020 at 150): its transaction, whose engine read the backup's first
  // page by the count, begins again once the count is taken back, and the save returns. Either way
  // the count is taken back: a program outside the suite reads the run whole over the backup, no
  // mark keeps the journal out, and once every program has closed, the project opens with every save
  // that returned, whole.
  for (const bool readSince : {true, false}) {
    SCOPED_TRACE(readSince ? "this program read since" : "this program knows the run's start, and saves");
    OpenProject project(makeProjectOfManyPages);
    const fs::path& file = project.file;
    HeldRead latest;
    latest.file = file;
    {
      AnotherProgram saver(file);
      savesWaitBehindARead(saver, file);
      latest.start();
      EXPECT_EQ(saver.look(), "")
          << "its idle write-back writes every frame, but cannot start the journal again";
      saver.kill();
    }
    EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the journal was not started again";
    if (readSince) {
      EXPECT_EQ(refusalOf([&] { EXPECT_EQ(countOf(*project.db, "Wide"), kWithTheLargeSave); }), "")
          << "a read since";
    }
    rewriteInPlace(file, project.asOpened);
    if (readSince) {
      EXPECT_EQ(refusalOf([&] { whatIsRead(*project.db); }), kReplaced);
    } else {
      EXPECT_EQ(refusalOf([&] { saveOnce(*project.db, "00-020", 150); }), "");
      EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*project.db), everySaveWith("150", "400")); }), "");
    }
    EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
    EXPECT_EQ(whatTheEngineAloneReads(file),
              std::to_string(kWithTheLargeSave) + (readSince ? " 100" : " 150") + " 100 400")
        << "every program reads the run whole over the backup";
    latest.endRead();
    EXPECT_EQ(latest.finish(), 0);
    project.db.reset();
    opensWith(file, {readSince ? "00-020|100" : "00-020|150", "00-040|100", "00-060|400"});
  }
}

TEST(AWriteBackKilledOnceItWroteEveryFramePastACount, LeavesAFileEveryProgramReadsAndSavesOnWithoutAWord) {
  // A write-back of the part of another program's run before its large save (which a snapshot held
  // back) counted 00-060 at 400 written back; the snapshot ends, and the other program saves 00-060
  // at 401: its write-back writes every frame into the file and syncs it, and the program is killed
  // before it counts them. The file holds the later version of every page the count stands for,
  // which no copy made elsewhere holds: this program reads every save without a word, and saves, and
  // the project opens with every save, whole.
  OpenProject project(makeProjectOfManyPages);
  const fs::path& file = project.file;
  {
    AnotherProgram saver(file);
    HeldRead snapshot;
    largeSaveHeldBackByASnapshot(saver, snapshot, file);
    EXPECT_EQ(saver.look(), "") << "its idle write-back writes what the snapshot does not hold back";
    snapshot.endRead();
    EXPECT_EQ(snapshot.finish(), 0);
    ASSERT_TRUE(saver.beginSaveWrittenBackUncounted()) << "00-060 at 401";
    saver.kill();
  }
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*project.db), everySaveWith("100", "401")); }), "");
  EXPECT_EQ(refusalOf([&] { saveOnce(*project.db, "00-040", 160); }), "");
  project.db.reset();
  opensWith(file, {"00-020|100", "00-040|160", "00-060|401"});
}

TEST(ALookThatCannotJudgeTheCount, RefusesItsStepAsOneOfAFileInUseAndNeverRunsItByTheCount) {
  // The user's backup of the state the journal's run began on is put back after a write-back counted
  // part of the run (00-060 at 400), while another program holds off every write-back (one of its own
  // runs on). This program's read, and then its save, find the file lacking what the count stands
  // for, and cannot take it back: each looks again, and is refused as one of a file in use, never
  // run by the count. Once that program lets go, this program reads every save and saves, and the
  // project opens with every save, whole.
  ProjectWithPartOfTheRunCounted project;
  const fs::path& file = project.file;
  rewriteInPlace(file, project.asOpened);
  Database& db = *project.db;
  {
    IndexLockHeld heldOff(file, IndexLock::WriteBacks);
    int number = 0;
    EXPECT_EQ(refusalOf([&] { whatIsRead(db); }, &number), kInUse);
    EXPECT_EQ(number, err::kFileInUse);
    number = 0;
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }, &number), kInUse);
    EXPECT_EQ(number, err::kFileInUse);
  }
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(db), everySaveWith("100", "400")); }), "");
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), "");
  project.db.reset();
  opensWith(file, {"00-020|150", "00-040|100", "00-060|400"});
}

TEST(ASaveUnderWayWhenTheRunsStartIsPutBack, IsRefusedAtItsCommitAndEverySaveThatReturnedComesBack) {
  // This program begins a save over a file whose write-back counted part of another program's run
  // (00-060 at 400); the user's backup of the state the run began on is put back just after the
  // save's look, and the save (00-020 at 150) reads by that count from the backup, the page of
  // 00-060 among what it reads. The commit's look finds the file lacking what the count stands for
  // and takes it back: what the save read by it is unproven, and the save is refused as one of a
  // file replaced, nothing of it stored (it would put 00-060 back at 100). No mark keeps the journal
  // out: the next open gives the backup every save that returned, whole.
  ProjectWithPartOfTheRunCounted project;
  const fs::path& file = project.file;
  Database& db = *project.db;
  EXPECT_EQ(refusalOf([&] {
              Transaction t(db);
              rewriteInPlace(file, project.asOpened);
              db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {150.0, "00-020"});
              t.commit();
            }),
            kReplaced);
  EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
  project.db.reset();
  opensWith(file, {"00-020|100", "00-040|100", "00-060|400"});
}
