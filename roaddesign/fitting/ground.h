// Readings without a ground level. A G.R.L. cell that is empty or reads 0 ("--", "-", "0") holds
// no level: nobody typed one (a reading the field book sent to an offset the section lacked
// comes so), and 0 m is what every reader of a stored 0 takes for "none". A calculation that
// took such a cell for ground at 0 m would fit the template to a ground nobody surveyed and
// store its levels and areas, so the Check, the plain area calculation, the drawing and the
// preview refuse the section instead, naming the row and what to do.
//
//   if (const fitting::GroundRefusal why = fitting::readingWithoutGround(grid, true); why.refused())
//     ... show why.message (with what the refusal stops) at (why.row, fitting::kGrlColumn) ...
#pragma once

#include <string>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/messages.h"

namespace fitting {

inline constexpr int kGrlColumn = 2;

struct GroundRefusal {
  int row = 0;  // the grid row of the reading; 0 when none is refused
  std::string message;
  bool refused() const { return row > 0; }
};

// Whether a G.R.L. cell's text holds a level.
bool holdsGroundLevel(const std::string& grlText);

// The refusal of the reading in grid row `row`, named by its side and offset: "Row 4, G.R.L.:
// the reading at Left 3 has no ground level; type its ground level or delete the reading." The
// centre reading cannot be deleted: its refusal asks only for the level.
GroundRefusal groundRefusal(const forms::FlexGrid& grid, int row);

// The first data row whose G.R.L. holds no level. With `passInserted`, rows the program inserted
// (the Offset cell coloured kCalcColor, which the Check removes before it reads the readings)
// are passed over.
GroundRefusal readingWithoutGround(const forms::FlexGrid& grid, bool passInserted);

// Shows `why` with what the refusal stops ("Nothing was checked."), the grid's current cell on the
// reading's G.R.L. and the focus on the grid.
void showGroundRefusal(forms::FlexGrid& grid, FitMessages& ui, const GroundRefusal& why,
                       const std::string& stops);

}  // namespace fitting
