// The keys, clipboard and row commands of the field-book entry grid, on the grid model and the
// window's entry state. The grid never edits a cell by itself: every text is put there here.
// Every change of a cell's text sets the unsaved-changes flag.
//
// The window answers the questions (input boxes, messages), the clipboard and the
// entry-sequence keys through KeyContext, so the rules run and are tested without a screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fieldbook/levels.h"
#include "platform/forms/flexgrid.h"
#include "shared/conv/fieldrange.h"

namespace fieldbook {

// Cell colours of the entry grid.
inline constexpr forms::Color kFailedReading = forms::rgb(250, 210, 230);
inline constexpr forms::Color kFlaggedChainage = forms::rgb(250, 200, 50);

// The window's entry state, by reference to the window's own variables.
struct EntryState {
  std::string& CurSd;  // "L", "C" or "R"
  Level& CurHI;        // the height of instrument carried on
  Level& LastRd;       // the last staff reading
  bool& Changed;       // unsaved changes
};

struct KeyContext {
  // An input box: the answer, or nothing when cancelled.
  std::function<std::optional<std::string>(std::string_view prompt, std::string_view title,
                                           std::string_view defaultText)>
      input;
  std::function<void(const std::string&)> message;
  std::function<std::string()> clipboardText;
  std::function<void(const std::string&)> setClipboardText;
  // The entry-sequence keys: '\r' (Enter, after its check), 'l', 'r', 'p', 'c', '*'.
  std::function<void(char)> sequence;
};

// Puts `text` into cell (r, c); a change sets the unsaved-changes flag.
void putCell(forms::FlexGrid& g, const EntryState& s, int r, int c, const std::string& text);
// An offset or a sum of readings as the keys write it: "#0.0##".
std::string offsetText(Level v);

// A typed character (KeyPress).
void keyPress(forms::FlexGrid& g, const EntryState& s, int keyAscii, const KeyContext& cx);
// A key down (KeyDown): Delete, F2, F3, F9, F12; the numpad divide key does nothing.
void keyDown(forms::FlexGrid& g, const EntryState& s, int keyCode, const KeyContext& cx);
// The check of the cell that has just become current: a leading "." gets its "0", an I.S. below
// 10 loses its colour, a chainage without "-" is repaired (with a message).
void selChange(forms::FlexGrid& g, const EntryState& s, const KeyContext& cx);

// Ctrl+C: the selection as text, a tab after each cell and a carriage return after each row.
// The cursor goes to the block's first cell and the selection to its last.
std::string copyBlock(forms::FlexGrid& g);
// Ctrl+V: the text as a block of lines and cells (forms::pastedBlock) from the current cell on:
// the current cell is appended to, every other cell of the block replaced, rows added at the end
// as the block needs. Nothing outside the block changes: a line end that closes the text and a
// tab that closes a line (as copyBlock ends every cell) end their cell and reach no further. The
// cursor ends on the block's last cell. All or nothing: a block that would run past the last
// column changes nothing and throws forms::Error (invalid column).
void paste(forms::FlexGrid& g, std::string_view text);

// The most rows "Rows Inserting" adds at once: 100,000 empty rows take about 50 MB and a fraction
// of a second, while a slipped or pasted count of millions (5569271) would take gigabytes.
inline constexpr int kMostRowsInserted = 100'000;

// The rows an answer of "Rows Inserting" asks for: its whole number; 0 (nothing to insert) for a
// cancel, a count below 1 or an answer that is no number. A count above kMostRowsInserted is
// refused, naming the box and its bound.
road::Checked rowsToInsert(const std::optional<std::string>& answer);

// Inserts n empty, uncoloured rows above the current row in one block (the rows below move down
// with their colours).
void insertRows(forms::FlexGrid& g, int n);
// Deletes n rows from the current row down (at most those there are) in one block, the rows below
// moving up with their colours; a single reading row is emptied instead, and the grid always keeps
// one reading row. The cursor keeps its column and row number, or goes to the last row.
void deleteRows(forms::FlexGrid& g, int n);
// The rows deleteRows(g, n) would delete.
int rowsToDelete(const forms::FlexGrid& g, int n);

// F12: 8.25 -> 9.75 -> 12 -> 8.25 points; other sizes stay.
double nextFontSize(double points);

}  // namespace fieldbook
