// Saves that returned and wait in the journal are never written into a project file that is not
// whole, nor lost with the journal: the last program to close the project, whose own write-back is
// put off for a file cut short, shorter than a page or still being copied back, leaves the journal
// and its index beside it (the engine's own write-back at the last close writes nothing into it);
// a copy of the file's own bytes under way is never taken for a file a write-back cut short, even
// where every page it has not written yet is in the journal; and a file shorter than one page proves
// no other file in the project's place. Once the whole bytes are back, the project opens with every
// save that returned.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>

#include <cstdint>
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

// Whose saves wait in the journal: another program's, which then quits while a read still holds
// them there, or this program's own.
enum class Saver { AnotherProgram, ThisProgram };

std::string nameOf(Saver saver) {
  return saver == Saver::AnotherProgram ? "another program's saves" : "this program's saves";
}

// Saves that return and wait in the journal behind a third program's read, while this program has
// the project open: 00-060 at 400, and wide rows that grow the file (their pages lie far into it,
// past what a copy cut at half of the file holds). The project then has kWithTheLargeSave wide rows.
void savesReturnAndWait(Saver saver, Database& db, const fs::path& file) {
  HeldRead reader;
  reader.file = file;
  reader.start();
  if (saver == Saver::AnotherProgram) {
    AnotherProgram other(file);
    EXPECT_EQ(other.save(), "") << "00-060 at 400";
    EXPECT_EQ(other.saveWideRows(), "");
    EXPECT_EQ(other.finish(), 0) << "it quits";
  } else {
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-060", 400); }), "");
    EXPECT_EQ(refusalOf([&] { addWideRows(db, AnotherProgram::kWideRowsFrom, AnotherProgram::kWideRows); }),
              "");
  }
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
  EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the saves wait in the journal";
}

// What a close of a file not whole leaves: nothing written into the file (`bytes` as they were), and
// the journal and its index beside it (`journal` byte for byte).
void nothingWrittenAndTheJournalBesideIt(const fs::path& file, const std::string& bytes,
                                         const std::string& journal) {
  EXPECT_TRUE(contentOf(file) == bytes) << "nothing was written into the file";
  EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal stays beside it";
  EXPECT_TRUE(fs::exists(file.string() + "-shm")) << "and its index";
}

// What opens once the whole file is back: every save that returned, a file that passes the engine's
// check, and no mark that keeps it out.
void opensWithEverySave(const fs::path& file) {
  EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
  AsItOpens back;
  ASSERT_EQ(refusalOf([&] { back = asItOpens(file); }), "");
  ASSERT_EQ(back.rows.size(), 30u);
  EXPECT_EQ(back.rows[3], "00-060|400") << "every save that returned";
  EXPECT_TRUE(back.whole);
  EXPECT_EQ(storedAlone(file).first, kWithTheLargeSave) << "the file alone holds them";
}

// How the file is cut: as a copy that stopped half-way leaves it, or every `cp` as it begins.
struct Cut {
  const char* name;
  std::optional<std::size_t> bytes;  // none: half of the file's pages

  std::string of(const std::string& whole) const {
    return whole.substr(0, bytes.value_or(whole.size() / 2048 * 1024));
  }
};
const std::vector<Cut> kCuts = {
    {"cut to half of its pages", std::nullopt},
    {"cut to its first page", 1024},
    {"cut under one page", 512},
    {"cut to nothing", 0},
};

// The first page of the file from which on every page up to `pages` has a frame in the journal
// `wal` (one run of it, started by the saves).
std::uint32_t firstOfTheLastPagesInTheJournal(const fs::path& wal, std::uint32_t pages) {
  constexpr std::size_t kHeader = 32, kFrame = 24 + 1024;
  const std::string journal = contentOf(wal);
  std::vector<bool> held(pages + 1);
  for (std::size_t at = kHeader; at + kFrame <= journal.size(); at += kFrame) {
    const auto* h = reinterpret_cast<const unsigned char*>(journal.data() + at);
    const std::uint32_t page =
        std::uint32_t{h[0]} << 24 | std::uint32_t{h[1]} << 16 | std::uint32_t{h[2]} << 8 | h[3];
    if (page <= pages) held[page] = true;
  }
  std::uint32_t from = pages + 1;
  while (from > 1 && held[from - 1]) --from;
  return from;
}

}  // namespace

