// Staff readings, heights of instrument and reduced levels as whole micrometres in 64 bits, so
// that sums and differences are exact and a reduced book always agrees with its sights.
//
// A cell's text is read with the leading-number rule (vb::Val: empty or no number gives 0) and
// rounded half to even to the micrometre; a value past the 64-bit range raises vb::Overflow.
// Written "#0.000" (half to even at the millimetre, straight from the whole number) or in the
// shortest form without trailing zeros.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace fieldbook {

class Level {
 public:
  constexpr Level() = default;
  static constexpr Level fromMicrometres(std::int64_t um) {
    Level l;
    l.um_ = um;
    return l;
  }
  static Level fromMetres(double metres);
  static Level fromText(std::string_view text);

  constexpr std::int64_t micrometres() const { return um_; }
  double metres() const { return static_cast<double>(um_) / 1e6; }
  bool isZero() const { return um_ == 0; }

  Level operator+(Level o) const;
  Level operator-(Level o) const;
  Level operator-() const;
  Level& operator+=(Level o) { return *this = *this + o; }
  Level& operator-=(Level o) { return *this = *this - o; }
  friend auto operator<=>(const Level&, const Level&) = default;

  // "#0.000": "101.235", "-0.005", "0.000".
  std::string fixed3() const;
  // No trailing zeros: "101.2345", "-1.25", "0".
  std::string shortest() const;

 private:
  std::int64_t um_ = 0;
};

}  // namespace fieldbook
