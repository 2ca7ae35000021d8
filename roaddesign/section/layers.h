// Areas of the pavement layers: (left width + right width) x thickness, in double precision,
// rounded to single precision and written as "#0.0##" (3.5 and 3.5 with 0.075 give "0.525").
#pragma once

#include <string>
#include <string_view>

namespace road {

inline constexpr int kLayerCount = 10;
// The bottom layer has no width boxes: it spans the formation widths.
inline constexpr int kFullWidthLayer = 9;

std::string layerAreaText(std::string_view leftWidth, std::string_view rightWidth,
                          std::string_view thickness);

// A layer colour is a drawing colour number from 0 to 256.
bool isLayerColour(std::string_view text);

}  // namespace road
