// The datum of a section: a whole level a little below its lowest ground or formation level.
#pragma once

#include <cstdint>

#include "platform/forms/flexgrid.h"

namespace road {

// Reads the G.R.L. (column 2) and F.R.L. (column 3) cells of rows 1 to the last; a cell whose
// number is 0 or whose text is "--" does not count. The datum is the whole part (rounded down)
// of the lowest level, one less when the highest is less than 5 above the lowest. A grid
// without any level gives 4999.
std::int32_t findDatum(const forms::FlexGrid& grid);

}  // namespace road
