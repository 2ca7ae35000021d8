/*
 * Turns the elements of a road curve into offset tables, a comma-separated sheet and a figure for
 * a drawing. curveSettingOut prepares the texts, and offsetTables runs settingOutRefusal and
 * intervalRefusal itself before it computes a row. transitionGrid and arcGrid put headings over
 * the tables for settingOutSheet. settingOutFigure works out the geometry from offset rows, and
 * drawSettingOut puts it on a layer of its own. Values pass between these steps as texts, so the
 * numbers are read back with vb::Val, where an empty text counts as 0.
 */
#include "roaddesign/plan/settingout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/cad/document.h"
#include "roaddesign/plan/plandraw.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/csv/csv.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

std::string text3(double v) { return vb::CStr(vb::Round(v, 3)); }

struct Vec {
  double x = 0, y = 0;
};

// The point d from p on the bearing b (radians, clockwise from north).
Vec towards(Vec p, double d, double b) { return {p.x + d * std::sin(b), p.y + d * std::cos(b)}; }

// Degrees to radians through the shared dTor, which also brings 360 and more back below 360.
double radians(double degrees) {
  float d = static_cast<float>(degrees);
  return road::objG2().dTor(d);
}

// A bearing plus 180, less 360 above 360: the direction back along the line it leaves by.
double reversed(double bearing) {
  // 200 gives 380 and so 20, while 180 gives 360 and stays there; the fmod and dTor steps that use
  // the result fold 360 to 0.
  double t = bearing + 180;
  if (t > 360) t -= 360;
  return t;
}

void append(std::vector<double>& xy, Vec p) {
  xy.push_back(p.x);
  xy.push_back(p.y);
}

std::string csvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) line += ',';
    line += road::csvCell(cells[i]);
  }
  return line + "\r\n";
}

}  // namespace

std::string usableInterval(std::string_view interval) {
  // Empty, zero, negative and non-numeric texts fall back to 5 m; a usable text is returned as
  // typed.
  return vb::Val(interval) <= 0 ? std::string("5.00") : std::string(interval);
}

std::string settingOutRefusal(const SettingOutInput& in) {
  const double r = vb::Val(in.radius), ls = vb::Val(in.transition);
  const float c = vb::CSng(vb::Val(in.chord));
  // A chord cannot be longer than the diameter: radius 100 accepts 200, a half circle, and refuses
  // 201. Past this test R, Ls and the chord are positive, which the divisions in offsetTables rely
  // on.
  if (r <= 0 || ls <= 0 || c <= 0 || c > 2 * r) return kSettingOutRefused;
  return {};
}

namespace {

// The interval and the rows of each table as the tables are made: the interval and the chord in
// single precision, the transition length in double.
struct TableRows {
  float interval = 0;
  // Row counts stay in double because an interval that reads 0 makes them infinite, which an
  // integer could not hold; they are cast only after intervalRefusal has passed them.
  double transition = 0, arc = 0;
};
TableRows tableRows(const SettingOutInput& in) {
  TableRows t;
  t.interval = vb::CSng(vb::Val(usableInterval(in.interval)));
  // Int drops the part interval at the end: 42 m at 5 m gives 8 rows, and offsetTables adds the
  // end point itself.
  t.transition = vb::Int(vb::Val(in.transition) / t.interval);
  t.arc = vb::Int(vb::CSng(vb::Val(in.chord)) / t.interval);
  return t;
}

}  // namespace

std::string intervalRefusal(const SettingOutInput& in) {
  const TableRows t = tableRows(in);
  const auto refused = [&](double rows, const char* along, const std::string& length) {
    // An interval too small for a single (1e-50) reads 0: its rows are past counting.
    const std::string count = std::isfinite(rows) ? vb::Format(rows, "#,##0") : std::string("countless");
    return "Offset Interval: " + road::quoteForRefusal(usableInterval(in.interval)) + " would make " + count +
           " rows along the " + along + " of " + vb::Trim(length) + " m, more than the " +
           vb::Format(kMostSettingOutRows, "#,##0") + " a table can have. Nothing was made.";
  };
  // The negated comparison also refuses a count that is not a number, such as 0 / 0 from a zero
  // chord and an interval that reads 0; a plain "greater than" would let it through.
  if (!(t.transition <= kMostSettingOutRows)) return refused(t.transition, "transition", in.transition);
  if (!(t.arc <= kMostSettingOutRows)) return refused(t.arc, "chord", in.chord);
  return {};
}

