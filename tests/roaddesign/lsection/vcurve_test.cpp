// Vertical curves on plain data: the apexes of a grade line, the points of a design and their
// levels against the parabola worked out apart from the engine.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "roaddesign/lsection/vcurve.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace {

using lsection::ApexCells;
using lsection::PointKind;
using lsection::PointRow;
namespace pcol = lsection::pcol;

// Apexes of grade points given as chainage, distance and level texts, with curve lengths.
std::vector<ApexCells> apexes(const std::vector<lsection::GradeRow>& rows,
                              const std::vector<std::string>& lvc) {
  // The grade rows carry no curve lengths, so these are written into the cells afterwards. Grades
  // and changes of grade are already worked out by then, from chainage, distance and level alone.
  std::vector<ApexCells> a = lsection::apexCells(rows);
  // Stops at the shorter of the two lists: an apex without a text keeps the length cell it came
  // with, and surplus texts are ignored.
  for (size_t i = 0; i < lvc.size() && i < a.size(); ++i) a[i].lvc = lvc[i];
  return a;
}

// The worked example's grade line: 2 % up to the apex at 1,000 m (level 100), then 1 % down.
std::vector<ApexCells> workedLine(const std::string& lvc) {
  // The length goes to the middle apex; the first and last get an empty one and so stay plain
  // grade points. With an empty text the whole line has no curve.
  return apexes({{"00-900", "--", "98"}, {"01-000", "100", "100"}, {"01-100", "100", "99"}}, {"", lvc, ""});
}

// Picks a curve's points by the text in their curve-number cell. Grade points have that cell empty
// and drop out. Numbers count the curves and not the apexes: a lone curve at apex 3 is still curve
// 1.
std::vector<PointRow> curveRows(const lsection::Design& d, int curveNo) {
  std::vector<PointRow> out;
  for (const PointRow& p : d.rows)
    if (p.cells[pcol::CNo] == std::to_string(curveNo)) out.push_back(p);
  return out;
}

// Turns a chainage text into metres, 01-050 into 1050, so that positions can be compared as
// offsets from an apex.
double metres(std::string chn) { return road::objG2().StoF(chn); }

TEST(VerticalCurveApexes, GradesAndChangesOfGradeFromTheGradePoints) {
  const std::vector<ApexCells> a = lsection::apexCells({{"00-000", "--", "100"},
                                                        {"00-300", "300", "103"},
                                                        {"00-300", "--", "104"},
                                                        {"00-600", "300.", "100.5"}});
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].grade, "");
  EXPECT_EQ(a[1].grade, "1.0000");
  EXPECT_EQ(a[2].grade, "0.0000") << "a second grade point at one chainage has no grade";
  EXPECT_EQ(a[3].grade, "-1.1667");
  EXPECT_EQ(a[0].diff, "");
  // The change of grade compares an apex's own grade with the next one's and drops the sign: 1 to
  // 0 gives 1.00, 0 to -1.1667 gives 1.17. It needs a grade on both sides, so the first and last
  // apex have none.
  EXPECT_EQ(a[1].diff, "1.00");
  EXPECT_EQ(a[2].diff, "1.17");
  EXPECT_EQ(a[3].diff, "") << "the last apex has no change of grade";
  EXPECT_EQ(a[1].frl, "103");
  // The distance keeps its text as typed, trailing point included; it is not formatted again.
  EXPECT_EQ(a[3].dist, "300.");
}

