// The check's copy of the readings: one row per point of the cross-section, in grid order.
//
// Row 0 is not used, so table row r starts as grid row r: row 1 is the centre reading, then the
// left readings, then the right readings, each side from the centre outward. The fit inserts
// corner and meeting points in their places; the table grows as it needs (no fixed room).
//
// Values are kept as numbers:
//   side    the side text as the grid shows it ("Left", "Right", "Center"/"Centr"); stages test
//           its first letter, the fit's loop the whole words "Left" and "Right".
//   offset  the unsigned distance from the centre line. A loaded reading holds the value of its
//           grid text (double); a row the fit inserted (calc) holds a single-precision value.
//   grl     ground level; loaded as double, single precision on inserted rows.
//   frl     the design level the fit gives the point; 0 means none.
//   fill, cut  the filling height and cutting depth, left at 0 by the fit for the write pass.
//   calc    the marker "C" of a point that the check calculated or inserted.
//   meeting an inserted point where the design met the ground (its ground and design levels equal).
#pragma once

#include <string>
#include <vector>

namespace fitting {

struct WorkRow {
  std::string side;
  double offset = 0;
  double grl = 0;
  double frl = 0;
  double fill = 0;
  double cut = 0;
  bool calc = false;
  bool meeting = false;
};

// The offset text the grid shows for a row (rounded to `digits` decimals): a row the fit worked
// out rounds as the single-precision value it holds.
std::string shownOffset(const WorkRow& w, int digits);

class WorkTable;
// After a fit: two neighbouring rows of one side that show one offset (to `digits` decimals),
// one of them inserted by the fit, become one row (the rule is in fit.cpp). So no two rows of a
// side ever show one offset.
void mergeMeetingRows(WorkTable& table, int digits);

class WorkTable {
 public:
  // One more than the number of rows in use: the grid's row count after the write pass.
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The rows in use are 1 to rowCount() - 1.
  int lastRow() const { return rowCount() - 1; }
  WorkRow& operator[](int r) { return rows_[static_cast<size_t>(r)]; }
  const WorkRow& operator[](int r) const { return rows_[static_cast<size_t>(r)]; }

  // Empties the table down to its unused row 0, keeping the storage for the next pass.
  void reset(int expectedRows) {
    rows_.resize(1);
    rows_[0] = WorkRow{};
    rows_.reserve(static_cast<size_t>(expectedRows) + 16);
  }
  WorkRow& append() { return rows_.emplace_back(); }
  // Opens a row at r: row r and every row below it move down one row, with all their cells.
  // The new row starts as a copy of the row that was at r (not as a meeting point).
  void insertCopyAt(int r) {
    WorkRow copy = rows_[static_cast<size_t>(r)];
    copy.meeting = false;
    rows_.insert(rows_.begin() + r, std::move(copy));
  }
  void erase(int r) { rows_.erase(rows_.begin() + r); }

 private:
  std::vector<WorkRow> rows_{1};
};

}  // namespace fitting
