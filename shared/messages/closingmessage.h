// The closing message of a run over many items (sections, parts): what it could not do, item by
// item, said once at its end. A message box grows with its text, so a run that names thousands
// of items would open a box taller than the screen, its OK button out of reach; the message names
// the first items, as many as fit, and counts the rest.
//
//   forms::ui().msgBox(road::closingMessage("Completed", notes));
//   // "Completed\n00-000, ... Nothing was drawn.\n...\n… and 1,976 more"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace road {

// The lines a closing message takes at most, its head and its count of the rest included, and
// the characters a line of a message box holds at the least. A box on a 1366 x 768 screen wraps
// its text at about 470 pixels, some 85 characters of the programs' font, 12 pixels a line: 30
// lines of 70 characters or more make a box of about 420 pixels with its button.
inline constexpr int kClosingMessageLines = 30;
inline constexpr int kClosingLineChars = 70;

// `head` (none when empty), then `items` one a line. When they would take more than
// kClosingMessageLines lines (an item longer than a line counts as the lines it wraps into), the
// first items that fit and a last line "… and 412 more" counting the others. The head is always
// shown; a first item that alone is too long is shown by its beginning.
std::string closingMessage(std::string_view head, const std::vector<std::string>& items);

}  // namespace road
