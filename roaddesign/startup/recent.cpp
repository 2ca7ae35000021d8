/*
 * Keeps the recent-projects list as a small text file that is rewritten whole. splitRecentLine
 * parses one line, readRecent collects the usable ones, and sV builds on readRecent to put a new
 * project first, so whatever readRecent skips is gone after the next rewrite.
 */
#include "roaddesign/startup/recent.h"

#include "platform/forms/ui.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;

namespace road {

fs::path recentPath() {
  auto folder = sys::programFolder();
  auto f = sys::findFile(folder, kRecentFile);
  return f ? *f : folder / kRecentFile;
}

bool splitRecentLine(const std::string& line, RecentLine& out) {
  out = {};
  int field = 0;
  size_t start = 0;
  for (;;) {
    size_t bar = line.find('|', start);
    std::string text = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (field >= 5) {
      // Fields past the fourth are not stored: "a|b|c|d|" ends at an empty fifth one, and even a
      // filled fifth passes. A sixth is tolerated only when empty and last, as in "a|b|c|d||".
      if (!text.empty() || bar != std::string::npos) return false;
      break;
    }
    if (field < 4) out[static_cast<size_t>(field)] = text;
    ++field;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return true;
}

std::vector<RecentLine> readRecent() {
  std::vector<RecentLine> out;
  std::error_code ec;
  fs::path p = recentPath();
  if (!fs::is_regular_file(p, ec)) return out;
  // Only the first five lines count; a bad one among them is left out.
  auto lines = sys::readLines(p);
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kRecentCount); ++i) {
    RecentLine r;
    if (splitRecentLine(lines[i], r)) out.push_back(r);
  }
  return out;
}

bool sV(const std::string& lblPath, const std::string& txPName, const std::string& firstChn,
        const std::string& lastChn) {
  try {
    for (const auto* t : {&lblPath, &txPName, &firstChn, &lastChn})
      if (t->find('|') != std::string::npos) {
        forms::ui().msgBox(
            "The project folder or name holds \"|\", so it cannot be kept in the recent list.");
        return false;
      }
    auto old = readRecent();
    // A project already listed keeps its place; it is not moved to the top.
    for (const auto& r : old)
      if (r[0] == lblPath) return false;
    std::vector<std::string> lines{lblPath + "|" + txPName + "|" + firstChn + "|" + lastChn};
    // Takes the first four old entries, so a fifth drops off; with two old ones, i = 2 and 3 give
    // "||||".
    for (int i = 0; i < kRecentCount - 1; ++i) {
      std::string l;
      for (int k = 0; k < 4; ++k)
        l += (i < static_cast<int>(old.size()) ? old[static_cast<size_t>(i)][static_cast<size_t>(k)] : "") +
             "|";
      lines.push_back(l);
    }
    sys::writeLines(recentPath(), lines);
    return true;
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return false;
  }
}

}  // namespace road
