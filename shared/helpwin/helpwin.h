// Small windows of the road design program: help, about, design tools, tip of the day and the
// older settings dialog.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

// The help window: the HTML help file of the program folder. Opened modelessly.
class frmHelp : public forms::Window {
 public:
  frmHelp();
  forms::RichTextBox* RTB;
  forms::CommandButton* cmdOK;
  void cmdOK_Click();

  // The help file of the program folder, and what the window says when it is missing (an
  // empty text: nothing, the box stays empty). Each program sets them once at start.
  static std::string& helpFile();
  static std::string& missingMessage();

 protected:
  void formLoad() override;
};
inline constexpr const char* kHelpFileName = "Varnok.htm";

// The about window: title and version, and a button that starts a system-information program.
class frmAbout : public forms::Window {
 public:
  frmAbout();
  forms::Label *picIcon, *lblTitle, *lblVersion, *lblDescription, *lblDisclaimer;
  forms::CommandButton *cmdOK, *cmdSysInfo;
  void cmdOK_Click();
  void cmdSysInfo_Click();

  // Programs tried in turn, looked up on PATH.
  static const std::vector<std::string>& sysInfoPrograms();

 protected:
  void formLoad() override;

 private:
  void StartSysInfo();
};

// The design-tools window.
class frmTools : public forms::Window {
 public:
  frmTools();
  forms::CommandButton *cmdHor, *cmdSuper, *cmdLayers;
  // Open the horizontal-curve window ("Horizontal Curve"), the design tables ("SuperElevation")
  // and the road-condition codes window ("Layers (Grades)"); installed at start-up by the
  // program that has them. A button stays disabled while its hook is not installed.
  static std::function<void()>& horizontalCurveWindowHook();
  static std::function<void()>& designTablesWindowHook();
  static std::function<void()>& layersWindowHook();
};

// Tip of the day: one tip at a time from TIPOFDAY.TXT of the program folder.
class frmTip : public forms::Window {
 public:
  frmTip();
  forms::Label *Label1, *lblTipText, *Picture1;
  forms::CheckBox* chkLoadTipsAtStartup;
  forms::CommandButton *cmdNextTip, *cmdOK;

  void cmdNextTip_Click();
  void cmdOK_Click();
  void chkLoadTipsAtStartup_Click();

  const std::vector<std::string>& tips() const { return tips_; }
  int currentTip() const { return current_; }

  // The start-up choice ("1" show, "0" not), kept in a settings file of the program folder.
  static bool showTipsAtStartup();
  static void setShowTipsAtStartup(bool show);  // throws sys::FileError
  // The tip to show, 1 to `count`, for a draw `unit` from [0, 1] (0 when there is no tip).
  static int tipNumber(std::size_t count, double unit);

 protected:
  void formLoad() override;

 private:
  bool LoadTips(const std::filesystem::path& file);
  void PickTip();
  void DisplayCurrentTip();
  std::vector<std::string> tips_;
  int current_ = 0;
  bool loading_ = false;
};
inline constexpr const char* kTipFileName = "TIPOFDAY.TXT";
inline constexpr const char* kTipSettingsFileName = "Carvelo.ini";

// What the older settings dialog takes from the lines of Setup.ini: each setting a line of the
// file gives (lines it cannot use are passed over; the last of a key counts).
struct SettingsDialogValues {
  std::array<std::optional<std::string>, 7> colours;
  std::optional<std::string> increment;
  std::optional<int> area;  // 0 to 3
  std::optional<int> dashedFormation, dashedGround;
  std::optional<bool> sameGrl;
  int digits = 3;  // the list position of the number of digits
};
SettingsDialogValues readSettingsDialog(const std::vector<std::string>& lines);
// The lines of Setup.ini the dialog keeps as they are when it writes its own settings.
std::vector<std::string> keptSetupLines(const std::vector<std::string>& lines);

// The older form of the drawing and area settings, over Setup.ini of the program folder.
class frmSettings : public forms::Window {
 public:
  frmSettings();
  forms::ControlArray<forms::TextBox> txtCol;
  forms::TextBox* txtCIncr;
  forms::ControlArray<forms::OptionButton> optArea;
  forms::CheckBox *chkFLD, *chkGLD, *chkSameGrl;
  forms::ComboBox *cboDigit, *cboRound;
  forms::CommandButton *cmdOK, *cmdClose;
  void cmdOK_Click();

 protected:
  void formLoad() override;
};
