// The generated field book: written into a workbook, saved, read back and worked out row by row.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "book_check.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/workbook.h"
#include "roaddesign/levelbooks/cellwriter.h"
#include "roaddesign/levelbooks/levelbook.h"
#include "shared/numbers/vb.h"

namespace {

using levelbooks::BookError;
using levelbooks::BookSettings;
using levelbooks::TableLine;

struct Pt {
  std::string chn, left, cen, right, grl, frl;
  bool calc = false;
};

std::vector<TableLine> table(const std::vector<Pt>& pts) {
  std::vector<TableLine> t;
  t.push_back({{"SNo", "Chn", "Left", "Cen", "Right", "GRL", "FRL"}, false});
  int i = 0;
  for (const Pt& p : pts)
    t.push_back({{std::to_string(++i), p.chn, p.left, p.cen, p.right, p.grl, p.frl}, p.calc});
  return t;
}

// Centre readings of the given chainages and levels.
std::vector<TableLine> centres(const std::vector<std::pair<std::string, std::string>>& chnLevels) {
  std::vector<Pt> pts;
  for (const auto& [c, l] : chnLevels) pts.push_back({c, "", "0", "", l, l});
  return table(pts);
}

// First the given numbers, then 0.9 for ever (a sight of 3.6 m on a 4 m staff, 0.63 m short).
levelbooks::Random scripted(std::vector<float> first) {
  return [first, i = std::size_t{0}]() mutable { return i < first.size() ? first[i++] : 0.9f; };
}

sheet::Workbook write(const levelbooks::BookResult& r) {
  sheet::Workbook book;
  levelbooks::CellWriter w(book);
  for (const auto& c : r.cells) w.eX11(c.row, c.column, c.flag, c.value, c.bold, c.result);
  EXPECT_EQ(w.failures(), 0) << w.firstFailure();
  return book;
}

class LevelBook : public ::testing::Test {
 protected:
  // Makes the book, saves it, reads it back and works it out; no fault is allowed.
  bookcheck::Book roundTrip(const std::vector<TableLine>& t, const BookSettings& s,
                            const levelbooks::Random& u) {
    levelbooks::BookResult r = levelbooks::levelBook(t, s, u);
    EXPECT_EQ(r.error, BookError::None);
    sheet::Workbook book = write(r);
    const auto file =
        std::filesystem::path(dir.path().toStdString()) / ("book" + std::to_string(++saved) + ".xlsx");
    EXPECT_TRUE(book.saveAs(file).saved);
    bookcheck::Book b = bookcheck::check(sheet::XlsxReader(file).activeSheet());
    EXPECT_EQ(b.faults, std::vector<std::string>{});
    return b;
  }
  QTemporaryDir dir;
  int saved = 0;
};

// A road that climbs and drops by more than a staff between readings, with side readings.
std::vector<TableLine> hillyRoad() {
  std::vector<Pt> pts;
  for (int i = 0; i < 30; ++i) {
    const double base = 100 + 9 * std::sin(i / 3.0) + i * 0.37;
    char chn[16], c[16], l[16], r[16];
    std::snprintf(chn, sizeof chn, "01-%03d", i * 30);
    std::snprintf(c, sizeof c, "%.3f", base);
    std::snprintf(l, sizeof l, "%.3f", base - 0.412);
    std::snprintf(r, sizeof r, "%.3f", base + 0.288);
    pts.push_back({chn, "", "0", "", c, c});
    pts.push_back({chn, "3.5", "", "", l, l});
    pts.push_back({chn, "", "", "4.25", r, r, i % 4 == 0});
  }
  return table(pts);
}

TEST_F(LevelBook, PointRowsCloseOnTheStoredLevelsWhateverTheSights) {
  const auto t = hillyRoad();
  for (const BookSettings& s :
       {BookSettings{}, BookSettings{"87.5", "5.0", "50", true}, BookSettings{"120", "6.0", "500", false},
        BookSettings{"100", "1", "0", true}}) {
    for (std::uint32_t seed : {1u, 7u, 2024u}) {
      SCOPED_TRACE("staff " + s.staff + " seed " + std::to_string(seed));
      levelbooks::Rnd rnd(seed);
      bookcheck::Book b = roundTrip(t, s, [&] { return rnd(); });
      const auto points = b.points();
      ASSERT_EQ(points.size(), t.size() - 1);
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(vb::CStr(points[i].rl), vb::CStr(vb::Val(t[i + 1].cells[5])));
        EXPECT_EQ(points[i].left + points[i].cen + points[i].right,
                  t[i + 1].cells[2] + t[i + 1].cells[3] + t[i + 1].cells[4]);
      }
      EXPECT_GT(b.changePoints(), 0);
      EXPECT_GE(b.firstHi - b.tbm, 0.0);
      EXPECT_LE(b.firstHi - b.tbm, 2.99 + 1e-9);
    }
  }
}

