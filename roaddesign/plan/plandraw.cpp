/*
 * Draws a span of the road's alignment, apex by apex, into a new layer of the drawing. The drawer
 * starts at the chosen point and finds each next apex from the previous one by leg length and
 * bearing. At each apex it writes the table row, cross line, ground level and label, and along
 * each leg it inserts the roadside blocks. Centre and side lines are only collected on the way and
 * are drawn after the last apex. drawPlan checks the input first and turns an exception into a
 * failure text, so what was drawn before it stays.
 */
#include "roaddesign/plan/plandraw.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/text.h"
#include "roaddesign/plan/alignment.h"
#include "roaddesign/section/storednumber.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

using road::kPi;
constexpr const char* kMissingBlock = "There no defined block file in path Please Check it...";
constexpr const char* kNoRange = "Select From and To Apex Chainages of the Plan...";

// The leading number of a text in single precision (Overflow beyond its range).
float singleOf(const std::string& text) { return vb::CSng(vb::Val(text)); }

// Doubles, although the settings are single precision: positions add up from apex to apex.
struct Vec {
  double x = 0, y = 0;
};

// The point at distance d (drawing units) on bearing b (degrees) from p.
Vec towards(Vec p, double d, float bearing) {
  // Bearings run clockwise from north, so the sine goes to x and the cosine to y: 10 units on
  // bearing 90 move p by (10, 0). A negative d goes the opposite way, which addEntry uses for the
  // right side.
  const double r = AtoR(bearing);
  return {p.x + d * std::sin(r), p.y + d * std::cos(r)};
}

// Block drawing of a feature's kind and code, without extension.
const char* blockOf(int kind, int code) {
  // The same code means different blocks by kind: code 1 is CD-Work for kind 2 and Ele-Pole
  // otherwise. Codes without a case, such as 6 in the second list, get the catch-all block of
  // their list.
  if (kind == 2) {
    switch (code) {
      case 1:
        return "CD-Work";
      case 2:
        return "Brdg";
      case 3:
        return "Cs-Rd";
      case 4:
        return "Sl-Rd";
      case 5:
        return "Sr-Rd";
      default:
        return "Oth-Cntr";
    }
  }
  switch (code) {
    case 1:
      return "Ele-Pole";
    case 2:
      return "Tel-Pole";
    case 3:
      return "Tree";
    case 4:
      return "Struct";
    case 5:
      return "Wel";
    case 7:
      return "E-Tr";
    case 8:
      return "T-St";
    case 9:
      return "Km-Stone";
    case 10:
      return "I-Sign";
    case 11:
      return "Warn-Sign";
    case 12:
      return "Mand-Sign";
    case 13:
      return "OFC";
    case 14:
      return "Temple";
    case 15:
      return "Jal-Kumbh";
    case 16:
      return "Ele-Tw";
    case 17:
      return "Bus-Stop";
    default:
      return "Other";
  }
}

// The settings of one run, read from the panel's texts.
struct Working {
  // Text size and line length fall back to 0.2 and 16 when they are not above zero, since both are
  // used as drawn sizes. A number beyond single range throws here, before a layer is taken.
  explicit Working(const PlanSettings& s)
      : H(singleOf(s.hScale)),
        C(singleOf(s.crossScale)),
        N(singleOf(s.north)),
        t(singleOf(s.textSize) > 0 ? singleOf(s.textSize) : 0.2f),
        L(singleOf(s.lineLength) > 0 ? singleOf(s.lineLength) : 16.0f),
        x0(vb::Val(s.startX)),
        y0(vb::Val(s.startY)),
        tableX(vb::Val(s.tableX)),
        tableY(vb::Val(s.tableY)),
        c(singleOf(s.carriageway) / 2.0f),
        a(singleOf(s.acquisition) / 2.0f),
        colourC(singleOf(s.carriagewayColour)),
        colourA(singleOf(s.acquisitionColour)) {}

  // A length along the road on the drawing: at the plotting scale, or a tenth of it when there is
  // no usable scale.
  float along(float metres) const { return H > 0 ? metres * 100.0f / H : metres / 10.0f; }
  // Same rule in double, for positions along a leg that are computed in double. With H 500, 50 m
  // become 10 units; without a usable H they become 5.
  double along(double metres) const { return H > 0 ? metres * 100.0 / H : metres / 10.0; }

