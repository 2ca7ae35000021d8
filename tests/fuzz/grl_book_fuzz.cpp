// Field books: a .grl file read as File > Open reads it.
#include "fieldbook/grlfile.h"
#include "platform/dao/error.h"
#include "platform/sys/sys.h"
#include "tests/fuzz/support/database_input.h"
#include "tests/fuzz/support/fuzz.h"

// Set-up runs once, before the inputs, and starts the databases; each input is then written as a
// database file and read as a field book.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::useFuzzFolderAsProgramFolder();
  fuzz::startDatabases(dbkeys::Key::FieldBook, {ROAD_FUZZ_CORPUS "/grl_book", ROAD_PROGRAM_DIR "/grl.mdb"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::folder() / "Survey.grl";
  if (!fuzz::writeDatabase(file, fuzz::text(data, size), dbkeys::Key::FieldBook)) return 0;
  try {
    // These three error types count as a refused file; another exception escapes and fails the
    // run.
    fieldbook::readBook(file);
  } catch (const fieldbook::NotAFieldBook&) {
  } catch (const dao::Error&) {
  } catch (const sys::FileError&) {
  }
  return 0;
}
