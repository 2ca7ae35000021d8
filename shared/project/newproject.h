// Making a new project folder: the rule for its name, the copies it receives and the tables a
// new project starts without. The road design program, the field book and the converter all
// make their project folders this way.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"

namespace road {

// A new project's folder is one folder name under its root: not empty, no "/" (nor a NUL),
// not "." or "..", at most 255 characters. Paths built from typed names stay under their root.
bool isOneFolderName(std::string_view name);
inline constexpr const char* kOneFolderNameMessage =
    "The project name must be one folder name: no \"/\", not \".\" or \"..\", at most 255 characters.";

// Empties the tables a new project starts without: LSect, CSect and Plan, and the project lines
// of dddd when `projectLines` is set.
void emptyProjectTables(dao::Database& db, bool projectLines);

// The four lines a project keeps first in dddd: the name of work, the sub-division, the division
// and "$" followed by the surveyor's name.
struct ProjectLines {
  std::string name, subDiv, div, survey;
};
// The lines of a new project: `name` as given, the others trimmed of blanks, each empty one
// taking the default every new project gets ("P.W.Sub Dn.", "P.W.D.", "$Suryed by").
ProjectLines newProjectLines(std::string name, std::string_view subDiv = {}, std::string_view div = {},
                             std::string_view surveyor = {});
// Empties dddd and writes `lines` into it in their order, inside the caller's transaction, so
// that the log records the project's openings append come after them.
void writeProjectLines(dao::Database& db, const ProjectLines& lines);

// A project folder built whole before anyone sees it: a hidden working folder under the projects
// root (one file system, so the last step is a rename), moved into place under its name when
// complete and removed on every other way out. A run killed half-way leaves only the hidden
// folder, which no list of projects shows and removeStaleWork() removes at the next start.
class ProjectDraft {
 public:
  // Makes the working folder, with the mode of any new folder (the umask applies). Raises
  // sys::FileError 76 when `root` is not a folder.
  explicit ProjectDraft(const std::filesystem::path& root);
  ~ProjectDraft();
  ProjectDraft(const ProjectDraft&) = delete;
  ProjectDraft& operator=(const ProjectDraft&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // Moves the folder to `name` under the root, never over anything there: while the name is
  // taken, `taken` is told the taken path and "X" is appended. The folder made; raises
  // sys::FileError when the move fails otherwise (the working folder is then removed).
  std::filesystem::path place(std::string name,
                              const std::function<void(const std::filesystem::path&)>& taken);
  // Moves the folder to `name` under the root; raises sys::FileError 75 when the name is taken
  // (the working folder stays, to be placed otherwise or removed with the draft).
  std::filesystem::path placeAs(const std::string& name);

 private:
  std::filesystem::path root_, folder_;
  bool placed_ = false;
};

// Copies into `folder` (a draft's) `database` as Road.mdb, with a mark of its own (see
// dao::Database::markAsNewFile), and the program folder's drawing templates as Road.dxf and
// LRod.dxf; `before` are further closed files copied first, each under the name given with it.
// The databases are closed by the caller beforehand. Raises sys::FileError 53 for a missing file,
// 75 for a failed copy, and the database's error when the copy cannot be opened.
struct CopyAs {
  std::filesystem::path from;
  std::string name;
};
void fillProjectFolder(const std::filesystem::path& folder, const std::filesystem::path& database,
                       const std::vector<CopyAs>& before = {});

// Makes the project folder `name` under `root` whole: a draft filled as fillProjectFolder() does,
// then `finish` on the draft's folder (the new project's own rows), then placed. With `taken`,
// each taken name is told and "X" appended; without, a taken name raises sys::FileError 75, as
// does one taken before the build starts. Raises 76 when `root` does not exist. On any failure
// nothing is left under the root. Returns the folder made.
std::filesystem::path makeProjectFolder(
    const std::filesystem::path& root, const std::string& name, const std::filesystem::path& database,
    const std::vector<CopyAs>& before = {},
    const std::function<void(const std::filesystem::path& draft)>& finish = {},
    const std::function<void(const std::filesystem::path&)>& taken = {});

// What killed runs leave under a projects root, removed when a program starts: the hidden draft
// folders of programs that no longer run, and the part files of unfinished writes (see
// sys::partFile) in the root and in each project folder directly under it. Drafts and parts of a
// program still running stay. Returns how many went.
int removeStaleWork(const std::filesystem::path& root);
// The same for the projects roots a program starts with: the one set (set.ini) and the default.
void removeStaleWorkAtStart();

}  // namespace road
