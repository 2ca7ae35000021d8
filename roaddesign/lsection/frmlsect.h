// frmLSect: the longitudinal-section window. For the chainage range of its two boxes it lists
// the centre levels, heights, distances and side levels of every chainage (table.h), proposes a
// datum, keeps the settings of the drawing and draws the section into the project's LRod.dxf
// (roadsheet.h), whole or part by part. Opened modally by the main window's L-Sect button.
//
//   frmLSect& w = forms::get<frmLSect>();     // opens on the whole project, table filled
//   w.cboFrChn->setText("00-000");  w.cboToChn->setText("01-000");
//   w.cmdShow_Click();
//   w.cmdDrawLSect_Click();
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "roaddesign/lsection/lsectwindow.h"

class frmLSect : public LSectWindow {
 public:
  frmLSect();

  // The drawing of the table on screen into LRod.dxf, saved and shown at once (or, inside a
  // part-wise run, at the run's end).
  void DrawSect();

  // --- handlers other code runs (and those of lsectwindow.h) ---
  void cmdShow_Click() override;  // the table of the range boxes
  void cmdDrawLSect_Click() override;
  void cmdFRL_Click();  // the grade-point window; the table is filled again when it closes
  void chkGut_Click();
  void chkNull_Click();
  void chkCarg_Click();
  void chkCrst_Click();
  void chkFrl_Click();
  void chkKmwise_Click() override;
  void UpDn_Change(int Index) override;

  // The grade-point window, shown modally by "FRL Calculations"; it answers whether levels were
  // attached. Installed once at start-up; the button is enabled when it is.
  static std::function<bool()>& frlWindowHook();
  // Told when levels were attached from this window.
  std::function<void()> onLevelsStored;

  // MinRL and MaxRL are set by every fill and by the drawing.

  // --- controls besides those of lsectwindow.h ---
  forms::CheckBox *chkGut, *chkNull, *chkCarg;
  forms::Frame* fraMark;
  forms::CheckBox* chkNtive;
  forms::Frame* fraFormation;
  forms::CheckBox *chkCrst, *chkFrl, *chkGrade;
  forms::Label* lblLap;
  forms::TextBox* txtLap;
  forms::CommandButton* cmdFRL;

 protected:
  void formLoad() override;
  void formActivate() override;

 private:
  enum class Fill { Done, Empty, Failed };
  // The table for the range boxes. `quiet`: an empty range is left to the caller to say.
  // `afterWindow`: the refill as a window opened from here returns, which leaves out a refusal of
  // the project file that window has just shown.
  Fill fill(bool quiet, bool afterWindow = false);
  void showColumns(int first, forms::CheckBox* box);
  void drawParts();
  // The state of a part-wise run, which saves and shows the drawing once at its end.
  struct Run {
    bool stop = false;  // a refusal or a failed binding: no later part is drawn
    bool drew = false;  // some part went into the drawing
    bool frlOK = true;
    std::vector<std::string> notes;  // for the run's closing message
    std::optional<lsection::CurveDesign> design;  // the stored vertical-curve design, read once
  };
  Run* run_ = nullptr;
};

// Joins the window to the main window's L-Sect button, and the canal window to the key "a" on
// it; called once at start-up.
void connectLSectWindow();
