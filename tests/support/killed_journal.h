// The files of a database as a program killed in a run of saves leaves them: the main file
// without the run's saves, and the journal (-wal) holding them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dao/database.h"

namespace testsupport {

// Runs `saves` on `open` (the only connection to `file`) within a run of saves, takes the files as
// they stand before the run ends, closes `open` and puts them back, so that the run's saves lie
// in the journal alone.
inline void leaveAsKilled(const std::filesystem::path& file, dao::Database& open,
                          const std::function<void()>& saves) {
  namespace fs = std::filesystem;
  const fs::path aside = file.string() + ".aside";
  fs::create_directory(aside);
  {
    dao::SaveRun run(open);
    saves();
    for (const char* end : {"", "-wal"}) fs::copy_file(file.string() + end, aside / ("f" + std::string(end)));
    open.close();
  }
  for (const char* end : {"", "-wal"})
    fs::copy_file(aside / ("f" + std::string(end)), file.string() + end,
                  fs::copy_options::overwrite_existing);
  fs::remove_all(aside);
}

}  // namespace testsupport
