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

// Whether a layer's colour box holds a number the layer row takes: below 257 (the drawing colours
// end at 256, "ByLayer"). A larger number leaves the stored colour as it was.
bool storesLayerColour(std::string_view text);

}  // namespace road