OffsetTables offsetTables(const SettingOutInput& in) {
  if (std::string refusal = settingOutRefusal(in); !refusal.empty()) throw std::invalid_argument(refusal);
  if (std::string refusal = intervalRefusal(in); !refusal.empty()) throw std::invalid_argument(refusal);
  const TableRows rows = tableRows(in);
  const float I = rows.interval;
  const double R = vb::Val(in.radius), Ls = vb::Val(in.transition);
  const double W = vb::Val(in.carriageway), E = vb::Val(in.extraWidth);
  const float Nf = vb::CSng(vb::Val(in.normalCamber)), ef = vb::CSng(vb::Val(in.superElevation));
  const float Lsf = vb::CSng(Ls);
  OffsetTables t;

  // Offsets from the tangent at every interval along the transition, then its end.
  const auto n = static_cast<long long>(rows.transition);
  t.transition.reserve(static_cast<size_t>(n) + 1);
  for (long long i = 1; i <= n; ++i) {
    // Each distance is a product, not a running sum, so rounding does not build up along the
    // table.
    const float l = I * static_cast<float>(i);
    const double ld = l;
    // The crossfall changes evenly from -Nf at the start to +ef at the end: with Nf 2.5 and ef 7,
    // halfway gives 9.5 x 0.5 - 2.5 = 2.25.
    const float superElevation = (Nf + ef) * l / Lsf - Nf;
    // The offset grows with the cube of the distance: R 100, Ls 40 and l 20 give 8000 / 24000 =
    // 0.333. The extra width grows evenly from 0 to E.
    t.transition.push_back({std::to_string(i), vb::CStr(l), text3(ld * ld * ld / (6 * R * Ls)),
                            vb::CStr(vb::Round(superElevation, 3)), vb::Format(W + E * ld / Ls, "#0.00")});
  }
  t.transition.push_back({std::to_string(n + 1), vb::CStr(Ls), text3(Ls * Ls / (6 * R)), in.superElevation,
                          vb::Format(W + E * Ls / Ls, "#0.00")});

  // Offsets from the long chord at every interval along it, the midpoint after the first half,
  // then the end of the chord.
  const float C = vb::CSng(vb::Val(in.chord));
  const float half = C / 2;
  const float halfSquared = half * half;
  // M is the height of the arc above the middle of its chord: R 100 and chord 120 give 100 - 80 =
  // 20. The max with 0 keeps the root real when single-precision rounding takes half the chord
  // just past R.
  const double M = R - std::sqrt(std::max(0.0, R * R - halfSquared));
  const double h = half;
  const auto offset = [&](double fromMiddle) {
    // R - M is the distance from the centre to the chord, 80 in that example, so a point 40 from
    // the middle lies 91.652 - 80 = 11.652 off it.
    return text3(std::sqrt(std::max(0.0, R * R - fromMiddle * fromMiddle)) - (R - M));
  };
  const auto m = static_cast<long long>(rows.arc);
  t.arc.reserve(static_cast<size_t>(m) + 2);
  const auto row = [&t](std::string x, std::string y) {
    // The number comes from the table's size, since the midpoint row shifts the numbers of the
    // rows after it.
    t.arc.push_back({std::to_string(t.arc.size() + 1), std::move(x), std::move(y)});
  };
  long long j = 1;
  // j carries on from this loop into the second, so the midpoint falls in order: chord 22 at
  // interval 5 gives 5, 10, 11, 15, 20 and 22.
  for (; j <= m && I * static_cast<float>(j) <= half; ++j) {
    const float x = I * static_cast<float>(j);
    row(vb::CStr(x), offset(h - x));
  }
  row(text3(h), text3(M));
  for (; j <= m; ++j) {
    const float x = I * static_cast<float>(j);
    row(vb::CStr(x), offset(x - h));
  }
  row(vb::CStr(C), "0");
  return t;
}

