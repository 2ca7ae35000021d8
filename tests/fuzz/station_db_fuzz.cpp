// The converter's working database main.mdb of the program folder, opened as the converter starts
// (with a fresh working copy of the project template beside it), and the remarks of its stored
// points listed as a pick without a file lists them.
#include "platform/dao/error.h"
#include "platform/sys/sys.h"
#include "tests/fuzz/support/database_input.h"
#include "tests/fuzz/support/fuzz.h"
#include "totalstation/mdlstation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::useFuzzFolderAsProgramFolder();
  fuzz::startDatabases(dbkeys::Key::Converter,
                       {ROAD_FUZZ_CORPUS "/station_db", ROAD_PROGRAM_DIR "/main.mdb"});
  // The project template the working copy is made from, opened with its raw key too.
  const auto projectTemplate = fuzz::folder() / "Rod.mdb";
  std::filesystem::copy_file(std::filesystem::path(ROAD_PROGRAM_DIR) / "Rod.mdb", projectTemplate);
  fuzz::keyAlongside(projectTemplate, dbkeys::Key::Project);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::writeDatabase(fuzz::folder() / tostavi::kMainDb, fuzz::text(data, size), dbkeys::Key::Converter))
    return 0;
  try {
    tostavi::openStation();
    dao::Recordset rs = tostavi::station().DbMain.openQuery("Select Distinct rm From Orgn Order By rm");
    for (; !rs.eof(); rs.moveNext()) rs.get(0).toText();
    rs.close();
  } catch (const dao::Error&) {
  } catch (const sys::FileError&) {
  }
  tostavi::closeStation();
  return 0;
}
