// Every write this program makes by name into the files it shares with other programs is judged at
// that write, stopped at its moment by a file system layer under the database layer's own: a
// write-back that does not write the first page, a commit's frame going into the journal, and a
// close. A copy put in place, or a file moved over the project, gets none of the refused saves,
// loses none of the other programs' saves, and never opens as a mixture; a refusal that names the
// file holds whatever is done to it but a change of its content.
// An open takes the saves waiting in the journal only into the file its checks judged them on: a
// backup copied over the project as it is opened is refused by name, another program's write-back
// or close meanwhile is not.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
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
#include "platform/dao/detail/filecheck.h"
#include "platform/dao/detail/fileguard.h"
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

// Whether the file alone (copied into a folder of its own) passes the engine's check of its pages
// and their links.
bool wholeAlone(const fs::path& file) {
  Database alone = Database::open(copyAlone(file, file.parent_path() / "whole"), kPw);
  return alone.openQuery("PRAGMA integrity_check").get(0).toText() == "ok";
}

// A write-back that does not write the file's first page: a large save waits in the journal
// behind a read of the file alone (a reader begun on an empty journal holds off every write-back
// into the file), a second reader begins after it, the first ends, and a small save follows. The
// write-back after that can write the large save's pages, but not the first page, whose latest
// frame is the small save's, beyond the second reader's snapshot.
struct FirstPageHeldBack {
  HeldRead alone, after;
  bool finished = false;
  explicit FirstPageHeldBack(const fs::path& file) { alone.file = after.file = file; }
  // A test that stopped half-way leaves no reader behind it.
  ~FirstPageHeldBack() {
    if (finished) return;
    for (const HeldRead* r : {&alone, &after})
      if (r->pid > 0 && stillRuns(r->pid)) {
        ::kill(r->pid, SIGKILL);
        waitFor(r->pid);
      }
  }
  FirstPageHeldBack(const FirstPageHeldBack&) = delete;
  FirstPageHeldBack& operator=(const FirstPageHeldBack&) = delete;
  // Up to the small save, which the caller makes; the first reader still reads when
  // `firstStillReads`.
  void largeSaveWaits(Database& db, bool firstStillReads) {
    alone.start();
    addWideRows(db, 0, 3000);
    after.start();
    if (!firstStillReads) alone.endRead();
  }
  void finish() {
    EXPECT_EQ(alone.finish(), 0);
    after.endRead();
    EXPECT_EQ(after.finish(), 0);
    finished = true;
  }
};

// The copy of a project moved over it, as restore tools put a file in place, and the original,
// moved aside, put back.
struct MovedOver {
  fs::path file, incoming, original;
  explicit MovedOver(const ProjectAndCopy& project)
      : file(project.file),
        incoming(project.file.parent_path() / "incoming.mdb"),
        original(project.file.parent_path() / "original.mdb") {
    std::ofstream(incoming, std::ios::binary) << project.copy;
  }
  void moveIn() const {
    fs::rename(file, original);
    fs::rename(incoming, file);
  }
  void putBack() const { fs::rename(original, file); }
};

// A copy of the project with other pages but its mark and count of transactions (compacted by the
// engine alone): a journal of the project's later saves continues it as far as the open's check of
// the journal can tell, and mixed into it would give a damaged file.
std::string sameStateOtherPages(const fs::path& file, const fs::path& folder) {
  const fs::path aside = copyAlone(file, folder);
  sqlite3* raw = openRaw(aside);
  EXPECT_EQ(sqlite3_exec(raw, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close_v2(raw);
  return contentOf(aside);
}

// Whether `file`, copied with the journal beside it as it stands into `folder` without any mark, has
// the journal refused as one that does not continue it: what the open's own checks make of it.
bool journalRefusedWithoutAMark(const fs::path& file, const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy_file(file, folder / file.filename());
  fs::copy_file(file.string() + "-wal", (folder / file.filename()).string() + "-wal");
  return refusesTheJournalOfAnotherCopy(folder / file.filename());
}

// The guard's next `stat` of the project's path fails, with an I/O error as a network mount may
// give; the ones after it answer.
bool statFails = false;
int statFailingOnce(const char* path, struct stat* out) {
  if (statFails) {
    statFails = false;
    errno = EIO;
    return -1;
  }
  return ::stat(path, out);
}
void failAPathStat() {
  statFails = true;
  dao::detail::usePathStat(statFailingOnce);
}
// Makes `save` while another program holds a read of `file` (its write-back cannot run), then lets
// the read end: the save returns and waits in the journal. Its refusal.
std::string savedBehindARead(const fs::path& file, const std::function<void()>& save) {
  HeldRead reader;
  reader.file = file;
  reader.start();
  const std::string refusal = refusalOf(save);
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
  EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the save waits in the journal";
  return refusal;
}

// Puts the system's `stat` back as a case ends.
struct PathStatRestored {
  ~PathStatRestored() {
    statFails = false;
    dao::detail::usePathStat(nullptr);
  }
};
bool pathStatFailed() { return !statFails; }

// A save (00-080 at 180) whose first `stat` of the path from the moment `at` of its commit on
// fails; its refusal.
std::string saveMeetingAFailingStat(Database& db, pausingvfs::At at) {
  holdAt(at, 0, [] { failAPathStat(); });
  const std::string refusal = refusalOf([&] { saveOnce(db, "00-080", 180); });
  EXPECT_TRUE(heldThere());
  return refusal;
}

// A large save whose write-back meets `backup` copied over `file` half-way: refused, the copy holding
// part of it. The connection is closed.
void refusedAsWrittenInto(Database& db, const fs::path& file, const std::string& backup) {
  holdAt(pausingvfs::At::WriteBack, 100, [&] { rewriteInPlace(file, backup); });
  EXPECT_EQ(refusalOf([&] { addWideRows(db, 0, 20000); }), kWrittenInto);
  EXPECT_TRUE(heldThere());
  db.close();
}

// Runs `then` on a thread of its own at a moment of the next open of `file`: its checks have read
// the file's first page (the open's second read of the file, after one of the file's kind), and
// derive the key before they read the journal beside it. No moment of the engine's: the checks read
// the files themselves, and are seen through the system's notices of the file opened and closed.
// Whether `then` had ended before the checks opened the journal.
class AsTheChecksDeriveTheKey {
 public:
  AsTheChecksDeriveTheKey(const fs::path& file, std::function<void()> then)
      : notices_(inotify_init1(IN_CLOEXEC)) {
    // Opened and closed in turn, so that no two notices alike follow one another (they would be
    // given as one).
    const int fileWatch = inotify_add_watch(notices_, file.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
    inotify_add_watch(notices_, (file.string() + "-wal").c_str(), IN_OPEN);
    thread_ = std::thread([this, fileWatch, then = std::move(then)] {
      for (int closes = 0; closes < 2;) {
        pollfd notice{notices_, POLLIN, 0};
        if (::poll(&notice, 1, 10000) <= 0) return;
        alignas(inotify_event) char buf[4096];
        const ssize_t n = read(notices_, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
          if (e->wd == fileWatch && (e->mask & IN_CLOSE_NOWRITE)) ++closes;
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
      }
      then();
      ran_ = true;
      pollfd notice{notices_, POLLIN, 0};
      beforeTheJournal_ = ::poll(&notice, 1, 0) == 0;
    });
  }
  ~AsTheChecksDeriveTheKey() {
    if (thread_.joinable()) thread_.join();
    close(notices_);
  }
  AsTheChecksDeriveTheKey(const AsTheChecksDeriveTheKey&) = delete;
  AsTheChecksDeriveTheKey& operator=(const AsTheChecksDeriveTheKey&) = delete;
  // Once the open has ended: whether `then` ran, and ended before the checks read the journal.
  bool ran() {
    if (thread_.joinable()) thread_.join();
    return ran_;
  }
  bool beforeTheJournal() const { return beforeTheJournal_; }

 private:
  int notices_;
  std::thread thread_;
  bool ran_ = false, beforeTheJournal_ = false;
};

}  // namespace

TEST(ACopyPutInPlaceAsAWriteBackSkipsTheFirstPage, GetsNothingOrIsRefusedByNameAndNeverOpensAsAMixture) {
  struct Case {
    const char* name;
    pausingvfs::At at;  // where the copy is put in place
    int pagesBefore;
    bool closeWrites;  // the close's write-back, waiting for the first reader, meets the copy
    bool copied;
    bool writtenInto;  // the copy landed after the write-back began writing
  };
  const Case cases[] = {
      {"the commit's write-back, at its journal's sync before its first write",
       pausingvfs::At::WriteBackSyncsTheJournal, 0, false, true, false},
      {"the commit's write-back, half-way through its writes", pausingvfs::At::WriteBack, 20, false, true,
       true},
      {"the close's write-back, as it waits for a reader", pausingvfs::At::WriteBackWaitsForReader, 0, true,
       true, false},
      {"the commit's write-back, with no copy", pausingvfs::At::WriteBack, 20, false, false, false},
      {"the close's write-back, with no copy", pausingvfs::At::WriteBackWaitsForReader, 0, true, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    FirstPageHeldBack held(file);
    Database db = Database::open(file, kPw);
    held.largeSaveWaits(db, c.closeWrites);
    const std::string refusal = !c.copied ? "" : c.writtenInto ? kWrittenInto : kReplaced;
    const auto arm = [&] {
      holdAt(c.at, c.pagesBefore, [&] {
        if (c.copied) rewriteInPlace(file, project.copy);
        if (c.closeWrites) held.alone.endRead();
      });
    };
    if (c.closeWrites) {
      // The small save's own write-back cannot write for the first reader.
      EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), "");
      arm();
      db.close();
    } else {
      arm();
      EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), refusal) << "the small save";
      EXPECT_EQ(refusalOf([&] { readingsOf(db); }), refusal) << "the next read";
      db.close();
    }
    EXPECT_TRUE(heldThere());
    held.finish();

    if (!c.copied) {
      EXPECT_FALSE(fs::exists(file.string() + "-refused"));
      Database::open(file, kPw).close();  // takes in what the second reader held back
      const auto [wide, rows] = storedAlone(file);
      EXPECT_EQ(wide, 3000) << "every save is in the project";
      EXPECT_EQ(rows[1], "00-020|150");
      continue;
    }
    if (!c.writtenInto) {
      EXPECT_TRUE(contentOf(file) == project.copy) << "nothing went into the copy";
      EXPECT_TRUE(refusesTheJournalOfAnotherCopy(file));
      EXPECT_EQ(readingsWithoutItsJournal(file), project.copyRows) << "the copy opens whole without it";
      continue;
    }
    // The copy holds some of the large save's pages: it is refused by name, with its journal beside
    // it or without, until the copy is put in place again.
    EXPECT_TRUE(refusesTheFileWrittenInto(file));
    const std::string mixture = contentOf(file);
    for (const char* beside : {"-wal", "-shm"}) fs::remove(file.string() + beside);
    EXPECT_TRUE(refusesTheFileWrittenInto(file)) << "without its journal";
    EXPECT_TRUE(contentOf(file) == mixture) << "the refused opens changed nothing";
    rewriteInPlace(file, project.copy);
    EXPECT_EQ(readingsOf(file), project.copyRows) << "the copy in place again opens whole";
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "the mark goes once nothing it names is there";
  }
}

