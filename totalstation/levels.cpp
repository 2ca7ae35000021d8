/*
 * Gives output points their levels from the surveyed points. fillLevels builds one SurveyIndex for
 * the run and calls levelAt for each point whose level is 0. levelAt widens the window until it
 * holds four points, ranks the nearest and puts a plane through three of them with calzOf. The
 * index has two grids: counts per 50-metre cell, which decide the window's size, and a finer one
 * that finds the nearest points. It refers to the caller's points, which must outlive it
 * unchanged. The window's half-width carries over from point to point, so their order matters.
 */
#include "totalstation/levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/numbers/vb.h"

namespace tostavi {

namespace {

// Packs the low 32 bits of both cell numbers, x in the upper half. The mask keeps the sign bits of
// a negative yc out of x's half: cell (1, -1) gives 0x00000001FFFFFFFF.
std::uint64_t cellKey(std::int64_t xc, std::int64_t yc) {
  return (static_cast<std::uint64_t>(xc) << 32) ^ (static_cast<std::uint64_t>(yc) & 0xFFFFFFFFu);
}

// Twice the signed area of A, B, X: which side of A -> B the point X lies on.
double orient(double ax, double ay, double bx, double by, double px, double py) {
  // Positive to the left of A -> B, 0 on the line. A (0, 0), B (2, 0) and X (0, 1) give 2.
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

struct Ranked {
  double d;
  int row;
  // Equal distances are settled by row, so the order does not depend on the order in which cells
  // are visited.
  bool operator<(const Ranked& o) const { return d < o.d || (d == o.d && row < o.row); }
};

// Keeps the k best (smallest) in order.
void keep(std::vector<Ranked>& best, size_t k, Ranked r) {
  // k must be at least 1, since an empty list has no last entry to compare with.
  if (best.size() == k && !(r < best.back())) return;
  auto at = std::upper_bound(best.begin(), best.end(), r);
  best.insert(at, r);
  if (best.size() > k) best.pop_back();
}

// Both bounds are exclusive: w = 2 takes the cells cx - 1 to cx + 1, three a side.
bool inWindow(const SurveyPoint& p, std::int64_t cx, std::int64_t cy, int w) {
  return p.xc > static_cast<double>(cx - w) && p.xc < static_cast<double>(cx + w) &&
         p.yc > static_cast<double>(cy - w) && p.yc < static_cast<double>(cy + w);
}

}  // namespace

Calz calzOf(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
            double x, double y) {
  // Moves (x, y) to the origin. The plane's level there is then D / C, and the products work on
  // small numbers.
  x1 -= x, x2 -= x, x3 -= x;
  y1 -= y, y2 -= y, y3 -= y;
  Calz r;
  // C is twice the signed area of the triangle, D the same determinant with the levels in place of
  // ones. Points (1, 0, 10), (-1, 1, 20) and (-1, -1, 20) give C = 4, D = 60 and the level 15.
  double C = (y2 - y3) * x1 - (x2 - x3) * y1 + (x2 * y3 - y2 * x3);
  double D = (y2 * z3 - z2 * y3) * x1 - (x2 * z3 - z2 * x3) * y1 + (x2 * y3 - y2 * x3) * z1;
  double p;
  // Only an exact 0 counts as flat. A very thin triangle still goes through D / C and relies on
  // the band below.
  if (C == 0) {
    r.flat = true;
    struct Pt {
      double x, y, z;
    } P[3] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}};
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    int best = 0;
    double longest = -1;
    for (int i = 0; i < 3; ++i) {
      const Pt& a = P[pairs[i][0]];
      const Pt& b = P[pairs[i][1]];
      // Lengths stay squared, which is also what the division for t needs.
      double len = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
      if (len > longest) {
        longest = len;
        best = i;
      }
    }
    const Pt& a = P[pairs[best][0]];
    const Pt& b = P[pairs[best][1]];
    if (longest == 0) {
      p = z1;
    } else {
      // The point is the origin here.
      double t = ((0 - a.x) * (b.x - a.x) + (0 - a.y) * (b.y - a.y)) / longest;
      // From a at (-10, 0) level 5 to b at (30, 0) level 9, t = 400 / 1600 = 0.25 and the level is
      // 6.
      p = a.z + t * (b.z - a.z);
    }
  } else {
    p = D / C;
  }
  r.plane = p;
  // Levels 10, 11 and 12 allow 8 to 14, so a plane at 15 gives the level 14 with inBand false. A
  // NaN fails both comparisons and passes through as the level, which fillLevels then reports.
  double lo = std::min({z1, z2, z3}), hi = std::max({z1, z2, z3}), band = hi - lo;
  if (p < lo - band)
    r.level = lo - band;
  else if (p > hi + band)
    r.level = hi + band;
  else {
    r.level = p;
    r.inBand = true;
  }
  return r;
}

