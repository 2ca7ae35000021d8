// A copy of the project saved on elsewhere (a fork) to the very count the journal's saves continue,
// put over the project while they wait: the journal goes into it only where it reads whole with them
// over it by the engine's full check. A fork whose index and table would disagree with the journal's
// pages over it is refused by name, at a look and at the open, and keeps the journal for the
// project's own bytes; a fork that reads whole is taken, as before (its own change, on a page the
// journal rewrites, is lost: the accepted loss of a fork). An open after a program killed with saves
// waiting, on the file as the journal's run began, opens with every save; one whose check meets a
// read of the file or of the journal that fails is refused with words that say so, and one whose
// check another program's locks hold past its wait as one of a file in use, writing nothing.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dao_fixture.h"
#include "held_steps.h"
#include "journal_files.h"
#include "platform/dao/database.h"
#include "rewrite_helpers.h"
#include "saves_waiting.h"
#include "temp_folder.h"

using namespace dao;
using namespace journalfiles;
using namespace rewrite;
using namespace heldsteps;
using namespace saveswaiting;
namespace fs = std::filesystem;

namespace {

// What the fork did elsewhere: added a reading (a row in the table and in its index, on pages the
// journal does not rewrite), or changed the level of one on the page of readings the journal rewrites.
enum class Fork { AddsAReading, ChangesOneOnTheJournalsPage };
const char* const kForks[] = {"the fork adds a reading", "the fork changes a reading on the journal's page"};

// This program, open on the project since before the fork was taken (and having read since the saves
// began to wait), after the fork is put in place: none is open, or it reads, saves or only closes.
enum class Program { NoneOpen, Reads, Saves, OnlyCloses };
const char* const kPrograms[] = {"no program open", "this program reads", "this program saves",
                                 "this program only closes"};

}  // namespace

TEST(ACopyOfTheSameCountPutOverTheProjectWhileSavesWait, IsGivenThemOnlyWhereItReadsWholeWithThem) {
  // The project is copied elsewhere (the fork). A program saves 00-020 at 222, written back; another
  // saves 00-060 at 400 while a read holds it in the journal, and is killed. The fork is saved on
  // elsewhere (so it is of the count the journal's saves continue, of the project's mark) and put
  // over the project in place. A fork that would not read whole with them is refused by name, left as
  // put, and the journal kept: the project's own bytes put back open with every save that returned.
  // One that reads whole is taken.
  const MadeOnce project(makeProjectOfManyPages);
  for (const Fork fork : {Fork::AddsAReading, Fork::ChangesOneOnTheJournalsPage})
    for (const Program program : {Program::NoneOpen, Program::Reads, Program::Saves, Program::OnlyCloses}) {
      SCOPED_TRACE(std::string(kForks[static_cast<int>(fork)]) + ", " + kPrograms[static_cast<int>(program)]);
      TempFolder dir;
      const fs::path file = project.placedIn(dir), wal = file.string() + "-wal";
      std::optional<Database> db;
      if (program != Program::NoneOpen) db.emplace(Database::open(file, kPw));
      const std::string forkTaken = contentSeenOutside(file);
      {
        Database saver = Database::open(file, kPw);
        saveOnce(saver, "00-020", 222);
      }
      {
        AnotherProgram other(file);
        saveWaitsBehindARead(other, file);
        other.kill();
      }
      // A read of this program since (a query: the end of a walk would write the save back): it knows
      // the journal's run, begun out of its sight.
      if (db) {
        EXPECT_EQ(widerows::countOf(*db, "Wide"), kProjectWideRows);
      }
      const std::string own = contentSeenOutside(file), journal = contentSeenOutside(wal);
      const std::string copy = savedElsewhere(forkTaken, [&](Database& f) {
        if (fork == Fork::AddsAReading)
          f.execute("INSERT INTO CSect (Chn, Grl) VALUES (?, ?)", {Value("99-999"), Value(999.0)});
        else
          saveOnce(f, "00-040", 777);
      });
      rewriteInPlace(file, copy);

      switch (program) {
        case Program::NoneOpen:
        case Program::OnlyCloses:
          break;
        case Program::Reads:
          EXPECT_EQ(refusalOf([&] { readingsOf(*db); }), kReplaced);
          break;
        case Program::Saves:
          EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), kReplaced);
          break;
      }
      db.reset();

      if (fork == Fork::ChangesOneOnTheJournalsPage) {
        // It reads whole with the journal's pages over it: taken, its own change lost.
        opensWith(file, {"00-020|222", "00-040|100", "00-060|400"}, kProjectWideRows);
        continue;
      }
      // Refused by the open's own words for a journal that does not continue the file; where this
      // program found the copy, its mark names the journal as that of the file the copy replaced.
      const std::string refusal = nextOpensRefusal(file);
      if (program == Program::NoneOpen) {
        EXPECT_TRUE(
            refusal.starts_with("The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves of this file "
                                "that do not continue it"))
            << refusal;
      } else {
        EXPECT_EQ(refusal, kJournalOfTheEarlierFile);
      }
      EXPECT_TRUE(contentSeenOutside(file) == copy) << "the copy stays as it was put";
      EXPECT_TRUE(contentSeenOutside(wal) == journal) << "the journal is kept";
      rewriteInPlace(file, own);
      EXPECT_EQ(refusalOf([&] { Database::open(file, kPw).close(); }), "")
          << "the project's own bytes put back";
      opensWith(file, {"00-020|222", "00-040|100", "00-060|400"}, kProjectWideRows);
    }
}

