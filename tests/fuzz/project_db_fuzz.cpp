// Project databases: a project's Road.mdb opened as the road design program opens it, with its
// cursors and every field of their first records read; and as the chooser and "Send as a FRL"
// look into a project, on its own and read-only.
#include "platform/dao/error.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/project.h"
#include "shared/project/layout.h"
#include "tests/fuzz/support/database_input.h"
#include "tests/fuzz/support/fuzz.h"

namespace {

void readFirstRecords(dao::Recordset& rs) {
  if (!rs.isOpen()) return;
  for (int n = 0; n < 8 && !rs.eof(); ++n, rs.moveNext())
    for (int f = 0; f < static_cast<int>(rs.fields().size()); ++f)
      if (const dao::Value v = rs.get(f); !v.isNull()) v.toText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::useFuzzFolderAsProgramFolder();
  fuzz::startDatabases(dbkeys::Key::Project, {ROAD_FUZZ_CORPUS "/project_db", ROAD_PROGRAM_DIR "/Rod.mdb"});
  std::filesystem::create_directories(fuzz::folder() / "Project");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto folder = fuzz::folder() / "Project";
  const auto file = folder / "Road.mdb";
  if (!fuzz::writeDatabase(file, fuzz::text(data, size), dbkeys::Key::Project)) return 0;
  try {
    road::connectProject(folder.string() + "/");
    for (dao::Recordset* rs : {&road::RsDddd, &road::RsLSect, &road::RsCSect, &road::RsFRL, &road::RsPlan,
                               &road::RsNLay, &road::RsVCur, &road::RsOthr})
      readFirstRecords(*rs);
  } catch (const dao::Error&) {
  } catch (const sys::FileError&) {
  }
  road::closeProject();
  try {
    dao::Database db = road::openProjectDb(file, dao::OpenMode::ExclusiveReadOnly);
    db.tableNames();
    db.close();
  } catch (const dao::Error&) {
  }
  return 0;
}
