// The laying chart: for each chainage of a range the ground level, the formation level and the
// thickness of the new layer at a few chosen offsets on both sides of the centre line, each
// thickness coloured against a maximum height, with the cross-sectional area of the new layer,
// the mean area and the quantity between neighbouring chainages, and the total quantity.
//
// Computed on plain rows (the LSect rows of the range with their CSect readings), in single
// precision as the chart always was; the window lays the result into its grid. The same rows
// give the formation-level correction: every chainage whose thinnest point lies below a least
// thickness has its formation raised by the difference.
//
//   auto in = quantities::readChartInput(road::DbRoad, "00-000", "02-540");
//   quantities::Chart c = quantities::makeChart(in, {{0, 0.75f, 2.75f, 3.5f}, 0.15f, false});
//   quantities::fillChartGrid(*MSFG, c);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace quantities {

// The offsets the chart starts with, in metres: the centre first, then ascending.
inline const std::vector<float> kDefaultChartOffsets{0.f, 0.75f, 2.75f, 3.5f};
// The most offsets a chart has: the centre and ten on each side.
inline constexpr int kMaxChartOffsets = 11;

// Thickness colours (0xBBGGRR).
inline constexpr forms::Color kThinCutColor = 65535;      // yellow: a cut shallower than the height
inline constexpr forms::Color kFillColor = 16777215;      // white: a fill up to the height
inline constexpr forms::Color kDeepCutColor = 16776960;   // cyan: a cut of the height or more
inline constexpr forms::Color kHighFillColor = 255;       // red: a fill above the height
inline constexpr forms::Color kVeryHighColor = 16711680;  // blue: a fill above one metre
inline constexpr forms::Color kZeroColor = 16711935;      // magenta: no thickness at all

struct ChartReading {
  std::string side;          // "L", "C" or "R" as stored
  float oft = 0;             // metres from the centre line
  std::optional<float> grl;  // metres; none when not stored or stored as 0
  std::optional<float> frl;  // the same
};

struct ChartSection {
  std::string chn;                                  // as stored, a trailing "X" included
  std::string selev;                                // super-elevation side: "L", "R", "N" or anything else
  std::optional<float> lcamh, lcamw, rcamh, rcamw;  // camber heights and widths, metres
  std::vector<ChartReading> readings;               // side, then offset order
};

struct ChartOptions {
  std::vector<float> offsets = kDefaultChartOffsets;  // confirmed list: centre first, ascending
  float maxHeight = 0.15f;                            // metres
  bool averageArea = false;                           // mean thickness times the full width
};

struct ChartCell {
  std::string text;
  std::optional<forms::Color> back, fore;
  std::optional<int> align;
};

struct Chart {
  std::vector<std::vector<ChartCell>> rows;  // grid rows 1 ..: three a chainage, then "Total"
};

// Column headings and widths (twips) for the confirmed offsets: Chn, SElv, R.L., the left
// offsets outermost first, Center, the right offsets, Area, Mean, Qty.
struct ChartHeading {
  std::string text;
  int width;
};
std::vector<ChartHeading> chartHeadings(const std::vector<float>& offsets);

// Lays the grid out for the offsets: headings in row 0, merging of the chainage column and the
// area columns, current cell row 1 column 1. The rows below the headings are not touched.
void layOutChartGrid(forms::FlexGrid& grid, const std::vector<float>& offsets);

// The chart of `sections` (chainage order). `progress` hears the percent of the sections done.
Chart makeChart(const std::vector<ChartSection>& sections, const ChartOptions& options,
                const std::function<void(int percent)>& progress = {});

// The LSect rows of the chart with their readings: the first row whose chainage text is not below
// `from`, then the rows after it while not above `to` (so a `to` below `from` gives one row).
// Chainages are bound as parameters. Throws dao::Error.
std::vector<ChartSection> readChartInput(dao::Database& db, const std::string& from, const std::string& to);

// Writes the chart below the heading row of a grid laid out by layOutChartGrid; the rows of an
// earlier chart go with their texts and colours.
void fillChartGrid(forms::FlexGrid& grid, const Chart& chart);

// The report rows of the chart as the grid holds it: the heading line, three lines a chainage
// (chainage and levels, left camber and formation levels, right camber, thicknesses and areas) and
// the total; `thicknessOnly` gives one line a chainage and leaves the camber and label columns
// out everywhere.
std::vector<std::vector<std::string>> chartReportRows(const forms::FlexGrid& grid, bool thicknessOnly);

// --- formation-level correction ----------------------------------------------------------------

struct LevelRaise {
  std::string chn;
  float raise = 0;  // metres
  bool operator==(const LevelRaise&) const = default;
};

// The chainages to raise so that the layer is nowhere thinner than `least` (metres): for each
// chainage with a centre reading, the least thickness (to the millimetre, as charted) over its
// readings that have both levels; below `least` it is raised by the difference.
std::vector<LevelRaise> planRaises(const std::vector<ChartSection>& sections, float least);

struct RaiseResult {
  std::vector<LevelRaise> raises;  // the raises made; none when refused
  std::string refusal;             // why nothing was raised, or empty
  bool ok() const { return refusal.empty(); }
};

// Raises the stored formation levels of the range (`from`, `to` as the chart takes them, but a
// `to` below `from` gives nothing): every reading of a raised chainage that has a formation level,
// and its LSect Frl, all in one transaction. Every raised level is worked out first: one beyond
// the levels a road can have (road::Field::Level) is refused, naming `where`, its chainage and
// reading and the level it would be, and nothing is raised. Throws dao::Error (nothing stored).
RaiseResult raiseFormation(dao::Database& db, dao::Recordset& lsect, dao::Recordset& csect,
                           const std::string& from, const std::string& to, float least,
                           std::string_view where);

}  // namespace quantities
