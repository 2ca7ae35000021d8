// What the layer meets outside itself: journals beside a file that it did not write or that do
// not continue the file, a file moved away while it is open, another program's long read, a file
// or folder the user cannot write, and a disk without room. None of them may change, lose or lock
// a file, and each is named in a user's words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dao_fixture.h"
#include "journal_files.h"
#include "other_program.h"
#include "platform/dao/database.h"
#include "rewrite_helpers.h"
#include "temp_folder.h"
#include "tests/support/killed_journal.h"

using namespace dao;
using namespace journalfiles;
using namespace otherprogram;
using namespace rewrite;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// --- journals beside a project ------------------------------------------------------------------

// The header of a rollback journal and nothing else: no page to play back, but a size the file
// is cut or grown to when it is played back.
std::string rollbackHeaderOnly(std::uint32_t pagesInFile) {
  std::string h(512, '\0');
  const unsigned char magic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  std::copy(std::begin(magic), std::end(magic), h.begin());
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  };
  put(8, 0);            // records
  put(12, 0x5eed1234);  // the checksum's start
  put(16, pagesInFile);
  put(20, 512);   // sector size
  put(24, 1024);  // page size
  return h;
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Forty readings, saved once since they were made: the sound project the journals go beside.
void soundProject(const fs::path& file) {
  fs::create_directories(file.parent_path());
  Database db = makeFile(file, 40);
  saveOnce(db, "00-000", 101);
}

// The journal a run of saves that was killed left beside `file` (three readings, the level of
// 00-020 raised four times in the run), moved aside to `aside`; the file is then as the run left
// it, without its journal.
void killedRunJournal(const fs::path& file, const fs::path& aside) {
  fs::create_directories(file.parent_path());
  Database db = makeFile(file, 3);
  testsupport::leaveAsKilled(file, db, [&] {
    for (int k = 0; k < 4; ++k) db.execute("UPDATE CSect SET Grl = Grl + 1 WHERE Chn = '00-020'");
  });
  fs::rename(file.string() + "-wal", aside);
}

struct Beside {
  fs::path open;                // the path the program opens
  std::vector<fs::path> watch;  // folders whose files must stay as they are on a refusal
  std::vector<std::string> rows;
};

