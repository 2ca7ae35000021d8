// What the tests of this program's own write-backs, stopped at their moments, share: a stop armed
// at a moment, and another program of the suite at work on the same project, a step at a time.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dao_fixture.h"
#include "journal_files.h"
#include "other_program.h"
#include "pausing_vfs.h"
#include "platform/dao/database.h"
#include "rewrite_helpers.h"
#include "temp_folder.h"
#include "wide_rows.h"

namespace heldsteps {

namespace fs = std::filesystem;
using dao::Database;
using journalfiles::readingsOf;
using otherprogram::startProgram;
using otherprogram::waitFor;
using rewrite::refusalOf;
using rewrite::saveOnce;

// Stops at `at` and runs `then` there, in the thread that got there.
inline void holdAt(pausingvfs::At at, int pagesBefore, std::function<void()> then) {
  pausingvfs::Pause& p = pausingvfs::pause();
  p = {};
  p.at = at;
  p.pagesBefore = pagesBefore;
  p.then = std::move(then);
  p.armed = true;
}

inline bool heldThere() { return !pausingvfs::pause().armed; }

// What a program reads of a project of wide rows (makeProjectOfManyPages): its number of wide rows,
// and the readings of 00-020, 00-040 and 00-060.
inline std::string whatIsRead(Database& db) {
  const std::vector<std::string> rows = readingsOf(db);
  return std::to_string(widerows::countOf(db, "Wide")) + " " + rows.at(1) + " " + rows.at(2) + " " +
         rows.at(3);
}

// How long another program's write-back is held half-way (AnotherProgram::beginHeldWriteBack): past
// the wait of any look at the file for a write-back to end.
constexpr auto kHeldWriteBack = std::chrono::milliseconds(400);

// Another program of the suite at work on the project, opened before this one opens it, doing one
// step at a time when told: a look (its reads and its idle write-back), a read of every wide row, a
// save, a large save (wide rows that grow the file), a run of saves, its idle write-back held
// half-way, or a save held after its first write into the journal. Each answer is
// the refusal the step met, empty when none. A save or a held write-back may be asked for and its
// answer taken later, as this program goes on meanwhile (beginSave or beginHeldWriteBack, then
// answer; beginSaveHeldAfterTheJournalsFirstWrite, then letGoOfTheSave). Steps of its maker's own
// (`ownSteps`) run in it by number (ownStep), as its other steps do.
class AnotherProgram {
 public:
  using OwnStep = std::function<void(Database&)>;
  explicit AnotherProgram(const fs::path& file, std::vector<OwnStep> ownSteps = {}) {
    EXPECT_EQ(pipe(ask_), 0);
    EXPECT_EQ(pipe(answer_), 0);
    pid_ = startProgram([this, file, ownSteps = std::move(ownSteps)] {
      Database other = Database::open(file, kPw);
      if (write(answer_[1], "\n", 1) != 1) return 4;  // opened
      char step = 0;
      for (int saves = 0; read(ask_[0], &step, 1) == 1 && step != 'q';) {
        std::string seen;
        std::string refusal = refusalOf([&] {
          if (step >= '0' && step <= '9' && static_cast<std::size_t>(step - '0') < ownSteps.size()) {
            ownSteps[static_cast<std::size_t>(step - '0')](other);
          } else if (step == 'l') {
            readingsOf(other);
            dao::writeBackPending();
            readingsOf(other);
          } else if (step == 'h') {
            holdAt(pausingvfs::At::WriteBack, 0, [this] {
              (void)!write(answer_[1], "held\n", 5);
              std::this_thread::sleep_for(kHeldWriteBack);
            });
            dao::writeBackPending();
          } else if (step == 'c') {
            widerows::countOf(other, "Wide");
          } else if (step == 'a') {
            seen = "read " + whatIsRead(other);
          } else if (step == 'w') {
            widerows::addWideRows(other, kWideRowsFrom, kWideRows);
          } else if (step == 't') {
            widerows::writeTheTailAnew(other);
          } else if (step == 'r') {
            dao::SaveRun run(other);
            saveOnce(other, "00-060", 400 + saves++);
            widerows::addWideRows(other, kRunRowsFrom, kRunRows);
            run.end();
          } else if (step == 'f') {
            // Its write-back stands still once it has written every frame and synced the file,
            // before it counts them written back, until it is killed.
            holdAt(pausingvfs::At::WriteBackSyncsTheFile, 0, [this] {
              (void)!write(answer_[1], "held\n", 5);
              char goOn = 0;
              if (read(ask_[0], &goOn, 1) != 1 || goOn == 'q') _exit(0);
            });
            saveOnce(other, "00-060", 400 + saves++);
          } else if (step == 'e') {
            // The write-back at the end of a walk (its own connection's, and no other's) stands still
            // as it reads the file's first page back at its end, once it has written its frames and
            // counted them written back, until told to go on.
            holdAt(pausingvfs::At::WriteBackReadsItsEnd, 0, [this] {
              (void)!write(answer_[1], "held\n", 5);
              char goOn = 0;
              if (read(ask_[0], &goOn, 1) != 1 || goOn == 'q') _exit(0);
            });
            readingsOf(other);
          } else if (step == 'j') {
            // The journal's first write is its header when the save starts it again.
            holdAt(pausingvfs::At::JournalWrite, 1, [this] {
              (void)!write(answer_[1], "held\n", 5);
              char goOn = 0;
              // Asked to end instead (a test that stopped half-way): as a kill.
              if (read(ask_[0], &goOn, 1) != 1 || goOn == 'q') _exit(0);
            });
            saveOnce(other, "00-060", 400 + saves++);
          } else {
            saveOnce(other, "00-060", 400 + saves++);
          }
        });
        if (refusal.empty()) refusal = seen;
        refusal += '\n';
        if (write(answer_[1], refusal.data(), refusal.size()) != static_cast<ssize_t>(refusal.size()))
          return 5;
      }
      return 0;
    });
    EXPECT_EQ(answer(), "") << "opened";
  }
  ~AnotherProgram() {
    if (pid_ > 0) finish();
    for (int fd : {ask_[0], ask_[1], answer_[0], answer_[1]}) close(fd);
  }
  AnotherProgram(const AnotherProgram&) = delete;
  AnotherProgram& operator=(const AnotherProgram&) = delete;

