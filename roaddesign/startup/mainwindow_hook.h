// The meeting point of the project chooser and the main window, which live apart: the chooser
// hands the folder of the project it opened to openMainWindow, and the main window's close
// calls showChooser.
#pragma once

#include <functional>
#include <string>

namespace road {

// Shows the main window on the project in `projectFolder` (its text with one trailing "/");
// false when it could not. The main window installs the real one; until then a message says
// that it is not available.
std::function<bool(const std::string& projectFolder)>& mainWindowHook();
bool openMainWindow(const std::string& projectFolder);

// Puts an edited project name into the main window's project-name box (the project-information
// window's OK). Does nothing until the main window installs it.
std::function<void(const std::string& name)>& projectNameHook();

// Shows the project chooser again, started afresh.
void showChooser();

}  // namespace road
