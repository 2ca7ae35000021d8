/*
 * Scans a grid's two level columns through the caller's reader and stops at the first value
 * inRange rejects, letting checkValue word the refusal.
 */
#include "shared/conv/gridlevels.h"

#include "shared/conv/fieldrange.h"

namespace road {

LevelCellRefusal levelBeyondRange(int rows, const LevelCellReader& cell) {
  static constexpr int kColumns[] = {2, 3};
  static constexpr const char* kNames[] = {"G.R.L.", "F.R.L."};
  for (int r = 1; r < rows; ++r)
    for (int k = 0; k < 2; ++k) {
      const std::optional<LevelCell> level = cell(r, kColumns[k]);
      // A NaN fails the comparison and is refused too.
      if (!level || inRange(level->value, Field::Level)) continue;
      return {r, kColumns[k],
              checkValue(level->value, level->text, Field::Level, rowCell(r, kNames[k])).refusal};
    }
  return {};
}

}  // namespace road
