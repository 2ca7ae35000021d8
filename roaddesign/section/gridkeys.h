// The command keys of the grid of readings, as operations on the grid model and the window's
// typing state. The grid has no cell editing of its own: digits are appended to the current
// cell, Enter moves on and starts the next reading, and single letters copy, shift and
// interpolate levels. The window asks its questions (edit mode, input boxes) and then calls
// these; every operation that changes a cell marks the section as corrected.
//
// Grid layout: row 0 headings, row 1 the centre reading, rows 2.. the side readings (left ones
// first, each side by growing offset). Columns: see the constants below. The value of a cell is
// the number its text begins with ("--", a word or an empty cell read 0).
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/flexgrid.h"

namespace section {

inline constexpr int kSide = 0, kOffset = 1, kGrl = 2, kFrl = 3, kFiling = 4, kCuting = 5, kArea = 6,
                     kRem = 7;
// Back colour of rows that the program inserted or calculated.
inline constexpr forms::Color kCalcColor = 13158650;
// A cell text this long takes no more digits.
inline constexpr std::size_t kMaxCellChars = 8;

// The window's typing state, by reference to the window's own variables.
struct KeyState {
  std::string& CurSd;  // side of the readings being typed: "C", "L" or "R"
  bool& OldSec;        // an existing chainage is being edited
  bool& CorrMade;      // the readings changed since loaded, checked, saved or begun
  float& LstOft;       // offset of the last reading when Enter started the next one
  float& OldVal;       // value of the current cell when it was selected or emptied
};

// The settings the keys read.
struct KeySettings {
  bool fixedIncrement = false;  // "Fix." chosen: Enter fills in the next offset
  std::string offsetIncrement;  // the increment's text
  bool alignBySide = false;     // "Offset alignment according to side"
  int offsetDigits = 2;         // decimals of an offset made by the increment
};

double cellValue(const forms::FlexGrid& g, int r, int c);

// The current cell's text has reached kMaxCellChars: digits, the point, x, Enter and any other
// key without a command of its own are ignored on it (Backspace and the letters still work).
bool atTypingLimit(const forms::FlexGrid& g);
// Digit or "." typed: appended to the current cell (a second "." is dropped). A cell of
// kMaxCellChars characters takes nothing more. Returns true when the key was taken.
bool typeChar(forms::FlexGrid& g, const KeyState& s, char ch);
// Backspace: the last character of the current cell goes.
void backspace(forms::FlexGrid& g, const KeyState& s);
// Delete: remembers the cell's value for Esc and empties it.
void emptyCell(forms::FlexGrid& g, const KeyState& s);
// Esc: the current cell gets back the value it had when selected or emptied (when not 0).
// Returns false when there is nothing to restore.
bool restoreCell(forms::FlexGrid& g, const KeyState& s);

// + and -: the current cell := its value + amount, to the nearest 0.005; then one row down
// unless on the last row.
void addToCell(forms::FlexGrid& g, const KeyState& s, float amount);
// a: every G.R.L. that is not empty and every F.R.L. that is not 0 moves by x (three decimals);
// the current cell ends on the last row's F.R.L.
void shiftLevels(forms::FlexGrid& g, const KeyState& s, float x);
// z: the current G.R.L. in line with the two readings above, rounded to `step`. Throws
// forms::Error (division by zero) when those two share one offset.
void levelInLine(forms::FlexGrid& g, const KeyState& s, float step);
// s: the current cell takes the text of the cell above (on the centre's G.R.L.: the G.R.L. of
// row 2). Returns false when there was nothing to copy.
bool copyFromAbove(forms::FlexGrid& g, const KeyState& s);
// f and [: the centre's F.R.L. := its G.R.L.
void centreFrlFromGrl(forms::FlexGrid& g, const KeyState& s);
// y: the row's F.R.L. := its G.R.L.; m: the row's G.R.L. := its F.R.L.
void frlFromGrl(forms::FlexGrid& g, const KeyState& s);
void grlFromFrl(forms::FlexGrid& g, const KeyState& s);
// l and r: the current row becomes a left or right reading. r also fills in the increment as
// offset when it starts the right side.
void markLeft(forms::FlexGrid& g, const KeyState& s, const KeySettings& k);
void markRight(forms::FlexGrid& g, const KeyState& s, const KeySettings& k);
// x: the left and right readings change sides; each keeps its cells and colours.
void exchangeSides(forms::FlexGrid& g, const KeyState& s);
// Enter: moves on; on the last reading starts the next one (side guessed, offset filled in
// with the "Fix." increment); a falling offset in a new section turns to the right side.
void enter(forms::FlexGrid& g, const KeyState& s, const KeySettings& k);
// F8: inserts a row where the section passes from filling to cutting (or back) between two
// readings, at the offset where the formation crosses the ground.
void crossingPoints(forms::FlexGrid& g, const KeyState& s);

// Ctrl+C: the selection (widened to the Side column when it starts at the Offset) as text,
// cells separated by tabs, each row ended by a carriage return. The selection is set to the
// widened corners.
std::string copySelection(forms::FlexGrid& g);
// Ctrl+V: writes text (tabs between cells, line ends between rows) from the current cell (from
// the Side column when on the Offset), appending rows at the end as needed. All or nothing:
// when a line would run past the last column nothing changes and false comes back.
bool paste(forms::FlexGrid& g, const KeyState& s, std::string_view text);

// F12: 8.25 -> 9.75 -> 12 -> 8.25 points; other sizes stay.
double nextFontSize(double points);

}  // namespace section
