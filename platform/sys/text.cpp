#include "platform/sys/text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace sys {

std::string toLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = lowerAscii(c);
  return r;
}

std::string toUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upperAscii(c);
  return r;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

DecimalText readDecimal(std::string_view text, double& out) {
  std::string_view s = trimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars takes no sign of its own here, and a text that starts with a digit or a point
  // cannot be read as "inf", "nan" or a hexadecimal number.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.'))
    return DecimalText::NotANumber;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
  if (end != s.data() + s.size()) return DecimalText::NotANumber;
  if (ec == std::errc::result_out_of_range) return DecimalText::OutOfRange;
  if (ec != std::errc() || !std::isfinite(d)) return DecimalText::NotANumber;
  out = negative ? -d : d;
  return DecimalText::Number;
}

}  // namespace sys
