// The canal table on plain LSect rows and read from a project; the import of comma-separated
// lines; the save into LSect and Canl.csv.
#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "platform/sys/sys.h"
#include "roaddesign/lsection/canal.h"
#include "roaddesign/lsection/canalio.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;

namespace {

using namespace lsection;
using namespace lsection::ccol;
using quantitiestest::Fields;

// Takes the values in the order of the table's columns, while the record holds vrb before dep and
// hgt. The braces below make that swap, so a change to the order of CanalRecord has to be followed
// here. The defaults stand for fields the project leaves empty.
CanalRecord canal(std::string chn, float grl, float cbl, float fsl, float tbl = 0, std::string dep = "",
                  std::string hgt = "", float vrb = 0, std::string rem = "") {
  return {std::move(chn), grl, cbl, fsl, tbl, vrb, std::move(dep), std::move(hgt), std::move(rem)};
}

// Turns a row into a vector, which can be compared with a plain list of texts in one check.
std::vector<std::string> cells(const CanalRow& r) { return {r.begin(), r.end()}; }

// Reduces a table to its chainages in row order, for tests that ask only which rows were taken.
std::vector<std::string> chainages(const CanalTable& t) {
  std::vector<std::string> out;
  for (const CanalRow& r : t.rows) out.push_back(r[Chn]);
  return out;
}

TEST(CanalTable, RowFillWritesEveryColumnAsTheTableShowsIt) {
  const CanalTable t = openingTable({
      canal("00-000", 101.25f, 99, 100.5f, 102, "1.5", "0", 3, "culvert"),
      canal("00-020", 100, 98.5f, 100, 101.75f, "T", "", 0, ""),
      canal("00-050", 100.1f, 98.4f, 99.9f, 101.5f, "abc", "0.75m"),
  });
  ASSERT_EQ(t.rows.size(), 3u);
  // The first row has no distance, since no row comes before it. A height of "0" is shown as "--",
  // whereas a VRB. of 0 stays "0".
  EXPECT_EQ(cells(t.rows[0]), (std::vector<std::string>{"1", "00-000", "", "101.25", "99", "100.5", "102",
                                                        "1.5", "--", "3", "culvert"}));
  // Both the text "T" and an empty height end as "--". The distance is 20 - 0 = 20.
  EXPECT_EQ(cells(t.rows[1]), (std::vector<std::string>{"2", "00-020", "20", "100", "98.5", "100", "101.75",
                                                        "--", "--", "0", ""}));
  // Measured from the row before and not from the first one: 50 - 20 = 30.
  EXPECT_EQ(t.rows[2][Dist], "30");
  EXPECT_EQ(t.rows[2][Dep], "--") << "a text without a leading number";
  EXPECT_EQ(t.rows[2][Hgt], "0.75m") << "shown as stored when it reads as a number";
}

TEST(CanalTable, LowestAndHighestLevelIgnoreZerosAndGiveTheDatum) {
  // The ground level 0 of the first row would be the lowest value if it counted. Without it the
  // bed level 99.25 is the lowest, and the top of bank 104.2 the highest.
  const CanalTable t =
      openingTable({canal("00-000", 0, 99.25f, 100, 104.2f), canal("00-020", 101.5f, 100, 101, 103)});
  EXPECT_FLOAT_EQ(t.minRL, 99.25f);
  EXPECT_FLOAT_EQ(t.maxRL, 104.2f);
  EXPECT_EQ(canalLevelCaption(t.minRL), "99.250");
  EXPECT_EQ(canalLevelCaption(t.maxRL), "104.200");
  EXPECT_EQ(canalProposedDatum(t.minRL), "99");
  // The full-supply level is in neither; the bed level not in the highest.
  const CanalTable high = openingTable({canal("00-000", 100, 103, 110, 0)});
  EXPECT_FLOAT_EQ(high.minRL, 100);
  EXPECT_FLOAT_EQ(high.maxRL, 100);
  // A full supply level of 0 marks a road row, so the table stays empty and the two levels keep
  // the values the search starts from, 32000 and 0. The drawing refuses a Min. RL of 32000.000 as
  // no level found.
  const CanalTable none = openingTable({canal("00-000", 100, 99, 0)});
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(canalLevelCaption(none.minRL), "32000.000");
  EXPECT_EQ(canalLevelCaption(none.maxRL), "0.000");
  EXPECT_EQ(canalProposedDatum(none.minRL), "32000");
}

TEST(CanalTable, OpeningListsEveryCanalRowAndShowTheLastOfEachXRun) {
  // The records are in chainage order, and an X or x at the end marks the same chainage stored
  // again. Each method picks from the same list in its own way.
  const std::vector<CanalRecord> recs = {
      canal("01-000", 100, 99, 0),           // a road row
      canal("01-250", 100, 99, 100.5f),      //
      canal("01-250X", 101, 99.5f, 101.5f),  // the same chainage stored again
      canal("01-300", 100, 99, 0),           //
      canal("01-400", 102, 100, 101),        // followed by a road row of its chainage
      canal("01-400x", 102, 100, 0),         //
      canal("01-450", 102, 100, 101),        //
  };
  // The opening table takes each record with a full supply level and does not look at its
  // neighbours.
  EXPECT_EQ(chainages(openingTable(recs)),
            (std::vector<std::string>{"01-250", "01-250X", "01-400", "01-450"}));
  int last = -1;
  const CanalTable shown = showTable(recs, [&](int p) { last = p; });
  // A record followed by one of its own chainage gives way to it, even when that later one is a
  // road row. 01-400 drops out because of 01-400x, which is no canal row itself, so chainage 400
  // is missing altogether.
  EXPECT_EQ(chainages(shown), (std::vector<std::string>{"01-250X", "01-450"}));
  // The distance skips the rows left out: 450 - 250 = 200.
  EXPECT_EQ(shown.rows[1][Dist], "200") << "from the row listed before";
  // The progress callback must end on 100, so that a progress display is full when the table is
  // done.
  EXPECT_EQ(last, 100);
  // No records and no callback are both allowed and give an empty table.
  EXPECT_TRUE(showTable({}).rows.empty());
}

TEST(CanalTable, GridLayoutFillAndRead) {
  forms::FlexGrid g;
  layOutCanalGrid(g);
  ASSERT_EQ(g.cols(), kCanalCols);
  const std::vector<std::string> headings = {"",     "Chn.", "Dist", "G.L.", "CBL.", "FSL.",
                                             "TBL.", "Dep",  "Hgt",  "VRB.", "Rem"};
  const std::vector<int> widths = {340, 920, 500, 830, 740, 740, 740, 600, 600, 600, 1000};
  // Row 0 of the grid is the heading; the data starts at row 1.
  for (int c = 0; c < kCanalCols; ++c) {
    EXPECT_EQ(g.textMatrix(0, c), headings[static_cast<size_t>(c)]);
    EXPECT_EQ(g.colWidth(c), widths[static_cast<size_t>(c)]);
    EXPECT_TRUE(g.cellFontBold(0, c));
  }
  EXPECT_EQ(g.textMatrix(1, 0), "1");
  const CanalTable t = openingTable({canal("00-000", 100, 99, 100), canal("00-020", 101, 99, 100)});
  fillCanalGrid(g, t.rows, true);
  // One heading, two canal rows and the empty row that the flag asks for make four.
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.textMatrix(2, Dist), "20");
  EXPECT_EQ(quantitiestest::rowTexts(g, 3, 0, 10), std::vector<std::string>(11, ""));
  const std::vector<CanalRow> back = canalGridRows(g);
  // Reading back leaves out the heading but keeps the empty row, so whoever uses these rows must
  // expect one without a chainage.
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], t.rows[0]);
  // Without rows and without the flag just the heading remains, and its texts must survive the
  // refill.
  fillCanalGrid(g, {}, false);
  EXPECT_EQ(g.rows(), 1);
  EXPECT_EQ(g.textMatrix(0, Chn), "Chn.");
}

