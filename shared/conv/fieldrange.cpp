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

// The length in bytes of a line break at `text[i]` (a carriage return and line feed count as
// one), or 0: a line feed, carriage return, vertical tab, form feed, next line, line separator
// or paragraph separator.
std::size_t lineBreakAt(std::string_view text, std::size_t i) {
  const std::string_view rest = text.substr(i);
  if (rest.starts_with("\r\n")) return 2;
  if (rest[0] == '\n' || rest[0] == '\r' || rest[0] == '\v' || rest[0] == '\f') return 1;
  if (rest.starts_with("\xc2\x85")) return 2;
  if (rest.starts_with("\xe2\x80\xa8") || rest.starts_with("\xe2\x80\xa9")) return 3;
  return 0;
}

// The text with each line break shown as a pilcrow, so that a quote stays on its line.
std::string lineBreaksShown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = lineBreakAt(text, i)) {
      out += "\xc2\xb6";
      i += n;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

std::string quoteForRefusal(std::string_view text) {
  constexpr std::size_t kLongest = 64, kShown = 32;
  if (text.size() <= kLongest) return "\"" + lineBreaksShown(text) + "\"";
  auto continues = [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
  };  // within a character
  std::size_t cut = kShown;
  while (cut > 0 && continues(text[cut])) --cut;
  const auto characters = std::count_if(text.begin(), text.end(), [&](char c) { return !continues(c); });
  return "\"" + lineBreaksShown(text.substr(0, cut)) + "...\" (" + std::to_string(characters) +
         " characters)";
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

// Whether `text` holds a decimal digit other than 0 to 9 ("１２" full width, "٣" Arabic-Indic): the
// runs of ten digits of the scripts and forms a keyboard or a paste may bring in.
bool holdsOtherDigits(std::string_view text) {
  static constexpr char32_t kZeros[] = {
      0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,
      0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,
      0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,
      0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450,
      0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60,
      0x16AC0, 0x16B50, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0};
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n == 1 || i + n > text.size()) {
      ++i;
      continue;
    }
    char32_t c = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    if (c >= 0x1D7CE && c <= 0x1D7FF) return true;  // the mathematical digits
    for (char32_t zero : kZeros)
      if (c >= zero && c < zero + 10) return true;
  }
  return false;
}

// A text the field cannot read as a number: one with digits is a number and more ("1/2",
// "12abc"), one without holds none ("abc", "-"), and one with digits other than 0 to 9 is told
// so, as it looks like a number.
std::string notANumber(std::string_view text, const FieldRange& r, std::string_view where) {
  const char* what = holdsOtherDigits(text) ? " has digits other than 0 to 9"
                     : text.find_first_of("0123456789") != std::string_view::npos ? " is not a number"
                                                                                  : " holds no number";
  return std::string(where) + ": " + quoteForRefusal(text) + what + "; it must be " + r.says + ".";
}
std::string notANumber(std::string_view text, Field f, std::string_view where) {
  return notANumber(text, rangeOf(f), where);
}

// A comma: before a point it separates thousands ("1,000.5"); between groups of three digits it
// may do either ("1,000"); otherwise it stands for the point ("100,5", "0,005").
Checked commaRefusal(std::string_view text, const FieldRange& r, std::string_view where) {
  const std::string_view t = sys::trimBlanks(text);
  const std::size_t comma = t.find(','), point = t.find('.');
  auto digit = [&t](std::size_t at) { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
  // Thousands are grouped after a first group that does not start with 0 ("0,005" is a decimal).
  const std::size_t lead = t.starts_with('-') || t.starts_with('+') ? 1 : 0;
  bool grouped = point == std::string_view::npos && digit(lead) && t[lead] != '0';
  for (std::size_t at = comma; grouped && at != std::string_view::npos; at = t.find(',', at + 1))
    grouped = at > 0 && digit(at - 1) && digit(at + 1) && digit(at + 2) && digit(at + 3) &&
              (at + 4 == t.size() || t[at + 4] == ',');
  const char* tail = point != std::string_view::npos && point > comma
                         ? ": a number takes no thousands separators."
                     : grouped ? ": a number takes no thousands separators; use a point for decimals."
                               : ": use a point for decimals.";
  return {0, refusalOf(text, r, where, tail)};
}
Checked commaRefusal(std::string_view text, Field f, std::string_view where) {
  return commaRefusal(text, rangeOf(f), where);
}

// A text read as a number too large or too small for any to hold ("1e400", "1e-400"): whether it
// is too small, from the place of its first significant digit and its exponent.
bool tooSmallToHold(std::string_view text) {
  std::string_view t = sys::trimBlanks(text);
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  const std::size_t mantissaEnd = std::min(t.find_first_of("eE"), t.size());
  const std::string_view mantissa = t.substr(0, mantissaEnd);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  // The power of ten of the first significant digit, then the exponent's (held to a size that
  // cannot overflow: it decides only the sign).
  long long place =
      first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
  long long exponent = 0;
  const std::string_view e = t.substr(std::min(mantissaEnd + 1, t.size()));
  for (char c : e)
    if (c >= '0' && c <= '9') exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
  if (e.starts_with('-')) exponent = -exponent;
  return place + exponent < 0;
}

bool inRange(double value, const FieldRange& r) {
  return value >= r.least && (r.mostTaken ? value <= r.most : value < r.most);
}

}  // namespace

const FieldRange& rangeOf(Field f) { return kRanges[static_cast<int>(f)]; }

bool inRange(double value, Field f) { return inRange(value, rangeOf(f)); }

Checked checkValue(double value, std::string_view shown, const FieldRange& range, std::string_view where) {
  if (inRange(value, range)) return {value, {}};
  return {0, refusalOf(shown, range, where)};
}

Checked checkValue(double value, std::string_view shown, Field f, std::string_view where) {
  return checkValue(value, shown, rangeOf(f), where);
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
        if (tooSmallToHold(text))
          return {0, std::string(where) + ": " + quoteForRefusal(text) +
                         " is too close to 0 to store; it must be " + r.says + "."};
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

Checked checkChainageIncrement(std::string_view text) {
  static constexpr FieldRange kIncrement{0.001, 10'000'000, false,
                                         "a chainage increment (from 0.001 m to below 10,000 km)"};
  return checkNumber(text, kIncrement, "Chainage Increment");
}

}  // namespace road
