// The file alone holds every completed save, while the database stays open; an open that fails
// changes nothing on disk; a journal beside the file that is not the file's own is never written
// into it, while the file's own journal, left by a program ended in a run of saves, is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dao_fixture.h"
#include "journal_files.h"
#include "platform/dao/database.h"
#include "temp_folder.h"
#include "tests/support/killed_journal.h"

using namespace dao;
using namespace journalfiles;
namespace fs = std::filesystem;

namespace {

TEST(FileAlone, HoldsEverySaveWhileTheDatabaseStaysOpen) {
  struct Case {
    const char* name;
    std::function<void(Database&)> save;
    std::vector<std::string> rows;  // what the file alone reads after the save
  };
  const Case cases[] = {
      {"a single save through a cursor",
       [](Database& db) {
         Recordset rs = db.openTable("CSect");
         rs.addNew();
         rs.set("Chn", "00-040");
         rs.set("Grl", 101.5);
         rs.update();
       },
       {"00-000|100", "00-020|100", "00-040|101.5"}},
      {"several rows in a transaction",
       [](Database& db) {
         Transaction t(db);
         db.execute("INSERT INTO CSect (Chn, Grl) VALUES ('00-040', 102), ('00-060', 103)");
         db.execute("UPDATE CSect SET Grl = 99 WHERE Chn = '00-000'");
         t.commit();
       },
       {"00-000|99", "00-020|100", "00-040|102", "00-060|103"}},
      {"a delete",
       [](Database& db) { db.execute("Delete * From CSect Where Chn = '00-020'"); },
       {"00-000|100"}},
      {"a write statement outside a transaction",
       [](Database& db) { db.execute("UPDATE CSect SET Chn = '00-010' WHERE Chn = '00-000'"); },
       {"00-010|100", "00-020|100"}},
      {"the end of a run of saves",
       [](Database& db) {
         SaveRun run(db);
         for (int k = 3; k <= 60; ++k) {
           Transaction t(db);
           db.execute("INSERT INTO CSect (Chn, Grl) VALUES (?, ?)", {"01-" + std::to_string(100 + k), k});
           t.commit();
         }
         db.execute("DELETE FROM CSect WHERE Chn > '01-110'");
       },
       {"00-000|100", "00-020|100", "01-103|3", "01-104|4", "01-105|5", "01-106|6", "01-107|7", "01-108|8",
        "01-109|9", "01-110|10"}},
      {"a transaction rolled back",
       [](Database& db) {
         Transaction t(db);
         db.execute("DELETE FROM CSect");
       },
       {"00-000|100", "00-020|100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    Database db = makeFile(dir / "Road.mdb", 2);
    c.save(db);
    const fs::path copy = copyAlone(dir / "Road.mdb", dir / "elsewhere");
    EXPECT_EQ(sizeOrNone(dir / "Road.mdb-wal"), 0u) << "the journal holds no completed save";
    EXPECT_EQ(readingsOf(copy), c.rows);
    EXPECT_EQ(readingsOf(db), c.rows) << "the open database reads the same";
  }
}

// The journal a program killed in a run of saves (or in a large write) left beside another file.
enum class Other {
  OwnKey,          // a database of its own, with a key of its own
  OwnKeyRollback,  // the same, its rollback journal spilled half-way through a large write
  SameTemplate,    // a copy of the template the target was copied from: the same key
  CopyMadeNew,     // a copy of the target itself, made a database of its own
};

// A run of saves, each a transaction, as the batch makes them.
void savesInARun(Database& db) {
  SaveRun run(db);
  for (int k = 0; k < 3; ++k) {
    Transaction t(db);
    db.execute("UPDATE CSect SET Grl = Grl + 1");
    t.commit();
  }
}

// Makes the target file (40 readings, saved once since it was made) from `templ` and the other
// file's journal beside it.
void makeTargetBesideOthersJournal(Other kind, const fs::path& templ, const fs::path& target,
                                   const fs::path& scratch) {
  fs::create_directories(scratch);
  const fs::path other = scratch / "Road.mdb";
  fs::copy_file(templ, target);
  {
    Database db = Database::open(target, kPw);
    Transaction t(db);
    db.execute("UPDATE CSect SET Grl = 101 WHERE Chn = '00-000'");
    t.commit();
  }
  Database db;
  switch (kind) {
    case Other::OwnKey:
    case Other::OwnKeyRollback:
      db = makeFile(other, 600, 200);
      break;
    case Other::SameTemplate:  // marked in its own first transaction
      fs::copy_file(templ, other);
      db = Database::open(other, kPw);
      break;
    case Other::CopyMadeNew:
      fs::copy_file(target, other);
      db = Database::open(other, kPw);
      db.markAsNewFile();
      break;
  }
  if (kind != Other::OwnKeyRollback) {
    SaveRun run(db);
    savesInARun(db);
    for (const char* end : {"-wal", "-shm"})
      fs::copy_file(other.string() + end, target.string() + end, fs::copy_options::overwrite_existing);
    db.close();
    return;
  }
  db.close();
  // The engine's rollback journal, spilled to the file half-way through a large write: the
  // journal is synced and whole, and the file changed, as a kill there leaves them.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(other.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  for (const std::string& sql :
       {std::string("PRAGMA key = '") + kPw + "'", std::string("PRAGMA journal_mode = DELETE"),
        std::string("PRAGMA cache_size = 5"), std::string("BEGIN"),
        std::string("UPDATE CSect SET Chn = Chn || 'X', Grl = Grl + 1")})
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  ASSERT_GT(sizeOrNone(other.string() + "-journal"), 0u);
  fs::copy_file(other.string() + "-journal", target.string() + "-journal");
  sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(raw);
}

TEST(FileAlone, AJournalOfAnotherFileIsRefusedByNameAndNothingChanges) {
  struct Case {
    Other other;
    const char* password;
    OpenMode mode;
    int error;
    const char* named;  // in the message
  };
  const Case cases[] = {
      {Other::OwnKey, kPw, OpenMode::Shared, err::kDamaged, "'Road.mdb-wal'"},
      {Other::OwnKey, kPw, OpenMode::ExclusiveReadOnly, err::kDamaged, "'Road.mdb-wal'"},
      {Other::OwnKey, "wrong", OpenMode::Shared, err::kBadPassword, "Not a valid password"},
      {Other::OwnKeyRollback, kPw, OpenMode::Shared, err::kDamaged, "'Road.mdb-journal'"},
      {Other::OwnKeyRollback, "wrong", OpenMode::Shared, err::kBadPassword, "Not a valid password"},
      {Other::SameTemplate, kPw, OpenMode::Shared, err::kDamaged, "'Road.mdb-wal'"},
      {Other::SameTemplate, kPw, OpenMode::ExclusiveReadOnly, err::kDamaged, "'Road.mdb-wal'"},
      {Other::CopyMadeNew, kPw, OpenMode::Shared, err::kDamaged, "'Road.mdb-wal'"},
  };
  // A template as the build makes them: tables and rows, no transaction (so no mark of its own).
  TempFolder templates;
  const fs::path templ = templates / "Rod.mdb";
  {
    Database db = Database::create(templ, kPw);
    db.createTable(readings());
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39) "
        "INSERT INTO CSect (Chn, Grl) SELECT printf('%02d-%03d', i * 20 / 1000, i * 20 % 1000), 100 FROM n");
    db.close();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.other)) + " " + c.password);
    TempFolder dir;
    const fs::path file = dir / "P" / "Road.mdb";
    fs::create_directories(file.parent_path());
    makeTargetBesideOthersJournal(c.other, templ, file, dir / "other");
    if (HasFatalFailure()) return;
    const auto before = filesOf(file.parent_path());
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        Database::open(file, c.password, c.mode);
        ADD_FAILURE() << "opened";
      } catch (const Error& e) {
        EXPECT_EQ(e.number(), c.error);
        EXPECT_NE(e.description().find(c.named), std::string::npos) << e.description();
        if (c.error == err::kDamaged) {
          EXPECT_NE(e.description().find("nothing was changed"), std::string::npos) << e.description();
        }
      }
      EXPECT_EQ(changedSince(before, file.parent_path()), std::vector<std::string>{});
    }
    // Without the journal the file opens as it is.
    for (const char* end : {"-wal", "-shm", "-journal"}) fs::remove(file.string() + end);
    const std::vector<std::string> rows = readingsOf(file);
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_EQ(rows[0], "00-000|101");
    EXPECT_EQ(rows[1], "00-020|100");
  }
}

