// The field book's exchange files: the grid written as a comma-separated file beside the book,
// the change-point list beside it, and a field book kept in a spreadsheet read into grid rows.
//
// Comma-separated files hold every grid row from the headings down, every cell followed by ","
// and CR LF after each row (road::appendCsvLine: a cell with a comma, a quote or a line break is
// quoted, so it stays one cell).
//
// A sheet holds one reading a row from row 2 down (row 1 is its heading row), columns A to J:
//   A Chainage, J Remark        the value as text ("01-020" stays as it is)
//   B to G offsets and sights   at most three decimals, written as a typed number is ("1", "1.5"),
//                               so that a centre reading is "0" as the formation-level roads
//                               test it
//   H Hgt.Inst, I R.Level.      "#0.000", as a book read from its file shows them
// An empty cell gives an empty text and a value that is not a number its own text. The first row
// with all ten columns empty ends the book.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fieldbook/grlfile.h"
#include "platform/forms/flexgrid.h"
#include "platform/sheet/reader.h"

namespace fieldbook {

// survey.grl -> survey.csv (the last three characters of the path become "csv").
std::filesystem::path csvPath(const std::filesystem::path& book);
// survey.grl -> surveycp.csv (the path less its last four characters, then "cp.csv").
std::filesystem::path cpCsvPath(const std::filesystem::path& book);

// Every row and column of `g`, headings included, as the file holds them. `progress` is told the
// percent of rows done when it changes.
std::string gridCsvText(const forms::FlexGrid& g, const Progress& progress = {});

// The grid rows an import gives: the sheet's readings, no empty row after them.
std::vector<Row> importRows(const sheet::SheetData& sheet);

// What an import leaves out: the sheet's first empty row (where the book ends) and how many rows
// below it hold something in the ten columns.
struct ImportStop {
  int emptyRow = 2;
  int filledBelow = 0;
};
ImportStop importStop(const sheet::SheetData& sheet);
// What the import says when it left rows out, or nothing when it did not.
std::optional<std::string> importStopMessage(const ImportStop& stop);

}  // namespace fieldbook
