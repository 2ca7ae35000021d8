/*
 * Carries start-up from the databases to the working window. Main clears stale work and opens the
 * databases, and only when both succeed does it show the version screen without blocking. That
 * screen's one-second timer then opens the working window and unloads the screen.
 */
#include "totalstation/frmsplash.h"

#include <QFont>
#include <QVBoxLayout>

#include "platform/forms/ui.h"
#include "shared/project/newproject.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"
#include "totalstation/version.h"

namespace tostavi {

bool Main() {
  try {
    road::removeStaleWorkAtStart();
    openStation();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return false;
  }
  forms::get<frmSplash>().showModeless();
  return true;
}

frmSplash::frmSplash() {
  setCaption("Tostavi");
  setWindowFlag(Qt::FramelessWindowHint);
  auto* v = new QVBoxLayout(body());
  lblTitle = new forms::Label("Tostavi", body());
  QFont f = lblTitle->font();
  f.setPointSize(f.pointSize() * 2);
  f.setBold(true);
  lblTitle->setFont(f);
  lblProduct = new forms::Label("Total Station Converter", body());
  lblVersion = new forms::Label("", body());
  for (forms::Label* l : {lblTitle, lblProduct, lblVersion}) {
    l->setAlignment(Qt::AlignCenter);
    v->addWidget(l);
  }
  resize(360, 180);
  Timer1 = new forms::Timer(this);
  Timer1->setInterval(1000);
  Timer1->onTimer = [this] { Timer1_Timer(); };
}

void frmSplash::formLoad() {
  lblVersion->setCaption("Version " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
                         "." + std::to_string(kVersionRevision));
}

void frmSplash::Timer1_Timer() {
  // Stopped first, so that no further tick can open the working window again while this one is
  // handled.
  Timer1->setEnabled(false);
  // Shown before the version screen is unloaded, so there is a window throughout the change.
  forms::get<frmTostn>().showModeless();
  forms::unload(*this);
}

}  // namespace tostavi
