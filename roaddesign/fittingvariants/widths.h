// The formation widths the fits beside the Check use, settled from the width boxes.
#pragma once

#include <array>

#include "roaddesign/fitting/panels.h"

namespace fittingvariants {

// The left and right formation widths (metres, single precision): txtLW and txtRW when optWLR is
// set, and txtTW then shows their sum; otherwise half of txtTW each, which txtLW and txtRW then
// show. A width too large for single precision is an overflow.
std::array<float, 2> settleFormationWidths(fitting::Panels& p);

}  // namespace fittingvariants
