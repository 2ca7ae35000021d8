#include "shared/numbers/vb.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/sys/text.h"
#include "shared/numbers/vb_detail.h"

namespace vb {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whole numbers written with "&H" / "&O": 16-bit signed up to 0xFFFF, 32-bit signed above.
double radixValue(std::string_view digits, int radix) {
  std::uint64_t v = 0;
  for (char c : digits) {
    int d = 0;
    if (isDigit(c))
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    if (d >= radix) break;
    v = v * radix + d;
    if (v > 0xFFFFFFFFull) throw Overflow();
  }
  if (v <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Length of the radix digits at the start of s (the part radixValue reads).
size_t radixDigits(std::string_view s, int radix) {
  size_t i = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d = isDigit(c)               ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : 99;
    if (d >= radix) break;
  }
  return i;
}

// The decimal number at the start of s in C form ("-12.5e3"), and how many characters it took.
// Empty when s does not start with a number.
struct Scanned {
  std::string c;
  size_t used = 0;
};
std::optional<Scanned> scanDecimal(std::string_view s, bool allowGrouping) {
  Scanned out;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') out.c += '-';
    ++i;
  }
  bool digits = false;
  while (i < s.size() && (isDigit(s[i]) || (allowGrouping && digits && s[i] == ','))) {
    if (s[i] != ',') out.c += s[i];
    digits = true;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    out.c += '.';
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      out.c += s[i];
      digits = true;
      ++i;
    }
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    std::string e = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) e += s[j++];
    bool expDigits = false;
    while (j < s.size() && isDigit(s[j])) {
      e += s[j++];
      expDigits = true;
    }
    if (expDigits) {
      out.c += e;
      i = j;
    }
  }
  out.used = i;
  return out;
}

double toDouble(const std::string& c) {
  // from_chars reads the common texts many times faster than strtod and rounds alike; texts it
  // does not take whole (a leading "+", out of range) go to strtod for its overflow rules.
  double v = 0;
  auto res = std::from_chars(c.data(), c.data() + c.size(), v);
  if (res.ec == std::errc() && res.ptr == c.data() + c.size()) return v == 0 ? 0.0 : v;
  errno = 0;
  v = std::strtod(c.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) throw Overflow();
  return v == 0 ? 0.0 : v;  // no negative zero from text
}

// The strict reading of CDbl/CSng; returns the C form of the number or nothing.
std::optional<std::string> strictNumber(std::string_view text, double* radixResult) {
  std::string_view s = sys::trimBlanks(text);
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    std::string_view d = s.substr(2);
    if (d.empty() || radixDigits(d, radix) != d.size()) return std::nullopt;
    *radixResult = radixValue(d, radix);
    return std::string();
  }
  auto n = scanDecimal(s, true);
  if (!n || n->used != s.size()) return std::nullopt;
  return n->c;
}

// The shortest text that reads back as x, in plain decimal form, when it has at most 15
// significant digits and x lies where the plain form is written (1E-4 <= |x| < 1E15). It is
// then what "%.15G" writes without its trailing zeros: a double is closer than half a unit of
// the 15th digit to that text, so rounding to 15 digits gives it back. Much faster than the
// general formatting, which serves every other case.
bool shortPlain(double x, char* buf, size_t size, size_t& len) {
  double a = std::fabs(x);
  if (!(a >= 1e-4 && a < 1e15)) return false;
  auto res = std::to_chars(buf, buf + size, x, std::chars_format::fixed);
  if (res.ec != std::errc()) return false;
  int significant = 0;
  bool started = false;
  for (char* p = buf; p < res.ptr; ++p) {
    if (*p < '0' || *p > '9') continue;
    if (*p != '0') started = true;
    if (started) ++significant;
  }
  // Trailing zeros of a whole number count above; they are not beyond the 15th digit anyway.
  if (significant > 15) return false;
  len = static_cast<size_t>(res.ptr - buf);
  return true;
}

// "0.5" becomes ".5" and "-0.5" "-.5", as the run time writes numbers below one.
void dropLeadZero(std::string& s) {
  if (s.rfind("0.", 0) == 0)
    s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0)
    s.erase(1, 1);
}

