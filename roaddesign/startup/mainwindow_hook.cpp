/*
 * Keeps the callbacks that lead to the main window as function-local statics handed out by
 * reference, so assigning to one replaces it for later calls.
 */
#include "roaddesign/startup/mainwindow_hook.h"

#include "platform/forms/ui.h"

namespace road {

std::function<bool(const std::string&)>& mainWindowHook() {
  static std::function<bool(const std::string&)> hook = [](const std::string&) {
    forms::ui().msgBox("The main window is not available yet.");
    return false;
  };
  return hook;
}

std::function<void(const std::string&)>& projectNameHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// A hook that was emptied counts as a failure to open instead of throwing.
bool openMainWindow(const std::string& projectFolder) {
  auto& h = mainWindowHook();
  return h ? h(projectFolder) : false;
}

}  // namespace road
