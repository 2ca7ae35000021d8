#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "shared/numbers/vb.h"
#include "shared/numbers/vb_detail.h"

namespace vb {
namespace detail {

struct Token {
  enum Kind { Literal, IntDigit, Point, DecDigit } kind;
  std::string text;  // Literal: what is written; IntDigit/DecDigit: "0" or "#"
};

struct NumberPattern {
  std::vector<Token> tokens;
  int minInt = 0;  // "0"s before the point
  int minDec = 0;  // decimals always written
  int maxDec = 0;  // decimals at most
  bool hasPoint = false;
  bool grouping = false;
  bool percent = false;
  bool plain = false;  // digit placeholders and at most one point, nothing else
};

}  // namespace detail

namespace {

using detail::NumberPattern;
using detail::Token;

NumberPattern parse(std::string_view p) {
  NumberPattern np;
  bool seenDigit = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      np.tokens.push_back({Token::Literal, std::string(1, p[++i])});
    } else if (c == '"') {
      size_t end = p.find('"', i + 1);
      if (end == std::string_view::npos) end = p.size();
      np.tokens.push_back({Token::Literal, std::string(p.substr(i + 1, end - i - 1))});
      i = end;
    } else if (c == '0' || c == '#') {
      seenDigit = true;
      if (np.hasPoint) {
        ++np.maxDec;
        if (c == '0') np.minDec = np.maxDec;
        np.tokens.push_back({Token::DecDigit, std::string(1, c)});
      } else {
        if (c == '0') ++np.minInt;
        np.tokens.push_back({Token::IntDigit, std::string(1, c)});
      }
    } else if (c == '.' && !np.hasPoint) {
      np.hasPoint = true;
      np.tokens.push_back({Token::Point, "."});
    } else if (c == ',' && !np.hasPoint && seenDigit) {
      np.grouping = true;
    } else {
      if (c == '%') np.percent = true;
      np.tokens.push_back({Token::Literal, std::string(1, c)});
    }
  }
  np.plain = !np.grouping && std::none_of(np.tokens.begin(), np.tokens.end(),
                                          [](const Token& t) { return t.kind == Token::Literal; });
  return np;
}

// |x| rounded half away from zero at `decimals` places, on its 15-significant-digit decimal
// text; returns the integer digits (no leading zeros, "" for 0) and exactly `decimals` decimals.
void roundDecimal(double ax, int decimals, std::string& intDigits, std::string& decDigits) {
  intDigits.clear();
  decDigits.assign(decimals, '0');
  if (ax == 0) return;
  char buf[40];
  // d.dddddddddddddde±xx, as printf's "%.14e" writes it (to_chars is several times faster).
  auto res = std::to_chars(buf, buf + sizeof buf - 1, ax, std::chars_format::scientific, 14);
  *res.ptr = '\0';
  constexpr int kMant = 15;
  char mant[kMant];
  mant[0] = buf[0];
  std::memcpy(mant + 1, buf + 2, kMant - 1);
  int exp10 = std::atoi(buf + 17);  // after "d.dddddddddddddde"
  // value = 0.mant * 10^(exp10 + 1); digits kept = those down to the 10^-decimals place.
  int keep = exp10 + 1 + decimals;
  if (keep < 0) return;
  // The kept digits with room for a carry in front: kept[1 .. keep], kept[0] = '0'.
  std::string kept(static_cast<size_t>(keep) + 1, '0');
  std::memcpy(kept.data() + 1, mant, static_cast<size_t>(std::min(keep, kMant)));
  if (keep < kMant && mant[keep] >= '5') {
    int i = keep;
    while (kept[i] == '9') kept[i--] = '0';  // stops at kept[0] = '0' at the latest
    ++kept[i];
  }
  // Split: the last `decimals` digits are the decimals, the rest the integer digits.
  const int all = keep + 1;
  const int intEnd = std::max(all - decimals, 0);
  if (all >= decimals)
    decDigits.assign(kept, static_cast<size_t>(intEnd), static_cast<size_t>(decimals));
  else
    decDigits.replace(static_cast<size_t>(decimals - all), static_cast<size_t>(all), kept);
  int nz = 0;
  while (nz < intEnd && kept[nz] == '0') ++nz;
  intDigits.assign(kept, static_cast<size_t>(nz), static_cast<size_t>(intEnd - nz));
}

