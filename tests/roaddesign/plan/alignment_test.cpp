// The apex grid on plain data: the recomputed distances, back bearings and angles, degree texts,
// row insertion and deletion, Save's duplicate check and rows, and the chainage lists of the
// settings panel.
#include <gtest/gtest.h>

#include "fixture.h"
#include "roaddesign/plan/alignment.h"

namespace plantest {
namespace {

using Texts = std::vector<std::string>;

// The two cells of an apex that a test types in. The distances, back bearings and angles are left
// for calMsfg to work out from them.
struct Typed {
  std::string chn, fb;
};

// Builds a grid as if typed by hand. Row 0 holds the headings, so the row count is one more than
// the apexes and data row i goes to grid row i + 1. The layout has to come first because it sets
// up the columns written here. Apexes are named by their row number, which lets a test see later
// which apex a moved row came from. Nothing is recomputed here: a test that needs angles calls
// calMsfg itself.
void gridOf(forms::FlexGrid& g, const std::vector<Typed>& rows) {
  plan::layOutApexGrid(g);
  g.setRows(static_cast<int>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.setTextMatrix(r, plan::kSrNo, std::to_string(r));
    g.setTextMatrix(r, plan::kApex, std::to_string(r));
    g.setTextMatrix(r, plan::kChainage, rows[i].chn);
    g.setTextMatrix(r, plan::kFB, rows[i].fb);
  }
}

// Dist, B.B., Deflect., Included of every row.
std::vector<Texts> computed(const forms::FlexGrid& g) {
  // Starts at row 1 to leave out the headings, so out[0] belongs to the first apex.
  std::vector<Texts> out;
  for (int r = 1; r < g.rows(); ++r)
    out.push_back({g.textMatrix(r, plan::kDist), g.textMatrix(r, plan::kBB), g.textMatrix(r, plan::kDeflect),
                   g.textMatrix(r, plan::kIncluded)});
  return out;
}

TEST(ApexGrid, RecomputesDistancesBackBearingsAndAnglesFromChainagesAndForeBearings) {
  struct Case {
    const char* name;
    std::vector<Typed> rows;
    std::vector<Texts> expected;
  };
  // A distance stands in the row where its stretch begins, so the last row has none: 300 - 125.5 =
  // 174.5 is in row 2. A back bearing comes from the fore bearing of the row above, turned by 180:
  // 30 gives 210 and 280 gives 100. The included angle fits the difference of a row's two
  // bearings, 210 - 100 = 110, and the deflection is what remains to 180, 70. With 100 and 350 the
  // difference is 250, so 360 - 250 = 110 is taken. First and last rows lack a neighbour and show
  // "-".
  const Case cases[] = {
      {"one apex", {{"00-000", "30"}}, {{"-", "-", "-", "-"}}},
      {"two apexes: the last row has no angles",
       {{"00-000", "30"}, {"00-125", "100"}},
       {{"125.", "-", "-", "-"}, {"", "210", "-", "-"}}},
      {"a turn to the right",
       {{"00-000", "30"}, {"00-125.5", "100"}, {"00-300", "100"}},
       {{"125.5", "-", "-", "-"}, {"174.5", "210", "70.00", "110.00"}, {"", "280", "-", "-"}}},
      {"an angle beyond 180 is taken the short way",
       {{"00-000", "280"}, {"01-250", "350"}, {"01-400", "0"}},
       {{"1250.", "-", "-", "-"}, {"150.", "100", "70.00", "110.00"}, {"", "170", "-", "-"}}},
      // 40.12345 in single precision is 40.1234474...
      {"fractional bearings keep up to four decimals of their single-precision value",
       {{"00-000", "12.5"}, {"00-010", "40.12345"}, {"00-020", "0"}},
       {{"10.", "-", "-", "-"}, {"10.", "192.5", "27.6234", "152.3766"}, {"", "220.1234", "-", "-"}}},
  };
  for (const Case& c : cases) {
    forms::FlexGrid g;
    gridOf(g, c.rows);
    // Puts the current cell at a known place first, so the checks after calMsfg show that
    // recomputing leaves the user's row and column as they were.
    g.setRow(1);
    g.setCol(plan::kApex);
    plan::calMsfg(g);
    EXPECT_EQ(computed(g), c.expected) << c.name;
    EXPECT_EQ(g.row(), 1) << c.name;
    EXPECT_EQ(g.col(), plan::kApex) << c.name;
    EXPECT_EQ(g.textMatrix(1, plan::kFB), c.rows[0].fb) << "the typed bearing stays: " << c.name;
  }
}

TEST(ApexGrid, StoredApexesAreNumberedAndRecomputedAnEmptyPlanKeepsOneBareRow) {
  forms::FlexGrid g;
  plan::layOutApexGrid(g);
  // An empty plan still gets one row under the headings, numbered 1, for the first apex to be
  // typed into. Its angle cells stay empty instead of showing "-", which tells it apart from a
  // recomputed single apex.
  plan::fillApexGrid(g, {});
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(rowTexts(g, 1, 0, 7), (Texts{"1", "", "", "", "", "", "", ""})) << "nothing recomputed";
  EXPECT_EQ(rowTexts(g, 0, 0, 7),
            (Texts{"SrNo", "Apex", "Chainage", "Dist", "F.B.", "B.B.", "Deflect.", "Included"}));
  EXPECT_TRUE(g.cellFontBold(0, 3));

  // Filling again replaces the bare row and recomputes at once: 125 - 0 gives "125." and 30.5 +
  // 180 gives "210.5". Whole distances keep the bare decimal point.
  plan::fillApexGrid(g, {{"A", "00-000", 30.5f}, {"B", "00-125", 100}});
  EXPECT_EQ(rowTexts(g, 1, 0, 7), (Texts{"1", "A", "00-000", "125.", "30.5", "-", "-", "-"}));
  EXPECT_EQ(rowTexts(g, 2, 0, 7), (Texts{"2", "B", "00-125", "", "100", "210.5", "-", "-"}));
  // Redrawing must be on again after filling, or later changes to the grid would not be painted.
  EXPECT_TRUE(g.redraw());
}

TEST(ApexGrid, DegreeTextsForTheDrawing) {
  // The fraction of a degree is turned into minutes and the rest into seconds: 0.51 x 60 = 30.6
  // gives 30', and 0.6 x 60 = 36 gives 36". Seconds of zero are left out, as in 45.5, and small
  // ones are padded to two digits: 0.0025 degrees is 9 seconds, written 09. Texts that are no
  // number, such as a heading or a "-", come back unchanged, so whole columns can be passed
  // through. "%%d" is the drawing text code for the degree sign.
  const std::pair<const char*, const char*> cases[] = {
      {"45.5", "45%%d30'"},
      {"45.51", "45%%d30'36\""},
      {"0", "0%%d0'"},
      {"12.999999", "12%%d59'60\""},
      {"210", "210%%d0'"},
      {" 7.25 ", "7%%d15'"},
      {"F.B.", "F.B."},
      {"-", "-"},
      {"--", "--"},
      {"", ""},
      {"0.0025", "0%%d0'09\""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(plan::DMS(value), expected) << value;
}

TEST(ApexGrid, InsertedRowOpensAtTheCurrentRowAndDeletedRowsCloseUp) {
  forms::FlexGrid g;
  gridOf(g, {{"00-000", "10"}, {"00-100", "20"}, {"00-200", "30"}});
  plan::calMsfg(g);
  g.setRow(2);
  // Rows 2 and 3 move down by one and row 2 is left blank. The serial numbers do not move with
  // them: row 3 keeps "3" while it now holds apex 2. The cells move with their computed values, so
  // apex 3 still shows 200 and its two "-" in row 4.
  plan::insertApexRow(g);
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(rowTexts(g, 2, 0, 7), (Texts{"2", "", "", "", "", "", "", ""}));
  EXPECT_EQ(rowTexts(g, 3, 0, 4), (Texts{"3", "2", "00-100", "100.", "20"}));
  EXPECT_EQ(rowTexts(g, 4, 0, 7), (Texts{"", "3", "00-200", "", "30", "200", "-", "-"}))
      << "the new last row has no serial number";

  // Deleting row 2 again moves columns 1 to 5 up; the angles stay where they were.
  g.setRow(2);
  // The angle columns are outside the move, so row 2 keeps the blanks of the inserted row, and row
  // 3 keeps 10.00 and 170.00, which were computed for apex 2 (20 - 10, and the rest to 180). The
  // expected texts are the state before any new calMsfg.
  plan::deleteApexRow(g);
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(rowTexts(g, 2, 0, 7), (Texts{"2", "2", "00-100", "100.", "20", "190", "", ""}));
  EXPECT_EQ(rowTexts(g, 3, 0, 7), (Texts{"3", "3", "00-200", "", "30", "200", "10.00", "170.00"}));

  forms::FlexGrid one;
  gridOf(one, {{"00-000", "10"}});
  // With one data row left the grid keeps its two rows, so there is still a place to type. The
  // serial number stays and the other cells are emptied.
  plan::deleteApexRow(one);
  EXPECT_EQ(one.rows(), 2) << "the only row is emptied, not removed";
  EXPECT_EQ(rowTexts(one, 1, 0, 7), (Texts{"1", "", "", "", "", "", "", ""}));
}

TEST(ApexGrid, EditStartsAnEmptySingleRowButNeverOverwritesAnApex) {
  forms::FlexGrid empty;
  plan::layOutApexGrid(empty);
  // True means the grid has a single apex row that editing may start from. Only empty cells are
  // filled, with apex "1" and chainage "00-000".
  EXPECT_TRUE(plan::startSingleApex(empty));
  EXPECT_EQ(rowTexts(empty, 1, 1, 2), (Texts{"1", "00-000"}));

  forms::FlexGrid saved;
  gridOf(saved, {{"00-540", "45"}});
  // gridOf would name this apex "1", the same text startSingleApex writes, and an overwrite would
  // go unnoticed. Another name makes it visible.
  saved.setTextMatrix(1, plan::kApex, "IP7");
  EXPECT_TRUE(plan::startSingleApex(saved));
  EXPECT_EQ(rowTexts(saved, 1, 1, 2), (Texts{"IP7", "00-540"}));

  forms::FlexGrid two;
  gridOf(two, {{"", ""}, {"", ""}});
  // The names set by gridOf are emptied too, so both rows are as bare as the single one above and
  // only the number of rows can account for the refusal.
  two.setTextMatrix(1, plan::kApex, "");
  two.setTextMatrix(2, plan::kApex, "");
  EXPECT_FALSE(plan::startSingleApex(two));
  EXPECT_EQ(two.textMatrix(1, plan::kChainage), "");
}

TEST(ApexGrid, DuplicateChainageIsFoundIgnoringLetterCaseAndItsMarkClearsOnceMended) {
  forms::FlexGrid g;
  gridOf(g, {{"00-000x", "0"}, {"", "5"}, {"00-100", "10"}, {"00-000X", "20"}, {"00-100", "30"}});
  // The result is the row of the later of two equal chainages: row 4 repeats row 1, "X" matching
  // "x". Row 5 repeats row 3 as well but is not reached yet.
  EXPECT_EQ(plan::markDuplicateChainage(g), 4);
  EXPECT_EQ(g.cellBackColor(4, plan::kChainage), plan::kDuplicateColor);
  EXPECT_FALSE(g.cellBackColorSet(5, plan::kChainage)) << "the walk stops at the first duplicate";

  // Mending row 4 lets the walk go on to row 5. The earlier mark has to be taken off in the same
  // call, since row 4 is no longer a duplicate. Once nothing repeats the result is 0, which cannot
  // be a data row because those start at 1.
  g.setTextMatrix(4, plan::kChainage, "00-200");
  EXPECT_EQ(plan::markDuplicateChainage(g), 5);
  EXPECT_EQ(g.cellBackColor(4, plan::kChainage), plan::kClearedColor);
  g.setTextMatrix(5, plan::kChainage, "00-300");
  EXPECT_EQ(plan::markDuplicateChainage(g), 0);
  EXPECT_EQ(g.cellBackColor(5, plan::kChainage), plan::kClearedColor);
}

TEST(ApexGrid, SaveStoresRowsWithAChainageAndTheirWidthsFromTheBoxOrTheAngleColumns) {
  forms::FlexGrid g;
  gridOf(g, {{"00-000", "30"}, {"", "45"}, {"00-125", "100"}});
  // calMsfg is not called in this test, so these cells hold widths typed by hand and row 3 has
  // empty ones, which are stored as 0. Row 2 has a bearing but no chainage and is not stored.
  g.setTextMatrix(1, plan::kDeflect, "3.5");
  g.setTextMatrix(1, plan::kIncluded, "4.25");
  auto text = [](const std::vector<plan::StoredApex>& v) {
    Texts t;
    for (const auto& a : v)
      t.push_back(a.apex + "|" + a.chainage + "|" + std::to_string(a.foreBearing) + "|" +
                  std::to_string(a.leftWidth) + "|" + std::to_string(a.rightWidth));
    return t;
  };
  EXPECT_EQ(text(plan::apexesToStore(g, false, "7")),
            (Texts{"1|00-000|30.000000|3.500000|4.250000", "3|00-125|100.000000|0.000000|0.000000"}));
  // With the width fixed, half the box goes to each side, 7.5 / 2 = 3.75, for both stored rows,
  // and the 3.5 and 4.25 in the grid are ignored. In the call before, the "7" in the box was
  // ignored in the same way.
  EXPECT_EQ(text(plan::apexesToStore(g, true, "7.5")),
            (Texts{"1|00-000|30.000000|3.750000|3.750000", "3|00-125|100.000000|3.750000|3.750000"}));
}

// Save stores the "Deflect." and "Included" cells as the left and right widths: each is a number
// by the one rule, or the "-" the recomputation writes, or empty; with the width fixed the road
// width box is read instead, by the same rule.
TEST(ApexGrid, SaveRefusesAWidthCellOrRoadWidthThatIsNoNumberOrBelowNought) {
  forms::FlexGrid g;
  gridOf(g, {{"00-000", "30"}, {"00-500", "100"}, {"01-250", "60"}, {"02-000", "90"}});
  plan::calMsfg(g);
  ASSERT_EQ(g.textMatrix(1, plan::kIncluded), "-");
  ASSERT_EQ(g.textMatrix(4, plan::kDeflect), "-");
  // An angle of 0 to 180 or half a road width: never below 0.
  const std::string held = "an angle (0 to 180 degrees) or half a road width (0 m or more)";
  struct Case {
    int col;
    const char* typed;  // into row 3
    std::string refusal;
  };
  // The refusals take three forms: text that is no number, a decimal comma with a hint to use a
  // point, and a number outside the range. "1e39" is of the last kind because it reads as a number
  // but exceeds what single precision holds. "-0" is not below 0 and passes, as do an empty cell,
  // the "-" and surrounding spaces.
  const Case cases[] = {
      {plan::kIncluded, "165/2", "Row 3, Included: \"165/2\" is not a number; it must be " + held + "."},
      {plan::kIncluded, "165/2999",
       "Row 3, Included: \"165/2999\" is not a number; it must be " + held + "."},
      {plan::kDeflect, "&H1A", "Row 3, Deflect.: \"&H1A\" is not a number; it must be " + held + "."},
      {plan::kDeflect, "7,5", "Row 3, Deflect.: \"7,5\" is not " + held + ": use a point for decimals."},
      {plan::kIncluded, "1e39", "Row 3, Included: \"1e39\" is not " + held + "."},
      {plan::kDeflect, "-12", "Row 3, Deflect.: \"-12\" is not " + held + "."},
      {plan::kIncluded, "-0.001", "Row 3, Included: \"-0.001\" is not " + held + "."},
      {plan::kIncluded, "-1230", "Row 3, Included: \"-1230\" is not " + held + "."},
      {plan::kIncluded, "", ""},
      {plan::kDeflect, "-0", ""},
      {plan::kDeflect, "-", ""},
      {plan::kDeflect, " 3.75 ", ""},
  };
  for (const Case& c : cases) {
    // A fresh grid for each case keeps an earlier bad cell from being the one reported. Row 3 is
    // an inner row whose two angles calMsfg has filled with valid numbers, 40 and 140, so only the
    // typed cell can be at fault. No refusal is row 0, column 0 and an empty message.
    forms::FlexGrid w;
    gridOf(w, {{"00-000", "30"}, {"00-500", "100"}, {"01-250", "60"}, {"02-000", "90"}});
    plan::calMsfg(w);
    w.setTextMatrix(3, c.col, c.typed);
    const plan::ApexRefusal why = plan::apexesRefusal(w, false);
    EXPECT_EQ(why.message, c.refusal) << c.typed;
    EXPECT_EQ(std::make_pair(why.row, why.col),
              c.refusal.empty() ? std::make_pair(0, 0) : std::make_pair(3, c.col))
        << c.typed;
    EXPECT_EQ(plan::apexesRefusal(w, true).row, 0) << "with the width fixed the cells are not stored";
  }
  // The "-" of the first and last rows stays 0.
  g.setTextMatrix(2, plan::kDeflect, "2.5");
  g.setTextMatrix(3, plan::kIncluded, "");
  EXPECT_EQ(plan::apexesRefusal(g, false).row, 0);
  std::vector<std::string> widths;
  for (const auto& a : plan::apexesToStore(g, false, ""))
    widths.push_back(std::to_string(a.leftWidth) + "|" + std::to_string(a.rightWidth));
  // The untouched angles are read back from the grid: 70 and 110 were computed in row 2, and 40 in
  // row 3. The typed 2.5 and the emptied cell replace one angle in each row, which shows that left
  // and right are taken cell by cell.
  const float rowTwoIncluded = std::stof(g.textMatrix(2, plan::kIncluded)),
              rowThreeDeflect = std::stof(g.textMatrix(3, plan::kDeflect));
  EXPECT_EQ(widths, (Texts{"0.000000|0.000000", "2.500000|" + std::to_string(rowTwoIncluded),
                           std::to_string(rowThreeDeflect) + "|0.000000", "0.000000|0.000000"}));

  for (const char* bad : {"7,5", "7.5m", "&H1A", "1e39", "-7.5"}) {
    const road::Checked w = plan::roadWidthNumber(bad);
    EXPECT_FALSE(w.ok()) << bad;
    // Only the start is compared, since the rest of the message differs with the kind of mistake.
    // It must name the box and quote the text as typed.
    EXPECT_TRUE(w.refusal.starts_with("Road Width: \"" + std::string(bad) + "\"")) << w.refusal;
  }
  EXPECT_EQ(plan::roadWidthNumber("").value, 0);
  EXPECT_EQ(plan::roadWidthNumber(" 7.5 ").value, 7.5);
}

TEST(ApexGrid, DrawingRangeListsTrimTheChainagesAndNameTheLayer) {
  forms::FlexGrid g;
  gridOf(g, {{" 00-000 ", "0"}, {"00-500", "10"}, {"01-250  ", "20"}, {"  ", ""}});
  // The start list leaves out the last apex and the end list leaves out the first, so a range has
  // a later apex to end at. The trimmed texts are also written back to the grid, as the checks on
  // rows 1 and 4 show.
  const plan::ApexRange r = plan::apexChainages(g);
  EXPECT_EQ(r.from, (Texts{"00-000", "00-500"}));
  EXPECT_EQ(r.to, (Texts{"00-500", "01-250"})) << "the row keyboard entry left open is no apex";
  EXPECT_EQ(g.textMatrix(1, plan::kChainage), "00-000");
  EXPECT_EQ(g.textMatrix(4, plan::kChainage), "");
  EXPECT_EQ(g.col(), plan::kChainage);

  forms::FlexGrid one;
  // Two rows but one chainage: a single apex makes no range, so both lists stay empty.
  gridOf(one, {{"00-000", "0"}, {"", "10"}});
  EXPECT_TRUE(plan::apexChainages(one).from.empty());
  EXPECT_TRUE(plan::apexChainages(one).to.empty());
  EXPECT_EQ(plan::rangeLayerName("00-000", "01-250"), "A-00-000-01-250");
}

}  // namespace
}  // namespace plantest