TEST_F(LevelBook, ChangePointChainsMoveTheInstrumentByAtLeastTheSafeStep) {
  struct Case {
    const char* tbm;
    double direction;  // +1 a rising chain, -1 a falling one
  };
  for (const Case& c : {Case{"50", 1}, Case{"150", -1}}) {
    for (std::uint32_t seed : {3u, 11u}) {
      levelbooks::Rnd rnd(seed);
      bookcheck::Book b = roundTrip(centres({{"00-000", "100.000"}, {"00-010", "100.500"}}),
                                    {c.tbm, "4.0", "200", true}, [&] { return rnd(); });
      double hi = b.firstHi;
      int chain = 0;
      for (const auto& r : b.rows) {
        if (!r.changePoint) break;
        EXPECT_GE(c.direction * (r.hi - hi), 2.62 - 1e-9) << "row " << r.n;
        hi = r.hi;
        ++chain;
      }
      EXPECT_GE(chain, 12) << c.tbm;
    }
  }
}

TEST_F(LevelBook, StaffReadingLimitsPlaceChangePoints) {
  // The first draw gives a back sight of 1.5 on the bench mark 100: the H.I. is 101.5.
  struct Case {
    const char* level;
    int changePoints;
    double rise;  // sign of the first change point's move
  };
  const Case cases[] = {{"101.496", 1, 1},   // 4 mm below the H.I.
                        {"101.495", 0, 0},   // 5 mm: still on the staff
                        {"103.000", 1, 1},   // above the H.I.
                        {"97.500", 0, 0},    // exactly a staff below
                        {"97.499", 1, -1}};  // more than a staff below
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    bookcheck::Book b = roundTrip(centres({{"00-000", c.level}, {"00-000", c.level}}),
                                  {"100", "4.0", "200", true}, scripted({0.5f}));
    EXPECT_DOUBLE_EQ(b.firstHi, 101.5);
    EXPECT_EQ(b.changePoints(), c.changePoints);
    if (c.changePoints) {
      EXPECT_GT(c.rise * (b.rows.front().hi - b.firstHi), 0);
    }
  }
}

TEST_F(LevelBook, DistanceChangePointsComeStrictlyBeyondTheMaximumDistance) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> points;
    const char* maxDistance;
    int changePoints;
  };
  const Case cases[] = {
      {{{"00-000", "99.000"}, {"00-200", "99.100"}}, "200", 0},
      {{{"00-000", "99.000"}, {"00-200.1", "99.100"}}, "200", 1},
      {{{"00-000", "99.000"}, {"00-200.1X", "99.100"}}, "200", 1},
      {{{"00-000", "99.000"}, {"00-000", "99.200"}, {"00-010", "99.100"}}, "0", 1},
      {{{"00-000", "99.000"}, {"00-000", "99.200"}, {"00-010", "99.100"}}, "", 1},
      {{{"00-000", "99.000"}, {"00-000", "99.200"}, {"00-010", "99.100"}}, "-1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("max ") + c.maxDistance + " last " + c.points.back().first);
    bookcheck::Book b = roundTrip(centres(c.points), {"100", "4.0", c.maxDistance, true}, scripted({0.5f}));
    EXPECT_EQ(b.changePoints(), c.changePoints);
    // At a distance change point the instrument moves on the point itself: its R.L. is the
    // point's level and the point's I.S. is the new back sight (both to the sheet's rounding).
    for (std::size_t i = 0; i + 1 < b.rows.size(); ++i) {
      if (!b.rows[i].changePoint) continue;
      const auto& cp = b.rows[i];
      const auto& next = b.rows[i + 1];
      EXPECT_NEAR(cp.rl, next.rl, 0.0005 + 1e-9);
      EXPECT_NEAR(next.is, cp.bs, 0.0011);
    }
  }
}

