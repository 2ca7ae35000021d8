// The longitudinal-section table on plain sections, and its range read from a project.
#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "roaddesign/lsection/table.h"
#include "roaddesign/section/project.h"

namespace {

using namespace lsection;
using namespace lsection::tcol;

// Both sides get the same shape, so a reading at 3.5 m answers for the carriageway end and one at
// 5.5 m (5 + 0.5 x 1) for the gutter corner. A test that needs other widths overwrites the fields
// on the returned section.
Section section(std::string chn, float grl, float frl, std::vector<Reading> readings = {}) {
  Section s;
  s.chn = std::move(chn);
  s.grl = grl;
  s.frl = frl;
  s.readings = std::move(readings);
  // Formation 5 m a side, gutters 0.5 deep with an inner slope of 1 (bottom corner at 5.5 m),
  // carriageway 3.5 m a side.
  s.lrw = s.rrw = 5;
  s.drnDep = s.rgd = 0.5f;
  s.drnTWid = s.rgis = 1;
  s.lCamW = s.rCamW = 3.5f;
  return s;
}

// Left and right cells in pairs: gutter, outer edge, carriageway end. The expected lists of
// SideLevelsFromTheReadings are written in this order, so the two must change together.
std::vector<std::string> sideCells(const TableRow& r) {
  return {r[LGut], r[RGut], r[LNul], r[RNul], r[LCrg], r[RCrg]};
}

// 00-100 and 00-100X count as one chainage, the trailing letter adding no distance, so five
// sections give four rows and the later one's levels stand. Distances are differences between
// listed rows: 120 - 100 = 20 and 999.5 - 120 = 879.5, with 0 on the first row.
TEST(LSectionTable, DuplicateChainagesListTheLastAndDistancesRunFromTheListedRow) {
  const Table t =
      makeTable({section("00-000", 100, 0), section("00-100", 101, 0), section("00-100X", 102.5f, 103),
                 section("00-120", 103, 0), section("00-999.5", 103, 0)},
                false);
  ASSERT_EQ(t.rows.size(), 4u);
  const std::vector<std::vector<std::string>> want = {
      {"1", "00-000", "100", "0", "0"},
      {"2", "00-100X", "102.5", "103", "100"},
      {"3", "00-120", "103", "0", "20"},
      {"4", "00-999.5", "103", "0", "879.5"},
  };
  for (size_t i = 0; i < want.size(); ++i) {
    const TableRow& r = t.rows[i];
    EXPECT_EQ((std::vector<std::string>{r[Row], r[Chn], r[Grl], r[Frl], r[Dist]}), want[i]) << i;
  }
}

// The larger of the two levels decides which cell is filled: 100.5 - 100 gives a bank of 0.500,
// and 101.2 - 100 a cutting of 1.200. Equal levels leave both cells at --.
TEST(LSectionTable, HeightOfBankAndDepthOfCutting) {
  struct Case {
    float grl, frl;
    const char *bank, *cut;
  } cases[] = {
      {100, 100.5f, "0.500", "--"},
      {100.25f, 0, "--", "100.250"},  // no formation: the ground level is the depth
      {99, 99, "--", "--"},
      {101.2f, 100, "--", "1.200"},
  };
  for (const Case& c : cases) {
    const Table t = makeTable({section("00-000", c.grl, c.frl)}, false);
    EXPECT_EQ(t.rows[0][HtEmb], c.bank) << c.grl << " " << c.frl;
    EXPECT_EQ(t.rows[0][DtCut], c.cut) << c.grl << " " << c.frl;
  }
}

// Columns Lft-Gut, Rgt-Gut, Lft-Nul, Rgt-Nul, Lft-Crg, Rgt-Crg of sections whose centre
// formation level is 100 (unless told).
TEST(LSectionTable, SideLevelsFromTheReadings) {
  // A reading is side, offset from the centre, ground level, formation level; a formation of 0
  // means that there is none at that offset.
  const Reading centre{'C', 0, 101, 100};
  struct Case {
    const char* what;
    Section s;
    // In sideCells order. A blank cell and -- are different answers: blanks come from a section
    // without a centre reading, -- from one that has it but no level to show.
    std::vector<std::string> want;
  } cases[] = {
      {"gutters in cutting; outer edges at the meeting points",
       section("00-000", 101, 100,
               {centre,
                {'L', 3.5f, 101, 99.93f},
                {'L', 5.5f, 101.2f, 99.5f},
                {'L', 7, 101.5f, 101.5f},
                {'L', 10, 102, 0},
                {'R', 3.5f, 101, 99.9f},
                {'R', 5.5f, 101.1f, 99.45f},
                {'R', 7.2f, 101.4f, 101.4f},
                {'R', 10, 102, 0}}),
       {"99.5", "99.45", "101.5", "101.4", "99.93", "99.9"}},
      {"gutter readings in filling take the edge levels",
       section("00-000", 99, 100,
               {centre,
                {'L', 5.5f, 99, 99.5f},
                {'L', 8, 98.5f, 98.5f},
                {'L', 12, 98, 0},
                {'R', 5.5f, 99.5f, 99.5f},
                {'R', 8, 98.7f, 98.7f}}),
       {"98.5", "98.7", "98.5", "98.7", "0", "--"}},
      {"a left edge at the centre level shows --; the right edge is the centre's own level",
       section("00-000", 101, 100, {centre, {'L', 4, 101, 0}}),
       {"--", "100", "--", "100", "0", "--"}},
      {"no formation anywhere: left cells --, right cells --",
       section("00-000", 101, 0, {{'C', 0, 101, 0}, {'L', 4, 101, 0}, {'R', 4, 101, 0}}),
       {"--", "--", "--", "--", "--", "--"}},
      {"no centre reading: only a gutter in cutting is shown",
       section("00-000", 101, 100, {{'L', 5.5f, 101.2f, 99.5f}, {'R', 5.5f, 99, 99.5f}}),
       {"99.5", "", "", "", "", ""}},
      {"a right side without formation never shows a left level",
       section("00-000", 101, 100, {centre, {'L', 3, 101, 99.9f}, {'L', 6, 101, 101}, {'R', 3, 101, 0}}),
       {"101", "100", "101", "100", "0", "--"}},
      {"offsets within half a millimetre name the same reading",
       section("00-000", 101, 100,
               {centre,
                {'L', 3.5003f, 101, 99.93f},
                {'L', 5.5004f, 101.2f, 99.5f},
                {'R', 5.501f, 101.1f, 99.45f},
                {'R', 8, 99, 99}}),
       {"99.5", "99", "99.5", "99", "99.93", "--"}},
  };
  // A gutter level is shown only where ground lies above formation at the corner: 101.2 over 99.5
  // shows 99.5, while 99 under 99.5, or equal levels, falls back to the edge. The edge is the
  // outermost reading with a formation, so the 10 m readings with 0 are passed over. In the last
  // case 5.5004 still matches 5.5, but 5.501 is a whole millimetre off and the right gutter takes
  // the edge level 99. A carriageway end without a matching reading gives 0 on the left and -- on
  // the right.
  for (const Case& c : cases) {
    const Table t = makeTable({c.s}, false);
    EXPECT_EQ(sideCells(t.rows[0]), c.want) << c.what;
  }
}

// The carriageway widths of each row are its own, not those of another row.
TEST(LSectionTable, CarriagewayEndsUseEachRowsOwnWidths) {
  // The two sections have their carriageway readings at different offsets, 3 and 3.75 m. A width
  // carried over from the other row would find no reading there, so the four levels below could
  // not come out.
  Section a = section("00-000", 101, 100, {{'C', 0, 101, 100}, {'L', 3, 101, 99.94f}, {'R', 3, 101, 99.95f}});
  a.lCamW = a.rCamW = 3;
  Section b =
      section("00-020", 101, 100, {{'C', 0, 101, 100}, {'L', 3.75f, 101, 99.92f}, {'R', 3.75f, 101, 99.91f}});
  b.lCamW = b.rCamW = 3.75f;
  const Table t = makeTable({a, b}, false);
  EXPECT_EQ(t.rows[0][LCrg], "99.94");
  EXPECT_EQ(t.rows[0][RCrg], "99.95");
  EXPECT_EQ(t.rows[1][LCrg], "99.92");
  EXPECT_EQ(t.rows[1][RCrg], "99.91");
}

TEST(LSectionTable, LowestAndHighestLevelAndTheDatum) {
  // The left gutter, 97.5 under ground at 101, is the lowest level once gutters are taken in. The
  // ground of 101 at that reading does not raise the highest level, which stays 100.
  const Section gutter =
      section("00-040", 100, 100, {{'C', 0, 100, 100}, {'L', 5.5f, 101, 97.5f}, {'R', 5.5f, 100, 99}});
  struct Case {
    const char* what;
    std::vector<Section> s;
    bool gutterLevels;
    const char *min, *max, *datum;
  } cases[] = {
      {"levels",
       {section("00-000", 101.234f, 0), section("00-020", 100, 98.765f)},
       false,
       "98.765",
       "101.234",
       "98"},
      {"no level at all",
       {section("00-000", 0, 0), section("00-020", 0, 0)},
       false,
       "32000.000",
       "0.000",
       "32000"},
      {"gutter levels left out", {gutter}, false, "100.000", "100.000", "100"},
      {"gutter levels taken in", {gutter}, true, "97.500", "100.000", "97"},
      {"below zero", {section("00-000", -2.3f, 0)}, false, "-2.300", "0.000", "-3"},
  };
  for (const Case& c : cases) {
    const Table t = makeTable(c.s, c.gutterLevels);
    EXPECT_EQ(levelCaption(t.minRL), c.min) << c.what;
    EXPECT_EQ(levelCaption(t.maxRL), c.max) << c.what;
    EXPECT_EQ(proposedDatum(t.minRL), c.datum) << c.what;
  }
}

TEST(LSectionTable, GridLayoutAndFill) {
  forms::FlexGrid g;
  layOutTableGrid(g);
  ASSERT_EQ(g.cols(), kTableCols);
  EXPECT_EQ(g.textMatrix(0, Chn), "Chn.");
  EXPECT_EQ(g.textMatrix(0, RCrg), "Rgt-Crg");
  EXPECT_EQ(g.colWidth(Chn), 920);
  // The side level columns are kept narrow rather than left out, so their text can still be read
  // from the grid. The loop needs LGut to RCrg to be neighbouring columns.
  for (int c = LGut; c <= RCrg; ++c) EXPECT_EQ(g.colWidth(c), kHiddenWidth) << c;
  EXPECT_TRUE(g.cellFontBold(0, Dist));
  // Layout alone already numbers the first data row, before any section is filled in.
  EXPECT_EQ(g.textMatrix(1, 0), "1");
  fillTableGrid(g, makeTable({section("00-000", 100, 0), section("00-020", 101, 0)}, false));
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.textMatrix(2, Dist), "20");
  // These sections have no readings, and so no centre reading, which leaves the side cells blank.
  EXPECT_EQ(g.textMatrix(2, LGut), "");
  // A second, shorter fill must drop the rows of the first: one heading and one section make two
  // rows, and the distance starts again from 0.
  fillTableGrid(g, makeTable({section("00-040", 99, 0)}, false));
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(g.textMatrix(1, Chn), "00-040");
  EXPECT_EQ(g.textMatrix(1, Dist), "0");
}

