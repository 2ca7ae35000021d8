// The engine's lock page (the page that holds its lock bytes, at 1 GiB) is never written: a project
// past it, on a file system whose blocks are no larger than a page, has a hole of exactly that page.
// That hole is no cut: a write-back over such a database counts its frames and empties the journal,
// a file a write-back cut short across it is completed, and a copy put in place whose every other
// page passes its check is named replaced, never damaged. A hole that begins before the lock page,
// or runs on past it, or lies past it, is still a cut.
//
// A test program of its own: the engine's lock bytes are moved from 1 GiB to 64 KiB, by the engine's
// test control, before anything opens, for every file of this program and of the programs it starts
// (a project of a few hundred pages then lies past its lock page); the file system's answer about
// holes is the layer's seam, answering as a file system of 1 KiB blocks does (those the tests run on
// have larger blocks, which the lock page shares with pages that are written); and every connection
// goes through the pausing layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "dao_fixture.h"
#include "held_steps.h"
#include "journal_files.h"
#include "other_program.h"
#include "pausing_vfs.h"
#include "platform/dao/database.h"
#include "platform/dao/detail/fileguard.h"
#include "rewrite_helpers.h"
#include "saves_waiting.h"
#include "temp_folder.h"
#include "wide_rows.h"

using namespace dao;
using namespace journalfiles;
using namespace rewrite;
using namespace widerows;
using namespace heldsteps;
using namespace saveswaiting;
namespace fs = std::filesystem;

namespace {

constexpr int kLockByte = 64 * 1024;
constexpr std::uintmax_t kPage = 1024, kLockPageAt = kLockByte;  // the lock page: page 65

// Before anything opens: the lock bytes moved, and the pausing layer under the layer's own.
const bool kLockBytesMoved = [] {
  sqlite3_test_control(SQLITE_TESTCTRL_PENDING_BYTE, kLockByte);
  pausingvfs::registerAs("pausing", true);
  return sqlite3_test_control(SQLITE_TESTCTRL_PENDING_BYTE, 0) == kLockByte;
}();

// A file system of 1 KiB blocks: every block of the file that reads as zeros was never written (no
// page of a project does, each enciphered whole), and is a hole; past the file's end there is one.
off_t seekAsSmallBlocks(int fd, off_t from, int whence) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || from < 0) return -1;
  constexpr off_t kBlock = 1024;
  std::array<char, kBlock> block{};
  for (off_t at = from / kBlock * kBlock; at < st.st_size; at += kBlock) {
    const ssize_t n = ::pread(fd, block.data(), block.size(), at);
    if (n <= 0) return -1;
    const bool neverWritten = std::all_of(block.begin(), block.begin() + n, [](char b) { return b == 0; });
    if (neverWritten == (whence == SEEK_HOLE)) return std::max(at, from);
  }
  if (whence == SEEK_HOLE) return std::max<off_t>(from, st.st_size);
  errno = ENXIO;
  return -1;
}

// The layer asks the file system of 1 KiB blocks about holes while it lives (and so do the programs
// it starts meanwhile).
class OnAFileSystemOfSmallBlocks {
 public:
  OnAFileSystemOfSmallBlocks() { detail::useHoleSeek(seekAsSmallBlocks); }
  ~OnAFileSystemOfSmallBlocks() { detail::useHoleSeek(nullptr); }
  OnAFileSystemOfSmallBlocks(const OnAFileSystemOfSmallBlocks&) = delete;
  OnAFileSystemOfSmallBlocks& operator=(const OnAFileSystemOfSmallBlocks&) = delete;
};

// Where that file system tells the first hole of `file` to begin: asked by another process, as a
// descriptor of the file closed in this one would drop the locks its engine holds on the file.
std::string firstHoleOf(const fs::path& file) {
  return otherprogram::textWithin(std::chrono::seconds(30),
                                  [&] {
                                    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                                    const off_t hole = fd < 0 ? -1 : seekAsSmallBlocks(fd, 0, SEEK_HOLE);
                                    if (fd >= 0) ::close(fd);
                                    return std::to_string(hole);
                                  })
      .value_or("(no answer)");
}

