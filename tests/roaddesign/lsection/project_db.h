// A fixture holding a fresh project database (the program's template) in a temp folder.
#pragma once

#include <QTemporaryDir>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/dao/database.h"
#include "shared/dbkeys/dbkeys.h"

namespace lsection_test {

class ProjectDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path path = std::filesystem::path(tmp.path().toStdString()) / "Road.mdb";
    std::filesystem::copy_file(std::filesystem::path(ROAD_PROGRAM_DIR) / "Rod.mdb", path);
    db = dao::Database::open(
        path, dbkeys::password(dbkeys::Key::Project, std::filesystem::path(ROAD_PROGRAM_DIR) / "none.ini"));
  }

  QTemporaryDir tmp;
  dao::Database db;
};

}  // namespace lsection_test
