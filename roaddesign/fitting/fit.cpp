#include "roaddesign/fitting/fit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "roaddesign/fitting/cellread.h"
#include "roaddesign/fitting/gridops.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

using cellread::beginsWith;
using cellread::single;
using cellread::val;
const char* sideWord(int i) { return i == 0 ? "Left" : "Right"; }
std::string indexed(const char* control, int i) { return std::string(control) + (i == 0 ? "(0)" : "(1)"); }

// A previous level as it enters the crossing: its text of at most 7 significant digits, read back.
double sevenDigits(float v) { return vb::Val(vb::CStr(v)); }

}  // namespace

Crossing crossingOf(float xp, float gp, float zp, float x, double g, double z) {
  const float dx = single(static_cast<double>(x) - xp);
  const double gp7 = sevenDigits(gp);
  const double zp7 = sevenDigits(zp);
  float groundSlope = 0, designSlope = 0;
  if (dx != 0) {
    groundSlope = single((g - gp7) / dx);
    designSlope = single((z - zp7) / dx);
  }
  const float height = single(zp7 - gp7);
  double t = 0;
  const float apart = single(static_cast<double>(groundSlope) - designSlope);
  if (apart != 0) t = height / static_cast<double>(apart);
  // The crossing belongs to this step: when both points lie on the same side of the design the
  // lines cross outside it, and the nearer end of the step is taken, so offsets stay in order.
  t = std::clamp(t, std::min(0.0, static_cast<double>(dx)), std::max(0.0, static_cast<double>(dx)));
  Crossing c;
  c.x = single(static_cast<double>(xp) + single(t));
  c.z = single((static_cast<double>(c.x) - xp) * groundSlope + gp);
  return c;
}

Fit::Fit(forms::FlexGrid& grid, Panels& panels, FormVars& vars, FitMessages& ui)
    : grid_(&grid), p_(&panels), vars_(vars), ui_(ui) {}

void Fit::bind(forms::FlexGrid& grid, Panels& panels) {
  grid_ = &grid;
  p_ = &panels;
}

bool Fit::fail(const std::string& text, const char* focus) {
  ui_.msgBox(text);
  if (focus != nullptr) ui_.setFocus(focus);
  return false;
}

// ---------------------------------------------------------------------------------------------
// Input checks

bool Fit::slopeChecks() {
  Panels& p = *p_;
  if (val(p.cboFill) <= 0) return fail("1st Fill the " + p.txtFillTxt + " Slope...", "cboFill");
  if (val(p.cboCut) <= 0) return fail("1st Fill the CUTTING Slope...", "cboCut");
  if (val(p.txtGSlp[0]) <= 0) return fail("1st Fill the Gutter Inner Slope...", "txtGSlp(0)");
  if (val(p.txtGSlp[1]) <= 0) return fail("1st Fill the Gutter Outter Slope...", "txtGSlp(1)");
  return gutterValueChecks();
}

// The gutter of a ticked side is laid out from its depth, bottom width and outer slope; none of
// them may be negative.
bool Fit::gutterValueChecks() {
  Panels& p = *p_;
  for (int i = 0; i < 2; ++i) {
    if (p.gutterTicked(i) != 1) continue;
    const std::string w = sideWord(i);
    if (val(p.txtDDrn[i]) < 0)
      return fail(w + " Gutter Depth can not be negative...", indexed("txtDDrn", i).c_str());
    if (val(p.txtWDrn[i]) < 0)
      return fail(w + " Gutter Bottom Width can not be negative...", indexed("txtWDrn", i).c_str());
    if (val(p.txtGOSlp[i]) < 0)
      return fail(w + " Gutter Outer Slope can not be negative...", indexed("txtGOSlp", i).c_str());
  }
  return true;
}

