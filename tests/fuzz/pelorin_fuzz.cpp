// Pelorin.tmp of the program folder: the project folder the road design program last opened.
#include "platform/sys/sys.h"
#include "shared/project/layout.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sys::setProgramFolder(fuzz::folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeInput(road::kPelorinTmp, data, size);
  road::readPelorin();
  return 0;
}
