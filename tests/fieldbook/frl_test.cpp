#include <gtest/gtest.h>

#include <algorithm>

#include "fieldbook/frl.h"
#include "platform/dao/error.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/schema/schema.h"
#include "tests/fieldbook/project_fixture.h"
#include "tests/platform/dao/temp_folder.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

// A reading row: chainage, the offset in its column, the reduced level and the remark.
Row reading(const std::string& chn, char side, const std::string& oft, const std::string& rl,
            const std::string& rem = "") {
  Row r;
  r[cChn] = chn;
  r[side == 'L' ? cLeft : side == 'C' ? cCenter : cRight] = oft;
  r[cRL] = rl;
  r[cRem] = rem;
  return r;
}

class FrlTest : public ::testing::Test {
 protected:
  TempFolder tmp;
  fs::path file = FixtureProject::make(tmp / "Proj");

  void send(const std::vector<Row>& rows, const Progress& progress = {}) {
    dao::Database db = road::openProjectDb(file);
    sendFormationLevels(db, rows, progress);
    db.close();
  }
  void sendKeyRoad(const std::vector<Row>& rows) {
    dao::Database db = road::openProjectDb(file);
    sendReadingLevels(db, rows);
    db.close();
  }
  std::vector<std::string> dump() { return FixtureProject::dump(file); }
};

TEST_F(FrlTest, PresentChainagesAndReadingsChangeOnlyTheirFormationLevelsMarkedGF) {
  send({
      reading("00-020", 'C', "0", "101.500"),
      reading("00-020", 'L', "3.5", "101.200"),  // never the LSect level
      reading("00-020", 'R', "3.5", "101.300"),
  });
  EXPECT_EQ(dump(), (std::vector<std::string>{
                        "00-000 100 -",
                        "00-020 101 101.5",
                        "00-040 102 -",
                        "00-000 C 0 99.5 - 1.25 False GG",
                        "00-000 L 3.5 99.5 - 1.25 False GG",
                        "00-000 R 3.5 99.5 - 1.25 True GG",
                        "00-020 C 0 100.5 101.5 1.25 False GF",
                        "00-020 L 3.5 100.5 101.2 1.25 False GF",
                        "00-020 R 3.5 100.5 101.3 1.25 True GF",
                        "00-040 C 0 101.5 - 1.25 False GG",
                        "00-040 L 3.5 101.5 - 1.25 False GG",
                        "00-040 R 3.5 101.5 - 1.25 True GG",
                    }));
}

TEST_F(FrlTest, AMissingChainageTakesItsCentreLevelNeverASideReadingsLevel) {
  send({
      reading("00-060", 'L', "3.5", "99.100"),  // adds the LSect row before the centre comes
      reading("00-060", 'C', "0", "99.500"),
      reading("00-080", 'R', "2", "98.700"),  // no centre reading in the book: no levels
      reading("540", 'L', "1.5", "97.000"),   // metres without "-" become a chainage text
  });
  auto d = dump();
  auto has = [&](const std::string& line) { return std::find(d.begin(), d.end(), line) != d.end(); };
  EXPECT_TRUE(has("00-060 99.5 99.5"));
  EXPECT_TRUE(has("00-080 - -"));
  EXPECT_TRUE(has("00-540 - -"));
  EXPECT_TRUE(has("00-060 L 3.5 - 99.1 - False FF"));
  EXPECT_TRUE(has("00-060 C 0 - 99.5 - False FF"));
  EXPECT_TRUE(has("00-080 R 2 - 98.7 - False FF"));
  EXPECT_TRUE(has("00-540 L 1.5 - 97 - False FF"));
  EXPECT_EQ(d.size(), 3u + 3u + 9u + 4u);
}

