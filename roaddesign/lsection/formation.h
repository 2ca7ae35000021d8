// The formation stage of a road sheet: it runs after the rows' texts and the ground, gutter and
// null-point lines and before the level scale and title. It draws nothing yet; the formation
// line, grades and vertical-curve symbols come here, and here the stored formation levels are
// checked against the design (clearing frlOK when they disagree).
#pragma once

#include <vector>

#include "roaddesign/lsection/roadsheet.h"
#include "roaddesign/lsection/sheet.h"

namespace lsection {

// Where the sheet stands: its origin chainage, scales and datum.
struct SheetFrame {
  long startChn = 0;  // whole metres at X 0
  long endChn = 0;    // whole metres at the grid's right end
  long n = 0;         // 10-metre intervals of the grid
  double hScale = 1000, vScale = 100;
  float datum = 0;  // metres at Y 0
  float top = 0;    // top of the level grid, whole metres
  double x(double chainage) const { return (chainage - static_cast<double>(startChn)) / 10 / hScale * 1000; }
  double y(double level) const { return (level - static_cast<double>(datum)) / vScale * 100; }
  double xEnd() const { return gridEnd(n, hScale); }
};

struct FormationStage {
  Pen& pen;
  const SheetInput& in;
  const SheetFrame& frame;
  // One (x, y) pair per table row, from its "FRL" cell.
  const std::vector<double>& tableFormation;
  bool frlOK = true;
};

void drawFormation(FormationStage& stage);

}  // namespace lsection