GridTexts transitionGrid(const OffsetTables& t) {
  GridTexts g{{kTransitionHeading.begin(), kTransitionHeading.end()}};
  for (const auto& r : t.transition) g.emplace_back(r.begin(), r.end());
  return g;
}

GridTexts arcGrid(const OffsetTables& t) {
  GridTexts g{{kArcHeading.begin(), kArcHeading.end()}};
  for (const auto& r : t.arc) g.emplace_back(r.begin(), r.end());
  return g;
}

std::string settingOutSheet(const CurveElementTexts& e, const GridTexts& transition, const GridTexts& arc) {
  const std::pair<const char*, const std::string*> elements[] = {
      {"Apex Chainage", &e.apexChainage},
      {"Radius of Curve", &e.radius},
      {"Transition Length (Ls)", &e.transition},
      {"Length of Circular Arc (Lc)", &e.arcLength},
      {"Max. Super Elevation(e)", &e.superElevation},
      {"Shift", &e.shift},
      {"Tangent Distance(Ts)", &e.tangent},
      {"Apex Distance(Es)", &e.apexDistance},
      {"Angle of Fraction", &e.phi},
      {"Deviation Angle(Delta C)", &e.deltaC},
      {"Dist. Between TanPt. to Pt. of Curve(K)", &e.K},
      {"Total Deviation Angle", &e.deviation},
      {"Chord Length", &e.chord},
      {"Apex Back Bearing :", &e.backBearing},
      {"Apex Fore Bearing :", &e.foreBearing},
  };
  std::string out;
  for (const auto& [label, value] : elements)
    out += std::string(label) + ",,,," + road::csvCell(*value) + "\r\n";
  out += "\r\nFor Transition Length\r\nOffset From Tangent Line\r\n";
  for (const auto& r : transition) out += csvLine(r);
  out += "\r\nFor Circular Length\r\nOffset From Long Chord\r\n";
  for (const auto& r : arc) out += csvLine(r);
  out += "\r\n\r\n";
  return out;
}

std::string apexKilometreText(std::string_view chainage) { return kilometreSlashMetres(chainage, 0); }

