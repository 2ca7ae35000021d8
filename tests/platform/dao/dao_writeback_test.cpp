// Another program's write-backs of the journal into the file, met at any moment of them by a
// program at work on the same project, and copies of the project put in its place while saves
// wait in the journal: a sound file is never taken for one rewritten, and a copy is never mixed
// with the saves made before it, then or at the next open.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <optional>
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

using namespace dao;
using namespace journalfiles;
using namespace otherprogram;
using namespace rewrite;
using namespace widerows;
namespace fs = std::filesystem;

namespace {

// Adds `rows` wide rows in one transaction through a raw engine's connection, moving the file's
// count of transactions on as a program of the suite does.
bool addRawRows(sqlite3* raw, int first, int rows) {
  if (sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "beginning to add wide rows: %s\n", sqlite3_errmsg(raw));
    return false;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &s, nullptr);
  const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
  sqlite3_finalize(s);
  const std::string next = "PRAGMA user_version = " + std::to_string(count + 1);
  bool ok = sqlite3_exec(raw, next.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_prepare_v2(raw, "INSERT INTO Wide (A, B, C) VALUES (?, ?, ?)", -1, &s, nullptr);
  for (int r = first; ok && r < first + rows; ++r) {
    std::string texts[3] = {wideText(r, 'a'), wideText(r, 'b'), wideText(r, 'c')};
    for (int i = 0; i < 3; ++i)
      sqlite3_bind_text(s, i + 1, texts[i].c_str(), static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  if (!ok) std::fprintf(stderr, "adding wide rows: %s\n", sqlite3_errmsg(raw));
  return sqlite3_exec(raw, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

// Another program adds `rounds` saves of `rows` wide rows each: a program of the suite (through
// the layer, which writes each save back at its commit), or the engine's shell (which then writes
// the journal back itself, as `PRAGMA wal_checkpoint(TRUNCATE)` does).
int addRowsAsAnotherProgram(const fs::path& file, bool shell, int rounds, int rows) {
  if (shell) {
    sqlite3* raw = openRaw(file);
    if (!raw) return 3;
    for (int k = 0; k < rounds; ++k) {
      if (!addRawRows(raw, k * rows, rows)) return 4;
      sqlite3_wal_checkpoint_v2(raw, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_close_v2(raw);
    return 0;
  }
  Database other = Database::open(file, kPw);
  for (int k = 0; k < rounds; ++k) addWideRows(other, k * rows, rows);
  return 0;
}

// The exit code of child `pid` once it has ended, or nothing while it runs.
std::optional<int> endedWith(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(AnotherProgramsWriteBack, IsNeverTakenForAFileRewrittenAtAnyMomentOfIt) {
  // This program looks at the file as fast as it can while the other saves: its idle write-back
  // and a read in turn, and now and then a save (not so often that the other never gets to write).
  struct Case {
    const char* name;
    bool shell;
    int rounds, rows;
  };
  const Case cases[] = {
      {"a program of the suite saves 8,000 wide rows at a time", false, 4, 8000},
      {"the engine's shell saves 8,000 wide rows at a time and writes them back", true, 4, 8000},
      {"a program of the suite saves again and again, the file growing with each save", false, 60, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeProject(file);
    Database db = Database::open(file, kPw);
    const pid_t other =
        startProgram([&] { return addRowsAsAnotherProgram(file, c.shell, c.rounds, c.rows); });
    int looks = 0, refused = 0, lastLevel = 0;
    std::string firstRefusal;
    std::optional<int> rc;
    while (!(rc = endedWith(other))) {
      const std::string refusal = refusalOf([&] {
        if (looks % 10 == 9) {
          saveOnce(db, "00-020", 200 + looks);
          lastLevel = 200 + looks;
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } else if (looks % 2 == 0) {
          dao::writeBackPending();
        } else {
          readingsOf(db);
        }
      });
      if (!refusal.empty() && refused++ == 0) firstRefusal = refusal;
      ++looks;
    }
    EXPECT_EQ(*rc, 0);
    EXPECT_EQ(refused, 0) << firstRefusal;
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-040", 999); }), "") << "and the next save after it";
    db.close();
    Database again = Database::open(copyAlone(file, dir / "copy"), kPw);
    EXPECT_EQ(countOf(again, "Wide"), c.rounds * c.rows) << "every save of the other program";
    const std::vector<std::string> rows = readingsOf(again);
    ASSERT_EQ(rows.size(), 30u);
    if (lastLevel) {
      EXPECT_EQ(rows[1], "00-020|" + std::to_string(lastLevel)) << "every save of this one";
    }
    EXPECT_EQ(rows[2], "00-040|999");
  }
}

TEST(AnotherProgramsWriteBack, HeldInTheMiddleHoldsUpNothingAndIsNeverTakenForARewrite) {
  // The other program's write-back (the engine's, without waiting for anyone) has written the new
  // first page and a hundred pages more, the file not yet grown to its new size, and stops there
  // while this program looks, reads and saves; then it ends, and this program looks again.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  Database db = Database::open(file, kPw);
  Signal reached, goOn;
  const pid_t other = startProgram([&] {
    pausingvfs::registerAs("pausing");
    sqlite3* raw = openRaw(file, "pausing");
    if (!raw) return 3;
    sqlite3_exec(raw, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
    if (!addRawRows(raw, 0, 8000)) return 4;
    pausingvfs::Pause& p = pausingvfs::pause();
    p = {};
    p.pagesBefore = 100;
    p.reached = &reached;
    p.goOn = &goOn;
    p.armed = true;
    if (sqlite3_wal_checkpoint_v2(raw, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK)
      return 5;
    if (p.armed) return 6;  // it never wrote that far
    sqlite3_close_v2(raw);  // the journal stays: this program has the file open
    return 0;
  });
  ASSERT_TRUE(reached.wait());
  EXPECT_EQ(refusalOf([] { dao::writeBackPending(); }), "");
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(countOf(db, "Wide"), 8000); }), "");
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 301); }), "") << "saved while the write-back is held";
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(readingsOf(db)[1], "00-020|301"); }), "");
  // The write-back ends: the file holds the other program's save, the first page it wrote while
  // held, and the size that goes with it.
  goOn.give();
  EXPECT_EQ(waitFor(other), 0);
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(readingsOf(db)[1], "00-020|301"); }), "");
  EXPECT_EQ(refusalOf([] { dao::writeBackPending(); }), "");
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-040", 302); }), "");
  db.close();
  Database again = Database::open(copyAlone(file, dir / "copy"), kPw);
  EXPECT_EQ(countOf(again, "Wide"), 8000);
  const std::vector<std::string> rows = readingsOf(again);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[1], "00-020|301");
  EXPECT_EQ(rows[2], "00-040|302");
}

