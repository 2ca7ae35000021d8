// The layer's page cipher against the engine's own: files written by either read with the other,
// a wrong key or a changed byte is refused, and the engine's attach, export and rekey keep files
// the engine's own cipher reads. The engine's own cipher is the `sqlcipher` program, a process
// that never takes the layer's; an update of the engine that changes its callback table or its
// file format fails these tests. Where that program is not installed, the tests that need it
// are skipped with a message.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dao_fixture.h"
#include "page_images.h"
#include "platform/dao/database.h"
#include "platform/dao/detail/pagecipher.h"
#include "temp_folder.h"

using namespace dao;
namespace fs = std::filesystem;

namespace {

constexpr int kPage = 1024;   // the engine's page size
constexpr int kReserve = 48;  // at each page's end: IV (16), MAC (20), unused (12)
constexpr const char* kRawKey = "x'5bd1c4d00e7f3a9e6f1d2c48b0a7e3f91c2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f'";

// Rows enough for a few hundred pages, the same whoever makes them.
std::string fillSql(int from, int to) {
  return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) +
         " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(to) +
         ") INSERT INTO T SELECT i, printf('point %06d %s', i, substr('abcdefghijklmnopqrstuvwxyz', 1 + i % "
         "26)), "
         "i * 0.125 - 7 FROM n";
}
constexpr const char* kCreateSql = "CREATE TABLE T (id INTEGER PRIMARY KEY, t TEXT, x REAL)";
constexpr const char* kListSql = "SELECT printf('%d|%s|%!.17g', id, t, x) FROM T ORDER BY id";

// A text as an SQL literal.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> listHere(Database& db) {
  std::vector<std::string> out;
  db.forEachRow(kListSql, {}, [&](const QueryRow& r) {
    out.push_back(r.get(0).toText());
    return true;
  });
  return out;
}

std::string firstText(Database& db, const char* sql) {
  std::string out;
  db.forEachRow(sql, {}, [&](const QueryRow& r) {
    out = r.get(0).toText();
    return false;
  });
  return out;
}

// The engine's own program: `script` (after the key) run on `file`; its output and whether it
// ended without an error.
struct ProgramRun {
  bool ok = false;
  std::string out;
};
ProgramRun engineProgram(const TempFolder& dir, const fs::path& file, const std::string& key,
                         const std::string& script) {
  const fs::path in = dir / "script.sql";
  std::ofstream(in) << "PRAGMA key = " << quoted(key) << ";\n" << script << "\n";
  const std::string cmd = "sqlcipher -batch -bail '" + file.string() + "' < '" + in.string() + "' 2>&1";
  ProgramRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.ok = pclose(p) == 0;
  return r;
}
std::vector<std::string> listThere(const TempFolder& dir, const fs::path& file, const std::string& key) {
  ProgramRun r = engineProgram(dir, file, key, std::string(kListSql) + ";");
  EXPECT_TRUE(r.ok) << r.out;
  return lines(r.out);
}

Database makeHere(const fs::path& file, int rows) {
  Database db = Database::create(file, kPw);
  db.execute(kCreateSql);
  db.beginTrans();
  db.execute(fillSql(1, rows));
  db.commitTrans();
  return db;
}

class PageCipher : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(detail::pageCipherAvailable()) << "the engine is not the one the cipher was written for";
  }
  TempFolder dir;
};

// Tests that read and write files with the engine's own program as well.
class PageCipherAndEngineProgram : public PageCipher {
 protected:
  void SetUp() override {
    PageCipher::SetUp();
    if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "The engine's own program `sqlcipher` is not installed (Debian package sqlcipher, "
                      "scripts/install-deps.sh installs it): the files of the page cipher are not "
                      "checked against the engine's own.";
  }
};

