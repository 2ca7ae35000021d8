#include "roaddesign/section/datum.h"

#include <cmath>

#include "shared/numbers/vb.h"

namespace road {

std::int32_t findDatum(const forms::FlexGrid& grid) {
  float lowest = 5000, highest = 0;
  for (int r = 1; r < grid.rows(); ++r) {
    for (int c : {2, 3}) {
      if (c >= grid.cols()) continue;
      const std::string& t = grid.textMatrix(r, c);
      if (t == "--") continue;
      float v = static_cast<float>(vb::Val(t));
      if (v == 0) continue;
      if (v < lowest) lowest = v;
      if (v > highest) highest = v;
    }
  }
  auto datum = static_cast<std::int32_t>(std::floor(lowest));
  if (highest - lowest < 5) --datum;
  return datum;
}

}  // namespace road
