// frmOpen: the project chooser. It opens an existing project folder, the last project or one
// of the last five, starts a new project, or ends the program. While the user browses, it peeks
// into the project database of the folder shown for the project's name and chainage range.
#pragma once

#include "platform/dao/database.h"
#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/startup/opening.h"
#include "shared/windows/dirlist.h"

namespace road {

class frmOpen : public forms::Window {
 public:
  frmOpen();

  forms::Label* lbltime;
  forms::Timer* tim1;
  forms::Frame* f1;
  forms::CommandButton* cmdNew;
  forms::CommandButton* cmdOpen;
  forms::CommandButton* cmdLast;
  forms::CommandButton* cmdL5;
  forms::CommandButton* cmdexit;
  forms::ControlArray<forms::Label> lbl1;
  forms::Frame* f2;
  forms::ComboBox* drv1;
  forms::TextBox* Text1;
  sharedwin::DirList* Dir1;
  forms::Label* lblName;
  forms::Label* lblChn;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdCancel;
  forms::FlexGridView* MSFG;

  // Fills the recent-projects grid from KZT.KZT.
  void mNu();

  void formLoad() override;
  void queryUnload(bool& cancel) override;
  void tim1_Timer();
  void Dir1_Change();
  void Dir1_KeyPress(int& keyAscii);
  void drv1_Change();
  void Text1_KeyPress(int& keyAscii);
  void cmdOK_KeyPress(int& keyAscii);
  void cmdOK_Click();
  void cmdOpen_Click();
  void cmdCancel_Click();
  void cmdLast_Click();
  void cmdL5_Click();
  void cmdNew_Click();
  void cmdexit_Click();
  void MSFG_DblClick();
  void hover(forms::CommandButton* b, bool emphasise);
  void f1_MouseMove();

  // A project has been opened here and the chooser stayed open (the main window did not take
  // over): Exit then logs the end of the session.
  bool PrjOpn() const { return prjOpn_; }

 private:
  void setFolder(const std::filesystem::path& p);  // Dir1's path, peeking
  void goToRemembered();
  bool tryRemembered();  // the folder of Pelorin.tmp, else the Road folder of home
  void fallBack();       // the home folder, standing for the top of the system drive
  bool prjOpn_ = false;
  bool handingOver_ = false;
  OpenedProject opened_;
};

// The text of the clock: "dddd- D/m/YYYY[time]".
std::string clockText();

}  // namespace road