  std::string look() { return step('l'); }
  std::string save() { return step('s'); }
  // Adds kWideRows wide rows, numbered from kWideRowsFrom, in one save.
  static constexpr int kWideRowsFrom = 5000, kWideRows = 200;
  std::string saveWideRows() { return step('w'); }
  // Writes anew every page of the wide rows at the file's end (widerows::writeTheTailAnew), in one
  // save.
  std::string saveWritingTheTailAnew() { return step('t'); }
  // Reads every page of the wide rows (their count).
  std::string readWideRows() { return step('c'); }
  // What it reads (whatIsRead), after "read ", or the refusal its read met.
  std::string whatItReads() { return step('a'); }
  // The same read, asked for: its answer is taken later (answer), as this program goes on.
  void beginRead() {
    const char what = 'a';
    EXPECT_EQ(write(ask_[1], &what, 1), 1);
  }
  // A run of two saves, ended: 00-060 (at 400, 401, ... as for save) and kRunRows wide rows numbered
  // from kRunRowsFrom.
  static constexpr int kRunRowsFrom = 7000, kRunRows = 50;
  std::string runOfSaves() { return step('r'); }
  void beginSave() {
    const char what = 's';
    EXPECT_EQ(write(ask_[1], &what, 1), 1);
  }
  // Its idle write-back, held half-way for kHeldWriteBack: whether it got there (its answer follows
  // once it has ended).
  bool beginHeldWriteBack() {
    const char what = 'h';
    return write(ask_[1], &what, 1) == 1 && answer() == "held";
  }
  // A save held after its first write into the journal (the header of a run the save starts
  // again): whether it got there. It goes on at letGoOfTheSave, which gives its answer.
  bool beginSaveHeldAfterTheJournalsFirstWrite() {
    const char what = 'j';
    return write(ask_[1], &what, 1) == 1 && answer() == "held";
  }
  std::string letGoOfTheSave() { return step('g'); }
  // Its write-back of the saves waiting (at the end of a walk of its own), held as it reads the file's
  // first page back at its end (once it has counted its frames written back, before it looks at the
  // file): whether it got there. It goes on at letGoOfTheWriteBack, which gives its answer.
  bool beginWriteBackHeldAtItsEnd() {
    const char what = 'e';
    return write(ask_[1], &what, 1) == 1 && answer() == "held";
  }
  std::string letGoOfTheWriteBack() { return step('g'); }
  // A save (as save) whose write-back stands still once it has written every frame into the file
  // and synced it, before it counts them written back: whether it got there. Kill it there.
  bool beginSaveWrittenBackUncounted() {
    const char what = 'f';
    return write(ask_[1], &what, 1) == 1 && answer() == "held";
  }
  // Its maker's own step `i` (see ownSteps): its refusal, as a save's.
  std::string ownStep(std::size_t i) { return step(static_cast<char>('0' + i)); }
  // The same step, asked for: its answer is taken later (answer), or the program killed meanwhile.
  void beginOwnStep(std::size_t i) {
    const char what = static_cast<char>('0' + i);
    EXPECT_EQ(write(ask_[1], &what, 1), 1);
  }
  // Its own step `i`, in which it dies as a kill ends it (nothing of its close runs): whether it was
  // killed, before it answered.
  bool diesIn(std::size_t i) {
    beginOwnStep(i);
    int status = 0;
    const bool killed =
        waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    pid_ = 0;
    return killed;
  }
  pid_t pid() const { return pid_; }
  // Ends it as a kill does: nothing of its close runs.
  void kill() {
    ::kill(pid_, SIGKILL);
    waitFor(pid_);
    pid_ = 0;
  }
  int finish() {
    step('q');
    const int rc = waitFor(pid_);
    pid_ = 0;
    return rc;
  }

