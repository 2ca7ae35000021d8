/*
 * Calculates a road curve with a transition at both ends from the texts of the curve window, and
 * explains which box is at fault when it can't. designCurve runs the chain: deviation angle,
 * transition length, curve elements, then chainages, stopping at the first refusal.
 * curveBoxesRefusal checks the typed texts and then runs designCurve itself to turn its refusal
 * into a message for a box. handOver turns a finished design into texts for further use.
 */
#include "roaddesign/plan/curve.h"

#include <cmath>
#include <exception>
#include <limits>

#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

using road::kPi;

// Formulas are worked out in double and their results held in single, so later steps start from
// the rounded value.
float single(double v) { return static_cast<float>(v); }

// Degrees to radians as the curve window turns its half angle: through the shared dTor, which
// reduces the angle into [0, 360) first.
double radians(float degrees) {
  float d = degrees;
  return road::objG2().dTor(d);
}

}  // namespace

double deviationAngle(double backBearing, double foreBearing) {
  // Needs no separate wrap at 360: back bearing 20 and fore bearing 210 differ by 190, which gives
  // 10. A line that goes straight on gives 0 and one that turns back on itself gives 180;
  // designCurve refuses both.
  return std::fabs(180.0 - std::fabs(backBearing - foreBearing));
}

float designRate(std::int32_t speed) {
  // Added in 64 bits so that the sum itself can't overflow; a result outside 32 bits is then
  // reported as an overflow error.
  const std::int64_t sum = static_cast<std::int64_t>(speed) + 75;
  if (sum > std::numeric_limits<std::int32_t>::max() || sum < std::numeric_limits<std::int32_t>::min())
    throw vb::Overflow();
  // The rate falls as speed rises and is held between 0.5 and 0.8: speed 65 gives about 0.571,
  // speed 100 gives 0.457 and becomes 0.5, speed 20 gives 0.842 and becomes 0.8.
  float c = single(80.0 / static_cast<double>(sum));
  if (c < 0.5f) c = 0.5f;
  if (c > 0.8f) c = 0.8f;
  return c;
}

float transitionLength(std::int32_t speed, float radius, bool secondCriterion) {
  const double v = speed;
  const float c = designRate(speed);
  // Speed 80 and radius 300 give a rate of about 0.516 and a length of about 71.09. The radius
  // must not be zero, which designCurve ensures by refusing values below 10.
  float ls = single(0.0215 * v * v * v / (static_cast<double>(radius) * c));
  if (secondCriterion) {
    const double l2 = 2.15 * v * v / radius;
    // The longer of the two lengths wins. At speed 30 and radius 100 the first formula gives about
    // 7.62 and this one 19.35.
    if (ls < l2) ls = single(l2);
  }
  return ls;
}

CurveElements curveElements(float radius, float deviation, float transition) {
  const double r = radius;
  CurveElements e;
  e.Ls = transition;
  const double ls = e.Ls;
  // For radius 300, transition 60 and deviation 40, S is 0.5, Ts about 139.37 and Es about 19.79.
  e.S = single(ls * ls / (24.0 * r));
  const double half = radians(single(deviation / 2.0));
  e.Ts = single((r + e.S) * std::tan(half) + ls / 2.0);
  e.Es = single((r + e.S) / std::cos(half) - r);
  e.phi = single(ls * 28.65 / r);
  // phi is in degrees like the deviation. Each transition takes up phi and the circular arc gets
  // the rest: with the values above, phi is 5.73 and deltaC 28.54.
  e.deltaC = single(deviation - 2.0 * e.phi);
  // Turns deltaC into a length along the arc, about 149.44 in the same example.
  e.Lc = single(kPi / 180.0 * r * e.deltaC);
  e.K = single(ls / 2.0);
  e.Xc = e.Ls;
  e.Yc = single(ls * ls / (6.0 * r));
  return e;
}

