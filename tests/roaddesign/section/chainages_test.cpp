// Chainage management on a fixture project database, and the shift of the centre line on the
// grid model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/dao/database.h"
#include "roaddesign/section/chainages.h"
#include "roaddesign/section/gridkeys.h"

namespace fs = std::filesystem;
using namespace section;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Gives each test a new project database, whose one open connection serves both the functions
// under test and the helpers that read the result back. The helpers query LSect, CSect and NLay
// separately, so a test can tell a chainage that is listed from one that merely has rows under its
// name.
class Chainages : public sectiontest::ProjectFixture {
 protected:
  // LSect 02-520 (a reading without a centre row) and 02-540 (three readings and layers), and
  // left-overs under 02-600 without an LSect row.
  void SetUp() override {
    ProjectFixture::SetUp();
    dir = makeProject("P", {{"02-540"}, {"02-520"}, {"02-540X"}});
    db = openDb(dir);
    addReading("02-540", "C", 0, 100);
    addReading("02-540", "L", 5, 100.5f);
    addReading("02-540", "R", 5, 99.5f);
    addReading("02-520", "L", 4, 98);
    addReading("02-600", "C", 0, 1);
    addLayers("02-540", "B.T.");
    addLayers("02-600", "stale");
  }
  void TearDown() override {
    // Closed before the base class tears down, the reverse of the order in SetUp, so that its
    // clean-up does not meet an open database.
    db.close();
    ProjectFixture::TearDown();
  }
  // Writes to CSect alone and needs no LSect row for chn; that is how SetUp can leave readings
  // under the unlisted 02-600.
  void addReading(const std::string& chn, const std::string& side, float oft, float grl) {
    dao::Recordset cs = db.openTable("CSect");
    cs.addNew();
    cs.set("Chn", chn);
    cs.set("Side", side);
    cs.set("Oft", oft);
    cs.set("Grl", grl);
    cs.update();
  }
  void addLayers(const std::string& chn, const std::string& name) {
    dao::Recordset nl = db.openTable("NLay");
    nl.addNew();
    nl.set("Chn", chn);
    nl.set("L0n", name);
    nl.update();
  }
  // "Side Oft Grl" of the readings stored under chn, in index order; the names of its layers.
  std::vector<std::string> readings(const std::string& chn) {
    std::vector<std::string> out;
    // Ordering by the side letter gives C, L, R whatever the order of storing, so the tests can
    // compare whole lists.
    dao::Recordset q =
        db.openQuery("SELECT Side, Oft, Grl FROM CSect WHERE Chn = ? ORDER BY Side, Oft", {chn});
    for (; !q.eof(); q.moveNext())
      out.push_back(q.get("Side").toText() + " " + q.get("Oft").toText() + " " + q.get("Grl").toText());
    return out;
  }
  // Has no ORDER BY: the fixture stores at most one NLay row per chainage, and a left-over beside
  // a renamed one would show as a second entry.
  std::vector<std::string> layers(const std::string& chn) {
    std::vector<std::string> out;
    dao::Recordset q = db.openQuery("SELECT L0n FROM NLay WHERE Chn = ?", {chn});
    for (; !q.eof(); q.moveNext()) out.push_back(q.get("L0n").toText());
    return out;
  }
  bool listed(const std::string& chn) {
    // Count(*) yields one row even when nothing matches, so the field can be read without testing
    // eof first.
    return db.openQuery("SELECT Count(*) AS n FROM LSect WHERE Chn = ?", {chn}).get("n").toDouble() > 0;
  }

  fs::path dir;
  dao::Database db;
};

TEST_F(Chainages, NextChainageAddsTheIncrementToTheGreatestStored) {
  dao::Recordset ls = db.openTable("LSect");
  // The trailing X does not count towards the number: 02-540X is taken as 2540, and 2540 + 25 =
  // 2565 is written 02-565.
  EXPECT_EQ(nextChainage(ls, 25), "02-565") << "02-540X is the greatest text";
  EXPECT_EQ(nextChainage(ls, 12.5), "02-552.5");
  db.execute("DELETE FROM LSect");
  // The recordset was opened before the rows were deleted, so nextChainage has to go by what the
  // table holds now; with no chainage there is nothing to add to.
  EXPECT_EQ(nextChainage(ls, 25), std::nullopt);
}

