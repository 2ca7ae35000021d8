// A backup of the open project copied back over its file, as a user restoring it with `cp` does
// while a program has the project open: the tests of windows whose steps the file then refuses.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dao/database.h"
#include "tests/platform/dao/other_program.h"

namespace sectiontest {

// What every step on the project says once its file was replaced under it.
inline const std::string kReplacedRefusal =
    "'Road.mdb' was replaced or moved while the project was open; nothing was saved. Open the project "
    "again.";

// The bytes of a file, read by another process: this one has the file open, and a file closed
// here would drop the locks the engine holds on it for this process's connection.
inline std::string bytesSeenOutside(const std::filesystem::path& file) {
  return otherprogram::textWithin(std::chrono::seconds(30),
                                  [&] {
                                    std::ifstream in(file, std::ios::binary);
                                    return std::string(std::istreambuf_iterator<char>(in), {});
                                  })
      .value_or("(no answer)");
}

// Writes `bytes` over the file in place, as `cp` restoring a backup does (the same file, new
// content), from another process for the same reason.
inline void copyOverInPlace(const std::filesystem::path& file, const std::string& bytes) {
  EXPECT_EQ(otherprogram::inProgram([&] {
              std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
              return 0;
            }),
            0);
}

// A backup of the project file taken now, after which the project moves on by one save through
// `db` (the row of chainage `chn`): the backup is an older file than the one in place, as one
// taken before the day's work is.
inline std::string olderBackup(dao::Database& db, const std::filesystem::path& file, const std::string& chn) {
  const std::string backup = bytesSeenOutside(file);
  db.execute("UPDATE LSect SET Lyr = 100 WHERE Chn = ?", {chn});
  EXPECT_NE(bytesSeenOutside(file), backup) << "the project moved on after the backup";
  return backup;
}

}  // namespace sectiontest
