/*
 * Checks the conversions between chainage text and metres, the list of project columns, and the
 * adding of one such column to a database table. The text tests run tables of inputs and expected
 * results, printing the input when a case fails. The two tests that use the column list call
 * IniFld() first, because it fills what LFld() and AltFld() read. The last test works on a real
 * database in a temporary folder.
 */
#include <gtest/gtest.h>

#include "fieldbook/chainage.h"
#include "fieldbook/mdltools.h"
#include "platform/dao/database.h"
#include "shared/numbers/vb.h"
#include "tests/platform/dao/temp_folder.h"

using namespace fieldbook;

namespace {

// Chainages read as kilometres, a dash, then metres: "01-995.5" is 1995.5 m, and 10 more gives
// 2005.5 m, written "02-005.5". A text without a dash is whole kilometres, so "12" plus 10 is
// "12-010". A negative increment borrows from the kilometres: "05-000" less 2500 is "02-500".
TEST(StrToFig, NextChainageByTheIncrement) {
  struct Case {
    const char* chainage;
    const char* increment;
    const char* next;
  } cases[] = {
      {"01-990", "10", "02-000"},     {"01-995", "10", "02-005"},   {"01-250.5", "10", "01-260.5"},
      {"01-995.5", "10", "02-005.5"},  // carried decimals keep three metre digits
      {"12", "10", "12-010"},         {"0", "10", "00-010"},        {"00-000", "25", "00-025"},
      {"02-540", "20", "02-560"},     {"02-990", "20", "03-010"},   {"01-005", "-10", "00-995"},
      {"00-005", "-10", "00-000"},                                   // never below 0 m
      {"01-500", "1000", "02-500"},   {"01-500", "2500", "04-000"},  // whole kilometres carry
      {"05-000", "-2500", "02-500"},  {"99-995", "10", "100-005"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StrToFig(c.chainage, c.increment), c.next) << c.chainage << " + " << c.increment;
}

// Here the input is plain metres: 2540 splits into 2 km and 540 m. Rounding has to come before the
// split; 999.996 would otherwise give 0 km and a four-digit metre part instead of "01-000".
TEST(ChnStr, MetresAsChainageText) {
  struct Case {
    float metres;
    const char* text;
  } cases[] =
      {
          {2540, "02-540"},     {12005, "12-005"},    {1234.5f, "01-234.5"}, {9.5f, "00-009.5"},
          {540, "00-540"},      {0.25f, "00-000.25"}, {33000, "33-000"},     {125300, "125-300"},
          {999.996f, "01-000"},  // metres that round up to 1,000 carry
      };
  for (const auto& c : cases) EXPECT_EQ(ChnStr(c.metres), c.text) << c.metres;
}

TEST(ClnChn, CleansLeadingLettersAndKeepsChangePoints) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  01-020  ", "01-020"},
      {"CH01-020", "01-020"},
      {"CP", "CP"},
      {"cp", "cp"},
      {" Cp ", "Cp"},
      {"", ""},
      {"   ", ""},
      {"TBM", "M"},
      {"-5", "5"},
      {"02-540", "02-540"},
  };
  for (const auto& c : cases) {
    // ClnChn() changes its argument as well as returning the text, so it gets a copy and both
    // results are compared.
    std::string s = c.in;
    EXPECT_EQ(ClnChn(s), c.out) << '"' << c.in << '"';
    EXPECT_EQ(s, c.out) << "written back";
  }
}

// FtoS() takes kilometres, so 1.234 becomes "01-234", while StoF() returns whole metres. StoF()
// also trims and shortens its argument in place: "12-3456" is cut to "12-345" and gives 12345, and
// "5" without a dash is 5 km, or 5000.
TEST(FtoSAndStoF, KilometresAndMetres) {
  EXPECT_EQ(FtoS(1.234f), "01-234");
  EXPECT_EQ(FtoS(12.005f), "12-005");
  EXPECT_EQ(FtoS(0.5f), "00-500");
  struct Case {
    const char* in;
    std::int32_t metres;
    const char* kept;
  } cases[] = {
      {"01-234.5", 1234, "01-234"},  // only six characters are read
      {"12-3456", 12345, "12-345"},
      {" 02-540 ", 2540, "02-540"},
      {"5", 5000, "5"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(StoF(s), c.metres) << c.in;
    EXPECT_EQ(s, c.kept);
  }
}

TEST(LFld, HoldsTheFirst47ProjectColumnsFromRowOne) {
  IniFld();
  // Row 0 stays blank so that the columns count from 1, which is how AltFld() numbers them too.
  EXPECT_EQ(LFld()[0][0], "");
  EXPECT_EQ(LFld()[0][1], "");
  struct Case {
    int row;
    const char* name;
    const char* code;
  } cases[] = {{1, "Chn", "T25"},  {7, "LG", "Y"},     {11, "SElev", "T01"}, {20, "RfA", "T50"},
               {34, "TKPer", "B"}, {40, "Rem", "T25"}, {47, "RExCrW", "N"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LFld()[c.row][0], c.name) << c.row;
    EXPECT_EQ(LFld()[c.row][1], c.code) << c.row;
  }
}

TEST(AltFld, AddsMissingColumnsAndReopensTheCursor) {
  IniFld();
  TempFolder dir;
  dao::Database db = dao::Database::create(dir / "Rodd.mdb", "pw");
  db.createTable({"LSect", {{"Chn", dao::FieldType::Text, 25}, {"Grl", dao::FieldType::Single, 0}}, {}});
  dao::Recordset rs = db.openTable("LSect");
  // The numbers are rows of LFld(): row 7 has code "Y" and gives a Yes/No column, row 11 has "T01"
  // and gives a Text of size 1.
  AltFld(7, db, rs);   // LG, Yes/No
  AltFld(11, db, rs);  // SElev, Text(1)
  ASSERT_TRUE(rs.isOpen());
  dao::TableDef def = db.tableDef("LSect");
  // The two original columns plus the two added, which stand at the end in the order of the calls.
  ASSERT_EQ(def.fields.size(), 4u);
  EXPECT_EQ(def.fields[2].name, "LG");
  EXPECT_EQ(def.fields[2].type, dao::FieldType::YesNo);
  EXPECT_EQ(def.fields[3].name, "SElev");
  EXPECT_EQ(def.fields[3].type, dao::FieldType::Text);
  EXPECT_EQ(def.fields[3].size, 1);

  // A column that is there already: the failure goes to the caller, the cursor is open again.
  EXPECT_THROW(AltFld(7, db, rs), dao::Error);
  EXPECT_TRUE(rs.isOpen());
  // 48 is one past the last row of the list.
  EXPECT_THROW(AltFld(48, db, rs), vb::SubscriptOutOfRange);
  rs.close();
  db.close();
}

}  // namespace
