#include "roaddesign/fittingvariants/medianfit.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "platform/forms/error.h"
#include "roaddesign/fitting/cellread.h"
#include "roaddesign/fitting/fitstages.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fitting/roundingstep.h"
#include "roaddesign/fittingvariants/drainrules.h"
#include "roaddesign/fittingvariants/widths.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fittingvariants {

namespace {

using fitting::cellread::beginsWith;
using fitting::cellread::single;
using fitting::cellread::val;

// A number field of the median record; a field that holds no value cannot be taken as one.
float numberField(dao::Recordset& rs, const char* name) {
  const dao::Value v = rs.get(name);
  if (v.isNull()) throw forms::Error(94, "Invalid use of Null");
  return v.toFloat();
}

}  // namespace

dao::TableDef medianTableDef(const std::string& name) {
  dao::TableDef def;
  def.name = name;
  def.fields = {{"Chn", dao::FieldType::Text, 20}, {"MOn", dao::FieldType::YesNo},
                {"LOF", dao::FieldType::Single},   {"ROF", dao::FieldType::Single},
                {"crl", dao::FieldType::Single},   {"lHt", dao::FieldType::Single},
                {"RHt", dao::FieldType::Single}};
  def.indexes = {{"Chn", {"Chn"}, true}};
  return def;
}

MedianFit::MedianFit(forms::FlexGrid& grid, fitting::Panels& panels, fitting::FormVars& vars,
                     fitting::FitMessages& ui, fitting::AreaLabels& labels, fitting::DatumHook fndDtm,
                     dao::Recordset& median, SeekSection seekLSect)
    : Fit(grid, panels, vars, ui),
      labels_(&labels),
      fndDtm_(std::move(fndDtm)),
      seekLSect_(std::move(seekLSect)),
      median_(&median) {}

void MedianFit::bind(forms::FlexGrid& grid, fitting::Panels& panels, fitting::AreaLabels& labels,
                     dao::Recordset& median) {
  Fit::bind(grid, panels);
  labels_ = &labels;
  median_ = &median;
}

bool MedianFit::ChkDe(const std::string& chn) {
  record_ = {};
  gridWritten_ = false;
  try {
    // As the check: a rounding step that is no number fits nothing.
    if (!fitting::roundingStepTaken(p_->cboRound, ui_, "Nothing was checked.")) return false;
    if (!slopeChecks()) return false;
    clearInserted();
    offsetDigits();
    readMedian(chn);
    if (!widthsAndMirror()) return false;
    // Each pass starts at the restart point; an extended side sends the check back to it.
    for (;;) {
      if (!fitPass()) return false;
      centreDepth();
      writeGrid();
      fitting::showAreas(*grid_, *p_, vars_, *labels_);
      seekLSect_(chn);
      fitting::proposeDatum(vars_, p_->txtDtm, levelCounted_);
      if (!fitting::completeSides(*grid_, *p_, vars_, ui_, side_[0].completed, side_[1].completed)) break;
    }
    gutterRows();
    finish();
    return true;
  } catch (const std::exception& e) {
    // Every failure is told (a number of its own included); nothing written is undone, but a
    // grid the write has touched is not a checked one.
    if (gridWritten_) vars_.Corrected = true;
    ui_.msgBox(e.what());
    return false;
  }
}

// The Clear button's work: the rows an earlier check inserted go, before any width is checked.
void MedianFit::clearInserted() {
  forms::FlexGrid& g = *grid_;
  g.setVisible(false);
  if (fitting::clr(g)) vars_.Corrected = true;
  g.setVisible(true);
}

void MedianFit::offsetDigits() {
  const double digits = vb::Round(val(p_->cboDgOft));
  vars_.OftDigits = static_cast<int>(std::clamp(digits, 1.0, 3.0));
}

void MedianFit::readMedian(const std::string& chn) {
  dao::Recordset& rs = *median_;
  rs.setIndex("Chn");
  rs.seek({dao::Value(chn)});
  if (rs.noMatch()) return;
  record_.found = true;
  const dao::Value on = rs.get("MOn");
  if (on.isNull() || !on.toBool()) return;
  record_.LOF = numberField(rs, "LOF");
  record_.ROF = numberField(rs, "ROF");
  record_.crl = numberField(rs, "crl");
  record_.lHt = numberField(rs, "lHt");
  record_.RHt = numberField(rs, "RHt");
  record_.on = true;
}

bool MedianFit::widthsAndMirror() {
  fitting::Panels& p = *p_;
  if (!formationWidthCheck()) return false;
  if (!existingWidthCheck()) return false;
  if (p.chkMirror == 1 && p.chkExCamWt == 1) p.txtExCamWt[1] = p.txtExCamWt[0];

  // The width boxes brought into line with the formation widths the fit uses.
  const std::array<float, 2> widths = settleFormationWidths(p);
  side_[0].Wf = widths[0];
  side_[1].Wf = widths[1];

  mirrorCamber();
  // The template's carriageways are those the boxes show once the mirror copy is made, so the
  // right carriageway is the width its box shows after the check.
  for (int i = 0; i < 2; ++i) {
    side_[static_cast<size_t>(i)].Wc = single(val(p.txtCamWt[i]));
    side_[static_cast<size_t>(i)].refRow = 1;
  }
  return true;
}

// Without a left existing carriageway the pass starts at the centre reading itself, which so takes
// the carriageway's level at its offset 0: the centre level on a carriageway, the carriageway
// edge's level on a side without one.
int MedianFit::firstFittedReading() const { return side_[0].refRow == 1 ? 1 : side_[0].refRow + 1; }

