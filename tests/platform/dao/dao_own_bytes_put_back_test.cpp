// The project's own bytes put back after a copy put over them in place was refused: the saves that
// returned and wait in the journal are the file's the copy replaced, never named refused, and the
// next open takes them into those bytes; the copy left in place is refused by name, and the refusal's
// words, followed, open it as it is. A save refused in the same run as saves that returned is cut from
// it, and never comes back; one that cannot be cut keeps the run refused whole, whatever another
// program names it, as does one whose cut fails to write or sync, every program then reading the
// journal as it stands.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

using namespace dao;
using namespace journalfiles;
using namespace rewrite;
using namespace heldsteps;
using namespace saveswaiting;
namespace fs = std::filesystem;

namespace {

// A project open in this program; since the user's older backup of it (`older`), 00-020 saved at
// 150 and written back, by this program (it then saw the journal's next run begin) or by another
// connection (out of its sight); then another program's saves (00-060 at 400, and its large save)
// waiting in the journal behind a read, that program killed. `kept`: the user's copy of the project
// then, the state the journal's run begins on.
struct SavesWaitingOverAKeptState {
  TempFolder dir;
  fs::path file;
  std::optional<Database> db;
  std::string older, kept;
  SavesWaitingOverAKeptState(const MadeOnce& project, bool thisProgramSaved)
      : file(project.placedIn(dir)), db(std::in_place, Database::open(file, kPw)) {
    older = contentSeenOutside(file);
    if (thisProgramSaved) {
      saveOnce(*db, "00-020", 150);
    } else {
      Database saver = Database::open(file, kPw);
      saveOnce(saver, "00-020", 150);
    }
    {
      AnotherProgram other(file);
      savesWaitBehindARead(other, file);
      other.kill();
    }
    kept = contentSeenOutside(file);
  }
};

// A project open in this program, its bytes as opened kept (`older`: the user's older backup); since
// then 00-020 saved at 150 and written back, and another program opened on it.
struct OpenBesideAnotherProgram {
  TempFolder dir;
  fs::path file;
  std::optional<Database> db;
  std::string older;
  std::optional<AnotherProgram> other;
  explicit OpenBesideAnotherProgram(const MadeOnce& project)
      : file(project.placedIn(dir)), db(std::in_place, Database::open(file, kPw)) {
    older = contentSeenOutside(file);
    saveOnce(*db, "00-020", 150);
    other.emplace(file);
  }
};

// Every save that returned, as the project's own bytes put back open with them.
const std::vector<std::string> kEverySave = {"00-020|150", "00-040|100", "00-060|400"};

// What the user copies over the project: a file that is no project (of whole pages, none of them
// this project's), or the older backup.
enum class Copy { NotAProject, OlderBackup };
const char* const kCopies[] = {"a file that is no project", "an older backup"};

std::string bytesOf(Copy copy, const SavesWaitingOverAKeptState& at) {
  if (copy == Copy::OlderBackup) return at.older;
  std::string text;
  while (text.size() < 16 * 1024) text += "Levels of the second survey, to be typed in on Monday.\n";
  text.resize(16 * 1024);
  return text;
}

// When the kept bytes go back, as a case names it.
const char* keptBytesBack(bool beforeTheClose) {
  return beforeTheClose ? ", the kept bytes back before its close" : ", the kept bytes back after its close";
}

// The next open takes the journal beside the file into it (the mark has served), and once every
// program has closed, the project opens with every save that returned, whole, and no mark.
void opensWithEverySaveThatReturned(const fs::path& file) {
  EXPECT_EQ(refusalOf([&] { Database::open(file, kPw).close(); }), "") << "the next open";
  opensWith(file, kEverySave);
}

const std::string kNotAProject =
    "Not a valid password for 'Road.mdb', or the file is not a database of this kind.";

// The step of this program's run of saves that meets the copy put over the project: its next save, as
// the save begins (the copy put in place before it) or inside it (after its start, before its
// commit); a read; or the run's end.
enum class Meets { NextSavesStart, InsideTheNextSave, ARead, ItsEnd };
const char* const kMeets[] = {"at its next save's start", "inside its next save", "at a read", "at its end"};

// This program's run of saves, `run`, meets `bytes` copied over the project in place, at `meets`; what
// the step says. The next save's transaction, refused inside, is left to the caller in `next`, as an
// error trap may hold it while it shows the refusal.
std::string runMeetsTheCopy(SavesWaitingOverAKeptState& at, std::optional<SaveRun>& run,
                            const std::string& bytes, Meets meets, std::optional<Transaction>& next) {
  if (meets != Meets::InsideTheNextSave) rewriteInPlace(at.file, bytes);
  return refusalOf([&] {
    switch (meets) {
      case Meets::NextSavesStart:
        saveOnce(*at.db, "00-020", 170);
        break;
      case Meets::InsideTheNextSave:
        next.emplace(*at.db);
        at.db->execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {170.0, std::string("00-020")});
        rewriteInPlace(at.file, bytes);
        next->commit();
        break;
      case Meets::ARead:
        readingsOf(*at.db);
        break;
      case Meets::ItsEnd:
        run->end();
        break;
    }
  });
}

}  // namespace