TEST(CanalImport, LinesBecomeRowsInFileOrder) {
  // A line is taken when its first character is a digit. The heading, the empty line and those
  // starting with a blank, a sign or a point are passed over without a refusal, which leaves nine
  // of the fifteen.
  const CanalImport in = importCanalLines({
      "Chainage,Dist,GL,CBL,FSL,TBL,Dep,Hgt,VRB,Rem",
      "",
      " 1200,0,1,2,3",
      "-5,0,1",
      ".5,0,1",
      "1250,0,101.5,99.2,100.7,102,1.2,0.8,0,culvert",
      "1300,20,101.5",
      "1350,50,101,99,100,102,1,1,0,",
      "1250m,,100",
      "250.5",
      "01-270X,20, 101.25 ,98.5",
      "7abc",
      "-40,0,100",
      "1250;0;101.5;99.2",
      "0x10,--,--,,, ,--,--",
  });
  ASSERT_TRUE(in.refusal.empty()) << in.refusal;
  ASSERT_EQ(in.rows.size(), 9u);
  // A plain number is read as metres and rewritten as kilometres and metres: 1250 becomes 01-250.
  EXPECT_EQ(cells(in.rows[0]), (std::vector<std::string>{"1", "01-250", "0", "101.5", "99.2", "100.7", "102",
                                                         "1.2", "0.8", "0", "culvert"}));
  // Fields missing at the end of a line become empty cells, not zeros, so a later save leaves
  // those project fields alone.
  EXPECT_EQ(cells(in.rows[1]),
            (std::vector<std::string>{"2", "01-300", "20", "101.5", "", "", "", "", "", "", ""}));
  EXPECT_EQ(in.rows[2][VRB], "0");
  EXPECT_EQ(in.rows[2][Rem], "") << "a last comma adds no field";
  // Only the leading number of "1250m" is used. The chainage is the one column read so loosely; in
  // the others a number followed by letters refuses the file.
  EXPECT_EQ(in.rows[3][Chn], "01-250");
  EXPECT_EQ(in.rows[3][Dist], "");
  EXPECT_EQ(in.rows[3][GL], "100");
  EXPECT_EQ(in.rows[4][Chn], "00-250.5");
  EXPECT_EQ(in.rows[5][Chn], "01-270X") << "a chainage text stands as it is";
  EXPECT_EQ(in.rows[5][GL], " 101.25 ") << "values go in unchanged";
  EXPECT_EQ(in.rows[5][CBL], "98.5");
  EXPECT_EQ(in.rows[6][Chn], "00-007");
  // Rows are numbered by the lines taken, not by their place in the file: "7abc" is the twelfth
  // line but the seventh row.
  EXPECT_EQ(in.rows[6][Row], "7");
  // Not separated by commas: the chainage alone, read by its leading number.
  EXPECT_EQ(cells(in.rows[7]), (std::vector<std::string>{"8", "01-250", "", "", "", "", "", "", "", "", ""}));
  // Metres by their leading number; "--", empty and blank fields stand as they are.
  EXPECT_EQ(cells(in.rows[8]),
            (std::vector<std::string>{"9", "00-000", "--", "--", "", "", " ", "--", "--", "", ""}));
}