TEST(JournalsBesideAProject, AreTakenIntoTheFileOnlyWhenTheyContinueIt) {
  struct Case {
    const char* name;
    std::function<Beside(const TempFolder&)> make;
    std::vector<std::string> refusal;  // what the message says; empty: the file opens
  };
  const std::vector<std::string> fortyRows = [] {
    TempFolder d;
    soundProject(d / "Road.mdb");
    return readingsOf(d / "Road.mdb");
  }();
  const Case cases[] = {
      {"a rollback journal of a header alone, for a file of fewer pages",
       [&](const TempFolder& d) {
         soundProject(d / "Road.mdb");
         writeFile(d / "Road.mdb-journal", rollbackHeaderOnly(10));
         return Beside{d / "Road.mdb", {d.path()}, fortyRows};
       },
       {"'Road.mdb-journal'", "rollback journal", "nothing was changed"}},
      {"a rollback journal of a header alone, for a file of four thousand million pages",
       [&](const TempFolder& d) {
         soundProject(d / "Road.mdb");
         writeFile(d / "Road.mdb-journal", rollbackHeaderOnly(0xf959ff1b));
         return Beside{d / "Road.mdb", {d.path()}, fortyRows};
       },
       {"'Road.mdb-journal'", "rollback journal", "nothing was changed"}},
      {"the file's own journal from before twenty later saves",
       [](const TempFolder& d) {
         killedRunJournal(d / "Road.mdb", d / "old-wal");
         fs::copy_file(d / "old-wal", d / "Road.mdb-wal");
         {
           Database db = Database::open(d / "Road.mdb", kPw);  // takes the run's saves in
           for (int k = 1; k <= 20; ++k) saveOnce(db, "00-040", 100 + k);
         }
         fs::rename(d / "old-wal", d / "Road.mdb-wal");
         return Beside{d / "Road.mdb", {d.path()}, {"00-000|100", "00-020|104", "00-040|120"}};
       },
       {"'Road.mdb-wal'", "older one", "nothing was changed"}},
      {"a symbolic link to a file beside another project's journal",
       [](const TempFolder& d) {
         killedRunJournal(d / "other" / "Road.mdb", d / "other-wal");
         soundProject(d / "real" / "Road.mdb");
         fs::rename(d / "other-wal", d / "real" / "Road.mdb-wal");
         fs::create_directories(d / "link");
         fs::create_symlink(d / "real" / "Road.mdb", d / "link" / "Road.mdb");
         return Beside{d / "link" / "Road.mdb", {d / "real", d / "link"}, {}};
       },
       {"'Road.mdb-wal'", "another file's", "nothing was changed"}},
      {"a symbolic link to a file beside its own journal of a killed run",
       [](const TempFolder& d) {
         killedRunJournal(d / "real" / "Road.mdb", d / "run-wal");
         fs::rename(d / "run-wal", d / "real" / "Road.mdb-wal");
         fs::create_directories(d / "link");
         fs::create_symlink(d / "real" / "Road.mdb", d / "link" / "Road.mdb");
         return Beside{d / "link" / "Road.mdb", {}, {"00-000|100", "00-020|104", "00-040|100"}};
       },
       {}},
      {"the file's own journal, already written into the file but not emptied",
       [](const TempFolder& d) {
         killedRunJournal(d / "Road.mdb", d / "run-wal");
         fs::copy_file(d / "run-wal", d / "Road.mdb-wal");
         Database::open(d / "Road.mdb", kPw).close();
         fs::rename(d / "run-wal", d / "Road.mdb-wal");
         return Beside{d / "Road.mdb", {}, {"00-000|100", "00-020|104", "00-040|100"}};
       },
       {}},
      {"a rollback journal emptied by its writer (first byte 0)",
       [&](const TempFolder& d) {
         soundProject(d / "Road.mdb");
         writeFile(d / "Road.mdb-journal", std::string(512, '\0'));
         return Beside{d / "Road.mdb", {}, fortyRows};
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const Beside b = c.make(dir);
    std::vector<Files> before;
    for (const fs::path& w : b.watch) before.push_back(filesOf(w));
    if (c.refusal.empty()) {
      EXPECT_EQ(readingsOf(b.open), b.rows);
      EXPECT_EQ(readingsOf(copyAlone(fs::canonical(b.open), dir / "copy")), b.rows)
          << "the file alone holds what the journal brought";
      continue;
    }
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::ExclusiveReadOnly}) {
      int number = 0;
      const std::string message = refusalOf([&] { Database::open(b.open, kPw, mode); }, &number);
      EXPECT_EQ(number, err::kDamaged) << message;
      for (const std::string& part : c.refusal) EXPECT_NE(message.find(part), std::string::npos) << message;
      for (std::size_t i = 0; i < b.watch.size(); ++i)
        EXPECT_EQ(changedSince(before[i], b.watch[i]), std::vector<std::string>{}) << b.watch[i];
    }
    // Without that journal beside it, the file opens as it is.
    const fs::path real = fs::canonical(b.open);
    for (const char* end : {"-wal", "-shm", "-journal"}) fs::remove(real.string() + end);
    if (!b.rows.empty()) {
      EXPECT_EQ(readingsOf(b.open), b.rows);
    }
  }
}

// --- a file moved while open -------------------------------------------------------------------

TEST(AFileMovedWhileOpen, RefusesEverySaveByNameAndChangesNothingAtThePath) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> move;
  };
  const Case cases[] = {
      {"a backup moved over it",
       [](const TempFolder& d) { fs::rename(d / "backup" / "Road.mdb", d / "Road.mdb"); }},
      {"moved into another folder",
       [](const TempFolder& d) { fs::rename(d / "Road.mdb", d / "backup" / "moved.mdb"); }},
      {"deleted", [](const TempFolder& d) { fs::remove(d / "Road.mdb"); }},
  };
  const std::vector<std::function<void(Database&)>> saves = {
      [](Database& db) { saveOnce(db, "00-020", 150); },
      [](Database& db) { db.execute("UPDATE CSect SET Grl = 151"); },
      [](Database& db) {
        Recordset rs = db.openTable("CSect");
        rs.addNew();
        rs.set("Chn", "00-060");
        rs.set("Grl", 152);
        rs.update();
      },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    Database db = makeFile(file, 3);
    saveOnce(db, "00-000", 101);
    fs::create_directories(dir / "backup");
    Database::create(dir / "backup" / "Road.mdb", kPw).close();  // what the user moves in
    const std::string backup = contentOf(dir / "backup" / "Road.mdb");
    saveOnce(db, "00-000", 102);
    c.move(dir);
    for (const auto& save : saves) {
      int number = 0;
      const std::string message = refusalOf([&] { save(db); }, &number);
      EXPECT_EQ(number, err::kFileReplaced);
      EXPECT_EQ(message,
                "'Road.mdb' was replaced or moved while the project was open; nothing was saved. Open the "
                "project again.");
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    db.close();
    if (fs::exists(file) && c.name == std::string("a backup moved over it")) {
      EXPECT_EQ(contentOf(file), backup) << "the file now at the path is the user's, untouched";
    }
  }
}