TEST_F(FrlTest, SkippedRowsWriteNothing) {
  auto before = dump();
  Row noOffset;
  noOffset[cChn] = "00-020";
  noOffset[cRL] = "105.000";
  Row centreNotZero = reading("00-020", 'C', "1.5", "105.000");
  send({
      reading("CP", 'L', "3.5", "105.000"),
      reading("cp", 'C', "0", "105.000"),
      reading("", 'C', "0", "105.000"),
      reading("   ", 'C', "0", "105.000"),
      reading("00-020", 'C', "0", "105.000", "TBM"),
      reading("00-070", 'R', "3.5", "105.000", "TBM"),
      noOffset,
      centreNotZero,
  });
  EXPECT_EQ(dump(), before);
}

TEST_F(FrlTest, ASecondRunMarksEveryReadingGFAndProgressEndsShortOfAHundred) {
  std::vector<Row> book = {reading("00-060", 'C', "0", "99.500"), reading("00-060", 'L', "4", "99.000"),
                           reading("00-000", 'R', "3.5", "99.900")};
  std::vector<int> seen;
  send(book, [&](int p) { seen.push_back(p); });
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 75})) << "(Rows - 1) x 100 / Rows at the last row";
  send(book);
  auto d = dump();
  for (const char* line :
       {"00-060 C 0 - 99.5 - False GF", "00-060 L 4 - 99 - False GF", "00-000 R 3.5 99.5 99.9 1.25 True GF"})
    EXPECT_NE(std::find(d.begin(), d.end(), line), d.end()) << line;
}

TEST_F(FrlTest, AFailureHalfWayLeavesTheProjectAsItWas) {
  auto before = dump();
  EXPECT_THROW(send({
                   reading("00-020", 'C', "0", "101.500"),
                   reading("00-060", 'L', "3.5", "99.100"),
                   reading("00-060", 'R', "3.5", "1e39"),  // a number, but no single holds it
                   reading("00-040", 'C', "0", "102.500"),
               }),
               std::exception);
  EXPECT_EQ(dump(), before);
  // An empty level no longer reaches the number field: it is refused by its row before the run
  // writes anything.
  EXPECT_THROW(sendKeyRoad({reading("00-020", 'L', "3.5", "101.000"), reading("00-020", 'R', "9", "")}),
               LevelsRefused);
  EXPECT_EQ(dump(), before);

  // The project refusing a reading once earlier rows are written (as a full disk would): the
  // whole run goes back, on both roads.
  {
    dao::Database db = road::openProjectDb(file);
    db.execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON CSect WHEN NEW.Chn = '00-060' BEGIN SELECT RAISE(ABORT, "
        "'refused'); END");
    db.close();
  }
  const std::vector<Row> book = {reading("00-020", 'C', "0", "101.500"),
                                 reading("00-020", 'L', "3.5", "101.000"),
                                 reading("00-060", 'R', "2", "99.000")};
  for (bool keyRoad : {false, true}) {
    SCOPED_TRACE(keyRoad ? "on the Ctrl+Enter road" : "sent as a formation level");
    EXPECT_THROW(keyRoad ? sendKeyRoad(book) : send(book), dao::Error);
    EXPECT_EQ(dump(), before);
  }
}

TEST_F(FrlTest, AProjectWithoutItsIndexesIsRefusedBeforeAnyWrite) {
  {
    // CSect as the template has it, but without its index.
    fs::remove(file);
    dao::Database db = dao::Database::create(file, dbkeys::password(dbkeys::Key::Project));
    db.createTable(schema::lsect());
    dao::TableDef csect = schema::csect();
    csect.indexes.clear();
    db.createTable(csect);
    db.close();
  }
  auto before = dump();
  for (bool keyRoad : {false, true}) {
    dao::Database db = road::openProjectDb(file);
    std::vector<Row> book = {reading("00-020", 'C', "0", "101.500")};
    EXPECT_THROW(keyRoad ? sendReadingLevels(db, book) : sendFormationLevels(db, book), dao::Error);
    db.close();
    EXPECT_EQ(dump(), before);
  }
}

