// The road's longitudinal section drawn as one sheet into a drawing document, from a snapshot of
// the longitudinal-section window's boxes and of its table. The window binds the drawing,
// takes the snapshot, saves and shows the drawing and reports; the engine knows no window.
//
//   lsection::SheetInput in = ...;                          // boxes and table rows as shown
//   if (auto why = lsection::refusal(in); !why.empty()) ... message, nothing drawn ...
//   lsection::SheetResult r = lsection::drawRoadSheet(doc, in);
//   ... txtPLName = r.layer, MinRL = r.minRL ...; lsection::saveSheet(doc) ...
//
// Stages in their order: set-up (layer, scales, datum, band titles, grid, frame), the rows'
// texts and the ground, gutter and null-point lines, the formation (formation.h), then the level
// scale with its marker and the title block. Units as in sheet.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/cad/document.h"
#include "roaddesign/lsection/table.h"

namespace lsection {

inline constexpr const char* kFirstPressShow = "First Press Show Butten..";
inline constexpr const char* kFormationNotice =
    "Please Note: The FORMATION data not to be attach Please goto FRL Calculation - VCurve - Design - Save & "
    "Attach it..";

// What both sheets, the road's and the canal's, read of their window, as the boxes show it (a
// check box: 1 ticked).
struct CommonSheetBoxes {
  std::string layerName = "LSect";  // txtPLName
  std::string fromChn, toChn;       // cboFrChn, cboToChn
  std::string minLevel, maxLevel;   // captions of lblMn and lblMx
  std::string datum;                // txtDtm
  std::string hScale = "1000";      // cboHScale
  std::string vScale = "100";       // txtVScale
  // Ground, then formation (road) or bed (canal), then background lines.
  std::array<std::string, 3> colours{"1", "ByLayer", "76"};
  int dashedGround = 0;       // chkGLD
  std::string projectName;    // the main window's project name
  std::string projectFolder;  // the main window's folder caption
};

// What the road's drawing reads besides.
struct SheetBoxes : CommonSheetBoxes {
  int negative = 0;                 // chkNtive: height and depth in one band, depth in ()
  int gutterLines = 0;              // chkGut
  int nullLines = 0;                // chkNull
  int dashedFormation = 1;          // chkFLD
  int curveDesign = 1;              // chkFrl
  int gradeRatio = 1;               // chkGrade
  std::string roundStep = "0.005";  // the main window's rounding step of levels (cboRound)
};

// A stored vertical-curve design point as the drawing reads it.
struct CurvePoint {
  std::string chn;  // chainage text as stored
  char kind = 0;    // 'A' apex, 'S' curve start, 'E' curve end, 'G' grade point, else none
  float ffrl = 0;   // final formation level, metres
  float frl = 0;    // level of the grade lines at the point, metres
  float g1 = 0;     // grade of the stretch ending at the point, percent (rising positive)
  float yn = 0;     // ordinate of the curve at the point, metres (its sign at an apex: crest or sag)
};

// A chainage of the project with its stored formation level.
struct SectionLevel {
  std::string chn;
  float frl = 0;  // metres; a level never stored reads 0
};

// The stored vertical-curve design and the levels it is checked against.
struct CurveDesign {
  std::vector<CurvePoint> points;      // in the order of the chainage texts
  std::vector<SectionLevel> sections;  // every chainage of the project (read only with points)
  std::string error;                   // why the design could not be read, else empty
};

struct SheetInput {
  SheetBoxes boxes;
  std::vector<TableRow> rows;  // the table's rows below its heading, as the grid shows them
  CurveDesign design;          // read when "Curve Design" is ticked
};

struct SheetResult {
  bool drawn = false;               // false: stopped at "First Press Show Butten.." after the layer step
  std::string layer;                // the layer the sheet went onto; the window's layer box shows it
  bool hScaleSet = false;           // the horizontal scale read 0 and is now "1000"
  float minRL = 0, maxRL = 0;       // the bottom and top of the level grid (whole metres)
  bool frlOK = true;                // false: stored formation levels disagree with the design
  std::vector<std::string> missed;  // what could not be drawn, each named once
};

// Why the window's boxes cannot be drawn, or empty: a layer name a drawing cannot hold, a
// scale below 1 (0, blank or below 0 included), with a curve design to draw a rounding step that
// fitting::roundingStepOf refuses, a table without any level ("Min. RL" 32000.000),
// a grid from the first row on to the last or the To chainage of more intervals than a sheet
// holds (chainageSpanRefusal).
std::string refusal(const SheetInput& in);
// The part of `refusal` that is the scales' (the texts of their boxes), the horizontal first:
// either scale below 1 (larger than full size; a vertical scale of 0, blank or below 0 too), a
// text that is no number or holds a comma; a horizontal scale that reads 0 (or is blank) passes
// (it is drawn at 1:1000). A refusal names its box by its caption and states the one rule of
// both ("Ver. Scale 1: "0.5" is not a scale that can be drawn (1 or more: ...)").
std::string scaleRefusal(const std::string& hScale, const std::string& vScale);

// Draws the sheet into `doc` on a layer of its own (which becomes current); nothing is saved.
// The input must pass `refusal`.
SheetResult drawRoadSheet(cad::Document& doc, const SheetInput& in);

}  // namespace lsection
