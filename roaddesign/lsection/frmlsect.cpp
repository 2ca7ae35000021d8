#include "roaddesign/lsection/frmlsect.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/cad/application.h"
#include "platform/forms/ui.h"
#include "roaddesign/lsection/formation.h"
#include "roaddesign/lsection/frmlsect2.h"
#include "roaddesign/lsection/parts.h"
#include "roaddesign/lsection/roadsheet.h"
#include "roaddesign/lsection/sheet.h"
#include "roaddesign/lsection/table.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/storingwindow.h"
#include "shared/conv/varnok.h"
#include "shared/messages/closingmessage.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"
#include "shared/project/chnlist.h"

using forms::CheckBox;
using forms::CommandButton;
using forms::Label;
using forms::TextBox;

using forms::describe;
using lsection::showDrawing;

namespace {

constexpr const char* kNoData = "There is no Data Entry...";

}  // namespace

frmLSect::frmLSect() {
  setCaption("Longitudinal-Section.");
  QVBoxLayout* side = buildRangeAndTable(2);
  chkGut = new CheckBox("Show Gutter Slope Line", body());
  chkNull = new CheckBox("Show Null-point Line", body());
  chkCarg = new CheckBox("Show CarriageEnd Line", body());
  for (auto* c : {chkGut, chkNull, chkCarg}) side->addWidget(c);
  fraMark = new forms::Frame("Layers marking", body());
  auto* fm = new QVBoxLayout(fraMark);
  chkNtive = new CheckBox("Use \"(-ve)\" for cutting", fraMark);
  fm->addWidget(chkNtive);
  side->addWidget(fraMark);
  fraFormation = new forms::Frame("Formation as per", body());
  auto* ff = new QHBoxLayout(fraFormation);
  chkCrst = new CheckBox("Crust Design", fraFormation);
  chkFrl = new CheckBox("Curve Design", fraFormation);
  chkFrl->setValue(1);
  ff->addWidget(chkCrst);
  ff->addWidget(chkFrl);
  side->addWidget(fraFormation);
  chkGrade = new CheckBox("Show Grade in 1:Hor.Dst.", body());
  chkGrade->setValue(1);
  side->addWidget(chkGrade);

  QGridLayout* settings = buildScales(side);
  addColourRow(settings, 2, "Ground Line Color", "1", 1);
  addColourRow(settings, 3, "Formation Color", "ByLayer", 256);
  addColourRow(settings, 4, "Bkg. Lines Color", "76", 76);
  buildDashedLines();
  chkFLD->setValue(1);
  side->addWidget(chkGLD);
  side->addWidget(chkFLD);
  QHBoxLayout* parts = buildParts(side);
  lblLap = new Label("Laping:", body());
  parts->addWidget(lblLap);
  txtLap = new TextBox(body());
  txtLap->setText("50");
  txtLap->setMaximumWidth(50);
  parts->addWidget(txtLap);
  for (QWidget* w : std::initializer_list<QWidget*>{cboPart, lblLap, txtLap}) w->setVisible(false);
  side->addStretch(1);

  QHBoxLayout* bottom = buildProgress();
  buildDrawButtons();
  cmdFRL = new CommandButton("FRL Calculations", body());
  cmdFRL->setEnabled(static_cast<bool>(frlWindowHook()));
  cmdexit = new CommandButton("&Close", body());
  for (auto* b : {cmdDrawLSect, cmdConnect, cmdFRL, cmdexit}) bottom->addWidget(b);

  bindShared();
  chkGut->onClick = [this] { chkGut_Click(); };
  chkNull->onClick = [this] { chkNull_Click(); };
  chkCarg->onClick = [this] { chkCarg_Click(); };
  chkCrst->onClick = [this] { chkCrst_Click(); };
  chkFrl->onClick = [this] { chkFrl_Click(); };
  cmdFRL->onClick = [this] { cmdFRL_Click(); };
  resize(1270, 680);  // with its frame within a 1366 x 768 screen less a taskbar
}