// Powers of ten: exact in 64 bits up to 10^19, in 128 bits up to 10^38.
constexpr std::uint64_t kPow10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};
using Wide = unsigned __int128;
constexpr Wide pow10Wide(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// What roundDecimal works out, without printing: |x| to 15 significant digits d * 10^-s, then
// d rounded half away from zero at `decimals` places. Gives the whole part and the `decimals`
// decimals as numbers. Covers 1E-8 <= |x| < 1E15 (and what rounds to 0 below) with up to 15
// decimals, the values a road's offsets, levels and areas take; false elsewhere, where
// roundDecimal serves.
bool fixedDigits(double ax, int decimals, std::uint64_t& whole, std::uint64_t& fraction) {
  if (decimals > 15) return false;
  whole = fraction = 0;
  if (ax == 0) return true;
  if (!(ax < 1e15)) return false;
  // Below 1E-8, 15 digits give at most 1E-8, which rounds to 0 at up to 6 decimals.
  if (ax < 1e-8) return decimals <= 6;
  // Where |x| * 10^decimals is below 10^14, the 15 digits reach past the last decimal and
  // differ from |x| by at most 5E-15 of it. When the product (within 2^-53 of itself of the
  // exact one) lies further than 1E-13 of itself from a half, the digits round at the last
  // decimal to the product's nearest whole number: one multiplication. Values that close to a
  // half take the exact digits below.
  if (const double scaled = ax * static_cast<double>(kPow10[decimals]); scaled < 1e14) {
    const auto below = static_cast<std::uint64_t>(scaled);    // floor: scaled >= 0
    const double part = scaled - static_cast<double>(below);  // exact: scaled < 2^52
    if (std::fabs(part - 0.5) > scaled * 1e-13) {
      const std::uint64_t n = below + (part > 0.5 ? 1 : 0);
      whole = n / kPow10[decimals];
      fraction = n % kPow10[decimals];
      return true;
    }
  }
  std::uint64_t d = 0;
  int e10 = 0;
  if (!detail::significantDigits(ax, 15, d, e10)) return false;
  const int s = 14 - e10;
  if (s < 0) return false;  // just below 1E15, carried to it
  if (s > decimals) {
    const int k = s - decimals;  // digits of d after the last decimal written
    // d is below 10^15, so from 16 dropped digits on it rounds to 0.
    const std::uint64_t n = k >= 16 ? 0 : (d + 5 * kPow10[k - 1]) / kPow10[k];
    whole = n / kPow10[decimals];
    fraction = n % kPow10[decimals];
  } else {
    whole = d / kPow10[s];
    fraction = d % kPow10[s] * kPow10[decimals - s];
  }
  return true;
}

std::string groupThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

int weekday(int y, int m, int d) {  // 0 = Sunday
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return ((y + y / 4 - y / 100 + y / 400 + t[(m - 1) % 12] + d) % 7 + 7) % 7;
}

std::string two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

}  // namespace

// The programs format with a handful of fixed patterns, many thousands of times in a batch:
// each pattern is read once.
static const NumberPattern& parsed(std::string_view pattern) {
  using Entry = std::pair<std::string, NumberPattern>;
  thread_local const Entry* last = nullptr;  // runs of one pattern are the rule
  if (last != nullptr && last->first == pattern) return last->second;
  thread_local std::deque<Entry> cache;
  for (const Entry& e : cache)
    if (e.first == pattern) {
      last = &e;
      return e.second;
    }
  last = &cache.emplace_back(std::string(pattern), parse(pattern));
  return last->second;
}

