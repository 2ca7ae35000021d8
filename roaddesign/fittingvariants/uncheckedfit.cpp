#include "roaddesign/fittingvariants/uncheckedfit.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "roaddesign/fitting/cellread.h"
#include "roaddesign/fitting/drains.h"
#include "roaddesign/fitting/fit.h"
#include "roaddesign/fitting/fitstages.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fitting/roundingstep.h"
#include "roaddesign/fittingvariants/drainrules.h"
#include "roaddesign/fittingvariants/widths.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fittingvariants {

using fitting::WorkRow;

namespace compare {

// Val(CStr(value)): the value rounded to seven significant digits, read back as a double. The
// comparisons of the fit read thousands of values this way, so the usual magnitudes of offsets
// and levels are rounded in arithmetic: the value times a power of ten below 1E10 is exact in
// double precision, its rounding to a whole number (halves to even, as the text's rounding) is
// the seven digits, and dividing them by the exact power of ten gives the double nearest to that
// decimal, as reading its text does.
double text(float value) {
  const double v = value;
  const double a = std::fabs(v);
  if (!(a >= 1e-3 && a < 1e6)) return vb::Val(vb::CStr(value));
  static constexpr double kTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  int k = 6 - static_cast<int>(std::floor(std::log10(a)));
  k = std::clamp(k, 0, 9);
  double digits = std::nearbyint(a * kTen[k]);
  if (digits >= 1e7 && k > 0) {
    --k;
    digits = std::nearbyint(a * kTen[k]);
  } else if (digits < 1e6 && k < 9) {
    ++k;
    digits = std::nearbyint(a * kTen[k]);
  }
  const double r = digits / kTen[k];
  return v < 0 ? -r : r;
}

double number(double cell) {
  const float f = static_cast<float>(cell);
  return static_cast<double>(f) == cell ? text(f) : cell;
}

float single(double cell) { return static_cast<float>(number(cell)); }

}  // namespace compare

namespace {

using compare::number;
using compare::text;

using fitting::cellread::beginsWith;
using fitting::cellread::val;

// A value stored in single precision: a result too large for it, or no number at all, is an
// overflow.
float sng(double v) {
  if (!std::isfinite(v)) throw vb::Overflow();
  return vb::CSng(v);
}

// Float division does not trap: a zero divisor is the run time's division by zero, or its
// overflow when the dividend is 0 too.
double quotient(double a, double b) {
  if (b == 0) {
    if (a == 0) throw vb::Overflow();
    throw vb::DivisionByZero();
  }
  return a / b;
}

const WorkRow kNoPoint{};

}  // namespace

UncheckedFit::UncheckedFit(forms::FlexGrid& grid, fitting::Panels& panels, fitting::FormVars& vars,
                           fitting::FitMessages& ui, fitting::AreaLabels& labels, fitting::DatumHook fndDtm)
    : grid_(&grid), panels_(&panels), vars_(vars), ui_(ui), labels_(&labels), fndDtm_(std::move(fndDtm)) {}

void UncheckedFit::bind(forms::FlexGrid& grid, fitting::Panels& panels, fitting::AreaLabels& labels) {
  grid_ = &grid;
  panels_ = &panels;
  labels_ = &labels;
}

const WorkRow& UncheckedFit::pt(int k) const { return k >= 0 && k < t_.rowCount() ? t_[k] : kNoPoint; }

// ---------------------------------------------------------------------------------------------
// The frame

bool UncheckedFit::OmGan() {
  bool done = false;
  try {
    // As the check: a rounding step that is no number fits nothing.
    if (!fitting::roundingStepTaken(panels_->cboRound, ui_, "Nothing was checked.")) return false;
    startCall();
    // An extended side starts the fitting over; the drains are laid once the fit is final.
    while (fitPass()) {
      writeGrid();
      areasAndDatum();
      if (completeSides()) continue;
      gutterRows();
      finish();
      done = true;
      break;
    }
  } catch (const std::exception& e) {
    // Every failure is told. A half-written section does not count as checked.
    ui_.msgBox(e.what());
    if (loopEnded_) vars_.Corrected = true;
  }
  grid_->setVisible(true);
  return done;
}

