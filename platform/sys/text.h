// Small text helpers used across the layers: ASCII letter case and blank trimming.
#pragma once

#include <string>
#include <string_view>

namespace sys {

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

// Equal without regard to ASCII letter case.
bool equalsNoCase(std::string_view a, std::string_view b);

// Without leading and trailing blanks and tabs.
std::string_view trimBlanks(std::string_view s);

// What a text holds when it is read as a plain decimal number.
enum class DecimalText {
  Number,      // a number, set in `out`
  NotANumber,  // anything else, an empty text included
  OutOfRange,  // written as a number, but too large (or too small) for a double ("1e400")
};
// Reads a whole text as a plain decimal number: blanks and tabs around it, an optional sign,
// digits with at most one decimal point, and an optional exponent ("1e3", "-2.5E-2", ".5",
// "5."); nothing else: no "inf" or "nan", no hexadecimal forms, no digit grouping, no unit.
// The same in every locale. `out` is changed only for a Number.
DecimalText readDecimal(std::string_view text, double& out);

}  // namespace sys
