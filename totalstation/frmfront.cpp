/*
 * Lays out a small progress window: a note across the top, two chainage captions with an empty
 * label between them, and a 0 to 100 bar below. Whoever shows it has to fill lbl and move pbr.
 */
#include "totalstation/frmfront.h"

#include <QGridLayout>

namespace tostavi {

frmFront::frmFront() {
  setCaption("==>> Please Wait.....");
  auto* g = new QGridLayout(body());
  lblNote = new forms::Label("You must complete this process do not try to stop this Process...", body());
  lblFrom = new forms::Label("From Chainage", body());
  lblTo = new forms::Label("  To  Chainage", body());
  lbl = new forms::Label("", body());
  pbr = new forms::ProgressBar(body());
  pbr->setRange(0, 100);
  g->addWidget(lblNote, 0, 0, 1, 3);
  g->addWidget(lblFrom, 1, 0);
  g->addWidget(lbl, 1, 1);
  g->addWidget(lblTo, 1, 2);
  g->addWidget(pbr, 2, 0, 1, 3);
  resize(420, 120);
}

}  // namespace tostavi
