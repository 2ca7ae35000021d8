#include "totalstation/centreline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "platform/sys/text.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace tostavi {

RemarkLine remarkCentreLine(const std::vector<SurveyPoint>& points, const std::string& remark) {
  std::vector<const SurveyPoint*> on;
  const SurveyPoint* firstUnnumbered = nullptr;
  bool anyNumbered = false;
  for (const SurveyPoint& p : points) {
    if (!sys::equalsNoCase(p.rm, remark)) continue;
    on.push_back(&p);
    if (p.numbered)
      anyNumbered = true;
    else if (!firstUnnumbered)
      firstUnnumbered = &p;
  }
  RemarkLine line;
  if (firstUnnumbered && anyNumbered) {
    // Read as point 0, such a point would start the road and turn it back on itself.
    const std::string number =
        sys::trimBlanks(firstUnnumbered->numberText).empty()
            ? std::string("no number")
            : "the number " + road::quoteForRefusal(firstUnnumbered->numberText) + ", which is no number";
    line.refusal = "The points of the remark " + road::quoteForRefusal(remark) +
                   " cannot be put in order along the centre line: line " +
                   std::to_string(firstUnnumbered->line) + " of the point file gives its point " + number +
                   ", and other points of the remark are numbered. Mend the point number and read the file "
                   "again.";
    return line;
  }
  // Points without numbers all read 0: a stable sort keeps them in the file's order.
  if (anyNumbered)
    std::stable_sort(on.begin(), on.end(),
                     [](const SurveyPoint* a, const SurveyPoint* b) { return a->srno < b->srno; });
  line.vertices.reserve(on.size());
  for (const SurveyPoint* p : on) line.vertices.push_back(CenVertex{p->srno, p->x, p->y, p->z, p->rm, 0, 0});
  return line;
}

double bearing(double dx, double dy, double previous) {
  if (dy == 0) {
    if (dx > 0) return 90;
    if (dx < 0) return 270;
    return previous;
  }
  double b = std::atan(dx / dy) * 180 / kPi;
  if (dx >= 0 && dy > 0) return b;
  if (dx < 0 && dy > 0) return b + 360;
  return b + 180;
}

double segmentLength(double dx, double dy, double dz, bool withZ) {
  return withZ ? std::sqrt(dx * dx + dy * dy + dz * dz) : std::sqrt(dx * dx + dy * dy);
}

void measure(std::vector<CenVertex>& v, bool withZ) {
  double a = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i == 0) {
      v[i].dst = 0;
      v[i].ang = 0;
      continue;
    }
    const CenVertex& p = v[i - 1];
    double dx = v[i].x - p.x, dy = v[i].y - p.y, dz = v[i].z - p.z;
    v[i].dst = segmentLength(dx, dy, dz, withZ);
    a = bearing(dx, dy, a);
    v[i].ang = a;
  }
}

namespace {

// The surveyed points by square cells of kNearSurvey metres, for the nearness of a vertex.
class NearIndex {
 public:
  explicit NearIndex(const std::vector<SurveyPoint>& points) : pts_(points) {
    for (size_t i = 0; i < points.size(); ++i) cells_[key(cell(points[i].x), cell(points[i].y))].push_back(i);
  }
  // Whether a surveyed point other than one at (x, y) itself lies within kNearSurvey of it.
  bool near(double x, double y) const {
    const std::int64_t cx = cell(x), cy = cell(y);
    for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
      for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
        const auto it = cells_.find(key(i, j));
        if (it == cells_.end()) continue;
        for (size_t k : it->second) {
          const SurveyPoint& p = pts_[k];
          if (p.x == x && p.y == y) continue;
          if (std::hypot(p.x - x, p.y - y) <= kNearSurvey) return true;
        }
      }
    return false;
  }

 private:
  static std::int64_t cell(double v) {
    const double c = std::floor(v / kNearSurvey);
    return c > 1e15 ? std::int64_t(1e15) : c < -1e15 ? std::int64_t(-1e15) : static_cast<std::int64_t>(c);
  }
  // Cells that share a key only share a list: the distance is measured all the same.
  static std::uint64_t key(std::int64_t i, std::int64_t j) {
    return static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j);
  }
  const std::vector<SurveyPoint>& pts_;
  std::unordered_map<std::uint64_t, std::vector<size_t>> cells_;
};

std::string metresText(double m) { return vb::Format(m, "#,##0.0##") + " m"; }

}  // namespace

