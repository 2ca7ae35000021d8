// This program's own write-backs of the journal into the project file, stopped at their moments by
// a file system layer under the database layer's own: a copy of the project put in place while one
// runs, waits for a reader, or syncs the journal before its first write (or while a large commit
// writes its journal, before its write-back) is refused, nothing later goes into the file, and the
// next open refuses the journal left beside it, or the file itself once a write-back may have
// written into it; a file moved over the project, or a look that has the file to itself, writes no
// journal back; a read of a copy being written is named as such; a sound write-back, looked at by
// another program while it runs, or followed by another program's save and write-back before this
// program looks, is never taken for a rewrite.
//
// A test program of its own: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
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
#include "temp_folder.h"
#include "tests/support/killed_journal.h"
#include "wide_rows.h"

using namespace dao;
using namespace journalfiles;
using namespace otherprogram;
using namespace rewrite;
using namespace widerows;
using namespace heldsteps;
namespace fs = std::filesystem;

namespace {

// Registered before the layer first opens a file, so that the layer's own file system layer
// stands on it.
[[maybe_unused]] const bool kPausingUnderTheLayer = [] {
  pausingvfs::registerAs("pausing", true);
  return true;
}();

}  // namespace

TEST(ACopyPutInPlaceWhileThisProgramWritesItsJournalBack, IsRefusedAndNothingLaterGoesIntoTheFile) {
  // The copy is the project saved once elsewhere: its mark, and its count one on, as the first
  // save waiting in the journal has them.
  struct Case {
    const char* name;
    pausingvfs::At at;  // where the copy is put in place
    int pagesBefore;
    // Saves wait in the journal first, held there by another program's read until the step.
    bool savesWaiting;
    std::function<void(Database&)> step;
    bool stepRefused;  // the step meets the refusal (an idle write-back reports nothing)
    // The copy landed after the write-back began writing: it may hold part of the journal's pages.
    bool writtenInto;
  };
  const auto idleWriteBack = [](Database&) { dao::writeBackPending(); };
  const auto largeSave = [](Database& db) { addWideRows(db, 0, 20000); };
  const Case cases[] = {
      {"the idle write-back of saves another program's read held in the journal", pausingvfs::At::WriteBack,
       100, true, idleWriteBack, false, true},
      {"the write-back of a large save's own commit", pausingvfs::At::WriteBack, 100, false, largeSave, true,
       true},
      {"the write-back within a run of saves, once the journal has grown", pausingvfs::At::WriteBack, 100,
       false,
       [](Database& db) {
         SaveRun run(db);
         saveOnce(db, "00-020", 150);
         addWideRows(db, 0, 3000);
         run.end();
       },
       true, true},
      {"a large save writing its journal, before its write-back", pausingvfs::At::JournalWrite, 200, false,
       largeSave, true, false},
      {"the idle write-back, between taking its lock and its first write",
       pausingvfs::At::WriteBackSyncsTheJournal, 0, true, idleWriteBack, false, false},
      {"a large save's own write-back, between taking its lock and its first write",
       pausingvfs::At::WriteBackSyncsTheJournal, 0, false, largeSave, true, false},
      {"the end of a run of saves, between taking its lock and its first write",
       pausingvfs::At::WriteBackSyncsTheJournal, 0, false,
       [](Database& db) {
         SaveRun run(db);
         saveOnce(db, "00-020", 150);
         addWideRows(db, 0, 500);
         run.end();
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const std::string& copy = project.copy;
    const std::string& refusal = c.writtenInto ? kWrittenInto : kReplaced;

    Database db = Database::open(file, kPw);
    HeldRead reader;
    reader.file = file;
    if (c.savesWaiting) {
      reader.start();
      for (int k = 0; k < 3; ++k) saveOnce(db, "00-020", 150 + k);
      addWideRows(db, 0, 20000);
      reader.endRead();
    }
    holdAt(c.at, c.pagesBefore, [&] { rewriteInPlace(file, copy); });
    EXPECT_EQ(refusalOf([&] { c.step(db); }), c.stepRefused ? refusal : "");
    EXPECT_TRUE(heldThere());
    if (c.savesWaiting) {
      EXPECT_EQ(reader.finish(), 0);
    }
    int number = 0;
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-040", 160); }, &number), refusal) << "the next save";
    EXPECT_EQ(number, err::kFileReplaced);
    EXPECT_EQ(refusalOf([&] { readingsOf(db); }), refusal);
    const std::string refused = contentSeenOutside(file);
    dao::writeBackPending();
    db.close();
    EXPECT_TRUE(contentOf(file) == refused) << "nothing went into the file once it was refused";
    if (!c.writtenInto) {
      EXPECT_TRUE(contentOf(file) == copy) << "the copy is as it was put there";
      // The journal beside it holds saves that do not continue the copy: the next open refuses it.
      EXPECT_TRUE(refusesTheJournalOfAnotherCopy(file));
      EXPECT_TRUE(contentOf(file) == refused);
      EXPECT_EQ(readingsWithoutItsJournal(file), project.copyRows)
          << "the copy opens whole, with no earlier save";
      continue;
    }
    // The copy may hold part of the refused saves: the file is refused by name, with its journal
    // beside it or without, until the copy is put in place again.
    EXPECT_TRUE(refusesTheFileWrittenInto(file));
    for (const char* beside : {"-wal", "-shm"})
      fs::rename(file.string() + beside, file.string() + beside + ".away");
    EXPECT_TRUE(refusesTheFileWrittenInto(file)) << "without its journal";
    EXPECT_TRUE(contentOf(file) == refused);
    for (const char* beside : {"-wal", "-shm"})
      fs::rename(file.string() + beside + ".away", file.string() + beside);
    rewriteInPlace(file, copy);
    EXPECT_TRUE(refusesTheJournalOfAnotherCopy(file)) << "the copy in place again, beside the journal";
    EXPECT_EQ(readingsWithoutItsJournal(file), project.copyRows) << "the copy in place again opens whole";
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "the mark goes once nothing it names is there";
  }
}

TEST(ACopyPutInPlaceWhileTheCloseWaitsForAnotherProgramsRead, IsRefusedAndGetsNothingOfTheJournal) {
  // The saves wait in the journal behind another program's read; the close waits for that read to
  // end before it writes them back, and the copy lands in that wait.
  for (const bool copied : {true, false}) {
    SCOPED_TRACE(copied ? "a copy lands while the close waits" : "the read ends in time, with no copy");
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    Database db = Database::open(file, kPw);
    HeldRead reader;
    reader.file = file;
    reader.start();
    for (int k = 0; k < 3; ++k) saveOnce(db, "00-020", 150 + k);
    holdAt(pausingvfs::At::WriteBackWaitsForReader, 0, [&] {
      if (copied) rewriteInPlace(file, project.copy);
      reader.endRead();
    });
    db.close();
    EXPECT_TRUE(heldThere());
    EXPECT_EQ(reader.finish(), 0);
    if (copied) {
      EXPECT_TRUE(contentOf(file) == project.copy) << "nothing went into the copy";
      EXPECT_TRUE(refusesTheJournalOfAnotherCopy(file));
      EXPECT_EQ(readingsWithoutItsJournal(file), project.copyRows);
    } else {
      EXPECT_EQ(journalfiles::sizeOrNone(file.string() + "-wal"), 0u) << "the close wrote every save back";
      EXPECT_EQ(storedAlone(file).second[1], "00-020|152");
      EXPECT_FALSE(fs::exists(file.string() + "-refused"));
    }
  }
}

TEST(ABackupTakenJustBeforeTheRefusedSaves, PutInPlaceAsTheyAreWrittenBackNeverGetsThemBack) {
  // The backup is the very file the journal's saves continue: only the refusal's mark keeps the
  // journal out of it.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  const std::vector<std::string> backupRows = journalfiles::readingsOf(file);
  const std::string backup = contentOf(file);
  Database db = Database::open(file, kPw);
  holdAt(pausingvfs::At::WriteBack, 100, [&] { rewriteInPlace(file, backup); });
  EXPECT_EQ(refusalOf([&] {
              Transaction t(db);
              db.execute("UPDATE CSect SET Grl = 555");
              addWideRows(db, 0, 20000);
              t.commit();
            }),
            kWrittenInto);
  ASSERT_TRUE(heldThere());
  db.close();

  EXPECT_TRUE(refusesTheFileWrittenInto(file));
  rewriteInPlace(file, backup);
  int number = 0;
  const std::string again = refusalOf([&] { Database::open(file, kPw); }, &number);
  EXPECT_EQ(number, err::kDamaged);
  EXPECT_NE(again.find("The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves that were refused"),
            std::string::npos)
      << again;
  EXPECT_TRUE(contentOf(file) == backup) << "the open changed nothing";
  EXPECT_EQ(readingsWithoutItsJournal(file), backupRows) << "the project is the backup, without the saves";
  EXPECT_EQ(storedAlone(file).first, 0);
  EXPECT_FALSE(fs::exists(file.string() + "-refused"));
}

TEST(ARunOfSaves, WhoseEndFindsACopyInPlaceReportsThatNothingWasSaved) {
  const ProjectAndCopy project;
  Database db = Database::open(project.file, kPw);
  {
    SaveRun run(db);
    saveOnce(db, "00-020", 150);
    addWideRows(db, 0, 300);
    rewriteInPlace(project.file, project.copy);
    EXPECT_EQ(refusalOf([&] { run.end(); }), kReplaced);
  }
  {
    SaveRun dropped(db);  // a run left without its end reports nothing
  }
  db.close();
  EXPECT_TRUE(contentOf(project.file) == project.copy);
}

TEST(AReadOfACopyBeingWrittenOverTheFile, IsRefusedAsAFileReplacedNotAsDamaged) {
  // The copy is the file as the connection opened it, so its first page is the known one: only the
  // pages read while it was being written fail.
  enum class Copy { None, BeforeTheReadFails, AMomentAfter };
  struct Case {
    const char* name;
    Copy copy;
  };
  const Case cases[] = {
      {"a copy written under the read", Copy::BeforeTheReadFails},
      // `cp` cuts the file first, and the cut file may show its new size before its new change time:
      // as the read fails, the file's change time is still the open's.
      {"a copy landing a moment after the read failed", Copy::AMomentAfter},
      {"the same read of a file nothing wrote", Copy::None},
  };
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  {
    Database made = Database::open(file, kPw);
    addWideRows(made, 0, 2000);
  }
  const std::string asOpened = contentOf(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database db = Database::open(file, kPw);
    pid_t landing = 0;
    holdAt(pausingvfs::At::ReadOfACopyBeingWritten, 0, [&] {
      if (c.copy == Copy::BeforeTheReadFails) rewriteInPlace(file, asOpened);
      if (c.copy == Copy::AMomentAfter)
        landing = startProgram([&] {
          usleep(10000);
          std::ofstream(file, std::ios::binary | std::ios::trunc) << asOpened;
          return 0;
        });
    });
    int number = 0;
    const std::string refusal = refusalOf([&] { countOf(db, "Wide"); }, &number);
    EXPECT_TRUE(heldThere());
    if (landing > 0) {
      EXPECT_EQ(waitFor(landing), 0);
    }
    if (c.copy != Copy::None) {
      EXPECT_EQ(refusal, kReplaced);
      EXPECT_EQ(number, err::kFileReplaced);
      EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced);
    } else {
      EXPECT_EQ(number, err::kDamaged) << refusal;
      EXPECT_NE(refusal.find("Road.mdb cannot be read: the project file is damaged"), std::string::npos);
    }
    db.close();
    EXPECT_EQ(storedAlone(file).first, 2000) << "the file is whole";
  }
}

TEST(ASoundWriteBackOfThisProgram, HeldInTheMiddleAndLookedAtByAnotherProgramIsNeverTakenForARewrite) {
  // The commit's own write-back of a large save stops half-way; another program reads and runs its
  // idle write-back meanwhile, and again, and saves, once it has ended.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  AnotherProgram other(file);
  Database db = Database::open(file, kPw);
  std::optional<std::string> lookWhileHeld;
  holdAt(pausingvfs::At::WriteBack, 100, [&] { lookWhileHeld = other.look(); });
  EXPECT_EQ(refusalOf([&] { addWideRows(db, 0, 8000); }), "");
  ASSERT_TRUE(lookWhileHeld.has_value()) << "the write-back was held";
  EXPECT_EQ(*lookWhileHeld, "") << "the other program's look while it was held";
  EXPECT_EQ(other.look(), "") << "and once it ended";
  EXPECT_EQ(other.save(), "");
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 301); }), "");
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(readingsOf(db)[3], "00-060|400"); }), "");
  EXPECT_EQ(other.finish(), 0);
  db.close();
  const auto [wide, rows] = storedAlone(file);
  EXPECT_EQ(wide, 8000);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[1], "00-020|301");
  EXPECT_EQ(rows[3], "00-060|400");
}

