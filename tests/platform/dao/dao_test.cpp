// Database files, field types, statements, queries, table definitions and transactions.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <fstream>
#include <thread>

#include "dao_fixture.h"
#include "platform/dao/database.h"
#include "temp_folder.h"
#include "tests/support/killed_journal.h"

using namespace dao;

namespace {

// Tests the dao layer against real database files in a temporary folder, from opening and field
// conversion to transactions, shared connections and replacing a file. Each test starts from a
// newly created Road.mdb with two empty tables, CSect with one index and T with a column for each
// of seven field types. Rows go in through table cursors, SQL statements or an inserter, and are
// read back through cursors, queries or a second connection. Refusals are mostly checked by
// number, which errorNumber takes from a lambda. A test that opens the file again must mind
// whether the fixture's own connection is still open, because exclusive opening depends on it.
TableDef readingsTable() {
  return {"CSect",
          {{"Chn", FieldType::Text, 25},
           {"Side", FieldType::Text, 1},
           {"Oft", FieldType::Single},
           {"Grl", FieldType::Single},
           {"Calc", FieldType::YesNo}},
          {{"CSO", {"Chn", "Side", "Oft"}, false}}};
}

// The text column is only 5 characters wide, so short literals can overrun it. There is no index,
// so rows with equal or Null texts go in until a test adds a unique index itself.
TableDef typesTable() {
  return {"T",
          {{"Txt", FieldType::Text, 5},
           {"Sgl", FieldType::Single},
           {"Dbl", FieldType::Double},
           {"Int", FieldType::Integer},
           {"Lng", FieldType::Long},
           {"Byt", FieldType::Byte},
           {"YN", FieldType::YesNo}},
          {}};
}

class DaoTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for every test, so this runs each time and no rows or added
  // columns carry over from one test to the next.
  void SetUp() override {
    db = Database::create(dir / "Road.mdb", kPw);
    db.createTable(readingsTable());
    db.createTable(typesTable());
  }
  // The name is joined into the SQL because a parameter cannot stand for a table, so pass only
  // fixed names. A count without grouping gives one row even for an empty table, which is why get
  // needs no check for the end.
  long count(const char* table) {
    return db.openQuery(std::string("Select count(*) As n From ") + table).get("n").toInt();
  }
  // Declared before db on purpose: members are destroyed in reverse order, so the connection goes
  // before the folder that holds its file.
  TempFolder dir;
  Database db;
};

TEST_F(DaoTest, WrongPasswordMissingFileAndForeignFileAreRefusedWithClearErrors) {
  db.close();
  try {
    Database::open(dir / "Road.mdb", "wrong");
    FAIL() << "opened with a wrong password";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kBadPassword);
    EXPECT_NE(e.description().find("Not a valid password"), std::string::npos) << e.description();
    EXPECT_EQ(e.description().find(kPw), std::string::npos) << "an error must never show the password";
  }
  EXPECT_EQ(errorNumber([&] { Database::open(dir / "none.mdb", kPw); }), err::kFileNotFound);
  std::ofstream(dir / "notes.mdb") << "this is a text file, not a database\r\n";
  EXPECT_EQ(errorNumber([&] { Database::open(dir / "notes.mdb", kPw); }), err::kUnrecognizedFormat);
  // The unnamed stream is destroyed at the end of the statement, leaving a file of zero bytes. The
  // size check below then shows that a refused open did not write a database header into it.
  std::ofstream(dir / "empty.mdb");
  EXPECT_EQ(errorNumber([&] { Database::open(dir / "empty.mdb", kPw); }), err::kUnrecognizedFormat);
  EXPECT_EQ(std::filesystem::file_size(dir / "empty.mdb"), 0u) << "a refused file must stay untouched";
  // The right password still opens it.
  Database again = Database::open(dir / "Road.mdb", kPw);
  // The table was created as CSect, so this also checks that table names are found whatever their
  // case.
  EXPECT_TRUE(again.hasTable("csect"));
}

struct TypeCase {
  const char* field;
  Value in;
  Value stored;  // what reads back; Null for "refused"
  // Zero means the value is accepted and must read back as stored; any other number sends the case
  // down the refusal branch.
  int error;     // error number when refused
};