// A project of a few hundred pages: past the lock page, whose hole is the first in it.
void expectPastTheLockPage(const fs::path& file) {
  EXPECT_GT(fs::file_size(file), kLockPageAt + kPage) << "the project lies past the lock page";
  EXPECT_EQ(firstHoleOf(file), std::to_string(kLockPageAt)) << "the lock page was never written";
}

// Where the engine does not let its lock bytes be moved, a project would have to be past 1 GiB.
constexpr const char* kLockBytesNotMoved =
    "the engine does not let its lock bytes be moved (no test controls)";

}  // namespace

TEST(AWriteBackOverADatabasePastTheLockPage, CountsItsFramesAndEmptiesTheJournal) {
  // On a file system of 1 KiB blocks, this program saves (00-020 at 150), writes back another
  // program's saves (00-060 at 400, then its large save) while idle or as it closes last, or grows a
  // project of a few pages past the lock page with a large save of its own: each write-back counts
  // its frames, and the journal empties; the file alone holds every save.
  if (!kLockBytesMoved) GTEST_SKIP() << kLockBytesNotMoved;
  enum class Step { Saves, WritesBackIdle, ClosesLast, GrowsPastTheLockPage };
  const char* const steps[] = {"this program saves", "this program writes back while idle",
                               "this program closes last",
                               "this program's large save grows the file past it"};
  const OnAFileSystemOfSmallBlocks smallBlocks;
  const MadeOnce ofManyPages(makeProjectOfManyPages), ofAFewPages(widerows::makeProject);
  for (const Step step : {Step::Saves, Step::WritesBackIdle, Step::ClosesLast, Step::GrowsPastTheLockPage}) {
    SCOPED_TRACE(steps[static_cast<int>(step)]);
    TempFolder dir;
    const bool grows = step == Step::GrowsPastTheLockPage;
    const fs::path file = (grows ? ofAFewPages : ofManyPages).placedIn(dir), wal = file.string() + "-wal";
    if (grows) {
      EXPECT_LT(fs::file_size(file), kLockPageAt) << "the project lies before the lock page";
    } else {
      expectPastTheLockPage(file);
    }
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    if (step == Step::WritesBackIdle || step == Step::ClosesLast) {
      AnotherProgram saver(file);
      savesWaitBehindARead(saver, file);
      saver.kill();
    }
    switch (step) {
      case Step::Saves:
        EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
        break;
      case Step::WritesBackIdle:
        EXPECT_EQ(refusalOf([&] { writeBackPending(); }), "");
        break;
      case Step::ClosesLast:
        db.reset();
        break;
      case Step::GrowsPastTheLockPage:
        EXPECT_EQ(refusalOf([&] { addWideRows(*db, 9000, 200); }), "");
        expectPastTheLockPage(file);
        break;
    }
    EXPECT_EQ(sizeOrNone(wal), 0u) << "the journal is empty: every frame was written back";
    db.reset();
    EXPECT_FALSE(fs::exists(wal));
    const std::int64_t wideRows = step == Step::Saves                  ? kProjectWideRows
                                  : step == Step::GrowsPastTheLockPage ? 200
                                                                       : kWithTheLargeSave;
    EXPECT_EQ(storedAlone(file).first, wideRows) << "the file alone holds every save";
    if (step != Step::GrowsPastTheLockPage)
      opensWith(file,
                {step == Step::Saves ? "00-020|150" : "00-020|100", "00-040|100",
                 step == Step::Saves ? "00-060|100" : "00-060|400"},
                wideRows);
  }
}

