// The apex grid of the plan window as plain data: one row per apex (intersection point of two
// straights) with its name, chainage and the fore bearing of the straight that leaves it, and
// what the program works out from them for display: the distance to the next apex, the back
// bearing, and the deflection and included angles.
//
// Units: chainages are texts ("01-250") turned into metres with road::objG2().StoF and back with
// FToS (kilometre digits from the main window); distances are metres; bearings and angles are
// decimal degrees clockwise from north. Bearings and chainages are held in single precision, as
// the stored table keeps them.
//
//   plan::layOutApexGrid(g);                 // headings, widths, one empty row numbered "1"
//   plan::fillApexGrid(g, rows);             // the stored apexes, then calMsfg
//   plan::calMsfg(g);                        // columns 3 and 5 to 7 from columns 2 and 4
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/flexgrid.h"
#include "shared/conv/fieldrange.h"

namespace plan {

// Columns of the apex grid.
inline constexpr int kSrNo = 0, kApex = 1, kChainage = 2, kDist = 3, kFB = 4, kBB = 5, kDeflect = 6,
                     kIncluded = 7;
inline constexpr int kApexColumns = 8;

// Back colour of a chainage cell that Save refused as a duplicate, and of one it cleared again.
inline constexpr forms::Color kDuplicateColor = 65535;   // yellow
inline constexpr forms::Color kClearedColor = 16777215;  // white

// Headings (bold, centred) and widths; rows: the heading row and one empty row numbered "1";
// current cell (1, 1).
void layOutApexGrid(forms::FlexGrid& g);

// One stored apex: name, chainage text and fore bearing (degrees).
struct ApexRow {
  std::string apex;
  std::string chainage;
  float foreBearing = 0;
};

// Puts the apexes into a grid laid out by layOutApexGrid (rows numbered from 1, "F.B." as the
// shortest text of the bearing) and recomputes it. No apexes: the grid keeps its one empty row
// and nothing is recomputed. Fills with redraw off.
void fillApexGrid(forms::FlexGrid& g, const std::vector<ApexRow>& rows);

// Recomputes "Dist" (of every row but the last), "B.B.", "Deflect." and "Included" from the
// chainages and fore bearings. Row 1 gets "-" in all four (its "Dist" is then overwritten when
// there is a second row), the last row "-" in both angle columns. The current cell stays.
void calMsfg(forms::FlexGrid& g);

// Degrees as the drawing shows them: 45.5 -> 45%%d30', 45.51 -> 45%%d30'36". The seconds are
// rounded (halves to even) and never carried into the minutes (12.999999 -> 12%%d59'60"). A text
// that is not a number comes back unchanged ("-", "F.B.").
std::string DMS(std::string_view value);

// Degrees to radians: degrees x 3.14159265358979 / 180 in double precision, held in single.
float AtoR(float degrees);

// Ins Row: every row from the current one down moves one row lower (columns 1 to 7; the serial
// numbers stay where they are, so the new last row has none), and the current row is emptied.
void insertApexRow(forms::FlexGrid& g);
// Del Row: the only row is emptied; otherwise the rows below the current one move up (columns 1
// to 5: the angle columns stay until the next recomputation) and the last row goes.
void deleteApexRow(forms::FlexGrid& g);

// Edit on a grid of one data row: an empty row gets the apex "1" and the chainage of 0 m; a row
// that holds anything is left alone. True when the grid has one data row (the window then moves
// to its "Dist" cell).
bool startSingleApex(forms::FlexGrid& g);

// Save's check for a chainage that occurs twice (letter case ignored, as the table's unique index
// does): walking down, a yellow chainage cell turns white; the first row whose chainage repeats
// one above it turns yellow and its row comes back. 0 when every chainage is unique. Rows
// without a chainage are not stored and not compared.
int markDuplicateChainage(forms::FlexGrid& g);

// Why row r's "F.B." is no fore bearing: a number of 360 or more (a bearing runs from 0 to below
// 360; an empty text reads 0 and is one), a text with no number or a comma; empty when it is one.
std::string foreBearingRefusal(const forms::FlexGrid& g, int r);
// Why row r's "Chainage" is no chainage text as every typed chainage must be (kilometres, "-",
// three metre digits below 1000: "01-1250" is none); empty when it is one or the cell is empty.
std::string chainageRefusal(const forms::FlexGrid& g, int r);
// Save's check of the rows it stores (those with a chainage): the first cell that is refused,
// its chainage before its fore bearing, then (unless the width is fixed) its "Deflect." and
// "Included" cells, which Save stores as the left and right widths: each must be a number of 0
// or more by the one rule ("165/2" and "-12" are none; they hold an angle of 0 to 180 or half a
// road width), where the "-" of the recomputation and an empty cell are 0. Row 0 when none is
// refused.
using ApexRefusal = forms::CellRefusal;
ApexRefusal apexesRefusal(const forms::FlexGrid& g, bool fixWidth);
// The "-" the recomputation writes where a row has no distance or angle, and the "--" keyboard
// entry writes as row 1's back bearing: no value, read as 0, and never a sign.
bool isNoValueMark(std::string_view text);
// The number of apex cell (r, col) by the one rule, refused by its row and heading (after `grid`,
// which names the grid for a window that reads another's: "Plan, "); a no-value mark and an
// empty cell are 0.
road::Checked apexNumber(const forms::FlexGrid& g, int r, int col, road::Field f, std::string_view grid = {});
road::Checked apexNumber(const forms::FlexGrid& g, int r, int col, const road::FieldRange& range,
                         std::string_view grid = {});
// The width Save stores from "Deflect." or "Included" (metres, or the angle shown there), 0 or
// more.
road::Checked apexWidthNumber(const forms::FlexGrid& g, int r, int col);
// The road width (metres) that Save, when the width is fixed, and keyboard entry halve for both
// sides, by the one rule (a blank box is 0), 0 or more, refused as "Road Width".
road::Checked roadWidthNumber(std::string_view roadWidth);

// The apexes Save stores: every row with a chainage, in grid order, with its left and right
// widths (metres): half the road width each when the width is fixed, else the numbers of the
// "Deflect." and "Included" cells (where keyboard entry puts the half widths). Reads the cells and
// the box as apexesRefusal and roadWidthRefusal let them pass.
struct StoredApex {
  std::string apex, chainage;
  float foreBearing = 0, leftWidth = 0, rightWidth = 0;
};
std::vector<StoredApex> apexesToStore(const forms::FlexGrid& g, bool fixWidth, std::string_view roadWidth);

// "Set && Draw": the chainages of the apexes (rows with a chainage), each trimmed of blanks in the
// grid too; the from-list holds all but the last, the to-list all but the first; both are empty
// when there are fewer than two apexes. The current column becomes "Chainage".
struct ApexRange {
  std::vector<std::string> from, to;
};
ApexRange apexChainages(forms::FlexGrid& g);
// Layer name of a drawn range: "A-" from "-" to ("A-00-000-01-250").
std::string rangeLayerName(std::string_view from, std::string_view to);

}  // namespace plan