TEST_F(DaoTest, FieldsKeepTheirDeclaredTypesAndRefuseWhatDoesNotFit) {
  const TypeCase cases[] = {
      {"Sgl", 0.1, Value(0.1f), 0},    // a Single keeps the 32-bit value
      {"Sgl", "2.5", Value(2.5f), 0},  // numeric text is converted
      {"Sgl", "abc", {}, err::kConversion},
      {"Sgl", "", {}, err::kConversion},
      {"Sgl", 1e39, {}, err::kOverflow},
      {"Dbl", 0.1, Value(0.1), 0},
      {"Int", 32767, Value(32767), 0},
      {"Int", -32768, Value(-32768), 0},
      {"Int", 32768, {}, err::kOverflow},
      {"Int", 2.5, Value(2), 0},  // whole numbers round half to even
      {"Int", 3.5, Value(4), 0},
      {"Lng", 2147483647LL, Value(2147483647LL), 0},
      {"Lng", 2147483648LL, {}, err::kOverflow},
      {"Byt", 255, Value(255), 0},
      {"Byt", 0, Value(0), 0},
      {"Byt", 256, {}, err::kOverflow},
      {"Byt", -1, {}, err::kOverflow},
      {"YN", true, Value(true), 0},
      {"YN", false, Value(false), 0},
      {"YN", -1, Value(true), 0},
      {"YN", "Yes", Value(true), 0},
      {"YN", "maybe", {}, err::kConversion},
      {"Txt", "abcde", Value("abcde"), 0},
      {"Txt", "abcdef", {}, err::kFieldTooSmall},
      {"Txt", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", Value("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
       0},                               // 5 characters, 10 bytes
      {"Txt", 12.5f, Value("12.5"), 0},  // a number into a text field is kept as its text
      {"Txt", Value(), Value(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.in.toText());
    // With the table emptied for each case, the cursor opened to read back stands on the one row
    // this case added.
    db.execute("Delete * From T");
    Recordset rs = db.openTable("T");
    rs.addNew();
    // Gives the row content before the tested set, so a refusal can be seen to leave the other
    // fields and the pending row intact.
    rs.set("Txt", "keep");
    if (c.error) {
      EXPECT_EQ(errorNumber([&] { rs.set(c.field, c.in); }), c.error);
      // The refused set must not end the addition: the same row is still stored, only without the
      // bad value.
      rs.update();
      Recordset back = db.openTable("T");
      // Txt is excepted because it was already given "keep"; when the overlong "abcdef" is
      // refused, the field holds that earlier text and not Null, as the next check confirms.
      EXPECT_TRUE(back.get(c.field).isNull() || std::string(c.field) == "Txt")
          << "a refused value must not be stored";
      EXPECT_EQ(back.get("Txt"), Value("keep"));
    } else {
      rs.set(c.field, c.in);
      rs.update();
      Recordset back = db.openTable("T");
      EXPECT_EQ(back.get(c.field), c.stored);
    }
  }
}

TEST_F(DaoTest, UnsetFieldsReadNullAndTypedGettersGiveEmptyValues) {
  Recordset rs = db.openTable("T");
  rs.addNew();
  rs.set("Txt", "x");
  rs.update();
  rs.moveFirst();
  // Null has to stay distinguishable from zero: isNull tells them apart, while the typed getters
  // turn Null into 0 or false without failing.
  for (const char* f : {"Sgl", "Dbl", "Int", "Lng", "Byt", "YN"}) {
    EXPECT_TRUE(rs.get(f).isNull()) << f;
    EXPECT_EQ(rs.get(f).toDouble(), 0) << f;
  }
  EXPECT_FALSE(rs.get("YN").toBool());
  // A text holding a number reads back as that number.
  rs.edit();
  // The nearest float to 1.846 is not exactly 1.846, so widening it to a double would show stray
  // digits. Storing the short text "1.846" and parsing that gives the double 1.846 back.
  rs.set("Txt", 1.846f);
  rs.update();
  EXPECT_EQ(rs.get("Txt").toText(), "1.846");
  EXPECT_DOUBLE_EQ(rs.get("Txt").toDouble(), 1.846);
}

TEST_F(DaoTest, OverlongTextThroughAStatementIsRefusedAndNothingIsStored) {
  EXPECT_EQ(errorNumber([&] { db.execute("Insert Into T (Txt) Values (?)", {"toolong"}); }),
            err::kFieldTooSmall);
  // Range limits hold for bound parameters as they do for a cursor's set: 300 does not fit a Byte.
  // The count after it shows that neither refused insert left a row.
  EXPECT_EQ(errorNumber([&] { db.execute("Insert Into T (Byt) Values (?)", {300}); }), err::kOverflow);
  EXPECT_EQ(count("T"), 0);
}

TEST_F(DaoTest, RangeQueryBindsItsParametersSoQuotesAndInjectionFindNothingAndChangeNothing) {
  Recordset rs = db.openTable("CSect");
  for (const char* chn : {"00-000", "00-025", "00-050", "00-075", "00-100"}) {
    rs.addNew();
    rs.set("Chn", chn);
    rs.set("Side", "C");
    rs.set("Oft", 0);
    rs.update();
  }
  // Both bounds are inclusive and the keys are padded to equal length, so text order matches
  // number order: 00-025 to 00-075 takes three of the five rows.
  const char* sql = "Select * from CSect Where Chn >= ? and Chn <= ? Order by Chn";
  Recordset q = db.openQuery(sql, {"00-025", "00-075"});
  std::vector<std::string> got;
  for (; !q.eof(); q.moveNext()) got.push_back(q.get("chn").toText());
  EXPECT_EQ(got, (std::vector<std::string>{"00-025", "00-050", "00-075"}));

  // Joined into the SQL, these texts would change the statement or break its quoting. Bound as a
  // parameter, each is compared as one whole value, which equals no Chn, so the query finds 0 rows
  // and the delete removes 0.
  for (const char* evil : {"\" or 1=1 --", "' or '1'='1", "00-000\"; Delete * From CSect; --", "'"}) {
    SCOPED_TRACE(evil);
    Recordset hit = db.openQuery("Select * from CSect Where Chn = ?", {evil});
    EXPECT_EQ(hit.recordCount(), 0);
    EXPECT_EQ(db.execute("Delete From CSect Where Chn = ?", {evil}), 0);
  }
  EXPECT_EQ(count("CSect"), 5);
  // A second statement is never run.
  EXPECT_EQ(errorNumber([&] { db.execute("Delete From CSect Where Chn = '00-000'; Drop Table CSect"); }),
            err::kSyntaxError);
  // Still five: the text is refused as a whole, so even its first Delete, which would have matched
  // 00-000, did not run.
  EXPECT_EQ(count("CSect"), 5);
}

// Statements run again and again are kept prepared: each run must see its own parameters, a
// failed run must not hold the table, and a kept query must follow a change of the table.
TEST_F(DaoTest, StatementsRunAgainKeepTheirMeaning) {
  // Stores 00-000 to 00-002 with Oft 0 to 2, so each row's Oft tells which parameters its run was
  // given.
  for (int i = 0; i < 3; ++i)
    db.execute("Insert Into CSect (Chn, Side, Oft) Values (?, 'L', ?)", {"00-00" + std::to_string(i), i});
  EXPECT_EQ(db.execute("Delete From CSect Where Chn = ?", {"00-001"}), 1);
  // The same text and parameter as the line above, now matching nothing. The count must belong to
  // this run and not be left over from the one that deleted a row.
  EXPECT_EQ(db.execute("Delete From CSect Where Chn = ?", {"00-001"}), 0);
  EXPECT_EQ(db.openQuery("Select Oft From CSect Where Chn = ?", {"00-002"}).get("Oft").toInt(), 2);
  EXPECT_EQ(db.openQuery("Select Oft From CSect Where Chn = ?", {"00-000"}).get("Oft").toInt(), 0);

  // More texts than are kept: every one still runs.
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(db.execute("Update CSect Set Grl = " + std::to_string(i) + " Where Chn = ?", {"00-000"}), 1);
  // The loop wrote its number into the SQL, making 100 different texts; the last one set 99.
  EXPECT_EQ(db.openQuery("Select Grl From CSect Where Chn = '00-000'").get("Grl").toInt(), 99);

  // A refused insert leaves nothing open: the transaction commits and the table can go.
  db.beginTrans();
  EXPECT_EQ(errorNumber([&] { db.execute("Insert Into T (Txt) Values (?)", {"toolong"}); }),
            err::kFieldTooSmall);
  db.execute("Insert Into T (Txt) Values (?)", {"ok"});
  db.commitTrans();
  EXPECT_EQ(count("T"), 1);

  // A query kept from before a new column shows the column.
  EXPECT_EQ(db.openQuery("Select * From CSect").fields().size(), 5u);
  db.execute("alter table CSect add Area Single");
  // The same text as the query two statements earlier, so a kept statement with the old list of
  // five columns would show here.
  Recordset q = db.openQuery("Select * From CSect");
  EXPECT_EQ(q.fields().size(), 6u);
  EXPECT_GE(q.fieldIndex("Area"), 0);
  // Dropping the table also proves that no earlier insert or count still holds a statement open on
  // it.
  db.execute("Drop Table T");
  EXPECT_FALSE(db.hasTable("T"));
}

TEST_F(DaoTest, TextComparesWithoutRegardToCase) {
  db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-100X', 'L', 1)");
  EXPECT_EQ(db.openQuery("Select * From CSect Where Chn = ? And Side = ?", {"00-100x", "l"}).recordCount(),
            1);
  // With equal bounds, only a match that ignores case passes both comparisons. By bytes 'X' sorts
  // before 'x', so 00-100X would fall below the lower bound.
  EXPECT_EQ(
      db.openQuery("Select * From CSect Where Chn >= ? And Chn <= ?", {"00-100x", "00-100x"}).recordCount(),
      1);
}

TEST_F(DaoTest, QueryRowsWalkBothWaysWithPercentPositionAndEndErrors) {
  // An empty result is at both ends at once, and even moveFirst fails on it, so callers must test
  // eof before moving.
  Recordset empty = db.openQuery("Select * From CSect");
  EXPECT_TRUE(empty.bof() && empty.eof());
  try {
    empty.moveFirst();
    FAIL() << "moved into an empty result";
  } catch (const std::exception& e) {
    EXPECT_TRUE(isNoCurrentRecord(e));
  }
  EXPECT_EQ(errorNumber([&] { empty.moveFirst(); }), err::kNoCurrentRecord);
  for (int i = 1; i <= 4; ++i)
    db.execute("Insert Into CSect (Chn, Side, Oft) Values (?, 'C', 0)", {"00-00" + std::to_string(i)});
  Recordset q = db.openQuery("Select Chn, Oft From CSect Order By Chn");
  EXPECT_EQ(q.recordCount(), 4);
  // The position counts the current row: the first of four gives 1/4, or 25, and the last gives
  // 100.
  EXPECT_EQ(q.percentPosition(), 25);
  q.moveLast();
  EXPECT_EQ(q.percentPosition(), 100);
  EXPECT_EQ(q.get("Oft").kind(), Value::Kind::Float) << "declared types carry through a query";
  q.moveNext();
  EXPECT_TRUE(q.eof());
  EXPECT_EQ(errorNumber([&] { q.get("Chn"); }), err::kNoCurrentRecord);
  // From the end, one step back lands on the last row and not on the one before it. The row is
  // also needed for the next check: without a current row, get fails with kNoCurrentRecord, as
  // shown above, and not with kItemNotFound.
  q.movePrevious();
  EXPECT_EQ(q.get("chn").toText(), "00-004");
  EXPECT_EQ(errorNumber([&] { q.get("nope"); }), err::kItemNotFound);
  EXPECT_EQ(errorNumber([&] { q.edit(); }), err::kNotSupported);
}

// Rows handed over one by one as the engine steps must read exactly as the same query's kept
// rows: every storage the engine can give (whole numbers and fractions in typed and untyped
// columns, texts, blobs, Null), with and without parameters.
TEST_F(DaoTest, RowsVisitedOneByOneReadAsTheQuerysKeptRows) {
  // The second row is all Null, and the fourth puts texts into number columns through a statement,
  // although a cursor's set refuses "abc" for a Single. The lowest Long is written as a
  // subtraction because 2147483648 does not fit an int.
  const std::vector<std::vector<Value>> rows = {
      {"ab", 1.5f, 2.25, 3, 70000, 200, true},
      {Value(), Value(), Value(), Value(), Value(), Value(), Value()},
      {"", 0.1f, 7, -1, 0, 0, false},
      {"xyz", "abc", "12.5", 32767, -2147483647 - 1, 255, -1},
      {"Q", 2, 1e300, -32768, 5, 1, 1},
  };
  for (const auto& r : rows)
    db.execute("Insert Into T (Txt, Sgl, Dbl, Int, Lng, Byt, YN) Values (?, ?, ?, ?, ?, ?, ?)", r);
  struct Case {
    const char* sql;
    std::vector<Value> params;
  };
  // The blob has a zero byte in its middle, so a read that stops at zero would lose the last byte.
  // The condition 1 = 0 gives no rows at all, while the count query gives exactly one.
  const Case cases[] = {
      {"Select * From T", {}},
      {"Select Txt, Sgl * 2 As Twice, Null As Nothing, x'41420043' As Bytes, YN, Int / 2 As Half From T", {}},
      {"Select Sgl, Dbl, Lng From T Where Int >= ? Order By Int Desc", {0}},
      {"Select * From T Where Txt = ?", {"AB"}},
      {"Select * From T Where 1 = 0", {}},
      {"Select count(*) As n, max(Dbl) From T", {}},
  };
  // The reference reading: the same query walked through a Recordset, field by field, for
  // comparison with the visited rows.
  auto kept = [&](const Case& c) {
    std::vector<std::vector<Value>> out;
    for (Recordset q = db.openQuery(c.sql, c.params); !q.eof(); q.moveNext()) {
      out.emplace_back();
      for (int i = 0; i < static_cast<int>(q.fields().size()); ++i) out.back().push_back(q.get(i));
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::vector<std::vector<Value>> visited;
    std::vector<FieldDef> fields;
    // The visit copies what it needs into outer variables, because the row is handed over only for
    // the length of the call.
    const long n = db.forEachRow(c.sql, c.params, [&](const QueryRow& row) {
      fields = row.fields();
      visited.emplace_back();
      for (int i = 0; i < static_cast<int>(row.fields().size()); ++i) {
        visited.back().push_back(row.get(i));
        std::string_view text;
        // text must report true exactly when get yields a text, and then show the same characters;
        // for numbers, blobs and Null it reports false.
        EXPECT_EQ(row.text(i, text), visited.back().back().isText()) << i;
        if (visited.back().back().isText()) {
          EXPECT_EQ(text, visited.back().back().asText()) << i;
        }
      }
      return true;
    });
    EXPECT_EQ(visited, kept(c));
    EXPECT_EQ(n, static_cast<long>(visited.size()));
    // The fields were captured inside the visit, so a query without rows has none to compare.
    if (!visited.empty()) {
      EXPECT_EQ(fields, db.openQuery(c.sql, c.params).fields());
    }
  }

  // A visit may stop the walk, and may run queries itself, the same one too, without upsetting it.
  std::vector<std::string> texts;
  // Four rows qualify, since "" is not Null. Ordered without regard to case they are "", "ab",
  // "Q", "xyz"; the visit returns false at the third, and that row still counts, giving 3.
  const long n =
      db.forEachRow("Select Txt From T Where Txt Is Not Null Order By Txt", {}, [&](const QueryRow& row) {
        texts.push_back(row.get(0).toText());
        EXPECT_EQ(db.openQuery("Select Txt From T Where Txt Is Not Null Order By Txt").recordCount(), 4);
        // An inner walk of the same text, stopped at its first row. If it shared the outer walk's
        // statement, the outer walk would lose its place.
        db.forEachRow("Select Txt From T Where Txt Is Not Null Order By Txt", {},
                      [](const QueryRow&) { return false; });
        for (int k = 0; k < 70; ++k)
          db.openQuery("Select " + std::to_string(k) + " From T");  // empties the kept statements
        EXPECT_EQ(errorNumber([&] { row.get(1); }), err::kItemNotFound);
        return texts.size() < 3;
      });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(texts, (std::vector<std::string>{"", "ab", "Q"}));
  // The statement has one parameter and none is given. It is refused as an invalid argument and
  // not run with the parameter taken as Null.
  EXPECT_EQ(errorNumber([&] {
              db.forEachRow("Select * From T Where Txt = ?", {}, [](const QueryRow&) { return true; });
            }),
            err::kInvalidArgument);
}

// A number read from a visited row is what get gives as a single-precision number, on every
// stored type and through expressions; fields holding no number (Null, texts, blobs, Yes/No) are
// left to get, and a number too large for single precision fails as toFloat fails.
TEST_F(DaoTest, NumbersReadFromVisitedRowsAsGetGivesThem) {
  // Chosen so that rounding twice differs from rounding once. Through a double, 2^53 + 2^29 + 1
  // loses the final 1 and becomes an exact tie, which rounds down to the float 2^53; converted
  // directly it rounds up to 2^53 + 2^30. number must therefore take the same route as get
  // followed by toFloat.
  const std::int64_t past53Bits = (std::int64_t{1} << 53) + (std::int64_t{1} << 29) + 1;
  const std::vector<std::vector<Value>> rows = {
      {"12.5", 1.5f, 2.25, 3, 70000, 200, true},
      {Value(), Value(), Value(), Value(), Value(), Value(), Value()},
      {"", 0.1f, 1e300, -1, -2147483647 - 1, 0, false},
      {"7", "abc", "12.5", 32767, 5, 255, -1},
      {"Q", past53Bits, past53Bits, -32768, 16777217, 1, 1},
      {"x", -0.0f, 1e-310, 0, 0, 0, 0},
  };
  for (const auto& r : rows)
    db.execute("Insert Into T (Txt, Sgl, Dbl, Int, Lng, Byt, YN) Values (?, ?, ?, ?, ?, ?, ?)", r);
  for (const char* sql :
       {"Select * From T",
        "Select Sgl * 2, Dbl / 3, Int + 0.5, Lng * 1, 1e39, -1e39, x'4142', (Select count(*) From T), "
        "YN, Txt + 0 From T"}) {
    SCOPED_TRACE(sql);
    long numbers = 0;
    db.forEachRow(sql, {}, [&](const QueryRow& row) {
      for (int i = 0; i < static_cast<int>(row.fields().size()); ++i) {
        SCOPED_TRACE(i);
        const Value v = row.get(i);
        // got starts at -7, a value no field here produces, so the later check can tell whether
        // number wrote to it when it reported false.
        float want = 0, got = -7;
        // The expected error comes from converting get's value: 1e39 is a number but exceeds the
        // range of a float, so toFloat fails and number must fail with the same error. Values that
        // are not numbers expect no error, only a false result.
        const int wantError = v.isNumber() ? errorNumber([&] { want = v.toFloat(); }) : 0;
        bool read = false;
        EXPECT_EQ(errorNumber([&] { read = row.number(i, got); }), wantError);
        if (wantError != 0) continue;
        EXPECT_EQ(read, v.isNumber());
        if (read) {
          // Compared as bits because == treats 0 and -0 as equal and would hide a lost sign.
          EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
              << got << " " << want;
          ++numbers;
        } else {
          EXPECT_EQ(got, -7) << "left untouched";
        }
      }
      return true;
    });
    // Keeps the test from passing on a walk that found no numbers to compare.
    EXPECT_GT(numbers, 20);
  }
}

// Pairs a statement with the whole field definition it should add; the size is 0 for types that
// take none.
struct JetTypeCase {
  const char* statement;
  FieldDef expect;
};

TEST_F(DaoTest, JetAlterTableAndDeleteFormsAreAccepted) {
  const JetTypeCase cases[] = {
      {"alter table CSect add Lyr Single", {"Lyr", FieldType::Single, 0}},
      {"alter table CSect add RfA Text(50)", {"RfA", FieldType::Text, 50}},
      {"ALTER TABLE CSect ADD COLUMN SElev TEXT (1)", {"SElev", FieldType::Text, 1}},
      {"alter table CSect add LG Yes/No", {"LG", FieldType::YesNo, 0}},
      {"alter table CSect add RG YesNo", {"RG", FieldType::YesNo, 0}},
      {"alter table CSect add WC Bit", {"WC", FieldType::YesNo, 0}},
      {"alter table CSect add TKPer Byte", {"TKPer", FieldType::Byte, 0}},
      {"alter table CSect add Cr Long", {"Cr", FieldType::Long, 0}},
      {"alter table CSect add Lvc Integer", {"Lvc", FieldType::Integer, 0}},
      {"alter table CSect add D Double", {"D", FieldType::Double, 0}},
  };
  // Opened before any column is added and used again after the loop, so it has to pick up ten
  // columns it did not know at first.
  Recordset open = db.openTable("CSect");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    db.execute(c.statement);
    // A new column goes to the end of the table, so the last field is the one this statement
    // added.
    EXPECT_EQ(db.tableDef("CSect").fields.back(), c.expect);
  }
  EXPECT_EQ(errorNumber([&] { db.execute("alter table CSect add Lyr Single"); }), err::kFieldExists);
  // A type name the layer does not know counts as a syntax error, unlike a repeated column or a
  // missing table, which have numbers of their own.
  EXPECT_EQ(errorNumber([&] { db.execute("alter table CSect add Q Currency"); }), err::kSyntaxError);
  EXPECT_EQ(errorNumber([&] { db.execute("alter table Nope add Q Single"); }), err::kObjectNotFound);
  // A cursor opened before the change sees the new columns.
  open.addNew();
  open.set("tkper", 7);
  open.set("LG", true);
  open.update();
  open.moveFirst();
  EXPECT_EQ(open.get("TKPer"), Value(7));
  EXPECT_EQ(db.execute("Delete * From CSect"), 1);
  EXPECT_EQ(count("CSect"), 0);
}

TEST_F(DaoTest, TableDefinitionsListTablesIndexesAndFieldsAsCreated) {
  EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"CSect", "T"}));
  TableDef def = db.tableDef("csect");
  // The whole definition compares equal although it was asked for as "csect": the name comes back
  // in the case it was created with.
  EXPECT_EQ(def, readingsTable());
  EXPECT_EQ(db.indexNames("CSect"), (std::vector<std::string>{"CSO"}));
  // Index names are per table: two tables may each have an index "Chn".
  db.createTable({"A", {{"Chn", FieldType::Text, 25}}, {{"Chn", {"Chn"}, true}}});
  db.createTable({"B", {{"Chn", FieldType::Text, 25}}, {{"Chn", {"Chn"}, false}}});
  // The two indexes share a name but not a setting, so each table must report its own flag.
  EXPECT_TRUE(db.tableDef("A").indexes[0].unique);
  EXPECT_FALSE(db.tableDef("B").indexes[0].unique);
  db.createIndex("B", {"Both", {"Chn"}, false});
  // Indexes are listed in order of creation; by alphabet, Both would come first.
  EXPECT_EQ(db.indexNames("B"), (std::vector<std::string>{"Chn", "Both"}));
  EXPECT_EQ(errorNumber([&] { db.createIndex("B", {"chn", {"Chn"}, false}); }), err::kIndexExists);
}

