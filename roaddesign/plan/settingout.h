// Setting out a horizontal curve: the surveyor's offset tables, their comma-separated sheet and a
// schematic figure of the curve with its elements.
//
// The transition table gives, at every interval l along the tangent from the start of a
// transition, the offset l³ / 6RLs from the tangent line, the super-elevation rising from minus the
// normal camber to e and the carriageway width growing by the extra width; its end row is the end
// of the transition. The arc table gives, at every interval along the long chord of the circular
// arc, the offset from the chord to the arc, with the midpoint (the mid-ordinate) and the end.
//
// Everything works on the texts the setting-out window shows, so that the window is a thin shell:
//   plan::OffsetTables t = plan::offsetTables(input);          // Design
//   std::string csv = plan::settingOutSheet(elements, grid1, grid2);   // Export
//   plan::SettingOutFigure f = plan::settingOutFigure(figureInput);    // Draw
//
// Numbers as the window has always computed them: the interval and the chord in single precision
// (and the comparisons of stations with half the chord), the super-elevation in single, the rest in
// double; offsets rounded half to even at 3 decimals and written as their shortest text.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "roaddesign/plan/curve.h"

namespace cad {
class Document;
}

namespace plan {

// What Design reads, as texts; each counts as its leading number (none: 0).
struct SettingOutInput {
  std::string radius;          // R
  std::string transition;      // Ls
  std::string chord;           // long chord C of the arc
  std::string superElevation;  // e, percent; also the end row's text as it stands
  std::string normalCamber;    // N, percent
  std::string carriageway;     // W
  std::string extraWidth;      // E, added over the transition
  std::string interval;        // I
};

// The interval as Design uses it: "5.00" in place of a text whose value is 0 or less (empty or not
// a number included); any other text as it stands.
std::string usableInterval(std::string_view interval);

// The rows of the two tables below their headings, the end rows included.
struct OffsetTables {
  std::vector<std::array<std::string, 5>> transition;  // SNo, X-Dist, Y-Dist, SupElv, RWidth
  std::vector<std::array<std::string, 3>> arc;         // SNo, X-Dist, Y-Dist
};

// The refusal of Design's inputs: a radius, transition length or chord of 0 or less, or a chord
// longer than the diameter, has no offsets. Empty when they can be set out.
std::string settingOutRefusal(const SettingOutInput& in);
inline constexpr const char* kSettingOutRefused = "Radius, Transition Length or Chord is invalid...";

// The most rows of offsets a table may have: a chord of 10 km set out every 0.1 m, far beyond
// any curve a road is set out on; Design makes 100,000 rows of the arc and 17,680 of the
// transition in about 0.15 s through the window here, the program at 70 MB. An interval slipped by
// a few decimal places (0.00001) would make millions of rows (15 million for a curve of 150 m
// radius: 9 s and 3.6 GB).
inline constexpr double kMostSettingOutRows = 100'000;
// Why Design cannot set the curve out at the interval: the transition length, or the chord, over
// the interval (as usableInterval gives it) makes more than kMostSettingOutRows rows of its table.
// Empty when it can.
std::string intervalRefusal(const SettingOutInput& in);

// Both tables. The interval is taken through usableInterval. Inputs settingOutRefusal or
// intervalRefusal refuses throw std::invalid_argument with its message.
OffsetTables offsetTables(const SettingOutInput& in);

// The headings of the two grids and their column widths (twips).
inline constexpr std::array<const char*, 5> kTransitionHeading = {"SNo", "X-Dist", "Y-Dist", "SupElv",
                                                                  "RWidth"};
inline constexpr std::array<const char*, 3> kArcHeading = {"SNo", "X-Dist", "Y-Dist"};
inline constexpr std::array<int, 5> kTransitionWidths = {400, 700, 700, 700, 700};

// The curve's elements as the two windows show them (the texts of their boxes and labels).
struct CurveElementTexts {
  std::string apexChainage;  // chainage text
  std::string radius, transition, arcLength, superElevation;
  std::string shift, tangent, apexDistance, phi, deltaC, K;
  std::string deviation;  // total deviation angle, degrees
  std::string chord;
  std::string backBearing, foreBearing;
};

// A grid's texts, row by row from its heading row.
using GridTexts = std::vector<std::vector<std::string>>;

// The sheet Export writes: fifteen lines of elements (label, four commas, value), a blank line,
// "For Transition Length", "Offset From Tangent Line" and every row of the transition grid, a
// blank line, "For Circular Length", "Offset From Long Chord" and every row of the arc grid, two
// blank lines; cells joined by ",", lines ended by CR LF. A value holding a comma, a quote or a
// line break is quoted so that it stays one cell.
std::string settingOutSheet(const CurveElementTexts& e, const GridTexts& transition, const GridTexts& arc);

// The grid texts of computed tables, headings first, as the window shows them.
GridTexts transitionGrid(const OffsetTables& t);
GridTexts arcGrid(const OffsetTables& t);

// --- the figure -----------------------------------------------------------------------------

// What Draw reads from the screen.
struct FigureInput {
  std::string tangent;                   // Ts
  std::string backBearing, foreBearing;  // apex bearings, degrees
  // The rows of the transition grid and those of the arc grid without its end row, as (X-Dist,
  // Y-Dist) texts.
  std::vector<std::array<std::string, 2>> transition, arc;
  std::string textSize;  // h; 0.5 when not above 0
  CurveElementTexts elements;
};

struct FigureText {
  std::string text;
  double x = 0, y = 0, height = 0;
};

// The curve drawn from its start T1 at the origin: the back tangent T1 to the apex and the fore
// tangent on to T2, the entry transition from T1 to SC, the exit transition from T2 to CS, the arc
// from CS to SC, each a list x0, y0, x1, y1 ...; and the nine rows of elements (label and value).
// The figure follows the curve's turn: the transitions on the centre's side of their tangents,
// the arc beyond its chord.
struct SettingOutFigure {
  std::vector<double> backTangent, foreTangent, entry, exit, arc;
  std::vector<FigureText> texts;
  bool rightTurn = false;
};
SettingOutFigure settingOutFigure(const FigureInput& in);

// "Apex Chn." of the figure: kilometres "/" whole metres, the metres rounded first (2540 m gives
// 02/540, 2999.7 m 03/000).
std::string apexKilometreText(std::string_view chainage);

// The layer name a user typed, refused when it is empty after trimming, holds "..", a path
// separator or a character a drawing's layer name cannot hold: it names the exported file too.
bool usableSettingOutLayer(std::string_view layer);
inline constexpr const char* kLayerRefused = "Layer Name is invalid...";

// Puts the figure into the drawing on a layer of its own: the first free name of `layer` ("X"
// appended), every other layer off but "0", the new layer current; the five polylines and the
// texts on it. Never throws: `layer` is the layer taken (empty when the drawing refused it),
// `failure` the description of a failure midway (what was drawn stays).
struct DrawnSettingOut {
  std::string layer, failure;
};
DrawnSettingOut drawSettingOut(cad::Document& doc, const SettingOutFigure& f, std::string_view layer);

// --- a curve straight from the curve engine ------------------------------------------------

// A curve of radius R, deviation Δ and transition length Ls with what the windows add to it.
struct CurveToSetOut {
  float radius = 0, deviation = 0, transition = 0;
  std::string superElevation = "7";
  std::string normalCamber = "2.5";
  std::string carriageway = "7";
  std::string extraWidth = "0.6";
  std::string interval = "5.00";
  std::string apexChainage, backBearing, foreBearing;
};
struct CurveSettingOut {
  CurveElements elements;
  SettingOutInput input;    // as the hand-over writes the labels
  CurveElementTexts texts;  // as the windows show the elements
};
// The elements by curveElements and the texts as the hand-over and the curve window write them
// (radius as its shortest text, lengths "#0.000", the chord from longChord).
CurveSettingOut curveSettingOut(const CurveToSetOut& c);

}  // namespace plan
