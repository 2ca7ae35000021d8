// The strata entry window lives in its own unit above the main window: it installs how it is
// shown (F11 in the grid of readings) and how it goes when the main window closes.
#pragma once

#include <functional>

namespace road {

struct StrataHooks {
  std::function<void()> show;   // shows it without blocking the main window
  std::function<void()> close;  // unloads it
};

// Empty (F11 does nothing) until that window installs them.
inline StrataHooks& strataHooks() {
  static StrataHooks hooks;
  return hooks;
}

}  // namespace road
