/*
 * Keeps a list box in step with a current folder. The constructor's double-click handler and
 * outside callers both go through setPath, which checks and normalises the folder, has fill()
 * rebuild the rows and then runs onChange if the folder is a different one. Row i of the box and
 * entries_[i] must always name the same folder.
 */
#include "shared/windows/dirlist.h"

#include <algorithm>

#include "platform/forms/error.h"

namespace fs = std::filesystem;

namespace sharedwin {

// "/home/a/../b/" becomes "/home/b".
fs::path normalFolder(const fs::path& p) {
  fs::path n = p.lexically_normal();
  std::string s = n.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? fs::path("/") : fs::path(s);
}

DirList::DirList(QWidget* parent) : forms::ListBox(parent) {
  onDblClick = [this] {
    int i = listIndex();
    if (i >= 0 && i < entries()) setPath(entries_[static_cast<size_t>(i)]);
  };
}

void DirList::setPath(const fs::path& folder) {
  std::error_code ec;
  fs::path abs = folder.empty() ? fs::path() : fs::absolute(folder, ec);
  if (folder.empty() || ec || !fs::is_directory(abs, ec)) throw forms::Error(76, "Path not found");
  // `folder` may refer to an element of entries_, as it does after a double click, and fill()
  // clears that vector. It must not be read once fill() has run.
  fs::path n = normalFolder(abs);
  bool changed = n != path_;
  path_ = n;
  fill();
  if (changed && onChange) onChange();
}

const fs::path& DirList::entryPath(int i) const {
  if (i < 0 || i >= entries()) throw forms::Error(forms::kErrInvalidValue, "Invalid property value");
  return entries_[static_cast<size_t>(i)];
}

void DirList::fill() {
  std::vector<fs::path> chain;
  // The parent of the root is the root itself, which ends the walk. "/home/a" gives "/home/a",
  // "/home", "/", turned round below.
  for (fs::path p = path_;; p = p.parent_path()) {
    chain.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());
  std::vector<fs::path> subs;
  std::error_code ec;
  for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    // Links to folders count as folders; an entry whose type cannot be read is skipped.
    if (!it->is_directory(e2)) continue;
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    subs.push_back(it->path());
  }
  std::sort(subs.begin(), subs.end());

  // The handler is put aside so that rebuilding the rows and selecting one cannot run it as if the
  // user had clicked.
  auto saved = onClick;
  onClick = nullptr;
  clear();
  entries_.clear();
  int depth = 0;
  for (const auto& p : chain) {
    std::string name = p == p.parent_path() ? p.string() : p.filename().string();
    addItem(std::string(static_cast<size_t>(depth) * 2, ' ') + name);
    entries_.push_back(p);
    ++depth;
  }
  for (const auto& p : subs) {
    addItem(std::string(static_cast<size_t>(depth) * 2, ' ') + p.filename().string());
    entries_.push_back(p);
  }
  setListIndex(static_cast<int>(chain.size()) - 1);
  onClick = saved;
}

}  // namespace sharedwin
