// frmMain: the main window of an open project. It lists the project's chainages, holds one
// cross-section (grid of readings, design panels, pavement layers), the drawing and number
// settings, the fill and cut volumes of the remembered range, and the menus and buttons that
// open the project's other windows.
//
//   if (!forms::get<frmMain>().openProject("/home/u/Road/NH4")) { ... back to the chooser ... }
//
// Close (its button, File > New/Open or the close box) writes Setup.ini and the recent-projects
// list, closes the project and calls road::onMainWindowClosed.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/section/setup_ini.h"
#include "shared/conv/fieldrange.h"

namespace fitting {
struct GroundRefusal;
}

class frmMain : public forms::Window {
 public:
  frmMain();
  ~frmMain() override;

  // Opens the project of `projectFolder` and shows the window. On a failed connection the
  // message is shown, nothing stays open or on screen, and false comes back: the caller goes
  // back to the project chooser (road::onMainWindowClosed is not called then).
  bool openProject(const std::string& projectFolder);

  // --- public operations ---
  void Initl();   // the grid back to its heading and an empty centre reading
  void Enb();     // edit mode on
  void Dsb();     // edit mode off
  void Conct();   // connects to the project of road::PrjPath (throws on failure)
  void CQty();    // fill and cut volumes of the remembered range into lblQ(0) and lblQ(1)
  void FndDtm();  // the datum of the section in the grid into txtDtm
  void sV();      // the project at the top of the recent-projects list
  bool editMode() const;

  // --- handlers other code runs ---
  void cmdexit_Click();  // the close sequence
  void cmdEdit_Click();
  void cmdCancel_Click();
  void cmdExport_Click();
  void mnuSettings_Click();
  // File > Quary: the record alterations window, then the selected chainage loaded again.
  void mnuQry_Click();
  // Opens the record alterations window modally; installed at start-up. File > Quary stays
  // disabled while there is none.
  static std::function<void()>& queryWindowHook();
  // Opens the level-book window modally; installed at start-up. C-Sect > Field Book stays
  // disabled while there is none.
  static std::function<void()>& levelBookWindowHook();
  // Opens the laying-chart window modally; installed at start-up. Laying > Laying Chart stays
  // disabled while there is none.
  static std::function<void()>& layingWindowHook();
  // Opens the longitudinal-section window modally; installed at start-up. L-Sect stays disabled
  // while there is none.
  static std::function<void()>& lsectWindowHook();
  // Opens the canal longitudinal-section window modally ("a" on L-Sect); installed at start-up
  // beside the longitudinal-section window's hook.
  static std::function<void()>& canalWindowHook();
  // Fills lstChn with every chainage of LSect in index order, the last one current; run again
  // by windows that change the stored chainages.
  void fillChainageList();
  // Opens the plan window modally; installed at start-up. Plan > Plan stays disabled while there
  // is none.
  static std::function<void()>& planWindowHook();
  // Opens the preview of the section modally; installed at start-up. The grid's "p" and its
  // right button do nothing while there is none.
  static std::function<void()>& previewWindowHook();
  // The preview of the section on screen, unless a reading without a ground level, a level or
  // datum beyond a level's range (sectiondraw::levelRefusal) or a drawing scale below 1
  // (sectiondraw::scaleRefusal) refuses it.
  void showPreview();
  void cmdOK_Click();
  void cmdOK_KeyPress(int& KeyAscii);
  void cmdcolor_Click();
  void UpDn_Change(int Index);
  void txtCol_LostFocus(int Index);
  void chkFLD_Click();
  void chkGLD_Click();
  void txPName_LostFocus();

  // The settings as Setup.ini carries them, and back.
  road::SetupValues setupValues() const;
  void applySetupValues(const road::SetupValues& v);

