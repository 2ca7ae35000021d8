// Setting out a curve on plain data: the offset tables along the transition and the long chord,
// their refusals, the comma-separated sheet, the figure of the curve and its element block, and the
// drawing of the figure on a layer of its own.
#include "roaddesign/plan/settingout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cad/document.h"
#include "shared/numbers/vb.h"
#include "tests/support/child_limits.h"

namespace {

using Strings = std::vector<std::string>;

// Only the three lengths and the interval vary between tests. The interval is text like the rest,
// so a case can pass blank or non-numeric input.
plan::SettingOutInput input(std::string radius, std::string transition, std::string chord,
                            std::string interval = "5.00") {
  // The fixed values are the super-elevation 4.741, the fall 2.5 it starts from, the width 7 and
  // the widening 0.6. Five metres along a transition of 22.933 they give 5/22.933 × (4.741 + 2.5)
  // - 2.5 = -0.921 and 7 + 0.6 × 5/22.933 = 7.13.
  return {std::move(radius),  std::move(transition), std::move(chord), "4.741", "2.5", "7", "0.6",
          std::move(interval)};
}

// The worked curve of the curve window: R 150, Ls 22.933, chord 129.719, e 4.741.
plan::SettingOutInput workedCurve() { return input("150", "22.933", "129.719"); }

// Column 0 is the row number, 1 the distance and 2 the offset. Only transition rows go on to 3,
// the super-elevation, and 4, the width, so c must stay below 3 when arc is true.
Strings column(const plan::OffsetTables& t, bool arc, size_t c) {
  Strings out;
  if (arc)
    for (const auto& r : t.arc) out.push_back(r[c]);
  else
    for (const auto& r : t.transition) out.push_back(r[c]);
  return out;
}

// The station is matched as text, so x must be written as the table writes it: "5", not "5.00".
// Where the midpoint repeats a station the first row answers. A station that is absent returns a
// text naming it, which then shows in the failed comparison.
std::string arcOffset(const plan::OffsetTables& t, const std::string& x) {
  for (const auto& r : t.arc)
    if (r[1] == x) return r[2];
  return "none at " + x;
}

TEST(SettingOutTables, AnIntervalOfNoValueIsFiveAndAnyOtherIsKept) {
  // None of these texts gives a number above zero, so each falls back to 5.00 and the table must
  // come out as if 5.00 had been typed.
  for (const char* text : {"", "0", "abc", "-5", "0.00"}) {
    EXPECT_EQ(plan::usableInterval(text), "5.00") << text;
    const plan::OffsetTables t = plan::offsetTables(input("150", "45", "39.55", text));
    EXPECT_EQ(column(t, false, 1), (Strings{"5", "10", "15", "20", "25", "30", "35", "40", "45", "45"}))
        << text;
  }
  // A usable interval comes back as typed, trailing zeros included, although the stations made
  // from it read 10, 20 and so on.
  EXPECT_EQ(plan::usableInterval("10.00"), "10.00");
  EXPECT_EQ(column(plan::offsetTables(input("150", "45", "39.55", "10.00")), false, 1),
            (Strings{"10", "20", "30", "40", "45"}));
}

TEST(SettingOutTables, TransitionStationsStopAtTheLastWholeIntervalThenTheEndRow) {
  struct Case {
    const char* transition;
    const char* interval;
    Strings x;
  };
  // The end row is added whether or not the last station already reached the end. With 47 the
  // stations stop at 45 and 47 follows; with 45 the ninth station is the end itself, so 45 appears
  // twice.
  const Case cases[] = {
      {"45", "5.00", {"5", "10", "15", "20", "25", "30", "35", "40", "45", "45"}},
      {"47", "5.00", {"5", "10", "15", "20", "25", "30", "35", "40", "45", "47"}},
      {"3", "5.00", {"3"}},  // shorter than the interval: the end row alone
      {"2.5", "0.5", {"0.5", "1", "1.5", "2", "2.5", "2.5"}},
  };
  for (const Case& c : cases) {
    const plan::OffsetTables t = plan::offsetTables(input("150", c.transition, "39.55", c.interval));
    EXPECT_EQ(column(t, false, 1), c.x) << c.transition;
    Strings numbers;
    // Numbering starts at 1 and runs on through the end row without a gap.
    for (size_t i = 1; i <= c.x.size(); ++i) numbers.push_back(std::to_string(i));
    EXPECT_EQ(column(t, false, 0), numbers) << c.transition;
  }
}

TEST(SettingOutTables, ArcStationsAroundTheMidpointAndTheEndOfTheChord) {
  struct Case {
    const char* chord;
    Strings x;
  };
  // The midpoint is slotted in by distance: half of 39.55 is 19.775, which falls between 15 and
  // 20. A chord of 4.5 has no whole interval, which leaves just its midpoint and its end.
  const Case cases[] = {
      {"39.55", {"5", "10", "15", "19.775", "20", "25", "30", "35", "39.55"}},
      // Half the chord a station: the midpoint twice; the chord a multiple: its end twice.
      {"40", {"5", "10", "15", "20", "20", "25", "30", "35", "40", "40"}},
      {"4.5", {"2.25", "4.5"}},  // shorter than the interval
  };
  for (const Case& c : cases) {
    const plan::OffsetTables t = plan::offsetTables(input("150", "45", c.chord));
    EXPECT_EQ(column(t, true, 1), c.x) << c.chord;
    // The curve meets the chord at its end, so the offset there is a plain "0", with no decimals
    // and no rounding remainder.
    EXPECT_EQ(t.arc.back()[2], "0") << c.chord;
    EXPECT_EQ(t.arc.back()[0], std::to_string(t.arc.size())) << c.chord;
  }
  // The midpoint of the 39.55 chord carries the mid-ordinate, R - sqrt(R² - (C/2)²).
  const plan::OffsetTables t = plan::offsetTables(input("150", "45", "39.55"));
  // Row 3 is the midpoint, after 5, 10 and 15. The formula goes through the same rounding and text
  // conversion as the table cells, and the literal on the next line pins the value independently:
  // 150 - 148.691 = 1.309.
  EXPECT_EQ(t.arc[3][2], vb::CStr(vb::Round(150 - std::sqrt(150.0 * 150 - 19.775 * 19.775), 3)));
  EXPECT_EQ(t.arc[3][2], "1.309");
}

TEST(SettingOutTables, WorkedCurveOfTheCurveWindow) {
  const plan::OffsetTables t = plan::offsetTables(workedCurve());
  // Offsets follow x³ / (6 R Ls). At 20 that is 8000 / (6 × 150 × 22.933) = 0.388, and at the end
  // it reduces to 22.933² / 900 = 0.584.
  const std::vector<Strings> transition = {
      {"1", "5", "0.006", "-0.921", "7.13"},     {"2", "10", "0.048", "0.657", "7.26"},
      {"3", "15", "0.164", "2.236", "7.39"},     {"4", "20", "0.388", "3.815", "7.52"},
      {"5", "22.933", "0.584", "4.741", "7.60"},
  };
  ASSERT_EQ(t.transition.size(), transition.size());
  for (size_t i = 0; i < transition.size(); ++i)
    EXPECT_EQ(Strings(t.transition[i].begin(), t.transition[i].end()), transition[i]) << i;

  EXPECT_EQ(t.arc.size(), 27u);  // 25 stations, the midpoint, the end
  // An arc offset is the height above the chord at a distance from its midpoint. Station 5 lies
  // 59.8595 from the middle, so sqrt(150² - 59.8595²) - sqrt(150² - 64.8595²) = 137.538 - 135.252
  // = 2.286.
  EXPECT_EQ(arcOffset(t, "5"), "2.286");
  EXPECT_EQ(arcOffset(t, "10"), "4.356");
  EXPECT_EQ(arcOffset(t, "65"), "14.747");
  EXPECT_EQ(arcOffset(t, "125"), "2.163");
  EXPECT_EQ(Strings(t.arc.back().begin(), t.arc.back().end()), (Strings{"27", "129.719", "0"}));
  // The end row's super-elevation is the label's text as it stands.
  plan::SettingOutInput typed = workedCurve();
  // The added zero tells copied text from a recalculated number, which would read 4.741.
  typed.superElevation = "4.7410";
  EXPECT_EQ(plan::offsetTables(typed).transition.back()[3], "4.7410");
}

TEST(SettingOutTables, ACurveOfTheCurveEngineRunsFromItsRadiusDeviationAndTransition) {
  plan::CurveToSetOut c;
  c.radius = 300;
  c.deviation = 40;
  c.transition = 60;
  const plan::CurveSettingOut s = plan::curveSettingOut(c);
  EXPECT_EQ(s.input.radius, "300");
  EXPECT_EQ(s.input.transition, "60.000");
  // The chord spans what the two transitions leave of the deviation. Each takes 60 / (2 × 300)
  // radians, 5.730 degrees to three places, so 40 - 11.46 = 28.54 and 2 × 300 × sin(14.27°) =
  // 147.895.
  EXPECT_EQ(s.input.chord, "147.895");
  const plan::OffsetTables t = plan::offsetTables(s.input);
  // 60 is a multiple of the interval, so the last offset, 60² / (6 × 300) = 2, stands twice: in
  // station row 12 and in end row 13.
  EXPECT_EQ(column(t, false, 2), (Strings{"0.001", "0.009", "0.031", "0.074", "0.145", "0.25", "0.397",
                                          "0.593", "0.844", "1.157", "1.541", "2", "2"}));
  // Only the number, distance and offset are compared, because this curve was given no
  // super-elevation or width.
  EXPECT_EQ(Strings(t.transition.back().begin(), t.transition.back().begin() + 3),
            (Strings{"13", "60", "2"}));
  EXPECT_EQ(arcOffset(t, "5"), "1.226");
  EXPECT_EQ(arcOffset(t, "10"), "2.362");
  EXPECT_EQ(arcOffset(t, "70"), "9.231");
  // Half the chord is 73.9475. The distance cell holds it to three places, so the lookup has to
  // ask for 73.948.
  EXPECT_EQ(arcOffset(t, "73.948"), "9.257");  // the midpoint with the mid-ordinate
  EXPECT_EQ(arcOffset(t, "75"), "9.255");
  EXPECT_EQ(arcOffset(t, "145"), "0.721");
  EXPECT_EQ(t.arc.back()[1], "147.895");
  EXPECT_EQ(t.arc.back()[2], "0");
  EXPECT_EQ(s.texts.deviation, "40");
  EXPECT_EQ(s.texts.transition, "60.000");
}

TEST(SettingOutTables, RadiusTransitionOrChordWithoutACurveIsRefused) {
  // A blank or non-numeric text is refused like a zero. A chord above twice the radius has no arc,
  // since R² - (C/2)² would be negative.
  const plan::SettingOutInput refused[] = {
      input("0", "22.933", "129.719"),   input("-150", "22.933", "129.719"), input("", "22.933", "129.719"),
      input("150", "0", "129.719"),      input("150", "abc", "129.719"),     input("150", "22.933", "0"),
      input("150", "22.933", "300.001"),  // longer than the diameter
  };
  for (const plan::SettingOutInput& in : refused) {
    EXPECT_EQ(plan::settingOutRefusal(in), "Radius, Transition Length or Chord is invalid...")
        << in.radius << " " << in.transition << " " << in.chord;
    // The tables run the same check themselves, so a caller that skips settingOutRefusal gets an
    // exception and no rows.
    EXPECT_THROW(plan::offsetTables(in), std::invalid_argument);
  }
  // The diameter itself is a chord: the mid-ordinate is the radius.
  const plan::OffsetTables half = plan::offsetTables(input("150", "22.933", "300"));
  // With the chord through the centre nothing is subtracted from the radius at the midpoint, and
  // station 5, which is 145 from the middle, keeps the full sqrt(150² - 145²).
  EXPECT_EQ(arcOffset(half, "150"), "150");
  EXPECT_EQ(arcOffset(half, "5"), vb::CStr(vb::Round(std::sqrt(150.0 * 150 - 145 * 145), 3)));
}

// An interval slipped by a few decimal places would make millions of rows of offsets: it is
// refused by its box when the transition length or the chord over it passes 100,000 rows, whatever
// the interval alone. The bound itself is set out. Each case runs apart under a time and memory
// limit: the worked curve at 0.00001 once took seconds and gigabytes.
TEST(SettingOutTables, AnIntervalThatWouldMakeMoreRowsThanATableHoldsIsRefused) {
  // The common tail of the refusals; the cases supply the interval, the row count and the length
  // concerned.
  const std::string most = " m, more than the 100,000 a table can have. Nothing was made.";
  struct Case {
    plan::SettingOutInput in;
    std::string said;  // the refusal, or the rows of both tables
  };
  // The count is length over interval, and the transition is checked first: in the first case both
  // lengths are too long but only the transition is named. In the second 0.5 / 0.00001 = 50,000
  // passes, so the chord is named. At the bound 50000 / 0.5 = 100,000 stations are allowed; the
  // end row, and for the arc the midpoint too, come on top. The radius of 30000 keeps the long
  // chords under the diameter.
  const Case cases[] = {
      {input("150", "22.933", "129.719", "0.00001"),
       "Offset Interval: \"0.00001\" would make 2,293,300 rows along the transition of 22.933" + most},
      {input("150", "0.5", "129.719", "0.00001"),
       "Offset Interval: \"0.00001\" would make 12,971,900 rows along the chord of 129.719" + most},
      {input("150", "22.933", "129.719", "1e-50"),
       "Offset Interval: \"1e-50\" would make countless rows along the transition of 22.933" + most},
      {input("30000", "50000.5", "100", "0.5"),
       "Offset Interval: \"0.5\" would make 100,001 rows along the transition of 50000.5" + most},
      {input("30000", "45", "50000.5", "0.5"),
       "Offset Interval: \"0.5\" would make 100,001 rows along the chord of 50000.5" + most},
      {input("30000", "50000", "50000", "0.5"), "100001 and 100002 rows"},  // the bound, an end row more
      {input("150", "22.933", "129.719", "0.01"), "2294 and 12973 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.interval + " over " + c.in.transition + " and " + c.in.chord);
    // The refusal is caught inside the lambda, so a message and a pair of row counts come back the
    // same way, as one string to compare.
    const std::string said = testsupport::withinLimits([&] {
      try {
        const plan::OffsetTables t = plan::offsetTables(c.in);
        return std::to_string(t.transition.size()) + " and " + std::to_string(t.arc.size()) + " rows";
      } catch (const std::invalid_argument& e) {
        return std::string(e.what());
      }
    });
    EXPECT_EQ(said, c.said);
  }
}

TEST(SettingOutSheet, ElementsAndBothTablesLaidOutLineByLine) {
  // The texts are given by position and must follow the field order of CurveElementTexts. They
  // nearly all differ, so a swapped pair shows up in the sheet.
  plan::CurveElementTexts e{"00-540", "150",    "22.933", "134.145", "4.741",   "0.146", "98.154", "23.374",
                            "4.380",  "51.239", "11.467", "60",      "129.719", "10",    "250"};
  // A transition of 7 and a chord of 12 keep the tables to two and four rows. They need not agree
  // with the element texts above, as the sheet prints both as given.
  const plan::OffsetTables t = plan::offsetTables(input("150", "7", "12"));
  const std::string sheet = plan::settingOutSheet(e, plan::transitionGrid(t), plan::arcGrid(t));
  // Four commas put an element's value in the fifth column, the width of the transition table.
  // Lines end in CR LF, and a blank line closes each of the three blocks, with one more at the
  // end.
  EXPECT_EQ(sheet,
            "Apex Chainage,,,,00-540\r\n"
            "Radius of Curve,,,,150\r\n"
            "Transition Length (Ls),,,,22.933\r\n"
            "Length of Circular Arc (Lc),,,,134.145\r\n"
            "Max. Super Elevation(e),,,,4.741\r\n"
            "Shift,,,,0.146\r\n"
            "Tangent Distance(Ts),,,,98.154\r\n"
            "Apex Distance(Es),,,,23.374\r\n"
            "Angle of Fraction,,,,4.380\r\n"
            "Deviation Angle(Delta C),,,,51.239\r\n"
            "Dist. Between TanPt. to Pt. of Curve(K),,,,11.467\r\n"
            "Total Deviation Angle,,,,60\r\n"
            "Chord Length,,,,129.719\r\n"
            "Apex Back Bearing :,,,,10\r\n"
            "Apex Fore Bearing :,,,,250\r\n"
            "\r\n"
            "For Transition Length\r\n"
            "Offset From Tangent Line\r\n"
            "SNo,X-Dist,Y-Dist,SupElv,RWidth\r\n"
            "1,5,0.02,2.672,7.43\r\n"
            "2,7,0.054,4.741,7.60\r\n"
            "\r\n"
            "For Circular Length\r\n"
            "Offset From Long Chord\r\n"
            "SNo,X-Dist,Y-Dist\r\n"
            "1,5,0.117\r\n"
            "2,6,0.12\r\n"
            "3,10,0.067\r\n"
            "4,12,0\r\n"
            "\r\n"
            "\r\n");
  // A value with a comma or a quote stays one cell.
  e.apexChainage = "00-540, \"A\"";
  // Empty grids are enough here, since only the first line is read. The cell is wrapped in quotes
  // and the quotes inside it are doubled.
  const std::string quoted = plan::settingOutSheet(e, {}, {});
  EXPECT_EQ(quoted.substr(0, quoted.find("\r\n")), "Apex Chainage,,,,\"00-540, \"\"A\"\"\"");
}

// --- the figure -----------------------------------------------------------------------------

struct P {
  double x, y;
};

std::vector<P> points(const std::vector<double>& xy) {
  std::vector<P> out;
  // Testing i + 1 against the size avoids subtracting from an unsigned zero when the list is
  // empty, and ignores an odd number left at the end.
  for (size_t i = 0; i + 1 < xy.size(); i += 2) out.push_back({xy[i], xy[i + 1]});
  return out;
}

// Which side of the line a -> b the point p lies on: +1 left, -1 right.
int side(P a, P b, P p) {
  // The cross product of a -> b and a -> p. For a (0,0), b (1,0) and p (0,1) it is 1, so p is on
  // the left. A point on the line gives 0, which is why callers leave out the end vertices.
  const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

plan::FigureInput figureOf(const plan::OffsetTables& t, std::string bb, std::string fb) {
  plan::FigureInput in;
  // This is the tangent length of the worked curve, so the tables passed in should be that curve's
  // too.
  in.tangent = "98.154";
  in.backBearing = std::move(bb);
  in.foreBearing = std::move(fb);
  for (const auto& r : t.transition) in.transition.push_back({r[1], r[2]});
  // The last arc row, the end of the chord, is left out because the figure supplies both ends of
  // the arc itself.
  for (size_t i = 0; i + 1 < t.arc.size(); ++i) in.arc.push_back({t.arc[i][1], t.arc[i][2]});
  in.textSize = "0.5";
  in.elements.apexChainage = "00-540";
  in.elements.deviation = "60";
  in.elements.radius = "150";
  return in;
}

TEST(SettingOutFigure, TransitionsLieInsideTheirTangentsAndTheArcBeyondItsChordEitherWay) {
  const plan::OffsetTables t = plan::offsetTables(workedCurve());
  struct Case {
    const char *bb, *fb;
    bool right;
  };
  // The back bearing is turned round to get the direction of travel. From 10 that is 190, so a
  // fore bearing of 250 turns 60 to the right and 130 turns 60 to the left. The other two turn 80
  // right from 20 and 70 left from 170.
  for (const Case& c : {Case{"10", "250", true}, Case{"10", "130", false}, Case{"200", "100", true},
                        Case{"350", "100", false}}) {
    const plan::SettingOutFigure f = plan::settingOutFigure(figureOf(t, c.bb, c.fb));
    EXPECT_EQ(f.rightTurn, c.right) << c.bb << " " << c.fb;
    const std::vector<P> back = points(f.backTangent), fore = points(f.foreTangent);
    ASSERT_EQ(back.size(), 2u);
    // The back tangent is stored from T1 to the apex and the fore tangent from the apex to T2. T1
    // is the origin of the figure.
    const P T1 = back[0], apex = back[1], T2 = fore[1];
    EXPECT_EQ(T1.x, 0);
    EXPECT_EQ(T1.y, 0);
    EXPECT_NEAR(std::hypot(T2.x - apex.x, T2.y - apex.y), 98.154, 1e-9);
    const std::vector<P> entry = points(f.entry), exit = points(f.exit), arc = points(f.arc);
    // Six vertices are the tangent point followed by the five transition rows. The exit is built
    // the same way from T2, so both side checks start at vertex 1, off the tangent.
    ASSERT_EQ(entry.size(), 6u);
    ASSERT_EQ(exit.size(), 6u);
    // The centre lies on T2's side of the back tangent and on T1's side of the fore tangent.
    for (size_t i = 1; i < entry.size(); ++i) EXPECT_EQ(side(T1, apex, entry[i]), side(T1, apex, T2)) << i;
    for (size_t i = 1; i < exit.size(); ++i) EXPECT_EQ(side(apex, T2, exit[i]), side(apex, T2, T1)) << i;
    // The arc runs from CS to SC and bulges towards the apex, away from the centre.
    const P SC = entry.back(), CS = exit.back();
    // Of the 27 arc rows 26 are passed on, and CS and SC are added at the ends, which makes 28
    // vertices.
    ASSERT_EQ(arc.size(), t.arc.size() + 1);
    EXPECT_EQ(arc.front().x, CS.x);
    EXPECT_EQ(arc.back().y, SC.y);
    // The first and last vertices lie on the chord itself and have no side, so only those between
    // are tested.
    for (size_t i = 1; i + 1 < arc.size(); ++i) EXPECT_EQ(side(CS, SC, arc[i]), side(CS, SC, apex)) << i;
    // The end of each transition lies its offset off its tangent, Ls along it.
    EXPECT_NEAR(std::hypot(SC.x, SC.y), std::hypot(22.933, 0.584), 1e-9);
  }
}

TEST(SettingOutFigure, TheApexLiesTsAlongTheBackBearingTurnedRound) {
  // A back bearing of 180 turned round is 0, which puts the apex straight up the y axis. The
  // bearing of 0 tried below puts it straight down.
  plan::FigureInput in = figureOf(plan::offsetTables(workedCurve()), "180", "45");
  const std::vector<P> back = points(plan::settingOutFigure(in).backTangent);
  EXPECT_NEAR(back[1].x, 0, 1e-4);  // north
  EXPECT_NEAR(back[1].y, 98.154, 1e-4);
  in.backBearing = "0";
  EXPECT_NEAR(points(plan::settingOutFigure(in).backTangent)[1].y, -98.154, 1e-4);
  // Empty tables: every vertex on T1, T2 or CS.
  in.transition = {{"", ""}, {"", ""}};
  in.arc = {{"", ""}};
  const plan::SettingOutFigure f = plan::settingOutFigure(in);
  for (const P& p : points(f.entry)) EXPECT_EQ(std::hypot(p.x, p.y), 0);
  // A blank cell counts as zero, so the one arc row lands on CS. The three vertices are CS, that
  // row, and SC, which falls on T1 at the origin.
  EXPECT_EQ(f.arc, (std::vector<double>{f.exit[0], f.exit[1], f.exit[0], f.exit[1], 0, 0}));
}

TEST(SettingOutFigure, TheElementBlockRowsFollowTheTextHeight) {
  plan::FigureInput in = figureOf(plan::offsetTables(workedCurve()), "10", "250");
  // figureOf leaves these five blank. They are filled in so that the block's texts can be compared
  // in full at the end.
  in.elements.tangent = "98.154";
  in.elements.transition = "22.933";
  in.elements.arcLength = "134.145";
  in.elements.shift = "0.146";
  in.elements.apexDistance = "23.374";
  struct Case {
    const char* size;
    double height, rowStep, valueX;
  };
  // A size without a value falls back to 0.5. Rows are two heights apart and values start 18
  // heights right of the labels at 100: a size of 2 gives a step of 4 and 100 + 36 = 136.
  for (const Case& c : {Case{"0", 0.5, 1, 109}, Case{"", 0.5, 1, 109}, Case{"abc", 0.5, 1, 109},
                        Case{"2", 2, 4, 136}, Case{"0.25", 0.25, 0.5, 104.5}}) {
    in.textSize = c.size;
    const std::vector<plan::FigureText> texts = plan::settingOutFigure(in).texts;
    ASSERT_EQ(texts.size(), 18u);
    // Labels and values alternate in the list, so the nine rows sit at indexes 2k and 2k + 1. The
    // first row is one step below zero.
    for (size_t k = 0; k < 9; ++k) {
      const plan::FigureText &label = texts[2 * k], &value = texts[2 * k + 1];
      EXPECT_EQ(label.x, 100) << c.size;
      EXPECT_EQ(value.x, c.valueX) << c.size;
      EXPECT_EQ(label.y, -(k + 1.0) * c.rowStep) << c.size;
      EXPECT_EQ(value.y, label.y);
      EXPECT_EQ(label.height, c.height);
      EXPECT_EQ(value.height, c.height);
    }
  }
  Strings shown;
  for (const plan::FigureText& t : plan::settingOutFigure(in).texts) shown.push_back(t.text);
  // The code %%d is what CAD text uses for the degree sign. The apex chainage is shown with a
  // slash in place of the dash.
  EXPECT_EQ(shown,
            (Strings{"Curve No", "__", "Apex Chn.", "00/540", "Deviation Angle", "60%%d", "Radius", "150",
                     "Tangent Distance(Ts)", "98.154", "Transition Length(Ls)", "22.933",
                     "Circular Length(Lc)", "134.145", "Shift(S)", "0.146", "Apex Distance(Es)", "23.374"}));
}

TEST(SettingOutFigure, ApexChainageInKilometresAndRoundedMetres) {
  // Metres are rounded before the split is written, so 999.7 becomes 1000 and carries into the
  // next kilometre, 03/000. A lone number is taken as kilometres, and missing parts are filled
  // with zeros.
  const std::pair<const char*, const char*> cases[] = {
      {"02-540", "02/540"}, {"00-540", "00/540"}, {"02-999.7", "03/000"}, {"2", "02/000"}, {"", "00/000"}};
  for (auto [chainage, shown] : cases) EXPECT_EQ(plan::apexKilometreText(chainage), shown) << chainage;
}

TEST(SettingOutDrawing, TheLayerNameIsCheckedAndTheFirstFreeNameTaken) {
  for (const char* bad : {"", "   ", "..", "HC-..x", "HC/5", "a\\b", "HC:5", "HC*"})
    EXPECT_FALSE(plan::usableSettingOutLayer(bad)) << bad;
  for (const char* good : {"HC-00-540", " HC-5 ", "HC.5"})
    EXPECT_TRUE(plan::usableSettingOutLayer(good)) << good;

  const plan::SettingOutFigure f =
      plan::settingOutFigure(figureOf(plan::offsetTables(workedCurve()), "10", "250"));
  // An X is added until the name is free, so HC-5 and HC-5X being taken leads to HC-5XX. The
  // second order has "hc-5" to show that letter case does not make a name free and that the order
  // of the layers does not matter.
  for (const Strings& order : {Strings{"HC-5", "HC-5X"}, Strings{"HC-5X", "hc-5"}}) {
    cad::Document doc;
    for (const std::string& l : order) doc.layers().add(l);
    doc.layers().add("Other");
    const plan::DrawnSettingOut drawn = plan::drawSettingOut(doc, f, "HC-5");
    ASSERT_EQ(drawn.layer, "HC-5XX");
    EXPECT_EQ(drawn.failure, "");
    // Drawing switches the other layers off, those just added included, and leaves on only layer 0
    // and the new one.
    for (const auto& l : doc.layers())
      EXPECT_EQ(static_cast<bool>(l->on), l->name == "0" || l->name == "HC-5XX") << l->name;
    // Five lines, namely the two tangents, the two transitions and the arc, plus the 18 texts of
    // the element block.
    ASSERT_EQ(doc.modelSpace().count(), 5 + 18);
    for (cad::Entity* e : doc.modelSpace().entities()) EXPECT_EQ(e->layer(), "HC-5XX");
  }
}

}  // namespace
