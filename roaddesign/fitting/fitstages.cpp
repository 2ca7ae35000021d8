/*
 * Turns the result of a section fit into what the user sees: rows in the grid of readings, area
 * totals, labels and a proposed datum. writeFittedRows has to go before the stages that read its
 * results, since it fills the side totals and the level range in FormVars and the levels and cuts
 * in the grid. showAreas then labels those totals and has gutterArea measure the written cells,
 * while proposeDatum works from the range. completeSides either adds a reading to an open side and
 * asks for another fit, or reports the side.
 */
#include "roaddesign/fitting/fitstages.h"

#include "roaddesign/fitting/cellread.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fitting/ground.h"
#include "roaddesign/fitting/roundingstep.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

using cellread::beginsWith;
using cellread::single;
using cellread::val;

// The label of an area total: "-- Nil --" for what would show as 0.000.
std::string areaLabel(float v) {
  // The area is tested in rounded thousandths: 0.0004 gives 0 and reads as nil, 0.0006 gives 1 and
  // is shown.
  return vb::Round(static_cast<double>(v) * 1000) != 0 ? road::objG2().Fm3(v) : "-- Nil --";
}

// One reading beyond side i's last one, at its ground level and far enough out for the side
// slope to reach it. A side without readings has no ground to carry on, and a side whose three
// extensions are used up gets no reading that this check would not fit.
bool extendSide(forms::FlexGrid& g, const Panels& p, FormVars& vars, int i) {
  int& count = i == 0 ? vars.ExtendCountL : vars.ExtendCountR;
  constexpr int kMaxExtensions = 3;
  // Each extension leads to another fit, so without this limit a side that never meets the ground
  // would be extended again and again.
  if (count >= kMaxExtensions) return false;

  const int rows = g.rows();
  int last = rows - 1;
  if (i == 0) {
    // Left rows stand above the right ones, so the left side ends just before the first right row,
    // or at the last row when there is none.
    for (int r = 1; r < rows; ++r) {
      if (beginsWith(g.textMatrix(r, 0), 'R')) {
        last = r - 1;
        break;
      }
    }
  }
  // Row 1 is the centre, so a last row below 2 means an empty side. The letter test catches rows
  // of the other side, such as left ones when the right side has none.
  if (last < 2 || !beginsWith(g.textMatrix(last, 0), i == 0 ? 'L' : 'R')) return false;

  const double o = val(g.textMatrix(last, 1));
  const double gl = val(g.textMatrix(last, 2));
  const double f = val(g.textMatrix(last, 3));
  const double W = val(p.formationBox(i));
  double offset = 0;
  // A last reading short of the formation edge is carried 2 past it: 4 with the edge at 6 gives 8.
  // Otherwise the height in whole metres is multiplied by the slope: at offset 12, with formation
  // 101.6 over ground 100 and a fill slope of 2, that is 12 + 2 * 2 + 1 = 17.
  if (o < W)
    offset = W + 2;
  else if (f > gl)
    offset = o + vb::Round(f - gl) * val(p.cboFill) + 1;
  else
    offset = o + vb::Round(gl - f) * val(p.cboCut) + 1;

  // openRow gives the new row the window background, so clr keeps it as a reading. Its formation
  // level stays blank.
  openRow(g, last + 1);
  g.setTextMatrix(last + 1, 0, i == 0 ? "Left" : "Right");
  g.setTextMatrix(last + 1, 1, vb::CStr(offset));
  g.setTextMatrix(last + 1, 2, vb::CStr(gl));
  vars.Corrected = true;
  ++count;
  return true;
}

}  // namespace

