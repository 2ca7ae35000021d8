/*
 * Lays out the output points from the centre line. offsetPoints checks the total first, then gives
 * for each centre-line point its own row, followed by the rows LeftRight appends in list order.
 * Centre rows take over the point's level, while offset rows keep z at 0.
 */
#include "totalstation/offsetpoints.h"

#include <cmath>
#include <stdexcept>

#include "shared/numbers/vb.h"

namespace tostavi {

void LeftRight(std::vector<OffsetPoint>& out, double dst, double x0, double y0, float a,
               const std::vector<std::string>& offsets) {
  double r = a * kPi / 180;
  for (const std::string& e : offsets) {
    if (e.empty() || (e[0] != 'L' && e[0] != 'R')) continue;
    double d = vb::Val(std::string_view(e).substr(1));
    OffsetPoint p;
    if (e[0] == 'L') {
      // The line runs along (sin a, cos a), so left is (-cos a, sin a): L2.00 lies at x0 - 2 for
      // bearing 0 and at y0 + 2 for bearing 90.
      p.x = x0 - d * std::cos(r);
      p.y = y0 + d * std::sin(r);
    } else {
      p.x = x0 + d * std::cos(r);
      p.y = y0 - d * std::sin(r);
    }
    p.chn = dst;
    p.dst = d;
    p.sd = e[0];
    p.ang = a;
    out.push_back(p);
  }
}

std::vector<OffsetPoint> offsetPoints(const std::vector<MidPoint>& mid,
                                      const std::vector<std::string>& offsets, std::size_t most) {
  std::vector<OffsetPoint> out;
  std::size_t sides = 0;
  // Counts by the same test LeftRight uses, so 100 points with 4 valid entries make exactly 500.
  for (const std::string& e : offsets) sides += !e.empty() && (e[0] == 'L' || e[0] == 'R');
  const double count = static_cast<double>(mid.size()) * static_cast<double>(sides + 1);
  if (count > static_cast<double>(most))
    throw std::runtime_error(vb::Format(static_cast<double>(mid.size()), "#,##0") +
                             " points along the centre line with " + std::to_string(sides) +
                             " offsets each would make " + vb::Format(count, "#,##0") +
                             " points, more than the " + vb::Format(static_cast<double>(most), "#,##0") +
                             " a run can take. Enter a larger Chainage Interval or fewer offsets...");
  out.reserve(static_cast<std::size_t>(count));
  for (size_t i = 0; i < mid.size(); ++i) {
    const MidPoint& m = mid[i];
    OffsetPoint c;
    c.x = m.x;
    c.y = m.y;
    c.z = m.z;
    c.ang = m.ang;
    c.chn = m.dst;
    c.sd = 'C';
    out.push_back(c);
    // With bearings 0, 30 and 90 the offsets are laid at 30, 90 and 90, while the centre rows keep
    // their own.
    float a = mid.size() == 1 ? 0.0f : i + 1 < mid.size() ? mid[i + 1].ang : m.ang;
    LeftRight(out, m.dst, m.x, m.y, a, offsets);
  }
  return out;
}

}  // namespace tostavi