TEST(TheLastProgramToCloseAProjectFileCutShort, LeavesItTheJournalAndTheWholeFilePutBackOpensWithEverySave) {
  // Saves that returned wait in the journal: another program's, which quit, or this program's own.
  // While this program, the last with the project open, still has it, the file is cut to half of its
  // pages, to its first page, or under one page (as a copy that stopped, or every `cp` as it
  // begins, leaves it); this program reads every wide row, or does not; the whole bytes are put
  // back before it closes, or after. A close of the cut file writes nothing into it and leaves the
  // journal and its index beside it byte for byte; a read of a file under a page is refused as one
  // of a damaged file, and no mark is left. Once the whole bytes are back, every save is there.
  enum class PutBack { BeforeTheClose, AfterTheClose };
  const MadeOnce project(makeProjectOfManyPages);
  for (const Saver saver : {Saver::AnotherProgram, Saver::ThisProgram})
    for (const Cut& cut : kCuts)
      for (const bool read : {true, false})
        for (const PutBack putBack : {PutBack::BeforeTheClose, PutBack::AfterTheClose}) {
          SCOPED_TRACE(nameOf(saver) + ", " + cut.name + (read ? ", a read" : ", no read") +
                       (putBack == PutBack::BeforeTheClose ? ", put back before the close"
                                                           : ", put back after the close"));
          TempFolder dir;
          const fs::path file = project.placedIn(dir);
          std::optional<Database> db(std::in_place, Database::open(file, kPw));
          savesReturnAndWait(saver, *db, file);
          const std::string whole = contentOf(file), journal = contentOf(file.string() + "-wal");
          const std::string cutBytes = cut.of(whole);
          rewriteInPlace(file, cutBytes);

          if (read) {
            const std::string refusal = refusalOf([&] { countOf(*db, "Wide"); });
            if (cutBytes.size() < 1024) {
              EXPECT_EQ(refusal, kCutShort) << "a file under a page is no other file";
            } else {
              EXPECT_TRUE(refusal.empty() || namesTheFileDamaged(refusal)) << refusal;
            }
            EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
          }
          if (putBack == PutBack::BeforeTheClose) rewriteInPlace(file, whole);
          db->close();
          if (putBack == PutBack::AfterTheClose) {
            nothingWrittenAndTheJournalBesideIt(file, cutBytes, journal);
            rewriteInPlace(file, whole);
          }
          opensWithEverySave(file);
        }
}

TEST(AnOpenWhoseOwnWriteBackMeetsTheFileCutShort, WritesNothingIntoItAndItsCloseLeavesTheJournalBesideIt) {
  // Another program's saves returned and wait in the journal; that program was killed. As this
  // program's open is about to write them back, the file is cut. Nothing is written into it, by the
  // open or by its close, which leaves the journal and its index beside the file; the open goes on,
  // or is refused as one of a file replaced as it was opened. Once the whole bytes are back, every
  // save is there.
  const MadeOnce project(makeProjectOfManyPages);
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(cut.name);
    TempFolder dir;
    const SavesOfAKilledProgram waiting = savesOfAKilledProgram(project, dir);
    const fs::path& file = waiting.file;
    const std::string cutBytes = cut.of(waiting.whole);
    holdAt(pausingvfs::At::WriteBackSyncsTheJournal, 0, [&] { rewriteInPlace(file, cutBytes); });
    std::optional<Database> db;
    const std::string refusal = refusalOf([&] { db.emplace(Database::open(file, kPw)); });
    EXPECT_TRUE(heldThere()) << "the moment came";
    pausingvfs::pause().armed = false;
    EXPECT_TRUE(refusal.empty() || refusal == kReplacedAsOpened) << refusal;
    db.reset();
    nothingWrittenAndTheJournalBesideIt(file, cutBytes, waiting.journal);
    rewriteInPlace(file, waiting.whole);
    opensWithEverySave(file);
  }
}

TEST(TheLastProgramToCloseAsTheFilesOwnBytesAreCopiedBackInPlace, LosesNoSaveOnceTheCopyIsWhole) {
  // Saves that returned wait in the journal (another program's, which quit, or this program's own).
  // The file's own bytes are copied back over it in place, slowly (cut first, a block at a time), as
  // this program, the last with the project open, closes: just after the cut, after the first block,
  // or with a few blocks written. Once the copy is whole, the project opens with every save.
  const MadeOnce project(makeProjectOfManyPages);
  for (const Saver saver : {Saver::AnotherProgram, Saver::ThisProgram})
    for (const std::size_t blocksFirst : {0u, 1u, 8u}) {
      SCOPED_TRACE(nameOf(saver) + ", the close after " + std::to_string(blocksFirst) + " blocks copied");
      TempFolder dir;
      const fs::path file = project.placedIn(dir);
      std::optional<Database> db(std::in_place, Database::open(file, kPw));
      savesReturnAndWait(saver, *db, file);
      const std::string whole = contentOf(file);
      ASSERT_GT(whole.size(), 16 * SlowCopyInPlace::kBlock);
      SlowCopyInPlace copy(file, whole, blocksFirst);
      db->close();
      EXPECT_EQ(copy.finish(), 0);
      opensWithEverySave(file);
    }
}