bool UncheckedFit::fitStages() {
  startCall();
  return fitPass();
}

// The working data starts empty at each call; the offset digits and the widths are settled once.
void UncheckedFit::startCall() {
  side_ = {};
  seg_ = {};
  ctrGrl_ = 0;
  cur_ = 0;
  loopEnded_ = false;
  levelCounted_ = false;
  settleWidths();
}

bool UncheckedFit::fitPass() {
  if (!prepareSection()) return false;
  heights();
  templatePoints();
  pointLoop();
  return true;
}

// ---------------------------------------------------------------------------------------------
// After the point loop

void UncheckedFit::writeGrid() {
  vars_.RndStp = fitting::roundingStepValue(panels_->cboRound);
  levelCounted_ = fitting::writeFittedRows(*grid_, t_, *panels_, vars_);
}

void UncheckedFit::areasAndDatum() {
  fitting::showAreas(*grid_, *panels_, vars_, *labels_, fitting::OffsetReading::Strict);
  fitting::proposeDatum(vars_, panels_->txtDtm, levelCounted_);
}

bool UncheckedFit::completeSides() {
  return fitting::completeSides(*grid_, *panels_, vars_, ui_, side_[0].Done, side_[1].Done);
}

// The meeting rows show their levels as the grid shows levels.
void UncheckedFit::gutterRows() {
  const fitting::Panels& p = *panels_;
  if (p.chkGut == 1) return;
  for (int i = 0; i < 2; ++i) {
    if (p.gutterTicked(i) == 1)
      fitting::drainRows(*grid_, p, i, drainRulesBesideCheck(i, fitting::LevelText::Grid));
  }
}

void UncheckedFit::finish() {
  forms::FlexGrid& g = *grid_;
  fitting::Panels& p = *panels_;
  if (p.chkGut != 1) fitting::cmdcal(g, p, *labels_, ui_, fndDtm_);
  if (p.chkMid == 1) fitting::dontTake(g, p, ui_);
  fitting::cmdcal(g, p, *labels_, ui_, fndDtm_);
  ui_.setFocus("cmdDraw");
}

// ---------------------------------------------------------------------------------------------
// Section preparation

// Offset digits and widths: once per call, not again when the fitting starts over.
void UncheckedFit::settleWidths() {
  fitting::Panels& p = *panels_;
  vars_.OftDigits = std::clamp<int>(vb::CInt(val(p.cboDgOft)), 1, 3);
  for (int i = 0; i < 2; ++i) side_[static_cast<size_t>(i)].CrgWd = sng(val(p.txtCamWt[i]));
  side_[0].Wd = sng(val(p.txtLW));
  side_[1].Wd = sng(val(p.txtRW));
  const std::array<float, 2> widths = settleFormationWidths(p);
  side_[0].FrmWd = widths[0];
  side_[1].FrmWd = widths[1];
}

// From here on each start of the fitting runs again on the grid as it stands.
bool UncheckedFit::prepareSection() {
  forms::FlexGrid& g = *grid_;
  side_[0].Done = side_[1].Done = false;
  g.setVisible(false);
  if (fitting::clr(g)) vars_.Corrected = true;
  if (g.rows() <= 2) return false;

  if (!loadReadings()) return false;
  if (!dontTakeReadings()) return false;
  if (number(pt(1).frl) == 0) {
    ui_.msgBox("Enter F.R.L. First");
    return false;
  }
  existingEdges();
  return true;
}

