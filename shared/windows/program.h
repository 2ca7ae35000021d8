// Ending the program at once, from any window (Cancel of the login, Exit of the chooser).
// Tests replace the hook to see that the program would end.
#pragma once

#include <functional>

namespace sharedwin {

// What endProgram() runs; by default it unloads every window and leaves the event loop.
std::function<void()>& endProgramHook();
void endProgram();

}  // namespace sharedwin
