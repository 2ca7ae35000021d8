// A program killed right after a save, with the project still open, leaves the save in the
// project file itself: a copy of Road.mdb alone, as a user backs it up or sends it, reads it.
#include <gtest/gtest.h>

#include "tests/platform/dao/temp_folder.h"
#include "tests/processes/runner.h"

namespace fs = std::filesystem;

namespace {

using namespace processes;

TEST(KilledAfterASave, TheProjectFileAloneHoldsTheSave) {
  TempFolder tmp(runFolderBase());
  const RunFolders f = makeRunFolders(tmp / "run");
  runToEnd("prepare-project", f, {"3"});
  const std::map<std::string, Rows> before = sectionRows(f.projectDb());

  Worker program("save-and-stay-open", f, {"123.5"});
  for (std::optional<std::string> line; (line = program.next());) {
    ASSERT_FALSE(line->starts_with("fail")) << *line;
    if (*line == "step saved") break;
  }
  program.kill();
  program.wait();
  ASSERT_TRUE(program.killed());

  fs::path wal = f.projectDb();
  wal += "-wal";
  std::error_code ec;
  EXPECT_EQ(fs::exists(wal, ec) ? fs::file_size(wal) : 0u, 0u) << "the journal holds no completed save";
  const fs::path alone = tmp / "copy" / "Road.mdb";
  fs::create_directories(alone.parent_path());
  fs::copy_file(f.projectDb(), alone);
  const std::map<std::string, Rows> copied = sectionRows(alone);
  EXPECT_EQ(copied, sectionRows(f.projectDb())) << "the copy reads as the project does";
  const std::string first = chainageOf(0);
  ASSERT_TRUE(copied.count(first));
  EXPECT_NE(copied.at(first), before.at(first)) << "the save is in the copy";
  for (const std::string& row : copied.at(first)) EXPECT_NE(row.find("|123.5|"), std::string::npos) << row;
  EXPECT_EQ(copied.at(chainageOf(1)), before.at(chainageOf(1)));
}

}  // namespace
