// Ending the program at once, from any window (Cancel of the login, Exit of the chooser), and
// what the program does in the background while it waits for the user.
// Tests replace the hook to see that the program would end.
#pragma once

#include <functional>

namespace sharedwin {

// What endProgram() runs; by default it unloads every window and leaves the event loop.
std::function<void()>& endProgramHook();
void endProgram();

// While the program waits for the user, writes the saves of its open databases that could not go
// into their files at once (another program was reading the file then) into them, every second
// or so, so that each file alone holds every save soon after that read ends. Called once at start.
void writeBackSavesWhileIdle();

}  // namespace sharedwin
