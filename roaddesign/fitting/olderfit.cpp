/*
 * Fits a road template to the left readings of the grid and redraws the grid with depths, strip
 * areas and totals. ChkGrd sorts the rows, copies them into the entries e_, and sends each left
 * entry through treat, which sets its formation level or opens a corner or meeting point before
 * it. The entries are the working copy: shw rewrites the grid from them and works out the depths
 * afresh each time. corner_, filling_ and leftDone_ carry the state of the walk from one entry to
 * the next, so entries must be treated in order from the centre outwards.
 */
#include "roaddesign/fitting/olderfit.h"

#include <algorithm>
#include <string>

#include "platform/forms/error.h"
#include "roaddesign/fitting/gridops.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

float num(const std::string& s) { return static_cast<float>(vb::Val(s)); }
// A single-precision value as its text of at most 7 significant digits reads back.
double seven(float v) { return vb::Val(vb::CStr(v)); }

// Tested in whole millimetres as rounded: 0.0004 shows as nil, 0.0006 as a number.
std::string nilOr(float v) {
  return vb::Round(static_cast<double>(v) * 1000) == 0 ? "-- Nil --" : road::objG2().Fm3(v);
}

}  // namespace

// From (0, 100) to (2, 99), x = 0.5 gives 100 - 1 * 0.5 / 2 = 99.75. An x outside the two points
// extends the line.
float ClFrl(float y1, float y2, float x1, float x2, float x) {
  if (x2 - x1 == 0) throw vb::DivisionByZero();
  return y1 - (y1 - y2) * (x - x1) / (x2 - x1);
}

