/*
 * Tests the window that picks the projects' root folder, which is kept in set.ini in the program
 * folder as one line: "002 " and the path. Opening the window reads that line, or writes a default
 * when the file is missing; the drive and folder lists change the choice, and OK writes it back.
 * Program and home folders are temporary.
 */
#include <gtest/gtest.h>

#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "shared/project/root.h"
#include "shared/windows/pelorin.h"
#include "tests/platform/dao/temp_folder.h"

using sharedwin::frmPelorin;
namespace fs = std::filesystem;

namespace {

// Home holds Road, the default root, and Work with one sub folder; set.ini does not exist until a
// test or the window writes it.
class PelorinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home.path() / "Road");
    fs::create_directories(home.path() / "Work" / "Sub");
    sys::setProgramFolder(prog.path());
    sys::setHomeFolder(home.path());
  }
  void TearDown() override {
    forms::unloadAll();
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }
  std::vector<std::string> setIni() { return sys::readLines(prog / "set.ini"); }
  TempFolder prog, home;
};

TEST_F(PelorinTest, OpeningWithoutSetIniWritesTheDefaultEvenWhenCancelled) {
  forms::ScriptedUi s;
  frmPelorin& w = forms::get<frmPelorin>();
  std::string root = (home.path() / "Road").string();
  EXPECT_EQ(w.lblDD->caption(), root);
  EXPECT_EQ(w.Dir1->path(), home.path() / "Road");
  w.cmdCancel->press();
  EXPECT_EQ(setIni(), std::vector<std::string>{"002 " + root});
}

TEST_F(PelorinTest, OKWritesTheChosenFolderAsTheOneLine) {
  sys::writeLines(prog / "set.ini", {"002 " + (home.path() / "Work").string()});
  forms::ScriptedUi s;
  frmPelorin& w = forms::get<frmPelorin>();
  EXPECT_EQ(w.lblDD->caption(), (home.path() / "Work").string());
  w.Dir1->setPath(home.path() / "Work" / "Sub");
  w.cmdOK->press();
  EXPECT_FALSE(forms::isLoaded<frmPelorin>());
  EXPECT_EQ(setIni(), std::vector<std::string>{"002 " + (home.path() / "Work" / "Sub").string()});
  // The program's own reader must give back the path without the "002 " prefix.
  EXPECT_EQ(road::readProjectsRoot(), (home.path() / "Work" / "Sub").string());
}

TEST_F(PelorinTest, TheTopOfTheTreeIsWrittenAsTheRootFolder) {
  forms::ScriptedUi s;
  frmPelorin& w = forms::get<frmPelorin>();
  EXPECT_EQ(w.Drive1->listIndex(), 1) << "the home folder holds the root";
  // Entry 0 is the top of the tree and entry 1 the home folder; choosing either moves the folder
  // list there.
  w.Drive1->setListIndex(0);
  EXPECT_EQ(w.Dir1->path(), fs::path("/"));
  w.Drive1->setListIndex(1);
  EXPECT_EQ(w.Dir1->path(), home.path());
  w.Drive1->setListIndex(0);
  w.cmdOK->press();
  EXPECT_EQ(setIni(), std::vector<std::string>{"002 /"});
}

TEST_F(PelorinTest, ARootThatNoLongerExistsOrABadLineIsReportedAndTheWindowStays) {
  sys::writeLines(prog / "set.ini", {"002 " + (home.path() / "Gone").string()});
  {
    forms::ScriptedUi s;
    s.expect("Path not found");
    // Loading the window reads set.ini, so the message has to be expected before this line.
    frmPelorin& w = forms::get<frmPelorin>();
    EXPECT_EQ(w.lblDD->caption(), (home.path() / "Gone").string());
  }
  // A window still loaded would be handed back without reading the changed file.
  forms::unloadAll();
  // Too short to hold the four-character prefix, let alone a path.
  sys::writeLines(prog / "set.ini", {"00"});
  forms::ScriptedUi s;
  s.expect("Invalid procedure call or argument");
  forms::get<frmPelorin>();
  EXPECT_EQ(setIni(), std::vector<std::string>{"00"}) << "a bad file is not overwritten by opening";
}

TEST_F(PelorinTest, TheFolderListShowsTheWayDownAndTheSubFolders) {
  forms::ScriptedUi s;
  frmPelorin& w = forms::get<frmPelorin>();
  w.Dir1->setPath(home.path() / "Work");
  int cur = w.Dir1->listIndex();
  EXPECT_EQ(w.Dir1->entryPath(cur), home.path() / "Work");
  EXPECT_EQ(w.Dir1->entryPath(0), fs::path("/"));
  EXPECT_EQ(w.Dir1->entryPath(cur + 1), home.path() / "Work" / "Sub");
  // The list runs from the top down to the current folder, then its sub folders. With home at
  // /tmp/h, Work is entry 3 and Sub entry 4, five entries in all.
  EXPECT_EQ(w.Dir1->entries(), cur + 2);
  // A double click goes into the entry.
  w.Dir1->setListIndex(cur + 1);
  // Selecting an entry does not enter it; the double click does.
  w.Dir1->onDblClick();
  EXPECT_EQ(w.Dir1->path(), home.path() / "Work" / "Sub");
}

}  // namespace
