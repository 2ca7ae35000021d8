// The rows of a field book that a checker of the levelling needs: the starting bench mark, the
// change points and every reading with a remark (a "TBM" and the like), in book order.
//
// Each listed row holds the book row's ten cells and, in an eleventh cell, the number of the row
// in the book (1 for the first reading row). The bench mark (row 1) is listed once, first, with
// its own chainage; a change point ("CP" in any letter case) is listed with the chainage of the
// row above it, where it was taken; a remark row keeps its own chainage.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fieldbook/grlfile.h"

namespace fieldbook {

inline constexpr int kCpCols = kCols + 1;
using CpRow = std::array<std::string, kCpCols>;

// True for a chainage cell that marks a change point.
bool isChangePoint(const std::string& chainage);

// `rows` are the book's reading rows (grid rows 1 to Rows - 1).
std::vector<CpRow> changePointRows(const std::vector<Row>& rows);

}  // namespace fieldbook