TEST_F(DaoTest, AFailedTableCreationLeavesNoPartialTable) {
  // The first index is valid and only the second names a column that does not exist, so the
  // failure must also undo or prevent the table and the good index.
  TableDef missingKey{"NLay", {{"Chn", FieldType::Text, 25}}, {{"Chn", {"Chn"}}, {"X", {"Nope"}}}};
  TableDef twice{"NLay", {{"Chn", FieldType::Text, 25}, {"chn", FieldType::Single}}, {}};
  TableDef badSize{"NLay", {{"Chn", FieldType::Text, 0}}, {}};
  TableDef taken{"csect", {{"Chn", FieldType::Text, 25}}, {}};
  EXPECT_EQ(errorNumber([&] { db.createTable(missingKey); }), err::kItemNotFound);
  EXPECT_EQ(errorNumber([&] { db.createTable(twice); }), err::kFieldExists);
  EXPECT_EQ(errorNumber([&] { db.createTable(badSize); }), err::kInvalidArgument);
  EXPECT_EQ(errorNumber([&] { db.createTable(taken); }), err::kTableExists);
  EXPECT_FALSE(db.hasTable("NLay"));
  // A unique index that the rows already break fails inside the engine, after the table is made.
  db.execute("Insert Into T (Txt) Values ('a')");
  db.execute("Insert Into T (Txt) Values ('A')");
  // Keys compare without regard to case, so 'a' and 'A' are duplicates and the index cannot be
  // built.
  EXPECT_EQ(errorNumber([&] { db.createIndex("T", {"U", {"Txt"}, true}); }), err::kDuplicateKey);
  EXPECT_EQ(db.indexNames("T").size(), 0u);
  EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"CSect", "T"}));
}

