#pragma once
// Cell addresses the way the spreadsheet names them: 1-based rows and columns, columns lettered
// A..Z, AA..ZZ, AAA.. up to the last column an .xlsx file can hold.
#include <compare>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sheet {

// Every failure of the workbook layer: a bad address, a missing sheet, a file that cannot be read.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Limits fixed by the .xlsx format.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr std::size_t kMaxTextLength = 32767;

struct CellRef {
  int row = 1;                                                        // 1-based
  int column = 1;                                                     // 1-based
  friend auto operator<=>(const CellRef&, const CellRef&) = default;  // row first, then column
};

// "A" for 1, "Z" for 26, "AA" for 27 ... Throws Error outside 1..kMaxColumns.
std::string columnName(int column);
// The column of a name such as "AB" (letters in either case). Throws Error when not a column.
int columnNumber(std::string_view name);
// "B7" for row 7, column 2. Throws Error outside the sheet.
std::string cellName(int row, int column);
// "B7", "b7" or "$B$7" to row and column. Throws Error when not a single cell inside the sheet.
CellRef parseCell(std::string_view address);
// A column span such as "B:O" or a single column "C" to its first and last column (in order).
struct ColumnSpan {
  int first = 1;
  int last = 1;
};
ColumnSpan parseColumns(std::string_view columns);

// Row and column checks shared by every entry point; throw Error when outside the sheet.
void checkCell(int row, int column);

}  // namespace sheet
