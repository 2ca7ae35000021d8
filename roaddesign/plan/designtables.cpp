/*
 * Fills two reference grids with fixed texts and works out the super-elevation shown for a typed
 * speed and radius. Both layouts pass a flat list of texts to fill, which sizes the grid and
 * writes the cells, and then set fixed cells and column widths. The two super-elevation functions
 * share one formula and differ only in the factor applied before rounding.
 */
#include "roaddesign/plan/designtables.h"

#include <stdexcept>

#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

// The texts run row by row, so cell (r, c) is element r * cols + c: with 6 columns, row 2, column
// 3 is element 15. The list must hold rows * cols entries, as nothing here checks its length.
void fill(forms::FlexGrid& g, int rows, int cols, const char* const* texts) {
  g.setRedraw(false);
  g.setRows(rows);
  g.setCols(cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g.setTextMatrix(r, c, texts[r * cols + c]);
  g.setRedraw(true);
}

// The number a box shows, for the result beside it; a text beyond every number (a pasted run of
// digits) is refused by the box's name and the range it takes.
double shownNumber(std::string_view text, const char* box) {
  try {
    return vb::Val(text);
  } catch (const vb::Overflow&) {
    // checkNumber is called only for the wording of its refusal, which carries the box name.
    throw std::invalid_argument(road::checkNumber(text, road::Field::Single, box).refusal);
  }
}

// V² / 225R, "0" for a radius of 0.
std::string superElevation(std::string_view speed, std::string_view radius, double factor) {
  // Both texts are read before the radius is tested, so a speed beyond every number is refused
  // even when the radius is 0. The speed comes first and is the one named when both fail.
  const double v = shownNumber(speed, "V"), r = shownNumber(radius, "R");
  // Keeps the division below from a zero divisor.
  if (r == 0) return "0";
  // Speed 60 on radius 300 gives 3600 / 67500 = 0.05333, shown as "5.333" with factor 100 and
  // "0.053" with factor 1.
  return vb::Format(v * v / (r * 225.0) * factor, "0.000");
}

}  // namespace

void layOutDesignSpeeds(forms::FlexGrid& g) {
  static const char* const kTexts[] = {
      "Road class", "Road class", "Plain", "Rolling", "Mountainous", "Steep",  //
      "1. NH & SH", "Ruling",     "100",   "80",      "50",          "40",     //
      "1. NH & SH", "Minimum",    "80",    "65",      "40",          "30",     //
      "2. M.D.R.",  "Ruling",     "80",    "65",      "40",          "30",     //
      "2. M.D.R.",  "Minimum",    "65",    "50",      "30",          "20",     //
      "3. O.D.R.",  "Ruling",     "65",    "50",      "30",          "25",     //
      "3. O.D.R.",  "Minimum",    "50",    "40",      "25",          "20",     //
      "4. V.R.",    "Ruling",     "50",    "40",      "25",          "25",     //
      "4. V.R.",    "Minimum",    "40",    "35",      "20",          "20"};
  fill(g, 9, 6, kTexts);
  g.setFixedRows(1);
  g.setFixedCols(2);
  const int widths[] = {900, 700, 700, 700, 900, 700};
  for (int c = 0; c < 6; ++c) g.setColWidth(c, widths[c]);
  // Merging joins neighbours with equal texts, which is why "Road class" and each class name are
  // written twice above. Only row 0 and column 0 are marked for it, so equal speeds one above the
  // other, such as the two 65s under Rolling, stay separate cells.
  g.setMergeCells(forms::MergeMode::Free);
  g.setMergeRow(0, true);
  g.setMergeCol(0, true);
}

void layOutMinimumRadii(forms::FlexGrid& g) {
  static const char* const kTexts[] = {"Speed(km/h)",
                                       "Plain/Rolling",
                                       "Hilly(Not Snow)",
                                       "Hilly(SnowBound)",  //
                                       "20",
                                       "NR",
                                       "14",
                                       "15",  //
                                       "25",
                                       "NR",
                                       "20",
                                       "23",  //
                                       "30",
                                       "NR",
                                       "30",
                                       "33",  //
                                       "35",
                                       "45",
                                       "40",
                                       "45",  //
                                       "40",
                                       "60",
                                       "50",
                                       "60",  //
                                       "50",
                                       "90",
                                       "80",
                                       "90",  //
                                       "65",
                                       "155",
                                       "NA",
                                       "NA",  //
                                       "80",
                                       "230",
                                       "NA",
                                       "NA",  //
                                       "100",
                                       "360",
                                       "NA",
                                       "NA"};
  // The counts must match the list above: 10 rows of 4 texts, heading included. Row 8, column 1 is
  // element 33, the "230" beside speed 80.
  fill(g, 10, 4, kTexts);
  g.setFixedRows(1);
  g.setFixedCols(0);
  for (int c = 0; c < 4; ++c) g.setColWidth(c, 1100);
}

// Scaling comes before rounding, so the percentage keeps two more digits of the ratio than the
// fraction does. The result is not held at 7: speed 80 on radius 230 gives "12.367".
std::string superElevationPercent(std::string_view speed, std::string_view radius) {
  return superElevation(speed, radius, 100.0);
}

std::string superElevationFraction(std::string_view speed, std::string_view radius) {
  return superElevation(speed, radius, 1.0);
}

}  // namespace plan
