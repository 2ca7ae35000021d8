// frmStmt: the earthwork statement window. For the range in its two chainage boxes it lists
// every chainage's levels, areas, means and quantities (roaddesign/quantities/statement.h) in
// its grid MSFGS, remembers the range in the project folder's tmp.tmp, writes the statement as a
// workbook and hands it to the haulage window.
//
//   frmStmt& w = forms::get<frmStmt>();
//   w.cboFrChn->setText("00-000");  w.cboToChn->setText("01-000");
//   w.cmdShow_Click();
#pragma once

#include <functional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

namespace road {

// The haulage window, which lives in its own unit: its grid, filled by the statement's
// transfer, and the showing of the window. The button stays disabled until both are installed.
struct HaulageHooks {
  std::function<forms::FlexGrid&()> grid;
  std::function<void()> show;
};
HaulageHooks& haulageHooks();

}  // namespace road

class frmStmt : public forms::Window {
 public:
  frmStmt();

  // --- handlers other code runs ---
  void cmdShow_Click();  // the statement of the range boxes
  void QRA();            // the quantity panel from the statement's totals row
  void chkAll_Click();
  void chkCutArea_Click();
  void cmdExp_Click();
  void cmdSet_Click();
  void cmdSetOK_Click();
  void cmdOK_Click();
  void cmdHollage_Click();
  void cmdExport_Click();
  void cmdexit_Click();

  // The range of the last complete statement (the texts tmp.tmp was given).
  const std::string& statementFrom() const { return stmtFrom_; }
  const std::string& statementTo() const { return stmtTo_; }

  // --- controls ---
  forms::ComboBox *cboFrChn, *cboToChn, *cboDigit;
  forms::CommandButton *cmdShow, *cmdExp, *cmdSet, *cmdHollage, *cmdLayer, *cmdLayers, *cmdexit;
  forms::CheckBox *chkCutArea, *chkImagine;
  forms::ProgressBar* pbr1;
  forms::FlexGridView* MSFGS;
  forms::ControlArray<forms::Label> lbl;

  forms::Frame* Frame3;
  forms::CommandButton *cmdExport, *cmdDetail;
  forms::CheckBox *chkGutter, *chkLayer, *chkGFrl;

  forms::Frame* fraSet;
  forms::ListBox* lstChn;
  forms::Frame* fraSpList;
  forms::CommandButton* cmdAdd;
  forms::ComboBox *cboFr, *cboTo, *cboSpDist;
  forms::CommandButton* cmdSetOK;
  forms::ControlArray<forms::OptionButton> optKm;
  forms::CheckBox* chkAll;

  forms::Frame* fQty;
  forms::CommandButton* cmdOK;

 protected:
  void formLoad() override;
  void formUnload(bool& cancel) override;

 private:
  void showGridAgain();
  std::string stmtFrom_, stmtTo_;
};