  // H divides lengths along the road, while C multiplies widths across it. N is in degrees and is
  // added to bearings.
  float H, C, N;
  float t;  // text height, also the table's unit
  float L;  // cross-line length
  double x0, y0, tableX, tableY;
  // Still in metres; they are multiplied by C where the side lines are laid out.
  float c, a;  // half widths of the carriageway and of the land to acquire
  float colourC, colourA;
};

// Serves one run only: the table position, the feature index and the collected vertices carry on
// from apex to apex and are not reset.
class PlanDrawer {
 public:
  PlanDrawer(cad::Document& doc, const PlanInput& in, PlanResult& r)
      : doc_(doc), ms_(doc.modelSpace()), in_(in), r_(r), w_(in.settings) {}

  // Needs span.first to lie before span.last, as findApexSpan gives it, and both to be rows of
  // in_.rows.
  void run(const ApexSpan& span) {
    // The result gets its layer name before anything is drawn; cmdDraw_Click takes an empty name
    // as a refusal and then neither saves nor shows the drawing.
    r_.layer = takeOwnLayer(doc_, in_.settings.layerName, {"0", "Notplot"});
    for (const char* lt : {"CENTER", "DASHED"}) {
      try {
        doc_.linetypes().load(lt);
      } catch (const std::exception&) {
        // Already in the drawing (or not to be had): the lines keep what the drawing has.
      }
    }
    tableHead();
    firstKm_ = road::chainageMetres(in_.rows[span.first].chainage) / 1000;
    // Not the same as span.last: a span may end before the alignment does, and only the
    // alignment's last apex lacks a fore bearing.
    const size_t lastRow = lastGridRow();

    // The first apex: its lines start on the normal to its leg, without mitre.
    const ApexTexts& a0 = in_.rows[span.first];
    Vec p{w_.x0, w_.y0};
    float fore = singleOf(a0.foreBearing);
    tableRow(a0, "0");
    // The normal to the left of the leg: with N 0 a leg running east (90) gives 0, north. addEntry
    // counts left along this direction.
    const float theta = fore - 90.0f + w_.N;
    const float cw = w_.c * w_.C, aw = w_.a * w_.C;
    addEntry(p, cw, aw, theta);
    line(p, towards(p, w_.L, theta));
    groundLevel(a0, p);
    label(a0, p, theta, true, false);
    // Bearing of the leg leaving the current apex as drawn, turned by N. The loop uses it for the
    // arriving leg and renews it only at its end.
    float beta = fore + w_.N;

    for (size_t row = span.first + 1; row <= span.last; ++row) {
      const ApexTexts& a = in_.rows[row];
      const ApexTexts& before = in_.rows[row - 1];
      // One row height of bearingRow: 0.5 * f, where f is the text height over 0.2, so 2.5 text
      // heights.
      rowY_ -= 2.5 * w_.t;
      // A row's distance is that of the leg to the next apex, so the leg arriving here is found in
      // the row before; the first row shows 0.
      tableRow(a, before.dist);
      const float dist = singleOf(before.dist);
      const float legLength = w_.along(dist);
      // The end of the alignment has no fore bearing: the last apex keeps the one before.
      if (row != lastRow) fore = singleOf(a.foreBearing);
      const Vec pk = towards(p, legLength, beta);
      // Direction of the cross line between the two legs. With N 0, legs 80 and 100 give back 260,
      // gamma 0 and phi 10, so half widths grow by 1 / cos 10, about 1.015. Legs 200 and 220 give
      // back 20, gamma -60 and phi 190: the cross line now points to the right, and the negative
      // cosine makes the half width negative, which keeps the left vertices on the left.
      const float back = beta < 180.0f ? beta + 180.0f : beta - 180.0f;
      const float gamma = (fore + back) / 2.0f - 180.0f + w_.N / 2.0f;
      const float phi = fore - 90.0f - gamma;
      const double cosPhi = std::cos(AtoR(phi));
      const auto mitred = [&](float half) { return static_cast<float>(half / cosPhi * w_.C); };
      line(pk, towards(pk, w_.L, gamma));
      groundLevel(a, pk);
      label(a, pk, gamma, false, row == lastRow);
      // Must run while p and beta still describe the arriving leg, and after label, because both
      // move T_, from which the north arrow is placed.
      features(p, beta, a.chainage, dist);
      addEntry(pk, mitred(w_.c), mitred(w_.a), gamma);
      beta = fore + w_.N;
      p = pk;
    }

    // Linetype generation lets the dash pattern run on through the vertices instead of starting
    // afresh at each one.
    const bool ltGen = in_.cadVersion >= 15;
    cad::LwPolyline& centre = ms_.addLightWeightPolyline(centre_);
    centre.setLinetypeGeneration(ltGen);
    centre.setLinetype("CENTER");
    centre.setColor(cad::kByLayer);

    T_.x += 5;
    T_.y += 5;
    try {
      // Block rotation counts anticlockwise and bearings clockwise, hence the changed sign of N.
      ms_.insertBlock({T_.x, T_.y, 0}, (in_.blockFolder / "North.dxf").string(), 1, 1, 1,
                      w_.N * -1 * kPi / 180);
    } catch (const cad::Error& e) {
      if (e.number() != cad::kErrBlockFile) throw;  // no north arrow shipped: none drawn, nothing said
    }

    boundary(w_.c, {&leftC_, &rightC_}, w_.colourC, ltGen);
    boundary(w_.a, {&leftA_, &rightA_}, w_.colourA, ltGen);
    // Set last, so an exception anywhere above leaves the run marked incomplete and the settings
    // panel open.
    r_.complete = true;
  }

