// The statement engine on plain rows: distances, means and quantities, duplicates, imaginary
// zero sections, gutters and gutter levels.
#include "roaddesign/quantities/statement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/forms/flexgrid.h"

namespace {

using namespace road::stmtcol;
using road::StatementReading;
using road::StatementSection;

// Builds statement input by hand and checks what road::makeStatement computes from it, without a
// project or database. The helper sec puts the cutting and filling on the left side only, make
// runs the engine, and cell picks a result by grid row and column. Results are formatted strings,
// so the expectations fix the number of decimals as well as the value. The last two tests pass the
// statement on to fillStatementGrid, after layOutStatementGrid has prepared the grid.
StatementSection sec(std::string chn, float grl, float frl, float cut = 0, float fill = 0) {
  StatementSection s;
  s.chn = std::move(chn);
  s.grl = grl;
  s.frl = frl;
  s.lca = cut;
  s.lfa = fill;
  return s;
}

road::Statement make(const road::StatementInput& in, road::StatementOptions o = {}) {
  return road::makeStatement(in, o);
}

// Rows count from 1, as on the grid below its heading, so row 1 is rows[0]. A missing row throws
// through at(), but the column is not checked. The reference points into the statement, so the
// statement must outlive it.
const std::string& cell(const road::Statement& s, int row, int col) {
  return s.rows.at(static_cast<size_t>(row - 1)).cells[static_cast<size_t>(col)];
}

TEST(quantities_Statement, OneChainageHasNoStripAndZeroTotals) {
  // Formation 101 over ground 100 is a bank of 1.00, so the cutting depth stays "--". Areas and
  // gutter are not zero, so the zero totals come from the missing strip and not from empty input.
  StatementSection s = sec("02-540", 100, 101, 3, 4);
  s.lga = 0.5f;
  road::Statement st = make({s});
  ASSERT_EQ(st.rows.size(), 1u);
  for (int col : {Dist, CtMean, CtQty, FlMean, FlQty, GutQty}) EXPECT_EQ(cell(st, 1, col), "--") << col;
  EXPECT_EQ(cell(st, 1, GMean), "") << "the first row has no gutter mean";
  EXPECT_EQ(cell(st, 1, 0), "1");
  EXPECT_EQ(cell(st, 1, Chn), "02-540");
  EXPECT_EQ(cell(st, 1, HtEmb), "1.00");
  EXPECT_EQ(cell(st, 1, DtCut), "--");
  EXPECT_EQ((std::vector<std::string>{st.totCut, st.totFill, st.totGut}),
            (std::vector<std::string>{"0.00", "0.00", "0.00"}));
}

TEST(quantities_Statement, OfADuplicatePairOnlyTheLastIsShownAndTheNextStripStartsThere) {
  // The cutting areas tell which of the pair is used: from 01-100X the mean is (4 + 4) / 2 = 4 and
  // the quantity 80, while 01-100 would give (2 + 4) / 2 = 3 and 60.
  road::Statement st =
      make({sec("01-100", 100, 99, 2), sec("01-100X", 100, 99.5f, 4), sec("01-120", 100, 99, 4)});
  ASSERT_EQ(st.rows.size(), 2u);
  EXPECT_EQ(cell(st, 1, Chn), "01-100X");
  EXPECT_EQ(cell(st, 1, DtCut), "0.50");
  EXPECT_EQ(cell(st, 2, Dist), "20.00");
  EXPECT_EQ(cell(st, 2, CtMean), "4.0000");
  EXPECT_EQ(cell(st, 2, CtQty), "80.000");
  EXPECT_EQ(st.totCut, "80.00");
}

TEST(quantities_Statement, ImaginarySectionWhereTheCentreChangesFromBankToCutting) {
  // Bank of 0.5 m at 100 with 10 m² filling, cutting of 1.5 m at 120 with 6 m² whose gutters
  // exceed it: the zero section lies a quarter of the way, at 105.
  StatementSection b = sec("00-120", 100, 98.5f, 6);
  // The gutters add up to 8, so the net cutting is 6 - 8 = -2, which is what earns the row its
  // mark.
  b.lga = b.rga = 4;
  road::StatementOptions o;
  o.imagine = true;
  o.cutWithoutGutter = true;
  road::Statement st = make({sec("00-100", 100, 100.5f, 0, 10), b}, o);
  ASSERT_EQ(st.rows.size(), 3u);
  const road::StatementRow& im = st.rows[1];
  EXPECT_TRUE(im.imaginary);
  EXPECT_EQ(cell(st, 2, 0), "2");
  // The bank of 0.5 takes 0.5 / (0.5 + 1.5) of the 20 m strip, that is 5 m beyond 00-100.
  EXPECT_EQ(cell(st, 2, Chn), "00-105");
  EXPECT_EQ(cell(st, 2, Grl), "100");
  EXPECT_EQ(cell(st, 2, Frl), "100");
  EXPECT_EQ(cell(st, 2, Dist), "5.0");
  EXPECT_EQ((std::vector<std::string>{cell(st, 2, CtArea), cell(st, 2, CtMean), cell(st, 2, CtQty)}),
            (std::vector<std::string>{"--", "0.0", "0.0"}));
  // Filling runs from 10 at 00-100 to nothing here: a mean of 5.0 over 5.0 m gives 25.0. The
  // imaginary row shows one decimal where the chainage rows show more.
  EXPECT_EQ((std::vector<std::string>{cell(st, 2, FlArea), cell(st, 2, FlMean), cell(st, 2, FlQty)}),
            (std::vector<std::string>{"--", "5.0", "25.0"}));
  EXPECT_EQ(cell(st, 2, TotGut), "8.00") << "the gutter columns are the chainage row's";
  // Column 0 holds the row number and keeps its own background, so the loop starts at 1.
  for (int c = 1; c < road::kStatementCols; ++c) EXPECT_EQ(im.back[c], road::kImaginaryColor) << c;
  EXPECT_FALSE(im.back[0]);

  const road::StatementRow& moved = st.rows[2];
  EXPECT_FALSE(moved.imaginary);
  // Numbering runs on through the imaginary row, which moves 00-120 from 2 to 3.
  EXPECT_EQ(cell(st, 3, 0), "3");
  EXPECT_EQ(cell(st, 3, Chn), "00-120");
  EXPECT_EQ(cell(st, 3, Dist), "20.00") << "the chainage row keeps its whole strip";
  EXPECT_EQ(cell(st, 3, CtArea), "-2.000");
  EXPECT_EQ(moved.back[CtArea], road::kNegativeCutColor) << "the moved row keeps its yellow mark";
  // Cutting mean (0 + -2) / 2 over 20 m; filling (10 + 0) / 2 over 20 m; only these count.
  EXPECT_EQ(st.totCut, "-20.00");
  EXPECT_EQ(st.totFill, "100.00");
  // The gutter mean is (0 + 8) / 2 = 4 over the whole 20 m. The zero section adds nothing to this
  // total either.
  EXPECT_EQ(st.totGut, "80.00");
}

TEST(quantities_Statement, NoImaginarySectionWithoutAStrictChangeOfSide) {
  road::StatementOptions o;
  o.imagine = true;
  // A height of exactly 0 at either end is not a change of side: this strip goes from bank to
  // level, the next one from level to cutting.
  EXPECT_EQ(make({sec("00-100", 100, 100.5f), sec("00-120", 100, 100)}, o).rows.size(), 2u);
  EXPECT_EQ(make({sec("00-100", 100, 100), sec("00-120", 100, 98.5f)}, o).rows.size(), 2u);
  // The same heights that do change side give no extra row once the option is off.
  o.imagine = false;
  EXPECT_EQ(make({sec("00-100", 100, 100.5f), sec("00-120", 100, 98.5f)}, o).rows.size(), 2u);
}

TEST(quantities_Statement, GuttersLeaveTheCuttingOnOneBasisAtBothEndsOfAStrip) {
  // Gutters of 1.5 m² over a cutting of 1 m², then a plain cutting of 4 m².
  StatementSection a = sec("00-000", 100, 99, 0.5f);
  a.rca = 0.5f;
  a.lga = 0.8f;
  a.rga = 0.7f;
  StatementSection b = sec("00-020", 100, 99, 4);
  road::StatementOptions o;
  o.cutWithoutGutter = true;
  road::Statement st = make({a, b}, o);
  EXPECT_EQ(cell(st, 1, CtArea), "-0.500");
  EXPECT_EQ(st.rows[0].back[CtArea], road::kNegativeCutColor);
  EXPECT_EQ(cell(st, 1, LGut), "0.80");
  EXPECT_EQ(cell(st, 1, TotGut), "1.50");
  // (-0.5 + 4) / 2 = 1.75. With the gross area of 1 at the first end it would be 2.5, the figure
  // expected below when the option is off.
  EXPECT_EQ(cell(st, 2, CtMean), "1.7500") << "the net area of the first row, not its gross one";
  // (1.5 + 0) / 2 = 0.75 over 20 m gives 15.
  EXPECT_EQ(cell(st, 2, GMean), "0.750");
  EXPECT_EQ(cell(st, 2, GutQty), "15.000");
  EXPECT_EQ(cell(st, 2, TotGut), "--");

  o.cutWithoutGutter = false;
  st = make({a, b}, o);
  EXPECT_EQ(cell(st, 1, CtArea), "1");
  EXPECT_FALSE(st.rows[0].back[CtArea]);
  EXPECT_EQ(cell(st, 2, CtMean), "2.5000");
}

TEST(quantities_Statement, AreaDigitsChangeWhatIsShownNotTheQuantities) {
  // Digits outside 0 to 3 are accepted: -1 shows the area as 0 does, and 7 as 3 does.
  const struct {
    int digits;
    const char* area;
  } cases[] = {{0, "12"}, {1, "12.4"}, {2, "12.4"}, {3, "12.4"}, {-1, "12"}, {7, "12.4"}};
  for (const auto& c : cases) {
    road::StatementOptions o;
    o.digits = c.digits;
    road::Statement st =
        make({sec("00-000", 100, 99, 12.4f, 0.126f), sec("00-020", 100, 99, 12.4f, 0.126f)}, o);
    EXPECT_EQ(cell(st, 2, CtArea), c.area) << c.digits;
    // Quantities use the unrounded areas: 12.4 * 20 = 248 and 0.126 * 20 = 2.52. Areas rounded to
    // no decimals would give 240 and 0.
    EXPECT_EQ(cell(st, 2, CtQty), "248.000") << c.digits;
    EXPECT_EQ(cell(st, 2, FlQty), "2.520") << c.digits;
  }
}

// Left gutter corner at 3 + 0.5 * 1 = 3.5 m, right at 3 + 0.5 * 2 = 4 m.
StatementSection withReadings(std::vector<StatementReading> rd) {
  StatementSection s = sec("00-000", 100, 99);
  s.lrw = s.rrw = 3;
  s.drnDep = s.rgd = 0.5f;
  // The two widths differ on purpose, 1 for the left corner and 2 for the right, so swapped sides
  // would show up in the expected levels.
  s.drnTWid = 1;
  s.rgis = 2;
  s.readings = std::move(rd);
  return s;
}

TEST(quantities_Statement, GutterLevelsFromTheCornerReadingOrTheWalkFromTheCentre) {
  // The walk outwards passes 99.8 and 99.4 and stops at the level 0 stored at 8 m, so the left
  // side gives 99.4.
  const std::vector<StatementReading> centreAndLeft = {
      {'C', 0, 100, 100}, {'L', 2, 100, 99.8f}, {'L', 5, 100, 99.4f}, {'L', 8, 100, 0}};
  auto with = [&](std::vector<StatementReading> extra) {
    std::vector<StatementReading> rd = centreAndLeft;
    rd.insert(rd.end(), extra.begin(), extra.end());
    // Extra readings are put in their place by side and then offset, as the statement reader
    // delivers them. C, L and R already sort in that order as letters.
    std::stable_sort(rd.begin(), rd.end(), [](const StatementReading& x, const StatementReading& y) {
      return x.side != y.side ? x.side < y.side : x.oft < y.oft;
    });
    return rd;
  };
  // A corner reading counts when its ground is not below its formation: 99 under 99.6 is filling,
  // so that case falls back on the walk. A side without readings gives "0", but without a centre
  // reading both levels are blank.
  const struct {
    const char* name;
    std::vector<StatementReading> readings;
    const char* left;
    const char* right;
  } cases[] = {
      {"corners in cutting", with({{'L', 3.5f, 100, 99.6f}, {'R', 4, 100, 99.5f}}), "99.6", "99.5"},
      {"left corner in filling", with({{'L', 3.5f, 99, 99.6f}}), "99.4", "0"},
      {"no corners: the walk", with({{'R', 2, 100, 99.8f}, {'R', 5, 100, 99.3f}, {'R', 9, 100, 0}}), "99.4",
       "99.3"},
      {"corner without a formation level: the walk stops there", with({{'L', 3.5f, 100, 0}}), "99.8", "0"},
      {"no centre reading", {{'L', 2, 100, 99.8f}, {'R', 2, 100, 99.8f}}, "", ""},
      {"no readings", {}, "", ""},
  };
  for (const auto& c : cases) {
    road::Statement st = make({withReadings(c.readings)});
    EXPECT_EQ(cell(st, 1, GutLRL), c.left) << c.name;
    EXPECT_EQ(cell(st, 1, GutRRL), c.right) << c.name;
  }
}

TEST(quantities_Statement, ALaterShowStartsFromACleanGrid) {
  forms::FlexGrid g;
  road::layOutStatementGrid(g);
  road::StatementOptions o;
  o.cutWithoutGutter = true;
  StatementSection a = withReadings({{'C', 0, 100, 100}, {'L', 3.5f, 100, 99.6f}});
  a.lca = 1;
  a.lga = 2;
  // Cutting 1 less gutter 2 is -1, so row 1 gets a mark as well as a gutter level. The four rows
  // are the heading, two chainages and the totals.
  road::fillStatementGrid(g, make({a, sec("00-020", 100, 99, 1)}, o));
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cellBackColor(1, CtArea), road::kNegativeCutColor);
  EXPECT_EQ(g.textMatrix(1, GutLRL), "99.6");