TEST_F(FrlTest, KeyRoadCentreZeroUpdatesWhatIsThereAndSideReadingsAreEditedOrAdded) {
  {
    // A reading at 3.3 as the field stores it (single precision).
    dao::Database db = road::openProjectDb(file);
    db.execute("Insert Into CSect (Chn, Side, Oft, Grl, Rmk) Values ('00-040', 'L', ?, 101, 'GG')", {3.3f});
    db.close();
  }
  Row both = reading("00-040", 'C', "0", "102.250");
  both[cLeft] = "3.3";
  sendKeyRoad({
      reading(" 00-000 ", 'C', "0", "100.750"),
      reading("00-020", 'C', "0.0", "101.750"),  // not "0": no centre reading on this road
      reading("00-020", 'L', "5", "101.500"),    // no such reading: added
      both,                                      // centre and the reading at 3.3 found
      reading("00-090", 'C', "0", "98.000"),     // a chainage the project lacks: nothing
      reading("00-090", 'R', "2.5", "98.100"),   // ... but its side reading is added
      reading("cp", 'R', "2.5", "98.100"),
      reading("00-000", 'R', "3.5", "90.000", "TBM"),
  });
  EXPECT_EQ(dump(), (std::vector<std::string>{
                        "00-000 100 100.75",
                        "00-020 101 -",
                        "00-040 102 102.25",
                        "00-000 C 0 99.5 100.75 1.25 False GG",
                        "00-000 L 3.5 99.5 - 1.25 False GG",
                        "00-000 R 3.5 99.5 - 1.25 True GG",
                        "00-020 C 0 100.5 - 1.25 False GG",
                        "00-020 L 3.5 100.5 - 1.25 False GG",
                        "00-020 L 5 - 101.5 - False -",
                        "00-020 R 3.5 100.5 - 1.25 True GG",
                        "00-040 C 0 101.5 102.25 1.25 False GG",
                        "00-040 L 3.3 101 102.25 - False GG",
                        "00-040 L 3.5 101.5 - 1.25 False GG",
                        "00-040 R 3.5 101.5 - 1.25 True GG",
                        "00-090 R 2.5 - 98.1 - False -",
                    }));
}

// What Save refuses to store in the field-book file goes into no project either: a level, sight
// or offset that is a number and more, or no number, is refused on both roads before
// anything is written, naming its row and column.
TEST_F(FrlTest, ACellTheFieldBookCannotSaveSendsNothingOnEitherRoad) {
  const std::vector<std::string> before = dump();
  auto with = [](int col, const std::string& text) {
    std::vector<Row> rows = {reading("00-000", 'C', "0", "100.5"), reading("00-020", 'C', "0", "101.235")};
    rows[1][col] = text;
    return rows;
  };
  const std::string tail = " Nothing was sent.";
  const std::string sight = "it must be a depth or height (from -10,000 to 10,000 m).",
                    level = "it must be a level (from -10,000 to 10,000 m).",
                    single = "it must be a number the project can store (at most 3.4E+38 either way).";
  const struct {
    int col;
    std::string text, refusal;
  } cases[] = {
      {cIS, "&H1A", "Row 2, column I.S.: \"&H1A\" is not a number; " + sight},
      {cIS, "12abc", "Row 2, column I.S.: \"12abc\" is not a number; " + sight},
      {cIS, "1e38", "Row 2, column I.S.: \"1e38\" is not a depth or height (from -10,000 to 10,000 m)."},
      {cRL, "&H1A", "Row 2, column R.Level.: \"&H1A\" is not a number; " + level},
      {cRL, "12abc", "Row 2, column R.Level.: \"12abc\" is not a number; " + level},
      {cRL, "1 000", "Row 2, column R.Level.: \"1 000\" is not a number; " + level},
      {cRL, "1e38", "Row 2, column R.Level.: \"1e38\" is not a level (from -10,000 to 10,000 m)."},
      {cBS, "1/2", "Row 2, column B.S.: \"1/2\" is not a number; " + sight},
      {cCenter, "0x0", "Row 2, column Center: \"0x0\" is not a number; " + single},
      {cLeft, "&H1A", "Row 2, column Left: \"&H1A\" is not a number; " + single},
      {cRight, "12abc", "Row 2, column Right: \"12abc\" is not a number; " + single},
      {cChn, std::string(26, '1'), "Row 2, column Chainage: a chainage holds at most 25 characters."},
  };
  for (const auto& c : cases) {
    for (bool keyRoad : {false, true}) {
      SCOPED_TRACE(c.text + (keyRoad ? " on the Ctrl+Enter road" : " sent as a formation level"));
      try {
        keyRoad ? sendKeyRoad(with(c.col, c.text)) : send(with(c.col, c.text));
        ADD_FAILURE() << "sent";
      } catch (const LevelsRefused& e) {
        EXPECT_EQ(e.what(), c.refusal + tail);
      }
      EXPECT_EQ(dump(), before);
    }
  }
}

