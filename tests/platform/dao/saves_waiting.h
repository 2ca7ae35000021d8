// What the tests of saves waiting in the journal while the project file changes under them share:
// what a program outside the suite reads (once, or with what it read kept in memory), what opens once
// every program has closed the project, a project open in this program with its bytes as opened, a
// write-back of part of the journal's run, and another program holding one of the engine's locks on
// the journal's index.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dao_fixture.h"
#include "held_steps.h"
#include "journal_files.h"
#include "other_program.h"
#include "platform/dao/database.h"
#include "rewrite_helpers.h"
#include "temp_folder.h"
#include "wide_rows.h"

namespace saveswaiting {

namespace fs = std::filesystem;
using dao::Database;
using heldsteps::AnotherProgram;
using heldsteps::AsItOpens;
using heldsteps::kWithTheLargeSave;
using rewrite::HeldRead;
using rewrite::refusalOf;

// The mark beside the file.
inline fs::path markOf(const fs::path& file) { return file.string() + "-refused"; }

// What opens once every program has closed the project: no mark, a file that passes the engine's
// check, the readings `rows` (00-020 to 00-060) and every wide row; and the file alone holds them.
inline void opensWith(const fs::path& file, const std::vector<std::string>& rows,
                      std::int64_t wideRows = kWithTheLargeSave) {
  EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
  AsItOpens back;
  ASSERT_EQ(refusalOf([&] { back = heldsteps::asItOpens(file); }), "");
  ASSERT_EQ(back.rows.size(), 30u);
  EXPECT_EQ(std::vector<std::string>(back.rows.begin() + 1, back.rows.begin() + 4), rows);
  EXPECT_TRUE(back.whole);
  EXPECT_EQ(widerows::storedAlone(file).first, wideRows) << "the file alone holds them";
}

// What a program outside the suite reads of the project (the engine's own shell, say), which judges
// nothing and reads by the journal's index alone: its number of wide rows and the levels of 00-020,
// 00-040 and 00-060, in whole metres. It ends without its engine's close.
inline std::string whatTheEngineAloneReads(const fs::path& file) {
  return otherprogram::textWithin(
             std::chrono::seconds(30),
             [&] {
               sqlite3* raw = rewrite::openRaw(file);
               const auto one = [&](const std::string& sql) {
                 sqlite3_stmt* s = nullptr;
                 std::string value = "(refused)";
                 if (raw && sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
                     sqlite3_step(s) == SQLITE_ROW)
                   value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                 sqlite3_finalize(s);
                 return value;
               };
               std::string read = one("SELECT count(*) FROM Wide");
               for (const char* chn : {"00-020", "00-040", "00-060"})
                 read += " " +
                         one(std::string("SELECT CAST(Grl AS INTEGER) FROM CSect WHERE Chn = '") + chn + "'");
               return read;
             })
      .value_or("(no answer)");
}

// A project in a folder of its own (made by `make`), open in this program, and its bytes as it was
// opened (a user's backup of it then).
struct OpenProject {
  TempFolder dir;
  fs::path file = dir / "Road.mdb";
  std::optional<Database> db;
  std::string asOpened;
  explicit OpenProject(void (*make)(const fs::path&)) {
    make(file);
    db.emplace(Database::open(file, kPw));
    asOpened = rewrite::contentSeenOutside(file);
  }
};

// The refusal of the next open of the project, as one of a damaged file.
inline std::string nextOpensRefusal(const fs::path& file) {
  int number = 0;
  const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
  EXPECT_EQ(number, dao::err::kDamaged) << refusal;
  return refusal;
}

// `bytes` copied back over the project in place, slowly, while this program reads (its wide rows):
// the read meets pages the copy has not written yet, and is refused as one of a file replaced.
inline void copiedBackAsThisProgramReads(const fs::path& file, const std::string& bytes, Database& db) {
  heldsteps::SlowCopyInPlace slow(file, bytes, 1);
  EXPECT_EQ(refusalOf([&] { widerows::countOf(db, "Wide"); }), rewrite::kReplaced);
  EXPECT_EQ(slow.finish(), 0);
}

// `saver`'s saves (00-060 at 400, or 401 and on after earlier saves, then its large save) return and
// wait in the journal, a first read holding both there; `snapshot`, begun between them, holds the
// large save back from every write-back once that read has ended.
inline void largeSaveHeldBackByASnapshot(AnotherProgram& saver, HeldRead& snapshot, const fs::path& file) {
  HeldRead first;
  first.file = snapshot.file = file;
  first.start();
  EXPECT_EQ(saver.save(), "") << "00-060";
  snapshot.start();
  EXPECT_EQ(saver.saveWideRows(), "");
  first.endRead();
  EXPECT_EQ(first.finish(), 0);
}

// Another program's saves (00-060 at 400, or at 401 after `before`, then its large save) return and
// wait in the journal; a third program's snapshot, taken between them, holds the large save back,
// so that the other program's idle write-back writes back only the part of the run before it
// (00-060, but not the first page, which every save writes anew): it counts those frames written
// back. The other program is then killed. The snapshot's read goes on until ended. `before` runs
// first, with the other program as it has just opened the project.
struct PartOfTheRunWrittenBack {
  HeldRead snapshot;
  explicit PartOfTheRunWrittenBack(const fs::path& file,
                                   const std::function<void(AnotherProgram&)>& before = nullptr) {
    AnotherProgram saver(file);
    if (before) before(saver);
    largeSaveHeldBackByASnapshot(saver, snapshot, file);
    const std::string firstPage = rewrite::contentSeenOutside(file).substr(0, 1024);
    EXPECT_EQ(saver.look(), "") << "its idle write-back writes what the snapshot does not hold back";
    EXPECT_EQ(rewrite::contentSeenOutside(file).substr(0, 1024), firstPage)
        << "it did not write the first page";
    saver.kill();
  }
  ~PartOfTheRunWrittenBack() { EXPECT_EQ(snapshot.finish(), 0); }
  PartOfTheRunWrittenBack(const PartOfTheRunWrittenBack&) = delete;
  PartOfTheRunWrittenBack& operator=(const PartOfTheRunWrittenBack&) = delete;
};

// `bytes` (a project's) with one save made on them in a folder of their own by `save`: the bytes
// after it (a copy of the project saved on elsewhere).
inline std::string savedElsewhere(const std::string& bytes, const std::function<void(Database&)>& save) {
  TempFolder elsewhere;
  const fs::path copy = elsewhere / "Road.mdb";
  std::ofstream(copy, std::ios::binary) << bytes;
  {
    Database db = Database::open(copy, kPw);
    save(db);
  }
  return journalfiles::contentOf(copy);
}

// A project open in this program, another program's saves (00-060 at 400, then its large save)
// waiting in the journal behind a read (that program killed), and the user's copy of the file as it
// stands then: the state the journal's run continues.
struct SavesWaitingAndTheFileKept {
  TempFolder dir;
  fs::path file, wal;
  std::optional<Database> db;
  std::string kept;
  explicit SavesWaitingAndTheFileKept(const heldsteps::MadeOnce& project)
      : file(project.placedIn(dir)), wal(file.string() + "-wal") {
    db.emplace(Database::open(file, kPw));
    {
      AnotherProgram saver(file);
      heldsteps::savesWaitBehindARead(saver, file);
      saver.kill();
    }
    kept = rewrite::contentSeenOutside(file);
  }
};

// Cuts the file, in another program, to `bytes` (as `truncate -s` does), and then, where `growBack`,
// grows it back to the size it had with zeros (the file system leaves a hole there).
inline void cutInPlace(const fs::path& file, std::uintmax_t bytes, bool growBack = false) {
  const std::uintmax_t size = fs::file_size(file);
  ASSERT_EQ(otherprogram::inProgram([&] {
              return ::truncate(file.c_str(), static_cast<off_t>(bytes)) == 0 &&
                             (!growBack || ::truncate(file.c_str(), static_cast<off_t>(size)) == 0)
                         ? 0
                         : 3;
            }),
            0);
}

// What an open says that met a read of the project file, or of its journal, that failed, beside saves
// waiting in the journal; and one of the file with no journal beside it.
inline const std::string kFileReadFailed =
    "A read of the project file 'Road.mdb' failed as the project was being opened (the disk, or the "
    "network it lies on, did not give its bytes back): the file was not opened, and nothing was changed. "
    "The saves waiting beside it in 'Road.mdb-wal' are kept. Copy the project's folder to another disk, "
    "then open the project there.";
inline const std::string kJournalReadFailed =
    "A read of the journal 'Road.mdb-wal' beside the project file 'Road.mdb' failed as the project was "
    "being opened (the disk, or the network it lies on, did not give its bytes back): the file was not "
    "opened, and nothing was changed. The saves waiting in the journal are kept. Copy the project's folder "
    "to another disk, then open the project there.";
inline const std::string kFileAloneReadFailed =
    "A read of the project file 'Road.mdb' failed as the project was being opened (the disk, or the "
    "network it lies on, did not give its bytes back): the file was not opened, and nothing was changed. "
    "Copy the project's folder to another disk, then open the project there.";

// What a step refused as one of a file in use says.
inline const std::string kInUse =
    "Road.mdb is in use by another program; nothing was changed. Try again when that program is done.";

// What this program reads (whatIsRead) once the other program's large save is in, with 00-020 at
// `at020` and 00-060 at `at060`.
inline std::string everySaveWith(const std::string& at020, const std::string& at060) {
  return std::to_string(kWithTheLargeSave) + " 00-020|" + at020 + " 00-040|100 00-060|" + at060;
}

// A project open in this program (its bytes as opened, the user's backup then, are the state the
// journal's run begins on), and another program's saves waiting in the journal, the part of them
// before its large save counted written back (PartOfTheRunWrittenBack, its snapshot ended).
struct ProjectWithPartOfTheRunCounted : OpenProject {
  ProjectWithPartOfTheRunCounted() : OpenProject(heldsteps::makeProjectOfManyPages) {
    PartOfTheRunWrittenBack part(file);
    part.snapshot.endRead();
  }
};

// Another program holds one of the engine's locks on the project's journal index, as the engine
// takes it, while it lives or for `forAWhile` (when given) from when it was taken: the writer's (a
// save of its own under way), the write-backs' (a write-back of its own running on: every
// write-back of the journal into the file, by any program, is held off), or every reader's, as a
// rebuild of the index holds them (no program begins a read until it lets go).
enum class IndexLock { Writers = 0, WriteBacks = 1, Readers = 3 };
class IndexLockHeld {
 public:
  IndexLockHeld(const fs::path& file, IndexLock which,
                std::chrono::milliseconds forAWhile = std::chrono::milliseconds(0)) {
    const std::string index = file.string() + "-shm";
    pid_ = otherprogram::startProgram([this, index, which, forAWhile] {
      const int fd = ::open(index.c_str(), O_RDWR | O_CLOEXEC);
      // The engine's locks of the index lie from its 120th byte on, one a byte.
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = 120 + static_cast<int>(which);
      lock.l_len = which == IndexLock::Readers ? 5 : 1;
      if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) return 3;
      held_.give();
      if (forAWhile.count() > 0) {
        std::this_thread::sleep_for(forAWhile);
        ::close(fd);  // the lock goes with it
      }
      letGo_.wait();
      return 0;
    });
    EXPECT_TRUE(held_.wait());
  }
  ~IndexLockHeld() { letGo(); }
  IndexLockHeld(const IndexLockHeld&) = delete;
  IndexLockHeld& operator=(const IndexLockHeld&) = delete;
  void letGo() {
    if (pid_ <= 0) return;
    letGo_.give();
    EXPECT_EQ(otherprogram::waitFor(pid_), 0);
    pid_ = 0;
  }

