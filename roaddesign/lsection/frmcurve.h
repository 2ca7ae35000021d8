// frmCurve: the vertical-curve window ("Vertical Curve Design."). The apex grid shows the grade
// points of the grade-point window as they stand there (saved or not), with the grade of every
// stretch, the change of grade at every apex and the curve lengths of the stored design; the user
// types a curve length at each apex, chooses an interval and designs the curves (vcurve.h). The
// point grid shows the stored design until a new one replaces it; "Save && &Attach" stores it in
// VCur and writes its levels into the project, "Export TO &Excel" writes VCurve.csv. Design
// refuses, by apex row and cell, what it cannot use (the cell made current); Save & Attach takes
// only a point grid worked out from the apex grid and interval as they stand, or the stored
// design as the window opened on it.
//
//   frmCurve& w = forms::get<frmCurve>();   // loads both grids
//   ... keys into w.MSFG1 ...  w.cmdDesign->press();  w.cmdAttach->press();
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/lsection/vcurve.h"

class frmCurve : public forms::Window {
 public:
  frmCurve();

  // --- handlers ---
  void cmdDesign_Click();
  void cmdAttach_Click();
  void cmdExport_Click();
  void cmdClose_Click();
  void MSFG1_KeyDown(int& KeyCode, int Shift);
  void MSFG1_KeyPress(int& KeyAscii);

  // Opens an empty row in the point grid at row r, the rows below moved down with their kinds.
  void inrw(int& r);

  // The kind of each row of the point grid (index = grid row; row 0 the heading's).
  const std::vector<lsection::PointKind>& kinds() const { return kinds_; }

  // --- controls ---
  forms::Label* lbl;
  forms::ComboBox* cboCI;
  forms::FlexGridView *MSFG1, *MSFG;
  forms::CommandButton *cmdDesign, *cmdAttach, *cmdExport, *cmdClose;
  forms::ProgressBar* pbr1;

 protected:
  void formLoad() override;

 private:
  void showPoints(const std::vector<lsection::PointRow>& rows);
  std::vector<lsection::PointRow> pointRows() const;
  std::vector<lsection::PointKind> kinds_;
  // What the point grid was worked out from: the interval and the apex grid at the last design,
  // or at opening for the stored design shown then; none after a refused design or opening.
  struct Inputs {
    std::string interval;
    std::vector<lsection::ApexCells> apexes;
    friend bool operator==(const Inputs&, const Inputs&) = default;
  };
  Inputs inputs() const;
  std::optional<Inputs> shownFrom_;
};

// Joins the window to the grade-point window's "&VCurve"; called once at start-up.
void connectCurveWindow();
