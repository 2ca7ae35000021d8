// Table HCur on plain data: seeding one record per apex (found again by its chainage text),
// reading a record as the window shows it and storing what it shows, and New's curve number.
#include "roaddesign/plan/curverecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "shared/numbers/vb.h"
#include "shared/schema/schema.h"
#include "tests/platform/dao/temp_folder.h"

namespace {

using Texts = std::vector<std::string>;

// Gives each test a new database with an empty curve table and the cursor rs on it. The members
// are destroyed in reverse order, so the cursor goes before the database and the database before
// the folder; keep their order.
class CurveRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    db = dao::Database::create(dir / "Road.mdb", "pw");
    plan::openCurveTable(db, rs);
  }
  // Rows "CNo|Apex|Rads|Sped|FB|BB|Delt|Ls" in table order.
  Texts stored() {
    Texts out;
    // Reads through a recordset of its own, so rs keeps its position, index and edit state for the
    // checks that follow. A field that was never set comes out as empty text between the bars.
    dao::Recordset q =
        db.openQuery("SELECT CNo, Apex, Rads, Sped, FB, BB, Delt, Ls FROM HCur ORDER BY rowid");
    for (; !q.eof(); q.moveNext()) {
      std::string line;
      // The 8 is the number of fields in the SELECT and has to change with it.
      for (int i = 0; i < 8; ++i) line += (i ? "|" : "") + q.get(i).toText();
      out.push_back(line);
    }
    return out;
  }
  void addRecord(int cno, const std::string& apex, float ls) {
    rs.addNew();
    rs.set("CNo", cno);
    rs.set("Apex", apex);
    rs.set("Ls", ls);
    rs.update();
  }
  TempFolder dir;
  dao::Database db;
  dao::Recordset rs;
};

TEST_F(CurveRecords, TheTableIsMadeOnceAndTheCursorOpenedAnew) {
  EXPECT_EQ(db.tableDef("HCur"), schema::hcur());
  addRecord(1, "00-500", 0);
  rs.setIndex("CNo");
  // Opening again must neither fail on the existing table nor empty it, and it drops the index
  // chosen before, so the records are back in table order.
  plan::openCurveTable(db, rs);
  EXPECT_EQ(rs.index(), "");
  EXPECT_EQ(rs.recordCount(), 1);
}

TEST_F(CurveRecords, SeedingAddsNewApexesAndRefreshesKnownOnesKeepingTheirCurve) {
  // Each apex is chainage, fore bearing, back bearing and deviation; 60 and 100 are the speed and
  // radius given to new records. The result counts the records added, not those refreshed.
  EXPECT_EQ(plan::seedCurves(db, rs, {{"00-500", 100, 210, 70}, {"01-250", 60, 280, 40}}, 60, 100), 2);
  EXPECT_EQ(stored(), (Texts{"1|00-500|100|60|100|210|70|", "2|01-250|100|60|60|280|40|"}));
  EXPECT_EQ(rs.index(), "");

  // The user's radius, speed and results of a curve stay; the plan's bearings are taken anew.
  rs.moveFirst();
  rs.edit();
  rs.set("Rads", 150.0f);
  rs.set("Sped", 40.0f);
  rs.set("Ls", 22.933f);
  rs.update();
  // The new defaults 80 and 200 reach only 01-300, the one apex added. 01-250 is missing from this
  // list and its record stays as it was.
  EXPECT_EQ(plan::seedCurves(db, rs, {{"00-500", 105, 215, 75}, {"01-300", 60, 285, 45}}, 80, 200), 1);
  EXPECT_EQ(stored(), (Texts{"1|00-500|150|40|105|215|75|22.933", "2|01-250|100|60|60|280|40|",
                             "3|01-300|200|80|60|285|45|"}));
}