  // Check, calculation and batch
  void cmdChk_Click();  // the Check command: its checks, then the whole fit with the grid hidden
  bool ChkMe();         // the fit without the command's own checks; true when it ran to its end
  bool checkSection();  // cmdChk_Click that tells whether the fit ran to its end
  // The median check: a fit of the section on screen that also reads the chainage's median
  // record from road::RsMedian. No command runs it.
  void ChkDe();
  // The unchecked fit: the section on screen fitted without the Check's checks of the panels
  // and without its Mirror copies. No command runs it.
  void OmGan();
  void cmdcal_Click();      // the plain area calculation
  bool calculateSection();  // cmdcal_Click that tells whether the calculation ran to its end
  void mnuAuto_Click();
  void chkSS_Click(int Index);
  void cmdStart_Click();                   // the batch over the chosen range
  void cmdStart_KeyPress(int& KeyAscii);   // Ctrl+J: formation levels and layer thicknesses
  void cmdDraw_KeyPress(int& KeyAscii);    // Ctrl+J / Ctrl+G over every chainage
  std::vector<std::string> BatchFailures;  // chainages the last run could not process
  // True while a run goes over section after section (the batch, Ctrl+J, Ctrl+G): a save the
  // project file does not take, or a load the file refuses (replaced, moved or damaged), then
  // ends the run, instead of a message for every later section.
  bool SectionRun = false;
  int ExtendCountL = 0, ExtendCountR = 0;  // readings the completion added since the load
  int OftDigits = 2;
  float MeetOft = 0;  // offset of the last meeting point of the median check, metres
  void wireCheckHandlers();
  struct CheckState;
  std::shared_ptr<CheckState> checkState_;

  // Drawing the section (frmmain_draw.cpp)
  void cmdDraw_Click();   // the section on screen into the project drawing Road.dxf
  void cmdDwg_Click();    // Clear Drawing: every drawn section out of Road.dxf, after a question
  void cmdTitle_Click();  // the title text, behind AcadOn
  // The first reading of the grid without a ground level (an empty G.R.L., or one reading 0),
  // which the drawing and the preview would draw at 0 m. Rows the program inserted are passed
  // over: their ground of 0 is ground at 0 m.
  fitting::GroundRefusal readingWithoutGround() const;
  // That reading shown at its G.R.L. cell with its refusal and `stops` ("Nothing was drawn.");
  // true when there is one.
  bool refuseWithoutGround(const std::string& stops);
  void wireDrawHandlers();
  bool NoBatch = true;  // false while the batch runs: no datum question
  int AreaDgt = 1;      // area digits of the last Draw
  bool AcadOn = false;
  // A run (the batch, Ctrl+J, Ctrl+G) draws all its sections, then saves and shows the drawing
  // once: beginDrawRun before its first section, endDrawRun after the last, which returns the
  // lines its closing message adds (drawings that left something out, a failed connection or
  // save).
  void beginDrawRun();
  std::vector<std::string> endDrawRun();
  struct DrawRun;
  std::shared_ptr<DrawRun> drawRun_;

  // --- window state ---
  bool CorrMade = false;
  std::string CurSd = "C";
  bool OldSec = false;
  float RndStp = 0.005f;
  // The template's centre X in use: the last the settings took (the template box holds it once
  // OK has checked it).
  std::string TmplInUse = "13";
  // The rounding step, the offset increment and the chainage increment the settings last took
  // (see cmdOK_Click); New steps by the chainage increment in use.
  std::string RoundInUse = "0.005", OIncrInUse, IncrInUse = "25";
  // The rounding step of levels in `text` (the box "Round Figer :"), read by the one number rule
  // (fitting::roundingStepOf): the check and its batch, the area calculation, the preview's drag,
  // the longitudinal section and the vertical curves round levels to it, so "5mm" is no step of
  // 5 m and "1e38" none at all.
  static road::Checked roundingStepOf(std::string_view text);
  bool AskUser = true;
  bool WarnNoMeet = true;
  bool BatchDraw = false;