// One bad line refuses the file as a whole, even when good lines come before it. The message names
// the line, the column and the text found there.
TEST(CanalImport, ALineItCannotTakeRefusesTheWholeFile) {
  struct Case {
    std::vector<std::string> lines;
    const char* starts;
  } cases[] = {
      {{"1250,0,1", "1260,1,2,3,4,5,6,7,8,9,10"}, "Line 2 holds 11 fields, more than the ten"},
      {{"h", "1250,0,1", "1e999,0"}, "Line 3, column 1 (Chn.): \"1e999\" is not a chainage (from 00-000"},
      {{"1e39,0"}, "Line 1, column 1 (Chn.): \"1e39\" is not a chainage (from 00-000"},
      {{"99999999999999999999,0"}, "Line 1, column 1 (Chn.): \"99999999999999999999\" is not a chainage"},
      {{"9999999.9996,0"}, "Line 1, column 1 (Chn.): \"9999999.9996\" is not a chainage (from 00-000"},
      {{"01-1250,0"}, "Line 1, column 1 (Chn.): \"01-1250\" is not a chainage (like 02-540)."},
      // One rule for the levels, depths and heights of every line, and VRB. as its field holds.
      {{"1250,0,100", "1260,0,-99999999"}, "Line 2, column 3 (G.L.): \"-99999999\" is not a level"},
      {{"1250,0,100,1e40"}, "Line 1, column 4 (CBL.): \"1e40\" is not a level"},
      {{"1250,0,100,99,10001"}, "Line 1, column 5 (FSL.): \"10001\" is not a level"},
      {{"1250,0,100,99,100,-1e5"}, "Line 1, column 6 (TBL.): \"-1e5\" is not a level"},
      {{"1250,0,100,99,100,102,-1e40"}, "Line 1, column 7 (Dep): \"-1e40\" is not a depth or height"},
      {{"1250,0,100,99,100,102,1,1e9"}, "Line 1, column 8 (Hgt): \"1e9\" is not a depth or height"},
      {{"1250,0,100,99,100,102,1,1,1e39"}, "Line 1, column 9 (VRB.): \"1e39\" is not a number the project"},
      // A text without a number where a number belongs is no 0 nobody typed.
      {{"1250,0,100", "1260,0,NaN"}, "Line 2, column 3 (G.L.): \"NaN\" holds no number; it must be a level"},
      {{"1250,0,inf"}, "Line 1, column 3 (G.L.): \"inf\" holds no number; it must be a level"},
      {{"1250,0,abc"}, "Line 1, column 3 (G.L.): \"abc\" holds no number; it must be a level"},
      {{"1250,0,100,99,100,102,abc"}, "Line 1, column 7 (Dep): \"abc\" holds no number; it must be a depth"},
      {{"1250,0,100,99,100,102,1,.."}, "Line 1, column 8 (Hgt): \"..\" holds no number; it must be a depth"},
      {{"1250,0,100,-"}, "Line 1, column 4 (CBL.): \"-\" holds no number; it must be a level"},
      {{"1250,x,100"}, "Line 1, column 2 (Dist): \"x\" holds no number; it must be a number the project"},
      {{"1250,0,100,99,100,102,1,1,NaN,culvert"}, "Line 1, column 9 (VRB.): \"NaN\" holds no number"},
      // A number and more is refused as a whole: never the number it begins with.
      {{"1250,0,100", "1260,0,12abc"},
       "Line 2, column 3 (G.L.): \"12abc\" is not a number; it must be a level"},
      {{"1250,0,0x1A"}, "Line 1, column 3 (G.L.): \"0x1A\" is not a number; it must be a level"},
      {{"1250,0,&H1A"}, "Line 1, column 3 (G.L.): \"&H1A\" is not a number; it must be a level"},
      {{"1250,0,100,98.5m"}, "Line 1, column 4 (CBL.): \"98.5m\" is not a number; it must be a level"},
      {{"1250,0,100,99,100,102,1,1.2.3"},
       "Line 1, column 8 (Hgt): \"1.2.3\" is not a number; it must be a depth"},
      {{"1250,0,1 000"}, "Line 1, column 3 (G.L.): \"1 000\" is not a number; it must be a level"},
      {{"1250,0,1e400"}, "Line 1, column 3 (G.L.): \"1e400\" is not a level"},
  };
  for (const Case& c : cases) {
    const CanalImport in = importCanalLines(c.lines);
    EXPECT_TRUE(in.refusal.starts_with(c.starts)) << in.refusal;
    EXPECT_TRUE(in.refusal.ends_with("Nothing was imported.")) << in.refusal;
    // No row may be handed over along with a refusal, or a caller could show half a file.
    EXPECT_TRUE(in.rows.empty());
  }
  // A level at the very bound passes, and Dist and VRB. of any single.
  const CanalImport bound = importCanalLines({"1250,1e38,10000,-10000,1.5,10000,-10000,,-1e38,x"});
  EXPECT_TRUE(bound.refusal.empty()) << bound.refusal;
  // The comma after the tenth field does not open an eleventh, so this line is not refused for
  // having too many.
  const CanalImport ten = importCanalLines({"1250,1,2,3,4,5,6,7,8,remark,"});
  EXPECT_TRUE(ten.refusal.empty());
  EXPECT_EQ(ten.rows.at(0)[Rem], "remark");
  const CanalImport bom =
      importCanalLines({"\xEF\xBB\xBF"
                        "1250,0,100",
                        "1260,10,100"});
  EXPECT_EQ(bom.rows.size(), 2u) << "a byte-order mark does not hide the first line";
  // A file with nothing but a heading gives an empty table.
  EXPECT_TRUE(importCanalLines({"Chn,GL", ""}).rows.empty());
}

