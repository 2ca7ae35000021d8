// frmIRCTables: the minimum lengths of vertical curves by design speed ("IRC-Tables"), a fixed
// table for reference. The curve design does not consult it.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmIRCTables : public forms::Window {
 public:
  frmIRCTables();

  forms::Label* Label1;
  forms::FlexGridView* MSFG1;

 protected:
  void formLoad() override;
};
