// frmPelorin: shows the projects root and lets the user choose another folder; OK writes it
// into set.ini of the program folder. The "drives" are the top of the folder tree and the home
// folder.
#pragma once

#include <functional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"
#include "shared/windows/dirlist.h"

namespace sharedwin {

class frmPelorin : public forms::Window {
 public:
  frmPelorin();

  forms::ControlArray<forms::Label> lbl;
  forms::ComboBox* Drive1;
  DirList* Dir1;
  forms::Label* lblDD;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;

  void formLoad() override;
  void Drive1_Change();
  void cmdOK_Click();
  void cmdCancel_Click();

  // Told the folder once OK has written it into set.ini (a program that keeps the root in
  // memory takes it from here).
  static std::function<void(const std::string&)>& onChosen();
};

// The entries of a drive list: the top of the folder tree and the home folder.
std::vector<std::string> driveEntries();

}  // namespace sharedwin
