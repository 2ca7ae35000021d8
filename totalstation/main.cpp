/*
 * Starts the Qt application, its drawing window and the Open command, runs the program and closes
 * the station at the end.
 */
#include <QApplication>

#include "platform/forms/qtui.h"
#include "platform/forms/window.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/windows/program.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  forms::QtUi qtUi;
  forms::setAppTitle("Tostavi - Total Station Converter");
  road::startDrawingWindow();
  sharedwin::writeBackSavesWhileIdle();
  // Another survey drawing made current, as it would be opened in the drawing program.
  road::addDrawingCommand("Open", QKeySequence(Qt::CTRL | Qt::Key_O), [] { tostavi::openDrawing(); });
  if (!tostavi::Main()) return 1;
  int rc = forms::runProgram();
  // Closes the databases before it lets go of the lock that keeps a second copy from starting.
  tostavi::closeStation();
  return rc;
}