void ArngTbl(forms::FlexGrid& g) {
  struct Key {
    double key;
    std::string grl, frl;
  };
  g.setVisible(false);
  std::vector<Key> rows;
  for (int r = 1; r < g.rows(); ++r) {
    const std::string side = g.textMatrix(r, 0);
    double key = vb::Val(g.textMatrix(r, 1));
    // The 1000 puts right readings after left ones in a single sort: Left 3 has key 3, Right 3 has
    // key 1003. Offsets must stay below 1000, because the key alone tells the side afterwards.
    if (!side.empty() && side[0] == 'R') key += 1000;
    rows.push_back({key, g.textMatrix(r, 2), g.textMatrix(r, 3)});
  }
  // The keys in order; readings with equal keys keep their order.
  std::stable_sort(rows.begin(), rows.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
  // Grid row 1 is not rewritten, so it must already hold the reading with the smallest key, the
  // centre.
  for (size_t i = 1; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const bool right = rows[i].key >= 1000;
    g.setTextMatrix(r, 0, right ? "Right" : "Left");
    g.setTextMatrix(r, 1, vb::CStr(right ? rows[i].key - 1000 : rows[i].key));
    g.setTextMatrix(r, 2, rows[i].grl);
    g.setTextMatrix(r, 3, rows[i].frl);
  }
  g.setVisible(true);
}

OlderFit::OlderFit(forms::FlexGrid& grid, Panels& panels, FormVars& vars, AreaLabels& labels, FitMessages& ui)
    : g_(grid), p_(panels), vars_(vars), labels_(labels), ui_(ui) {}

// Opens a new entry at i: the entries from i on move down one, and entry i starts as a copy of
// the entry before it, flagged inserted.
void OlderFit::open(int i) {
  // The insertion can move the whole vector, so a reference into e_ taken before this call must
  // not be used after it. i must be at least 1, as the entry before it is copied.
  ++n_;
  e_.insert(e_.begin() + i, e_[static_cast<size_t>(i - 1)]);
  e_[static_cast<size_t>(i)].inserted = true;
}

void OlderFit::insertCorner(int i, float xk, float zk) {
  open(i);
  Entry& c = e_[static_cast<size_t>(i)];
  c.offset = xk;
  c.side = 'L';
  c.frl = zk;
  const Entry& before = e_[static_cast<size_t>(i - 1)];
  const Entry& after = e_[static_cast<size_t>(i + 1)];
  // The corner's ground lies on the line between its two neighbours. The reading that caused the
  // corner is now at i + 1, so it always exists.
  c.grl = ClFrl(before.grl, after.grl, before.offset, after.offset, xk);
}

void OlderFit::meetPoint(int i) {
  const Entry& cur = e_[static_cast<size_t>(i)];
  // Both lines are taken from the previous point (Xp_, Gp_, Zp_) to the current entry.
  const float dx = cur.offset - Xp_;
  if (dx == 0) throw vb::DivisionByZero();
  const float g = static_cast<float>((cur.grl - seven(Gp_)) / dx);
  const float f = static_cast<float>((cur.frl - seven(Zp_)) / dx);
  const float d = static_cast<float>(seven(Zp_) - seven(Gp_));
  // The lines meet where the level gap at the previous point is used up by the difference in
  // slope. With Xp_ 4, ground 100 to 102 and formation 101 to 100 at offset 6, g is 1, f is -0.5
  // and t is 1 / 1.5, so they meet at 4.667 and level 100.667. Parallel lines give t = 0, the
  // previous point itself.
  const float t = (g - f) != 0 ? d / (g - f) : 0.0f;
  const float x = Xp_ + t;
  const float z = (x - Xp_) * g + Gp_;
  open(i);
  Entry& m = e_[static_cast<size_t>(i)];
  m.offset = x;
  m.grl = z;
  m.frl = z;
}

void OlderFit::groundTest(int i) {
  const Entry& cur = e_[static_cast<size_t>(i)];
  // In filling the ground must rise above the formation to cross it, in cutting fall below it;
  // equal levels are no crossing.
  const bool meets = filling_ ? cur.grl > cur.frl : cur.grl < cur.frl;
  if (!meets) return;
  meetPoint(i);
  filling_ = !filling_;
  // Once the formation edge has been reached, a crossing ends the left side. The tested entry, now
  // at i + 1, gets level 0, which shw shows as "--".
  if (corner_[2]) {
    leftDone_ = true;
    if (i + 1 <= n_) e_[static_cast<size_t>(i + 1)].frl = 0;
  }
}

void OlderFit::treat(int i) {
  Entry& en = e_[static_cast<size_t>(i)];
  // The offset is copied because opening an entry can invalidate en.
  const float x = en.offset;
  // A corner is inserted ahead of the reading, and the loop in ChkGrd then comes to the reading
  // again. With edges at 1.875 and 3.75, a reading at 5 first opens the corner at 1.875, then the
  // one at 3.75, and gets its side slope on the third pass. The flags keep a corner from being
  // opened twice.
  if (x > Wc_ && !corner_[1]) {
    insertCorner(i, Wc_, Zc_);
    corner_[1] = true;
    groundTest(i);
  } else if (x == Wc_ && !corner_[1]) {
    en.frl = Zc_;
    corner_[1] = true;
  } else if (x > 0 && x < Wc_) {
    en.frl = ClFrl(cFrl_, Zc_, 0, Wc_, x);
  } else if (x > Wf_ && !corner_[2]) {
    insertCorner(i, Wf_, Zf_);
    corner_[2] = true;
    groundTest(i);
  } else if (x == Wf_ && !corner_[2]) {
    en.frl = Zf_;
    corner_[2] = true;
  } else if (x > Wc_ && x < Wf_) {
    en.frl = ClFrl(Zc_, Zf_, Wc_, Wf_, x);
  } else {
    // The side slope from the formation edge. The gutter of this routine never had its corners
    // worked out, so a side with a gutter in cutting takes the cutting slope as one without.
    if (x > Wf_ && corner_[2])
      en.frl = filling_ ? Zf_ - (x - Wf_) / num(p_.cboFill) : Zf_ + (x - Wf_) / num(p_.cboCut);
    groundTest(i);
  }
}

void OlderFit::ChkGrd() {
  // Both slopes are divisors in treat, and a box without a leading number also reads 0.
  if (num(p_.cboFill) == 0) {
    ui_.msgBox("Invalid " + p_.txtFillTxt + " Slope...");
    return;
  }
  if (num(p_.cboCut) == 0) {
    ui_.msgBox("Invalid Cutting Slope...");
    return;
  }
  try {
    // Entry 0 is a placeholder, so that entry i is shown in grid row i.
    e_.assign(1, Entry{});
    n_ = 0;
    std::fill(std::begin(corner_), std::end(corner_), false);
    try {
      ArngTbl(g_);
    } catch (const std::exception& ex) {
      // A failed sort is only reported; the fit goes on with the rows as they stand.
      ui_.msgBox(ex.what());
    }
    for (int r = 1; r < g_.rows(); ++r) {
      // Coloured rows are not read as entries, so entry and grid row numbers can differ until shw
      // redraws the grid.
      if (g_.cellBackColor(r, 1) == kCalcColor) continue;
      Entry en;
      const std::string side = g_.textMatrix(r, 0);
      en.side = side.empty() ? ' ' : side[0];
      en.offset = num(g_.textMatrix(r, 1));
      en.grl = num(g_.textMatrix(r, 2));
      en.frl = num(g_.textMatrix(r, 3));
      e_.push_back(en);
      ++n_;
    }
    if (n_ < 1) return;
    const float cG = e_[1].grl;
    cFrl_ = e_[1].frl;
    Wc_ = num(p_.txtCamWt[0]);
    Wf_ = p_.optWLR ? num(p_.txtLW) : num(p_.txtTW) / 2;
    const float camHt = num(p_.txtCamHt[0]), shHt = num(p_.txtCamber[0]);
    if (p_.superElevation == SuperElevation::LeftUp) {
      Zc_ = cFrl_ + camHt;
      Zf_ = Zc_ + (shHt - camHt);
    } else {
      // Both heights are measured from the centre level: with centre 100, camHt 0.05 and shHt
      // 0.09, Zc_ is 99.95 and Zf_ is 99.91. Each setting other than LeftUp takes this branch.
      Zc_ = cFrl_ - camHt;
      Zf_ = Zc_ - (shHt - camHt);
    }
    // The centre decides the starting state; ground level with the formation counts as filling.
    filling_ = !(cG > cFrl_);
    leftDone_ = false;
    // Every entry is treated, the last one too, and the grid is drawn once more at the end.
    for (int i = 2; i <= n_; ++i) {
      shw();
      const Entry& before = e_[static_cast<size_t>(i - 1)];
      const Entry& cur = e_[static_cast<size_t>(i)];
      if (before.side == 'L' && cur.side == 'R') {
        Xp_ = 0;
        Gp_ = cG;
        Zp_ = cFrl_;
      } else {
        Xp_ = before.offset;
        Gp_ = before.grl;
        Zp_ = before.frl;
      }
      if (cur.side != 'R' && !leftDone_) treat(i);
    }
    shw();
  } catch (const std::exception& ex) {
    ui_.msgBox(ex.what());
  }
}

void OlderFit::shw() {
  const auto& g2 = road::objG2();
  try {
    // Range and totals start afresh on each call, so the repeated redraws do not add up.
    vars_.LowLvl = 32000;
    vars_.HighLvl = 0;
    g_.setRows(2);
    for (int c = 0; c < g_.cols(); ++c) g_.setTextMatrix(1, c, "");
    g_.setRows(n_ + 1);
    fl_ = fr_ = cl_ = cr_ = 0;
    for (int i = 1; i <= n_; ++i) {
      Entry& en = e_[static_cast<size_t>(i)];
      // The side is shown as one letter; ArngTbl and ChkGrd look only at the first letter.
      g_.setTextMatrix(i, 0, std::string(1, en.side));
      g_.setTextMatrix(i, 1, g2.Fm3(en.offset));
      g_.setTextMatrix(i, 2, g2.Fm3(en.grl));
      double h = 0;
      // A formation level of 0 means none: the depth stays 0 and the entry is left out of the
      // level range.
      if (seven(en.frl) != 0) {
        g_.setTextMatrix(i, 3, g2.Fm3(en.frl));
        h = seven(en.frl) - seven(en.grl);
        for (float lvl : {en.grl, en.frl})
          if (lvl > 0 && lvl < vars_.LowLvl) vars_.LowLvl = static_cast<int>(vb::Int(lvl));
        for (float lvl : {en.grl, en.frl})
          if (lvl > 0 && lvl > vars_.HighLvl) vars_.HighLvl = static_cast<int>(vb::Int(lvl));
      } else {
        g_.setTextMatrix(i, 3, "--");
      }
      en.fill = h > 0 ? static_cast<float>(h) : 0;
      en.cut = h < 0 ? static_cast<float>(-h) : 0;
      g_.setTextMatrix(i, 4, h > 0 ? g2.Fm3(en.fill) : "--");
      g_.setTextMatrix(i, 5, h < 0 ? g2.Fm3(en.cut) : "--");
      if (i >= 2) {
        // The strip starts at the previous entry of the same side, or at the centre (entry 1) for
        // a side's first reading. Its depths were set earlier in this same pass.
        const Entry& p = e_[static_cast<size_t>(e_[static_cast<size_t>(i - 1)].side == en.side ? i - 1 : 1)];
        const float width = en.offset - p.offset;
        float fillStrip = 0, cutStrip = 0;
        if (h > 0) {
          // Width times mean depth: 2 m between fills of 0.5 and 0.3 gives 0.8. At zero depth, the
          // previous entry decides whether the strip tapers out in fill or cut.
          fillStrip = width * (p.fill + en.fill) / 2;
        } else if (h == 0) {
          if (p.fill != 0) fillStrip = width * (p.fill + en.fill) / 2;
          if (p.cut != 0) cutStrip = width * (p.cut + en.cut) / 2;
        } else {
          cutStrip = width * (p.cut + en.cut) / 2;
        }
        const bool isFill = fillStrip != 0;
        const float strip = isFill ? fillStrip : cutStrip;
        g_.setTextMatrix(i, 6, vb::Int(static_cast<double>(strip) * 1000) != 0 ? g2.Fm3(strip) : "--");
        if (en.side == 'L') (isFill ? fl_ : cl_) += strip;
        if (en.side == 'R') (isFill ? fr_ : cr_) += strip;
      }
      for (int c = 1; c <= 6; ++c)
        if (en.inserted) g_.setCellBackColor(i, c, kCalcColor);
    }
    labels_.lblFL = nilOr(fl_);
    labels_.lblCL = nilOr(cl_);
    labels_.lblFR = nilOr(fr_);
    labels_.lblCR = nilOr(cr_);
    labels_.lblFT = nilOr(fl_ + fr_);
    labels_.lblCT = nilOr(cl_ + cr_);
    // Levels of 54.2 and 55.7 give 54 and 55; the spread is under 7, so the datum becomes 53.
    if (vars_.HighLvl - vars_.LowLvl < 7) --vars_.LowLvl;
    p_.txtDtm = std::to_string(vars_.LowLvl);
  } catch (const std::exception& ex) {
    ui_.msgBox(ex.what());
  }
}

}  // namespace fitting