// The save into a project: LSect rows, Canl.csv, and nothing of either on a refusal.
class CanalSaveTest : public quantitiestest::QuantitiesFixture {
 protected:
  // The base fixture's SetUp is not run by itself once it is overridden, so it is called first.
  // The two road rows fill different fields, which lets the tests tell a field that was
  // overwritten from one that was left alone.
  void SetUp() override {
    QuantitiesFixture::SetUp();
    dir = openProject("P",
                      {{"01-250", Fields{{"Grl", 100.0f}, {"Frl", 100.5f}, {"LRW", 5.0f}, {"Rem1", "T"}}, {}},
                       {"01-300", Fields{{"Grl", 99.0f}, {"RNum", 100.0f}, {"Rem", "old"}}, {}}});
  }
  // A short list leaves the cells after it empty, and an empty cell means "leave the field as it
  // is" to the save.
  CanalRow row(std::vector<std::string> c) {
    CanalRow r;
    for (size_t i = 0; i < c.size(); ++i) r[i] = c[i];
    return r;
  }
  // Uses EXPECT because ASSERT needs a function that returns nothing. The chainage is passed as a
  // parameter and compared with the whole stored text.
  dao::Recordset find(const std::string& chn) {
    dao::Recordset rs = road::DbRoad.openQuery("SELECT * FROM LSect WHERE Chn = ?", {chn});
    EXPECT_FALSE(rs.eof()) << chn;
    return rs;
  }
  // Every test starts with the two rows from SetUp, so 2 means that nothing was added.
  long count() { return road::DbRoad.openQuery("SELECT COUNT(*) FROM LSect").get(0).toInt(); }
  fs::path dir;
};

