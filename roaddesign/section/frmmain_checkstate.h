// The main window's side of its fits: the engines' snapshot of the design panels, the form-level
// values, the area labels and the message sink, and the copies between them and the window's
// controls. The Check command, the area calculation and the further fits that stand beside the
// Check (frmmain_variants.cpp) all copy through these functions.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "roaddesign/fitting/check.h"
#include "roaddesign/section/frmmain.h"

// The engine's state for this window: the snapshot of the panels, the form-level values, the
// area labels, and the message sink that shows the program's message boxes and moves the focus
// to the window's controls by name.
struct frmMain::CheckState : fitting::FitMessages {
  explicit CheckState(frmMain& w);

  // The window's own FndDtm on the grid it shows, which is the grid the check works on.
  static fitting::DatumHook datumHook(frmMain& w);

  fitting::Answer msgBox(std::string_view text, fitting::Buttons buttons, std::string_view title) override;
  // A name the table does not hold, or a control that cannot take the focus, moves nothing.
  void setFocus(std::string_view control) override;

  frmMain& win;
  fitting::Panels panels;
  fitting::FormVars vars;
  fitting::AreaLabels labels;
  fitting::Check check;
  std::map<std::string, std::function<void()>> focus;
  std::string checkedChn;  // the chainage of the last check
};

namespace checkpanels {

// The design panels into the engine's snapshot.
void readPanels(const frmMain& w, fitting::Panels& p);
// Back into the window what a fit may have rewritten: the width boxes, the right-side copies, the
// camber and shoulder boxes, the existing-carriageway option and the datum.
void writePanels(frmMain& w, const fitting::Panels& p);
void readLabels(const frmMain& w, fitting::AreaLabels& l);
void writeLabels(frmMain& w, const fitting::AreaLabels& l);
// Every control a fit names for the focus: the design panels, the grid "MSFG", "txtDtm",
// "cmdDraw" and the rounding step box "cboRound".
std::map<std::string, std::function<void()>> focusTable(frmMain& w);

// A fit of the section on screen: the panels, labels and form-level values (corrections, the
// completion's extension counts per chainage, offset digits, the level range, the last meeting
// offset, the rounding step) go into the window's CheckState, `engine` runs on it, and everything it may have
// rewritten comes back into the window. Returns what the engine returns.
bool runOnWindow(frmMain& w, const std::function<bool(frmMain::CheckState&)>& engine);

}  // namespace checkpanels
