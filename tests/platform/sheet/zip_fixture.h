#pragma once
// Small helpers for the workbook tests: a temporary folder, hand-made .xlsx packages, and the raw
// parts of a saved file.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sheet_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

using Parts = std::vector<std::pair<std::string, std::string>>;  // entry name, content

// Writes a zip file holding the given entries.
void writeZip(const std::filesystem::path& file, const Parts& parts);
// One entry of a zip file, or nothing when it has none.
std::optional<std::string> zipEntry(const std::filesystem::path& file, const std::string& name);

// A minimal workbook package around the given sheets (name, sheetData inner XML) and shared
// strings (<si> items), with activeTab set.
Parts minimalWorkbook(const std::vector<std::pair<std::string, std::string>>& sheets,
                      const std::string& sharedItems = {}, int activeTab = 0);

std::string readText(const std::filesystem::path& file);

}  // namespace sheet_test
