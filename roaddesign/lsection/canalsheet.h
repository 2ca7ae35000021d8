// The canal's longitudinal section drawn as one sheet into a drawing document, from a snapshot
// of the canal window's boxes and of its table (canal.h). The window binds the drawing, takes
// the snapshot, saves and shows the drawing and reports; the engine knows no window.
//
//   lsection::CanalSheetInput in = ...;                     // boxes and table rows as shown
//   if (auto why = lsection::canalRefusal(in); !why.empty()) ... message, nothing drawn ...
//   lsection::SheetResult r = lsection::drawCanalSheet(doc, in);
//   ... txtPLName = r.layer ...; lsection::saveSheet(doc) ...
//
// The sheet: band titles, the grid of 10-metre and whole-metre lines over the profile area, seven
// band rows 1.5 high below the datum line with each row's chainage and levels written upright,
// the ground, full-supply, top-of-bank and bed lines, the level scale with the marker of the
// range, the frame and the title block. Units as in sheet.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/cad/document.h"
#include "roaddesign/lsection/canal.h"
#include "roaddesign/lsection/roadsheet.h"

namespace lsection {

// What the drawing reads of the canal window: the boxes both sheets read.
struct CanalSheetBoxes : CommonSheetBoxes {};

struct CanalSheetInput {
  CanalSheetBoxes boxes;
  std::vector<CanalRow> rows;  // the table's rows below its heading, as the grid shows them
};

// Why the boxes cannot be drawn, or empty: the road sheet's refusals (a layer name a drawing
// cannot hold, a vertical scale of 0 or less, a table without any level), and chainages or
// levels that would make a sheet of more than 32,767 ten-metre intervals or level lines (a
// mistyped figure of an imported file).
std::string canalRefusal(const CanalSheetInput& in);

// Draws the sheet into `doc` on a layer of its own (which becomes current); nothing is saved.
// A table of one row or none below its heading is not drawn (the layer step is made). Rows
// without a chainage are left out. The input must pass `canalRefusal`.
SheetResult drawCanalSheet(cad::Document& doc, const CanalSheetInput& in);

}  // namespace lsection
