// The journal's index beside the project is this program's own only while the path names the index
// its engine mapped: once the index is removed (a tidy-up of files that look temporary) or another
// file stands at its name, another program that opens makes an index of its own from the journal,
// with its own count of the journal's frames and its own writer's lock. This program then reads,
// saves, writes back and deletes nothing by the index it mapped: its step is refused by name, no
// mark is left, and the journal keeps every save that returned for the program on the index at the
// path, and for the next open. A write-back of this program met by it between two of its page writes
// writes nothing more, as it does when the index is moved back in the meantime and only the journal's
// header tells it that the journal started again.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What a step refused for the journal's index removed or replaced under it says.
const std::string kIndexGone =
    "The journal's index 'Road.mdb-shm' beside 'Road.mdb' was removed or replaced while the project was "
    "open; nothing was saved. Open the project again: it goes on with every save that returned.";

fs::path indexBeside(const fs::path& file) { return file.string() + "-shm"; }

// The user, or a tool that tidies up files that look temporary, removes the journal's index.
void removeTheIndex(const fs::path& file) {
  EXPECT_TRUE(fs::remove(indexBeside(file))) << "the index was there";
}

// A raw engine's read of the project, held while it lives, on the index at the path as it starts.
class ReadHeld {
 public:
  explicit ReadHeld(const fs::path& file) {
    read_.file = file;
    read_.start();
  }
  ~ReadHeld() {
    read_.endRead();
    EXPECT_EQ(read_.finish(), 0);
  }
  ReadHeld(const ReadHeld&) = delete;
  ReadHeld& operator=(const ReadHeld&) = delete;

 private:
  HeldRead read_;
};

// The project's file, its journal and the journal's index as another program finds them (each by
// a digest of its bytes, or "none"): read from another process while this one has the file open.
std::string besideSeenOutside(const fs::path& file) {
  return otherprogram::textWithin(
             std::chrono::seconds(30),
             [&] {
               std::string seen;
               for (const char* end : {"", "-wal", "-shm"}) {
                 const fs::path name = file.string() + end;
                 seen +=
                     std::string(end) + " " +
                     (fs::exists(name) ? std::to_string(std::hash<std::string>{}(contentOf(name))) : "none") +
                     ";";
               }
               return seen;
             })
      .value_or("(no answer)");
}

// What opens once every program has closed the project: no mark, a file that passes the engine's
// check, the readings 00-020 to 00-080 as `rows`; and the file alone holds them.
void opensWithReadings(const fs::path& file, const std::vector<std::string>& rows) {
  EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
  AsItOpens back;
  ASSERT_EQ(refusalOf([&] { back = asItOpens(file); }), "");
  ASSERT_EQ(back.rows.size(), 30u);
  EXPECT_EQ(std::vector<std::string>(back.rows.begin() + 1, back.rows.begin() + 5), rows);
  EXPECT_TRUE(back.whole);
  EXPECT_EQ(storedAlone(file).second, back.rows) << "the file alone holds them";
}

// A step of this program on the project `file`, open as `db`: its refusal.
using StepOn = std::function<std::string(Database& db, const fs::path& file)>;
std::string aRead(Database& db, const fs::path&) {
  return refusalOf([&] { readingsOf(db); });
}
std::string aSave(Database& db, const fs::path&) {
  return refusalOf([&] { saveOnce(db, "00-080", 180); });
}
std::string anIdleWriteBack(Database&, const fs::path&) {
  return refusalOf([] { writeBackPending(); });
}
// A second connection of this program (another window's), on the index its first one mapped.
std::string anotherConnectionOpened(Database&, const fs::path& file) {
  return refusalOf([&] { Database::open(file, kPw); });
}

struct ThisProgramsStep {
  const char* name;
  StepOn step;
  bool refused;  // the step itself is refused (an idle write-back says nothing)
};
const ThisProgramsStep kThisProgramsSteps[] = {
    {"a read", aRead, true},
    {"a save", aSave, true},
    {"an idle write-back", anIdleWriteBack, false},
    {"another connection opened", anotherConnectionOpened, true},
};