TEST_F(DaoTest, UniqueIndexRefusesADuplicateKeyWithItsOwnNumber) {
  db.createTable({"Plan", {{"Chn", FieldType::Text, 25}}, {{"Chn", {"Chn"}, true}}});
  Recordset rs = db.openTable("Plan");
  rs.addNew();
  rs.set("Chn", "00-100");
  rs.update();
  rs.addNew();
  rs.set("Chn", "00-100");
  // The duplicate is noticed when the row is stored, not when the field is set, and the row stays
  // pending until cancelUpdate drops it.
  EXPECT_EQ(errorNumber([&] { rs.update(); }), err::kDuplicateKey);
  EXPECT_EQ(rs.editMode(), EditMode::AddNew) << "the refused row can be corrected or cancelled";
  rs.cancelUpdate();
  EXPECT_EQ(rs.recordCount(), 1);
}

TEST_F(DaoTest, RollbackLeavesTheRowsAsTheyWereAndCommitKeepsThem) {
  db.execute("Insert Into CSect (Chn, Side, Oft, Grl) Values ('00-000', 'C', 0, 100)");
  Recordset rs = db.openTable("CSect");
  {
    // Its constructor begins the transaction, and leaving the block without commit rolls it back.
    // The cursor was opened earlier and takes part because it uses the same connection.
    Transaction t(db);
    rs.edit();
    rs.set("Grl", 1);
    rs.update();
    for (int i = 1; i <= 3; ++i) {
      rs.addNew();
      rs.set("Chn", "00-000");
      rs.set("Side", "L");
      rs.set("Oft", i);
      rs.update();
    }
    db.execute("Delete From CSect Where Side = 'C'");
    // One original row and three added make four; the delete removes the only one with Side 'C'.
    EXPECT_EQ(rs.recordCount(), 3);
    // dropped without commit: rolled back
  }
  // The cursor that outlived the rollback must show the restored state: the single row, with Grl
  // at 100 and not the edited 1.
  EXPECT_EQ(rs.recordCount(), 1);
  rs.moveFirst();
  EXPECT_EQ(rs.get("Grl"), Value(100.0f));

  // Nested transactions: an inner rollback keeps the outer work.
  db.beginTrans();
  db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-025', 'C', 0)");
  // A second beginTrans nests inside the first, so the rollback below undoes only 00-050 while
  // 00-025 waits for the outer commit.
  db.beginTrans();
  db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-050', 'C', 0)");
  db.rollback();
  db.commitTrans();
  EXPECT_EQ(db.transactionDepth(), 0);
  EXPECT_EQ(errorNumber([&] { db.commitTrans(); }), 3034);
  db.close();
  Database again = Database::open(dir / "Road.mdb", kPw);
  // Read through a new connection, so the rows come from the file: 00-000 and 00-025 remain.
  EXPECT_EQ(again.openQuery("Select Chn From CSect Order By Chn").recordCount(), 2);
}

