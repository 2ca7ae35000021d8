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

namespace {
void copyClosedFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::none, ec);
  if (ec)
    throw sys::FileError(ec == std::errc::no_such_file_or_directory ? 53 : 75,
                         "Path/File access error: '" + from.string() + "' (" + ec.message() + ")");
}
}  // namespace

void makeProjectFolder(const fs::path& folder, const fs::path& database, const std::vector<CopyAs>& before) {
  std::error_code ec;
  if (!fs::create_directory(folder, ec)) {
    if (ec == std::errc::no_such_file_or_directory)
      throw sys::FileError(76,
                           "1st check your path is correct or the ROAD directory on 'C' Drive is exist... if "
                           "not 1st create it..");
    throw sys::FileError(75, "Given Name is Allready Exists...Give another name...");
  }
  try {
    for (const CopyAs& c : before) copyClosedFile(c.from, folder / c.name);
    copyClosedFile(database, folder / kProjectDb);
    copyTemplate(kRoadDrawingTemplate, folder / kRoadDrawing);
    copyTemplate(kLRodDrawingTemplate, folder / kLRodDrawing);
  } catch (...) {
    fs::remove_all(folder, ec);
    throw;
  }
}

}  // namespace road
