// The start-up routine of the road design program and its program-wide state.
#pragma once

namespace road {

// Makes the default projects root when it is missing, fills the LSect column list, loads the stroke font and
// shows the login window; a good password opens the project chooser.
void Main();

// Set by the chooser's New, cleared by the main window's start: the project-information window
// is creating a new project.
inline bool NewPrj = false;

}  // namespace road
