// Vertical curves: parabolic curves at the apexes of the road's grade line, worked out point by
// point at a chosen interval, stored in VCur and attached as formation levels.
//
// The apexes are the grade points that have a chainage, each with the grade of the stretch that
// ends there and the change of grade there; the user gives a curve length at each apex. A design
// turns them into point rows (the cell texts of the point grid and the kind of each point); the
// store replaces VCur by them and writes the final levels, rounded to the main window's step,
// into LSect and the centre readings.
//
//   std::vector<lsection::ApexCells> apexes = lsection::apexCells(lsection::gradeRowsOf(frlGrid));
//   apexes[1].lvc = "100";
//   lsection::Design d = lsection::design(5, apexes);       // d.overlap names overlapping curves
//   lsection::CurveSaveResult r = lsection::saveAndAttach(road::DbRoad, d.rows, step);
//
// Levels in metres, chainages in metres (the point chainages are worked out in kilometres, in
// single precision), grades in percent with rising grades positive, lengths in whole metres.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace lsection {

// Columns of the apex grid.
inline constexpr int kApexCols = 7;
namespace acol {
inline constexpr int Apex = 0, Chn = 1, Dist = 2, Frl = 3, Grade = 4, Diff = 5, Lvc = 6;
}

// Columns of the point grid.
inline constexpr int kPointCols = 12;
namespace pcol {
inline constexpr int SNo = 0, Chn = 1, Dist = 2, Xn = 3, Frl = 4, G1 = 5, G2 = 6, Lvc = 7, Yn = 8, Final = 9,
                     CNo = 10, Grl = 11;
}

// The kind of a point: the apex point of a curve, its first and last point, a grade point (an
// apex without a curve), or any other curve point.
enum class PointKind { None, A, S, E, G };

// The back colour of a row of that kind; None gives the window background.
forms::Color kindColour(PointKind k);
// The kind a stored remark names ("A", "S", "E", "G"); any other gives None.
PointKind kindOfRemark(const std::string& remk);

// A grade point as the grade-point grid shows it: chainage, distance from the point above, level.
struct GradeRow {
  std::string chn, dist, frl;
};
// The rows of a grade-point grid that have a chainage, in grid order.
std::vector<GradeRow> gradeRowsOf(const forms::FlexGrid& frlGrid);

// One apex: the cell texts of an apex grid row (columns 1 to 6).
struct ApexCells {
  std::string chn, dist, frl;
  std::string grade;  // of the stretch ending here, "#0.0000"; empty on the first apex
  std::string diff;   // this grade minus the next one, "#0.00"; empty on the first and last apex
  std::string lvc;    // curve length, whole metres; empty for none
  friend bool operator==(const ApexCells&, const ApexCells&) = default;
};

// The apexes of the grade points: grades in single precision from the levels and distances (a
// distance of 0 or "--" gives the grade 0), and the changes of grade. No curve lengths.
std::vector<ApexCells> apexCells(const std::vector<GradeRow>& rows);

// One row of the point grid: its twelve cell texts, its kind, and the apex row (from 1) it was
// designed from (0 when read back from the store).
struct PointRow {
  std::array<std::string, kPointCols> cells;
  PointKind kind = PointKind::None;
  int apex = 0;
};

inline constexpr const char* kIntervalRefusal = "Choose a curve interval of at least 1 m.";
// Save & Attach of a point grid that Design did not work out from the apex grid and interval as
// they now stand (the stored design shown unchanged aside).
inline constexpr const char* kDesignFirst =
    "The points shown are not worked out from the curve lengths as they now stand: press Design first. "
    "Nothing was saved or attached.";

struct Design {
  std::vector<PointRow> rows;
  std::string overlap;  // names the two apexes whose points overlap; empty when none do
};

// The longest curve the store holds (VCur.Lvc is a 16-bit whole number), metres.
inline constexpr long kLongestCurve = 32767;

// Design's refusal of an apex grid cell: the apex (from 1, its row in the apex grid), the
// column (acol) and the message naming both.
class ApexRefusal : public std::invalid_argument {
 public:
  ApexRefusal(int apex, int col, const std::string& message)
      : std::invalid_argument(message), apex(apex), col(col) {}
  int apex, col;
};