TEST_F(Chainages, RenameMovesRowReadingsAndLayersAndDropsLeftOvers) {
  // 02-600 has a reading and layers but no LSect row, so the name counts as free. Its left-overs
  // must go, or "C 0 1" and "stale" would mix with what is moved in.
  EXPECT_EQ(renameChainage(db, "02-540", "02-600"), RenameResult::Renamed);
  EXPECT_FALSE(listed("02-540"));
  EXPECT_TRUE(listed("02-600"));
  EXPECT_EQ(readings("02-600"), (std::vector<std::string>{"C 0 100", "L 5 100.5", "R 5 99.5"}));
  EXPECT_EQ(layers("02-600"), (std::vector<std::string>{"B.T."}));
  EXPECT_TRUE(readings("02-540").empty());
  EXPECT_TRUE(layers("02-540").empty());

  // Readings without a centre row follow their chainage too.
  EXPECT_EQ(renameChainage(db, "02-520", "02-530"), RenameResult::Renamed);
  EXPECT_EQ(readings("02-530"), (std::vector<std::string>{"L 4 98"}));
}

TEST_F(Chainages, RenameRefusedChangesNothing) {
  // Only the target decides here: the source exists, but 02-540 is already listed. The next call
  // has the opposite case, a free target and no source.
  EXPECT_EQ(renameChainage(db, "02-540X", "02-540"), RenameResult::Exists);
  EXPECT_EQ(renameChainage(db, "02-999", "03-000"), RenameResult::NotFound);
  EXPECT_TRUE(listed("02-540X"));
  EXPECT_EQ(readings("02-540").size(), 3u);
  EXPECT_EQ(layers("02-540"), (std::vector<std::string>{"B.T."}));
}

TEST_F(Chainages, DeleteTakesRowReadingsAndLayersOfThatChainageOnly) {
  EXPECT_TRUE(deleteChainage(db, "02-540"));
  EXPECT_FALSE(listed("02-540"));
  EXPECT_TRUE(readings("02-540").empty());
  EXPECT_TRUE(layers("02-540").empty()) << "a later chainage of this name must not inherit them";
  // 02-540X begins with the deleted name, so this fails if the delete matches by prefix instead of
  // the whole text.
  EXPECT_TRUE(listed("02-540X"));
  EXPECT_EQ(readings("02-520").size(), 1u);
  // The LSect row went with the first call, so a repeated delete reports that it found nothing.
  EXPECT_FALSE(deleteChainage(db, "02-540"));
}

TEST(ChainageCopies, LaterCopyIsTheSameChainageWithMoreTrailingX) {
  struct Case {
    const char *entry, *next;
    bool copy;
  };
  // The X may be of either case, but nothing except X may follow: 02-540.5 is a chainage of its
  // own. The order matters too, as 02-540 is no copy of 02-540X.
  const Case cases[] = {{"02-540", "02-540X", true}, {"02-540X", "02-540XX", true},
                        {"02-540", "02-540x", true}, {"02-540", "02-540.5", false},
                        {"02-540", "02-560", false}, {"02-540X", "02-540", false}};
  for (const Case& c : cases) EXPECT_EQ(isLaterCopy(c.entry, c.next), c.copy) << c.entry << " / " << c.next;
}

