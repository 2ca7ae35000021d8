/*
 * Turns polyline vertices into apex rows, one leg at a time. fillFromPolyline builds each row from
 * the chainage text already in the row above, so the legs must be taken in order, and legBearing
 * gives their directions.
 */
#include "roaddesign/plan/polybearings.h"

#include <cmath>

#include "roaddesign/plan/alignment.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace plan {

float legBearing(double dx, double dy) {
  if (dx == 0) return dy > 0 ? 0.0f : 180.0f;
  if (dy == 0) return dx > 0 ? 90.0f : 270.0f;
  // The arctangent of dx / dy is the angle from +y, between -90 and 90, and the signs then pick
  // the quadrant: dx 1, dy -1 gives -45 + 180 = 135, and dx -1, dy 1 gives -45 + 360 = 315.
  const float a = vb::CSng(vb::Round(std::atan(dx / dy) * 180 / 3.14159265358979, 1));
  if (dy > 0) return dx > 0 ? a : a + 360.0f;
  return a + 180.0f;
}

std::string fillFromPolyline(forms::FlexGrid& g, const std::vector<double>& xy, const std::string& start) {
  g.setRows(2);
  g.setTextMatrix(1, kApex, "1");
  g.setTextMatrix(1, kChainage, start);
  g.setTextMatrix(1, kDist, "--");
  std::string failure;
  const size_t vertices = xy.size() / 2;
  for (size_t k = 0; k + 1 < vertices; ++k) {
    const int row = static_cast<int>(k) + 1;
    try {
      g.setTextMatrix(row, kSrNo, std::to_string(row));
      const double dx = xy[2 * k + 2] - xy[2 * k], dy = xy[2 * k + 3] - xy[2 * k + 1];
      const float length = vb::CSng(vb::Round(std::sqrt(dx * dx + dy * dy)));
      const float bearing = legBearing(dx, dy);
      g.setTextMatrix(row, kFB, vb::CStr(bearing));
      std::string previous = g.textMatrix(row, kChainage);
      float chainage = static_cast<float>(road::objG2().StoF(previous) + length);
      const std::string next = road::objG2().FToS(chainage);
      const float back = bearing < 180.0f ? bearing + 180.0f : bearing - 180.0f;
      g.setRows(row + 2);
      g.setTextMatrix(row + 1, kApex, std::to_string(row + 1));
      g.setTextMatrix(row + 1, kChainage, next);
      g.setTextMatrix(row + 1, kDist, vb::CStr(length));
      g.setTextMatrix(row + 1, kBB, vb::CStr(vb::Round(back, 4)));
    } catch (const std::exception& e) {
      // The next row exists only if the failure came after it was added.
      if (g.rows() > row + 1) g.setRows(row + 1);
      failure = e.what();
      break;
    }
  }
  g.setTextMatrix(g.rows() - 1, kFB, "");
  return failure;
}

}  // namespace plan
