// Grade points: the road's grade line as a list of points (a chainage, the grade of the stretch
// that starts there, the formation level there), kept in the grade-point grid and in table FRL,
// and its attachment: every chainage of LSect between the first and the last point gets the
// level on the straight line between the points that enclose it, in LSect and in its centre
// reading.
//
// The grid has no cell editor: keys append to the current cell, and Enter in the last column of
// the last row works out the new point's formation level from the point above and its grade, then
// opens a new row.
//
//   lsection::layOutGradeGrid(g);
//   lsection::fillGradeGrid(g, lsection::readGradePoints(road::RsFRL));
//   const lsection::GradeSave save = lsection::gradeRowsToSave(g);   // save.refusal.row > 0: refused
//   lsection::storeGradePoints(road::DbRoad, save.points);
//   const lsection::AttachResult r = lsection::attachGradePoints(road::DbRoad);
//
// The attach writer (planLevels, writeLevels) is shared by every tool that writes a designed
// formation line into the project.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/frltransfer.h"

namespace lsection {

// Columns of the grade-point grid. Frl2 carries the same heading as Frl; nothing fills or reads
// it, but rows move with it.
inline constexpr int kGradeCols = 6;
namespace gcol {
inline constexpr int SNo = 0, Chn = 1, Dist = 2, Slope = 3, Frl = 4, Frl2 = 5;
}

// One grade point as table FRL stores it.
struct GradePoint {
  std::string chn;  // the chainage text as typed
  float slope = 0;  // the number in the Slope cell: a grade in percent, or after a pick the
                    // horizontal distance per metre of rise of the stretch ending at the point
  float frl = 0;    // formation level, metres
  friend bool operator==(const GradePoint&, const GradePoint&) = default;
};

// --- the grid ---------------------------------------------------------------------------------

// A grid of one heading row and a numbering column: bold centred headings, the given widths,
// one empty row numbered "1" and the cell right of its number current.
void layOutHeadedGrid(forms::FlexGrid& g, int cols, const char* const* headings, const int* widths);
// The grade-point grid laid out so: row 1 current in the chainage column.
void layOutGradeGrid(forms::FlexGrid& g);
// The stored grade points, in stored order.
std::vector<GradePoint> readGradePoints(dao::Recordset& frl);
// One row per point: its number, chainage, the distance from the point above ("--" on row 1 and
// where it is 0), slope and level. No points: row 1 numbered and empty.
void fillGradeGrid(forms::FlexGrid& g, const std::vector<GradePoint>& points);

// --- keys (edit mode only; outside it no key changes anything) ----------------------------------

// Backspace drops the current cell's last character, Delete empties the cell.
void gradeKeyDown(forms::FlexGrid& g, int keyCode, bool editMode);
// Characters 44 to 58 (",", "-", ".", "/", digits, ":") are appended, "." once a cell; Enter
// moves right, then to the next row; in the last column of the last row it works out the row's
// formation level (row 1 takes `startFrl`, a number text) and opens a numbered row. Returns why
// that Enter was refused, the grid unchanged, else empty: a chainage of the row or the row above
// that is no chainage, a slope of the row above no single holds, or a level (the starting one,
// the row above's, the one worked out) that no road can have; a text without a number or with a
// comma is refused as well (an empty one counts 0). A chainage too large for the number range
// throws vb::Overflow.
std::string gradeKeyPress(forms::FlexGrid& g, int keyAscii, bool editMode, std::string_view startFrl);

// A row opened at the current row, the rows below moved down (their numbers stay where they are).
void insertGradeRow(forms::FlexGrid& g);
// The current row removed and the rows below moved up; a single row is emptied instead.
void deleteGradeRow(forms::FlexGrid& g);

// --- save ---------------------------------------------------------------------------------------

// A cell Save refuses, and why. Row 0: none.
using GradeRefusal = forms::CellRefusal;
// What Save stores of the grid: the rows with a chainage, but a row repeating the chainage and
// level texts of the row last taken; or, and then no point, the first cell it refuses: a
// chainage that is no chainage, a slope no single holds, a level no road can have, an empty
// level (nobody typed or worked it out), a text without a number or with a comma.
struct GradeSave {
  std::vector<GradePoint> points;
  GradeRefusal refusal;
};
GradeSave gradeRowsToSave(const forms::FlexGrid& g);
// Replaces the rows of FRL by `points`, whole or not at all; throws dao::Error on failure.
void storeGradePoints(dao::Database& db, const std::vector<GradePoint>& points);

// --- attach -------------------------------------------------------------------------------------

inline constexpr const char* kNoSections = "There is no data filled in Corss-Sections.";
inline constexpr const char* kNoGradePoints = "There is no data Saved in above Grid.";
inline constexpr const char* kNoneBetween = "No chainage lies between the first and the last grade point.";

// A level for the LSect row of chainage text `chn` and its centre reading.
struct LevelWrite {
  std::string chn;
  float level = 0;  // metres
  friend bool operator==(const LevelWrite&, const LevelWrite&) = default;
};

// The chainage texts of LSect in the order of its index "Chn".
std::vector<std::string> lsectChainages(dao::Database& db);

// The levels of the chainages lying from the first to the last design point (points in rising
// chainage order, metres), walking points and chainages once, in step: a chainage on a point
// takes its level, two points at one chainage give the second one's (fitting::designLevel's
// rules). `round`, when given, is applied to each level. Chainages before the first point and
// after the last get none. A chainage text too large for the number range throws vb::Overflow.
std::vector<LevelWrite> planLevels(const std::vector<fitting::DesignPoint>& points,
                                   const std::vector<std::string>& chainages,
                                   const std::function<float(float)>& round = {});

// Writes each level into the Frl of the LSect row of its chainage text and of that chainage's
// centre reading (side "C", offset 0) when it has one, in one transaction (nested in the caller's
// when there is one). Throws dao::Error; nothing is then written.
void writeLevels(dao::Database& db, const std::vector<LevelWrite>& writes);

// The message refusing grade points whose chainage lies before the previous one's, naming the
// first such row (rows numbered from 1 in stored order); empty when they are in order.
std::string orderRefusal(const std::vector<GradePoint>& points);

// The attach of the stored grade points. `message` is what to show (empty on success, which
// says nothing); `stored` whether levels were written. Nothing is written when a saved grade
// point is one Save refuses (a chainage that is none, a slope no single holds, a level no road
// can have or none at all), when they are out of chainage order, or when none lies beyond the
// first chainage of LSect.
struct AttachResult {
  std::string message;
  bool stored = false;
};
AttachResult attachGradePoints(dao::Database& db);

}  // namespace lsection
