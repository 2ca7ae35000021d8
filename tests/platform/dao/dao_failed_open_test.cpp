// An open that fails writes, cuts and deletes nothing at the path: another file put over the project
// as it is opened (another project, a file that is not a project, a backup still being copied, by a
// copy in place or by a move) is left byte for byte as it was put there, the journal with the saves
// that returned waits beside it with its index, and the original put back opens with them. The open
// of a file written as it was opened says so, unless the file, standing still, is another database.
// The open's end takes a later first page of the project for another program's write-back only where
// it can tell it from a copy written in place: a later copy is refused by name or opened whole, and
// another program's saves at any moment of the open never refuse it. The chooser's look, which writes
// nothing, takes the later page of another program's save and close at once, and so is quick and
// seldom refused beside a program that saves, closes and opens the project again.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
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

// How another file is put over the project: written over it in place, as `cp` writes it, or moved
// over its name, the original moved aside first (as the user keeps its bytes).
enum class PutBy { CopyInPlace, Move };

struct PutOver {
  fs::path file, aside, incoming;
  std::string original;
  PutBy by;
  PutOver(const fs::path& project, PutBy how)
      : file(project),
        aside(project.parent_path() / "kept" / "Road.mdb"),
        incoming(project.parent_path() / "incoming.mdb"),
        original(contentOf(project)),
        by(how) {
    fs::create_directories(aside.parent_path());
  }
  void put(const std::string& bytes) const {
    if (by == PutBy::CopyInPlace) {
      rewriteInPlace(file, bytes);
      return;
    }
    std::ofstream(incoming, std::ios::binary) << bytes;
    fs::rename(file, aside);
    fs::rename(incoming, file);
  }
  void putBack() const {
    if (by == PutBy::CopyInPlace)
      rewriteInPlace(file, original);
    else
      fs::rename(aside, file);
  }
};

// A moment of an open, after its checks, at which something lands.
struct Moment {
  const char* name;
  pausingvfs::At at;
};
const Moment kAsTheEngineOpens{"after the checks, as the engine opens the file",
                               pausingvfs::At::MainFileOpens};
const Moment kJournalFirstRead{"at the engine's first read of the journal", pausingvfs::At::JournalRead};
const Moment kFileFirstRead{"at the engine's first read of the file", pausingvfs::At::MainFileRead};
// As it ends, it takes the lock that holds off write-backs before it reads the first page.
const Moment kAsTheOpenEnds{"as the open ends", pausingvfs::At::WriteBackTakesItsLock};

// Another project's file (its own mark and salt, the same password).
std::string anotherProject(const fs::path& folder) {
  fs::create_directories(folder);
  makeProject(folder / "Road.mdb");
  return contentOf(folder / "Road.mdb");
}

// Another program of the suite, started before this one opens the project, that opens it only when
// told, saves once (00-060 at 400; its write-back puts the save into the file as it commits), and
// then stays open, or closes.
class OpensWhenTold {
 public:
  OpensWhenTold(const fs::path& file, bool closes) {
    pid_ = startProgram([this, file, closes] {
      if (!go_.wait()) return 3;
      const std::string refusal = refusalOf([&] {
        Database db = Database::open(file, kPw);
        saveOnce(db, "00-060", 400);
        if (closes) db.close();
        done_.give();
        quit_.wait();
      });
      return refusal.empty() ? 0 : 4;
    });
  }
  ~OpensWhenTold() {
    if (pid_ > 0) finish();
  }
  OpensWhenTold(const OpensWhenTold&) = delete;
  OpensWhenTold& operator=(const OpensWhenTold&) = delete;
  // Opens, saves (and closes); whether it got that far.
  bool openAndSave() {
    told_ = true;
    go_.give();
    return done_.wait();
  }
  int finish() {
    if (!told_) {
      ::kill(pid_, SIGKILL);
      waitFor(pid_);
      pid_ = 0;
      return 0;
    }
    quit_.give();
    const int rc = waitFor(pid_);
    pid_ = 0;
    return rc;
  }