TEST(AnOpenBesideSavesWaitingOnTheFileTheirRunBeganOn, OpensWithEverySaveWhole) {
  // The file as the journal's run began on it, with the saves of a program killed with them waiting,
  // or of another program whose save a read still under way holds in the journal as the project is
  // opened: the open's full check passes, and every save is there, whole.
  const MadeOnce project(makeProjectOfManyPages);
  {
    SCOPED_TRACE("a program killed with its saves waiting");
    TempFolder dir;
    const SavesOfAKilledProgram killed = savesOfAKilledProgram(project, dir);
    opensWith(killed.file, {"00-020|100", "00-040|100", "00-060|400"});
  }
  {
    SCOPED_TRACE("another program's save held in the journal by a read under way");
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    AnotherProgram other(file);
    HeldRead reader;
    reader.file = file;
    reader.start();
    EXPECT_EQ(other.save(), "") << "00-060 at 400, waiting";
    AsItOpens seen;
    EXPECT_EQ(refusalOf([&] { seen = asItOpens(file); }), "");
    ASSERT_EQ(seen.rows.size(), 30u);
    EXPECT_EQ(seen.rows[3], "00-060|400");
    EXPECT_TRUE(seen.whole);
    reader.endRead();
    EXPECT_EQ(reader.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
    opensWith(file, {"00-020|100", "00-040|100", "00-060|400"}, kProjectWideRows);
  }
}

TEST(AnOpensFullCheckThatCannotTell, RefusesTheOpenSayingWhichReadFailedAndWritesNothing) {
  // A program was killed with its saves waiting: the open takes the journal by the file's count
  // alone, and asks first whether the file reads whole with the journal's saves over it. A read of a
  // page past the first, or of the journal, fails while that check runs (a flaky disk, a network
  // mount): once, or at every read of it at every open (a bad sector that only the check reads).
  // Nothing is proved either way: each open is refused with words that say which read failed, that
  // the saves waiting are kept and that the folder is best copied to another disk (never those of a
  // file in use, nor of a damaged one), neither the file nor the journal is written and no mark is
  // left; the next open, whose reads answer, opens with every save.
  struct Case {
    const char* name;
    pausingvfs::At fails;
    int opens;  // refused in a row
    const std::string& refusal;
  };
  const Case cases[] = {
      {"a read of a page past the first fails once", pausingvfs::At::PageReadFails, 1, kFileReadFailed},
      {"a read of the journal fails once", pausingvfs::At::JournalReadFails, 1, kJournalReadFailed},
      {"every read of the pages past the first fails, at every open", pausingvfs::At::EveryPageReadFails, 3,
       kFileReadFailed},
      {"every read of the journal fails, at every open", pausingvfs::At::EveryJournalReadFails, 3,
       kJournalReadFailed},
  };
  const MadeOnce project(makeProjectOfManyPages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const SavesOfAKilledProgram killed = savesOfAKilledProgram(project, dir);
    for (int open = 0; open < c.opens; ++open) {
      bool checkBegun = false;
      // The check reads by a connection of its own, beside the open's.
      holdAt(pausingvfs::At::MainFileOpensBesideAnother, 0, [&] {
        checkBegun = true;
        holdAt(c.fails, 0, nullptr);
      });
      int number = 0;
      EXPECT_EQ(refusalOf([&] { Database::open(killed.file, kPw); }, &number), c.refusal);
      EXPECT_EQ(number, err::kEngine);
      EXPECT_TRUE(checkBegun) << "the check was reached";
      EXPECT_GT(pausingvfs::pause().reads, 0) << "and its read failed";
      pausingvfs::pause().armed = false;
      EXPECT_TRUE(contentOf(killed.file) == killed.whole) << "nothing was written into the file";
      EXPECT_TRUE(contentOf(killed.file.string() + "-wal") == killed.journal) << "nor into the journal";
      EXPECT_FALSE(fs::exists(markOf(killed.file))) << "no mark";
    }
    opensWith(killed.file, {"00-020|100", "00-040|100", "00-060|400"});
  }
}

TEST(AnOpensFullCheckHeldPastItsWaitByAnotherProgramsLocks, RefusesTheOpenAsOneOfAFileInUseWritingNothing) {
  // As above, but no read fails: another program holds every reader's lock of the journal's index as
  // the check begins (as a rebuild of the index holds them), and lets go only once the engine's own
  // retries at the index have run out. The open is refused as one of a file in use, never as one
  // beside a journal that does not continue the file; nothing is written, and the next open opens
  // with every save.
  const MadeOnce project(makeProjectOfManyPages);
  TempFolder dir;
  const SavesOfAKilledProgram killed = savesOfAKilledProgram(project, dir);
  std::optional<IndexLockHeld> readers;
  holdAt(pausingvfs::At::MainFileOpensBesideAnother, 0,
         [&] { readers.emplace(killed.file, IndexLock::Readers); });
  int number = 0;
  EXPECT_EQ(refusalOf([&] { Database::open(killed.file, kPw); }, &number),
            "The database 'Road.mdb' is in use by another program.");
  EXPECT_EQ(number, err::kFileInUse);
  EXPECT_TRUE(heldThere()) << "the check was reached";
  readers.reset();
  EXPECT_TRUE(contentOf(killed.file) == killed.whole) << "nothing was written into the file";
  EXPECT_TRUE(contentOf(killed.file.string() + "-wal") == killed.journal) << "nor into the journal";
  EXPECT_FALSE(fs::exists(markOf(killed.file))) << "no mark";
  opensWith(killed.file, {"00-020|100", "00-040|100", "00-060|400"});
}