TEST(ASoundWriteBackOfThisProgram, HeldBeforeItsFirstWriteWhileAnotherProgramSavesIsNeverTakenForARewrite) {
  // The write-back at the end of a run of saves stops after its look at the file, before it takes
  // its lock: another program saves and writes its save back meanwhile (the file's first page is
  // then its own), then saves again behind a read, so that this write-back still has the second
  // save to write, first page first, over a first page it did not know.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  AnotherProgram other(file);
  HeldRead reader;
  reader.file = file;
  Database db = Database::open(file, kPw);
  std::optional<std::string> savedWhileHeld;
  EXPECT_EQ(refusalOf([&] {
              SaveRun run(db);
              saveOnce(db, "00-020", 301);
              addWideRows(db, 0, 3000);
              holdAt(pausingvfs::At::WriteBackTakesItsLock, 0, [&] {
                savedWhileHeld = other.save();
                reader.start();
                *savedWhileHeld += other.save();
                reader.endRead();
              });
              run.end();
            }),
            "");
  ASSERT_TRUE(savedWhileHeld.has_value()) << "the write-back was held";
  EXPECT_EQ(*savedWhileHeld, "");
  EXPECT_EQ(reader.finish(), 0);
  EXPECT_EQ(other.look(), "");
  EXPECT_EQ(other.save(), "");
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-040", 302); }), "");
  EXPECT_EQ(other.finish(), 0);
  db.close();
  EXPECT_FALSE(fs::exists(file.string() + "-refused"));
  const auto [wide, rows] = storedAlone(file);
  EXPECT_EQ(wide, 3000);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[1], "00-020|301");
  EXPECT_EQ(rows[2], "00-040|302");
  EXPECT_EQ(rows[3], "00-060|402");
}

