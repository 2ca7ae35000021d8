#include "roaddesign/lsection/formation.h"

#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>

#include "platform/dao/recordset.h"
#include "platform/sys/text.h"
#include "roaddesign/fitting/roundingstep.h"
#include "roaddesign/section/storednumber.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

constexpr double kPi = 3.14159265358979;

// The vertical-alignment band: its top, the line that halves it, and where its texts stand.
constexpr double kAlignTop = -4.8, kAlignDivide = -5.3;
constexpr double kGradeY = -5.47, kStretchLengthY = -5.74, kCurveLengthY = -5.6;
// Texts of a point that is no cross-section, in the chainage and formation-level bands.
constexpr double kChainageY = -7.1, kFormationY = -3.5;

constexpr double kMarkHalf = 0.075;  // half the side of a mark's square, and a circle's radius
constexpr double kLeader = 2.0;      // height of a mark's leader
constexpr double kLabelWidth = 0.9, kBandTextWidth = 0.81;

enum class CurveForm { None, Down, Up };

std::string textOf(const dao::Value& v) { return v.isNull() ? std::string() : v.toText(); }

// The label of a straight stretch's grade: as a ratio of horizontal distance to rise when asked
// (a grade of 0, or one flatter than 1 in 5000, is "Flat"), else in percent.
std::string gradeLabel(float g, bool ratio) {
  if (!ratio) return "G=" + vb::Format(g, "#0.00#") + "%";
  if (g != 0) {
    const float run = std::abs(100.0f / g);
    if (run < 5000) return "G=1:" + vb::Format(run, "#0.00#");
  }
  return "G=Flat";
}

class CurveSheet {
 public:
  explicit CurveSheet(FormationStage& st)
      : st_(st), pen_(st.pen), f_(st.frame), points_(st.in.design.points) {
    // The sheet's refusal has refused a step that is no number.
    step_ = fitting::roundingStepValue(st.in.boxes.roundStep);
    ratio_ = st.in.boxes.gradeRatio == 1;
    levels_.reserve(st.in.design.sections.size());
    for (const SectionLevel& s : st.in.design.sections) levels_.emplace(sys::toUpper(s.chn), s.frl);
    chainages_.reserve(points_.size());
    for (const CurvePoint& p : points_) chainages_.push_back(road::chainageMetres(p.chn));
  }

  void draw() {
    std::string from = st_.in.boxes.fromChn, to = st_.in.boxes.toChn;
    const double fromM = road::objG2().StoF(from), toM = road::objG2().StoF(to);
    const size_t n = points_.size();
    // One point before the first at or beyond the range's start; the last when all lie before it.
    size_t first = 0;
    while (first < n && chainages_[first] < fromM) ++first;
    first = first == n ? n - 1 : first > 0 ? first - 1 : 0;
    first_ = first;
    prevX_ = f_.x(chainages_[first]);
    stretchStartKm_ = chainages_[first] / 1000;
    std::vector<double> line;
    for (size_t i = first; i < n; ++i) {
      row(i);
      line.insert(line.end(), {f_.x(chainages_[i]), f_.y(points_[i].ffrl)});
      if (chainages_[i] >= toM) break;
    }
    pen_.profileLine(line, colourOf(st_.in.boxes.colours[1], kByLayer), st_.in.boxes.dashedFormation == 1,
                     "the formation line");
  }