TEST(AFileMovedOverTheProjectAsALargeSaveWritesItsJournal, GetsNoneOfItNowOrOnceTheOriginalIsBack) {
  struct Case {
    const char* name;
    pausingvfs::At at;  // where the file is moved over the project
    int pagesBefore;
    bool anotherProgramSaves;  // on the file moved in, opened at that moment
  };
  const Case cases[] = {
      {"moved in as the save writes its frames", pausingvfs::At::JournalWrite, 200, false},
      {"moved in once the frame that commits it is written, before the journal is synced",
       pausingvfs::At::CommitFrameSynced, 0, false},
      {"moved in as the save writes its frames, another program opening it and saving",
       pausingvfs::At::JournalWrite, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const MovedOver moved(project);
    const std::vector<std::string> originalRows = readingsOf(file);
    Database db = Database::open(file, kPw);
    std::unique_ptr<AnotherProgram> other;
    holdAt(c.at, c.pagesBefore, [&] {
      moved.moveIn();
      if (!c.anotherProgramSaves) return;
      other = std::make_unique<AnotherProgram>(file);
      other->beginSave();  // it waits for this program's commit to let the journal go
    });
    EXPECT_EQ(refusalOf([&] { addWideRows(db, 0, 8000); }), kReplaced);
    ASSERT_TRUE(heldThere());
    EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced);
    if (other) {
      EXPECT_EQ(other->answer(), "") << "its save, once the refused commit let the journal go";
      EXPECT_EQ(other->save(), "");
      EXPECT_EQ(other->finish(), 0);
    }
    db.close();

    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "a move leaves no mark";
    EXPECT_TRUE(wholeAlone(file)) << "the file moved in is whole";
    const auto [wide, rows] = storedAlone(file);
    EXPECT_EQ(wide, 0) << "none of the refused save is in the file moved in";
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[5], "00-100|777") << "the file moved in";
    if (c.anotherProgramSaves) {
      EXPECT_EQ(rows[3], "00-060|401") << "with the other program's saves";
    }
    // The original moved back: the journal beside the path holds nothing of the refused save that
    // any open takes.
    moved.putBack();
    EXPECT_EQ(readingsOf(file), originalRows);
    EXPECT_EQ(storedAlone(file).first, 0);
  }
}

