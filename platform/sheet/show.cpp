/*
 * Saves a workbook and hands the written file to another program. show() saves first and calls
 * openFile() only on success; openFile() uses the installed launcher, or desktopLauncher() when
 * none is set. The installed launcher is shared by the whole process and guarded by launcherMutex.
 */
#include "platform/sheet/show.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <mutex>

namespace sheet {

namespace {

std::mutex launcherMutex;
Launcher& installed() {
  static Launcher launcher;
  return launcher;
}

}  // namespace

Launcher setLauncher(Launcher launcher) {
  std::lock_guard lock(launcherMutex);
  Launcher previous = std::move(installed());
  installed() = std::move(launcher);
  return previous;
}

bool desktopLauncher(const std::filesystem::path& file) {
  for (const char* program : {"xdg-open", "libreoffice"}) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (found.isEmpty()) continue;
    // Only the first program found is tried; if xdg-open is found but fails to start, libreoffice
    // is not attempted.
    return QProcess::startDetached(found, QStringList{QString::fromStdString(file.string())});
  }
  return false;
}

bool openFile(const std::filesystem::path& file) {
  Launcher launcher;
  {
    // The launcher is copied under the lock but called after it, so it may itself call setLauncher
    // without deadlock.
    std::lock_guard lock(launcherMutex);
    launcher = installed();
  }
  return launcher ? launcher(file) : desktopLauncher(file);
}

std::string ShowResult::message() const {
  if (!save.saved) return "The workbook could not be saved as " + save.file.string() + ": " + save.error;
  // The file is named even when a program was started: a launcher that starts cannot tell
  // whether a program on the desktop then took the file.
  if (opened) return save.file.string() + " is written";
  return save.file.string() + " is written; no spreadsheet program could be started to show it";
}

ShowResult show(const Workbook& book, const std::filesystem::path& file) {
  ShowResult result;
  result.save = book.saveAs(file);
  if (result.save) result.opened = openFile(result.save.file);
  return result;
}

}  // namespace sheet
