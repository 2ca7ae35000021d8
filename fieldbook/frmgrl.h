// frmGrl: the field-book window. The entry grid of readings beside a column of command buttons,
// the progress bar of whole-book work and the menus; the field book's file, its caption and
// the unsaved-changes flag.
//
// The window is a shell: reading and writing books is grlfile's, the chainage texts are
// chainage's; the window asks its questions through forms::ui().
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fieldbook/gridkeys.h"
#include "fieldbook/grlfile.h"
#include "fieldbook/levels.h"
#include "fieldbook/settings.h"
#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"

namespace fieldbook {

// Widths of the book's columns (twips), in the entry grid and the change-point list.
inline constexpr int kColWidths[kCols] = {900, 700, 650, 700, 700, 700, 700, 830, 920, 1600};

// What a window holding a grid does when its size changes (sizes in twips): it stays at least half
// the screen wide and high, and the grid fills it but for `sideRoom` beside it and 1,110 below.
struct ResizeStep {
  enum Kind { Nothing, SetWidth, SetHeight, SizeGrid } kind = Nothing;
  int width = 0, height = 0;  // the window's new width or height, or the grid's size
  bool operator==(const ResizeStep&) const = default;
};
ResizeStep resizeRule(int windowWidth, int windowHeight, int screenWidth, int screenHeight,
                      int sideRoom = 2100);
// Applies the rule to window `w` and its `grid` (a failure is shown in a message box).
void applyResizeRule(forms::Window& w, QWidget& grid, int sideRoom);

// Runs `f`; an error it raises is shown in a message box and ends it.
template <class F>
void reported(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

class frmGrl : public forms::Window {
 public:
  frmGrl();

  // --- the field book ---
  // The file of the book; empty while it has none.
  const std::filesystem::path& bookPath() const { return bookPath_; }
  bool Changed = false;  // unsaved changes
  std::string CurSd = "C";
  Level CurHI;   // the height of instrument carried on (from loading, the reduction, the entry)
  Level LastRd;  // the last staff reading
  EntryState entryState() { return {CurSd, CurHI, LastRd, Changed}; }

  // The grid's reading rows (1 to Rows - 1) and back.
  std::vector<Row> gridRows() const;
  void setGridRows(const std::vector<Row>& rows);

  // --- public operations ---
  // Loads `file` into the grid when it is a field book; otherwise reports it and leaves the
  // window as it was. True when it loaded.
  bool op(const std::filesystem::path& file);
  void Sv();   // the book at the top of the recent list
  void mNu();  // the recent list as the items mnuX1 to mnuX4

  // --- commands ---
  void cmdNew_Click();
  void cmdOpen_Click();
  bool cmdSave_Click();  // true when the book was stored
  bool mnuSaveAs_Click();
  void mnuAppend_Click();
  void mnuX_Click(int index);  // 1 to 4
  bool cmdExit_Click();        // true when the program was ended
  void MnuHelp1_Click();
  void mnuAbout_Click();
  void mnuPass_Click();
  void mnuSetPath_Click();

  // Entry grid (keys, clipboard, rows) and the reduction.
  void MSFG_KeyPress(int& KeyAscii);
  void MSFG_KeyDown(int& KeyCode, int Shift);
  void MSFG_SelChange();
  void cmdIns_Click();
  void cmdInss_Click();
  void cmdDel_Click();
  void cmdDels_Click();
  void cmdCal_Click();
  // The key buttons: the grid gets the focus, then the key goes through the grid's dispatch.
  void sendKey(char key);
  // A stand-in for the reading entry behind the entry-sequence keys ('\r' Enter after its
  // check, 'l', 'r', 'p', 'c', '*'); without one the reading entry runs.
  static std::function<void(frmGrl&, char)>& entrySequence();

  // --- exchange files and the change-point list ---
  void cmdExpTxt_Click();  // the grid as <book>.csv
  void cmdImpExl_Click();  // a workbook's current sheet into the grid
  void cmdCP_Click();      // the change-point window
  void Check1_Click();

  // --- the settings frame ---
  void cmdList_Click();  // shows the frame; the grid takes nothing until OK
  void cmdAdd_Click();
  void lstOft_KeyDown(int& KeyCode, int Shift);
  void cmdOK_Click();
  void chkOft_Click();
  void chkAdd_Click();
  // The settings the controls show, and back (the click actions of the options run).
  Settings settings() const;
  void setSettings(const Settings& s);
  OffsetTables Oft;  // the fixed offsets in force, filled by OK
  // The chainage increment the entry steps by: the settings file's, then the last one the box
  // held that is an increment.
  std::string IncrInUse = "10";

  // Hover effects.
  void buttonMouseMove(forms::CommandButton* b);
  void Form_MouseMove();

  // --- the export frame: the transfer into a road project ---
  void Enb();  // the editing state: frame hidden, main buttons enabled
  void Dsb();  // the export state: frame shown, main buttons disabled
  void cmdExport_Click();
  void cmdCancel_Click();
  void cmdTr_Click();
  void chkFRL_Click();
  void cmdSel_Click();
  // The project picker ("Select Project", "*.mdb", from the home Road folder): the chosen project
  // database, or nothing when cancelled or left at "Road.mdb".
  std::optional<std::filesystem::path> pickProject();
  // Sends the reduced levels as formation levels into the project of lblProj.
  void CFrl();
  // Ctrl+Enter on Transfer: the levels into the readings of a project chosen with the picker.
  void cmdTr_KeyPress(int& KeyAscii);
  void optName_Click(int index);
  void optWLR_Click();
  void optWTot_Click();
  void optGut_Click(int index);
  void Cal();  // keeps the gutter's top width, bottom width, depth and slopes consistent

  // --- controls ---
  forms::FlexGridView* MSFG;
  forms::ProgressBar* pbr1;
  forms::CommandButton *cmdDel, *cmdDels, *cmdIns, *cmdInss, *cmdList, *cmdNew, *cmdOpen, *cmdCal, *cmdCP,
      *cmdSave, *cmdExit, *cmdExpTxt, *cmdImpExl, *cmdExport, *cmdL, *cmdR, *cmdS, *cmdP;
  forms::Menu *mnuFile, *mnuTools, *mnuHelp;
  forms::MenuItem *mnuNew, *mnuOpen, *mnuSaveAs, *mnuSave, *mnuAppend, *mnuX1, *mnuX2, *mnuX3, *mnuX4,
      *mnuExit;
  forms::MenuItem *mnuSettings, *mnuExport, *mnuExcel, *mnuImport, *mnuSetPath, *mnuPass;
  forms::MenuItem *MnuHelp1, *mnuAbout;
  forms::Frame* ff;
  forms::ComboBox *cboIncr, *cboSide;
  forms::CheckBox *chk005, *chkFinal, *chkAdd, *chkOft, *chkAuto;
  forms::TextBox *txtAdd, *txtOft;
  forms::ListBox* lstOft;
  forms::Label *lblOft, *lblOftDel;
  forms::OptionButton *optLeft, *optRight, *optBoth;
  forms::CommandButton *cmdAdd, *cmdOK;
  forms::Frame *fExport, *Frame2, *f3, *fG, *fSlopes;
  forms::CheckBox *chkFRL, *chkLG, *chkRg;
  forms::CommandButton *cmdSel, *cmdTr, *cmdCancel;
  forms::Label *lblProj, *lblCrgW;
  std::array<forms::OptionButton*, 4> optName;
  std::array<forms::OptionButton*, 2> optGut;  // 0 "Slope (X:1)", 1 "Top Width"
  forms::OptionButton *optWLR, *optWTot;
  forms::TextBox *txtName, *txtSurvey, *txtSubDiv, *txtDiv, *txtLW, *txtRW, *txtTW, *txtTopW, *txtDDrn,
      *txtWDrn, *txtCrgWid;
  forms::ComboBox *cboGIS, *cboGOS, *cboFill, *cboCut;
  forms::Frame* fraImport;
  forms::CheckBox* Check1;
  std::vector<forms::CommandButton*> buttons() const;  // the eighteen command buttons

  static constexpr const char* kNoNameCaption = "VarnokGRL-NoName.grl";
  static constexpr const char* kCaptionPrefix = "VarnokGrl-";

 protected:
  void formLoad() override;
  void queryUnload(bool& cancel) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Shows `path` as the book of the window.
  void setBook(const std::filesystem::path& path);
  // Asks for a new book name in the save dialog; nothing when cancelled or "*.grl".
  std::optional<std::filesystem::path> askName();
  // Names a new file for Save and Save As: the dialog, the normalised name, the question over
  // an existing file and the template copy. Nothing when cancelled or failed (reported).
  std::optional<std::filesystem::path> nameNewFile(bool firstSave);
  bool writeGrid(const std::filesystem::path& file);
  // The save question of Open and the recent items; false when the user cancelled or the save
  // did not store.
  bool askToSave();
  // Fills grid rows from `book.rows`, starting at `firstRow`.
  void fillRows(const Book& book, int firstRow);
  void moveDown();
  // A message for a failed open or append.
  static std::string openFailure(const std::exception& e);

  void wireGrid();
  void buildSettings();
  void buildExport();
  bool inCal_ = false;
  void buildExchange();
  void readSettingsFile();
  void entryKey(char key);
  void reduceBook();  // Cal's work, inside a grid handler
  KeyContext keyContext();
  // Runs a grid handler: its error is shown (but permission denied), the selection-change
  // check runs once afterwards on the cell that has become current.
  template <class F>
  void gridHandler(F f);
  bool inHandler_ = false;
  // Moves made while a book is loaded or a grid filled are no user's moves: no check runs.
  struct QuietMoves {
    explicit QuietMoves(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~QuietMoves() { flag_ = old_; }
    bool& flag_;
    bool old_;
  };

  std::filesystem::path bookPath_;
  std::filesystem::path dialogFolder_;  // the folder of the book last shown
  // Where the book dialogs open: the book's folder, else the projects root, else home.
  std::filesystem::path dialogStart() const;
};

}  // namespace fieldbook
