// The user's backup put back while no save waits, and then saved on by a program that has the project
// open: the journal's run continues the file in place, whatever later file another program knew.
// That program's step is refused (its file was replaced under it), but it names none of those saves
// refused, at a read, a save, its close or its idle write-back (its look before the write-back, or
// before the write-back's first write); the saver goes on, and once every program has closed, the
// project opens with every save that returned. A copy the run does not continue (another mark, a run
// that holds no first page, another state of the run's start's count where the program saw the run
// begin) still gets the journal named refused.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>

#include <filesystem>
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

// A project open in this program, which has read it since another program's large save went into
// the file and emptied the journal (it knows that later file); `backup` holds the project's bytes as
// they were before that save.
struct ALaterFileKnown {
  TempFolder dir;
  fs::path file, wal;
  std::optional<Database> db;
  std::string backup;
  // `before` runs with the project open in this program, before the large save.
  ALaterFileKnown(const MadeOnce& project, const std::function<void()>& before = nullptr)
      : file(project.placedIn(dir)), wal(file.string() + "-wal") {
    db.emplace(Database::open(file, kPw));
    if (before) before();
    backup = contentSeenOutside(file);
    laterFile();
  }
  // Another program's large save goes into the file, the journal emptied as it quits; this program
  // reads after it.
  void laterFile() {
    const std::int64_t before = countOf(*db, "Wide");
    {
      AnotherProgram grows(file);
      EXPECT_EQ(grows.saveWideRows(), "");
      EXPECT_EQ(grows.finish(), 0);
    }
    EXPECT_EQ(sizeOrNone(wal), 0u) << "written back";
    EXPECT_EQ(countOf(*db, "Wide"), before + AnotherProgram::kWideRows)
        << "this program reads the later file";
  }
};

// What this program's step does once the backup was put back and saved on.
enum class Step { Reads, Saves, OnlyCloses, WritesBackIdle };
const char* const kSteps[] = {"reads", "saves", "only closes", "writes back while idle"};

// Takes the step; its refusal, if any.
std::string takeStep(Step step, std::optional<Database>& db) {
  switch (step) {
    case Step::Reads:
      return refusalOf([&] { readingsOf(*db); });
    case Step::Saves:
      return refusalOf([&] { saveOnce(*db, "00-020", 150); });
    case Step::OnlyCloses:
      db.reset();
      return {};
    case Step::WritesBackIdle:
      return refusalOf([&] { writeBackPending(); });
  }
  return {};
}

// The next open refuses the journal beside the project by name.
void theJournalIsNamedRefused(const fs::path& file) {
  EXPECT_TRUE(fs::exists(markOf(file))) << "a mark names the journal";
  const std::string refusal = nextOpensRefusal(file);
  EXPECT_TRUE(refusal.starts_with("The journal 'Road.mdb-wal' beside 'Road.mdb' ")) << refusal;
}

}  // namespace

