// The cell writer of the level-book window: one cell of the worksheet "Sheet1" of a workbook
// at a time, its value typed the way the spreadsheet takes a typed text (a formula, a number or
// a word), bold as asked, and blue for a calculated reading's cell.
//
//   levelbooks::CellWriter w(book);
//   w.eX11(9, 5, "C", "=G$5-H9", false, 1.234);   // E9: a formula with its result
//   if (w.failures()) ... one message: w.firstFailure() ...
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sheet/workbook.h"

namespace levelbooks {

// The font colour of a calculated reading's cells.
inline constexpr sheet::Color kCalculatedFont{0, 0, 250};

class CellWriter {
 public:
  explicit CellWriter(sheet::Workbook& book) : book_(book) {}

  // Writes one cell: the colour flag "C" gives the blue font, any other flag leaves the colour
  // alone; a formula keeps `result` as its shown value. A cell that cannot be written is
  // counted and skipped, so the caller goes on with the next cell and reports once.
  void eX11(int row, int column, std::string_view flag, std::string_view value, bool bold,
            std::optional<double> result = std::nullopt);

  int failures() const { return failures_; }
  const std::string& firstFailure() const { return firstFailure_; }

 private:
  sheet::Workbook& book_;
  int failures_ = 0;
  std::string firstFailure_;
};

}  // namespace levelbooks
