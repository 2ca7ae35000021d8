#include <QApplication>

#include "fieldbook/mdltools.h"
#include "platform/forms/qtui.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"
#include "shared/windows/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  forms::QtUi qtUi;
  qtUi.confirmOverwrite = false;  // the field book asks its own question over an existing file
  forms::setAppTitle("Lendrik - Level Field Book");
  sharedwin::writeBackSavesWhileIdle();
  fieldbook::Main();
  return forms::runProgram();
}
