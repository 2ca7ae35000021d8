#include "totalstation/offsetpoints.h"

#include <cmath>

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
                                      const std::vector<std::string>& offsets) {
  std::vector<OffsetPoint> out;
  out.reserve(mid.size() * (offsets.size() + 1));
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
    float a = mid.size() == 1 ? 0.0f : i + 1 < mid.size() ? mid[i + 1].ang : m.ang;
    LeftRight(out, m.dst, m.x, m.y, a, offsets);
  }
  return out;
}

}  // namespace tostavi
