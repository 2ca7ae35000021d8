// frmOthers: the roadside features ("Road-Details."): linear works and point features along the
// road, each kind on a tab of its own with its grid and code list, kept in table Othr. Edit mode
// lets the user type into the grids and insert and delete rows; Save rewrites both kinds; Export
// writes the grid of the current tab as Oth0.csv or Oth1.csv in the project folder. Opened
// modally from the plan window's "&GIS".
#pragma once

#include <map>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmOthers : public forms::Window {
 public:
  frmOthers();

  void Enb();  // edit mode on
  void Dsb();  // edit mode off
  bool editMode() const { return editMode_; }

  void cmdEdit_Click();
  bool cmdSave_Click();  // true when the table was written
  void cmdCancel_Click();
  void cmdExit_Click();
  void cmdExport_Click();
  void cmdAddRow_Click(int Index);
  void cmdDelRow_Click(int Index);
  void MSFG_KeyDown(int Index, int& KeyCode, int Shift);
  void MSFG_KeyPress(int Index, int& KeyAscii);
  void MSFG_DblClick(int Index);

  forms::TabStrip* SSTPelorin;
  forms::ControlArray<forms::FlexGridView> MSFG;
  forms::ControlArray<forms::Frame> f1;
  forms::ControlArray<forms::CommandButton> cmdAddRow, cmdDelRow;
  // Code labels by index: 101 to 106 the linear works, 201 to 218 the point features.
  std::map<int, forms::Label*> lbl;
  forms::Label* lblNote;
  forms::Frame *ff2, *ff1;
  forms::CommandButton *cmdExit, *cmdExport, *cmdEdit, *cmdSave, *cmdCancel;

 protected:
  void formLoad() override;
  void queryUnload(bool& cancel) override;

 private:
  bool editMode_ = false;
};
