#include <QApplication>

#include "platform/forms/qtui.h"
#include "totalstation/frmsplash.h"
#include "totalstation/mdlstation.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  forms::QtUi qtUi;
  forms::setAppTitle("Tostavi - Total Station Converter");
  if (!tostavi::Main()) return 1;
  int rc = app.exec();
  tostavi::closeStation();
  return rc;
}
