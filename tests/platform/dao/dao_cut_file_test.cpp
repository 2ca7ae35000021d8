// A project file shorter than the database its own first page describes was cut (a copy that
// stopped half-way, a file cut short by hand) or is still being written (a copy in place under
// way): nothing is written into it, by an open's own write-back or by another program's, and the
// journal with the saves that returned stays beside it byte for byte until the file's whole bytes
// are back, which then open with every one of them. A write-back cut short after its first write
// (it writes the first page first) leaves a file shorter than its first page describes too, whose
// missing pages the journal holds: the next open, or another program's write-back, completes it.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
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
#include "temp_folder.h"
#include "wide_rows.h"

using namespace dao;
using namespace journalfiles;
using namespace otherprogram;
using namespace rewrite;
using namespace widerows;
using namespace heldsteps;
namespace fs = std::filesystem;

namespace {

// A moment of an open at which something lands; none: before the open begins.
struct OpenMoment {
  const char* name;
  std::optional<pausingvfs::At> at;
};
// Before the open, and each moment of it up to its end.
const std::vector<OpenMoment> kMomentsUpToTheOpensEnd = {
    {"before the open", std::nullopt},
    {"as the engine opens the file", pausingvfs::At::MainFileOpens},
    {"at the engine's first read of the file", pausingvfs::At::MainFileRead},
    {"at the engine's first read of the journal", pausingvfs::At::JournalRead},
    {"at the engine's first read of the first page", pausingvfs::At::FirstPageRead},
    {"as the open ends", pausingvfs::At::WriteBackTakesItsLock},
};

}  // namespace

TEST(AProjectFileCutShort, GetsNothingWrittenIntoItAndTheWholeFilePutBackOpensWithEverySave) {
  // Another program's saves returned and wait in the journal; that program ended (killed), or is
  // still open. The file is then cut to half or to three quarters of its pages (its own bytes, as a
  // copy that stopped half-way leaves it). This program's open is refused as the same file is
  // without saves waiting, and the program still open finds the file damaged where it reads past
  // its end, and writes nothing into it at its idle write-back: the file and the journal stay byte
  // for byte, and no mark is left. The whole file put back opens with every save.
  enum class Program { Ended, StillOpen };
  const MadeOnce project(makeProjectOfManyPages);
  for (const double kept : {0.5, 0.75})
    for (const Program program : {Program::Ended, Program::StillOpen}) {
      SCOPED_TRACE(
          std::string(kept == 0.5 ? "cut to half of its pages" : "cut to three quarters") +
          (program == Program::Ended ? ", the program that saved ended" : ", that program still open"));
      TempFolder dir;
      const fs::path file = project.placedIn(dir);
      AnotherProgram other(file);
      savesWaitBehindARead(other, file);
      if (program == Program::Ended) other.kill();
      const std::string whole = contentOf(file), journal = contentOf(file.string() + "-wal");
      const std::string cut =
          whole.substr(0, static_cast<std::size_t>(static_cast<double>(whole.size()) * kept) / 1024 * 1024);
      rewriteInPlace(file, cut);

      int number = 0;
      EXPECT_EQ(refusalOf([&] { Database::open(file, kPw); }, &number), kCutShort);
      EXPECT_EQ(number, err::kDamaged);
      if (program == Program::StillOpen) {
        EXPECT_EQ(other.look(), "") << "its idle write-back is put off";
        const std::string read = other.readWideRows();
        EXPECT_TRUE(namesTheFileDamaged(read)) << read;
      }
      EXPECT_TRUE(contentOf(file) == cut) << "nothing was written into the file";
      EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal is as it was";
      EXPECT_TRUE(fs::exists(file.string() + "-shm")) << "and its index beside it";
      EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";

      rewriteInPlace(file, whole);
      if (program == Program::StillOpen) {
        EXPECT_EQ(other.save(), "") << "it saves on (00-060 at 401)";
        EXPECT_EQ(other.finish(), 0);
      }
      const AsItOpens back = asItOpens(file);
      ASSERT_EQ(back.rows.size(), 30u);
      EXPECT_EQ(back.rows[3], program == Program::Ended ? "00-060|400" : "00-060|401")
          << "the whole file opens with every save that returned";
      EXPECT_TRUE(back.whole);
      EXPECT_EQ(storedAlone(file).first, kWithTheLargeSave);
    }
}

