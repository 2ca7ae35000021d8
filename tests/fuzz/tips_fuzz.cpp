// The tip of the day: Carvelo.ini (whether tips show at start) and TIPOFDAY.TXT (one tip a line)
// of the program folder, the input holding both, split at its first NUL byte.
#include <stdexcept>

#include "platform/sys/sys.h"
#include "shared/helpwin/helpwin.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sys::setProgramFolder(fuzz::folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [settings, tips] = fuzz::splitAtNul(fuzz::text(data, size));
  fuzz::writeInput(kTipSettingsFileName, settings);
  frmTip::showTipsAtStartup();
  const auto lines = sys::readLines(fuzz::writeInput(kTipFileName, tips));
  for (double unit : {0.0, 0.5, 1.0}) {
    const int tip = frmTip::tipNumber(lines.size(), unit);
    if (!lines.empty() && (tip < 1 || static_cast<std::size_t>(tip) > lines.size()))
      throw std::logic_error("a tip past the file's tips");
  }
  return 0;
}
