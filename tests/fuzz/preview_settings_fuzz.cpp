// Prv.ini of the program folder, as the cross-section preview reads its background setting.
#include "platform/sys/sys.h"
#include "roaddesign/sectiondraw/frmprview.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sys::setProgramFolder(fuzz::folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeInput("Prv.ini", data, size);
  frmPrview::backgroundSetting();
  return 0;
}