// The guard's `stat` of the journal's index fails once from when it is armed, as a network mount may
// answer; the system's `stat` is put back at the end of the scope.
bool indexStatFails = false;
int indexStatFailingOnce(const char* path, struct stat* out) {
  if (indexStatFails && std::string_view(path).ends_with("-shm")) {
    indexStatFails = false;
    errno = EIO;
    return -1;
  }
  return ::stat(path, out);
}
struct IndexStatFailingOnce {
  IndexStatFailingOnce() {
    indexStatFails = true;
    detail::usePathStat(indexStatFailingOnce);
  }
  ~IndexStatFailingOnce() {
    indexStatFails = false;
    detail::usePathStat(nullptr);
  }
  IndexStatFailingOnce(const IndexStatFailingOnce&) = delete;
  IndexStatFailingOnce& operator=(const IndexStatFailingOnce&) = delete;
};

}  // namespace

TEST(TheJournalsIndexRemovedThenAnotherProgramOpens, RefusesThisProgramsNextStepByNameAndLosesNoSave) {
  // This program saves (00-020 at 150), where a read on the index holds it in the journal or not.
  // The index is removed; another program opens, making an index of its own from the journal (its
  // open writes this program's save back), and saves (00-060 at 400), where a read on its index holds
  // that save in the journal or not. This program's step is refused by name, and so is every step
  // after it: it reads nothing by the index it mapped (which no longer counts the journal's frames),
  // writes no save at its own count into a journal the other program writes, and writes nothing back
  // by it. The other program saves on (00-060 at 401). Once every program has closed, the project
  // opens with every save that returned, whole, and no mark.
  for (const ThisProgramsStep& s : kThisProgramsSteps)
    for (const bool readHoldsThisSave : {true, false})
      for (const bool readHoldsTheOthers : {true, false}) {
        SCOPED_TRACE(std::string(s.name) + (readHoldsThisSave ? ", this program's save held" : "") +
                     (readHoldsTheOthers ? ", the other program's saves held" : ""));
        TempFolder dir;
        const fs::path file = dir / "Road.mdb";
        makeProject(file);
        std::optional<Database> db(std::in_place, Database::open(file, kPw));
        std::optional<ReadHeld> onTheFirstIndex;
        if (readHoldsThisSave) onTheFirstIndex.emplace(file);
        EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
        removeTheIndex(file);
        AnotherProgram other(file);
        std::optional<ReadHeld> onTheNewIndex;
        if (readHoldsTheOthers) onTheNewIndex.emplace(file);
        EXPECT_EQ(other.save(), "") << "00-060 at 400";
        EXPECT_EQ(s.step(*db, file), s.refused ? kIndexGone : "");
        EXPECT_EQ(aRead(*db, file), kIndexGone) << "a read after it";
        EXPECT_EQ(aSave(*db, file), kIndexGone) << "a save after it";
        EXPECT_EQ(other.save(), "") << "00-060 at 401";
        EXPECT_EQ(other.whatItReads(), "read 0 00-020|150 00-040|100 00-060|401");
        EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
        onTheNewIndex.reset();
        onTheFirstIndex.reset();
        EXPECT_EQ(other.finish(), 0);
        db.reset();
        opensWithReadings(file, {"00-020|150", "00-040|100", "00-060|401", "00-080|100"});
      }
}

TEST(TheJournalsIndexRemovedWhileThisProgramAloneHasTheProject, KeepsEverySaveThatReturnedForTheNextOpen) {
  // This program saves 00-020 at 150 (written back) and 00-040 at 160, which a read on the index
  // holds in the journal. The index is removed while no other program of the suite has the project
  // open, and this program's step is refused by name: the index is gone. The read ends; another
  // program opens, making an index of its own from the journal, and saves (00-060 at 400) while a
  // read on its index holds the save in the journal. This program reads (refused by name) and
  // closes: it writes nothing back, and deletes neither the journal nor the index. The other
  // program saves on (00-060 at 401) and closes. Every save that returned is in the next open, whole.
  for (const ThisProgramsStep& s : kThisProgramsSteps) {
    SCOPED_TRACE(s.name);
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
    {
      const ReadHeld onTheFirstIndex(file);
      EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), "");
      removeTheIndex(file);
      EXPECT_EQ(s.step(*db, file), s.refused ? kIndexGone : "");
      EXPECT_FALSE(fs::exists(indexBeside(file))) << "no index made";
    }
    AnotherProgram other(file);
    {
      const ReadHeld onTheNewIndex(file);
      EXPECT_EQ(other.save(), "") << "00-060 at 400";
      EXPECT_EQ(aRead(*db, file), kIndexGone);
      const std::string before = besideSeenOutside(file);
      db.reset();
      EXPECT_EQ(besideSeenOutside(file), before) << "this program's close writes and deletes nothing";
    }
    EXPECT_EQ(other.save(), "") << "00-060 at 401";
    EXPECT_EQ(other.finish(), 0);
    opensWithReadings(file, {"00-020|150", "00-040|160", "00-060|401", "00-080|100"});
  }
}