bool Fit::formationWidthCheck() {
  Panels& p = *p_;
  // A width that is no number at all (a run of pasted digits beyond every number, "7.5m") is
  // named with its range, as the Save names it, rather than read for the number it begins with.
  auto refused = [&](const std::string& text, const char* name, const char* focus) {
    const road::Checked c = road::checkNumber(text, road::Field::Single, name);
    return !c.ok() && !fail(c.refusal + " Nothing was checked.", focus);
  };
  if (p.optWLR ? refused(p.txtLW, "Left Formation Width", "txtLW") ||
                     refused(p.txtRW, "Right Formation Width", "txtRW")
               : refused(p.txtTW, "Total Formation Width", "txtTW"))
    return false;
  if (p.optWLR) {
    if (val(p.txtLW) <= 0) return fail("Left road width is not valid or zero", nullptr);
    if (val(p.txtRW) <= 0) return fail("Right road width is not valid or zero", nullptr);
  } else if (val(p.txtTW) <= 0) {
    return fail("Road width is not valid or zero", nullptr);
  }
  return true;
}

bool Fit::existingWidthCheck() {
  Panels& p = *p_;
  if (p.chkExCamWt != 1) return true;
  if (val(p.txtCamWt[0]) < val(p.txtExCamWt[0]))
    return fail("Your Existing Left Carriage is grater then New Carriageway Width....Check It!!!",
                "txtExCamWt(0)");
  if (val(p.txtCamWt[1]) < val(p.txtExCamWt[1]))
    return fail("Your Existing Right Carriage is grater then New Carriageway Width....Check It!!!",
                "txtExCamWt(1)");
  return true;
}

bool Fit::carriageWithinFormation() {
  Panels& p = *p_;
  if (val(p.txtCamWt[0]) > val(p.txtLW))
    return fail("Your Left Carriage is greator then Left Formation...", "txtLW");
  if (val(p.txtCamWt[1]) > val(p.txtRW))
    return fail("Your Right Carriage is greator then Right Formation...", "txtRW");
  return true;
}

// The camber and shoulder slopes are worked out from the carriageway and shoulder widths: a
// negative carriageway is refused, and in height mode so is a zero carriageway and a shoulder
// of no width that is given a height.
bool Fit::carriagewayChecks() {
  Panels& p = *p_;
  for (int i = 0; i < 2; ++i) {
    const std::string w = sideWord(i);
    const double cw = val(p.txtCamWt[i]);
    if (cw < 0) return fail(w + " Carriageway Width can not be negative...", indexed("txtCamWt", i).c_str());
    if (p.chkPer == 1) continue;
    if (cw == 0)
      return fail(w + " Carriageway Width is zero, so the Camber Slope can not be worked out...",
                  indexed("txtCamWt", i).c_str());
    if (val(p.txtCamber[i]) != 0 && single(val(p.formationBox(i))) == single(cw))
      return fail(w + " Shoulder Width is zero, so the Shoulder Slope can not be worked out...",
                  indexed("txtCamber", i).c_str());
  }
  return true;
}

void Fit::mirrorExistingAndZone() {
  Panels& p = *p_;
  if (p.chkMirror != 1) return;
  if (p.chkExCamWt == 1) p.txtExCamWt[1] = p.txtExCamWt[0];
  if (p.chkMid == 1) p.txtMidA[1] = p.txtMidA[0];
}

void Fit::mirrorCamber() {
  Panels& p = *p_;
  if (p.chkMirror != 1) return;
  p.txtCamber[1] = p.txtCamber[0];
  p.txtCamHt[1] = p.txtCamHt[0];
  p.txtCamWt[1] = p.txtCamWt[0];
  p.txtCrgCam[1] = p.txtCrgCam[0];
  p.txtSldCam[1] = p.txtSldCam[0];
}

bool Fit::checkCommand() {
  if (!slopeChecks()) return false;
  if (!formationWidthCheck()) return false;
  if (!existingWidthCheck()) return false;
  mirrorExistingAndZone();
  mirrorCamber();
  if (!carriageWithinFormation()) return false;
  return carriagewayChecks();
}

