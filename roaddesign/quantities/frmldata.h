// frmLData: the parameter sheet, the stored design parameters of every chainage side by side,
// read-only. Opened modally by the record alterations window's Records button, whose progress
// bar it drives while it loads.
#pragma once

#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmLData : public forms::Window {
 public:
  frmLData();
  forms::FlexGridView* MSFG;

 protected:
  void formLoad() override;
  void resizeEvent(QResizeEvent* e) override;
};