bool UncheckedFit::loadReadings() {
  forms::FlexGrid& g = *grid_;
  fitting::Panels& p = *panels_;
  const int rows = vb::CInt(g.rows());
  t_.reset(rows);
  ctrGrl_ = val(g.textMatrix(1, 2));
  if (ctrGrl_ != val(g.textMatrix(1, 3)) && p.chkExCamWt == 1) {
    ui_.msgBox("Here GRL & FRL is different so Existing carriage is going OFF");
    p.chkExCamWt = 0;
  }

  const bool existing = p.chkExCamWt == 1;
  const double edge[2] = {val(p.txtExCamWt[0]), val(p.txtExCamWt[1])};
  bool found[2] = {false, false};
  for (int r = 1; r < rows; ++r) {
    // A row the program inserted is no reading: the fit lays its own points again.
    if (g.cellBackColor(r, 1) == fitting::kCalcColor) continue;
    const std::string& side = g.textMatrix(r, 0);
    const double offset = val(g.textMatrix(r, 1));
    if (offset == 0 && r > 1) {
      ui_.msgBox("Invalid Offset");
      g.setVisible(true);
      g.setRow(r);
      g.setCol(1);
      ui_.setFocus("MSFG");
      return false;
    }
    WorkRow& w = t_.append();
    w.side = side;
    w.offset = offset;
    if (existing) {
      if (offset == edge[0] && beginsWith(side, 'L')) found[0] = true;
      if (offset == edge[1] && beginsWith(side, 'R')) found[1] = true;
    }
    w.grl = val(g.textMatrix(r, 2));
    w.frl = val(g.textMatrix(r, 3));
  }

  if (existing) {
    if (!found[0]) ui_.msgBox("Left Existing Carraige way Reading is not found in data Please Check it...");
    if (!found[1]) ui_.msgBox("Right Existing Carraige way Reading is not found in data Please Check it...");
    if (!found[0] || !found[1]) return false;
  }
  return true;
}

// The don't-take widths must each fall on a reading of their side (the centre is not looked at).
bool UncheckedFit::dontTakeReadings() {
  const forms::FlexGrid& g = *grid_;
  const fitting::Panels& p = *panels_;
  if (p.chkMid != 1) return true;
  const double zone[2] = {val(p.txtMidA[0]), val(p.txtMidA[1])};
  bool found[2] = {false, false};
  for (int r = 2; r < g.rows(); ++r) {
    if (g.cellBackColor(r, 1) == fitting::kCalcColor) continue;
    const std::string& side = g.textMatrix(r, 0);
    const double offset = val(g.textMatrix(r, 1));
    if (offset == zone[0] && beginsWith(side, 'L')) found[0] = true;
    if (offset == zone[1] && beginsWith(side, 'R')) found[1] = true;
  }
  if (!found[0]) ui_.msgBox("Left don't take Reading is not found in data Please Check it...");
  if (!found[1]) ui_.msgBox("Right don't take Reading is not found in data Please Check it...");
  return found[0] && found[1];
}

