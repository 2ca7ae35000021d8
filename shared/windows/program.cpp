#include "shared/windows/program.h"

#include "platform/forms/window.h"

namespace sharedwin {

std::function<void()>& endProgramHook() {
  static std::function<void()> hook = [] { forms::endProgram(); };
  return hook;
}

void endProgram() {
  if (auto& h = endProgramHook()) h();
}

}  // namespace sharedwin
