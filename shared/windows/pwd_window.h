// frmPwd: changes the login password in two stages: the old password first, then the new one
// typed twice. The store keeps a salted hash; the window never reads or holds the stored
// password. A store without a password confirms no old password, and an empty new password is
// refused.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

namespace sharedwin {

class frmPwd : public forms::Window {
 public:
  frmPwd();

  forms::ControlArray<forms::Label> lbl;
  forms::TextBox* txtOld;
  forms::TextBox* txtNew;
  forms::TextBox* txtREnt;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;

  void txtOld_KeyPress(int& keyAscii);
  void txtNew_KeyPress(int& keyAscii);
  void txtREnt_KeyPress(int& keyAscii);
  void cmdOK_Click();
  void cmdCancel_Click();

  // True once the old password has been confirmed (the new-password boxes are shown).
  bool askingNew() const { return askingNew_; }

 private:
  void checkOld();
  bool askingNew_ = false;
};

}  // namespace sharedwin