 private:
  Signal go_, done_, quit_;
  pid_t pid_ = 0;
  bool told_ = false;
};

}  // namespace

TEST(AnOpenThatFailsAsAnotherFileIsPutOverTheProject, WritesNothingAndTheOriginalPutBackOpensWithItsSaves) {
  // Another program's save returned while a third program read the project, and waits in the
  // journal; that program ended (killed), or is still open. As this program opens the project, at a
  // moment after its checks, another file is put over it. The open is refused by name; the file at
  // the path is what was put there, the journal and its index beside it as they were, and no mark;
  // the original put back opens with the save that returned (and the program still open saves on).
  enum class What { AnotherProject, NotAProject, BackupBeingCopied };
  enum class Program { Ended, StillOpen };
  const Moment moments[] = {kAsTheEngineOpens, kJournalFirstRead, kFileFirstRead, kAsTheOpenEnds};
  TempFolder made;
  makeProjectOfManyPages(made / "Road.mdb");
  const std::string backup = contentOf(made / "Road.mdb"), otherProject = anotherProject(made / "other");
  for (const What what : {What::AnotherProject, What::NotAProject, What::BackupBeingCopied})
    for (const PutBy by : {PutBy::CopyInPlace, PutBy::Move})
      for (const Program program : {Program::Ended, Program::StillOpen})
        for (const Moment& m : moments) {
          SCOPED_TRACE(std::string(what == What::AnotherProject ? "another project"
                                   : what == What::NotAProject  ? "a file that is not a project"
                                                                : "an older backup still being copied") +
                       (by == PutBy::Move ? ", moved over it" : ", copied in place") +
                       (program == Program::Ended ? ", the program that saved ended; "
                                                  : ", the program that saved still open; ") +
                       m.name);
          TempFolder dir;
          const fs::path file = dir / "Road.mdb";
          std::ofstream(file, std::ios::binary) << backup;
          std::string bytes;
          if (what == What::AnotherProject)
            bytes = otherProject;
          else if (what == What::NotAProject)
            bytes = "Levels of the second survey, to be typed in on Monday.\n";
          else
            bytes = backup.substr(0, backup.size() / 2 / 4096 * 4096);  // `cp` has written its first blocks
          ASSERT_LT(bytes.size(), backup.size());

          AnotherProgram other(file);
          saveWaitsBehindARead(other, file);
          if (program == Program::Ended) other.kill();
          const std::string journal = contentOf(file.string() + "-wal");
          ASSERT_FALSE(journal.empty()) << "the save waits in the journal";
          const PutOver over(file, by);

          holdAt(m.at, 0, [&] { over.put(bytes); });
          int number = 0;
          const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
          const bool reached = heldThere();
          pausingvfs::pause().armed = false;
          if (!reached) {
            // The engine took this moment's read from elsewhere: nothing came, and the open went on.
            EXPECT_EQ(refusal, "");
            continue;
          }
          EXPECT_EQ(refusal, kReplacedAsOpened);
          EXPECT_EQ(number, err::kFileReplaced);
          EXPECT_TRUE(contentOf(file) == bytes) << "the file is what was put there";
          EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal is as it was";
          EXPECT_TRUE(fs::exists(file.string() + "-shm")) << "and its index beside it";
          EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";

          over.putBack();
          if (program == Program::StillOpen) {
            EXPECT_EQ(other.save(), "") << "it saves on (00-060 at 401)";
            EXPECT_EQ(other.finish(), 0);
          }
          const AsItOpens original = asItOpens(file);
          ASSERT_EQ(original.rows.size(), 30u);
          EXPECT_EQ(original.rows[3], program == Program::Ended ? "00-060|400" : "00-060|401")
              << "the original opens with every save that returned";
          EXPECT_TRUE(original.whole);
        }
}

