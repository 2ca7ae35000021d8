// frmFRL: the grade-point window ("FRL Calculations."). It holds the road's grade line, one row
// per grade point (chainage, grade of the stretch that starts there, formation level), typed in
// edit mode or read from a polyline drawn over the drawn section; Save stores the grid in FRL and
// Attach gives every chainage between the first and the last stored point its level on the grade
// line (gradepoints.h, polylinepick.h). Opened modally by the longitudinal-section window's
// "FRL Calculations"; each opening loads it afresh from FRL.
//
//   frmFRL& w = forms::get<frmFRL>();   // loaded from FRL, outside edit mode
//   w.cmdEdit->press();  ... keys into w.MSFG ...  w.cmdSave->press();  w.cmdAttach->press();
#pragma once

#include <functional>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmFRL : public forms::Window {
 public:
  frmFRL();

  // --- public operations ---
  void Enb();      // edit mode on
  void Dsb();      // edit mode off
  void CalMsfg();  // nothing: the grid's levels are worked out row by row as they are typed
  bool editMode() const { return editMode_; }

  // --- handlers ---
  void cmdEdit_Click();
  bool cmdSave_Click();  // true when the grade line was stored
  void cmdCancel_Click();
  void cmdAttach_Click();
  void cmdVCurve_Click();
  void cmdexit_Click();
  void cmdInsRow_Click();
  void cmdDelRow_Click();
  void cmdcal_Click();
  void cmdcal_KeyPress(int& KeyAscii);  // Ctrl+Enter: the quick listing of a polyline's vertices
  void cmdPick_Click();
  void MSFG_KeyDown(int& KeyCode, int Shift);
  void MSFG_KeyPress(int& KeyAscii);

  // Told when an attach has written levels into the project.
  std::function<void()> onAttached;

  // The vertical-curve window, shown modally by "&VCurve"; installed once at start-up, and the
  // button is enabled when it is.
  static std::function<void()>& curveWindowHook();

  // --- controls ---
  forms::TextBox* txtFRL;
  forms::FlexGridView* MSFG;
  forms::ListBox* lstPL;
  forms::RichTextBox* rtbHelp;
  // The view bar (outside edit mode) and the edit bar (in edit mode), at one place.
  forms::Frame *ff2, *ff1;
  forms::CommandButton *cmdEdit, *cmdAttach, *cmdVCurve, *cmdexit;
  forms::CommandButton *cmdPick, *cmdSave, *cmdcal, *cmdDelRow, *cmdInsRow, *cmdCancel;

 protected:
  void formLoad() override;

 private:
  void PickPL();
  void quickListing();
  bool editMode_ = false;
};

// Joins the window to the longitudinal-section window's "FRL Calculations"; called once at
// start-up.
void connectFRLWindow();
