/*
 * Fills the hooks by which the start-up windows and the main window call each other;
 * connectChooserAndMainWindow has to run before either side uses them.
 */
#include "roaddesign/section/wiring.h"

#include "platform/forms/window.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/statement_hook.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"

namespace road {

// Built at the first call, whatever the order of static initialisation.
std::function<void()>& statementWindowHook() {
  static std::function<void()> hook;
  return hook;
}

void connectChooserAndMainWindow() {
  mainWindowHook() = [](const std::string& folder) { return forms::get<frmMain>().openProject(folder); };
  onMainWindowClosed = [] { showChooser(); };
  clearNewProjectFlag = [] { NewPrj = false; };
  projectNameHook() = [](const std::string& name) {
    // A name that arrives while the main window is not loaded is dropped.
    if (forms::isLoaded<frmMain>()) forms::get<frmMain>().txPName->setText(name);
  };
}

}  // namespace road