// The range read from a project: bound range texts, empty levels, rows outside the range.
class LSectionTableRead : public quantitiestest::QuantitiesFixture {};

// Chainages are compared as text, so the bounds need not be chainages of the project.
TEST_F(LSectionTableRead, RangeReadTakesTheBoundTextsAndReadsEmptyLevelsAsZero) {
  using quantitiestest::Fields;
  openProject("P",
              {{"02-500",
                Fields{{"Grl", 100.5f}, {"Frl", 101.0f}, {"LRW", 5.0f}, {"DrnDep", 0.5f}, {"DrnTWid", 1.0f}},
                {{"C", 0, 100.5f, 101}, {"L", 5.5f, 101.5f, 100.7f}}},
               {"02-520", Fields{}, {}},
               {"02-540", Fields{{"Grl", 99.0f}}, {}},
               {"02-540X", Fields{{"Grl", 98.0f}}, {}}});
  TableInput in = readTableInput(road::DbRoad, "02-500", "02-540");
  ASSERT_EQ(in.size(), 3u) << "02-540X sorts after 02-540";
  const Table t = makeTable(in, false);
  // The left reading at 5.5 m lies at the gutter corner given by LRW, DrnDep and DrnTWid, with
  // ground 101.5 above 100.7, so its formation level is shown.
  EXPECT_EQ(t.rows[0][LGut], "100.7");
  EXPECT_EQ(t.rows[1][Grl], "0");
  EXPECT_EQ(t.rows[1][Frl], "0");
  EXPECT_EQ(t.rows[2][Grl], "99");
  // A range that holds no section gives an empty input, not an error.
  EXPECT_TRUE(readTableInput(road::DbRoad, "02-600", "02-700").empty());
  EXPECT_EQ(readTableInput(road::DbRoad, "02-500\" OR \"1\"=\"1", "02-540").size(), 2u)
      << "a quote typed into a range box is part of the text: 02-520 and 02-540 sort after it";
  // 02-5 is a beginning of 02-500 and so sorts before it; with 02-540X as the upper bound all four
  // sections are read.
  EXPECT_EQ(readTableInput(road::DbRoad, "02-5", "02-540X").size(), 4u);
}

}  // namespace