TEST(AProjectFileBeingCopiedInPlaceAsItIsOpened, IsRefusedOrOpenedWholeOnceTheCopyIsWholeAndLosesNoSave) {
  // Another program's saves returned and wait in the journal; that program ended. The file's own
  // bytes are copied over it in place, slowly (cut first, a block at a time): begun before the open
  // (a quarter written), or landing at a moment of it. The open is refused writing nothing (the copy
  // ends as the file's own bytes, the journal byte for byte, no mark), or opens the file once the
  // copy is whole; either way every save that returned reaches the file.
  std::vector<OpenMoment> moments = kMomentsUpToTheOpensEnd;
  moments.push_back(
      {"as the open's own write-back is about to write", pausingvfs::At::WriteBackSyncsTheJournal});
  const MadeOnce project(makeProjectOfManyPages);
  for (const OpenMoment& m : moments) {
    SCOPED_TRACE(m.name);
    TempFolder dir;
    const SavesOfAKilledProgram waiting = savesOfAKilledProgram(project, dir);
    const fs::path& file = waiting.file;
    const std::string &whole = waiting.whole, &journal = waiting.journal;
    ASSERT_GT(whole.size(), 8 * SlowCopyInPlace::kBlock);

    std::optional<SlowCopyInPlace> copy;
    if (m.at)
      holdAt(*m.at, 0, [&] { copy.emplace(file, whole, 1); });
    else
      copy.emplace(file, whole, whole.size() / SlowCopyInPlace::kBlock / 4);
    std::optional<Database> db;
    int number = 0;
    const std::string refusal = refusalOf([&] { db.emplace(Database::open(file, kPw)); }, &number);
    if (m.at) {
      EXPECT_TRUE(heldThere()) << "the moment came";
    }
    pausingvfs::pause().armed = false;
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->finish(), 0);

    if (db) {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(readingsOf(*db)[3], "00-060|400") << "the open reads every save";
      EXPECT_EQ(countOf(*db, "Wide"), kWithTheLargeSave);
      EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "") << "and saves";
      db->close();
    } else {
      EXPECT_TRUE(refusal == kReplacedAsOpened || refusal == kCutShort) << refusal;
      EXPECT_TRUE(contentOf(file) == whole) << "nothing was written into the file";
      EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal is as it was";
    }
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";

    const AsItOpens back = asItOpens(file);
    ASSERT_EQ(back.rows.size(), 30u);
    EXPECT_EQ(back.rows[1], db ? "00-020|150" : "00-020|100");
    EXPECT_EQ(back.rows[3], "00-060|400") << "every save that returned";
    EXPECT_TRUE(back.whole);
    EXPECT_EQ(storedAlone(file).first, kWithTheLargeSave);
  }
}

TEST(AWriteBackCutShortAfterItsFirstWrite, LeavesAFileTheNextWriteBackCompletesWithEverySave) {
  // Another program's large save (wide rows that grow the file) waits in the journal; its
  // write-back writes the first page and is killed, or stopped by a full disk, before it writes the
  // pages that grow the file. The file is then shorter than its first page describes, and every
  // page it lacks is in the journal: the next open (or a program that has the project open, at its
  // idle write-back) completes it, never refused, and no mark is left.
  enum class Completes { NextOpen, AProgramStillOpen };
  for (const Completes by : {Completes::NextOpen, Completes::AProgramStillOpen}) {
    SCOPED_TRACE(by == Completes::NextOpen ? "the next open" : "a program that has the project open");
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProjectOfManyPages(file);
    std::optional<AnotherProgram> stillOpen;
    if (by == Completes::AProgramStillOpen) stillOpen.emplace(file);
    const std::string before = contentOf(file);
    ASSERT_TRUE(aWriteBackKilledAfterItsFirstWrite(file)) << "held after its first write";
    const std::string cutShort = contentOf(file);
    ASSERT_EQ(cutShort.size(), before.size()) << "the pages that grow the file were not written";
    ASSERT_NE(cutShort.substr(0, 1024), before.substr(0, 1024)) << "the first page was";

    if (stillOpen) {
      EXPECT_EQ(stillOpen->look(), "");
      EXPECT_GT(sizeOrNone(file), before.size()) << "its write-back completed the file";
      EXPECT_EQ(stillOpen->finish(), 0);
      stillOpen.reset();
    }
    {
      const AsItOpens opened = asItOpens(file);
      EXPECT_TRUE(opened.whole);
      EXPECT_EQ(opened.rows.size(), 30u);
    }
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
    EXPECT_EQ(storedAlone(file).first, kWithTheLargeSave) << "the file alone holds the save";
  }
}

