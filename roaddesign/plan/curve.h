// A horizontal curve at one apex of the alignment: a circular arc of radius R joined to the
// straight arriving at the apex and to the one leaving it by a transition (spiral) of length Ls
// at each end.
//
// Units: radius, lengths and chainages in metres, angles in decimal degrees, the design speed in
// km/h, the rate C in m/s³, the super-elevation in percent.
//
// Numbers are kept as the curve window has always kept them, so that a curve computed here is
// the one a surveyor set out before: the speed is a whole number (rounded half to even); the
// radius, angles, rate and every element are single precision when stored, the arithmetic
// between them double; pi is 3.14159265358979 and 90/pi is 28.65.
//
// The pieces work on plain numbers, so the geometry can be had for any transition length:
//   float ls = plan::transitionLength(60, 300.0f, true);
//   plan::CurveElements e = plan::curveElements(300.0f, 40.0f, ls);
//   plan::CurveChainages c = plan::curveChainages(1000.0f, e);
// designCurve() is the whole Calculate of the curve window on its box texts, with its checks;
// handOver() the values the window gives the setting-out tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plan {

// Total deviation angle at the apex, degrees: |180 - |back - fore||, from the back bearing of the
// straight arriving and the fore bearing of the one leaving. Bearings are not normalised.
double deviationAngle(double backBearing, double foreBearing);

// Rate of change of the radial acceleration, m/s³: 80 / (V + 75), held between 0.5 and 0.8.
// Throws vb::Overflow when V + 75 leaves the 32-bit range.
float designRate(std::int32_t speed);

// Transition length, metres: 0.0215 V³ / (R C); with `secondCriterion` at least 2.15 V² / R.
float transitionLength(std::int32_t speed, float radius, bool secondCriterion);

// The elements of a curve of radius R, deviation Δ and transition length Ls. All metres but
// phi and deltaC (degrees).
struct CurveElements {
  float Ls = 0;      // transition length
  float S = 0;       // shift of the arc: Ls² / 24R
  float Ts = 0;      // tangent distance, apex to either end: (R + S) tan(Δ/2) + Ls/2
  float Es = 0;      // apex distance, apex to the middle of the arc: (R + S) / cos(Δ/2) - R
  float phi = 0;     // angle turned along one transition: 28.65 Ls / R
  float deltaC = 0;  // angle of the circular arc: Δ - 2 phi
  float Lc = 0;      // length of the circular arc: pi R deltaC / 180
  float K = 0;       // tangent point to where the shifted arc begins: Ls / 2
  float Xc = 0;      // end of a transition from its start, along the tangent: Ls
  float Yc = 0;      // and across it: Ls² / 6R
  // Length along the curve from tangent point to tangent point.
  double totalLength() const { return 2.0 * Ls + Lc; }
};
CurveElements curveElements(float radius, float deviation, float transition);

// Chainages of a curve whose apex lies at chainage `apex` (metres), each rounded to 3 decimals:
// the start tangent point A - Ts, the apex chainage plus Ts, and the end tangent point measured
// along the curve, A - Ts + 2 Ls + Lc.
struct CurveChainages {
  float start = 0, end = 0, newEnd = 0;
};
CurveChainages curveChainages(float apex, const CurveElements& e);

// The apex chainage given to a curve that has none: the first whole kilometre beyond Ts, so that
// the curve starts at a positive chainage (Ts 98.154 gives 1000).
float firstKilometreBeyond(float tangentDistance);

// Texts as the curve window shows them: an element "#0.000"; the deviation angle the shortest
// text of the double (60, 25.5); a chainage the shortest text of its single value (441.846).
std::string elementText(float value);
std::string deviationText(double degrees);
std::string chainageMetresText(float metres);

// --- the window's Calculate on its box texts ----------------------------------------------------

struct CurveInput {
  std::string radius, backBearing, foreBearing, speed;
  std::string apexChainage;     // chainage text; empty: the first kilometre beyond Ts
  bool secondCriterion = true;  // "Check Ls=2.15*V*V/R also"
};

