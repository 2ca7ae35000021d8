// The field book's recent files GRL.KZT of the program folder.
#include "fieldbook/grlfile.h"
#include "platform/sys/sys.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sys::setProgramFolder(fuzz::folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeInput(fieldbook::kRecentFile, data, size);
  fieldbook::readRecent();
  return 0;
}
