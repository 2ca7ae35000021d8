/*
 * Adds, removes and rewrites rows in the grid of readings. The grid's current row tells
 * insertGridRow, gridMeetPoint and gridGrl where to work. The calculated-row colour ties the rest
 * together: insertGridRow and inR put it on rows, and clr takes out the rows that carry it.
 * gridMeetPoint uses insertGridRow to give the crossing of ground and formation its own row, and
 * dontTake uses inR to split a reading that lies exactly on the edge of the width it passes over.
 */
#include "roaddesign/fitting/gridops.h"

#include <array>
#include <string>
#include <vector>

#include "platform/forms/error.h"
#include "roaddesign/fitting/cellread.h"
#include "roaddesign/fitting/fit.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

// Val reads dashes as 0. Single precision lets a cell be compared for equality with the rounded
// crossing offset in gridMeetPoint.
float cellNumber(const forms::FlexGrid& g, int r, int c) {
  return static_cast<float>(vb::Val(g.textMatrix(r, c)));
}

using cellread::beginsWith;

}  // namespace

bool clr(forms::FlexGrid& grid) {
  const int rows = grid.rows();
  std::vector<int> kept;
  kept.reserve(static_cast<size_t>(rows));
  for (int r = 1; r < rows; ++r) {
    // The colour of column 1 alone decides, so a calculated row that loses it there stays as a
    // reading.
    if (grid.cellBackColor(r, 1) != kCalcColor) kept.push_back(r);
  }
  const int removed = rows - 1 - static_cast<int>(kept.size());
  if (removed == 0) return false;

  // Copy the kept rows' texts first: writing row by row from row 1 would overwrite rows that
  // are still to be read. Every column moves with its row, the hidden Rem too, so a note never
  // lands on another reading.
  const int cols = grid.cols();
  std::vector<std::string> texts(kept.size() * static_cast<size_t>(cols));
  for (size_t i = 0; i < kept.size(); ++i) {
    for (int c = 0; c < cols; ++c)
      texts[i * static_cast<size_t>(cols) + static_cast<size_t>(c)] = grid.textMatrix(kept[i], c);
  }
  grid.setRows(rows - removed);
  for (size_t i = 0; i < kept.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    for (int c = 0; c < cols; ++c) {
      grid.setTextMatrix(r, c, texts[i * static_cast<size_t>(cols) + static_cast<size_t>(c)]);
      // A kept row may move into the place of a calculated one. Without this reset it would take
      // on that colour, and the next clr would drop a real reading.
      if (c >= 1) grid.setCellBackColor(r, c, forms::kWindowBackground);
    }
  }
  return true;
}

// With r equal to the old row count the row is added at the end and nothing moves.
void openRow(forms::FlexGrid& g, int r) {
  g.setRows(g.rows() + 1);
  const int cols = g.cols();
  // Going from the bottom up copies each row before it is overwritten.
  for (int k = g.rows() - 1; k > r; --k) {
    for (int c = 0; c < cols; ++c) {
      g.setTextMatrix(k, c, g.textMatrix(k - 1, c));
      g.setCellBackColor(k, c, g.cellBackColor(k - 1, c));
    }
  }
  for (int c = 0; c < cols; ++c) g.setTextMatrix(r, c, "");
  for (int c = 1; c < cols; ++c) g.setCellBackColor(r, c, forms::kWindowBackground);
  g.setRow(r);
  g.setCol(1);
}

void insertGridRow(forms::FlexGrid& grid) {
  const int cur = grid.row();
  grid.setRows(grid.rows() + 1);
  const int cols = grid.cols();
  // The copy starts one row above the current one: with the current row at 4, row 4 becomes a copy
  // of row 3. The clearing below begins at column 1, so the new row keeps the side text of the row
  // above.
  for (int r = grid.rows() - 2; r >= cur - 1 && r >= 0; --r) {
    for (int c = 0; c < cols; ++c) {
      grid.setTextMatrix(r + 1, c, grid.textMatrix(r, c));
      grid.setCellBackColor(r + 1, c, grid.cellBackColor(r, c));
    }
  }
  for (int c = 1; c < cols; ++c) {
    grid.setTextMatrix(cur, c, "");
    grid.setCellBackColor(cur, c, kCalcColor);
  }
  grid.setRow(cur);
}

void gridMeetPoint(forms::FlexGrid& grid) {
  const int r = grid.row();
  // Above row 1 stands the heading, which has no formation level, so 0 is passed.
  gridMeetPoint(grid, r > 1 ? cellNumber(grid, r - 1, 3) : 0.0f);
}