TEST(TheProjectsOwnBytesPutBackAfterACopyOverThemWasRefused, OpenWithEverySaveThatReturned) {
  // The user keeps the project's bytes as they are (the state the saves waiting continue) and copies a
  // file that is no project, or an older backup, over the project in place. This program, which has
  // the project open, reads (refused as one of a file replaced), saves (refused the same way) or only
  // closes; the kept bytes are put back before its close or after. None of the saves waiting was
  // refused: the next open has them all, whole, and no mark is left.
  enum class Step { Reads, Saves, OnlyCloses };
  const char* const steps[] = {"reads", "saves", "only closes"};
  const MadeOnce project(makeProjectOfManyPages);
  for (const Copy copy : {Copy::NotAProject, Copy::OlderBackup})
    for (const Step step : {Step::Reads, Step::Saves, Step::OnlyCloses})
      for (const bool backBeforeTheClose : {true, false}) {
        SCOPED_TRACE(std::string(kCopies[static_cast<int>(copy)]) + ", this program " +
                     steps[static_cast<int>(step)] + keptBytesBack(backBeforeTheClose));
        SavesWaitingOverAKeptState at(project, false);
        rewriteInPlace(at.file, bytesOf(copy, at));
        if (step == Step::Reads) {
          EXPECT_EQ(refusalOf([&] { readingsOf(*at.db); }), kReplaced);
        } else if (step == Step::Saves) {
          EXPECT_EQ(refusalOf([&] { saveOnce(*at.db, "00-040", 160); }), kReplaced);
        }
        if (backBeforeTheClose) rewriteInPlace(at.file, at.kept);
        at.db.reset();
        if (!backBeforeTheClose) rewriteInPlace(at.file, at.kept);
        opensWithEverySaveThatReturned(at.file);
      }
}

