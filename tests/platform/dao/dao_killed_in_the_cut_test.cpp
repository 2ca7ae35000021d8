// A program whose run of saves is refused (a copy put over the project) cuts the run's refused saves
// from the journal, and may die as it does: killed, crashed, ended by the machine for want of
// memory. Wherever it dies, the journal, as every program rebuilds the journal's index from it, and
// the index the other programs go on with agree: another program's save that returned afterwards is
// never lost, whether every program is then killed or every one ends as usual.
//
// A test program of its own: the refused program dies inside the cut, a moment that only the file
// system layer under the layer's own (registered here before the layer first opens a file) and the
// engine's own system calls reach.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
#include "platform/dao/detail/filecheck.h"
#include "rewrite_helpers.h"
#include "saves_waiting.h"
#include "temp_folder.h"

using namespace dao;
using namespace journalfiles;
using namespace rewrite;
using namespace heldsteps;
using namespace saveswaiting;
namespace fs = std::filesystem;

namespace {

[[maybe_unused]] const bool kPausingUnderTheLayer = [] {
  pausingvfs::registerAs("pausing", true);
  return true;
}();

// A project (of many pages) saved once since the user's older backup of it (`older`): 00-020 at 150,
// written back. A third program's read holds the journal; another program's save (00-060 at 400)
// returns and waits there; the refused program begins a run of saves and saves in it (`runSaves`;
// where none is given, 00-040 at 401). The user keeps the project's bytes as they are then (`kept`)
// and copies the older backup over the project in place. The refused program's next save is its own
// step 1, `nextSave`; the other program's own steps are `otherSteps`.
struct ARunOfSavesMeetsACopy {
  TempFolder dir;
  fs::path file;
  std::string older, kept;
  std::optional<SaveRun> run;  // the refused program's, in that program
  std::optional<AnotherProgram> other, refused;
  HeldRead first, second;

  ARunOfSavesMeetsACopy(const MadeOnce& project, AnotherProgram::OwnStep nextSave,
                        AnotherProgram::OwnStep runSaves = nullptr,
                        std::vector<AnotherProgram::OwnStep> otherSteps = {})
      : file(project.placedIn(dir)) {
    older = contentOf(file);
    {
      Database saver = Database::open(file, kPw);
      saveOnce(saver, "00-020", 150);
    }
    other.emplace(file, std::move(otherSteps));
    if (!runSaves) runSaves = [](Database& db) { saveOnce(db, "00-040", 401); };
    refused.emplace(file, std::vector<AnotherProgram::OwnStep>{[this, runSaves](Database& db) {
                                                                 run.emplace(db);
                                                                 runSaves(db);
                                                               },
                                                               std::move(nextSave)});
    first.file = second.file = file;
    first.start();
    EXPECT_EQ(other->save(), "") << "00-060 at 400, waiting";
    EXPECT_EQ(refused->ownStep(0), "") << "the run's saves";
    kept = contentSeenOutside(file);
    rewriteInPlace(file, older);
  }

  // Once the refused program has gone: the project's own bytes go back; the first read ends and a
  // second one begins at once, so that no write-back empties the journal while the other program
  // reads (00-040 as `at040`) and saves 00-060 at 401, which returns.
  void ownBytesBackAndAnotherSave(const std::string& at040) {
    ownBytesBackAndANewRead();
    EXPECT_EQ(other->whatItReads(),
              "read " + std::to_string(kProjectWideRows) + " 00-020|150 " + at040 + " 00-060|400");
    EXPECT_EQ(other->save(), "") << "00-060 at 401";
  }

  // The project's own bytes go back; the first read ends and a second one begins at once, and holds.
  void ownBytesBackAndANewRead() {
    rewriteInPlace(file, kept);
    first.endRead();
    second.start();
    EXPECT_EQ(first.finish(), 0);
  }

