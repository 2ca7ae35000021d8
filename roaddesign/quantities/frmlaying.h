// frmLaying: the laying chart of a chainage range. The user keeps a list of offsets, a maximum
// height and an area method; Correct charts the levels and the thickness of the new layer at
// those offsets with its areas and quantities, Export writes the chart to a comma-separated file,
// and Ctrl+Enter on Correct raises the stored formation levels where the layer would be thinner
// than the least thickness. Opened modally from the main window's Laying menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

class frmLaying : public forms::Window {
 public:
  frmLaying();

  void Refr();  // columns and headings for the confirmed offsets
  void cmdCorrect_Click();
  void cmdCorrect_KeyPress(int& KeyAscii);
  void cmdExport_Click();
  void cmdSet_Click();
  void cmdAdd_Click();
  void cmdDel_Click();
  void cmdOK_Click();
  void cmdClose_Click();

  // Offsets confirmed by the last OK, metres, centre first.
  const std::vector<float>& Ofs() const { return ofs_; }
  // Told after a correction stored raised levels.
  std::function<void()> onStored;

  forms::ComboBox *cboFrChn, *cboToChn;
  forms::TextBox *txtHt, *txtHtm;
  forms::CheckBox* chkMN;
  forms::OptionButton *optAvg, *optCS;
  forms::CommandButton *cmdCorrect, *cmdSet, *cmdExport, *cmdClose;
  forms::FlexGridView* MSFG;
  forms::ProgressBar* pbr1;
  forms::Frame* f1;
  forms::CheckBox* chkBM;
  forms::ListBox* lst1;
  forms::CommandButton *cmdAdd, *cmdDel, *cmdOK;

 protected:
  void formLoad() override;

 private:
  void showGridAgain();
  std::vector<float> ofs_;
  // The range texts of the chart on screen, which its export is named after.
  std::string chartFrom_, chartTo_;
  bool charted_ = false;
};

// Joins the window to the main window's Laying menu; called once at start-up.
void connectLayingWindow();
