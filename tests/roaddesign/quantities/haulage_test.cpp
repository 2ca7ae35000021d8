// The lead statement on plain tables: the interval quantities with every kind of useable input,
// and hand-computed grids of a few rows for the lead passes, the borrow pit and the total row,
// checked cell by cell with their colours.
#include "roaddesign/quantities/haulage.h"

#include <gtest/gtest.h>

#include <array>

namespace quantitiestest {
namespace {

using namespace quantities;
using namespace quantities::haulcol;
using Texts = std::vector<std::string>;

// A statement of 20 m intervals, the first chainage without distance or means, as the Haulage
// button hands it over; each row gives its mean cutting and filling areas.
HaulageTable statement(const std::vector<std::array<std::string, 2>>& means, int leads) {
  const int cols = haulageCols(leads);
  HaulageTable t;
  t.rows.assign(means.size() + 2, Texts(static_cast<size_t>(cols)));
  t.back.assign(t.rows.size(), std::vector<std::optional<forms::Color>>(static_cast<size_t>(cols)));
  t.rows[1][SrNo] = "1";
  t.rows[1][Chan] = "0";
  for (int c : {Dist, CtMean, CtQty, FlMean, FlQty}) t.rows[1][static_cast<size_t>(c)] = "--";
  for (size_t i = 0; i < means.size(); ++i) {
    Texts& row = t.rows[i + 2];
    row[SrNo] = std::to_string(i + 2);
    row[Chan] = std::to_string(0.02 * static_cast<double>(i + 1));
    row[Dist] = "20.00";
    row[CtMean] = means[i][0];
    row[FlMean] = means[i][1];
  }
  return t;
}

Texts cells(const HaulageTable& t, int row, int from, int to) {
  return Texts(t.rows[static_cast<size_t>(row)].begin() + from,
               t.rows[static_cast<size_t>(row)].begin() + to + 1);
}
Texts column(const HaulageTable& t, int col) {
  Texts out;
  for (size_t r = 2; r < t.rows.size(); ++r) out.push_back(t.rows[r][static_cast<size_t>(col)]);
  return out;
}
std::optional<forms::Color> back(const HaulageTable& t, int row, int col) {
  return t.back[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

TEST(HaulageIntervals, StrataUseableMaterialAndDifferenceFromEachKindOfInput) {
  struct Case {
    std::string input;
    std::string useable, dif, firstNeed;
  };
  // Distance 20, mean cutting 10, mean filling 5: cutting 200, soft strata 160 at 80 %.
  const Case cases[] = {
      {"", "144.000", "44.000", ""},     // 90 % of the soft strata
      {"75%", "120.000", "20.000", ""},  // a typed percentage
      {"500", "160.000", "60.000", ""},  // a quantity above the soft strata gives it all
      // A smaller quantity as typed; the rest is a need that no lead meets.
      {"12.5", "12.500", "-87.5", "87.500"},
      {".", "0.000", "-100", "100.000"},  // no number: nothing useable, the run goes on
      {"%", "0.000", "-100", "100.000"},
  };
  for (const Case& k : cases) {
    HaulageTable t = statement({{"10", "5"}}, 4);
    calculateHaulage(t, {"", "", k.input}, {80, 90, {50, 300, 500, 1000}});
    EXPECT_EQ(cells(t, 2, CtQty, FlQty), (Texts{"200.00", "40.000", "160.000", k.useable, "", "5", "100.00"}))
        << k.input;
    EXPECT_EQ(t.rows[2][Dif], k.dif) << k.input;
    EXPECT_EQ(t.rows[2][FirstReq], k.firstNeed) << k.input;
  }
}

TEST(HaulageIntervals, TheTypedInputCountsAtEveryRunAndTheSettingsChangeTheFigures) {
  HaulageTable t = statement({{"10", "5"}, {"10", "5"}}, 4);
  calculateHaulage(t, {"", "", "75%"}, {80, 90, {50, 300, 500, 1000}});
  const HaulageTable first = t;
  calculateHaulage(t, {"", "", "75%"}, {80, 90, {50, 300, 500, 1000}});
  EXPECT_EQ(t.rows, first.rows) << "a second run gives the same grid, one total row";
  EXPECT_EQ(column(t, Useable), (Texts{"120.000", "144.000", "264.00"}));

  calculateHaulage(t, {"", "", "75%"}, {80, 50, {50, 300, 500, 1000}});
  EXPECT_EQ(column(t, Useable), (Texts{"120.000", "80.000", "200.00"}));
}

// Soft strata 100 % and all of it useable, so each row's difference is its cutting less its
// filling; 20 m intervals, leads 50 m and 100 m.
//   row 2 spare 5, row 3 needs 5, row 4 spare 30, row 5 needs 10, row 6 needs 40,
//   rows 7 and 8 nothing, row 9 spare 100 (60 m ahead of row 6).
TEST(HaulageLeads, NeedsServedBehindThenAheadWithinEachLeadAndTheTotals) {
  HaulageTable t = statement({{"0.25", "0"},
                              {"0", "0.25"},
                              {"1.5", "0"},
                              {"0", "0.5"},
                              {"0", "2"},
                              {"0", "0"},
                              {"0", "0"},
                              {"5", "0"}},
                             2);
  calculateHaulage(t, {}, {100, 100, {50, 100}});
  ASSERT_EQ(t.rows.size(), 11u);
  const int req1 = 13, lead1 = 14, req2 = 15, lead2 = 16, pit = 17;

  EXPECT_EQ(column(t, Dif), (Texts{"0", "0", "0", "0", "0", "0.000", "0.000", "80", "--"}));
  EXPECT_EQ(column(t, req1), (Texts{"", "5.000", "", "10.000", "40.000", "", "", "", "--"}));
  EXPECT_EQ(column(t, lead1),
            (Texts{"0.000", "5.000", "0.000", "10.000", "20.000", "0.000", "0.000", "0.000", "35.00"}));
  EXPECT_EQ(column(t, req2),
            (Texts{"0.000", "0.000", "0.000", "0.000", "20.000", "0.000", "0.000", "0.000", "--"}));
  EXPECT_EQ(column(t, lead2), (Texts{"--", "--", "--", "--", "20.000", "--", "--", "--", "20.00"}));
  EXPECT_EQ(column(t, pit),
            (Texts{"0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "--"}));

  // Row 3's need took row 2's spare exactly.
  EXPECT_EQ(back(t, 2, Dif), kSpareLeftBehindColor);
  EXPECT_EQ(back(t, 3, lead1), kMetBehindColor);
  // Row 5 took 10 of row 4's 30; row 6 then found the 20 left and nothing more within 50 m.
  EXPECT_EQ(back(t, 4, Dif), kSpareLeftBehindColor);
  EXPECT_EQ(back(t, 5, lead1), kMetBehindColor);
  EXPECT_EQ(back(t, 6, Dif), kNeedOpenColor);
  EXPECT_EQ(back(t, 6, lead1), kMetInPartColor);
  // Row 9, 60 m ahead, serves the rest within 100 m and keeps 80.
  EXPECT_EQ(back(t, 9, Dif), kSpareLeftAheadColor);
  EXPECT_EQ(back(t, 6, lead2), kMetAheadColor);
  EXPECT_FALSE(back(t, 7, Dif));
  EXPECT_FALSE(back(t, 3, lead2));

  EXPECT_EQ(cells(t, 10, 0, 12), (Texts{"", "Total", "160", "", "", "135.00", "--", "135.00", "135.00", "--",
                                        "--", "55.00", "--"}));

  const HaulageTable first = t;
  calculateHaulage(t, {}, {100, 100, {50, 100}});
  EXPECT_EQ(t.rows, first.rows);
  EXPECT_EQ(t.back, first.back);
}

// One lead of 50 m: row 3 (own useable 4, filling 30) takes row 2's 10 behind and row 4's 5
// ahead; row 5 needs 8 and its forward search runs past the last row, finding 3.
TEST(HaulageLeads, PastTheLastRowAndTheBorrowPitOfASingleLead) {
  HaulageTable t = statement({{"0.5", "0"}, {"0.2", "1.5"}, {"0.25", "0"}, {"0", "0.4"}, {"0.15", "0"}}, 1);
  calculateHaulage(t, {}, {100, 100, {50}});
  const int req = 13, lead = 14, pit = 15;
  EXPECT_EQ(column(t, Dif), (Texts{"0", "-11", "0", "-5", "0", "--"}));
  EXPECT_EQ(column(t, req), (Texts{"", "26.000", "", "8.000", "", "--"}));
  EXPECT_EQ(column(t, lead), (Texts{"0.000", "19.000", "0.000", "3.000", "0.000", "22.00"}))
      << "the row's own useable material counts in the first lead";
  EXPECT_EQ(column(t, pit), (Texts{"0.000", "11.000", "0.000", "5.000", "0.000", "16.00"}))
      << "the need left after the lead";
  EXPECT_EQ(back(t, 3, Dif), kNeedOpenColor);
  EXPECT_EQ(back(t, 3, lead), kMetInPartColor);
  EXPECT_FALSE(back(t, 5, Dif)) << "past the end: no colour";
  EXPECT_FALSE(back(t, 5, lead));
}

TEST(HaulageLayout, LeadColumnsFollowTheList) {
  forms::FlexGrid g(2, 2, 1, 1);
  layOutHaulageGrid(g, {50, 100});
  g.setTextMatrix(1, 5, "kept");
  std::vector<int> leads;
  for (const std::string& e : kDefaultLeadEntries) leads.push_back(leadMetres(e));
  EXPECT_EQ(leads, (std::vector<int>{50, 300, 500, 1000}));
  layOutHaulageGrid(g, leads);
  ASSERT_EQ(g.cols(), 22);
  Texts heads;
  for (int c = 0; c < g.cols(); ++c) heads.push_back(g.textMatrix(0, c));
  EXPECT_EQ(heads, (Texts{"SrNo.",   "Chan.",  "Dist.",  "CtArea", "CtMean", "CtQty.",   "HardSt", "SoftSt",
                          "Useable", "FlArea", "FlMean", "FlQty.", "Dif.",   "Req.",     "50m",    "Req.",
                          "300m",    "Req.",   "500m",   "Req.",   "1000m",  "BarrowPit"}));
  EXPECT_EQ(g.colWidth(0), 500);
  EXPECT_EQ(g.colWidth(21), 1000);
  EXPECT_TRUE(g.cellFontBold(0, 21));
  EXPECT_EQ(g.textMatrix(1, 0), "1");
  EXPECT_EQ(g.textMatrix(1, 5), "kept");
}

TEST(HaulageTyping, OnlyDistanceAndUseableTakeNumbers) {
  struct Case {
    std::string cell;
    int col;
    std::string keys;
    std::string after;
  };
  const Case cases[] = {
      {"", Useable, "75p", "75%"}, {"", Useable, "7.5.", "7.5"}, {"", Useable, "1/x-", "1"},
      {"", Dist, "20p", "20p"},    {"12", CtMean, "5.", "12"},   {"12.5", CtMean, "\b", "12."},
      {".5", FlQty, "\r", "0.5"},  {"5", Useable, "P", "5%"},    {"", Useable, "\b", ""},
  };
  for (const Case& k : cases) {
    std::string cell = k.cell;
    for (char ch : k.keys) haulageKeyPress(cell, k.col, ch == '\b' ? 8 : ch == '\r' ? 13 : ch);
    EXPECT_EQ(cell, k.after) << k.cell << " + " << k.keys;
  }
}

}  // namespace
}  // namespace quantitiestest
