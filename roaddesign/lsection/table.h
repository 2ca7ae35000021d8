// The longitudinal-section table of a chainage range: one row per listed chainage with its
// centre ground and formation levels, height of bank or depth of cutting, the distance from the
// previous row and six side levels worked out from the cross-section readings (gutter bottoms,
// null points, carriageway ends), with the lowest and highest level of the range and the datum
// proposed for its drawing.
//
// Computed on plain rows (the LSect rows of the range in chainage order, each with its CSect
// readings in index order: centre, left by rising offset, right by rising offset), in single
// precision as the levels are stored.
//
//   auto in = lsection::readTableInput(road::DbRoad, "00-000", "02-540");   // one query, one read
//   if (in.empty()) ... "There is no Data Entry..." ...
//   lsection::Table t = lsection::makeTable(in, gutterLinesShown);
//   lsection::fillTableGrid(*MSFGS, t);
//
// Levels, offsets, widths and distances are metres.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/quantities/statement.h"

namespace lsection {

inline constexpr int kTableCols = 13;

// Table columns.
namespace tcol {
inline constexpr int Row = 0, Chn = 1, Grl = 2, Frl = 3, HtEmb = 4, DtCut = 5, Dist = 6, LGut = 7, RGut = 8,
                     LNul = 9, RNul = 10, LCrg = 11, RCrg = 12;
}

// Width (twips) of a side column when its box shows it, and when it is hidden.
inline constexpr int kShownWidth = 830;
inline constexpr int kHiddenWidth = 1;

using Reading = road::StatementReading;

// One LSect row of the range. Levels without a stored value read 0.
struct Section {
  std::string chn;
  float grl = 0, frl = 0;         // centre ground and formation level
  float lrw = 0, rrw = 0;         // formation widths left and right of the centre line
  float drnDep = 0, rgd = 0;      // gutter depths, left and right
  float drnTWid = 0, rgis = 0;    // gutter inner slopes (horizontal per unit of depth)
  float lCamW = 0, rCamW = 0;     // carriageway widths
  std::vector<Reading> readings;  // in index order
};

using TableInput = std::vector<Section>;

using TableRow = std::array<std::string, kTableCols>;

struct Table {
  std::vector<TableRow> rows;  // grid rows 1 .. n
  float minRL = 32000;         // lowest level other than 0; 32000 when the range has none
  float maxRL = 0;             // highest level
};

// The LSect rows from `from` to `to` (text order, the texts bound as parameters) with their
// readings, read in one ordered pass. Empty when the range holds no row. Throws dao::Error.
TableInput readTableInput(dao::Database& db, const std::string& from, const std::string& to);

// The table of `sections` (chainage order). Of rows whose chainages differ only by trailing "X"
// the last is listed. With `gutterLevels` the gutter levels enter the lowest and highest
// level. `progress` hears the percent of the rows done after each one.
Table makeTable(const TableInput& sections, bool gutterLevels,
                const std::function<void(int percent)>& progress = {});

// "#0.000" of a level, as the Min. RL and Max. RL labels show it.
std::string levelCaption(float level);
// The datum proposed for a lowest level: the whole number at or below it, as plain text.
std::string proposedDatum(float minRL);

// The headings and widths of the table grid (side columns hidden), bold and centred heading
// row, "1" in row 1 column 0, current cell row 1 column 1.
void layOutTableGrid(forms::FlexGrid& grid);
// Writes the table below the heading row; the grid keeps its columns and their widths.
void fillTableGrid(forms::FlexGrid& grid, const Table& t);

}  // namespace lsection