void frmLSect::formLoad() {
  try {
    lsection::layOutTableGrid(*MSFGS);
    road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  cmdShow_Click();
}

void frmLSect::formActivate() {
  layerNameRule();
  cmdDrawLSect->setFocus();
}

void frmLSect::showColumns(int first, CheckBox* box) {
  const int w = box->value() == 1 ? lsection::kShownWidth : lsection::kHiddenWidth;
  MSFGS->setColWidth(first, w);
  MSFGS->setColWidth(first + 1, w);
}

void frmLSect::chkGut_Click() { showColumns(lsection::tcol::LGut, chkGut); }
void frmLSect::chkNull_Click() { showColumns(lsection::tcol::LNul, chkNull); }
void frmLSect::chkCarg_Click() { showColumns(lsection::tcol::LCrg, chkCarg); }

// "Crust Design" and "Curve Design" are a pair of which exactly one is ticked.
void frmLSect::chkCrst_Click() { chkFrl->setValue(chkCrst->value() == 1 ? 0 : 1); }
void frmLSect::chkFrl_Click() { chkCrst->setValue(chkFrl->value() == 1 ? 0 : 1); }

void frmLSect::chkKmwise_Click() {
  const bool on = chkKmwise->value() == 1;
  for (QWidget* w : std::initializer_list<QWidget*>{cboPart, lblLap, txtLap}) w->setVisible(on);
}

void frmLSect::UpDn_Change(int Index) { txtCol[Index].setText(colourText(UpDn[Index].value())); }

void frmLSect::cmdShow_Click() { fill(false); }

frmLSect::Fill frmLSect::fill(bool quiet, bool afterWindow) {
  MinRL = 32000;
  MaxRL = 0;
  auto report = [afterWindow](const std::exception& e) {
    if (!afterWindow || !road::refusalShown(e)) forms::ui().msgBox(describe(e));
  };
  lsection::TableInput in;
  try {
    in = lsection::readTableInput(road::DbRoad, cboFrChn->text(), cboToChn->text());
  } catch (const std::exception& e) {
    report(e);
    return Fill::Failed;
  }
  if (in.empty()) {
    if (!quiet) forms::ui().msgBox(kNoData);
    return Fill::Empty;
  }
  pbr1->setValue(0);
  pbr1->setVisible(true);
  MSFGS->setVisible(false);
  auto showAgain = [this] {
    pbr1->setVisible(false);
    MSFGS->setVisible(true);
  };
  try {
    int shown = 0;
    const lsection::Table t = lsection::makeTable(in, chkGut->value() == 1, [this, &shown](int p) {
      if (p != shown) pbr1->setValue(shown = p);
    });
    lsection::fillTableGrid(*MSFGS, t);
    MinRL = t.minRL;
    MaxRL = t.maxRL;
    lblMn->setCaption(lsection::levelCaption(MinRL));
    lblMx->setCaption(lsection::levelCaption(MaxRL));
    txtDtm->setText(lsection::proposedDatum(MinRL));
  } catch (const std::exception& e) {
    showAgain();
    report(e);
    return Fill::Failed;
  }
  showAgain();
  return Fill::Done;
}

namespace {

// `design`: where a run keeps the stored vertical-curve design once read, so that its parts do not
// read it again (nothing can change it while the run holds the window); none outside a run.
lsection::SheetInput snapshot(frmLSect& w, std::optional<lsection::CurveDesign>* design) {
  lsection::SheetInput in;
  lsection::SheetBoxes& b = in.boxes;
  w.readBoxes(b);
  b.negative = w.chkNtive->value();
  b.gutterLines = w.chkGut->value();
  b.nullLines = w.chkNull->value();
  b.dashedFormation = w.chkFLD->value();
  b.curveDesign = w.chkFrl->value();
  b.gradeRatio = w.chkGrade->value();
  if (forms::isLoaded<frmMain>()) b.roundStep = forms::get<frmMain>().cboRound->text();
  // The table is hidden while its cells are copied, so that it is not repainted cell by cell.
  forms::FlexGridView& g = *w.MSFGS;
  const bool shown = g.visibleFlag();
  g.setVisible(false);
  in.rows.resize(static_cast<size_t>(std::max(0, g.rows() - 1)));
  for (int r = 1; r < g.rows(); ++r)
    for (int c = 0; c < lsection::kTableCols && c < g.cols(); ++c)
      in.rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c)] = g.textMatrix(r, c);
  g.setVisible(shown);
  // The stored vertical-curve design, which the formation is then drawn from.
  if (b.curveDesign == 1 && road::DbRoad.isOpen()) {
    if (design && *design) {
      in.design = **design;
      return in;
    }
    try {
      in.design = lsection::readCurveDesign(road::DbRoad);
    } catch (const std::exception& e) {
      in.design = {};
      in.design.error = describe(e);
    }
    if (design) *design = in.design;
  }
  return in;
}

}  // namespace

void frmLSect::DrawSect() {
  const lsection::SheetInput in = snapshot(*this, run_ ? &run_->design : nullptr);
  if (const std::string why = lsection::refusal(in); !why.empty()) {
    forms::ui().msgBox(why);
    if (run_) run_->stop = true;
    return;
  }
  // Nothing is drawn into another drawing than the project's own.
  if (!road::ConAcad("LRod", road::PrjPath)) {
    if (run_) run_->stop = true;
    return;
  }
  cad::Document& doc = *road::AcadDoc;
  const lsection::SheetResult r =
      drawSheet([&in](cad::Document& d) { return lsection::drawRoadSheet(d, in); });
  if (!r.drawn) return;
  const std::string missed = lsection::missedMessage(r.layer, r.missed);
  if (run_) {
    run_->drew = true;
    run_->frlOK = run_->frlOK && r.frlOK;
    if (!missed.empty()) run_->notes.push_back(missed);
    return;
  }
  const std::string saveError = lsection::saveSheet(doc);
  showDrawing(doc);
  if (!missed.empty()) forms::ui().msgBox(missed);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
  if (!r.frlOK) forms::ui().msgBox(lsection::kFormationNotice);
}

void frmLSect::cmdDrawLSect_Click() {
  if (chkKmwise->value() == 1)
    drawParts();
  else
    DrawSect();
}

