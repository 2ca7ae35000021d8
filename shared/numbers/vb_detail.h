// The general paths behind the fast ones in vb.h, for tests that hold the two equal.
#pragma once

#include <string>
#include <string_view>

namespace vb::detail {

// Format(value, pattern) by the general route for every pattern: the value's 15-digit text
// rounded digit by digit.
std::string formatGeneral(double value, std::string_view pattern);

}  // namespace vb::detail
