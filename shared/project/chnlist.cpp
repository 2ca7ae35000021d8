#include "shared/project/chnlist.h"

#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"

namespace road {

std::vector<std::string> chainageEntries(dao::Recordset& lsect) {
  std::vector<std::string> out;
  lsect.setIndex("Chn");
  lsect.moveFirst();
  while (!lsect.eof()) {
    std::string c = IsN(lsect, "Chn").toText();
    lsect.moveNext();
    if (lsect.eof() || objG2().RemvX(c) != objG2().RemvX(IsN(lsect, "Chn").toText())) out.push_back(c);
  }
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
