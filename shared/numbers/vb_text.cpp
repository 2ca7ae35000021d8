/*
 * Trims blanks and changes letter case, returning new strings; only the space character counts as
 * a blank, so tabs and line ends stop a trim.
 */
#include "platform/sys/text.h"
#include "shared/numbers/vb.h"

namespace vb {

std::string LTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

std::string RTrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string UCase(std::string_view s) { return sys::toUpper(s); }
std::string LCase(std::string_view s) { return sys::toLower(s); }

}  // namespace vb