// The shift of the centre line, on centre 100 (F.R.L. 100.5), left 2 (101), left 5 (102),
// right 3 (99).
TEST(ShiftCentreLine, RewritesTheReadingsAroundTheNewCentre) {
  const Rows section = {{"Center", "0", "100", "100.5"},
                        {"Left", "2", "101", ""},
                        {"Left", "5", "102", ""},
                        {"Right", "3", "99", ""}};
  struct Case {
    const char* name;
    ShiftSide side;
    float d;
    Rows expected;
  };
  // A shift to the left takes d off the left offsets and adds it to the right ones; to the right
  // it is the reverse. The old centre becomes a reading at d on the opposite side and alone keeps
  // its F.R.L.; the others show "--". Left by 1 falls between 100 at 0 and 101 at 2, so the new
  // centre gets 100.5 and the grid gains a row.
  const Case cases[] = {
      {"left onto a reading",
       ShiftSide::Left,
       2,
       {{"Center", "0", "101", "--"},
        {"Left", "3", "102", "--"},
        {"Right", "2", "100", "100.5"},
        {"Right", "5", "99", "--"}}},
      {"left between readings adds a centre",
       ShiftSide::Left,
       1,
       {{"Center", "0", "100.5", "--"},
        {"Left", "1", "101", "--"},
        {"Left", "4", "102", "--"},
        {"Right", "1", "100", "100.5"},
        {"Right", "4", "99", "--"}}},
      {"right onto the right reading",
       ShiftSide::Right,
       3,
       {{"Center", "0", "99", "--"},
        {"Left", "3", "100", "100.5"},
        {"Left", "5", "101", "--"},
        {"Left", "8", "102", "--"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One row more than the readings, because row 0 is the fixed heading row; the readings start
    // at row 1.
    forms::FlexGrid g(static_cast<int>(section.size()) + 1, 8, 1, 0);
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col) g.setTextMatrix(r + 1, col, section[r][col]);
    // Puts the current cell somewhere known, since the shift must hand it back unchanged even when
    // it adds or reorders rows.
    g.setRow(2);
    g.setCol(kGrl);
    EXPECT_EQ(shiftCentreLine(g, c.side, c.d, false), std::nullopt);
    Rows got;
    for (int r = 1; r < g.rows(); ++r)
      got.push_back({g.textMatrix(r, 0), g.textMatrix(r, 1), g.textMatrix(r, 2), g.textMatrix(r, 3)});
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), kGrl);
  }
}

// Two readings that end on one side at one offset keep the order the exchange of readings
// gives them (the later one first here), and every other reading its place by offset.
TEST(ShiftCentreLine, ReadingsAtOneOffsetComeOutInExchangeOrder) {
  // Left 4 stands after both Left 5 rows, so the neighbour of the new centre has to be found by
  // offset, not by row: from 100 at 0 to 103 at 4, the ground at 1 is 100.75.
  const Rows section = {
      {"Center", "0", "100"}, {"Left", "5", "101"}, {"Left", "5", "102"}, {"Left", "4", "103"}};
  forms::FlexGrid g(5, 8, 1, 0);
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 3; ++col) g.setTextMatrix(r + 1, col, section[r][col]);
  EXPECT_EQ(shiftCentreLine(g, ShiftSide::Left, 1, false), std::nullopt);
  Rows got;
  for (int r = 1; r < g.rows(); ++r)
    got.push_back({g.textMatrix(r, 0), g.textMatrix(r, 1), g.textMatrix(r, 2)});
  EXPECT_EQ(got, (Rows{{"Center", "0", "100.75"},
                       {"Left", "3", "103"},
                       {"Left", "4", "102"},
                       {"Left", "4", "101"},
                       {"Right", "1", "100"}}));
}

TEST(ShiftCentreLine, RefusedWithoutAReadingOnOneSide) {
  forms::FlexGrid g(4, 8, 1, 0);
  const Rows section = {{"Center", "0", "100"}, {"Left", "2", "101"}, {"Right", "3", "99"}};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) g.setTextMatrix(r + 1, col, section[r][col]);
  // Both shifts go past the outermost reading, 4 beyond Right 3 and 2.5 beyond Left 2, where there
  // is no ground to interpolate between. The two cases share one grid, so the second also relies
  // on the first having left it alone.
  for (auto [side, d] : {std::pair{ShiftSide::Right, 4.0f}, std::pair{ShiftSide::Left, 2.5f}}) {
    auto msg = shiftCentreLine(g, side, d, false);
    ASSERT_TRUE(msg.has_value());
    EXPECT_NE(msg->find(side == ShiftSide::Right ? "right" : "left"), std::string::npos) << *msg;
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(1, 2), "100");
    EXPECT_EQ(g.textMatrix(2, 1), "2");
  }
}

TEST_F(Chainages, RenameThatFailsChangesNothingAndEndsItsTransaction) {
  // A name longer than the chainage fields: the store fails and is rolled back.
  const std::string tooLong(40, '9');
  EXPECT_THROW(renameChainage(db, "02-540", tooLong), dao::Error);
  EXPECT_TRUE(listed("02-540"));
  EXPECT_EQ(readings("02-540").size(), 3u);
  EXPECT_EQ(layers("02-540"), (std::vector<std::string>{"B.T."}));
  // The reads above use the same connection and would not reveal a transaction left open; the
  // depth does.
  EXPECT_EQ(db.transactionDepth(), 0);
}

}  // namespace