TEST_F(DaoTest, CloseWritesEverythingIntoTheFileSoItCanBeCopiedAlone) {
  db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-000', 'C', 0)");
  // Left open across the close on purpose: the close must succeed all the same, and the cursor
  // must then report kObjectClosed.
  Recordset rs = db.openTable("CSect");
  db.close();
  // SQLite keeps committed pages in this journal until they are written back. Once it is gone, the
  // main file is complete and can be copied alone.
  EXPECT_FALSE(std::filesystem::exists(dir / "Road.mdb-wal"));
  EXPECT_EQ(errorNumber([&] { rs.moveFirst(); }), err::kObjectClosed);
  std::filesystem::copy_file(dir / "Road.mdb", dir / "Copy.mdb");
  Database copy = Database::open(dir / "Copy.mdb", kPw);
  EXPECT_EQ(copy.openTable("CSect").recordCount(), 1);
}

TEST_F(DaoTest, ExclusiveReadOnlyRefusesWritesAndOtherOpeners) {
  db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-000', 'C', 0)");
  // The fixture's connection has to go first, since an exclusive look is refused while the file is
  // open elsewhere.
  db.close();
  Database ro = Database::open(dir / "Road.mdb", kPw, OpenMode::ExclusiveReadOnly);
  EXPECT_EQ(ro.openTable("CSect").recordCount(), 1);
  EXPECT_EQ(errorNumber([&] { ro.execute("Delete * From CSect"); }), err::kReadOnly);
  Recordset rs = ro.openTable("CSect");
  // Refused already at edit, before any field is set, and not only at update.
  EXPECT_EQ(errorNumber([&] { rs.edit(); }), err::kReadOnly);
  EXPECT_EQ(errorNumber([&] { Database::open(dir / "Road.mdb", kPw, OpenMode::ExclusiveReadOnly); }),
            err::kFileInUse);
  // A program opening the file to work waits for the look to end.
  std::thread look([&] {
    // Holds the file long enough for the open below to start while it is still taken, so that the
    // waiting is really exercised.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ro.close();
  });
  Database rw = Database::open(dir / "Road.mdb", kPw);
  look.join();
  EXPECT_EQ(rw.openTable("CSect").recordCount(), 1);
  EXPECT_EQ(errorNumber([&] { Database::open(dir / "Road.mdb", kPw, OpenMode::ExclusiveReadOnly); }),
            err::kFileInUse)
      << "nor may a look begin while a program has the file open";
}