TEST(ACopyOverTheProjectLeftInPlace, IsRefusedByNameAndTheWordsFollowedOpenItAsItIs) {
  // As above, this program reads, and the copy stays. An older backup: the journal beside it is
  // refused with the open's own words for a journal of later saves, and says whose saves it holds;
  // followed (the journal moved out of the folder), the backup opens as it is, and the mark goes. A
  // file that is no project is refused as it always was, with its journal beside it or without.
  const MadeOnce project(makeProjectOfManyPages);
  for (const Copy copy : {Copy::NotAProject, Copy::OlderBackup}) {
    SCOPED_TRACE(kCopies[static_cast<int>(copy)]);
    SavesWaitingOverAKeptState at(project, false);
    const std::string bytes = bytesOf(copy, at);
    rewriteInPlace(at.file, bytes);
    EXPECT_EQ(refusalOf([&] { readingsOf(*at.db); }), kReplaced);
    at.db.reset();
    if (copy == Copy::NotAProject) {
      int number = 0;
      EXPECT_EQ(refusalOf([&] { Database::open(at.file, kPw); }, &number), kNotAProject);
      EXPECT_EQ(number, err::kBadPassword);
      moveItsJournalOutOfTheFolder(at.file, at.dir / "aside");
      EXPECT_EQ(refusalOf([&] { Database::open(at.file, kPw); }), kNotAProject) << "without its journal";
      EXPECT_TRUE(contentOf(at.file) == bytes) << "nothing was written into it";
      continue;
    }
    const std::string refusal = nextOpensRefusal(at.file);
    EXPECT_TRUE(refusal.starts_with(
        "The journal 'Road.mdb-wal' beside 'Road.mdb' holds later saves of this file than the file continues "
        "to: the file was put back from an older copy while the journal stayed beside it, and the journal's "
        "pages would be mixed into the copy's. The file was not opened, and nothing was changed. Without "
        "that journal beside it, the file opens as it is."))
        << refusal;
    EXPECT_TRUE(contentOf(at.file) == bytes) << "nothing was written into it";
    moveItsJournalOutOfTheFolder(at.file, at.dir / "aside");
    const std::vector<std::string> rows = readingsOf(at.file);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.begin() + 4),
              (std::vector<std::string>{"00-020|100", "00-040|100", "00-060|100"}))
        << "the backup as it is";
    EXPECT_FALSE(fs::exists(markOf(at.file))) << "the mark goes once nothing it names is there";
  }
}

TEST(ASaveRefusedAfterAnotherProgramsSavesReturnedInTheSameRun,
     IsCutAndTheProjectsOwnBytesPutBackOpenWithTheSavesThatReturned) {
  // This program saved (00-020 at 150) and saw the journal's next run begin; another program's saves
  // returned and wait in it. The older backup is copied over the project in place as this program
  // saves 00-040 at 160: as the save's write-back syncs the journal, before its first write; or
  // before the end of a run of saves holding it. The save is refused, its frames in the journal after
  // the other program's. The kept bytes put back open with the other program's saves, whole, and
  // without the refused save.
  const MadeOnce project(makeProjectOfManyPages);
  for (const bool runOfSaves : {false, true}) {
    SCOPED_TRACE(runOfSaves ? "the end of a run of saves is refused"
                            : "the save's write-back meets the backup as it syncs the journal");
    SavesWaitingOverAKeptState at(project, true);
    if (runOfSaves) {
      SaveRun run(*at.db);
      EXPECT_EQ(refusalOf([&] { saveOnce(*at.db, "00-040", 160); }), "");
      rewriteInPlace(at.file, at.older);
      EXPECT_EQ(refusalOf([&] { run.end(); }), kReplaced);
    } else {
      holdAt(pausingvfs::At::WriteBackSyncsTheJournal, 0, [&] { rewriteInPlace(at.file, at.older); });
      EXPECT_EQ(refusalOf([&] { saveOnce(*at.db, "00-040", 160); }), kReplaced);
      EXPECT_TRUE(heldThere()) << "the moment came";
    }
    at.db.reset();
    EXPECT_TRUE(contentOf(at.file) == at.older) << "nothing was written into the backup";
    EXPECT_TRUE(nextOpensRefusal(at.file).ends_with(kTheEarlierFilesSaves)) << "the backup is refused";
    rewriteInPlace(at.file, at.kept);
    opensWithEverySaveThatReturned(at.file);
  }
}

