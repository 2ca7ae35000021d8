#pragma once
// A workbook written cell by cell, the way the programs drove their spreadsheet: make a cell
// current, set its value, its bold font and its font colour; auto-fit columns; give the workbook
// a title and subject; save it as an .xlsx file.
//
//   sheet::Workbook book;                       // holds the worksheet "Sheet1"
//   book.setTitle("Earthwork");  book.setSubject("Earthwork");
//   sheet::Worksheet& ws = book.sheet("Sheet1");
//   ws.activate("A2").setValue("EARTH-WORK STATEMENT");
//   ws.activeCell().setBold(true);
//   ws.cell(6, 2).setValue("=(A6-A5)*1000");   // row 6, column 2 (1-based) is B6
//   ws.autoFit("B:O");
//   sheet::SaveResult saved = book.saveAs(folder / "EarthWork0.000TO1.200");  // adds ".xlsx"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/address.h"

namespace sheet {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class CellKind { Empty, Number, Text, Formula };

// Longest formula an .xlsx cell can hold.
inline constexpr std::size_t kMaxFormulaLength = 8192;

class Cell {
 public:
  // Sets the value as the spreadsheet takes a typed or assigned text: a text beginning with "="
  // is a formula, a plain decimal number (sign, digits, point, exponent; blanks around allowed)
  // is a number, an empty text clears the value, anything else is kept as text. The text itself
  // is kept as given, so value() returns "0.000" for a number written as "0.000".
  // Throws Error when the text or formula is longer than the format allows.
  void setValue(std::string_view text);
  void setNumber(double number);
  // Keeps the text as text whatever it holds: a leading "=" or a number stays as typed (a name
  // written into a sheet never becomes a formula). An empty text clears the value.
  void setText(std::string_view text);
  // A formula text beginning with "="; its result is stored with it when the caller knows it
  // (the workbook computes nothing; a spreadsheet program recomputes on opening the file).
  void setFormula(std::string_view formula, std::optional<double> result = std::nullopt);
  void clearValue();

  void setBold(bool bold) { bold_ = bold; }
  void setColor(std::optional<Color> color) { color_ = color; }

  CellKind kind() const { return kind_; }
  const std::string& value() const { return text_; }  // as given; "" when empty
  double number() const { return number_; }           // the number of a Number cell, else 0
  std::optional<double> result() const { return kind_ == CellKind::Formula ? result_ : std::nullopt; }
  bool bold() const { return bold_; }
  const std::optional<Color>& color() const { return color_; }
  // Nothing to store: no value, not bold, no colour.
  bool isBlank() const { return kind_ == CellKind::Empty && !bold_ && !color_; }

 private:
  CellKind kind_ = CellKind::Empty;
  std::string text_;
  double number_ = 0;
  std::optional<double> result_;
  bool bold_ = false;
  std::optional<Color> color_;
};

// A plain decimal number as the spreadsheet reads it from a text, or nothing.
std::optional<double> parseNumber(std::string_view text);
// A number as a spreadsheet shows it in a general cell and as Basic's CStr gives it: up to 15
// significant digits, no trailing zeros ("2.5", "100", "-0.125", "1E+20").
std::string numberText(double number);

class Worksheet {
 public:
  using Cells = std::map<CellRef, Cell>;

  explicit Worksheet(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // The cell at a 1-based row and column, or at an address such as "B7"; made on first use.
  // Throws Error outside the sheet.
  Cell& cell(int row, int column);
  Cell& cell(std::string_view address);
  // The cell if it was ever touched, else nullptr.
  const Cell* find(int row, int column) const;
  const Cell* find(std::string_view address) const;

  // The current cell: activate makes a cell current and returns it; A1 is current at first.
  Cell& activate(int row, int column);
  Cell& activate(std::string_view address);
  Cell& activeCell() { return cell(active_.row, active_.column); }
  CellRef activeRef() const { return active_; }

  // Fits the width of each column of the span ("B:O", "C") to the longest text now shown in it,
  // as the spreadsheet's auto-fit does at the moment it is called. Columns with nothing in them
  // keep their width. Formulas count with their known result only.
  void autoFit(std::string_view columns);
  void autoFit(int firstColumn, int lastColumn);
  // Column widths in characters, set by auto-fit; columns not listed have the default width.
  const std::map<int, double>& columnWidths() const { return widths_; }

  // Every touched cell in row order, then column order.
  const Cells& cells() const { return cells_; }
  int lastRow() const;     // 0 when no cell holds anything
  int lastColumn() const;  // 0 when no cell holds anything

 private:
  std::string name_;
  Cells cells_;
  CellRef active_;
  std::map<int, double> widths_;
};

struct SaveResult {
  bool saved = false;
  std::filesystem::path file;  // the file written (or meant to be), with its extension
  std::string error;           // why it was not saved
  explicit operator bool() const { return saved; }
};

// The file a save writes: the name given, with ".xlsx" added unless it already ends so (any
// case). A name such as "EarthWork0.000TO1.200" keeps its dots and gains ".xlsx".
std::filesystem::path workbookFile(const std::filesystem::path& file);

class Workbook {
 public:
  Workbook();  // a new workbook holds one worksheet, "Sheet1"

  void setTitle(std::string title) { title_ = std::move(title); }
  void setSubject(std::string subject) { subject_ = std::move(subject); }
  const std::string& title() const { return title_; }
  const std::string& subject() const { return subject_; }

  // A worksheet by name (letter case ignored). Throws Error when there is none.
  Worksheet& sheet(std::string_view name);
  const Worksheet& sheet(std::string_view name) const;
  Worksheet& activeSheet() { return sheets_.front(); }
  const std::vector<Worksheet>& sheets() const { return sheets_; }

  // Writes the workbook to workbookFile(file), replacing any file of that name only once the
  // new one is complete: a failed save leaves an earlier file as it was.
  SaveResult saveAs(const std::filesystem::path& file) const;

 private:
  std::string title_;
  std::string subject_;
  std::vector<Worksheet> sheets_;
};

}  // namespace sheet
