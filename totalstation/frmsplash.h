// frmSplash: the version screen, shown for one second before the working window.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

namespace tostavi {

// Start-up: opens the working databases and shows the version screen; on a failure shows its
// description and returns false (the program then ends without a window).
bool Main();

class frmSplash : public forms::Window {
 public:
  frmSplash();

  forms::Label* lblTitle;
  forms::Label* lblProduct;
  forms::Label* lblVersion;
  forms::Timer* Timer1;

  void formLoad() override;
  // Shows the working window and unloads the version screen (first tick only).
  void Timer1_Timer();
};

}  // namespace tostavi
