#include "roaddesign/lsection/parts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

double partCount(double from, double to, double part) {
  if (!(from <= to) || !(part > 0)) return 0;
  // Stepped as the run steps, up to one past the bound; beyond it the count is worked out.
  double n = 0;
  for (double i = from; i <= to; i += part)
    if (++n > kMostParts) return std::max(n, std::floor((to - from) / part) + 1);
  return n;
}

PartsRefusal partsRefusal(double from, double to, double part, double lap, std::string_view partText,
                          std::string_view lapText) {
  const std::string nothing = " Nothing was drawn.";
  const double parts = partCount(from, to, part);
  static constexpr road::FieldRange kPartsOfARun{0, kMostParts, true, "the parts one run draws"};
  if (!road::checkValue(parts, partText, kPartsOfARun, "Part length").ok()) {
    const road::clsVarnokG2& g2 = road::objG2();
    float first = static_cast<float>(from), last = static_cast<float>(to);
    return {PartsRefusal::Box::Part, "Part length: " + road::quoteForRefusal(partText) + " would draw " +
                                         vb::Format(parts, "#,##0") + " parts of " + g2.FToS(first) + " to " +
                                         g2.FToS(last) + ", more than the " +
                                         vb::Format(kMostParts, "#,##0") + " one run draws." + nothing};
  }
  // Parts overlapping by at most their own length draw each chainage at most twice or so.
  const road::FieldRange laps{-DBL_MAX, part, true, "a lap of at most one part"};
  if (!road::checkValue(lap, lapText, laps, "Laping").ok())
    return {PartsRefusal::Box::Lap,
            "Laping: " + road::quoteForRefusal(lapText) + " is longer than the part length of " +
                vb::CStr(part) + " m: the parts would overlap by more than their own length." + nothing};
  return {};
}

}  // namespace lsection