void gridMeetPoint(forms::FlexGrid& grid, float frlAbove, LevelText levels) {
  const int r = grid.row();
  const Crossing c = crossingOf(cellNumber(grid, r - 1, 1), cellNumber(grid, r - 1, 2), frlAbove,
                                cellNumber(grid, r, 1), cellNumber(grid, r, 2), cellNumber(grid, r, 3));
  const auto& g2 = road::objG2();
  const std::string x = g2.Fm3(c.x);
  // A crossing at the end of its step (the ground met the formation at a row), or within the
  // rounding of the offset text, would show the offset of that row: the row is the meeting point
  // itself. It keeps its ground level and takes it as its formation level.
  const float shown = static_cast<float>(vb::Val(x));
  // Left and right readings can share an offset, so the first letter of the side must match too. A
  // crossing at 7.0004 shows as 7 and lands on a reading at 7 of the same side.
  auto landsOn = [&](int row) {
    return row >= 1 && cellNumber(grid, row, 1) == shown && !grid.textMatrix(row, 0).empty() &&
           grid.textMatrix(row, 0)[0] == grid.textMatrix(r, 0)[0];
  };
  const int onRow = landsOn(r - 1) ? r - 1 : landsOn(r) ? r : 0;
  if (onRow != 0) {
    // When the row above is the meeting point, the current row lies past it and loses its
    // formation level.
    if (onRow != r) grid.setTextMatrix(r, 3, "--");
    grid.setTextMatrix(onRow, 3, g2.Fm3(cellNumber(grid, onRow, 2)));
    grid.setRow(onRow);
    return;
  }
  insertGridRow(grid);
  // The insertion has moved the former current row to r + 1, beyond the crossing, so its formation
  // level goes.
  grid.setTextMatrix(r + 1, 3, "--");
  grid.setTextMatrix(r, 1, x);
  // The fixed format keeps three decimals, so 101.5 is written as 101.500.
  const std::string level = levels == LevelText::Grid ? g2.Fm3(c.z) : vb::Format(c.z, "0.000");
  grid.setTextMatrix(r, 2, level);
  grid.setTextMatrix(r, 3, level);
  grid.setRow(r);
}

// Interpolates the ground at the current row, which needs its offset filled in and a row on either
// side. Ground 100 at offset 5 and 102 at offset 9 give 100.5 at offset 6.
void gridGrl(forms::FlexGrid& grid) {
  const int r = grid.row();
  const float groundAbove = cellNumber(grid, r - 1, 2);
  const float offsetAbove = cellNumber(grid, r - 1, 1);
  const float offset = cellNumber(grid, r, 1);
  const float offsetBelow = cellNumber(grid, r + 1, 1);
  const float groundBelow = cellNumber(grid, r + 1, 2);
  float level = groundAbove;
  // Equal offsets would divide by zero, so the ground level of the row above stands.
  if (offsetBelow != offsetAbove) {
    level = static_cast<float>(groundAbove + (static_cast<double>(groundBelow) - groundAbove) /
                                                 (static_cast<double>(offsetBelow) - offsetAbove) *
                                                 (static_cast<double>(offset) - offsetAbove));
  }
  grid.setTextMatrix(r, 2, road::objG2().Fm3(level));
}

// Splits row r in two. The upper row takes its ground level as formation level and has no depths
// or area; the lower one keeps the original values.
void inR(forms::FlexGrid& grid, int r) {
  grid.setRows(grid.rows() + 1);
  const int cols = grid.cols();
  for (int k = grid.rows() - 1; k >= r + 1; --k) {
    for (int c = 0; c < cols; ++c) {
      grid.setTextMatrix(k, c, grid.textMatrix(k - 1, c));
      grid.setCellBackColor(k, c, grid.cellBackColor(k - 1, c));
    }
  }
  grid.setTextMatrix(r, 4, "--");
  grid.setTextMatrix(r, 5, "--");
  grid.setTextMatrix(r, 6, "--");
  grid.setTextMatrix(r, 3, grid.textMatrix(r, 2));
  // The lower row moves out by 0.01, so 3.5 becomes 3.5 and 3.51, and the formation steps from the
  // ground to its own level between them. Its colour lets clr remove it later.
  grid.setTextMatrix(r + 1, 1, vb::CStr(vb::Val(grid.textMatrix(r + 1, 1)) + 0.01));
  for (int c = 1; c < cols; ++c) grid.setCellBackColor(r + 1, c, kCalcColor);
}

void dontTake(forms::FlexGrid& grid, const Panels& panels, FitMessages& ui) {
  try {
    // The row count is read afresh on each turn because inR adds rows.
    for (int r = 1; r < grid.rows(); ++r) {
      const std::string& side = grid.textMatrix(r, 0);
      const bool left = beginsWith(side, 'L') || beginsWith(side, 'C');
      // Centre rows go by the left width. CDbl raises on a text that is no number, which ends the
      // loop through the handler below.
      const double width = vb::CDbl(panels.txtMidA[left ? 0 : 1]);
      const double offset = vb::Val(grid.textMatrix(r, 1));
      if (width > offset) {
        grid.setTextMatrix(r, 3, grid.textMatrix(r, 2));
        grid.setTextMatrix(r, 4, "--");
        grid.setTextMatrix(r, 5, "--");
        grid.setTextMatrix(r, 6, "--");
      } else if (width == offset) {
        inR(grid, r);
        ++r;  // pass over the copy
      }
    }
  } catch (const forms::Error& e) {
    // Rows changed before the error stay changed.
    ui.msgBox(e.description());
  }
}

}  // namespace fitting
