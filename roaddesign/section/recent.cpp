/*
 * Rewrites a short bar-separated list whole on each addition: the old lines are cut into a
 * five-by-five table of texts, searched for the new folder, then written back one place lower. A
 * line that cannot be parsed throws before the write, so the file stays as it was.
 */
#include "roaddesign/section/recent.h"

#include <stdexcept>

#include "platform/sys/sys.h"

namespace road {

std::vector<std::array<std::string, 5>> readRecentFields(const std::vector<std::string>& lines) {
  std::vector<std::array<std::string, 5>> out(5);
  for (size_t i = 0; i < lines.size() && i < 5; ++i) {
    const std::string& line = lines[i];
    size_t start = 0;
    for (int k = 0;; ++k) {
      size_t bar = line.find('|', start);
      std::string field = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (k < 5)
        out[i][k] = field;
      else if (!field.empty() || bar != std::string::npos)
        throw std::runtime_error("Subscript out of range");
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  return out;
}

bool addRecentProject(const std::filesystem::path& file, const RecentProject& p) {
  std::vector<std::array<std::string, 5>> old(5);
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) old = readRecentFields(sys::readLines(file));
  // Unfilled slots have an empty folder, so an empty p.folder skips this check; it would otherwise
  // match one of them.
  for (const auto& f : old)
    if (!p.folder.empty() && f[0] == p.folder) return false;
  std::vector<std::string> lines;
  lines.push_back(p.folder + "|" + p.name + "|" + p.first + "|" + p.last);
  // The fifth old entry drops out here.
  for (int i = 0; i < 4; ++i)
    lines.push_back(old[i][0] + "|" + old[i][1] + "|" + old[i][2] + "|" + old[i][3] + "|");
  sys::writeLines(file, lines);
  return true;
}

}  // namespace road
