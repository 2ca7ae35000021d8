// The roadside features of table Othr as two grids: linear works (grid 0, rows of Tno 2: culverts,
// bridges, cross roads ... with a length and a width) and point features (grid 1, rows of Tno 3:
// poles, trees, wells, signs ... with a signed offset, negative on the left). Rows of Tno 1 (the
// road-condition codes) belong to another window and are never loaded or changed here.
//
// Grid 0 columns: SrNo, Chainage, Code, Perticular, Length, Width, Remark.
// Grid 1 columns: SrNo, Chainage, Code, Perticular, Offset, Remark.
// Lengths, widths and offsets are metres.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/flexgrid.h"

namespace plan {

inline constexpr int kLinearWorks = 0, kPointFeatures = 1;

// Tab captions ("Notetions", "Symbols").
std::string featureTabCaption(int grid);
// Code captions of a grid in code order: "1. CD-Work (Culvert)" ... / "1. Electric Pole" ...
const std::vector<std::string>& featureCodeCaptions(int grid);
// What Enter in a code cell writes into "Perticular": the caption less "1." (linear works keep
// the blank after it; point features lose it for codes 1 to 9 and keep it from 10 on).
std::string featureParticular(int grid, int code);

// Headings (bold, centred), widths, the heading row and one empty row numbered "1".
void layOutFeatureGrid(forms::FlexGrid& g, int grid);

// Fills both grids from the cursor: first every row of Tno 2 in the cursor's order, then every
// row of Tno 3. A number field without a value shows "0"; a width of 0 shows an empty cell.
void loadFeatures(dao::Recordset& othr, forms::FlexGrid& linear, forms::FlexGrid& points);

// Key-press in edit mode. False when Enter in a code cell found no code of this grid (the cell
// is left as it was; the window says "Code is not Correct").
bool featureKeyPress(forms::FlexGrid& g, int grid, int keyAscii);
// Key-down in either mode: F12 steps the font size, Delete empties the current cell.
void featureKeyDown(forms::FlexGrid& g, int keyCode);

// Insert-Row: the rows from the current one down move one lower (serial numbers stay), the new
// last row is numbered, the current row is emptied and its "Chainage" becomes current.
void insertFeatureRow(forms::FlexGrid& g);
// Del-Row: the only row is emptied; otherwise the rows below move up and the last row goes, and
// the new last row becomes current.
void deleteFeatureRow(forms::FlexGrid& g);

// One row of Othr as Save writes it; a Null value leaves the field empty.
struct FeatureRecord {
  int gridRow = 0;  // where it came from
  int tno = 0;
  int sno = 0;
  dao::Value chn, code, remk, remNum, remTx, widt;
};
// The rows of both grids to store: every row with a chainage, numbered 1, 2 ... within its kind;
// "--" for an empty particular or remark, a width of 1 when none is given, a linear work's
// remark cut to 50 characters.
std::vector<FeatureRecord> featuresToStore(const forms::FlexGrid& linear, const forms::FlexGrid& points);
// The first cell the table cannot take (a code, length, offset or width that is no number, a
// text longer than its field), named by tab, row and column with the database's reason, or a
// chainage that is no chainage text of the road (road::checkChainage: "01-1250" is none);
// nothing when every row fits `othr` (the table's definition).
std::optional<std::string> checkFeatures(const std::vector<FeatureRecord>& records,
                                         const dao::TableDef& othr);
// Deletes every row of the cursor whose Tno is not 1 and adds the records, as one transaction:
// on a failure the table is left as it was and the error is thrown.
void storeFeatures(dao::Database& db, dao::Recordset& othr, const std::vector<FeatureRecord>& records);

// The whole grid, headings and serial numbers included, as comma-separated lines.
std::string featuresCsv(const forms::FlexGrid& g);

}  // namespace plan
