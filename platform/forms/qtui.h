// QtUi: the Ui of the programs on screen, with Qt dialogs. Install it in main():
//   QApplication app(argc, argv);
//   forms::QtUi qtUi;           // installs itself; uninstalls when destroyed
//   forms::setAppTitle("Carvelo");
//
// The keys never rest with a window the user cannot see: a window of the program that gets them
// comes to the front (the window manager may hand them to a window without raising it, or raise
// another after it).
//
// While a window waits for the user (shown modally, or a message), the program's windows behave
// as a desktop's modal windows do:
// - A blocked window that is clicked or given the keys brings the waiting window to the front
//   with the keys, on the control that had them (the blocked window takes no click or key); a
//   minimised waiting window is shown again.
// - The windows that wait come forward in their order, the outer one (the longitudinal section)
//   under the inner one (FRL Calculations), both above the windows they block.
// - The waiting window that gets the keys comes to the front: X11 hands them to it without
//   raising it when a window working beside it (the drawing) had them, which would leave it
//   hidden under the main window just clicked, with the keys; and so does the drawing that gets
//   them beside it.
// - Closing a window shown modally brings the window it was opened from back to the front with
//   the keys (the window that waits then, or the main window), whatever came in front of it
//   meanwhile (the drawing).
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/forms/ui.h"

class QMessageBox;
class QWidget;

namespace forms {

class QtUi : public Ui {
 public:
  QtUi();
  ~QtUi() override;
  QtUi(const QtUi&) = delete;
  QtUi& operator=(const QtUi&) = delete;

  Answer msgBox(std::string_view text, Buttons buttons, Icon icon, std::string_view title) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override;
  std::optional<std::filesystem::path> openFile(std::string_view filter, const std::filesystem::path& dir,
                                                std::string_view fileName, std::string_view title) override;
  std::optional<std::filesystem::path> saveFile(std::string_view filter, const std::filesystem::path& dir,
                                                std::string_view fileName, std::string_view title) override;
  std::optional<std::filesystem::path> chooseFolder(std::string_view title,
                                                    const std::filesystem::path& start) override;
  std::optional<PrinterChoice> choosePrinter() override;
  void beep() override;
  void runModal(Window& w) override;
  void showModeless(Window& w) override;
  void bringToFront(Window& w) override;

  // Whether the save dialog asks before it returns an existing file (a program that asks its
  // own question turns it off, so the user is not asked twice).
  bool confirmOverwrite = true;

 private:
  Ui* previous_;
  // Keeps the window that waits in front of the windows it blocks (see above).
  std::unique_ptr<QObject> keeper_;
};

// The box msgBox shows, made but not shown: at least as wide as the title bar needs to show the
// whole title (QMessageBox sizes itself to the message alone, and a window manager's larger title
// font then cut a short message's title to "Car...ign").
std::unique_ptr<QMessageBox> makeMessageBox(std::string_view text, Buttons buttons, Icon icon,
                                            std::string_view title, QWidget* parent = nullptr);
// The width a title bar needs for `title` whole beside the window's icon and its three buttons,
// measured in a title font a size larger and bold than the programs' own (what window managers
// commonly use).
int titleBarWidth(const QString& title);

// The Qt form of a "Desc|*.a;*.b|..." filter: "Desc (*.a *.b);;...".
std::string qtFilter(std::string_view filter);

}  // namespace forms