double calz(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3, double z3,
            double x, double y) {
  return calzOf(x1, y1, z1, x2, y2, z2, x3, y3, z3, x, y).level;
}

bool enoughForLevels(const std::vector<SurveyPoint>& pts) {
  if (pts.size() < 4) return false;
  // Finds the first point at another place than point 0. The points skipped all lie on point 0, so
  // the search for one off the line can start after b.
  size_t b = 1;
  while (b < pts.size() && pts[b].x == pts[0].x && pts[b].y == pts[0].y) ++b;
  if (b == pts.size()) return false;
  for (size_t i = b + 1; i < pts.size(); ++i)
    if (orient(pts[0].x, pts[0].y, pts[b].x, pts[b].y, pts[i].x, pts[i].y) != 0) return true;
  return false;
}

// Half to even under the default rounding mode: 125 gives 2, 175 gives 4. Unlike the surveyed
// cells this is not rounded down, so 130 gives 3.
std::int64_t windowCell(double v) { return static_cast<std::int64_t>(std::nearbyint(v / 50)); }

SurveyIndex::SurveyIndex(const std::vector<SurveyPoint>& points) : pts_(points) {
  if (pts_.empty()) return;
  double x1 = pts_[0].x, y1 = pts_[0].y, x2 = x1, y2 = y1;
  for (const SurveyPoint& p : pts_) {
    ++perCell_[cellKey(static_cast<std::int64_t>(p.xc), static_cast<std::int64_t>(p.yc))];
    x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
  }
  // A fine grid of a few points a cell, but no more cells than about twice the points.
  double area = std::max((x2 - x1) * (y2 - y1), 1e-6);
  // 100 points on 1000 by 1000 metres give h_ = 200 and 6 by 6 cells. The lower limits keep h_
  // above 0 when the points have no area.
  h_ = std::max(std::sqrt(area / static_cast<double>(pts_.size())) * 2, 1e-3);
  // Points along one axis have almost no area: 100 of them over 10000 metres start at about 10
  // million cells, and the loop widens h_ until at most 216 are left.
  auto cells = [&] {
    nx_ = static_cast<long>((x2 - x1) / h_) + 1;
    ny_ = static_cast<long>((y2 - y1) / h_) + 1;
    return static_cast<double>(nx_) * static_cast<double>(ny_);
  };
  while (cells() > 2.0 * static_cast<double>(pts_.size()) + 16) h_ *= 1.5;
  x0_ = x1;
  y0_ = y1;
  // Counts go one slot up, so that the running sum turns them into starts: counts 2, 0, 3 become
  // 0, 2, 2, 5.
  start_.assign(static_cast<size_t>(nx_ * ny_) + 1, 0);
  std::vector<long> cellOf(pts_.size());
  for (size_t i = 0; i < pts_.size(); ++i) {
    long ix = std::min(nx_ - 1, static_cast<long>((pts_[i].x - x0_) / h_));
    long iy = std::min(ny_ - 1, static_cast<long>((pts_[i].y - y0_) / h_));
    cellOf[i] = iy * nx_ + ix;
    ++start_[static_cast<size_t>(cellOf[i]) + 1];
  }
  for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  order_.resize(pts_.size());
  // A write position for each cell, kept apart because start_ must stay as it is.
  std::vector<long> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < pts_.size(); ++i)
    order_[static_cast<size_t>(fill[cellOf[i]]++)] = static_cast<int>(i);
}

