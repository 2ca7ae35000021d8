// The layer quantity statement: for the NLay rows of a chainage range, the area, mean area and
// quantity of every pavement layer by average end areas, with a total row.
//
// A layer is in the statement when it is in use at one chainage of the range at least, headed by
// its name at the first such chainage. Its area counts only where it is in use (0 elsewhere, even
// when an old area is still stored). A total adds the quantities as shown; the total distance
// adds the unrounded distances.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace road {

inline constexpr int kLayers = 10;

struct LayerRow {
  std::string chn;
  std::array<bool, kLayers> inUse{};
  std::array<std::string, kLayers> names;
  std::array<float, kLayers> areas{};  // m²
};

// The grid's cells: two heading rows, a row per chainage, the total row.
struct LayerStatement {
  std::vector<std::vector<std::string>> cells;
  int groups = 0;  // layers in the statement
};

LayerStatement makeLayerStatement(const std::vector<LayerRow>& rows);

// The NLay rows from `from` to `to` (text order), bound as parameters. Throws dao::Error.
std::vector<LayerRow> readLayerRows(dao::Database& db, const std::string& from, const std::string& to);

// The statement into a grid: merged, bold and centred heading rows, widths 650, 1100 and 700.
void fillLayerGrid(forms::FlexGrid& grid, const LayerStatement& s);

}  // namespace road