TEST(VerticalCurveApexes, TheGridsTrailingEmptyRowIsNoApex) {
  // Row 0 is the heading, rows 1 and 2 hold grade points and row 3 is left blank. Columns 1, 2 and
  // 4 are read as chainage, distance and level.
  forms::FlexGrid g(4, 6);
  g.setTextMatrix(1, 1, "00-000");
  g.setTextMatrix(1, 2, "--");
  g.setTextMatrix(1, 4, "100");
  g.setTextMatrix(2, 1, "00-100");
  g.setTextMatrix(2, 2, "100");
  g.setTextMatrix(2, 4, "102");
  const auto rows = lsection::gradeRowsOf(g);
  ASSERT_EQ(rows.size(), 2u);
  // A curve at the last apex stays on its grade line: its outgoing grade is its incoming one.
  const lsection::Design d = lsection::design(5, apexes(rows, {"", "40"}));
  // A length of 40 around 00-100 runs from 00-080 to 00-120, which at 5 m makes nine points.
  const auto points = curveRows(d, 1);
  ASSERT_EQ(points.size(), 9u);
  for (const PointRow& p : points) {
    EXPECT_EQ(p.cells[pcol::Yn], "0.000") << p.cells[pcol::Chn];
    EXPECT_EQ(p.cells[pcol::G2], "2");
    // Compared as numbers because the two cells are written differently: a level can stand as
    // 99.000 in one and as 99 in the other.
    EXPECT_EQ(vb::Val(p.cells[pcol::Final]), vb::Val(p.cells[pcol::Frl]));
  }
  EXPECT_EQ(points.front().cells[pcol::Chn], "00-080");
  EXPECT_EQ(points.back().cells[pcol::Chn], "00-120");
  // The incoming 2 % is carried 20 m past the apex: 102 + 0.4.
  EXPECT_EQ(points.back().cells[pcol::Frl], "102.400");
}

// The curve of 100 m runs from 00-950 to 01-050, 21 points at 5 m, and a grade point at either end
// brings the rows to 23. The apex has no grade-point row of its own; it appears as the curve's
// middle point.
TEST(VerticalCurveDesign, TheWorkedExampleDigitForDigit) {
  const lsection::Design d = lsection::design(5, workedLine("100"));
  EXPECT_EQ(d.overlap, "");
  ASSERT_EQ(d.rows.size(), 23u);
  const auto points = curveRows(d, 1);
  ASSERT_EQ(points.size(), 21u);
  using Cells = std::vector<std::string>;
  // Lists the cells in one fixed order so that a whole row is compared at once. The kind is no
  // cell and is checked separately.
  auto cells = [](const PointRow& p) {
    return Cells{p.cells[pcol::SNo], p.cells[pcol::Chn],   p.cells[pcol::Dist], p.cells[pcol::Xn],
                 p.cells[pcol::Frl], p.cells[pcol::G1],    p.cells[pcol::G2],   p.cells[pcol::Lvc],
                 p.cells[pcol::Yn],  p.cells[pcol::Final], p.cells[pcol::CNo],  p.cells[pcol::Grl]};
  };
  EXPECT_EQ(cells(d.rows[0]), (Cells{"1", "00-900", "", "--", "98", "", "--", "", "--", "98", "", ""}));
  EXPECT_EQ(d.rows[0].kind, PointKind::G);
  EXPECT_EQ(cells(points[0]),
            (Cells{"2", "00-950", "50", "0", "99.000", "2", "-1", "100", "0.000", "99", "1", ""}));
  // The offset from the grade line is the change of grade times Xn squared over twice the length:
  // 0.03 * 25 / 200 = 0.00375, written as 0.004. The final level is the grade-line level less that
  // offset, 99.100 - 0.004.
  EXPECT_EQ(cells(points[1]),
            (Cells{"3", "00-955", "5", "5", "99.100", "2", "-1", "100", "0.004", "99.096", "1", ""}));
  EXPECT_EQ(cells(points[10]),
            (Cells{"12", "01-000", "5", "50", "100.000", "2", "-1", "100", "0.375", "99.625", "1", ""}));
  // The grade-line level goes on along the incoming 2 % even beyond the apex, hence 101.000 here.
  // Taking off 0.03 * 10000 / 200 = 1.5 leaves 99.5, which is also the level on the outgoing
  // grade, 100 - 0.5.
  EXPECT_EQ(cells(points[20]),
            (Cells{"22", "01-050", "5", "100", "101.000", "2", "-1", "100", "1.500", "99.5", "1", ""}));
  // The distance is measured from the previous row, the curve's end at 01-050, so it is 50 and not
  // the 100 typed between the grade points.
  EXPECT_EQ(cells(d.rows[22]),
            (Cells{"23", "01-100", "50", "--", "99", "-1.0000", "--", "", "--", "99", "", ""}));
  for (size_t i = 0; i < points.size(); ++i) {
    const PointKind want = i == 0    ? PointKind::S
                           : i == 10 ? PointKind::A
                           : i == 20 ? PointKind::E
                                     : PointKind::None;
    EXPECT_EQ(points[i].kind, want) << i;
  }
}