TEST(AnOpenWhoseWriteBackOfTheSavesWaitingMeetsAnotherFile, LeavesEverySaveWithTheOriginal) {
  // Another program's save returned and waits in the journal; that program ended. This program's
  // open writes it into the file, and at a moment of that write-back another project is put over
  // the project. The open is refused by name, and no mark names the save refused: the original, as
  // it was when the other file landed, put back opens with the save (in the journal, or in the
  // file where the write-back had put it there); until the write-back has ended, the journal stays
  // as it was. The words say that the write-back wrote. A file moved in gets nothing; a copy the
  // write-back wrote into is refused by name until it is put in place again.
  struct WriteBackMoment {
    const char* name;
    pausingvfs::At at;
    bool journalStays;
  };
  const WriteBackMoment moments[] = {
      {"after its first write", pausingvfs::At::WriteBack, true},
      {"as it syncs the file", pausingvfs::At::WriteBackSyncsTheFile, true},
      {"once it has marked its frames written back, before it starts the journal again",
       pausingvfs::At::WriteBackMarksItsFramesWritten, true},
      {"once it has ended", pausingvfs::At::LookAfterWriteBack, false},
  };
  TempFolder made;
  makeProjectOfManyPages(made / "Road.mdb");
  const std::string project = contentOf(made / "Road.mdb"), otherProject = anotherProject(made / "other");
  for (const PutBy by : {PutBy::CopyInPlace, PutBy::Move})
    for (const WriteBackMoment& m : moments) {
      SCOPED_TRACE(std::string(by == PutBy::Move ? "moved over it, " : "copied in place, ") + m.name);
      TempFolder dir;
      const fs::path file = dir / "Road.mdb";
      std::ofstream(file, std::ios::binary) << project;
      {
        AnotherProgram other(file);
        saveWaitsBehindARead(other, file);
        other.kill();
      }
      const std::string journal = contentOf(file.string() + "-wal");
      ASSERT_FALSE(journal.empty()) << "the save waits in the journal";
      PutOver over(file, by);

      holdAt(m.at, 0, [&] {
        // As it stands when the other file lands (read by another process: a handle of the file
        // closed here would drop the engine's locks on it).
        if (by == PutBy::CopyInPlace) over.original = contentSeenOutside(file);
        over.put(otherProject);
      });
      int number = 0;
      const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
      EXPECT_TRUE(heldThere()) << "the moment came";
      pausingvfs::pause().armed = false;
      EXPECT_EQ(number, err::kFileReplaced) << refusal;
      // It wrote into the file before the other landed: never "nothing was changed".
      EXPECT_TRUE(refusal == kWrittenInto || refusal == kReplaced || refusal == kMovedAwayMayHold) << refusal;
      EXPECT_TRUE(fs::exists(file.string() + "-shm")) << "the journal's index is left beside it";
      if (m.journalStays) {
        EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal is as it was";
      }
      if (contentOf(file) != otherProject) {
        EXPECT_EQ(by, PutBy::CopyInPlace) << "a file moved in gets nothing";
        EXPECT_TRUE(refusesTheFileWrittenInto(file));
      }

      over.putBack();
      const AsItOpens original = asItOpens(file);
      ASSERT_EQ(original.rows.size(), 30u);
      EXPECT_EQ(original.rows[3], "00-060|400") << "the original opens with the save that returned";
      EXPECT_TRUE(original.whole);
    }
}

