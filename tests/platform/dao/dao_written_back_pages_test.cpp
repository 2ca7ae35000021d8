// A write-back makes sure, as it ends, that every page it wrote still holds what it wrote, and that
// the file has no hole below its end: the file's own bytes copied back in place between two of its
// page writes (the same size and first page) undo the pages written before the copy, and a file cut
// inside a write that grows it, or cut and grown back by another program, has a hole where the cut
// took pages no frame rewrites. Either is put off like a write-back that met a cut: nothing more is
// written, no frame counted written back (or the count taken back), the journal stays, no mark is
// left, and every save that returned comes back, whole.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// This program saves 00-020 at 150 while a read holds that save back: its write-back writes the other
// program's pages into the file, but not the first page (every save writes it anew). Its refusal.
std::string savesBehindARead(Database& db, const fs::path& file) {
  HeldRead holdsBack;
  holdsBack.file = file;
  holdsBack.start();
  const std::string refusal = refusalOf([&] { saveOnce(db, "00-020", 150); });
  holdsBack.endRead();
  EXPECT_EQ(holdsBack.finish(), 0);
  return refusal;
}

// Whether the file system of the temporary folders tells a hole in a file (`lseek` with SEEK_HOLE):
// one that tells none leaves a file cut and grown back under a write-back accepted.
bool fileSystemTellsHoles() {
  const TempFolder dir;
  const fs::path probe = dir / "probe";
  const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  constexpr off_t kSize = 1 << 20;
  const bool told =
      ::pwrite(fd, "x", 1, 0) == 1 && ::ftruncate(fd, kSize) == 0 && ::lseek(fd, 0, SEEK_HOLE) < kSize;
  ::close(fd);
  return told;
}

}  // namespace

TEST(TheFilesOwnBytesCopiedBackBetweenTwoPageWritesOfAWriteBack, ArePutOffAndEverySaveThatReturnedComesBack) {
  // The user's copy of the file, kept while the other program's saves wait, is copied back in place
  // after the write-back of this program's save has written 1, 2 or 3 pages: the same size, and the
  // first page the write-back judged (it does not write that page), but the pages written before it
  // undone. Or after 5 or 20 pages, once the write-back has grown the file, the copy shorter than
  // the write-back left it, which the write-back then finds at its next write and writes nothing
  // more. The write-back is put off: the save returns, this program reads every
  // save, no mark is left, and once every program has closed the project opens with every save,
  // whole.
  const MadeOnce project(makeProjectOfManyPages);
  for (const int pagesWritten : {1, 2, 3, 5, 20}) {
    SCOPED_TRACE("copied back after " + std::to_string(pagesWritten) + " pages written");
    SavesWaitingAndTheFileKept at(project);
    holdAt(pausingvfs::At::WriteBackWrotePages, pagesWritten, [&] { rewriteInPlace(at.file, at.kept); });
    EXPECT_EQ(savesBehindARead(*at.db, at.file), "") << "the save returns";
    ASSERT_TRUE(heldThere()) << "the moment came";
    // Shorter than the write-back had left it: nothing more was written after the copy.
    if (pagesWritten >= 5) {
      EXPECT_TRUE(contentSeenOutside(at.file) == at.kept) << "the file is the copy";
    }
    EXPECT_EQ(refusalOf([&] { EXPECT_EQ(whatIsRead(*at.db), everySaveWith("150", "400")); }), "");
    EXPECT_FALSE(fs::exists(markOf(at.file))) << "no mark";
    at.db.reset();
    opensWith(at.file, {"00-020|150", "00-040|100", "00-060|400"});
  }
}

