/*
 * Ends the program through a replaceable hook, and starts a one-second timer that writes pending
 * saves from the event loop.
 */
#include "shared/windows/program.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/dao/database.h"
#include "platform/forms/window.h"

namespace sharedwin {

std::function<void()>& endProgramHook() {
  static std::function<void()> hook = [] { forms::endProgram(); };
  return hook;
}

void endProgram() {
  // An emptied std::function would throw when called, so an empty hook does nothing.
  if (auto& h = endProgramHook()) h();
}

void writeBackSavesWhileIdle() {
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(1000);
  QObject::connect(timer, &QTimer::timeout, [] { dao::writeBackPending(); });
  timer->start();
}

}  // namespace sharedwin
