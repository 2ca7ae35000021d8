#include "roaddesign/fitting/check.h"

#include <cmath>
#include <exception>
#include <string>

#include "platform/forms/error.h"
#include "roaddesign/fitting/gridops.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

double val(const std::string& s) { return vb::Val(s); }
float single(double v) { return static_cast<float>(v); }
bool beginsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }

// The level label of the check's areas: "-- Nil --" for what would show as 0.000.
std::string areaLabel(float v) {
  return vb::Round(static_cast<double>(v) * 1000) != 0 ? road::objG2().Fm3(v) : "-- Nil --";
}

}  // namespace

Check::Check(forms::FlexGrid& grid, Panels& panels, FormVars& vars, FitMessages& ui, AreaLabels& labels,
             DatumHook fndDtm)
    : grid_(&grid),
      p_(&panels),
      vars_(vars),
      ui_(ui),
      labels_(&labels),
      fndDtm_(std::move(fndDtm)),
      fit_(grid, panels, vars, ui) {}

void Check::bind(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels) {
  grid_ = &grid;
  p_ = &panels;
  labels_ = &labels;
  fit_.bind(grid, panels);
}

bool Check::run(bool command) {
  forms::FlexGrid& g = *grid_;
  bool done = false;
  try {
    if (!command || fit_.checkCommand()) {
      g.setVisible(false);
      if (fit_.inputStage()) {
        while (fit_.fitPass()) {
          writePass();
          areas();
          datum();
          if (complete()) continue;
          gutterRows();
          closing();
          done = true;
          break;
        }
      }
    }
  } catch (const forms::Error& e) {
    // A focus move that cannot happen (error 5) ends the check without a message.
    if (e.number() != 5) ui_.msgBox(e.description());
  } catch (const std::exception& e) {
    ui_.msgBox(e.what());
  }
  g.setVisible(true);
  return done;
}

// ---------------------------------------------------------------------------------------------
// Write pass

void Check::writePass() {
  forms::FlexGrid& g = *grid_;
  const Panels& p = *p_;
  WorkTable& t = fit_.table();
  const auto& g2 = road::objG2();

  vars_.LowLvl = 32000;
  vars_.HighLvl = 0;
  levelCounted_ = false;
  const float step = single(val(p.cboRound));
  auto rond = [&](float v) { return step > 0 ? g2.Rond(v, step) : v; };
  const int n = t.lastRow();
  g.setRows(n + 1);
  vars_.AreaFL = vars_.AreaCL = vars_.AreaFR = vars_.AreaCR = 0;
  const float exLeft = single(val(p.txtExCamWt[0]));
  const float exRight = single(val(p.txtExCamWt[1]));
  const int digits = vars_.OftDigits;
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
    const float grl = rond(single(w.grl));
    g.setTextMatrix(r, 2, g2.Fm3(grl));
    float h = 0;
    if (w.frl != 0) {
      const float frl = rond(single(w.frl));
      g.setTextMatrix(r, 3, g2.Fm3(frl));
      h = frl - grl;
      auto lower = [&](double v) {
        if (v > 0 && v < vars_.LowLvl) {
          vars_.LowLvl = static_cast<int>(vb::Int(v));
          levelCounted_ = true;
        }
      };
      auto raise = [&](double v) {
        if (v > 0 && v > vars_.HighLvl) vars_.HighLvl = static_cast<int>(vb::Int(v));
      };
      lower(w.grl);
      lower(w.frl);
      raise(w.grl);
      raise(w.frl);
    } else {
      g.setTextMatrix(r, 3, "--");
    }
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
    const bool onExisting = single(w.offset) < (left ? exLeft : exRight);
    if (r != 1 && !onExisting) {
      const WorkRow& prev = t[r - 1].side == w.side ? t[r - 1] : t[1];
      const float width = single(w.offset - prev.offset);
      const float fp = single(prev.fill), fr = single(w.fill);
      const float cp = single(prev.cut), cr = single(w.cut);
      float* fillTotal = left ? &vars_.AreaFL : beginsWith(w.side, 'R') ? &vars_.AreaFR : nullptr;
      float* cutTotal = left ? &vars_.AreaCL : beginsWith(w.side, 'R') ? &vars_.AreaCR : nullptr;
      auto add = [&](float* total, float a, float b) {
        strip = width * (a + b) / 2;
        if (total != nullptr) *total += strip;
      };
      if (h > 0) {
        add(fillTotal, fp, fr);
      } else if (h == 0) {
        if (fp != 0) add(fillTotal, fp, fr);
        if (cp != 0) add(cutTotal, cp, cr);
      } else {
        add(cutTotal, cp, cr);
      }
      g.setTextMatrix(r, 6, vb::Int(strip * 1000.0f) != 0 ? g2.Fm3(strip) : "--");
    }
    const forms::Color colour = w.calc ? kCalcColor : forms::kWindowBackground;
    for (int c = 1; c <= 6 && c < cols; ++c) g.setCellBackColor(r, c, colour);
  }
  g.setRow(n);
}

