// What the tests of files changed under an open project share: a save and its refusal, a file
// rewritten in place as `cp` does it, and a raw engine's read held open in another program.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dao_fixture.h"
#include "journal_files.h"
#include "other_program.h"
#include "platform/dao/database.h"

namespace rewrite {

namespace fs = std::filesystem;
using otherprogram::Signal;

inline void saveOnce(dao::Database& db, const std::string& chn, double grl) {
  dao::Transaction t(db);
  db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {grl, chn});
  t.commit();
}

// The description of the error `f` raises (and its number); empty when it raises none.
inline std::string refusalOf(const std::function<void()>& f, int* number = nullptr) {
  try {
    f();
  } catch (const dao::Error& e) {
    if (number) *number = e.number();
    return e.description();
  }
  return {};
}

inline const std::string kReplaced =
    "'Road.mdb' was replaced or moved while the project was open; nothing was saved. Open the project again.";
// The refusal of a step whose saves the file moved away from the path may hold.
inline const std::string kMovedAwayMayHold =
    "'Road.mdb' was replaced or moved while the project was open: the file now in its place holds none of "
    "these saves, but the file moved away may hold them. Open the project again.";
// The refusal of an open of the file moved over the project while the journal beside it holds saves
// of the file moved away; and the same where that file had no name left when the move was found.
inline const std::string kJournalOfAFileMovedAway =
    "The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves of the file that was in its place when it "
    "was moved away while a program had it open ('Road.mdb-refused' beside it says so): they do not belong "
    "to the file now in its place. The file was not opened, and nothing was changed. The file that was "
    "moved away opens with them once it is put back in its place. Where it is gone, or was changed since, "
    "moving 'Road.mdb-wal' and 'Road.mdb-shm' out of the folder lets the file now in its place open as it "
    "is, without those saves.";
inline const std::string kJournalOfAFileWithNoNameLeft =
    "The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves of the file that was in its place when it "
    "was moved away while a program had it open ('Road.mdb-refused' beside it says so): they do not belong "
    "to the file now in its place. The file was not opened, and nothing was changed. The file that was "
    "moved away had no name left when the move was found (it was overwritten or deleted, or moved to "
    "another disk): moving 'Road.mdb-wal' and 'Road.mdb-shm' out of the folder lets the file now in its "
    "place open as it is, without those saves. The file that was moved away opens with them once it is "
    "put back in its place.";
// The refusal of an open of a file the journal beside it does not continue, where the mark names the
// journal as that of the file a copy replaced in place (its saves returned); and the sentence the
// open's own checks' refusal of it gains.
inline const std::string kJournalOfTheEarlierFile =
    "The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves of the file that was in its place when it "
    "was replaced while a program had it open ('Road.mdb-refused' beside it says so): they do not continue "
    "the file now in its place. The file was not opened, and nothing was changed. That file opens with "
    "them once its own bytes are put back in its place; where no copy of its bytes is left, moving "
    "'Road.mdb-wal' and 'Road.mdb-shm' out of the folder lets the file now in its place open as it is, "
    "without those saves.";
inline const std::string kTheEarlierFilesSaves =
    " The journal's saves are those of the file that was in its place when it was replaced while a "
    "program had it open ('Road.mdb-refused' beside it says so): that file opens with them once its own "
    "bytes are put back.";
// The refusal of an open that met a file moved over the project as it ran.
inline const std::string kReplacedAsOpened =
    "'Road.mdb' was replaced or moved while it was being opened: it was not opened, and nothing was "
    "changed. Open the project again.";
// The refusal when a write-back wrote into the copy put in place as it ran.
inline const std::string kWrittenInto =
    "'Road.mdb' was replaced while the project was open, as saves were being written into it: the file put "
    "in "
    "its place may now hold part of those saves, and nothing was saved. Copy the same file in place again, "
    "then open the project.";

// Writes `bytes` over the file in place, as `cp` or a file manager restoring a backup does: the same
// file (device and inode), new content. In another process, as `cp` is: a file of this process's
// closed here would drop the locks the engine holds on it for the connections of this process.
inline void rewriteInPlace(const fs::path& file, const std::string& bytes) {
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  ASSERT_EQ(otherprogram::inProgram([&] {
              std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
              return 0;
            }),
            0);
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  ASSERT_EQ(before.st_ino, after.st_ino) << "written in place";
}

