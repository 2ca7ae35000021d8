// The design tables a designer keeps at hand while choosing the speed and radius of a curve:
// design speeds by road class and terrain, the least radius of a horizontal curve for each speed
// and terrain, and the super-elevation e = V² / 225R of a speed (km/h) on a radius (metres).
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/flexgrid.h"

namespace plan {

// Design speeds in km/h: 9 rows by 6 columns, one heading row and two fixed columns (road class,
// "Ruling" or "Minimum"); the heading row and the class column merge equal neighbours.
void layOutDesignSpeeds(forms::FlexGrid& g);

// Least radius in metres by speed and terrain: 10 rows by 4 columns, one heading row ("NR" not
// required, "NA" not applicable).
void layOutMinimumRadii(forms::FlexGrid& g);

// e of the speed and radius texts (their leading numbers): as a percentage, "0.000", or as a
// fraction, "0.000"; "0" when the radius is 0. Nothing is stored from them. A text beyond every
// number throws std::invalid_argument naming its box ("V", "R") and the range it takes.
std::string superElevationPercent(std::string_view speed, std::string_view radius);
std::string superElevationFraction(std::string_view speed, std::string_view radius);

}  // namespace plan
