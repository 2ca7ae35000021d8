// Many rows added at once (Database::insertRows) against the same rows added one at a time
// (Inserter): the same stored rows, and all of them or none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "dao_fixture.h"
#include "platform/dao/database.h"
#include "temp_folder.h"

using namespace dao;

namespace {

using Cell = std::variant<std::monostate, double, std::string>;  // not set, number, text
using Row = std::vector<Cell>;

// A cell's place in a Row is its field's place here, and the bare numbers passed to set() below
// count the same way: 0 is Txt, 3 is Lng, and 6 is the first number past the end.
const std::vector<std::string> kFields = {"Txt", "Sgl", "Dbl", "Lng", "YN", "Pt"};

// Txt holds at most five characters, the limit that the too-long texts in the failure tests run
// into. Fields stand in the order of kFields.
TableDef pointsTable() {
  return {"P",
          {{"Txt", FieldType::Text, 5},
           {"Sgl", FieldType::Single},
           {"Dbl", FieldType::Double},
           {"Lng", FieldType::Long},
           {"YN", FieldType::YesNo},
           {"Pt", FieldType::Double}},
          {}};
}

// Every stored row with its rowid, each field with the engine's type of the stored value and the
// value itself to the last bit.
std::vector<std::string> stored(Database& db) {
  std::string sql = "SELECT rowid";
  // Two columns are added per field after the rowid in column 0, so field i has its type in column
  // 1 + 2i and its value in column 2 + 2i: Lng, field 3, is read from columns 7 and 8.
  for (const auto& f : kFields) sql += ", typeof(" + f + "), " + f;
  Recordset rs = db.openQuery(sql + " FROM P ORDER BY rowid");
  std::vector<std::string> rows;
  for (; !rs.eof(); rs.moveNext()) {
    std::string line = rs.get(0).toText();
    for (size_t i = 0; i < kFields.size(); ++i) {
      Value v = rs.get(static_cast<int>(2 + 2 * i));
      line += "|" + rs.get(static_cast<int>(1 + 2 * i)).toText() + ":";
      // A Null adds nothing after the colon, and neither does an empty text; the type name written
      // before it keeps the two apart.
      if (v.kind() == Value::Kind::Text) {
        line += v.toText();
      } else if (!v.isNull()) {
        char buf[64];
        // Hexadecimal output loses no bits and keeps the sign of zero, so -0.0 and 0.0 give
        // different lines where comparing the doubles would call them equal.
        std::snprintf(buf, sizeof buf, "%a", v.toDouble());
        line += buf;
      }
    }
    rows.push_back(line);
  }
  return rows;
}

// get_if gives null for a kind the cell does not hold, so at most one set() runs, and a cell that
// is not set leaves its field untouched.
void setCell(Inserter& ins, int i, const Cell& c) {
  if (const double* d = std::get_if<double>(&c)) ins.set(i, *d);
  if (const std::string* t = std::get_if<std::string>(&c)) ins.set(i, std::string_view(*t));
}

void setCell(RowValues& v, int i, const Cell& c) {
  if (const double* d = std::get_if<double>(&c)) v.set(i, *d);
  if (const std::string* t = std::get_if<std::string>(&c)) v.set(i, std::string_view(*t));
}

// Inside the caller's transaction.
void oneAtATime(Database& db, const std::vector<Row>& rows) {
  Inserter ins = db.inserter("P", kFields);
  for (const Row& r : rows) {
    // A row may be shorter than kFields; the fields past its end are never set.
    for (size_t i = 0; i < r.size(); ++i) setCell(ins, static_cast<int>(i), r[i]);
    ins.add();
  }
}

void atOnce(Database& db, const std::vector<Row>& rows) {
  // The callback gets the row's index and reads that row from the caller's vector by reference,
  // without building a second copy of the rows.
  db.insertRows("P", kFields, rows.size(), [&](size_t r, RowValues& v) {
    for (size_t i = 0; i < rows[r].size(); ++i) setCell(v, static_cast<int>(i), rows[r][i]);
  });
}

class InsertRows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"one.mdb", "all.mdb"}) {
      Database d = Database::create(dir / name, kPw);
      d.createTable(pointsTable());
      d.close();
    }
    one = Database::open(dir / "one.mdb", kPw);
    all = Database::open(dir / "all.mdb", kPw);
  }
  // Declared before the databases because members are destroyed in reverse order: both databases
  // go before the folder their files lie in.
  TempFolder dir;
  Database one, all;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(InsertRows, StoreWhatOneAtATimeStores) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
  };
  std::vector<Row> survey;
  // Every seventh row has the text EDGE and odd rows have -1 in YN. Pt is 10000 throughout, since
  // even the last row gives 500005 / 50 = 10000.1 before rounding down.
  for (int i = 1; i <= 5000; ++i)
    survey.push_back({std::string(i % 7 ? "GL" : "EDGE"), 100 + i / 1000.0, 500000 + i * 0.001,
                      static_cast<double>(i), i % 2 ? -1.0 : 0.0, std::floor((500000 + i * 0.001) / 50)});
  const std::vector<Case> cases = {
      {"numbers and texts",
       {{std::string("abc"), 1.5, 2.25, 7.0, -1.0, 3.0},
        {std::string("x"), 0.1, 1e300, -2147483648.0, 0.0, 1e-300}}},
      {"fields not set are Null", {{}, {Cell{}, Cell{}, 4.0}, {std::string("a")}}},
      {"empty text, five characters of several bytes, negative zero, not a number",
       {{std::string(""), -0.0, kNaN, 0.0, 1.0, -0.0},
        {std::string("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC")}}},
      {"a number's text in a number field, a number in the text field",
       {{12.5, std::string("12"), std::string("1.25"), std::string("7"), std::string("0"),
         std::string("x")}}},
      {"five thousand points over many pages", survey},
  };
  for (const Case& c : cases) {
    // Both tables are emptied together so that they share the same history; the rowids are part of
    // what is compared.
    one.execute("Delete * From P");
    all.execute("Delete * From P");
    {
      Transaction tr(one);
      oneAtATime(one, c.rows);
      tr.commit();
    }
    atOnce(all, c.rows);
    auto expected = stored(one);
    // Equal tables alone would not show a row lost by both ways, so the count is checked against
    // the input as well.
    EXPECT_EQ(expected.size(), c.rows.size()) << c.name;
    EXPECT_EQ(stored(all), expected) << c.name;
  }
}