TEST_F(CanalSaveTest, RowsGoIntoLSectAndCanlCsvByteForByte) {
  // The four rows cover an existing chainage with nearly every cell filled, a new chainage, a row
  // without one, and an existing chainage with a remark alone.
  const std::vector<CanalRow> rows = {
      row({"1", "01-250", "20", "101.5", "99.2", "100.7", "102", "--", "0.5", "0", ""}),
      row({"2", "01-260", "", "101", "", "100.5", "", "1.50", "", "", "new"}),
      row({"3", "", "", "", "", "", "", "", "", "", ""}),
      row({"", "01-300", "", "", "", "", "", "", "", "", "culvert"}),
  };
  const CanalSave s = saveCanal(road::DbRoad, road::RsLSect, rows, dir / "Canl.csv");
  ASSERT_TRUE(s.refusal.empty()) << s.refusal;
  // The row without a chainage is not counted, nor does it appear in the file below.
  EXPECT_EQ(s.stored, 3);
  // The file holds the ten columns from the chainage on, without the row number, and keeps each
  // cell as typed: "1.50" stays "1.50" here although the project stores 1.5. An empty remark
  // leaves the line ending in a comma.
  EXPECT_EQ(readFile(dir / "Canl.csv"),
            "01-250,20,101.5,99.2,100.7,102,--,0.5,0,\r\n"
            "01-260,,101,,100.5,,1.50,,,new\r\n"
            "01-300,,,,,,,,,culvert\r\n");
  // 01-250 and 01-300 were there already, so only 01-260 is new: 2 + 1 = 3.
  EXPECT_EQ(count(), 3) << "a row without a chainage stores nothing";

  // A road row takes the canal values; its other fields stay.
  dao::Recordset a = find("01-250");
  // The canal shares the fields of the road row: Grl holds the ground, Frl the bed, RNum the full
  // supply level, RNum1 the top of bank, Rem1 the depth, Rem2 the height and RNum2 the VRB.
  EXPECT_FLOAT_EQ(a.get("Grl").toFloat(), 101.5f);
  EXPECT_FLOAT_EQ(a.get("Frl").toFloat(), 99.2f);
  EXPECT_FLOAT_EQ(a.get("RNum").toFloat(), 100.7f);
  EXPECT_FLOAT_EQ(a.get("RNum1").toFloat(), 102);
  EXPECT_EQ(a.get("Rem1").toText(), "0") << "-- is stored as 0 over the road's text";
  EXPECT_EQ(a.get("Rem2").toText(), "0.5");
  EXPECT_FLOAT_EQ(a.get("RNum2").toFloat(), 0);
  EXPECT_TRUE(a.get("Rem").isNull()) << "an empty cell leaves its field";
  EXPECT_FLOAT_EQ(a.get("LRW").toFloat(), 5);

  dao::Recordset b = find("01-260");
  EXPECT_EQ(b.get("Rem1").toText(), "1.5");
  EXPECT_EQ(b.get("Rem").toText(), "new");
  // In a new row an empty cell leaves the field null, not 0.
  EXPECT_TRUE(b.get("Frl").isNull());
  EXPECT_TRUE(b.get("Rem2").isNull());

  dao::Recordset c = find("01-300");
  EXPECT_EQ(c.get("Rem").toText(), "culvert");
  // These cells were empty, so the road's levels stay while the remark "old" is replaced.
  EXPECT_FLOAT_EQ(c.get("Grl").toFloat(), 99);
  EXPECT_FLOAT_EQ(c.get("RNum").toFloat(), 100);
}

