// The general paths behind the fast ones in vb.h, for tests that hold the two equal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vb::detail {

// Format(value, pattern) by the general route for every pattern: the value's 15-digit text
// rounded digit by digit.
std::string formatGeneral(double value, std::string_view pattern);

// ax (positive) to `digits` significant digits, from its exact binary value: ax is about
// d * 10^(e10 - digits + 1) with 10^(digits - 1) <= d < 10^digits, rounded half to even on an
// exact tie, as printing with that many digits rounds. False where the scaled value would not
// fit the integer arithmetic (then print): below about 1E-(23 - digits), or beyond 10^digits
// or 2^52.
bool significantDigits(double ax, int digits, std::uint64_t& d, int& e10);

}  // namespace vb::detail
