// frmFront: the progress window of the batch run. It has no code of its own: the run sets the
// range labels, the chainage being processed and the progress bar, and repaints it.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

namespace fitting {

class frmFront : public forms::Window {
 public:
  frmFront();
  forms::Label *lblF, *lblT, *lblC;  // from chainage, to chainage, chainage being processed
  forms::ProgressBar* pbr;           // percent
};

}  // namespace fitting