  // Every program killed (the machine losing power would leave the same), or every one ending as
  // usual; then the next open is not refused, and once it has closed the project opens with every
  // save that returned (and 00-040 as `at040`), whole. What became of the other program's later save.
  enum class LaterSave { Kept, Lost, OpenRefused };
  LaterSave endEveryProgramAndOpen(bool killed, const std::string& at040) {
    if (killed) {
      other->kill();
      ::kill(second.pid, SIGKILL);
      otherprogram::waitFor(second.pid);
    } else {
      second.endRead();
      EXPECT_EQ(second.finish(), 0);
      EXPECT_EQ(other->finish(), 0);
    }
    const std::string refusal = refusalOf([&] { Database::open(file, kPw).close(); });
    EXPECT_EQ(refusal, "") << "the next open";
    if (!refusal.empty()) return LaterSave::OpenRefused;
    std::vector<std::string> rows;
    EXPECT_EQ(refusalOf([&] { rows = readingsOf(file); }), "");
    opensWith(file, {"00-020|150", at040, "00-060|401"}, kProjectWideRows);
    return rows.size() > 3 && rows[3] == "00-060|401" ? LaterSave::Kept : LaterSave::Lost;
  }
};

// Where inside the cut of its refused saves the refused program dies, as seen under the layer: as it
// reads the header of the frame that commits the first of them (just before its writes), at the
// engine's write of that header as zeros (before the call, or after it), or once the journal's sync
// after that write is done.
enum class DiesAt { FramesHeaderRead, BeforeTheFramesWrite, AfterTheFramesWrite, AfterTheSync };

void killThisProgram() { ::kill(::getpid(), SIGKILL); }

// The refused program's next save (00-020 at 170), in which it dies at `at`.
AnotherProgram::OwnStep nextSaveDyingAt(DiesAt at) {
  return [at](Database& db) {
    switch (at) {
      case DiesAt::FramesHeaderRead:
        holdAt(pausingvfs::At::JournalFrameHeaderRead, 0, killThisProgram);
        break;
      case DiesAt::BeforeTheFramesWrite:
        pausingvfs::atZeroedHeaderWrite(pausingvfs::ZeroedHeaderWrite::BeforeTheCall, killThisProgram);
        break;
      case DiesAt::AfterTheFramesWrite:
        pausingvfs::atZeroedHeaderWrite(pausingvfs::ZeroedHeaderWrite::AfterTheCall, killThisProgram);
        break;
      case DiesAt::AfterTheSync:
        holdAt(pausingvfs::At::ZeroedHeaderSynced, 0, killThisProgram);
        break;
    }
    saveOnce(db, "00-020", 170);
  };
}

// Whether the journal beside `file` holds a frame whose header is all zeros among those it holds:
// the cut of refused saves wrote it.
bool aFramesHeaderZeroed(const fs::path& file) {
  constexpr std::size_t kRunHeader = 32, kFrameHeader = 24, kPage = 1024;
  const std::string journal = contentOf(file.string() + "-wal");
  for (std::size_t at = kRunHeader; at + kFrameHeader + kPage <= journal.size(); at += kFrameHeader + kPage)
    if (std::all_of(journal.begin() + static_cast<std::ptrdiff_t>(at),
                    journal.begin() + static_cast<std::ptrdiff_t>(at + kFrameHeader),
                    [](char b) { return b == 0; }))
      return true;
  return false;
}

// Whether both copies of the header of the journal's index beside `file` are cleared (the cut of
// refused saves clears them).
bool theIndexsHeaderCleared(const fs::path& file) {
  const std::string index = contentOf(file.string() + "-shm").substr(0, 96);
  return index.size() == 96 && std::all_of(index.begin(), index.end(), [](char b) { return b == 0; });
}

// How many frames the engine counts in the journal beside `file` as it rebuilds the journal's index
// from it: read from a copy of the file and the journal alone, by a raw engine's write-back of it.
int framesTheEngineRebuilds(const fs::path& file) {
  TempFolder alone;
  const fs::path copy = alone / "Road.mdb";
  fs::copy_file(file, copy);
  fs::copy_file(file.string() + "-wal", copy.string() + "-wal");
  sqlite3* raw = openRaw(copy);
  int frames = -1;
  sqlite3_stmt* s = nullptr;
  if (raw && sqlite3_prepare_v2(raw, "PRAGMA wal_checkpoint(PASSIVE)", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    frames = sqlite3_column_int(s, 1);
  sqlite3_finalize(s);
  sqlite3_close_v2(raw);
  return frames;
}

}  // namespace

TEST(AProgramKilledAsItCutsItsRefusedSaves, LeavesAJournalThatKeepsAnotherProgramsLaterSave) {
  // The refused program dies inside the cut: before its writes, at the frame's write (before or
  // after the call) or once the journal is synced after it. It leaves no mark. The project's own
  // bytes go back, and the other program reads and saves 00-060 at 401 (it returns). Every program
  // is then killed, or every one ends as usual: the next open has every save that returned, whole,
  // and the run's save (00-040 at 401) where the program died before the frame's write (a killed
  // program's committed save, which every program read), never where it died after it.
  struct Case {
    const char* name;
    DiesAt at;
    const char* at040;  // what every program reads of 00-040 after the death
  };
  const Case cases[] = {
      {"as it reads the frame's header, before its writes", DiesAt::FramesHeaderRead, "00-040|401"},
      {"at the frame's write, before the call", DiesAt::BeforeTheFramesWrite, "00-040|401"},
      {"at the frame's write, after the call", DiesAt::AfterTheFramesWrite, "00-040|100"},
      {"once the journal is synced after the frame's write", DiesAt::AfterTheSync, "00-040|100"},
  };
  const MadeOnce project(makeProjectOfManyPages);
  for (const Case& c : cases)
    for (const bool killed : {true, false}) {
      SCOPED_TRACE(std::string("the refused program killed ") + c.name + ", then every program " +
                   (killed ? "killed" : "ending as usual"));
      ARunOfSavesMeetsACopy at(project, nextSaveDyingAt(c.at));
      EXPECT_TRUE(at.refused->diesIn(1)) << "its next save is refused, and it dies in the cut";
      EXPECT_FALSE(fs::exists(markOf(at.file))) << "no mark";
      at.ownBytesBackAndAnotherSave(c.at040);
      at.endEveryProgramAndOpen(killed, c.at040);
    }
}

TEST(ARunOfSavesCutFromTheJournal, LeavesFramesPastTheJournalsEndThatNoLaterOpenTakesForDamage) {
  // The refused program's run holds three saves (00-040 at 401, 402 and 403), cut from the journal as
  // its next save is refused, the program killed once the cut has written the frame's header, or not
  // killed. The project's own bytes go back, the read that held ends and a new one holds, and a
  // program that opens then reads and saves 00-060 at 411, which returns: it cannot start the journal
  // again, so its save goes over the frames of the first refused save, and those of the other two lie
  // past where the engine's rebuild of the journal's index stops, whole and chaining among
  // themselves. Every program then ends, the read last: every later open opens with every save that
  // returned and none of the run's.
  const MadeOnce project(makeProjectOfManyPages);
  const AnotherProgram::OwnStep nextSave = [](Database& db) { saveOnce(db, "00-020", 170); };
  // Each as many frames as another program's save of one reading.
  const AnotherProgram::OwnStep threeSaves = [](Database& db) {
    for (const double at : {401, 402, 403}) saveOnce(db, "00-040", at);
  };
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "the refused program killed once the cut wrote the frame's header"
                        : "the refused program not killed");
    ARunOfSavesMeetsACopy at(project, killed ? nextSaveDyingAt(DiesAt::AfterTheFramesWrite) : nextSave,
                             threeSaves);
    if (killed) {
      EXPECT_TRUE(at.refused->diesIn(1)) << "its next save is refused, and it dies in the cut";
    } else {
      EXPECT_EQ(at.refused->ownStep(1), kReplaced);
    }
    at.ownBytesBackAndANewRead();
    {
      AnotherProgram opensLater(at.file, {[](Database& db) { saveOnce(db, "00-060", 411); }});
      EXPECT_EQ(opensLater.whatItReads(),
                "read " + std::to_string(kProjectWideRows) + " 00-020|150 00-040|100 00-060|400");
      EXPECT_EQ(opensLater.ownStep(0), "") << "00-060 at 411";
      EXPECT_EQ(opensLater.finish(), 0);
    }
    EXPECT_EQ(at.other->finish(), 0);
    if (!killed) {
      EXPECT_EQ(at.refused->finish(), 0);
    }
    at.second.endRead();
    EXPECT_EQ(at.second.finish(), 0);
    {
      // A byte of the log's first frame changed in place, the leftovers past the log's end as they
      // are: still refused as a damaged journal, writing nothing.
      const fs::path wal = at.file.string() + "-wal";
      const std::string whole = contentOf(at.file), journal = contentOf(wal);
      std::string changed = journal;
      changed[32 + 24 + 300] = static_cast<char>(changed[32 + 24 + 300] ^ 0x10);
      std::ofstream(wal, std::ios::binary | std::ios::trunc) << changed;
      EXPECT_EQ(refusalOf([&] { Database::open(at.file, kPw); }),
                "The journal 'Road.mdb-wal' beside 'Road.mdb' is damaged: some of its pages fail this file's "
                "check. The file was not opened, and nothing was changed.");
      EXPECT_TRUE(contentOf(at.file) == whole && contentOf(wal) == changed) << "nothing was written";
      std::ofstream(wal, std::ios::binary | std::ios::trunc) << journal;
      // The layer counts the journal's frames, without an index, where the engine's rebuild of the
      // index from it (of a copy of the file and the journal alone) stops.
      const int rebuilt = framesTheEngineRebuilds(at.file);
      EXPECT_GT(rebuilt, 0);
      EXPECT_EQ(detail::journalOnDisk(wal).value_or(detail::JournalOnDisk{}).frames,
                static_cast<std::uint32_t>(rebuilt));
    }
    for (int open = 1; open <= 3; ++open)
      EXPECT_EQ(refusalOf([&] { Database::open(at.file, kPw).close(); }), "") << "open " << open;
    opensWith(at.file, {"00-020|150", "00-040|100", "00-060|411"}, kProjectWideRows);
  }
}

