// frmLSect2: the canal longitudinal-section window. It lists the project's canal rows chainage
// by chainage (canal.h), fills its table for a chainage range, imports canal levels from a
// comma-separated file and saves the table into the project and Canl.csv (canalio.h), and draws
// the table into the project's LRod.dxf (canalsheet.h). Opened modally by the key "a" on the
// main window's L-Sect button.
//
//   frmLSect2& w = forms::get<frmLSect2>();   // opens listing every canal row
//   w.cmdData_Click();                         // a file picked in the open dialog
//   w.cmdSave_Click();
//   w.cmdDrawLSect_Click();
#pragma once

#include <functional>

#include "roaddesign/lsection/lsectwindow.h"

class frmLSect2 : public LSectWindow {
 public:
  frmLSect2();

  // --- handlers other code runs (and those of lsectwindow.h) ---
  void cmdShow_Click() override;  // the table of the range boxes
  void cmdData_Click();           // the import ("&Get Data File")
  void cmdSave_Click();           // the table into LSect and Canl.csv
  void cmdDrawLSect_Click() override;
  void chkKmwise_Click() override;
  void UpDn_Change(int Index) override;

  // MinRL and MaxRL are set by the opening fill, Show and the drawing.
  // Told when a save has stored rows of LSect.
  std::function<void()> onStored;

  // --- controls besides those of lsectwindow.h ---
  // txtCol and UpDn: indexes 0 ground line, 1 bed line, 2 background lines, 3 full-supply line,
  // 4 top-of-bank line; shown in the order 0, 1, 3, 4, 2.
  forms::CommandButton *cmdData, *cmdSave;

 protected:
  void formLoad() override;

 private:
  void showLevels(float minRL, float maxRL);
  bool imported_ = false;  // the table holds an import, not yet shown from the project
};

// Joins the window to the key "a" on the main window's L-Sect button; called once at start-up
// with the longitudinal-section window's own connection.
void connectCanalWindow();
