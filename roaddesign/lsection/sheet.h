// The pieces every longitudinal-section sheet is drawn from: the sheet's own layer, the colour
// rule of the colour boxes, band titles, the background grid and level lines, band lines, the
// frame, the level scale with the marker of the sheet's range, the title block and the save.
// Each is small and works on a Pen, which adds entities to the current layer of a drawing and
// names whatever could not be drawn, so that a run reports it once at its end.
//
//   std::vector<std::string> missed;
//   lsection::Pen pen(doc, missed);
//   const std::string layer = lsection::layerStep(doc, "G-00-000-02-540");
//   lsection::LevelGrid g{95, 106, 100};
//   lsection::levelLines(pen, g, xEnd, lsection::colourOf("76", lsection::kBackgroundFallback));
//   lsection::levelScale(pen, g, "00-000");
//   if (auto e = lsection::saveSheet(doc); !e.empty()) ... report e ...
//
// Units: one drawing unit is one centimetre of the sheet. A chainage c (metres) stands at
// X = (c - origin) * 100 / H and a level z (metres) at Y = (z - datum) * 100 / V, H and V the
// scale denominators (1:H along the road, 1:V in height). The datum line is Y = 0; the band rows
// lie below it and their titles left of X = 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/document.h"

namespace lsection {

inline constexpr double kTextHeight = 0.2;                       // chainage and level texts
inline constexpr double kUpright = 90 * 3.14159265358979 / 180;  // radians: texts reading upwards
inline constexpr int kByLayer = 256;
inline constexpr int kBackgroundFallback = 126;  // background lines whose box gives no colour

// The colour a colour box gives: its number when 0 < v < 256 (a fraction rounded, half to
// even), else `fallback` ("ByLayer", "ByBlock", 0, 256, 300 and an empty box give the fallback).
int colourOf(std::string_view box, int fallback);

// Adds entities to the drawing's current layer. A step the drawing refuses is left out and named
// in `missed` (each name once); the pen goes on with the next step.
class Pen {
 public:
  Pen(cad::Document& doc, std::vector<std::string>& missed) : doc_(doc), missed_(missed) {}
  cad::Document& document() { return doc_; }
  void miss(std::string_view what);

  // A text with its insertion point at (x, y), default alignment.
  cad::Text* text(std::string_view s, double x, double y, double height, std::string_view what);
  // A text aligned on (x, y): horizontal 0 left, 1 centre, 2 right; vertical 2 middle.
  cad::Text* alignedText(std::string_view s, double x, double y, double height, int horizontal, int vertical,
                         std::string_view what);
  // A row text: height 0.2, width factor 0.81, reading upwards from (x, y).
  cad::Text* uprightText(std::string_view s, double x, double y, std::string_view what);
  cad::LwPolyline* polyline(const std::vector<double>& xy, std::string_view what);
  cad::LwPolyline* line(double x1, double y1, double x2, double y2, std::string_view what);
  void point(double x, double y, std::string_view what);
  void circle(double x, double y, double radius, std::string_view what);
  // An arc drawn counter-clockwise from `start` to `end` (radians).
  void arc(double x, double y, double radius, double start, double end, std::string_view what);
  // Sets a colour (0 to 256) on an entity the pen made; nothing for a null entity.
  void colour(cad::Entity* e, int aci, std::string_view what);
  // A profile line: linetype generation on, the colour, and "DASHED" when asked.
  cad::LwPolyline* profileLine(const std::vector<double>& xy, int aci, bool dashed, std::string_view what);

