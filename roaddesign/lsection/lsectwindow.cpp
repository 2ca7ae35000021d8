/*
 * Builds the controls that longitudinal-section windows share, connects their events and wraps the
 * drawing of a sheet. buildRangeAndTable has to run before the other builders: it makes the outer
 * layout that buildProgress extends and returns the side column that buildScales and buildParts
 * fill. bindShared comes after them, as it reaches through the control pointers they set. On a
 * draw, readBoxes gathers the box texts, and drawSheet runs the drawing passed to it and writes
 * the outcome back into the boxes and the level range.
 */
#include "roaddesign/lsection/lsectwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/cad/application.h"
#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/ui.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"

using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::Label;
using forms::TextBox;

namespace lsection {

using forms::describe;

void showDrawing(cad::Document& doc) { road::showDrawing(doc); }

}  // namespace lsection

QVBoxLayout* LSectWindow::buildRangeAndTable(int gridCols) {
  outer_ = new QVBoxLayout(body());

  auto* top = new QHBoxLayout;
  outer_->addLayout(top);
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
  // Stands until a change in either chainage box makes layerNameRule replace it.
  txtPLName->setText("LSect");
  top->addWidget(txtPLName, 1);

  auto* middle = new QHBoxLayout;
  outer_->addLayout(middle, 1);
  MSFGS = new forms::FlexGridView(2, gridCols, 1, 1, body());
  middle->addWidget(MSFGS, 1);

  auto* side = new QVBoxLayout;
  middle->addLayout(side);
  return side;
}

QGridLayout* LSectWindow::buildScales(QVBoxLayout* side) {
  auto* settings = new QGridLayout;
  side->addLayout(settings);
  settings->addWidget(new Label("Hor. Scale 1:", body()), 0, 0);
  cboHScale = new ComboBox(ComboBox::DropDownCombo, body());
  for (const char* s : {"500", "1000", "2000", "2500", "5000", "10000"}) cboHScale->addItem(s);
  cboHScale->setText("1000");
  settings->addWidget(cboHScale, 0, 1, 1, 2);
  settings->addWidget(new Label("Ver. Scale 1:", body()), 1, 0);
  txtVScale = new TextBox(body());
  // A tenth of the 1000 set above, the ratio cboHScale_Change keeps; given here because that
  // handler is not bound yet.
  txtVScale->setText("100");
  settings->addWidget(txtVScale, 1, 1, 1, 2);
  return settings;
}

// Each call adds one text box and one spin control, so a pair shares its index and the order of
// calls fixes which line it colours. `row` is only the place on screen and may differ from that
// index. `text` and `value` are set separately, so the caller passes a matching pair, as
// colourText would give.
void LSectWindow::addColourRow(QGridLayout* grid, int row, const char* caption, const char* text, int value) {
  grid->addWidget(new Label(caption, body()), row, 0);
  TextBox* t = txtCol.add(new TextBox(body()));
  t->setText(text);
  t->setMaximumWidth(70);
  grid->addWidget(t, row, 1);
  forms::UpDown* u = UpDn.add(new forms::UpDown(body()));
  u->setRange(0, 256);
  u->setValue(value);
  grid->addWidget(u, row, 2);
}

// Both boxes are created without a place in a layout; the caller puts them in one.
void LSectWindow::buildDashedLines() {
  chkGLD = new CheckBox("Dashed Ground Line", body());
  chkFLD = new CheckBox("Dashed Formation Line", body());
}

QHBoxLayout* LSectWindow::buildParts(QVBoxLayout* side) {
  auto* parts = new QHBoxLayout;
  side->addLayout(parts);
  chkKmwise = new CheckBox("Part-Wise", body());
  parts->addWidget(chkKmwise);
  cboPart = new ComboBox(ComboBox::DropDownCombo, body());
  for (const char* s : {"500", "1000"}) cboPart->addItem(s);
  cboPart->setText("1000");
  cboPart->setMaximumWidth(80);
  parts->addWidget(cboPart);
  return parts;
}

QHBoxLayout* LSectWindow::buildProgress() {
  auto* bottom = new QHBoxLayout;
  outer_->addLayout(bottom);
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);
  bottom->addWidget(pbr1, 1);
  return bottom;
}

void LSectWindow::buildDrawButtons() {
  cmdDrawLSect = new CommandButton("Draw L-Section", body());
  cmdConnect = new CommandButton("....", body());
  cmdConnect->setToolTipText("Open the project's drawing LRod.dxf");
}

