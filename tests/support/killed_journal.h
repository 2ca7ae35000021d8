// The files of a database as a program killed after a commit leaves them: the main file without
// the commit, and the journal (-wal) holding it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dao/database.h"

namespace testsupport {

// Closes `open` (the only connection to `file`) after taking its files as they stand, and puts
// them back, so the last commits lie in the journal alone.
inline void leaveAsKilled(const std::filesystem::path& file, dao::Database& open) {
  namespace fs = std::filesystem;
  const fs::path aside = file.string() + ".aside";
  fs::create_directory(aside);
  for (const char* end : {"", "-wal"}) fs::copy_file(file.string() + end, aside / ("f" + std::string(end)));
  open.close();
  for (const char* end : {"", "-wal"})
    fs::copy_file(aside / ("f" + std::string(end)), file.string() + end,
                  fs::copy_options::overwrite_existing);
  fs::remove_all(aside);
}

}  // namespace testsupport
