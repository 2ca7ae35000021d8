#include "totalstation/centreline.h"

#include <cmath>
#include <stdexcept>

#include "shared/numbers/vb.h"

namespace tostavi {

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

std::vector<MidPoint> pointsAlong(const std::vector<CenVertex>& cen, double interval, bool withVertices) {
  std::vector<MidPoint> mid;
  if (cen.empty()) return mid;
  double X = cen[0].x, Y = cen[0].y, Z = cen[0].z, Ch = 0;
  double x1 = X, y1 = Y, z1 = Z;
  auto write = [&](double a) { mid.push_back(MidPoint{X, Y, Z, Ch, static_cast<float>(a)}); };
  write(cen[0].ang);
  double s = interval;
  for (size_t k = 1; k < cen.size(); ++k) {
    const CenVertex& e = cen[k];
    double a = e.ang;
    double d = e.dst;
    // An endless length (levels near the ends of the number range, measured along the slope)
    // would be stepped for ever.
    if (!std::isfinite(d))
      throw std::runtime_error("The centre line's length from point " + vb::CStr(cen[k - 1].srno) +
                               " to point " + vb::CStr(e.srno) + " is not a number...");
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