 private:
  void row(size_t i) {
    const CurvePoint& p = points_[i];
    const double ch = chainages_[i];
    const double x = f_.x(ch);
    const auto stored = levels_.find(sys::toUpper(p.chn));
    const bool section = stored != levels_.end();
    if (section && !levelAttached(stored->second, p.ffrl, step_)) st_.frlOK = false;

    const char k = p.kind;
    if (k != 'G' && k != 'S' && k != 'E' && k != 'A') return;
    const double my = f_.y(k == 'A' ? p.frl : p.ffrl);
    mark(p, ch, x, my);
    if (k == 'G' || k == 'S') stretch(x, p.g1, ch / 1000 - stretchStartKm_);
    prevX_ = x;
    stretchStartKm_ = ch / 1000;
    if (k == 'A') form_ = p.yn < 0 ? CurveForm::Down : CurveForm::Up;
    if (k == 'S' || k == 'E') {
      pen_.circle(x, my, kMarkHalf, "the curve starts and ends");
      if (!section) {
        const double tx = x + kTextHeight / 2;
        pen_.uprightText(chainageLabel(static_cast<float>(ch)), tx, kChainageY, "the curve starts and ends");
        pen_.uprightText(vb::Format(p.ffrl, "#0.000"), tx, kFormationY, "the curve starts and ends");
      }
    }
    if (k == 'S') {
      curveStartX_ = x;
      curveStartKm_ = static_cast<float>(ch / 1000);
      haveStart_ = true;
    }
    if (k == 'E') curveEnd(i, x, ch);
  }

  // The point, its square (grade points and apexes), leader, chainage and level; a tick in the
  // vertical-alignment band for all but the apex.
  void mark(const CurvePoint& p, double ch, double x, double my) {
    const char k = p.kind;
    if (k != 'A') pen_.line(x, kAlignTop, x, kAlignDivide, "the vertical-alignment ticks");
    pen_.point(x, my, "the design points");
    if (k == 'G' || k == 'A') {
      const double h = kMarkHalf;
      if (cad::LwPolyline* sq = pen_.polyline({x - h, my - h, x - h, my + h, x + h, my + h, x + h, my - h},
                                              "the design points"))
        sq->closed = true;
    }
    pen_.line(x, my, x, my + kLeader, "the design points");
    label("CH:" + chainageLabel(static_cast<float>(ch)), x - 0.1, my + 0.5);
    label("RL:" + vb::Format(k == 'A' ? p.frl : p.ffrl, "00.000"), x - 0.1 + kTextHeight + 0.2, my + 0.5);
  }

  void label(const std::string& s, double x, double y) {
    if (cad::Text* t = pen_.text(s, x, y, kTextHeight, "the design points' labels")) {
      t->widthFactor = kLabelWidth;
      t->rotation = kUpright;
    }
  }

  void centred(const std::string& s, double x, double y, std::string_view what) {
    if (cad::Text* t = pen_.alignedText(s, x, y, kTextHeight, 1, 2, what)) t->widthFactor = kBandTextWidth;
  }

  // The straight stretch from the previous mark to this one, `km` long, at grade `g`.
  void stretch(double x1, float g, double km) {
    const double x0 = prevX_;
    if (g < 0)
      pen_.line(x0, kAlignTop, x1, kAlignDivide, "the grade lines");
    else
      pen_.line(x0, kAlignDivide, x1, kAlignTop, "the grade lines");
    if (km == 0) return;
    const double xm = (x0 + x1) / 2;
    centred(gradeLabel(g, ratio_), xm, kGradeY, "the grade lines");
    centred("L=" + vb::Format(km * 1000, "#0.00#") + "m.", xm, kStretchLengthY, "the grade lines");
  }

