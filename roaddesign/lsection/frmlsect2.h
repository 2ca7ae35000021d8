// frmLSect2: the canal longitudinal-section window. It lists the project's canal rows chainage
// by chainage (canal.h), fills its table for a chainage range, imports canal levels from a
// comma-separated file and saves the table into the project and Canl.csv (canalio.h), and draws
// the table into the project's LRod.dxf (canalsheet.h). Opened modally by the key "a" on the
// main window's L-Sect button.
//
//   frmLSect2& w = forms::get<frmLSect2>();   // opens listing every canal row
//   w.cmdData_Click();                         // a file picked in the open dialog
//   w.cmdSave_Click();
//   w.cmdDrawLSect_Click();
#pragma once

#include <functional>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmLSect2 : public forms::Window {
 public:
  frmLSect2();

  // --- handlers other code runs ---
  void cmdShow_Click();  // the table of the range boxes
  void cmdData_Click();  // the import ("&Get Data File")
  void cmdSave_Click();  // the table into LSect and Canl.csv
  void cmdDrawLSect_Click();
  void cmdConnect_Click();
  void cmdexit_Click();
  void cboHScale_Change();
  void chkGLD_Click();
  void chkFLD_Click();
  void chkKmwise_Click();
  void UpDn_Change(int Index);
  void layerNameRule();  // txtPLName from the two chainage boxes

  // The window's lowest and highest level, set by the opening fill, Show and the drawing.
  float MinRL = 32000, MaxRL = 0;
  // Told when a save has stored rows of LSect.
  std::function<void()> onStored;

  // --- controls ---
  forms::ComboBox *cboFrChn, *cboToChn;
  forms::CommandButton* cmdShow;
  forms::FlexGridView* MSFGS;
  forms::Label *lblMn, *lblMx;
  forms::TextBox *txtDtm, *txtPLName;
  forms::ComboBox* cboHScale;
  forms::TextBox* txtVScale;
  forms::CheckBox *chkGLD, *chkFLD;
  // Indexes 0 ground line, 1 bed line, 2 background lines, 3 full-supply line, 4 top-of-bank
  // line; shown in the order 0, 1, 3, 4, 2.
  forms::ControlArray<forms::TextBox> txtCol;
  forms::ControlArray<forms::UpDown> UpDn;
  forms::CheckBox* chkKmwise;
  forms::ComboBox* cboPart;
  forms::CommandButton *cmdDrawLSect, *cmdConnect, *cmdData, *cmdSave, *cmdexit;
  forms::ProgressBar* pbr1;

 protected:
  void formLoad() override;

 private:
  void showLevels(float minRL, float maxRL);
};

// Joins the window to the key "a" on the main window's L-Sect button; called once at start-up
// with the longitudinal-section window's own connection.
void connectCanalWindow();
