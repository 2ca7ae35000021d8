#include "shared/conv/nolevel.h"

#include <cmath>

#include "shared/numbers/vb.h"

namespace road {

bool readsAsNoLevel(double metres) {
  // The grid's level format ("#0.0##"), as the road design program's check writes every level;
  // only a level under a millimetre can show as 0.000.
  return metres == 0 || (std::abs(metres) < 0.001 && vb::Val(vb::Format(metres, "#0.0##")) == 0);
}

}  // namespace road