TEST(ACopyOfTheProjectSavedOnceElsewhere, PutInPlaceWhileSavesWaitInTheJournalIsNeverMixedWithThem) {
  // The copy has the project's mark and its count one on, as the saves waiting in the journal do.
  for (const bool run : {true, false}) {
    SCOPED_TRACE(run ? "a run of saves" : "saves held in the journal by another program's read");
    const ProjectAndCopy project;
    const fs::path& file = project.file;
    const fs::path& dir = project.dir.path();
    const std::string& copy = project.copy;

    Database db = Database::open(file, kPw);
    HeldRead reader;
    reader.file = file;
    std::optional<SaveRun> saves;
    if (run)
      saves.emplace(db);
    else
      reader.start();
    for (int k = 0; k < 3; ++k) saveOnce(db, "00-020", 150 + k);
    EXPECT_GT(sizeOrNone(dir / "Road.mdb-wal"), 0u) << "the saves wait in the journal";
    rewriteInPlace(file, copy);
    int number = 0;
    EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-040", 160); }, &number), kReplaced);
    EXPECT_EQ(number, err::kFileReplaced);
    EXPECT_EQ(refusalOf([&] { readingsOf(db); }), kReplaced);
    saves.reset();
    if (!run) reader.endRead();
    dao::writeBackPending();
    db.close();
    if (!run) {
      EXPECT_EQ(reader.finish(), 0);
    }
    EXPECT_TRUE(contentOf(file) == copy) << "the copy is as it was put there";

    // The journal beside it holds saves that do not continue the copy: the next open refuses it.
    EXPECT_TRUE(refusesTheJournalOfAnotherCopy(file));
    EXPECT_TRUE(contentOf(file) == copy);
    EXPECT_EQ(readingsWithoutItsJournal(file), project.copyRows)
        << "without it, the copy opens whole, with no earlier save";
  }
}

TEST(CompactingAProjectInPlace, IsRefusedAndChangesNothing) {
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeProject(file);
  Database db = Database::open(file, kPw);
  const std::vector<std::string> rows = readingsOf(db);
  for (const char* sql : {"VACUUM", "  vacuum main", "/* tidy */ -- up\n VACUUM"}) {
    int number = 0;
    EXPECT_EQ(refusalOf([&] { db.execute(sql); }, &number),
              "The database 'Road.mdb' is not compacted in place (VACUUM): nothing was changed.")
        << sql;
    EXPECT_EQ(number, err::kInvalidArgument);
  }
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), "") << "the file is as sound as it was";
  db.close();
  EXPECT_EQ(readingsOf(file)[1], "00-020|150");
  EXPECT_EQ(readingsOf(file).size(), rows.size());
}

TEST(AReadTheEngineFindsDamagedInAFileRewrittenUnderIt, IsRefusedByNameWhileTheStatementCacheIsFull) {
  // The look at the rewritten file runs while the statement that met the damaged page is held by
  // its caller, with the connection's cache of statements full: that statement stays alive.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  {
    Database made = makeFile(file, 400);
    saveOnce(made, "00-000", 101);
  }
  // Another copy of the project, saved once more, with every page but the first damaged.
  std::string copy = contentOf(savedOnceElsewhere(file, dir / "elsewhere"));
  for (std::size_t at = 1024 + 500; at < copy.size(); at += 1024)
    copy[at] = static_cast<char>(copy[at] ^ 0x5a);

  Database db = Database::open(file, kPw);
  for (int k = 0; k < 70; ++k) db.execute("SELECT " + std::to_string(k));  // fills the cache
  db.beginTrans();  // a read inside a transaction does not look at the file as it begins
  rewriteInPlace(file, copy);
  for (int k = 0; k < 3; ++k) {
    int number = 0;
    const std::string refusal = refusalOf(
        [&] { db.execute("SELECT count(*) FROM CSect WHERE Grl > " + std::to_string(k)); }, &number);
    EXPECT_EQ(number, err::kFileReplaced) << refusal;
  }
  db.rollback();
  db.close();
  EXPECT_TRUE(contentOf(file) == copy) << "the copy is as it was put there";
}
