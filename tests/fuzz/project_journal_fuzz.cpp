// Journals beside a project database: the input is put beside a sound Road.mdb as its write-ahead
// journal (or as its rollback journal, when it begins as one), and the file is opened as the
// programs open a project and read. Whatever the journal holds, the open either reads or is
// refused; a refused open leaves the file and the journal byte for byte as they were. The look
// of an open connection for the file's first page among the journal's frames reads it too, with
// the salts of its header and as many frames as its size holds or more.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dao/detail/filecheck.h"
#include "platform/dao/error.h"
#include "shared/project/layout.h"
#include "tests/fuzz/support/database_input.h"
#include "tests/fuzz/support/fuzz.h"

namespace fs = std::filesystem;

namespace {

// The sound project file the journals go beside (the seeds are journals of it, of another file,
// and damaged ones).
const fs::path kSound = ROAD_FUZZ_CORPUS "/project_db/Road.mdb";
constexpr std::string_view kRollbackMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string& sound() {
  static std::string bytes = contentOf(kSound);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::useFuzzFolderAsProgramFolder();
  fuzz::startDatabases(dbkeys::Key::Project, {kSound});
  fs::create_directories(fuzz::folder() / "Journal");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = fuzz::folder() / "Journal" / "Road.mdb";
  if (!fuzz::writeDatabase(file, sound(), dbkeys::Key::Project)) return 0;
  const std::string_view journal = fuzz::text(data, size);
  fs::path beside = file;
  beside += journal.starts_with(kRollbackMagic) ? "-journal" : "-wal";
  fuzz::writeInput(beside, journal);
  if (!journal.starts_with(kRollbackMagic)) {
    std::array<unsigned char, 8> salts{};
    for (std::size_t i = 0; i < salts.size() && 16 + i < journal.size(); ++i)
      salts[i] = static_cast<unsigned char>(journal[16 + i]);
    const auto frames = static_cast<std::uint32_t>(journal.size() / (24 + 1024) + size % 3);
    const auto first = reinterpret_cast<const unsigned char*>(sound().data());
    const dao::detail::FirstPagesInJournal found =
        dao::detail::firstPagesInJournal(beside, first, salts, 1024, frames, frames - size % 2);
    if (!found.first.empty() && found.first.size() != 1024) std::abort();
  }
  try {
    dao::Database db = road::openProjectDb(file);
    for (const std::string& table : db.tableNames()) db.openTable(table).recordCount();
    db.close();
  } catch (const dao::Error& e) {
    if (e.number() == dao::err::kBadPassword || e.number() == dao::err::kDamaged) {
      if (contentOf(file) != sound() || contentOf(beside) != journal) {
        std::fprintf(stderr, "a refused open changed the file or its journal: %s\n", e.what());
        std::abort();
      }
    }
  }
  return 0;
}
