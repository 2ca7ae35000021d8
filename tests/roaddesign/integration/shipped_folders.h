// Temporary program and home folders for the programs run together: the program folder receives
// the files the build lays out beside the executables, home an empty "Road" folder.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <initializer_list>

#include "platform/sys/sys.h"

struct ShippedFolders {
  // Copies those of `files` the build made; a name in `required` missing from the build fails
  // the test. Both folders become the programs' own.
  void make(std::initializer_list<const char*> files, std::initializer_list<const char*> required) {
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path base = tmp.path().toStdString();
    prog = base / "prog";
    home = base / "home";
    std::filesystem::create_directories(prog);
    std::filesystem::create_directories(home / "Road");
    for (const char* f : files) {
      const std::filesystem::path from = std::filesystem::path(ROAD_PROGRAM_DIR) / f;
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, prog / f);
    }
    for (const char* f : required)
      ASSERT_TRUE(std::filesystem::exists(prog / f)) << f << " was not generated into " << ROAD_PROGRAM_DIR;
    sys::setProgramFolder(prog);
    sys::setHomeFolder(home);
  }

  QTemporaryDir tmp;
  std::filesystem::path prog, home;
};
