// The earthwork statement as a workbook: the chainages and areas of the statement grid as
// values, the distances, means, quantities and totals as live formulas (stored with their
// results, so the file reads right before a spreadsheet program recomputes it).
//
// Sheet rows: 1 the project name (always text), 2 the title, 3 and 4 the headings, then one row
// per statement row between the heading and the totals row (an imaginary row becomes an ordinary
// row, so the sheet's formulas run through the zero sections), then the totals row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/flexgrid.h"
#include "platform/sheet/workbook.h"

namespace road {

struct StatementBookOptions {
  bool levels = false;            // "With Grl && Frl": the centre levels are added
  bool gutter = false;            // "With Gutter Area"
  bool layer = false;             // "With Layer" (levels layout only)
  bool cutWithoutGutter = false;  // only words the cutting heading
};

// The statement grid's rows between its heading and totals rows, as numbers: the chainage in
// metres, every other cell its leading number ("--" and empty read 0).
using StatementCopy = std::vector<std::vector<float>>;
StatementCopy copyStatementForBook(const forms::FlexGrid& grid);

// The workbook of the copied statement. `progress` hears the percent of rows written, counted
// against `gridRows` (the statement grid's row count).
sheet::Workbook makeStatementBook(const StatementCopy& copy, const std::string& projectName,
                                  const StatementBookOptions& options, int gridRows,
                                  const std::function<void(int percent)>& progress = {});

}  // namespace road
