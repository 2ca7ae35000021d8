/*
 * Builds a workbook in memory out of cells, worksheets and the workbook that holds them. A cell
 * setter writes the kind, text, number and result together, so these four agree; bold and colour
 * are independent of them. A worksheet keeps its cells in a map and cell() creates them on first
 * use, which is why the last row and column count only cells with a value. Column widths come from
 * autoFit(), which measures the cells present at that moment, so it has to run after the values
 * are set.
 */
#include "platform/sheet/workbook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/sys/text.h"

namespace sheet {

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The text a general cell shows, for auto-fit: numbers show at most about eleven characters.
std::string shownText(const Cell& cell) {
  switch (cell.kind()) {
    case CellKind::Text:
      return cell.value();
    case CellKind::Number: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.10G", cell.number());
      return buf;
    }
    case CellKind::Formula:
      if (cell.result()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10G", *cell.result());
        return buf;
      }
      return {};
    case CellKind::Empty:
      break;
  }
  return {};
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  // Any white space around the number, as the spreadsheet takes a pasted cell; the number itself
  // by the one rule of a plain decimal number.
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  double value = 0;
  if (sys::readDecimal(text, value) != sys::DecimalText::Number) return std::nullopt;
  return value;
}

std::string numberText(double number) {
  if (number == 0) return "0";  // also for -0
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", number);
  return buf;
}

// The order of the tests decides the kind: "=A1" is a formula, a lone "=" is too short for one and
// ends up as text, and "2.5" becomes a number that keeps its text. Errors are thrown before any
// field changes, so a refused value leaves the cell as it was.
void Cell::setValue(std::string_view text) {
  if (text.size() > 1 && text.front() == '=') {
    setFormula(text);
    return;
  }
  if (text.empty()) {
    clearValue();
    return;
  }
  if (text.size() > kMaxTextLength)
    throw Error("Text longer than " + std::to_string(kMaxTextLength) + " characters");
  if (const auto number = parseNumber(text)) {
    kind_ = CellKind::Number;
    number_ = *number;
  } else {
    kind_ = CellKind::Text;
    number_ = 0;
  }
  text_ = std::string(text);
  result_.reset();
}

void Cell::setText(std::string_view text) {
  if (text.empty()) {
    clearValue();
    return;
  }
  if (text.size() > kMaxTextLength)
    throw Error("Text longer than " + std::to_string(kMaxTextLength) + " characters");
  kind_ = CellKind::Text;
  number_ = 0;
  text_ = std::string(text);
  result_.reset();
}

void Cell::setNumber(double number) {
  if (!std::isfinite(number)) throw Error("A cell cannot hold a number that is not finite");
  kind_ = CellKind::Number;
  number_ = number;
  text_ = numberText(number);
  result_.reset();
}

// The leading "=" is not counted in the length limit. A result that is not finite is dropped and
// treated as unknown.
void Cell::setFormula(std::string_view formula, std::optional<double> result) {
  if (formula.size() < 2 || formula.front() != '=')
    throw Error("A formula begins with \"=\": \"" + std::string(formula) + "\"");
  if (formula.size() - 1 > kMaxFormulaLength)
    throw Error("Formula longer than " + std::to_string(kMaxFormulaLength) + " characters");
  if (result && !std::isfinite(*result)) result.reset();
  kind_ = CellKind::Formula;
  text_ = std::string(formula);
  number_ = 0;
  result_ = result;
}

// Bold and colour stay, so a cleared cell can still have something to store.
void Cell::clearValue() {
  kind_ = CellKind::Empty;
  text_.clear();
  number_ = 0;
  result_.reset();
}

// The reference returned stays valid while further cells are made, because map nodes do not move.
Cell& Worksheet::cell(int row, int column) {
  checkCell(row, column);
  return cells_[CellRef{row, column}];
}

Cell& Worksheet::cell(std::string_view address) {
  const CellRef ref = parseCell(address);
  return cells_[ref];
}

const Cell* Worksheet::find(int row, int column) const {
  const auto it = cells_.find(CellRef{row, column});
  return it == cells_.end() ? nullptr : &it->second;
}

const Cell* Worksheet::find(std::string_view address) const {
  const CellRef ref = parseCell(address);
  return find(ref.row, ref.column);
}

Cell& Worksheet::activate(int row, int column) {
  // cell() comes first: for a position outside the sheet it throws before active_ has changed.
  Cell& c = cell(row, column);
  active_ = CellRef{row, column};
  return c;
}

Cell& Worksheet::activate(std::string_view address) {
  const CellRef ref = parseCell(address);
  return activate(ref.row, ref.column);
}

void Worksheet::autoFit(std::string_view columns) {
  const ColumnSpan span = parseColumns(columns);
  autoFit(span.first, span.last);
}

void Worksheet::autoFit(int firstColumn, int lastColumn) {
  checkCell(1, firstColumn);
  checkCell(1, lastColumn);
  if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
  // Only columns with shown text get an entry, so the others keep the width they had.
  std::map<int, double> longest;
  for (const auto& [ref, c] : cells_) {
    if (ref.column < firstColumn || ref.column > lastColumn) continue;
    const std::string shown = shownText(c);
    if (shown.empty()) continue;
    // Count characters, not the bytes of UTF-8 continuation.
    const auto chars = std::count_if(shown.begin(), shown.end(),
                                     [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
    // Bold text counts as a tenth wider. Twelve plain characters give a width of 13; twelve bold
    // ones give 13.2, rounded up to 14, and with 1 added 15.
    double width = static_cast<double>(chars) * (c.bold() ? 1.1 : 1.0);
    double& best = longest[ref.column];
    best = std::max(best, width);
  }
  for (const auto& [column, chars] : longest) widths_[column] = std::min(255.0, std::ceil(chars) + 1.0);
}

// The last key of the map is not enough, as it may be a cell that was touched but holds no value.
int Worksheet::lastRow() const {
  int last = 0;
  for (const auto& [ref, c] : cells_)
    if (c.kind() != CellKind::Empty) last = std::max(last, ref.row);
  return last;
}

int Worksheet::lastColumn() const {
  int last = 0;
  for (const auto& [ref, c] : cells_)
    if (c.kind() != CellKind::Empty) last = std::max(last, ref.column);
  return last;
}

std::filesystem::path workbookFile(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  if (name.size() >= 5 && sys::equalsNoCase(std::string_view(name).substr(name.size() - 5), ".xlsx"))
    return file;
  // The ending is appended rather than set with replace_extension, which would take the .200 of
  // "EarthWork0.000TO1.200" for an extension and drop it.
  std::filesystem::path out = file;
  out += ".xlsx";
  return out;
}

// activeSheet() takes sheets_.front(), so the list must never be empty.
Workbook::Workbook() { sheets_.emplace_back("Sheet1"); }

Worksheet& Workbook::sheet(std::string_view name) {
  for (Worksheet& ws : sheets_)
    if (sys::equalsNoCase(ws.name(), name)) return ws;
  throw Error("There is no worksheet \"" + std::string(name) + "\"");
}

const Worksheet& Workbook::sheet(std::string_view name) const {
  return const_cast<Workbook*>(this)->sheet(name);
}

}  // namespace sheet
