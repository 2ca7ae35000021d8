#include "shared/project/newproject.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"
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

ProjectLines newProjectLines(std::string name, std::string_view subDiv, std::string_view div,
                             std::string_view surveyor) {
  auto orDefault = [](std::string_view typed, const char* def) {
    std::string t = vb::Trim(typed);
    return t.empty() ? std::string(def) : t;
  };
  return {std::move(name), orDefault(subDiv, "P.W.Sub Dn."), orDefault(div, "P.W.D."),
          "$" + orDefault(surveyor, "Suryed by")};
}

void writeProjectLines(dao::Database& db, const ProjectLines& lines) {
  db.execute("Delete * From dddd");
  dao::Recordset rs = db.openTable("dddd");
  for (const std::string* v : {&lines.name, &lines.subDiv, &lines.div, &lines.survey}) {
    rs.addNew();
    rs.set("dddd", *v);
    rs.update();
  }
  rs.close();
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

ProjectDraft::ProjectDraft(const fs::path& root) : root_(root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    throw sys::FileError(76, "The projects root '" + root.string() + "' does not exist.");
  std::string pattern = (root / ".new-project-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw sys::FileError(75,
                         "Path/File access error: '" + root.string() + "' (" + std::strerror(errno) + ")");
  folder_ = pattern;
}

ProjectDraft::~ProjectDraft() {
  if (placed_) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

namespace {

// Renames `from` to `to` unless `to` exists; false when it does.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int e = errno;
  if (e == EEXIST) return false;
  if (e == EINVAL || e == ENOSYS) {
    // A file system without the flag: claim the name with a new empty folder, which a rename of
    // a folder may replace.
    if (mkdir(to.c_str(), 0777) != 0) {
      if (errno == EEXIST) return false;
      e = errno;
    } else if (std::rename(from.c_str(), to.c_str()) == 0) {
      return true;
    } else {
      e = errno;
      rmdir(to.c_str());
    }
  }
  throw sys::FileError(75, "Path/File access error: '" + to.string() + "' (" + std::strerror(e) + ")");
}

}  // namespace

fs::path ProjectDraft::place(std::string name, const std::function<void(const fs::path&)>& taken) {
  for (;;) {
    fs::path target = root_ / name;
    if (renameNoReplace(folder_, target)) {
      placed_ = true;
      folder_ = target;
      return target;
    }
    if (taken) taken(target);
    name += "X";
  }
}

}  // namespace road
