// A read of the project file that fails (an I/O error of a flaky disk or of a network mount) proves
// nothing about the file: whatever look of the layer it meets, nothing is sealed or marked for it,
// a write-back it meets is put off with its saves left in the journal, and a step it meets is
// refused, with what the read met, only where nothing of that step would be left to come back. Once
// the read works again, every save that returned reaches the file.
//
// In the program of the held write-backs: every connection in it goes through the pausing layer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dao_fixture.h"
#include "held_steps.h"
#include "journal_files.h"
#include "pausing_vfs.h"
#include "platform/dao/database.h"
#include "platform/dao/detail/filecheck.h"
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

// What an I/O error of a read says, as the engine's own read says it.
const std::string kReadFailed = "disk I/O error";

// The steps of a program's session on the project, in order: each one's refusal, empty when it
// went through. The saves are 00-020 at 150; a run of 00-040 at 160 and 00-080 at 180; and, after
// the program's idle write-back, 00-120 at 190.
struct Session {
  std::string open, save, run, idle, lastSave, close;
  bool opened() const { return open.empty(); }
};

Session aSession(const fs::path& file) {
  Session s;
  std::optional<Database> db;
  s.open = refusalOf([&] { db.emplace(Database::open(file, kPw)); });
  if (!db) return s;
  s.save = refusalOf([&] { saveOnce(*db, "00-020", 150); });
  s.run = refusalOf([&] {
    SaveRun run(*db);
    saveOnce(*db, "00-040", 160);
    saveOnce(*db, "00-080", 180);
    run.end();
  });
  s.idle = refusalOf([] { writeBackPending(); });
  s.lastSave = refusalOf([&] { saveOnce(*db, "00-120", 190); });
  s.close = refusalOf([&] { db->close(); });
  return s;
}

}  // namespace

TEST(AReadOfTheProjectFileThatFails, ProvesNothingRefusesOnlyWhatCannotComeBackAndLosesNoSave) {
  // Each read of the file's first page in turn fails once (the layer's looks at the file, at the
  // open's end, before and after each save, as each write-back is about to make its first write,
  // at its cut, as its sync of the file ends, as it starts the journal again; and the engine's own
  // reads): in a program's own session, and in one whose open takes up another program's save
  // (00-060 at 400), which returned and waits in the journal (that program ended).
  for (const bool savesWaiting : {false, true})
    for (int before = 0;; ++before) {
      SCOPED_TRACE(std::string(savesWaiting ? "another program's save waits in the journal; " : "") +
                   "the read of the first page after " + std::to_string(before) + " fails");
      TempFolder dir;
      const fs::path file = dir / "Road.mdb";
      makeProject(file);
      if (savesWaiting) {
        AnotherProgram other(file);
        saveWaitsBehindARead(other, file);
        other.kill();
        ASSERT_GT(sizeOrNone(file.string() + "-wal"), 0u);
      }
      holdAt(pausingvfs::At::FirstPageReadFails, before, nullptr);
      const Session s = aSession(file);
      const bool failed = heldThere();
      pausingvfs::pause().armed = false;
      if (!failed) break;  // every read had its turn

      // Refused only with what the read met, and only a step that leaves nothing behind; an open with
      // the failed read's words.
      EXPECT_TRUE(s.open.empty() || s.open == (savesWaiting ? kFileReadFailed : kFileAloneReadFailed))
          << s.open;
      for (const std::string* refusal : {&s.save, &s.run, &s.idle, &s.lastSave, &s.close})
        EXPECT_TRUE(refusal->empty() || *refusal == kReadFailed) << *refusal;
      EXPECT_EQ(s.run, "") << "a run's end whose saves are in the journal is not refused";
      EXPECT_EQ(s.idle, "");
      EXPECT_EQ(s.close, "");
      EXPECT_FALSE(fs::exists(file.string() + "-refused")) << "no mark";
      if (s.opened()) {
        EXPECT_EQ(s.lastSave, "") << "nothing is sealed: the program saves on once the read works";
      }

      // Every save that returned is in the file once the next program closes it.
      const AsItOpens next = asItOpens(file);
      EXPECT_TRUE(next.whole);
      const std::vector<std::string> rows = storedAlone(file).second;
      ASSERT_EQ(rows.size(), 30u);
      const bool saved = s.opened() && s.save.empty(), ran = s.opened() && s.run.empty();
      EXPECT_EQ(rows[1], saved ? "00-020|150" : "00-020|100");
      EXPECT_EQ(rows[2], ran ? "00-040|160" : "00-040|100");
      EXPECT_EQ(rows[3], savesWaiting ? "00-060|400" : "00-060|100") << "the other program's save";
      EXPECT_EQ(rows[4], ran ? "00-080|180" : "00-080|100");
      EXPECT_EQ(rows[6], s.opened() && s.lastSave.empty() ? "00-120|190" : "00-120|100");
      EXPECT_EQ(next.rows, rows) << "the file alone holds them";
    }
}