// The readings at the existing carriageway's edges: the left one among the left readings before
// the first right one, the right one (the last at its width) from there on.
void UncheckedFit::existingEdges() {
  fitting::Panels& p = *panels_;
  UncheckedSide& L = side_[0];
  UncheckedSide& R = side_[1];
  if (p.chkExCamWt != 1) {
    L.ExWd = R.ExWd = 0;
    L.ExLvl = R.ExLvl = sng(number(pt(1).frl));
    p.txtExCamWt = {"0", "0"};
    return;
  }
  L.ExWd = sng(val(p.txtExCamWt[0]));
  R.ExWd = sng(val(p.txtExCamWt[1]));
  const int n = t_.rowCount();
  int r = 1;
  for (; r < n; ++r) {
    if (beginsWith(t_[r].side, 'R')) break;
    if (compare::single(t_[r].offset) == L.ExWd) {
      L.ExLvl = sng(number(t_[r].grl));
      L.ExIdx = r;
      break;
    }
  }
  for (int k = r; k < n; ++k) {
    if (beginsWith(t_[k].side, 'L')) continue;
    if (compare::single(t_[k].offset) == R.ExWd) {
      R.ExLvl = sng(number(t_[k].grl));
      R.ExIdx = k;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Heights and edge levels

void UncheckedFit::heights() {
  fitting::Panels& p = *panels_;
  const auto& g2 = road::objG2();
  if (p.chkPer == 1) {
    for (int i = 0; i < 2; ++i) {
      UncheckedSide& s = side_[static_cast<size_t>(i)];
      s.CamHt = sng((val(p.txtCamWt[i]) - val(p.txtExCamWt[i])) * val(p.txtCrgCam[i]) / 100);
    }
    // The box holds the whole fall from the centre: with an existing carriageway, its own fall
    // from the centre to its edge and the camber of the new part beyond it.
    for (int i = 0; i < 2; ++i) {
      const UncheckedSide& s = side_[static_cast<size_t>(i)];
      const double height =
          p.chkExCamWt == 1 ? s.CamHt + (number(pt(1).grl) - s.ExLvl) : static_cast<double>(s.CamHt);
      p.txtCamHt[i] = vb::Format(height, "0.00#");
    }
    // The shoulder runs from the carriageway edge to the formation edge the fit uses.
    for (int i = 0; i < 2; ++i) {
      UncheckedSide& s = side_[static_cast<size_t>(i)];
      s.ShdHt = sng((s.FrmWd - val(p.txtCamWt[i])) * val(p.txtSldCam[i]) / 100 + val(p.txtCamHt[i]));
      p.txtCamber[i] = vb::Format(static_cast<double>(s.ShdHt), "0.00#");
    }
  } else {
    // A camber or shoulder of no height or of no width has no slope to show: its box keeps its
    // text.
    for (int i = 0; i < 2; ++i) {
      UncheckedSide& s = side_[static_cast<size_t>(i)];
      s.CamHt = sng(val(p.txtCamHt[i]));
      const double width = val(p.txtCamWt[i]);
      if (s.CamHt != 0 && width != 0) p.txtCrgCam[i] = g2.Fm2(sng(s.CamHt * 100.0 / width));
    }
    for (int i = 0; i < 2; ++i) {
      UncheckedSide& s = side_[static_cast<size_t>(i)];
      s.ShdHt = sng(val(p.txtCamber[i]));
      const double width = val(p.formationBox(i)) - val(p.txtCamWt[i]);
      if (s.ShdHt != 0 && width != 0)
        p.txtSldCam[i] = g2.Fm2(sng((static_cast<double>(s.ShdHt) - s.CamHt) * 100.0 / width));
    }
  }

  // A falling side is measured down from the centre by the boxes; the raised side of a
  // super-elevated section up from its existing edge by the working heights.
  const double centre = number(pt(1).frl);
  const fitting::SuperElevation se = p.superElevation;
  if (se == fitting::SuperElevation::NotChosen) return;
  for (int i = 0; i < 2; ++i) {
    UncheckedSide& s = side_[static_cast<size_t>(i)];
    const bool up = (i == 0 && se == fitting::SuperElevation::LeftUp) ||
                    (i == 1 && se == fitting::SuperElevation::RightUp);
    if (up) {
      s.FrmLvl = sng(static_cast<double>(s.ExLvl) + s.ShdHt);
      s.CrgLvl = sng(static_cast<double>(s.ExLvl) + s.CamHt);
    } else {
      s.FrmLvl = sng(centre - val(p.txtCamber[i]));
      s.CrgLvl = sng(centre - val(p.txtCamHt[i]));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Template points

void UncheckedFit::templatePoints() {
  const fitting::Panels& p = *panels_;
  for (int i = 0; i < 2; ++i) {
    UncheckedSide& s = side_[static_cast<size_t>(i)];
    const double depth = val(p.txtDDrn[i]);
    if (p.gutterTicked(i) == 1 && depth != 0) {
      s.GutBiOft = sng(s.FrmWd + depth * val(p.txtGSlp[i]));
      s.GutBiLvl = sng(s.FrmLvl - depth);
      s.GutBoOft = sng(s.GutBiOft + val(p.txtWDrn[i]));
      s.GutBoLvl = s.GutBiLvl;
      s.GutToOft = sng(s.GutBoOft + depth * val(p.txtGOSlp[i]));
      s.GutToLvl = s.FrmLvl;
    } else {
      s.GutBiOft = s.GutBoOft = s.GutToOft = s.FrmWd;
      s.GutBiLvl = s.GutBoLvl = s.GutToLvl = s.FrmLvl;
    }
  }

  // The centre: in filling or in cutting both sides open that way; on the ground each side is
  // decided by itself.
  const double G = number(pt(1).grl), F = number(pt(1).frl);
  WorkRow& centre = t_[1];
  if (F > G && side_[0].ExWd == 0) {
    for (UncheckedSide& s : side_) {
      s.FC = 'F';
      s.SlpOft = s.FrmWd;
      s.SlpLvl = s.FrmLvl;
    }
    centre.fill = F - G;
  }
  if (F == G) {
    openingState(0);
    openingState(1);
  }
  if (F < G && side_[0].ExWd == 0) {
    for (UncheckedSide& s : side_) {
      s.FC = 'C';
      s.SlpOft = s.GutToOft;
      s.SlpLvl = s.GutToLvl;
    }
    centre.cut = G - F;
  }

  // The left existing carriageway keeps the ground as its design.
  for (int k = 2; k <= side_[0].ExIdx; ++k) t_[k].frl = t_[k].grl;
}

// A side at a centre on the ground: the design's fall per metre D against the ground's fall per
// metre R to the side's next reading (compared in single precision). Without an existing
// carriageway the side is in cutting when the design falls faster than the ground; with one,
// when the ground beyond the existing edge rises above the design line.
void UncheckedFit::openingState(int i) {
  const fitting::Panels& p = *panels_;
  UncheckedSide& s = side_[static_cast<size_t>(i)];
  bool cutting = false;
  if (s.ExWd == 0) {
    const float D = s.CrgWd > 0 ? sng(val(p.txtCamHt[i]) / s.CrgWd)
                                : sng(quotient(val(p.txtCamber[i]), val(p.formationBox(i))));
    // The left side's ground fall is taken to the second point, whichever side it lies on.
    int next = 2;
    if (i == 1) {
      next = 0;
      for (int k = 2; k < t_.rowCount() && next == 0; ++k)
        if (beginsWith(t_[k].side, 'R')) next = k;
    }
    float R = 0;
    const double o = next != 0 ? number(pt(next).offset) : 0;
    if (o != 0) R = sng((number(pt(1).grl) - number(pt(next).grl)) / o);
    cutting = D > R;
  } else {
    float D = 0;
    if (s.CrgWd > 0 && s.CrgWd != s.ExWd)
      D = sng((static_cast<double>(s.CrgLvl) - s.ExLvl) / (static_cast<double>(s.CrgWd) - s.ExWd));
    else if (s.FrmWd != s.ExWd)
      D = sng((static_cast<double>(s.FrmLvl) - s.ExLvl) / (static_cast<double>(s.FrmWd) - s.ExWd));
    const WorkRow& next = pt(s.ExIdx + 1);
    const double run = number(next.offset) - s.ExWd;
    const float R = run != 0 ? sng((s.ExLvl - number(next.grl)) / run) : 0;
    cutting = -R > D;
  }
  s.FC = cutting ? 'C' : 'F';
  s.SlpOft = cutting ? s.GutToOft : s.FrmWd;
  s.SlpLvl = cutting ? s.GutToLvl : s.FrmLvl;
}

// ---------------------------------------------------------------------------------------------
// The subroutines on the current point

// The segment runs from the point before the current one; a first right point after the left
// ones starts from the centre.
void UncheckedFit::ldGrd() {
  const WorkRow& before = pt(cur_ - 1);
  const bool fromCentre = before.side == "Left" && pt(cur_).side == "Right";
  const WorkRow& start = fromCentre ? pt(1) : before;
  seg_.SgOft = fromCentre ? 0 : sng(number(start.offset));
  seg_.SgGrl = sng(number(start.grl));
  seg_.SgDsl = sng(number(start.frl));
}

// A new point at the current place: the current point and every later one move on with all
// their cells; the new point starts as a copy of it, on the side being fitted.
void UncheckedFit::addPt() {
  if (t_.rowCount() >= 32767) throw vb::Overflow();  // the point count is a 16-bit number
  t_.insertCopyAt(cur_);
  t_[cur_].side = vars_.SideLetter == 'L' ? "Left" : "Right";
  ldGrd();
}

// The crossing of the design line and the ground line over the current segment, inserted before
// the current point (within the segment).
void UncheckedFit::crsSeg() {
  ldGrd();
  const double x = off(), g = grd(), z = dsg();
  seg_.SgLen = sng(x - seg_.SgOft);
  seg_.GrSlp = seg_.DsSlp = 0;
  if (seg_.SgLen != 0) {
    seg_.GrSlp = sng((g - text(seg_.SgGrl)) / seg_.SgLen);
    seg_.DsSlp = sng((z - text(seg_.SgDsl)) / seg_.SgLen);
  }
  seg_.SgDif = sng(text(seg_.SgDsl) - text(seg_.SgGrl));
  const fitting::Crossing c =
      fitting::crossingOf(seg_.SgOft, seg_.SgGrl, seg_.SgDsl, static_cast<float>(x), g, z);
  seg_.XOft = c.x;
  seg_.XDst = sng(static_cast<double>(c.x) - seg_.SgOft);
  seg_.XLvl = c.z;
  addPt();
  WorkRow& w = cur();
  w.offset = seg_.XOft;
  w.grl = seg_.XLvl;
  w.frl = seg_.XLvl;
  w.calc = true;
  w.meeting = true;
}

// ---------------------------------------------------------------------------------------------
// The point loop

void UncheckedFit::pointLoop() {
  vars_.SideLetter = 'L';
  // The loop starts at the centre reading (or beyond the left existing carriageway), which so
  // takes the carriageway's level at its offset 0: the centre level on a carriageway, the
  // carriageway edge's level on a side without one.
  cur_ = side_[0].ExIdx + 1;
  while (cur_ < t_.rowCount()) {
    pass();
    ++cur_;
  }
  loopEnded_ = true;
  fitting::mergeMeetingRows(t_, vars_.OftDigits);
  vars_.Corrected = false;
}

void UncheckedFit::pass() {
  ldGrd();
  if (cur().side == "Right") {
    vars_.SideLetter = 'R';
    rightEntry();
    return;
  }
  if (side_[0].Done && cur().offset > side_[0].FrmWd) {  // stored
    cur().frl = 0;
    rightEntry();
    return;
  }
  carriagewayAndShoulder(0);
}

void UncheckedFit::rightEntry() {
  if (cur().side == "Left") return;
  UncheckedSide& s = side_[1];
  if (panels_->chkExCamWt == 1) {
    // The right existing carriageway keeps the ground as its design; the fitting goes on from
    // the first point beyond it, when there is one.
    const int end = t_.rowCount();
    while (cur_ < end && compare::single(cur().offset) <= s.ExWd) {
      cur().frl = cur().grl;
      ++cur_;
    }
    if (cur_ >= end) return;
    ldGrd();
  }
  if (compare::single(cur().offset) > s.FrmWd && s.Done) {
    cur().frl = 0;
    return;
  }
  carriagewayAndShoulder(1);
}

// Flips the side's marker where the ground passes the design line, inserting the crossing.
void UncheckedFit::crossingTest(int i, bool groundAbove, bool groundBelow) {
  // The centre takes its level without a crossing test: its segment start is the empty row
  // above it.
  if (cur_ == 1) return;
  UncheckedSide& s = side_[static_cast<size_t>(i)];
  if (s.FC == 'F' && groundAbove) {
    crsSeg();
    s.FC = 'C';
    s.SlpOft = s.GutToOft;
    s.SlpLvl = s.GutToLvl;
  } else if (s.FC == 'C' && groundBelow) {
    crsSeg();
    s.FC = 'F';
    s.SlpOft = s.FrmWd;
    s.SlpLvl = s.FrmLvl;
  }
}

// A template break point at `offset` between the segment's start and the current point: a new
// point (unless the current one lies there in single precision) with the template's level and
// the ground on the straight line between the two.
void UncheckedFit::cornerPoint(float offset, float level, bool insert) {
  seg_.SgLen = sng(off() - seg_.SgOft);
  seg_.GrFall = sng(seg_.SgGrl - grd());
  if (insert) addPt();
  WorkRow& w = cur();
  w.offset = offset;
  w.frl = level;
  w.calc = true;
  w.grl = sng(seg_.SgGrl - quotient((static_cast<double>(offset) - seg_.SgOft) * seg_.GrFall, seg_.SgLen));
}

void UncheckedFit::carriagewayAndShoulder(int i) {
  const fitting::Panels& p = *panels_;
  UncheckedSide& s = side_[static_cast<size_t>(i)];
  const bool up = (i == 0 && p.superElevation == fitting::SuperElevation::LeftUp) ||
                  (i == 1 && p.superElevation == fitting::SuperElevation::RightUp);
  const double crgWd = text(s.CrgWd), frmWd = text(s.FrmWd);
  auto groundTest = [&](float level) {
    const float ground = compare::single(cur().grl);
    crossingTest(i, ground > level, ground < level);
  };

  // Carriageway: the camber from the centre's design level.
  if (compare::single(cur().offset) < s.CrgWd) {
    if (i == 0)
      seg_.XSlp = sng(quotient(val(p.txtCamHt[0]), s.CrgWd));
    else
      seg_.XSlp = s.CrgWd != 0 ? sng(val(p.txtCamHt[1]) / s.CrgWd) : 0;
    seg_.CamDrp = sng(off() * seg_.XSlp);
    const double centre = number(t_[1].frl);
    seg_.DsLvl = sng(up ? centre + seg_.CamDrp : centre - seg_.CamDrp);
    cur().frl = seg_.DsLvl;
    groundTest(seg_.DsLvl);
  }
  // A point at the carriageway edge takes its level, and is tested like any other so that a
  // crossing before it is found within its own segment.
  if (crgWd == off()) {
    cur().frl = s.CrgLvl;
    groundTest(s.CrgLvl);
  }
  // The carriageway edge between the segment's start and the point.
  const bool startInside = i == 0 ? static_cast<float>(text(seg_.SgOft)) < s.CrgWd : crgWd > text(seg_.SgOft);
  if (crgWd < off() && startInside) {
    cornerPoint(s.CrgWd, s.CrgLvl, compare::single(cur().offset) != s.CrgWd);
    crossingTest(i, cur().grl > cur().frl, cur().grl < cur().frl);  // stored
  }
  // Shoulder: from the previous point's design level.
  if (crgWd < off() && frmWd > off()) {
    const double width = s.FrmWd - val(p.txtCamWt[i]);
    const double fall = val(p.txtCamber[i]) - val(p.txtCamHt[i]);
    if (i == 0)
      seg_.XSlp = sng(quotient(fall, width));
    else
      seg_.XSlp = width != 0 ? sng(fall / width) : 0;
    seg_.CamDrp = sng((off() - seg_.SgOft) * seg_.XSlp);
    seg_.DsLvl = sng(up ? static_cast<double>(seg_.SgDsl) + seg_.CamDrp
                        : static_cast<double>(seg_.SgDsl) - seg_.CamDrp);
    cur().frl = seg_.DsLvl;
    groundTest(seg_.DsLvl);
  }
  // Shoulder end, on the point or between the segment's start and the point.
  auto shoulderEndTest = [&] { crossingTest(i, dsg() < grd(), cur().grl < cur().frl); };
  if (compare::single(cur().offset) == s.FrmWd) {
    cur().frl = s.FrmLvl;
    shoulderEndTest();
  } else if (frmWd < off() && frmWd > text(seg_.SgOft)) {
    cornerPoint(s.FrmWd, s.FrmLvl, compare::single(cur().offset) != s.FrmWd);
    shoulderEndTest();
  }
  gutter(i);
}

// ---------------------------------------------------------------------------------------------
// Gutter and side slope

void UncheckedFit::gutter(int i) {
  UncheckedSide& s = side_[static_cast<size_t>(i)];
  if (panels_->gutterTicked(i) == 1 && s.FC == 'C') gutterSteps(i);
  // The side slope takes a point beyond its start while the side is open.
  if (text(s.SlpOft) < off() && !s.Done) {
    seg_.SgLen = sng(off() - seg_.SgOft);
    sideSlope(i);
  }
}

// Walking outward through the gutter: a point in it takes the gutter's level at its offset, a
// corner between the segment's start and the point is inserted, and where the gutter comes out
// above the ground the crossing is inserted and the side is complete.
void UncheckedFit::gutterSteps(int i) {
  const fitting::Panels& p = *panels_;
  UncheckedSide& s = side_[static_cast<size_t>(i)];
  const double inner = val(p.txtGSlp[i]), outer = val(p.txtGOSlp[i]);
  const double bi = text(s.GutBiOft), bo = text(s.GutBoOft), to = text(s.GutToOft);
  auto meets = [&] {
    crsSeg();
    s.Done = true;
  };
  auto cellsAbove = [&] { return dsg() > grd(); };

  // Inner side.
  if (text(s.FrmWd) <= off() && compare::single(cur().offset) < s.GutBiOft && !s.Done) {
    cur().frl = s.FrmLvl - quotient(off() - s.FrmWd, inner);
    if (cellsAbove()) return meets();
  }
  // Inner bottom corner: on the point, or between the segment's start and the point.
  if (bi == off()) {
    cur().frl = s.GutBiLvl;
    if (compare::single(cur().grl) < s.GutBiLvl) return meets();
  }
  if (text(seg_.SgOft) < bi && bi < off()) {
    cornerPoint(s.GutBiOft, s.GutBiLvl, compare::single(cur().offset) != s.GutBiOft);
    if (compare::single(cur().grl) < s.GutBiLvl) return meets();
  }
  // Bottom.
  if (bi < off() && off() < bo) {
    cur().frl = s.GutBiLvl;
    if (cellsAbove()) return meets();
  }
  // Outer bottom corner.
  if (bo == off()) {
    cur().frl = s.GutBoLvl;
    if (text(s.GutBoLvl) > grd()) return meets();
  }
  if (text(seg_.SgOft) < bo && bo < off()) {
    cornerPoint(s.GutBoOft, s.GutBoLvl, true);
    if (text(s.GutBoLvl) > grd()) return meets();
  }
  // Outer side.
  if (bo < off() && off() <= to) {
    cur().frl = s.GutBoLvl + quotient(off() - s.GutBoOft, outer);
    if (cellsAbove()) return meets();
  }
  // Outer top corner.
  if (to == off()) {
    cur().frl = s.GutToLvl;
    if (text(s.GutToLvl) > grd()) return meets();
  }
  if (text(seg_.SgOft) < to && to < off()) {
    cornerPoint(s.GutToOft, s.GutToLvl, compare::single(cur().offset) != s.GutToOft);
    if (text(s.GutToLvl) > grd()) meets();
  }
}

void UncheckedFit::sideSlope(int i) {
  const fitting::Panels& p = *panels_;
  UncheckedSide& s = side_[static_cast<size_t>(i)];
  // The side is complete at its meeting point; the point it displaced has no design level.
  auto meets = [&](char state) {
    crsSeg();
    s.FC = state;
    s.Done = true;
    t_[cur_ + 1].frl = 0;
  };
  if (p.chkWC != 1) {
    if (s.FC == 'C') {
      cur().frl = seg_.SgDsl + quotient(seg_.SgLen, val(p.cboCut));
      if (grd() < dsg()) meets('F');
    } else {
      const double z = seg_.SgDsl - quotient(seg_.SgLen, val(p.cboFill));
      cur().frl = z;
      if (z < grd()) meets('C');
    }
    return;
  }

  // The line from the slope start through the given meeting point, running on beyond it.
  const double meetOffset = val(p.meetOffset(i)), meetLevel = val(p.meetLevel(i));
  const double run = meetOffset - s.SlpOft;
  if (!(i == 1 && s.FC != 'C' && run == 0))
    cur().frl = seg_.SgDsl - quotient(seg_.SgLen * (s.SlpLvl - meetLevel), run);
  if (meetOffset <= off()) {
    s.Done = true;
    if (cur_ + 1 < t_.rowCount()) t_[cur_ + 1].frl = 0;
  }
}

}  // namespace fittingvariants
