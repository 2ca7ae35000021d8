// A text pasted into a grid as lines of cells: a carriage return, a line feed or the two
// together end a line, a tab ends a cell. A spreadsheet's column comes with a line end after its
// last cell ("1.70\n1.80\n1.90\n"): a line end that closes the text ends the last line and adds
// none, so the paste covers three rows, not four.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

using PastedBlock = std::vector<std::vector<std::string>>;

// The lines of `text`, each its cells in order; an empty text is one line of one empty cell.
// With `closingTabEndsCell`, a tab that ends a line (a copy that ends every cell with a tab)
// ends its cell and adds none; otherwise it starts an empty cell.
PastedBlock pastedBlock(std::string_view text, bool closingTabEndsCell);

}  // namespace forms