// When the steps from the curve's start do not land on the apex, the apex is put in as an extra
// point and the second half is stepped afresh from it. For 45 m at 5 m the points run from -22 to
// -2, then 0, then 5 to 20; the next step, 25, would pass the half length of 22.5, so the curve
// ends at 20.
TEST(VerticalCurveDesign, ApexMissedByTheStepping) {
  struct Case {
    const char* name;
    int interval;
    std::string lvc;
    std::vector<double> offsets;  // metres from the apex
    std::string apexXn;
  };
  const std::vector<Case> cases = {
      {"L 45 at 5", 5, "45", {-22, -17, -12, -7, -2, 0, 5, 10, 15, 20}, "22.5"},
      {"L 100 at 3",
       3,
       "100",
       {-50, -47, -44, -41, -38, -35, -32, -29, -26, -23, -20, -17, -14, -11, -8, -5, -2,
        0,   5,   8,   11,  14,  17,  20,  23,  26,  29,  32,  35,  38,  41,  44, 47, 50},
       "50"},
      {"second half without points", 5, "8", {-4, 0}, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto points = curveRows(lsection::design(c.interval, workedLine(c.lvc)), 1);
    ASSERT_EQ(points.size(), c.offsets.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_DOUBLE_EQ(metres(points[i].cells[pcol::Chn]) - 1000, c.offsets[i]) << i;
      // The last point is tested first because it outranks the apex: with a length of 8 the second
      // half would begin at 5, beyond the half length of 4, so the apex itself closes the curve
      // and is marked as its end.
      const PointKind want = i + 1 == points.size() ? PointKind::E
                             : i == 0               ? PointKind::S
                             : c.offsets[i] == 0    ? PointKind::A
                                                    : PointKind::None;
      EXPECT_EQ(points[i].kind, want) << i;
      if (c.offsets[i] == 0) {
        // The apex's Xn is exactly half the length, 22.5 for 45 m, although the first point stands
        // on a whole metre 22 m before it.
        EXPECT_EQ(points[i].cells[pcol::Xn], c.apexXn);
        EXPECT_EQ(points[i].cells[pcol::Frl], "100.000");
      }
    }
  }
}

// The first point after a missed apex lies 5 m on whatever the interval; the interval of 3 takes
// over from there, giving 5 and 8. The next, 11, lies past the half length of 10. Both curves are
// checked so that stepping state carried from the first into the second would show.
TEST(VerticalCurveDesign, EveryMissedApexStartsItsSecondHalfFiveMetresOn) {
  const auto a = apexes(
      {{"00-000", "--", "100"}, {"00-100", "100", "101"}, {"00-200", "100", "100"}, {"00-300", "100", "101"}},
      {"", "20", "20", ""});
  const lsection::Design d = lsection::design(3, a);
  for (int curve : {1, 2}) {
    const auto points = curveRows(d, curve);
    std::vector<double> offsets;
    // The grade points stand 100 m apart from 00-000, so curve 1 has its apex at 100 m and curve 2
    // at 200 m.
    const double apex = curve * 100.0;
    for (const PointRow& p : points) offsets.push_back(metres(p.cells[pcol::Chn]) - apex);
    EXPECT_EQ(offsets, (std::vector<double>{-10, -7, -4, -1, 0, 5, 8}));
  }
}

// A length of "0" counts as no curve just as an empty one does, so the rows are the three grade
// points with their typed levels as both grade-line and final level.
TEST(VerticalCurveDesign, AllCurveLengthsEmptyGiveOneGradePointRowEach) {
  const lsection::Design d = lsection::design(
      5, apexes({{"00-000", "--", "100.5"}, {"00-250", "250", "101.25"}, {"00-400X", "150", "99.125"}},
                {"", "0", ""}));
  ASSERT_EQ(d.rows.size(), 3u);
  const std::vector<std::string> finals = {"100.5", "101.25", "99.125"};
  const std::vector<std::string> dists = {"", "250", "150"};
  for (size_t i = 0; i < 3; ++i) {
    const PointRow& p = d.rows[i];
    EXPECT_EQ(p.kind, PointKind::G);
    EXPECT_EQ(p.cells[pcol::Final], finals[i]);
    EXPECT_EQ(p.cells[pcol::Frl], finals[i]);
    EXPECT_EQ(p.cells[pcol::CNo], "");
    EXPECT_EQ(p.cells[pcol::Dist], dists[i]);
  }
  // A letter after the metres is accepted and the chainage text passes through unchanged.
  EXPECT_EQ(d.rows[2].cells[pcol::Chn], "00-400X");
  EXPECT_EQ(d.rows[1].cells[pcol::Lvc], "0");
}

// The interval is the step along the curve, and a step of 0 or less would not move towards its
// end. The exception has to come before any rows are returned; reaching the line after the call is
// the failure.
TEST(VerticalCurveDesign, AnIntervalBelowOneMetreIsRefused) {
  for (int interval : {0, -5}) {
    try {
      lsection::design(interval, workedLine("100"));
      ADD_FAILURE() << interval;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), lsection::kIntervalRefusal);
    }
  }
}