TEST(TheJournalsIndexRemovedThenAnotherProgramSavesAndQuits, ThisProgramsCloseLastWritesAndDeletesNothing) {
  // The index is removed while this program has the project open; another program opens, making an
  // index of its own, and saves (00-060 at 400) while a read on its index holds the save in the
  // journal; it quits (its close cannot write the save back), or stays open. The read ends, and this
  // program closes: it writes nothing back by the index it mapped (which counts none of those
  // frames), and deletes neither the journal nor the index the other program made. The next open has
  // the other program's save, whole.
  for (const bool otherQuitsFirst : {true, false}) {
    SCOPED_TRACE(otherQuitsFirst ? "the other program quits first" : "the other program stays open");
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
    removeTheIndex(file);
    std::optional<AnotherProgram> other(std::in_place, file);
    {
      const ReadHeld onTheNewIndex(file);
      EXPECT_EQ(other->save(), "") << "00-060 at 400";
      if (otherQuitsFirst) {
        EXPECT_EQ(other->finish(), 0);
      }
    }
    EXPECT_GT(sizeOrNone(file.string() + "-wal"), 0u) << "the save waits in the journal";
    const std::string before = besideSeenOutside(file);
    db.reset();
    EXPECT_EQ(besideSeenOutside(file), before) << "this program's close writes and deletes nothing";
    if (!otherQuitsFirst) {
      EXPECT_EQ(other->whatItReads(), "read 0 00-020|150 00-040|100 00-060|400");
      EXPECT_EQ(other->finish(), 0);
    }
    other.reset();
    opensWithReadings(file, {"00-020|150", "00-040|100", "00-060|400", "00-080|100"});
  }
}

TEST(TheJournalsIndexRemovedAsASaveGoesIntoTheJournal, RefusesItBeforeItsFrameAndKeepsItAfter) {
  // This program saves 00-080 at 180. As its transaction's first write goes into the journal (after
  // the commit's look), the index is removed and another program opens, making an index of its own,
  // and saves (00-060 at 400): the save is refused at the frame that would commit it, nothing of it
  // stored. Once the frame that commits it is in the journal (its sync done), the other program's open
  // takes it from the journal, as any open after it would: it stands, and returns. Either way this
  // program's next step is refused by name; the other program saves on (00-060 at 401), and once
  // every program has closed, the project opens with every save that returned, whole, and no mark.
  struct Case {
    const char* name;
    pausingvfs::At at;
    bool saveStands;
  };
  const Case cases[] = {
      {"as its first write goes into the journal", pausingvfs::At::JournalWrite, false},
      {"once the frame that commits it is synced", pausingvfs::At::CommitFrameSynced, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
    std::optional<AnotherProgram> other;
    holdAt(c.at, 0, [&] {
      removeTheIndex(file);
      other.emplace(file);
      EXPECT_EQ(other->save(), "") << "00-060 at 400";
    });
    EXPECT_EQ(aSave(*db, file), c.saveStands ? "" : kIndexGone);
    EXPECT_TRUE(heldThere());
    ASSERT_TRUE(other);
    EXPECT_EQ(aRead(*db, file), kIndexGone) << "the step after it";
    EXPECT_EQ(other->save(), "") << "00-060 at 401";
    const std::string at080 = c.saveStands ? "00-080|180" : "00-080|100";
    EXPECT_EQ(other->whatItReads(), "read 0 00-020|150 00-040|100 00-060|401");
    EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
    EXPECT_EQ(other->finish(), 0);
    other.reset();
    db.reset();
    opensWithReadings(file, {"00-020|150", "00-040|100", "00-060|401", at080});
  }
}

TEST(AStatOfTheJournalsIndexThatFails, RefusesTheStepItMeetsAndSealsNothing) {
  // The `stat` of the journal's index fails once (an I/O error), as this program reads or saves
  // (00-080 at 180): no proof that the index is gone, nor that it is its own. The step is refused as
  // a step whose look cannot tell what the path names, nothing of it stored; nothing is sealed and
  // no mark is left: the next read and save (00-040 at 160) go through, and the project opens with
  // every save that returned, whole.
  for (const ThisProgramsStep& s : {kThisProgramsSteps[0], kThisProgramsSteps[1]}) {
    SCOPED_TRACE(s.name);
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "");
    {
      const IndexStatFailingOnce failing;
      EXPECT_EQ(s.step(*db, file), kReplaced);
      EXPECT_FALSE(indexStatFails) << "the index's stat was asked";
    }
    EXPECT_EQ(aRead(*db, file), "");
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-040", 160); }), "");
    EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
    db.reset();
    opensWithReadings(file, {"00-020|150", "00-040|160", "00-060|100", "00-080|100"});
  }
}