TEST(AFileMovedOverTheProjectAsASaveIsWrittenBack,
     BringsTheRefusedSaveBackWithTheOriginalOnlyWhereItsRefusalSaidSo) {
  // The save's commit is in the journal; its write-back finds another file at the path before its
  // first write, or half-way through writing into the original, which then holds part of it. The
  // save is refused. Before the first write, its refusal says nothing was saved, and the original
  // put back at the path never brings it back: refused by name with the journal beside it, whole
  // without it; or, where an earlier save that returned waits in the journal, opened with that save
  // alone. Half-way, its refusal says the file moved away may hold it, and the original put back
  // opens with it whole (refused, or opened without its journal, it would lose every save that
  // returned before it, or be a mixture). The file moved in never takes the journal.
  struct Case {
    const char* name;
    pausingvfs::At at;
    int pagesBefore;
    bool writtenInto;       // the original holds some of the refused save
    bool earlierSaveWaits;  // a save that returned waits in the journal before it
  };
  const Case cases[] = {
      {"moved in before the write-back's first write", pausingvfs::At::WriteBackSyncsTheJournal, 0, false,
       false},
      {"moved in half-way through the write-back", pausingvfs::At::WriteBack, 100, true, false},
      {"an earlier save waiting, moved in before the write-back's first write",
       pausingvfs::At::WriteBackSyncsTheJournal, 0, false, true},
      {"an earlier save waiting, moved in half-way through the write-back", pausingvfs::At::WriteBack, 100,
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const MovedOver moved(project);
    const std::vector<std::string> originalRows = readingsOf(file);
    Database db = Database::open(file, kPw);
    if (c.earlierSaveWaits) {
      EXPECT_EQ(savedBehindARead(file, [&] { saveOnce(db, "00-020", 150); }), "")
          << "the earlier save returns";
    }
    holdAt(c.at, c.pagesBefore, [&] { moved.moveIn(); });
    EXPECT_EQ(refusalOf([&] { addWideRows(db, 0, 8000); }), c.writtenInto ? kMovedAwayMayHold : kReplaced);
    ASSERT_TRUE(heldThere());
    db.close();
    EXPECT_TRUE(contentOf(file) == project.copy) << "nothing went into the file moved in";
    int number = 0;
    const std::string inRefusal = refusalOf([&] { Database::open(file, kPw); }, &number);
    EXPECT_EQ(number, err::kDamaged) << "the file moved in never takes the journal: " << inRefusal;
    EXPECT_TRUE(contentOf(file) == project.copy);

    moved.putBack();
    if (c.earlierSaveWaits || c.writtenInto) {
      const std::vector<std::string> rows = readingsOf(file);
      ASSERT_EQ(rows.size(), 30u);
      EXPECT_EQ(rows[1], c.earlierSaveWaits ? "00-020|150" : originalRows[1]) << "the save that returned";
      EXPECT_EQ(storedAlone(file).first, c.writtenInto ? 8000 : 0)
          << "the refused save, where its refusal said";
      EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "the mark goes with the journal";
      continue;
    }
    const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
    EXPECT_EQ(number, err::kDamaged);
    EXPECT_NE(refusal.find("The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves that were refused"),
              std::string::npos)
        << refusal;
    for (const char* beside : {"-wal", "-shm"}) fs::remove(file.string() + beside);
    EXPECT_EQ(readingsOf(file), originalRows) << "without the journal, the original opens without the save";
    EXPECT_EQ(storedAlone(file).first, 0);
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "the mark goes once nothing it names is there";
  }
}

TEST(ASaveThatReturnedBeforeAFileWasMovedOverTheProject,
     OpensWithTheOriginalMovedBackNeverWithTheFileMovedIn) {
  // The save returns while another program reads, and waits in the journal. A file is moved over
  // the project (one of the journal's count, with other pages); the program finds
  // the move at its next step or as it quits, or its idle write-back of the save meets it half-way.
  // The file moved in never takes the journal; the original moved back opens with the save.
  struct Case {
    const char* name;
    bool writtenBackAsMoved;  // the idle write-back of the save meets the move half-way
    bool quits;               // the program quits instead of taking a step
  };
  const Case cases[] = {
      {"the next step finds the move", false, false},
      {"the quit finds the move", false, true},
      {"the idle write-back of the save meets the move half-way", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path file = dir / "Road.mdb", original = dir / "original.mdb";
    makeProject(file);
    const std::string fork = sameStateOtherPages(file, dir / "fork");
    Database db = Database::open(file, kPw);
    EXPECT_EQ(savedBehindARead(file, [&] { addWideRows(db, 0, 3000); }), "") << "the save returns";
    const auto moveIn = [&] {
      fs::rename(file, original);
      std::ofstream(dir / "incoming.mdb", std::ios::binary) << fork;
      fs::rename(dir / "incoming.mdb", file);
    };
    if (c.writtenBackAsMoved) {
      holdAt(pausingvfs::At::WriteBack, 100, moveIn);
      writeBackPending();  // the program's idle retry
      ASSERT_TRUE(heldThere());
    } else {
      moveIn();
    }
    if (!c.quits) {
      EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced);
    }
    db.close();

    // Of the journal's count, the file moved in passes the open's check of the count; with the
    // journal's pages over its own it does not read whole, and the open's full check refuses it too.
    EXPECT_TRUE(journalRefusedWithoutAMark(file, dir / "check"))
        << "the open's full check refuses the journal beside the file moved in";
    int number = 0;
    const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
    EXPECT_EQ(number, err::kDamaged);
    EXPECT_EQ(refusal, kJournalOfAFileMovedAway);
    EXPECT_TRUE(contentOf(file) == fork) << "the refused open changed nothing";

    fs::rename(original, file);
    {
      Database back = Database::open(file, kPw);
      EXPECT_EQ(countOf(back, "Wide"), 3000) << "the original moved back opens with the save";
      EXPECT_EQ(refusalOf([&] { saveOnce(back, "00-020", 150); }), "");
    }
    EXPECT_FALSE(fs::exists(file.string() + "-refused"));
    const auto [wide, rows] = storedAlone(file);
    EXPECT_EQ(wide, 3000);
    EXPECT_EQ(rows[1], "00-020|150") << "nothing refuses it after";
  }
}

TEST(TheOriginalMovedBackWithItsJournal, OpensAndSavesInEveryProgramWhileAReadKeepsTheJournalsRun) {
  // A save returned and waits; a file is moved over the project and the program finds the move;
  // the original is moved back. Another program's read of it keeps the journal's run from starting
  // again, so the first open's write-back changes the original while the run stays: the program
  // saves on, and a second program opens it and saves too.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb", original = dir / "original.mdb";
  makeProject(file);
  const std::string fork = sameStateOtherPages(file, dir / "fork");
  {
    Database db = Database::open(file, kPw);
    EXPECT_EQ(savedBehindARead(file, [&] { addWideRows(db, 0, 3000); }), "");
    fs::rename(file, original);
    std::ofstream(file, std::ios::binary) << fork;
    EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced);
  }
  EXPECT_TRUE(fs::exists(file.string() + "-refused"));
  fs::rename(original, file);

  HeldRead reader;
  reader.file = file;
  reader.start();
  // A program that opens the original as the first one's open writes the journal into it (started
  // before, so that it shares none of this program's state of the file).
  Signal openNow, opened;
  const pid_t meanwhile = startProgram([&] {
    openNow.wait();
    const int rc = errorNumber([&] {
      Database other = Database::open(file, kPw);
      if (countOf(other, "Wide") != 3000) throw Error(1, "not the original's rows");
    });
    opened.give();
    return rc == 0 ? 0 : 2;
  });
  holdAt(pausingvfs::At::WriteBack, 100, [&] {
    openNow.give();
    opened.wait();
  });
  Database first = Database::open(file, kPw);
  EXPECT_TRUE(heldThere()) << "the open's write-back ran";
  EXPECT_EQ(waitFor(meanwhile), 0) << "the program opening meanwhile opened it";
  EXPECT_EQ(countOf(first, "Wide"), 3000);
  EXPECT_EQ(refusalOf([&] { saveOnce(first, "00-020", 150); }), "") << "the first program saves on";
  EXPECT_EQ(inProgram([&] {
              Database second = Database::open(file, kPw);
              saveOnce(second, "00-040", 160);
              return 0;
            }),
            0)
      << "a second program opens it and saves";
  EXPECT_EQ(refusalOf([&] { saveOnce(first, "00-060", 170); }), "");
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
  first.close();
  const auto [wide, rows] = storedAlone(file);
  EXPECT_EQ(wide, 3000);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[1], "00-020|150");
  EXPECT_EQ(rows[2], "00-040|160");
  EXPECT_EQ(rows[3], "00-060|170");
}

TEST(TheJournalOfAFileMovedAway, ShowsAWayInThatOpensTheProjectWhateverBecameOfThatFile) {
  // A save returns while another program reads, and waits in the journal; a backup is moved over the
  // project, and the program finds the move at its next step and closes. The backup's open is
  // refused, and its words are followed as a user would: the file moved away put back where there
  // is one, and the journal and its index moved out of the folder where there is none, or that file
  // is refused in turn. Each way opens the project: the original with its save, the backup whole, or
  // the file moved away as it was changed since; never a mixture.
  enum class Opens { WithTheSave, TheBackup, AsChangedElsewhere };
  struct Case {
    const char* name;
    // Moves the backup `incoming` over the project `file`, keeping the file moved away at `kept` or
    // not.
    std::function<void(const fs::path& file, const fs::path& incoming, const fs::path& kept)> move;
    // What becomes of the file moved away once the program closed: whether it is there to put back.
    std::function<bool(const fs::path& kept)> after;
    bool noNameLeft;  // the file moved away had none as the move was found
    Opens opens;
  };
  const auto keepAside = [](const fs::path& file, const fs::path& incoming, const fs::path& kept) {
    fs::rename(file, kept);
    fs::rename(incoming, file);
  };
  const Case cases[] = {
      {"overwritten by the move",
       [](const fs::path& file, const fs::path& incoming, const fs::path&) { fs::rename(incoming, file); },
       [](const fs::path&) { return false; }, true, Opens::TheBackup},
      {"kept aside, then deleted", keepAside,
       [](const fs::path& kept) {
         fs::remove(kept);
         return false;
       },
       false, Opens::TheBackup},
      {"kept aside, opened and saved elsewhere", keepAside,
       [](const fs::path& kept) {
         Database elsewhere = Database::open(kept, kPw);
         saveOnce(elsewhere, "00-040", 160);
         return true;
       },
       false, Opens::AsChangedElsewhere},
      {"kept aside and put back unchanged", keepAside, [](const fs::path&) { return true; }, false,
       Opens::WithTheSave},
      {"its bytes copied to another disk and the file deleted, as a move there does, the copy put back",
       [](const fs::path& file, const fs::path& incoming, const fs::path& kept) {
         // In another process: a handle of the file closed here would drop this program's locks.
         EXPECT_EQ(inProgram([&] {
                     fs::copy_file(file, kept);
                     return 0;
                   }),
                   0);
         fs::remove(file);
         fs::rename(incoming, file);
       },
       [](const fs::path&) { return true; }, true, Opens::WithTheSave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const fs::path dir = file.parent_path(), incoming = dir / "incoming.mdb",
                   kept = dir / "kept" / "Road.mdb";
    fs::create_directories(kept.parent_path());
    std::ofstream(incoming, std::ios::binary) << project.copy;
    std::vector<std::string> expected = readingsOf(file);
    {
      Database db = Database::open(file, kPw);
      EXPECT_EQ(savedBehindARead(file, [&] { saveOnce(db, "00-020", 150); }), "") << "the save returns";
      c.move(file, incoming, kept);
      EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced);
    }
    const bool putBack = c.after(kept);
    int number = 0;
    EXPECT_EQ(refusalOf([&] { Database::open(file, kPw); }, &number),
              c.noNameLeft ? kJournalOfAFileWithNoNameLeft : kJournalOfAFileMovedAway);
    EXPECT_EQ(number, err::kDamaged);
    EXPECT_TRUE(contentOf(file) == project.copy) << "the refused open changed nothing";

    std::string refusal = "(nothing to put back)";
    if (putBack) {
      fs::rename(kept, file);
      refusal = refusalOf([&] { Database::open(file, kPw).close(); });
      EXPECT_EQ(refusal, c.opens == Opens::AsChangedElsewhere ? kJournalOfAFileMovedAway : "")
          << "the file moved away put back";
    }
    if (!refusal.empty()) moveItsJournalOutOfTheFolder(file, dir / "aside");
    if (c.opens == Opens::WithTheSave) expected[1] = "00-020|150";
    if (c.opens == Opens::TheBackup) expected = project.copyRows;
    if (c.opens == Opens::AsChangedElsewhere) expected[2] = "00-040|160";
    EXPECT_EQ(readingsOf(file), expected);
    EXPECT_TRUE(wholeAlone(file)) << "no mixture";
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "the mark goes once the project opened";
  }
}