// A file of three readings beside the journal a program killed in a run of `saves` left.
fs::path fileOfAKilledRun(const TempFolder& dir, const std::function<void(Database&)>& saves) {
  const fs::path file = dir / "Road.mdb";
  Database db = makeFile(file, 3);
  testsupport::leaveAsKilled(file, db, [&] { saves(db); });
  return file;
}

// A program ended in a run of saves leaves them in the file's own journal: the next open reads
// them and writes them into the file.
TEST(FileAlone, TheFilesOwnJournalLeftByAKilledRunOpensWithItsSaves) {
  TempFolder dir;
  const fs::path file = fileOfAKilledRun(dir, [](Database& db) {
    for (int k = 0; k < 4; ++k) db.execute("UPDATE CSect SET Grl = Grl + 1 WHERE Chn = '00-020'");
    db.execute("DELETE FROM CSect WHERE Chn = '00-040'");
  });
  ASSERT_GT(sizeOrNone(dir / "Road.mdb-wal"), 0u);
  EXPECT_EQ(readingsOf(copyAlone(file, dir / "before")),
            (std::vector<std::string>{"00-000|100", "00-020|100", "00-040|100"}))
      << "the run's saves lie in the journal alone";
  Database again = Database::open(file, kPw);
  const std::vector<std::string> saved = {"00-000|100", "00-020|104"};
  EXPECT_EQ(readingsOf(again), saved);
  EXPECT_EQ(readingsOf(copyAlone(file, dir / "after")), saved) << "the open wrote them into the file";
  EXPECT_EQ(sizeOrNone(dir / "Road.mdb-wal"), 0u);
}

