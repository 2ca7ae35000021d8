/*
 * Runs a password change in two stages inside one window. The constructor hides the new-password
 * row pair; checkOld() reveals it once login::check() accepts the old text, and sets askingNew_.
 * That flag decides what OK does: check the old password, or compare and store the new one.
 * Nothing here sets the flag back, so a confirmed window stays in the second stage.
 */
#include "shared/windows/pwd_window.h"

#include <QGridLayout>
#include "platform/forms/ui.h"
#include "shared/numbers/vb.h"

#include "platform/forms/keys.h"
#include "shared/login/login.h"

namespace sharedwin {

namespace {
void say(const std::string& text) { forms::ui().msgBox(text); }
}  // namespace

frmPwd::frmPwd() {
  setCaption("Password...");
  // The grid belongs to body(), so the boxes and buttons placed in it become children that Qt
  // deletes with it; the member pointers own nothing.
  auto* grid = new QGridLayout(body());
  lbl.add(new forms::Label("Enter old Passward:", body()));
  lbl.add(new forms::Label("Enter New Passward:", body()));
  lbl.add(new forms::Label("ReEnter New Passward:", body()));
  txtOld = new forms::TextBox(body());
  txtNew = new forms::TextBox(body());
  txtREnt = new forms::TextBox(body());
  for (auto* t : {txtOld, txtNew, txtREnt}) t->setPasswordChar("*");
  cmdOK = new forms::CommandButton("OK", body());
  cmdCancel = new forms::CommandButton("Cancel", body());
  cmdCancel->setCancel(true);
  grid->addWidget(&lbl[0], 0, 0);
  grid->addWidget(txtOld, 0, 1, 1, 2);
  grid->addWidget(&lbl[1], 1, 0);
  grid->addWidget(txtNew, 1, 1, 1, 2);
  grid->addWidget(&lbl[2], 2, 0);
  grid->addWidget(txtREnt, 2, 1, 1, 2);
  grid->addWidget(cmdOK, 3, 1);
  grid->addWidget(cmdCancel, 3, 2);
  // The list type is spelled out because labels and text boxes have different pointer types, from
  // which auto could not deduce one.
  for (auto* w : std::initializer_list<QWidget*>{&lbl[1], txtNew, &lbl[2], txtREnt}) w->setVisible(false);

  txtOld->onKeyPress = [this](int& k) { txtOld_KeyPress(k); };
  txtNew->onKeyPress = [this](int& k) { txtNew_KeyPress(k); };
  txtREnt->onKeyPress = [this](int& k) { txtREnt_KeyPress(k); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
}

void frmPwd::checkOld() {
  // Trimmed like the new password before it is stored, so blanks around either do not matter.
  login::Status s = login::check(vb::Trim(txtOld->text()));
  if (s == login::Status::Accepted) {
    askingNew_ = true;
    for (auto* w : std::initializer_list<QWidget*>{&lbl[1], txtNew, &lbl[2], txtREnt}) w->setVisible(true);
    txtNew->setFocus();
    return;
  }
  if (s == login::Status::WrongPassword || s == login::Status::EmptyPassword)
    say("Your Password is wrong...Try again");
  else
    say(login::describe(s));
  txtOld->setFocus();
}

void frmPwd::txtOld_KeyPress(int& keyAscii) {
  if (keyAscii == forms::key::Return) checkOld();
}

void frmPwd::txtNew_KeyPress(int& keyAscii) {
  if (keyAscii == forms::key::Return) txtREnt->setFocus();
}

void frmPwd::txtREnt_KeyPress(int& keyAscii) {
  if (keyAscii == forms::key::Return) cmdOK->setFocus();
}

void frmPwd::cmdOK_Click() {
  if (!askingNew_) {
    checkOld();
    return;
  }
  // The raw texts are compared, before any trimming: "abc" and "abc " count as different.
  if (txtNew->text() != txtREnt->text()) {
    say("Your ReEntered Passward is wrong..., try again");
    return;
  }
  // Trimming comes before the empty test, so a password of blanks alone is refused too.
  std::string fresh = vb::Trim(txtNew->text());
  if (fresh.empty()) {
    say("The new password must not be empty.");
    txtNew->setFocus();
    return;
  }
  login::Status s = login::setPassword(fresh);
  // A failed store leaves the window open with both entries in place, so OK can be pressed again.
  if (s != login::Status::Accepted) {
    say(login::describe(s));
    return;
  }
  say("Your Passward is successfully changed");
  forms::unload(*this);
}

void frmPwd::cmdCancel_Click() { forms::unload(*this); }

}  // namespace sharedwin
