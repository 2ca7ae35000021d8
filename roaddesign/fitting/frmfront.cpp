/*
 * Lays out the progress window as a two-column grid: captions beside the range labels, then the
 * current chainage, the bar and the notice across both columns. The three value labels start empty
 * for the run to fill.
 */
#include "roaddesign/fitting/frmfront.h"

#include <QGridLayout>

namespace fitting {

frmFront::frmFront() {
  setCaption("==>> Please Wait.....");
  auto* g = new QGridLayout(body());
  g->addWidget(new forms::Label("From Chainage", body()), 0, 0);
  lblF = new forms::Label({}, body());
  g->addWidget(lblF, 0, 1);
  g->addWidget(new forms::Label("  To  Chainage", body()), 1, 0);
  lblT = new forms::Label({}, body());
  g->addWidget(lblT, 1, 1);
  lblC = new forms::Label({}, body());
  g->addWidget(lblC, 2, 0, 1, 2);
  pbr = new forms::ProgressBar(body());
  pbr->setRange(0, 100);
  g->addWidget(pbr, 3, 0, 1, 2);
  g->addWidget(new forms::Label("You must complete this process do not try to stop this Process...", body()),
               4, 0, 1, 2);
}

}  // namespace fitting
