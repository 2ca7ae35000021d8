// The Draw command's engine: one cross-section drawn into a drawing document on a layer of its
// own, from a snapshot of the main window's grid and settings. The window takes the snapshot,
// binds the drawing and reports what the engine could not draw; the engine knows no window.
//
//   sectiondraw::Section s = ...;               // rows and settings of the section on screen
//   auto r = sectiondraw::draw(doc, s, sectiondraw::LayerForm::SingleUse);
//   if (!r.missed.empty()) ... one message naming what was left out ...
//
// Units: offsets, levels, heights of filling and depths of cutting in metres, areas in square
// metres; everything placed in the drawing in drawing units, one unit standing for `scale`
// centimetres. The datum line is Y 0 and the centre line X = template X.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/document.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/sectiondraw/pavement.h"
#include "shared/conv/fieldrange.h"

namespace sectiondraw {

// One row of the section grid below the headings: its side text ("Left", "Right", "Centr" or
// "Center"), the values of its cells Offset (unsigned, m), G.R.L., F.R.L., Filing, Cuting (m)
// and Area (sq m), each the leading number of the cell's text, and its mark: 2 for a row the
// program inserted or calculated (its "Area" cell coloured apart from the grid), else 1; and the
// texts of its G.R.L. and F.R.L. cells as they stand, for a refusal to quote.
struct GridRow {
  std::string side;
  std::array<double, 6> v{};
  int mark = 1;
  std::array<std::string, 2> levelTexts{};
};

// The rows of a section grid below its headings, read from the grid's cells (the grid's current
// cell does not move).
std::vector<GridRow> gridRowsOf(const forms::FlexGrid& grid);

// A level the drawing and the preview refuse: one beyond a level's range (a decimal point
// missed, a datum pasted far below the ground), whose level scale would run to millions of
// labels. Named as the section's Save names it: "Row 1, F.R.L.: "5569271" is not a level (from
// -10,000 to 10,000 m)."
struct LevelRefusal {
  int row = 0, col = 0;  // the grid cell refused; row 0 for the datum box or the highest level
  std::string message;   // empty when nothing is refused
  bool refused() const { return !message.empty(); }
};
// The first G.R.L. or F.R.L. cell (road::levelBeyondRange, each read as the drawing reads it: its
// leading number, the "--" and "-" marks 0) or the datum box whose number lies beyond a level's
// range; with `highLevel` (the Draw's), then the section's highest level as its last Check or load
// left it, which only a Check sets again.
LevelRefusal levelRefusal(const std::vector<GridRow>& rows, std::string_view datum,
                          std::optional<double> highLevel = std::nullopt);

// The template box "Mid(0.00) Reading X-Coord.": the X of the centre line, drawing units on the
// drawing and sheet centimetres on the preview, held to a range every drawing and sheet position
// keeps (the sheet is 30 cm wide; its whole-number positions hold far more).
inline constexpr road::FieldRange kTemplateX{-10'000, 10'000, true,
                                             "an X of the centre line (from -10,000 to 10,000)"};
road::Checked checkTemplateX(std::string_view text);
// The box's number; a text it cannot take is thrown with the refusal that names the box.
double templateXOf(std::string_view text);

// What the drawing reads of the main window's boxes, as their texts.
struct Settings {
  std::string chainage;                       // the chainage box: layer name and title
  std::string datum;                          // the datum box: drawn as typed, its value the datum line
  std::string scale = "100";                  // centimetres a drawing unit stands for (never 0 here)
  std::string templateX = "13";               // drawing X of the centre line
  int keepDistance = 0;                       // 1: texts of neighbouring readings kept apart
  std::string distance = "0.25";              // the least distance between them, drawing units
  int dashedGround = 0, dashedFormation = 0;  // 1: the line is drawn dashed
  std::array<std::string, 7> colours{"ByLayer", "ByLayer", "ByLayer", "ByLayer",
                                     "ByLayer", "ByLayer", "ByLayer"};  // ground line, formation
  // line, G.R.L., F.R.L., offset, height and cutting texts
  int highLevel = 0;  // highest level of the section, whole metres
};

// The area working's settings and the area labels of the section.
struct AreaSettings {
  int option = 2;            // 0 strips as depths and widths, 1 strip areas, 2 totals, 3 none
  std::string digits = "2";  // the digits box
  int areaDigits = 2;        // 1 to 3
  std::string fillWord = "Filling";
  int noNilQty = 0;  // 1: the lines of a nil total are left out
  // Captions of the area labels: left, right and total filling; left, right and total cutting.
  std::array<std::string, 6> labels;
  std::string gutter;              // caption of the total gutter area
  std::filesystem::path areaFile;  // where option 3 appends its record (the project's Area.txt)
};

struct Section {
  std::vector<GridRow> rows;
  Settings settings;
  AreaSettings area;
  PavementPanels pavement;
  // Run after the scale note, before the pavement reads its panels: the window's mirror
  // refresh, which returns the panels as they then stand. Unset: `pavement` as it is.
  std::function<PavementPanels()> panelsAfterMirror;
};

// Single use switches every other layer off (but "0" and "Notplot"); a run's batch form
// switches off only the layer that was current, so the run's sections stay visible.
enum class LayerForm { SingleUse, Batch };

// A reading of the drawing's table, in order of rising drawing X.
struct Reading {
  std::string side;
  double x = 0;      // drawing X
  double textX = 0;  // where its vertical texts are centred
  double grl = 0, frl = 0, fill = 0, cut = 0, area = 0;
  int mark = 1;
};

// Where offsets and levels stand in the drawing.
struct Mapping {
  double templateX = 13;  // drawing units
  double scale = 100;     // centimetres per drawing unit
  double datum = 0;       // metres
  double x(double signedOffset) const { return templateX + signedOffset * 100 / scale; }
  double y(double level) const { return (level - datum) * 100 / scale; }
};

Mapping mappingOf(const Settings& s);

// The drawing scale box ("1 Unit = [ ] Cm." in the frame "Drawing Scale"): one drawing unit, and
// one sheet centimetre of the preview, stands for this many centimetres. The Draw and the preview
// read it by its leading number; one that reads 0 is left to each of them (the Draw takes 100).
inline constexpr const char* kScaleBox = "Drawing Scale";
// The scale the Draw draws at: the box's number, 100 for one that reads 0.
double drawingScaleOf(std::string_view scaleBox);
// Why the box's scale cannot be drawn or previewed: below 1, where the section comes out larger
// than full size (the longitudinal section's scales refuse it alike); empty for 1 or more, for a
// box that reads 0 and for one too large to read (each window's own reading reports that).
std::string scaleRefusal(std::string_view scaleBox);

// The most labels the level scale of one section may have: 20,001 are a level's whole range (a
// datum of -10,000 m and a highest level of 10,000 m) at the usual 1 Unit = 100 Cm., a label a
// metre, and a section of that many is drawn and saved in a fraction of a second. A scale typed
// far too small would ask for millions (2,000,001 at 1 for that range; 2,000,001 at 0.0001 for a
// section two metres above its datum), each a text the drawing holds and saves: a drawing of
// hundreds of megabytes and a drawing window that runs the memory out.
inline constexpr double kMostLevelLabels = 20'001;
// The labels of the level scale, one a drawing unit from the datum up to a unit past the
// highest level (whole metres) at the scale: 0 or below for none.
double levelScaleLabels(int highLevel, double scale, double datum);
// Why the Draw cannot draw the section at the settings' scale: a scale below 1 (scaleRefusal),
// or a level scale of more than kMostLevelLabels labels from the datum up to the settings'
// highest level. Empty when it can.
std::string drawingScaleRefusal(const Settings& s);

// The reading table: the centre and the left readings ordered by falling offset (an exchange
// sort that stops at the first right reading), left offsets made negative, the right readings
// in the grid's order after them; X mapped, text X a copy of it.
std::vector<Reading> readingTable(const std::vector<GridRow>& rows, const Mapping& m);

// One pass that keeps the texts of neighbouring readings at least `d` apart when d > 0.2: the
// left one of a pair moves left when its text X is below 0, else the right one moves right.
void spaceTexts(std::vector<Reading>& table, double d);

// Why a Draw of the chainage box's text cannot start, or empty when it can: no chainage is
// shown, or the chainage cannot name a layer of the drawing (cad::validLayerName). The window
// asks before it binds the drawing, so a refused Draw opens, switches off and saves nothing.
std::string refusal(std::string_view chainage);

// The area digits of the digits box: its value rounded, kept within 1 to 3.
int areaDigits(std::string_view digitsBox);

// The label of a level on the level scale: shortest plain decimal, "." as separator.
std::string levelLabel(double level);

struct Result {
  std::string layer;                // the layer the section went onto
  std::vector<std::string> missed;  // what could not be drawn, each named once
  std::string refused;              // the refusal when nothing was drawn, else empty
};

// Draws the section into `doc` on a new layer named by cad::freeLayerName from the chainage,
// which becomes current. Nothing is saved or regenerated. Steps that fail are left out and named
// in the result; a chainage refusal() refuses, a level levelRefusal() refuses (with the
// settings' highest level), or a scale drawingScaleRefusal() refuses, leaves the drawing untouched.
Result draw(cad::Document& doc, const Section& section, LayerForm form);

// The one message that names what a Draw of `chainage` left out; empty when nothing was.
std::string missedMessage(const std::string& chainage, const std::vector<std::string>& missed);

}  // namespace sectiondraw