  std::string answer() {
    std::string text;
    char c = 0;
    while (read(answer_[0], &c, 1) == 1 && c != '\n') text += c;
    return c == '\n' ? text : "(the other program ended)";
  }

 private:
  std::string step(char what) {
    if (write(ask_[1], &what, 1) != 1 || what == 'q') return {};
    return answer();
  }
  int ask_[2] = {-1, -1}, answer_[2] = {-1, -1};
  pid_t pid_ = 0;
};

// The project opened with the journal beside it as it stands: its readings, and whether its pages
// and their links pass the engine's check.
struct AsItOpens {
  std::vector<std::string> rows;
  bool whole = false;
};
inline AsItOpens asItOpens(const fs::path& file) {
  Database db = Database::open(file, kPw);
  return {readingsOf(db), db.openQuery("PRAGMA integrity_check").get(0).toText() == "ok"};
}

// A project of a few hundred pages: a copy cut at half of them holds whole pages.
inline void makeProjectOfManyPages(const fs::path& file) {
  widerows::makeProject(file);
  Database db = Database::open(file, kPw);
  widerows::addWideRows(db, 0, 300);
}

// The wide rows of a project of many pages (makeProjectOfManyPages), and with another program's
// large save.
constexpr std::int64_t kProjectWideRows = 300, kWithTheLargeSave = 300 + AnotherProgram::kWideRows;

// What an open of a file cut short says, and a step that meets a file shorter than one page: what
// the engine's read of such a file says where no journal beside it holds the database's size.
inline const std::string kDamagedWords = "Road.mdb cannot be read: the project file is damaged";
inline const std::string kCutShort = kDamagedWords + " (database disk image is malformed).";
// Whether a step's refusal names the file damaged (whatever the engine's read met).
inline bool namesTheFileDamaged(const std::string& refusal) { return refusal.starts_with(kDamagedWords); }

// Another program's two saves wait in the journal while a third program reads the project: 00-060
// at 400, and wide rows that grow the file (their pages lie far into it, past what a copy cut at
// half of the file holds).
inline void savesWaitBehindARead(AnotherProgram& other, const fs::path& file) {
  rewrite::HeldRead reader;
  reader.file = file;
  reader.start();
  EXPECT_EQ(other.save(), "") << "00-060 at 400";
  EXPECT_EQ(other.saveWideRows(), "");
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
  EXPECT_GT(journalfiles::sizeOrNone(file.string() + "-wal"), 0u) << "the saves wait in the journal";
}

// `other`'s large save (AnotherProgram::kWideRows wide rows that grow the file) returns and waits in
// the journal while a third program reads the project.
inline void largeSaveWaitsBehindARead(AnotherProgram& other, const fs::path& file) {
  rewrite::HeldRead reader;
  reader.file = file;
  reader.start();
  EXPECT_EQ(other.saveWideRows(), "");
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
}

// Another program's large save (AnotherProgram::kWideRows wide rows that grow the file) waits in the
// journal behind a third program's read; that program's write-back then writes the first page, and
// the program is killed there, before the pages that grow the file. Whether it got there.
inline bool aWriteBackKilledAfterItsFirstWrite(const fs::path& file) {
  AnotherProgram other(file);
  largeSaveWaitsBehindARead(other, file);
  const bool held = other.beginHeldWriteBack();
  other.kill();
  return held;
}

// A project of many pages whose file ends with the pages of widerows::kTailRows wide rows: a save that
// writes them anew (widerows::writeTheTailAnew) puts every page from theirs on into the journal.
inline void makeProjectWithATail(const fs::path& file) {
  makeProjectOfManyPages(file);
  Database db = Database::open(file, kPw);
  widerows::addWideRows(db, widerows::kTailFrom, widerows::kTailRows);
}

// A project made once (by `make`), put in place afresh for each case of a test.
class MadeOnce {
 public:
  explicit MadeOnce(void (*make)(const fs::path&)) {
    TempFolder made;
    make(made / "Road.mdb");
    bytes_ = journalfiles::contentOf(made / "Road.mdb");
  }
  // The project as "Road.mdb" in `dir`.
  fs::path placedIn(const TempFolder& dir) const {
    const fs::path file = dir / "Road.mdb";
    std::ofstream(file, std::ios::binary) << bytes_;
    return file;
  }