TEST(AProjectFileCutAndGrownAgainUnderAWriteBack,
     KeepsTheJournalAndTheFilesOwnBytesPutBackOpenWithEverySave) {
  // This program saves (00-020 at 150), or saves while a read holds that save back, after another
  // program's saves; the user copied the file aside. Its write-back is met by a cut to half of the
  // file inside the write that first grows the file (after the write-back's look at the file's
  // size: the write itself lengthens the file again), or by a cut to half after its first page write,
  // the file grown back to its size by the same program: either way the file ends where the
  // write-back expects it, with a hole where the cut took pages no frame rewrites. The write-back is
  // put off: the save returns, the journal is kept, and no mark is left; once every program has
  // closed, the user's copy put back opens with every save that returned, whole.
  if (!fileSystemTellsHoles())
    GTEST_SKIP() << "the file system of the temporary folders tells no holes: a file cut and grown back "
                    "under a write-back is accepted there";
  const MadeOnce project(makeProjectOfManyPages);
  for (const bool grownBack : {false, true})
    for (const bool behindARead : {false, true}) {
      SCOPED_TRACE(std::string(grownBack ? "cut after the first page write and grown back"
                                         : "cut inside the write that grows the file") +
                   (behindARead ? ", the save held back by a read" : ""));
      SavesWaitingAndTheFileKept at(project);
      constexpr std::uintmax_t kPage = 1024;
      holdAt(grownBack ? pausingvfs::At::WriteBackWrotePages : pausingvfs::At::WriteBackGrowsTheFile,
             grownBack ? 1 : 0,
             [&] { cutInPlace(at.file, fs::file_size(at.file) / 2 / kPage * kPage, grownBack); });
      const std::string refusal = behindARead ? savesBehindARead(*at.db, at.file)
                                              : refusalOf([&] { saveOnce(*at.db, "00-020", 150); });
      EXPECT_EQ(refusal, "") << "the save returns";
      ASSERT_TRUE(heldThere()) << "the moment came";
      EXPECT_GT(sizeOrNone(at.wal), 0u) << "the journal is kept";
      EXPECT_FALSE(fs::exists(markOf(at.file))) << "no mark";
      at.db.reset();
      EXPECT_GT(sizeOrNone(at.wal), 0u) << "the journal is kept";
      EXPECT_FALSE(fs::exists(markOf(at.file))) << "no mark";
      std::ofstream(at.file, std::ios::binary | std::ios::trunc) << at.kept;
      opensWith(at.file, {"00-020|150", "00-040|100", "00-060|400"});
    }
}

TEST(TheFilesOwnBytesCopiedBackAFewMillisecondsAfterASave, NeverLoseASaveThatReturnedNorLeaveTheFileDamaged) {
  // As the first test of this file, unforced, on one core: the user's copy is written over the file
  // in place (cut first, then written in one write, as `cp` does) 0 to 5 milliseconds after this
  // program's save (held back by a read) begins, so that it lands at any moment of the save and its
  // write-back, in turn. The save returns or is refused, and once every program has closed, the
  // project opens with every save that returned, whole, and no mark.
  const MadeOnce project(makeProjectOfManyPages);
  const OnOneCore oneCore;
  constexpr int kTries = 40;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const auto after = std::chrono::microseconds(125 * attempt);
    SCOPED_TRACE("try " + std::to_string(attempt) + ", the copy begun " + std::to_string(after.count()) +
                 " us after the save");
    SavesWaitingAndTheFileKept at(project);
    Signal go;
    const pid_t copier = startProgram([&] {
      go.wait();
      std::this_thread::sleep_for(after);
      const int fd = ::open(at.file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      const bool written =
          fd >= 0 && ::pwrite(fd, at.kept.data(), at.kept.size(), 0) == static_cast<ssize_t>(at.kept.size());
      if (fd >= 0) ::close(fd);
      return written ? 0 : 3;
    });
    HeldRead holdsBack;
    holdsBack.file = at.file;
    holdsBack.start();
    go.give();
    const std::string refusal = refusalOf([&] { saveOnce(*at.db, "00-020", 150); });
    EXPECT_EQ(waitFor(copier), 0);
    holdsBack.endRead();
    EXPECT_EQ(holdsBack.finish(), 0);
    at.db.reset();
    opensWith(at.file, {refusal.empty() ? "00-020|150" : "00-020|100", "00-040|100", "00-060|400"});
    if (HasFailure()) break;
  }
}
