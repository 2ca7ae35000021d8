#include "shared/project/newproject.h"

#include "platform/sys/sys.h"
#include "shared/project/layout.h"

namespace fs = std::filesystem;

namespace road {

namespace {
constexpr size_t kMaxFolderName = 255;
}

bool isOneFolderName(std::string_view n) {
  return !n.empty() && n != "." && n != ".." && n.size() <= kMaxFolderName &&
         n.find('/') == std::string_view::npos && n.find('\0') == std::string_view::npos;
}

void emptyProjectTables(dao::Database& db, bool projectLines) {
  for (const char* t : {"Lsect", "Csect", "Plan"}) db.execute(std::string("Delete * From ") + t);
  if (projectLines) db.execute("Delete * From dddd");
}

void makeProjectFolder(const fs::path& folder, const fs::path& database) {
  std::error_code ec;
  if (!fs::create_directory(folder, ec)) {
    if (ec == std::errc::no_such_file_or_directory)
      throw sys::FileError(76,
                           "1st check your path is correct or the ROAD directory on 'C' Drive is exist... if "
                           "not 1st create it..");
    throw sys::FileError(75, "Given Name is Allready Exists...Give another name...");
  }
  try {
    fs::copy_file(database, folder / kProjectDb, fs::copy_options::none, ec);
    if (ec)
      throw sys::FileError(ec == std::errc::no_such_file_or_directory ? 53 : 75,
                           "Path/File access error: '" + database.string() + "' (" + ec.message() + ")");
    copyTemplate(kRoadDrawingTemplate, folder / kRoadDrawing);
    copyTemplate(kLRodDrawingTemplate, folder / kLRodDrawing);
  } catch (...) {
    fs::remove_all(folder, ec);
    throw;
  }
}

}  // namespace road
