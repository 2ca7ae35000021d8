#include "roaddesign/fitting/ground.h"

#include "platform/sys/text.h"
#include "roaddesign/fitting/gridops.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace fitting {

bool holdsGroundLevel(const std::string& t) {
  const std::string_view s = sys::trimBlanks(t);
  return !(s.empty() || s == "-" || s == "--") && vb::Val(s) != 0;
}

GroundRefusal groundRefusal(const forms::FlexGrid& g, int row) {
  const std::string where = road::rowCell(row, "G.R.L.") + ": ";
  const std::string& side = g.textMatrix(row, 0);
  if (row == 1 || (!side.empty() && side[0] == 'C'))
    return {row, where + "the centre reading has no ground level; type its ground level."};
  return {row, where + "the reading at " + side + " " + vb::Trim(g.textMatrix(row, 1)) +
                   " has no ground level; type its ground level or delete the reading."};
}

GroundRefusal readingWithoutGround(const forms::FlexGrid& g, bool passInserted) {
  if (g.cols() <= kGrlColumn) return {};
  for (int r = 1; r < g.rows(); ++r) {
    if (passInserted && g.cellBackColor(r, 1) == kCalcColor) continue;
    if (!holdsGroundLevel(g.textMatrix(r, kGrlColumn))) return groundRefusal(g, r);
  }
  return {};
}

void showGroundRefusal(forms::FlexGrid& g, FitMessages& ui, const GroundRefusal& why,
                       const std::string& stops) {
  g.setRow(why.row);
  g.setCol(kGrlColumn);
  ui.msgBox(why.message + " " + stops);
  ui.setFocus("MSFG");
}

}  // namespace fitting