TEST(TheOriginalPutBackAndWrittenBackInPartByAProgramThatNeverSawTheMove,
     OpensWithEverySaveThatReturnedWhileTheFileMovedInIsStillRefused) {
  // Another program has the project open and takes no step while the file is away. This program
  // saves many rows behind a read of the file alone; a second read begins, and a small save follows:
  // both return and wait. A file the journal continues, as far as the open's check can tell, is
  // moved over the project, and this program finds the move. The original is put back and the first
  // read ends: the other program's idle write-back writes the large save into the original, but not
  // its first page, whose latest frame lies beyond the second read's snapshot. The original opens at
  // its own path with both saves while the second read lasts, or once it has ended (the other
  // program, idle, writes nothing more); the file moved in is still refused.
  for (const bool readEnded : {false, true}) {
    SCOPED_TRACE(readEnded ? "once the second read ended" : "while the second read lasts");
    TempFolder dir;
    const fs::path file = dir / "Road.mdb", original = dir / "original.mdb", movedIn = dir / "moved-in.mdb";
    makeProject(file);
    const std::string fork = sameStateOtherPages(file, dir / "fork");
    AnotherProgram other(file);
    FirstPageHeldBack held(file);
    {
      Database db = Database::open(file, kPw);
      held.largeSaveWaits(db, true);
      EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), "");
      fs::rename(file, original);
      std::ofstream(file, std::ios::binary) << fork;
      EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced);
    }
    fs::rename(file, movedIn);
    fs::rename(original, file);
    held.alone.endRead();
    const std::string before = contentOf(file);
    EXPECT_EQ(other.look(), "") << "its idle write-back";
    const std::string after = contentOf(file);
    EXPECT_FALSE(after == before) << "wrote into the original";
    EXPECT_TRUE(after.substr(0, 1024) == before.substr(0, 1024)) << "all but its first page";

    fs::rename(file, original);
    fs::rename(movedIn, file);
    EXPECT_EQ(refusalOf([&] { Database::open(file, kPw); }), kJournalOfAFileMovedAway) << "the file moved in";
    EXPECT_TRUE(contentOf(file) == fork);
    fs::rename(file, movedIn);
    fs::rename(original, file);

    if (readEnded) held.after.endRead();
    EXPECT_EQ(refusalOf([&] {
                Database back = Database::open(file, kPw);
                EXPECT_EQ(countOf(back, "Wide"), 3000);
                EXPECT_EQ(readingsOf(back)[1], "00-020|150");
              }),
              "")
        << "the original opens at its own path";
    EXPECT_EQ(held.alone.finish(), 0);
    if (!readEnded) held.after.endRead();
    EXPECT_EQ(held.after.finish(), 0);
    held.finished = true;
    EXPECT_EQ(other.finish(), 0);
    const auto [wide, rows] = storedAlone(file);
    EXPECT_EQ(wide, 3000);
    EXPECT_EQ(rows[1], "00-020|150");
    EXPECT_FALSE(fs::exists(file.string() + "-refused"));
  }
}

TEST(ARunOfSavesRefusedForAFileMovedOverTheProject, NeverComesBackWithTheOriginalUnlessItsRefusalSaidSo) {
  // Another program saves while a reader holds a read; a second read begins before the first ends,
  // so that the journal cannot start again once the other program's idle write-back has written its
  // save into the file. This program then saves twice in a run of saves, and a backup is moved over
  // the project. Either program meets the move first; this one at its run's end, or at its next
  // save. The original put back, opened as the refusals say, holds none of the run unless the run's
  // refusal said the file moved away may hold it, and holds the other program's save.
  struct Case {
    const char* name;
    bool runFindsFirst;
    bool atItsEnd;  // the run finds the move at its end, not at its next save
    const std::string& refusal;
  };
  const Case cases[] = {
      {"the other program finds the move first, the run at its end", false, true, kReplaced},
      {"the other program finds the move first, the run at its next save", false, false, kReplaced},
      {"the run finds the move first, at its end", true, true, kReplaced},
      {"the run finds the move first, at its next save", true, false, kReplaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const MovedOver moved(project);
    AnotherProgram other(file);
    Database db = Database::open(file, kPw);
    HeldRead first, second;
    first.file = second.file = file;
    first.start();
    EXPECT_EQ(other.save(), "") << "its save returns and waits";
    second.start();
    first.endRead();
    EXPECT_EQ(other.look(), "") << "its idle write-back";
    EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the journal did not start again";
    std::optional<SaveRun> run(std::in_place, db);
    saveOnce(db, "00-020", 150);
    saveOnce(db, "00-040", 160);
    moved.moveIn();
    std::string refusal;
    const auto runMeetsTheMove = [&] {
      refusal = refusalOf([&] {
        if (c.atItsEnd)
          run->end();
        else
          saveOnce(db, "00-080", 180);
      });
    };
    if (c.runFindsFirst) runMeetsTheMove();
    EXPECT_EQ(other.look(), kReplaced) << "the other program meets the move";
    if (!c.runFindsFirst) runMeetsTheMove();
    EXPECT_EQ(refusal, c.refusal);
    run.reset();
    // The readers first: the last connection to the file moved away, an engine's own outside the
    // suite, would write the journal into it as it closes.
    second.endRead();
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(first.finish(), 0);
    db.close();
    EXPECT_EQ(other.finish(), 0);

    moved.putBack();
    if (!refusalOf([&] { Database::open(file, kPw).close(); }).empty())
      moveItsJournalOutOfTheFolder(file, file.parent_path() / "aside");
    const std::vector<std::string> rows = readingsOf(file);
    ASSERT_EQ(rows.size(), 30u);
    if (refusal != kMovedAwayMayHold) {
      EXPECT_EQ(rows[1], "00-020|100") << "none of the run";
      EXPECT_EQ(rows[2], "00-040|100");
    }
    EXPECT_EQ(rows[3], "00-060|400") << "the other program's save";
    EXPECT_EQ(rows[4], "00-080|100") << "nor the save refused at the commit";
    EXPECT_TRUE(wholeAlone(file));
  }
}

TEST(AProgramOnTheFileMovedIn, SavesOnWhenAProgramOfTheFileMovedAwayFindsTheMove) {
  // This program's saves wait in a run of saves; another program's idle write-back writes them into
  // the file and starts the journal again. A backup is moved over the project; a program opens it
  // and saves behind a read, in the journal whose name the two files share. This program's run then
  // ends, finding the move: its refusal says the file moved away may hold its saves (it does), and
  // nothing of the program on the file moved in is refused or lost.
  const ProjectAndCopy project;
  const fs::path& file = project.file;
  const MovedOver moved(project);
  AnotherProgram writingBack(file);
  Database db = Database::open(file, kPw);
  std::optional<SaveRun> run(std::in_place, db);
  saveOnce(db, "00-020", 150);
  saveOnce(db, "00-040", 160);
  EXPECT_EQ(writingBack.look(), "") << "its idle write-back of this program's saves";
  EXPECT_EQ(sizeOrNone(file.string() + "-wal"), 0u) << "the journal started again";

  moved.moveIn();
  AnotherProgram onTheBackup(file);
  HeldRead reader;
  reader.file = file;
  reader.start();
  EXPECT_EQ(onTheBackup.save(), "") << "its save waits in the journal behind the read";
  EXPECT_EQ(refusalOf([&] { run->end(); }), kMovedAwayMayHold);
  run.reset();
  EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "nothing of the program on the backup is named";
  EXPECT_EQ(onTheBackup.save(), "") << "its next save";
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
  EXPECT_EQ(onTheBackup.finish(), 0);
  EXPECT_EQ(writingBack.finish(), 0);
  db.close();

  const std::vector<std::string> rows = readingsOf(file);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[3], "00-060|401") << "every save of the program on the backup";
  EXPECT_EQ(rows[5], "00-100|777") << "in the backup";
  moved.putBack();
  const std::vector<std::string> original = readingsOf(file);
  EXPECT_EQ(original[1], "00-020|150") << "the file moved away holds the run's saves, as the refusal said";
  EXPECT_EQ(original[2], "00-040|160");
}

