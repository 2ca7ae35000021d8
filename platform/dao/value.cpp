/*
 * Converts a stored value to the type a caller asks for, by switching on the kind it holds. Text
 * takes the longest path: it is parsed to a double first, and whole-number and single-precision
 * reads then narrow that double under a range check. Text that cannot be read and numbers out of
 * range throw, so no default stands in for them.
 */
#include "platform/dao/value.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/dao/error.h"
#include "platform/sys/text.h"

namespace dao {

namespace {

[[noreturn]] void mismatch(std::string_view text, const char* what) {
  throw Error(err::kTypeMismatch,
              "Type mismatch: the text \"" + std::string(text) + "\" is not " + what + ".");
}

// Blank text must be caught before parsing, because parseNumber refuses an empty text while typed
// reads count it as 0.
double textToDouble(const std::string& s) {
  if (sys::trimBlanks(s).empty()) return 0;
  double d = 0;
  if (!parseNumber(s, d)) mismatch(s, "a number");
  return d;
}

std::int64_t roundToInt(double d) {
  // The bounds are 2^63 and differ on purpose: -2^63 fits in 64 bits but +2^63 does not, hence >=
  // above and < below. NaN and infinities are refused too, since casting them would be undefined.
  if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
    throw Error(err::kOverflow, "Overflow: the number is too large for a whole number.");
  // 2.5 gives 2 and 3.5 gives 4.
  return static_cast<std::int64_t>(std::nearbyint(d));  // default rounding: half to even
}

}  // namespace

bool parseNumber(std::string_view text, double& out) {
  return sys::readDecimal(text, out) == sys::DecimalText::Number;
}

std::string formatFloat(float f) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, f);
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buf, ptr);
}

std::string formatDouble(double d) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, ptr);
}

bool Value::toBool() const {
  switch (kind()) {
    case Kind::Null:
      return false;
    case Kind::Bool:
      return asBool();
    case Kind::Int:
      return asInt() != 0;
    case Kind::Float:
      return asFloat() != 0;
    case Kind::Double:
      return asDouble() != 0;
    case Kind::Text: {
      std::string_view t = sys::trimBlanks(asText());
      if (t.empty() || sys::equalsNoCase(t, "false") || sys::equalsNoCase(t, "no") ||
          sys::equalsNoCase(t, "off"))
        return false;
      if (sys::equalsNoCase(t, "true") || sys::equalsNoCase(t, "yes") || sys::equalsNoCase(t, "on"))
        return true;
      double d = 0;
      // Words are tried before numbers, so "0.0" is false, "-1" is true and "maybe" throws with
      // the untrimmed text in the message.
      if (!parseNumber(t, d)) mismatch(asText(), "Yes/No");
      return d != 0;
    }
  }
  return false;
}

std::int64_t Value::toInt() const {
  switch (kind()) {
    case Kind::Null:
      return 0;
    case Kind::Bool:
      return asBool() ? 1 : 0;
    case Kind::Int:
      return asInt();
    case Kind::Float:
      return roundToInt(asFloat());
    case Kind::Double:
      return roundToInt(asDouble());
    case Kind::Text:
      return roundToInt(textToDouble(asText()));
  }
  return 0;
}

float Value::toFloat() const {
  // A stored Single returns as it is, without the range check, so an infinity held in one passes
  // through.
  if (kind() == Kind::Float) return asFloat();
  double d = toDouble();
  if (std::fabs(d) > std::numeric_limits<float>::max())
    throw Error(err::kOverflow, "Overflow: the number is too large for a single-precision number.");
  return static_cast<float>(d);
}

double Value::toDouble() const {
  switch (kind()) {
    case Kind::Null:
      return 0;
    case Kind::Bool:
      return asBool() ? 1 : 0;
    case Kind::Int:
      return static_cast<double>(asInt());
    case Kind::Float:
      return asFloat();
    case Kind::Double:
      return asDouble();
    case Kind::Text:
      return textToDouble(asText());
  }
  return 0;
}

std::string Value::toText() const {
  switch (kind()) {
    case Kind::Null:
      return {};
    case Kind::Bool:
      return asBool() ? "True" : "False";
    case Kind::Int:
      return std::to_string(asInt());
    case Kind::Float:
      return formatFloat(asFloat());
    case Kind::Double:
      return formatDouble(asDouble());
    case Kind::Text:
      return asText();
  }
  return {};
}

}  // namespace dao
