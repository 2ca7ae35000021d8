/*
 * Runs the window that lists a canal's levels by chainage and draws them as a longitudinal
 * section. Rows reach the grid from the whole project at load, from a chosen range by Show, or
 * from a CSV file by the import; Save stores the grid's rows, and drawing works on a snapshot of
 * the same grid and the settings boxes. The level captions and the proposed datum follow the load
 * and Show but not the import, so a window without levels refuses to draw imported rows.
 */
#include "roaddesign/lsection/frmlsect2.h"

#include <exception>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/cad/application.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/lsection/canal.h"
#include "roaddesign/lsection/canalio.h"
#include "roaddesign/lsection/canalsheet.h"
#include "roaddesign/lsection/sheet.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/storingwindow.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"

namespace fs = std::filesystem;

using forms::CommandButton;

using forms::describe;
using lsection::showDrawing;

namespace {

constexpr const char* kNoData = "There is no Data Entry...";
constexpr const char* kCsvFilter = "Comma Separated Files (*.csv)|*.csv";
constexpr const char* kAnyCsv = "*.csv";
constexpr const char* kSaveAndShow =
    "The imported rows have no levels in the window yet: press Save, then Show them (From Chn. and To Chn.), "
    "then Draw L-Section.";

}  // namespace

frmLSect2::frmLSect2() {
  setCaption("Longitudinal-Section Canal");
  QVBoxLayout* side = buildRangeAndTable(lsection::kCanalCols);
  QGridLayout* settings = buildScales(side);
  buildDashedLines();
  settings->addWidget(chkGLD, 2, 0, 1, 3);
  settings->addWidget(chkFLD, 3, 0, 1, 3);
  // Boxes by index; they stand in the order ground, bed, full supply, top of bank, background.
  addColourRow(settings, 4, "Ground Line Color", "1", 1);
  addColourRow(settings, 5, "CBL. Line Color", "ByLayer", 256);
  // The calls keep the index order while the second argument sets the row, so the background box
  // is made third but stands last, in row 8.
  addColourRow(settings, 8, "Bkg. Lines Color", "76", 76);
  addColourRow(settings, 6, "FSL. Line Color", "ByLayer", 256);
  addColourRow(settings, 7, "TBL. Line Color", "ByLayer", 256);
  QHBoxLayout* parts = buildParts(side);
  cboPart->setVisible(false);
  parts->addStretch(1);
  side->addStretch(1);

  QHBoxLayout* bottom = buildProgress();
  cmdData = new CommandButton("&Get Data File", body());
  cmdSave = new CommandButton("Save", body());
  buildDrawButtons();
  cmdexit = new CommandButton("E&xit", body());
  for (auto* b : {cmdData, cmdSave, cmdDrawLSect, cmdConnect, cmdexit}) bottom->addWidget(b);

  bindShared();
  cmdData->onClick = [this] { cmdData_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  resize(1240, 660);
}

// Replaces whatever datum stands in txtDtm with one proposed from the lower level. The draw
// handler reads lblMn's caption back through vb::Val, so that caption has to begin with the
// number.
void frmLSect2::showLevels(float minRL, float maxRL) {
  lblMn->setCaption(lsection::canalLevelCaption(minRL));
  lblMx->setCaption(lsection::canalLevelCaption(maxRL));
  txtDtm->setText(lsection::canalProposedDatum(minRL));
}

// Every canal row of the project, both range lists holding their chainages; with more than one,
// the range runs from the first to the last.
void frmLSect2::formLoad() {
  // These values remain when the read fails or finds no rows; the draw handler takes a caption of
  // 32000 as no levels yet.
  MinRL = 32000;
  MaxRL = 0;
  lsection::layOutCanalGrid(*MSFGS);
  lsection::CanalTable t;
  try {
    const std::vector<lsection::CanalRecord> all = lsection::readCanalRecords(road::DbRoad);
    if (all.empty()) {
      forms::ui().msgBox(kNoData);
      return;
    }
    t = lsection::openingTable(all);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  if (!t.rows.empty()) lsection::fillCanalGrid(*MSFGS, t.rows, true);
  for (const lsection::CanalRow& r : t.rows) {
    cboFrChn->addItem(r[lsection::ccol::Chn]);
    cboToChn->addItem(r[lsection::ccol::Chn]);
  }
  MinRL = t.minRL;
  MaxRL = t.maxRL;
  showLevels(MinRL, MaxRL);
  // With 12 chainages From gets index 0 and To index 11, and the grid loses its last row; with one
  // chainage the range and the rows stay as they are.
  if (cboFrChn->listCount() > 1) {
    cboFrChn->setListIndex(0);
    cboToChn->setListIndex(cboToChn->listCount() - 1);
    MSFGS->setRows(MSFGS->rows() - 1);
  }
}

void frmLSect2::chkKmwise_Click() { cboPart->setVisible(chkKmwise->value() == 1); }

void frmLSect2::UpDn_Change(int Index) {
  try {
    txtCol[Index].setText(colourText(UpDn[Index].value()));
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

// A failed read or an empty range returns before the grid is touched, so the old rows, captions
// and imported_ stay, while MinRL and MaxRL are already reset.
void frmLSect2::cmdShow_Click() {
  MinRL = 32000;
  MaxRL = 0;
  std::vector<lsection::CanalRecord> range;
  try {
    range = lsection::readCanalRecords(road::DbRoad, cboFrChn->text(), cboToChn->text());
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  if (range.empty()) {
    forms::ui().msgBox(kNoData);
    return;
  }
  pbr1->setValue(0);
  pbr1->setVisible(true);
  MSFGS->setVisible(false);
  try {
    // Holds the last value given to the bar, so that repeats are skipped: progress of 0, 0, 1, 1
    // sets the bar once.
    int shown = 0;
    const lsection::CanalTable t = lsection::showTable(range, [this, &shown](int p) {
      if (p != shown) pbr1->setValue(shown = p);
    });
    lsection::fillCanalGrid(*MSFGS, t.rows, false);
    // Cleared only once the project's rows have replaced the imported ones; a failure before this
    // point keeps the mark.
    imported_ = false;
    MinRL = t.minRL;
    MaxRL = t.maxRL;
    showLevels(MinRL, MaxRL);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
  // Reached after a failure too, as the catch above does not return; otherwise the grid would stay
  // hidden.
  pbr1->setVisible(false);
  MSFGS->setVisible(true);
}

void frmLSect2::cmdData_Click() {
  const auto file = forms::ui().openFile(kCsvFilter, road::PrjPath, kAnyCsv, "Get Data File");
  if (!file || file->empty() || file->filename() == kAnyCsv) return;
  lsection::CanalImport in;
  try {
    in = lsection::importCanalLines(sys::readLines(*file));
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  if (!in.refusal.empty()) {
    forms::ui().msgBox(file->filename().string() + ": " + in.refusal);
    return;
  }
  // The grid is replaced only here, so a file that cannot be read or is refused leaves the earlier
  // rows in place.
  lsection::fillCanalGrid(*MSFGS, in.rows, false);
  imported_ = true;
}

void frmLSect2::cmdSave_Click() {
  // A refusal ends the save before the main window's list is refilled or onStored is called. A
  // file error does not: it is reported last, after the stored rows have been announced.
  const lsection::CanalSave s = lsection::saveCanal(
      road::DbRoad, road::RsLSect, lsection::canalGridRows(*MSFGS), fs::path(road::PrjPath) / "Canl.csv");
  if (!s.refusal.empty()) {
    forms::ui().msgBox(s.refusal);
    return;
  }
  if (forms::isLoaded<frmMain>()) forms::get<frmMain>().fillChainageList();
  if (s.stored > 0 && onStored) onStored();
  if (!s.fileError.empty()) forms::ui().msgBox(s.fileError);
}

namespace {

lsection::CanalSheetInput snapshot(frmLSect2& w) {
  lsection::CanalSheetInput in;
  w.readBoxes(in.boxes);
  // The table is hidden while its cells are copied, so that it is not repainted cell by cell.
  forms::FlexGridView& g = *w.MSFGS;
  const bool shown = g.visibleFlag();
  g.setVisible(false);
  in.rows = lsection::canalGridRows(g);
  g.setVisible(shown);
  return in;
}

}  // namespace

void frmLSect2::cmdDrawLSect_Click() {
  // The import leaves the level labels as they were: imported rows reach them by Save and Show.
  const double minLevel = vb::Val(lblMn->caption());
  // vb::Val turns a blank caption into 0, which the 32000 test would let through, so blankness is
  // tested separately.
  if (imported_ && (vb::Trim(lblMn->caption()).empty() || minLevel == 32000)) {
    forms::ui().msgBox(kSaveAndShow);
    return;
  }
  const lsection::CanalSheetInput in = snapshot(*this);
  // Checked before ConAcad, so that input which cannot be drawn never leads to binding the
  // drawing.
  if (const std::string why = lsection::canalRefusal(in); !why.empty()) {
    forms::ui().msgBox(why);
    return;
  }
  // Nothing is drawn into another drawing than the project's own.
  if (!road::ConAcad("LRod", road::PrjPath)) return;
  cad::Document& doc = *road::AcadDoc;
  const lsection::SheetResult r =
      drawSheet([&in](cad::Document& d) { return lsection::drawCanalSheet(d, in); });
  if (!r.drawn) return;
  MSFGS->setRow(1);
  MSFGS->setCol(lsection::ccol::CBL);
  // The error is kept until the drawing is on screen, so a failed save still shows the sheet and
  // its message comes after the one on missed items.
  const std::string saveError = lsection::saveSheet(doc);
  showDrawing(doc);
  if (const std::string missed = lsection::missedMessage(r.layer, r.missed); !missed.empty())
    forms::ui().msgBox(missed);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
}

// Names onStored as the callback for showStoringWindow to work with, the one cmdSave_Click calls
// when at least one row was stored.
void connectCanalWindow() {
  frmMain::canalWindowHook() = [] { road::showStoringWindow(&frmLSect2::onStored); };
}
