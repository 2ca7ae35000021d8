/*
 * Reads fields of a real table through road::IsN and the objG2() method of that name. The fixture
 * builds the table in a temporary folder and leaves the cursor on the filled row; the tests move
 * on from there to the Nulls and past the end. Both cases must quietly give the empty value of the
 * field's type, while an unknown field shows a message and gives Null.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dao/database.h"
#include "platform/dao/error.h"
#include "platform/forms/testing/scripted_ui.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"

namespace {

namespace fs = std::filesystem;
using dao::FieldType;
using dao::Value;

// One table with a field of every type: row 1 holds values, row 2 only Nulls.
class IsNRead : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("shared_isn_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    db = dao::Database::create(dir / "t.mdb", "pw");
    db.createTable({"T",
                    {{"YN", FieldType::YesNo},
                     {"B", FieldType::Byte},
                     {"I", FieldType::Integer},
                     {"L", FieldType::Long},
                     {"S", FieldType::Single},
                     {"D", FieldType::Double},
                     {"Tx", FieldType::Text, 25}},
                    {}});
    rs = db.openTable("T");
    rs.addNew();
    rs.set("YN", true);
    rs.set("B", 7);
    rs.set("I", -3);
    rs.set("L", 70000);
    rs.set("S", 0.1f);
    rs.set("D", 2.5);
    rs.set("Tx", "02-540");
    rs.update();
    rs.addNew();
    rs.update();
    rs.moveFirst();
  }
  void TearDown() override {
    // The recordset closes before its database, and both before the folder with the file is
    // deleted.
    rs.close();
    db.close();
    fs::remove_all(dir);
  }
  fs::path dir;
  dao::Database db;
  dao::Recordset rs;
  forms::ScriptedUi ui;
};

TEST_F(IsNRead, ValuesNullsAndTheEndOfTheCursor) {
  struct Case {
    const char* field;
    Value value, empty;
  };
  const Case cases[] = {
      {"YN", Value(true), Value(false)},  {"B", Value(7), Value(0)},       {"I", Value(-3), Value(0)},
      {"L", Value(70000), Value(0)},      {"S", Value(0.1f), Value(0.0f)}, {"D", Value(2.5), Value(0.0)},
      {"tx", Value("02-540"), Value("")},  // field names without regard to case
  };
  for (const auto& c : cases) EXPECT_EQ(road::objG2().IsN(rs, c.field), c.value) << c.field;
  rs.moveNext();
  for (const auto& c : cases) EXPECT_EQ(road::IsN(rs, c.field), c.empty) << c.field;
  rs.moveNext();  // end of the cursor: no current record
  ASSERT_TRUE(rs.eof());
  // With no record to read, the empty value still follows the field's type: false, 0 or an empty
  // text.
  for (const auto& c : cases) EXPECT_EQ(road::IsN(rs, c.field), c.empty) << c.field;
  EXPECT_TRUE(ui.shown().empty());
}

TEST_F(IsNRead, OtherErrorsShowNumberAndDescription) {
  std::string description;
  try {
    // The description is fetched from the database layer itself, so only the number 3265 and the
    // message's layout are fixed here.
    rs.get("Nope");
  } catch (const dao::Error& e) {
    description = e.description();
  }
  ui.expect("3265 <-> " + description);
  EXPECT_TRUE(road::IsN(rs, "Nope").isNull());
  EXPECT_TRUE(ui.scriptDone());
}

}  // namespace
