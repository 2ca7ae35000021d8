// frmStrata: the strata entry window, a scratch sheet for the strata of a cross-section. Ten
// reading grids, one per kind of ground, on the pages of a tab strip; the strata boxes choose
// which pages are offered. Typing and command keys work as in the grid of readings
// (roaddesign/quantities/stratakeys.h). It reads and stores nothing.
//
// F11 in the main window's grid shows it without blocking the main window. "Save && Close" only
// hides it, so the next F11 shows the entries again; Cancel and the close box unload it.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/quantities/stratakeys.h"

class frmStrata : public forms::Window {
 public:
  frmStrata();

  void Initl();  // every grid empty, the side back to left
  void chkStrata_Click(int Index);
  void cmdAddRow_Click();
  void cmdDelRow_Click();
  void cmdCheck_Click();
  void cmdSave_Click();
  void cmdCancel_Click();
  void MSFG_SelChange(int Index);
  void MSFG_KeyDown(int Index, int& KeyCode, int Shift);
  void MSFG_KeyPress(int Index, int& KeyAscii);

  const road::StrataState& state() const { return state_; }

  forms::Frame* fraStrata;
  forms::ControlArray<forms::CheckBox> chkStrata;
  forms::TabStrip* SST;
  forms::ControlArray<forms::FlexGridView> MSFG;
  forms::Frame* Frame1;
  forms::ControlArray<forms::Label> lblL, lblR, lblT;
  forms::CommandButton *cmdAddRow, *cmdDelRow, *cmdCheck, *cmdSave, *cmdCancel;

 protected:
  void formLoad() override;

 private:
  forms::FlexGridView& currentGrid();
  road::StrataState state_;
};

namespace road {
// Lets F11 in the main window's grid show the window, and the main window's close unload it.
void connectStrataWindow();
}  // namespace road