TEST_F(DaoTest, TwoConnectionsSeeEachOthersCommittedRows) {
  Database other = Database::open(dir / "Road.mdb", kPw);
  Recordset mine = db.openTable("CSect");
  EXPECT_EQ(mine.recordCount(), 0);
  other.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-000', 'C', 0)");
  // The count follows the other connection's commit without the cursor being reopened.
  EXPECT_EQ(mine.recordCount(), 1);
  mine.moveFirst();
  EXPECT_EQ(mine.get("Chn").toText(), "00-000");
}

// The change mark moves with every change of rows, this connection's or another's, and with
// nothing else: a save uses it to know that what it read is still what is stored.
TEST_F(DaoTest, TheChangeMarkMovesWithEveryChangeOfRowsAndWithNothingElse) {
  db.execute("Insert Into CSect (Chn, Side, Oft, Grl) Values ('00-000', 'C', 0, 100)");
  db.execute("Insert Into CSect (Chn, Side, Oft, Grl) Values ('00-020', 'C', 0, 101)");
  Database other = Database::open(dir / "Road.mdb", kPw);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool moves;
  };
  const Case cases[] = {
      {"a query", [&] { db.openQuery("Select * From CSect").recordCount(); }, false},
      {"another connection's read", [&] { other.openTable("CSect").recordCount(); }, false},
      {"an empty transaction committed",
       [&] {
         Transaction t(db);
         t.commit();
       },
       false},
      {"an update that matches nothing", [&] { db.execute("Update CSect Set Grl = 1 Where Chn = 'none'"); },
       false},
      {"a statement's update", [&] { db.execute("Update CSect Set Grl = 99 Where Chn = '00-000'"); }, true},
      {"a cursor's edit",
       [&] {
         Recordset rs = db.openTable("CSect");
         rs.edit();
         rs.set("Grl", 98);
         rs.update();
       },
       true},
      {"a row added and committed in a transaction",
       [&] {
         Transaction t(db);
         db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-040', 'C', 0)");
         t.commit();
       },
       true},
      {"a change rolled back",
       [&] {
         // Ends without commit, so the rows are as before, yet the mark moves: a change rolled
         // back on this connection counts. One rolled back on another connection, the last case,
         // does not.
         Transaction t(db);
         db.execute("Update CSect Set Grl = 5 Where Chn = '00-020'");
       },
       true},
      {"an inserter's rows",
       [&] {
         Transaction t(db);
         {
           // The inner block destroys the inserter before the transaction commits.
           Inserter in = db.inserter("CSect", {"Chn", "Side", "Oft"});
           in.set(0, "00-060");
           in.set(1, "C");
           in.set(2, 0.0);
           in.add();
         }
         t.commit();
       },
       true},
      {"every row deleted", [&] { db.execute("Delete * From CSect"); }, true},
      {"another connection's commit",
       [&] { other.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-080', 'C', 0)"); }, true},
      {"another connection's change rolled back",
       [&] {
         Transaction t(other);
         other.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-100', 'C', 0)");
       },
       false},
  };
  // The cases share one set of rows and depend on their order: the updates and the cursor's edit
  // need the rows that a later case deletes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChangeMark before = db.changeMark();
    c.act();
    EXPECT_EQ(db.changeMark() != before, c.moves);
    EXPECT_EQ(db.changeMark(), db.changeMark()) << "taking the mark changes nothing";
  }
  Transaction t(db);
  const ChangeMark held = db.changeMark();
  t.commit();
  EXPECT_EQ(db.changeMark(), held) << "this connection's own commit";
  // Equal marks mean something only within one connection, so a mark must not be compared with one
  // taken through another.
  EXPECT_NE(other.changeMark(), held) << "marks of two connections never match";
  EXPECT_NE(ChangeMark{}, held);
}