TEST(AnOpenThatFailsAsAnotherFileIsPutOverTheProject,
     SaysReplacedUnlessTheFileStandingStillIsAnotherDatabase) {
  // The engine finds the file it reads no database of this password as it is being written over;
  // once the file stands still, the open's words say what it is.
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& dir)> bytes;
    int number;
  };
  const Case cases[] = {
      {"another project", [](const fs::path& dir) { return anotherProject(dir / "other"); },
       err::kFileReplaced},
      {"a file that is not a project", [](const fs::path&) { return std::string(3000, 'x'); },
       err::kFileReplaced},
      {"a database of another password",
       [](const fs::path& dir) {
         fs::create_directories(dir / "foreign");
         Database::create(dir / "foreign" / "Road.mdb", "another password").close();
         return contentOf(dir / "foreign" / "Road.mdb");
       },
       err::kBadPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    const std::string bytes = c.bytes(dir.path());
    // Cut as `cp` cuts it first, then written whole once the engine has failed on it.
    holdAt(pausingvfs::At::MainFileOpens, 0, [&] {
      rewriteInPlace(file, "");
      holdAt(pausingvfs::At::MainFileCloses, 0, [&] { rewriteInPlace(file, bytes); });
    });
    int number = 0;
    const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
    EXPECT_TRUE(heldThere());
    pausingvfs::pause().armed = false;
    EXPECT_EQ(number, c.number) << refusal;
    if (c.number == err::kFileReplaced) {
      EXPECT_EQ(refusal, kReplacedAsOpened);
    }
    EXPECT_TRUE(contentOf(file) == bytes) << "the file is what was put there";
  }
}

TEST(ALaterFirstPageFoundAsTheProjectIsOpened, IsACopyRefusedOrOpenedWholeAndNeverAnotherProgramsSave) {
  // No saves wait: no journal, or an empty one beside another program that has the project open,
  // idle. At a moment of the open, the project's first page becomes a later one of its own: a copy
  // of the project saved elsewhere (its mark, a later count, pages the project does not have) is
  // written over it in place; or another program saves, and its write-back puts the save into the
  // file, or it closes after it. A copy is refused by name, nothing written into it, or opened
  // whole: every later save goes in with the file whole. Another program's save never refuses the
  // open (it may begin again), and every save is in the file.
  enum class Lands { LaterCopy, SaveAndWriteBack, SaveAndClose };
  const Moment moments[] = {kAsTheEngineOpens, kFileFirstRead, kAsTheOpenEnds};
  for (const Lands lands : {Lands::LaterCopy, Lands::SaveAndWriteBack, Lands::SaveAndClose})
    for (const bool journalThere : {false, true})
      for (const Moment& m : moments) {
        SCOPED_TRACE(std::string(lands == Lands::LaterCopy ? "a later copy written in place; "
                                 : lands == Lands::SaveAndWriteBack
                                     ? "another program's save and write-back; "
                                     : "another program's save and close; ") +
                     (journalThere ? "an empty journal beside another program; " : "no journal; ") + m.name);
        TempFolder dir;
        const fs::path file = dir / "Road.mdb";
        makeProject(file);
        // Saved elsewhere, with pages the project does not have: the engine's memory of the
        // project's first page would put the next pages over the copy's.
        std::string copy;
        if (lands == Lands::LaterCopy) {
          const fs::path elsewhere = savedOnceElsewhere(file, dir / "elsewhere");
          Database db = Database::open(elsewhere, kPw);
          addWideRows(db, 0, 300);
          db.close();
          copy = contentOf(elsewhere);
        }
        std::optional<AnotherProgram> other;
        std::optional<OpensWhenTold> opensLater;
        if (journalThere) {
          other.emplace(file);
          EXPECT_EQ(other->look(), "");
          ASSERT_EQ(sizeOrNone(file.string() + "-wal"), 0u) << "an empty journal";
        } else {
          ASSERT_FALSE(fs::exists(file.string() + "-wal"));
          if (lands != Lands::LaterCopy) opensLater.emplace(file, lands == Lands::SaveAndClose);
        }
        holdAt(m.at, 0, [&] {
          if (lands == Lands::LaterCopy) {
            rewriteInPlace(file, copy);
          } else if (opensLater) {
            EXPECT_TRUE(opensLater->openAndSave()) << "00-060 at 400";
          } else {
            EXPECT_EQ(other->save(), "") << "00-060 at 400";
            if (lands == Lands::SaveAndWriteBack) {
              EXPECT_EQ(other->look(), "");
            } else {
              EXPECT_EQ(other->finish(), 0);
              other.reset();
            }
          }
        });
        int number = 0;
        bool opened = false;
        const std::string refusal = refusalOf(
            [&] {
              Database db = Database::open(file, kPw);
              opened = true;
              saveOnce(db, "00-020", 150);
              addWideRows(db, 1000, 500);
              saveOnce(db, "00-040", 160);
            },
            &number);
        EXPECT_TRUE(heldThere()) << "the moment came";
        pausingvfs::pause().armed = false;
        if (other) {
          EXPECT_EQ(other->finish(), 0);
          other.reset();
        }
        if (opensLater) {
          EXPECT_EQ(opensLater->finish(), 0);
          opensLater.reset();
        }
        if (lands == Lands::LaterCopy && !opened) {
          EXPECT_EQ(refusal, kReplacedAsOpened);
          EXPECT_EQ(number, err::kFileReplaced);
          EXPECT_TRUE(contentOf(file) == copy) << "nothing was written into the copy";
          continue;
        }
        EXPECT_EQ(refusal, "") << "a sound open, and every save after it";
        const auto [wide, rows] = storedAlone(file);
        EXPECT_EQ(wide, lands == Lands::LaterCopy ? 800 : 500);
        ASSERT_EQ(rows.size(), 30u);
        EXPECT_EQ(rows[1], "00-020|150");
        EXPECT_EQ(rows[2], "00-040|160");
        if (lands == Lands::LaterCopy) {
          EXPECT_EQ(rows[5], "00-100|777") << "the copy's own save";
        } else {
          EXPECT_EQ(rows[3], "00-060|400") << "the other program's save";
        }
        EXPECT_TRUE(asItOpens(file).whole) << "the file is whole";
      }
}

