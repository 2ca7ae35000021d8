// frmPrview: the cross-section of the main window drawn as a sheet on screen. The user zooms
// and pans it, steps to the next or previous chainage (PgUp, PgDn), checks and saves through the
// main window, and keeps the background-graph setting in Prv.ini of the program folder. The left
// button drags ground readings to new offsets and levels, written into the main window's grid;
// the right button released on the sheet closes the window. "&Plot" chooses a printer and
// "&OK" prints the section's offsets. Opened modally from the main window's grid ("p" or the
// right button).
//
// Every redraw reads the main window's grid afresh (Prev); the sheet itself is laid out by
// sectiondraw::previewSheet and only played here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"
#include "roaddesign/sectiondraw/pick.h"
#include "roaddesign/sectiondraw/sheet.h"

class frmPrview : public forms::Window {
 public:
  frmPrview();

  // The background-graph setting of Prv.ini in the program folder: on unless the file's first
  // line turns it off (no file: on). Throws sys::FileError when the file cannot be read.
  static bool backgroundSetting();

  // Draws the section of `G` (the main window's grid) with the main window's settings.
  void Prev(forms::FlexGrid& G);
  // A text turned to read upwards from (X, Y), its top at X - 6, on the sheet.
  void VerTxt(std::int32_t X, std::int32_t Y, const std::string& S);
  // The stroke-font text from (X, Y) upwards; Y ends where the pen stopped.
  void VTxt(std::int32_t X, std::int32_t& Y, const std::string& S);
  // The next (up) or previous chainage of the main window's list, loaded and drawn.
  void NChn(bool up);

  void chkBKG_Click();
  void chkUPto_Click();
  void cmdP_Click();  // zoom in
  void cmdM_Click();  // zoom out
  void cmdO_Click();  // the sheet fitted to the viewport, at its corner
  void cmdPa_Click();
  void cmdChk_Click();
  void cmdSave_Click();
  void cmdClose_Click();
  void pic_KeyDown(int& KeyCode, int Shift);
  void pic_MouseDown(int Button, int Shift, double X, double Y);
  void pic_MouseMove(int Button, int Shift, double X, double Y);
  void pic_MouseUp(int Button, int Shift, double X, double Y);
  void pic2_MouseDown(int Button, int Shift, double X, double Y);
  void pic2_MouseMove(int Button, int Shift, double X, double Y);
  void lblOrtho_Click();
  void cmdShowPrint_Click();
  void cmdCancel_Click();
  void cmdPrint_Click();

  // --- the sheet of the last drawing ---
  std::int32_t PrvDtm = 0;
  double CmUnit = 0;
  std::int32_t MUnit = 0;
  std::array<std::int32_t, 2> PrvOrg{};
  float PrvFnt = 0;
  int GrdDash = 0, FrmDash = 0;
  bool PanOn = false;
  std::int32_t PicX = 0, PicY = 0, BoxX = 0, BoxY = 0;
  // The section table and the ground segments of the last drawing.
  const sectiondraw::Sheet& sheet() const { return sheet_; }
  // The sheet picture's size as zoom keeps it (single precision, picture units).
  float picWidth() const { return picW_; }
  float picHeight() const { return picH_; }
  // Picking and dragging on the sheet, with its pick record PickPt.
  const sectiondraw::Picker& picker() const { return picker_; }
  // The printer's orientation: 1 portrait, 2 landscape.
  int printerOrientation() const { return orientation_; }

  // --- controls ---
  forms::PictureBox *pic2, *pic;
  forms::CheckBox *chkBKG, *chkUPto;
  forms::CommandButton *cmdP, *cmdM, *cmdO, *cmdPa, *cmdChk, *cmdSave, *cmdClose;
  forms::Label *lblOrtho, *lblCo, *lTip;
  forms::Shape* s1;
  forms::CommandButton* cmdShowPrint;
  forms::Frame *f1, *f2;
  forms::ControlArray<forms::OptionButton> optLand;
  forms::Label *lbl, *lblPtrName;
  forms::CommandButton *cmdPrint, *cmdCancel;

 protected:
  void formLoad() override;
  void formActivate() override;

 private:
  void redraw();
  void play(const sectiondraw::Sheet& s);
  // The picture at the new size, unless that is beyond the zoom's limits (false then).
  bool zoom(bool in);
  void setPictureSize(float w, float h);
  // The screen sheet's values with the main window's boxes as they are now.
  sectiondraw::PickScale pickScale() const;
  void showPick();

  sectiondraw::Picker picker_;
  sectiondraw::SheetState screen_;  // the values of the last drawing on screen
  forms::PrinterChoice printer_;    // the last choice of the printer dialog
  int orientation_ = 1;

  sectiondraw::Sheet sheet_;
  float picW_ = 0, picH_ = 0;
};

// Joins the preview to the main window's grid ("p" and the right button); called once at
// start-up.
void connectPreviewWindow();