TEST(ASoundWriteBackOfThisProgram,
     FollowedByAnotherProgramsSaveAndWriteBackBeforeItsLookIsNeverTakenForARewrite) {
  // Between this program's write-back and its look at the file after it, another program saves
  // and writes its save back: the first page on disk is then a later one than the one written.
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "a large save" : "a small save");
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    AnotherProgram other(file);
    Database db = Database::open(file, kPw);
    std::optional<std::string> otherSaved;
    holdAt(pausingvfs::At::LookAfterWriteBack, 0, [&] { otherSaved = other.save(); });
    EXPECT_EQ(refusalOf([&] {
                if (large)
                  addWideRows(db, 0, 8000);
                else
                  saveOnce(db, "00-020", 301);
              }),
              "");
    ASSERT_TRUE(otherSaved.has_value()) << "the other program saved before the look";
    EXPECT_EQ(*otherSaved, "");
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-040", 302); }), "");
    EXPECT_EQ(refusalOf([] { dao::writeBackPending(); }), "");
    EXPECT_EQ(other.save(), "");
    EXPECT_EQ(refusalOf([&] { EXPECT_EQ(readingsOf(db)[3], "00-060|401"); }), "");
    EXPECT_EQ(other.finish(), 0);
    db.close();
    const auto [wide, rows] = storedAlone(file);
    EXPECT_EQ(wide, large ? 8000 : 0);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[1], large ? "00-020|100" : "00-020|301");
    EXPECT_EQ(rows[2], "00-040|302");
    EXPECT_EQ(rows[3], "00-060|401");
  }
}

