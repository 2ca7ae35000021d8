// frmStmtLyr: the layer quantity statement window. For the range in its chainage boxes it shows
// the area, mean and quantity of every pavement layer (roaddesign/quantities/layerstmt.h),
// remembers the range in the project folder's tm1.tmp and exports the statement to
// LayersQty<from>to<to>.csv, named after the range of the statement it shows.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmStmtLyr : public forms::Window {
 public:
  frmStmtLyr();

  bool cmdShow_Click();  // true when a statement was made
  void cmdExp_Click();
  void cmdexit_Click();

  forms::ComboBox *cboFrChn, *cboToChn, *cboDigit;
  forms::CommandButton *cmdShow, *cmdExp, *cmdexit;
  forms::FlexGridView* MSFG;
  forms::ProgressBar* pbr1;
  forms::ControlArray<forms::Label> lbl;

 protected:
  void formLoad() override;

 private:
  std::string stmtFrom_, stmtTo_;
  bool haveStatement_ = false;
};