bool writeFittedRows(forms::FlexGrid& g, WorkTable& t, const Panels& p, FormVars& vars,
                     WriteOptions options) {
  const auto& g2 = road::objG2();
  // The first positive level below 32000 replaces this start value. Both limits are held as whole
  // numbers cut down by Int, so 101.7 is kept as 101.
  vars.LowLvl = 32000;
  vars.HighLvl = 0;
  bool levelCounted = false;
  // The check refused a step that is no number before it fitted anything.
  const float step = roundingStepValue(p.cboRound);
  const int n = t.lastRow();
  // Row 0 is the heading, so table and grid share their row numbers.
  g.setRows(n + 1);
  vars.AreaFL = vars.AreaCL = vars.AreaFR = vars.AreaCR = 0;
  const float exLeft = single(val(p.txtExCamWt[0]));
  const float exRight = single(val(p.txtExCamWt[1]));
  const int digits = vars.OftDigits;
  const int cols = g.cols();

  for (int r = 1; r <= n; ++r) {
    WorkRow& w = t[r];
    float strip = 0;
    g.setTextMatrix(r, 0, w.side);
    // Offsets the fit worked out are single precision and round as such.
    g.setTextMatrix(r, 1, shownOffset(w, digits));
    if (p.chkAlignment == 1) {
      g.setCellAlignment(r, 1, beginsWith(w.side, 'L') ? forms::AlignLeftCenter : forms::AlignRightCenter);
      if (r == 1) g.setCellAlignment(r, 1, forms::AlignCenterCenter);
    }
    // The depth is taken between the levels as fittedLevel returns them, the same ones the cells
    // get, while the level range uses the table's own values.
    const float grl = fittedLevel(w.grl, step);
    g.setTextMatrix(r, 2, g2.Fm3(grl));
    float h = 0;
    // A formation level of 0 stands for none: h stays 0, both depths are cleared, and even the
    // ground level of this row stays out of the range.
    if (w.frl != 0) {
      const float frl = fittedLevel(w.frl, step);
      g.setTextMatrix(r, 3, g2.Fm3(frl));
      h = frl - grl;
      auto lower = [&](double v) {
        if (v > 0 && v < vars.LowLvl) {
          vars.LowLvl = static_cast<int>(vb::Int(v));
          levelCounted = true;
        }
      };
      auto raise = [&](double v) {
        if (v > 0 && v > vars.HighLvl) vars.HighLvl = static_cast<int>(vb::Int(v));
      };
      lower(w.grl);
      lower(w.frl);
      raise(w.grl);
      raise(w.frl);
    } else {
      g.setTextMatrix(r, 3, "--");
    }
    // The depths go back into the table because the next strip reads them through prev. At most
    // one of fill and cut is non-zero in a row.
    if (h > 0) {
      g.setTextMatrix(r, 4, g2.Fm3(h));
      w.fill = h;
    } else {
      g.setTextMatrix(r, 4, "--");
      w.fill = 0;
    }
    if (h < 0) {
      g.setTextMatrix(r, 5, g2.Fm3(-h));
      w.cut = -h;
    } else {
      g.setTextMatrix(r, 5, "--");
      w.cut = 0;
    }

    const bool left = beginsWith(w.side, 'L');
    // Such a reading still keeps its depths, so the first strip beyond the existing width can
    // start from them.
    const bool onExisting = single(w.offset) < (left ? exLeft : exRight);
    if (r != 1 && !onExisting) {
      // At a side's first reading the row above may belong to the other side, so the strip starts
      // from the centre in row 1.
      const WorkRow& prev = t[r - 1].side == w.side ? t[r - 1] : t[1];
      const float width = single(w.offset - prev.offset);
      const float fp = single(prev.fill), fr = single(w.fill);
      const float cp = single(prev.cut), cr = single(w.cut);
      float* fillTotal = left ? &vars.AreaFL : beginsWith(w.side, 'R') ? &vars.AreaFR : nullptr;
      float* cutTotal = left ? &vars.AreaCL : beginsWith(w.side, 'R') ? &vars.AreaCR : nullptr;
      auto add = [&](float* total, float a, float b) {
        // A trapezoid: a width of 2 with depths 0.5 and 1.5 gives 2 * 2 / 2 = 2. A side that is
        // neither left nor right has no total, but its strip is still shown.
        strip = width * (a + b) / 2;
        if (total != nullptr) *total += strip;
      };
      if (h > 0) {
        add(fillTotal, fp, fr);
      } else if (h == 0) {
        // Where the height is 0 the strip closes the filling or cutting before it as a triangle: a
        // width of 1 from a depth of 0.8 adds 0.4.
        if (fp != 0) add(fillTotal, fp, fr);
        if (cp != 0) add(cutTotal, cp, cr);
      } else {
        add(cutTotal, cp, cr);
      }
      // A strip such as 0.0004 shows as dashes, yet it has already been added to the side's total.
      g.setTextMatrix(r, 6, vb::Int(strip * 1000.0f) != 0 ? g2.Fm3(strip) : "--");
    } else if (options.dashWithoutStrip) {
      g.setTextMatrix(r, 6, "--");
    }
    // clr finds the rows to drop by this colour in column 1, so inserted rows must carry it and
    // readings must not.
    const forms::Color colour = w.calc ? kCalcColor : forms::kWindowBackground;
    for (int c = 1; c <= 6 && c < cols; ++c) g.setCellBackColor(r, c, colour);
  }
  g.setRow(n);
  return levelCounted;
}

