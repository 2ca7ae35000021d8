// The texts of the main window that a section's save stores, read by the one number rule
// (road::checkNumber): a cell or box holds a whole decimal number (a blank is 0) within what its
// field takes, or the save is refused, naming the cell or box, and nothing is stored.
//
//   section::GridReadings g = section::readingsToStore(*w.MSFG);
//   if (g.refusal.refused()) { ... show g.refusal.message at (row, col) ...; return; }
//
// Units: offsets, levels and widths in metres, areas in square metres.
#pragma once

#include <cfloat>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/flexgrid.h"
#include "roaddesign/section/sectionio.h"
#include "shared/conv/fieldrange.h"

namespace section {

// The grid's columns as Save reads them.
namespace savecol {
inline constexpr int Side = 0, Offset = 1, Grl = 2, Frl = 3, Area = 6;
}

// A cell Save refuses: its grid row and column and why; row 0 when none is refused.
struct CellRefusal {
  int row = 0, col = 0;
  std::string message;
  bool refused() const { return row > 0; }
};

// The grid's readings (rows 1 to the last) as Save stores them, or the first cell it refuses,
// row by row and across: a side that is not Left, Right or Center (a row a paste added), an
// offset or area beyond what the project stores, a level beyond a road's. The "--" and "-" the
// load and the fit write for 0 into the level and Area cells are 0, as is a blank cell.
struct GridReadings {
  std::vector<road::Reading> readings;
  CellRefusal refusal;
};
GridReadings readingsToStore(const forms::FlexGrid& g);

// The colour number of a layer row: below 257 it is stored (the drawing colours end at 256,
// "ByLayer"), a larger one keeps the stored colour; one below what the row's whole number holds
// is refused.
inline constexpr road::FieldRange kLayerColour{static_cast<double>(INT_MIN), FLT_MAX, true,
                                               "a colour number (0 to 256)"};

}  // namespace section
