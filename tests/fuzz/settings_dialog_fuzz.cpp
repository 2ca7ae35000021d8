// Setup.ini as the older settings dialog reads it when it opens and keeps its other lines when OK
// writes its own.
#include "platform/sys/sys.h"
#include "shared/helpwin/helpwin.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = sys::readLines(fuzz::writeInput("Setup.ini", data, size));
  readSettingsDialog(lines);
  keptSetupLines(lines);
  return 0;
}
