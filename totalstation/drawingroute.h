// The drawing route on plain data: the centre line and the cross-sections picked as 3-D
// polylines become rows of the centre-line grid, of Mid and of the cross-section grid; the two
// grids become the project tables.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace tostavi {

// A vertex of a picked polyline, in drawing units (metres).
struct Vertex3 {
  double x = 0, y = 0, z = 0;
};
using Polyline = std::vector<Vertex3>;

// A row of the centre-line grid: "Pnt", "Noerthing", "Easting", "Z-Value", "Dist.", "Chn.",
// "ForeBr.", "Remark".
using CentreRow = std::array<std::string, 8>;

// A row of Mid as a pick stores it: the grid's coordinate texts read back (so to four decimals),
// the segment length and the chainage text.
struct PickedMid {
  double x = 0, y = 0, z = 0;
  double dst = 0;
  std::string chn;
};

struct CentreLinePick {
  std::vector<CentreRow> rows;  // the grid: the last polyline's vertices
  std::vector<PickedMid> mid;   // every polyline's vertices
};

// Both take vertices within kFarthest metres of the origin (totalstation/pointfile.h): a vertex
// beyond it is refused (std::runtime_error naming it) before anything is made, as the figures
// of a drawing in other units or a mistyped one; further out the lengths leave the number range.

// The centre line from picked polylines (each of one vertex or more). `start` is the first
// vertex's chainage text, as typed; the chainage runs on by each segment's length text
// ("#0.0##") read as a whole number, halves to even, from one polyline to the next. Lengths are
// along the slope when `withZ`. A segment's fore bearing stands on the row of its first vertex;
// a segment without length in plan has none.
CentreLinePick centreLineRows(const std::vector<Polyline>& polylines, const std::string& start, bool withZ);

// A row of the cross-section grid: "Chainage", "Left", "Center", "Right", "GRL".
using SectionRow = std::array<std::string, 5>;

// The readings of picked cross-sections. In each polyline the first vertex (in drawing order)
// whose coordinates, to four decimals, are those of a point of `mid` is its centre: a centre
// reading with that point's chainage and level, then left readings for the vertices drawn before
// it (nearest first) and right readings for those after it, each with its plan distance from the
// centre point ("#0.0#") and its own level. A polyline without such a vertex gives nothing.
std::vector<SectionRow> sectionRows(const std::vector<Polyline>& polylines,
                                    const std::vector<PickedMid>& mid);

// True when every row of the centre-line grid below its heading holds a chainage text: the
// grid of a centre-line pick.
bool holdsPickedCentreLine(const forms::FlexGrid& centre);

// Empties LSect, CSect and Plan of `rd` and fills them, with the project lines of `name` in
// dddd, in one transaction: LSect (one row a
// chainage) and Plan (one row a vertex with a fore bearing) from the centre-line grid, CSect (one
// row a chainage, side and offset: a later row replaces an earlier one) from the cross-section
// grid, whose last row is its empty one. When the grids hold levels (a level cell reading a
// number other than 0; a plan-only drawing gives none), the first level cell whose level the
// project would read as no level throws LevelLost (projectwriter.h), naming its centre-line point
// or its chainage and offset, before anything is written; an empty level cell holds no level to
// lose and is written as before. Before that, the first level cell beyond the level range throws
// LevelBeyondRange (projectwriter.h), named the same way.
void transferGrids(dao::Database& rd, const std::string& name, const forms::FlexGrid& centre,
                   const forms::FlexGrid& sections);

}  // namespace tostavi
