// frmLayerQry: the pavement layers of every chainage of a range in one step. The ticked layer
// rows (name, thickness, widths, area, colour) are written into the NLay row of each chainage
// the list shows, all in one transaction. Opened modally by the record alterations window's
// Layer button.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

class frmLayerQry : public forms::Window {
 public:
  frmLayerQry();

  void Lst2();  // rebuilds lstChn from the range boxes and "Take All Chainages"
  void chkLayer_Click(int Index);
  void txtLyrH_Change(int Index);
  void txtLyrWL_Change(int Index);
  void txtLyrWR_Change(int Index);
  void cmdOK_Click();
  void cmdClose_Click();

  forms::Frame* f1;
  forms::ControlArray<forms::Label> lbl;
  forms::ComboBox *cboFrChn, *cboToChn;
  forms::CheckBox* chkAll;
  forms::ListBox* lstChn;
  forms::Frame* fraLayer;
  forms::ControlArray<forms::CheckBox> chkLayer;
  forms::ControlArray<forms::TextBox> txtLay, txtLyrH, txtLyrWL, txtLyrWR, txtLColor;
  forms::ControlArray<forms::Label> lblArea;
  forms::CommandButton *cmdOK, *cmdClose, *cmdRec, *cmdClear;

 protected:
  void formLoad() override;

 private:
  void area(int k);
  void focusRefused(int k, const std::string& box);
};
