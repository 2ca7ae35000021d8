// Setup.ini as the road design program's main window reads it. What it read, written and read
// again, writes the same file: the settings survive from one run to the next.
#include <stdexcept>

#include "platform/sys/sys.h"
#include "roaddesign/section/setup_ini.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  road::SetupValues read;
  road::applySetupLines(sys::readLines(fuzz::writeInput(road::kSetupFileName, data, size)), read);
  const auto written = road::setupLines(read);
  road::SetupValues again;
  if (road::applySetupLines(written, again) != 0)
    throw std::logic_error("a line the program wrote is skipped");
  if (road::setupLines(again) != written)
    throw std::logic_error("the settings change from one run to the next");
  return 0;
}
