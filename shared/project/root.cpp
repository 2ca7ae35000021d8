/*
 * Finds, reads and writes the one-line setting that names the projects root, and falls back on a
 * default under the home folder. Reading and writing both go through setIniPath(), so they agree
 * on the file whatever the letter case of its name. A missing file is reported as nullopt, while a
 * line that is too short throws, and callers treat the two differently.
 */
#include "shared/project/root.h"

#include "platform/forms/error.h"
#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;

namespace road {

fs::path defaultProjectsRoot() { return sys::homeFolder() / "Road"; }

fs::path setIniPath() {
  auto folder = sys::programFolder();
  auto f = sys::findFile(folder, kSetIni);
  return f ? *f : folder / kSetIni;
}

std::optional<std::string> readProjectsRoot() {
  fs::path p = setIniPath();
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  auto lines = sys::readLines(p);
  // An empty file counts as an empty line and ends in the error below. "002 /srv/Road" gives
  // "/srv/Road", and a bare "002 " gives an empty root, not nullopt.
  std::string line = lines.empty() ? std::string() : lines.front();
  if (line.size() < 4) throw forms::Error(5, "Invalid procedure call or argument");
  return line.substr(4);
}

void writeProjectsRoot(const std::string& root) { sys::writeLines(setIniPath(), {"002 " + vb::Trim(root)}); }

void makeDefaultProjectsRootIfMissing() {
  std::optional<std::string> set;
  try {
    set = readProjectsRoot();
  } catch (const std::exception&) {
    // A setting that cannot be read says nothing about which root is in use, so no folder is made.
    return;
  }
  const fs::path def = defaultProjectsRoot();
  // Compared with one trailing separator on both, as the setting may be written either way.
  auto folder = [](const fs::path& p) { return (p / "").lexically_normal(); };
  if (set && folder(fs::path(vb::Trim(*set))) != folder(def)) return;
  std::error_code ec;
  fs::create_directory(def, ec);
}

std::string projectsRootCreatingDefault() {
  if (auto r = readProjectsRoot()) return *r;
  std::string def = defaultProjectsRoot().string();
  // Only the setting is written here; the folder itself is not created.
  writeProjectsRoot(def);
  return def;
}

fs::path dialogFolder(const fs::path& open, const fs::path& root) {
  std::error_code ec;
  for (const fs::path* p : {&open, &root})
    if (!p->empty() && fs::is_directory(*p, ec)) return *p;
  return sys::homeFolder();
}

}  // namespace road
