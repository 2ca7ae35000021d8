// The road-width report on a project: null points, edge and null-point levels, sloping lengths,
// ranges with "X" chainages, and the window's Show.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/frmwidths.h"
#include "roaddesign/quantities/widths.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;

namespace quantitiestest {
namespace {

// The carriageway half-widths come first and the formation half-widths second, each left then
// right. The report's totals add each pair: 3.5 + 3.5 gives 7, and 5 + 6 gives 11.
Fields halfWidths(float lcamw, float rcamw, float lrw, float rrw) {
  return {{"LCamW", lcamw}, {"RCamW", rcamw}, {"LRW", lrw}, {"RRW", rrw}};
}

// 00-000 in bank on both sides with two null-point candidates on each; 00-020 in cutting on the
// left, its right null point at the formation edge, a left reading just off the carriageway edge;
// 00-040 without null points (its centre is level, but the right half-width is not 0); 00-040X
// with the level centre as its right null point.
std::vector<Section> roads() {
  // Each reading is side, offset, ground level, formation level. A null point is a reading whose
  // two levels are equal, so changing either level of such a reading moves or removes it. Serial
  // numbers in the expected rows follow the order of this list.
  return {
      {"00-000",
       halfWidths(3.5f, 3.5f, 5, 6),
       {{"C", 0, 100, 101},
        {"L", 3.5f, 100.2f, 100.93f},
        {"L", 5, 100.1f, 100.9f},
        {"L", 7, 100, 100},
        {"L", 8, 99.5f, 99.5f},
        {"R", 3.5f, 100, 100.93f},
        {"R", 6, 100.5f, 100.88f},
        {"R", 9, 100.6f, 100.6f}}},
      {"00-020",
       halfWidths(3.5f, 3.5f, 5, 6),
       {{"C", 0, 100, 99},
        {"L", 3.49f, 100.5f, 99.1f},
        {"L", 5, 100.6f, 99},
        {"L", 7, 99.5f, 99.5f},
        {"R", 3.5f, 100.5f, 99.2f},
        {"R", 6, 100, 100}}},
      {"00-040", halfWidths(3.5f, 3.5f, 5, 6), {{"C", 0, 100, 100}, {"L", 5, 100, 101}, {"R", 6, 100, 101}}},
      {"00-040X", halfWidths(0, 0, 2, 0), {{"C", 0, 100, 100}}},
  };
}

using Row = std::vector<std::string>;

// The outer left candidate is the one expected: 8 at 99.5, not 7 at 100. Sloping lengths run from
// the formation edge to the null point: on the left from (5, 100.9) to (8, 99.5), the root of 3² +
// 1.4², 3.31; on the right the root of 3² + 0.28², 3.01. Cells are compared as text, so the
// null-point total must read "17.0" while the other totals carry no decimal.
const Row kFirst = {"1",    "00-000", "3.5",    "3.5",   "7",      "5",    "6",     "11",   "8",   "9",
                    "17.0", "100.93", "100.93", "100.9", "100.88", "99.5", "100.6", "3.31", "3.01"};
// The left carriage level is blank because the reading at 3.49 does not count as one at 3.5. The
// null-point total is 7 + 6, "13.0". Both sloping lengths are dashes, even though the left null
// point lies 2 beyond the formation edge.
const Row kCutting = {"2",    "00-020", "3.5",  "3.5", "7",   "5",    "6",   "11", "7", "6",
                      "13.0", "",       "99.2", "99",  "100", "99.5", "100", "--", "--"};
// Carriage levels are blank as well, for there is no reading at 3.5; the formation levels come
// from the readings at 5 and 6.
const Row kNoNullPoint = {"3", "00-040", "3.5", "3.5", "7",   "5", "6", "11", "",  "",
                          "",  "",       "",    "101", "101", "",  "",  "--", "--"};
// A right null width of "0" is a found null point, unlike the blank on the left. With only one
// side found, the total stays blank, and so do both null-point levels.
const Row kCentreAsNull = {"4", "00-040X", "0", "0", "0", "2", "0", "2",  "",  "0",
                           "",  "",        "",  "",  "",  "",  "",  "--", "--"};

// The last column is inclusive, hence the - 1. The whole row is compared, so a column added to the
// report changes every expected row above.
Row gridRow(const forms::FlexGrid& g, int r) { return rowTexts(g, r, 0, road::kWidthCols - 1); }

// Tests declare their ScriptedUi before they open the window, because opening it already fills the
// grid and can show messages.
class RoadWidths : public QuantitiesFixture {
 protected:
  // The project has to be open before the window is fetched, since the window reads its chainages
  // and shows the full range as it opens.
  frmWidths& open() {
    dir = openProject("NH9", roads());
    return forms::get<frmWidths>();
  }
  // Both ends are set before the click, so no range left from an earlier Show takes part.
  void show(frmWidths& w, const std::string& from, const std::string& to) {
    w.cboFrChn->setText(from);
    w.cboToChn->setText(to);
    w.cmdShow_Click();
  }
  // The project folder, where the exported files are looked for. Tests that need another project
  // skip open() and assign it themselves.
  fs::path dir;
};

TEST_F(RoadWidths, OpeningShowsTheWholeProjectRowByRow) {
  forms::ScriptedUi s;
  frmWidths& w = open();
  const forms::FlexGrid& g = *w.MSFG;
  EXPECT_EQ(w.caption(), "Road Widths information");
  EXPECT_EQ(w.cboFrChn->text(), "00-000");
  EXPECT_EQ(w.cboToChn->text(), "00-040X");
  // Two heading rows and four chainages, so data starts at row 2.
  ASSERT_EQ(g.rows(), 6);
  EXPECT_EQ(gridRow(g, 2), kFirst);
  EXPECT_EQ(gridRow(g, 3), kCutting);
  EXPECT_EQ(gridRow(g, 4), kNoNullPoint) << "nothing is carried from the chainage before";
  EXPECT_EQ(gridRow(g, 5), kCentreAsNull);
  EXPECT_TRUE(g.visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());

  EXPECT_EQ(gridRow(g, 1),
            (Row{"", "", "Left", "Right", "Total", "Left", "Right", "Total", "Left", "Right", "Total", "Left",
                 "Right", "Left", "Right", "Left", "Right", "Left", "Right"}));
  EXPECT_EQ(g.textMatrix(0, 15), "Null Pt. RL's");
  // Asking for a cell inside a merged heading gives the whole block: column 3 lies in the carriage
  // width heading over columns 2 to 4.
  EXPECT_EQ(g.mergedRange(0, 3), (forms::CellRange{0, 2, 0, 4}));
  EXPECT_TRUE(g.cellFontBold(1, 7));
  EXPECT_EQ(g.cellAlignment(0, 2), forms::AlignCenterBottom);
  EXPECT_EQ(g.fixedRows(), 2);
  EXPECT_EQ((std::vector<int>{g.colWidth(0), g.colWidth(1), g.colWidth(2), g.colWidth(18)}),
            (std::vector<int>{500, 1100, 700, 700}));
  EXPECT_TRUE(s.messages().empty());
}

TEST_F(RoadWidths, RangesCompareChainageTextsAndShowStartsAfresh) {
  forms::ScriptedUi s;
  frmWidths& w = open();
  const forms::FlexGrid& g = *w.MSFG;
  show(w, "00-020", "00-040");
  ASSERT_EQ(g.rows(), 4) << "a range ending at the plain text leaves the X chainage out";
  EXPECT_EQ(g.textMatrix(2, 0), "1");
  EXPECT_EQ(g.textMatrix(3, 1), "00-040");

  // As text "00-040X" sorts after "00-040", so it is reached only by a range that ends at or
  // beyond it.
  show(w, "00-040X", "00-040X");
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.textMatrix(2, 1), "00-040X");
  // The Show before this one put 00-020 in this row with 99.5 in column 15, so a cell that was not
  // cleared would show here.
  EXPECT_EQ(g.textMatrix(2, 15), "") << "the first data row keeps nothing of an earlier Show";