// A curve at the first apex would lie half before the grade line: refused, naming the apex. One
// at the last apex stays on its incoming grade.
TEST(VerticalCurveDesign, ACurveAtTheFirstApexIsRefusedAndOneAtTheLastStaysOnItsGrade) {
  // 0.6 is refused as a curve while 0.4, in the second loop, passes as none, which fits a length
  // taken to whole metres before it is tested against 0.
  for (const char* lvc : {"40", "0.6"}) {
    SCOPED_TRACE(lvc);
    auto a = workedLine("");
    a[0].lvc = lvc;
    try {
      lsection::design(5, a);
      ADD_FAILURE() << "designed";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(),
                   "Apex 1 (00-900) starts the grade line: no grade comes into it, so it takes no vertical "
                   "curve. Empty its Lvc. and design again.");
    }
  }
  for (const char* none : {"", "0", "0.4", "-20"}) {
    auto a = workedLine("");
    a[0].lvc = none;
    EXPECT_EQ(lsection::design(5, a).rows.size(), 3u) << none;
  }
  auto a = workedLine("");
  a[2].lvc = "20";
  // A length of 20 around 01-100 gives the points 01-090 to 01-110, five at 5 m. With no outgoing
  // grade the change of grade is 0, and so are the offsets.
  const std::vector<PointRow> last = curveRows(lsection::design(5, a), 1);
  ASSERT_EQ(last.size(), 5u);
  for (const PointRow& p : last) EXPECT_EQ(p.cells[pcol::Yn], "0.000") << p.cells[pcol::Chn];
}