TEST(AReadAsTheFilesOwnBytesAreCopiedBackInPlace, LeavesNoMarkOnTheJournalAndLosesNoSave) {
  // Another program's saves returned and wait in the journal behind a read; that program quit. The
  // file's own bytes (a copy kept while the saves waited) are copied back over it in place, slowly;
  // this program, which has had the project open since before the saves, reads every wide row
  // meanwhile (after its idle write-back was put off for the copy, or without it), and meets pages
  // the copy has not written yet. The read is refused as one of a file replaced (or reads), but the
  // copy holds the very state the journal continues: no mark keeps the journal out, and once the
  // copy is whole the project opens with every save, as it does once this program has closed.
  const MadeOnce project(makeProjectOfManyPages);
  for (const bool idleWriteBack : {false, true})
    for (const std::size_t blocksFirst : {1u, 8u, 16u}) {
      SCOPED_TRACE(std::to_string(blocksFirst) + " blocks copied as the read begins" +
                   (idleWriteBack ? ", after an idle write-back" : ""));
      TempFolder dir;
      const fs::path file = project.placedIn(dir);
      std::optional<Database> db(std::in_place, Database::open(file, kPw));
      savesReturnAndWait(Saver::AnotherProgram, *db, file);
      const std::string whole = contentOf(file);
      SlowCopyInPlace copy(file, whole, blocksFirst);
      if (idleWriteBack) writeBackPending();
      const std::string refusal = refusalOf([&] { countOf(*db, "Wide"); });
      EXPECT_TRUE(refusal.empty() || refusal == kReplaced || namesTheFileDamaged(refusal)) << refusal;
      EXPECT_EQ(copy.finish(), 0);
      EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
      EXPECT_EQ(refusalOf([&] { asItOpens(file); }), "") << "opened while this program has it open";
      db->close();
      opensWithEverySave(file);
    }
}

TEST(AProjectFileHalfCopiedBackInPlace, IsNeverTakenForOneAWriteBackCutShortAndLosesNoSave) {
  // Another program's save writes anew every page at the file's end (the wide rows of the tail),
  // then 00-060 at 400, behind a third program's read; that program is killed, or stays open. The
  // file alone is copied back over itself in place, slowly, and another program opens the project
  // when the copy has written just past the page from which the journal holds every page, or
  // further: every page still to come is in the journal, but the file's first page is the one it had
  // before, never one a write-back wrote. The program still open runs its idle write-back meanwhile.
  // Nothing is written into the copy while it runs: the open is refused writing nothing, or opens the
  // file once the copy is whole; either way every save reaches the file.
  enum class Saved { Killed, StillOpen };
  const MadeOnce project(makeProjectWithATail);
  constexpr std::int64_t kAllWide = kTailAfter + kTailRows;
  for (const Saved program : {Saved::Killed, Saved::StillOpen})
    for (const std::uint32_t pagesPast : {1u, 100u, 250u}) {
      SCOPED_TRACE(std::string(program == Saved::Killed ? "the program that saved killed"
                                                        : "that program still open") +
                   ", the copy " + std::to_string(pagesPast) + " pages past the journal's first page");
      TempFolder dir;
      const fs::path file = project.placedIn(dir);
      std::optional<AnotherProgram> other(std::in_place, file);
      {
        HeldRead reader;
        reader.file = file;
        reader.start();
        EXPECT_EQ(other->saveWritingTheTailAnew(), "");
        EXPECT_EQ(other->save(), "") << "00-060 at 400";
        reader.endRead();
        EXPECT_EQ(reader.finish(), 0);
      }
      if (program == Saved::Killed) {
        other->kill();
        other.reset();
      }
      const std::string whole = contentOf(file), journal = contentOf(file.string() + "-wal");
      const auto pages = static_cast<std::uint32_t>(whole.size() / 1024);
      const std::uint32_t from = firstOfTheLastPagesInTheJournal(file.string() + "-wal", pages);
      ASSERT_LT(from + pagesPast, pages) << "the journal holds every page of the file's end";
      const std::size_t blocksFirst =
          (std::size_t{from + pagesPast} * 1024 + SlowCopyInPlace::kBlock - 1) / SlowCopyInPlace::kBlock;
      ASSERT_LT(blocksFirst * SlowCopyInPlace::kBlock, whole.size()) << "the copy is under way";

      SlowCopyInPlace copy(file, whole, blocksFirst);
      if (other) {
        const std::string idle = other->look();
        EXPECT_TRUE(idle.empty() || namesTheFileDamaged(idle)) << idle;
      }
      std::optional<Database> db;
      const std::string refusal = refusalOf([&] { db.emplace(Database::open(file, kPw)); });
      EXPECT_EQ(copy.finish(), 0);
      if (db) {
        EXPECT_EQ(readingsOf(*db)[3], "00-060|400") << "the open reads every save";
        EXPECT_EQ(tailRowsWrittenAnew(*db), kTailRows);
        db->close();
      } else {
        EXPECT_TRUE(refusal == kReplacedAsOpened || refusal == kCutShort) << refusal;
        EXPECT_TRUE(contentOf(file) == whole) << "nothing was written into the copy";
        EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "the journal is as it was";
      }
      if (other) {
        EXPECT_EQ(other->finish(), 0);
      }
      EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
      Database back = Database::open(file, kPw);
      EXPECT_EQ(back.openQuery("PRAGMA integrity_check").get(0).toText(), "ok");
      EXPECT_EQ(readingsOf(back)[3], "00-060|400") << "every save that returned";
      EXPECT_EQ(countOf(back, "Wide"), kAllWide);
      EXPECT_EQ(tailRowsWrittenAnew(back), kTailRows);
    }
}

