// A project file cut while a write-back writes the journal's pages into it: the write-back's own
// later writes and its cut to size would lengthen the file again, leaving zeros where the cut took
// pages no frame rewrites, and the journal would be emptied over a damaged file. A file found
// shorter than it was, or than the write-back's writes have left it, at any of its writes, its cut to
// size or its sync, was cut: the write-back writes nothing more, counts no frame written back, and
// the journal stays, so that the file's own bytes put back open with every save that returned. A
// write-back that grows the file is never taken for one that met a cut.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// Cuts the file, in another program, to `bytes` (as `truncate -s` does): the pages before them stay
// as they are.
void cutTo(const fs::path& file, std::uintmax_t bytes) {
  ASSERT_EQ(inProgram([&] { return ::truncate(file.c_str(), static_cast<off_t>(bytes)) == 0 ? 0 : 3; }), 0);
}

}  // namespace

TEST(AProjectFileCutWhileAWriteBackWritesIt, KeepsTheJournalAndTheFilesOwnBytesPutBackOpenWithEverySave) {
  // Another program's saves (00-060 at 400, then its large save) wait in the journal behind a read;
  // that program ended. The user copies the file aside. This program saves (00-020 at 150), or saves
  // while a read holds that save back (its write-back then writes the other program's pages, but not
  // the first page, which its save writes anew), writes back while idle, or closes last: its
  // write-back writes the pages in order, and after 1, 5 or 20 of them the file is cut by another
  // program, to half of it or to all but its last 40 pages, keeping the pages written first. The
  // write-back writes nothing more and is put off: the save returns (it waits in the journal), the
  // journal is kept, the file stays cut, and no mark is left. Once every program has closed, the
  // user's copy put back opens with every save that returned, whole.
  enum class Step { Saves, SavesBehindARead, WritesBackIdle, ClosesLast };
  const char* const steps[] = {"saves", "saves while a read holds its save back", "writes back while idle",
                               "closes last"};
  constexpr std::uintmax_t kHalf = 0, kPage = 1024;
  const MadeOnce project(makeProjectOfManyPages);
  for (const Step step : {Step::Saves, Step::SavesBehindARead, Step::WritesBackIdle, Step::ClosesLast})
    for (const int pagesWritten : {1, 5, 20})
      for (const std::uintmax_t allBut : {kHalf, 40 * kPage}) {
        SCOPED_TRACE(std::string("this program ") + steps[static_cast<int>(step)] + ", the file cut after " +
                     std::to_string(pagesWritten) + " pages written, to " +
                     (allBut == kHalf ? std::string("half of it") : "all but its last 40 pages"));
        TempFolder dir;
        const fs::path file = project.placedIn(dir), wal = file.string() + "-wal";
        std::optional<Database> db(std::in_place, Database::open(file, kPw));
        {
          AnotherProgram saver(file);
          savesWaitBehindARead(saver, file);
          saver.kill();
        }
        const std::string keep = contentSeenOutside(file);
        std::uintmax_t cut = 0;
        holdAt(pausingvfs::At::WriteBackWrotePages, pagesWritten, [&] {
          const std::uintmax_t size = fs::file_size(file);
          cut = allBut == kHalf ? size / 2 / kPage * kPage : size - allBut;
          cutTo(file, cut);
        });
        HeldRead holdsBack;
        holdsBack.file = file;
        switch (step) {
          case Step::Saves:
            EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "") << "the save returns";
            break;
          case Step::SavesBehindARead:
            holdsBack.start();
            EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "") << "the save returns";
            holdsBack.endRead();
            EXPECT_EQ(holdsBack.finish(), 0);
            break;
          case Step::WritesBackIdle:
            EXPECT_EQ(refusalOf([&] { writeBackPending(); }), "");
            break;
          case Step::ClosesLast:
            db.reset();
            break;
        }
        ASSERT_TRUE(heldThere());
        EXPECT_EQ(fs::file_size(file), cut) << "nothing more was written into the file";
        EXPECT_GT(sizeOrNone(wal), 0u) << "the journal is kept";
        EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
        db.reset();
        EXPECT_GT(sizeOrNone(wal), 0u) << "the journal is kept";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << keep;
        const bool saved = step == Step::Saves || step == Step::SavesBehindARead;
        opensWith(file, {saved ? "00-020|150" : "00-020|100", "00-040|100", "00-060|400"});
      }
}

TEST(AWriteBackThatGrowsTheFile, IsNeverTakenForOneThatMetACut) {
  // This program's save of many wide rows grows the file far past its end, alone or after another
  // program's saves (which a read held in the journal) wait: its write-back writes every page into
  // the file, lengthening it, and empties the journal; the file alone holds every save.
  const MadeOnce project(makeProjectOfManyPages);
  for (const bool savesWaiting : {false, true}) {
    SCOPED_TRACE(savesWaiting ? "after another program's saves wait" : "alone");
    TempFolder dir;
    const fs::path file = project.placedIn(dir);
    {
      Database db = Database::open(file, kPw);
      if (savesWaiting) {
        AnotherProgram saver(file);
        savesWaitBehindARead(saver, file);
        saver.kill();
      }
      const std::uintmax_t before = fs::file_size(file);
      EXPECT_EQ(refusalOf([&] { addWideRows(db, 9000, 2000); }), "");
      EXPECT_GT(fs::file_size(file), before + 1000 * 1024) << "the file grew";
      EXPECT_EQ(sizeOrNone(file.string() + "-wal"), 0u) << "written back whole";
    }
    EXPECT_FALSE(fs::exists(markOf(file)));
    EXPECT_EQ(storedAlone(file).first,
              kProjectWideRows + 2000 + (savesWaiting ? AnotherProgram::kWideRows : 0));
  }
}