CurveChainages curveChainages(float apex, const CurveElements& e) {
  // start and end lie one tangent distance before and after the apex, while newEnd is measured
  // along the curve. With the apex at 1000 and the elements above, they are about 860.63, 1139.37
  // and 1130.06.
  const double start = static_cast<double>(apex) - e.Ts;
  CurveChainages c;
  c.start = vb::Round(single(start), 3);
  c.end = vb::Round(single(static_cast<double>(apex) + e.Ts), 3);
  c.newEnd = vb::Round(single(start + 2.0 * e.Ls + e.Lc), 3);
  return c;
}

float firstKilometreBeyond(float tangentDistance) {
  // A distance of 139.37 gives 1000, and exactly 1000 gives 2000, so the result is beyond the
  // tangent distance even at a full kilometre.
  return single((vb::Int(tangentDistance / 1000.0) + 1.0) * 1000.0);
}

std::string elementText(float value) { return vb::Format(value, "#0.000"); }
std::string deviationText(double degrees) { return vb::CStr(degrees); }
std::string chainageMetresText(float metres) { return vb::CStr(metres); }

const char* refusalMessage(CurveRefusal r) {
  switch (r) {
    case CurveRefusal::Radius:
      return "Radius is invalid...";
    case CurveRefusal::Speed:
      return "Velocity is invalid...";
    case CurveRefusal::Deviation:
      return "Deviation Angle is invalid...";
    case CurveRefusal::Transition:
      return "Transition Length is too long for this Deviation Angle, Increase the Radius...";
    case CurveRefusal::None:
      break;
  }
  return "";
}

CurveDesign designCurve(const CurveInput& in) {
  CurveDesign d;
  // Checked before the deviation is worked out, so a refused radius leaves deviationText empty,
  // while the later refusals return with it filled in.
  if (vb::Val(in.radius) < 10) {
    d.refusal = CurveRefusal::Radius;
    return d;
  }
  d.deviationText = deviationText(deviationAngle(vb::Val(in.backBearing), vb::Val(in.foreBearing)));
  const double speed = vb::Val(in.speed);
  // A speed below a half is no speed: it would calculate a curve for V = 0.
  if (speed <= 0 || vb::CLng(speed) == 0) {
    d.refusal = CurveRefusal::Speed;
    return d;
  }
  // The working values are taken as shown: the deviation from its text.
  const std::int32_t v = vb::CLng(speed);
  const float r = vb::CSng(vb::Val(in.radius));
  const float delta = vb::CSng(vb::Val(d.deviationText));
  // At 180 the half angle would be 90 degrees, where the tangent and the division by the cosine
  // break down; at 0 there is no bend to design.
  if (delta <= 0 || delta >= 180) {
    d.refusal = CurveRefusal::Deviation;
    return d;
  }
  const float ls = transitionLength(v, r, in.secondCriterion);
  const CurveElements e = curveElements(r, delta, ls);
  // The two transitions together may not turn further than the deviation, or the arc between them
  // would get a negative length. With phi at 5.73, a deviation below 11.46 is refused; an exact
  // match leaves an arc of length zero.
  if (2.0 * e.phi > delta) {
    d.refusal = CurveRefusal::Transition;
    return d;
  }
  d.speed = v;
  d.radius = r;
  d.deviation = delta;
  d.rate = designRate(v);
  d.elements = e;
  d.apexChainage = in.apexChainage;
  if (d.apexChainage.empty()) {
    // Placing the apex beyond the tangent distance keeps the start of the curve above chainage 0.
    float km = firstKilometreBeyond(e.Ts);
    d.apexChainage = road::objG2().FToS(km);
  }
  std::string chn = d.apexChainage;
  d.apex = single(road::objG2().StoF(chn));
  d.chainages = curveChainages(d.apex, e);
  return d;
}

