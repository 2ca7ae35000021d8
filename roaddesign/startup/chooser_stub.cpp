/*
 * Defines showChooser as a mere message; it cannot be linked together with chooser.cpp, which
 * defines the same function.
 */
#include "platform/forms/ui.h"
#include "roaddesign/startup/mainwindow_hook.h"

namespace road {
void showChooser() { forms::ui().msgBox("The project chooser is not available yet."); }
}  // namespace road
