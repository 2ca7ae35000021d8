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

// Makes `folder` (its parent must exist) and copies into it `database` as Road.mdb and the
// program folder's drawing templates as Road.dxf and LRod.dxf. `database` is closed by the
// caller beforehand. Raises sys::FileError 76 when the parent does not exist, 75 when the folder
// already does, 53 for a missing template; a failed copy removes the folder again and is raised.
// `before` are further closed files copied first, each under the name given with it.
struct CopyAs {
  std::filesystem::path from;
  std::string name;
};
void makeProjectFolder(const std::filesystem::path& folder, const std::filesystem::path& database,
                       const std::vector<CopyAs>& before = {});

// A project folder built whole before anyone sees it: a hidden working folder under the projects
// root (one file system, so the last step is a rename), moved into place under its name when
// complete and removed on every other way out.
class ProjectDraft {
 public:
  // Makes the working folder. Raises sys::FileError 76 when `root` is not a folder.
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

 private:
  std::filesystem::path root_, folder_;
  bool placed_ = false;
};

}  // namespace road
