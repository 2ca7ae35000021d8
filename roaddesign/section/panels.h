// Rules of the design-parameter panels beside the grid, on texts, so that the window's handlers
// stay thin: half and total formation widths, the sign key of the height boxes, the gutter
// slopes from a top width, the meeting-level look-up in the grid, and whether a section's left
// and right values differ.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/flexgrid.h"

namespace road {

// The widths are read by the number rule; for a text it refuses (a run of pasted digits beyond
// every number, "7.5m") there is nothing, and the boxes these go into keep theirs: the Save and
// the Check name the refused box and its range.
// Half the number of a total width, as its shortest general text ("7.5" gives "3.75", "" "0").
std::optional<std::string> halfWidthText(std::string_view total);
// Half the number of a total width, in single precision, as "#0.0##" ("7" gives "3.5").
std::optional<std::string> halfWidthFm3(std::string_view total);
// The sum of two widths as its shortest general text ("3.5" and "4" give "7.5").
std::optional<std::string> totalWidthText(std::string_view left, std::string_view right);
// The text after the sign key "-": minus the box's number ("0.09" gives "-0.09", "-3" "3").
std::string negatedText(std::string_view text);

// Gutter side slopes from a top width T: ((T - B) / 2) / D per side, as "#0.0##". Either the
// two slopes or the message that stops the calculation.
struct GutterSlopes {
  std::string left, right;  // valid when message is empty
  std::string message;
};
GutterSlopes gutterSlopes(float topWidth, std::string_view bottomLeft, std::string_view bottomRight,
                          std::string_view depthLeft, std::string_view depthRight);

// The G.R.L. text of the last grid row (1 to the last) on the given side whose offset equals the
// number of `offset`: the left side takes every row whose side cell does not begin with "R", the
// right side every row whose side cell does not begin with "L" (so the centre row counts on both).
// nullopt when no row matches.
std::optional<std::string> meetingLevel(const forms::FlexGrid& grid, std::string_view offset, bool leftSide);

// Left and right values that differ as numbers (an empty or null value counts 0).
bool sidesDiffer(double left, double right);

}  // namespace road
