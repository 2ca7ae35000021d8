// Inserting and deleting readings in the grid of readings. Rows move with every cell and its
// colours, so a calculated (coloured) reading stays coloured in its new place.
#pragma once

#include "platform/forms/flexgrid.h"

namespace section {

// Inserts an empty reading before the current row (row 2 or further); its side is "Left" when
// the row it goes before, or the row above, is a left reading, else "Right". The current cell
// becomes the new row's Offset.
// On the centre row it appends one reading at the end instead: "Right", at the right formation
// width plus 1, with the centre's G.R.L.; the current cell becomes its G.R.L.
void insertReading(forms::FlexGrid& g, double rightWidth);

// Deletes the current reading; the centre row stays. The current row is the one that moved
// into its place (the Area column then), or the new last row. Returns true when a row went.
bool deleteReading(forms::FlexGrid& g);

}  // namespace section
