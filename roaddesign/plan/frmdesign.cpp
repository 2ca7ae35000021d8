#include "roaddesign/plan/frmdesign.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "roaddesign/plan/designtables.h"
#include "shared/conv/varnok.h"

using forms::Label;
using forms::TextBox;

namespace {

// The tables' column widths were chosen for a smaller desktop font. A column too narrow for one
// of its texts in this font is widened in the model itself, so that the grid, sized below from
// those widths, shows each table whole and every class, speed and heading reads whole.
void widenToTexts(forms::FlexGridView& g) {
  for (int c = 0; c < g.cols(); ++c) {
    int px = 0;
    for (int r = 0; r < g.rows(); ++r)
      px = std::max(
          px, QFontMetrics(g.cellFont(r, c)).horizontalAdvance(QString::fromStdString(g.textMatrix(r, c))));
    // The cell's text is drawn 3 pixels in from either side of its lines.
    const int twips = forms::pixelsToTwips(px + 8);
    if (g.colWidth(c) < twips) g.setColWidth(c, twips);
  }
}

}  // namespace

frmDesign::frmDesign() {
  setCaption("Designs...");
  auto* outer = new QGridLayout(body());
  outer->setContentsMargins(8, 6, 8, 6);
  outer->setHorizontalSpacing(14);

  auto table = [this, outer](int col, const char* caption, forms::FlexGridView*& grid, int rows, int cols,
                             int fixedCols) {
    outer->addWidget(new Label(caption, body()), 0, col);
    grid = new forms::FlexGridView(rows, cols, 1, fixedCols, body());
    outer->addWidget(grid, 1, col);
  };
  table(0, "Design speeds km/h", MSFG, 9, 6, 2);
  table(1, "Minimum Radius of Horizontal curves(in Metre)", MSFG1, 10, 4, 0);

  auto* se = new forms::Frame("Superelevation", body());
  outer->addWidget(se, 2, 0, 1, 2);
  auto* sl = new QHBoxLayout(se);
  auto* boxes = new QGridLayout;
  sl->addLayout(boxes);
  auto box = [&](int row, const char* caption, TextBox*& t) {
    boxes->addWidget(new Label(caption, se), row, 0);
    t = new TextBox(se);
    t->setFixedWidth(70);
    boxes->addWidget(t, row, 1);
  };
  box(0, "V =", txtV);
  box(1, "R =", txtR);
  box(2, "e =", txte);
  cmdcal = new forms::CommandButton("&Calculate", se);
  boxes->addWidget(cmdcal, 3, 0, 1, 2);

  // e = V² over 225xR, written as a fraction.
  auto* formula = new QHBoxLayout;
  sl->addSpacing(16);
  sl->addLayout(formula);
  formula->addWidget(new Label("e =", se));
  auto* fraction = new QVBoxLayout;
  fraction->setSpacing(0);
  // The fraction keeps its own height, so that the square stays beside the V.
  fraction->addStretch(1);
  auto* numerator = new QHBoxLayout;
  numerator->setSpacing(0);
  numerator->addStretch(1);
  numerator->addWidget(new Label("V", se), 0, Qt::AlignBottom);
  auto* square = new Label("2", se);
  QFont small = square->font();
  small.setPointSizeF(small.pointSizeF() * 0.75);
  square->setFont(small);
  numerator->addWidget(square, 0, Qt::AlignTop);
  numerator->addStretch(1);
  fraction->addLayout(numerator);
  auto* line = new QFrame(se);
  line->setFrameShape(QFrame::HLine);
  fraction->addWidget(line);
  auto* denominator = new Label("225xR", se);
  denominator->setAlignment(Qt::AlignHCenter);
  fraction->addWidget(denominator);
  fraction->addStretch(1);
  formula->addLayout(fraction);

  auto* limits = new QVBoxLayout;
  sl->addSpacing(24);
  sl->addLayout(limits);
  for (const char* text : {"Maximum permissible Superelevation", "Hill roads not affected by snow   :    10%",
                           "Plain/rolling terrain     :     7%", "For expressways        :    4%"})
    limits->addWidget(new Label(text, se));
  sl->addStretch(1);

  cmdcal->onClick = [this] { cmdcal_Click(); };
  txtR->onLostFocus = [this] { txtR_LostFocus(); };
  txtV->onLostFocus = [this] { txtV_LostFocus(); };
  for (TextBox* t : {txtR, txtV})
    t->onKeyPress = [t](int& k) { k = road::objG2().tXtN(static_cast<std::int16_t>(k), t->text()); };
  MSFG->onMouseUp = [this](int button, int, double, double) {
    if (button == forms::LeftButton) MSFG_Click();
  };
}

void frmDesign::formLoad() {
  try {
    plan::layOutDesignSpeeds(*MSFG);
    plan::layOutMinimumRadii(*MSFG1);
    // Each table shown whole.
    for (forms::FlexGridView* g : {MSFG, MSFG1}) {
      widenToTexts(*g);
      int width = 0, height = 0;
      for (int c = 0; c < g->cols(); ++c) width += g->colWidth(c);
      for (int r = 0; r < g->rows(); ++r) height += g->rowHeight(r);
      g->setMinimumSize(forms::twipsToPixels(width) + 4, forms::twipsToPixels(height) + 4);
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

// The common trap: a speed or radius beyond every number (a pasted run of digits) is told by its
// description, and the result box keeps what it showed.
void frmDesign::cmdcal_Click() {
  try {
    txte->setText(plan::superElevationPercent(txtV->text(), txtR->text()));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}
void frmDesign::txtR_LostFocus() {
  try {
    txte->setText(plan::superElevationFraction(txtV->text(), txtR->text()));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}
void frmDesign::txtV_LostFocus() { txtR_LostFocus(); }
void frmDesign::MSFG_Click() { txtV->setText(MSFG->text()); }
