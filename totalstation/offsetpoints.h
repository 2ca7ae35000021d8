// The output points: at every point along the centre line, the centre point and one point for
// each entry of the offset list, at right angles to the centre line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "totalstation/centreline.h"

namespace tostavi {

// A row of Offset: plan position and level in metres (z is 0 until the levels are worked
// out), the bearing used in degrees, the chainage in metres from the first vertex, the side
// ('C', 'L' or 'R') and the distance from the centre line in metres (0 for a centre point).
struct OffsetPoint {
  double x = 0, y = 0, z = 0;
  double ang = 0;
  double chn = 0;
  char sd = 'C';
  double dst = 0;
};

// Appends one point for each entry of `offsets` ("L2.00", "R12.50"), `dst` being the chainage
// and a the bearing in degrees. Entries with another side letter are skipped.
void LeftRight(std::vector<OffsetPoint>& out, double dst, double x0, double y0, float a,
               const std::vector<std::string>& offsets);

// The most output points of a run, along the line and with their offsets: a run through the
// window takes about 16 us a point here (280,000 points in 4.8 s, 1,400,000 in 21 s and 0.8 GB),
// so 500,000 end within about ten seconds. A road of 100 km at 10 m with 20 offsets a side is
// 410,000.
inline constexpr std::size_t kMostOffsetPoints = 500'000;

// Every point along the centre line gives its centre point, then its offset points laid with the
// bearing of the point that follows it (the last point's own; 0 for a single point). More than
// `most` points are refused (std::runtime_error with their count) before any is made.
std::vector<OffsetPoint> offsetPoints(const std::vector<MidPoint>& mid,
                                      const std::vector<std::string>& offsets,
                                      std::size_t most = kMostOffsetPoints);

}  // namespace tostavi
