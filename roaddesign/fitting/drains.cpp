#include "roaddesign/fitting/drains.h"

#include <cmath>
#include <string>

#include "roaddesign/fitting/cellread.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

using cellread::beginsWith;
using cellread::single;
using cellread::val;

struct Corner {
  float x = 0;
  float z = 0;
  bool placed = false;
};

// The row of side i's null point, or 0 when the side gets no drain.
int nullPointRow(const forms::FlexGrid& g, int i) {
  int r = 0;
  for (int k = 1; k < g.rows(); ++k) {
    const std::string& side = g.textMatrix(k, 0);
    if (i == 0 && beginsWith(side, 'R')) return 0;
    if (i == 1 && !beginsWith(side, 'R')) continue;
    if (g.textMatrix(k, 3) == "--") {
      r = k;
      break;
    }
  }
  if (r == 0) return 0;
  const int t = r > 3 ? r - 2 : r;
  if (g.textMatrix(t, 4) == "--") return 0;  // the side does not end in filling
  return t + 1;
}

}  // namespace

void drainRows(forms::FlexGrid& g, const Panels& p, int i, const DrainRules& rules) {
  const auto& g2 = road::objG2();
  const char letter = i == 0 ? 'L' : 'R';
  const int nullRow = nullPointRow(g, i);
  if (nullRow == 0) return;

  const double depth = val(p.txtDDrn[i]);
  const double inner = val(p.txtGSlp[i]);
  const double outer = val(p.txtGOSlp[i]);
  const double back = val(p.cboCut);
  const float topX = single(val(g.textMatrix(nullRow, 1)) + val(p.txtDGNp[i]));
  const float topZ = single(val(g.textMatrix(nullRow, 2)));
  Corner ib{single(topX + inner * depth), single(topZ - depth)};
  Corner ob{single(ib.x + val(p.txtWDrn[i])), ib.z};
  Corner ot{single(ob.x + outer * depth), topZ};

  // The drain's line and the back slope beyond it. Offsets are compared at single precision, as
  // the fit compares them, so a reading typed at a corner's offset lies at that corner. Before
  // the inner top the line is level with it.
  auto line = [&](double x) -> double {
    const float xs = single(x);
    if (xs > ot.x) {
      if (back == 0) throw vb::DivisionByZero();
      return ot.z + (x - ot.x) / back;
    }
    if (xs == ot.x) return ot.z;
    if (xs > ob.x) return ob.z + (x - ob.x) / outer;
    if (xs >= ib.x) return ib.z;
    if (xs > topX) return topZ - (x - topX) / inner;
    return topZ;
  };
  auto setLevel = [&](int row, double z) { g.setTextMatrix(row, 3, vb::Format(z, "#0.0##")); };
  auto ground = [&](int row) { return single(val(g.textMatrix(row, 2))); };
  // How far the ground lies above the drain's line at a row, under Cuting (nothing when below).
  auto cutting = [&](int row, double level) {
    const float gl = ground(row);
    if (gl >= level) g.setTextMatrix(row, 5, g2.Fm3(single(gl - level)));
  };
  // The meeting row before `row`: the formation line runs through the row above, whose level is
  // taken from the drain's line when that row has none of its own. True when a row went in (the
  // current row); false when a row already there is the meeting point.
  auto meetBefore = [&](int row) {
    const std::string& above = g.textMatrix(row - 1, 3);
    const float frlAbove =
        above.empty() || above == "--" ? single(line(val(g.textMatrix(row - 1, 1)))) : single(val(above));
    const int rows = g.rows();
    g.setRow(row);
    gridMeetPoint(g, frlAbove, rules.meetingLevels);
    return g.rows() > rows;
  };

  // A corner lies at a row offset x when its offset text ("#0.0##") reads as x. The row then stands for the
  // corner and no row is opened beside it, so no two rows of the side show one offset. Only rows within a
  // unit of the last digit are read.
  auto shows = [&](float x, const Corner& corner) {
    if (x == corner.x) return true;
    if (std::abs(static_cast<double>(x) - corner.x) > 0.001) return false;
    return x == single(val(g2.Fm3(corner.x)));
  };

  bool met = false;
  bool again = false;  // the meeting row that just went in is walked once more
  for (int k = nullRow + 1; k < g.rows() && (!met || again);) {
    again = false;
    if (rules.stopsAtOtherSide && !beginsWith(g.textMatrix(k, 0), letter)) break;
    const double x = val(g.textMatrix(k, 1));
    const float xs = single(x);
    const bool under = (xs > topX || xs >= ib.x) && xs < ot.x;
    double level = under ? line(x) : 0;
    bool levelled = under;
    for (Corner* at : {&ib, &ob, &ot}) {
      if (!shows(xs, *at)) continue;
      level = at->z;
      levelled = true;
      at->placed = true;
    }
    if (levelled) {
      setLevel(k, level);
      if (rules.cuttingUnderDrain && under && !shows(xs, ot)) cutting(k, level);
    }

    Corner* corner = nullptr;
    if (xs > ib.x && !ib.placed)
      corner = &ib;
    else if (xs > ob.x && !ob.placed)
      corner = &ob;
    else if (xs > ot.x && !ot.placed)
      corner = &ot;
    if (corner != nullptr) {
      corner->placed = true;
      int at = k;
      const bool inserted = !(beginsWith(g.textMatrix(k - 1, 0), letter) &&
                              shows(single(val(g.textMatrix(k - 1, 1))), *corner));
      if (inserted) {
        g.setRow(k);
        insertGridRow(g);
        g.setTextMatrix(k, 1, g2.Fm3(corner->x));
        g.setTextMatrix(k, 3, g2.Fm3(corner->z));
        gridGrl(g);
      } else {
        // The row above stands for the corner: its ground stays, its formation is the corner's.
        at = k - 1;
        setLevel(at, corner->z);
      }
      if (rules.cornerCutting) cutting(at, corner->z);
      if (ground(at) < corner->z) {
        met = true;
        if (meetBefore(at) && rules.walkInsertedRowAgain) {
          k = g.row();
          again = true;
        }
        continue;
      }
      // The row that went in is examined again, or the reading that caused the corner is.
      if (inserted && !rules.walkInsertedRowAgain) k += 1;
      continue;
    }

    if (xs > ot.x && ot.placed && !met && !shows(xs, ot)) {
      // The back slope rises from the outer top until it meets the ground or the side ends.
      for (int j = k; j < g.rows(); ++j) {
        if (rules.stopsAtOtherSide && !beginsWith(g.textMatrix(j, 0), letter)) break;
        const double z = line(val(g.textMatrix(j, 1)));
        setLevel(j, z);
        if (ground(j) < single(z)) {
          meetBefore(j);
          break;
        }
      }
      break;
    }
    ++k;
  }
}

}  // namespace fitting
