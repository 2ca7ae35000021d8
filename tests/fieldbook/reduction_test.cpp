/*
 * Checks how a level book in a grid is reduced: a station's height of instrument is its level plus
 * its back sight, and a point's level is that height less the sight taken to it. One hand-reduced
 * book is run twice, typed through the grid's keys and then read from a file and reduced with the
 * window's Cal button, and both runs are compared with the same table. Generated books have no
 * known levels, so they are tested by sums that must balance in any correct reduction.
 */
#include <gtest/gtest.h>

#include <random>

#include "fieldbook/frmgrl.h"
#include "fieldbook/reduction.h"
#include "platform/forms/testing/scripted_ui.h"
#include "tests/fieldbook/fixture.h"
#include "tests/fieldbook/grid_fixture.h"

using namespace fieldbook;

namespace {

// Row 1 gives 100.000 + 1.235 = 101.235. The change point takes its level from that height,
// 101.235 - 0.875 = 100.360, and then its own back sight sets the next one, 100.360 + 1.560 =
// 101.920, from which rows 4 and 5 are read.
TEST(Reduction, TheWorkedExampleToTheLastDigit) {
  EntryGrid e({
      {"00-000", "", "0", "", "1.235", "", "", "", "100.000", ""},
      {"00-020", "", "0", "", "", "2.105", "", "", "", ""},
      {"CP", "", "", "", "1.560", "", "0.875", "", "", ""},
      {"00-040", "", "0", "", "", "0.900", "", "", "", ""},
      {"00-060", "", "0", "", "", "", "1.120", "", "", ""},
  });
  Reduction red = reduce(e.g);
  EXPECT_TRUE(red.ran);
  EXPECT_EQ(e.cell(1, cHI), "101.235");
  EXPECT_EQ(e.cell(1, cRL), "100.000");
  EXPECT_EQ(e.cell(2, cRL), "99.130");
  EXPECT_EQ(e.cell(2, cHI), "");
  EXPECT_EQ(e.cell(3, cRL), "100.360");
  EXPECT_EQ(e.cell(3, cHI), "101.920");
  EXPECT_EQ(e.cell(4, cRL), "101.020");
  EXPECT_EQ(e.cell(5, cRL), "100.800");
  // The closing row has no back sight, so its height of instrument equals its level.
  EXPECT_EQ(e.cell(5, cHI), "100.800");
  EXPECT_EQ(red.hi.fixed3(), "100.800");
  EXPECT_EQ(red.last.fixed3(), "1.120");
}

TEST(Reduction, RowRolesAsTheBookHasThem) {
  EntryGrid e({
      {"00-000", "", "0", "", "1.5", "", "", "", "100", ""},
      {"2-54", "", "0", "", "0.7", "0", "", "", "", ""},  // an I.S. of 0 is a reading; its B.S. is not used
      {"2-5", "", "", "", "", "", "0", "", "7", "TBM"},   // F.S. 0 and no I.S.: no reading
      {"2540", "", "", "", "", "", "", "", "", ""},       // nothing: left as it is
      {"12-5", "", "0", "", "", "1", "", "", "", ""},
  });
  reduce(e.g);
  EXPECT_EQ(e.cell(1, cHI), "101.500");
  // 101.500 - 0: an empty I.S. and a 0 differ. The 0.7 beside it sets no new height, which row 5
  // confirms with 101.500 - 1 = 100.500.
  EXPECT_EQ(e.cell(2, cRL), "101.500");
  EXPECT_EQ(e.cell(2, cChn), "02-054");
  // A row without a reading is passed over whole: the typed level stays as it was and the chainage
  // is not padded.
  EXPECT_EQ(e.cell(3, cRL), "7");
  EXPECT_EQ(e.cell(3, cChn), "2-5");
  EXPECT_EQ(e.cell(4, cChn), "2540");
  EXPECT_EQ(e.cell(5, cRL), "100.500");
  EXPECT_EQ(e.cell(5, cChn), "12-005");

  EntryGrid one({{"00-000", "", "0", "", "1.5", "", "", "", "100", ""}});
  Reduction red = reduce(one.g);
  EXPECT_FALSE(red.ran);
  EXPECT_EQ(one.cell(1, cHI), "") << "a book of one row is left alone";
}

TEST(Reduction, ChainageForm) {
  // Kilometres are padded to two digits and metres to three, as 2-54 becomes 02-054. A text
  // without a hyphen comes back unchanged.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"2-540", "02-540"},     {"02-5", "02-005"}, {"2-54", "02-054"}, {"12-5", "12-005"},
               {"02-540", "02-540"},    {"CP", "CP"},       {"2540", "2540"},   {"", ""},
               {"02-540.5", "02-540.5"}};
  for (const auto& c : cases) EXPECT_EQ(chainageForm(c.in), c.out) << c.in;
}

