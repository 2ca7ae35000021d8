/*
 * Runs the start-up steps in order and returns once the login window is up; the chooser opens
 * later, from the login's callback.
 */
#include "roaddesign/startup/mdlroad.h"

#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "shared/font/fnttbl.h"
#include "shared/project/layout.h"
#include "shared/project/newproject.h"
#include "shared/project/root.h"
#include "shared/windows/login_window.h"

namespace road {

void Main() {
  try {
    makeDefaultProjectsRootIfMissing();
    removeStaleWorkAtStart();
    LstFld();
    FontLoad f = LodFnt(sys::programFolder());
    if (!f.error.empty()) forms::ui().msgBox(f.error);
    // Set before the window is shown, so that a login cannot be accepted with no callback in
    // place.
    sharedwin::frmLogin::onAccepted() = [] { showChooser(); };
    forms::get<sharedwin::frmLogin>().showModeless();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

}  // namespace road
