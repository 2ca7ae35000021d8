// frmCP: the change-point window ("All Change Points."). Its grid lists the rows the field-book
// window's CP button copies (see changepoints.h): the ten columns of the book and a hidden
// eleventh with the row's number in the book. A double click in the grid writes the list beside
// the field book as <book less ".grl">cp.csv.
#pragma once

#include <vector>

#include "fieldbook/changepoints.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

namespace fieldbook {

class frmCP : public forms::Window {
 public:
  frmCP();

  // Lists `rows` below the headings, in place of what the list held.
  void setRows(const std::vector<CpRow>& rows);
  void MSFG_DblClick();

  forms::FlexGridView* MSFG;

 protected:
  void formLoad() override;
  void resizeEvent(QResizeEvent* e) override;
};

}  // namespace fieldbook
