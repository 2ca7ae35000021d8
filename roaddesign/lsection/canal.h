// The canal longitudinal section: a canal's levels kept in the project's LSect rows (ground in
// Grl, bed in Frl, full supply in RNum, top of bank in RNum1, depth of cutting and height of
// bank as number texts in Rem1 and Rem2, a further value in RNum2 and a remark in Rem), shown as
// a table of eleven columns chainage by chainage, with the lowest and highest level of the rows
// listed and the datum proposed for their drawing. A row is a canal row when its full supply
// level is not 0 (an empty one counts 0); road rows of the same table are never listed.
//
//   auto recs = lsection::readCanalRecords(road::DbRoad);              // every row, chainage order
//   lsection::CanalTable t = lsection::openingTable(recs);            // every canal row
//   auto range = lsection::readCanalRecords(road::DbRoad, "00-000", "01-000");
//   lsection::CanalTable s = lsection::showTable(range);              // "X" runs give their last
//   lsection::fillCanalGrid(*MSFGS, s.rows, false);
//
// Levels and distances are metres, in single precision as they are stored.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace lsection {

inline constexpr int kCanalCols = 11;

// Canal table columns.
namespace ccol {
inline constexpr int Row = 0, Chn = 1, Dist = 2, GL = 3, CBL = 4, FSL = 5, TBL = 6, Dep = 7, Hgt = 8, VRB = 9,
                     Rem = 10;
}

using CanalRow = std::array<std::string, kCanalCols>;

// The canal columns of one LSect row. Numbers without a stored value read 0, texts "".
struct CanalRecord {
  std::string chn;
  float grl = 0;              // ground level (Grl)
  float cbl = 0;              // canal bed level (Frl)
  float fsl = 0;              // full supply level (RNum)
  float tbl = 0;              // top-of-bank level (RNum1)
  float vrb = 0;              // RNum2
  std::string dep, hgt, rem;  // Rem1, Rem2, Rem
  bool isCanal() const { return fsl != 0; }
};

struct CanalTable {
  std::vector<CanalRow> rows;  // grid rows 1 .. n
  float minRL = 32000;         // lowest ground or bed level other than 0; 32000 when none
  float maxRL = 0;             // highest ground or top-of-bank level
};

// Every LSect row in chainage order, or those from `from` to `to` (text order, the texts bound
// as parameters). Throws dao::Error.
std::vector<CanalRecord> readCanalRecords(dao::Database& db);
std::vector<CanalRecord> readCanalRecords(dao::Database& db, const std::string& from, const std::string& to);

// The table as the window opens: every canal row, rows whose chainages differ only by a
// trailing "X" all listed.
CanalTable openingTable(const std::vector<CanalRecord>& records);
// The table of a range: a row followed by one of the same chainage but for trailing "X"s is
// passed over, so of such a run only the last is listed (when it is a canal row). `progress`
// hears the percent of the records done after each one.
CanalTable showTable(const std::vector<CanalRecord>& records,
                     const std::function<void(int percent)>& progress = {});

// "#0.000" of a level, and the datum proposed for a lowest level, as the table's window shows
// them.
std::string canalLevelCaption(float level);
std::string canalProposedDatum(float minRL);

// The heading row of the canal grid: headings, widths (twips), bold and centred; "1" in row 1,
// column 0.
void layOutCanalGrid(forms::FlexGrid& grid);
// The rows below the heading, then one empty row when `emptyLast`. The heading stays.
void fillCanalGrid(forms::FlexGrid& grid, const std::vector<CanalRow>& rows, bool emptyLast);
// The grid's rows below its heading as they stand.
std::vector<CanalRow> canalGridRows(const forms::FlexGrid& grid);

}  // namespace lsection