// A byte changed in a frame of the file's own journal, before later frames: the engine would
// drop that save and every later one without a word. The refusal says what was found: pages that
// fail the file's check, or, where every page passes, a frame's header changed.
TEST(FileAlone, ADamagedJournalOfTheFilesOwnIsRefusedAndNothingChanges) {
  TempFolder dir;
  const fs::path file = fileOfAKilledRun(dir, [](Database& db) {
    for (int k = 0; k < 4; ++k) db.execute("UPDATE CSect SET Grl = Grl + 1");
  });
  const fs::path wal = dir / "Road.mdb-wal";
  constexpr std::size_t kFrame = 24 + 1024, kHeader = 32;
  const std::string journal = "The journal 'Road.mdb-wal' beside 'Road.mdb' is damaged: ";
  const std::string unchanged = " The file was not opened, and nothing was changed.";
  const std::string pagesFail = journal + "some of its pages fail this file's check." + unchanged;
  const std::string headerChanged = journal +
                                    "the header of a frame inside it was changed after it was written, so "
                                    "that its save and every later one would be dropped." +
                                    unchanged;
  struct Case {
    const char* name;
    std::size_t at;
    const std::string& refusal;
  };
  const Case cases[] = {
      {"the first frame's page", kHeader + 24 + 300, pagesFail},
      {"the second frame's page", kHeader + kFrame + 24 + 300, pagesFail},
      {"the second frame's checksum", kHeader + kFrame + 18, headerChanged},
      {"the second frame's run", kHeader + kFrame + 9, headerChanged},
  };
  ASSERT_GE(sizeOrNone(wal), kHeader + 3 * kFrame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = contentOf(wal);
    const std::string good = bytes;
    bytes[c.at] = static_cast<char>(bytes[c.at] ^ 0x10);
    std::ofstream(wal, std::ios::binary | std::ios::trunc) << bytes;
    const auto before = filesOf(dir.path());
    try {
      Database::open(file, kPw);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::kDamaged);
      EXPECT_EQ(e.description(), c.refusal);
    }
    EXPECT_EQ(changedSince(before, dir.path()), std::vector<std::string>{});
    std::ofstream(wal, std::ios::binary | std::ios::trunc) << good;
  }
  EXPECT_EQ(readingsOf(file), (std::vector<std::string>{"00-000|104", "00-020|104", "00-040|104"}));
}

}  // namespace