namespace {

std::string named(const char* caption, const std::string& text) {
  return std::string(caption) + " \"" + text + "\"";
}

constexpr const char* kRadiusCaption = "Radius of Curve(Rc)";
constexpr const char* kSpeedCaption = "Design Speed (V) Km/hr.";

// The number boxes Calculate reads, in their order on the window.
struct NumberBox {
  // A pointer to member lets one loop read the different text fields of CurveInput.
  std::string CurveInput::*text;
  CurveBox box;
  const char* caption;
  road::Field field;
};
// The order also decides which box is named when several are wrong, because checking stops at the
// first refusal.
const NumberBox kNumberBoxes[] = {
    {&CurveInput::radius, CurveBox::Radius, kRadiusCaption, road::Field::Single},
    {&CurveInput::backBearing, CurveBox::BackBearing, "Back Bearing of Previous Line", road::Field::Bearing},
    {&CurveInput::foreBearing, CurveBox::ForeBearing, "Fore Bearing of Next Line", road::Field::Bearing},
    {&CurveInput::speed, CurveBox::Speed, kSpeedCaption, road::Field::Single},
};

// A box whose text is no number its field can hold, named; None when it is one.
CurveBoxesRefusal numberRefusal(std::string_view text, CurveBox box, const char* caption, road::Field field) {
  if (road::Checked c = road::checkNumber(text, field, caption); !c.ok()) return {box, c.refusal};
  return {};
}

}  // namespace

CurveBoxesRefusal typedBoxesRefusal(const CurveInput& in) {
  for (const NumberBox& b : kNumberBoxes)
    if (CurveBoxesRefusal r = numberRefusal(in.*b.text, b.box, b.caption, b.field); r.box != CurveBox::None)
      return r;
  // The speed is worked with as a whole number, and 75 more than it.
  try {
    // Called only for the exception it may throw; the rate is discarded. A speed of 2147483600
    // fits 32 bits, but adding 75 does not.
    designRate(vb::CLng(vb::Val(in.speed)));
  } catch (const std::exception&) {
    return {CurveBox::Speed, named(kSpeedCaption, in.speed) + ": " + refusalMessage(CurveRefusal::Speed)};
  }
  // A blank apex chainage is accepted, since it is optional.
  if (!vb::Trim(in.apexChainage).empty())
    if (road::Checked c = road::checkChainage(in.apexChainage, "Apex Chainage"); !c.ok())
      return {CurveBox::ApexChainage, c.refusal};
  return {};
}

CurveBoxesRefusal curveBoxesRefusal(const CurveInput& in) {
  if (CurveBoxesRefusal r = typedBoxesRefusal(in); r.box != CurveBox::None) return r;
  const std::string radius = named(kRadiusCaption, in.radius);
  CurveDesign d;
  try {
    // The apex chainage is checked above; an empty one is filled in.
    CurveInput boxes = in;
    boxes.apexChainage.clear();
    d = designCurve(boxes);
  } catch (const std::exception&) {
    // Every box is a number Calculate works with: what is left is the radius it was worked with.
    return {CurveBox::Radius, radius + ": " + refusalMessage(CurveRefusal::Radius)};
  }
  switch (d.refusal) {
    case CurveRefusal::Radius:
    // A transition that is too long is reported at the radius box, because a larger radius is what
    // shortens it.
    case CurveRefusal::Transition:
      return {CurveBox::Radius, radius + ": " + refusalMessage(d.refusal)};
    case CurveRefusal::Speed:
      return {CurveBox::Speed, named(kSpeedCaption, in.speed) + ": " + refusalMessage(d.refusal)};
    case CurveRefusal::Deviation:
      // The deviation comes from both bearings, so neither box can be blamed alone and both are
      // quoted.
      return {CurveBox::Bearings, named("Back Bearing of Previous Line", in.backBearing) + ", " +
                                      named("Fore Bearing of Next Line", in.foreBearing) + ": " +
                                      refusalMessage(d.refusal)};
    case CurveRefusal::None:
      break;
  }
  return {};
}