// A negative carriageway has no camber to lay; a carriageway of no width is a template without
// one (its camber keeps the percent box).
bool MedianFit::carriagewayChecks() {
  const fitting::Panels& p = *p_;
  for (int i = 0; i < 2; ++i) {
    if (val(p.txtCamWt[i]) < 0)
      return fail(std::string(i == 0 ? "Left" : "Right") + " Carriageway Width can not be negative...",
                  i == 0 ? "txtCamWt(0)" : "txtCamWt(1)");
  }
  return true;
}

bool MedianFit::prepareReadings() {
  fitting::Panels& p = *p_;
  forms::FlexGrid& g = *grid_;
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
    // A row an earlier pass inserted is not a reading: the fit lays its own points again.
    if (g.cellBackColor(r, 1) == fitting::kCalcColor) continue;
    const std::string& side = g.textMatrix(r, 0);
    const double offset = val(g.textMatrix(r, 1));
    if (offset == 0 && r != 1) {
      ui_.msgBox("Invalid Offset");
      g.setRow(r);
      g.setCol(1);
      ui_.setFocus("MSFG");
      return false;
    }
    fitting::WorkRow& w = t_.append();
    w.side = side;
    w.offset = offset;
    if (existing) {
      if (offset == exLeft && beginsWith(side, 'L')) existingFound_[0] = true;
      if (offset == exRight && beginsWith(side, 'R')) existingFound_[1] = true;
    }
    w.grl = val(g.textMatrix(r, 2));
    w.frl = val(g.textMatrix(r, 3));
  }

  if (existing) {
    if (!existingFound_[0])
      ui_.msgBox("Left Existing Carraige way Reading is not found in data Please Check it...");
    if (!existingFound_[1])
      ui_.msgBox("Right Existing Carraige way Reading is not found in data Please Check it...");
    if (!existingFound_[0] || !existingFound_[1]) return false;
  }

  if (t_[1].frl == 0) {
    ui_.msgBox("Enter F.R.L. First");
    return false;
  }

  side_[0].E = existing ? single(exLeft) : 0;
  side_[1].E = existing ? single(exRight) : 0;
  return true;
}

// The camber and shoulder percent boxes from the heights; a carriageway or shoulder of no width
// has no slope to show, and its box keeps what it shows.
void MedianFit::percentFromHeights() {
  fitting::Panels& p = *p_;
  const auto& g2 = road::objG2();
  for (int i = 0; i < 2; ++i) side_[static_cast<size_t>(i)].C = single(val(p.txtCamHt[i]));
  for (int i = 0; i < 2; ++i) {
    const float camber = side_[static_cast<size_t>(i)].C;
    const double width = val(p.txtCamWt[i]);
    if (camber != 0 && width != 0) p.txtCrgCam[i] = g2.Fm2(single(camber * 100.0 / width));
  }
  for (int i = 0; i < 2; ++i) side_[static_cast<size_t>(i)].S = single(val(p.txtCamber[i]));
  for (int i = 0; i < 2; ++i) {
    const fitting::SideTemplate& s = side_[static_cast<size_t>(i)];
    if (s.S == 0) continue;
    const double shoulder = val(p.formationBox(i)) - val(p.txtCamWt[i]);
    if (shoulder != 0) p.txtSldCam[i] = g2.Fm2(single((static_cast<double>(s.S) - s.C) * 100.0 / shoulder));
  }
}

// The left ground grade from the centre is taken to the second reading, whichever side it lies on.
int MedianFit::groundGradeReading(int i) const {
  if (i == 0) return t_.rowCount() > 2 ? 2 : 0;
  return Fit::groundGradeReading(i);
}

// The shoulder boxes must hold numbers here. A right shoulder as wide as the formation has no
// slope.
double MedianFit::shoulderSlope(int i) const {
  const fitting::Panels& p = *p_;
  const float camber = vb::CSng(p.txtCamber[i]);
  const float height = vb::CSng(p.txtCamHt[i]);
  const float width = vb::CSng(p.txtCamWt[i]);
  const float wf = side_[static_cast<size_t>(i)].Wf;
  if (i == 1 && wf == width) return 0;
  if (wf == width) throw vb::DivisionByZero();
  return (static_cast<double>(camber) - height) / (static_cast<double>(wf) - width);
}

// The centre reading's filling or cutting, for a centre off the ground without an existing
// carriageway.
void MedianFit::centreDepth() {
  fitting::WorkRow& c = t_[1];
  if (side_[0].E != 0) return;
  if (centreFrl_ > centreGrl_) c.fill = centreFrl_ - centreGrl_;
  if (centreFrl_ < centreGrl_) c.cut = centreGrl_ - centreFrl_;
}

// The fitted readings replace the grid's rows, with the step of cboRound kept as RndStp.
void MedianFit::writeGrid() {
  gridWritten_ = true;
  vars_.Corrected = false;
  vars_.RndStp = fitting::roundingStepValue(p_->cboRound);
  fitting::WriteOptions options;
  options.dashWithoutStrip = true;
  levelCounted_ = fitting::writeFittedRows(*grid_, t_, *p_, vars_, options);
}

void MedianFit::gutterRows() {
  const fitting::Panels& p = *p_;
  if (p.chkGut == 1) return;
  for (int i = 0; i < 2; ++i) {
    if (p.gutterTicked(i) == 1)
      fitting::drainRows(*grid_, p, i, drainRulesBesideCheck(i, fitting::LevelText::ThreeDecimals));
  }
}

// The areas follow the drains only when they were laid; the check then hands the focus on.
void MedianFit::finish() {
  fitting::Panels& p = *p_;
  if (p.chkGut != 1) fitting::cmdcal(*grid_, p, *labels_, ui_, fndDtm_);
  ui_.setFocus("cmdDraw");
}

}  // namespace fittingvariants