// Outside a transaction, a failure anywhere leaves the table as it was, rows stored earlier
// included, and the database free for the next store.
TEST_F(InsertRows, AddNothingWhenARowFails) {
  // One row is stored first, so that a failed call which also removed earlier rows would show.
  atOnce(all, {{std::string("old"), 1.0}});
  const auto before = stored(all);
  struct Case {
    const char* name;
    size_t rows;
    std::function<void(size_t, RowValues&)> fill;
    int error;  // the layer's error number; 0: the fill's own exception
  };
  // Rows count from 0, so the failing row comes after good ones: "five5" just fits and is given to
  // rows 0 to 2 before "sixsix" in row 3, and 3e9 exceeds the largest Long, 2147483647, only in
  // the last row.
  const std::vector<Case> cases = {
      {"a text longer than its field", 5,
       [](size_t r, RowValues& v) { v.set(0, r == 3 ? "sixsix" : "five5"); }, err::kFieldTooSmall},
      {"a number beyond a Long field", 5, [](size_t r, RowValues& v) { v.set(3, r == 4 ? 3e9 : 1.0); },
       err::kOverflow},
      {"the fill fails half-way", 5,
       [](size_t r, RowValues& v) {
         if (r == 2) throw std::runtime_error("no more points");
         v.set(1, 1.0);
       },
       0},
      {"the fill fails at the first row", 5,
       [](size_t, RowValues&) { throw std::runtime_error("not a point"); }, 0},
      {"a field number beyond those named", 3, [](size_t, RowValues& v) { v.set(6, 1.0); },
       err::kItemNotFound},
  };
  for (const Case& c : cases) {
    try {
      all.insertRows("P", kFields, c.rows, c.fill);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.error) << c.name << ": " << e.what();
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(c.error, 0) << c.name << ": " << e.what();
    }
    EXPECT_EQ(stored(all), before) << c.name;
    // The same database serves every case, so a transaction left open here would carry over into
    // the next one.
    EXPECT_EQ(all.transactionDepth(), 0) << c.name;
  }
}

// Inside the caller's transaction a refused row ends the store as it ends one row at a time:
// the rows before it stay, for the caller to roll back or keep.
TEST_F(InsertRows, InsideATransactionFailLikeOneAtATime) {
  const std::vector<Row> rows = {
      {std::string("a")}, {std::string("b")}, {std::string("toolong")}, {std::string("d")}};
  for (Database* db : {&one, &all}) {
    Transaction tr(*db);
    // The exception is caught inside the macro, so control reaches the commit below and keeps "a"
    // and "b", the rows before the seven-character text.
    EXPECT_THROW(db == &one ? oneAtATime(*db, rows) : atOnce(*db, rows), Error);
    tr.commit();
  }
  EXPECT_EQ(stored(all).size(), 2u);
  EXPECT_EQ(stored(all), stored(one));
}

TEST_F(InsertRows, RefuseAnUnknownFieldAndAReadOnlyDatabase) {
  // Gives the number of the Error that the call throws, or 0 when it throws nothing; other
  // exceptions pass through.
  auto number = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  };
  // Sets no field, so no value can be the cause of the errors expected below.
  auto none = [](size_t, RowValues&) {};
  EXPECT_EQ(number([&] { all.insertRows("P", {"Txt", "Nope"}, 1, none); }), err::kItemNotFound);
  // Closed first because the same file is opened again below in an exclusive mode.
  all.close();
  Database ro = Database::open(dir / "all.mdb", kPw, OpenMode::ExclusiveReadOnly);
  EXPECT_EQ(number([&] { ro.insertRows("P", kFields, 1, none); }), err::kReadOnly);
}

TEST_F(InsertRows, OpenCursorsSeeTheNewRows) {
  Recordset rs = all.openTable("P");
  EXPECT_EQ(rs.recordCount(), 0);
  atOnce(all, {{std::string("a")}, {std::string("b")}, {std::string("c")}});
  // The cursor was opened on an empty table, so it must be moved to a row before a field is read.
  rs.moveFirst();
  EXPECT_EQ(rs.recordCount(), 3);
  EXPECT_EQ(rs.get("Txt").toText(), "a");
}

}  // namespace
