#include "shared/conv/fieldrange.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "platform/sys/text.h"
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
    {0, 100, true, "a percentage (from 0 to 100)"},
    {0.001, 10'000, true, "a lead distance (from 0.001 to 10,000 km)"},
};

}  // namespace

std::string quoteForRefusal(std::string_view text) {
  constexpr std::size_t kLongest = 64, kShown = 32;
  if (text.size() <= kLongest) return "\"" + std::string(text) + "\"";
  auto continues = [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
  };  // within a character
  std::size_t cut = kShown;
  while (cut > 0 && continues(text[cut])) --cut;
  const auto characters = std::count_if(text.begin(), text.end(), [&](char c) { return !continues(c); });
  return "\"" + std::string(text.substr(0, cut)) + "...\" (" + std::to_string(characters) + " characters)";
}

namespace {

std::string refusalOf(std::string_view shown, const FieldRange& r, std::string_view where,
                      std::string_view tail = ".") {
  return std::string(where) + ": " + quoteForRefusal(shown) + " is not " + r.says + std::string(tail);
}
std::string refusalOf(std::string_view shown, Field f, std::string_view where, std::string_view tail = ".") {
  return refusalOf(shown, rangeOf(f), where, tail);
}

bool isBlankText(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// A text the field cannot read as a number: one with digits is a number and more ("1/2",
// "12abc"), one without holds none ("abc", "-").
std::string notANumber(std::string_view text, const FieldRange& r, std::string_view where) {
  const bool digits = text.find_first_of("0123456789") != std::string_view::npos;
  return std::string(where) + ": " + quoteForRefusal(text) +
         (digits ? " is not a number" : " holds no number") + "; it must be " + r.says + ".";
}
std::string notANumber(std::string_view text, Field f, std::string_view where) {
  return notANumber(text, rangeOf(f), where);
}

Checked commaRefusal(std::string_view text, const FieldRange& r, std::string_view where) {
  return {0, refusalOf(text, r, where, ": use a point for decimals.")};
}
Checked commaRefusal(std::string_view text, Field f, std::string_view where) {
  return commaRefusal(text, rangeOf(f), where);
}

bool inRange(double value, const FieldRange& r) {
  return value >= r.least && (r.mostTaken ? value <= r.most : value < r.most);
}

}  // namespace

const FieldRange& rangeOf(Field f) { return kRanges[static_cast<int>(f)]; }

bool inRange(double value, Field f) { return inRange(value, rangeOf(f)); }

Checked checkValue(double value, std::string_view shown, Field f, std::string_view where) {
  if (inRange(value, f)) return {value, {}};
  return {0, refusalOf(shown, f, where)};
}

Checked checkSingle(double value, Field f, std::string_view where) {
  const float shown = static_cast<float>(value);
  return checkValue(value, std::isfinite(shown) ? vb::CStr(shown) : "beyond every number", f, where);
}

Checked checkNumber(std::string_view text, const FieldRange& r, std::string_view where) {
  double value = 0;
  if (!isBlankText(text)) {
    if (text.find(',') != std::string_view::npos) return commaRefusal(text, r, where);
    switch (sys::readDecimal(text, value)) {
      case sys::DecimalText::Number:
        break;
      case sys::DecimalText::OutOfRange:
        return {0, refusalOf(text, r, where)};
      case sys::DecimalText::NotANumber:
        return {0, notANumber(text, r, where)};
    }
  }
  if (inRange(value, r)) return {value, {}};
  return {0, refusalOf(text, r, where)};
}

Checked checkNumber(std::string_view text, Field f, std::string_view where) {
  return checkNumber(text, rangeOf(f), where);
}

Checked checkLeadingNumber(std::string_view text, Field f, std::string_view where) {
  // The reading stops at a comma: "100,5" would be 100 and "1,000" would be 1.
  if (text.find(',') != std::string_view::npos) return commaRefusal(text, f, where);
  // A text that holds no number ("abc", "NaN", "-") is not the 0 it reads; a blank one is.
  if (!isBlankText(text) && !vb::HasLeadingNumber(text)) return {0, notANumber(text, f, where)};
  double value = 0;
  try {
    value = vb::Val(text);
  } catch (const std::exception&) {
    // Too large for any number at all.
    return {0, refusalOf(text, f, where)};
  }
  return checkValue(value, text, f, where);
}

std::string rowCell(int row, std::string_view column) {
  return "Row " + std::to_string(row) + ", " + std::string(column);
}

Checked checkChainage(std::string_view text, std::string_view where) {
  const std::string trimmed = vb::Trim(text);
  if (!isChainageText(trimmed))
    return {0, std::string(where) + ": " + quoteForRefusal(text) + " is not a chainage (like 02-540)."};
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