TEST(AProgramKilledUnforcedAsItsRunOfSavesIsRefused, NeverLosesAnotherProgramsLaterSave) {
  // As above, but unforced: a plain kill is sent to the refused program a moment after it is asked
  // for its next save, the moment swept over that save's length in turn (taken from a save refused
  // alike that nothing kills), so that the kill lands at any moment of the refused step, inside the
  // cut among them. Every program is then killed. Where the kill landed is told from what it left:
  // the index's header cleared or not, a frame's header zeroed in the journal or not, a mark or not.
  const MadeOnce project(makeProjectOfManyPages);
  const auto nextSave = [](Database& db) { saveOnce(db, "00-020", 170); };
  std::chrono::microseconds length{};
  {
    ARunOfSavesMeetsACopy at(project, nextSave);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(at.refused->ownStep(1), kReplaced);
    length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    at.ownBytesBackAndAnotherSave("00-040|100");
    at.endEveryProgramAndOpen(true, "00-040|100");
  }
  constexpr int kTries = 40;
  // Where the kills landed: before the cut wrote anything, with the header cleared alone, with the
  // frame's header zeroed alone, with both, or once the mark was written; and the tries that lost the
  // other program's later save.
  int nothing = 0, headerOnly = 0, frameOnly = 0, both = 0, marked = 0, lost = 0, refused = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const auto after = length * attempt / (kTries * 5 / 4);
    SCOPED_TRACE("try " + std::to_string(attempt) + ", killed " + std::to_string(after.count()) +
                 " us after it was asked for its next save");
    ARunOfSavesMeetsACopy at(project, nextSave);
    at.refused->beginOwnStep(1);
    std::this_thread::sleep_for(after);
    at.refused->kill();
    const bool mark = fs::exists(markOf(at.file)), zeroed = aFramesHeaderZeroed(at.file),
               cleared = theIndexsHeaderCleared(at.file);
    ++(mark ? marked : zeroed && cleared ? both : zeroed ? frameOnly : cleared ? headerOnly : nothing);
    // The run's save is cut for every program once the frame's header is zeroed.
    const char* const at040 = mark || zeroed ? "00-040|100" : "00-040|401";
    at.ownBytesBackAndAnotherSave(at040);
    switch (at.endEveryProgramAndOpen(true, at040)) {
      case ARunOfSavesMeetsACopy::LaterSave::Kept:
        break;
      case ARunOfSavesMeetsACopy::LaterSave::Lost:
        ++lost;
        break;
      case ARunOfSavesMeetsACopy::LaterSave::OpenRefused:
        ++refused;
        break;
    }
  }
  std::printf(
      "The refused step took %lld us. Of %d kills, %d landed before the cut wrote anything, %d with the "
      "index's header cleared alone, %d with the frame's header zeroed alone, %d with both, %d once the "
      "mark was written; the other program's later save was lost after %d, and the next open refused "
      "after %d.\n",
      static_cast<long long>(length.count()), kTries, nothing, headerOnly, frameOnly, both, marked, lost,
      refused);
}

