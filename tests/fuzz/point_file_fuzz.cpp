// Point files of the converter: the file read as picking it does, then Create && Transfer's
// engines on the points read (a centre line along the first point's remark, points every 5 m with
// the vertices, an offset each side, their levels), in memory.
#include <stdexcept>

#include "tests/fuzz/support/fuzz.h"
#include "totalstation/centreline.h"
#include "totalstation/levels.h"
#include "totalstation/offsetpoints.h"
#include "totalstation/pointfile.h"

namespace {
// Far fewer points than a run may make, so that one input stays within the fuzzer's time limit;
// the refusal beyond the bound is the same code either way.
constexpr std::size_t kMostPoints = 20'000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tostavi;
  const PointFile f = readPointFile(fuzz::text(data, size));
  if (f.fault) {
    if (!f.points.empty()) throw std::logic_error("a fault with points kept");
    faultMessage(*f.fault);
    return 0;
  }
  if (!enoughForLevels(f.points)) return 0;
  RemarkLine line = remarkCentreLine(f.points, f.points.front().rm);
  if (!line.refusal.empty() && !line.vertices.empty()) throw std::logic_error("a refusal with vertices kept");
  std::vector<CenVertex> cen = std::move(line.vertices);
  if (cen.size() < 2) return 0;
  measure(cen, f.points.size() % 2 == 1);
  try {
    const std::vector<MidPoint> mid = pointsAlong(cen, 5, true, kMostPoints);
    std::vector<OffsetPoint> points = offsetPoints(mid, {"L5.00", "R5.00"}, 3 * kMostPoints);
    fillLevels(points, f.points);
  } catch (const std::runtime_error&) {
    // Refused with a message: too many points, a length or level that is not a number.
  }
  return 0;
}
