// frmHollage: the lead statement (haulage) of an earthwork statement. The statement window's
// Haulage button copies its rows into the grid and shows the window modally; the user sets the
// lead distances and the soft-strata and useable percentages, types a useable percentage or
// quantity row by row, and Calculate works out strata, differences, the leads and the borrow pit
// (roaddesign/quantities/haulage.h); Export writes the grid to Lead<from>TO<to>.csv. Close
// unloads the window, so every Haulage click starts afresh.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/quantities/haulage.h"

class frmHollage : public forms::Window {
 public:
  frmHollage();

  void MsfgRef();  // columns and headings for the lead distances of the list
  void cmdcal_Click();
  void cmdSet_Click();
  void cmdAdd_Click();
  void lst1_KeyDown(int& KeyCode, int Shift);
  void cmdOK_Click();
  void cmdExport_Click();
  void cmdexit_Click();
  void MSFG_KeyPress(int& KeyAscii);
  void MSFG_SelChange();

  // Reads a lead statement kept in a workbook the user chooses (its current sheet) into the grid,
  // in place of the rows the grid held (quantities::haulageTableFromSheet). No control calls it.
  void XlPut();
  // Writes any grid with a title into a new workbook in the project folder (Grid1.xlsx, Grid2.xlsx
  // ...) and opens it.
  void MsfgPrint(const forms::FlexGrid& g, const std::string& t);

  // The range of the statement whose rows the grid holds; the export is named after it.
  void setStatementRange(const std::string& from, const std::string& to);
  // Lead distances in metres, as the columns are laid out.
  const std::vector<int>& leads() const { return leads_; }

  forms::FlexGridView* MSFG;
  forms::CommandButton *cmdcal, *cmdSet, *cmdExport, *cmdexit;
  forms::ProgressBar* pbr1;
  forms::Frame* f1;
  forms::ListBox* lst1;
  forms::TextBox *txt, *txtSoft, *txtUse;
  forms::CommandButton *cmdAdd, *cmdOK;
  forms::ControlArray<forms::Label> lbl;

 protected:
  void formLoad() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The soft-strata and useable percentages and the leads of the last layout, or nothing when a
  // percentage box holds no percentage (named, with the settings shown and the box focused).
  std::optional<quantities::HaulageSettings> settings();

  std::vector<int> leads_;
  // The "Useable" text of each row as the user last typed it; a calculation writes its result
  // into the cell but keeps working from this.
  std::vector<std::string> useInputs_;
  std::string rangeFrom_, rangeTo_;
};

// Joins the window to the statement window's Haulage button; called once at start-up.
void connectHaulageWindow();