TEST_F(LevelBook, DistanceChangePointOverTheStaffIsShortenedOnlyOnce) {
  // H.I. 101.5, the point 3.9 below it; a short sight of 0.63 on top makes 4.53, over the
  // 4 m staff: 0.15 comes off once and the point is read at 4.38, still above the staff.
  bookcheck::Book b = roundTrip(centres({{"00-000", "99.000"}, {"00-300", "97.600"}}),
                                {"100", "4.0", "200", true}, scripted({0.5f}));
  ASSERT_EQ(b.rows.size(), 3u);
  ASSERT_TRUE(b.rows[1].changePoint);
  EXPECT_NEAR(b.rows[1].bs, 4.38, 1e-9);
  EXPECT_NEAR(b.rows[1].fs, 3.9, 1e-9);
  EXPECT_NEAR(b.rows[2].is, 4.38, 1e-9);
}

TEST_F(LevelBook, RowsWithoutALevelAreLeftOutAndTheChosenColumnGivesTheLevels) {
  const auto t = table({{"00-000", "", "0", "", "100.000", "100.800"},
                        {"00-000", "2", "", "", "", ""},
                        {"00-010", "", "0", "", "100.100", "100.900"}});
  for (bool grl : {true, false}) {
    levelbooks::Rnd rnd(5);
    bookcheck::Book b = roundTrip(t, {"100", "4.0", "200", grl}, [&] { return rnd(); });
    std::vector<double> levels;
    for (const auto& p : b.points()) levels.push_back(p.rl);
    EXPECT_EQ(levels, grl ? (std::vector<double>{100.0, 100.1}) : (std::vector<double>{100.8, 100.9}));
  }
}

TEST(LevelBookCells, HeadingsAndBenchMarkAreBoldAndCalculatedReadingsBlue) {
  const auto t = table({{"00-000", "", "0", "", "100.000", "100.000"},
                        {"00-000", "", "", "2.5", "99.900", "99.900", true},
                        {"00-010", "", "0", "", "100.100", "100.100"}});
  levelbooks::Rnd rnd(9);
  const auto r = levelbooks::levelBook(t, {}, [&] { return rnd(); });
  ASSERT_EQ(r.error, BookError::None);
  sheet::Workbook book = write(r);
  const sheet::Worksheet& ws = book.sheet("Sheet1");
  for (const auto& [ref, cell] : ws.cells()) {
    const std::string at = sheet::cellName(ref.row, ref.column);
    EXPECT_EQ(cell.bold(), ref.row <= 2) << at;
    // Row 4 is the calculated reading's (no change point before it with these levels).
    const bool blue = ref.row == 4 && cell.kind() != sheet::CellKind::Empty;
    EXPECT_EQ(cell.color().has_value(), blue) << at;
    if (blue) {
      EXPECT_EQ(*cell.color(), levelbooks::kCalculatedFont) << at;
    }
  }
  EXPECT_EQ(ws.find("C4")->value(), "2.5");
  EXPECT_EQ(ws.find("H4")->value(), "99.900");
  EXPECT_EQ(ws.find("G2")->value(), "=H2+D2");
  EXPECT_EQ(ws.find("E4")->value(), "=G$2-H4");
}

TEST(LevelBookRefusals, NothingIsMadeFromAShortTableAShortStaffOrAnEndlessBook) {
  struct Case {
    std::vector<TableLine> table;
    const char* staff;
    const char* tbm;
    BookError error;
  };
  const auto two = centres({{"00-000", "100.000"}, {"00-010", "100.000"}});
  const Case cases[] = {
      {table({}), "4.0", "100", BookError::TooFewRows},
      {centres({{"00-000", "100.000"}}), "4.0", "100", BookError::TooFewRows},
      {two, "0.5", "100", BookError::StaffTooShort},
      {two, "0.99", "100", BookError::StaffTooShort},
      {two, "0", "100", BookError::StaffTooShort},
      {two, "", "100", BookError::StaffTooShort},
      {two, "abc", "100", BookError::StaffTooShort},
      {two, "-4", "100", BookError::StaffTooShort},
      {two, "1e39", "100", BookError::StaffTooShort},
      {two, "4.0", "-10000000", BookError::TooLong},
      {two, "1", "100", BookError::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.staff) + " " + c.tbm);
    levelbooks::Rnd rnd(1);
    const auto r = levelbooks::levelBook(c.table, {c.tbm, c.staff, "200", true}, [&] { return rnd(); });
    EXPECT_EQ(r.error, c.error);
    if (c.error != BookError::None) {
      EXPECT_TRUE(r.cells.empty());
    }
  }
}

}  // namespace