  // The curve ending at point `i`: from the last curve start taken or, when the range begins
  // inside the curve, from its start found among the points before the range.
  void curveEnd(size_t i, double x2, double ch) {
    double x1 = curveStartX_;
    float startKm = curveStartKm_;
    CurveForm form = form_;
    if (!haveStart_) {
      bool found = false;
      for (size_t j = first_; j-- > 0;) {
        const char k = points_[j].kind;
        if (k == 'E') break;  // the previous curve: this one's start is missing
        if (k == 'A' && form == CurveForm::None) form = points_[j].yn < 0 ? CurveForm::Down : CurveForm::Up;
        if (k == 'S') {
          x1 = f_.x(chainages_[j]);
          startKm = static_cast<float>(chainages_[j] / 1000);
          found = true;
          break;
        }
      }
      if (!found) {
        pen_.miss("the symbol of the curve ending at " + points_[i].chn + " (no curve start before it)");
        return;
      }
    }
    const double xm = (x1 + x2) / 2, a = xm - x1, q = a * a;
    const char* what = "the curve symbols";
    if (q > 0.5) {
      const double r = q + 0.15;
      if (form == CurveForm::Up) {
        const double t = std::atan((r - 0.5) / a);
        pen_.arc(xm, -(r - kAlignTop), r, t, kPi - t, what);
      } else {
        const double t = std::atan((r - 0.47) / a);
        pen_.arc(xm, r + kAlignDivide, r, kPi + t, 2 * kPi - t, what);
      }
    } else if (a != 0) {
      if (form == CurveForm::Up)
        pen_.arc(xm, kAlignDivide, a, 0, kPi, what);
      else
        pen_.arc(xm, kAlignTop, a, kPi, 0, what);
    }
    const float len = static_cast<float>(ch / 1000) - startKm;
    centred("L=" + vb::Format(len * 1000, "#0.0#") + "m", xm, kCurveLengthY, what);
  }

  FormationStage& st_;
  Pen& pen_;
  const SheetFrame& f_;
  const std::vector<CurvePoint>& points_;
  std::vector<double> chainages_;  // metres, one per point
  std::unordered_map<std::string, float> levels_;
  float step_ = 0;
  bool ratio_ = true;
  size_t first_ = 0;
  double prevX_ = 0;
  double stretchStartKm_ = 0;
  double curveStartX_ = 0;
  float curveStartKm_ = 0;
  bool haveStart_ = false;
  CurveForm form_ = CurveForm::None;
};

}  // namespace

bool levelAttached(float stored, float final, float step) {
  const road::clsVarnokG2& g2 = road::objG2();
  float a = stored, b = final;
  if (g2.Fm5(a) == g2.Fm5(b)) return true;
  // Compared as the levels show, so that a step's rounding agrees however the float was reached.
  return vb::Format(stored, "#0.000") == vb::Format(g2.Rond(final, step), "#0.000");
}

void drawFormation(FormationStage& stage) {
  const SheetInput& in = stage.in;
  if (!in.design.error.empty()) stage.pen.miss("the vertical-curve design (" + in.design.error + ")");
  if (in.boxes.curveDesign == 1 && !in.design.points.empty()) {
    CurveSheet(stage).draw();
    return;
  }
  // The table's line is never dashed.
  stage.pen.profileLine(stage.tableFormation, colourOf(in.boxes.colours[1], kByLayer), false,
                        "the formation line");
}

CurveDesign readCurveDesign(dao::Database& db) {
  CurveDesign d;
  dao::Recordset vc = db.openTable("VCur");
  vc.setIndex("Chn");
  if (vc.recordCount() == 0) return d;
  for (vc.moveFirst(); !vc.eof(); vc.moveNext()) {
    CurvePoint p;
    p.chn = textOf(vc.get("Chn"));
    const std::string kind = textOf(vc.get("Remk"));
    p.kind = kind.empty() ? 0 : kind[0];
    p.ffrl = road::storedNumber(vc.get("FFrl"));
    p.frl = road::storedNumber(vc.get("Frl"));
    p.g1 = road::storedNumber(vc.get("G1"));
    p.yn = road::storedNumber(vc.get("Yn"));
    d.points.push_back(std::move(p));
  }
  vc.close();
  dao::Recordset ls = db.openTable("LSect");
  ls.setIndex("Chn");
  if (ls.recordCount() == 0) return d;
  for (ls.moveFirst(); !ls.eof(); ls.moveNext())
    d.sections.push_back({textOf(ls.get("Chn")), road::storedNumber(ls.get("Frl"))});
  return d;
}

}  // namespace lsection
