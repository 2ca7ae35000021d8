// Chainage lists of the range windows (FilChn) and the emptying of a grid (ClrGrid).
#pragma once

#include <string>
#include <vector>

#include "platform/dao/recordset.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/ui.h"

namespace road {

// The entries of the from/to lists for the LSect rows in chainage order: one entry for each run
// of rows whose chainages are equal once trailing "X"s are dropped, the entry being the run's
// last row as stored. Walks `lsect` through its index Chn and leaves it after its last row.
// Throws dao::Error (no current record) when the table is empty.
std::vector<std::string> chainageEntries(dao::Recordset& lsect);

// Fills two boxes of a range window (anything with clear, addItem, listCount and setListIndex)
// from `lsect`, selecting the first entry of the from box and the last of the to box. An empty
// LSect shows "There is no Data Entry..." and leaves the boxes as they were; any other failure
// shows its description.
template <class Box>
void FilChn(dao::Recordset& lsect, Box& from, Box& to) {
  std::vector<std::string> entries;
  try {
    entries = chainageEntries(lsect);
  } catch (const dao::Error& e) {
    forms::ui().msgBox(e.isNoCurrentRecord() ? "There is no Data Entry..." : e.description());
    return;
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  try {
    from.clear();
    to.clear();
    from.addItems(entries);
    to.addItems(entries);
    from.setListIndex(0);
    to.setListIndex(to.listCount() - 1);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

// Leaves the heading row and one blank row, current cell row 1, column 1.
void ClrGrid(forms::FlexGrid& grid);

}  // namespace road