 private:
  // Which grid row counts as the grid's last: the last one that holds a chainage (an open row
  // left by keyboard entry is no apex).
  size_t lastGridRow() const {
    // Counts down with an unsigned index: the test comes before the decrement, so row 0 is still
    // visited and the loop then ends.
    for (size_t i = in_.rows.size(); i-- > 0;)
      if (!vb::Trim(in_.rows[i].chainage).empty()) return i;
    return in_.rows.size() - 1;
  }

  cad::LwPolyline& line(Vec a, Vec b) { return ms_.addLightWeightPolyline({a.x, a.y, b.x, b.y}); }

  // The centre line's vertex and those of the four side lines, at half widths cw and aw (drawing
  // units, negative for a mitre beyond a right angle) along the direction `dir` to the left.
  void addEntry(Vec p, float cw, float aw, float dir) {
    centre_.insert(centre_.end(), {p.x, p.y});
    for (auto [half, left, right] : {std::tuple{cw, &leftC_, &rightC_}, std::tuple{aw, &leftA_, &rightA_}}) {
      // Each apex adds one vertex to every list, so the side lines keep the same vertex count as
      // the centre line.
      const Vec l = towards(p, half, dir), r = towards(p, -static_cast<double>(half), dir);
      left->insert(left->end(), {l.x, l.y});
      right->insert(right->end(), {r.x, r.y});
    }
  }

  void boundary(float half, std::array<const std::vector<double>*, 2> sides, float colour, bool ltGen) {
    // A width of zero or less draws no side lines.
    if (!(half > 0)) return;
    for (const std::vector<double>* side : sides) {
      cad::LwPolyline& l = ms_.addLightWeightPolyline(*side);
      l.setLinetypeGeneration(ltGen);
      // Only colours between 0 and 256 are set; for others the line keeps the colour it was
      // created with.
      if (colour > 0 && colour < 256) l.setColor(vb::CLng(colour));
    }
  }

  void tableHead() {
    const double s = w_.t, x = w_.tableX, y = w_.tableY;
    // 61 text heights is the last border of bearingRow: 12.2 * f with f = 5 * s. Change them
    // together.
    line({x, y}, {x + 61 * s, y});
    bearingRow(ms_, x, y, {"APEX", "CHAINAGE", "DIST", "F.B.", "B.B.", "Deflection", "Included"}, s);
    rowY_ = y - 2.5 * s;
    ms_.addText("BEARING STATEMENT", {x + 3.8 * s, rowY_ + 3 * s, 0}, 2.0 * w_.t);
  }

  void tableRow(const ApexTexts& a, const std::string& dist) {
    bearingRow(ms_, w_.tableX, rowY_,
               {a.apex, a.chainage, dist, a.foreBearing, a.backBearing, a.deflection, a.included}, w_.t);
  }

  void groundLevel(const ApexTexts& a, Vec p) {
    // The lookup may be unset, and a chainage without a level gets no text.
    if (!in_.groundLevel) return;
    if (const std::optional<float> level = in_.groundLevel(a.chainage))
      ms_.addText(vb::Format(*level, "00.000"), {p.x, p.y, 0}, w_.t - 0.01f);
  }