// On a sea-level datum a reduced level can come out 0.000, which the project's files read as no
// level: a row whose level a road writes is refused by its row before anything is written. A
// level the road does not write is no such loss.
TEST_F(FrlTest, ALevelThatReadsAsNoLevelIsRefusedByRowWhereARoadWritesIt) {
  const std::vector<std::string> before = dump();
  auto refusal = [](int row, const std::string& level) {
    return "Row " + std::to_string(row) + ", R.Level.: the reduced level " + level +
           " reads as no level in a road project's files; a bench mark that keeps every level off 0.000 "
           "(such as 100.000) avoids it. Nothing was sent.";
  };
  struct Case {
    const char* what;
    bool keyRoad;
    std::vector<Row> rows;
    std::string refusal;  // empty: sent
  };
  const Case cases[] = {
      {"a side reading sent as a formation level",
       false,
       {reading("00-020", 'C', "0", "0.350"), reading("00-020", 'L', "3.5", "0.000")},
       refusal(2, "0.000")},
      {"the centre of a chainage the project lacks, which would open its LSect row",
       false,
       {reading("00-060", 'R', "2", "0.100"), reading("00-060", 'C', "0", "-0.0004")},
       refusal(2, "-0.0004")},
      {"a side reading on the Ctrl+Enter road",
       true,
       {reading("00-020", 'R', "3.5", "0.000")},
       refusal(1, "0.000")},
      {"a centre reading the Ctrl+Enter road finds",
       true,
       {reading("00-090", 'L', "2", "0.150"), reading("00-020", 'C', "0", "0.000")},
       refusal(2, "0.000")},
      {"a centre reading of a chainage the project lacks, which the Ctrl+Enter road does not write",
       true,
       {reading("00-090", 'C', "0", "0.000")},
       ""},
      {"a centre \"0.0\", no centre reading on the Ctrl+Enter road",
       true,
       {reading("00-020", 'C', "0.0", "0.000")},
       ""},
      {"a blank level sent as a formation level: refused as an empty cell, not as 0.000",
       false,
       {reading("00-020", 'L', "3.5", "")},
       "Row 1, R.Level.: the cell is empty, and a road project would take it as no level. Nothing was sent."},
      {"levels either side of 0 m",
       false,
       {reading("00-020", 'C', "0", "-0.350"), reading("00-020", 'L', "3.5", "0.420"),
        reading("00-020", 'R', "3.5", "0.001")},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(c.keyRoad ? sendKeyRoad(c.rows) : send(c.rows));
      continue;
    }
    try {
      c.keyRoad ? sendKeyRoad(c.rows) : send(c.rows);
      ADD_FAILURE() << "sent";
    } catch (const LevelsRefused& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
    EXPECT_EQ(dump(), before);
  }
  const std::vector<std::string> after = dump();
  for (const char* line :
       {"00-020 101 -0.35", "00-020 L 3.5 100.5 0.42 1.25 False GF", "00-020 R 3.5 100.5 0.001 1.25 True GF"})
    EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line;
}

// An empty R.Level. would go in as 0, which the project reads as no level, over the level it
// holds: a row whose level a road writes is refused by its row, on both roads, before anything
// is written. With the level filled in, the same book sends as any other.
TEST_F(FrlTest, AnEmptyLevelIsRefusedByRowWhereARoadWritesIt) {
  auto refusal = [](int row) {
    return "Row " + std::to_string(row) +
           ", R.Level.: the cell is empty, and a road project would take it as no level. Nothing was sent.";
  };
  struct Case {
    const char* what;
    bool keyRoad;
    std::vector<Row> rows;
    int row;                        // the grid row refused, whose level is then filled in
    std::string level;              // ... with this
    std::vector<std::string> sent;  // lines of the project's dump once it is
  };
  const Case cases[] = {
      {"a centre reading of a chainage the project has, sent as a formation level",
       false,
       {reading("00-000", 'C', "0", "100.250"), reading("00-020", 'C', "0", "")},
       2,
       "101.750",
       {"00-000 100 100.25", "00-020 101 101.75", "00-020 C 0 100.5 101.75 1.25 False GF"}},
      {"a blank centre level, sent as a formation level",
       false,
       {reading("00-020", 'C', "0", "   ")},
       1,
       "101.750",
       {"00-020 101 101.75", "00-020 C 0 100.5 101.75 1.25 False GF"}},
      {"a centre reading of a chainage the project lacks, which would open its LSect row",
       false,
       {reading("00-060", 'L', "3.5", "99.100"), reading("00-060", 'C', "0", "")},
       2,
       "99.500",
       {"00-060 99.5 99.5", "00-060 C 0 - 99.5 - False FF", "00-060 L 3.5 - 99.1 - False FF"}},
      {"a side reading sent as a formation level",
       false,
       {reading("00-020", 'R', "3.5", "")},
       1,
       "101.300",
       {"00-020 101 100.315", "00-020 C 0 100.5 100.315 1.25 False GG",
        "00-020 R 3.5 100.5 101.3 1.25 True GF"}},
      {"a centre reading the Ctrl+Enter road finds",
       true,
       {reading("00-020", 'L', "3.5", "101.200"), reading("00-020", 'C', "0", "")},
       2,
       "101.750",
       {"00-020 101 101.75", "00-020 C 0 100.5 101.75 1.25 False GG",
        "00-020 L 3.5 100.5 101.2 1.25 False GG"}},
      {"a side reading on the Ctrl+Enter road",
       true,
       {reading("00-020", 'R', "3.5", "")},
       1,
       "101.300",
       {"00-020 R 3.5 100.5 101.3 1.25 False GG"}},
      {"a blank side reading the Ctrl+Enter road would add",
       true,
       {reading("00-000", 'C', "0", "100.250"), reading("00-090", 'L', "2", "  ")},
       2,
       "98.100",
       {"00-000 100 100.25", "00-090 L 2 - 98.1 - False -"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file = FixtureProject::make(tmp / ("Empty" + std::to_string(++n)));
    {
      // 00-020 holds its formation level, which a 0 written in its place would lose.
      dao::Database db = road::openProjectDb(file);
      db.execute("Update LSect Set Frl = 100.315 Where Chn = '00-020'");
      db.execute("Update CSect Set Frl = 100.315 Where Chn = '00-020' And Side = 'C'");
      db.close();
    }
    const std::vector<std::string> before = dump();
    std::vector<Row> rows = c.rows;
    try {
      c.keyRoad ? sendKeyRoad(rows) : send(rows);
      ADD_FAILURE() << "sent";
    } catch (const LevelsRefused& e) {
      EXPECT_EQ(e.what(), refusal(c.row));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "refused in other words: " << e.what();
    }
    EXPECT_EQ(dump(), before);

    rows[c.row - 1][cRL] = c.level;
    EXPECT_NO_THROW(c.keyRoad ? sendKeyRoad(rows) : send(rows));
    const std::vector<std::string> after = dump();
    for (const std::string& line : c.sent)
      EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line;
  }
}

// Rows a road does not write leave their R.Level. to the book: empty there, they stop nothing,
// and the sound row beside them is sent alone.
TEST_F(FrlTest, RowsARoadSkipsMayHaveAnEmptyLevel) {
  Row noOffset;
  noOffset[cChn] = "00-040";
  const std::vector<Row> skipped = {
      reading("CP", 'L', "3.5", ""),               // a change point
      reading("00-040", 'C', "0", "", "TBM"),      // the bench mark
      reading("00-040", 'R', "3.5", "  ", "TBM"),  // ... on a side
      noOffset,                                    // no offset filled
      reading("", 'C', "0", ""),                   // no chainage
      reading("  ", 'R', "2", ""),
  };
  struct Case {
    const char* what;
    bool keyRoad;
    std::vector<Row> more;  // rows only this road skips
    std::vector<std::string> changed;
  };
  const Case cases[] = {
      {"sent as a formation level",
       false,
       {reading("00-040", 'C', "1.5", "")},  // a centre that is not 0 and no side
       {"00-020 101 101.5", "00-020 C 0 100.5 101.5 1.25 False GF"}},
      {"on the Ctrl+Enter road",
       true,
       {reading("00-090", 'C', "0", ""),     // a centre of a chainage the project lacks
        reading("00-040", 'C', "0.0", "")},  // not "0": no centre reading on this road
       {"00-020 101 101.5", "00-020 C 0 100.5 101.5 1.25 False GG"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file = FixtureProject::make(tmp / ("Skips" + std::to_string(++n)));
    std::vector<std::string> expected = dump();
    expected[1] = c.changed[0];  // 00-020's LSect row
    expected[6] = c.changed[1];  // its centre reading
    std::vector<Row> rows = skipped;
    rows.insert(rows.begin() + 2, reading("00-020", 'C', "0", "101.500"));
    rows.insert(rows.end(), c.more.begin(), c.more.end());
    EXPECT_NO_THROW(c.keyRoad ? sendKeyRoad(rows) : send(rows));
    EXPECT_EQ(dump(), expected);
  }
}

// A chainage the project lacks is added only as a chainage text of the road; the refusal names
// the grid row and comes before anything is written.
TEST_F(FrlTest, AChainageOfNoRoadIsRefusedBeforeAnyWrite) {
  const std::vector<std::string> before = dump();
  const std::string notChainage = "\" is not a chainage (like 02-540). Nothing was sent.";
  struct Case {
    const char* what;
    bool keyRoad;
    std::vector<Row> rows;
    std::string refusal;
  };
  const Case cases[] = {
      {"01-1250 sent as a formation level",
       false,
       {reading("00-000", 'C', "0", "100.5"), reading("01-1250", 'C', "0", "100.25")},
       "Row 2, Chainage: \"01-1250" + notChainage},
      {"01-1250 on the Ctrl+Enter road",
       true,
       {reading("00-000", 'C', "0", "100.5"), reading("01-1250", 'L', "2", "100.25")},
       "Row 2, Chainage: \"01-1250" + notChainage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.keyRoad ? sendKeyRoad(c.rows) : send(c.rows);
      ADD_FAILURE() << "sent";
    } catch (const LevelsRefused& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
    EXPECT_EQ(dump(), before);
  }
  // A chainage the project holds already is found, whatever its metres.
  {
    dao::Database db = road::openProjectDb(file);
    db.execute("Insert Into LSect (Chn) Values ('01-1250')");
    db.close();
  }
  send({reading("01-1250", 'C', "0", "100.25")});
  sendKeyRoad({reading("01-1250", 'L', "2", "100.2")});
  const std::vector<std::string> after = dump();
  EXPECT_NE(std::find(after.begin(), after.end(), "01-1250 L 2 - 100.2 - False -"), after.end());
}

}  // namespace