  // The second statement is shorter and has no readings, so row 1 must lose both the mark and the
  // level, and the totals move up to row 2.
  road::fillStatementGrid(g, make({sec("01-000", 100, 99, 1)}));
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.textMatrix(1, Chn), "01-000");
  EXPECT_EQ(g.textMatrix(1, GutLRL), "");
  EXPECT_FALSE(g.cellBackColorSet(1, CtArea));
  EXPECT_EQ(
      (std::vector<std::string>{g.textMatrix(2, CtQty), g.textMatrix(2, FlQty), g.textMatrix(2, GutQty)}),
      (std::vector<std::string>{"0.00", "0.00", "0.00"}));
  EXPECT_EQ(g.textMatrix(0, Chn), "Chn.") << "the headings stay";
}

TEST(quantities_Statement, ATotalAboveFourDigitsWidensItsColumn) {
  forms::FlexGrid g;
  road::layOutStatementGrid(g);
  // 1000 over 20 m makes 20000.00, too long for the usual width. The filling total is 0.00, so its
  // column stays at 720.
  road::fillStatementGrid(g, make({sec("00-000", 100, 99, 1000), sec("00-020", 100, 99, 1000)}));
  EXPECT_EQ(g.textMatrix(3, CtQty), "20000.00");
  EXPECT_EQ(g.colWidth(CtQty), 950);
  EXPECT_EQ(g.colWidth(FlQty), 720);
}

}  // namespace