  void label(const ApexTexts& a, Vec p, float dir, bool first, bool lastRow) {
    const double t = w_.t;
    if (!in_.settings.apexDetails) {
      const Vec q = towards(p, w_.L + 2.0f * w_.t, dir);
      ms_.addCircle({q.x, q.y, 0}, 2 * t);
      T_ = {q.x - t / 2, q.y - t / 2};
      ms_.addText(a.apex, {T_.x, T_.y, 0}, t);
      return;
    }
    const Vec e = towards(p, w_.L, dir);
    // The label follows the side the cross line points to; an exactly vertical one counts as left.
    const bool right = p.x < e.x;
    const Vec tick{right ? e.x + 1.5 : e.x - 1.5, e.y};
    if (right)
      T_ = first ? Vec{e.x + 0.11, e.y + 0.11} : Vec{e.x + 0.0255, e.y + 0.04};
    else
      T_ = {e.x - 1.39, first ? e.y + 0.11 : e.y + 0.18};
    ms_.addText(apexChainageLabel(a.chainage, first), {T_.x, T_.y, 0}, t);
    T_.y -= 0.24 + t;
    // The alignment's last apex has no leg leaving it, so its back bearing is shown instead. A
    // span that ends earlier still shows the fore bearing there.
    ms_.addText(!first && lastRow ? "BB:" + a.backBearing : "FB:" + a.foreBearing, {T_.x, T_.y, 0}, t);
    line(e, tick);
  }

  // The features of the leg from s on bearing beta (degrees) that ends at the apex of chainage
  // `endChainage`, `dist` metres long.
  void features(Vec s, float beta, const std::string& endChainage, float dist) {
    const double ce = road::chainageMetres(endChainage);
    const std::vector<RoadsideFeature>& list = in_.features;
    // Needs the list in ascending chainage: the loop stops at the first feature beyond this leg,
    // and next_ never goes back. A feature exactly at an apex belongs to the leg ending there.
    while (next_ < list.size() && list[next_].km <= ce / 1000) {
      const RoadsideFeature& f = list[next_++];
      if (f.km < firstKm_) continue;  // before the first apex drawn
      const double cf = f.km * 1000;
      // Measured back from the leg's end: on a 100 m leg ending at 1200 m, a feature at 1150 m
      // lies 100 - 50 = 50 m from s.
      const Vec at = towards(s, w_.along(dist - (ce - cf)), beta);
      T_ = at;
      const std::string file = (in_.blockFolder / (std::string(blockOf(f.kind, f.code)) + ".dxf")).string();
      if (f.kind == 2) {
        // For kind 2 the number stretches the block along the road and the width across it. The
        // angle turns a clockwise bearing into an anticlockwise one from the x axis: bearing 30
        // gives 60 degrees.
        if (cad::BlockReference* b = insert(file, w_.along(f.number), f.width * w_.C, AtoR(90.0f - beta)))
          attributes(*b, f);
      } else if (f.kind == 3) {
        // For kind 3 the number is an offset square to the leg, positive to the right: on bearing
        // 0 it adds to x only. Codes from 18 up get the block without attributes.
        const double r = AtoR(beta);
        T_.x += f.number * w_.C * std::cos(r);
        T_.y -= f.number * w_.C * std::sin(r);
        if (cad::BlockReference* b = insert(file, 1, 1, 0); b && f.code < 18) attributes(*b, f);
      }
    }
  }

  // The block inserted at the label point; a missing block drawing is said and left out.
  cad::BlockReference* insert(const std::string& file, double xs, double ys, double rotation) {
    try {
      return &ms_.insertBlock({T_.x, T_.y, 0}, file, xs, ys, 1, rotation);
    } catch (const cad::Error& e) {
      // Any other error ends the run through drawPlan; only a missing block file lets the drawing
      // go on.
      if (e.number() != cad::kErrBlockFile) throw;
      r_.messages.push_back(kMissingBlock);
      return nullptr;
    }
  }

  void attributes(cad::BlockReference& b, const RoadsideFeature& f) {
    std::vector<cad::Attribute*> refs = b.getAttributes();
    // The block must carry at least three attributes, filled by position: chainage, side with
    // number, remark. Fewer end the run.
    if (refs.size() < 3) throw vb::SubscriptOutOfRange();
    float m = static_cast<float>(f.km * 1000);
    refs[0]->text = road::objG2().FToS(m);
    refs[1]->text =
        f.number < 0 ? "Left - " + vb::CStr(std::fabs(f.number)) : "Right - " + vb::CStr(f.number);
    refs[2]->text = f.remark == "--" ? f.particular : f.remark;
    b.update();
  }

