/*
 * Fills the hooks through which the main, tools and curve windows open other windows modally, and
 * asks what becomes of an unsaved table when its window closes.
 */
#include "roaddesign/plan/wiring.h"

#include "platform/forms/ui.h"
#include "roaddesign/plan/frmdesign.h"
#include "roaddesign/plan/frmhcurdstable.h"
#include "roaddesign/plan/frmhorcurve.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/section/frmmain.h"
#include "shared/helpwin/helpwin.h"

namespace plan {

void connectPlanWindows() {
  frmMain::planWindowHook() = [] { forms::get<frmPlan>().showModal(); };
  frmTools::horizontalCurveWindowHook() = [] { forms::get<frmHorCurve>().showModal(); };
  frmTools::designTablesWindowHook() = [] { forms::get<frmDesign>().showModal(); };
  frmHorCurve::designTableHook() = [](const plan::CurveHandOver& h) {
    // The hand-over goes in before showModal, which holds control until the window is closed.
    frmHCurDsTable& t = forms::get<frmHCurDsTable>();
    t.receive(h);
    t.showModal();
  };
}

bool keepUnsavedTable(const std::function<bool()>& save) {
  switch (forms::ui().msgBox("The table is not saved. Save it now?", forms::Buttons::YesNoCancel)) {
    case forms::Answer::Yes:
      // A true from save means stored, so it is inverted: a failed save keeps the window open.
      return !save();
    case forms::Answer::No:
      return false;
    default:
      return true;
  }
}

}  // namespace plan
