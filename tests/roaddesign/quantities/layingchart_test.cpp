// The laying chart on plain rows: headings, placing readings at the offsets, thickness colours,
// the two area methods with means, quantities and the total, the report rows and the correction
// plan.
#include "roaddesign/quantities/layingchart.h"

#include <gtest/gtest.h>

namespace quantities {
namespace {

using Texts = std::vector<std::string>;

// Signed offsets in metres, left side negative. They match both sides of kDefaultChartOffsets, so
// each value lands in its own column of the default chart. The thickness lists below pair with it
// by index and need seven values.
const std::vector<float> kSeven{-3.5f, -2.75f, -0.75f, 0, 0.75f, 2.75f, 3.5f};

// A chainage with a reading at each of the given signed offsets, ground at 10 m and the formation
// the given thickness above it.
ChartSection section(const std::string& chn, const std::vector<float>& at, const std::vector<float>& thk) {
  // The four empty values are the camber's left height, left width, right height and right width;
  // "N" shows as "None" in the chart.
  ChartSection s{chn, "N", {}, {}, {}, {}, {}};
  // `thk` is read at every index of `at`, so it must be at least as long.
  for (size_t i = 0; i < at.size(); ++i) {
    const float o = at[i];
    // A reading holds its side as a letter and its distance without sign: -2.75 becomes "L" with
    // 2.75, and 0 becomes "C".
    s.readings.push_back({o < 0 ? "L" : o > 0 ? "R" : "C", o < 0 ? -o : o, 10.f, 10.f + thk[i]});
  }
  return s;
}

// Reads columns `from` to `to`, both included, without checking bounds. Each chainage takes three
// rows (GRL, FRL, Thk) and a single total row follows, so chainage i starts at row 3*i.
Texts texts(const Chart& c, int row, int from, int to) {
  Texts out;
  for (int k = from; k <= to; ++k) out.push_back(c.rows[row][k].text);
  return out;
}

// Each offset other than 0 is given once and yields a left and a right heading, with the left ones
// running from the outermost inwards. Four offsets therefore give 3 label, 7 reading and 3 result
// columns, 13 in all; two offsets give 9.
TEST(LayingChartHeadings, FollowTheConfirmedOffsets) {
  const auto names = [](const std::vector<float>& o) {
    Texts t;
    for (const ChartHeading& h : chartHeadings(o)) t.push_back(h.text);
    return t;
  };
  EXPECT_EQ(names(kDefaultChartOffsets), (Texts{"Chn", "SElv", "R.L.", "L3.50", "L2.75", "L0.75", "Center",
                                                "R0.75", "R2.75", "R3.50", "Area", "Mean", "Qty"}));
  EXPECT_EQ(names({0, 1.5f}),
            (Texts{"Chn", "SElv", "R.L.", "L1.50", "Center", "R1.50", "Area", "Mean", "Qty"}));

  forms::FlexGrid g;
  layOutChartGrid(g, kDefaultChartOffsets);
  EXPECT_EQ(g.cols(), 13);
  EXPECT_EQ(g.colWidth(2), 1) << "the row labels stay practically hidden";
  // The chainage and the three results repeat on all three rows of a chainage, so these columns
  // merge. The reading columns must not, because neighbouring rows can hold equal levels that are
  // separate values.
  EXPECT_TRUE(g.mergeCol(0));
  EXPECT_FALSE(g.mergeCol(9));
  EXPECT_TRUE(g.mergeCol(10) && g.mergeCol(11) && g.mergeCol(12));
}

// The default method adds trapezoids between neighbouring offsets. For 00-020 one side is
// 0.75*0.09 + 2*0.07 + 0.75*0.055 = 0.24875, and both sides make 0.4975. The mean with 0.4525 is
// 0.4750, and over 20 m that gives 9.500.
TEST(LayingChart, WorkedExampleGivesAreasMeanAndQuantity) {
  const std::vector<ChartSection> in{
      section("00-000", kSeven, {0.095f, 0.065f, 0.06f, 0.05f, 0.06f, 0.065f, 0.095f}),
      section("00-020", kSeven, {0.10f, 0.08f, 0.06f, 0.05f, 0.06f, 0.08f, 0.10f}),
  };
  const Chart cs = makeChart(in, {});
  // Two chainages of three rows each, plus the total row.
  ASSERT_EQ(cs.rows.size(), 7u);
  EXPECT_EQ(texts(cs, 0, 10, 12), (Texts{"0.4525", "", ""})) << "the first chainage has no mean";
  for (int r = 3; r < 6; ++r) EXPECT_EQ(texts(cs, r, 10, 12), (Texts{"0.4975", "0.4750", "9.500"}));
  EXPECT_EQ(texts(cs, 3, 0, 9), (Texts{"00-020", "None", "GRL", "10.000", "10.000", "10.000", "10.000",
                                       "10.000", "10.000", "10.000"}));
  EXPECT_EQ(texts(cs, 5, 2, 9),
            (Texts{"Thk", "0.100", "0.080", "0.060", "0.050", "0.060", "0.080", "0.100"}));
  EXPECT_EQ(texts(cs, 6, 0, 12), (Texts{"Total", "", "", "", "", "", "", "", "", "", "", "", "9.500"}));

  // With the last option set, the area is the mean thickness times the full width: the seven
  // values add up to 0.53, so 0.53 / 7 * 7 m = 0.5300, against 0.4975 by trapezoids.
  const Chart avg = makeChart({in[1]}, {kDefaultChartOffsets, 0.15f, true});
  EXPECT_EQ(avg.rows[0][10].text, "0.5300");
}

TEST(LayingChart, ThicknessColoursAgainstTheMaximumHeight) {
  struct Case {
    float thk;
    const char* text;
    forms::Color back;
    bool blackText;
  };
  // The values sit on and around the colour limits: 0.150 is still plain fill and 1.000 still high
  // fill, while -0.150 already counts as a deep cut. -0.0004 rounds to 0.000, so it loses its
  // minus sign and takes the zero colour.
  const Case cases[] = {
      {-0.15f, "-0.150", kDeepCutColor, false}, {-0.3f, "-0.300", kDeepCutColor, false},
      {-0.05f, "-0.050", kThinCutColor, false}, {0.15f, "0.150", kFillColor, false},
      {0.02f, "0.020", kFillColor, false},      {0.2f, "0.200", kHighFillColor, true},
      {1.0f, "1.000", kHighFillColor, true},    {1.2f, "1.200", kVeryHighColor, true},
      {-0.0004f, "0.000", kZeroColor, false},   {0, "0.000", kZeroColor, false},
  };
  for (const Case& c : cases) {
    const Chart ch = makeChart({section("00-000", {0}, {c.thk})}, {});
    // Row 2 is the thickness row of the only chainage, and column 6 is the centre in the default
    // layout: three labels, then three left offsets.
    const ChartCell& cell = ch.rows[2][6];
    EXPECT_EQ(cell.text, c.text) << c.thk;
    EXPECT_EQ(cell.back, c.back) << c.thk;
    // The text colour is optional and is set only on the two highest bands; elsewhere the cell
    // leaves it unset.
    EXPECT_EQ(cell.fore.has_value(), c.blackText) << c.thk;
  }
}

TEST(LayingChart, PlacesReadingsByExactOffsetAndSide) {
  // Camber is height over width: 0.075 / 3.75 gives 2.00% on the left and 0.09 / 3.75 gives 2.40%
  // on the right. These two texts share column 1 with the side name, one per row.
  ChartSection s{"00-040", "L", 0.075f, 3.75f, 0.09f, 3.75f, {}};
  s.readings = {
      {"C", 0, 10, 10.1f},    {"L", 0.75f, 10, 10.1f}, {"L", 2.751f, 10, 10.2f},  // no such offset
      {"L", 3.5f, 10, 10.3f}, {"R", 0.75f, 10, 10.1f}, {"R", 2.75f, 10, {}},      // no formation level
      {"R", 3.5f, 10, 10.3f}, {"X", 3.5f, 10, 10.3f},                             // unknown side
  };
  const Chart c = makeChart({s}, {});
  // Column 4 (L2.75) stays empty because 2.751 is not rounded to the nearest offset. Column 8
  // (R2.75) still shows its ground level, as that does not depend on the formation level.
  EXPECT_EQ(texts(c, 0, 1, 9),
            (Texts{"Left", "GRL", "10.000", "", "10.000", "10.000", "10.000", "10.000", "10.000"}));
  EXPECT_EQ(texts(c, 1, 1, 9),
            (Texts{"L 2.00%", "FRL", "10.300", "", "10.100", "10.100", "10.100", "", "10.300"}));
  EXPECT_EQ(texts(c, 2, 1, 9),
            (Texts{"R 2.40%", "Thk", "0.300", "", "0.100", "0.100", "0.100", "", "0.300"}));
  EXPECT_FALSE(c.rows[2][8].back) << "a reading without a formation level has no colour";
  for (int r = 0; r < 3; ++r) EXPECT_EQ(c.rows[r][1].align, forms::AlignLeftTop);
  // Area counts 0 at the two empty positions: 0.75*(0.3+0)/2 + 2*(0+0.1)/2 + 0.75*0.1*2
  // + 2*(0.1+0)/2 + 0.75*(0+0.3)/2.
  EXPECT_EQ(c.rows[0][10].text, "0.5750");

  // A level stored as 0 is no level; a chainage without readings shows no levels at all.
  ChartSection bare{"00-060", "R", 0.075f, 0, {}, 3.75f, {{"C", 0, 10, std::nullopt}}};
  // This one comes second on purpose: it then has a chainage before it, so mean and quantity are
  // worked out, and an alignment to carry over from "R".
  ChartSection none{"00-080", "Q", {}, {}, {}, {}, {}};
  const Chart d = makeChart({bare, none}, {});
  EXPECT_EQ(texts(d, 0, 1, 6), (Texts{"Right", "GRL", "", "", "", "10.000"}));
  EXPECT_EQ(texts(d, 1, 1, 1), (Texts{""})) << "a zero camber width";
  EXPECT_EQ(texts(d, 2, 1, 1), (Texts{""})) << "no camber height";
  EXPECT_EQ(texts(d, 2, 6, 6), (Texts{""}));
  // With no readings the area counts as zero rather than blank, so the mean and the quantity are
  // also written as zeros.
  EXPECT_EQ(texts(d, 3, 1, 12), (Texts{"", "GRL", "", "", "", "", "", "", "", "0.0000", "0.0000", "0.000"}));
  EXPECT_EQ(d.rows[3][1].align, forms::AlignRightCenter) << "an unknown side keeps the last alignment";
}

// "02-540" and "02-540X" both stand at 2540 m, so the distance between them is 0 and so is the
// quantity. The next steps are 7 m: (0.04 + 0.02) / 2 * 7 = 0.210 and 0.02 * 7 = 0.140, which add
// up to 0.350.
TEST(LayingChart, DuplicateChainageHasNoQuantityAndTheTotalAddsTheRoundedTexts) {
  const std::vector<ChartSection> in{section("02-540", {0}, {0.1f}), section("02-540X", {0}, {0.2f}),
                                     section("02-547", {0}, {0.1f}), section("02-554", {0}, {0.1f})};
  // Offsets 0 and 0.1 on both sides: the area is 0.2 m times the thickness.
  std::vector<ChartSection> wide = in;
  for (ChartSection& s : wide) {
    // Takes the thickness back from the centre reading, the only one so far. It is held as a plain
    // number, since the push_back calls below may move the readings in memory.
    const float t = s.readings[0].frl.value() - 10.f;
    s.readings.push_back({"L", 0.1f, 10, 10 + t});
    s.readings.push_back({"R", 0.1f, 10, 10 + t});
  }
  // Offsets 0 and 0.1 make three reading columns, so the quantity is in column 8 instead of 12.
  const Chart c = makeChart(wide, {{0, 0.1f}, 0.15f, false});
  EXPECT_EQ(c.rows[3][8].text, "0.000") << "two chainages at one metre value";
  EXPECT_EQ(c.rows[6][8].text, "0.210");
  EXPECT_EQ(c.rows[9][8].text, "0.140");
  EXPECT_EQ(c.rows[12][0].text, "Total");
  EXPECT_EQ(c.rows[12][8].text, "0.350");
}

TEST(LayingChartReport, FullAndThicknessOnlyLayouts) {
  forms::FlexGrid g;
  // The layout and the chart must be given the same offsets, because the chart's cells are written
  // to the grid by column position.
  layOutChartGrid(g, {0, 1.5f});
  fillChartGrid(g, makeChart({section("00-000", {-1.5f, 0, 1.5f}, {0.1f, 0.1f, 0.1f}),
                              section("00-020", {-1.5f, 0, 1.5f}, {0.2f, 0.2f, 0.2f})},
                             {{0, 1.5f}, 0.15f, false}));
  using Rows = std::vector<Texts>;
  // In the full report the chainage appears only on its first row and the results only on its
  // thickness row; the two rows above end after the readings. The area is 3 m * 0.1 = 0.3000, and
  // the quantity (0.3 + 0.6) / 2 * 20 = 9.000.
  EXPECT_EQ(chartReportRows(g, false),
            (Rows{{"Chn", "SElv", "R.L.", "L1.50", "Center", "R1.50", "Area", "Mean", "Qty"},
                  {"00-000", "None", "GRL", "10.000", "10.000", "10.000"},
                  {"", "", "FRL", "10.100", "10.100", "10.100"},
                  {"", "", "Thk", "0.100", "0.100", "0.100", "0.3000", "", ""},
                  {"00-020", "None", "GRL", "10.000", "10.000", "10.000"},
                  {"", "", "FRL", "10.200", "10.200", "10.200"},
                  {"", "", "Thk", "0.200", "0.200", "0.200", "0.6000", "0.4500", "9.000"},
                  {"Total", "", "", "", "", "", "", "", "9.000"}}));
  // The short report keeps one row per chainage, drops the SElv and R.L. columns and puts the
  // chainage name on the thickness row.
  EXPECT_EQ(chartReportRows(g, true),
            (Rows{{"Chn", "L1.50", "Center", "R1.50", "Area", "Mean", "Qty"},
                  {"00-000", "0.100", "0.100", "0.100", "0.3000", "", ""},
                  {"00-020", "0.200", "0.200", "0.200", "0.6000", "0.4500", "9.000"},
                  {"Total", "", "", "", "", "", "9.000"}}));

  // A second, shorter chart leaves nothing of the first below the headings.
  fillChartGrid(g, makeChart({section("00-040", {0}, {-0.2f})}, {{0, 1.5f}, 0.15f, false}));
  // One heading row, three chart rows and the total. Cell (3, 3) held 0.100 with a colour in the
  // first chart and has no reading in this one, so both text and colour must be gone.
  EXPECT_EQ(g.rows(), 5);
  EXPECT_EQ(g.textMatrix(3, 3), "");
  EXPECT_EQ(g.cellBackColor(3, 4), kDeepCutColor);
  EXPECT_FALSE(g.cellBackColorSet(3, 3));
}

TEST(LayingChartCorrection, RaisesWhereTheLayerIsThinnerThanTheLeast) {
  struct Case {
    const char* what;
    std::vector<ChartReading> readings;
    float least;
    std::optional<float> raise;
  };
  // The raise is the least thickness minus the thinnest one found: 0.045 - 0.030 = 0.015, and for
  // a cut of 0.1 it is 0.045 + 0.1 = 0.145. A thickness equal to the least needs none. Readings
  // lacking a level are passed over, and without a centre reading nothing is raised, however thin
  // the side is.
  const Case cases[] = {
      {"thinnest 0.030", {{"C", 0, 10, 10.05f}, {"L", 3, 10, 10.03f}, {"R", 3, 10, 10.2f}}, 0.045f, 0.015f},
      {"thick enough", {{"C", 0, 10, 10.05f}, {"R", 3, 10, 10.045f}}, 0.045f, {}},
      {"a cut", {{"C", 0, 10, 9.9f}, {"R", 3, 10, 10.1f}}, 0.045f, 0.145f},
      {"no formation beyond the meeting point", {{"C", 0, 10, 10.05f}, {"R", 9, 10, {}}}, 0.045f, {}},
      {"no ground level", {{"C", 0, {}, 10.01f}, {"R", 3, 10, 10.05f}}, 0.045f, {}},
      {"no centre reading", {{"L", 3, 10, 10.01f}}, 0.045f, {}},
      {"m of 0 raises only a cut", {{"C", 0, 10, 10.01f}}, 0, {}},
      {"m of 0 and a cut", {{"C", 0, 10, 9.99f}}, 0, 0.01f},
  };
  for (const Case& c : cases) {
    ChartSection s{"00-100", "N", {}, {}, {}, {}, c.readings};
    const std::vector<LevelRaise> r = planRaises({s}, c.least);
    // Stops the test on a wrong count, so r[0] below is read only when it exists.
    ASSERT_EQ(r.size(), c.raise ? 1u : 0u) << c.what;
    if (c.raise) {
      // The levels are floats near 10, where neighbouring values lie about 0.000001 apart, so the
      // difference cannot be compared exactly.
      EXPECT_NEAR(r[0].raise, *c.raise, 1e-5) << c.what;
    }
  }
}

}  // namespace
}  // namespace quantities
