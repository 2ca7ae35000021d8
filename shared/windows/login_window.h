// frmLogin: the password login of the road design and field-book programs.
//
// The typed password is checked against the salted hash of the login store (shared/login);
// the window never holds the stored password. A store that is missing, unreadable or holds no
// password refuses every password with a message saying why; Cancel still ends the program.
// Tries are not limited; the user name is asked for and never read.
#pragma once

#include <functional>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

namespace sharedwin {

class frmLogin : public forms::Window {
 public:
  frmLogin();

  forms::ControlArray<forms::Label> lblLabels;
  forms::TextBox* txtUserName;
  forms::TextBox* txtPassword;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;

  // What a good password opens, run after the window has been unloaded (the chooser of the
  // road design program, the working window of the field-book program).
  static std::function<void()>& onAccepted();
  // Whether the window carries the note on the drawing program (the road design program's
  // login does; set before the window is first made).
  static bool& drawingNote();

  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdOK_MouseMove();
  void cmdCancel_MouseMove();
  void Form_MouseMove();

  void queryUnload(bool& cancel) override;

 private:
  bool accepted_ = false;
};

}  // namespace sharedwin
