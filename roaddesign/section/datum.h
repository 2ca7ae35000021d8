// The datum of a section: a whole level a little below its lowest ground or formation level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms/flexgrid.h"

namespace road {

// Reads the G.R.L. (column 2) and F.R.L. (column 3) cells of rows 1 to the last; a cell whose
// number is 0 or whose text is "--" does not count. The datum is the whole part (rounded down)
// of the lowest level, one less when the highest is less than 5 above the lowest. Every real
// level counts, however high the road; a grid without any level has no datum.
std::optional<std::int32_t> findDatum(const forms::FlexGrid& grid);

// Writes the datum of `grid` into `txtDtm` as whole-number text; leaves `txtDtm` as it was when
// the grid has no level.
void writeDatum(const forms::FlexGrid& grid, std::string& txtDtm);

}  // namespace road