TEST_F(PageCipherAndEngineProgram, FilesWrittenHereAndByTheEnginesOwnCipherReadWithTheOther) {
  const fs::path file = dir / "here.mdb";
  std::vector<std::string> written;
  {
    Database db = makeHere(file, 3000);
    EXPECT_EQ(firstText(db, "PRAGMA cipher_provider"), detail::kPageCipherName);
    db.execute("UPDATE T SET t = t || ' changed' WHERE id % 5 = 0");
    written = listHere(db);
    db.close();
  }
  ASSERT_EQ(written.size(), 3000u);

  // The engine's own cipher reads every page (the check reads them all, each MAC checked) and
  // the same rows; then changes some pages and adds others.
  ProgramRun check = engineProgram(dir, file, kPw, "PRAGMA cipher_provider;\nPRAGMA integrity_check;");
  ASSERT_TRUE(check.ok) << check.out;
  EXPECT_EQ(lines(check.out), (std::vector<std::string>{"openssl", "ok"}));
  EXPECT_EQ(listThere(dir, file, kPw), written);
  ProgramRun change =
      engineProgram(dir, file, kPw, "UPDATE T SET x = -x WHERE id % 7 = 0;\n" + fillSql(3001, 3500) + ";");
  ASSERT_TRUE(change.ok) << change.out;
  const std::vector<std::string> changed = listThere(dir, file, kPw);
  ASSERT_EQ(changed.size(), 3500u);

  // Read here again, after every connection was closed (the callbacks are installed anew).
  Database db = Database::open(file, kPw);
  EXPECT_EQ(firstText(db, "PRAGMA cipher_provider"), detail::kPageCipherName);
  EXPECT_EQ(firstText(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(listHere(db), changed);

  // A file the engine's own cipher made from the start (its first page too).
  const fs::path there = dir / "there.mdb";
  ProgramRun make = engineProgram(dir, there, kPw, std::string(kCreateSql) + ";\n" + fillSql(1, 2000) + ";");
  ASSERT_TRUE(make.ok) << make.out;
  const std::vector<std::string> made = listThere(dir, there, kPw);
  ASSERT_EQ(made.size(), 2000u);
  Database other = Database::open(there, kPw);
  EXPECT_EQ(firstText(other, "PRAGMA cipher_provider"), detail::kPageCipherName);
  EXPECT_EQ(listHere(other), made);
}

TEST_F(PageCipherAndEngineProgram, WrongKeyIsRefusedEitherWay) {
  const fs::path here = dir / "here.mdb", there = dir / "there.mdb";
  makeHere(here, 500).close();
  ASSERT_TRUE(engineProgram(dir, there, kPw, std::string(kCreateSql) + ";\n" + fillSql(1, 500) + ";").ok);
  for (const fs::path& file : {here, there}) {
    SCOPED_TRACE(file.filename().string());
    try {
      Database::open(file, "s3creT");
      ADD_FAILURE() << "opened with a wrong password";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::kBadPassword);
    }
    ProgramRun wrong = engineProgram(dir, file, "s3creT", "SELECT count(*) FROM T;");
    EXPECT_FALSE(wrong.ok);
    EXPECT_NE(wrong.out.find("not a database"), std::string::npos) << wrong.out;
  }
}

// A byte changed anywhere a page's MAC covers (its encrypted contents, its IV, the MAC itself)
// makes reading that page an error, never other data.
TEST_F(PageCipher, ChangedByteInAPageIsAnErrorNeverData) {
  const fs::path pristine = dir / "pristine.mdb";
  makeHere(pristine, 3000).close();
  const auto pages = static_cast<long>(fs::file_size(pristine) / kPage);
  ASSERT_GT(pages, 100);
  const long mid = pages / 2, last = pages - 1;  // 0-based
  struct Case {
    const char* what;
    long offset;
  };
  const Case cases[] = {
      {"first page's contents", 100},
      {"a middle page's contents", mid * kPage + 300},
      {"a middle page's IV", (mid + 1) * kPage - kReserve + 5},
      {"a middle page's MAC", (mid + 1) * kPage - kReserve + 16 + 7},
      {"the last page's first byte", last * kPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "changed.mdb";
    fs::copy_file(pristine, file, fs::copy_options::overwrite_existing);
    {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekg(c.offset);
      char b = 0;
      f.read(&b, 1);
      b = static_cast<char>(b ^ 0x10);
      f.seekp(c.offset);
      f.write(&b, 1);
    }
    bool refused = false;
    try {
      Database db = Database::open(file, kPw);
      listHere(db);
      firstText(db, "PRAGMA integrity_check");
    } catch (const Error&) {
      refused = true;
    }
    EXPECT_TRUE(refused);
  }
}

// A page damaged behind its MAC (written so by a faulty program, or damaged before it was
// encrypted): a cell of a table page that lies outside the page's cells, here over the page's
// header, is an error when the table is read, never rows made of the header's bytes or of bytes
// past the page's end.
TEST_F(PageCipher, CellOutsideItsPageBehindAValidMacIsAnErrorNeverRows) {
  const fs::path file = dir / "damaged.mdb";
  int root = 0;
  {
    Database db = Database::create(file, kRawKey);
    db.execute(kCreateSql);
    db.execute(fillSql(1, 8));
    ASSERT_EQ(listHere(db).size(), 8u);
    root = std::stoi(firstText(db, "SELECT rootpage FROM sqlite_master WHERE name = 'T'"));
    db.close();
  }
  const std::string written = bytesOf(file);
  const dao_test::RawKey key = dao_test::rawKey(kRawKey);
  std::string plain = dao_test::decryptPages(written, key);
  // The pages decrypted and encrypted again are the file as written, MACs and all.
  ASSERT_EQ(dao_test::encryptPages(plain, key, dao_test::saltOf(written)), written);

  const size_t page = static_cast<size_t>(root - 1) * dao_test::kPageSize;
  ASSERT_GT(root, 1);
  ASSERT_EQ(static_cast<unsigned char>(plain[page]), 0x0d) << "the table's page holds its rows";
  plain[page + 8] = 0;  // the first cell's place: the page's first byte
  plain[page + 9] = 0;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << dao_test::encryptPages(plain, key, dao_test::saltOf(written));

  Database db = Database::open(file, kRawKey);
  try {
    const std::vector<std::string> rows = listHere(db);
    ADD_FAILURE() << "read " << rows.size() << " rows, the first " << (rows.empty() ? "" : rows.front());
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kDamaged) << e.description();
  }
}

// The first field of every row of a query on a connection of the engine's own interface.
std::vector<std::string> column(sqlite3* db, const char* sql) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sql;
  while (sqlite3_step(s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return out;
}

// What the engine does with a key besides opening (attach with a key, export into the attached
// file, rekey), done on connections keyed here, leaves files the engine's own cipher reads.
TEST_F(PageCipherAndEngineProgram, AttachExportAndRekeyLeaveFilesTheEnginesOwnCipherReads) {
  const fs::path plain = dir / "plain.db", copy = dir / "copy.mdb";
  sqlite3* db = nullptr;
  auto exec = [&](const std::string& sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
    sqlite3_free(msg);
  };
  ASSERT_EQ(sqlite3_open_v2(plain.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  exec(kCreateSql);
  exec(fillSql(1, 2500));
  const std::vector<std::string> rows = column(db, kListSql);
  ASSERT_EQ(rows.size(), 2500u);
  detail::usePageCipher();
  exec("ATTACH DATABASE " + quoted(copy.string()) + " AS enc KEY " + quoted(kRawKey));
  EXPECT_EQ(column(db, "PRAGMA enc.cipher_provider"), std::vector<std::string>{detail::kPageCipherName});
  exec("SELECT sqlcipher_export('enc')");
  exec("DETACH DATABASE enc");
  sqlite3_close_v2(db);
  EXPECT_EQ(listThere(dir, copy, kRawKey), rows);

  // Written under the old key, rekeyed (every page written again under the new one), written
  // again.
  ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  detail::usePageCipher();
  exec("PRAGMA key = " + quoted(kRawKey));
  EXPECT_EQ(column(db, "PRAGMA cipher_provider"), std::vector<std::string>{detail::kPageCipherName});
  exec("UPDATE T SET x = x + 0.5 WHERE id % 11 = 0");
  exec("PRAGMA rekey = 'another secret'");
  exec("UPDATE T SET t = upper(t) WHERE id % 3 = 0");
  const std::vector<std::string> rekeyed = column(db, kListSql);
  sqlite3_close_v2(db);
  ASSERT_EQ(rekeyed.size(), 2500u);
  EXPECT_NE(rekeyed, rows);
  EXPECT_EQ(listThere(dir, copy, "another secret"), rekeyed);
  EXPECT_FALSE(engineProgram(dir, copy, kRawKey, "SELECT count(*) FROM T;").ok);
}

// Connections on several threads at once each keep their own contexts: every file they write
// reads whole with the engine's own cipher.
TEST_F(PageCipherAndEngineProgram, FilesWrittenOnSeveralThreadsAtOnceReadWithTheEnginesOwnCipher) {
  constexpr int kThreads = 4;
  std::vector<std::vector<std::string>> written(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Database db = makeHere(dir / ("t" + std::to_string(t) + ".mdb"), 1500 + 100 * t);
      db.execute("UPDATE T SET x = x * 3 WHERE id % 4 = " + std::to_string(t));
      written[t] = listHere(db);
      db.close();
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    const fs::path file = dir / ("t" + std::to_string(t) + ".mdb");
    EXPECT_EQ(lines(engineProgram(dir, file, kPw, "PRAGMA integrity_check;").out),
              std::vector<std::string>{"ok"});
    EXPECT_EQ(listThere(dir, file, kPw), written[t]);
  }
}

// The IVs of the pages of `image` that are not in `before` as they are.
std::vector<std::string> newIvs(const std::string& image, const std::string& before) {
  std::vector<std::string> out;
  for (size_t at = 0; at + kPage <= image.size(); at += kPage)
    if (at + kPage > before.size() || before.compare(at, kPage, image, at, kPage) != 0)
      out.push_back(image.substr(at + kPage - kReserve, 16));
  return out;
}

// A connection carried into a forked child and written on both sides: the child never hands out
// the random bytes it inherited, so no IV is written twice.
TEST_F(PageCipher, ParentAndForkedChildWritingOneConnectionNeverRepeatAnIv) {
  const fs::path file = dir / "forked.mdb", childImage = dir / "child.mdb";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  auto exec = [&](const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  detail::usePageCipher();
  ASSERT_TRUE(exec("PRAGMA key = " + quoted(kRawKey)));
  ASSERT_TRUE(exec(kCreateSql));
  ASSERT_TRUE(exec(fillSql(1, 300)));
  ASSERT_EQ(column(db, "PRAGMA cipher_provider"), std::vector<std::string>{detail::kPageCipherName});
  const std::string before = bytesOf(file);

  // The same change on each side, one after the other: both rewrite the same pages in the same
  // order, drawing as many random bytes.
  const std::string change = "UPDATE T SET x = x + 1";
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::error_code ec;
    const bool ok = exec(change) && fs::copy_file(file, childImage, ec) && !ec;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(exec(change));
  EXPECT_EQ(column(db, "SELECT x FROM T WHERE id = 8"), std::vector<std::string>{"-4.0"});
  sqlite3_close_v2(db);

  std::vector<std::string> ivs = newIvs(bytesOf(childImage), before);
  const size_t inChild = ivs.size();
  for (std::string& iv : newIvs(bytesOf(file), before)) ivs.push_back(std::move(iv));
  ASSERT_GE(inChild, 5u);
  ASSERT_GE(ivs.size(), 2 * inChild);
  std::sort(ivs.begin(), ivs.end());
  EXPECT_EQ(std::adjacent_find(ivs.begin(), ivs.end()), ivs.end()) << "an IV is written twice";
}

// A page the cipher cannot do leaves zeros in the engine's page buffer (the engine does not look
// at the result), never what the buffer held before: the page read before, or a page read in
// plain text that would be written to the file. The next page is done as usual.
TEST_F(PageCipher, PageThatFailsLeavesZerosAndTheNextPageIsDone) {
  const detail::ProviderTable& p = detail::pageCipherCallbacks();
  void* ctx = nullptr;
  ASSERT_EQ(p.ctx_init(&ctx), SQLITE_OK);
  unsigned char key[32], iv[16];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(7 * i + 1);
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(200 - i);
  constexpr int kUsable = kPage - kReserve;
  std::vector<unsigned char> plain(kUsable), encrypted(kUsable), back(kUsable);
  for (int i = 0; i < kUsable; ++i) plain[i] = static_cast<unsigned char>(i % 251);

  for (const int mode : {1, 0}) {
    SCOPED_TRACE(mode ? "encrypting" : "decrypting");
    std::vector<unsigned char> out(kUsable, 0xA5);  // what the buffer held
    // Not a whole number of cipher blocks.
    constexpr int kOdd = kUsable - 8;
    EXPECT_NE(p.cipher(ctx, mode, key, 32, iv, plain.data(), kOdd, out.data()), SQLITE_OK);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + kOdd, [](unsigned char b) { return b == 0; }));
  }
  ASSERT_EQ(p.cipher(ctx, 1, key, 32, iv, plain.data(), kUsable, encrypted.data()), SQLITE_OK);
  EXPECT_NE(encrypted, plain);
  ASSERT_EQ(p.cipher(ctx, 0, key, 32, iv, encrypted.data(), kUsable, back.data()), SQLITE_OK);
  EXPECT_EQ(back, plain);
  p.ctx_free(&ctx);
}

}  // namespace
