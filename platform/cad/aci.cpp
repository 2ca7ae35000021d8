#include "platform/cad/aci.h"

#include <cmath>

namespace cad {

Rgb aciToRgb(int aci) {
  static const Rgb base[10] = {{0, 0, 0},   {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                               {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  if (aci >= 1 && aci <= 9) return base[aci];
  if (aci >= 250 && aci <= 255) {
    static const std::uint8_t grey[6] = {51, 91, 132, 173, 214, 255};
    std::uint8_t g = grey[aci - 250];
    return {g, g, g};
  }
  if (aci < 10 || aci > 249) return {255, 255, 255};
  // Rows of ten: the hue turns 15 degrees a row; within a row, even entries are full colours and
  // odd ones paler, each pair darker than the one before.
  const double hue = ((aci / 10) - 1) * 15.0;
  const int shade = aci % 10;
  static const double value[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  const double v = value[shade / 2];
  const double s = (shade % 2) ? 0.5 : 1.0;
  const double c = v * s;
  const double h = hue / 60.0;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (h < 1)
    r = c, g = x;
  else if (h < 2)
    r = x, g = c;
  else if (h < 3)
    g = c, b = x;
  else if (h < 4)
    g = x, b = c;
  else if (h < 5)
    r = x, b = c;
  else
    r = c, b = x;
  const double m = v - c;
  auto to8 = [](double d) {
    return static_cast<std::uint8_t>(std::lround(std::fmax(0, std::fmin(1, d)) * 255));
  };
  return {to8(r + m), to8(g + m), to8(b + m)};
}

}  // namespace cad
