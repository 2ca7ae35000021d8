/*
 * Builds the login window and decides what follows it. OK passes the typed password to
 * login::check; acceptance unloads the window and runs the onAccepted callback, while a refusal
 * shows a message and leaves the window open for another try. Cancel ends the program, and
 * queryUnload does the same for a close without acceptance. The callback and the note switch are
 * statics shared by all instances, so they can be set before a window exists.
 */
#include "shared/windows/login_window.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QTimer>
#include "platform/forms/ui.h"

#include "shared/login/login.h"
#include "shared/windows/program.h"

namespace sharedwin {

namespace {
void setBold(forms::CommandButton* b, bool on) {
  QFont f = b->font();
  f.setBold(on);
  b->setFont(f);
}
}  // namespace

std::function<void()>& frmLogin::onAccepted() {
  static std::function<void()> f;
  return f;
}

bool& frmLogin::drawingNote() {
  static bool on = true;
  return on;
}

frmLogin::frmLogin() {
  setCaption("Login");
  auto* grid = new QGridLayout(body());
  lblLabels.add(new forms::Label("&User Name:", body()));
  lblLabels.add(new forms::Label("&Password:", body()));
  lblLabels.add(new forms::Label(
      "Please Note : We gives you the facility of taking out-puts in AutoCAD of any Version, but not gives "
      "the License copy of AutoCAD Software. Please refer or take Legal License copy of AutoCAD Software.",
      body()));
  lblLabels[2].setWordWrap(true);
  // The switch is read once, here; changing it later does not affect a window already built.
  lblLabels[2].setVisible(drawingNote());
  txtUserName = new forms::TextBox(body());
  txtUserName->setToolTipText("Enter Your Name Here");
  txtPassword = new forms::TextBox(body());
  txtPassword->setPasswordChar("*");
  txtPassword->setToolTipText("Enter Your Password Here");
  // The buddy gives the label's "&" letter its effect: Alt+U moves to the name box and Alt+P to
  // the password box.
  lblLabels[0].setBuddy(txtUserName);
  lblLabels[1].setBuddy(txtPassword);
  cmdOK = new forms::CommandButton("OK", body());
  cmdOK->setDefault(true);
  cmdCancel = new forms::CommandButton("Cancel", body());
  cmdCancel->setCancel(true);

  grid->addWidget(&lblLabels[0], 0, 0);
  grid->addWidget(txtUserName, 0, 1, 1, 2);
  grid->addWidget(&lblLabels[1], 1, 0);
  grid->addWidget(txtPassword, 1, 1, 1, 2);
  grid->addWidget(&lblLabels[2], 2, 0, 1, 3);
  grid->addWidget(cmdOK, 3, 1);
  grid->addWidget(cmdCancel, 3, 2);
  // Without tracking, Qt reports mouse moves only while a button is held, and the hover handlers
  // below would not run on plain movement.
  setMouseTracking(true);
  body()->setMouseTracking(true);
  cmdOK->setMouseTracking(true);
  cmdCancel->setMouseTracking(true);
  resize(420, 220);

  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdOK->onMouseMove = [this](int, int, double, double) { cmdOK_MouseMove(); };
  cmdCancel->onMouseMove = [this](int, int, double, double) { cmdCancel_MouseMove(); };
  onMouseMove = [this](int, int, double, double) { Form_MouseMove(); };
}

void frmLogin::cmdOK_Click() {
  login::Status s = login::check(txtPassword->text());
  if (s == login::Status::Accepted) {
    // Must be set before the unload, because queryUnload reads it to tell an accepted login from a
    // dismissed one.
    accepted_ = true;
    forms::unload(*this);
    // The callback lives in a static, so nothing of the unloaded window is used from here on.
    if (auto& next = onAccepted()) next();
    return;
  }
  if (s == login::Status::WrongPassword || s == login::Status::EmptyPassword)
    forms::ui().msgBox("Invalid Password, try again!", forms::Buttons::OK, forms::Icon::None, "Login");
  else
    forms::ui().msgBox(login::describe(s), forms::Buttons::OK, forms::Icon::Exclamation, "Login");
  // Selects the whole refused password, so that typing replaces it. The length comes from the
  // QString, in the units that QLineEdit's selection counts.
  txtPassword->setFocus();
  txtPassword->setSelStart(0);
  txtPassword->setSelLength(static_cast<int>(txtPassword->QLineEdit::text().size()));
}

void frmLogin::cmdCancel_Click() { endProgram(); }

// Hovering also takes the focus, so moving over a button takes it out of the text boxes.
void frmLogin::cmdOK_MouseMove() {
  cmdOK->setFocus();
  setBold(cmdOK, true);
}

void frmLogin::cmdCancel_MouseMove() {
  cmdCancel->setFocus();
  setBold(cmdCancel, true);
}

void frmLogin::Form_MouseMove() {
  setBold(cmdOK, false);
  setBold(cmdCancel, false);
}

void frmLogin::queryUnload(bool& cancel) {
  // Closing the login any other way than by a good password ends the program, as Cancel does.
  (void)cancel;
  // The zero timer lets the current close handling return before the program ends. Its context is
  // the application, not this window, so the call still comes if the window is destroyed first.
  if (!accepted_) QTimer::singleShot(0, QCoreApplication::instance(), [] { endProgram(); });
}

}  // namespace sharedwin
