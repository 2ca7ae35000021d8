/*
 * Fills a small reference window from a constant table of texts: the constructor builds the label
 * and the grid, and loading the window sets the column widths and copies each text into its cell.
 */
#include "roaddesign/lsection/frmirctables.h"

#include <QVBoxLayout>

namespace {

// Design speed, the change of grade above which a curve is provided, its least length.
constexpr const char* kTable[8][3] = {
    {"Design Speed", "Provide Curve for grade", "Min. Length"},
    {"(Km/h)", "Change(%) exceeding", "(Meter)"},
    {"35", "1.5", "15"},
    {"40", "1.2", "20"},
    {"50", "1.0", "30"},
    {"65", "0.8", "40"},
    {"80", "0.6", "50"},
    {"100", "0.5", "60"},
};

}  // namespace

frmIRCTables::frmIRCTables() {
  setCaption("IRC-Tables");
  auto* outer = new QVBoxLayout(body());
  Label1 = new forms::Label("Minimum Length of VERTICAL CURVE.", body());
  outer->addWidget(Label1);
  // The 8 by 3 size also stands in kTable and in formLoad's loops, so another speed row changes
  // all three.
  MSFG1 = new forms::FlexGridView(8, 3, 2, 0, body());
  outer->addWidget(MSFG1, 1);
  resize(460, 300);
}

void frmIRCTables::formLoad() {
  MSFG1->setColWidth(0, 1000);
  MSFG1->setColWidth(1, 2200);
  MSFG1->setColWidth(2, 1100);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 3; ++c) MSFG1->setTextMatrix(r, c, kTable[r][c]);
}