// --- another program's read --------------------------------------------------------------------

// Another program walks the readings slowly (for `seconds`), through the layer or through the
// engine alone; this program and a third one save meanwhile.
struct LongRead {
  fs::path file;
  double seconds = 3;
  bool throughTheLayer = true;
  Signal begun;
  pid_t pid = 0;

  void start() {
    pid = startProgram([this] {
      const auto end = Clock::now() + std::chrono::duration<double>(seconds);
      if (throughTheLayer) {
        Database db = Database::open(file, kPw);
        bool first = true;
        db.forEachRow("SELECT Chn, Grl FROM CSect", {}, [&](const QueryRow&) {
          if (first) begun.give();
          first = false;
          while (Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          return true;
        });
        return 0;
      }
      sqlite3* raw = openRaw(file);
      if (!raw) return 3;
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(raw, "SELECT Chn FROM CSect", -1, &s, nullptr);
      if (sqlite3_step(s) != SQLITE_ROW) return 4;
      begun.give();
      while (Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sqlite3_finalize(s);
      sqlite3_close_v2(raw);
      return 0;
    });
    ASSERT_TRUE(begun.wait());
  }
};

TEST(AnotherProgramsRead, HoldsUpNoSaveAndTheFileHoldsThemWhenItEnds) {
  for (const bool throughTheLayer : {true, false}) {
    SCOPED_TRACE(throughTheLayer ? "a program of the suite reads" : "another program reads");
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeFile(file, 30).close();
    LongRead reader;
    reader.file = file;
    reader.throughTheLayer = throughTheLayer;
    reader.start();

    Database db = Database::open(file, kPw);
    double slowest = 0;
    for (int k = 1; k <= 10; ++k) {
      const auto t0 = Clock::now();
      saveOnce(db, "00-020", 200 + k);
      slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const int third = inProgram([&] {
      Database other = Database::open(file, kPw);
      for (int k = 1; k <= 10; ++k) {
        const auto t0 = Clock::now();
        saveOnce(other, "00-040", 300 + k);
        if (Clock::now() - t0 > std::chrono::seconds(1)) return 2;
      }
      return 0;
    });
    // The reader holds its read for 3 s: a save that waited for it would take seconds (a slow
    // disk's sync takes a good part of one, so the bound is a second).
    EXPECT_EQ(third, 0) << "the third program's saves went through, each under a second";
    EXPECT_LT(slowest, 1.0);
    RecordProperty(throughTheLayer ? "slowest_save_ms_reader_of_the_suite" : "slowest_save_ms_other_reader",
                   std::to_string(static_cast<int>(slowest * 1000)));
    EXPECT_EQ(waitFor(reader.pid), 0);

    if (!throughTheLayer) dao::writeBackPending();  // the program's retry while it waits for the user
    const std::vector<std::string> rows = readingsOf(copyAlone(file, dir / "copy"));
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[1], "00-020|210");
    EXPECT_EQ(rows[2], "00-040|310");
    EXPECT_EQ(sizeOrNone(dir / "Road.mdb-wal"), 0u) << "the journal is empty again";
  }
}

// --- a file the user cannot write ---------------------------------------------------------------

// Runs `body` as a user who is not the administrator (who may write any file): in a child
// process that gives up the administrator's rights when it has them.
int asOrdinaryUser(const std::function<int()>& body) {
  return inProgram([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 98;
    return body();
  });
}

TEST(AReadOnlyFile, IsRefusedPlainlyAndOpensOnceMadeWritable) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&folder)> lock, unlock;
    const char* named;
  };
  const Case cases[] = {
      {"the file read-only", [](const fs::path& f) { fs::permissions(f / "Road.mdb", fs::perms(0444)); },
       [](const fs::path& f) { fs::permissions(f / "Road.mdb", fs::perms(0666)); },
       "'Road.mdb' is read-only"},
      {"its folder read-only", [](const fs::path& f) { fs::permissions(f, fs::perms(0555)); },
       [](const fs::path& f) { fs::permissions(f, fs::perms(0777)); },
       "The folder of 'Road.mdb' is read-only"},
      {"a read-only journal index left beside it",
       [](const fs::path& f) {
         writeFile(f / "Road.mdb-shm", "");
         fs::permissions(f / "Road.mdb-shm", fs::perms(0444));
       },
       [](const fs::path& f) { fs::permissions(f / "Road.mdb-shm", fs::perms(0666)); },
       "'Road.mdb-shm' beside 'Road.mdb' is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    fs::permissions(dir.path(), fs::perms(0777));
    const fs::path folder = dir / "P";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0777));
    makeFile(folder / "Road.mdb", 3).close();
    fs::permissions(folder / "Road.mdb", fs::perms(0666));
    c.lock(folder);
    const Files before = filesOf(folder);
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::ExclusiveReadOnly}) {
      const int refused = asOrdinaryUser([&] {
        int number = 0;
        const std::string m = refusalOf([&] { Database::open(folder / "Road.mdb", kPw, mode); }, &number);
        if (number != err::kReadOnly) return 1;
        if (m.find(c.named) == std::string::npos || m.find("must be writable") == std::string::npos) return 2;
        return 0;
      });
      EXPECT_EQ(refused, 0);
    }
    EXPECT_EQ(changedSince(before, folder), std::vector<std::string>{}) << "nothing was left beside the file";
    c.unlock(folder);
    const int opened = asOrdinaryUser([&] {
      Database db = Database::open(folder / "Road.mdb", kPw);
      saveOnce(db, "00-020", 120);
      return readingsOf(db)[1] == "00-020|120" ? 0 : 3;
    });
    EXPECT_EQ(opened, 0) << "once writable, the file opens and saves";
  }
}