  // Grid keys, rows and chainage management
  void MSFG_KeyDown(int& KeyCode, int Shift);
  void MSFG_KeyPress(int& KeyAscii);
  void MSFG_MouseUp(int Button, int Shift, double x, double y);
  void MSFG_SelChange();
  void cmdAddRow_Click();  // a reading before the current row (on the centre: one at the end)
  void cmdDelRow_Click();
  void cmdClr_Click();    // the inserted rows go
  void cmdClear_Click();  // every layer box cleared
  void cmdNew_Click();
  // False when the rename failed (the chainage is gone, or the database refused it), which it
  // has shown; a name the user cancels or that is refused as a name is no failure.
  bool cmdRen_Click();
  void cmdDel_Click();
  // Deletes the list's current chainage after the question; sets DelDone once it is deleted.
  // False when the delete failed, which it has shown.
  bool DelD();
  void cmdRmvX_Click();
  void cmdShifting_Click();
  void cmdShift_Click();
  void wireGridHandlers();
  float LstOft = 0;  // offset of the last reading when Enter started the next one
  float OldVal = 0;  // value of the grid's current cell when selected or emptied (Esc)
  bool DelDone = false;
  bool askToEdit();  // the edit-mode question; true when edit mode is on afterwards
  void gridKeyPress(int KeyAscii);

  // --- controls ---
  forms::FlexGridView* MSFG;
  forms::TextBox *txtChn, *txtDtm, *txPName;
  forms::Label *lblChnCap, *lblDtmCap, *lblPNameCap, *lblPath;
  forms::Frame* fChn;
  forms::ListBox* lstChn;
  forms::CommandButton *cmdRmvX, *cmdBtChn, *cmdDel, *cmdRen;
  forms::Frame *f1, *f2, *f3;
  forms::CommandButton *cmdExit, *cmdstat, *cmdLSect, *cmdEdit, *cmdNew;
  forms::CommandButton *cmdCancel, *cmdClr, *cmdSave, *cmdCal, *cmdChk;
  forms::CommandButton *cmdDelRow, *cmdAddRow;
  forms::CommandButton *cmdShifting, *cmdLayer, *cmdExport, *cmdTitle;
  forms::Frame* FMain;
  forms::ComboBox* cboScale;
  forms::CommandButton* cmdDraw;
  forms::Frame* Frame1;
  forms::Label *lblFL, *lblCL, *lblFR, *lblCR, *lblFT, *lblCT, *lblGL, *lblGR, *lblGT;
  forms::ControlArray<forms::Label> lblQ;
  forms::Label* lblPrint;  // lines the window prints on itself

  // Design panels.
  forms::Frame* fRW;
  forms::OptionButton *optWTot, *optWLR;
  forms::TextBox *txtTW, *txtLW, *txtRW;
  forms::Frame* fG;
  forms::CheckBox *chkLG, *chkRg;
  forms::ControlArray<forms::TextBox> txtDDrn, txtWDrn, txtGSlp, txtGOSlp, txtDGNp;
  forms::CommandButton* cmdTW;
  forms::CheckBox* chkWC;
  forms::Frame* fWC;
  forms::TextBox *txtLOft, *txtLrl, *txtROft, *txtRrl;
  forms::Frame* F4;
  forms::ControlArray<forms::TextBox> txtCamWt, txtCamHt, txtCamber, txtCrgCam, txtSldCam, txtExCamWt,
      txtMidA;
  forms::CheckBox *chkPer, *chkMirror, *chkExCamWt, *chkMid;
  forms::Label* lblDontTake;
  forms::Frame* FSlv;
  forms::OptionButton *optN, *optR, *optL;
  forms::Frame* FSlp;
  forms::ComboBox *cboCut, *cboFill;

  // Settings frame.
  forms::Frame* fraSet;
  forms::ComboBox *cboKmDgt, *cboCIncr, *cboRound, *cboDgOft, *cboDigit;
  forms::Frame* Frame3;
  forms::ControlArray<forms::OptionButton> optArea;
  forms::Label* lblFillTxt;
  forms::TextBox *txtFillTxt, *txtDist, *txtOIncr, *txtTmpl;
  forms::CheckBox *chkAlignment, *chkDist, *chkCOS, *chkNilQty, *chkGut, *chkSameGrl, *chkNewSame;
  forms::Frame* Frame4;
  forms::OptionButton *optTy, *optFx;
  forms::Frame* Frame2;
  forms::ControlArray<forms::TextBox> txtCol;
  forms::ControlArray<forms::UpDown> UpDn;
  forms::CheckBox *chkFLD, *chkGLD;
  forms::CommandButton *cmdcolor, *cmdOK;

