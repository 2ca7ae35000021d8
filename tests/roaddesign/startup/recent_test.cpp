/*
 * Checks the recent-projects list kept in KZT.KZT: road::sV puts a project on top,
 * road::readRecent parses the lines back, and the frmOpen grid displays them. A test usually seeds
 * the file with setFile, makes the call and compares the raw lines or the parsed fields. Grid
 * tests seed before they fetch the form, and the fixture unloads forms after each test.
 */
#include <gtest/gtest.h>

#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/recent.h"
#include "shared/windows/program.h"
#include "tests/shared/project/project_fixture.h"

namespace {

class RecentTest : public ::testing::Test, public ProjectFolders {
 protected:
  void TearDown() override { forms::unloadAll(); }
  std::vector<std::string> file() { return sys::readLines(prog / "KZT.KZT"); }
  void setFile(const std::vector<std::string>& lines) { sys::writeLines(prog / "KZT.KZT", lines); }
};

TEST_F(RecentTest, ANewProjectGoesOnTopAndTheFileKeepsExactlyFiveLines) {
  setFile({"/r/SH9/|SH9|00-000|01-000"});
  forms::ScriptedUi s;
  EXPECT_TRUE(road::sV("/r/NH4/", "NH4", "00-000", "02-540"));
  // The new line ends without a bar, while older lines come back with a bar after each of their
  // four fields, so an unused slot is four bars.
  EXPECT_EQ(file(), (std::vector<std::string>{"/r/NH4/|NH4|00-000|02-540", "/r/SH9/|SH9|00-000|01-000|",
                                              "||||", "||||", "||||"}));
  // Written and read back.
  auto back = road::readRecent();
  ASSERT_EQ(back.size(), 5u);
  EXPECT_EQ(back[0], (road::RecentLine{"/r/NH4/", "NH4", "00-000", "02-540"}));
  EXPECT_EQ(back[1], (road::RecentLine{"/r/SH9/", "SH9", "00-000", "01-000"}));
  EXPECT_EQ(back[2], (road::RecentLine{}));
}

TEST_F(RecentTest, OlderLinesBeyondFourAreDroppedAndAListedFolderLeavesTheFileAlone) {
  std::vector<std::string> seven;
  for (int i = 1; i <= 7; ++i) seven.push_back("/p" + std::to_string(i) + "/|P" + std::to_string(i) + "|a|b");
  setFile(seven);
  forms::ScriptedUi s;
  // The new line plus /p1/ to /p4/ fill the five places; /p5/ to /p7/ fall out.
  ASSERT_TRUE(road::sV("/new/", "New", "", ""));
  auto lines = file();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "/new/|New||");
  EXPECT_EQ(lines[4], "/p4/|P4|a|b|");

  // Listed in line 4: not moved, byte for byte the same. Letter case counts.
  EXPECT_FALSE(road::sV("/p3/", "P3", "x", "y"));
  EXPECT_EQ(file(), lines);
  EXPECT_TRUE(road::sV("/P3/", "P3", "x", "y"));
  EXPECT_EQ(file()[0], "/P3/|P3|x|y");
}

TEST_F(RecentTest, ABarInANameIsRefusedAndABadLineIsSkipped) {
  forms::ScriptedUi s;
  s.expect("The project folder or name holds \"|\"*");
  EXPECT_FALSE(road::sV("/r/A/", "A|B", "", ""));
  // The refusal comes before any write, so not even an empty list is created.
  EXPECT_FALSE(std::filesystem::exists(prog / "KZT.KZT"));

  road::RecentLine f;
  // Five bars are accepted as long as no text follows the fifth.
  EXPECT_TRUE(road::splitRecentLine("a|b|c|d|e|", f)) << "text ends right after a fifth bar";
  EXPECT_FALSE(road::splitRecentLine("a|b|c|d|e|f", f));
  setFile({"/x/|X|1|2|5|junk", "/y/|Y|3|4"});
  auto back = road::readRecent();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0][0], "/y/");
  // The list is still kept up to date.
  EXPECT_TRUE(road::sV("/z/", "Z", "", ""));
  // The bad /x/ line is dropped on rewriting, so /y/ moves up to second place.
  EXPECT_EQ(file()[1], "/y/|Y|3|4|");

  // A bad line among the first five does not bring a sixth line into the list.
  setFile({"/1/|1", "/2/|2|a|b|c|d", "/3/|3", "/4/|4", "/5/|5", "/6/|6"});
  back = road::readRecent();
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[3][0], "/5/");
}

TEST_F(RecentTest, WithoutTheFileTheChooserGridShowsOnlyItsHeadings) {
  forms::ScriptedUi s;
  road::frmOpen& w = forms::get<road::frmOpen>();
  EXPECT_EQ(w.MSFG->textMatrix(0, 0), "SNo");
  EXPECT_EQ(w.MSFG->textMatrix(0, 3), "St.Chn");
  // Without the file even the row numbers in column 0 are missing.
  for (int r = 1; r <= 5; ++r)
    for (int c = 0; c <= 4; ++c) EXPECT_EQ(w.MSFG->textMatrix(r, c), "") << r << "," << c;
}

TEST_F(RecentTest, TheChooserGridShowsFiveNumberedRows) {
  setFile({"/r/NH4/|NH4|00-000|02-540", "/r/SH9/|SH9|00-000|01-000|"});
  forms::ScriptedUi s;
  road::frmOpen& w = forms::get<road::frmOpen>();
  EXPECT_EQ(w.MSFG->rows(), 6);
  EXPECT_EQ(w.MSFG->textMatrix(0, 1), "Path");
  EXPECT_EQ(w.MSFG->textMatrix(0, 4), "En.Chn");
  // Once the file exists all five rows are numbered, also rows 3 to 5, which have no project.
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(w.MSFG->textMatrix(r, 0), std::to_string(r));
  EXPECT_EQ(w.MSFG->textMatrix(1, 2), "NH4");
  EXPECT_EQ(w.MSFG->textMatrix(2, 4), "01-000");
  EXPECT_EQ(w.MSFG->textMatrix(3, 1), "");
}

}  // namespace