// --- a disk without room -----------------------------------------------------------------------

TEST(AFullDisk, IsNamedAndLosesNoEarlierSave) {
  TempFolder dir;
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  const int rc = withSmallDisk(disk, 256 * 1024, [&] {
    const fs::path file = disk / "Road.mdb";
    int number = 0;
    // The file alone (no journal beside it) on a disk without room: the open cannot make what it
    // needs beside the file, and leaves nothing there.
    makeFile(file, 3).close();
    if (fs::exists(file.string() + "-wal") || fs::exists(file.string() + "-shm")) return 5;
    fillDisk(disk / "filler");
    const std::string refused = refusalOf([&] { Database::open(file, kPw).close(); }, &number);
    if (number != err::kDiskFull || refused.find("is full") == std::string::npos) {
      std::fprintf(stderr, "open of the file alone: %d %s\n", number, refused.c_str());
      return 6;
    }
    for (const char* end : {"-wal", "-shm"})
      if (fs::exists(file.string() + end)) {
        std::fprintf(stderr, "left beside the file: %s\n", end);
        return 7;
      }
    fs::remove(disk / "filler");
    int saved = 0;
    {
      Database db = Database::open(file, kPw);
      std::string refusal;
      for (int k = 0; k < 10000 && refusal.empty(); ++k) {
        int number = 0;
        refusal = refusalOf(
            [&] {
              Transaction t(db);
              std::string chn;  // stays as set until the next row is asked for
              db.insertRows("CSect", {"Chn", "Grl"}, 20, [&](size_t i, RowValues& v) {
                chn = "90-" + std::to_string(k * 100 + static_cast<int>(i));
                v.set(0, chn);
                v.set(1, k);
              });
              t.commit();
            },
            &number);
        if (refusal.empty()) {
          ++saved;
        } else if (number != err::kDiskFull ||
                   refusal != "The disk holding 'Road.mdb' is full: nothing was saved.") {
          std::fprintf(stderr, "refused: %d %s\n", number, refusal.c_str());
          return 1;
        }
      }
      if (saved == 0 || saved == 10000) return 2;
    }
    // Another file takes what room is left: the open cannot make what it needs beside the file
    // (unless the journal and its index the close could not write back are there).
    fillDisk(disk / "filler");
    const std::string atOpen = refusalOf([&] { Database::open(file, kPw).close(); }, &number);
    if (!atOpen.empty() && (number != err::kDiskFull || atOpen.find("is full") == std::string::npos)) {
      std::fprintf(stderr, "open: %d %s\n", number, atOpen.c_str());
      return 3;
    }
    fs::remove(disk / "filler");
    Database db = Database::open(file, kPw);
    return readingsOf(db).size() == static_cast<std::size_t>(3 + 20 * saved) ? 0 : 4;
  });
  if (rc == 77) GTEST_SKIP() << "this machine does not let a test mount a small disk";
  EXPECT_EQ(rc, 0);
}