TEST(AFileAWriteBackCutShortAfterItsFirstWrite, StillOpensWithEverySaveAfterAReadersSnapshotAndAnotherSave) {
  // Another program's large save (wide rows that grow the file) waits in the journal; its write-back
  // writes the first page and is killed. A third program's read then holds a snapshot, and this
  // program saves a change to a page the file lacks (the last wide row): the write-back after that
  // save could not write the first page (its latest frame is past the snapshot), and would not
  // complete the file. The project still opens with every save, while this program has it open and
  // after, and no mark is left.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProjectOfManyPages(file);
  std::optional<Database> db(std::in_place, Database::open(file, kPw));
  const std::string before = contentOf(file);
  ASSERT_TRUE(aWriteBackKilledAfterItsFirstWrite(file)) << "held after its first write";
  ASSERT_EQ(contentOf(file).size(), before.size()) << "the pages that grow the file were not written";

  HeldRead snapshot;
  snapshot.file = file;
  snapshot.start();
  EXPECT_EQ(refusalOf([&] {
              Transaction t(*db);
              db->execute("UPDATE Wide SET A = ? WHERE rowid = (SELECT max(rowid) FROM Wide)",
                          {Value("changed")});
              t.commit();
            }),
            "")
      << "the save returns";
  snapshot.endRead();
  EXPECT_EQ(snapshot.finish(), 0);
  writeBackPending();

  // Another open while this program still has the project open (the journal's index as the write-backs
  // left it), and once every program has closed it.
  for (const bool stillOpen : {true, false}) {
    SCOPED_TRACE(stillOpen ? "while this program has it open" : "once it has closed");
    if (!stillOpen) db.reset();
    const std::string refusal = refusalOf([&] {
      Database again = Database::open(file, kPw);
      EXPECT_EQ(again.openQuery("PRAGMA integrity_check").get(0).toText(), "ok");
      EXPECT_EQ(countOf(again, "Wide"), kWithTheLargeSave);
      EXPECT_EQ(
          again.openQuery("SELECT A FROM Wide WHERE rowid = (SELECT max(rowid) FROM Wide)").get(0).toText(),
          "changed");
    });
    EXPECT_EQ(refusal, "");
  }
  EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
  EXPECT_EQ(storedAlone(file).first, kWithTheLargeSave) << "the file alone holds every save";
}

TEST(TheSizeOfAProjectFileRead, ComesAfterItsFirstPageSoACopyThatCutsItMeanwhileIsSeenCut) {
  // Another program's saves wait in the journal; that program was killed. As this program's open
  // ends, between its read of the file's first page and of its size, a copy of the file's own bytes
  // cuts the file and writes its first pages again, then stands still: the open sees the file cut
  // (it reads the size after the page), writes nothing into it, and is refused; the copy ended, the
  // project opens with every save.
  TempFolder dir;
  const SavesOfAKilledProgram waiting = savesOfAKilledProgram(MadeOnce(makeProjectOfManyPages), dir);
  const fs::path& file = waiting.file;
  std::optional<SlowCopyInPlace> copy;
  holdAt(pausingvfs::At::FirstPageReadUnderTheWriteBacksLock, 0,
         [&] { copy.emplace(file, waiting.whole, 4, /*holdThere=*/true); });
  std::optional<Database> db;
  const std::string refusal = refusalOf([&] { db.emplace(Database::open(file, kPw)); });
  EXPECT_TRUE(heldThere()) << "the moment came";
  pausingvfs::pause().armed = false;
  EXPECT_FALSE(db.has_value()) << "the open does not go on into a file cut short";
  EXPECT_TRUE(refusal == kReplacedAsOpened || refusal == kCutShort) << refusal;
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->finish(), 0);
  db.reset();
  nothingWrittenAndTheJournalBesideIt(file, waiting.whole, waiting.journal);
  opensWithEverySave(file);
}