  cad::Document& doc_;
  cad::ModelSpace& ms_;
  const PlanInput& in_;
  PlanResult& r_;
  const Working w_;
  // Top of the table row being written; it moves down with each apex.
  double rowY_ = 0;
  double firstKm_ = 0;
  Vec T_;  // the label point: where the last label or feature went
  // Next feature to place, shared by all legs so that none is placed twice.
  size_t next_ = 0;
  // Flat x, y pairs, as addLightWeightPolyline takes them.
  std::vector<double> centre_, leftC_, rightC_, leftA_, rightA_;
};

}  // namespace

std::vector<ApexTexts> apexTexts(const forms::FlexGrid& g) {
  std::vector<ApexTexts> out;
  // Grid row 0 is left out, so rows[i] is grid row i + 1. The cells must stay in the member order
  // of ApexTexts.
  for (int r = 1; r < g.rows(); ++r)
    out.push_back({g.textMatrix(r, kApex), g.textMatrix(r, kChainage), g.textMatrix(r, kDist),
                   g.textMatrix(r, kFB), g.textMatrix(r, kBB), g.textMatrix(r, kDeflect),
                   g.textMatrix(r, kIncluded)});
  return out;
}

std::vector<RoadsideFeature> readRoadsideFeatures(dao::Recordset& othr) {
  std::vector<RoadsideFeature> out;
  // Returns before moveFirst, so an empty table is never positioned.
  if (othr.recordCount() == 0) return out;
  othr.setIndex("Chn");
  // The table may lack this column; the width is then 0.
  const bool hasWidth = othr.fieldIndex("Widt") >= 0;
  const auto num = [&](const char* field) { return road::storedNumber(road::IsN(othr, field)); };
  for (othr.moveFirst(); !othr.eof(); othr.moveNext()) {
    const int kind = static_cast<int>(num("Tno"));
    // Kinds below 2 are not drawn in the plan.
    if (kind < 2) continue;
    RoadsideFeature f;
    f.kind = kind;
    f.km = road::chainageMetres(road::IsN(othr, "Chn").toText()) / 1000;
    f.code = static_cast<int>(num("Code"));
    f.particular = road::IsN(othr, "Remk").toText();
    f.number = num("RemNum");
    f.remark = road::IsN(othr, "RemTx").toText();
    f.width = hasWidth ? num("Widt") : 0;
    out.push_back(std::move(f));
  }
  return out;
}

GroundLevels GroundLevels::read(dao::Recordset& lsect) {
  GroundLevels g;
  lsect.setIndex("Chn");
  if (lsect.recordCount() == 0) return g;
  for (lsect.moveFirst(); !lsect.eof(); lsect.moveNext())
    g.add(road::IsN(lsect, "Chn").toText(), road::storedNumber(road::IsN(lsect, "Grl")));
  return g;
}

void GroundLevels::add(std::string_view chainage, float level) {
  // Stored in lower case, as at() looks it up, so the case of letters in a chainage does not
  // matter.
  levels_.emplace(sys::toLower(chainage), level);
}

std::optional<float> GroundLevels::at(std::string_view chainage) const {
  const auto it = levels_.find(sys::toLower(chainage));
  if (it == levels_.end()) return std::nullopt;
  return it->second;
}

std::optional<ApexSpan> findApexSpan(const std::vector<ApexTexts>& rows, std::string_view from,
                                     std::string_view to) {
  // Texts are compared exactly, and only the first row matching From is tried. To must stand in a
  // later row, so a span has at least one leg and From equal to To fails unless that chainage
  // recurs.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].chainage != from) continue;
    for (size_t j = i + 1; j < rows.size(); ++j)
      if (rows[j].chainage == to) return ApexSpan{i, j};
    return std::nullopt;
  }
  return std::nullopt;
}

// Called twice: by cmdDraw_Click before the drawing is bound, and by drawPlan, which relies on an
// empty answer to mean that the span exists.
std::string drawRefusal(const std::vector<ApexTexts>& rows, const PlanSettings& settings) {
  const std::string& name = settings.layerName;
  if (vb::Trim(name).empty()) return "No layer name is given: nothing was drawn.";
  if (!cad::validLayerName(name))
    return "The layer name " + name +
           " cannot name a layer of the drawing: none of < > / \\ \" : ; ? * | = , ` nor a control character "
           "can stand in a layer name. Nothing was drawn.";
  if (!findApexSpan(rows, settings.from, settings.to)) return kNoRange;
  return {};
}

