#pragma once
// Reading an .xlsx workbook that the user has (a sheet kept by hand or by another program):
// cell values, formulas with their cached results, shared and inline strings, the sheet that was
// current when the file was saved, the first sheet or a sheet by name.
//
//   sheet::XlsxReader book(path);                  // throws sheet::Error when unreadable
//   sheet::SheetData data = book.activeSheet();
//   std::string chainage = data.value("A2").asText();
//   double bs = data.value(2, 5).number;
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/address.h"

namespace sheet {

enum class ValueType { Empty, Number, Text, Boolean, Error };

struct CellValue {
  ValueType type = ValueType::Empty;
  double number = 0;    // a Number; 1 or 0 for a Boolean
  std::string text;     // a Text; the error code ("#DIV/0!") of an Error
  std::string formula;  // "=..." when the cell holds a formula; its value is the result saved with it

  bool empty() const { return type == ValueType::Empty; }
  // The value as text, the way Basic's CStr gives a cell's value: "" when empty, a number with up
  // to 15 significant digits and no trailing zeros ("2.5", "100"), a text unchanged, "True" or
  // "False", an error code.
  std::string asText() const;
};

class SheetData {
 public:
  using Cells = std::map<CellRef, CellValue>;

  SheetData() = default;
  SheetData(std::string name, Cells cells) : name_(std::move(name)), cells_(std::move(cells)) {}

  const std::string& name() const { return name_; }
  // The value of a cell; an empty value for a cell the file does not hold.
  const CellValue& value(int row, int column) const;
  const CellValue& value(std::string_view address) const;  // throws Error for a bad address
  const Cells& cells() const { return cells_; }            // cells with a value, in row order
  int lastRow() const;                                     // 0 for an empty sheet
  int lastColumn() const;

 private:
  std::string name_;
  Cells cells_;
};

class XlsxReader {
 public:
  // Opens the file and reads its list of sheets and its shared strings.
  // Throws Error when the file is missing or is not an .xlsx workbook.
  explicit XlsxReader(const std::filesystem::path& file);

  const std::vector<std::string>& sheetNames() const { return names_; }
  // The sheet that was current when the workbook was saved (the first one when the file says not).
  std::size_t activeSheetIndex() const { return active_; }

  SheetData sheet(std::size_t index) const;      // throws Error when out of range
  SheetData sheet(std::string_view name) const;  // letter case ignored; throws Error when missing
  SheetData firstSheet() const { return sheet(std::size_t{0}); }
  SheetData activeSheet() const { return sheet(active_); }

 private:
  std::filesystem::path file_;
  std::vector<std::string> names_;
  std::vector<std::string> parts_;  // the zip entry of each sheet
  std::vector<std::string> shared_;
  std::size_t active_ = 0;
};

}  // namespace sheet
