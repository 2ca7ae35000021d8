// The one way program code talks to the user: message boxes, input boxes, file, folder and
// printer choice, beeps, and showing windows modally or modelessly.
//
// Programs install the Qt implementation (forms::QtUi) in main(); tests install
// forms::ScriptedUi, which records every message and answers from a script. Code calls
// forms::ui().msgBox(...) and never a Qt dialog directly.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace forms {

class Window;

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Answer { OK, Cancel, Yes, No };

const char* toString(Buttons b);
const char* toString(Answer a);

// A file-dialog filter in the "Description|*.ext|Description 2|*.a;*.b" form.
struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;  // "*.ext"
  bool operator==(const FilterEntry&) const = default;
};
std::vector<FilterEntry> parseFilter(std::string_view filter);

enum class Orientation { Portrait, Landscape };

// The printer the user chose in the printer dialog and the orientation set there; or, in place
// of a printer, the PDF file chosen there (name empty then).
struct PrinterChoice {
  std::string name;
  Orientation orientation = Orientation::Portrait;
  std::filesystem::path file;
  // What the dialog's device line shows: the printer's name, or the file's path.
  std::string device() const { return file.empty() ? name : file.string(); }
};

class Ui {
 public:
  virtual ~Ui() = default;

  // An empty title means the program's title (appTitle()).
  virtual Answer msgBox(std::string_view text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
                        std::string_view title = {}) = 0;
  // The text typed, or nothing when the user cancelled.
  virtual std::optional<std::string> inputBox(std::string_view prompt, std::string_view title = {},
                                              std::string_view defaultText = {}) = 0;
  virtual std::optional<std::filesystem::path> openFile(std::string_view filter,
                                                        const std::filesystem::path& dir,
                                                        std::string_view fileName = {},
                                                        std::string_view title = {}) = 0;
  virtual std::optional<std::filesystem::path> saveFile(std::string_view filter,
                                                        const std::filesystem::path& dir,
                                                        std::string_view fileName = {},
                                                        std::string_view title = {}) = 0;
  virtual std::optional<std::filesystem::path> chooseFolder(std::string_view title,
                                                            const std::filesystem::path& start) = 0;
  // The chosen printer and orientation, or nothing when cancelled.
  virtual std::optional<PrinterChoice> choosePrinter() = 0;
  virtual void beep() = 0;

  // Shows the window modally; returns when it is hidden or unloaded.
  virtual void runModal(Window& w) = 0;
  virtual void showModeless(Window& w) = 0;
  virtual void bringToFront(Window& w) = 0;
};

// The installed Ui. Without one installed, every call fails with std::logic_error.
Ui& ui();
// Installs u (nullptr: none) and returns the one it replaces.
Ui* installUi(Ui* u);

// The program's title, used by message and input boxes without a title of their own.
const std::string& appTitle();
void setAppTitle(std::string_view title);

}  // namespace forms