// The 15 digits of a double that is (nearly) a decimal of up to six places from 1E-4 to 1E9,
// as an offset or level rounded to its shown decimals is: that decimal, written straight.
// With k the nearest whole number to |x| * 10^6, the decimal k / 10^6 has at most 15 digits,
// and it is what the 15 digits round to when it lies closer to |x| than half a unit of the
// 15th digit, which is more than 5E-16 of |x|. The product is within 2^-53 of itself of the
// exact one, so a distance up to 3E-16 of the product is safely inside. Gives the length, 0
// where it does not apply.
size_t shortDecimal(double x, bool leadZero, char* buf) {
  const double ax = std::fabs(x);
  if (!(ax < 1e9)) return 0;
  const double y = ax * 1e6;
  const auto k = static_cast<std::uint64_t>(y + 0.5);
  const double kd = static_cast<double>(k);  // exact: below 2^53
  if (k < 100 || std::fabs(y - kd) > y * 3e-16) return 0;
  const std::uint64_t whole = k / 1000000, fraction = k % 1000000;
  char* p = buf;
  if (x < 0) *p++ = '-';
  if (whole != 0)
    p = std::to_chars(p, p + 20, whole).ptr;
  else if (leadZero)
    *p++ = '0';
  if (fraction != 0) {
    *p++ = '.';
    char* const decimals = p;
    p += 6;
    std::uint64_t f = fraction;
    for (char* q = p; q > decimals; f /= 10) *--q = static_cast<char>('0' + f % 10);
    while (p[-1] == '0') --p;
  }
  return static_cast<size_t>(p - buf);
}

// What "%.*G" writes where it writes no exponent (the rounded value's decimal exponent from -4
// to digits - 1), from the digits the exact binary value rounds to, into buf (48 characters):
// no printing at all. Gives the length, 0 where it does not apply.
size_t plainSignificant(double x, int digits, bool leadZero, char* buf) {
  if (digits == 15)
    if (const size_t n = shortDecimal(x, leadZero, buf); n > 0) return n;
  std::uint64_t d = 0;
  int e10 = 0;
  if (!detail::significantDigits(std::fabs(x), digits, d, e10) || e10 < -4 || e10 >= digits) return 0;
  char sig[20];
  std::to_chars(sig, sig + sizeof sig, d);  // exactly `digits` digits
  // Trailing zeros go, except those of the whole part.
  int n = digits;
  while (n > 1 && n > e10 + 1 && sig[n - 1] == '0') --n;
  char* p = buf;
  if (x < 0) *p++ = '-';
  if (e10 >= 0) {
    p = std::copy(sig, sig + e10 + 1, p);
    if (n > e10 + 1) {
      *p++ = '.';
      p = std::copy(sig + e10 + 1, sig + n, p);
    }
  } else {
    if (leadZero) *p++ = '0';
    *p++ = '.';
    for (int z = -e10 - 1; z > 0; --z) *p++ = '0';
    p = std::copy(sig, sig + n, p);
  }
  return static_cast<size_t>(p - buf);
}

std::string shortest(double x, int digits, bool leadZero) {
  if (x == 0) return "0";
  // A rounding step or a width is written again and again: the last text of each form (single or
  // double, with or without the zero before the point) is kept.
  struct Last {
    std::uint64_t bits = 0;  // never a value's: 0 is written above
    std::string text;
  };
  thread_local Last last[2][2];
  Last& kept = last[digits == 15 ? 1 : 0][leadZero ? 1 : 0];
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  if (bits == kept.bits) return kept.text;
  char plain[48];
  if (const size_t n = plainSignificant(x, digits, leadZero, plain); n > 0) {
    kept.bits = bits;
    kept.text.assign(plain, n);
    return kept.text;
  }
  char buf[64];
  size_t len = 0;
  if (digits == 15 && shortPlain(x, buf, sizeof buf, len)) {
    std::string s(buf, len);
    if (!leadZero) dropLeadZero(s);
    return s;
  }
  // What printf's "%.*G" writes, several times faster.
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  if (!leadZero) dropLeadZero(s);
  return s;
}

// A text that is nothing but a decimal number ("-12.5", "100", ".5"), the form nearly every
// cell and box holds: its number, read in place. Anything else (blanks, a sign "+", an
// exponent, trailing text, no digit) gives nothing and takes the general reading.
std::optional<double> plainDecimal(std::string_view s) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const first = p;
  while (p != end && *p == '0') ++p;  // leading zeros add no digit to the number
  // The digits as a whole number and how many of them follow the point (counted past 19
  // digits too, where they no longer fit).
  std::uint64_t whole = 0;
  const char* const lead = p;
  for (; p != end && isDigit(*p); ++p) whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
  int digitCount = static_cast<int>(p - lead);
  int decimals = 0;
  bool digits = p != first;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    for (; p != end && isDigit(*p); ++p) whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    decimals = static_cast<int>(p - fraction);
    digitCount += decimals;
    digits = digits || decimals > 0;
  }
  if (p != end || !digits) return std::nullopt;
  // Digits that make an exact double divided by an exact power of ten: the one rounding of
  // the division is the correctly rounded value, the same as the full reading gives.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (digitCount <= 19 && whole <= (1ull << 53) && decimals <= 22) {
    if (whole == 0) return 0.0;
    const double v = static_cast<double>(whole) / kPow10[decimals];
    return negative ? -v : v;
  }
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return v == 0 ? 0.0 : v;
}

