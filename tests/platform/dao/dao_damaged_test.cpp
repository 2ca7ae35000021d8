// A file with a damaged page (one bit changed, or a block lost to zeros): every way of reading
// rows that meets the page is an error naming the damage, never rows with the page's bytes as
// zeros; a write that met it stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dao_fixture.h"
#include "page_images.h"
#include "platform/dao/database.h"
#include "platform/dao/detail/pagecipher.h"
#include "temp_folder.h"

using namespace dao;
namespace fs = std::filesystem;

namespace damaged_test {

constexpr const char* kKey = "x'0f1e2d3c4b5a69788796a5b4c3d2e1f0a0112233445566778899aabbccddeeff'";
constexpr const char* kTail = "END-OF-NOTE";

// A note of 3000 characters: its last characters lie on the last page of its overflow chain.
std::string longNote() {
  std::string t;
  for (int i = 0; t.size() < 3000 - std::strlen(kTail); ++i) t += static_cast<char>('a' + i % 26);
  return t + kTail;
}

std::string pointName(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "point %06d", i);
  return b;
}
constexpr int kPoints = 600;

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a read handed over; a value holding a zero byte is a row made of a page that failed.
struct Delivered {
  std::vector<std::string> values;
  void add(const Value& v) { values.push_back(v.toText()); }
  bool anyZeros() const {
    return std::any_of(values.begin(), values.end(),
                       [](const std::string& v) { return v.find('\0') != std::string::npos; });
  }
};

using Read = std::function<void(Database&, Delivered&)>;
struct ReadPath {
  const char* what;
  Read read;
};

void allRows(Recordset rs, const char* field, Delivered& out) {
  for (; !rs.eof(); rs.moveNext()) out.add(rs.get(field));
}

// The ways of reading the notes: row 2 holds the long one, row 1 and 3 short ones.
const ReadPath kNoteReads[] = {
    {"a query's rows",
     [](Database& db, Delivered& out) {
       allRows(db.openQuery("SELECT id, t FROM Notes ORDER BY id"), "t", out);
     }},
    {"a query of the one row",
     [](Database& db, Delivered& out) {
       allRows(db.openQuery("SELECT t FROM Notes WHERE id = ?", {Value(2)}), "t", out);
     }},
    {"rows handed over one by one",
     [](Database& db, Delivered& out) {
       db.forEachRow("SELECT id, t FROM Notes ORDER BY id", {}, [&](const QueryRow& r) {
         out.add(r.get(1));
         return true;
       });
     }},
    {"a row's text read in place",
     [](Database& db, Delivered& out) {
       db.forEachRow("SELECT t FROM Notes", {}, [&](const QueryRow& r) {
         std::string_view t;
         if (r.text(0, t)) out.values.emplace_back(t);
         return true;
       });
     }},
    {"a table cursor's walk",
     [](Database& db, Delivered& out) {
       Recordset rs = db.openTable("Notes");
       for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out.add(rs.get("t"));
     }},
    {"a seek on an index",
     [](Database& db, Delivered& out) {
       Recordset rs = db.openTable("Notes");
       rs.setIndex("ByN");
       rs.seek({Value(20)});
       if (!rs.noMatch()) out.add(rs.get("t"));
     }},
    {"a column of the table",
     [](Database& db, Delivered& out) {
       for (const Value& v : db.openTable("Notes").column("t")) out.add(v);
     }},
};

// The ways of reading the points, and whether each meets a page of the table or of its index.
struct PointRead {
  const char* what;
  bool table, index;
  Read read;
};
const PointRead kPointReads[] = {
    {"a query's rows in the order they were added", true, false,
     [](Database& db, Delivered& out) {
       allRows(db.openQuery("SELECT Chn, Grl FROM Points ORDER BY rowid"), "Chn", out);
     }},
    {"rows handed over one by one", true, false,
     [](Database& db, Delivered& out) {
       db.forEachRow("SELECT Chn FROM Points ORDER BY rowid", {}, [&](const QueryRow& r) {
         out.add(r.get(0));
         return true;
       });
     }},
    {"a table cursor's walk in index order", true, true,
     [](Database& db, Delivered& out) {
       Recordset rs = db.openTable("Points");
       rs.setIndex("ByChn");
       for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out.add(rs.get("Chn"));
     }},
    {"a seek into the page", true, true,
     [](Database& db, Delivered& out) {
       Recordset rs = db.openTable("Points");
       rs.setIndex("ByChn");
       rs.seek({Value(pointName(kPoints / 2))});
       if (!rs.noMatch()) out.add(rs.get("Grl"));
     }},
    {"a range by the index", true, true,
     [](Database& db, Delivered& out) {
       allRows(db.openQuery("SELECT Chn, Grl FROM Points WHERE Chn >= ? ORDER BY Chn", {Value(pointName(1))}),
               "Grl", out);
     }},
    {"the count of a table cursor", false, true,
     [](Database& db, Delivered& out) {
       out.add(Value(static_cast<double>(db.openTable("Points").recordCount())));
     }},
};

