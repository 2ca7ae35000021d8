#include "shared/windows/program.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/forms/window.h"

namespace sharedwin {

namespace {
void defaultEnd() {
  // Every window goes at once; they are deleted and the loop left once the handler that ended
  // the program has returned (it may belong to one of them).
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
  if (auto* app = QCoreApplication::instance())
    QTimer::singleShot(0, app, [] {
      forms::unloadAll();
      QCoreApplication::exit(0);
    });
}
}  // namespace

std::function<void()>& endProgramHook() {
  static std::function<void()> hook = defaultEnd;
  return hook;
}

void endProgram() {
  if (auto& h = endProgramHook()) h();
}

}  // namespace sharedwin
