// The formation stage of a road sheet: it runs after the rows' texts and the ground, gutter and
// null-point lines and before the level scale and title.
//
// Curve mode ("Curve Design" ticked and a stored vertical-curve design): the formation line
// through the design points from one point before the range to the first point at or beyond its
// end, each grade point, curve start, apex and curve end marked with its chainage and level, the
// straight grades as sloping lines in the vertical-alignment band with their grade and length,
// a symbol for each vertical curve with its length, and the chainage and level of a curve start
// or end that is no cross-section. Each point that is a cross-section is checked against the
// level stored there; frlOK is cleared when they disagree, so that the sheet warns after the
// save. Table mode (every other case): the formation line through the table's F.R.L. column.
//
//   lsection::CurveDesign d = lsection::readCurveDesign(road::DbRoad);   // the window's snapshot
//   lsection::FormationStage stage{pen, in, frame, tableFormation};
//   lsection::drawFormation(stage);   // stage.frlOK
#pragma once

#include <vector>

#include "platform/dao/database.h"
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

// What both sheets set of their frame alike once its start and the end of its rows are known:
// the grid runs on to the to-chainage when that lies further; the level grid from the boxes'
// levels, with the datum at most maxBelow metres under its bottom (chooseDatum); the scales, a
// horizontal scale of 0 drawn at 1000 (r.hScaleSet).
void frameLevelsAndScales(const CommonSheetBoxes& b, float maxBelow, SheetFrame& f, SheetResult& r);
// What both sheets draw first under their bands: the datum stub, the point display, the grid of
// chainage lines down through the bands and the level lines, in the background colour of the
// boxes. Gives the grid's top.
double sheetBackground(Pen& pen, const CommonSheetBoxes& b, const SheetFrame& f,
                       const std::vector<double>& bandYs);
// A sheet's first step: its own layer (layerStep), named in r.layer; when the layer cannot be
// made the pen notes it as missed.
void sheetLayer(Pen& pen, const std::string& name, SheetResult& r);

struct FormationStage {
  Pen& pen;
  const SheetInput& in;
  const SheetFrame& frame;
  // One (x, y) pair per table row that has a formation level, from its "FRL" cell.
  const std::vector<double>& tableFormation;
  bool frlOK = true;
};

void drawFormation(FormationStage& stage);

// The stored design points in the order of their chainage texts and, when there are any, every
// chainage of the project with its stored formation level. Throws dao::Error.
CurveDesign readCurveDesign(dao::Database& db);

// Whether a stored formation level agrees with a design point's final level: both the same to
// the nearest 0.005, or the stored one the final level rounded with the rounding step `step`
// (as the attach writes it).
bool levelAttached(float stored, float final, float step);

}  // namespace lsection