TEST(ABackupPutBackWhileNoSaveWaitsThenSavedOn, KeepsThoseSavesForEveryProgramThatKnewALaterFile) {
  // This program knows a later file than the user's backup (another program's large save, written
  // back). The backup is put back while nothing waits in the journal. The saver, open since before
  // the backup was taken or opened after it was put back, saves 00-060 at 400 while a third program's
  // read holds the save in the journal: made on the backup, which the journal's run continues (or
  // first saves once, written back at once, so that the journal starts again out of this program's
  // sight, and then 00-060 at 401). This program then reads, saves, only closes, or writes back while
  // idle: its file was replaced under it, and the step is refused or writes nothing, but nothing is
  // named refused. The saver goes on reading and saving, before and after its own write-back; once
  // every program has closed, the project opens with every save that returned, whole.
  const MadeOnce project(makeProjectOfManyPages);
  for (const bool saverOpenBefore : {true, false})
    for (const bool journalStartedAgain : {false, true})
      for (const Step step : {Step::Reads, Step::Saves, Step::OnlyCloses, Step::WritesBackIdle}) {
        SCOPED_TRACE(std::string(saverOpenBefore ? "the saver open since before the backup"
                                                 : "the saver opened after it was put back") +
                     (journalStartedAgain ? ", the journal started again out of this program's sight" : "") +
                     ", this program " + kSteps[static_cast<int>(step)]);
        std::optional<AnotherProgram> saver;
        ALaterFileKnown at(project, [&] {
          if (saverOpenBefore) saver.emplace(at.file);
        });
        rewriteInPlace(at.file, at.backup);
        if (!saver) saver.emplace(at.file);
        int level = 400;
        if (journalStartedAgain) {
          EXPECT_EQ(saver->save(), "") << "00-060 at 400, written back at once";
          ++level;
        }
        saveWaitsBehindARead(*saver, at.file);
        EXPECT_GT(sizeOrNone(at.wal), 0u) << "the save waits in the journal";

        const std::string refusal = takeStep(step, at.db);
        EXPECT_TRUE(refusal.empty() || refusal == kReplaced) << refusal;
        EXPECT_FALSE(fs::exists(markOf(at.file))) << "nothing named refused";

        const auto at060 = [&] { return "00-060|" + std::to_string(level); };
        EXPECT_EQ(saver->whatItReads(),
                  "read " + std::to_string(kProjectWideRows) + " 00-020|100 00-040|100 " + at060());
        EXPECT_EQ(saver->save(), "");
        ++level;
        EXPECT_EQ(saver->look(), "") << "its idle write-back";
        EXPECT_EQ(saver->save(), "");
        ++level;
        EXPECT_FALSE(fs::exists(markOf(at.file))) << "nothing named refused";
        saver.reset();
        at.db.reset();
        opensWith(at.file, {"00-020|100", "00-040|100", at060()}, kProjectWideRows);
      }
}

TEST(ABackupPutBackWhileNoSaveWaitsThenSavedOn,
     KeepsThoseSavesWhenAWriteBacksLookBeforeItsFirstWriteFindsIt) {
  // This program knows a later file than the user's backup. The backup is put back and saved on: a
  // first save written back at once (its file, "saved on", is copied aside), then 00-060 at 401
  // waiting in the journal behind a read. The user then puts the later file back, and this program's
  // idle write-back looks at it (the journal's run follows on from a state of its count) and begins.
  // As it is about to take the write-backs' lock, the read ends, and the user puts the file saved on
  // back: then (its look takes that lock too, and finds the file rewritten), or just before the
  // write-back writes, once it has taken the lock and synced the journal (its judgement before its
  // first write finds the file rewritten). It writes nothing, but names nothing refused: the saver
  // goes on, and the project opens with every save that returned, whole.
  const MadeOnce project(makeProjectOfManyPages);
  for (const bool beforeItsFirstWrite : {false, true}) {
    SCOPED_TRACE(beforeItsFirstWrite ? "just before the write-back writes"
                                     : "as the write-back takes its lock");
    ALaterFileKnown at(project);
    const std::string later = contentSeenOutside(at.file);
    rewriteInPlace(at.file, at.backup);
    AnotherProgram saver(at.file);
    EXPECT_EQ(saver.save(), "") << "00-060 at 400, written back at once";
    const std::string savedOn = contentSeenOutside(at.file);
    HeldRead holds;
    holds.file = at.file;
    holds.start();
    EXPECT_EQ(saver.save(), "") << "00-060 at 401, waits in the journal";
    rewriteInPlace(at.file, later);
    const auto putBack = [&] { rewriteInPlace(at.file, savedOn); };
    holdAt(pausingvfs::At::WriteBackTakesItsLock, 0, [&] {
      holds.endRead();
      if (beforeItsFirstWrite)
        holdAt(pausingvfs::At::WriteBackSyncsTheJournal, 0, putBack);
      else
        putBack();
    });
    EXPECT_EQ(refusalOf([&] { writeBackPending(); }), "");
    EXPECT_TRUE(heldThere());
    EXPECT_EQ(holds.finish(), 0);
    EXPECT_EQ(contentSeenOutside(at.file), savedOn) << "nothing was written into it";
    EXPECT_FALSE(fs::exists(markOf(at.file))) << "nothing named refused";
    EXPECT_EQ(refusalOf([&] { readingsOf(*at.db); }), kReplaced);
    EXPECT_EQ(saver.whatItReads(),
              "read " + std::to_string(kProjectWideRows) + " 00-020|100 00-040|100 00-060|401");
    EXPECT_EQ(saver.save(), "");
    EXPECT_EQ(saver.finish(), 0);
    at.db.reset();
    opensWith(at.file, {"00-020|100", "00-040|100", "00-060|402"}, kProjectWideRows);
  }
}