// Val of a text that is not a plain decimal: blanks dropped, "&H" / "&O", exponents, trailing
// text. Kept out of line so that the plain reading stays small.
[[gnu::noinline]] double generalVal(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!isBlank(c)) s += c;
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return radixValue(std::string_view(s).substr(2), 16);
    if (s[1] == 'O' || s[1] == 'o') return radixValue(std::string_view(s).substr(2), 8);
  }
  auto n = scanDecimal(s, false);
  if (!n) return 0;
  return toDouble(n->c);
}

// Val of every text the quick reading below leaves: the marks of an empty cell, long
// decimals, and the general reading.
[[gnu::noinline]] double otherVal(std::string_view text) {
  // The marks of an empty cell ("--", "-") and the empty text: no number.
  if (text.size() <= 2 && (text.empty() || text == "-" || text == "--")) return 0;
  if (auto v = plainDecimal(text)) return *v;
  return generalVal(text);
}

// A plain decimal of at most 19 digits, leading zeros counted, that make at most 2^53 (nearly
// every cell): the division of plainDecimal, with less to count. False for anything else.
bool quickDecimal(std::string_view s, double& value) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                      1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const first = p;
  std::uint64_t whole = 0;
  for (unsigned d = 0; p != end && (d = static_cast<unsigned char>(*p) - 48u) < 10; ++p)
    whole = whole * 10 + d;
  const char* const point = p;
  const char* fraction = p;
  if (p != end && *p == '.') {
    fraction = ++p;
    for (unsigned d = 0; p != end && (d = static_cast<unsigned char>(*p) - 48u) < 10; ++p)
      whole = whole * 10 + d;
  }
  const long count = (point - first) + (p - fraction);
  if (p != end || count == 0 || count > 19 || whole > (1ull << 53)) return false;
  const double v = static_cast<double>(whole) / kPow10[p - fraction];
  value = negative && whole != 0 ? -v : v;  // no negative zero from text
  return true;
}

}  // namespace

double Val(std::string_view text) {
  double v = 0;
  if (quickDecimal(text, v)) return v;
  return otherVal(text);
}

bool HasLeadingNumber(std::string_view text) {
  double v = 0;
  if (quickDecimal(text, v)) return true;
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (!isBlank(c)) s += c;
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return radixDigits(std::string_view(s).substr(2), 16) > 0;
    if (s[1] == 'O' || s[1] == 'o') return radixDigits(std::string_view(s).substr(2), 8) > 0;
  }
  return scanDecimal(s, false).has_value();
}

double CDbl(std::string_view text) {
  double radix = 0;
  auto c = strictNumber(text, &radix);
  if (!c) throw TypeMismatch();
  if (c->empty()) return radix;
  return toDouble(*c);
}

float CSng(std::string_view text) {
  double radix = 0;
  auto c = strictNumber(text, &radix);
  if (!c) throw TypeMismatch();
  if (c->empty()) return static_cast<float>(radix);
  errno = 0;
  float v = std::strtof(c->c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) throw Overflow();
  return v == 0 ? 0.0f : v;
}

float CSng(double value) {
  float f = static_cast<float>(value);
  if (std::isinf(f) && std::isfinite(value)) throw Overflow();
  return f;
}

bool IsNumeric(std::string_view text) {
  // A plain decimal of a sane length ("12.5", "-3", ".5", "7.") always reads whole.
  if (text.size() < 300) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digits = false, point = false, plain = true;
    for (; i < text.size() && plain; ++i) {
      if (isDigit(text[i]))
        digits = true;
      else if (text[i] == '.' && !point)
        point = true;
      else
        plain = false;
    }
    if (plain && digits) return true;
  }
  try {
    CDbl(text);
    return true;
  } catch (const forms::Error&) {
    return false;
  }
}

double Round(double x, int digits) {
  if (digits < 0) throw InvalidCall();
  if (!std::isfinite(x)) return x;
  if (digits == 0) return std::nearbyint(x);
  if (digits > 22) return x;
  // 10^digits, exact up to 10^22 (what pow gives for them).
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double p = kPow10[digits];
  double y = x * p;
  if (std::fabs(y) >= 0x1p52) return x;  // already whole at this scale
  return std::nearbyint(y) / p;
}

float Round(float x, int digits) { return static_cast<float>(Round(static_cast<double>(x), digits)); }

std::int16_t CInt(double x) {
  double r = std::nearbyint(x);
  if (!(r >= -32768.0 && r <= 32767.0)) throw Overflow();
  return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double x) {
  double r = std::nearbyint(x);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw Overflow();
  return static_cast<std::int32_t>(r);
}

double Int(double x) { return std::floor(x); }
float Int(float x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }
float Fix(float x) { return std::trunc(x); }

std::string CStr(float x) { return shortest(x, 7, true); }
std::string CStr(double x) { return shortest(x, 15, true); }
std::string BareText(float x) { return shortest(x, 7, false); }
std::string BareText(double x) { return shortest(x, 15, false); }
std::string Str(float x) { return (x < 0 ? "" : " ") + BareText(x); }
std::string Str(double x) { return (x < 0 ? "" : " ") + BareText(x); }

}  // namespace vb
