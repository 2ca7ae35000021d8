#include "roaddesign/plan/wiring.h"

#include "platform/forms/ui.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/section/frmmain.h"

namespace plan {

void connectPlanWindows() {
  frmMain::planWindowHook() = [] { forms::get<frmPlan>().showModal(); };
}

bool keepUnsavedTable(const std::function<bool()>& save) {
  switch (forms::ui().msgBox("The table is not saved. Save it now?", forms::Buttons::YesNoCancel)) {
    case forms::Answer::Yes:
      return !save();
    case forms::Answer::No:
      return false;
    default:
      return true;
  }
}

}  // namespace plan
