/*
 * Checks how levels are taken off a ground survey, from the plane through three points up to the
 * filling of a whole list of offset points. Survey points are built in memory with their cells,
 * put in a SurveyIndex or handed to fillLevels, and the results are compared with hand-worked
 * figures, with a plain scan, or with the equation of a known plane. The random cases use fixed
 * seeds, so a failure can be repeated.
 */
#include "totalstation/levels.h"

#include <gtest/gtest.h>

#include <random>

using namespace tostavi;

namespace {

// The cells must come from the same x and y, as the window search goes by cells: 210 lies in cell
// 4, cells being 50 wide.
SurveyPoint at(double x, double y, double z) {
  SurveyPoint p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.xc = cellOf(x);
  p.yc = cellOf(y);
  return p;
}

TEST(Levels, PlaneThroughThreePointsWithinItsBand) {
  // The plane is z = 3 + x + 2y, so (1, 1) gives 6. At (10, 10) it would give 33, but the result
  // stops at 7, the highest level plus the spread of 2; at (-10, -10) it stops at 1, the lowest
  // less that spread.
  EXPECT_DOUBLE_EQ(calz(0, 0, 3, 1, 0, 4, 0, 1, 5, 1, 1), 6);
  EXPECT_DOUBLE_EQ(calz(0, 0, 3, 1, 0, 4, 0, 1, 5, 10, 10), 7);
  EXPECT_DOUBLE_EQ(calz(0, 0, 3, 1, 0, 4, 0, 1, 5, -10, -10), 1);
  // Three points on one line: the level at the point's foot on it.
  EXPECT_DOUBLE_EQ(calz(0, 0, 100, 1, 0, 101, 2, 0, 102, 1, 5), 101);
  EXPECT_DOUBLE_EQ(calz(5, 5, 100, 5, 5, 100, 5, 5, 100, 1, 5), 100);
  // At national-grid coordinates the plane keeps its millimetres.
  EXPECT_NEAR(calz(500000, 200000, 3, 500001, 200000, 4, 500000, 200001, 5, 500000.5, 200000.25), 4, 1e-9);
}

TEST(Levels, TheWindowWidensUntilItHoldsFourPoints) {
  // Three points near the origin, the fourth four cells away.
  std::vector<SurveyPoint> pts = {at(10, 10, 1), at(20, 10, 2), at(10, 20, 3), at(210, 10, 4)};
  SurveyIndex index(pts);
  EXPECT_EQ(index.windowCount(0, 0, 2), 3);
  // levelAt takes the width by reference and leaves the widened value in it for the next call.
  int w = 2;
  levelAt(index, 15, 15, w);
  EXPECT_EQ(w, 5);
  // A later point is searched with the wider window.
  levelAt(index, 12, 12, w);
  EXPECT_EQ(w, 5);
  std::vector<OffsetPoint> o(2);
  o[0].x = o[1].x = 15;
  o[0].y = o[1].y = 15;
  // A level that is already set is kept: fillLevels works out o[0], still at 0, and leaves the 99.
  o[1].z = 99;
  fillLevels(o, pts);
  EXPECT_NE(o[0].z, 0);
  EXPECT_EQ(o[1].z, 99);
}

TEST(Levels, TheIndexFindsWhatAScanOfTheWindowFinds) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::vector<SurveyPoint>> sets(3);
  for (int i = 0; i < 4000; ++i)
    sets[0].push_back(at(500000 + 600 * u(rng), 200000 + 300 * u(rng), 100 * u(rng)));
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) sets[1].push_back(at(i * 5.0, j * 5.0, i + j));
  for (int i = 0; i < 12; ++i) sets[2].push_back(at(1000 * u(rng) - 500, 1000 * u(rng) - 500, u(rng)));
  for (const auto& pts : sets) {
    SurveyIndex index(pts);
    for (int q = 0; q < 300; ++q) {
      double x = pts[0].x + (u(rng) - 0.5) * 700, y = pts[0].y + (u(rng) - 0.5) * 700;
      // Half-spacing queries on the 5 by 5 lattice force ties: (2.5, 2.5) is equally far from four
      // points. The index must then choose the same ones, in the same order, as the scan.
      if (&pts == &sets[1]) x = std::round(x / 2.5) * 2.5, y = std::round(y / 2.5) * 2.5;
      auto cx = windowCell(x), cy = windowCell(y);
      for (int w : {2, 3, 6}) {
        EXPECT_EQ(index.nearest(x, y, cx, cy, w, kRanked), nearestByScan(pts, x, y, cx, cy, w, kRanked))
            << x << "," << y << " w " << w;
      }
    }
  }
}

TEST(Levels, PointsOnAPlaneGetThePlanesLevel) {
  struct Plane {
    double a, b, c, x0, y0;
  };
  const Plane planes[] = {{100, 0.03, -0.02, 0, 0}, {250, -0.01, 0.04, 500000, 200000}};
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0, 1);
  for (const Plane& pl : planes) {
    auto z = [&](double x, double y) { return pl.a + pl.b * (x - pl.x0) + pl.c * (y - pl.y0); };
    for (bool grid : {false, true}) {
      std::vector<SurveyPoint> pts;
      if (grid) {
        for (int i = 0; i <= 60; ++i)
          for (int j = 0; j <= 60; ++j) pts.push_back(at(pl.x0 + i * 5, pl.y0 + j * 5, 0));
      } else {
        for (int i = 0; i < 3000; ++i) pts.push_back(at(pl.x0 + 300 * u(rng), pl.y0 + 300 * u(rng), 0));
      }
      // Levels can be set after the points are built, since cells depend on x and y alone.
      for (auto& p : pts) p.z = z(p.x, p.y);
      std::vector<OffsetPoint> o;
      for (int i = 0; i < 400; ++i) {
        OffsetPoint p;
        // On the grid: on surveyed points and midway between them.
        p.x = pl.x0 + 20 + (grid ? std::round(u(rng) * 100) * 2.5 : 260 * u(rng));
        p.y = pl.y0 + 20 + (grid ? std::round(u(rng) * 100) * 2.5 : 260 * u(rng));
        o.push_back(p);
      }
      fillLevels(o, pts);
      for (const auto& p : o) EXPECT_NEAR(p.z, z(p.x, p.y), 1e-6) << p.x << "," << p.y;
    }
  }
}

TEST(Levels, EnoughPointsForLevels) {
  // Three well-spread points are still one too few. Four on a line or on one spot fail too, while
  // a repeated point counts towards the four if the others span a triangle.
  EXPECT_FALSE(enoughForLevels({at(0, 0, 1), at(1, 0, 1), at(0, 1, 1)}));
  EXPECT_FALSE(enoughForLevels({at(0, 0, 1), at(1, 1, 1), at(2, 2, 1), at(3, 3, 1)}));
  EXPECT_FALSE(enoughForLevels({at(0, 0, 1), at(0, 0, 1), at(0, 0, 1), at(0, 0, 1)}));
  EXPECT_TRUE(enoughForLevels({at(0, 0, 1), at(0, 0, 1), at(1, 1, 1), at(0, 1, 1)}));
}

}  // namespace