// --- a file rewritten in place while open ------------------------------------------------------

TEST(AFileRewrittenInPlaceWhileOpen, RefusesTheNextSaveAndReadByNameAndKeepsTheCopyAsItIs) {
  struct Case {
    const char* name;
    // What is copied over the project, made while `open` has the project open (it may save more
    // after taking it).
    std::function<std::string(const TempFolder&, Database& open)> copy;
  };
  const Case cases[] = {
      {"an older copy of the same project, with fewer rows",
       [](const TempFolder&, Database& open) {
         const std::string older = contentSeenOutside(open.path());
         Transaction t(open);
         for (int k = 0; k < 20; ++k)
           open.execute("INSERT INTO CSect (Chn, Grl) VALUES (?, 90)", {"05-" + std::to_string(100 + k)});
         t.commit();
         return older;
       }},
      {"the same project with another layout of pages",
       [](const TempFolder& d, Database& open) {
         Transaction t(open);
         open.execute("DELETE FROM CSect WHERE Chn < '00-400'");
         for (int k = 0; k < 20; ++k)
           open.execute("INSERT INTO CSect (Chn, Grl) VALUES (?, 95)", {"06-" + std::to_string(100 + k)});
         t.commit();
         fs::create_directories(d / "aside");
         const fs::path aside = d / "aside" / "Road.mdb";
         std::ofstream(aside, std::ios::binary) << contentSeenOutside(open.path());
         // The same rows, the same count of transactions, other pages: compacted by the engine
         // alone, as the layer does not compact a file.
         sqlite3* raw = openRaw(aside);
         EXPECT_EQ(sqlite3_exec(raw, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close_v2(raw);
         return contentOf(aside);
       }},
      {"another project made from the same template",
       [](const TempFolder& d, Database&) {
         const fs::path other = copyAlone(d / "template" / "Road.mdb", d / "other");
         Database db = Database::open(other, kPw);
         db.markAsNewFile();
         saveOnce(db, "00-100", 170);
         db.close();
         return contentOf(other);
       }},
      {"another project",
       [](const TempFolder& d, Database&) {
         fs::create_directories(d / "other");
         makeFile(d / "other" / "Road.mdb", 12, 80).close();
         return contentOf(d / "other" / "Road.mdb");
       }},
  };
  for (const Case& c : cases) {
    for (const bool readFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (readFirst ? ", a read first" : ", a save first"));
      TempFolder dir;
      fs::create_directories(dir / "template");
      makeFile(dir / "template" / "Road.mdb", 40).close();
      const fs::path file = copyAlone(dir / "template" / "Road.mdb", dir / "project");
      Database db = Database::open(file, kPw);
      saveOnce(db, "00-020", 150);
      const std::string copy = c.copy(dir, db);
      fs::create_directories(dir / "expected");
      std::ofstream(dir / "expected" / "Road.mdb", std::ios::binary) << copy;
      const std::vector<std::string> copyRows = readingsOf(dir / "expected" / "Road.mdb");
      rewriteInPlace(file, copy);

      const std::function<void()> save = [&] { saveOnce(db, "00-060", 160); };
      const std::function<void()> read = [&] { readingsOf(db); };
      for (const auto& call : readFirst ? std::vector{read, save, read} : std::vector{save, read, save}) {
        int number = 0;
        EXPECT_EQ(refusalOf(call, &number), kReplaced);
        EXPECT_EQ(number, err::kFileReplaced);
      }
      EXPECT_EQ(db.transactionDepth(), 0);
      EXPECT_TRUE(contentSeenOutside(file) == copy) << "the copy is as it was put there";
      db.close();
      EXPECT_TRUE(contentOf(file) == copy) << "the close wrote nothing into it";
      // The journal and its index are those of the programs that open the copy: the close leaves
      // them, the journal empty.
      EXPECT_TRUE(fs::exists(file.string() + "-wal")) << "the journal is left";
      EXPECT_EQ(sizeOrNone(file.string() + "-wal"), 0u) << "empty";
      EXPECT_TRUE(fs::exists(file.string() + "-shm")) << "and so is its index";
      EXPECT_EQ(readingsOf(file), copyRows) << "opened again, the file reads as the copy";
    }
  }
}

TEST(AFileRewrittenInPlaceWhileOpen, KeepsAnotherProgramsSavesOutOfTheCopy) {
  // Another program's save waits in the journal for a third one's read as a backup is copied
  // over the project: neither the refused save nor the close writes it into the copy.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  {
    Database made = makeFile(file, 30);
    saveOnce(made, "00-000", 101);  // the file gets its mark
  }
  const std::string backup = contentOf(file);
  Database db = Database::open(file, kPw);
  saveOnce(db, "00-020", 150);
  HeldRead reader;
  reader.file = file;
  reader.start();
  EXPECT_EQ(inProgram([&] {
              Database other = Database::open(file, kPw);
              saveOnce(other, "00-040", 250);
              return 0;
            }),
            0);
  EXPECT_GT(sizeOrNone(dir / "Road.mdb-wal"), 0u) << "the save waits in the journal";
  rewriteInPlace(file, backup);
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-060", 160); }), kReplaced);
  reader.endRead();
  EXPECT_EQ(reader.finish(), 0);
  dao::writeBackPending();
  db.close();  // the engine's last connection to the file: it would write the journal back
  EXPECT_TRUE(contentSeenOutside(file) == backup) << "the copy is as it was put there";
  // The other program's save stays in the journal, which the next open refuses by name.
  EXPECT_GT(sizeOrNone(dir / "Road.mdb-wal"), 0u);
  int number = 0;
  const std::string refusal = refusalOf([&] { Database::open(file, kPw); }, &number);
  EXPECT_EQ(number, err::kDamaged);
  EXPECT_NE(refusal.find("'Road.mdb-wal' beside 'Road.mdb' holds later saves"), std::string::npos) << refusal;
  EXPECT_TRUE(contentOf(file) == backup);
  fs::remove(dir / "Road.mdb-wal");
  fs::remove(dir / "Road.mdb-shm");
  EXPECT_EQ(readingsOf(file).size(), 30u) << "without it, the copy opens";
}

