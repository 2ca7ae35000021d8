// The earthwork statement window lives in its own unit above the main window: it installs how it
// is shown, and the main window's Statement button and the end of a saving batch run call it.
#pragma once

#include <functional>

namespace road {

// Shows the statement window modally; empty (nothing happens) until that window installs it.
std::function<void()>& statementWindowHook();

}  // namespace road