// A level book of the kind a surveying course reduces by hand: a bench mark, runs of
// intermediate sights left, centre and right, four change points and a closing fore sight on a
// second bench mark, with its hand-reduced heights and levels.
struct CourseRow {
  // The entries as typed, with a level in the first row alone. hi and rl are the texts expected
  // after reduction; an empty hi marks an intermediate sight, which must leave that cell empty.
  Row cells;
  const char* hi;
  const char* rl;
};
const std::vector<CourseRow>& courseBook() {
  static const std::vector<CourseRow> rows = {
      {{"00-000", "", "0", "", "1.525", "", "", "", "100.000", "BM 1"}, "101.525", "100.000"},
      {{"00-000", "3", "", "", "", "1.870", "", "", "", ""}, "", "99.655"},
      {{"00-000", "", "", "3", "", "1.655", "", "", "", ""}, "", "99.870"},
      {{"00-020", "", "0", "", "", "2.105", "", "", "", ""}, "", "99.420"},
      {{"00-020", "4.5", "", "", "", "2.390", "", "", "", ""}, "", "99.135"},
      {{"00-020", "", "", "4.5", "", "2.215", "", "", "", ""}, "", "99.310"},
      {{"CP", "", "", "", "1.960", "", "0.875", "", "", ""}, "102.610", "100.650"},
      {{"00-040", "", "0", "", "", "1.430", "", "", "", ""}, "", "101.180"},
      {{"00-040", "3", "", "", "", "1.615", "", "", "", ""}, "", "100.995"},
      {{"00-040", "", "", "3", "", "1.550", "", "", "", ""}, "", "101.060"},
      {{"00-060", "", "0", "", "", "0.985", "", "", "", ""}, "", "101.625"},
      {{"00-060", "3", "", "", "", "1.240", "", "", "", ""}, "", "101.370"},
      {{"CP", "", "", "", "2.450", "", "0.630", "", "", ""}, "104.430", "101.980"},
      {{"00-080", "", "0", "", "", "1.705", "", "", "", ""}, "", "102.725"},
      {{"00-080", "3", "", "", "", "2.010", "", "", "", ""}, "", "102.420"},
      {{"00-080", "", "", "3", "", "1.890", "", "", "", ""}, "", "102.540"},
      {{"00-100", "", "0", "", "", "2.635", "", "", "", ""}, "", "101.795"},
      {{"00-100", "", "", "6", "", "3.020", "", "", "", ""}, "", "101.410"},
      {{"CP", "", "", "", "0.820", "", "3.115", "", "", ""}, "102.135", "101.315"},
      {{"00-120", "", "0", "", "", "1.265", "", "", "", ""}, "", "100.870"},
      {{"00-120", "3", "", "", "", "1.500", "", "", "", ""}, "", "100.635"},
      {{"00-140", "", "0", "", "", "1.940", "", "", "", ""}, "", "100.195"},
      {{"CP", "", "", "", "1.105", "", "2.365", "", "", ""}, "100.875", "99.770"},
      {{"00-160", "", "0", "", "", "0.760", "", "", "", ""}, "", "100.115"},
      {{"00-160", "4", "", "", "", "0.955", "", "", "", ""}, "", "99.920"},
      {{"00-180", "", "0", "", "", "1.330", "", "", "", ""}, "", "99.545"},
      {{"", "", "", "", "", "", "1.885", "", "", "BM 2"}, "98.990", "98.990"},
  };
  return rows;
}

