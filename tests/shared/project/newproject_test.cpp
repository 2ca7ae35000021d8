#include "shared/project/newproject.h"

#include <gtest/gtest.h>

#include "tests/shared/project/project_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(NewProjectName, OneFolderNameOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"NH4 km 2", true},
      {"P1X", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"../up", false},
      {std::string(255, 'n'), true},
      {std::string(256, 'n'), false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, good] : cases) EXPECT_EQ(road::isOneFolderName(name), good) << name;
}

class NewProjectFolder : public ::testing::Test, public ProjectFolders {};

TEST_F(NewProjectFolder, ReceivesTheDatabaseAndTheDrawings) {
  fs::path folder = home.path() / "P1";
  road::makeProjectFolder(folder, prog / "Rod.mdb");
  for (const char* f : {"Road.mdb", "Road.dxf", "LRod.dxf"}) EXPECT_TRUE(fs::exists(folder / f)) << f;
  EXPECT_EQ(column(folder / "Road.mdb", "LSect", "Chn"), std::vector<std::string>{"00-000"});

  dao::Database db = road::openProjectDb(folder / "Road.mdb");
  road::emptyProjectTables(db, false);
  EXPECT_EQ(db.openQuery("Select * From dddd").recordCount(), 1);
  road::emptyProjectTables(db, true);
  for (const char* t : {"LSect", "CSect", "Plan", "dddd"})
    EXPECT_EQ(db.openQuery(std::string("Select * From ") + t).recordCount(), 0) << t;
  db.close();
}

TEST_F(NewProjectFolder, AFailureLeavesNoFolderBehind) {
  fs::create_directories(home.path() / "Taken");
  struct Case {
    fs::path folder;
    int number;
  };
  const Case cases[] = {{home.path() / "Taken", 75}, {home.path() / "No" / "Such", 76}};
  for (const Case& c : cases) {
    try {
      road::makeProjectFolder(c.folder, prog / "Rod.mdb");
      ADD_FAILURE() << c.folder;
    } catch (const sys::FileError& e) {
      EXPECT_EQ(e.number(), c.number) << c.folder;
    }
  }
  EXPECT_TRUE(fs::exists(home.path() / "Taken"));
  fs::remove(prog / "rod1.dxf");
  EXPECT_THROW(road::makeProjectFolder(home.path() / "P2", prog / "Rod.mdb"), sys::FileError);
  EXPECT_FALSE(fs::exists(home.path() / "P2"));
  EXPECT_THROW(road::makeProjectFolder(home.path() / "P3", prog / "Gone.mdb"), sys::FileError);
  EXPECT_FALSE(fs::exists(home.path() / "P3"));
}

}  // namespace
