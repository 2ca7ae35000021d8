// frmHorCurve: the horizontal-curve window ("Horizontal Curve Design."). One record of table HCur
// per curve, seeded from the plan's apexes each time the window loads; the user sets radius and
// design speed, presses Calculate for the transition length and the curve's elements and
// chainages, saves them and moves between curves. "Design Table" hands the calculated curve to
// the setting-out tables.
//
// The calculation is plan::designCurve (curve.h), the records plan::seedCurves and the rest of
// curverecords.h; here are the controls, the messages and the window state.
#pragma once

#include <functional>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"
#include "roaddesign/plan/curve.h"
#include "roaddesign/plan/curverecords.h"

class frmHorCurve : public forms::Window {
 public:
  frmHorCurve();

  // --- public operations ---
  void ShowRec();  // the current record of road::RsHCur
  void Enb();      // edit mode on
  void Dsb();      // edit mode off
  bool editMode() const { return fraSc->visibleFlag(); }
  // The last calculation that was not refused, and the boxes it was made from.
  const plan::CurveDesign& design() const { return design_; }
  const plan::CurveInput& designInput() const { return input_; }
  // True while "Design Table" would hand over: a calculation since the record was shown, with
  // the radius, bearings, speed and apex chainage unchanged since.
  bool designCurrent() const { return current_; }

  // Shows the setting-out tables of the handed-over curve, modally. "Design Table" is enabled
  // when one is installed.
  static std::function<void(const plan::CurveHandOver&)>& designTableHook();

  // --- handlers ---
  void cmdcal_Click();
  void cmdDesign_Click();
  void cmdNew_Click();
  void cmdEdit_Click();
  void cmdDel_Click() {}  // the button has no action
  void cmdSave_Click();
  void cmdCancel_Click();
  void cmdexit_Click();
  void cmdRec_Click(int Index);  // 0 first, 1 previous, 2 next, 3 last

  // --- controls ---
  forms::TextBox *txtCNo, *txtRadius, *txtFB1, *txtFB2, *txtV, *txtApexChn, *txtRW, *txtNCam;
  forms::CheckBox* chkLsFormula;
  forms::Label *lblAngle, *lblLs, *lblS, *lblTs, *lblEs, *lblThita, *lblDc, *lblLc, *lblK;
  forms::Label *lblXc, *lblYc;  // hidden, with their captions
  forms::Label *lblSC, *lblEC;
  forms::Label* lblNC;  // hidden, with its caption
  forms::CommandButton *cmdcal, *cmdDesign;
  // New, Edit, Del and Close; Save and Cancel at the same place; the moves.
  forms::Frame *fraNEDX, *fraSc, *fraRec;
  forms::CommandButton *cmdNew, *cmdEdit, *cmdDel, *cmdexit, *cmdSave, *cmdCancel;
  forms::ControlArray<forms::CommandButton> cmdRec;

 protected:
  void formLoad() override;
  void formActivate() override;

 private:
  void buildLayout();
  void wireHandlers();
  void seedFromPlan();
  plan::CurveRecordTexts shownTexts() const;
  // The boxes as they stand, as Calculate and Save read them.
  plan::CurveInput typedBoxes() const;
  void focusBox(plan::CurveBox box);
  void refuseCalculation(const std::string& message, plan::CurveBox box);
  void showError(const std::exception& e);

  bool newRecord_ = false;
  bool current_ = false;
  // The boxes and results are the record's as shown: no box changed, no calculation since.
  bool shownUnchanged_ = false;
  plan::CurveDesign design_;
  plan::CurveInput input_;
};