CurveBoxesRefusal curveNumberRefusal(std::string_view text) {
  const road::Checked c = road::checkNumber(text, road::Field::Single, "Curve Number");
  if (!c.ok()) return {CurveBox::CurveNumber, c.refusal};
  try {
    // Only the range matters here: the conversion throws when the number does not fit 32 bits, and
    // its result is not used.
    vb::CLng(c.value);
  } catch (const std::exception&) {
    return {CurveBox::CurveNumber, "Curve Number: \"" + std::string(text) +
                                       "\" is not a curve number (a whole number from -2147483648 to "
                                       "2147483647)."};
  }
  return {};
}

std::string curveChainagesRefusal(const CurveChainages& c) {
  // A long tangent distance can push the start below zero: an apex at 100 with Ts 139.37 would
  // start at -39.37.
  if (road::inRange(c.start, road::Field::Chainage) && road::inRange(c.end, road::Field::Chainage)) return {};
  return "Starting Chainage " + chainageMetresText(c.start) + " and Ending Chainage " +
         chainageMetresText(c.end) +
         ": a curve must begin and end on the road, between chainage 00-000 and 9999-999.999 (below "
         "10,000 km). The radius is too large for the apex chainage.";
}

CurveBoxesRefusal handedOnRefusal(std::string_view carriageway, std::string_view normalCamber) {
  if (CurveBoxesRefusal r =
          numberRefusal(carriageway, CurveBox::Carriageway, "CarriageWay Width", road::Field::Single);
      r.box != CurveBox::None)
    return r;
  return numberRefusal(normalCamber, CurveBox::NormalCamber, "Normal Camber", road::Field::Single);
}

std::string superElevationText(std::string_view speedText, std::string_view radiusText) {
  const double v = vb::Val(speedText), r = vb::Val(radiusText);
  const std::string e = road::objG2().Fm3(single(v * v / (225.0 * r) * 100.0));
  // The cap is applied to the formatted value. Speed 65 and radius 300 give about 6.26; speed 80
  // gives about 9.48 and so "7".
  return vb::Val(e) > 7 ? "7" : e;
}

double longChord(float radius, float arcLength) {
  const double r = radius;
  // theta is the angle in degrees that the arc spans at its centre. Radius 300 and arc 149.44 give
  // about 28.54 degrees and a chord of about 147.9.
  float theta = single(arcLength * 360.0 / (r * 6.28318530717958));
  const double t = road::objG2().dTor(theta);
  return vb::Round(2.0 * r * std::sin(t / 2.0), 3);
}

CurveHandOver handOver(const CurveInput& in, const CurveDesign& d, std::string_view carriageway,
                       std::string_view normalCamber) {
  // Expects d to be the accepted design of the same input: radius and bearings are passed on as
  // typed, while lengths and chainages come from d.
  CurveHandOver h;
  h.radius = in.radius;
  h.end = chainageMetresText(d.chainages.end);
  h.newEnd = chainageMetresText(d.chainages.newEnd);
  h.start = chainageMetresText(d.chainages.start);
  h.arcLength = elementText(d.elements.Lc);
  h.transition = elementText(d.elements.Ls);
  h.carriageway = carriageway;
  h.backBearing = in.backBearing;
  h.foreBearing = in.foreBearing;
  h.superElevation = superElevationText(in.speed, in.radius);
  h.longChord = vb::CStr(longChord(d.radius, d.elements.Lc));
  h.normalCamber = normalCamber;
  return h;
}

std::string carriagewayWidthText(std::string_view leftWidth, std::string_view rightWidth, bool mirror) {
  const double left = vb::Val(leftWidth);
  // With mirror the right width is ignored and the left one doubled: 3.5 gives 7, whereas 3.5 and
  // 4 without mirror give 7.5.
  const double width = mirror ? 2.0 * left : left + vb::Val(rightWidth);
  return vb::CStr(vb::Round(width, 3));
}

}  // namespace plan