// Changes the encrypted page `page` (0-based) of the file: one bit of its contents, or all of it
// to zeros, MAC included.
enum class Damage { OneBit, Zeros };
void damagePage(const fs::path& file, std::size_t page, Damage how) {
  std::string bytes = fileBytes(file);
  ASSERT_LT((page + 1) * dao_test::kPageSize, bytes.size() + 1);
  char* p = bytes.data() + page * dao_test::kPageSize;
  if (how == Damage::OneBit)
    p[200] = static_cast<char>(p[200] ^ 0x04);
  else
    std::memset(p, 0, dao_test::kPageSize);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The 0-based page of the plain image whose first byte is `kind` (0 for any) and which holds
// `text`; the image's page count when there is none.
std::size_t pageHolding(const std::string& plain, std::string_view text, int kind) {
  const std::size_t pages = plain.size() / dao_test::kPageSize;
  for (std::size_t i = 1; i < pages; ++i) {
    std::string_view page(plain.data() + i * dao_test::kPageSize, dao_test::kPageSize);
    if ((kind == 0 || static_cast<unsigned char>(page[0]) == kind) && page.find(text) != page.npos) return i;
  }
  return pages;
}

class DamagedPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(detail::pageCipherAvailable()) << "the engine is not the one the cipher was written for";
    Database db = Database::create(pristine, kKey);
    db.execute("CREATE TABLE Notes (id INTEGER PRIMARY KEY, n INTEGER, t TEXT)");
    db.createIndex("Notes", {"ByN", {"n"}, false});
    db.execute("INSERT INTO Notes VALUES (1, 10, 'first')");
    db.execute("INSERT INTO Notes VALUES (2, 20, ?)", {Value(longNote())});
    db.execute("INSERT INTO Notes VALUES (3, 30, 'last')");
    db.createTable(
        {"Points", {{"Chn", FieldType::Text, 20}, {"Grl", FieldType::Double}}, {{"ByChn", {"Chn"}, false}}});
    for (int i = 1; i <= kPoints; ++i) names.push_back(pointName(i));
    db.insertRows("Points", {"Chn", "Grl"}, kPoints, [&](std::size_t i, RowValues& v) {
      v.set(0, names[i]);
      v.set(1, 100.0 + static_cast<double>(i));
    });
    db.close();
    plain = dao_test::decryptPages(fileBytes(pristine), dao_test::rawKey(kKey));
  }

  // A copy of the file with page `page` damaged.
  fs::path damagedCopy(std::size_t page, Damage how) {
    const fs::path file = dir / "Road.mdb";
    fs::copy_file(pristine, file, fs::copy_options::overwrite_existing);
    damagePage(file, page, how);
    return file;
  }
  // The last page of the long note's overflow chain (its link to a next page is 0).
  std::size_t lastOverflowPage() const {
    const std::size_t page = pageHolding(plain, kTail, 0);
    EXPECT_EQ(plain.substr(page * dao_test::kPageSize, 4), std::string(4, '\0'));
    return page;
  }

  std::vector<std::string> names;  // of the points, in the order they were added
  TempFolder dir;
  fs::path pristine = dir / "pristine.mdb";
  std::string plain;
};

// `read` on `file` opened in `mode` raises the damaged file's error, and hands over no value
// with a zero byte; done twice, as the page must not stay behind as zeros for the next read.
void expectRefused(const fs::path& file, OpenMode mode, const Read& read) {
  Database db = Database::open(file, kKey, mode);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt == 1 ? "first read" : "read again");
    Delivered got;
    try {
      read(db, got);
      ADD_FAILURE() << "read " << got.values.size() << " values without an error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::kDamaged) << e.description();
      EXPECT_NE(e.description().find("the project file is damaged"), std::string::npos) << e.description();
      EXPECT_NE(e.description().find("Road.mdb"), std::string::npos) << e.description();
    }
    EXPECT_FALSE(got.anyZeros());
  }
}

