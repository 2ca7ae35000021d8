// The curve engine on plain numbers and on the curve window's box texts: deviation angle, design
// rate, transition length, the elements of a curve, its chainages, the checks that refuse a
// curve, and the values handed to the setting-out tables.
#include "roaddesign/plan/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shared/numbers/vb.h"

namespace {

using plan::CurveRefusal;

// The elements as the window shows them, "#0.000".
std::vector<std::string> shown(const plan::CurveElements& e) {
  std::vector<std::string> out;
  // The expected lists in the tests follow this order, so changing it means reordering them. The
  // values are single precision, as the engine holds them.
  for (float v : {e.Ls, e.S, e.Ts, e.Es, e.phi, e.deltaC, e.Lc, e.K, e.Xc, e.Yc})
    out.push_back(plan::elementText(v));
  return out;
}

// In order: radius, back bearing, fore bearing, speed, apex chainage, and whether the second
// criterion for the transition length is used as well. Other tests change one field of it.
plan::CurveInput workedExample() { return {"150", "10", "250", "40", "00-540", true}; }

TEST(CurveEngine, WorkedExampleGivesTheElementsChainagesAndHandOver) {
  const plan::CurveInput in = workedExample();
  const plan::CurveDesign d = plan::designCurve(in);
  ASSERT_TRUE(d.ok());
  // The bearings 10 and 250 differ by 240, which is 60 away from 180.
  EXPECT_EQ(d.deviationText, "60");
  EXPECT_EQ(d.speed, 40);
  EXPECT_FLOAT_EQ(d.rate, 80.0f / 115.0f);
  //                                     Ls        S        Ts        Es        phi      deltaC    Lc
  EXPECT_EQ(shown(d.elements), (std::vector<std::string>{"22.933", "0.146", "98.154", "23.374", "4.380",
                                                         "51.239", "134.145", "11.467", "22.933", "0.584"}));
  EXPECT_EQ(d.apexChainage, "00-540");
  // Start and end lie Ts on either side of the apex, 540 - 98.154 and 540 + 98.154. The new end is
  // measured along the curve instead: 441.846 + 2 x 22.933 + 134.145 = 621.858, short of the end
  // along the straights.
  EXPECT_EQ(plan::chainageMetresText(d.chainages.start), "441.846");
  EXPECT_EQ(plan::chainageMetresText(d.chainages.end), "638.154");
  EXPECT_EQ(plan::chainageMetresText(d.chainages.newEnd), "621.858");

  // The hand-over passes on texts. Radius, bearings, carriageway and camber go through as typed,
  // while the chainages and lengths are the rounded ones of the window. The super-elevation is a
  // percentage: 40² / (225 x 150) = 0.04741.
  const plan::CurveHandOver h = plan::handOver(in, d, "7", "2.5");
  EXPECT_EQ(h.superElevation, "4.741");
  EXPECT_EQ(h.longChord, "129.719");
  EXPECT_EQ(h.radius, "150");
  EXPECT_EQ(h.start, "441.846");
  EXPECT_EQ(h.end, "638.154");
  EXPECT_EQ(h.newEnd, "621.858");
  EXPECT_EQ(h.arcLength, "134.145");
  EXPECT_EQ(h.transition, "22.933");
  EXPECT_EQ(h.backBearing, "10");
  EXPECT_EQ(h.foreBearing, "250");
  EXPECT_EQ(h.carriageway, "7");
  EXPECT_EQ(h.normalCamber, "2.5");

  plan::CurveInput first = in;
  // Without the second criterion the first one stands alone, although its 13.187 is smaller than
  // 22.933.
  first.secondCriterion = false;
  EXPECT_EQ(plan::elementText(plan::designCurve(first).elements.Ls), "13.187");
}

TEST(CurveEngine, ElementsForAGivenTransitionLength) {
  // Radius, deviation angle and transition length are given directly, so these elements do not
  // depend on a speed or on the design rate.
  const plan::CurveElements e = plan::curveElements(300.0f, 40.0f, 60.0f);
  EXPECT_EQ(shown(e), (std::vector<std::string>{"60.000", "0.500", "139.373", "19.785", "5.730", "28.540",
                                                "149.435", "30.000", "60.000", "2.000"}));
  // The arc and both transitions: 149.435 + 2 x 60 = 269.435. The new end below is this length
  // beyond the start, 860.627 + 269.435 = 1130.062.
  EXPECT_EQ(vb::Format(e.totalLength(), "#0.000"), "269.435");
  EXPECT_EQ(vb::CStr(plan::longChord(300.0f, e.Lc)), "147.895");

  // An empty apex chainage becomes the first whole kilometre beyond Ts.
  const float apex = plan::firstKilometreBeyond(e.Ts);
  EXPECT_EQ(apex, 1000.0f);
  const plan::CurveChainages c = plan::curveChainages(apex, e);
  EXPECT_EQ(plan::chainageMetresText(c.start), "860.627");
  EXPECT_EQ(plan::chainageMetresText(c.end), "1139.373");
  EXPECT_EQ(plan::chainageMetresText(c.newEnd), "1130.062");
  // Beyond is meant strictly: a tangent of exactly 1000 goes on to 2000, so the curve never starts
  // at 0 itself.
  EXPECT_EQ(plan::firstKilometreBeyond(1000.0f), 2000.0f);
}

TEST(CurveEngine, EmptyApexChainageIsFilledAndATypedOneKept) {
  plan::CurveInput in = workedExample();
  in.apexChainage = "";
  const plan::CurveDesign d = plan::designCurve(in);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.apexChainage, "01-000");
  // The filled-in apex is used for the chainages too: 1000 - 98.154 = 901.846.
  EXPECT_EQ(plan::chainageMetresText(d.chainages.start), "901.846");

