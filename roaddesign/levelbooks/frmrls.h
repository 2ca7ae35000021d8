// frmRls: the level-book window. It lists the stored readings of a chainage range with their
// offsets and ground and formation levels (Show), copies that table into a workbook (Goto Excel)
// and, from the "Field Book" frame that Ctrl+Enter on Goto Excel shows or hides, generates a
// levelling field book from the table into a workbook (OK). It only reads the project.
//
// Each workbook is saved in the project folder under the first free name (FieldBook1.xlsx ...,
// LevelTable1.xlsx ...) and opened in the desktop's spreadsheet program.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/levelbooks/levelbook.h"

namespace sheet {
class Workbook;
}

namespace levelbooks {

class frmRls : public forms::Window {
 public:
  frmRls();

  void cmdShow_Click();                   // fills the table for the range in the chainage boxes
  void cmdExcel_Click();                  // the table into a workbook
  void cmdExcel_KeyPress(int& KeyAscii);  // Ctrl+Enter shows or hides the "Field Book" frame
  void cmdOK_Click();                     // the field book into a workbook
  void cmdexit_Click();

  forms::ComboBox *cboFrChn, *cboToChn;
  forms::ControlArray<forms::Label> lbl;  // 0 T.B.M., 1 staff, 2 distance, 3 to, 4 from
  forms::CheckBox* chkOft;
  forms::CommandButton *cmdShow, *cmdExcel, *cmdExit;
  forms::FlexGridView* MSFG;
  forms::ProgressBar* pbr1;
  forms::Frame* fff;
  forms::TextBox* txtTBM;
  forms::ComboBox *Combo1, *cboHD;
  forms::OptionButton *optGRL, *optFRL;
  forms::CommandButton* cmdOK;

  // Where the book's sights come from; unset, each run seeds a source from the clock.
  Random randomSource;

 protected:
  void formLoad() override;

 private:
  // Saves the workbook under the first free name `stem`N.xlsx of the project folder and opens
  // it; says so only when it cannot be saved or shown.
  void saveAndShow(const sheet::Workbook& book, const std::string& stem, int failedCells,
                   const std::string& firstFailure);
};

// Lets the main window's "Field Book" menu item show the window.
void connectLevelBookWindow();

}  // namespace levelbooks
