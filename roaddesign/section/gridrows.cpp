/*
 * Adds and removes rows of readings, then sets the current cell to match. The centre row is never
 * deleted.
 */
#include "roaddesign/section/gridrows.h"

#include "roaddesign/section/gridkeys.h"
#include "shared/numbers/vb.h"

namespace section {

void insertReading(forms::FlexGrid& g, double rightWidth) {
  int r0 = g.row();
  if (r0 == 1) {
    g.setRows(g.rows() + 1);
    int r = g.rows() - 1;
    g.setTextMatrix(r, kSide, "Right");
    g.setTextMatrix(r, kOffset, vb::CStr(rightWidth + 1));
    g.setTextMatrix(r, kGrl, vb::CStr(cellValue(g, 1, kGrl)));
    g.setRow(r);
    g.setCol(kGrl);
    return;
  }
  std::string side = g.textMatrix(r0, kSide);
  // Settled before addItem, while r0 is still the reading the new row goes before; if that is not
  // a left one, the row above decides.
  if (side.empty() || side[0] != 'L') side = g.textMatrix(r0 - 1, kSide).starts_with("L") ? "Left" : "Right";
  g.addItem("", r0);  // the rows below move down with their texts and colours
  g.setTextMatrix(r0, kSide, side);
  g.setRow(r0);
  g.setCol(kOffset);
}

bool deleteReading(forms::FlexGrid& g) {
  int r0 = g.row();
  if (r0 <= 1) return false;
  bool rowsMovedUp = r0 < g.rows() - 1;
  g.removeItem(r0);
  // When the last row was deleted, r0 is past the end.
  g.setRow(r0 < g.rows() ? r0 : g.rows() - 1);
  if (rowsMovedUp) g.setCol(kArea);
  return true;
}

}  // namespace section