TEST(ProgramsOfTheSuiteSavingInTurn, AreNeverTakenForAFileRewritten) {
  // Each saves in turn and reads the other's save; a run of saves in between, and a third
  // program's read holding the write-backs off for some of the turns, then letting go.
  struct Turns {
    Signal mine, theirs;
  };
  for (const bool anotherProcess : {false, true}) {
    SCOPED_TRACE(anotherProcess ? "another program" : "two connections of one program");
    TempFolder dir;
    const fs::path file = dir / "Road.mdb";
    makeFile(file, 30).close();
    constexpr int kTurns = 12;
    // The other saver's turn: it sees the level this one saved last, then saves its own.
    auto otherTurn = [&](Database& other, int k) {
      const std::vector<std::string> rows = readingsOf(other);
      if (rows.size() != 30 || rows[1] != "00-020|" + std::to_string(200 + k)) return false;
      if (k % 4 == 1) {
        SaveRun run(other);
        for (int i = 0; i < 3; ++i) saveOnce(other, "00-040", 300 + k);
      } else {
        saveOnce(other, "00-040", 300 + k);
      }
      return true;
    };
    Turns turns;
    pid_t child = 0;
    Database sameProcess;
    if (anotherProcess) {
      child = startProgram([&] {
        Database other = Database::open(file, kPw);
        for (int k = 0; k < kTurns; ++k) {
          if (!turns.theirs.wait()) return 2;
          const bool ok = otherTurn(other, k);
          turns.mine.give();
          if (!ok) return 3;
        }
        return 0;
      });
    } else {
      sameProcess = Database::open(file, kPw);
    }
    Database db = Database::open(file, kPw);
    HeldRead reader;
    reader.file = file;
    for (int k = 0; k < kTurns; ++k) {
      if (k == 4) reader.start();
      if (k == 8) reader.endRead();
      if (k > 0) {
        const std::vector<std::string> rows = readingsOf(db);
        ASSERT_EQ(rows.size(), 30u);
        EXPECT_EQ(rows[2], "00-040|" + std::to_string(300 + k - 1)) << k;
      }
      int number = 0;
      EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 200 + k); }, &number), "") << k;
      if (anotherProcess) {
        turns.theirs.give();
        ASSERT_TRUE(turns.mine.wait());
      } else {
        EXPECT_TRUE(otherTurn(sameProcess, k)) << k;
      }
    }
    if (anotherProcess) {
      EXPECT_EQ(waitFor(child), 0);
    }
    EXPECT_EQ(reader.finish(), 0);
    sameProcess.close();
    db.close();
    const std::vector<std::string> rows = readingsOf(copyAlone(file, dir / "copy"));
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[1], "00-020|" + std::to_string(200 + kTurns - 1));
    EXPECT_EQ(rows[2], "00-040|" + std::to_string(300 + kTurns - 1));
  }
}