TEST(TheJournalsIndexReplacedBetweenTwoPageWritesOfAWriteBack, WritesNothingMoreAndEverySaveComesBackWhole) {
  // Another program's saves (00-060 at 400, then its large save) wait in the journal behind a read;
  // that program is killed. This program saves 00-020 at 150, and its write-back writes the journal's
  // pages into the file. After 1, 2, 20 or 200 page writes, or as it is about to read the frame of the
  // page after 60, the index is removed; another program opens, making an index of its own from the
  // journal (its open writes the journal back, this program's save among it), and saves wide rows of
  // its own while a read on its index holds them in the journal, which has started again: the frames
  // where this program's write-back would read on are that program's new pages. This program's
  // write-back writes nothing more: its save returns, its next step is refused by name, and no mark is
  // left; the other program reads every save, whole, and once every program has closed the project
  // opens with every save that returned, whole. Where the index was moved aside instead, and moved
  // back once the other program's save is held, the index at its name is again the one this program's
  // engine mapped, and only the journal's header, no longer of the run the write-back began on, tells
  // it: it writes nothing more all the same, and the other program's next step is refused by name.
  struct Case {
    const char* name;
    pausingvfs::At at;
    int pagesBefore;
    bool movedBack;  // the index moved aside, and back, rather than removed
  };
  const Case cases[] = {
      {"removed after 1 page write", pausingvfs::At::WriteBackWrotePages, 1, false},
      {"removed after 2 page writes", pausingvfs::At::WriteBackWrotePages, 2, false},
      {"removed after 20 page writes", pausingvfs::At::WriteBackWrotePages, 20, false},
      {"removed after 200 page writes", pausingvfs::At::WriteBackWrotePages, 200, false},
      {"removed just before the frame's read after 60 page writes", pausingvfs::At::WriteBackReadsAFrame, 60,
       false},
      {"moved aside and back after 2 page writes", pausingvfs::At::WriteBackWrotePages, 2, true},
      {"moved aside and back just before the frame's read after 60 page writes",
       pausingvfs::At::WriteBackReadsAFrame, 60, true},
  };
  constexpr std::int64_t kEveryWideRow = kWithTheLargeSave + AnotherProgram::kWideRows;
  const MadeOnce project(makeProjectOfManyPages);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("the index ") + c.name);
    TempFolder dir;
    const fs::path file = project.placedIn(dir), aside = dir / "aside-shm";
    std::optional<Database> db(std::in_place, Database::open(file, kPw));
    {
      AnotherProgram saver(file);
      savesWaitBehindARead(saver, file);
      saver.kill();
    }
    std::optional<AnotherProgram> other;
    std::optional<ReadHeld> onTheNewIndex;
    holdAt(c.at, c.pagesBefore, [&] {
      if (c.movedBack)
        fs::rename(indexBeside(file), aside);
      else
        removeTheIndex(file);
      other.emplace(file);
      onTheNewIndex.emplace(file);
      EXPECT_EQ(other->saveWideRows(), "") << "held in the journal, started again";
      if (c.movedBack) fs::rename(aside, indexBeside(file));
    });
    EXPECT_EQ(refusalOf([&] { saveOnce(*db, "00-020", 150); }), "") << "the save returns";
    ASSERT_TRUE(heldThere()) << "the moment came";
    ASSERT_TRUE(other);
    if (!c.movedBack) {
      EXPECT_EQ(aRead(*db, file), kIndexGone) << "the step after it";
    }
    EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
    EXPECT_EQ(other->whatItReads(),
              c.movedBack ? kIndexGone
                          : "read " + std::to_string(kEveryWideRow) + " 00-020|150 00-040|100 00-060|400");
    onTheNewIndex.reset();
    EXPECT_EQ(other->finish(), 0);
    other.reset();
    db.reset();
    opensWith(file, {"00-020|150", "00-040|100", "00-060|400"}, kEveryWideRow);
  }
}
