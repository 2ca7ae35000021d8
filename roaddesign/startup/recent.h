// The recent-projects file KZT.KZT of the program folder: at most five lines, newest first, each
// the project folder (with its trailing "/"), the project name, the first and the last chainage,
// separated by "|". The newest line is written as four fields without a final "|"; each older
// line as its four fields each followed by "|"; a missing line as "||||".
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace road {

inline constexpr const char* kRecentFile = "KZT.KZT";
inline constexpr int kRecentCount = 5;

using RecentLine = std::array<std::string, 4>;

std::filesystem::path recentPath();
// The fields of one line; false when the line holds text after a fifth "|" (such a line is
// skipped by the readers).
bool splitRecentLine(const std::string& line, RecentLine& out);
// The good lines among the first five of the file (fewer when it has fewer; none when it is
// missing); later lines are ignored.
std::vector<RecentLine> readRecent();

// Puts the project at the top of the file unless its folder (compared exactly) is listed
// already. A folder or name holding "|" is refused with a message. Failures are shown; true
// when the file was rewritten.
bool sV(const std::string& lblPath, const std::string& txPName, const std::string& firstChn,
        const std::string& lastChn);

}  // namespace road
