// frmMain: the Draw command, Clear Drawing and the title button. The section is drawn by the
// engine (roaddesign/sectiondraw) from a snapshot of the grid and the settings; this file binds
// the project drawing, asks what must be asked, takes the snapshot and reports what the engine
// could not draw.
#include <exception>
#include <filesystem>
#include <optional>

#include "platform/cad/application.h"
#include "platform/cad/entities.h"
#include "platform/forms/error.h"
#include "platform/forms/gridview.h"
#include "platform/forms/ui.h"
#include "roaddesign/fitting/ground.h"
#include "roaddesign/fitting/roundingstep.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/sectiondraw/draw.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"

// The state of a run that draws many sections: the drawing is saved and shown once at its end.
struct frmMain::DrawRun {
  bool connectFailed = false;      // the drawing could not be bound: nothing more is drawn
  cad::Document* doc = nullptr;    // the drawing the run drew into
  std::vector<std::string> notes;  // for the run's closing message
};

namespace {

using forms::describe;

sectiondraw::PavementPanels pavementPanels(const frmMain& w) {
  sectiondraw::PavementPanels p;
  for (int i = 0; i < sectiondraw::kPavementRows; ++i) {
    auto& r = p.rows[static_cast<size_t>(i)];
    r.inUse = w.chkLayer[i].value();
    r.thickness = w.txtLyrH[i].text();
    if (i < w.txtLyrWL.count()) r.widthLeft = w.txtLyrWL[i].text();
    if (i < w.txtLyrWR.count()) r.widthRight = w.txtLyrWR[i].text();
    r.name = w.txtLay[i].text();
    r.colour = w.txtLColor[i].text();
    r.area = w.lblArea[i].caption();
  }
  p.withArea = w.chkArea->value();
  p.centreFrl = w.MSFG->rows() > 1 ? w.MSFG->textMatrix(1, 3) : std::string();
  p.formationLeft = w.txtLW->text();
  p.formationRight = w.txtRW->text();
  for (int k = 0; k < 2; ++k) {
    const auto i = static_cast<size_t>(k);
    p.carriageway[i] = w.txtCamWt[k].text();
    p.camber[i] = w.txtCrgCam[k].text();
    p.shoulderSlope[i] = w.txtSldCam[k].text();
    p.shoulderHeight[i] = w.txtCamber[k].text();
  }
  p.leftUp = w.optL->value();
  p.rightUp = w.optR->value();
  return p;
}

// The first level of the grid or the datum box the drawing and the preview cannot take; the
// Draw's with the section's highest level too, which its level scale runs up to.
sectiondraw::LevelRefusal levelsRefused(const frmMain& w, bool drawing) {
  return sectiondraw::levelRefusal(sectiondraw::gridRowsOf(*w.MSFG), w.txtDtm->text(),
                                   drawing ? std::optional<double>(road::HighLvl) : std::nullopt);
}

// Why the section cannot be drawn at the scale box's scale, from the datum box up to the
// section's highest level (sectiondraw::drawingScaleRefusal).
std::string drawingScaleRefused(const frmMain& w) {
  sectiondraw::Settings s;
  s.datum = w.txtDtm->text();
  s.scale = w.cboScale->text();
  s.highLevel = road::HighLvl;
  return sectiondraw::drawingScaleRefusal(s);
}

// A refusal shown with the grid's current cell on the cell it names (row 0: none).
void showRefusal(frmMain& w, int row, int col, const std::string& message) {
  if (row <= 0) {
    forms::ui().msgBox(message);
    return;
  }
  w.MSFG->setVisible(true);
  forms::showRefusedCell(*w.MSFG, row, col, message);
}

sectiondraw::Section snapshot(frmMain& w) {
  sectiondraw::Section s;
  auto& g = *w.MSFG;
  // Hidden while it is walked, so it is not repainted cell by cell.
  const bool shown = g.isVisible();
  g.setVisible(false);
  s.rows = sectiondraw::gridRowsOf(g);
  // The current cell ends on the last row's "Area" cell, as the walk leaves it.
  if (g.rows() > 1) {
    g.setRow(g.rows() - 1);
    g.setCol(6);
  }
  g.setVisible(shown);

  sectiondraw::Settings& t = s.settings;
  t.chainage = w.txtChn->text();
  t.datum = w.txtDtm->text();
  t.scale = w.cboScale->text();
  t.templateX = w.txtTmpl->text();
  t.keepDistance = w.chkDist->value();
  t.distance = w.txtDist->text();
  t.dashedGround = w.chkGLD->value();
  t.dashedFormation = w.chkFLD->value();
  for (int k = 0; k < 7; ++k) t.colours[static_cast<size_t>(k)] = w.txtCol[k].text();
  t.highLevel = road::HighLvl;

  sectiondraw::AreaSettings& a = s.area;
  a.option = 3;
  for (int k = 0; k < w.optArea.count(); ++k)
    if (w.optArea[k].value()) a.option = k;
  a.digits = w.cboDigit->text();
  a.areaDigits = w.AreaDgt;
  a.fillWord = w.txtFillTxt->text();
  a.noNilQty = w.chkNilQty->value();
  a.labels = {w.lblFL->caption(), w.lblFR->caption(), w.lblFT->caption(),
              w.lblCL->caption(), w.lblCR->caption(), w.lblCT->caption()};
  a.gutter = w.lblGT->caption();
  a.areaFile = std::filesystem::path(road::PrjPath) / "Area.txt";
  // The mirror refresh runs as a stage of the drawing, before the pavement reads the panels.
  s.panelsAfterMirror = [&w] {
    w.chkMirror_Click();
    return pavementPanels(w);
  };
  return s;
}

}  // namespace

