#include "roaddesign/lsection/frmlsect2.h"

#include <exception>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/cad/application.h"
#include "platform/dao/error.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/lsection/canal.h"
#include "roaddesign/lsection/canalio.h"
#include "roaddesign/lsection/canalsheet.h"
#include "roaddesign/lsection/sheet.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"

namespace fs = std::filesystem;

using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::Label;
using forms::TextBox;

namespace {

std::string describe(const std::exception& e) {
  if (auto* d = dynamic_cast<const dao::Error*>(&e)) return d->description();
  if (auto* c = dynamic_cast<const cad::Error*>(&e)) return c->description();
  if (auto* f = dynamic_cast<const forms::Error*>(&e)) return f->description();
  return e.what();
}

constexpr const char* kNoData = "There is no Data Entry...";
constexpr const char* kCsvFilter = "Comma Separated Files (*.csv)|*.csv";
constexpr const char* kAnyCsv = "*.csv";

void showDrawing(cad::Document& doc) {
  doc.regen();
  road::showDrawingWindow();
}

}  // namespace

frmLSect2::frmLSect2() {
  setCaption("Longitudinal-Section Canal");
  auto* outer = new QVBoxLayout(body());

  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  top->addWidget(new Label("From Chn.", body()));
  cboFrChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboFrChn);
  top->addWidget(new Label("To Chn.", body()));
  cboToChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboToChn);
  cmdShow = new CommandButton("&Show", body());
  top->addWidget(cmdShow);
  top->addSpacing(12);
  top->addWidget(new Label("Min. RL", body()));
  lblMn = new Label("", body());
  lblMn->setMinimumWidth(70);
  top->addWidget(lblMn);
  top->addWidget(new Label("Max. RL", body()));
  lblMx = new Label("", body());
  lblMx->setMinimumWidth(70);
  top->addWidget(lblMx);
  top->addWidget(new Label("Enter Datum :", body()));
  txtDtm = new TextBox(body());
  txtDtm->setMaximumWidth(90);
  top->addWidget(txtDtm);
  top->addWidget(new Label("Layer Name:", body()));
  txtPLName = new TextBox(body());
  txtPLName->setText("LSect");
  top->addWidget(txtPLName, 1);

  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);
  MSFGS = new forms::FlexGridView(2, lsection::kCanalCols, 1, 1, body());
  middle->addWidget(MSFGS, 1);

  auto* side = new QVBoxLayout;
  middle->addLayout(side);
  auto* settings = new QGridLayout;
  side->addLayout(settings);
  settings->addWidget(new Label("Hor. Scale 1:", body()), 0, 0);
  cboHScale = new ComboBox(ComboBox::DropDownCombo, body());
  for (const char* s : {"500", "1000", "2000", "2500", "5000", "10000"}) cboHScale->addItem(s);
  cboHScale->setText("1000");
  settings->addWidget(cboHScale, 0, 1, 1, 2);
  settings->addWidget(new Label("Ver. Scale 1:", body()), 1, 0);
  txtVScale = new TextBox(body());
  txtVScale->setText("100");
  settings->addWidget(txtVScale, 1, 1, 1, 2);
  chkGLD = new CheckBox("Dashed Ground Line", body());
  chkFLD = new CheckBox("Dashed Formation Line", body());
  settings->addWidget(chkGLD, 2, 0, 1, 3);
  settings->addWidget(chkFLD, 3, 0, 1, 3);
  // Boxes by index; they stand in the order ground, bed, full supply, top of bank, background.
  const char* colourCaptions[] = {"Ground Line Color", "CBL. Line Color", "Bkg. Lines Color",
                                  "FSL. Line Color", "TBL. Line Color"};
  const char* colourTexts[] = {"1", "ByLayer", "76", "ByLayer", "ByLayer"};
  const int colourValues[] = {1, 256, 76, 256, 256};
  const int place[] = {0, 1, 4, 2, 3};
  for (int i = 0; i < 5; ++i) {
    const int r = 4 + place[i];
    settings->addWidget(new Label(colourCaptions[i], body()), r, 0);
    TextBox* t = txtCol.add(new TextBox(body()));
    t->setText(colourTexts[i]);
    t->setMaximumWidth(70);
    settings->addWidget(t, r, 1);
    forms::UpDown* u = UpDn.add(new forms::UpDown(body()));
    u->setRange(0, 256);
    u->setValue(colourValues[i]);
    settings->addWidget(u, r, 2);
  }
  auto* parts = new QHBoxLayout;
  side->addLayout(parts);
  chkKmwise = new CheckBox("Part-Wise", body());
  parts->addWidget(chkKmwise);
  cboPart = new ComboBox(ComboBox::DropDownCombo, body());
  for (const char* s : {"500", "1000"}) cboPart->addItem(s);
  cboPart->setText("1000");
  cboPart->setMaximumWidth(80);
  cboPart->setVisible(false);
  parts->addWidget(cboPart);
  parts->addStretch(1);
  side->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);
  bottom->addWidget(pbr1, 1);
  cmdData = new CommandButton("&Get Data File", body());
  cmdSave = new CommandButton("Save", body());
  cmdDrawLSect = new CommandButton("Draw L-Section", body());
  cmdConnect = new CommandButton("....", body());
  cmdConnect->setToolTipText("Open the project's drawing LRod.dxf");
  cmdexit = new CommandButton("E&xit", body());
  for (auto* b : {cmdData, cmdSave, cmdDrawLSect, cmdConnect, cmdexit}) bottom->addWidget(b);

  cboFrChn->onChange = [this] { layerNameRule(); };
  cboFrChn->onClick = [this] { layerNameRule(); };
  cboToChn->onChange = [this] { layerNameRule(); };
  cboToChn->onClick = [this] { layerNameRule(); };
  cboHScale->onChange = [this] { cboHScale_Change(); };
  cboHScale->onClick = [this] { cboHScale_Change(); };
  cmdShow->onClick = [this] { cmdShow_Click(); };
  chkGLD->onClick = [this] { chkGLD_Click(); };
  chkFLD->onClick = [this] { chkFLD_Click(); };
  chkKmwise->onClick = [this] { chkKmwise_Click(); };
  UpDn.bind(&forms::UpDown::onChange, [this](int Index) { UpDn_Change(Index); });
  cmdData->onClick = [this] { cmdData_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdDrawLSect->onClick = [this] { cmdDrawLSect_Click(); };
  cmdConnect->onClick = [this] { cmdConnect_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
  resize(1240, 660);
}

void frmLSect2::showLevels(float minRL, float maxRL) {
  lblMn->setCaption(lsection::canalLevelCaption(minRL));
  lblMx->setCaption(lsection::canalLevelCaption(maxRL));
  txtDtm->setText(lsection::canalProposedDatum(minRL));
}

// Every canal row of the project, both range lists holding their chainages; with more than one,
// the range runs from the first to the last.
void frmLSect2::formLoad() {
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
  if (cboFrChn->listCount() > 1) {
    cboFrChn->setListIndex(0);
    cboToChn->setListIndex(cboToChn->listCount() - 1);
    MSFGS->setRows(MSFGS->rows() - 1);
  }
}

void frmLSect2::layerNameRule() {
  txtPLName->setText("G-" + vb::Trim(cboFrChn->text()) + "-" + vb::Trim(cboToChn->text()));
}

void frmLSect2::cboHScale_Change() { txtVScale->setText(vb::CStr(vb::Val(cboHScale->text()) / 10)); }

// At most one of the two lines is dashed.
void frmLSect2::chkGLD_Click() {
  if (chkGLD->value() == 1) chkFLD->setValue(0);
}
void frmLSect2::chkFLD_Click() {
  if (chkFLD->value() == 1) chkGLD->setValue(0);
}

void frmLSect2::chkKmwise_Click() { cboPart->setVisible(chkKmwise->value() == 1); }

void frmLSect2::UpDn_Change(int Index) {
  try {
    const int v = UpDn[Index].value();
    txtCol[Index].setText(v == 256 ? "ByLayer" : v == 0 ? "ByBlock" : std::to_string(v));
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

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
    int shown = 0;
    const lsection::CanalTable t = lsection::showTable(range, [this, &shown](int p) {
      if (p != shown) pbr1->setValue(shown = p);
    });
    lsection::fillCanalGrid(*MSFGS, t.rows, false);
    MinRL = t.minRL;
    MaxRL = t.maxRL;
    showLevels(MinRL, MaxRL);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
  MSFGS->setVisible(true);
  pbr1->setVisible(false);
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
  lsection::fillCanalGrid(*MSFGS, in.rows, false);
}

void frmLSect2::cmdSave_Click() {
  const lsection::CanalSave s = lsection::saveCanal(
      road::DbRoad, road::RsLSect, lsection::canalGridRows(*MSFGS), fs::path(road::PrjPath) / "Canl.csv");
  if (!s.refusal.empty()) {
    forms::ui().msgBox(s.refusal);
    return;
  }
  if (forms::isLoaded<frmMain>()) forms::get<frmMain>().fillChainageList();
  if (s.stored > 0 && onStored) onStored();
}

namespace {

lsection::CanalSheetInput snapshot(frmLSect2& w) {
  lsection::CanalSheetInput in;
  lsection::CanalSheetBoxes& b = in.boxes;
  b.layerName = w.txtPLName->text();
  b.fromChn = w.cboFrChn->text();
  b.toChn = w.cboToChn->text();
  b.minLevel = w.lblMn->caption();
  b.maxLevel = w.lblMx->caption();
  b.datum = w.txtDtm->text();
  b.hScale = w.cboHScale->text();
  b.vScale = w.txtVScale->text();
  for (int i = 0; i < 3; ++i) b.colours[static_cast<size_t>(i)] = w.txtCol[i].text();
  b.dashedGround = w.chkGLD->value();
  if (forms::isLoaded<frmMain>()) {
    frmMain& m = forms::get<frmMain>();
    b.projectName = m.txPName->text();
    b.projectFolder = m.lblPath->caption();
  } else {
    b.projectFolder = road::PrjPath;
  }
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
  const lsection::CanalSheetInput in = snapshot(*this);
  if (const std::string why = lsection::canalRefusal(in); !why.empty()) {
    forms::ui().msgBox(why);
    return;
  }
  // Nothing is drawn into another drawing than the project's own.
  if (!road::ConAcad("LRod", road::PrjPath)) return;
  cad::Document& doc = *road::AcadDoc;
  lsection::SheetResult r;
  try {
    r = lsection::drawCanalSheet(doc, in);
  } catch (const std::exception& e) {
    r.drawn = true;
    r.missed.push_back("the rest of the sheet (" + describe(e) + ")");
  }
  if (!r.layer.empty()) txtPLName->setText(r.layer);
  if (r.hScaleSet) cboHScale->setText("1000");
  if (!r.drawn) {
    forms::ui().msgBox(lsection::kFirstPressShow);
    return;
  }
  MinRL = r.minRL;
  MaxRL = r.maxRL;
  MSFGS->setRow(1);
  MSFGS->setCol(lsection::ccol::CBL);
  const std::string saveError = lsection::saveSheet(doc);
  showDrawing(doc);
  if (const std::string missed = lsection::missedMessage(r.layer, r.missed); !missed.empty())
    forms::ui().msgBox(missed);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
}

void frmLSect2::cmdConnect_Click() {
  if (road::ConAcad("LRod", road::PrjPath)) showDrawing(*road::AcadDoc);
}

void frmLSect2::cmdexit_Click() { forms::unload(*this); }

void connectCanalWindow() {
  frmMain::canalWindowHook() = [] {
    bool stored = false;
    frmLSect2& w = forms::get<frmLSect2>();
    w.onStored = [&stored] { stored = true; };
    w.showModal();
    if (forms::isLoaded<frmLSect2>()) forms::get<frmLSect2>().onStored = nullptr;
    // The section on screen must not put the old levels back when it is saved later.
    if (stored && forms::isLoaded<frmMain>()) forms::get<frmMain>().reloadShownChainage();
  };
}