TEST(ARefusedSaveThatCannotBeCutFromTheRun, KeepsItRefusedWholeWhateverAnotherProgramNamesIt) {
  // Another program's save returned and waits behind a read; this program's run of saves saves
  // 00-040 at 160 after it, and the other program saves again after that (its save returns too). The
  // older backup is copied over the project in place; this program's run is refused at its end, or
  // at its next save, and the other program's read finds the backup, before or after. The refused
  // save cannot be cut from the run's end: the run stays refused, beside the kept bytes put back too
  // (accepted: the saves that returned in it go with it), and the refused save never comes back.
  struct Case {
    const char* name;
    bool otherFindsItFirst;
    bool atItsNextSave;  // the run is refused at its next save, not at its end
  };
  const Case cases[] = {
      {"this program's refusal comes first, at the run's end", false, false},
      {"the other program finds the backup first, then the run's end", true, false},
      {"this program's refusal comes first, at the run's next save", false, true},
  };
  const MadeOnce project(makeProjectOfManyPages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenBesideAnotherProgram at(project);
    const fs::path& file = at.file;
    std::optional<Database>& db = at.db;
    AnotherProgram& other = *at.other;
    HeldRead reader;
    reader.file = file;
    reader.start();
    EXPECT_EQ(other.save(), "") << "00-060 at 400, waiting";
    std::optional<SaveRun> run(std::in_place, *db);
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), "");
    EXPECT_EQ(other.save(), "") << "00-060 at 401, after it";
    const std::string kept = contentSeenOutside(file);
    rewriteInPlace(file, at.older);
    if (c.otherFindsItFirst) {
      EXPECT_EQ(other.whatItReads(), kReplaced);
    }
    if (c.atItsNextSave) {
      EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-080", 180); }), kReplaced);
    }
    EXPECT_EQ(refusalOf([&] { run->end(); }), kReplaced);
    if (!c.otherFindsItFirst) {
      EXPECT_EQ(other.whatItReads(), kReplaced);
    }
    run.reset();
    db.reset();
    reader.endRead();
    EXPECT_EQ(reader.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
    rewriteInPlace(file, kept);
    EXPECT_TRUE(nextOpensRefusal(file).starts_with(
        "The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves that were refused"));
    EXPECT_EQ(readingsWithoutItsJournal(file).at(2), "00-040|100") << "the refused save never comes back";
  }
}

TEST(ARunOfSavesRefusedAfterSavesThatReturned, IsCutAtWhicheverStepMeetsTheCopyAndNeverTakesThemAlong) {
  // This program saved (00-020 at 150, written back); another program's saves returned and wait
  // behind a read, that program killed. This program begins a run of saves and saves two sections
  // in it (00-040 at 160, 00-060 at 460). The user keeps the file's bytes as they are and copies a
  // file that is no project, or the older backup, over the project in place; the run meets the copy
  // at its next save's start, inside its next save, at a read or at its end, and is refused (its end
  // too). The kept bytes go back before this program closes, or after: the project opens with every
  // save that returned before the run, whole, and none of the run's.
  const MadeOnce project(makeProjectOfManyPages);
  for (const Copy copy : {Copy::NotAProject, Copy::OlderBackup})
    for (const Meets meets : {Meets::NextSavesStart, Meets::InsideTheNextSave, Meets::ARead, Meets::ItsEnd})
      for (const bool backBeforeTheClose : {true, false}) {
        SCOPED_TRACE(std::string(kCopies[static_cast<int>(copy)]) + ", the run meets it " +
                     kMeets[static_cast<int>(meets)] + keptBytesBack(backBeforeTheClose));
        SavesWaitingOverAKeptState at(project, true);
        std::optional<SaveRun> run(std::in_place, *at.db);
        EXPECT_EQ(refusalOf([&] {
                    saveOnce(*at.db, "00-040", 160);
                    saveOnce(*at.db, "00-060", 460);
                  }),
                  "");
        const std::string kept = contentSeenOutside(at.file);
        std::optional<Transaction> next;
        EXPECT_EQ(runMeetsTheCopy(at, run, bytesOf(copy, at), meets, next), kReplaced);
        next.reset();
        EXPECT_EQ(refusalOf([&] { run->end(); }), meets == Meets::ItsEnd ? "" : kReplaced) << "the run's end";
        run.reset();
        if (backBeforeTheClose) rewriteInPlace(at.file, kept);
        at.db.reset();
        if (!backBeforeTheClose) {
          if (copy == Copy::OlderBackup) {
            EXPECT_TRUE(nextOpensRefusal(at.file).ends_with(kTheEarlierFilesSaves))
                << "the backup is refused, the journal named the replaced file's";
          }
          rewriteInPlace(at.file, kept);
        }
        opensWithEverySaveThatReturned(at.file);
      }
}

