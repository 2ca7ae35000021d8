// The mark a refused program leaves beside a project file (Road.mdb-refused): the input is put
// beside a sound Road.mdb as its mark, and the file is opened as the programs open a project and
// read. Whatever the mark holds (a journal's run, a file's content, the journal of a file moved
// away or of a file a copy replaced, or an earlier build's file state), the open either reads or
// refuses the file by name, and a refused open leaves the file as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dao/detail/fileguard.h"
#include "platform/dao/error.h"
#include "shared/project/layout.h"
#include "tests/fuzz/support/database_input.h"
#include "tests/fuzz/support/fuzz.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSoundProject = ROAD_FUZZ_CORPUS "/project_db/Road.mdb";

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string& soundProject() {
  static const std::string bytes = bytesOf(kSoundProject);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::useFuzzFolderAsProgramFolder();
  fuzz::startDatabases(dbkeys::Key::Project, {kSoundProject});
  fs::create_directories(fuzz::folder() / "Marked");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = fuzz::folder() / "Marked" / "Road.mdb";
  if (!fuzz::writeDatabase(file, soundProject(), dbkeys::Key::Project)) return 0;
  fuzz::writeInput(dao::detail::refusalMarkOf(file), fuzz::text(data, size));
  try {
    dao::Database db = road::openProjectDb(file);
    for (const std::string& table : db.tableNames()) db.openTable(table).recordCount();
    db.close();
  } catch (const dao::Error& e) {
    if (e.number() != dao::err::kDamaged || bytesOf(file) != soundProject()) {
      std::fprintf(stderr, "a mark made the open fail otherwise than by name, or changed the file: %s\n",
                   e.what());
      std::abort();
    }
  }
  return 0;
}