// --- another program's save held in the journal after it closed --------------------------------

TEST(ASaveAThirdProgramsReadHeld, GoesIntoTheFileSoonAfterTheReadEndsWhileAProgramOfTheSuiteIsOpen) {
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeFile(file, 30).close();
  Database idle = Database::open(file, kPw);  // open in a program, which waits for the user
  HeldRead reader;
  reader.file = file;
  reader.start();
  EXPECT_EQ(inProgram([&] {
              Database sender = Database::open(file, kPw);
              saveOnce(sender, "00-020", 250);
              sender.close();
              return 0;
            }),
            0)
      << "another program saved and closed";
  const auto fileAloneHoldsIt = [&] {
    fs::remove_all(dir / "copy");
    return readingsOf(copyAlone(file, dir / "copy"))[1] == "00-020|250";
  };
  // The program's idle retry, once a second, cannot write it back while the read holds it.
  for (int k = 0; k < 3; ++k) {
    dao::writeBackPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(fileAloneHoldsIt()) << "held in the journal by the read";
  reader.endRead();
  const auto ended = Clock::now();
  bool held = false;
  while (!held && Clock::now() - ended < std::chrono::seconds(30)) {
    dao::writeBackPending();
    held = fileAloneHoldsIt();
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(held) << "the file alone holds the save";
  RecordProperty(
      "ms_after_the_read",
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ended).count()));
  EXPECT_EQ(sizeOrNone(dir / "Road.mdb-wal"), 0u);
  EXPECT_TRUE(stillRuns(reader.pid)) << "the reading program is still open";
  EXPECT_EQ(reader.finish(), 0);
  EXPECT_EQ(readingsOf(idle)[1], "00-020|250");
}

// --- a journal name that is no file -----------------------------------------------------------

TEST(AJournalNameThatIsNoFile, IsRefusedAtOnceByNameWithNothingMadeBesideTheFile) {
  struct Kind {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* said;
  };
  const Kind kinds[] = {
      {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "is a pipe, not a journal"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a journal"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "is a symbolic link to a device, not a journal"},
  };
  // Every entry of a folder, with the bytes of its files.
  const auto entriesOf = [](const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
      out[e.path().filename().string()] = e.is_symlink()        ? "link"
                                          : e.is_regular_file() ? contentOf(e.path())
                                                                : "other";
    return out;
  };
  for (const Kind& kind : kinds) {
    for (const char* end : {"-wal", "-shm", "-journal"}) {
      SCOPED_TRACE(std::string(kind.name) + " as Road.mdb" + end);
      TempFolder dir;
      const fs::path file = dir / "Road.mdb";
      makeFile(file, 3).close();
      kind.make(file.string() + end);
      const auto before = entriesOf(dir.path());
      for (const OpenMode mode : {OpenMode::Shared, OpenMode::ExclusiveReadOnly}) {
        const auto t0 = Clock::now();
        const std::optional<std::string> said = textWithin(std::chrono::seconds(20), [&] {
          int number = 0;
          const std::string m = refusalOf([&] { Database::open(file, kPw, mode).close(); }, &number);
          return std::to_string(number) + " " + m;
        });
        ASSERT_TRUE(said.has_value()) << "the open never returned";
        RecordProperty(
            "ms_to_refuse",
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count()));
        EXPECT_EQ(said->rfind(std::to_string(err::kDamaged) + " 'Road.mdb" + end + "' beside 'Road.mdb' ", 0),
                  0u)
            << *said;
        EXPECT_NE(said->find(kind.said), std::string::npos) << *said;
        EXPECT_NE(said->find("nothing was changed"), std::string::npos) << *said;
        EXPECT_EQ(entriesOf(dir.path()), before) << "nothing made or changed beside the file";
      }
      fs::remove(file.string() + end);
      EXPECT_EQ(readingsOf(file).size(), 3u) << "without it, the file opens";
    }
  }
}