// A copy of the project, copied alone into `folder` and saved once there (00-100 at 777): the
// project's mark and its count of transactions one on, as a copy saved elsewhere has them.
inline fs::path savedOnceElsewhere(const fs::path& file, const fs::path& folder) {
  const fs::path elsewhere = journalfiles::copyAlone(file, folder);
  dao::Database copy = dao::Database::open(elsewhere, kPw);
  saveOnce(copy, "00-100", 777);
  return elsewhere;
}

// Whether the next open refuses the journal beside `file` as one whose saves do not continue the
// file (another copy of the file was put in its place), changing nothing.
inline bool refusesTheJournalOfAnotherCopy(const fs::path& file) {
  int number = 0;
  const std::string refusal = refusalOf([&] { dao::Database::open(file, kPw); }, &number);
  EXPECT_EQ(number, dao::err::kDamaged) << refusal;
  return refusal.find("'Road.mdb-wal' beside 'Road.mdb' holds saves of this file that do not continue it") !=
         std::string::npos;
}

// Whether the next open refuses the file itself as one a refused write-back may have written into,
// changing nothing.
inline bool refusesTheFileWrittenInto(const fs::path& file) {
  int number = 0;
  const std::string refusal = refusalOf([&] { dao::Database::open(file, kPw); }, &number);
  EXPECT_EQ(number, dao::err::kDamaged) << refusal;
  return refusal.find(
             "'Road.mdb' may hold part of saves that were refused when it was replaced while a "
             "program had it open ('Road.mdb-refused' beside it says so)") != std::string::npos;
}

// Moves the journal and its index beside `file` out of its folder, into `aside`, as a refusal's words
// say.
inline void moveItsJournalOutOfTheFolder(const fs::path& file, const fs::path& aside) {
  fs::create_directories(aside);
  for (const char* beside : {"-wal", "-shm"}) {
    const fs::path name = file.string() + beside;
    if (fs::exists(name)) fs::rename(name, aside / name.filename());
  }
}

// The readings of `file` once the journal and its index beside it are taken away.
inline std::vector<std::string> readingsWithoutItsJournal(const fs::path& file) {
  for (const char* beside : {"-wal", "-shm"}) fs::remove(fs::path(file.string() + beside));
  return journalfiles::readingsOf(file);
}

// The bytes of a file a connection of this process has open, read by another process (see
// rewriteInPlace).
inline std::string contentSeenOutside(const fs::path& file) {
  return otherprogram::textWithin(std::chrono::seconds(30), [&] { return journalfiles::contentOf(file); })
      .value_or("(no answer)");
}

// A raw engine's connection keyed with the tests' password, as the `sqlcipher` shell or a
// browsing tool has one; null when it cannot be opened.
inline sqlite3* openRaw(const fs::path& file, const char* vfs = nullptr) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, vfs) != SQLITE_OK) {
    sqlite3_close_v2(raw);
    return nullptr;
  }
  const std::string key = std::string("PRAGMA key = '") + kPw + "'";
  sqlite3_exec(raw, key.c_str(), nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(raw, 5000);  // waits for another program's write as the programs do
  return raw;
}

// A raw engine's connection that holds a read of the file from start() until endRead(), and
// stays open until finish(). It ends without the engine's close: a raw engine closing last writes
// the journal back into whatever file is at the path and deletes it, judging nothing, as the
// engine's own shell does; this reader reads, and leaves writing back to the programs of the suite.
struct HeldRead {
  fs::path file;
  Signal begun, endNow, ended, exitNow;
  pid_t pid = 0;

  void start() {
    pid = otherprogram::startProgram([this] {
      sqlite3* raw = openRaw(file);
      if (!raw) return 3;
      if (sqlite3_exec(raw, "BEGIN; SELECT count(*) FROM CSect;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 4;
      begun.give();
      endNow.wait();
      sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
      ended.give();
      exitNow.wait();
      return 0;  // the locks go with the program; nothing of the engine's close runs
    });
    ASSERT_TRUE(begun.wait());
  }
  void endRead() {
    endNow.give();
    ASSERT_TRUE(ended.wait());
  }
  int finish() {
    exitNow.give();
    return otherprogram::waitFor(pid);
  }
};

}  // namespace rewrite
