// Joins the start-up windows and the main window: the chooser opens the main window on the
// project it chose, and the main window's close returns to the chooser.
#pragma once

namespace road {

void connectChooserAndMainWindow();

}  // namespace road