// --- a file of more than one name, and a path given from the working folder ---------------------

TEST(AProjectFileWithASecondName, IsRefusedAtTheOpenByNameWhileAProgramAtWorkOnItGoesOn) {
  // The engine names the journal after the name it was given: two programs at work through two
  // names would keep two journals over one file.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  Database atWork = makeFile(file, 3);
  fs::create_directories(dir / "other");
  const fs::path second = dir / "other" / "Link.mdb";
  fs::create_hard_link(file, second);
  saveOnce(atWork, "00-020", 150);
  const Files before = filesOf(dir.path());
  for (const fs::path& name : {file, second}) {
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::ExclusiveReadOnly}) {
      SCOPED_TRACE(name.filename().string() + (mode == OpenMode::Shared ? ", to work" : ", a look"));
      int number = 0;
      EXPECT_EQ(
          refusalOf([&] { Database::open(name, kPw, mode); }, &number),
          "'" + name.filename().string() +
              "' has more than one name on the disk (a hard link to it): a program at work on it under "
              "another name would keep a journal of its own, and the saves made through the two names "
              "would be mixed. The file was not opened, and nothing was changed. Once every program has "
              "closed it, copy it to a file of its own and put that in its place, then open the project.");
      EXPECT_EQ(number, err::kDamaged);
    }
  }
  EXPECT_TRUE(changedSince(before, dir.path()).empty()) << "nothing made or changed beside the file";
  EXPECT_TRUE(filesOf(dir / "other").size() == 1u);
  saveOnce(atWork, "00-040", 160);
  EXPECT_EQ(readingsOf(atWork)[2], "00-040|160") << "the program at work goes on";
  atWork.close();
  fs::remove(second);
  EXPECT_EQ(readingsOf(file)[1], "00-020|150") << "with one name again, it opens";
}

TEST(APathGivenFromTheWorkingFolder, StaysTheConnectionsOwnWhenTheWorkingFolderChanges) {
  TempFolder dir;
  makeFile(dir / "Road.mdb", 3).close();
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  Database db = Database::open("Road.mdb", kPw);
  fs::current_path(before);
  EXPECT_EQ(refusalOf([&] { saveOnce(db, "00-020", 150); }), "");
  EXPECT_EQ(refusalOf([&] { EXPECT_EQ(readingsOf(db)[1], "00-020|150"); }), "");
  db.close();
  EXPECT_FALSE(fs::exists(dir / "Road.mdb-wal")) << "its close found its file where it was";
  EXPECT_EQ(readingsOf(dir / "Road.mdb")[1], "00-020|150");
}

TEST(AnotherProgramOfTheTests, HoldsItsOwnLocksOnAProjectThisProgramHasOpen) {
  // The tests' other programs are forked from this one. Each takes the locks of its connections
  // itself, as a program started apart does: this program's close, while another program is still
  // connected, is not the last one, and leaves the journal and its index to that program.
  TempFolder dir;
  const fs::path file = dir / "Road.mdb";
  makeFile(file, 3).close();
  std::optional<Database> db(std::in_place, Database::open(file, kPw));
  Signal opened, closed, saved;
  const pid_t other = startProgram([&] {
    Database mine = Database::open(file, kPw);
    opened.give();
    closed.wait();
    saveOnce(mine, "00-020", 150);
    saved.give();
    return 0;
  });
  ASSERT_TRUE(opened.wait());
  db->close();
  EXPECT_TRUE(fs::exists(file.string() + "-shm")) << "the other program is still connected";
  closed.give();
  EXPECT_TRUE(saved.wait());
  EXPECT_EQ(waitFor(other), 0);
  EXPECT_EQ(readingsOf(file)[1], "00-020|150");
}

}  // namespace