TEST(AHoleAroundTheLockPage, PutsTheWriteBackOffUnlessItIsTheLockPageAlone) {
  // Another program's saves wait in the journal (that program killed); the user copied the file aside.
  // This program saves 00-020 at 150, and after its write-back's first page write the file is cut by
  // another program and grown back to its size: at page 20 (the hole begins before the lock page),
  // at the lock page (the hole runs on past it) or at page 100 (a hole past it). The write-back is put
  // off: the save returns, the journal is kept and no mark left; the user's copy put back opens with
  // every save that returned, whole.
  if (!kLockBytesMoved) GTEST_SKIP() << kLockBytesNotMoved;
  struct Case {
    const char* name;
    std::uintmax_t cutAt;
  };
  const Case cases[] = {
      {"a hole from page 20, before the lock page", 19 * kPage},
      {"a hole from the lock page on past it", kLockPageAt},
      {"a hole from page 100, past the lock page", 99 * kPage},
  };
  const OnAFileSystemOfSmallBlocks smallBlocks;
  const MadeOnce project(makeProjectOfManyPages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavesWaitingAndTheFileKept at(project);
    holdAt(pausingvfs::At::WriteBackWrotePages, 1, [&] { cutInPlace(at.file, c.cutAt, true); });
    EXPECT_EQ(refusalOf([&] { saveOnce(*at.db, "00-020", 150); }), "") << "the save returns";
    ASSERT_TRUE(heldThere()) << "the moment came";
    EXPECT_GT(sizeOrNone(at.wal), 0u) << "the journal is kept";
    EXPECT_FALSE(fs::exists(markOf(at.file))) << "no mark";
    at.db.reset();
    EXPECT_GT(sizeOrNone(at.wal), 0u) << "the journal is kept";
    std::ofstream(at.file, std::ios::binary | std::ios::trunc) << at.kept;
    opensWith(at.file, {"00-020|150", "00-040|100", "00-060|400"});
  }
}

TEST(AFileAWriteBackCutShortAcrossTheLockPage, IsCompletedAndHoldsEverySave) {
  // A project of a few pages; another program's large save, which grows it past the lock page, waits
  // in the journal behind a read; that program's write-back writes the first page and is killed there,
  // before the pages that grow the file: the file lacks every page from its end on, the lock page
  // among them, which no frame holds. This program opens it, or, open since before, writes back while
  // idle: the write-back completes the file, the journal empties, and the file alone holds every save.
  if (!kLockBytesMoved) GTEST_SKIP() << kLockBytesNotMoved;
  const OnAFileSystemOfSmallBlocks smallBlocks;
  const MadeOnce project(widerows::makeProject);
  for (const bool openBefore : {false, true}) {
    SCOPED_TRACE(openBefore ? "this program, open since before, writes back while idle"
                            : "this program opens it");
    TempFolder dir;
    const fs::path file = project.placedIn(dir), wal = file.string() + "-wal";
    std::optional<Database> db;
    if (openBefore) db.emplace(Database::open(file, kPw));
    ASSERT_TRUE(aWriteBackKilledAfterItsFirstWrite(file)) << "held after its first write";
    EXPECT_LT(fs::file_size(file), kLockPageAt) << "cut short before the lock page";
    EXPECT_EQ(refusalOf([&] {
                if (!db) db.emplace(Database::open(file, kPw));
                writeBackPending();
              }),
              "");
    EXPECT_EQ(sizeOrNone(wal), 0u) << "the journal is empty: the file was completed";
    expectPastTheLockPage(file);
    db.reset();
    EXPECT_EQ(storedAlone(file).first, AnotherProgram::kWideRows) << "the file alone holds every save";
  }
}

TEST(TheFilesOwnBytesCopiedBackAsThisProgramReadsPastTheLockPage, AreNamedReplacedAndLoseNoSave) {
  // Another program's saves (00-060 at 400, then its large save) wait in the journal; that program
  // was killed. The user's copy of the file as it stands (the state the journal's run continues) is
  // copied back over it, slowly, while this program reads: the read meets pages the copy has not
  // written yet, and once the file stands still, every page of it passes its check but the lock page,
  // which no program writes: the read is refused as one of a file replaced, never as a damaged one; no
  // mark is left, and the next open has every save, whole.
  if (!kLockBytesMoved) GTEST_SKIP() << kLockBytesNotMoved;
  OpenProject project(makeProjectOfManyPages);
  expectPastTheLockPage(project.file);
  {
    AnotherProgram saver(project.file);
    savesWaitBehindARead(saver, project.file);
    saver.kill();
  }
  copiedBackAsThisProgramReads(project.file, contentSeenOutside(project.file), *project.db);
  EXPECT_FALSE(fs::exists(markOf(project.file))) << "no mark";
  project.db.reset();
  opensWith(project.file, {"00-020|100", "00-040|100", "00-060|400"});
}