namespace {

// The bytes from `from` to `to` of the file named `name`, which no read of the layer's own checks and
// looks gets back (an I/O error, as a bad sector gives it) while a ReadsFailingThere lives.
struct FailingBytes {
  std::string name;
  off_t from = 0, to = 0;
};
FailingBytes& failingBytes() {
  static FailingBytes f;
  return f;
}

ssize_t preadFailingThere(int fd, void* out, std::size_t size, off_t at) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::error_code ec;
  const fs::path file = fs::read_symlink(link, ec);
  const FailingBytes& f = failingBytes();
  if (!ec && file.filename() == f.name && at < f.to && at + static_cast<off_t>(size) > f.from) {
    errno = EIO;
    return -1;
  }
  return ::pread(fd, out, size, at);
}

class ReadsFailingThere {
 public:
  ReadsFailingThere(std::string name, off_t from, off_t to) {
    failingBytes() = {std::move(name), from, to};
    detail::usePlainRead(preadFailingThere);
  }
  ~ReadsFailingThere() { detail::usePlainRead(nullptr); }
  ReadsFailingThere(const ReadsFailingThere&) = delete;
  ReadsFailingThere& operator=(const ReadsFailingThere&) = delete;
};

}  // namespace

TEST(AReadThatFailsAtAnyStepOfAnOpen, RefusesItWithTheFailedReadsWordsWritingNothing) {
  // A read that does not give its bytes back before the open's full check: of the first page, as the
  // check of the password reads it, or of a frame of the journal, as the judge of the journal reads
  // it, at every read (a bad sector); or the engine's first read of the first page, or of the
  // journal, as the open's first query makes them, once. Beside saves a killed program left waiting
  // in the journal, and for the first page also with no journal. The open is refused with the failed
  // read's words, naming the file or the journal (never those of a wrong password, of a damaged file
  // or journal, nor the engine's bare ones); nothing is written into the file or the journal, which
  // is kept, and no mark is left; once the read answers, the project opens with every save.
  enum class Fails { ChecksFirstPage, JudgesFrame, EnginesFirstPage, EnginesJournal };
  struct Case {
    const char* name;
    Fails fails;
    bool savesWaiting;
    const std::string& refusal;
  };
  const Case cases[] = {
      {"the check of the password reads the first page", Fails::ChecksFirstPage, true, kFileReadFailed},
      {"the check of the password reads the first page, no journal", Fails::ChecksFirstPage, false,
       kFileAloneReadFailed},
      {"the judge of the journal reads its second frame", Fails::JudgesFrame, true, kJournalReadFailed},
      {"the engine reads the first page", Fails::EnginesFirstPage, true, kFileReadFailed},
      {"the engine reads the first page, no journal", Fails::EnginesFirstPage, false, kFileAloneReadFailed},
      {"the engine reads the journal", Fails::EnginesJournal, true, kJournalReadFailed},
  };
  constexpr off_t kPage = 1024, kRunHeader = 32, kFrame = 24 + kPage;
  const MadeOnce project(makeProjectOfManyPages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path file = c.savesWaiting ? savesOfAKilledProgram(project, dir).file : project.placedIn(dir);
    const std::string whole = contentOf(file), journal = contentOf(file.string() + "-wal");
    int number = 0;
    std::string refusal;
    {
      std::optional<ReadsFailingThere> failing;
      switch (c.fails) {
        case Fails::ChecksFirstPage:
          failing.emplace("Road.mdb", 0, kPage);
          break;
        case Fails::JudgesFrame:
          failing.emplace("Road.mdb-wal", kRunHeader + kFrame, kRunHeader + 2 * kFrame);
          break;
        case Fails::EnginesFirstPage:
          holdAt(pausingvfs::At::FirstPageReadFails, 0, nullptr);
          break;
        case Fails::EnginesJournal:
          holdAt(pausingvfs::At::JournalReadFails, 0, nullptr);
          break;
      }
      refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
    }
    const bool engineFailed = heldThere();
    pausingvfs::pause().armed = false;
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(number, err::kEngine);
    if (c.fails == Fails::EnginesFirstPage || c.fails == Fails::EnginesJournal) {
      EXPECT_TRUE(engineFailed) << "the engine's read failed";
    }
    EXPECT_TRUE(contentOf(file) == whole) << "nothing was written into the file";
    EXPECT_TRUE(contentOf(file.string() + "-wal") == journal) << "nor into the journal";
    EXPECT_EQ(fs::exists(file.string() + "-wal"), c.savesWaiting) << "the journal kept, none made";
    EXPECT_FALSE(fs::exists(markOf(file))) << "no mark";
    if (c.savesWaiting)
      opensWith(file, {"00-020|100", "00-040|100", "00-060|400"});
    else
      opensWith(file, {"00-020|100", "00-040|100", "00-060|100"}, kProjectWideRows);
  }
}