 private:
  otherprogram::Signal held_, letGo_;
  pid_t pid_ = 0;
};

// A program outside the suite (the engine's own shell, say) with the project open, which judges
// nothing and reads by the journal's index alone: it keeps the pages it read in memory from one read
// to the next, as any engine does while no save of another program shows in the index. It ends
// without its engine's close.
class ProgramOutsideTheSuite {
 public:
  explicit ProgramOutsideTheSuite(const fs::path& file) {
    EXPECT_EQ(pipe(ask_), 0);
    EXPECT_EQ(pipe(answer_), 0);
    pid_ = otherprogram::startProgram([this, file] {
      sqlite3* raw = rewrite::openRaw(file);
      if (!raw) return 3;
      for (char what = 0; read(ask_[0], &what, 1) == 1 && what == 'r';) {
        sqlite3_stmt* s = nullptr;
        std::string level = "(refused)";
        if (sqlite3_prepare_v2(raw, "SELECT CAST(Grl AS INTEGER) FROM CSect WHERE Chn = '00-060'", -1, &s,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
          level = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        level += '\n';
        if (write(answer_[1], level.data(), level.size()) != static_cast<ssize_t>(level.size())) return 4;
      }
      return 0;  // nothing of the engine's close runs
    });
  }
  ~ProgramOutsideTheSuite() {
    (void)!write(ask_[1], "q", 1);
    otherprogram::waitFor(pid_);
    for (int fd : {ask_[0], ask_[1], answer_[0], answer_[1]}) close(fd);
  }
  ProgramOutsideTheSuite(const ProgramOutsideTheSuite&) = delete;
  ProgramOutsideTheSuite& operator=(const ProgramOutsideTheSuite&) = delete;

  // The level of 00-060 it reads, in whole metres.
  std::string levelOf00060() {
    if (write(ask_[1], "r", 1) != 1) return "(not asked)";
    std::string text;
    char c = 0;
    while (read(answer_[0], &c, 1) == 1 && c != '\n') text += c;
    return text;
  }

 private:
  int ask_[2] = {-1, -1}, answer_[2] = {-1, -1};
  pid_t pid_ = 0;
};

}  // namespace saveswaiting
