// Canal levels in and out of the canal table (canal.h): the import of a comma-separated file
// whose lines give a chainage in metres and up to nine further values, and the save of the table
// into the project's LSect rows and into Canl.csv in the project folder.
//
//   lsection::CanalImport in = lsection::importCanalLines(sys::readLines(file));
//   if (!in.refusal.empty()) ... message, the table stays as it was ...
//   lsection::fillCanalGrid(grid, in.rows, false);
//
//   lsection::CanalSave s = lsection::saveCanal(road::DbRoad, road::RsLSect, rows, folder / "Canl.csv");
//   if (!s.refusal.empty()) ... message: nothing stored, Canl.csv as it was ...
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "roaddesign/lsection/canal.h"

namespace lsection {

// The most fields an import line may hold: the chainage and the nine values of the table.
inline constexpr int kCanalFields = 10;

struct CanalImport {
  std::vector<CanalRow> rows;  // in file order, numbered from 1
  std::string refusal;         // why nothing was imported (the line named), else empty
};

// The table rows of an import file's lines. A line is read when its first character is a digit;
// it is cut at every "," (no quoting), a last empty field not counted. Field 1 is the chainage:
// a chainage text ("01-250", "01-250X") as it stands, else its leading number of metres as the
// chainage formatter writes it ("1250m" gives 01-250 with two kilometre digits). Fields 2 to 10
// go unchanged into columns 2 to 10. A line of more than ten fields, a chainage that is no
// chainage of a road, or a value no road can have (G.L., CBL., FSL. and TBL. as levels, Dep and
// Hgt as depths and heights, Dist and VRB. as numbers a single holds; shared/conv/fieldrange.h:
// a text without a number refused too) refuses the whole import, naming the line, the column and
// the value. An empty field, one of blanks and "--" pass. A byte-order mark before the first line
// is no part of it.
CanalImport importCanalLines(std::vector<std::string> lines);

// The line Canl.csv holds for a table row: the texts of columns 1 to 10 from the first that is
// not empty, joined by ",".
std::string canalLine(const CanalRow& row);

struct CanalSave {
  std::string refusal;    // why nothing was stored (the row named), else empty
  std::string fileError;  // the rows are stored, but Canl.csv could not be put in place
  int stored = 0;         // LSect rows added or changed
};

// Stores the rows that have a chainage into LSect through `lsect` (a table cursor on it): a
// chainage found on the index "Chn" gets the values of its non-empty cells over its canal
// columns, a new one is added. G.L., CBL., FSL., TBL. and VRB. are stored as numbers, Dep and Hgt
// as the plain text of their numbers ("--" and "1.50" as "0" and "1.5"), Rem as it stands; Dist
// is not stored. A number cell of blanks alone leaves its field as an empty one does. A number
// cell the import would refuse (no number, a comma, beyond its column's range) refuses the save,
// naming the row and column. `csvFile` gets the rows' lines (CR LF), written beside it before the commit and
// renamed into place after it. One transaction: a row the table cannot take (a text beyond the
// field's 25 characters), a failed write or a failed commit leaves LSect and the file as they
// were; a rename that fails after the commit keeps the old file and says so in `fileError`.
// Throws nothing but what the database cannot report as a refusal.
CanalSave saveCanal(dao::Database& db, dao::Recordset& lsect, const std::vector<CanalRow>& rows,
                    const std::filesystem::path& csvFile);

}  // namespace lsection