// The message refusing a curve length at the first apex, naming it; empty when it has none.
std::string firstApexRefusal(const std::vector<ApexCells>& apexes);

// The first apex cell Design cannot use, in row order and left to right: a chainage that is no
// chainage, an F.R.L. that is empty or no level, a Dist. or Grade that is no number ("--" and
// empty are none), a curve length that is no number or longer than the store holds, a curve at
// the first apex. A text holding a comma is refused wherever a number is read. Empty when every
// cell is sound.
std::optional<ApexRefusal> apexRefusal(const std::vector<ApexCells>& apexes);

// The points of every apex at the curve interval `interval` (whole metres): a grade point row for
// an apex without a curve length, the curve's points for one with. Throws std::invalid_argument
// (kIntervalRefusal) for an interval below 1, ApexRefusal for a cell apexRefusal refuses or a
// curve that reaches before 00-000 or to a level no road can have (naming its Lvc.).
Design design(int interval, const std::vector<ApexCells>& apexes);

// The message refusing point rows whose chainage lies before the row above's (overlapping
// curves), naming both points by number; empty when they are in order.
std::string overlapRefusal(const std::vector<PointRow>& rows);

// --- the grid -----------------------------------------------------------------------------------

// Headings (bold, centred) and widths of both grids; row 1 numbered 1.
void layOutApexGrid(forms::FlexGrid& g);
void layOutPointGrid(forms::FlexGrid& g);
// The apex grid with one row per apex (heading row and one numbered empty row when none).
void fillApexGrid(forms::FlexGrid& g, const std::vector<ApexCells>& apexes);
// The apexes the grid shows (its rows with a chainage), curve lengths as typed.
std::vector<ApexCells> apexesOf(const forms::FlexGrid& g);
// The point grid with one row per point (heading row and one numbered empty row when none),
// columns 1 to 11 of each row painted in its kind's colour.
void fillPointGrid(forms::FlexGrid& g, const std::vector<PointRow>& rows);

// Typing of curve lengths in the apex grid, in its last column only: Delete empties the cell.
void apexKeyDown(forms::FlexGrid& g, int keyCode);
// Backspace drops the last character, a digit is appended, Enter moves down (not from the last
// row); every other key changes nothing.
void apexKeyPress(forms::FlexGrid& g, int keyAscii);

// --- the store ----------------------------------------------------------------------------------

// One row of VCur.
struct VCurRow {
  std::int32_t sno = 0;
  std::string chn;
  float dist = 0, xn = 0, frl = 0, g1 = 0, g2 = 0;
  std::int16_t lvc = 0;
  float yn = 0, ffrl = 0;
  std::int16_t curN = 0;
  std::string remk;
  float grl = 0;
  friend bool operator==(const VCurRow&, const VCurRow&) = default;
};

// The remark stored for a point row: "C" on a curve (C.No above 0), or its kind "A", "S" or "E";
// "G" for a grade point; empty otherwise.
std::string remarkOf(const PointRow& row);
// The VCur rows of the point rows that have a chainage, numbered from 1: every number the value
// of its cell (empty or "--" give 0). Throws vb::Overflow for a value beyond its field.
std::vector<VCurRow> vcurRows(const std::vector<PointRow>& rows);

// The stored design in the order of SNo, as the point grid shows it.
std::vector<PointRow> readStoredPoints(dao::Database& db);
// Each apex takes the curve length of the first stored point at its chainage text (letter case
// aside) when that length is above 0.
void takeStoredLengths(std::vector<ApexCells>& apexes, const std::vector<PointRow>& stored);

inline constexpr const char* kNoPointsSaved = "There is no data Saved in the Grid.";

struct CurveSaveResult {
  std::string message;    // to show; empty on success
  bool saved = false;     // VCur was replaced
  bool attached = false;  // levels were written into LSect
};

// Save & Attach: replaces the rows of VCur by the point rows and gives every LSect chainage from
// the first to the last point the level between the points that enclose it, rounded to `step`
// (metres; 0 leaves it unrounded), in LSect and its centre reading; all in one transaction.
// Point rows out of chainage order are refused and nothing changes. Throws on a database error
// (nothing is then changed) and vb::Overflow for a number beyond its field.
CurveSaveResult saveAndAttach(dao::Database& db, const std::vector<PointRow>& rows, float step);

}  // namespace lsection