// Part by part: each part runs one part length and one lap from its start, consecutive parts
// overlap by one lap, and each is filled and drawn on its own layer. The drawing is saved and
// shown once, after the last part. The run asks nothing part by part: a part that could not be
// drawn is named in its one closing message.
void frmLSect::drawParts() {
  const road::clsVarnokG2& g2 = road::objG2();
  double s = 0, t = 0, part = 0, lap = 0, last = 0;
  bool hasLast = false;
  try {
    std::string from = cboFrChn->text(), to = cboToChn->text();
    s = g2.StoF(from);
    t = g2.StoF(to);
    part = vb::Val(cboPart->text());
    lap = vb::Val(txtLap->text());
    // A part that starts past the project's last chainage holds no row, so the parts end there
    // whatever the To box says (a mistyped one would run through millions of empty parts).
    if (const int at = cboToChn->listCount() - 1; at >= 0) {
      std::string lastChn = cboToChn->list(at);
      last = g2.StoF(lastChn);
      hasLast = true;
      t = std::min(t, last);
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  // A part of no length would repeat the first part without end.
  if (part < 1) {
    forms::ui().msgBox("Enter a part length of at least 1 m.");
    return;
  }
  // A scale no part can be drawn at is refused before the boxes move to the first part.
  if (const std::string why = lsection::scaleRefusal(cboHScale->text(), txtVScale->text()); !why.empty()) {
    forms::ui().msgBox(why);
    return;
  }
  // So is a run of more parts than one run draws, or of parts overlapping by more than a part.
  if (const lsection::PartsRefusal why =
          lsection::partsRefusal(s, t, part, lap, cboPart->text(), txtLap->text());
      why.box != lsection::PartsRefusal::Box::None) {
    forms::ui().msgBox(why.message);
    if (why.box == lsection::PartsRefusal::Box::Part)
      cboPart->setFocus();
    else
      txtLap->setFocus();
    return;
  }
  Run run;
  run_ = &run;
  try {
    for (double i = s; i <= t && !run.stop; i += part) {
      const double lapNow = vb::Val(txtLap->text());
      const double e = i + vb::Val(cboPart->text()) + lapNow;
      float at = static_cast<float>(i);
      if (cboFrChn->text() == g2.FToS(at)) {
        float before = static_cast<float>(i - lapNow);
        cboFrChn->setText(g2.FToS(before));
      } else {
        at = static_cast<float>(i);
        cboFrChn->setText(g2.FToS(at));
      }
      // The part ends one part length and one lap on, but never past the project's last chainage,
      // compared as chainages: with two kilometre digits 100-500 sorts before 20-000 as text.
      float end = static_cast<float>(e);
      std::string endText;
      if (hasLast && e < last) {
        endText = g2.FToS(end);
        if (std::string written = endText; !(g2.StoF(written) < last)) endText.clear();
      }
      if (!endText.empty()) {
        cboToChn->setText(endText);
      } else if (const int at = cboToChn->listCount() - 1; at >= 0) {
        cboToChn->setListIndex(at);
        if (cboToChn->text() != cboToChn->list(at)) cboToChn->setText(cboToChn->list(at));
      }
      const Fill f = fill(true);
      const std::string range = " from " + cboFrChn->text() + " to " + cboToChn->text();
      if (f == Fill::Empty) {
        run.notes.push_back("No chainage lies" + range + ": that part was not drawn.");
        continue;
      }
      if (f == Fill::Failed) {
        run.notes.push_back("The part" + range + " could not be read: it was not drawn.");
        continue;
      }
      // A sheet needs two chainages; the single Draw says "First Press Show Butten..".
      if (MSFGS->rows() == 2) {
        run.notes.push_back("Only one chainage lies" + range + ": that part was not drawn.");
        continue;
      }
      DrawSect();
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
  run_ = nullptr;
  std::string saveError;
  if (run.drew && road::AcadDoc) {
    saveError = lsection::saveSheet(*road::AcadDoc);
    showDrawing(*road::AcadDoc);
  }
  if (!saveError.empty()) run.notes.push_back(saveError);
  if (!run.notes.empty()) forms::ui().msgBox(road::closingMessage("", run.notes));
  if (!run.frlOK) forms::ui().msgBox(lsection::kFormationNotice);
}

std::function<bool()>& frmLSect::frlWindowHook() {
  static std::function<bool()> hook;
  return hook;
}

void frmLSect::cmdFRL_Click() {
  const auto& show = frlWindowHook();
  if (!show) return;
  // The refill meets again a refusal of the project file that the grade-point window, or the
  // vertical-curve window over it, has just shown, and does not say it twice.
  const road::ShownRefusals shown;
  if (show() && onLevelsStored) onLevelsStored();
  fill(false, true);
}

void connectLSectWindow() {
  frmMain::lsectWindowHook() = [] {
    // After an attach the main window reloads its section as this window closes; it too leaves
    // out a refusal the windows opened from here have shown.
    const road::ShownRefusals shown;
    road::showStoringWindow(&frmLSect::onLevelsStored);
  };
  connectCanalWindow();
}