  // Pavement layers.
  forms::Frame* fraLayer;
  forms::ControlArray<forms::CheckBox> chkLayer;
  forms::ControlArray<forms::TextBox> txtLay, txtLyrH, txtLyrWL, txtLyrWR, txtLColor;
  forms::ControlArray<forms::Label> lblArea;
  forms::CheckBox* chkArea;
  forms::CommandButton *cmdClear, *cmdLyrOK, *cmdLyrCancel;
  forms::ControlArray<forms::CheckBox> chkSideCut;
  forms::ControlArray<forms::TextBox> txtSideCut;

  // Shifting.
  forms::Frame* fShift;
  forms::OptionButton *optSLeft, *optSRight;
  forms::TextBox* txtShift;
  forms::CommandButton *cmdShift, *cmdCancl;

  // Automatic calculations.
  forms::Frame* ff5;
  forms::ComboBox *cboFrChn, *cboToChn;
  forms::ControlArray<forms::CheckBox> chkSS;
  forms::CommandButton *cmdStart, *cmdCancel1, *cmdDwg;

  // Menus.
  forms::Menu *mnuFile, *mnuPlan1, *mnuLaying, *s2, *s1, *mnuHelp;
  forms::MenuItem *mnuNwOpen, *mnuInsert, *mnuPath, *mnuSaveas, *sp5, *mnuProjInfo, *mnuQry, *sp1, *mnuExit;
  forms::MenuItem *mnuPlan, *mnuLay, *mnuSettings, *mnuAuto, *mnuFB, *mnuDesigns, *mnupwd;
  forms::MenuItem *mnuHlpHelp, *sp2, *mnuAbout;

  // Loading, saving, design panels and layers
  void lstChn_DblClick();  // runs DoubleClick
  // Loads the chainage on screen again after another window changed its stored rows, unless it
  // is being edited.
  void reloadShownChainage();
  void DoubleClick();    // loads the chainage of lstChn's current entry, all of it or nothing
  void cmdSave_Click();  // stores the section with its layers, then the volumes
  bool SavMe();          // stores the section (LSect and CSect); true when it stored
  void Clr();            // removes the inserted and calculated rows from the grid
  void chkMirror_Click();
  void chkPer_Click();
  void chkExCamWt_Click();
  void chkMid_Click();
  void chkWC_Click();
  void optWLR_Click();
  void optWTot_Click();
  void txtTW_LostFocus();
  void cmdTW_Click();
  void cmdLayer_Click();
  void cmdLyrOK_Click();
  void cmdLyrCancel_Click();
  void chkLayer_Click(int Index);
  void txtLyrH_Change(int Index);
  void txtLyrWL_Change(int Index);
  void txtLyrWR_Change(int Index);
  void wireSectionHandlers();
  // The chainage list's keys: Enter loads, Delete or "d" deletes, F2 or "r" renames, "g" puts
  // the section's lowest level into the datum box.
  void lstChn_KeyDown(int& KeyCode, int Shift);
  void lstChn_KeyPress(int& KeyAscii);
  bool LoadFailed = false;  // a failed load blocks Edit until a chainage loads
  // The section as it was loaded or last saved here. A Save compares the stored section with it
  // and asks before it writes over a change made since (by another program or window).
  struct LoadedSection;
  std::shared_ptr<LoadedSection> loaded_;
  // How long a Save waits, with the busy pointer, for another program's write to the project
  // to end: well beyond the longest such write (the field book's send of a whole book), so that
  // a Save never fails while one runs.
  std::chrono::milliseconds SaveWait{30000};

 protected:
  void formLoad() override;
  void queryUnload(bool& cancel) override;

 private:
  void buildLayout();
  void buildPanels(QWidget* host);
  void buildSettings(QWidget* host);
  void buildLayers(QWidget* host);
  void buildSideFrames(QWidget* host);
  void buildMenus();
  void readSetup();
  void writeSetup();  // reports a failure and goes on
  void finishClose();
  void showError(const std::exception& e);
  // While a section is being edited: says it must be saved first and gives Save the focus.
  bool refuseWhileEditing();

  bool closing_ = false;
};
