// The height-of-instrument reduction of a whole field book in the entry grid, in exact
// arithmetic (see levels.h).
//
//   row 1             the bench mark: HI = R.Level. + B.S.; its R.Level. is not rewritten
//   a row with I.S.   an intermediate sight: R.Level. = HI - I.S. (its B.S. is not used)
//   else F.S. != 0    a change point or the closing reading: R.Level. = HI - F.S.,
//                     HI = R.Level. + B.S. (0 when empty), Hgt.Inst = HI
//   else              no reading: the row is left as it is
// Heights and levels are written "#0.000". The chainage of every reading row is put into its
// full form (chainageForm).
#pragma once

#include <functional>
#include <string>

#include "fieldbook/levels.h"
#include "platform/forms/flexgrid.h"

namespace fieldbook {

struct Reduction {
  bool ran = false;      // the grid had a bench mark and at least one more row
  bool changed = false;  // some cell's text changed
  Level hi, last;        // the height of instrument and the staff reading carried on
};

// Reduces rows 1 to Rows - 1 of `g`; `progress` is told the percent done when it changes.
Reduction reduce(forms::FlexGrid& g, const std::function<void(int)>& progress = {});

// "2-540" -> "02-540", "02-5" -> "02-005", "2-54" -> "02-054", "12-5" -> "12-005"; other texts
// ("02-540", "CP", "2540", "", "02-540.5") keep the form the first rule gives them.
std::string chainageForm(std::string text);

}  // namespace fieldbook
