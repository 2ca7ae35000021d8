// frmFront: the small window shown while a project is made.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

namespace tostavi {

class frmFront : public forms::Window {
 public:
  frmFront();
  forms::Label* lblNote;
  forms::Label* lblFrom;
  forms::Label* lblTo;
  forms::Label* lbl;  // the distance being worked on
  forms::ProgressBar* pbr;
};

}  // namespace tostavi