TEST_F(DaoTest, AReplacedDatabaseFileNeverTakesBackTheOldJournal) {
  namespace fs = std::filesystem;
  testsupport::leaveAsKilled(dir / "Road.mdb", db, [&] {
    db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-100', 'C', 0)");
  });
  // An assertion, because with an empty journal the rest would pass without testing anything.
  ASSERT_GT(fs::file_size(dir / "Road.mdb-wal"), 0u) << "the save lies in the journal";
  {
    Database fresh = Database::create(dir / "Fresh.mdb", kPw);
    fresh.createTable(readingsTable());
    fresh.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-200', 'C', 0)");
    // Closing writes everything into Fresh.mdb itself, so replacing the file needs no journal from
    // it.
    fresh.close();
  }
  // A false result means the replacement succeeded; the call further down with a missing source
  // gives true.
  EXPECT_FALSE(replaceDatabaseFile(dir / "Fresh.mdb", dir / "Road.mdb"));
  EXPECT_FALSE(fs::exists(dir / "Road.mdb-wal"));
  {
    Database back = Database::open(dir / "Road.mdb", kPw);
    Recordset rs = back.openQuery("Select Chn From CSect");
    // Exactly one row, 00-200: a second row or 00-100 would mean that the old journal had been
    // applied to the new file.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.get("Chn").toText(), "00-200");
  }
  // A copy that cannot be made leaves the target as it was and no part file.
  EXPECT_TRUE(replaceDatabaseFile(dir / "Gone.mdb", dir / "Road.mdb"));
  EXPECT_EQ(Database::open(dir / "Road.mdb", kPw).openQuery("Select Chn From CSect").get("Chn").toText(),
            "00-200");
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_FALSE(e.path().filename().string().ends_with(".part")) << e.path();
}

}  // namespace