TEST(AFileMovedOverTheProjectWhileThisProgramHasItOpen, GetsNoneOfTheSavesOfTheProgramsOnTheNewFile) {
  // Restore tools put a file in place by renaming it: this program keeps the old file open, while
  // the journal beside the path, which keeps its name, is the new file's too. Another program saves
  // into the new file, behind a third one's read, and has not written its saves back when this one
  // closes, or runs its idle write-back.
  for (const bool closes : {true, false}) {
    SCOPED_TRACE(closes ? "this program closes" : "this program runs its idle write-back");
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const fs::path incoming = file.parent_path() / "incoming.mdb";
    std::ofstream(incoming, std::ios::binary) << project.copy;
    Database db = Database::open(file, kPw);
    fs::rename(incoming, file);

    HeldRead reader;
    reader.file = file;
    reader.start();
    AnotherProgram other(file);
    EXPECT_EQ(other.save(), "");
    EXPECT_EQ(other.save(), "");
    reader.endRead();
    if (closes) {
      db.close();
    } else {
      dao::writeBackPending();
      EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced) << "its next query";
      EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), kReplaced);
      db.close();
    }
    EXPECT_EQ(other.finish(), 0);
    EXPECT_EQ(reader.finish(), 0);
    const auto [wide, rows] = storedAlone(file);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[3], "00-060|401") << "the other program's saves are in the project";
    EXPECT_EQ(rows[5], "00-100|777") << "on the file moved in";
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "a move leaves no mark";
  }
}