TEST(AChoosersLookThatMeetsALaterFileAfterItsChecks,
     ReadsAnotherProgramsSaveAtOnceAndRefusesAnotherProjectByName) {
  // The chooser's look into a project: exclusive, read-only, writing nothing. After its checks,
  // another program of the suite saves and closes (the project's first page a later one of its
  // own, its journal gone), or another project is copied over it. The save is read at once: a look
  // that began again would meet that program back at work on the project (here it opens it again
  // as soon as the look's engine opens the file a second time), and be refused as one of a file in
  // use. Another project is refused by name, as ever.
  enum class Lands { SaveAndClose, AnotherProject };
  const Moment moments[] = {kAsTheEngineOpens, kFileFirstRead};
  TempFolder made;
  makeProject(made / "Road.mdb");
  const std::string project = contentOf(made / "Road.mdb"), otherProject = anotherProject(made / "other");
  for (const Lands lands : {Lands::SaveAndClose, Lands::AnotherProject})
    for (const Moment& m : moments) {
      SCOPED_TRACE(std::string(lands == Lands::SaveAndClose ? "another program saves and closes; "
                                                            : "another project copied in place; ") +
                   m.name);
      TempFolder dir;
      const fs::path file = dir / "Road.mdb";
      std::ofstream(file, std::ios::binary) << project;
      OpensWhenTold savesAndCloses(file, true), backAtWork(file, false);
      bool landed = false, openedAgain = false;
      holdAt(m.at, 0, [&] {
        landed = true;
        if (lands == Lands::AnotherProject) {
          rewriteInPlace(file, otherProject);
          return;
        }
        EXPECT_TRUE(savesAndCloses.openAndSave()) << "00-060 at 400";
        holdAt(pausingvfs::At::MainFileOpens, 0, [&] {
          openedAgain = true;
          EXPECT_TRUE(backAtWork.openAndSave());
        });
      });
      int number = 0;
      std::vector<std::string> rows;
      const std::string refusal = refusalOf(
          [&] {
            Database look = Database::open(file, kPw, OpenMode::ExclusiveReadOnly);
            rows = readingsOf(look);
          },
          &number);
      pausingvfs::pause().armed = false;
      EXPECT_TRUE(landed) << "the moment came";
      EXPECT_EQ(savesAndCloses.finish(), 0);
      EXPECT_EQ(backAtWork.finish(), 0);
      if (lands == Lands::AnotherProject) {
        EXPECT_EQ(refusal, kReplacedAsOpened);
        EXPECT_EQ(number, err::kFileReplaced);
        EXPECT_TRUE(contentOf(file) == otherProject) << "the copy is as it was put there";
        continue;
      }
      EXPECT_EQ(refusal, "") << (openedAgain ? "the look began again, and met the program back at work" : "");
      EXPECT_EQ(rows.size(), 30u);
      EXPECT_EQ(rows.size() > 3 ? rows[3] : "", "00-060|400") << "the look reads the save";
    }
}

