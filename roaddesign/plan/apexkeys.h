// Keyboard entry in the apex grid. The grid has no cell editor: characters are appended to the
// current cell, and Enter moves along the row Apex -> Chainage -> Dist -> F.B. -> B.B. ->
// Deflect. -> Included -> the next row, filling in what follows from what was typed: the
// chainage from the distance, the distance from the chainages, the back bearing and the angles
// from the fore bearings, and half the road width when the width is fixed. Enter at the end of
// the last row opens a new numbered row. Outside edit mode no key changes anything.
//
// The keys read and change only the grid (cells, current cell, rows, font size); they neither
// store nor recompute the whole grid (calMsfg).
#pragma once

#include <string>

#include "platform/forms/flexgrid.h"

namespace plan {

// What the keys read of the window.
struct ApexKeyContext {
  bool editMode = false;
  std::string roadWidth;  // text of the road-width box (metres)
  bool fixWidth = false;  // "Fix Width" ticked
};

// Key-down: Delete empties the current cell, F12 steps the font size (8.25, 9.75, 12); neither
// works in the "B.B.", "Deflect." and "Included" columns.
void apexKeyDown(forms::FlexGrid& g, int keyCode, const ApexKeyContext& k);

// Key-press (character code): Backspace, ".", the characters each column takes, Enter, and "s"
// in a chainage cell (the chainage of the row above; nothing in row 1). A character a cell takes
// replaces the "-" or "--" the program writes there for no value (isNoValueMark) instead of
// following it. Returns why the key was refused, the grid unchanged, else empty: Enter that works
// from a chainage that is no chainage text (chainageRefusal: in "Chainage" the one above and this
// row's unless it follows from the distance above, in "Dist" the one above when it fills this
// row's, at the end of the last row that row's) or from a fore bearing that is none
// (foreBearingRefusal: in "F.B." this row's and the one above).
std::string apexKeyPress(forms::FlexGrid& g, int keyAscii, const ApexKeyContext& k);

}  // namespace plan
