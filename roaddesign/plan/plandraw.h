// The plan of the road drawn into a drawing, on plain data: the apex rows of the plan window's
// grid, a snapshot of its settings panel, the roadside features and the ground levels of the
// centre line. Between two chosen apexes it draws, on a layer of its own, the centre line, a
// cross line at every apex with the apex's ground level and label, the carriageway and
// land-acquisition lines, a block symbol for every roadside feature, the north arrow, and the
// bearing statement as a table of texts and lines.
//
// Units: chainages are texts turned into metres with road::objG2().StoF; distances, widths and
// offsets metres; bearings decimal degrees clockwise from the drawing's +y; a point at distance d
// on bearing b from (x, y) is (x + d sin b, y + d cos b). On the drawing a distance along the road
// is d x 100 / H units (1 : H the plotting scale), a width across it w x C (C the cross scale
// factor); text heights, cross lines and label offsets are drawing units. Bearings, angles,
// widths and leg lengths are held in single precision, coordinates in double.
//
//   plan::PlanInput in;
//   in.rows = plan::apexTexts(grid);  in.settings = ...;  in.features = plan::readRoadsideFeatures(othr);
//   const plan::GroundLevels levels = plan::GroundLevels::read(lsect);
//   in.groundLevel = [&](const std::string& c) { return levels.at(c); };
//   in.blockFolder = sys::programFolder();
//   plan::PlanResult r = plan::drawPlan(doc, in);   // nothing saved
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cad/document.h"
#include "platform/dao/recordset.h"
#include "platform/forms/flexgrid.h"

namespace plan {

// One row of the apex grid as it stands: columns "Apex" to "Included".
struct ApexTexts {
  std::string apex, chainage, dist, foreBearing, backBearing, deflection, included;
};
// Rows 1 to the last of the apex grid.
std::vector<ApexTexts> apexTexts(const forms::FlexGrid& g);

// The settings panel as typed (a number is the leading number of its text; empty reads 0).
struct PlanSettings {
  std::string layerName = "Plan";                    // "Layer Name:"
  std::string startX = "0", startY = "40";           // "Start Point for Plan:"
  std::string tableX = "50", tableY = "10";          // "Upper Left Pt. for Table:"
  std::string textSize = "0.2";                      // "Text Size :"
  std::string lineLength = "7";                      // "Length of Line :" (the cross lines)
  std::string north = "0";                           // "North Angle:", degrees
  std::string hScale = "1000";                       // "Plotting Scale(H)  1:"
  std::string crossScale = "0.1";                    // "Cross Scale Factor:"
  std::string from, to;                              // chainages of the first and last apex drawn
  bool apexDetails = true;                           // detail labels, else the apex names in circles
  std::string carriageway = "0", acquisition = "0";  // widths in metres
  std::string carriagewayColour = "2", acquisitionColour = "3";
};

// A roadside feature of table Othr (kind 2 a linear work, 3 a point feature).
struct RoadsideFeature {
  int kind = 0;
  double km = 0;  // chainage in kilometres
  int code = 0;
  std::string particular;  // Remk
  float number = 0;        // linear work: length; point feature: offset, negative on the left
  std::string remark;      // RemTx
  float width = 0;         // linear work
};
// The rows of kinds 2 and 3 (and above) in the order of the index "Chn", which the cursor keeps.
std::vector<RoadsideFeature> readRoadsideFeatures(dao::Recordset& othr);

// The ground level of the centre line by chainage text, read in one pass over LSect in the order
// of its index "Chn" (which the cursor keeps): what a seek on that index finds, chainages
// compared without regard to letter case. An empty level reads 0.
class GroundLevels {
 public:
  static GroundLevels read(dao::Recordset& lsect);
  std::optional<float> at(std::string_view chainage) const;
  void add(std::string_view chainage, float level);

 private:
  std::unordered_map<std::string, float> levels_;
};

// Grid rows (indexes into the rows) of the first and last apex drawn: the first row whose
// chainage is `from`, and the first later one whose chainage is `to` (texts compared exactly).
struct ApexSpan {
  size_t first = 0, last = 0;
};
std::optional<ApexSpan> findApexSpan(const std::vector<ApexTexts>& rows, std::string_view from,
                                     std::string_view to);

// What stops a drawing before anything is touched: a layer name a drawing cannot hold, or no
// apex range ("Select From and To Apex Chainages of the Plan..."). Empty when it can be drawn.
std::string drawRefusal(const std::vector<ApexTexts>& rows, const PlanSettings& settings);

// The layer step of a drawing that goes onto a layer of its own: the first free name of `name`,
// name + "X", "XX" ... (any case); every layer is switched off but those named in `keepOn` (any
// case), which are switched on; the new layer is added, on, and made current. Returns the name.
std::string takeOwnLayer(cad::Document& doc, std::string_view name, const std::vector<std::string>& keepOn);

// One row of the bearing statement below its upper left point (x, y), for the text height s:
// the seven texts in their cells (the fore bearing as a degree text; the back bearing, deflection
// and included angle as degree texts of their leading numbers when those are not 0), the eight
// cell borders and the bottom border. Row height 0.5 s / 0.2.
void bearingRow(cad::ModelSpace& ms, double x, double y, const std::array<std::string, 7>& texts, double s);
// The same row in cells of fixed sizes, 25 units wide and 0.8 high, s only the text height: texts
// 0.6 below y at x + 0.25, 2.15, 6.5, 9.7, 13.6, 17.6 and 21.6; borders at x, x + 2, 6.25, 9.2,
// 13.2, 17.2, 21.3 and 25.
void fixedBearingRow(cad::ModelSpace& ms, double x, double y, const std::array<std::string, 7>& texts,
                     double s);

// A chainage text as kilometres "/" metres ("#00" and "000" followed by up to `decimals` further
// decimals), the metres rounded to those decimals first, so that 2999.7 m at 0 decimals is 03/000
// and not 02/1000.
std::string kilometreSlashMetres(std::string_view chainage, int decimals);

// Chainage text of an apex label: "CH:" kilometres "/" metres, the metres rounded to the label's
// decimals first ("000" at the first apex, "000.##" at the others).
std::string apexChainageLabel(std::string_view chainage, bool firstApex);

struct PlanInput {
  std::vector<ApexTexts> rows;  // every row of the apex grid
  PlanSettings settings;
  std::vector<RoadsideFeature> features;
  std::function<std::optional<float>(const std::string& chainage)> groundLevel;
  std::filesystem::path blockFolder;  // where the block drawings ("Tree.dxf" ...) are
  double cadVersion = 16;             // linetype generation from 15 on
};

struct PlanResult {
  std::string layer;                  // the layer drawn on; empty when the layer step was not made
  bool complete = false;              // every step was drawn
  std::vector<std::string> messages;  // said while drawing: a missing block drawing, each time
  std::string failure;                // why the run ended early, or the refusal
};

// Draws the plan into `doc` (nothing saved, not regenerated). A failure ends the run, leaving in
// the drawing what was drawn; a feature whose block drawing is missing is left out with a
// message and the run goes on.
PlanResult drawPlan(cad::Document& doc, const PlanInput& in);

}  // namespace plan
