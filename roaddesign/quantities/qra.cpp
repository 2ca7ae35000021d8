/*
 * Splits statement totals into four quantities and prices four quantities at their rates, carrying
 * figures as texts read back with vb::Val.
 */
#include "roaddesign/quantities/qra.h"

#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

QraQuantities qraQuantities(const std::string& totCut, const std::string& totGutter,
                            const std::string& totFill, bool cutIncludesGutter) {
  QraQuantities q;
  q.gutter = totGutter;
  q.cut = vb::CStr(vb::Val(totCut) - (cutIncludesGutter ? vb::Val(q.gutter) : 0.0));
  q.fillOfCut = totFill;
  const double c = vb::Val(q.cut), g = vb::Val(q.gutter), f = vb::Val(q.fillOfCut);
  // Cut 60, gutter 10 and fill 100 give 70 from excavation and 30 from outside; otherwise
  // fillOfOutside stays empty.
  if (c + g < f) {
    q.fillOfCut = vb::CStr(c + g);
    q.fillOfOutside = vb::CStr(vb::Val(totFill) - vb::Val(q.fillOfCut));
  }
  return q;
}

QraAmounts qraAmounts(const std::array<std::string, 4>& quantities, const std::array<std::string, 4>& rates) {
  QraAmounts a;
  double sum = 0;
  for (size_t k = 0; k < 4; ++k) {
    a.amounts[k] = vb::CStr(vb::Val(quantities[k]) * vb::Val(rates[k]));
    // Adds the amount as its text reads, so the total matches the texts.
    sum += vb::Val(a.amounts[k]);
  }
  a.total = objG2().dGt(sum);
  return a;
}

}  // namespace road
