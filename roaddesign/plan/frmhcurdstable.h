// frmHCurDsTable: the setting-out tables of one horizontal curve ("Horizontal Curve Design
// Table"). The horizontal-curve window hands its current curve over into the labels and shows this
// window modally; the user picks the offset interval and the extra width and presses Design for
// the offsets along the transition and along the long chord of the arc, exports them with the
// curve's elements as "<layer>.csv" in the project folder, and draws the curve into LRod.dxf.
//
// The tables, the sheet and the figure are plan::offsetTables, plan::settingOutSheet and
// plan::settingOutFigure (settingout.h); here are the controls, the messages and the binding.
// The window reads and writes no table of the project.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/plan/curve.h"
#include "roaddesign/plan/settingout.h"

class frmHCurDsTable : public forms::Window {
 public:
  frmHCurDsTable();

  // Fills the twelve received labels from the curve window's hand-over, in its order.
  void receive(const plan::CurveHandOver& h);
  // The curve's elements as the two windows show them (those of the curve window as it stands,
  // empty when it is closed).
  plan::CurveElementTexts elementTexts() const;

  // --- handlers ---
  void cmdDesign_Click();
  void cmdExport_Click();
  void cmdDraw_Click();
  void cmdSElev_Click();  // "...": the design tables

  // --- controls ---
  // Received from the curve window.
  forms::Label *lblRadius, *lblEC, *lblNC, *lblSC, *lblLc, *lblLs, *lblRW, *lblBB, *lblFB, *lblSElev,
      *lblJiva, *lblNorCamber;
  forms::ComboBox *cboCurInterval, *cboEW;
  forms::TextBox *txtLyr, *txtSiz;
  forms::Frame* fraCad;               // "CAD Plotting": layer, text size, Draw
  forms::FlexGridView *MSFG, *MSFG1;  // transition, arc
  forms::CommandButton *cmdDesign, *cmdExport, *cmdDraw, *cmdSElev;

 protected:
  void formLoad() override;

 private:
  void buildLayout();
  // Both tables back to their two empty rows.
  void clearTables();
};