  // A chainage of five integer digits keeps two decimals in its single value.
  in.apexChainage = "12-345.678";
  const plan::CurveDesign far = plan::designCurve(in);
  EXPECT_EQ(far.apexChainage, "12-345.678");
  // 12345.678 - 98.154 is 12247.524, and the last digit is lost in single precision. The typed
  // text itself is handed back unrounded.
  EXPECT_EQ(plan::chainageMetresText(far.chainages.start), "12247.52");
}

TEST(CurveEngine, DeviationAngleOfBearingPairs) {
  struct Case {
    double back, fore, deviation;
  };
  // The deviation is the distance of the bearings' difference from 180, so swapping the two
  // changes nothing: 220 and 70 differ by 150, giving 30, and 350 and 10 differ by 340, giving
  // 160.
  for (const Case& c :
       std::vector<Case>{{220, 70, 30}, {70, 220, 30}, {350, 10, 160}, {10, 350, 160}, {10, 250, 60}})
    EXPECT_EQ(plan::deviationAngle(c.back, c.fore), c.deviation) << c.back << " / " << c.fore;
  EXPECT_EQ(plan::deviationText(25.5), "25.5");
}

TEST(CurveEngine, DesignRateHeldBetweenHalfAndFourFifths) {
  struct Case {
    int speed;
    float rate;
  };
  // The rate is 80 / (75 + speed) between its limits. Speed 25 gives exactly 0.8 and 85 exactly
  // 0.5, so these are the points where the limits take over; 84 is still by the formula.
  for (const Case& c : std::vector<Case>{
           {1, 0.8f}, {25, 0.8f}, {40, 80.0f / 115.0f}, {84, 80.0f / 159.0f}, {85, 0.5f}, {200, 0.5f}})
    EXPECT_FLOAT_EQ(plan::designRate(c.speed), c.rate) << c.speed;
  // 75 is added in whole numbers: 2147483600 + 75 passes the 32-bit limit of 2147483647, and this
  // raises Overflow instead of wrapping to a negative rate.
  EXPECT_THROW(plan::designRate(2147483600), vb::Overflow);
}

TEST(CurveEngine, TransitionLengthTakesTheLargerCriterionWhenAsked) {
  // 0.0215 x 60³ / (100 x 80/135) = 78.37 against 2.15 x 60² / 100 = 77.4.
  EXPECT_EQ(plan::elementText(plan::transitionLength(60, 100.0f, true)), "78.368");
  // 0.0215 x 40³ / (150 x 80/115) = 13.187 against 22.933.
  EXPECT_EQ(plan::elementText(plan::transitionLength(40, 150.0f, false)), "13.187");
  EXPECT_EQ(plan::elementText(plan::transitionLength(40, 150.0f, true)), "22.933");
}

