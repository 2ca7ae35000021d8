// The end of a test that ran the road design program's start-up and main window: every window
// unloaded, the project and the drawings closed, and what road::Main and
// road::connectChooserAndMainWindow joined let go, so the next test starts from nothing.
#pragma once

#include "platform/cad/application.h"
#include "platform/forms/window.h"
#include "roaddesign/section/project.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/windows/login_window.h"
#include "shared/windows/program.h"

inline void endCarvelo() {
  forms::unloadAll();
  road::closeProject();
  cad::application().closeAll();
  road::mainWindowHook() = nullptr;
  road::projectNameHook() = nullptr;
  road::onMainWindowClosed = [] {};
  road::clearNewProjectFlag = [] {};
  road::exitProgram = [] {};
  road::NewPrj = false;
  sharedwin::frmLogin::onAccepted() = nullptr;
  sharedwin::endProgramHook() = nullptr;
}
