// The login store suprt.dll: a password checked against it, as the login window checks one.
#include "shared/login/login.h"
#include "tests/fuzz/support/database_input.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::useFuzzFolderAsProgramFolder();
  fuzz::startDatabases(dbkeys::Key::LoginStore,
                       {ROAD_FUZZ_CORPUS "/login_store", ROAD_PROGRAM_DIR "/suprt.dll"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto store = fuzz::folder() / "suprt.dll";
  if (!fuzz::writeDatabase(store, fuzz::text(data, size), dbkeys::Key::LoginStore)) return 0;
  login::describe(login::check("road", store));
  return 0;
}
