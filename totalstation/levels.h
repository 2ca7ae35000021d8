// Levels of the output points from the surveyed points.
//
// For a point at (x, y) the search looks at a window of 50-metre cells round it: with
// cx = x / 50 and cy = y / 50 rounded half to even, the surveyed points whose cells (x / 50 and
// y / 50 rounded down) satisfy cx - w < xc < cx + w and cy - w < yc < cy + w. w starts at 2 for a
// run and grows while the window holds fewer than four points; it is never reset within the run.
// The window's points are ranked by plan distance to (x, y), then by their order; the level is
// that of the plane through the first three (see levelAt).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "totalstation/offsetpoints.h"
#include "totalstation/pointfile.h"

namespace tostavi {

// The level at (x, y) of the plane through three points (all in metres), kept within the band
// lo - r ... hi + r of their levels (lo, hi the least and greatest, r = hi - lo). Worked out on
// coordinates less (x, y). When the three lie on one line in plan, the level at the point's foot
// on the line through the two farthest apart, linear between their levels (the first level when
// all three lie at one place).
struct Calz {
  double level = 0;     // within the band
  double plane = 0;     // before the band
  bool flat = false;    // on one line in plan
  bool inBand = false;  // plane lies within the band
};
Calz calzOf(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
            double x, double y);
double calz(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
            double x, double y);

// At least four surveyed points, not all on one line in plan: what the search needs to end.
bool enoughForLevels(const std::vector<SurveyPoint>& points);

// The surveyed points indexed for the window search, built once for a run.
class SurveyIndex {
 public:
  explicit SurveyIndex(const std::vector<SurveyPoint>& points);
  const std::vector<SurveyPoint>& points() const { return pts_; }
  // Points in the window of half-width w round the cells (cx, cy).
  long windowCount(std::int64_t cx, std::int64_t cy, int w) const;
  // Up to k points of that window nearest to (x, y), by plan distance and then by order.
  std::vector<int> nearest(double x, double y, std::int64_t cx, std::int64_t cy, int w, int k) const;

 private:
  const std::vector<SurveyPoint>& pts_;
  std::unordered_map<std::uint64_t, long> perCell_;  // points per 50-metre cell
  double x0_ = 0, y0_ = 0, h_ = 1;                   // the fine grid of the search
  long nx_ = 1, ny_ = 1;
  std::vector<long> start_;  // points of fine cell c: order_[start_[c] .. start_[c + 1])
  std::vector<int> order_;
};

// The same search as a plain scan of the whole window (for checking the index).
std::vector<int> nearestByScan(const std::vector<SurveyPoint>& points, double x, double y, std::int64_t cx,
                               std::int64_t cy, int w, int k);

// How far the ranking goes for the level: the three nearest and the further points tried when
// their plane does not fit.
inline constexpr int kRanked = 19;

// The window's cells round a point.
std::int64_t windowCell(double v);

// The level at (x, y); w is the run's window half-width, widened here as needed.
double levelAt(const SurveyIndex& index, double x, double y, int& w);

class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Gives every point whose level is 0 a level from the surveyed points (which must be enough
// for levels). `progress` is told how many points are done from time to time. A level that is
// not a number raises LevelError naming the point.
void fillLevels(std::vector<OffsetPoint>& points, const std::vector<SurveyPoint>& surveyed,
                const std::function<void(size_t done)>& progress = {});

}  // namespace tostavi
