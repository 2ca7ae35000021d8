/*
 * Runs the login and password windows against a real login store in a temporary folder. A test
 * writes the store, fills the boxes and presses buttons or keys, while a scripted user interface
 * takes the messages, which must be expected before the press that shows them. Two hooks replace
 * what follows a login and the end of the program with counters, so a test can tell acceptance,
 * refusal and cancelling apart. The password tests build on the login fixture and use login::check
 * to see what the store really holds.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <optional>

#include "platform/dao/database.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/login/login.h"
#include "shared/windows/login_window.h"
#include "shared/windows/program.h"
#include "shared/windows/pwd_window.h"
#include "tests/platform/dao/temp_folder.h"

using sharedwin::frmLogin;
using sharedwin::frmPwd;

namespace {

class LoginWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::setProgramFolder(dir.path());
    // The hook only counts, so a cancelled login does not end the test process.
    sharedwin::endProgramHook() = [this] { ++ended; };
    frmLogin::onAccepted() = [this] { ++opened; };
  }
  void TearDown() override {
    // Windows are unloaded while the hooks are still set, since unloading the login can call the
    // one that ends the program. The hooks are cleared next because they hold a pointer to this
    // fixture.
    forms::unloadAll();
    sharedwin::endProgramHook() = nullptr;
    frmLogin::onAccepted() = nullptr;
    sys::setProgramFolder({});
  }
  // The store as shipped; `hash` of the password unless nothing.
  void makeStore(std::optional<std::string> password) {
    // The store is a database in spite of its file extension, and opens with the LoginStore key.
    // With no password given, the Pwd table exists but has no rows.
    dao::Database db = dao::Database::create(dir / "suprt.dll", dbkeys::password(dbkeys::Key::LoginStore));
    db.createTable({"Pwd", {{"pwd", dao::FieldType::Text, 128}}, {}});
    if (password) db.execute("Insert Into Pwd (pwd) Values (?)", {login::hashPassword(*password)});
    db.close();
  }
  // The store with one record written by `insert`.
  void storeHolding(const std::string& insert) {
    // The empty store is made and closed first, then opened again for the insert. The value goes
    // in as written, without hashing, which lets a test store empty, null or clear text.
    makeStore(std::nullopt);
    dao::Database db = dao::Database::open(dir / "suprt.dll", dbkeys::password(dbkeys::Key::LoginStore));
    db.execute(insert);
    db.close();
  }
  // Shows the login and fills both boxes but presses nothing, so the caller chooses between OK,
  // Cancel and a key. After an accepted login has unloaded the window, this loads a new one.
  frmLogin& typed(const std::string& user, const std::string& password) {
    frmLogin& w = forms::get<frmLogin>();
    w.show();
    w.txtUserName->setText(user);
    w.txtPassword->setText(password);
    return w;
  }
  TempFolder dir;
  int ended = 0, opened = 0;
};

TEST_F(LoginWindowTest, RightPasswordUnloadsTheLoginThenOpensWhatFollowsWhateverTheUserName) {
  makeStore("road");
  forms::ScriptedUi s;
  for (const char* user : {"", "anyone"}) {
    opened = 0;
    // Replaces the fixture's hook to check the order as well: the window must already be unloaded
    // when the hook runs.
    frmLogin::onAccepted() = [this] {
      EXPECT_FALSE(forms::isLoaded<frmLogin>()) << "the login is gone before the chooser shows";
      ++opened;
    };
    typed(user, "road").cmdOK->press();
    EXPECT_EQ(opened, 1) << user;
  }
  EXPECT_TRUE(s.shown().empty());
  // Unloading after an accepted login must not count as closing the window, which would end the
  // program.
  EXPECT_EQ(ended, 0);
}

TEST_F(LoginWindowTest, EnterPressesOKAndEscCancels) {
  makeStore("road");
  forms::ScriptedUi s;
  frmLogin& w = typed("", "road");
  w.activateWindow();
  forms::sim::pressKey(w.txtPassword, forms::key::Return);
  EXPECT_EQ(opened, 1);

  // The accepted login unloaded the first window, so Esc needs a new one.
  frmLogin& again = typed("", "");
  forms::sim::pressKey(again.txtPassword, forms::key::Escape);
  EXPECT_EQ(ended, 1);
}

TEST_F(LoginWindowTest, ClosingTheLoginWindowEndsTheProgramAsCancelDoes) {
  typed("", "");
  forms::unload<frmLogin>();
  // Runs the events still queued after the unload, so their effect is in the counts read below.
  QCoreApplication::processEvents();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(opened, 0);
}

TEST_F(LoginWindowTest, WrongPasswordsAreRefusedWithTheTypedTextSelectedForAnotherTry) {
  makeStore("road");
  forms::ScriptedUi s;
  // Exact and case-sensitive; the typed text is not trimmed.
  for (const char* wrong : {"Road", " road", "road ", "roa", ""}) {
    s.expect("Invalid Password, try again!");
    frmLogin& w = typed("", wrong);
    w.cmdOK->press();
    EXPECT_TRUE(forms::isLoaded<frmLogin>()) << wrong;
    EXPECT_EQ(w.txtPassword->selText(), wrong) << "the whole typed text is selected";
  }
  EXPECT_EQ(s.messages().back().title, "Login");
  EXPECT_EQ(opened, 0);
  // Tries are not limited: the right one still opens.
  typed("", "road").cmdOK->press();
  EXPECT_EQ(opened, 1);
}

// Each case builds one kind of faulty store and names the status it must give. The message is
// compared with login::describe for that status, so the user learns the store's fault instead of
// being told that the password is wrong.
TEST_F(LoginWindowTest, AStoreThatHoldsNoPasswordRefusesEveryPasswordAndSaysWhy) {
  struct Case {
    const char* name;
    login::Status status;
    std::function<void()> make;
  };
  std::vector<Case> cases = {
      {"missing store", login::Status::StoreMissing, [] {}},
      {"empty table", login::Status::StoreEmpty, [this] { makeStore(std::nullopt); }},
      {"no Pwd table", login::Status::TableMissing,
       [this] {
         dao::Database db =
             dao::Database::create(dir / "suprt.dll", dbkeys::password(dbkeys::Key::LoginStore));
         db.createTable({"Other", {{"pwd", dao::FieldType::Text, 128}}, {}});
         db.close();
       }},
      {"empty field pwd", login::Status::StoreEmpty,
       [this] { storeHolding("Insert Into Pwd (pwd) Values ('')"); }},
      {"null field pwd", login::Status::StoreEmpty,
       [this] { storeHolding("Insert Into Pwd (pwd) Values (Null)"); }},
      // A store written with the password in the clear lets nobody in, not even that text.
      {"password in the clear", login::Status::NotAHash,
       [this] { storeHolding("Insert Into Pwd (pwd) Values ('road')"); }},
      {"unreadable store", login::Status::StoreUnreadable,
       [this] {
         // The file is a database but was made with a different key, so the LoginStore key cannot
         // open it.
         dao::Database db = dao::Database::create(dir / "suprt.dll", "another key");
         db.close();
       }},
  };
  for (const auto& c : cases) {
    // Clears the previous case's store; removing a file that is not there is no error, which the
    // first case relies on. The login window stays loaded from case to case, so OK has to read the
    // store at each press.
    std::filesystem::remove(dir / "suprt.dll");
    c.make();
    forms::ScriptedUi s;
    s.expect(login::describe(c.status));
    typed("", "road").cmdOK->press();
    // Not even an empty box gets in, and the message still names the store's fault.
    s.expect(login::describe(c.status));
    typed("", "").cmdOK->press();
    EXPECT_EQ(opened, 0) << c.name;
    EXPECT_TRUE(forms::isLoaded<frmLogin>()) << c.name;
  }
  // Cancel still ends the program.
  forms::get<frmLogin>().cmdCancel->press();
  // Exactly one end: none of the refusals above ended the program.
  EXPECT_EQ(ended, 1);
}

TEST_F(LoginWindowTest, HoveringABoldensItsButtonAndTheBackgroundClearsBoth) {
  frmLogin& w = typed("", "");
  // The hover handlers are called directly, so no real pointer movement is needed.
  w.cmdOK_MouseMove();
  EXPECT_TRUE(w.cmdOK->font().bold());
  w.cmdCancel_MouseMove();
  EXPECT_TRUE(w.cmdCancel->font().bold());
  w.Form_MouseMove();
  EXPECT_FALSE(w.cmdOK->font().bold());
  EXPECT_FALSE(w.cmdCancel->font().bold());
}

// --- password change ---------------------------------------------------------------------------

class PwdWindowTest : public LoginWindowTest {
 protected:
  frmPwd& open() {
    frmPwd& w = forms::get<frmPwd>();
    w.show();
    return w;
  }
  // True only when both boxes and both labels are visible. A false result means that at least one
  // is hidden, not that all four are.
  bool newBoxesShown(frmPwd& w) {
    return w.txtNew->visibleFlag() && w.txtREnt->visibleFlag() && w.lbl[1].visibleFlag() &&
           w.lbl[2].visibleFlag();
  }
};

TEST_F(PwdWindowTest, TheOldPasswordMustBeConfirmedBeforeTheNewBoxesShow) {
  makeStore("road");
  forms::ScriptedUi s;
  frmPwd& w = open();
  EXPECT_FALSE(newBoxesShown(w));
  // OK before the old password is confirmed behaves as Enter in the old box.
  s.expect("Your Password is wrong...Try again");
  w.txtOld->setText("Road");
  w.cmdOK->press();
  EXPECT_FALSE(newBoxesShown(w));
  s.expect("Your Password is wrong...Try again");
  // Blanks alone count as a wrong password, and Enter gives the same refusal as OK.
  w.txtOld->setText("   ");
  forms::sim::pressKey(w.txtOld, forms::key::Return);
  EXPECT_FALSE(newBoxesShown(w));
  // The old password is compared without its surrounding blanks.
  w.txtOld->setText("  road ");
  forms::sim::pressKey(w.txtOld, forms::key::Return);
  EXPECT_TRUE(newBoxesShown(w));
  // Both expected refusals were shown.
  EXPECT_TRUE(s.scriptDone());
}

TEST_F(PwdWindowTest, TheNewPasswordIsStoredTrimmedAndOnlyWhenTypedTwiceAlike) {
  makeStore("road");
  forms::ScriptedUi s;
  frmPwd& w = open();
  w.txtOld->setText("road");
  w.cmdOK->press();
  ASSERT_TRUE(w.askingNew());

  s.expect("Your ReEntered Passward is wrong..., try again");
  w.txtNew->setText(" Kerb7 ");
  // The two entries are compared before trimming: " Kerb7 " and " Kerb7" would both be stored as
  // "Kerb7", yet they are refused because one lacks the last blank.
  w.txtREnt->setText(" Kerb7");  // blank for blank
  w.cmdOK->press();
  EXPECT_EQ(w.txtNew->text(), " Kerb7 ") << "the boxes keep their texts";
  EXPECT_EQ(login::check("road"), login::Status::Accepted) << "nothing stored yet";

  s.expect("Your Passward is successfully changed");
  w.txtREnt->setText(" Kerb7 ");
  w.cmdOK->press();
  EXPECT_FALSE(forms::isLoaded<frmPwd>());
  // The stored password is "Kerb7" without its blanks. This matters because the login does not
  // trim what is typed.
  EXPECT_EQ(login::check("Kerb7"), login::Status::Accepted);
  EXPECT_EQ(login::check("road"), login::Status::WrongPassword);
}

TEST_F(PwdWindowTest, AnEmptyNewPasswordIsNeverStored) {
  makeStore("road");
  forms::ScriptedUi s;
  frmPwd& w = open();
  w.txtOld->setText("road");
  w.cmdOK->press();
  // Both entries match, so only the check for emptiness can refuse them; three blanks count as
  // empty because the password is trimmed.
  for (const char* blank : {"", "   "}) {
    s.expect("The new password must not be empty.");
    w.txtNew->setText(blank);
    w.txtREnt->setText(blank);
    w.cmdOK->press();
    EXPECT_TRUE(forms::isLoaded<frmPwd>());
  }
  EXPECT_EQ(login::check("road"), login::Status::Accepted);
}

TEST_F(PwdWindowTest, AStoreWithoutAPasswordConfirmsNoOldPasswordSoNobodyCanSetTheFirstOne) {
  makeStore(std::nullopt);
  forms::ScriptedUi s;
  frmPwd& w = open();
  s.expect(login::describe(login::Status::StoreEmpty));
  // An empty old password must not pass as a match for a store that has none.
  w.txtOld->setText("");
  w.cmdOK->press();
  s.expect(login::describe(login::Status::StoreEmpty));
  w.txtOld->setText("anything");
  w.cmdOK->press();
  EXPECT_FALSE(w.askingNew());
}

TEST_F(PwdWindowTest, EnterMovesThroughTheNewBoxesAndCancelWritesNothing) {
  makeStore("road");
  forms::ScriptedUi s;
  frmPwd& w = open();
  w.activateWindow();
  w.txtOld->setText("road");
  forms::sim::pressKey(w.txtOld, forms::key::Return);
  EXPECT_EQ(w.focusWidget(), w.txtNew);
  forms::sim::pressKey(w.txtNew, forms::key::Return);
  EXPECT_EQ(w.focusWidget(), w.txtREnt);
  forms::sim::pressKey(w.txtREnt, forms::key::Return);
  // Enter in the last box only moves to OK; it does not press it, so nothing is stored yet.
  EXPECT_EQ(w.focusWidget(), w.cmdOK);
  // The entries match and would be accepted by OK, so the unchanged password below is due to
  // Cancel.
  w.txtNew->setText("other");
  w.txtREnt->setText("other");
  w.cmdCancel->press();
  EXPECT_FALSE(forms::isLoaded<frmPwd>());
  EXPECT_EQ(login::check("road"), login::Status::Accepted);
}

}  // namespace
