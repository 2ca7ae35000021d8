/*
 * Drives the start of the program through road::Main and the windows it leads to: login first,
 * then the chooser, then the form for a new project. The fixture stores the password "road"
 * beforehand, so a test can type it, press the real buttons and look at which windows are loaded
 * and which folders exist. Windows and hooks are shared by the whole process, so TearDown unloads
 * the windows and clears the hooks between tests.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/infosis.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/font/fnttbl.h"
#include "shared/login/login.h"
#include "shared/project/layout.h"
#include "shared/project/root.h"
#include "shared/windows/login_window.h"
#include "shared/windows/program.h"
#include "tests/shared/project/project_fixture.h"

namespace {

class MainTest : public ::testing::Test, public ProjectFolders {
 protected:
  void SetUp() override {
    sharedwin::endProgramHook() = [] {};
    // The login store has to exist with its tables before setPassword can be accepted, and this
    // connection is closed before that call.
    dao::Database db = dao::Database::create(prog / "suprt.dll", dbkeys::password(dbkeys::Key::LoginStore));
    for (const auto& t : schema::loginStoreTables()) db.createTable(t);
    db.close();
    ASSERT_EQ(login::setPassword("road"), login::Status::Accepted);
  }
  void TearDown() override {
    forms::unloadAll();
    // A test may install a hook that captures its own local variables by reference. Those are gone
    // once the test body returns, so the hook must not outlive the test.
    road::mainWindowHook() = nullptr;
    road::NewPrj = false;
    sharedwin::endProgramHook() = nullptr;
    sharedwin::frmLogin::onAccepted() = nullptr;
  }
};

TEST_F(MainTest, StartsWithTheColumnListAndTheFontThenTheLoginWhichOpensTheChooser) {
  // 65 is the character code of 'A'. The check below asks for point 1 and gets 1.250 from the
  // second pair, so points count from 0.
  sys::writeLines(prog / "fnt.fnt", {"%065", "*0.000 0.000", "0.500 1.250"});
  forms::ScriptedUi s;
  road::Main();
  EXPECT_EQ(road::LFld()[1][0], "Chn");
  EXPECT_FLOAT_EQ(road::fntTbl().y('A', 1), 1.25f);
  ASSERT_TRUE(forms::isLoaded<sharedwin::frmLogin>());
  EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
  auto& login = forms::get<sharedwin::frmLogin>();
  login.txtPassword->setText("road");
  login.cmdOK->press();
  EXPECT_FALSE(forms::isLoaded<sharedwin::frmLogin>());
  ASSERT_TRUE(forms::isLoaded<road::frmOpen>());
  EXPECT_TRUE(forms::get<road::frmOpen>().isVisible());
}

TEST_F(MainTest, ABadFontLineIsReportedAndTheLoginStillShows) {
  sys::writeLines(prog / "fnt.fnt", {"%066", "abc"});
  forms::ScriptedUi s;
  s.expect("*");
  road::Main();
  EXPECT_EQ(s.messages().size(), 1u);
  EXPECT_TRUE(forms::isLoaded<sharedwin::frmLogin>());
}

// A fresh machine: no Road folder in home. Start-up makes it, so New works on the first try.
TEST_F(MainTest, AFreshHomeMakesAFirstProjectOnTheFirstTry) {
  namespace fs = std::filesystem;
  std::vector<std::string> opened;
  road::mainWindowHook() = [&](const std::string& folder) {
    opened.push_back(folder);
    return true;
  };
  ASSERT_FALSE(fs::exists(home.path() / "Road"));
  forms::ScriptedUi s;
  road::Main();
  auto& login = forms::get<sharedwin::frmLogin>();
  login.txtPassword->setText("road");
  login.cmdOK->press();
  forms::get<road::frmOpen>().cmdNew->press();
  auto& info = forms::get<road::frmInfosis>();
  info.txtPath->setText("NH4");
  info.cmdOK->press();
  const fs::path dir = home.path() / "Road" / "NH4";
  EXPECT_EQ(opened, std::vector<std::string>{dir.string() + "/"});
  for (const char* f : {"Road.mdb", "Road.dxf", "LRod.dxf"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_TRUE(s.messages().empty());
}

// Only the default root is made: a root the user set elsewhere is theirs to make, and the default
// is not made beside it.
TEST_F(MainTest, ARootSetToAnotherFolderIsNotMade) {
  namespace fs = std::filesystem;
  road::writeProjectsRoot((home.path() / "Work").string());
  forms::ScriptedUi s;
  road::Main();
  EXPECT_FALSE(fs::exists(home.path() / "Work"));
  EXPECT_FALSE(fs::exists(home.path() / "Road"));
  // The setting naming the default root, with a trailing separator, makes it.
  forms::unloadAll();
  // The root was written without a separator above and with one here, so the comparison with the
  // default root must not depend on the last character.
  road::writeProjectsRoot((home.path() / "Road").string() + "/");
  road::Main();
  EXPECT_TRUE(fs::is_directory(home.path() / "Road"));
}

// Every label of the start-up windows shows its whole text at the default font.
TEST_F(MainTest, StartUpWindowsShowTheirLabelsWhole) {
  forms::ScriptedUi s;
  auto whole = [](forms::Window& w) {
    w.show();
    // Pending layout events must run before the widths are read, or the labels would be measured
    // at sizes they do not keep.
    QCoreApplication::processEvents();
    for (auto* l : w.findChildren<forms::Label*>()) {
      // A wrapping label may rightly be narrower than its text, so its width on one line proves
      // nothing.
      if (!l->isVisible() || l->text().isEmpty() || l->wordWrap()) continue;
      EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()))
          << w.windowTitle().toStdString() << ": " << l->text().toStdString();
    }
    w.hide();
  };
  whole(forms::get<sharedwin::frmLogin>());
  whole(forms::get<road::frmOpen>());
  whole(forms::get<road::frmInfosis>());
}

}  // namespace