void expectCourseLevels(const forms::FlexGrid& g) {
  const auto& book = courseBook();
  // Grid row 0 is the heading, hence the extra row. A failed ASSERT returns from this helper
  // before the loop can index a missing row, but the calling test carries on.
  ASSERT_EQ(g.rows(), static_cast<int>(book.size()) + 1);
  for (size_t k = 0; k < book.size(); ++k) {
    int r = static_cast<int>(k) + 1;
    EXPECT_EQ(g.textMatrix(r, cHI), book[k].hi) << "row " << r;
    EXPECT_EQ(g.textMatrix(r, cRL), book[k].rl) << "row " << r;
  }
}

TEST(Reduction, ACourseBookTypedThroughTheGridKeysReducesToItsKnownLevels) {
  const auto& book = courseBook();
  std::vector<Row> empty(book.size());
  EntryGrid e(empty);
  for (size_t k = 0; k < book.size(); ++k)
    for (int c = 0; c < kCols; ++c) {
      const std::string& text = book[k].cells[c];
      if (text.empty()) continue;
      if (text == "CP") {  // a change point is the entry sequence's "p", not typed letter by letter
        e.g.setTextMatrix(static_cast<int>(k) + 1, c, text);
        continue;
      }
      e.at(static_cast<int>(k) + 1, c);
      e.type(text);
    }
  EXPECT_EQ(e.cell(2, cLeft), "3");
  EXPECT_EQ(e.cell(1, cRem), "BM 1");
  EXPECT_TRUE(e.changed);
  Reduction red = reduce(e.g);
  expectCourseLevels(e.g);
  EXPECT_EQ(red.hi.fixed3(), "98.990");
}

class CourseBookFile : public ::testing::Test, public FieldBookFolders {};

TEST_F(CourseBookFile, TheSameBookReadFromAFileReducesAlikeThroughCal) {
  std::vector<Record> records;
  for (const auto& row : courseBook()) {
    const Row& c = row.cells;
    // An empty cell becomes a default Value and not 0.0, because an I.S. of 0 counts as a reading;
    // std::stod would also throw on an empty text.
    auto num = [](const std::string& t) { return t.empty() ? dao::Value() : dao::Value(std::stod(t)); };
    Record r;
    r.chn = dao::Value(c[cChn]);
    // The record has one signed offset for the grid's three columns: 3 on the left becomes -3.0, 3
    // on the right 3.0 and the centre 0.0. A change point has none of them and keeps the default.
    if (!c[cLeft].empty())
      r.oft = dao::Value(-std::stod(c[cLeft]));
    else if (!c[cRight].empty())
      r.oft = dao::Value(std::stod(c[cRight]));
    else if (!c[cCenter].empty())
      r.oft = dao::Value(0.0);
    r.b = num(c[cBS]);
    r.i = num(c[cIS]);
    r.f = num(c[cFS]);
    r.hi = num(c[cHI]);
    r.rl = num(c[cRL]);
    if (!c[cRem].empty()) r.rem = dao::Value(c[cRem]);
    records.push_back(std::move(r));
  }
  auto file = book("course.grl", records);
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  w.show();
  ASSERT_TRUE(w.op(file));
  w.cmdCal->press();
  expectCourseLevels(*w.MSFG);
  EXPECT_EQ(w.CurHI.fixed3(), "98.990");
  EXPECT_EQ(w.LastRd.fixed3(), "1.885");
  EXPECT_TRUE(w.Changed);
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_TRUE(s.shown().empty());

  // A failure shows its description and gives the grid back.
  w.MSFG->setTextMatrix(5, cIS, "1e14");
  // 1e14 does not fit in micrometres, so Cal fails on row 5. The message is announced before the
  // press because it is shown during it.
  s.expect("Overflow");
  w.cmdCal->press();
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_TRUE(w.MSFG->redraw());
}

