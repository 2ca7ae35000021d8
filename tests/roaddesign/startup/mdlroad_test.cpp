#include <gtest/gtest.h>

#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/font/fnttbl.h"
#include "shared/login/login.h"
#include "shared/project/layout.h"
#include "shared/windows/login_window.h"
#include "shared/windows/program.h"
#include "tests/shared/project/project_fixture.h"

namespace {

class MainTest : public ::testing::Test, public ProjectFolders {
 protected:
  void SetUp() override {
    sharedwin::endProgramHook() = [] {};
    dao::Database db = dao::Database::create(prog / "suprt.dll", dbkeys::password(dbkeys::Key::LoginStore));
    for (const auto& t : schema::loginStoreTables()) db.createTable(t);
    db.close();
    ASSERT_EQ(login::setPassword("road"), login::Status::Accepted);
  }
  void TearDown() override {
    forms::unloadAll();
    sharedwin::endProgramHook() = nullptr;
    sharedwin::frmLogin::onAccepted() = nullptr;
  }
};

TEST_F(MainTest, StartsWithTheColumnListAndTheFontThenTheLoginWhichOpensTheChooser) {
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

}  // namespace