long SurveyIndex::windowCount(std::int64_t cx, std::int64_t cy, int w) const {
  long n = 0;
  double side = 2.0 * w - 1;
  // Looks up each cell of a small window, 9 for w = 2. Once the window has more cells than are
  // occupied, it goes through the occupied ones instead, with the same result.
  if (side * side > static_cast<double>(perCell_.size())) {
    for (const auto& [key, count] : perCell_) {
      // The 32-bit cast brings back the sign that cellKey cut off.
      auto xc = static_cast<std::int64_t>(static_cast<std::int32_t>(key >> 32));
      auto yc = static_cast<std::int64_t>(static_cast<std::int32_t>(key & 0xFFFFFFFFu));
      if (xc > cx - w && xc < cx + w && yc > cy - w && yc < cy + w) n += count;
    }
    return n;
  }
  for (std::int64_t xc = cx - w + 1; xc < cx + w; ++xc)
    for (std::int64_t yc = cy - w + 1; yc < cy + w; ++yc) {
      auto it = perCell_.find(cellKey(xc, yc));
      if (it != perCell_.end()) n += it->second;
    }
  return n;
}

// Walks the fine cells in square rings outwards from (x, y) and stops once no unseen cell can hold
// a better point.
std::vector<int> SurveyIndex::nearest(double x, double y, std::int64_t cx, std::int64_t cy, int w,
                                      int k) const {
  std::vector<Ranked> best;
  if (pts_.empty() || k <= 0) return {};
  // The fine cells that the window's 50-metre cells cover.
  auto fineX = [&](double v) { return static_cast<long>(std::floor((v - x0_) / h_)); };
  auto fineY = [&](double v) { return static_cast<long>(std::floor((v - y0_) / h_)); };
  // For cx = 3 and w = 2 the window runs from 100 to 250 metres. The extra cell on each side
  // allows for rounding, and inWindow makes the exact choice.
  long lox = std::max(0L, fineX(static_cast<double>(cx - w + 1) * 50) - 1);
  long hix = std::min(nx_ - 1, fineX(static_cast<double>(cx + w) * 50) + 1);
  long loy = std::max(0L, fineY(static_cast<double>(cy - w + 1) * 50) - 1);
  long hiy = std::min(ny_ - 1, fineY(static_cast<double>(cy + w) * 50) + 1);
  if (lox > hix || loy > hiy) return {};
  // These may lie outside the grid when the point is outside the survey. visit skips such cells.
  long ci = fineX(x), cj = fineY(y);
  auto visit = [&](long i, long j) {
    if (i < lox || i > hix || j < loy || j > hiy) return;
    size_t c = static_cast<size_t>(j * nx_ + i);
    for (long n = start_[c]; n < start_[c + 1]; ++n) {
      int row = order_[static_cast<size_t>(n)];
      const SurveyPoint& p = pts_[static_cast<size_t>(row)];
      if (!inWindow(p, cx, cy, w)) continue;
      double d = std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
      keep(best, static_cast<size_t>(k), Ranked{d, row});
    }
  };
  for (long r = 0;; ++r) {
    // Every cell within r rings has been seen: what is left lies outside that square.
    if (r == 0) {
      visit(ci, cj);
    } else {
      long i1 = ci - r, i2 = ci + r, j1 = cj - r, j2 = cj + r;
      if (j1 >= loy && j1 <= hiy)
        for (long i = std::max(i1, lox); i <= std::min(i2, hix); ++i) visit(i, j1);
      if (j2 >= loy && j2 <= hiy)
        for (long i = std::max(i1, lox); i <= std::min(i2, hix); ++i) visit(i, j2);
      // The side columns leave out the corners, which the rows above have visited. A cell seen
      // twice would rank its points twice.
      if (i1 >= lox && i1 <= hix)
        for (long j = std::max(j1 + 1, loy); j <= std::min(j2 - 1, hiy); ++j) visit(i1, j);
      if (i2 >= lox && i2 <= hix)
        for (long j = std::max(j1 + 1, loy); j <= std::min(j2 - 1, hiy); ++j) visit(i2, j);
    }
    // Ends the search when the window holds fewer than k points.
    bool allSeen = ci - r <= lox && ci + r >= hix && cj - r <= loy && cj + r >= hiy;
    if (allSeen) break;
    if (static_cast<int>(best.size()) == k) {
      // The nearest a point of an unseen cell can be.
      double gap = std::min(
          {x - (x0_ + static_cast<double>(ci - r) * h_), (x0_ + static_cast<double>(ci + r + 1) * h_) - x,
           y - (y0_ + static_cast<double>(cj - r) * h_), (y0_ + static_cast<double>(cj + r + 1) * h_) - y});
      // Strictly greater, because an unseen point at the same distance could have a lower row and
      // rank first.
      if (gap > best.back().d) break;
    }
  }
  std::vector<int> rows;
  rows.reserve(best.size());
  for (const Ranked& b : best) rows.push_back(b.row);
  return rows;
}

