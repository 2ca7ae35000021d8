// The levels of a cross-section's grid of readings: its G.R.L. and F.R.L. cells (columns 2 and 3;
// row 0 the headings, the readings from row 1 on). Every reader that works from them (the Check,
// the area calculation, the drawing and the preview) holds them to a level's range, as the
// section's Save does, and refuses a cell beyond it before anything is worked out from it: a level
// typed with its decimal point missed ("5569271" for 55.69271) would hang the template millions of
// metres up, store ground extended out to it, or run a level scale to millions of labels. The
// refusal names the cell as Save names it: `Row 1, F.R.L.: "5569271" is not a level (from -10,000
// to 10,000 m).`
//
//   const road::LevelCellRefusal why = road::levelBeyondRange(grid.rows(), [&](int r, int c) {
//     const std::string& t = grid.textMatrix(r, c);
//     return std::optional<road::LevelCell>({vb::Val(t), t});
//   });
//   if (why.refused()) ... show why.message at (why.row, why.col) ...
//
// Units: levels in metres.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace road {

// One level cell: its value as the grid's readers take it (the leading number of its text; the
// "--" and "-" marks and a blank read 0, no level) and its text as it stands, for the refusal.
struct LevelCell {
  double value = 0;
  std::string_view text;
};

// The cell refused and why; row 0 when none is.
struct LevelCellRefusal {
  int row = 0, col = 0;
  std::string message;
  bool refused() const { return row > 0; }
};

// Gives the level cell of a grid row and column (2 G.R.L., 3 F.R.L.), or nothing for a cell the
// caller does not read.
using LevelCellReader = std::function<std::optional<LevelCell>(int row, int col)>;

// The first level cell of the readings in rows 1 to `rows` - 1 (a grid's row count, headings
// included), row by row and its G.R.L. before its F.R.L., whose value lies beyond a level's range.
LevelCellRefusal levelBeyondRange(int rows, const LevelCellReader& cell);

}  // namespace road