TEST(ACopyTheJournalsRunDoesNotContinue, PutBackOverSavesWaitingStillGetsTheJournalNamedRefused) {
  // Saves wait in the journal, made on the file in place; another copy is then put in its place,
  // and this program's read is refused as one of a file replaced. The journal's run does not continue
  // that copy, and is named refused by the mark: the next open refuses it by name.
  //  - Another mark, the right count: this program knows a later file than the user's backup of a
  //    state of the count the run's saves began on (two saves of another program since the project
  //    was opened, each written back); the backup (of the first) is put back and saved on (00-060 at
  //    400, waiting behind a read); then a copy of the project as it was opened, given a mark of its
  //    own (and so the backup's count), is put in place.
  //  - A run that holds no first page: this program knows a later file than the user's backup; the
  //    backup is put back and a program outside the suite saves on it (its save writes no first
  //    page), and the backup is put back once more.
  //  - Another state of the count the run began on, where this program saw the run begin: it saves
  //    (00-040 at 200, written back) and saves again (00-060 at 400) while a read holds that save in
  //    the journal; a copy of the file as it was before the first save, saved once elsewhere, is
  //    put in place.
  const MadeOnce project(makeProjectOfManyPages);
  {
    SCOPED_TRACE("another mark, the right count");
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    const std::string otherMark =
        savedElsewhere(contentSeenOutside(file), [](Database& copy) { copy.markAsNewFile(); });
    std::string ofTheRunsCount;
    for (int later = 0; later < 2; ++later) {
      AnotherProgram saves(file);
      EXPECT_EQ(saves.save(), "") << "written back as it quits";
      EXPECT_EQ(saves.finish(), 0);
      if (later == 0) ofTheRunsCount = contentSeenOutside(file);
    }
    readingsOf(*db);  // this program knows the later file
    rewriteInPlace(file, ofTheRunsCount);
    {
      AnotherProgram saver(file);
      saveWaitsBehindARead(saver, file);
      saver.kill();
    }
    rewriteInPlace(file, otherMark);
    EXPECT_EQ(refusalOf([&] { readingsOf(*db); }), kReplaced);
    db.reset();
    theJournalIsNamedRefused(file);
  }
  {
    SCOPED_TRACE("a run that holds no first page");
    ALaterFileKnown at(project);
    rewriteInPlace(at.file, at.backup);
    EXPECT_EQ(inProgram([&] {
                sqlite3* raw = openRaw(at.file);
                return raw && sqlite3_exec(raw, "UPDATE CSect SET Grl = 400 WHERE Chn = '00-060'", nullptr,
                                           nullptr, nullptr) == SQLITE_OK
                           ? 0
                           : 3;  // ends without the engine's close: the save stays in the journal
              }),
              0);
    EXPECT_GT(sizeOrNone(at.wal), 0u) << "the save waits in the journal";
    EXPECT_EQ(refusalOf([&] { readingsOf(*at.db); }), kReplaced);
    at.db.reset();
    theJournalIsNamedRefused(at.file);
  }
  {
    SCOPED_TRACE("another state of the count the run began on, where this program saw the run begin");
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    const std::string beforeTheFirstSave = contentSeenOutside(file);
    saveOnce(*db, "00-040", 200);
    HeldRead holds;
    holds.file = file;
    holds.start();
    saveOnce(*db, "00-060", 400);
    EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the save waits in the journal";
    rewriteInPlace(file,
                   savedElsewhere(beforeTheFirstSave, [](Database& copy) { saveOnce(copy, "00-100", 777); }));
    EXPECT_EQ(refusalOf([&] { readingsOf(*db); }), kReplaced);
    holds.endRead();
    EXPECT_EQ(holds.finish(), 0);
    db.reset();
    theJournalIsNamedRefused(file);
  }
}

