// The printed sheet of the preview: the offsets of the section's readings written upwards in
// the distance band of a page laid out in centimetres, one centimetre per metre of offset.
#pragma once

#include <string>
#include <vector>

#include "roaddesign/sectiondraw/draw.h"

namespace sectiondraw {

inline constexpr double kPrintOriginX = 8;  // cm from the page's left edge
inline constexpr double kPrintOriginY = 13;
inline constexpr double kPrintBandY = 21;  // the distance band: where each text starts, cm from the top

// One offset text: centred across on x, reading upwards from y (centimetres on the page).
struct PrintText {
  double x = 0, y = 0;
  std::string text;
};

// Every reading of the grid rows, from the far left to the far right, inserted ones included;
// `templateX` is the template box's value (cm).
std::vector<PrintText> offsetsPrint(const std::vector<GridRow>& rows, double templateX);

}  // namespace sectiondraw