// Why a calculation was refused, in the order the checks run.
enum class CurveRefusal {
  None,
  Radius,      // below 10
  Speed,       // 0, negative, or rounding to 0
  Deviation,   // 0 (straights in line), 180 or more (reversed)
  Transition,  // 2 phi > Δ: the transitions alone turn more than the deviation
};
// The message of a refusal ("" for None).
const char* refusalMessage(CurveRefusal r);

struct CurveDesign {
  CurveRefusal refusal = CurveRefusal::None;
  // The deviation angle as shown; set unless the radius was refused.
  std::string deviationText;
  // Working values (meaningful only when nothing was refused).
  std::int32_t speed = 0;
  float radius = 0, deviation = 0, rate = 0;
  CurveElements elements;
  std::string apexChainage;  // as given, or the one filled in
  float apex = 0;            // metres
  CurveChainages chainages;
  bool ok() const { return refusal == CurveRefusal::None; }
};
// Throws vb::Overflow for a speed or radius beyond the number ranges.
CurveDesign designCurve(const CurveInput& in);

// --- what Calculate and Save refuse -------------------------------------------------------

// The boxes a refusal names.
enum class CurveBox {
  None,
  Radius,
  Bearings,
  BackBearing,
  ForeBearing,
  Speed,
  ApexChainage,
  CurveNumber,
  Carriageway,
  NormalCamber
};
struct CurveBoxesRefusal {
  CurveBox box = CurveBox::None;
  std::string message;  // the box's caption, its text and why; empty when nothing is refused
};
// A text Calculate cannot work with at all, named by its box: a radius, bearing or speed that is
// no number, holds a comma or lies beyond its range (a bearing from 0 to below 360 degrees, a
// speed whole and small enough to work with), an apex chainage that is no chainage text (an
// empty one Calculate fills in). None when Calculate can work with every box; the curve may
// still be refused by the calculation itself (designCurve).
CurveBoxesRefusal typedBoxesRefusal(const CurveInput& in);
// What Save refuses of the boxes: typedBoxesRefusal, then Calculate's own refusals named by the
// box and text they come from. None when Calculate would take them.
CurveBoxesRefusal curveBoxesRefusal(const CurveInput& in);
// The curve number box: a whole number the record can hold (a blank box is 0).
CurveBoxesRefusal curveNumberRefusal(std::string_view text);
// A curve must begin and end on the road: why one whose start or end chainage lies outside the
// chainage range is refused, naming both figures; empty when it lies within.
std::string curveChainagesRefusal(const CurveChainages& c);
// The two boxes only handed on to the setting-out tables: numbers they can work with.
CurveBoxesRefusal handedOnRefusal(std::string_view carriageway, std::string_view normalCamber);
inline constexpr const char* kCalculateFirst =
    "The results shown are not worked out from the boxes as they stand: press Calculate first.";

// --- the hand-over to the setting-out tables --------------------------------------------------

// Super-elevation e = V² / 225R x 100 (percent) of the speed and radius texts, "#0.0##"; "7"
// when that is above 7, the most the curve tables allow on plain and rolling ground.
std::string superElevationText(std::string_view speedText, std::string_view radiusText);
// Long chord of the circular arc, metres: 2 R sin(theta / 2), theta the arc's angle from Lc and
// R; rounded to 3 decimals.
double longChord(float radius, float arcLength);

// The twelve values the setting-out window receives, as texts.
struct CurveHandOver {
  std::string radius;              // the radius box
  std::string end, newEnd, start;  // the three chainages
  std::string arcLength, transition;
  std::string carriageway;  // carriageway width box
  std::string backBearing, foreBearing;
  std::string superElevation;  // superElevationText
  std::string longChord;       // longChord as text
  std::string normalCamber;    // normal camber box
};
// From a calculation that was not refused and the boxes it was made from.
CurveHandOver handOver(const CurveInput& in, const CurveDesign& d, std::string_view carriageway,
                       std::string_view normalCamber);

// Carriageway width the curve window takes from the main window, as text: twice the left width
// with Mirror, else left + right; rounded to 3 decimals.
std::string carriagewayWidthText(std::string_view leftWidth, std::string_view rightWidth, bool mirror);

}  // namespace plan