namespace {

// The general formatting: every pattern, every value.
std::string formatPattern(double value, const NumberPattern& np) {
  double v = np.percent ? value * 100.0 : value;
  bool negative = v < 0;
  std::string intDigits, decDigits;
  roundDecimal(std::fabs(v), np.maxDec, intDigits, decDigits);
  while (static_cast<int>(decDigits.size()) > np.minDec && decDigits.back() == '0') decDigits.pop_back();
  if (static_cast<int>(intDigits.size()) < np.minInt) intDigits.insert(0, np.minInt - intDigits.size(), '0');
  if (np.grouping) intDigits = groupThousands(intDigits);

  std::string out = negative ? "-" : "";
  bool intDone = false, decDone = false;
  for (const Token& t : np.tokens) {
    switch (t.kind) {
      case Token::Literal:
        out += t.text;
        break;
      case Token::IntDigit:
        if (!intDone) out += intDigits;
        intDone = true;
        break;
      case Token::Point:
        if (!intDone) out += intDigits;  // "." before any integer placeholder
        intDone = true;
        out += '.';
        break;
      case Token::DecDigit:
        if (!decDone) out += decDigits;
        decDone = true;
        break;
    }
  }
  return out;
}

// A pattern of digit placeholders and a point alone ("#0.0##", "0.00", "#0"), the patterns of
// nearly every level, offset and area the programs write: the text straight from the digits of
// fixedDigits, the same text the general formatting writes, into buf (64 characters). Gives its
// length; 0 when it does not apply (or for an empty text, which the general formatting writes
// as well).
size_t formatPlain(double value, const NumberPattern& np, char* buf) {
  if (!np.plain || np.minInt > 20) return 0;
  std::uint64_t whole = 0, fraction = 0;
  if (!fixedDigits(std::fabs(value), np.maxDec, whole, fraction)) return 0;
  char* p = buf;
  if (value < 0) *p++ = '-';
  char digits[20];
  char* end = whole == 0 ? digits : std::to_chars(digits, digits + sizeof digits, whole).ptr;
  for (long pad = np.minInt - (end - digits); pad > 0; --pad) *p++ = '0';
  p = std::copy(digits, end, p);
  if (np.hasPoint) *p++ = '.';
  char* decimals = p;
  p += np.maxDec;
  for (char* q = p; q > decimals; fraction /= 10) *--q = static_cast<char>('0' + fraction % 10);
  while (p - decimals > np.minDec && p[-1] == '0') --p;
  return static_cast<size_t>(p - buf);
}

}  // namespace

namespace detail {

bool significantDigits(double ax, int digits, std::uint64_t& d, int& e10) {
  if (!(ax > 0) || digits < 1 || digits > 17) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased >= 1075) return false;  // subnormal, or a whole number beyond 2^52
  // |x| = m * 2^-shift exactly.
  const std::uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  const int shift = 1075 - biased;
  // floor(log10 |x|): the binary exponent's guess, one up when |x| reaches the next power (the
  // doubles of negative powers are near enough; the digit count below settles the rest).
  e10 = ((biased - 1023) * 1233) >> 12;
  static constexpr auto kNear = [] {
    std::array<double, 45> t{};  // 10^-22 .. 10^22
    double p = 1;
    for (int i = 0; i <= 22; ++i, p *= 10) {
      t[static_cast<size_t>(22 + i)] = p;
      t[static_cast<size_t>(22 - i)] = 1 / p;
    }
    return t;
  }();
  if (e10 >= -22 && e10 < 22 && ax >= kNear[static_cast<size_t>(e10 + 23)]) ++e10;
  static constexpr auto kWide = [] {
    std::array<Wide, 23> t{};
    for (int i = 0; i < 23; ++i) t[static_cast<size_t>(i)] = pow10Wide(i);
    return t;
  }();
  for (int tries = 0; tries < 3; ++tries) {
    const int s = digits - 1 - e10;
    if (s < 0 || s > 22) return false;
    const Wide scaled = static_cast<Wide>(m) * kWide[static_cast<size_t>(s)];  // below 2^127
    const Wide q = scaled >> shift;
    if (q < kPow10[digits - 1]) {
      --e10;
      continue;
    }
    if (q >= kPow10[digits]) {
      ++e10;
      continue;
    }
    // Rounded half to even on an exact tie, as the library's printing rounds.
    const Wide rest = scaled - (q << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    d = static_cast<std::uint64_t>(q);
    if (rest > half || (rest == half && (d & 1) != 0)) ++d;
    if (d == kPow10[digits]) {  // 9.99...95 carried into the next power of ten
      d = kPow10[digits - 1];
      ++e10;
    }
    return true;
  }
  return false;
}

std::string formatGeneral(double value, std::string_view pattern) {
  if (!std::isfinite(value)) throw Overflow();
  if (pattern.empty()) return CStr(value);
  return formatPattern(value, parsed(pattern));
}

}  // namespace detail