void frmMain::wireDrawHandlers() {
  cmdDraw->onClick = [this] { cmdDraw_Click(); };
  cmdDwg->onClick = [this] { cmdDwg_Click(); };
  cmdTitle->onClick = [this] { cmdTitle_Click(); };
  for (auto* b : {cmdDraw, cmdDwg, cmdTitle}) b->setEnabled(true);
}

void frmMain::cmdDraw_Click() {
  try {
    if (vb::Val(cboScale->text()) == 0) cboScale->setText("100");
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  AreaDgt = sectiondraw::areaDigits(cboDigit->text());

  DrawRun* run = drawRun_.get();
  if (run && run->connectFailed) return;
  // A chainage that cannot name the section's layer is refused before the drawing is bound.
  if (const std::string why = sectiondraw::refusal(txtChn->text()); !why.empty()) {
    if (run)
      run->notes.push_back(why);
    else
      forms::ui().msgBox(why);
    return;
  }
  // A reading without a ground level would draw the ground line down to 0 m, and a level or datum
  // no road has a level scale of millions of labels: each is refused before the drawing is bound.
  // A run names the section in its closing message.
  auto refuse = [&](int row, int col, const std::string& why) {
    if (run)
      run->notes.push_back(vb::Trim(txtChn->text()) + ", " + why + " Nothing was drawn.");
    else
      showRefusal(*this, row, col, why + " Nothing was drawn.");
  };
  if (const fitting::GroundRefusal why = readingWithoutGround(); why.refused()) {
    refuse(why.row, fitting::kGrlColumn, why.message);
    return;
  }
  if (const sectiondraw::LevelRefusal why = levelsRefused(*this, true); why.refused()) {
    refuse(why.row, why.col, why.message);
    return;
  }
  // So is a scale larger than full size, or one whose level scale would run to millions of labels.
  if (const std::string why = drawingScaleRefused(*this); !why.empty()) {
    refuse(0, 0, why);
    return;
  }
  // Nothing is drawn into another drawing than the project's own.
  if (!road::ConAcad("Road", road::PrjPath)) {
    if (run) run->connectFailed = true;
    return;
  }
  cmdDraw->setCaption("&Draw");
  if (NoBatch && vb::Val(txtDtm->text()) == 0 &&
      forms::ui().msgBox("Your datum is Zero, Check Datum if correct then press 'Yes' else press 'NO'",
                         forms::Buttons::YesNoCancel) == forms::Answer::No)
    return;

  cad::Document& doc = *road::AcadDoc;
  sectiondraw::Result r;
  try {
    r = sectiondraw::draw(doc, snapshot(*this),
                          BatchDraw ? sectiondraw::LayerForm::Batch : sectiondraw::LayerForm::SingleUse);
  } catch (const std::exception& e) {
    r.missed.push_back("the rest of the section (" + describe(e) + ")");
  }
  const std::string missed = sectiondraw::missedMessage(txtChn->text(), r.missed);
  if (run) {
    run->doc = &doc;
    if (!missed.empty()) run->notes.push_back(missed);
    return;
  }
  const std::string saveError = road::saveDrawing(doc);
  road::showDrawing(doc);
  if (!missed.empty()) forms::ui().msgBox(missed);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
}

fitting::GroundRefusal frmMain::readingWithoutGround() const {
  return fitting::readingWithoutGround(*MSFG, fitting::roundingStepValue(cboRound->text()));
}

bool frmMain::refuseWithoutGround(const std::string& stops) {
  const fitting::GroundRefusal why = readingWithoutGround();
  if (!why.refused()) return false;
  showRefusal(*this, why.row, fitting::kGrlColumn, why.message + " " + stops);
  return true;
}

void frmMain::showPreview() {
  if (!previewWindowHook() || refuseWithoutGround("The section is not previewed.")) return;
  if (const sectiondraw::LevelRefusal why = levelsRefused(*this, false); why.refused()) {
    showRefusal(*this, why.row, why.col, why.message + " The section is not previewed.");
    return;
  }
  if (const std::string why = sectiondraw::scaleRefusal(cboScale->text()); !why.empty()) {
    forms::ui().msgBox(why + " The section is not previewed.");
    return;
  }
  previewWindowHook()();
}

void frmMain::beginDrawRun() { drawRun_ = std::make_shared<DrawRun>(); }

std::vector<std::string> frmMain::endDrawRun() {
  std::shared_ptr<DrawRun> run = std::move(drawRun_);
  if (!run) return {};
  std::vector<std::string> notes = std::move(run->notes);
  if (run->connectFailed) notes.push_back("Road.dxf could not be opened: no section was drawn after that.");
  if (run->doc) {
    const std::string saveError = road::saveDrawing(*run->doc);
    if (!saveError.empty()) notes.push_back(saveError);
    road::showDrawing(*run->doc);
  }
  return notes;
}

// Clear Drawing: the drawn sections lie on layers named by their chainages; what stands on a
// layer whose name begins with "N" (the sheet's border on "Notplot") stays. The drawing is saved
// at the end and nothing can bring the sections back, so the user is asked first.
void frmMain::cmdDwg_Click() {
  if (!road::ConAcad("Road", road::PrjPath)) return;
  if (forms::ui().msgBox("Delete every drawn cross-section from Road.dxf?", forms::Buttons::YesNo) !=
      forms::Answer::Yes)
    return;
  cad::Document& doc = *road::AcadDoc;
  road::showDrawingWindow();
  try {
    for (cad::Entity* e : doc.modelSpace().entities())
      if (e->layer().empty() || e->layer()[0] != 'N') e->erase();
  } catch (const std::exception& e) {
    road::showDrawing(doc);
    forms::ui().msgBox(describe(e));
    return;
  }
  const std::string saveError = road::saveDrawing(doc);
  road::showDrawing(doc);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
  forms::ui().msgBox("OK");
}

// The title text stands behind AcadOn, which no command sets: the button does nothing.
void frmMain::cmdTitle_Click() {
  if (!AcadOn) return;
}