TEST_F(CurveRecords, SeedingFindsTheApexByItsExactTextFirstInTableOrder) {
  addRecord(7, "01-250x", 1);
  addRecord(8, "00-500", 2);
  addRecord(9, "00-500", 3);
  addRecord(10, "01-250X", 4);
  // Two apexes of one chainage refresh one record; the second wins. Letter case counts.
  plan::seedCurves(db, rs, {{"00-500", 10, 190, 1}, {"00-500", 20, 200, 2}, {"01-250X", 30, 210, 3}}, 60,
                   100);
  EXPECT_EQ(stored(), (Texts{"7|01-250x||||||1", "8|00-500|||20|200|2|2", "9|00-500||||||3",
                             "10|01-250X|||30|210|3|4"}));
  // "01-250" matches neither "01-250x" nor "01-250X", since the whole text has to agree, so a
  // record is added. Its number 5 follows from the four records before it, not from the highest
  // number, 10.
  plan::seedCurves(db, rs, {{"01-250", 40, 220, 4}}, 60, 100);
  EXPECT_EQ(stored().back(), "5|01-250|100|60|40|220|4|");
}

TEST_F(CurveRecords, AFailingSeedingChangesNothing) {
  addRecord(1, "00-500", 2);
  const std::string tooLong(51, '1');
  // The third apex is too long for its field and fails after the first two were handled. The
  // refreshed bearings of 00-500 and the added 01-000 must both be undone, and the cursor must be
  // left without an open edit or an index.
  EXPECT_THROW(
      plan::seedCurves(db, rs, {{"00-500", 10, 190, 1}, {"01-000", 0, 0, 0}, {tooLong, 0, 0, 0}}, 60, 100),
      dao::Error);
  EXPECT_EQ(stored(), (Texts{"1|00-500||||||2"}));
  EXPECT_EQ(rs.index(), "");
  EXPECT_EQ(rs.editMode(), dao::EditMode::None);
}

TEST_F(CurveRecords, ARecordIsShownAsStoredAndStoredAsShown) {
  plan::CurveRecordTexts shown{"4",      "150",    "",      "441.846", "638.154", "621.858",
                               "10",     "250",    "40",    "60",      "22.933",  "0.146",
                               "98.154", "23.374", "4.380", "51.239",  "134.145", "11.467"};
  // True adds a record and false, further down, rewrites the current one. The empty apex comes
  // back as "0", and "4.380" as "4.38" because it is stored as a number and not as text.
  plan::writeCurveRecord(rs, shown, true);
  rs.moveFirst();
  const plan::CurveRecordTexts r = plan::readCurveRecord(rs);
  EXPECT_EQ((Texts{r.CNo, r.Rads, r.Apex, r.Chn1, r.Chn2, r.Chn3, r.BB, r.FB, r.Sped, r.Delt, r.Ls, r.S, r.Ts,
                   r.Es, r.Aof, r.Dc, r.Lc, r.K}),
            (Texts{"4", "150", "0", "441.846", "638.154", "621.858", "10", "250", "40", "60", "22.933",
                   "0.146", "98.154", "23.374", "4.38", "51.239", "134.145", "11.467"}));

  // Edit keeps the record; a number too large for the curve number stores nothing.
  shown.Rads = "120";
  plan::writeCurveRecord(rs, shown, false);
  shown.CNo = "99999999999";
  shown.Rads = "130";
  // The radius was set to 130 along with the bad number, yet the record keeps 120: the started
  // edit is dropped as a whole, and the cursor can be used again.
  EXPECT_THROW(plan::writeCurveRecord(rs, shown, false), vb::Overflow);
  EXPECT_EQ(rs.editMode(), dao::EditMode::None);
  EXPECT_EQ(stored(), (Texts{"4|0|120|40|250|10|60|22.933"}));
}

TEST_F(CurveRecords, NewNumbersOneAboveTheHighest) {
  EXPECT_EQ(plan::nextCurveNumber(rs), "1");
  // Added out of order, so that the highest number is not the last one: 7 gives 8, where the last
  // record would give 6. The number is looked up through the index CNo, which stays set on the
  // cursor afterwards.
  for (int cno : {3, 7, 5}) addRecord(cno, "00-500", 0);
  EXPECT_EQ(plan::nextCurveNumber(rs), "8");
  EXPECT_EQ(rs.index(), "CNo");
}

}  // namespace