// Needs every control used here to exist, cmdexit included, which none of the builders above
// creates. The handlers are called through `this`, so a derived window's overrides of the virtual
// ones run. Change and click of a combo box share one handler; it works from the current text, so
// running twice gives the same result.
void LSectWindow::bindShared() {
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
  cmdDrawLSect->onClick = [this] { cmdDrawLSect_Click(); };
  cmdConnect->onClick = [this] { cmdConnect_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
}

// Hands the texts over as typed, without parsing them.
void LSectWindow::readBoxes(lsection::CommonSheetBoxes& b) const {
  b.layerName = txtPLName->text();
  b.fromChn = cboFrChn->text();
  b.toChn = cboToChn->text();
  b.minLevel = lblMn->caption();
  b.maxLevel = lblMx->caption();
  b.datum = txtDtm->text();
  b.hScale = cboHScale->text();
  b.vScale = txtVScale->text();
  // The first three colour rows must have been added by now; a window with more reads the others
  // itself.
  for (int i = 0; i < 3; ++i) b.colours[static_cast<size_t>(i)] = txtCol[i].text();
  b.dashedGround = chkGLD->value();
  // Asked before forms::get, which would open a main window that is not loaded. Without one the
  // project name stays as the caller left it.
  if (forms::isLoaded<frmMain>()) {
    frmMain& m = forms::get<frmMain>();
    b.projectName = m.txPName->text();
    b.projectFolder = m.lblPath->caption();
  } else {
    b.projectFolder = road::PrjPath;
  }
}

// road::AcadDoc must be bound before the call.
lsection::SheetResult LSectWindow::drawSheet(
    const std::function<lsection::SheetResult(cad::Document&)>& draw) {
  lsection::SheetResult r;
  try {
    r = draw(*road::AcadDoc);
  } catch (const std::exception& e) {
    // After an exception the sheet may be partly drawn, so it counts as drawn: the "press Show"
    // message is skipped and the caller finds the reason in `missed`.
    r.drawn = true;
    r.missed.push_back("the rest of the sheet (" + forms::describe(e) + ")");
  }
  // The boxes are updated before the test of `drawn`, so they show what the drawing settled even
  // when it drew nothing.
  if (!r.layer.empty()) txtPLName->setText(r.layer);
  if (r.hScaleSet) cboHScale->setText("1000");
  if (!r.drawn) {
    forms::ui().msgBox(lsection::kFirstPressShow);
    return r;
  }
  MinRL = r.minRL;
  MaxRL = r.maxRL;
  return r;
}

// The two ends of the spin range have names: 256 gives "ByLayer", 0 gives "ByBlock", while 7 gives
// "7".
std::string LSectWindow::colourText(int value) {
  return value == 256 ? "ByLayer" : value == 0 ? "ByBlock" : std::to_string(value);
}

// From " 100" and "200" comes "G-100-200". A layer name typed by hand is lost at the next change
// of either box.
void LSectWindow::layerNameRule() {
  txtPLName->setText("G-" + vb::Trim(cboFrChn->text()) + "-" + vb::Trim(cboToChn->text()));
}

// The vertical scale follows the horizontal one at a tenth of it. A horizontal scale beyond every
// number (a pasted run of digits) leaves the vertical as it was; the draw refuses it by name.
void LSectWindow::cboHScale_Change() {
  try {
    // "2500" gives "250"; a text without a leading number reads 0 and gives "0".
    txtVScale->setText(vb::CStr(vb::Val(cboHScale->text()) / 10));
  } catch (const std::exception&) {
  }
}

// At most one of the two lines is dashed.
void LSectWindow::chkGLD_Click() {
  // Clearing the other box cannot bounce back even if it raises a click, since each handler acts
  // on the value 1 alone. Both may be off.
  if (chkGLD->value() == 1) chkFLD->setValue(0);
}
void LSectWindow::chkFLD_Click() {
  if (chkFLD->value() == 1) chkGLD->setValue(0);
}

// Binds the project's drawing and brings it on screen, as the drawing program would come up
// with it; nothing is drawn.
void LSectWindow::cmdConnect_Click() {
  // AcadDoc is dereferenced only once ConAcad has reported success.
  if (road::ConAcad("LRod", road::PrjPath)) lsection::showDrawing(*road::AcadDoc);
}

void LSectWindow::cmdexit_Click() { forms::unload(*this); }
