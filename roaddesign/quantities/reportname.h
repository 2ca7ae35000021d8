// File names that the statement windows build from chainage texts ("EarthWork", the from
// chainage, "TO", the to chainage). A chainage box is typed freely, so its text is checked before
// it becomes part of a name: a "/" would put the file outside the project folder.
#pragma once

#include <filesystem>
#include <string>

namespace road {

// The message that refuses the two range texts as parts of a file name, or "" when both can be.
std::string rangeNameRefusal(const std::string& from, const std::string& to);

// `folder` / (prefix + from + joint + to + extension), for texts that rangeNameRefusal accepts.
std::filesystem::path rangeFile(const std::filesystem::path& folder, const std::string& prefix,
                                const std::string& from, const std::string& joint, const std::string& to,
                                const std::string& extension = {});

}  // namespace road