TEST(AWriteBackStoppedByAFullDiskAfterItsFirstWrite, LeavesAFileTheNextOpenCompletesWithEverySave) {
  // On a small disk: a large save (wide rows that grow the file) waits in the journal behind a
  // read; the disk fills up; the program's write-back writes the first page and fails as it grows
  // the file, and the program ends (killed). Once there is room again, the next open completes the
  // file with the save, never refused, and no mark is left.
  TempFolder dir;
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  const int rc = withSmallDisk(disk, 4 * 1024 * 1024, [&] {
    const fs::path file = disk / "Road.mdb";
    makeProjectOfManyPages(file);
    const std::string before = contentOf(file);
    const int saved = inProgram([&] {
      Database db = Database::open(file, kPw);
      HeldRead reader;
      reader.file = file;
      reader.start();
      addWideRows(db, 5000, 400);
      fillDisk(disk / "filler");
      reader.endRead();
      if (reader.finish() != 0) return 3;
      writeBackPending();
      return 0;  // ends without a close, as a kill does
    });
    if (saved != 0) return 10 + saved;
    const std::string cutShort = contentOf(file);
    if (cutShort.size() >= before.size() + 400 * 700) return 4;        // the file did not grow whole
    if (cutShort.substr(0, 1024) == before.substr(0, 1024)) return 5;  // but its first page was written
    fs::remove(disk / "filler");
    std::int64_t wide = 0;
    const std::string refusal = refusalOf([&] {
      Database db = Database::open(file, kPw);
      wide = countOf(db, "Wide");
      if (db.openQuery("PRAGMA integrity_check").get(0).toText() != "ok") wide = -1;
    });
    if (!refusal.empty()) {
      std::fprintf(stderr, "refused: %s\n", refusal.c_str());
      return 6;
    }
    if (wide != kProjectWideRows + 400) return 7;
    if (fs::exists(file.string() + "-refused")) return 8;
    return storedAlone(file).first == kProjectWideRows + 400 ? 0 : 9;
  });
  if (rc == 77) GTEST_SKIP() << "this machine does not let a test mount a small disk";
  EXPECT_EQ(rc, 0);
}

TEST(AnotherProgramsStepAtAMomentOfAnOpen, NeverRefusesItNorLeavesAMark) {
  // Another program's large save (wide rows that grow the file) waits in the journal. Before this
  // program's open, or at a moment of it, that program's write-back begins and is held after its
  // first write (the file is then shorter than its first page describes) and goes on, or is killed
  // there; or that program makes a run of saves and ends it, or closes; or a third program opens the
  // project (its open writes the save back) and closes. The open is never refused, no mark is left,
  // and every save reaches the file.
  enum class Step { HeldWriteBackGoesOn, HeldWriteBackKilled, RunOfSaves, Closes, AThirdProgramOpens };
  const char* const stepNames[] = {"its write-back held after its first write goes on",
                                   "its write-back held after its first write is killed", "a run of saves",
                                   "it closes", "a third program opens and closes"};
  const MadeOnce project(makeProjectOfManyPages);
  for (const Step step : {Step::HeldWriteBackGoesOn, Step::HeldWriteBackKilled, Step::RunOfSaves,
                          Step::Closes, Step::AThirdProgramOpens})
    for (const OpenMoment& m : kMomentsUpToTheOpensEnd) {
      SCOPED_TRACE(std::string(stepNames[static_cast<int>(step)]) + ", " + m.name);
      TempFolder dir;
      const fs::path file = project.placedIn(dir);
      std::optional<AnotherProgram> other(std::in_place, file);
      {
        HeldRead reader;
        reader.file = file;
        reader.start();
        EXPECT_EQ(other->saveWideRows(), "");
        reader.endRead();
        EXPECT_EQ(reader.finish(), 0);
      }
      // A write-back cannot begin while this program's read holds the journal's frames back.
      bool held = false;
      const auto takeTheStep = [&] {
        switch (step) {
          case Step::HeldWriteBackGoesOn:
            held = other->beginHeldWriteBack();
            break;
          case Step::HeldWriteBackKilled:
            held = other->beginHeldWriteBack();
            other->kill();
            other.reset();
            break;
          case Step::RunOfSaves:
            EXPECT_EQ(other->runOfSaves(), "");
            break;
          case Step::Closes:
            EXPECT_EQ(other->finish(), 0);
            other.reset();
            break;
          case Step::AThirdProgramOpens:
            EXPECT_EQ(inProgram([&] { return errorNumber([&] { Database::open(file, kPw).close(); }); }), 0);
            break;
        }
      };
      if (m.at)
        holdAt(*m.at, 0, takeTheStep);
      else
        takeTheStep();
      std::optional<Database> db;
      EXPECT_EQ(refusalOf([&] { db.emplace(Database::open(file, kPw)); }), "");
      if (m.at) {
        EXPECT_TRUE(heldThere()) << "the moment came";
      }
      pausingvfs::pause().armed = false;
      if (held && step == Step::HeldWriteBackGoesOn) {
        EXPECT_EQ(other->answer(), "") << "its write-back went on";
      }
      if (db) {
        EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
        db->close();
      }
      if (other) {
        EXPECT_EQ(other->finish(), 0);
      }
      EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
      const auto [wide, rows] = storedAlone(file);
      ASSERT_EQ(rows.size(), 30u);
      EXPECT_EQ(rows[1], "00-020|150");
      EXPECT_EQ(rows[3], step == Step::RunOfSaves ? "00-060|400" : "00-060|100");
      EXPECT_EQ(wide, kWithTheLargeSave + (step == Step::RunOfSaves ? AnotherProgram::kRunRows : 0));
    }
}