namespace {

std::string formatWith(double value, const NumberPattern& np) {
  char buf[64];
  if (const size_t n = formatPlain(value, np, buf); n > 0) return std::string(buf, n);
  return formatPattern(value, np);
}

}  // namespace

std::string Format(double value, std::string_view pattern) {
  // The old run time never held an infinite or undefined number: the arithmetic that would make
  // one failed with Overflow. Ours does not fail there, so the text of such a value fails here.
  if (!std::isfinite(value)) throw Overflow();
  if (pattern.empty()) return CStr(value);
  return formatWith(value, parsed(pattern));
}

// An empty pattern is kept as the pattern of CStr.
NumberFormat::NumberFormat(std::string_view pattern)
    : pattern_(pattern.empty() ? nullptr : new NumberPattern(parse(pattern))) {}

NumberFormat::~NumberFormat() { delete pattern_; }

std::string NumberFormat::operator()(double value) const {
  if (!std::isfinite(value)) throw Overflow();
  if (pattern_ == nullptr) return CStr(value);
  return formatWith(value, *pattern_);
}

std::string Format(const Date& dt, std::string_view pattern) {
  std::string out;
  bool afterHour = false;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  for (size_t i = 0; i < pattern.size();) {
    char c = lower(pattern[i]);
    size_t n = 1;
    while (i + n < pattern.size() && lower(pattern[i + n]) == c) ++n;
    switch (c) {
      case 'd':
        if (n == 1)
          out += std::to_string(dt.day);
        else if (n == 2)
          out += two(dt.day);
        else
          out += n == 3 ? std::string(kDays[weekday(dt.year, dt.month, dt.day)]).substr(0, 3)
                        : kDays[weekday(dt.year, dt.month, dt.day)];
        afterHour = false;
        break;
      case 'm':
        if (afterHour && n <= 2) {
          out += n == 1 ? std::to_string(dt.minute) : two(dt.minute);
        } else if (n <= 2) {
          out += n == 1 ? std::to_string(dt.month) : two(dt.month);
        } else {
          std::string name = kMonths[(dt.month + 11) % 12];
          out += n == 3 ? name.substr(0, 3) : name;
        }
        afterHour = false;
        break;
      case 'y':
        if (n <= 2) {
          out += two(dt.year % 100);
        } else {
          char b[16];
          std::snprintf(b, sizeof b, "%04d", dt.year);
          out += b;
        }
        afterHour = false;
        break;
      case 'h':
        out += n == 1 ? std::to_string(dt.hour) : two(dt.hour);
        afterHour = true;
        break;
      case 'n':
        out += n == 1 ? std::to_string(dt.minute) : two(dt.minute);
        afterHour = false;
        break;
      case 's':
        out += n == 1 ? std::to_string(dt.second) : two(dt.second);
        afterHour = false;
        break;
      default:
        out.append(pattern.substr(i, n));  // separators and other characters keep the hour link
        break;
    }
    i += n;
  }
  return out;
}

}  // namespace vb
