// A level of 0 in a road project's files is no level: the road design program reads a stored 0
// as a reading without a level. It shows and checks levels at three decimals, so a level that
// comes out 0.000 there is lost as well. On a sea-level datum the ground crosses 0 m; every
// program that writes levels into a project refuses such a level where it arises, saying why,
// rather than store a surveyed level as none.
#pragma once

#include <string_view>

namespace road {

// Whether a level of `metres`, as a project's field holds it, reads there as no level: 0, or one
// the road design program's three decimals show as 0.000 (under half a millimetre either way).
bool readsAsNoLevel(double metres);

// Why such a level is refused, in the refusals of the programs that write into a project.
inline constexpr std::string_view kReadsAsNoLevel = "reads as no level in a road project's files";

}  // namespace road