TEST(AStatOfThePathThatFails, IsNoMoveAndLosesNoSave) {
  // This program's save and another program's wait behind a read; one `stat` of the project's path
  // fails (as a network mount may answer). No mark is left, the other program saves on, every save
  // that returned reaches the file, and nothing of a refused step does.
  struct Case {
    const char* name;
    std::function<std::string(Database&)> step;  // the step that meets the failing `stat`
    bool refused;                                // it is refused (nothing of it stays)
  };
  const Case cases[] = {
      {"a read",
       [](Database& db) {
         failAPathStat();
         return refusalOf([&] { readingsOf(db); });
       },
       true},
      {"a save's write-back",
       [](Database& db) { return saveMeetingAFailingStat(db, pausingvfs::At::CommitDone); }, false},
      {"a run's end",
       [](Database& db) {
         SaveRun run(db);
         saveOnce(db, "00-080", 180);
         failAPathStat();
         return refusalOf([&] { run.end(); });
       },
       false},
      {"a commit's frame going into the journal",
       [](Database& db) { return saveMeetingAFailingStat(db, pausingvfs::At::CommitFrameSynced); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathStatRestored restored;
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    AnotherProgram other(file);
    Database db = Database::open(file, kPw);
    HeldRead reader;
    reader.file = file;
    reader.start();
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), "");
    EXPECT_EQ(other.save(), "");
    EXPECT_EQ(c.step(db), c.refused ? kReplaced : "");
    EXPECT_TRUE(pathStatFailed());
    EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
    EXPECT_EQ(other.save(), "") << "the other program saves on";
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-040", 170); }), "") << "and so does this one";
    reader.endRead();
    EXPECT_EQ(reader.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
    db.close();
    const std::vector<std::string> rows = storedAlone(file).second;
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[1], "00-020|150");
    EXPECT_EQ(rows[2], "00-040|170");
    EXPECT_EQ(rows[3], "00-060|401") << "every save of the other program";
    EXPECT_EQ(rows[4], c.refused ? "00-080|100" : "00-080|180") << "the step's own save, where it returned";
  }
}

