// KZT.KZT: the last five projects, newest first. Shared with the project chooser, which reads
// it: one line a project, fields folder | name | first chainage | last chainage.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace road {

inline constexpr const char* kRecentFileName = "KZT.KZT";

struct RecentProject {
  std::string folder, name, first, last;
};

// The first five lines of the file cut into up to five fields each; missing lines and fields
// are empty. Throws std::runtime_error for a line with text after its fifth "|".
std::vector<std::array<std::string, 5>> readRecentFields(const std::vector<std::string>& lines);

// Puts `p` at the top of the list in `file` unless a listed line already holds its folder
// (exact comparison); then the file is not touched and false comes back. The file keeps
// exactly five lines: the new one as four fields, the old first four each field followed by
// "|". Throws sys::FileError or std::runtime_error.
bool addRecentProject(const std::filesystem::path& file, const RecentProject& p);

}  // namespace road