TEST(TheCutOfARunsRefusedSaves, ClearsBothCopiesOfTheIndexsHeaderSoThatNoLaterSaveGoesPastIt) {
  // The other program begins a save (00-060 at 411) before the refused program's next save, and
  // stands still just before it asks for the writer's lock: its engine has fixed its snapshot, which
  // counts the run's save. The refused program's next save is refused, and cuts the run's save from
  // the journal; the project's own bytes go back, and the read that held ends; then the other
  // program's save goes on, its snapshot older than the cut, and returns, written after the last
  // save the journal holds once cut (never after the cut frame, where the next rebuild of the index
  // would drop it, nor written back with the cut save). Once every program has ended, the project
  // opens with every save that returned and nothing of the run.
  const MadeOnce project(makeProjectOfManyPages);
  Signal asks, goOn;
  const AnotherProgram::OwnStep nextSave = [](Database& db) { saveOnce(db, "00-020", 170); };
  const AnotherProgram::OwnStep laterSave = [&](Database& db) {
    holdAt(pausingvfs::At::WritersLockAsked, 0, [&] {
      asks.give();
      goOn.wait();
    });
    saveOnce(db, "00-060", 411);
  };
  ARunOfSavesMeetsACopy at(project, nextSave, nullptr, {laterSave});
  at.other->beginOwnStep(0);
  ASSERT_TRUE(asks.wait());
  EXPECT_EQ(at.refused->ownStep(1), kReplaced);
  rewriteInPlace(at.file, at.kept);
  at.first.endRead();
  EXPECT_EQ(at.first.finish(), 0);
  goOn.give();
  EXPECT_EQ(at.other->answer(), "") << "00-060 at 411 returns";
  EXPECT_EQ(at.refused->finish(), 0);
  EXPECT_EQ(at.other->finish(), 0);
  EXPECT_EQ(refusalOf([&] { Database::open(at.file, kPw).close(); }), "") << "the next open";
  opensWith(at.file, {"00-020|150", "00-040|100", "00-060|411"}, kProjectWideRows);
}