 private:
  cad::Document& doc_;
  std::vector<std::string>& missed_;
};

// The layer step of a sheet: the first free name of "name", "nameX", "nameXX" ... (any case),
// every layer that is on switched off but "0" and those whose names begin with "not" (any case),
// then the new layer added, on, and made current. Returns the name taken. The name must be one a
// drawing can hold (see layerNameRefusal).
std::string layerStep(cad::Document& doc, const std::string& name);

// The message refusing a layer name that is blank or that a drawing cannot hold; empty when the
// name can be used.
std::string layerNameRefusal(std::string_view name);

// Levels of a sheet: `datum` stands at Y 0, `top` is the top of the level grid, 1:`vScale`.
struct LevelGrid {
  float datum = 0;  // metres
  float top = 0;    // metres, a whole number
  double vScale = 100;
  double y(double level) const { return (level - static_cast<double>(datum)) / vScale * 100; }
  double yTop() const { return y(top); }
  // The first whole level of the grid: the datum rounded, halves to even.
  long first() const;
};

// The datum of a sheet: the typed value when it is not 0 and lies from `bottom` - `maxBelow` to
// `bottom`, else `bottom` - 1.
float chooseDatum(float typed, float bottom, float maxBelow);

// The number of 10-metre intervals from `start` to `end` (whole metres), halves to even, and the
// X of the grid's right end at 1:`hScale`.
long intervals(long start, long end);
// The most 10-metre intervals, and whole-metre level lines, one sheet holds; the furthest
// chainage or level from 0 a sheet holds, metres.
inline constexpr long kMostLines = 32767;
inline constexpr double kFurthest = 2147483647;
bool beyondSheet(double metres);  // further from 0 than kFurthest, or not a number
// Why a sheet's grid cannot run from the first of the rows' chainages `chns` (texts, blank ones
// left out) to the last of them or the To chainage `toChn`, whichever lies further: a chainage
// that cannot be read as metres or lies beyond kFurthest, or more than kMostLines intervals (a
// mistyped chainage thousands of kilometres on); else empty. `tens`: the grid starts at the first
// chainage rounded to tens of metres, as the road's sheet does.
std::string chainageSpanRefusal(const std::vector<std::string>& chns, const std::string& toChn, bool tens);
double gridEnd(long intervals, double hScale);

// A chainage as the band rows write it: whole kilometres "#00", "/", metres "000", the
// chainage first rounded to whole metres (1999.6 m gives 02/000).
std::string chainageLabel(double metres);

struct BandTitle {
  std::string text;
  double x = -0.4, y = 0;
  int colour = -1;  // -1: the drawing's default
};
// Titles of height 0.25, width factor 1, middle-right aligned on their points.
void bandTitles(Pen& pen, const std::vector<BandTitle>& titles);
// The stub under the datum title: a line from (-4.18, 0) to (-0.154, 0).
void datumStub(Pen& pen);
// Points shown as a plus sign of 0.07 (PDMODE 2, PDSIZE 0.07).
void pointDisplay(Pen& pen);
// A vertical line every 10 metres of chainage, k = 0 .. n, from Y 0 to `yTop`; the inner ones in
// `innerColour`, the first and the last in the default colour. At each, a point on every Y of
// `bandYs`.
void gridLines(Pen& pen, long n, double hScale, double yTop, const std::vector<double>& bandYs,
               int innerColour);
// A horizontal line every whole metre from the grid's first level to its top, from X 0 to
// `xEnd`; all but the datum's and the top's in `colour`.
void levelLines(Pen& pen, const LevelGrid& g, double xEnd, int colour);
// Band lines from X 0 to `xEnd` at each Y of `ys`, default colour.
void bandLines(Pen& pen, double xEnd, const std::vector<double>& ys);
// A closed rectangle.
void frame(Pen& pen, double left, double bottom, double right, double top);
// The level scale at X -1: each whole level written at its Y less 0.1; the datum's own text, when
// the datum is whole, at (-1, 0) carrying the marker ["MY_APP", the trimmed from-chainage].
void levelScale(Pen& pen, const LevelGrid& g, std::string_view fromChainage);

// The title block: "L-SECTION" (height 0.4) centred on `title`; "SCALE HOR 1:" and the
// horizontal scale at `hor`; "VER 1:" and the vertical scale 1.15 right and 0.38 below it; the
// name of work (height 0.6) centred on `name`.
struct TitleBlock {
  double titleX = 0, titleY = 0;
  double horX = 0, horY = 0;
  double nameX = 0, nameY = 0;
  std::string hScale, vScale;  // the boxes' texts, trimmed when written
  std::string workName;        // see nameOfWork
};
void titleBlock(Pen& pen, const TitleBlock& t);
// The project's name, or its folder when the name is blank.
std::string nameOfWork(const std::string& projectName, const std::string& projectFolder);

// Saves the drawing under its own name; the message to show when that failed (the file on disk
// is then the one saved before), else empty.
std::string saveSheet(cad::Document& doc);

// The one message naming what a drawing of the sheet on `layer` left out; empty when nothing was.
std::string missedMessage(const std::string& layer, const std::vector<std::string>& missed);

}  // namespace lsection