SettingOutFigure settingOutFigure(const FigureInput& in) {
  SettingOutFigure f;
  const double Ts = vb::Val(in.tangent), bb = vb::Val(in.backBearing), fb = vb::Val(in.foreBearing);
  const double theta1 = reversed(bb), theta2 = reversed(fb);
  // The curve turns right when the fore bearing lies clockwise of the direction of travel by less
  // than half a turn; the transitions then turn clockwise off their tangents.
  const double turn = std::fmod(std::fmod(fb - theta1, 360.0) + 360.0, 360.0);
  f.rightTurn = turn > 0 && turn < 180;
  const double s = f.rightTurn ? 1 : -1;
  const double t1 = radians(theta1), t2 = radians(theta2);

  const Vec T1{0, 0};
  const Vec P = towards(T1, Ts, t1);
  // Both tangents have the length Ts, so the far tangent point follows from the apex alone.
  const Vec T2 = towards(P, Ts, radians(fb));
  f.backTangent = {T1.x, T1.y, P.x, P.y};
  f.foreTangent = {P.x, P.y, T2.x, T2.y};

  // Each row as its distance from the start and its angle off the reference direction.
  const auto polar = [](const std::array<std::string, 2>& row) {
    const double x = vb::Val(row[0]), y = vb::Val(row[1]);
    // A row at x 0 gets angle 0, as y / x could not be formed there.
    return std::pair{std::sqrt(x * x + y * y), x == 0 ? 0.0 : std::atan(y / x)};
  };
  const auto spiral = [&](Vec from, double direction, double side, std::vector<double>& xy) {
    append(xy, from);
    Vec last = from;
    for (const auto& row : in.transition) {
      const auto [d, a] = polar(row);
      // Every point is measured from the tangent point, not from the point before, so errors do
      // not add up. The last one is returned as the end of the transition, or the tangent point
      // itself when there are no rows.
      append(xy, last = towards(from, d, direction + side * a));
    }
    return last;
  };
  const Vec SC = spiral(T1, t1, s, f.entry);
  // The exit transition is drawn backwards from T2 towards the apex, so the curve lies on its
  // other side and the sign is reversed.
  const Vec CS = spiral(T2, t2, -s, f.exit);

  // The arc from CS along its chord to SC, bulging away from the centre.
  const double psi = std::atan2(SC.x - CS.x, SC.y - CS.y);
  append(f.arc, CS);
  for (const auto& row : in.arc) {
    const auto [d, a] = polar(row);
    append(f.arc, towards(CS, d, psi + s * a));
  }
  // Ending on SC itself makes the arc meet the entry transition whatever rounding the rows carry.
  append(f.arc, SC);

  const double size = vb::Val(in.textSize);
  // A text size of 0 or less becomes 0.5; the rows then stand at y -1, -2 and so on, with the
  // values at x 109.
  const double h = size > 0 ? size : 0.5, step = 2 * h;
  const CurveElementTexts& e = in.elements;
  const std::pair<const char*, std::string> rows[] = {
      {"Curve No", "__"},
      {"Apex Chn.", apexKilometreText(e.apexChainage)},
      {"Deviation Angle", e.deviation + "%%d"},
      {"Radius", e.radius},
      {"Tangent Distance(Ts)", e.tangent},
      {"Transition Length(Ls)", e.transition},
      {"Circular Length(Lc)", e.arcLength},
      {"Shift(S)", e.shift},
      {"Apex Distance(Es)", e.apexDistance},
  };
  int k = 0;
  for (const auto& [label, value] : rows) {
    const double y = -++k * step;
    f.texts.push_back({label, 100, y, h});
    f.texts.push_back({value, 100 + 9 * step, y, h});
  }
  return f;
}

bool usableSettingOutLayer(std::string_view layer) {
  const std::string name = vb::Trim(layer);
  return !name.empty() && name.find("..") == std::string::npos && cad::validLayerName(layer);
}

DrawnSettingOut drawSettingOut(cad::Document& doc, const SettingOutFigure& f, std::string_view layer) {
  DrawnSettingOut r;
  try {
    // The layer is recorded before anything is drawn, so a later failure still reports it; an
    // empty layer means this step itself failed. The texts below are given no layer and rely on
    // this one being current.
    r.layer = takeOwnLayer(doc, layer, {"0"});
    cad::ModelSpace& ms = doc.modelSpace();
    for (const std::vector<double>* xy : {&f.backTangent, &f.foreTangent, &f.entry, &f.exit, &f.arc})
      ms.addLightWeightPolyline(*xy).setLayer(r.layer);
    for (const FigureText& t : f.texts) ms.addText(t.text, {t.x, t.y, 0}, t.height);
  } catch (const std::exception& e) {
    r.failure = e.what();
  }
  return r;
}

CurveSettingOut curveSettingOut(const CurveToSetOut& c) {
  CurveSettingOut s;
  s.elements = curveElements(c.radius, c.deviation, c.transition);
  const CurveElements& e = s.elements;
  const std::string radius = vb::CStr(c.radius), chord = vb::CStr(longChord(c.radius, e.Lc));
  // Both lists are filled by position, so their order must follow the fields of the structures.
  // The tables are later computed from these texts, not from the numbers in e, and the sheet's
  // radius, transition and chord are made the same way.
  s.input = {radius,         elementText(e.Ls), chord,        c.superElevation,
             c.normalCamber, c.carriageway,     c.extraWidth, c.interval};
  s.texts = {c.apexChainage,
             radius,
             elementText(e.Ls),
             elementText(e.Lc),
             c.superElevation,
             elementText(e.S),
             elementText(e.Ts),
             elementText(e.Es),
             elementText(e.phi),
             elementText(e.deltaC),
             elementText(e.K),
             deviationText(c.deviation),
             chord,
             c.backBearing,
             c.foreBearing};
  return s;
}

}  // namespace plan