TEST(AProgramWhoseRunOfSavesWasRefused, LeavesNoLockHeldForAProgramThatSavesOnTheKeptBytesPutBack) {
  // As above, the run meets the older backup at its next save's start or inside its next save (whose
  // transaction its caller still holds), and the kept bytes go back while this program is still
  // open. Another program then opens the project and saves twice (00-060 at 400, then 401): both
  // return, and once every program has closed, the project has them, every save that returned
  // before the run, and none of the run's.
  const MadeOnce project(makeProjectOfManyPages);
  for (const Meets meets : {Meets::NextSavesStart, Meets::InsideTheNextSave}) {
    SCOPED_TRACE(std::string("the run meets the backup ") + kMeets[static_cast<int>(meets)]);
    SavesWaitingOverAKeptState at(project, true);
    std::optional<SaveRun> run(std::in_place, *at.db);
    EXPECT_EQ(refusalOf([&] { saveOnce(*at.db, "00-040", 160); }), "");
    const std::string kept = contentSeenOutside(at.file);
    std::optional<Transaction> next;
    EXPECT_EQ(runMeetsTheCopy(at, run, at.older, meets, next), kReplaced);
    rewriteInPlace(at.file, kept);
    EXPECT_EQ(otherprogram::textWithin(std::chrono::seconds(60),
                                       [&] {
                                         return refusalOf([&] {
                                           Database other = Database::open(at.file, kPw);
                                           saveOnce(other, "00-060", 400);
                                           saveOnce(other, "00-060", 401);
                                         });
                                       }),
              std::optional<std::string>(""))
        << "another program opens the project and saves twice";
    next.reset();
    EXPECT_EQ(refusalOf([&] { run->end(); }), kReplaced) << "the run's end";
    run.reset();
    at.db.reset();
    opensWith(at.file, {"00-020|150", "00-040|100", "00-060|401"});
  }
}

TEST(AReadBegunBeforeARunsRefusedSavesWereCut, HoldsOtherProgramsOffAsAFileInUseUntilItEnds) {
  // This program saved (00-020 at 150, written back); another program's save returned and waits in
  // the journal behind a read (00-060 at 400), and that program stays open. This program saves
  // 00-040 at 160 in a run of saves. A raw engine's read (the engine's own shell) begins and holds;
  // the user keeps the file's bytes and copies the older backup over the project in place; the run's
  // next save is refused as it begins, its saves cut from the journal, and the kept bytes go back.
  // While the read holds, the other program's next save waits for it and is refused as one of a file
  // in use, never with the engine's own words; once it ends, the other program saves on, and the
  // project has every save that returned, and none of the run's.
  const MadeOnce project(makeProjectOfManyPages);
  OpenBesideAnotherProgram at(project);
  const fs::path& file = at.file;
  std::optional<Database>& db = at.db;
  AnotherProgram& other = *at.other;
  saveWaitsBehindARead(other, file);
  std::optional<SaveRun> run(std::in_place, *db);
  EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), "");
  const std::string kept = contentSeenOutside(file);
  HeldRead shell;
  shell.file = file;
  shell.start();
  rewriteInPlace(file, at.older);
  EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 170); }), kReplaced);
  rewriteInPlace(file, kept);
  EXPECT_EQ(other.save(), kInUse) << "00-060 at 401, while the read holds";
  shell.endRead();
  EXPECT_EQ(shell.finish(), 0);
  EXPECT_EQ(other.save(), "") << "00-060 at 402, once it has ended";
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(refusalOf([&] { run->end(); }), kReplaced) << "the run's end";
  run.reset();
  db.reset();
  EXPECT_EQ(refusalOf([&] { Database::open(file, kPw).close(); }), "") << "the next open";
  opensWith(file, {"00-020|150", "00-040|100", "00-060|402"}, kProjectWideRows);
}

