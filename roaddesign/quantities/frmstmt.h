// frmStmt: the earthwork statement window. For the range in its two chainage boxes it lists
// every chainage's levels, areas, means and quantities (roaddesign/quantities/statement.h) in
// its grid MSFGS, remembers the range in the project folder's tmp.tmp, writes the statement as a
// workbook and hands it to the haulage window.
//
//   frmStmt& w = forms::get<frmStmt>();
//   w.cboFrChn->setText("00-000");  w.cboToChn->setText("01-000");
//   w.cmdShow_Click();
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

namespace road {

// The haulage window, which lives in its own unit: its grid, filled by the statement's
// transfer, and the showing of the window, told the range of the statement the rows come from.
// The button stays disabled until both are installed.
struct HaulageHooks {
  std::function<forms::FlexGrid&()> grid;
  std::function<void(const std::string& from, const std::string& to)> show;
};
HaulageHooks& haulageHooks();

// Makes the main window's Statement button and the end of its batch run open the statement
// window modally.
void connectStatementWindow();

}  // namespace road

// The quantity, rate and amount boxes: 0–3 quantities, 4–7 rates, 8–11 amounts, 20 the total.
// There are no boxes 12 to 19.
class QraBoxes {
 public:
  forms::TextBox& operator[](int i) const;
  forms::TextBox* add(int i, forms::TextBox* box);

 private:
  std::array<forms::TextBox*, 21> boxes_{};
};

class frmStmt : public forms::Window {
 public:
  frmStmt();

  // --- handlers other code runs ---
  void cmdShow_Click();                         // the statement of the range boxes
  void cmdShow_KeyPress(int& KeyAscii);         // line feed (Ctrl+Enter): the left/right detail layout
  void MSFGS_KeyDown(int& KeyCode, int Shift);  // F7: the quantity panel
  void QRA();                                   // the quantity panel from the statement's totals row
  void txtQRA_Change(int Index);
  void optKm_Click(int Index);
  void cmdLayer_Click();
  void chkAll_Click();
  void chkCutArea_Click();
  void cmdExp_Click();
  void cmdSet_Click();
  void cmdSetOK_Click();
  void cmdOK_Click();
  void cmdHollage_Click();
  void cmdExport_Click();
  void cmdexit_Click();
  void cmdDetail_Click();  // the area detail of the range as AreaDetail<from>TO<to>.csv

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
  QraBoxes txtQRA;
  forms::CommandButton* cmdOK;

 protected:
  void formLoad() override;
  void formActivate() override;
  void formUnload(bool& cancel) override;

 private:
  void showGridAgain();
  bool qraBusy_ = false;  // the amounts are being written back
  std::string stmtFrom_, stmtTo_;
  bool haveStatement_ = false;
};
