// frmWidths: the road-width report window. For the range in its two chainage boxes it lists the
// widths, edge and null-point levels and sloping lengths of every chainage
// (roaddesign/quantities/widths.h) and exports the grid to WidthRL.csv in the project folder.
//
//   frmWidths& w = forms::get<frmWidths>();   // loads: headings, the project's range, Show
//   w.cmdExp_Click();
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmWidths : public forms::Window {
 public:
  frmWidths();

  void cmdShow_Click();
  void cmdExp_Click();
  void cmdexit_Click();

  forms::ComboBox *cboFrChn, *cboToChn;
  forms::CommandButton *cmdShow, *cmdExp, *cmdexit;
  forms::FlexGridView* MSFG;
  forms::ProgressBar* pbr1;

 protected:
  void formLoad() override;

 private:
  void showGridAgain();
};