TEST(AFileMovedOverTheProjectAsItIsOpened, IsRefusedByNameAndNothingIsWrittenIntoEitherFile) {
  struct Case {
    const char* name;
    std::optional<pausingvfs::At> at;  // where the file is moved over the project
  };
  const Case cases[] = {
      {"after the open's checks, as the engine opens the file", pausingvfs::At::MainFileOpens},
      {"once the engine opened the file, as it first reads it", pausingvfs::At::FirstPageRead},
      {"as the open ends", pausingvfs::At::WriteBackTakesItsLock},
      {"none, but the path's stat fails as the open ends", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathStatRestored restored;
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const MovedOver moved(project);
    const std::string originalBytes = contentOf(file);
    if (c.at)
      holdAt(*c.at, 0, [&] { moved.moveIn(); });
    else
      failAPathStat();
    int number = 0;
    EXPECT_EQ(refusalOf([&] { Database::open(file, kPw); }, &number), kReplacedAsOpened);
    EXPECT_EQ(number, err::kFileReplaced);
    EXPECT_TRUE(heldThere());
    for (const char* beside : {"-wal", "-shm", "-refused"})
      EXPECT_FALSE(fs::exists(file.string() + beside)) << beside << ": nothing is left beside the path";
    if (c.at) {
      EXPECT_TRUE(contentOf(file) == project.copy) << "the file moved in is as it was";
      EXPECT_TRUE(contentOf(moved.original) == originalBytes) << "and so is the file moved away";
      EXPECT_EQ(readingsOf(file), project.copyRows) << "opened again, the file now in place opens";
    } else {
      EXPECT_TRUE(contentOf(file) == originalBytes);
      EXPECT_EQ(readingsOf(file).size(), 30u) << "opened again, the project opens";
    }
  }
}

TEST(AnOpenWhileASaveThatReturnedWaitsInTheJournal, TakesItOnlyIntoTheFileItsChecksJudgedItOn) {
  // Another program's save returned while a third program read the project, and waits in the
  // journal; that program ended (killed), or is still open. This program opens the project, to work
  // or for a look that has it to itself, and at a moment of the open, once its checks have read the
  // file and the journal, something lands: a backup written over the project in place, as `cp`
  // writes it; the other program's write-back, held half-way past the wait of a look; or a save of
  // it and its close. A backup is refused by name: the file is left as the copy, nothing of the
  // journal in it, the journal with the save beside it; the other program is refused at its next
  // step, never saving into the copy. A write-back or a close is no replacement: the open goes on,
  // and every save is in the file.
  enum class Lands { Backup, HeldWriteBack, CloseAfterASave };
  enum class Program { Ended, StillOpen, EndedAndALookOpens };
  struct Case {
    const char* name;
    Lands lands;
    Program program;
  };
  const Case cases[] = {
      {"a backup, the program that saved ended", Lands::Backup, Program::Ended},
      {"a backup, the program that saved still open", Lands::Backup, Program::StillOpen},
      {"a backup, the program that saved ended, a look opening", Lands::Backup, Program::EndedAndALookOpens},
      {"the other program's write-back, held", Lands::HeldWriteBack, Program::StillOpen},
      {"the other program's save and close", Lands::CloseAfterASave, Program::StillOpen},
  };
  struct Moment {
    const char* name;
    pausingvfs::At at;
  };
  // As the open ends, it takes the lock that holds off write-backs before it reads the first page;
  // a look, which shares no index with other programs, only reads it.
  const auto moments = [](Program p) {
    return std::vector<Moment>{
        {"after the checks, as the engine opens the file", pausingvfs::At::MainFileOpens},
        {"at the engine's first read, of the journal over the file", pausingvfs::At::JournalRead},
        {"as the open ends", p == Program::EndedAndALookOpens ? pausingvfs::At::FirstPageRead
                                                              : pausingvfs::At::WriteBackTakesItsLock},
    };
  };
  for (const Case& c : cases)
    for (const Moment& m : moments(c.program)) {
      SCOPED_TRACE(std::string(c.name) + "; " + m.name);
      const ProjectAndCopy project;
      const fs::path& file = project.file;
      AnotherProgram other(file);
      saveWaitsBehindARead(other, file);
      if (c.program != Program::StillOpen) other.kill();
      const std::string original = contentOf(file), journal = contentOf(file.string() + "-wal");
      ASSERT_FALSE(journal.empty()) << "the save waits in the journal";

      bool held = false;
      holdAt(m.at, 0, [&] {
        if (c.lands == Lands::Backup) {
          rewriteInPlace(file, project.copy);
        } else if (c.lands == Lands::HeldWriteBack) {
          held = other.beginHeldWriteBack();
          EXPECT_TRUE(held) << "its write-back is held";
        } else {
          EXPECT_EQ(other.save(), "") << "00-060 at 401";
          EXPECT_EQ(other.finish(), 0);
        }
      });
      const OpenMode mode =
          c.program == Program::EndedAndALookOpens ? OpenMode::ExclusiveReadOnly : OpenMode::Shared;
      int number = 0;
      const std::string refusal = refusalOf(
          [&] {
            Database db = Database::open(file, kPw, mode);
            if (mode == OpenMode::Shared) saveOnce(db, "00-020", 150);
          },
          &number);
      EXPECT_TRUE(heldThere()) << "the moment came";
      pausingvfs::pause().armed = false;
      if (held) {
        EXPECT_EQ(other.answer(), "") << "its write-back ended";
      }

      if (c.lands != Lands::Backup) {
        EXPECT_EQ(refusal, "") << "no replacement";
        if (c.lands == Lands::HeldWriteBack) {
          EXPECT_EQ(other.finish(), 0);
        }
        const std::vector<std::string> rows = storedAlone(file).second;
        ASSERT_EQ(rows.size(), 30u);
        EXPECT_EQ(rows[1], "00-020|150") << "this program's save after the open";
        EXPECT_EQ(rows[3], c.lands == Lands::CloseAfterASave ? "00-060|401" : "00-060|400")
            << "every save of the other program";
        continue;
      }
      EXPECT_EQ(refusal, kReplacedAsOpened);
      EXPECT_EQ(number, err::kFileReplaced);
      EXPECT_TRUE(contentOf(file) == project.copy) << "the file is left as the copy";
      if (c.program == Program::StillOpen) {
        EXPECT_EQ(other.save(), kReplaced) << "the other program's next step";
        EXPECT_EQ(other.finish(), 0);
        EXPECT_TRUE(contentOf(file) == project.copy) << "nothing of its saves went into the copy";
        EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "they stay in the journal";
        continue;
      }
      EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal is as it was";
      EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "nothing is written beside the path";
      rewriteInPlace(file, original);
      const std::vector<std::string> rows = readingsOf(file);
      ASSERT_EQ(rows.size(), 30u);
      EXPECT_EQ(rows[3], "00-060|400") << "the original put back opens with the save";
    }
}

TEST(AnOpenWhoseChecksReadTheFileBeforeAnotherProgramsWriteBack, OpensWhenThatProgramStartsTheJournalAgain) {
  // Another program's save waits in the journal behind a read. This program opens the project; its
  // checks read the file's first page, and as they derive the key, the read ends, the other
  // program's idle write-back writes the save into the file and empties the journal, and its next
  // save starts the journal again, held after its first write (the journal's header, nothing
  // committed). The checks then read that journal. Nothing but the programs wrote the file: the
  // open goes on, and every save is in the file. (Its checks' page came before the write-back; the
  // run they read holds nothing that says which page it continues.)
  bool reached = false;
  for (int attempt = 0; attempt < 5 && !reached; ++attempt) {
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    AnotherProgram other(file);
    HeldRead reader;
    reader.file = file;
    reader.start();
    EXPECT_EQ(other.save(), "") << "00-060 at 400 waits behind the read";
    bool held = false;
    AsTheChecksDeriveTheKey moment(file, [&] {
      reader.endRead();
      EXPECT_EQ(other.look(), "") << "its idle write-back";
      EXPECT_EQ(sizeOrNone(file.string() + "-wal"), 0u) << "the journal emptied";
      held = other.beginSaveHeldAfterTheJournalsFirstWrite();
      EXPECT_TRUE(held) << "00-060 at 401";
      EXPECT_EQ(sizeOrNone(file.string() + "-wal"), dao::detail::kJournalHeaderSize) << "its header alone";
    });
    const std::string refusal = refusalOf([&] {
      Database db = Database::open(file, kPw);
      EXPECT_EQ(readingsOf(db)[3], "00-060|400");
    });
    reached = moment.ran() && moment.beforeTheJournal();
    if (!moment.ran()) reader.endRead();
    if (held) {
      EXPECT_EQ(other.letGoOfTheSave(), "");
    }
    EXPECT_EQ(reader.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
    if (!reached) continue;  // the checks read the journal first: the moment again
    EXPECT_EQ(refusal, "") << "a sound open";
    EXPECT_EQ(storedAlone(file).second[3], "00-060|401");
  }
  EXPECT_TRUE(reached) << "the moment came as the checks derived the key";
}

TEST(AProgramWhoseFileWasMovedAway, ClosesLeavingTheJournalToTheProgramsOnTheFileNowInPlace) {
  // A program, or the chooser's look that has the file to itself, has the project open; a file is
  // moved over it, and another program opens that one and saves, its saves written back or waiting
  // in the journal behind a third program's read. The first one closes (or the file is moved in as
  // its close has taken the file for itself, about to write back and delete the journal, or once it
  // has judged it may delete them, as it deletes them): the journal and its index are the other
  // program's, which goes on saving into them.
  struct Case {
    const char* name;
    OpenMode mode;
    bool savesWait;
    std::optional<pausingvfs::At> movedAsItCloses = std::nullopt;
  };
  const Case cases[] = {
      {"a program at work, the journal empty", OpenMode::Shared, false},
      {"a program at work, the other program's saves waiting", OpenMode::Shared, true},
      {"a look, the journal empty", OpenMode::ExclusiveReadOnly, false},
      {"a look, the other program's saves waiting", OpenMode::ExclusiveReadOnly, true},
      {"a program at work, the file moved in as its close takes it for itself", OpenMode::Shared, false,
       pausingvfs::At::ExclusiveLockTaken},
      {"a program at work, the file moved in as its close deletes the journal", OpenMode::Shared, false,
       pausingvfs::At::CloseAsksToKeepTheJournal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const fs::path incoming = file.parent_path() / "incoming.mdb";
    std::ofstream(incoming, std::ios::binary) << project.copy;
    // A journal beside the file, as a program at work leaves one while it has the file open: the
    // look opens it too.
    std::ofstream(file.string() + "-wal", std::ios::binary).close();
    Database first = Database::open(file, kPw, c.mode);
    EXPECT_EQ(readingsOf(first).size(), 30u);

    HeldRead reader;
    reader.file = file;
    std::unique_ptr<AnotherProgram> another;
    struct stat index {};
    const auto moveInAndSave = [&] {
      fs::rename(incoming, file);
      another = std::make_unique<AnotherProgram>(file);
      if (c.savesWait) reader.start();
      EXPECT_EQ(another->save(), "");
      EXPECT_EQ(::stat((file.string() + "-shm").c_str(), &index), 0);
    };
    if (c.movedAsItCloses) {
      holdAt(*c.movedAsItCloses, 0, moveInAndSave);
      first.close();
      ASSERT_TRUE(heldThere());
    } else {
      moveInAndSave();
      first.close();
    }
    AnotherProgram& other = *another;
    struct stat after {};
    EXPECT_TRUE(fs::exists(file.string() + "-wal")) << "the journal stays";
    ASSERT_EQ(::stat((file.string() + "-shm").c_str(), &after), 0) << "the index stays";
    EXPECT_EQ(after.st_ino, index.st_ino) << "the very index the other program maps";
    EXPECT_EQ(other.save(), "");
    if (c.savesWait) reader.endRead();
    EXPECT_EQ(other.save(), "");
    EXPECT_EQ(other.finish(), 0);
    if (c.savesWait) {
      EXPECT_EQ(reader.finish(), 0);
    }
    const auto [wide, rows] = storedAlone(file);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[3], "00-060|402") << "every save of the other program is in the project";
    EXPECT_EQ(rows[5], "00-100|777") << "on the file moved in";
  }
}

TEST(AProgramWhoseFileStaysInPlace, ClosesLeavingNothingBesideIt) {
  for (const OpenMode mode : {OpenMode::Shared, OpenMode::ExclusiveReadOnly}) {
    SCOPED_TRACE(mode == OpenMode::Shared ? "a program at work" : "a look");
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    std::ofstream(file.string() + "-wal", std::ios::binary).close();
    Database db = Database::open(file, kPw, mode);
    EXPECT_EQ(readingsOf(db).size(), 30u);
    db.close();
    for (const char* beside : {"-wal", "-shm", "-refused"})
      EXPECT_FALSE(fs::exists(file.string() + beside)) << beside;
  }
}

TEST(ARefusalThatNamesTheFile, HoldsWhateverIsDoneToTheFileButItsContent) {
  struct Act {
    const char* name;
    std::function<void(const fs::path&)> act;
  };
  const Act acts[] = {
      {"its mode set again", [](const fs::path& f) { ::chmod(f.c_str(), 0644); }},
      {"touched", [](const fs::path& f) { EXPECT_EQ(::utimensat(AT_FDCWD, f.c_str(), nullptr, 0), 0); }},
      {"given another name and that name taken away",
       [](const fs::path& f) {
         const fs::path link = f.parent_path() / "linked.mdb";
         fs::create_hard_link(f, link);
         fs::remove(link);
       }},
  };
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  const std::vector<std::string> backupRows = readingsOf(file);
  const std::string backup = contentOf(file);
  Database db = Database::open(file, kPw);
  refusedAsWrittenInto(db, file, backup);
  const std::string mixture = contentOf(file);
  for (const Act& a : acts) {
    SCOPED_TRACE(a.name);
    a.act(file);
    EXPECT_TRUE(refusesTheFileWrittenInto(file));
    for (const char* beside : {"-wal", "-shm"})
      fs::rename(file.string() + beside, file.string() + beside + ".away");
    EXPECT_TRUE(refusesTheFileWrittenInto(file)) << "without its journal";
    for (const char* beside : {"-wal", "-shm"})
      fs::rename(file.string() + beside + ".away", file.string() + beside);
    EXPECT_TRUE(contentOf(file) == mixture);
  }
  {
    SCOPED_TRACE("a second name kept");
    const fs::path link = dir / "linked.mdb";
    fs::create_hard_link(file, link);
    EXPECT_TRUE(refusesTheFileWrittenInto(file));
    fs::remove(link);
  }
  rewriteInPlace(file, backup);
  int number = 0;
  const std::string again = refusalOf([&] { Database::open(file, kPw); }, &number);
  EXPECT_EQ(number, err::kDamaged);
  EXPECT_NE(again.find("The journal 'Road.mdb-wal' beside 'Road.mdb' holds saves that were refused"),
            std::string::npos)
      << again;
  EXPECT_EQ(readingsWithoutItsJournal(file), backupRows)
      << "the copy in place again opens without the journal";
  EXPECT_FALSE(fs::exists(file.string() + "-refused"));
}

TEST(ACopyThatLandedAfterAWriteBacksLastWrite, IsNoMixtureAndOpensOnceItsJournalIsGone) {
  // The copy is written over every page the write-back wrote, as it reads the file back to end: it
  // holds none of them.
  for (const bool firstPageHeldBack : {true, false}) {
    SCOPED_TRACE(firstPageHeldBack ? "a write-back that does not write the first page"
                                   : "a write-back of the whole journal, the first page first");
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    FirstPageHeldBack held(file);
    Database db = Database::open(file, kPw);
    if (firstPageHeldBack) held.largeSaveWaits(db, false);
    holdAt(pausingvfs::At::WriteBackReadsItsEnd, 0, [&] { rewriteInPlace(file, project.copy); });
    EXPECT_EQ(refusalOf([&] {
                if (firstPageHeldBack)
                  saveOnce(db, "00-020", 150);
                else
                  addWideRows(db, 0, 3000);
              }),
              kReplaced)
        << "nothing said of a mixture";
    ASSERT_TRUE(heldThere());
    db.close();
    if (firstPageHeldBack) held.finish();
    EXPECT_TRUE(contentOf(file) == project.copy);
    // The journal the write-back did not finish stays beside the copy, and is refused.
    int number = 0;
    const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
    EXPECT_EQ(number, err::kDamaged);
    EXPECT_EQ(refusal.find("may hold part of saves"), std::string::npos) << refusal;
    EXPECT_EQ(readingsWithoutItsJournal(file), project.copyRows) << "without it, the copy opens";
    EXPECT_FALSE(fs::exists(file.string() + "-refused"));
  }
}

TEST(ThroughASymbolicLink, TheRefusalsNameTheMarkAndTheJournalBesideTheFileTheLinkLeadsTo) {
  TempFolder dir;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "link");
  const fs::path data = dir / "data" / "Data.mdb", file = dir / "link" / "Road.mdb";
  makeProject(data);
  fs::create_symlink(data, file);
  const std::string backup = contentOf(data);
  Database db = Database::open(file, kPw);
  refusedAsWrittenInto(db, data, backup);
  EXPECT_TRUE(fs::exists(dir / "data" / "Data.mdb-refused"));
  EXPECT_FALSE(fs::exists(dir / "link" / "Road.mdb-refused"));
  EXPECT_EQ(
      refusalOf([&] { Database::open(file, kPw); }),
      "'Road.mdb' may hold part of saves that were refused when it was replaced while a program had it open "
      "('Data.mdb-refused' beside 'Data.mdb' says so): the file was not opened, and nothing was changed. "
      "Put the copy in place again, then open the project.");
  rewriteInPlace(data, backup);
  const std::string journal = refusalOf([&] { Database::open(file, kPw); });
  EXPECT_EQ(
      journal.rfind("The journal 'Data.mdb-wal' beside 'Data.mdb' holds saves that were refused when the "
                    "file was replaced while a program had it open ('Data.mdb-refused' beside it says so)",
                    0),
      0u)
      << journal;
}

TEST(ACopyBeingWrittenOverTheFile, IsNamedReplacedWhenAStepReadsOrOpensTheProject) {
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  {
    Database made = Database::open(file, kPw);
    addWideRows(made, 0, 2000);
  }
  const std::string whole = contentOf(file);
  const std::string firstPage = whole.substr(0, 1024);
  {
    // Standing still so, it is a file cut short, which its open calls damaged too: no proof that
    // another file was put in place, and nothing is sealed for it.
    SCOPED_TRACE("a read, the copy cut short to its first page as `cp` begins, and stopped there");
    Database db = Database::open(file, kPw);
    rewriteInPlace(file, firstPage);
    int number = 0;
    EXPECT_EQ(refusalOf([&] { countOf(db, "Wide"); }, &number),
              "Road.mdb cannot be read: the project file is damaged (database disk image is malformed).");
    EXPECT_EQ(number, err::kDamaged);
    rewriteInPlace(file, whole);
    EXPECT_EQ(refusalOf([&] { EXPECT_EQ(countOf(db, "Wide"), 2000); }), "") << "whole again, it reads on";
    db.close();
  }
  {
    SCOPED_TRACE("an open, the copy cut short as the engine first reads it, and written whole after");
    holdAt(pausingvfs::At::FirstPageRead, 0, [&] {
      rewriteInPlace(file, whole.substr(0, 512));
      holdAt(pausingvfs::At::MainFileCloses, 0, [&] { rewriteInPlace(file, whole); });
    });
    int number = 0;
    EXPECT_EQ(
        refusalOf([&] { Database::open(file, kPw); }, &number),
        "'Road.mdb' was replaced or moved while it was being opened: it was not opened, and nothing was "
        "changed. Open the project again.");
    EXPECT_EQ(number, err::kFileReplaced);
    EXPECT_TRUE(heldThere());
    EXPECT_EQ(storedAlone(file).first, 2000) << "opened again, the copy is whole";
  }
  {
    SCOPED_TRACE("an open of a file cut short at rest");
    rewriteInPlace(file, whole.substr(0, 512));
    int number = 0;
    refusalOf([&] { Database::open(file, kPw); }, &number);
    EXPECT_EQ(number, err::kBadPassword) << "as it always was";
  }
}

TEST(ARefusalInsideANestedTransaction, RefusesEveryLaterStepOfItWithItsWordsAndWritesNothingMore) {
  // This program's transaction saves 00-020 at 150 and, in a transaction nested in it, reads the wide
  // rows: the read meets a damaged page. Judged, it is refused as one of a file replaced: a copy was
  // being written under it (the file is sealed), or the path's `stat` fails as it is judged (nothing
  // is sealed). The refusal ended the engine's transaction. The caller then writes (00-080 at 180)
  // and commits at either depth, or rolls back: every step but the rollbacks is refused with the
  // refusal's words, never the engine's, and once the caller has rolled every level back nothing
  // written after the refusal, nor before it in the transaction, is in the file or the journal.
  enum class Refusal { SealsTheFile, SealsNothing };
  const char* const kRefusals[] = {"a copy being written under the read",
                                   "the path's stat failing as the damaged read is judged"};
  const MadeOnce project([](const fs::path& file) {
    makeProject(file);
    Database made = Database::open(file, kPw);
    addWideRows(made, 0, 2000);
  });
  for (const Refusal refusal : {Refusal::SealsTheFile, Refusal::SealsNothing})
    for (const bool writesAndCommits : {true, false}) {
      SCOPED_TRACE(std::string(kRefusals[static_cast<int>(refusal)]) + ", then " +
                   (writesAndCommits ? "a write and the commits" : "the rollbacks"));
      const PathStatRestored restored;
      TempFolder dir;
      const fs::path file = project.placedIn(dir);
      const std::string asOpened = contentOf(file);
      Database db = Database::open(file, kPw);
      db.beginTrans();
      db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {150.0, std::string("00-020")});
      db.beginTrans();
      holdAt(pausingvfs::At::ReadOfACopyBeingWritten, 0, [&] {
        if (refusal == Refusal::SealsTheFile)
          rewriteInPlace(file, asOpened);
        else
          failAPathStat();
      });
      EXPECT_EQ(refusalOf([&] { countOf(db, "Wide"); }), kReplaced);
      EXPECT_TRUE(heldThere());
      if (writesAndCommits) {
        int number = 0;
        EXPECT_EQ(refusalOf([&] {
                    db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {180.0, std::string("00-080")});
                  }),
                  kReplaced)
            << "the write";
        EXPECT_EQ(refusalOf([&] { db.commitTrans(); }, &number), kReplaced) << "the nested commit";
        EXPECT_EQ(number, err::kFileReplaced);
        EXPECT_EQ(db.transactionDepth(), 2);
        EXPECT_EQ(refusalOf([&] { db.beginTrans(); }), kReplaced) << "a savepoint";
        EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced) << "a read";
      }
      EXPECT_EQ(refusalOf([&] { db.rollback(); }), "");
      if (writesAndCommits) {
        EXPECT_EQ(refusalOf([&] { db.commitTrans(); }), kReplaced) << "the outer commit";
      }
      EXPECT_EQ(refusalOf([&] { db.rollback(); }), "");
      EXPECT_EQ(db.transactionDepth(), 0);
      db.close();
      EXPECT_TRUE(contentOf(file) == asOpened) << "nothing was written into the file";
      EXPECT_EQ(sizeOrNone(file.string() + "-wal"), 0u) << "nor into the journal";
      const std::vector<std::string> rows = storedAlone(file).second;
      ASSERT_EQ(rows.size(), 30u);
      EXPECT_EQ(rows[1], "00-020|100");
      EXPECT_EQ(rows[4], "00-080|100");
    }
}

