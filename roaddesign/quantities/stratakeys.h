// The scratch grids of the strata entry window, one per kind of ground, as operations on the grid
// model and the window's typing state (the kept text and the side being typed). Nothing here is
// stored or computed from the readings: the grids are a sheet to type on.
//
// Grid layout: row 0 headings, row 1 the centre row ("Center"), rows 2.. one reading each with
// "Left" or "Right" in column 0. Column 1 is the offset and column 2 the level the line keys
// work on. The value of a cell is the number its text begins with (0 when none).
//
//   road::StrataState st;
//   road::layOutStrataGrid(grid, 3);
//   road::strataKeyPress(grid, st, '5');   // typing goes to the current cell
#pragma once

#include <array>
#include <string>

#include "platform/forms/flexgrid.h"

namespace road {

// Ten grids: 0 filling, 1 slush, then the kinds of ground of the strata boxes.
inline constexpr int kStrataGrids = 10;
// Eight strata boxes; the last (a second "Soil") governs no page.
inline constexpr int kStrataBoxes = 8;

enum class StrataSide { Left, Right };

struct StrataState {
  std::string keptText;  // what Esc writes back
  StrataSide side = StrataSide::Left;
};

// Grid k back to its headings (bold, centred) and an empty centre row; current cell (1, 1).
void layOutStrataGrid(forms::FlexGrid& grid, int k);

// The page captions of the tab strip and the captions of the strata boxes.
const std::array<const char*, kStrataGrids>& strataPageCaptions();
const std::array<const char*, kStrataBoxes>& strataBoxCaptions();

// The box that offers page `page`, or -1 for the pages always offered (filling and slush).
int strataBoxOfPage(int page);

// "+ Row": a row before the current one, with a side guessed from it and the row above; the
// cursor on its offset. False (nothing done) on the centre row.
bool insertStrataRow(forms::FlexGrid& grid);
// "- Row": the current row goes; the cursor on the offset of the row now there, or of the new
// last row. False (nothing done) on the centre row.
bool deleteStrataRow(forms::FlexGrid& grid);

// A newly selected cell: its text is kept for Esc.
void strataSelChange(const forms::FlexGrid& grid, StrataState& st);
// Delete keeps the cell's value for Esc and empties it; F12 steps the font size.
void strataKeyDown(forms::FlexGrid& grid, StrataState& st, int keyCode);
// The typing and command keys, tried in order (see the window's key table). "+", "-" and "a" ask
// for their number through the Ui; a key that cannot act on the cell beeps and leaves it.
void strataKeyPress(forms::FlexGrid& grid, StrataState& st, int keyAscii);

}  // namespace road
