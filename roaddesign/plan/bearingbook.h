// The bearing statement: the apex grid as shown, written into a workbook.
//
//   Sheet1  A1  the project name
//           A2  "Bearing Statement"
//           A3:G3 the headings "Apex" ... "Included"; row r + 3 the texts of grid row r, columns
//           1 to 7 (the serial number is not written)
//
// A text beginning with "=" is kept as text (an apex named "=1" never becomes a formula); other
// texts go in as the spreadsheet takes a typed value, so number-like texts become numbers.
#pragma once

#include <string_view>

#include "platform/forms/flexgrid.h"
#include "platform/sheet/workbook.h"

namespace plan {

// File name (without extension) in the project folder.
inline constexpr const char* kBearingBookName = "BearingStmt";

sheet::Workbook makeBearingBook(const forms::FlexGrid& g, std::string_view projectName);

}  // namespace plan
