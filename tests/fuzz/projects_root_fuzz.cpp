// set.ini of the program folder: the projects root as the programs read it, and the default root
// made at start-up when it is the one in use.
#include "platform/forms/error.h"
#include "platform/sys/sys.h"
#include "shared/project/root.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sys::setProgramFolder(fuzz::folder());
  std::filesystem::create_directory(fuzz::folder() / "home");
  sys::setHomeFolder(fuzz::folder() / "home");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeInput(road::kSetIni, data, size);
  try {
    road::readProjectsRoot();
  } catch (const forms::Error&) {
  }
  road::makeDefaultProjectsRootIfMissing();
  return 0;
}
