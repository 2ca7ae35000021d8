// Joins the plan and curve windows to the program: the main window's Plan menu item (F4) shows
// the plan window, the tools window's "Horizontal Curve" the horizontal-curve window and its
// "SuperElevation" the design tables, the curve window's "Design Table" the setting-out tables,
// each modally. Called once at start-up, before the main window is made.
#pragma once

#include <functional>

namespace plan {

void connectPlanWindows();

// The question of a window closed from its title bar while its table is being edited: Yes runs
// `save` and closes when it stored, No closes, Cancel stays. True when the window stays open.
bool keepUnsavedTable(const std::function<bool()>& save);

}  // namespace plan