TEST(TheCutOfARunsRefusedSaves, HoldsOffEveryWriteBackWhileItWrites) {
  // The refused program's run saves 00-040 at 401 and changes a wide row, whose page no other save
  // waiting in the journal writes; the read that held ends, so that a write-back could write the
  // journal into the file. The refused program's next save is refused, and stands still inside the
  // cut of the run's saves, as it reads the header of the frame it is about to write; meanwhile the
  // project's own bytes go back, and the other program reads and writes the journal back (its idle
  // write-back). Once the cut is done and every program has ended, the project opens with every
  // save that returned (00-060 at 400) and nothing of the run: no write-back wrote the run's pages
  // into the file while they were being cut.
  const MadeOnce project(makeProjectOfManyPages);
  Signal inTheCut, goOn;
  const AnotherProgram::OwnStep nextSave = [&](Database& db) {
    holdAt(pausingvfs::At::JournalFrameHeaderRead, 0, [&] {
      inTheCut.give();
      goOn.wait();
    });
    saveOnce(db, "00-020", 170);
  };
  const AnotherProgram::OwnStep runSaves = [](Database& db) {
    saveOnce(db, "00-040", 401);
    db.execute("UPDATE Wide SET A = 'refused' WHERE rowid = 1");
  };
  ARunOfSavesMeetsACopy at(project, nextSave, runSaves);
  at.first.endRead();
  EXPECT_EQ(at.first.finish(), 0);
  at.refused->beginOwnStep(1);
  ASSERT_TRUE(inTheCut.wait());
  rewriteInPlace(at.file, at.kept);
  EXPECT_EQ(at.other->look(), "");
  goOn.give();
  EXPECT_EQ(at.refused->answer(), kReplaced);
  EXPECT_EQ(at.refused->finish(), 0);
  EXPECT_EQ(at.other->finish(), 0);
  EXPECT_EQ(refusalOf([&] { Database::open(at.file, kPw).close(); }), "") << "the next open";
  opensWith(at.file, {"00-020|150", "00-040|100", "00-060|400"}, kProjectWideRows);
  Database db = Database::open(at.file, kPw);
  EXPECT_EQ(db.openQuery("SELECT A FROM Wide WHERE rowid = 1").get(0).toText(), widerows::wideText(0, 'a'));
}
