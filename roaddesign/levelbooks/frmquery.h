// frmQuery: the record alterations window. Over one chainage range (or every chainage) it
// raises or lowers stored levels, turns formation levels into ground levels or sets them from
// the ground levels, shifts chainages, and writes marked design fields. It changes stored rows
// only (no area is worked out again) and each change is all or nothing. Opened modally from the
// main window, which reloads its chainage when this window has closed.
//
//   forms::get<frmQuery>().showModal();
#pragma once

#include <array>
#include <functional>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"
#include "roaddesign/levelbooks/alterations.h"

class frmQuery : public forms::Window {
 public:
  frmQuery();

  // Where the Layer and Records buttons go (the pavement-layer window and the parameter sheet);
  // the buttons stay disabled while nothing is installed.
  static std::function<void()>& layerWindowHook();
  static std::function<void()>& recordsWindowHook();

  // --- handlers ---
  void chk_Click(int Index);
  void chkExt_Click();
  void chkCam_Click();
  void chkPer_Click();
  void optCam_Click();
  void chkAll_Click();
  void txt_KeyPress(int Index, int& KeyAscii);
  void cmdOK_Click();
  void cmdChn_Click();
  void cmdGRL_Click();
  void cmdFRL_Click();
  void cmdGRLFRL_Click();
  void cmdFRLGRL_Click();
  void cmdLayer_Click();
  void cmdRec_Click();
  void cmdClose_Click();

  // --- controls ---
  forms::ControlArray<forms::CheckBox> chk;
  std::array<forms::TextBox*, 24> txt{};  // value boxes 2, 3 and 6 to 23 (none for 0, 1, 4, 5)
  forms::ComboBox *cboFill, *cboCut;
  forms::Frame *fGutL, *fGutR;
  forms::ControlArray<forms::OptionButton> optLGut, optRGut;
  forms::CheckBox *chkExt, *chkCam, *chkPer;
  forms::Frame* fraCam;
  forms::ControlArray<forms::OptionButton> optCam;
  forms::Frame* f1;
  forms::CheckBox* chkAll;
  forms::ControlArray<forms::Label> lbl;  // 39 "To", 40 "From"
  forms::ComboBox *cboFrChn, *cboToChn;
  forms::Frame* f;
  forms::CommandButton *cmdChn, *cmdGRL, *cmdFRL, *cmdGRLFRL, *cmdFRLGRL;
  forms::CommandButton *cmdLayer, *cmdOK, *cmdRec, *cmdClose;
  forms::ProgressBar* pbr1;
  forms::Label* Label1;

 protected:
  void formLoad() override;

 private:
  void buildPanel(QWidget* host);
  void buildRange(QWidget* host);
  void showBox(int k, bool shown);
  void levels(levelbooks::LevelChange op, float x);
  levelbooks::DesignPanel panel() const;
  // The range as the boxes and "Take All Chainages" give it.
  std::vector<std::size_t> range(const std::vector<std::string>& texts) const;
  bool rangeStarts(const std::vector<std::string>& texts) const;
  void progress(double percent);

  bool extClicked_ = false;
  bool camberClicked_ = false;
};

// Joins the window to the main window's File > Quary; called once at start-up.
void connectQueryWindow();
