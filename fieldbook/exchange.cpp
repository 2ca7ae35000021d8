/*
 * Builds the comma-separated text of a grid in memory and reads sheet cells into grid rows;
 * nothing here opens or writes a file. Import rests on sheetRow, which fills a row and tells
 * whether it holds anything. importRows and importStop both stop at its first false, so they agree
 * on where the book ends.
 */
#include "fieldbook/exchange.h"

#include "shared/csv/csv.h"
#include "shared/sheetcell/sheetcell.h"

namespace fs = std::filesystem;

namespace fieldbook {

namespace {

fs::path replaceTail(const fs::path& book, size_t cut, const char* tail) {
  std::string s = book.string();
  // The cut counts characters and does not look at the extension. A path no longer than the cut
  // leaves the tail alone, since the unsigned difference would otherwise wrap round.
  s.resize(s.size() > cut ? s.size() - cut : 0);
  return fs::path(s + tail);
}

constexpr const char* kSheetPatterns[kCols] = {nullptr,  "#0.###", "#0.###", "#0.###", "#0.###",
                                               "#0.###", "#0.###", "#0.000", "#0.000", nullptr};
// Offsets and sights are written as a typed number is ("1", not "1."); levels keep their three
// decimals, as a book read from its file shows them.
constexpr bool kAsTyped[kCols] = {false, true, true, true, true, true, true, false, false, false};

}  // namespace

fs::path csvPath(const fs::path& book) { return replaceTail(book, 3, "csv"); }
fs::path cpCsvPath(const fs::path& book) { return replaceTail(book, 4, "cp.csv"); }

std::string gridCsvText(const forms::FlexGrid& g, const Progress& progress) {
  std::string text;
  std::vector<std::string> cells(static_cast<size_t>(g.cols()));
  int shown = -1;
  for (int r = 0; r < g.rows(); ++r) {
    for (int c = 0; c < g.cols(); ++c) cells[static_cast<size_t>(c)] = g.textMatrix(r, c);
    road::appendCsvLine(text, cells);
    // Starting from -1 makes 0 percent count as a change. The row index stays below the row count,
    // so 100 is never reported: four rows give 0, 25, 50 and 75.
    int percent = static_cast<int>(static_cast<long long>(r) * 100 / g.rows());
    if (progress && percent != shown) progress(shown = percent);
  }
  return text;
}

namespace {
// The ten cells of a sheet row as the grid takes them; false when all are empty.
bool sheetRow(const sheet::SheetData& sheet, int r, Row& row) {
  // The loop does not stop at the first filled cell, because callers reuse one Row and every cell
  // must be overwritten.
  bool any = false;
  for (int c = 0; c < kCols; ++c) {
    const sheet::CellValue v = sheet.value(r, c + 1);
    row[c] = kAsTyped[c] ? road::sheetCellAsTyped(v, kSheetPatterns[c])
                         : road::sheetCellText(v, kSheetPatterns[c]);
    any = any || !row[c].empty();
  }
  return any;
}
}  // namespace

std::vector<Row> importRows(const sheet::SheetData& sheet) {
  std::vector<Row> rows;
  Row row;
  for (int r = 2; sheetRow(sheet, r, row); ++r) rows.push_back(row);
  return rows;
}

ImportStop importStop(const sheet::SheetData& sheet) {
  ImportStop stop;
  Row row;
  while (sheetRow(sheet, stop.emptyRow, row)) ++stop.emptyRow;
  const auto& cells = sheet.cells();
  // Jumps from one stored cell's row to the next, so long gaps cost nothing. With rows 2 to 4, 6
  // and 900 filled, emptyRow is 5 and filledBelow 2. A row with cells only beyond the ten columns
  // adds 0.
  for (auto it = cells.lower_bound(sheet::CellRef{stop.emptyRow + 1, 1}); it != cells.end();) {
    const int r = it->first.row;
    stop.filledBelow += sheetRow(sheet, r, row);
    it = cells.lower_bound(sheet::CellRef{r + 1, 1});
  }
  return stop;
}

std::optional<std::string> importStopMessage(const ImportStop& stop) {
  if (stop.filledBelow == 0) return std::nullopt;
  const bool one = stop.filledBelow == 1;
  return "Row " + std::to_string(stop.emptyRow) +
         " of the sheet is empty, so the import stopped there: " + std::to_string(stop.filledBelow) +
         (one ? " filled row below it was" : " filled rows below it were") + " not imported.";
}

}  // namespace fieldbook
