// The version screen and the information screen that open the field-book program.
#pragma once

#include <random>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

namespace fieldbook {

// The version screen: leaves on the first tick of its timer and shows the information screen.
class frmSplash : public forms::Window {
 public:
  frmSplash();
  forms::ControlArray<forms::Label> lblTitle;
  forms::Label* lblVer;
  forms::Timer* Timer1;
  void Timer1_Timer();

 protected:
  void formLoad() override;
};

// The moving line of the information screen, in twips: it swings between about 1,000 and
// 3,800 twips, 25 twips a step.
struct SwingingLine {
  int left = 3360;
  bool rightward = true;
  // One step: move, then turn beyond 3,800 or at 1,000 and below.
  void step();
};

// The information screen: OK (shown after the first tick of `tim`) goes on to the login.
class frmStart : public forms::Window {
 public:
  frmStart();
  forms::ControlArray<forms::Label> lbl;
  forms::Label* Label1;
  forms::Label* lbl2;
  forms::CommandButton* cmdOK;
  forms::Timer* tim;
  forms::Timer* Timer1;

  void tim_Timer();
  void Timer1_Timer();
  void cmdOK_Click();

  const SwingingLine& line() const { return line_; }

 protected:
  void formLoad() override;

 private:
  SwingingLine line_;
  std::mt19937 random_;
};

}  // namespace fieldbook