// Every book: the arithmetic check and the height-of-instrument check hold on the texts shown.
void expectChecks(const forms::FlexGrid& g) {
  auto L = [&](int r, int c) { return Level::fromText(g.textMatrix(r, c)); };
  // Row 1 is the bench mark: its back sight starts the sum, and its level is the base of the first
  // check and no part of sumRL, so the loop starts at row 2.
  Level sumBS = L(1, cBS), sumFS, sumIS, sumRL, sumHIxN;
  Level hi = L(1, cHI);
  int sightsFromStation = 0;
  Level lastFsRL;
  for (int r = 2; r < g.rows(); ++r) {
    bool is = !g.textMatrix(r, cIS).empty();
    if (is) {
      sumIS += L(r, cIS);
      ++sightsFromStation;
    } else {
      // Neither an I.S. nor a non-zero F.S. means no reading; leaving here keeps a level typed on
      // such a row out of sumRL.
      if (L(r, cFS).isZero()) continue;
      sumFS += L(r, cFS);
      sumBS += L(r, cBS);
      lastFsRL = L(r, cRL);
      ++sightsFromStation;
      // The fore sight was still read from the old station, so it is counted and multiplied in
      // before hi moves on to this row's height.
      for (int k = 0; k < sightsFromStation; ++k) sumHIxN += hi;
      sightsFromStation = 0;
      hi = L(r, cHI);
    }
    sumRL += L(r, cRL);
  }
  // Sights after the last fore sight belong to the final station; a book ending on a fore sight
  // adds nothing here.
  for (int k = 0; k < sightsFromStation; ++k) sumHIxN += hi;
  // In the worked example 2.795 - 1.995 = 0.800, which is 100.800 - 100.000.
  EXPECT_EQ((sumBS - sumFS).fixed3(), (lastFsRL - L(1, cRL)).fixed3());
  // There, two sights from 101.235 and two from 101.920 make 406.310; less 3.005 and 1.995 that is
  // 401.310, the sum of the four levels.
  EXPECT_EQ(sumRL.fixed3(), (sumHIxN - sumIS - sumFS).fixed3());
}

TEST(Reduction, EveryGeneratedBookPassesTheArithmeticAndHeightOfInstrumentChecks) {
  // A fixed seed repeats the same books on each run, so the book number in a failure leads back to
  // the same rows.
  std::mt19937 rng(20261213);
  // Sights are multiples of 5 mm: for 4000, rng() % 801 gives 0 to 4.000 m. A zero is written
  // "0.000", so as an I.S. it still counts as a reading.
  auto sight = [&](int maxMm) { return Level::fromMicrometres(5000LL * (rng() % (maxMm / 5 + 1))).fixed3(); };
  for (int book = 0; book < 120; ++book) {
    int changePoints = 1 + static_cast<int>(rng() % 300);
    std::vector<Row> rows;
    Level bm = Level::fromMicrometres(5000LL * (rng() % 1800001));  // 0 to 9,000 m
    rows.push_back({"00-000", "", "0", "", sight(4000), "", "", "", bm.fixed3(), ""});
    int chn = 0;
    for (int cp = 0; cp < changePoints; ++cp) {
      int intermediates = static_cast<int>(rng() % 12);
      for (int k = 0; k < intermediates; ++k) {
        chn += 20;
        rows.push_back({std::to_string(chn / 1000) + "-" + std::to_string(chn % 1000), "", "0", "", "",
                        sight(4000), "", "", "", ""});
      }
      bool closing = cp + 1 == changePoints;
      // The fore sight runs from 0.005 to 4.000 and cannot be zero, which would make the row no
      // reading and lose the change of station. The closing row has no back sight.
      rows.push_back({closing ? "" : "CP", "", "", "", closing ? "" : sight(4000), "",
                      Level::fromMicrometres(5000 + 5000LL * (rng() % 800)).fixed3(), "", "", ""});
    }
    EntryGrid e(rows);
    reduce(e.g);
    SCOPED_TRACE("book " + std::to_string(book));
    expectChecks(e.g);
  }
}

}  // namespace
