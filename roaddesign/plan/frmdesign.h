// frmDesign: the design tables ("Designs..."): design speeds by road class and terrain, the least
// radius of a horizontal curve by speed and terrain, and a super-elevation calculator beside the
// limits of super-elevation. Shown modally from the tools window, the plan window and the
// setting-out tables; it reads and writes nothing.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmDesign : public forms::Window {
 public:
  frmDesign();

  // --- handlers ---
  void cmdcal_Click();    // e as a percentage
  void txtR_LostFocus();  // e as a fraction
  void txtV_LostFocus();  // the same
  void MSFG_Click();      // the speed of the current cell into the speed box

  // --- controls ---
  forms::FlexGridView* MSFG;   // design speeds
  forms::FlexGridView* MSFG1;  // least radii
  forms::TextBox *txtV, *txtR, *txte;
  forms::CommandButton* cmdcal;

 protected:
  void formLoad() override;
};
