// The road design program's recent projects KZT.KZT of the program folder.
#include "platform/sys/sys.h"
#include "roaddesign/startup/recent.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sys::setProgramFolder(fuzz::folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeInput(road::kRecentFile, data, size);
  road::readRecent();
  return 0;
}
