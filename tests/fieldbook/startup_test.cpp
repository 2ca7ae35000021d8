/*
 * Drives the program from its start to the main window without waiting: the tests call the timer
 * handlers themselves, press the buttons and check which windows are loaded after each step. The
 * splash gives way to the information screen, that to the login, and an accepted password to the
 * field book. Messages and modal windows are scripted ahead of the action that raises them.
 * Password change and help are reached from the main window's menu, and the moving line is also
 * tested apart from any window.
 */
#include <gtest/gtest.h>

#include "fieldbook/frmgrl.h"
#include "fieldbook/frmsplash.h"
#include "fieldbook/mdltools.h"
#include "platform/forms/testing/scripted_ui.h"
#include "shared/helpwin/helpwin.h"
#include "shared/windows/pwd_window.h"
#include "tests/fieldbook/fixture.h"

using namespace fieldbook;
using sharedwin::frmLogin;

namespace {

class StartupTest : public ::testing::Test, public FieldBookFolders {
 protected:
  // From the start to the login window, the screens' timers ticked by hand.
  frmLogin& toLogin() {
    Main();
    EXPECT_TRUE(forms::isLoaded<frmSplash>());
    forms::get<frmSplash>().Timer1_Timer();
    EXPECT_FALSE(forms::isLoaded<frmSplash>());
    frmStart& info = forms::get<frmStart>();
    EXPECT_FALSE(info.cmdOK->visibleFlag());
    EXPECT_FALSE(info.lbl2->visibleFlag());
    // Until this tick the OK button is hidden, so the press below has to come after it.
    info.tim_Timer();
    EXPECT_TRUE(info.cmdOK->visibleFlag());
    EXPECT_TRUE(info.lbl2->visibleFlag());
    info.cmdOK->press();
    EXPECT_FALSE(forms::isLoaded<frmStart>());
    return forms::get<frmLogin>();
  }
};

TEST_F(StartupTest, VersionInformationLoginThenTheFieldBookWindow) {
  makeLoginStore();
  forms::ScriptedUi s;
  // toLogin() runs Main again further down; the version caption and the field table are checked on
  // this first run.
  Main();
  EXPECT_EQ(forms::get<frmSplash>().lblVer->caption(), "Version 1.0.0");
  EXPECT_EQ(LFld()[1][0], "Chn");
  frmLogin& login = toLogin();
  EXPECT_FALSE(login.lblLabels[2].visibleFlag()) << "no drawing-program note in the field book";
  login.txtPassword->setText("road");
  login.cmdOK->press();
  EXPECT_FALSE(forms::isLoaded<frmLogin>());
  ASSERT_TRUE(forms::isLoaded<frmGrl>());
  EXPECT_TRUE(forms::get<frmGrl>().isVisible());
  EXPECT_EQ(forms::get<frmGrl>().caption(), "VarnokGRL-NoName.grl");
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(StartupTest, TheLoginRefusesAWrongPasswordAndAMissingStore) {
  for (bool store : {true, false}) {
    if (store) makeLoginStore();
    forms::ScriptedUi s;
    frmLogin& login = toLogin();
    login.txtPassword->setText("road");
    // With the store present the text differs from the right password just in the case of one
    // letter, and must be refused. Without the store even the right one is.
    if (store) login.txtPassword->setText("Road");
    s.expect(store ? "Invalid Password, try again!"
                   : "The password store suprt.dll is missing from the program folder.");
    login.cmdOK->press();
    EXPECT_TRUE(forms::isLoaded<frmLogin>());
    EXPECT_FALSE(forms::isLoaded<frmGrl>());
    EXPECT_FALSE(std::filesystem::exists(prog / "lgn.lgn")) << "no plain-text password file";
    forms::unloadAll();
    // Leaves the second pass without a store; on that pass remove() finds no file and merely
    // returns false.
    std::filesystem::remove(prog / "suprt.dll");
  }
}

TEST(SwingingLine, TurnsBeyond3800AndAt1000) {
  struct Case {
    int left;
    bool rightward;
    int leftAfter;
    bool rightwardAfter;
  } cases[] = {
      {3775, true, 3800, true},   // 3,800 does not turn it yet
      {3800, true, 3825, false},  // the next step does
      {1025, false, 1000, true},  // 1,000 and below turns it
      {2000, false, 1975, false},
  };
  for (const auto& c : cases) {
    SwingingLine l{c.left, c.rightward};
    // The step moves by 25 first and then tests the new position, so 3800 goes on to 3825 before
    // it turns.
    l.step();
    EXPECT_EQ(l.left, c.leftAfter) << c.left;
    EXPECT_EQ(l.rightward, c.rightwardAfter) << c.left;
  }
  SwingingLine l;
  EXPECT_EQ(l.left, 3360);
  int lo = l.left, hi = l.left;
  for (int k = 0; k < 1000; ++k) {
    l.step();
    lo = std::min(lo, l.left);
    hi = std::max(hi, l.left);
  }
  // Rightward, 3360 + 18 x 25 = 3810 is the first value past 3800; leftward, 3810 - 113 x 25 = 985
  // is the first at or below 1000. A thousand steps cover several full swings.
  EXPECT_EQ(lo, 985);  // from 3,360 in steps of 25
  EXPECT_EQ(hi, 3810);
}

TEST_F(StartupTest, TheInformationLineMovesOnItsTimer) {
  forms::ScriptedUi s;
  frmStart& info = forms::get<frmStart>();
  int x = info.lbl2->x();
  info.Timer1_Timer();
  // One tick is one step rightward from the starting 3360.
  EXPECT_EQ(info.line().left, 3385);
  EXPECT_NE(info.lbl2->x(), x);
}

TEST_F(StartupTest, PasswordChangeFromTheMenu) {
  makeLoginStore();
  forms::ScriptedUi s;
  Main();
  frmGrl& w = forms::get<frmGrl>();
  // The handler runs while the menu call is still inside the modal window, so it is registered
  // first. The first OK submits the old password, the second the new one.
  s.onModal<sharedwin::frmPwd>([](sharedwin::frmPwd& p) {
    p.txtOld->setText("road");
    p.cmdOK->press();
    p.txtNew->setText(" level ");
    p.txtREnt->setText(" level ");
    p.cmdOK->press();
  });
  s.expect("Your Passward is successfully changed");
  w.mnuPass->trigger();
  // It was typed with a space at each end and is accepted without them.
  EXPECT_EQ(login::check("level"), login::Status::Accepted);
  EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmPwd"}));

  // Without the store no change is taken.
  std::filesystem::remove(prog / "suprt.dll");
  // The first OK now brings the missing-store message, and Cancel is what closes the window.
  s.onModal<sharedwin::frmPwd>([](sharedwin::frmPwd& p) {
    p.txtOld->setText("road");
    p.cmdOK->press();
    p.cmdCancel->press();
  });
  s.expect("The password store suprt.dll is missing from the program folder.");
  w.mnuPass->trigger();
  EXPECT_FALSE(std::filesystem::exists(prog / "lgn.lgn"));
}

TEST_F(StartupTest, HelpShowsTheFieldBooksOwnFileOrSaysItIsMissing) {
  forms::ScriptedUi s;
  Main();
  frmGrl& w = forms::get<frmGrl>();
  s.onModal<frmHelp>([](frmHelp& h) { h.cmdOK->press(); });
  // The help window opens even when its file is missing, so this pass needs a handler too and
  // counts in modals().
  s.expect("Sorry, Help File not available ...");
  w.MnuHelp1->trigger();
  EXPECT_FALSE(forms::isLoaded<frmHelp>());

  std::filesystem::copy_file(std::filesystem::path(ROAD_PROGRAM_DIR) / "VarnokGrl.htm",
                             prog / "VarnokGrl.htm");
  std::string text;
  // The text is copied out before OK, since the window is unloaded once it closes.
  s.onModal<frmHelp>([&text](frmHelp& h) {
    text = h.RTB->text();
    h.cmdOK->press();
  });
  w.MnuHelp1->trigger();
  EXPECT_NE(text.find("level field book"), std::string::npos);
  EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmHelp", "frmHelp"}));
}

}  // namespace
