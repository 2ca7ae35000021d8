// Tables that the programs add to a project that lacks them.
#include <gtest/gtest.h>

#include "shared/schema/schema.h"
#include "tests/platform/dao/temp_folder.h"

using namespace dao;

namespace {

// Each test gets a new Road.mdb that holds LSect, CSect and Othr but lacks NLay, VCur and HCur, so
// a test can watch those three being added. The folder is declared before the database, so the
// database object is destroyed first and the folder outlives it.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = Database::create(dir / "Road.mdb", "pw");
    for (const auto& t : {schema::lsect(), schema::csect(), schema::othr()}) db.createTable(t);
  }
  TempFolder dir;
  Database db;
};

TEST_F(SchemaTest, MissingTablesAreMadeOnceWithAllTheirColumnsAndIndexes) {
  for (const auto* def : {&schema::nlay(), &schema::vcur(), &schema::hcur()}) {
    SCOPED_TRACE(def->name);
    // The first call reports true because it made the table; the same call below must report
    // false. The row added in between would be lost if the second call made the table again.
    EXPECT_TRUE(schema::createIfMissing(db, *def));
    EXPECT_EQ(db.tableDef(def->name), *def);
    Recordset rs = db.openTable(def->name);
    rs.addNew();
    // Field 0 is set by position because the three tables need not share a first field name.
    rs.set(0, 1);
    rs.update();
    EXPECT_FALSE(schema::createIfMissing(db, *def));
    EXPECT_EQ(db.openTable(def->name).recordCount(), 1) << "a second opening keeps the rows";
  }
  EXPECT_EQ(db.tableDef("NLay").fields.size(), 147u);
  EXPECT_EQ(db.tableDef("HCur").fields.size(), 20u);
}

TEST_F(SchemaTest, TheCurveTableHasItsTwentyFieldsInOrderAndThreePlainIndexes) {
  schema::createIfMissing(db, schema::hcur());
  TableDef def = db.tableDef("HCur");
  const std::vector<FieldDef> want = {
      {"CNo", FieldType::Long, 0},    {"Apex", FieldType::Text, 50},  {"Chn1", FieldType::Text, 50},
      {"Chn2", FieldType::Text, 50},  {"Chn3", FieldType::Text, 50},  {"Rads", FieldType::Single, 0},
      {"FB", FieldType::Single, 0},   {"BB", FieldType::Single, 0},   {"Sped", FieldType::Single, 0},
      {"Delt", FieldType::Single, 0}, {"Ls", FieldType::Single, 0},   {"S", FieldType::Single, 0},
      {"Ts", FieldType::Single, 0},   {"Es", FieldType::Single, 0},   {"Aof", FieldType::Single, 0},
      {"Dc", FieldType::Single, 0},   {"Lc", FieldType::Single, 0},   {"K", FieldType::Single, 0},
      {"Remk", FieldType::Text, 200}, {"RemTx", FieldType::Text, 50},
  };
  EXPECT_EQ(def.fields, want);
  const std::vector<IndexDef> ix = {
      {"CNo", {"CNo"}, false}, {"Apex", {"Apex"}, false}, {"Chn1", {"Chn1"}, false}};
  EXPECT_EQ(def.indexes, ix);
}

// The lookup goes by exact letters, so "nlay" does not count as NLay and the creation is tried.
// The database ignores case in table names and refuses it with kTableExists.
TEST_F(SchemaTest, ATableNamedInOtherLetterCaseIsNotFoundAndTheCreationFails) {
  db.createTable({"nlay", {{"Chn", FieldType::Text, 25}}, {}});
  try {
    schema::createIfMissing(db, schema::nlay());
    FAIL() << "made a second table under a taken name";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kTableExists);
  }
  // One field, not 147: the name NLay reaches the table made as "nlay", which the failed creation
  // left as it was.
  EXPECT_EQ(db.tableDef("NLay").fields.size(), 1u);
}

TEST_F(SchemaTest, OthrTakesTheFieldAndIndexThePlanWindowAdds) {
  db.addColumn("Othr", schema::othrWidt());
  db.createIndex("Othr", schema::othrChnIndex());
  TableDef def = db.tableDef("Othr");
  EXPECT_EQ(def.fields.back(), (FieldDef{"Widt", FieldType::Single, 0}));
  EXPECT_EQ(db.indexNames("Othr"), (std::vector<std::string>{"TChn", "Chn"}));
}

TEST_F(SchemaTest, LSectColumnsFollowTheirTypeCodesAndChainagesAreUnique) {
  const auto& cols = schema::lsectColumns();
  // An assertion that stops the test, since cols[59] below needs all 60 entries.
  ASSERT_EQ(cols.size(), 60u);
  EXPECT_EQ(std::string(cols[0].name), "Chn");
  EXPECT_EQ(std::string(cols[33].name), "TKPer");
  EXPECT_EQ(std::string(cols[33].code), "B");
  EXPECT_EQ(std::string(cols[59].name), "Lyr9");
  // A chainage stored twice is refused whatever its letter case; the duplicate mark keeps it apart.
  Recordset rs = db.openTable("LSect");
  for (const char* chn : {"02-540", "02-540X"}) {
    rs.addNew();
    rs.set("chn", chn);
    rs.update();
  }
  rs.addNew();
  // This differs from the stored "02-540X" only in the case of its last letter, so the unique
  // index must refuse it.
  rs.set("Chn", "02-540x");
  try {
    rs.update();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kDuplicateKey);
  }
  // RfA takes the right filling area as a number, keeps it as text, and gives the number back.
  rs.cancelUpdate();
  // The refused row was still pending; it is dropped above before the recordset moves to a stored
  // row.
  rs.moveFirst();
  rs.edit();
  rs.set("RfA", 12.75f);
  rs.update();
  EXPECT_EQ(rs.get("RfA"), Value("12.75"));
  EXPECT_FLOAT_EQ(rs.get("RfA").toFloat(), 12.75f);
}

}  // namespace
