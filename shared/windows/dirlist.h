// DirList: a folder list. It shows the folders from the top of the tree down to the current
// folder, then the current folder's sub-folders, each indented by its depth. A double click
// (or setPath) makes an entry the current folder and runs onChange.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/forms/controls.h"

namespace sharedwin {

class DirList : public forms::ListBox {
 public:
  explicit DirList(QWidget* parent = nullptr);

  const std::filesystem::path& path() const { return path_; }
  // Makes `folder` current (absolute, normalised, no trailing separator except the root).
  // A folder that does not exist raises forms::Error 76 "Path not found" and changes nothing.
  void setPath(const std::filesystem::path& folder);
  // The folder of entry i.
  const std::filesystem::path& entryPath(int i) const;
  int entries() const { return static_cast<int>(entries_.size()); }

  std::function<void()> onChange;  // the current folder changed

 private:
  void fill();
  std::filesystem::path path_;
  std::vector<std::filesystem::path> entries_;
};

// The folder text without a trailing separator, except for the root "/".
std::filesystem::path normalFolder(const std::filesystem::path& p);

}  // namespace sharedwin
