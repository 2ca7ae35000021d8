#include "shared/conv/fieldrange.h"

#include <cfloat>
#include <cmath>
#include <exception>

#include "shared/conv/chainage.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

namespace {

constexpr FieldRange kRanges[] = {
    {0, 10'000'000, false, "a chainage (from 00-000 to 9999-999.999)"},
    {-10'000, 10'000, true, "a level (from -10,000 to 10,000 m)"},
    {-10'000, 10'000, true, "a depth or height (from -10,000 to 10,000 m)"},
    {0, 360, false, "a bearing (from 0 to less than 360 degrees)"},
    {1, DBL_MAX, true, "a scale that can be drawn (1 or more: below 1 is larger than full size)"},
    {-FLT_MAX, FLT_MAX, true, "a number the project can store (at most 3.4E+38 either way)"},
};

std::string refusalOf(std::string_view shown, Field f, std::string_view where) {
  return std::string(where) + ": \"" + std::string(shown) + "\" is not " + rangeOf(f).says + ".";
}

// The metres of a chainage text lie below 1000: "02-1250" is no chainage the formatter writes.
bool metresBelowThousand(std::string_view text) {
  const size_t dash = text.find('-');
  const double metres = vb::Val(text.substr(dash + 1));
  return metres < 1000;
}

}  // namespace

const FieldRange& rangeOf(Field f) { return kRanges[static_cast<int>(f)]; }

bool inRange(double value, Field f) {
  const FieldRange& r = rangeOf(f);
  return value >= r.least && (r.mostTaken ? value <= r.most : value < r.most);
}

Checked checkValue(double value, std::string_view shown, Field f, std::string_view where) {
  if (inRange(value, f)) return {value, {}};
  return {0, refusalOf(shown, f, where)};
}

Checked checkNumber(std::string_view text, Field f, std::string_view where) {
  double value = 0;
  try {
    value = vb::Val(text);
  } catch (const std::exception&) {
    // Too large for any number at all.
    return {0, refusalOf(text, f, where)};
  }
  return checkValue(value, text, f, where);
}

Checked checkChainage(std::string_view text, std::string_view where) {
  const std::string trimmed = vb::Trim(text);
  if (!isChainageText(trimmed) || !metresBelowThousand(trimmed))
    return {0, std::string(where) + ": \"" + std::string(text) + "\" is not a chainage (like 02-540)."};
  std::string t = trimmed;
  double metres = 0;
  try {
    metres = objG2().StoF(t);
  } catch (const std::exception&) {
    return {0, refusalOf(text, Field::Chainage, where)};
  }
  return checkValue(metres, text, Field::Chainage, where);
}

}  // namespace road
