/*
 * Reuses the preview's row ordering to turn grid rows into offset texts, each placed at a whole
 * centimetre across the page.
 */
#include "roaddesign/sectiondraw/sheetprint.h"

#include <cmath>

#include "roaddesign/sectiondraw/sheet.h"
#include "shared/numbers/vb.h"

namespace sectiondraw {

std::vector<PrintText> offsetsPrint(const std::vector<GridRow>& rows, double templateX) {
  float top = 0;
  std::vector<PrintText> out;
  for (const SheetRow& r : sheetRows(rows, 0, top)) {
    // Halves round to even: template 13 and offset -2.5 give 18.5, placed at 18.
    const double x = static_cast<double>(vb::CLng(templateX + kPrintOriginX + static_cast<double>(r.offset)));
    out.push_back({x, kPrintBandY, vb::Format(std::abs(r.offset), "#0.00")});
  }
  return out;
}

}  // namespace sectiondraw
