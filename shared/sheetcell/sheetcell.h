// A cell read from a workbook as the programs put it into a grid cell: formatted with a number
// pattern when it holds a number (or a text that is a number as a typed one is: "1.5", not "1,5"
// or "&H1A"), else as its text.
//
//   road::sheetCellText(sheet.value(2, 3), "#0.000");   // 12.5 -> "12.500", "--" -> "--"
#pragma once

#include <string>

#include "platform/sheet/reader.h"

namespace road {

// `pattern` null: the value as text ("" for an empty cell). Otherwise a number, or a text that
// sys::readDecimal reads as a number, written with vb::Format and the pattern; an empty cell gives "" and any
// other value its own text.
std::string sheetCellText(const sheet::CellValue& value, const char* pattern = nullptr);
// As sheetCellText, with a number then written as a typed one is: rounded by `pattern`, without a
// point that no decimal follows and without trailing zeros ("#0.###": 1 -> "1", 1.5 -> "1.5").
std::string sheetCellAsTyped(const sheet::CellValue& value, const char* pattern);

}  // namespace road
