/*
 * Turns a std::exception raised while writing a cell into a count and a kept first message, so the
 * caller can go on with the next cell.
 */
#include "roaddesign/levelbooks/cellwriter.h"

namespace levelbooks {

void CellWriter::eX11(int row, int column, std::string_view flag, std::string_view value, bool bold,
                      std::optional<double> result) {
  try {
    sheet::Cell& cell = book_.sheet("Sheet1").activate(row, column);
    if (flag == "C") cell.setColor(kCalculatedFont);
    // A lone "=" is stored as a plain value.
    if (value.size() > 1 && value.front() == '=')
      cell.setFormula(value, result);
    else
      cell.setValue(value);
    cell.setBold(bold);
  } catch (const std::exception& e) {
    if (failures_++ == 0) firstFailure_ = e.what();
  }
}

}  // namespace levelbooks