  show(w, "00-040", "00-000");
  EXPECT_EQ(g.rows(), 2) << "from after to: the headings only";
  EXPECT_TRUE(g.visible());
  EXPECT_TRUE(s.messages().empty());
}

TEST_F(RoadWidths, AProjectWithoutChainagesSaysSo) {
  forms::ScriptedUi s;
  // Scripted ahead of the window, because both messages appear while it opens, with no click on
  // Show.
  s.expect("There is no Data Entry...");
  s.expect("There is no Data Entry...");
  dir = openProject("Empty", {});
  frmWidths& w = forms::get<frmWidths>();
  EXPECT_EQ(w.MSFG->rows(), 2);
  EXPECT_TRUE(w.MSFG->visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());
}

}  // namespace
}  // namespace quantitiestest

namespace quantitiestest {
namespace {

// The work name holds quotes and a comma, so its field is quoted and its inner quotes doubled.
// Merged headings are repeated for each column they cover. In the data row, the six commas after
// 11 are its own and those of five blank cells, columns 8 to 12.
TEST_F(RoadWidths, ExportWritesTheTitlesAndEveryRowEachCellFollowedByAComma) {
  forms::ScriptedUi s;
  dir = openProject("NH9", roads(), {}, "NH \"9\", km 0");
  frmWidths& w = forms::get<frmWidths>();
  // The export follows the grid, not the project: after this narrower Show only 00-040 is written,
  // numbered 1.
  show(w, "00-040", "00-040");
  s.expect("File " + (dir / "WidthRL.csv").string() + " is Generated");
  w.cmdExp_Click();
  EXPECT_EQ(
      readFile(dir / "WidthRL.csv"),
      "\"Name of Work : NH \"\"9\"\", km 0\"\r\n"
      "Various Width\r\n"
      "SNo,Chn.,Carriage Width,Carriage Width,Carriage Width,Formation Width,Formation Width,"
      "Formation Width,Null Pt. Width,Null Pt. Width,Null Pt. Width,Carriage RLs,Carriage RLs,"
      "Formation RLs,Formation RLs,Null Pt. RL's,Null Pt. RL's,Sloping Length,Sloping Length,\r\n"
      ",,Left,Right,Total,Left,Right,Total,Left,Right,Total,Left,Right,Left,Right,Left,Right,Left,Right,\r\n"
      "1,00-040,3.5,3.5,7,5,6,11,,,,,,101,101,,,--,--,\r\n");
  EXPECT_TRUE(w.MSFG->visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());
}

TEST_F(RoadWidths, TheStatementWindowWritesTheAreaDetailOfItsRange) {
  forms::ScriptedUi s;
  dir = openProject("NH9", roads());
  frmStmt& w = forms::get<frmStmt>();
  w.cboFrChn->setText("00-040");
  w.cboToChn->setText("00-040X");
  const fs::path file = dir / "AreaDetail00-040TO00-040X.csv";
  s.expect(file.string() + " File is Created");
  w.cmdDetail->press();
  // The areas can be followed by hand: on the left the height is 101 - 100 = 1, its mean with the
  // centre's 0 is 0.5, and over a distance of 5 that fills 2.5; on the right 0.5 over 6 gives 3.
  EXPECT_EQ(readFile(file),
            ",,,Chn : 00-040\r\nSide,Offset,Dist,GRL,FRL,Height,Mean,Filling,Depth,Mean,Cutting\r\n"
            "C, 0.00,0.00,100.000,100.000,\r\n"
            "L, 5.00,5.00,100.000,101.000,1.000,0.500,2.500\r\n"
            "R, 6.00,6.00,100.000,101.000,1.000,0.500,3.000\r\n"
            ",,Total:,,,,,0.00,,,0.00\r\n\r\n"
            ",,,Chn : 00-040X\r\nSide,Offset,Dist,GRL,FRL,Height,Mean,Filling,Depth,Mean,Cutting\r\n"
            "C, 0.00,0.00,100.000,100.000,\r\n"
            ",,Total:,,,,,0.00,,,0.00\r\n\r\n");

  // An empty range: no file, no message. A "/" in a range text: refused before anything is read.
  w.cboFrChn->setText("01-000");
  w.cboToChn->setText("01-100");
  w.cmdDetail->press();
  EXPECT_FALSE(fs::exists(dir / "AreaDetail01-000TO01-100.csv"));
  w.cboToChn->setText("../x");
  s.expect("The chainage \"../x\" cannot be part of a file name, for it holds \"/\".");
  w.cmdDetail->press();

  // A file that cannot be replaced: reported, nothing half-written left.
  w.cboFrChn->setText("00-000");
  w.cboToChn->setText("00-000");
  // A folder with something in it stands under the target's name, so a file can neither be written
  // there nor moved over it.
  fs::create_directories(dir / "AreaDetail00-000TO00-000.csv" / "held");
  s.expect("The file " + (dir / "AreaDetail00-000TO00-000.csv").string() + " could not be written.");
  w.cmdDetail->press();
  // The partial file must be gone after the failure too, or it would stay behind in the user's
  // project folder.
  EXPECT_FALSE(fs::exists(sys::partFile(dir / "AreaDetail00-000TO00-000.csv")));
}

}  // namespace
}  // namespace quantitiestest