namespace {

// The caller's steps once the engine has ended its transaction itself, `depth` levels deep: a write
// (00-080 at 180) and the commits, and at the innermost level a savepoint and a read, between the
// rollbacks. What went otherwise than each step refused with `words` and each rollback returning
// (empty when nothing did).
std::string stepsAfterTheEnginesEnd(Database& db, int depth, const std::string& words) {
  std::string went;
  const auto refused = [&](const char* step, const std::function<void()>& f) {
    const std::string refusal = refusalOf(f);
    if (refusal != words) went += std::string(step) + ": '" + refusal + "'; ";
  };
  refused("the write", [&] {
    db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {180.0, std::string("00-080")});
  });
  refused("a savepoint", [&] { db.beginTrans(); });
  refused("a read", [&] { readingsOf(db); });
  for (; depth > 0; --depth) {
    refused("a commit", [&] { db.commitTrans(); });
    if (const std::string refusal = refusalOf([&] { db.rollback(); }); !refusal.empty())
      went += "a rollback: '" + refusal + "'; ";
  }
  if (db.transactionDepth() != 0) went += "the depth left: " + std::to_string(db.transactionDepth());
  return went;
}

}  // namespace

TEST(TheEnginesOwnEndOfTheCallersTransaction, RefusesEveryLaterStepOfItWithItsWordsAndWritesNothingMore) {
  // The engine ends the caller's transaction itself, with the error a step met: a read inside a
  // nested transaction (after a write of 00-020 at 150) that fails once with an I/O error; or the
  // outermost commit of a save (a hundred rows) on a disk that is full, room being made again at
  // once. The caller then writes 00-080 at 180 and commits, takes a savepoint and reads, at every
  // level, rolling each back: every step but the rollbacks is refused with the words of the error
  // that ended the transaction, and once every level is rolled back nothing of the transaction, nor
  // of the write after its end, is in the file. An answer of a table locked leaves the transaction
  // open: it goes on, and its commit saves it.
  const MadeOnce project([](const fs::path& file) {
    makeProject(file);
    Database made = Database::open(file, kPw);
    addWideRows(made, 0, 2000);
  });
  {
    SCOPED_TRACE("a read that fails once inside a nested transaction");
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    Database db = Database::open(file, kPw);
    db.beginTrans();
    db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {150.0, std::string("00-020")});
    db.beginTrans();
    holdAt(pausingvfs::At::PageReadFails, 0, nullptr);
    const std::string refusal = refusalOf([&] { countOf(db, "Wide"); });
    EXPECT_TRUE(heldThere()) << "the read failed";
    pausingvfs::pause().armed = false;
    EXPECT_EQ(refusal, "disk I/O error");
    EXPECT_EQ(stepsAfterTheEnginesEnd(db, 2, refusal), "");
    db.close();
    const std::vector<std::string> rows = storedAlone(file).second;
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[1], "00-020|100");
    EXPECT_EQ(rows[4], "00-080|100");
  }
  {
    SCOPED_TRACE("a commit on a full disk");
    TempFolder dir;
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    const std::optional<std::string> went = textWithin(std::chrono::seconds(60), [&]() -> std::string {
      if (!mountSmallDisk(disk, 512 * 1024)) return "(no small disk)";
      const fs::path file = disk / "Road.mdb";
      makeFile(file, 5).close();
      std::string out;
      {
        Database db = Database::open(file, kPw);
        db.beginTrans();
        for (int k = 0; k < 100; ++k)
          db.execute("INSERT INTO CSect (Chn, Grl) VALUES (?, ?)", {"90-" + std::to_string(100 + k), 90.0});
        fillDisk(disk / "filler");
        int number = 0;
        const std::string refusal = refusalOf([&] { db.commitTrans(); }, &number);
        fs::remove(disk / "filler");
        if (number != err::kDiskFull) return "the commit: '" + refusal + "'";
        out = stepsAfterTheEnginesEnd(db, 1, refusal);
      }
      const std::vector<std::string> rows = readingsOf(file);
      if (rows.size() != 5 || rows[4] != "00-080|100")
        out += "the file holds " + std::to_string(rows.size()) + " rows, the last " + rows.back();
      return out;
    });
    if (went == "(no small disk)") GTEST_SKIP() << "this machine does not let a test mount a small disk";
    EXPECT_EQ(went, std::optional<std::string>("")) << "ended within a minute, every step as expected";
  }
  {
    SCOPED_TRACE("a table locked by the caller's own read, inside its transaction");
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    Database db = Database::open(file, kPw);
    db.createTable({"Spare", {{"Chn", FieldType::Text, 25}}, {}});
    db.beginTrans();
    db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {150.0, std::string("00-020")});
    int number = 0;
    db.forEachRow("SELECT Chn FROM CSect", {}, [&](const QueryRow&) {
      refusalOf([&] { db.execute("DROP TABLE Spare"); }, &number);
      return false;
    });
    EXPECT_EQ(number, err::kFileInUse) << "the table is locked";
    EXPECT_EQ(refusalOf([&] {
                db.execute("UPDATE CSect SET Grl = ? WHERE Chn = ?", {180.0, std::string("00-080")});
                db.commitTrans();
              }),
              "");
    db.close();
    const std::vector<std::string> rows = storedAlone(file).second;
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[1], "00-020|150");
    EXPECT_EQ(rows[4], "00-080|180");
  }
}
