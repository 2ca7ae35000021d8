// frmTostn: the converter's working window. Three tabs of grids (the points read, the centre
// line, the cross-section readings), the point-file choice, the centre-line settings, the
// offset list and the commands that make a project.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"

namespace tostavi {

// Cell colours of the window's grids: white, and yellow for a chosen offset.
inline constexpr forms::Color kWhite = 0xFFFFFF;
inline constexpr forms::Color kYellow = 0x00FFFF;

// Binds the drawing application to the current drawing, asking first for a drawing file when
// none from a file is open; false (nothing changed) when that is cancelled or cannot be read.
bool ConCAD();
// Asks for a drawing file and makes it the current drawing; false when cancelled or unreadable
// (the drawing layer's description shown).
bool openDrawing();

class frmTostn : public forms::Window {
 public:
  frmTostn();

  forms::TabStrip* sst;
  forms::ControlArray<forms::FlexGridView> MSFG;
  forms::CommandButton* btnFlselect;
  forms::Label* lblFN;
  forms::Label* lbll;
  forms::Frame* fraLC;
  forms::ControlArray<forms::OptionButton> optLC;
  forms::Label* lblFName;
  forms::TextBox* txtFName;
  forms::Frame* fraCen;
  forms::ControlArray<forms::OptionButton> optCen;
  forms::ComboBox* cboRem;
  forms::CommandButton* cmdGetLine;
  forms::CheckBox* chkZ;
  forms::Label* lblStChn;
  forms::TextBox* txtStChn;
  forms::Label* lblChIn;
  forms::TextBox* txtChIn;
  forms::Frame* fraType;
  forms::ControlArray<forms::OptionButton> optType{1};
  forms::CommandButton* cmdCreate;
  forms::CommandButton* cmdCSect;
  forms::CommandButton* cmdTrans;
  forms::ProgressBar* pbr;
  // The offset list.
  forms::Frame* fraOffset;
  forms::ListBox* lst7;
  forms::TextBox* txtp;
  forms::TextBox* txtNp;
  forms::Frame* fraOff;
  forms::ControlArray<forms::OptionButton> optOff;
  forms::Frame* fraSd;
  forms::ControlArray<forms::OptionButton> optSd;
  forms::CommandButton* btnAdd;
  forms::CommandButton* cmdDel;
  forms::CommandButton* cmdCL;

  // The open dialog's file name: the last file picked (kept when the dialog is cancelled).
  std::string diaopFileName;

  void formLoad() override;
  void formUnload(bool& cancel) override;

  // Point files.
  void btnFlselect_Click();
  // Reads the current point file into Orgn, MSFG(0) and the remark list; true when it did.
  bool Filedata();
  const std::string& pointFile() const { return pointFile_; }
  // The step the project's ground levels are rounded to, set by each file read.
  float levelStep() const { return levelStep_; }

  // Centre line and the project.
  void optCen_Click(int Index);
  void cmdCreate_Click();

  // The drawing route: the centre line and the cross-sections picked as 3-D polylines, and the
  // transfer of the two grids.
  void cmdGetLine_Click() { GetLine(); }
  void GetLine();
  void cmdCSect_Click();
  void cmdTrans_Click();

  // The offset list.
  void btnAdd_Click();
  void cmdDel_Click();
  void lst7_KeyDown(int& KeyCode, int Shift);
  void lst7_DblClick();
  void cmdCL_Click();
  void optOff_Click(int Index);
  void txtNp_Change();
  void MSFG_DblClick(int Index);
  std::vector<std::string> offsets() const;

 private:
  void setOffsets(const std::vector<std::string>& entries);
  void fillRemarks(const std::vector<std::string>& remarks);
  void remarksFromOrgn();
  // The new project folder under the projects root for `name` (with "X" appended while taken,
  // each time said), holding the working copy as Road.mdb, the drawings and, `withMain`, the
  // working database as TotStn.tst; the databases are closed for the copies and opened again.
  std::filesystem::path makeProjectFolder(const std::string& name, bool withMain);
  std::string pointFile_;
  float levelStep_ = 0;
};

}  // namespace tostavi
