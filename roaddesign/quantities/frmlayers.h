// frmLayers: the road-condition codes of the project. A code row says that from its chainage
// on the road is in one condition (crust cases A to G, or a new alignment); the rows are kept
// in Othr under table number 1. The window edits and saves them, and Attach turns the stored
// rows into formation levels and crust thicknesses. Reached from the tools window.
#pragma once

#include <array>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmLayers : public forms::Window {
 public:
  frmLayers();

  void Enb();  // edit mode on
  void Dsb();  // edit mode off
  void cmdEdit_Click();
  void cmdAddRow_Click();
  void cmdDelRow_Click();
  void cmdSave_Click();
  void cmdCancel_Click();
  void cmdexit_Click();
  void cmdAttach_Click();
  void MSFG_KeyDown(int& KeyCode, int Shift);
  void MSFG_KeyPress(int& KeyAscii);

  forms::FlexGridView* MSFG;
  forms::FlexGridView* MSFG2;
  std::array<forms::Label*, 12> lbl{};  // 0 to 7 the codes, 11 "Codes"
  forms::ControlArray<forms::TextBox> txtG;
  forms::Frame *ff1, *ff2;
  forms::CommandButton *cmdEdit, *cmdAttach, *cmdExport, *cmdExit;
  forms::CommandButton *cmdAddRow, *cmdDelRow, *cmdSave, *cmdCancel;

 protected:
  void formLoad() override;
};

// The first line of the case-thickness file the window writes on Exit.
inline constexpr const char* kCaseFileTitle = "Crust thickness of cases A to G (mm)";
inline constexpr const char* kCaseFileName = "tmp1.tm1";
