#pragma once
// Colours of the AutoCAD Colour Index as red, green and blue, for showing a drawing.

#include <cstdint>

namespace cad {

struct Rgb {
  std::uint8_t r, g, b;
};

// Colour of an index 1 to 255; 7 is white (shown black on a light background by the caller).
// Out-of-range indexes give white.
Rgb aciToRgb(int aci);

}  // namespace cad
