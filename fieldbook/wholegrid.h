// Whole-grid work of the field-book window (loads, saves, reduction, exports, the transfers): redraw
// off, the grid hidden and the progress bar shown; all put back on every way out.
#pragma once

#include "fieldbook/frmgrl.h"

namespace fieldbook {

class WholeGrid {
 public:
  explicit WholeGrid(frmGrl& w) : w_(w) {
    w_.MSFG->setRedraw(false);
    w_.MSFG->setVisible(false);
    w_.pbr1->setValue(0);
    w_.pbr1->setVisible(true);
  }
  ~WholeGrid() {
    w_.MSFG->setRedraw(true);
    w_.MSFG->setVisible(true);
    w_.pbr1->setVisible(false);
  }
  WholeGrid(const WholeGrid&) = delete;
  WholeGrid& operator=(const WholeGrid&) = delete;
  // Shows the percent done on the progress bar.
  Progress progress() {
    return [this](int percent) { w_.pbr1->setValue(percent); };
  }

 private:
  frmGrl& w_;
};

}  // namespace fieldbook