TEST(ARunsRefusedSavesWhoseCutFailsToWriteOrSync, StayRefusedByNameAndEveryProgramReadsTheJournalAsItStands) {
  // This program saved (00-020 at 150, written back); a read holds the journal, and another
  // program's save returned and waits in it (00-060 at 400). This program saves 00-040 at 160 in a
  // run of saves; the user keeps the file's bytes and copies the older backup over the project in
  // place; the run's next save is refused as it begins, and the cut of its refused saves fails: the
  // journal's sync after the frame's write fails, or the write of the frame's header stops part way
  // and fails. The kept bytes go back, and the read ends and another begins at once (write-backs
  // stay off). Every program reads the journal as it stands, as its next rebuild will, without the
  // refused save (a program outside the suite, which reads by the journal's index alone, reads so);
  // the other program's save (00-060 at 401) is refused, the run being refused whole.
  // The next open is refused by name, the journal kept; the file with its journal, copied to another
  // folder without the mark, opens with every save that returned, whole.
  enum class Fails { TheSync, TheFramesWritePartWay };
  const MadeOnce project(makeProjectOfManyPages);
  for (const Fails fails : {Fails::TheSync, Fails::TheFramesWritePartWay}) {
    SCOPED_TRACE(fails == Fails::TheSync ? "the journal's sync after the frame's write fails"
                                         : "the frame's write stops part way and fails");
    OpenBesideAnotherProgram at(project);
    const fs::path& file = at.file;
    std::optional<Database>& db = at.db;
    AnotherProgram& other = *at.other;
    HeldRead first, second;
    first.file = second.file = file;
    first.start();
    EXPECT_EQ(other.save(), "") << "00-060 at 400, waiting";
    std::optional<SaveRun> run(std::in_place, *db);
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), "");
    const std::string kept = contentSeenOutside(file);
    rewriteInPlace(file, at.older);
    if (fails == Fails::TheSync)
      holdAt(pausingvfs::At::ZeroedHeaderSyncFails, 0, nullptr);
    else
      pausingvfs::atZeroedHeaderWrite(pausingvfs::ZeroedHeaderWrite::StopsPartWayAndFails);
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 170); }), kReplaced);
    EXPECT_TRUE(fails == Fails::TheSync ? heldThere() : pausingvfs::zeroedHeaderWriteReached())
        << "the cut's write or sync failed";
    rewriteInPlace(file, kept);
    first.endRead();
    second.start();
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(whatTheEngineAloneReads(file), std::to_string(kProjectWideRows) + " 150 100 400")
        << "the journal as it stands, by the index every program reads by";
    EXPECT_EQ(other.save(), kReplaced) << "00-060 at 401, in the run refused whole";
    EXPECT_EQ(refusalOf([&] { run->end(); }), kReplaced) << "the run's end";
    run.reset();
    db.reset();
    second.endRead();
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
    const std::string journal = contentOf(file.string() + "-wal");
    EXPECT_TRUE(nextOpensRefusal(file).starts_with(
        "The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves that were refused"));
    EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal is kept";
    const fs::path elsewhere = at.dir / "elsewhere";
    fs::create_directories(elsewhere);
    for (const char* end : {"", "-wal"})
      fs::copy_file(file.string() + end, (elsewhere / "Road.mdb").string() + end);
    opensWith(elsewhere / "Road.mdb", {"00-020|150", "00-040|100", "00-060|400"}, kProjectWideRows);
  }
}
