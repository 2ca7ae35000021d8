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

}  // namespace sys