TEST(ACopyOfTheCountTheJournalsRunBeganOnThatThisProgramNeverKnew,
     IsNotTakenForOneTheRunContinuesWhereItLacksACountedPageOrReadsDamagedWithTheRun) {
  // This program knows a later file than the user's backup. The backup is put back and another
  // program, opened after it, saves on it; a copy whose first page is of the file's mark and one count
  // below the journal's run's first frame of it, but not a page this program knows byte for byte, is
  // then put in place:
  //  - the backup once more, lacking a page a write-back of the run counted: the other program's saves
  //    (00-060 at 400, then its large save) wait in the journal, a read holding the large save back
  //    from its idle write-back, which writes 00-060's page (not the first page) and counts it;
  //  - a copy taken while a write-back ran, which reads damaged with the run's saves over it: the
  //    other program's large save is written back, held once it wrote the first page while the copy
  //    is taken (that first page, and the backup's other pages, fewer than the page says); its next
  //    save (00-060 at 400) then waits in the journal behind a read.
  // The other program is killed. This program's read is refused as one of a file replaced, and the
  // journal is not taken for one that continues the copy: no save of its run was refused, and the
  // mark names it as the journal of the file the copy replaced. The next open judges it by the file
  // alone: the backup, the state the run began on, reads whole with every frame of the run from the
  // journal and opens with every save; the torn copy is refused, saying whose saves wait, and
  // nothing is written into it.
  const MadeOnce project(makeProjectOfManyPages);
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "a copy taken while a write-back ran"
                      : "the backup, lacking a page the count stands for");
    ALaterFileKnown at(project);
    rewriteInPlace(at.file, at.backup);
    std::string copy = at.backup;
    if (!torn) {
      PartOfTheRunWrittenBack part(at.file);
      part.snapshot.endRead();
    } else {
      AnotherProgram saver(at.file);
      largeSaveWaitsBehindARead(saver, at.file);
      ASSERT_TRUE(saver.beginHeldWriteBack());
      copy = contentSeenOutside(at.file);
      EXPECT_EQ(saver.answer(), "") << "its write-back went on";
      EXPECT_EQ(sizeOrNone(at.wal), 0u) << "written back";
      saveWaitsBehindARead(saver, at.file);
      saver.kill();
    }
    EXPECT_GT(sizeOrNone(at.wal), 0u) << "the saves wait in the journal";
    rewriteInPlace(at.file, copy);
    EXPECT_EQ(refusalOf([&] { readingsOf(*at.db); }), kReplaced);
    at.db.reset();
    const std::string mark = contentOf(markOf(at.file));
    EXPECT_NE(mark.find("\nearlier "), std::string::npos)
        << "the mark names the journal as the earlier file's";
    EXPECT_EQ(mark.find("\njournal "), std::string::npos) << "and not refused";
    if (torn) {
      EXPECT_TRUE(nextOpensRefusal(at.file).ends_with(kTheEarlierFilesSaves));
      EXPECT_TRUE(contentOf(at.file) == copy) << "nothing was written into it";
    } else {
      EXPECT_EQ(refusalOf([&] { Database::open(at.file, kPw).close(); }), "") << "the next open takes it";
      opensWith(at.file, {"00-020|100", "00-040|100", "00-060|400"}, kWithTheLargeSave);
    }
  }
}
