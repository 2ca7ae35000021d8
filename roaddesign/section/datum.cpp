/*
 * Finds the lowest and highest level in a section's grid and derives a whole-number datum from
 * them, which writeDatum passes on as text.
 */
#include "roaddesign/section/datum.h"

#include <cmath>

#include "shared/numbers/vb.h"

namespace road {

std::optional<std::int32_t> findDatum(const forms::FlexGrid& grid) {
  bool any = false;
  float lowest = 0, highest = 0;
  for (int r = 1; r < grid.rows(); ++r) {
    for (int c : {2, 3}) {
      if (c >= grid.cols()) continue;
      const std::string& t = grid.textMatrix(r, c);
      if (t == "--") continue;
      float v = static_cast<float>(vb::Val(t));
      if (v == 0) continue;
      if (!any || v < lowest) lowest = v;
      if (!any || v > highest) highest = v;
      any = true;
    }
  }
  if (!any) return std::nullopt;
  auto datum = static_cast<std::int32_t>(std::floor(lowest));
  // Levels 101.4 to 104.2 spread 2.8, so 101 drops to 100; with a highest level of 107 it stays
  // 101.
  if (highest - lowest < 5) --datum;
  return datum;
}

void writeDatum(const forms::FlexGrid& grid, std::string& txtDtm) {
  if (auto d = findDatum(grid)) txtDtm = std::to_string(*d);
}

}  // namespace road