TEST_F(DamagedPage, ReadingPastADamagedOverflowPageIsAnErrorNeverTheTextWithZeros) {
  const std::size_t page = lastOverflowPage();
  for (const Damage how : {Damage::OneBit, Damage::Zeros}) {
    SCOPED_TRACE(how == Damage::OneBit ? "one bit changed" : "the page all zeros");
    const fs::path file = damagedCopy(page, how);
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::ExclusiveReadOnly}) {
      SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "exclusive, read-only");
      for (const ReadPath& path : kNoteReads) {
        SCOPED_TRACE(path.what);
        expectRefused(file, mode, path.read);
      }
    }
    // Rows that do not reach the page still read.
    Database db = Database::open(file, kKey);
    Delivered shortOnes;
    allRows(db.openQuery("SELECT t FROM Notes WHERE id <> 2 ORDER BY id"), "t", shortOnes);
    EXPECT_EQ(shortOnes.values, (std::vector<std::string>{"first", "last"}));
  }
}

TEST_F(DamagedPage, ReadingPastADamagedTableOrIndexPageIsAnError) {
  const std::string middle = pointName(kPoints / 2);
  struct Case {
    const char* what;
    int kind;  // the engine's page type: a leaf of a table or of an index
  };
  for (const Case c : {Case{"a leaf of the table", 0x0d}, Case{"a leaf of the index", 0x0a}}) {
    SCOPED_TRACE(c.what);
    const std::size_t page = pageHolding(plain, middle, c.kind);
    ASSERT_LT(page, plain.size() / dao_test::kPageSize);
    const fs::path file = damagedCopy(page, Damage::OneBit);
    for (const PointRead& path : kPointReads) {
      if (!(c.kind == 0x0d ? path.table : path.index)) continue;
      SCOPED_TRACE(path.what);
      expectRefused(file, OpenMode::Shared, path.read);
    }
  }
}

// A scan hands over the rows of the pages before the damaged one, whole, and stops there.
TEST_F(DamagedPage, AScanStopsWithAnErrorAtTheDamagedPageAfterTheWholeRowsBeforeIt) {
  const fs::path file = damagedCopy(pageHolding(plain, pointName(kPoints / 2), 0x0d), Damage::OneBit);
  Database db = Database::open(file, kKey);
  Delivered got;
  EXPECT_EQ(errorNumber([&] { kPointReads[1].read(db, got); }), err::kDamaged);
  ASSERT_GT(got.values.size(), 0u);
  ASSERT_LT(got.values.size(), static_cast<std::size_t>(kPoints / 2));
  for (std::size_t i = 0; i < got.values.size(); ++i) ASSERT_EQ(got.values[i], names[i]);
}

TEST_F(DamagedPage, AWriteThatMetADamagedPageStoresNothing) {
  const std::size_t page = lastOverflowPage();
  for (const Damage how : {Damage::OneBit, Damage::Zeros}) {
    SCOPED_TRACE(how == Damage::OneBit ? "one bit changed" : "the page all zeros");
    const fs::path file = damagedCopy(page, how);
    {
      Database db = Database::open(file, kKey);
      // One statement: it reads the note and would store it again with its zeros.
      EXPECT_EQ(errorNumber([&] { db.execute("UPDATE Notes SET n = n + 1, t = t || '.'"); }), err::kDamaged);
      // A transaction that read the note before its commit.
      db.beginTrans();
      db.execute("INSERT INTO Notes VALUES (4, 40, 'added')");
      db.execute("UPDATE Notes SET n = 11 WHERE id = 1");
      EXPECT_EQ(errorNumber(
                    [&] { db.forEachRow("SELECT t FROM Notes", {}, [](const QueryRow&) { return true; }); }),
                err::kDamaged);
      EXPECT_NE(errorNumber([&] { db.commitTrans(); }), 0) << "a commit after the damaged page";
      if (db.transactionDepth() > 0) db.rollback();
      // A note copied from the damaged one.
      EXPECT_EQ(errorNumber([&] { db.execute("INSERT INTO Notes SELECT 5, 50, t FROM Notes WHERE id = 2"); }),
                err::kDamaged);
      db.close();
    }
    Database db = Database::open(file, kKey);
    Delivered stored;
    allRows(db.openQuery("SELECT id || ':' || n AS v FROM Notes ORDER BY id"), "v", stored);
    EXPECT_EQ(stored.values, (std::vector<std::string>{"1:10", "2:20", "3:30"}));
  }
}

}  // namespace damaged_test
