// Making a new project folder: the rule for its name, the copies it receives and the tables a
// new project starts without. The road design program, the field book and the converter all
// make their project folders this way.
#pragma once

#include <filesystem>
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

}  // namespace road