// A number cell of blanks is as empty as it looks: the road's ground level stays. "--" is the
// table's "no depth or height" and stores 0; Dist is not stored, so it is not read either.
TEST_F(CanalSaveTest, BlankCellsLeaveTheirFieldsAndDashesStoreZero) {
  // Dist holds "abc", which would refuse the row if that column were checked. A blank and a tab
  // stand in number cells, and the remark is two blanks.
  const CanalSave s = saveCanal(
      road::DbRoad, road::RsLSect,
      {row({"1", "01-250", "abc", " ", "--", "100.5", "\t", "--", "--", " ", "  "})}, dir / "Canl.csv");
  ASSERT_TRUE(s.refusal.empty()) << s.refusal;
  dao::Recordset r = find("01-250");
  EXPECT_FLOAT_EQ(r.get("Grl").toFloat(), 100);
  // The road's 100.5 is overwritten, which shows that "--" is a value in a level column too,
  // unlike a blank.
  EXPECT_FLOAT_EQ(r.get("Frl").toFloat(), 0);
  EXPECT_FLOAT_EQ(r.get("RNum").toFloat(), 100.5f);
  EXPECT_TRUE(r.get("RNum1").isNull());
  EXPECT_EQ(r.get("Rem1").toText(), "0");
  EXPECT_EQ(r.get("Rem2").toText(), "0");
  EXPECT_TRUE(r.get("RNum2").isNull());
  EXPECT_EQ(r.get("Rem").toText(), "  ") << "a remark is stored as it stands";
}

TEST_F(CanalSaveTest, TwoRowsOfOneChainageEndAsOneHoldingTheLatersValues) {
  // The second row has to find the record the first one has just added, within the same save, and
  // then change only the ground level.
  const CanalSave s = saveCanal(road::DbRoad, road::RsLSect,
                                {row({"1", "01-400", "", "100", "98", "99", "", "", "", "", "first"}),
                                 row({"2", "01-400", "", "101", "", "", "", "", "", "", ""})},
                                dir / "Canl.csv");
  ASSERT_TRUE(s.refusal.empty()) << s.refusal;
  dao::Recordset r = find("01-400");
  EXPECT_FLOAT_EQ(r.get("Grl").toFloat(), 101);
  // The later row's empty cells do not clear what the earlier row stored.
  EXPECT_FLOAT_EQ(r.get("Frl").toFloat(), 98);
  EXPECT_EQ(r.get("Rem").toText(), "first");
  EXPECT_EQ(count(), 3);
}