 private:
  std::string bytes_;
};

// Another program's saves (savesWaitBehindARead) returned and wait in the journal of `project`,
// placed in `dir`; that program was then killed. The file, and its bytes and the journal's as they
// stand then.
struct SavesOfAKilledProgram {
  fs::path file;
  std::string whole, journal;
};
inline SavesOfAKilledProgram savesOfAKilledProgram(const MadeOnce& project, const TempFolder& dir) {
  SavesOfAKilledProgram out{project.placedIn(dir), {}, {}};
  AnotherProgram other(out.file);
  savesWaitBehindARead(other, out.file);
  other.kill();
  out.whole = journalfiles::contentOf(out.file);
  out.journal = journalfiles::contentOf(out.file.string() + "-wal");
  return out;
}

// `other` saves (00-060 at 400) while a third program reads the project: the save returns, and
// waits in the journal.
inline void saveWaitsBehindARead(AnotherProgram& other, const fs::path& file) {
  rewrite::HeldRead reader;
  reader.file = file;
  reader.start();
  EXPECT_EQ(other.save(), "") << "the save returns (00-060 at 400)";
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
}

// Writes `bytes` over the file in place as a slow copy does, in a program of its own: the file cut
// first, then a block at a time with a pause before each. Made once the cut and the first
// `blocksFirst` blocks are written; where `holdThere`, the copy stands still there until goOn().
class SlowCopyInPlace {
 public:
  static constexpr std::size_t kBlock = 16 * 1024;
  static constexpr auto kPause = std::chrono::milliseconds(25);

  SlowCopyInPlace(const fs::path& file, const std::string& bytes, std::size_t blocksFirst,
                  bool holdThere = false) {
    pid_ = startProgram([&] {
      const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) return 3;
      const auto reached = [&] {
        written_.give();
        if (holdThere) goOn_.wait();
      };
      for (std::size_t at = 0, block = 0; at < bytes.size(); at += kBlock, ++block) {
        if (block == blocksFirst) reached();
        if (block >= blocksFirst) std::this_thread::sleep_for(kPause);
        const std::size_t n = std::min(kBlock, bytes.size() - at);
        if (::pwrite(fd, bytes.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n)) return 4;
      }
      if ((bytes.size() + kBlock - 1) / kBlock <= blocksFirst) reached();
      ::close(fd);
      return 0;
    });
    EXPECT_TRUE(written_.wait());
  }
  ~SlowCopyInPlace() {
    if (pid_ > 0) finish();
  }
  SlowCopyInPlace(const SlowCopyInPlace&) = delete;
  SlowCopyInPlace& operator=(const SlowCopyInPlace&) = delete;
  // A copy held where it was made goes on.
  void goOn() const { goOn_.give(); }
  // Waits for the copy to end (a held one goes on first); its exit code.
  int finish() {
    goOn();
    const int rc = waitFor(pid_);
    pid_ = 0;
    return rc;
  }

 private:
  otherprogram::Signal written_, goOn_;
  pid_t pid_ = 0;
};

}  // namespace heldsteps
