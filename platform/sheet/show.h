#pragma once
// Showing a workbook: it is saved, then opened in the desktop's spreadsheet program when there
// is one. The program is started through a replaceable launcher, so tests never start one.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/sheet/workbook.h"

namespace sheet {

// Opens a file in another program; true when that program was started.
using Launcher = std::function<bool(const std::filesystem::path&)>;

// Installs a launcher (an empty one restores the desktop launcher); returns the one it replaces.
Launcher setLauncher(Launcher launcher);
// Starts the desktop's spreadsheet program on the file: xdg-open, else libreoffice, when found on
// the search path; the file is passed as one argument, never through a shell. False when neither
// is there or it cannot be started.
bool desktopLauncher(const std::filesystem::path& file);
// Opens the file through the installed launcher.
bool openFile(const std::filesystem::path& file);

struct ShowResult {
  SaveResult save;
  bool opened = false;
  // A line for the user that names the file, to be shown whether or not it was opened:
  // "<file> is written" (and that no program could be started, when none could), or why it
  // could not be saved.
  std::string message() const;
};

// Saves the workbook as workbookFile(file), then opens that file. Nothing is opened when the
// save fails.
ShowResult show(const Workbook& book, const std::filesystem::path& file);

}  // namespace sheet
