#include "shared/project/newproject.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/project/root.h"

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

constexpr std::string_view kDraftPrefix = ".new-project-";

// The process number in a draft folder's name (".new-project-<pid>-<random>"); 0 for a name that
// holds none.
long draftWriter(std::string_view name) {
  if (!name.starts_with(kDraftPrefix)) return 0;
  name.remove_prefix(kDraftPrefix.size());
  long pid = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000; ++i)
    pid = pid * 10 + (name[i] - '0');
  return i < name.size() && name[i] == '-' ? pid : 0;
}

[[noreturn]] void nameTaken() {
  throw sys::FileError(75, "Given Name is Allready Exists...Give another name...");
}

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

void fillProjectFolder(const fs::path& folder, const fs::path& database, const std::vector<CopyAs>& before) {
  for (const CopyAs& c : before) copyClosedFile(c.from, folder / c.name);
  copyClosedFile(database, folder / kProjectDb);
  {
    dao::Database db = openProjectDb(folder / kProjectDb);
    db.markAsNewFile();
    db.close();
  }
  copyTemplate(kRoadDrawingTemplate, folder / kRoadDrawing);
  copyTemplate(kLRodDrawingTemplate, folder / kLRodDrawing);
}

fs::path makeProjectFolder(const fs::path& root, const std::string& name, const fs::path& database,
                           const std::vector<CopyAs>& before,
                           const std::function<void(const fs::path&)>& finish,
                           const std::function<void(const fs::path&)>& taken) {
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    throw sys::FileError(76,
                         "1st check your path is correct or the ROAD directory on 'C' Drive is exist... if "
                         "not 1st create it..");
  // Said before the work when the name cannot be had; the move at the end decides.
  if (!taken && (fs::exists(root / name, ec) || fs::is_symlink(root / name, ec))) nameTaken();
  ProjectDraft draft(root);
  fillProjectFolder(draft.folder(), database, before);
  if (finish) finish(draft.folder());
  return taken ? draft.place(name, taken) : draft.placeAs(name);
}

ProjectDraft::ProjectDraft(const fs::path& root) : root_(root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    throw sys::FileError(76, "The projects root '" + root.string() + "' does not exist.");
  // A name of its own: the process number (so a later start knows whether its maker still runs)
  // and a random part. mkdir applies the umask, so the placed project gets the usual mode.
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  for (int tries = 0;; ++tries) {
    char tail[17];
    std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(random()));
    fs::path f = root / (std::string(kDraftPrefix) + std::to_string(::getpid()) + "-" + tail);
    if (mkdir(f.c_str(), 0777) == 0) {
      folder_ = f;
      return;
    }
    if (errno != EEXIST || tries > 100)
      throw sys::FileError(75,
                           "Path/File access error: '" + root.string() + "' (" + std::strerror(errno) + ")");
  }
}

ProjectDraft::~ProjectDraft() {
  if (placed_) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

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

fs::path ProjectDraft::placeAs(const std::string& name) {
  fs::path target = root_ / name;
  if (!renameNoReplace(folder_, target)) nameTaken();
  placed_ = true;
  folder_ = target;
  return target;
}

int removeStaleWork(const fs::path& root) {
  int removed = sys::removeStaleParts(root);
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_directory(e2) || it->is_symlink(e2)) continue;
    const std::string name = it->path().filename().string();
    if (name.starts_with(kDraftPrefix)) {
      // A draft of an earlier build carries no process number; none of those can still run.
      const long pid = draftWriter(name);
      if (pid != 0 && sys::processRuns(pid)) continue;
      if (fs::remove_all(it->path(), e2) != static_cast<std::uintmax_t>(-1) && !e2) ++removed;
    } else if (!name.starts_with(".")) {
      removed += sys::removeStaleParts(it->path());
    }
  }
  return removed;
}

void removeStaleWorkAtStart() {
  // Tidying only: whatever cannot be read or removed here is left, and a settings file that
  // cannot be read is reported by the windows that use the root.
  try {
    removeStaleWork(defaultProjectsRoot());
    if (auto set = readProjectsRoot()) removeStaleWork(vb::Trim(*set));
  } catch (const std::exception&) {
  }
}

}  // namespace road