// The gutter is measured from the reading at its start (the formation edge) to its outer top,
// by trapezoids between the readings inside it. Without a reading at the start there is no
// level to measure from, and the side's gutter area is 0.
float gutterArea(const forms::FlexGrid& g, const Panels& p, int i, int digits, OffsetReading reading) {
  const double W = val(p.formationBox(i));
  const double d = val(p.txtDDrn[i]);
  // Both ends are rounded like the grid's offsets and held as singles because they are matched
  // with == below. With W 6, d 0.5, both slopes 1 and txtWDrn 0.5, the gutter runs from 6 to 7.5.
  const float start = vb::Round(single(W), digits);
  const float end =
      vb::Round(single(W + d * val(p.txtGSlp[i]) + val(p.txtWDrn[i]) + d * val(p.txtGOSlp[i])), digits);
  const float depth = single(d);

  float A = 0, x0 = 0, h0 = 0, h = 0, startLevel = 0;
  bool open = false, started = false;
  for (int r = 2; r < g.rows(); ++r) {
    const std::string& side = g.textMatrix(r, 0);
    if (i == 0 && side == "Right") break;
    if (i == 1 && side == "Left") continue;
    const std::string& offsetText = g.textMatrix(r, 1);
    const float o = single(val(offsetText));
    const float cut = single(val(g.textMatrix(r, 5)));
    // Measuring starts here with a depth of 0. Strict reading converts the offset of each row of
    // the side that is visited, so a bad text raises even away from the edge.
    if ((reading == OffsetReading::Strict ? vb::CSng(offsetText) : o) == start) {
      startLevel = single(val(g.textMatrix(r, 3)));
      open = started = true;
      h0 = h = 0;
      x0 = o;
    }
    if (started && o > start && o < end) {
      // A gutter deeper than the cut takes the cut as its depth, otherwise the drop from the edge
      // level. With the edge at 100 and levels of 99.5 at offsets 6.5 and 7, the pieces are 0.125
      // and 0.25.
      h = depth > cut ? cut : single(startLevel - val(g.textMatrix(r, 3)));
      A += (h0 + h) / 2 * (o - x0);
      h0 = h;
      x0 = o;
      h = 0;
    }
    // The depth returns to 0 at the outer top: from 0.5 at offset 7 to the end at 7.5 adds a
    // triangle of 0.125.
    if (open && (o == end || cut == 0)) {
      A += h0 / 2 * (o - x0);
      h0 = h;
      x0 = o;
      h = 0;
      open = false;
    }
  }
  return A;
}

void showAreas(const forms::FlexGrid& g, const Panels& p, const FormVars& vars, AreaLabels& l,
               OffsetReading reading) {
  // An unticked side keeps 0 here and so adds nothing to the total.
  float gutters[2] = {0, 0};
  std::string* gutterLabels[2] = {&l.lblGL, &l.lblGR};
  for (int i = 0; i < 2; ++i) {
    if (p.gutterTicked(i) == 1) {
      gutters[i] = gutterArea(g, p, i, vars.OftDigits, reading);
      *gutterLabels[i] = vb::Format(gutters[i], "#0.00#");
    } else {
      *gutterLabels[i] = "-- Nil --";
    }
  }
  const float total = gutters[0] + gutters[1];
  l.lblGT = total != 0 ? vb::Format(total, "0.00") : "-- Nil --";
  l.lblFL = areaLabel(vars.AreaFL);
  l.lblCL = areaLabel(vars.AreaCL);
  l.lblFR = areaLabel(vars.AreaFR);
  l.lblCR = areaLabel(vars.AreaCR);
  l.lblFT = areaLabel(vars.AreaFL + vars.AreaFR);
  l.lblCT = areaLabel(vars.AreaCL + vars.AreaCR);
}

void proposeDatum(FormVars& vars, std::string& txtDtm, bool levelCounted) {
  // A section without a counted level has no datum to propose; the box keeps its text.
  if (!levelCounted) return;
  // Levels of 100 and 105 propose 99. LowLvl itself changes, so a second call without a new write
  // pass would go on to 98.
  if (vars.HighLvl - vars.LowLvl < 7) vars.LowLvl -= 1;
  txtDtm = std::to_string(vars.LowLvl);
}

bool completeSides(forms::FlexGrid& g, const Panels& p, FormVars& vars, FitMessages& ui, bool leftCompleted,
                   bool rightCompleted) {
  static const char* const kOpen[2] = {"Left Side Not Completed", "Right Side Not Completed"};
  const bool completed[2] = {leftCompleted, rightCompleted};
  for (int i = 0; i < 2; ++i) {
    if (completed[i]) continue;
    // Returning at once leaves the right side for the next fit, because its flag belongs to the
    // grid before this change.
    if (p.chkSameGrl == 1 && extendSide(g, p, vars, i)) return true;
    // A report does not end the loop, so one call can report both sides.
    if (vars.IncompleteMsg) {
      g.setVisible(true);
      ui.msgBox(kOpen[i]);
    }
  }
  return false;
}

}  // namespace fitting