// Design refuses, by apex row and cell, what it cannot use: a chainage, level, distance or grade
// that is no number or none a road has, a comma anywhere, a curve length the store cannot hold or
// that reaches before the road's start or to a level no road has.
TEST(VerticalCurveDesign, CellsItCannotUseAreRefusedByApexAndColumn) {
  namespace acol = lsection::acol;
  // The apex number counts from 1, as in the messages. The flag tells refusals that follow from
  // the cell texts from those that show up once points are placed.
  struct Case {
    const char* what;
    std::vector<ApexCells> apexes;
    int apex, col;
    std::string message;       // its start
    bool fromTheCells = true;  // refused before any point is worked out
  };
  // Spoils one cell of the worked line and leaves the rest sound, so that a refusal can have one
  // cause. The index counts from 0 while the expected apex counts from 1: index 2 pairs with apex
  // 3. The conditional chain picks the cell to assign to, and a column it does not name falls to
  // the curve length.
  auto line = [](int at, int col, const std::string& text, const std::string& lvc = "100") {
    std::vector<ApexCells> a = workedLine(lvc);
    ApexCells& c = a[static_cast<size_t>(at)];
    (col == acol::Chn     ? c.chn
     : col == acol::Dist  ? c.dist
     : col == acol::Frl   ? c.frl
     : col == acol::Grade ? c.grade
                          : c.lvc) = text;
    return a;
  };
  // The last two cases have sound cells and fail on geometry. A length of 100 at 00-030 would
  // start at 30 - 50 = -20 m. A rise of 1 m over a typed 0.001 m is a slope of 1000 m per metre,
  // so 40 m before the apex the level is 101 - 40000 = -39899.
  const std::vector<Case> cases = {
      {"a length beyond the number range", workedLine("99999999999"), 2, acol::Lvc,
       "Apex 2 (01-000), Lvc.: \"99999999999\" is not a curve length (whole metres up to 32767). Nothing was "
       "designed."},
      {"a length beyond the store", workedLine("32768"), 2, acol::Lvc,
       "Apex 2 (01-000), Lvc.: \"32768\" is not"},
      {"a length with a comma", workedLine("1,5"), 2, acol::Lvc,
       "Apex 2 (01-000), Lvc.: \"1,5\" is not a number the project can store (at most 3.4E+38 either way): "
       "use a point for decimals. Nothing was designed."},
      {"a chainage of 1250 metres", line(1, acol::Chn, "00-1250"), 2, acol::Chn,
       "Apex 2, Chainage: \"00-1250\" is not a chainage (like 02-540). Nothing was designed."},
      {"a chainage beyond the number range", line(2, acol::Chn, "1E400"), 3, acol::Chn,
       "Apex 3, Chainage: \"1E400\" is not a chainage"},
      {"a level without a number", line(2, acol::Frl, "abc"), 3, acol::Frl,
       "Apex 3 (01-100), F.R.L.: \"abc\" holds no number; it must be a level (from -10,000 to 10,000 m). "
       "Nothing was designed."},
      {"a level of a number and more", line(2, acol::Frl, "101.5/2"), 3, acol::Frl,
       "Apex 3 (01-100), F.R.L.: \"101.5/2\" is not a number; it must be a level (from -10,000 to 10,000 m). "
       "Nothing was designed."},
      {"a level with a comma", line(0, acol::Frl, "98,5"), 1, acol::Frl,
       "Apex 1 (00-900), F.R.L.: \"98,5\" is not a level (from -10,000 to 10,000 m): use a point for "
       "decimals."},
      {"a level no road has", line(1, acol::Frl, "1e39"), 2, acol::Frl,
       "Apex 2 (01-000), F.R.L.: \"1e39\" is not a level"},
      {"no level at all", line(1, acol::Frl, " "), 2, acol::Frl,
       "Apex 2 (01-000), F.R.L.: the grade point has no level; give it one in the grade-point grid. Nothing "
       "was designed."},
      {"a distance of a sign alone", line(2, acol::Dist, "-"), 3, acol::Dist,
       "Apex 3 (01-100), Dist.: \"-\" holds no number"},
      {"a grade without a number", line(2, acol::Grade, "NaN"), 3, acol::Grade,
       "Apex 3 (01-100), Grade: \"NaN\" holds no number"},
      {"a curve at the first apex", line(0, acol::Lvc, "40", ""), 1, acol::Lvc,
       "Apex 1 (00-900) starts the grade line"},
      {"a curve beginning before the road's start",
       apexes({{"00-000", "--", "100"}, {"00-030", "30", "101"}, {"00-100", "70", "100"}}, {"", "100", ""}),
       2, acol::Lvc,
       "Apex 2 (00-030), Lvc.: a curve of 100 m would begin 20 m before the road's start. Shorten it. "
       "Nothing "
       "was designed.",
       false},
      // A grade of 100,000 % from a distance typed as 0.001 m: the curve starts 40,000 m lower.
      {"a curve reaching a level no road has",
       apexes({{"00-000", "--", "100"}, {"00-100", "0.001", "101"}, {"00-200", "100", "101"}},
              {"", "80", ""}),
       2, acol::Lvc, "Apex 2 (00-100), Lvc., the level at 00-060: \"-39899", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The check on the cells alone must find nothing in the geometric cases, while design refuses
    // in either kind.
    EXPECT_EQ(lsection::apexRefusal(c.apexes).has_value(), c.fromTheCells);
    try {
      lsection::design(5, c.apexes);
      ADD_FAILURE() << "designed";
    } catch (const lsection::ApexRefusal& e) {
      EXPECT_EQ(e.apex, c.apex);
      EXPECT_EQ(e.col, c.col);
      // Compares the beginning only, so an entry may leave off the tail of a long message.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
  // "--" and an empty distance or grade are none; a length of 0 or below is no curve.
  auto sound = workedLine("0");
  sound[1].dist = "--";
  sound[0].grade = "";
  EXPECT_FALSE(lsection::apexRefusal(sound).has_value());
  EXPECT_EQ(lsection::design(5, sound).rows.size(), 3u);
}

TEST(VerticalCurveDesign, OverlappingCurvesAreNamed) {
  const auto a = apexes(
      {{"00-000", "--", "100"}, {"00-050", "50", "101"}, {"00-100", "50", "100"}, {"00-200", "100", "101"}},
      {"", "80", "80", ""});
  // Curve 1 runs from 00-010 to 00-090 and curve 2 starts at 00-060. Design does not throw for
  // this: it still returns the rows, with the clash told in the overlap text.
  const lsection::Design d = lsection::design(5, a);
  EXPECT_EQ(
      d.overlap,
      "The curves at apex 2 (00-050) and apex 3 (00-100) overlap: the point at 00-060 lies before the point "
      "at 00-090 above it. Shorten their curve lengths and design again.");
  // This check sees the rows alone and so names points, not apexes: the first grade point is 1,
  // the 17 points of curve 1 are 2 to 18, and curve 2 begins at 19.
  EXPECT_EQ(
      lsection::overlapRefusal(d.rows),
      "The chainage of point 19 (00-060) lies before that of point 18 (00-090): the curves overlap, nothing "
      "is saved or attached. Shorten their curve lengths and design again.");
  EXPECT_EQ(lsection::overlapRefusal(lsection::design(5, workedLine("100")).rows), "");
}

// The final levels lie on the symmetric parabola between the two grade lines, worked out here
// apart from the engine, for crests and sags, even and odd lengths, every interval and two apex
// chainages (the second far enough along for single precision to show in the chainages).
TEST(VerticalCurveDesign, FinalLevelsLieOnTheParabola) {
  // The level is that of the apex, the two grades are in percent and the length is in metres.
  struct Case {
    double apex;  // metres
    double f, g1, g2;
    int length;
  };
  const std::vector<Case> cases = {
      {1000, 100, 2, -1, 100},     {1000, 100, -1.5, 2.25, 45},   {1000, 250.5, 0.75, -3.25, 47},
      {12340, 87.125, -2, 1, 120}, {12340, 87.125, 3.5, 0.5, 33}, {12340, 412.75, -0.25, -4, 64},
  };
  for (const Case& c : cases) {
    float start = static_cast<float>(c.apex - 200);
    const std::string before = road::objG2().FToS(start);
    float at = static_cast<float>(c.apex), after = static_cast<float>(c.apex + 200);
    const std::string apexChn = road::objG2().FToS(at), afterChn = road::objG2().FToS(after);
    // The outer grade points lie 200 m from the apex, so a grade of g percent changes the level by
    // 2 * g. The longest curve, 120 m, reaches 60 m from its apex and stays well inside them.
    const auto a = apexes({{before, "--", vb::Format(c.f - 2 * c.g1, "#0.000")},
                           {apexChn, "200", vb::Format(c.f, "#0.000")},
                           {afterChn, "200", vb::Format(c.f + 2 * c.g2, "#0.000")}},
                          {"", std::to_string(c.length), ""});
    for (int interval = 1; interval <= 5; ++interval) {
      SCOPED_TRACE(apexChn + " L " + std::to_string(c.length) + " at " + std::to_string(interval));
      const lsection::Design d = lsection::design(interval, a);
      ASSERT_EQ(d.overlap, "");
      const auto points = curveRows(d, 1);
      ASSERT_GE(points.size(), 2u);
      const std::vector<lsection::VCurRow> stored = lsection::vcurRows(points);
      const double g1 = c.g1 / 100, g2 = c.g2 / 100, len = c.length;
      // The level where the curve leaves the incoming grade. For the first case it is 100 - 0.02 *
      // 50 = 99.
      const double y0 = c.f - g1 * len / 2;
      for (size_t i = 0; i < points.size(); ++i) {
        const double xn = vb::Val(points[i].cells[pcol::Xn]);
        // The point lies where its Xn says, to the single-precision chainage's millimetre.
        EXPECT_NEAR(metres(points[i].cells[pcol::Chn]) - (c.apex - len / 2), xn, 0.002) << i;
        // The half metre allows for a start set to a whole metre when half an odd length ends in
        // .5.
        EXPECT_GE(xn, -0.5);
        EXPECT_LE(xn, len + 0.5);
        // The incoming grade line plus the bend of the parabola. In the first case, at Xn 50, it
        // is 99 + 1 - 0.375 = 99.625.
        const double y = y0 + g1 * xn + (g2 - g1) * xn * xn / (2 * len);
        // The grade-line level and the offset are each written to a millimetre, so together they
        // can be off by 0.001; the small rest covers the single precision of the stored level.
        EXPECT_NEAR(stored[i].ffrl, y, 0.001 + 5e-5) << i << " Xn " << xn;
      }
      EXPECT_EQ(points.front().kind, PointKind::S);
      EXPECT_EQ(points.back().kind, PointKind::E);
    }
  }
}

// A point without a special kind gets "C" if it belongs to a curve. An empty or zero curve number
// leaves the remark empty, even for a start point, but a grade point keeps its "G" with or without
// a number.
TEST(VerticalCurveStore, RemarksComeFromTheKindAndTheCurveNumber) {
  struct Case {
    PointKind kind;
    const char* cno;
    const char* remk;
  };
  for (const Case& c : std::vector<Case>{{PointKind::S, "1", "S"},
                                         {PointKind::A, "2", "A"},
                                         {PointKind::E, "1", "E"},
                                         {PointKind::None, "3", "C"},
                                         {PointKind::G, "", "G"},
                                         {PointKind::G, "1", "G"},
                                         {PointKind::None, "", ""},
                                         {PointKind::S, "0", ""}}) {
    PointRow p;
    p.kind = c.kind;
    p.cells[pcol::CNo] = c.cno;
    EXPECT_EQ(lsection::remarkOf(p), c.remk) << c.cno;
  }
}

TEST(VerticalCurveStore, RowsTakeTheValuesOfTheirCells) {
  lsection::Design d = lsection::design(5, workedLine("100"));
  // Makes 24 rows of which 23 may come back, which shows that a blank row is skipped and not
  // stored as zeros.
  d.rows.push_back({});  // the grid's empty row: no point
  d.rows[0].cells[pcol::Grl] = "97.5";
  const std::vector<lsection::VCurRow> rows = lsection::vcurRows(d.rows);
  ASSERT_EQ(rows.size(), 23u);
  // Cells that are empty or hold "--" are stored as 0. The fractions used here, such as 97.5 and
  // 0.375, are exact in single precision, so whole rows can be compared for equality.
  EXPECT_EQ(rows[0], (lsection::VCurRow{1, "00-900", 0, 0, 98, 0, 0, 0, 0, 98, 0, "G", 97.5f}));
  EXPECT_EQ(rows[11], (lsection::VCurRow{12, "01-000", 5, 50, 100, 2, -1, 100, 0.375f, 99.625f, 1, "A", 0}));
  EXPECT_EQ(rows[22].remk, "G");
  EXPECT_EQ(rows[22].g1, -1);
  // A stored length ends at 32767. A larger one has to throw instead of wrapping round to a wrong
  // value.
  d.rows[3].cells[pcol::Lvc] = "40000";
  EXPECT_THROW(lsection::vcurRows(d.rows), vb::Overflow);
}

}  // namespace
