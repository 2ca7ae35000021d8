/*
 * Does the arithmetic of levels on whole micrometres in a 64-bit integer, so sums and differences
 * are exact. Metres and text are rounded once on the way in, and a result outside the integer's
 * range throws vb::Overflow.
 */
#include "fieldbook/levels.h"

#include <cfenv>
#include <cmath>

#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

std::string digits(std::uint64_t whole, std::uint64_t fraction, int places, bool negative, bool trim) {
  std::string f = std::to_string(fraction);
  // Restores the leading zeros: 5 with 3 places gives "005". The fraction must not have more
  // digits than places.
  f.insert(0, static_cast<size_t>(places) - f.size(), '0');
  if (trim)
    while (!f.empty() && f.back() == '0') f.pop_back();
  std::string s = (negative ? "-" : "") + std::to_string(whole);
  if (!f.empty()) s += "." + f;
  return s;
}

}  // namespace

Level Level::fromMetres(double metres) {
  double um = metres * 1e6;
  // Checked before the cast below, which is undefined for a value the integer cannot hold.
  if (!std::isfinite(um) || std::fabs(um) >= 9.2e18) throw vb::Overflow();
  // Half to even, whatever rounding mode is in force.
  double r = std::floor(um);
  double diff = um - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  return fromMicrometres(static_cast<std::int64_t>(r));
}

Level Level::fromText(std::string_view text) { return fromMetres(vb::Val(text)); }

Level Level::operator+(Level o) const {
  std::int64_t r;
  if (__builtin_add_overflow(um_, o.um_, &r)) throw vb::Overflow();
  return fromMicrometres(r);
}

Level Level::operator-(Level o) const {
  std::int64_t r;
  if (__builtin_sub_overflow(um_, o.um_, &r)) throw vb::Overflow();
  return fromMicrometres(r);
}

// Subtracting from zero lets the lowest integer, which has no positive counterpart, throw.
Level Level::operator-() const { return fromMicrometres(0) - *this; }

std::string Level::fixed3() const {
  bool negative = um_ < 0;
  std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(um_) : static_cast<std::uint64_t>(um_);
  std::uint64_t mm = a / 1000, rest = a % 1000;
  // Half to even: 1.2345 gives "1.234" and 1.2355 gives "1.236".
  if (rest > 500 || (rest == 500 && mm % 2 == 1)) ++mm;
  // -0.0004 rounds to "0.000", without a minus.
  return digits(mm / 1000, mm % 1000, 3, negative && mm != 0, false);
}

std::string Level::shortest() const {
  bool negative = um_ < 0;
  std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(um_) : static_cast<std::uint64_t>(um_);
  return digits(a / 1000000, a % 1000000, 6, negative, true);
}

}  // namespace fieldbook