std::vector<int> nearestByScan(const std::vector<SurveyPoint>& pts, double x, double y, std::int64_t cx,
                               std::int64_t cy, int w, int k) {
  std::vector<Ranked> all;
  for (size_t i = 0; i < pts.size(); ++i) {
    const SurveyPoint& p = pts[i];
    if (!inWindow(p, cx, cy, w)) continue;
    all.push_back(Ranked{std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y)), static_cast<int>(i)});
  }
  std::sort(all.begin(), all.end());
  std::vector<int> rows;
  for (size_t i = 0; i < all.size() && static_cast<int>(i) < k; ++i) rows.push_back(all[i].row);
  return rows;
}

double levelAt(const SurveyIndex& index, double x, double y, int& w) {
  std::int64_t cx = windowCell(x), cy = windowCell(y);
  long count = 0;
  while ((count = index.windowCount(cx, cy, w)) < 4) ++w;
  // The window now holds at least four points, so the three nearest and one more can be relied on.
  std::vector<int> r = index.nearest(x, y, cx, cy, w, static_cast<int>(std::min<long>(kRanked, count)));
  const auto& P = index.points();
  auto at = [&](int i) -> const SurveyPoint& { return P[static_cast<size_t>(r[static_cast<size_t>(i)])]; };
  const SurveyPoint &p1 = at(0), &p2 = at(1), &p3 = at(2);
  Calz first = calzOf(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z, x, y);
  if (!first.flat && first.inBand) return first.plane;
  // A plane that does not fit: the first further point that, with the two nearest, holds the
  // point between them; else the first whose plane fits; else the nearest three after all.
  const double ox1 = p1.x - x, oy1 = p1.y - y, ox2 = p2.x - x, oy2 = p2.y - y;
  for (size_t i = 3; i < r.size(); ++i) {
    const SurveyPoint& q = at(static_cast<int>(i));
    double qx = q.x - x, qy = q.y - y;
    if (orient(ox1, oy1, ox2, oy2, qx, qy) == 0) continue;
    // The point is the origin here. It lies in the triangle or on its edge when the three turns
    // have no opposite signs: (1, 0), (0, 1) and (-1, -1) give 1, 1, 1.
    double a = orient(ox1, oy1, ox2, oy2, 0, 0), b = orient(ox2, oy2, qx, qy, 0, 0),
           c = orient(qx, qy, ox1, oy1, 0, 0);
    if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0))
      return calz(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, q.x, q.y, q.z, x, y);
  }
  // Reached when no triangle holds the point. Rows are tried in rank order, so the nearest fitting
  // one wins.
  for (size_t i = 3; i < r.size(); ++i) {
    const SurveyPoint& q = at(static_cast<int>(i));
    Calz c = calzOf(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, q.x, q.y, q.z, x, y);
    if (!c.flat && c.inBand) return c.plane;
  }
  // The level kept within the band, not the raw plane.
  return first.level;
}

void fillLevels(std::vector<OffsetPoint>& points, const std::vector<SurveyPoint>& surveyed,
                const std::function<void(size_t)>& progress) {
  SurveyIndex index(surveyed);
  // Shared by the whole run: once a sparse spot has widened it to 5, later points start at 5.
  int w = 2;
  for (size_t i = 0; i < points.size(); ++i) {
    OffsetPoint& p = points[i];
    // 0 stands for a level not yet known. Points with any other level keep it.
    if (p.z == 0) {
      double z = levelAt(index, p.x, p.y, w);
      if (!std::isfinite(z))
        throw LevelError("No level could be worked out for the point at chainage " + vb::CStr(p.chn) +
                         " m, " + std::string(1, p.sd) + " " + vb::CStr(p.dst) + " m (x " + vb::CStr(p.x) +
                         ", y " + vb::CStr(p.y) + ").");
      p.z = z;
    }
    if (progress && (i % 1024 == 0 || i + 1 == points.size())) progress(i + 1);
  }
}

}  // namespace tostavi