TEST(TheChoosersLooksIntoAProject, BesideAProgramThatSavesClosesAndOpensAgainAreQuickAndRefusedOnlyAsInUse) {
  // Another program of the suite at work on the project, turn after turn: it opens it, saves, works
  // on a while without saving, closes, and opens it again at once. The chooser looks into the
  // project meanwhile, look after look (each exclusive and read-only: it opens, reads the
  // readings, and closes): a look waits a quarter of a second for a moment when the project is
  // free, and reads it as the other program's last save left it. Most looks' checks read the
  // project before a save and close that their engine reads after: such a look takes the project
  // as it is. One that began again would need another free moment, and the program is back at work
  // by then: it would begin again and again, and be refused after seconds, as one of a file in use
  // or as one replaced. How many looks miss the free moments of their quarter of a second depends
  // on how busy the machine is: each such look is refused at once, as one of a file in use. Without
  // that wait, most looks would be refused (about five in six); with it, far fewer than half, even
  // on a busy machine.
  constexpr int kLooks = 60;
  constexpr int kMostRefused = kLooks / 2;
  constexpr auto kAtWork = std::chrono::milliseconds(75);
  // The quarter of a second's wait, the checks and the reads: a look that takes seconds began again.
  constexpr auto kLongestLook = std::chrono::seconds(2);
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  Signal stop;
  const pid_t other = startProgram([&] {
    for (int turn = 0;; ++turn) {
      Database db = Database::open(file, kPw);
      saveOnce(db, "00-060", 400 + turn);
      std::this_thread::sleep_for(kAtWork);
      db.close();
      pollfd stopped{stop.fds[0], POLLIN, 0};
      if (::poll(&stopped, 1, 0) > 0) return 0;
    }
  });
  using Clock = std::chrono::steady_clock;
  int refused = 0;
  Clock::duration slowest{};
  const auto began = Clock::now();
  for (int k = 0; k < kLooks; ++k) {
    int number = 0;
    std::vector<std::string> rows;
    const auto lookBegan = Clock::now();
    const std::string refusal = refusalOf(
        [&] {
          Database look = Database::open(file, kPw, OpenMode::ExclusiveReadOnly);
          rows = readingsOf(look);
        },
        &number);
    slowest = std::max(slowest, Clock::now() - lookBegan);
    if (refusal.empty()) {
      EXPECT_EQ(rows.size(), 30u) << "look " << k;
      continue;
    }
    ++refused;
    EXPECT_EQ(number, err::kFileInUse) << "look " << k << ": " << refusal;
  }
  const auto ms = [](Clock::duration d) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  };
  const int msPerLook = ms(Clock::now() - began) / kLooks;
  stop.give();
  EXPECT_EQ(waitFor(other), 0) << "every open and save of the other program went through";
  RecordProperty("looks_refused", refused);
  RecordProperty("slowest_look_ms", ms(slowest));
  RecordProperty("ms_per_look", msPerLook);
  EXPECT_LE(slowest, kLongestLook) << "the slowest look took " << ms(slowest) << " ms; " << refused << " of "
                                   << kLooks << " looks refused, " << msPerLook << " ms a look";
  EXPECT_LE(refused, kMostRefused) << "of " << kLooks << " looks; " << msPerLook << " ms a look";
}
