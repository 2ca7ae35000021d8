// frmTostn: the offset list and the marking of grid cells.
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "totalstation/frmtostn.h"
#include "totalstation/offsetlist.h"

namespace tostavi {

// The list box itself holds the offsets. The handlers copy it out, change the copy and write it
// back whole through setOffsets.
std::vector<std::string> frmTostn::offsets() const {
  std::vector<std::string> out;
  for (int i = 0; i < lst7->listCount(); ++i) out.push_back(lst7->list(i));
  return out;
}

void frmTostn::setOffsets(const std::vector<std::string>& entries) {
  lst7->clear();
  for (const std::string& e : entries) lst7->addItem(e);
}

void frmTostn::btnAdd_Click() {
  try {
    // With neither the Right nor the Left option set, the offset goes to both sides.
    OffsetSides sides = optSd[1].value()   ? OffsetSides::Right
                        : optSd[2].value() ? OffsetSides::Left
                                           : OffsetSides::Both;
    std::vector<std::string> list = offsets();
    OffsetAdd r = addOffsets(list, txtp->text(), txtNp->text(), optOff[1].value(), sides);
    if (r.refused()) {
      // A refusal leaves the list box as it was, because only the copy was handed to addOffsets.
      forms::ui().msgBox(r.refusal);
      return;
    }
    setOffsets(list);
    if (r.clearText) {
      txtp->setText("");
      txtp->setFocus();
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmTostn::cmdDel_Click() {
  std::vector<std::string> list = offsets();
  if (removeOffset(list, lst7->listIndex())) setOffsets(list);
}

void frmTostn::lst7_KeyDown(int& KeyCode, int) {
  if (KeyCode == forms::key::Delete) cmdDel_Click();
}

void frmTostn::lst7_DblClick() {
  cmdDel_Click();
  // Checked after the removal, so it counts the entries that are left.
  if (lst7->listCount() < 2) txtNp->setVisible(true);
}

void frmTostn::cmdCL_Click() { lst7->clear(); }

void frmTostn::optOff_Click(int Index) { txtNp->setVisible(Index != 0); }

void frmTostn::txtNp_Change() {
  std::vector<std::string> list = offsets();
  // The list box is rewritten only when refillOffsets returns true. Other edits of the text leave
  // it untouched.
  if (refillOffsets(list, txtNp->text())) setOffsets(list);
}

void frmTostn::MSFG_DblClick(int Index) {
  forms::FlexGrid& g = MSFG[Index];
  // A white cell turns yellow. A cell of any other colour, not just yellow, turns white.
  g.setCellBackColor(g.cellBackColor() == kWhite ? kYellow : kWhite);
}

}  // namespace tostavi