bool Fit::inputStage() {
  Panels& p = *p_;
  if (!slopeChecks()) return false;

  const double digits = val(p.cboDgOft);
  vars_.OftDigits = digits < 1 ? 1 : digits > 3 ? 3 : std::clamp(static_cast<int>(vb::Round(digits)), 1, 3);

  if (!formationWidthCheck()) return false;
  if (!existingWidthCheck()) return false;
  mirrorExistingAndZone();

  // Bring the width boxes into line with the widths the fit uses.
  if (p.optWLR) {
    side_[0].Wf = single(val(p.txtLW));
    side_[1].Wf = single(val(p.txtRW));
    p.txtTW = vb::CStr(static_cast<float>(side_[0].Wf + side_[1].Wf));
  } else {
    const float half = single(val(p.txtTW)) / 2;
    side_[0].Wf = side_[1].Wf = half;
    p.txtLW = p.txtRW = vb::CStr(half);
  }

  mirrorCamber();
  // The carriageway widths are those the panels show once the mirror copy is made.
  side_[0].Wc = single(val(p.txtCamWt[0]));
  side_[1].Wc = single(val(p.txtCamWt[1]));
  side_[0].refRow = side_[1].refRow = 1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// One pass of the fit

bool Fit::fitPass() {
  side_[0].completed = side_[1].completed = false;
  if (!carriageWithinFormation()) return false;
  if (!carriagewayChecks()) return false;
  if (!prepareReadings()) return false;
  referenceReadings();
  camberAndShoulder();
  edgeLevels();
  gutterTemplate();
  if (!meetingPointChecks()) return false;
  startStates();
  fitSides();
  return true;
}

bool Fit::prepareReadings() {
  Panels& p = *p_;
  forms::FlexGrid& g = *grid_;
  g.setVisible(false);
  if (clr(g)) vars_.Corrected = true;
  const int gridRows = g.rows();
  if (gridRows <= 2) return false;

  t_.reset(gridRows);
  centreGrl_ = val(g.textMatrix(1, 2));
  centreFrl_ = val(g.textMatrix(1, 3));
  if (centreGrl_ != centreFrl_ && p.chkExCamWt == 1) {
    ui_.msgBox("Here GRL & FRL is different so Existing carriage is going OFF");
    p.chkExCamWt = 0;
  }

  existingFound_ = {false, false};
  const bool existing = p.chkExCamWt == 1;
  const double exLeft = existing ? val(p.txtExCamWt[0]) : 0;
  const double exRight = existing ? val(p.txtExCamWt[1]) : 0;
  for (int r = 1; r < gridRows; ++r) {
    WorkRow& w = t_.append();
    w.side = g.textMatrix(r, 0);
    const double offset = val(g.textMatrix(r, 1));
    if (offset == 0 && r != 1) {
      ui_.msgBox("Invalid Offset");
      return false;
    }
    w.offset = offset;
    if (existing) {
      if (offset == exLeft && beginsWith(w.side, 'L')) existingFound_[0] = true;
      if (offset == exRight && beginsWith(w.side, 'R')) existingFound_[1] = true;
    }
    w.grl = val(g.textMatrix(r, 2));
    w.frl = val(g.textMatrix(r, 3));
  }

  if (existing) {
    // A side without its reading at the existing width has no level to build the template
    // from, so the fit stops after telling which readings are missing.
    if (!existingFound_[0]) {
      g.setVisible(true);
      ui_.msgBox("Left Existing Carraige way Reading is not found in data Please Check it...");
    }
    if (!existingFound_[1]) {
      g.setVisible(true);
      ui_.msgBox("Right Existing Carraige way Reading is not found in data Please Check it...");
    }
    if (!existingFound_[0] || !existingFound_[1]) return false;
  }

  if (p.chkMid == 1) {
    bool found[2] = {false, false};
    const double zoneLeft = val(p.txtMidA[0]), zoneRight = val(p.txtMidA[1]);
    for (int r = 2; r < gridRows; ++r) {
      const std::string& side = g.textMatrix(r, 0);
      const double offset = val(g.textMatrix(r, 1));
      if (offset == zoneLeft && beginsWith(side, 'L')) found[0] = true;
      if (offset == zoneRight && beginsWith(side, 'R')) found[1] = true;
    }
    if (!found[0]) ui_.msgBox("Left don't take Reading is not found in data Please Check it...");
    if (!found[1]) ui_.msgBox("Right don't take Reading is not found in data Please Check it...");
    if (!found[0] || !found[1]) return false;
  }

  if (t_[1].frl == 0) {
    ui_.msgBox("Enter F.R.L. First");
    return false;
  }

  side_[0].E = existing ? single(val(p.txtExCamWt[0])) : 0;
  side_[1].E = existing ? single(val(p.txtExCamWt[1])) : 0;
  return true;
}

void Fit::referenceReadings() {
  Panels& p = *p_;
  for (SideTemplate& s : side_) {
    s.refRow = 1;
    s.refLevel = 0;
  }
  if (p.chkExCamWt != 1) {
    side_[0].E = side_[1].E = 0;
    side_[0].refLevel = side_[1].refLevel = single(centreFrl_);
    p.txtExCamWt = {"0", "0"};
    return;
  }
  const int n = t_.rowCount();
  int r = 1;
  for (; r < n; ++r) {
    if (beginsWith(t_[r].side, 'R')) break;
    if (single(t_[r].offset) == side_[0].E) {
      side_[0].refRow = r;
      side_[0].refLevel = single(t_[r].grl);
      break;
    }
  }
  for (int k = r; k < n; ++k) {
    if (beginsWith(t_[k].side, 'L')) continue;
    if (single(t_[k].offset) == side_[1].E) {
      side_[1].refRow = k;
      side_[1].refLevel = single(t_[k].grl);
      break;
    }
  }
}

void Fit::camberAndShoulder() {
  Panels& p = *p_;
  const bool existing = p.chkExCamWt == 1;
  if (p.chkPer == 1) {
    for (int i = 0; i < 2; ++i) {
      SideTemplate& s = side_[static_cast<size_t>(i)];
      s.C = single((val(p.txtCamWt[i]) - s.E) * val(p.txtCrgCam[i]) / 100);
    }
    for (int i = 0; i < 2; ++i) {
      const SideTemplate& s = side_[static_cast<size_t>(i)];
      const double height = existing ? centreGrl_ - s.refLevel + s.C : static_cast<double>(s.C);
      p.txtCamHt[i] = vb::Format(height, "0.00#");
    }
    for (int i = 0; i < 2; ++i) {
      SideTemplate& s = side_[static_cast<size_t>(i)];
      s.S = single((s.Wf - val(p.txtCamWt[i])) * val(p.txtSldCam[i]) / 100 + val(p.txtCamHt[i]));
      p.txtCamber[i] = vb::Format(static_cast<double>(s.S), "0.00#");
    }
    return;
  }
  percentFromHeights();
}

void Fit::percentFromHeights() {
  Panels& p = *p_;
  const auto& g2 = road::objG2();
  for (int i = 0; i < 2; ++i) side_[static_cast<size_t>(i)].C = single(val(p.txtCamHt[i]));
  for (int i = 0; i < 2; ++i) {
    const SideTemplate& s = side_[static_cast<size_t>(i)];
    p.txtCrgCam[i] = g2.Fm2(single(s.C * 100.0 / val(p.txtCamWt[i])));
  }
  for (int i = 0; i < 2; ++i) side_[static_cast<size_t>(i)].S = single(val(p.txtCamber[i]));
  for (int i = 0; i < 2; ++i) {
    const SideTemplate& s = side_[static_cast<size_t>(i)];
    if (s.S == 0) continue;
    const double shoulder = val(p.formationBox(i)) - val(p.txtCamWt[i]);
    p.txtSldCam[i] = g2.Fm2(single((static_cast<double>(s.S) - s.C) * 100.0 / shoulder));
  }
}

void Fit::edgeLevels() {
  const Panels& p = *p_;
  for (int i = 0; i < 2; ++i) {
    SideTemplate& s = side_[static_cast<size_t>(i)];
    const bool up = (i == 0 && p.superElevation == SuperElevation::LeftUp) ||
                    (i == 1 && p.superElevation == SuperElevation::RightUp);
    if (up) {
      s.Zc = single(static_cast<double>(s.refLevel) + s.C);
      s.Zf = single(static_cast<double>(s.refLevel) + s.S);
    } else {
      // A falling side is measured down from the crown: the camber and shoulder heights hold
      // the whole fall from the centre, the existing carriageway's own fall included.
      s.Zc = single(centreFrl_ - val(p.txtCamHt[i]));
      s.Zf = single(centreFrl_ - val(p.txtCamber[i]));
    }
  }
}

void Fit::gutterTemplate() {
  const Panels& p = *p_;
  for (int i = 0; i < 2; ++i) {
    SideTemplate& s = side_[static_cast<size_t>(i)];
    const double depth = val(p.txtDDrn[i]);
    s.hasGutter = p.gutterTicked(i) == 1 && depth != 0;
    if (s.hasGutter) {
      s.Xi = single(s.Wf + depth * val(p.txtGSlp[i]));
      s.Zi = single(s.Zf - depth);
      s.Xo = single(s.Xi + val(p.txtWDrn[i]));
      s.Zo = single(s.Zf - depth);
      s.Xt = single(s.Xo + depth * val(p.txtGOSlp[i]));
      s.Zt = s.Zf;
    } else {
      s.Xi = s.Xo = s.Xt = s.Wf;
      s.Zi = s.Zo = s.Zt = s.Zf;
    }
  }
}

// The line to a given meeting point starts at the formation edge (filling) or at the gutter's
// outer top (cutting); a given point at either offset, or inside the formation, has no line.
bool Fit::meetingPointChecks() {
  const Panels& p = *p_;
  if (p.chkWC != 1) return true;
  for (int i = 0; i < 2; ++i) {
    const SideTemplate& s = side_[static_cast<size_t>(i)];
    const float offset = single(val(p.meetOffset(i)));
    if (offset <= s.Wf || offset == s.Xt)
      return fail(
          std::string(sideWord(i)) +
              " Meeting Point Offset must lie beyond the Formation Edge and off the Gutter's outer top...",
          i == 0 ? "txtLOft" : "txtROft");
  }
  return true;
}

void Fit::startStates() {
  const Panels& p = *p_;
  const int n = t_.rowCount();
  auto setState = [](SideTemplate& s, char state) {
    s.state = state;
    if (state == 'F') {
      s.Xs = s.Wf;
      s.Zs = s.Zf;
    } else {
      s.Xs = s.Xt;
      s.Zs = s.Zt;
    }
  };

  if (centreFrl_ > centreGrl_) {
    for (SideTemplate& s : side_) setState(s, 'F');
  } else if (centreFrl_ < centreGrl_) {
    for (SideTemplate& s : side_) setState(s, 'C');
  } else {
    for (int i = 0; i < 2; ++i) {
      SideTemplate& s = side_[static_cast<size_t>(i)];
      if (s.E == 0) {
        const double fall =
            s.Wc > 0 ? val(p.txtCamHt[i]) / s.Wc : val(p.txtCamber[i]) / val(p.formationBox(i));
        const int first = groundGradeReading(i);
        double groundFall = 0;
        if (first != 0 && t_[first].offset != 0) groundFall = (centreGrl_ - t_[first].grl) / t_[first].offset;
        setState(s, fall > groundFall ? 'C' : 'F');
      } else {
        // From the reading at the existing width outward: the design's rise per metre against
        // the ground's fall per metre to the next reading of the side. Ground above the
        // design line there means cutting.
        float rise = 0;
        if (s.Wc != s.E)
          rise = (s.Zc - s.refLevel) / (s.Wc - s.E);
        else if (s.Wf != s.E)
          rise = (s.Zf - s.refLevel) / (s.Wf - s.E);
        float groundFall = 0;
        const int next = s.refRow + 1;
        if (next < n && !t_[next].side.empty() && t_[next].side[0] == t_[s.refRow].side[0]) {
          const float offset = single(t_[next].offset);
          if (offset != s.E) groundFall = single((s.refLevel - t_[next].grl) / (offset - s.E));
        }
        setState(s, -groundFall > rise ? 'C' : 'F');
      }
    }
  }

  // The readings of the left existing carriageway keep the ground as their formation.
  for (int r = 2; r <= side_[0].refRow; ++r) t_[r].frl = t_[r].grl;
}

int Fit::groundGradeReading(int i) const {
  const int n = t_.rowCount();
  if (i == 0) return n > 2 && beginsWith(t_[2].side, 'L') ? 2 : 0;
  for (int r = 2; r < n; ++r)
    if (beginsWith(t_[r].side, 'R')) return r;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Fitting routines

void Fit::prevPoint() {
  const WorkRow& before = t_[cur_ - 1];
  if (before.side == "Left" && t_[cur_].side == "Right") {
    Xp_ = 0;
    Gp_ = single(t_[1].grl);
    Zp_ = single(t_[1].frl);
  } else {
    Xp_ = single(before.offset);
    Gp_ = single(before.grl);
    Zp_ = single(before.frl);
  }
}

void Fit::insertRow() {
  t_.insertCopyAt(cur_);
  t_[cur_].side = vars_.SideLetter == 'L' ? "Left" : "Right";
  prevPoint();
}

void Fit::meetPoint() {
  prevPoint();
  const WorkRow& r = t_[cur_];
  const Crossing c = crossingOf(Xp_, Gp_, Zp_, single(r.offset), r.grl, r.frl);
  insertRow();
  WorkRow& m = t_[cur_];
  m.offset = c.x;
  m.grl = c.z;
  m.frl = c.z;
  m.calc = true;
  m.meeting = true;
  vars_.MeetOft = c.x;
}

// The fit inserts its corners and meeting points at offsets of their own, but the grid shows an
// offset rounded to the offset digits: a meeting point found at the end of its step (a reading on
// the slope or at a template corner), or a corner within half a unit of a reading's last shown
// digit (a reading typed 6.001 with two digits and a corner at 6), would show the offset of a row
// that is already there, and a section with two rows of one side at one offset cannot be stored.
// No row is kept at an offset that a row of its side shows; the two become one row:
//   - a reading stays (calculated rows are cleared when the section is checked again); of two
//     inserted rows a corner stays before a meeting point, else the inner one;
//   - the row that stays keeps its ground level and takes the design level of what it stands
//     for: a meeting point's is its own ground level, a corner's is the corner's level (the
//     outer corner's when two corners fall together).
// Two readings typed at one offset are the user's and stay as they are.
std::string shownOffset(const WorkRow& w, int digits) {
  return w.calc ? vb::CStr(vb::Round(single(w.offset), digits)) : vb::CStr(vb::Round(w.offset, digits));
}

void mergeMeetingRows(WorkTable& t, int digits) {
  // Rows further apart than one unit of the shown digits never show one offset; the text is
  // compared only for the few that are closer.
  const double unit = digits >= 3 ? 0.001 : digits == 2 ? 0.01 : digits == 1 ? 0.1 : 1;
  for (int r = 2; r + 1 < t.rowCount();) {
    WorkRow& a = t[r];
    WorkRow& b = t[r + 1];
    const bool oneSpot = (a.calc || b.calc) && !a.side.empty() && !b.side.empty() && a.side[0] == b.side[0] &&
                         std::abs(a.offset - b.offset) <= unit &&
                         shownOffset(a, digits) == shownOffset(b, digits);
    if (!oneSpot) {
      ++r;
      continue;
    }
    const bool keepA = !a.calc || (b.calc && (!a.meeting || b.meeting));
    WorkRow& kept = keepA ? a : b;
    const WorkRow& gone = keepA ? b : a;
    if (kept.meeting || gone.meeting) {
      kept.frl = kept.grl;
      kept.meeting = true;
    } else {
      kept.frl = gone.frl;
    }
    t.erase(keepA ? r + 1 : r);
  }
}

void Fit::insertCorner(float xk, float zk) {
  const float x = curX();
  const float dx = single(static_cast<double>(x) - Xp_);
  const float fall = single(static_cast<double>(Gp_) - curG());
  if (x != xk) insertRow();
  WorkRow& r = t_[cur_];
  r.offset = xk;
  r.frl = zk;
  r.calc = true;
  r.grl = single(Gp_ - (static_cast<double>(xk) - Xp_) * fall / dx);
}

void Fit::groundTest(SideTemplate& s) {
  // The centre takes its level without a crossing test: its segment start is the empty row
  // above it.
  if (cur_ == 1) return;
  const float g = curG(), z = curZ();
  if (g > z && s.state == 'F') {
    meetPoint();
    s.state = 'C';
    s.Xs = s.Xt;
    s.Zs = s.Zt;
  } else if (g < z && s.state == 'C') {
    meetPoint();
    s.state = 'F';
    s.Xs = s.Wf;
    s.Zs = s.Zf;
  }
}

void Fit::fitSides() {
  vars_.SideLetter = 'L';
  cur_ = firstFittedReading();
  while (cur_ < t_.rowCount()) {
    prevPoint();
    if (t_[cur_].side == "Right") {
      vars_.SideLetter = 'R';
      treatReading(1);
    } else {
      treatReading(0);
    }
    ++cur_;
  }
  mergeMeetingRows(t_, vars_.OftDigits);
  vars_.Corrected = false;
}

void Fit::treatReading(int i) {
  const Panels& p = *p_;
  SideTemplate& s = side_[static_cast<size_t>(i)];

  if (i == 1 && p.chkExCamWt == 1) {
    // The readings of the right existing carriageway keep the ground as their formation; the
    // fit goes on from the first reading beyond it, if there is one.
    const int n = t_.rowCount();
    while (cur_ < n && curX() <= s.E) {
      t_[cur_].frl = t_[cur_].grl;
      ++cur_;
    }
    if (cur_ >= n) return;
    prevPoint();
  }

  if (s.completed && curX() > s.Wf) {
    setZ(0);
    return;
  }

  const bool up = (i == 0 && p.superElevation == SuperElevation::LeftUp) ||
                  (i == 1 && p.superElevation == SuperElevation::RightUp);

  // Carriageway.
  if (curX() < s.Wc) {
    const double slope = val(p.txtCamHt[i]) / s.Wc;
    const double x = curX();
    setZ(single(up ? centreFrl_ + x * slope : centreFrl_ - x * slope));
    groundTest(s);
  }
  // A reading at the carriageway edge is tested like any other, so that a crossing before it
  // is found within its own step.
  if (curX() == s.Wc) {
    setZ(s.Zc);
    groundTest(s);
  }
  if (s.Wc < curX() && Xp_ < s.Wc) {
    insertCorner(s.Wc, s.Zc);
    groundTest(s);
  }

  // Shoulder.
  if (s.Wc < curX() && curX() < s.Wf) {
    const double slope = shoulderSlope(i);
    const double step = static_cast<double>(curX()) - Xp_;
    setZ(single(up ? Zp_ + step * slope : Zp_ - step * slope));
    groundTest(s);
  }

  // Formation edge.
  if (curX() == s.Wf) {
    setZ(s.Zf);
    groundTest(s);
  } else if (s.Wf < curX() && Xp_ < s.Wf) {
    insertCorner(s.Wf, s.Zf);
    groundTest(s);
  }

  // Gutter, in cutting.
  if (p.gutterTicked(i) == 1 && s.state == 'C') {
    if (gutterSteps(i)) return;
  }

  sideSlope(i);
}

double Fit::shoulderSlope(int i) const {
  const Panels& p = *p_;
  const SideTemplate& s = side_[static_cast<size_t>(i)];
  return (val(p.txtCamber[i]) - val(p.txtCamHt[i])) / (static_cast<double>(s.Wf) - val(p.txtCamWt[i]));
}

// Returns true when the gutter came out to the ground (the side is completed).
bool Fit::gutterSteps(int i) {
  const Panels& p = *p_;
  SideTemplate& s = side_[static_cast<size_t>(i)];
  auto meets = [&] {
    meetPoint();
    s.completed = true;
    return true;
  };

  float x = curX();
  if (s.Wf <= x && x < s.Xi && !s.completed) {
    const double z = s.Zf - (static_cast<double>(x) - s.Wf) / val(p.txtGSlp[i]);
    setZ(z);
    if (single(z) > curG()) return meets();
  }
  x = curX();
  if (x == s.Xi) {
    setZ(s.Zi);
    if (s.Zi > curG()) return meets();
  }
  if (Xp_ < s.Xi && s.Xi < curX()) {
    insertCorner(s.Xi, s.Zi);
    if (curG() < s.Zi) return meets();
  }
  x = curX();
  if (s.Xi < x && x < s.Xo) {
    setZ(s.Zi);
    if (s.Zi > curG()) return meets();
  }
  x = curX();
  if (x == s.Xo) {
    setZ(s.Zo);
    if (s.Zo > curG()) return meets();
  }
  if (Xp_ < s.Xo && s.Xo < curX()) {
    insertCorner(s.Xo, s.Zo);
    if (s.Zo > curG()) return meets();
  }
  x = curX();
  if (s.Xo < x && x <= s.Xt) {
    const double z = s.Zo + (static_cast<double>(x) - s.Xo) / val(p.txtGOSlp[i]);
    setZ(z);
    if (single(z) > curG()) return meets();
  }
  if (curX() == s.Xt) setZ(s.Zt);
  if (Xp_ < s.Xt && s.Xt < curX()) {
    insertCorner(s.Xt, s.Zt);
    if (s.Zt > curG()) return meets();
  }
  return false;
}

void Fit::sideSlope(int i) {
  const Panels& p = *p_;
  SideTemplate& s = side_[static_cast<size_t>(i)];
  const float x = curX();
  if (!(s.Xs < x) || s.completed) return;
  const double step = static_cast<double>(x) - Xp_;

  if (p.chkWC != 1) {
    if (s.state == 'C') {
      const double z = Zp_ + step / val(p.cboCut);
      setZ(z);
      if (curG() < single(z)) {
        meetPoint();
        s.state = 'F';
        s.completed = true;
        t_[cur_ + 1].frl = 0;
      }
    } else {
      const double z = Zp_ - step / val(p.cboFill);
      setZ(z);
      if (single(z) < curG()) {
        meetPoint();
        s.state = 'C';
        s.completed = true;
        t_[cur_ + 1].frl = 0;
      }
    }
    return;
  }

  // Straight line from the current point to the given meeting point.
  const double offset = val(p.meetOffset(i));
  const double level = val(p.meetLevel(i));
  setZ(Zp_ - step * (static_cast<double>(s.Zs) - level) / (offset - s.Xs));
  if (single(offset) <= x) {
    s.completed = true;
    if (cur_ + 1 < t_.rowCount()) t_[cur_ + 1].frl = 0;
  }
}

}  // namespace fitting
