// frmPlan: the plan window ("For Plan of Road"). It keeps the horizontal alignment of the open
// project, one row per apex with its name, chainage and fore bearing, in the apex grid MSFG and
// in table Plan, and shows the distances, back bearings and angles worked out from them. From it
// the user exports the bearing statement, opens the roadside features, draws the plan into the
// project drawing LRod.dxf from the settings panel fSet, takes apexes from a polyline drawn
// there, and places the cross-section readings in it as 3-D points.
//
// Referring to the window while it is closed loads it hidden with the stored plan:
//   const forms::FlexGrid& apexes = *forms::get<frmPlan>().MSFG;
//   float speed = vb::Val(forms::get<frmPlan>().txtSpeed->text());
// The settings panel's boxes are read as texts (txtXCor->text(), cboHScale->text() ...); a
// number is the leading number of the text (vb::Val).
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmPlan : public forms::Window {
 public:
  frmPlan();

  // --- public operations ---
  void Enb();      // edit mode on
  void Dsb();      // edit mode off
  void CalMsfg();  // the grid's distances, back bearings and angles; a failure is shown
  bool editMode() const { return editMode_; }
  bool settingsShown() const { return fSet->visibleFlag(); }

  // --- handlers ---
  void cmdEdit_Click();
  bool cmdSave_Click();  // true when the table was written
  void cmdCancel_Click();
  void cmdInsRow_Click();
  void cmdDelRow_Click();
  void cmdExport_Click();
  void cmdOthers_Click();
  void cmdExit_Click();
  void cmdDS_Click();  // the design tables
  void cmdSet_Click();
  void cmdSet_KeyPress(int& KeyAscii);
  void cmdCan_Click();
  void cboFrom_Click();
  // The plan drawing, its point picks and the binding of the drawing (frmplan_draw.cpp).
  void cmdDraw_Click();
  void cmdPick_Click();
  void cmdPickT_Click();
  void cmdConnect_Click();
  void Command1_Click();  // the apexes from a polyline picked in the drawing
  void cmd3D_Click();     // every cross-section reading as a 3-D point along the road
  void cboTo_Click();
  void MSFG_KeyDown(int& KeyCode, int Shift);
  void MSFG_KeyPress(int& KeyAscii);

  // --- controls ---
  forms::FlexGridView* MSFG;
  // View bar (outside edit mode) and edit bar (in edit mode), at the same place.
  forms::Frame *ff2, *ff1;
  forms::CommandButton *cmdEdit, *cmdExport, *cmdOthers, *cmd3D, *cmdExit;
  forms::CommandButton *cmdSave, *Command1, *cmdDelRow, *cmdInsRow, *cmdCancel;
  forms::CommandButton *cmdSet, *cmdConnect;
  // Curve data.
  forms::TextBox *txtSpeed, *txtRadius;
  forms::CommandButton* cmdDS;
  // Road width: index 0 the road width, 1 the carriageway, 2 the land to acquire.
  forms::Frame* fraRW;
  forms::TextBox *txtRoadWidth, *txtCarrage, *txtAqLand;
  forms::ControlArray<forms::CheckBox> chkFix, chkGLD;
  forms::ControlArray<forms::TextBox> txtCol;
  forms::ControlArray<forms::UpDown> UpDn;
  // Settings panel of the plan drawing.
  forms::Frame* fSet;
  forms::TextBox *txtXCor, *txtYCor, *txtTXCor, *txtTYCor;
  forms::CommandButton *cmdPick, *cmdPickT;
  forms::TextBox *txtSiz, *txtLenLine, *txtNorth;
  forms::ComboBox *cboHScale, *cboScale;
  forms::ComboBox *cboFrom, *cboTo;
  forms::TextBox* txtPLName;
  forms::CheckBox *chkApex, *chkDet;
  forms::CommandButton *cmdDraw, *cmdCan;

 protected:
  void formLoad() override;
  void formActivate() override;
  void queryUnload(bool& cancel) override;

 private:
  void buildLayout();
  void buildSettings();
  void wireHandlers();
  void showError(const std::exception& e);
  bool ConLRod();
  void PlnBrg();
  void pickPoint(const char* prompt, forms::TextBox* x, forms::TextBox* y);
  bool editMode_ = false;
};
