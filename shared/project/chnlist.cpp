#include "shared/project/chnlist.h"

#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"

namespace road {

std::vector<std::string> chainageEntries(dao::Recordset& lsect) {
  std::vector<std::string> out;
  lsect.setIndex("Chn");
  lsect.moveFirst();
  // One column read in the index's order, not every field of every row.
  const std::vector<dao::Value> column = lsect.column("Chn");
  const clsVarnokG2& g2 = objG2();
  std::string next = column.empty() || column[0].isNull() ? std::string() : column[0].toText();
  std::string nextKey = g2.RemvX(next);
  for (size_t i = 0; i < column.size(); ++i) {
    std::string c = std::move(next);
    std::string key = std::move(nextKey);
    const bool last = i + 1 == column.size();
    if (!last) {
      next = column[i + 1].isNull() ? std::string() : column[i + 1].toText();
      nextKey = g2.RemvX(next);
    }
    if (last || key != nextKey) out.push_back(std::move(c));
  }
  // The cursor ends past its last row, as a walk over the table leaves it.
  lsect.moveLast();
  lsect.moveNext();
  return out;
}

void ClrGrid(forms::FlexGrid& grid) {
  try {
    grid.setRows(2);
    grid.setRow(1);
    for (int c = 0; c < grid.cols(); ++c) {
      grid.setCol(c);
      grid.setText("");
    }
    grid.setCol(1);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

}  // namespace road