TEST(AnExclusiveLookIntoAProject, WritesNoJournalBackAndLeavesItForTheNextProgramAtWork) {
  // The journal a run of saves left when it was killed: the chooser's look into the project closes
  // over it, with a copy put in place meanwhile or without.
  for (const bool copied : {true, false}) {
    SCOPED_TRACE(copied ? "a copy put in place during the look" : "no copy");
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    {
      Database db = Database::open(file, kPw);
      testsupport::leaveAsKilled(file, db, [&] {
        saveOnce(db, "00-020", 150);
        addWideRows(db, 0, 3000);
      });
    }
    const std::string killed = contentOf(file);
    {
      Database look = Database::open(file, kPw, OpenMode::ExclusiveReadOnly);
      EXPECT_EQ(readingsOf(look)[1], "00-020|150");
      if (copied) rewriteInPlace(file, project.copy);
      look.close();
    }
    if (copied) {
      EXPECT_TRUE(contentOf(file) == project.copy) << "the copy is whole";
      EXPECT_TRUE(refusesTheJournalOfAnotherCopy(file));
      EXPECT_EQ(readingsWithoutItsJournal(file), project.copyRows);
      continue;
    }
    EXPECT_TRUE(contentOf(file) == killed) << "the look wrote nothing into the file";
    EXPECT_GT(journalfiles::sizeOrNone(file.string() + "-wal"), 0u) << "the journal waits beside it";
    Database::open(file, kPw).close();  // the next program at work takes it in
    const auto [wide, rows] = storedAlone(file);
    EXPECT_EQ(wide, 3000);
    EXPECT_EQ(rows[1], "00-020|150");
  }
}
