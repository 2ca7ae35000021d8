// dbkeys.ini: the database passwords kept as settings.
#include <stdexcept>

#include "shared/dbkeys/dbkeys.h"
#include "tests/fuzz/support/fuzz.h"

// Writes the input as the settings file and looks up four keys in it; whatever the bytes are, an
// empty password fails the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeInput(dbkeys::kFileName, data, size);
  for (auto key :
       {dbkeys::Key::Project, dbkeys::Key::LoginStore, dbkeys::Key::FieldBook, dbkeys::Key::Converter})
    if (dbkeys::password(key, file).empty()) throw std::logic_error("an empty password");
  return 0;
}
