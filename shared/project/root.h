// The projects root: the folder under which new project folders are made, kept in "set.ini" of
// the program folder as one line, "002 " and the folder. The road design and field-book programs
// share it. The home folder's "Road" is the default.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace road {

inline constexpr const char* kSetIni = "set.ini";

// "~/Road" as an absolute path.
std::filesystem::path defaultProjectsRoot();
// The file of the program folder (found without regard to letter case), or where it would be.
std::filesystem::path setIniPath();
// The root as the file's first line holds it, without its first four characters. Nothing when
// there is no file; throws forms::Error 5 when the line is shorter than four characters and
// sys::FileError when the file cannot be read.
std::optional<std::string> readProjectsRoot();
// Writes the one line "002 " + root (trimmed of blanks), replacing the file.
void writeProjectsRoot(const std::string& root);
// Makes the default root when the programs start, if it is the root in use (no setting, or the
// setting names it) and it is missing, so that a first project can be made on a fresh machine. A
// root set to another folder is left to the user. Errors are left to the windows that use the root.
void makeDefaultProjectsRootIfMissing();
// The root from the file, creating the file with the default line when there is none.
std::string projectsRootCreatingDefault();

// The folder a file dialog opens in: `open` (the folder of the open book, project or file) when
// it is a folder, else the projects root `root` when it is one, else the home folder. Never the
// folder the program happened to be started from.
std::filesystem::path dialogFolder(const std::filesystem::path& open, const std::filesystem::path& root);

}  // namespace road