// ---------------------------------------------------------------------------------------------
// Areas

// The gutter is measured from the reading at its start (the formation edge) to its outer top,
// by trapezoids between the readings inside it. Without a reading at the start there is no
// level to measure from, and the side's gutter area is 0.
float Check::gutterArea(int i) const {
  const forms::FlexGrid& g = *grid_;
  const Panels& p = *p_;
  const int digits = vars_.OftDigits;
  const double W = val(p.formationBox(i));
  const double d = val(p.txtDDrn[i]);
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
    const float o = single(val(g.textMatrix(r, 1)));
    const float cut = single(val(g.textMatrix(r, 5)));
    if (o == start) {
      startLevel = single(val(g.textMatrix(r, 3)));
      open = started = true;
      h0 = h = 0;
      x0 = o;
    }
    if (started && o > start && o < end) {
      h = depth > cut ? cut : single(startLevel - val(g.textMatrix(r, 3)));
      A += (h0 + h) / 2 * (o - x0);
      h0 = h;
      x0 = o;
      h = 0;
    }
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

void Check::areas() {
  const Panels& p = *p_;
  AreaLabels& l = *labels_;
  float gutters[2] = {0, 0};
  std::string* gutterLabels[2] = {&l.lblGL, &l.lblGR};
  for (int i = 0; i < 2; ++i) {
    if (p.gutterTicked(i) == 1) {
      gutters[i] = gutterArea(i);
      *gutterLabels[i] = vb::Format(gutters[i], "#0.00#");
    } else {
      *gutterLabels[i] = "-- Nil --";
    }
  }
  const float total = gutters[0] + gutters[1];
  l.lblGT = total != 0 ? vb::Format(total, "0.00") : "-- Nil --";
  l.lblFL = areaLabel(vars_.AreaFL);
  l.lblCL = areaLabel(vars_.AreaCL);
  l.lblFR = areaLabel(vars_.AreaFR);
  l.lblCR = areaLabel(vars_.AreaCR);
  l.lblFT = areaLabel(vars_.AreaFL + vars_.AreaFR);
  l.lblCT = areaLabel(vars_.AreaCL + vars_.AreaCR);
}

// ---------------------------------------------------------------------------------------------
// Datum

void Check::datum() {
  // A section without a counted level has no datum to propose; the box keeps its text.
  if (!levelCounted_) return;
  if (vars_.HighLvl - vars_.LowLvl < 7) vars_.LowLvl -= 1;
  p_->txtDtm = std::to_string(vars_.LowLvl);
}

// ---------------------------------------------------------------------------------------------
// Completion of the sides

bool Check::complete() {
  static const char* const kOpen[2] = {"Left Side Not Completed", "Right Side Not Completed"};
  for (int i = 0; i < 2; ++i) {
    if (fit_.side(i).completed) continue;
    if (p_->chkSameGrl == 1 && extend(i)) return true;
    if (vars_.IncompleteMsg) {
      grid_->setVisible(true);
      ui_.msgBox(kOpen[i]);
    }
  }
  return false;
}

// One reading beyond the side's last one, at its ground level and far enough out for the side
// slope to reach it. A side without readings has no ground to carry on, and a side whose three
// extensions are used up gets no reading that this check would not fit.
bool Check::extend(int i) {
  forms::FlexGrid& g = *grid_;
  const Panels& p = *p_;
  int& count = i == 0 ? vars_.ExtendCountL : vars_.ExtendCountR;
  constexpr int kMaxExtensions = 3;
  if (count >= kMaxExtensions) return false;

  const int rows = g.rows();
  int last = rows - 1;
  if (i == 0) {
    for (int r = 1; r < rows; ++r) {
      if (beginsWith(g.textMatrix(r, 0), 'R')) {
        last = r - 1;
        break;
      }
    }
  }
  if (last < 2 || !beginsWith(g.textMatrix(last, 0), i == 0 ? 'L' : 'R')) return false;

  const double o = val(g.textMatrix(last, 1));
  const double gl = val(g.textMatrix(last, 2));
  const double f = val(g.textMatrix(last, 3));
  const double W = val(p.formationBox(i));
  double offset = 0;
  if (o < W)
    offset = W + 2;
  else if (f > gl)
    offset = o + vb::Round(f - gl) * val(p.cboFill) + 1;
  else
    offset = o + vb::Round(gl - f) * val(p.cboCut) + 1;

  openRow(g, last + 1);
  g.setTextMatrix(last + 1, 0, i == 0 ? "Left" : "Right");
  g.setTextMatrix(last + 1, 1, vb::CStr(offset));
  g.setTextMatrix(last + 1, 2, vb::CStr(gl));
  vars_.Corrected = true;
  ++count;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Gutter rows

void Check::gutterRows() {
  const Panels& p = *p_;
  if (p.chkGut == 1) return;
  if (p.chkLG == 1) gutterSide(0);
  if (p.chkRg == 1) gutterSide(1);
}

namespace {

struct Corner {
  float x = 0;
  float z = 0;
  bool placed = false;
};

}  // namespace

void Check::gutterSide(int i) {
  forms::FlexGrid& g = *grid_;
  const Panels& p = *p_;
  const auto& g2 = road::objG2();
  const char letter = i == 0 ? 'L' : 'R';

  // The first reading beyond the null point.
  int r = 0;
  for (int k = 1; k < g.rows(); ++k) {
    const std::string& side = g.textMatrix(k, 0);
    if (i == 0 && beginsWith(side, 'R')) return;
    if (i == 1 && !beginsWith(side, 'R')) continue;
    if (g.textMatrix(k, 3) == "--") {
      r = k;
      break;
    }
  }
  if (r == 0) return;
  const int t = r > 3 ? r - 2 : r;
  if (g.textMatrix(t, 4) == "--") return;  // the side does not end in filling

  const int nullRow = t + 1;
  const double depth = val(p.txtDDrn[i]);
  const double inner = val(p.txtGSlp[i]);
  const double outer = val(p.txtGOSlp[i]);
  const double back = val(p.cboCut);
  const float topX = single(val(g.textMatrix(nullRow, 1)) + val(p.txtDGNp[i]));
  const float topZ = single(val(g.textMatrix(nullRow, 2)));
  Corner ib{single(topX + inner * depth), single(topZ - depth)};
  Corner ob{single(ib.x + val(p.txtWDrn[i])), ib.z};
  Corner ot{single(ob.x + outer * depth), topZ};

  // The gutter line and the back slope beyond it. Offsets are compared at single precision, as
  // the fit compares them, so a reading typed at a corner's offset lies at that corner. Before
  // the inner top the line is level with it.
  auto line = [&](double x) -> double {
    const float xs = single(x);
    if (xs > ot.x) return ot.z + (x - ot.x) / back;
    if (xs == ot.x) return ot.z;
    if (xs > ob.x) return ob.z + (x - ob.x) / outer;
    if (xs >= ib.x) return ib.z;
    if (xs > topX) return topZ - (x - topX) / inner;
    return topZ;
  };
  auto setLevel = [&](int row, double z) { g.setTextMatrix(row, 3, vb::Format(z, "#0.0##")); };
  // The meeting row before `row`: the formation line runs through the row above, whose level is
  // taken from the gutter line when that row has none of its own.
  auto meetBefore = [&](int row) {
    const std::string& above = g.textMatrix(row - 1, 3);
    const float frlAbove =
        above.empty() || above == "--" ? single(line(val(g.textMatrix(row - 1, 1)))) : single(val(above));
    g.setRow(row);
    gridMeetPoint(g, frlAbove);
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
  for (int k = t + 2; k < g.rows() && !met;) {
    if (!beginsWith(g.textMatrix(k, 0), letter)) break;
    const double x = val(g.textMatrix(k, 1));
    const float xs = single(x);
    if ((xs > topX || xs >= ib.x) && xs < ot.x) setLevel(k, line(x));
    for (Corner* at : {&ib, &ob, &ot}) {
      if (!shows(xs, *at)) continue;
      setLevel(k, at->z);
      at->placed = true;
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
      if (beginsWith(g.textMatrix(k - 1, 0), letter) && shows(single(val(g.textMatrix(k - 1, 1))), *corner)) {
        // The row above stands for the corner: its ground stays, its formation is the corner's.
        setLevel(k - 1, corner->z);
        if (single(val(g.textMatrix(k - 1, 2))) < corner->z) {
          meetBefore(k - 1);
          met = true;
        }
        continue;  // the reading is examined again
      }
      g.setRow(k);
      insertGridRow(g);
      g.setTextMatrix(k, 1, g2.Fm3(corner->x));
      g.setTextMatrix(k, 3, g2.Fm3(corner->z));
      gridGrl(g);
      const float ground = single(val(g.textMatrix(k, 2)));
      if (ground < corner->z) {
        meetBefore(k);
        met = true;
      }
      k += 1;  // the reading that caused the insertion is examined again
      continue;
    }

    if (xs > ot.x && ot.placed && !shows(xs, ot)) {
      // The back slope rises from the outer top until it meets the ground or the side ends.
      for (int j = k; j < g.rows(); ++j) {
        if (!beginsWith(g.textMatrix(j, 0), letter)) break;
        const double z = line(val(g.textMatrix(j, 1)));
        setLevel(j, z);
        if (single(val(g.textMatrix(j, 2))) < single(z)) {
          meetBefore(j);
          break;
        }
      }
      break;
    }
    ++k;
  }
}

// ---------------------------------------------------------------------------------------------
// End of the check

void Check::closing() {
  forms::FlexGrid& g = *grid_;
  Panels& p = *p_;
  if (p.chkGut != 1) cmdcal(g, p, *labels_, ui_, fndDtm_);
  if (p.chkMid == 1) dontTake(g, p, ui_);
  cmdcal(g, p, *labels_, ui_, fndDtm_);
  ui_.setFocus("cmdDraw");
}

}  // namespace fitting