TEST(CurveEngine, CalculationsRefusedWithTheirMessage) {
  struct Case {
    plan::CurveInput in;
    CurveRefusal refusal;
    std::string deviation;  // what the window shows all the same
  };
  // The order of the checks shows in the deviation text: a bad radius stops before it is worked
  // out, while the later refusals still show it. The least radius taken is 10. The speed is
  // rounded to a whole number before it is tested, so 0.6 becomes 1 and passes. In the last two
  // cases the transitions alone would turn further than the deviation: at radius 300 they need
  // about 5 degrees and only 2 are there.
  const std::vector<Case> cases{
      {{"9.99", "10", "250", "40", "", true}, CurveRefusal::Radius, ""},
      {{"", "10", "250", "40", "", true}, CurveRefusal::Radius, ""},
      {{"10", "10", "250", "10", "", false}, CurveRefusal::None, "60"},
      {{"150", "10", "250", "0", "", true}, CurveRefusal::Speed, "60"},
      {{"150", "10", "250", "", "", true}, CurveRefusal::Speed, "60"},
      {{"150", "10", "250", "0.4", "", true}, CurveRefusal::Speed, "60"},
      {{"150", "10", "250", "0.5", "", true}, CurveRefusal::Speed, "60"},  // rounds half to even: 0
      {{"150", "10", "250", "0.6", "", true}, CurveRefusal::None, "60"},
      {{"150", "10", "190", "40", "", true}, CurveRefusal::Deviation, "0"},    // straights in line
      {{"150", "70", "70", "40", "", true}, CurveRefusal::Deviation, "180"},   // reversed
      {{"150", "10", "370", "40", "", true}, CurveRefusal::Deviation, "180"},  // the same, a turn apart
      {{"50", "10", "250", "60", "", true}, CurveRefusal::Transition, "60"},
      {{"300", "10", "188", "60", "", true}, CurveRefusal::Transition, "2"},
  };
  for (const Case& c : cases) {
    const plan::CurveDesign d = plan::designCurve(c.in);
    EXPECT_EQ(d.refusal, c.refusal) << c.in.radius << " " << c.in.speed << " " << c.in.foreBearing;
    EXPECT_EQ(d.deviationText, c.deviation) << c.in.radius << " " << c.in.speed;
    if (!d.ok()) {
      // A refused curve must not fill in the apex chainage, although the box was empty and an
      // accepted curve would have put a kilometre there.
      EXPECT_EQ(d.apexChainage, "");
    }
  }
  EXPECT_STREQ(plan::refusalMessage(CurveRefusal::Radius), "Radius is invalid...");
  EXPECT_STREQ(plan::refusalMessage(CurveRefusal::Speed), "Velocity is invalid...");
  EXPECT_STREQ(plan::refusalMessage(CurveRefusal::Deviation), "Deviation Angle is invalid...");
  EXPECT_STREQ(plan::refusalMessage(CurveRefusal::Transition),
               "Transition Length is too long for this Deviation Angle, Increase the Radius...");
  // Beyond the whole-number range of the speed: the run time's overflow.
  EXPECT_THROW(plan::designCurve({"150", "10", "250", "99999999999", "", true}), vb::Overflow);
}

// A curve begins and ends on the road: from 00-000 to below 10,000 km, both ends named when not.
TEST(CurveEngine, ACurveOffTheRoadsChainagesIsRefusedNamingBothEnds) {
  struct Case {
    float start, end;
    bool refused;
  };
  // The start may be 0 and the end must stay below 10,000,000 m; single precision still tells
  // 9,999,999 from it. A NaN compares false with everything, so the check has to be one that such
  // a value fails, not one that it slips through.
  const Case cases[] = {
      {0.0f, 196.308f, false},
      {441.846f, 638.154f, false},
      {-0.001f, 196.307f, true},
      {9'999'000.0f, 9'999'999.0f, false},
      {9'999'900.0f, 10'000'000.0f, true},
      {std::nanf(""), 100.0f, true},
  };
  for (const Case& c : cases) {
    // The third value is the new end. It repeats the start here, so that it cannot be the cause of
    // a refusal in the last rows.
    const std::string why = plan::curveChainagesRefusal({c.start, c.end, c.start});
    EXPECT_EQ(!why.empty(), c.refused) << c.start << " " << c.end;
  }
  // These are the ends of the worked example with its apex at 50 m: 50 - 98.154 and 50 + 98.154.
  // The first 55 characters are the part that names both ends.
  EXPECT_EQ(plan::curveChainagesRefusal({-48.154f, 148.154f, 0}).substr(0, 55),
            "Starting Chainage -48.154 and Ending Chainage 148.154: ");
}

TEST(CurveEngine, SuperElevationCappedAtSeven) {
  struct Case {
    const char *speed, *radius, *text;
  };
  // The percentage is 100 x speed² / (225 x radius): 40² / (225 x 150) gives 4.741. A result above
  // 7 is replaced by the plain text "7", without decimals.
  for (const Case& c : std::vector<Case>{{"40", "150", "4.741"},
                                         {"60", "100", "7"},  // 16 by the formula
                                         {"60", "50", "7"},   // 32
                                         {"30", "100", "4.0"},
                                         {"40", "228.571", "3.111"}})
    EXPECT_EQ(plan::superElevationText(c.speed, c.radius), c.text) << c.speed << " / " << c.radius;
}

TEST(CurveEngine, CarriagewayWidthWithAndWithoutMirror) {
  // With the mirror the left width is doubled and the right one ignored: 2 x 3.5 = 7, whatever the
  // "5" says. Without it the two are added, 3.5 + 3.75, and the sum is rounded to three decimals:
  // 2.2346 becomes 2.235. Empty boxes count as 0.
  EXPECT_EQ(plan::carriagewayWidthText("3.5", "5", true), "7");
  EXPECT_EQ(plan::carriagewayWidthText("3.5", "3.75", false), "7.25");
  EXPECT_EQ(plan::carriagewayWidthText("1.2345", "1.0001", false), "2.235");
  EXPECT_EQ(plan::carriagewayWidthText("", "", false), "0");
}

}  // namespace