TEST_F(CanalSaveTest, ARefusedRowOrAFailedWriteLeavesLSectAndTheFileAsTheyWere) {
  writeFile(dir / "Canl.csv", "before\r\n");
  // This valid row comes before most of the bad ones, so a save that kept what it had stored
  // before the refusal would raise the count.
  const CanalRow good = row({"1", "01-500", "", "100", "99", "100", "", "", "", "", ""});
  struct Case {
    const char* what;
    std::vector<CanalRow> rows;
    const char* starts;
  } cases[] = {
      {"a remark of 26 characters",
       {good, row({"2", "01-510", "", "100", "", "", "", "", "", "", std::string(26, 'r')})},
       "Row 2 (01-510): The field 'Rem' (Text(25)) is too small"},
      {"a chainage of 26 characters", {good, row({"2", std::string(23, '1') + "-000", "", "1"})}, "Row 2 ("},
      {"a level beyond single precision",
       {row({"1", "01-520", "", "1e39"})},
       "Row 1 (01-520), column 3 (G.L.): \"1e39\" is not a level"},
      // A cell that holds no number, or a comma, where the save stores a number.
      {"a ground level without a number",
       {good, row({"2", "01-510", "", "abc"})},
       "Row 2 (01-510), column 3 (G.L.): \"abc\" holds no number; it must be a level"},
      {"a ground level of a number and letters",
       {good, row({"2", "01-510", "", "12abc"})},
       "Row 2 (01-510), column 3 (G.L.): \"12abc\" is not a number; it must be a level"},
      {"a height in hexadecimal",
       {good, row({"2", "01-510", "", "100", "", "", "", "", "&H1A"})},
       "Row 2 (01-510), column 8 (Hgt): \"&H1A\" is not a number; it must be a depth or height"},
      {"a bed level with a comma",
       {row({"1", "01-510", "", "100", "99,5"})},
       "Row 1 (01-510), column 4 (CBL.): \"99,5\" is not a level (from -10,000 to 10,000 m): use a point for "
       "decimals."},
      {"a depth without a number",
       {row({"1", "01-510", "", "100", "", "", "", "NaN"})},
       "Row 1 (01-510), column 7 (Dep): \"NaN\" holds no number; it must be a depth or height"},
      {"a VRB. of 1,000",
       {row({"1", "01-510", "", "", "", "", "", "", "", "1,000"})},
       "Row 1 (01-510), column 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CanalSave s = saveCanal(road::DbRoad, road::RsLSect, c.rows, dir / "Canl.csv");
    EXPECT_TRUE(s.refusal.starts_with(c.starts)) << s.refusal;
    EXPECT_TRUE(s.refusal.ends_with("Nothing was saved.")) << s.refusal;
    EXPECT_EQ(s.stored, 0);
    // The count is checked after each case, so a row that slipped through is reported under the
    // case that let it in.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(readFile(dir / "Canl.csv"), "before\r\n");
  }
  // The file cannot be written: the rows are not stored either.
  fs::create_directory(sys::partFile(dir / "Canl.csv"));
  const CanalSave s = saveCanal(road::DbRoad, road::RsLSect, {good}, dir / "Canl.csv");
  EXPECT_FALSE(s.refusal.empty());
  // The rows must not outlive the failed write: the part file has to be complete before they are
  // committed.
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(readFile(dir / "Canl.csv"), "before\r\n");
}

// The file is put in place only once the rows are committed: a commit the database refuses
// leaves both as they were, and a file that cannot be put in place after the commit says so.
TEST_F(CanalSaveTest, TheFileFollowsTheCommitOfTheRows) {
  // The order under test is part file, commit, rename. The first half makes the commit fail, the
  // second half the rename.
  writeFile(dir / "Canl.csv", "before\r\n");
  const std::vector<CanalRow> rows = {row({"1", "01-500", "", "100", "99", "100.5"})};
  dao::Database& db = road::DbRoad;
  // A new LSect row leaves a reference to no row, which the database only checks at the commit.
  db.execute("PRAGMA foreign_keys = ON");
  db.execute("CREATE TABLE Kept(id INTEGER PRIMARY KEY)");
  // DEFERRABLE INITIALLY DEFERRED puts the check off to the commit; an ordinary reference would
  // already fail at the insert and test another path.
  db.execute("CREATE TABLE Held(k INTEGER REFERENCES Kept(id) DEFERRABLE INITIALLY DEFERRED)");
  // Kept stays empty, so the 1 this trigger stores refers to nothing and the commit is refused.
  db.execute("CREATE TRIGGER hold AFTER INSERT ON LSect BEGIN INSERT INTO Held VALUES (1); END");
  const CanalSave refused = saveCanal(db, road::RsLSect, rows, dir / "Canl.csv");
  EXPECT_TRUE(refused.refusal.ends_with("Nothing was saved.")) << refused.refusal;
  EXPECT_EQ(refused.stored, 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(readFile(dir / "Canl.csv"), "before\r\n");
  // A refused commit must take the part file away as well, or it would stay beside the project's
  // files.
  EXPECT_FALSE(fs::exists(sys::partFile(dir / "Canl.csv")));

  // Without the trigger the same row can be committed, so the next failure comes from the file
  // alone.
  db.execute("DROP TRIGGER hold");
  // A folder in the file's place: the rows are committed, the rename fails and is reported.
  fs::rename(dir / "Canl.csv", dir / "kept.csv");
  // The folder is given content, so that it cannot be cleared away like an empty one.
  fs::create_directories(dir / "Canl.csv" / "inside");
  const CanalSave placed = saveCanal(db, road::RsLSect, rows, dir / "Canl.csv");
  // An empty refusal means the rows are in the project; fileError then reports the file alone. A
  // caller has to look at both, since here one row is stored and the file is not in place.
  EXPECT_TRUE(placed.refusal.empty()) << placed.refusal;
  EXPECT_EQ(placed.stored, 1);
  EXPECT_EQ(count(), 3);
  EXPECT_TRUE(
      placed.fileError.starts_with("The file " + (dir / "Canl.csv").string() + " could not be written."))
      << placed.fileError;
  EXPECT_FALSE(fs::exists(sys::partFile(dir / "Canl.csv")));
}

TEST_F(CanalSaveTest, AHeadingOnlyTableEmptiesTheFileAndASavedFileImportsBack) {
  writeFile(dir / "Canl.csv", "before\r\n");
  // Saving no rows empties the file but deletes nothing from LSect, whose two rows remain.
  ASSERT_TRUE(saveCanal(road::DbRoad, road::RsLSect, {}, dir / "Canl.csv").refusal.empty());
  EXPECT_EQ(readFile(dir / "Canl.csv"), "");
  EXPECT_EQ(count(), 2);

  // The chainages with a decimal and with an X are the ones a conversion to metres and back could
  // change. "--" and empty cells have to come back as they were too.
  const std::vector<CanalRow> rows = {
      row({"1", "01-250.5", "", "100", "99", "100.5", "101", "--", "1", "0", "a"}),
      row({"2", "01-300X", "49.5", "101", "99.5", "100.5", "101", "1", "--", "0", ""}),
  };
  ASSERT_TRUE(saveCanal(road::DbRoad, road::RsLSect, rows, dir / "Canl.csv").refusal.empty());
  const CanalImport back = importCanalLines(sys::readLines(dir / "Canl.csv"));
  ASSERT_TRUE(back.refusal.empty()) << back.refusal;
  ASSERT_EQ(back.rows.size(), 2u);
  // The row number is not in the file; the import counts anew from 1, so the rows match only
  // because they were numbered that way.
  EXPECT_EQ(back.rows[0], rows[0]);
  EXPECT_EQ(back.rows[1], rows[1]);
}

TEST_F(CanalSaveTest, ReadFromTheProjectWithEmptyFieldsAsZeroAndARangeBound) {
  // Takes the place of the project from SetUp. Its four rows have no full supply level, one of 0,
  // one with the ground level missing, and one with both levels.
  openProject("Q", {{"00-000", Fields{{"Grl", 100.0f}}, {}},
                    {"00-020", Fields{{"RNum", 0.0f}}, {}},
                    {"00-040", Fields{{"RNum", 100.5f}, {"Rem1", "0.8"}}, {}},
                    {"00-060", Fields{{"RNum", 101.0f}, {"Grl", 102.0f}}, {}}});
  const std::vector<CanalRecord> all = readCanalRecords(road::DbRoad);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_FALSE(all[0].isCanal()) << "an empty full supply level";
  // A stored 0 and an empty field mean the same: neither makes a canal row.
  EXPECT_FALSE(all[1].isCanal());
  EXPECT_EQ(all[2].dep, "0.8");
  EXPECT_EQ(all[2].hgt, "");
  const CanalTable t = openingTable(all);
  ASSERT_EQ(t.rows.size(), 2u);
  // The row at 00-040 has no ground level, and the table shows that as "0".
  EXPECT_EQ(t.rows[0][GL], "0");
  EXPECT_EQ(t.rows[0][Rem], "");
  // Both ends belong to the range, so 00-020 and 00-040 are read.
  EXPECT_EQ(readCanalRecords(road::DbRoad, "00-020", "00-040").size(), 2u);
  // Taken as plain text, the longer start value sorts after "00-040" and before "00-060", so only
  // 00-060 is left. Were the quotes read as part of the query, the condition would hold for more
  // rows.
  EXPECT_EQ(readCanalRecords(road::DbRoad, "00-040\" OR \"1\"=\"1", "00-060").size(), 1u)
      << "a quote in a range text is part of the text";
}

}  // namespace
