/*
 * Settles the two side widths from the text boxes and rewrites the boxes that depend on them; a
 * txtTW of 7.5 gives 3.75 each side.
 */
#include "roaddesign/fittingvariants/widths.h"

#include "shared/numbers/vb.h"

namespace fittingvariants {

std::array<float, 2> settleFormationWidths(fitting::Panels& p) {
  if (p.optWLR) {
    const double left = vb::Val(p.txtLW), right = vb::Val(p.txtRW);
    p.txtTW = vb::CStr(left + right);
    return {vb::CSng(left), vb::CSng(right)};
  }
  const double half = vb::Val(p.txtTW) / 2;
  p.txtLW = p.txtRW = vb::CStr(half);
  return {vb::CSng(half), vb::CSng(half)};
}

}  // namespace fittingvariants