std::string centreLineQuestion(const std::vector<CenVertex>& cen, const std::vector<SurveyPoint>& surveyed) {
  if (cen.size() < 2) return {};
  std::vector<double> legs;
  legs.reserve(cen.size() - 1);
  double length = 0;
  for (size_t i = 1; i < cen.size(); ++i) {
    legs.push_back(cen[i].dst);
    length += cen[i].dst;
  }
  // The lower median: a mistyped vertex makes two long legs, which must not make it the measure.
  std::vector<double> sorted = legs;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>((sorted.size() - 1) / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  const double median = *middle;
  std::string doubts;
  for (size_t i = 0; i < legs.size(); ++i) {
    if (!(legs[i] > kLongLeg && legs[i] > kOutOfProportion * median)) continue;
    doubts = "its leg from point " + vb::CStr(cen[i].srno) + " to point " + vb::CStr(cen[i + 1].srno) +
             " is " + metresText(legs[i]) + " long, where half its legs are " + metresText(median) +
             " long or less";
    break;
  }
  if (!surveyed.empty()) {
    const NearIndex index(surveyed);
    for (const CenVertex& v : cen) {
      if (index.near(v.x, v.y)) continue;
      if (!doubts.empty()) doubts += "; ";
      doubts += "point " + vb::CStr(v.srno) + " (x " + vb::CStr(v.x) + ", y " + vb::CStr(v.y) +
                ") lies more than " + metresText(kNearSurvey) + " from every other surveyed point";
      break;
    }
  }
  if (doubts.empty()) return {};
  return "The centre line may hold a mistyped coordinate: " + doubts + ". The road would be " +
         metresText(length) + " long. Make it all the same?";
}

road::Checked chainageIntervalOfBox(std::string_view text) {
  static constexpr const char* kIntervalBox = "Chainage Interval";
  const road::Checked read = road::checkNumber(text, road::Field::Single, kIntervalBox);
  if (!read.ok() || read.value <= 0) return read;
  static constexpr road::FieldRange kIntervalRange{
      kLeastChainageInterval, FLT_MAX, true,
      "an interval of 0.01 m or more (a chainage's name keeps two decimals)"};
  return road::checkValue(read.value, text, kIntervalRange, kIntervalBox);
}

std::vector<MidPoint> pointsAlong(const std::vector<CenVertex>& cen, double interval, bool withVertices,
                                  std::size_t most) {
  std::vector<MidPoint> mid;
  if (cen.empty()) return mid;
  // How many points the stepping below makes (one more a segment at most), counted before any is
  // made: a mistyped coordinate or interval would otherwise step until the memory is full, or
  // for ever once a step no longer changes the length left.
  double length = 0;
  for (size_t k = 1; k < cen.size(); ++k) {
    // An endless length (levels near the ends of the number range, measured along the slope)
    // cannot be stepped.
    if (!std::isfinite(cen[k].dst))
      throw std::runtime_error("The centre line's length from point " + vb::CStr(cen[k - 1].srno) +
                               " to point " + vb::CStr(cen[k].srno) + " is not a number...");
    length += cen[k].dst;
  }
  const double count = 1 + length / interval + static_cast<double>(cen.size() - 1) * (withVertices ? 2 : 1);
  if (!(count <= static_cast<double>(most))) {
    auto many = [](double n) { return vb::Format(n, "#,##0"); };
    const std::string longAs =
        std::isfinite(length) ? " is " + vb::Format(length / 1000, "#,##0.000") + " km long:" : ":";
    const std::string makes = std::isfinite(count)
                                  ? "about " + many(count) + " points along it, more than the "
                                  : "more points along it than the ";
    throw std::runtime_error("The centre line" + longAs + " at " + vb::CStr(interval) +
                             " m intervals it would make " + makes + many(static_cast<double>(most)) +
                             " a road can have. Check the centre line's points or enter a larger Chainage "
                             "Interval...");
  }
  mid.reserve(static_cast<size_t>(count) + cen.size());
  double X = cen[0].x, Y = cen[0].y, Z = cen[0].z, Ch = 0;
  double x1 = X, y1 = Y, z1 = Z;
  auto write = [&](double a) { mid.push_back(MidPoint{X, Y, Z, Ch, static_cast<float>(a)}); };
  write(cen[0].ang);
  double s = interval;
  for (size_t k = 1; k < cen.size(); ++k) {
    const CenVertex& e = cen[k];
    double a = e.ang;
    double d = e.dst;
    // The segment's length as the stepping has always divided by it: in single precision.
    float L = static_cast<float>(d);
    while (d > s) {
      X = X + (e.x - x1) / L * s;
      Y = Y + (e.y - y1) / L * s;
      Z = Z + (e.z - z1) / L * s;
      Ch = Ch + s;
      write(a);
      d = d - s;
      s = interval;
    }
    X = e.x;
    Y = e.y;
    Z = e.z;
    Ch = Ch + d;
    if (withVertices) write(k + 1 < cen.size() ? cen[k + 1].ang : e.ang);
    s = s - d;
    x1 = e.x;
    y1 = e.y;
    z1 = e.z;
  }
  return mid;
}

}  // namespace tostavi