std::string takeOwnLayer(cad::Document& doc, std::string_view name, const std::vector<std::string>& keepOn) {
  const std::string taken = cad::freeLayerName(doc, name);
  // The order matters: all layers go off first, then those to keep and the new one go on. A name
  // in keepOn that the drawing lacks is passed over.
  for (cad::Layer* l : doc.layers().layersOn()) l->on = false;
  for (const std::string& k : keepOn)
    if (cad::Layer* l = doc.layers().find(k)) l->on = true;
  cad::Layer& l = doc.layers().add(taken);
  l.on = true;
  doc.setActiveLayer(taken);
  return taken;
}

namespace {

// A text of the bearing row's cell (0 to 6) as the row writes it.
std::string bearingCellText(size_t cell, const std::string& text) {
  // The fore bearing is always an angle; the back bearing, deflection and included angle are
  // when they read as one other than 0 (headings and "-" stay).
  if (cell == 3) return DMS(text);
  if (cell > 3 && vb::Val(text) != 0) return DMS(vb::CStr(vb::Val(text)));
  return text;
}

}  // namespace

void bearingRow(cad::ModelSpace& ms, double x, double y, const std::array<std::string, 7>& texts, double s) {
  // Columns scale with the text: height 0.2 gives f 1, a row 0.5 high and 12.2 wide. The row draws
  // no top border; it comes from the row above or from tableHead.
  const double f = static_cast<float>(s / 0.2);
  static constexpr double kBorders[8] = {0, 1.1, 3.1, 4.2, 6.2, 8.2, 10.2, 12.2};
  for (size_t i = 0; i < 7; ++i)
    ms.addText(bearingCellText(i, texts[i]), {x + 0.15 + kBorders[i] * f, y - 0.35 * f, 0}, s);
  for (double b : kBorders) ms.addLightWeightPolyline({x + b * f, y, x + b * f, y - 0.5 * f});
  ms.addLightWeightPolyline({x, y - 0.5 * f, x + 61 * s, y - 0.5 * f});
}

// Here s sets only the text height; columns and the 0.8 row height stay fixed, so rows join when y
// drops by 0.8 each time.
void fixedBearingRow(cad::ModelSpace& ms, double x, double y, const std::array<std::string, 7>& texts,
                     double s) {
  static constexpr double kTexts[7] = {0.25, 2.15, 6.5, 9.7, 13.6, 17.6, 21.6};
  static constexpr double kBorders[8] = {0, 2, 6.25, 9.2, 13.2, 17.2, 21.3, 25};
  constexpr double kHeight = 0.8;
  for (size_t i = 0; i < 7; ++i) ms.addText(bearingCellText(i, texts[i]), {x + kTexts[i], y - 0.6, 0}, s);
  for (double b : kBorders) ms.addLightWeightPolyline({x + b, y, x + b, y - kHeight});
  ms.addLightWeightPolyline({x, y - kHeight, x + kBorders[7], y - kHeight});
}

std::string kilometreSlashMetres(std::string_view chainage, int decimals) {
  const std::string more(static_cast<size_t>(std::max(decimals, 0)), '#');
  const std::string point = decimals > 0 ? "." : "";
  // Rounded first, so that 2999.7 m is 03/000 and not 02/1000.
  const double m = vb::Val(vb::Format(road::chainageMetres(std::string(chainage)), "0" + point + more));
  // 2345.678 with two decimals is first rounded to 2345.68, then split into km 2 and 345.68,
  // giving 02/345.68.
  const double km = vb::Int(m / 1000);
  return vb::Format(km, "#00") + "/" + vb::Format(m - km * 1000, "000" + point + more);
}

std::string apexChainageLabel(std::string_view chainage, bool firstApex) {
  // The first apex is shown in whole metres: 1234.56 gives CH:01/235 there and CH:01/234.56
  // elsewhere.
  return "CH:" + kilometreSlashMetres(chainage, firstApex ? 0 : 2);
}

PlanResult drawPlan(cad::Document& doc, const PlanInput& in) {
  PlanResult r;
  if (std::string refusal = drawRefusal(in.rows, in.settings); !refusal.empty()) {
    r.failure = std::move(refusal);
    return r;
  }
  try {
    // The span can be dereferenced unchecked because drawRefusal has just found it in the same
    // rows.
    PlanDrawer(doc, in, r).run(*findApexSpan(in.rows, in.settings.from, in.settings.to));
  } catch (const std::exception& e) {
    r.failure = e.what();
  }
  return r;
}

}  // namespace plan
