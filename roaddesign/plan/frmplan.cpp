// frmPlan: layout, loading, the edit and view modes, Save, the bearing statement and the
// settings panel. The grid work is done on the grid model by alignment and apexkeys, the table
// work by planstore; here are the controls, messages and the window state.
#include "roaddesign/plan/frmplan.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/dao/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sheet/show.h"
#include "roaddesign/plan/alignment.h"
#include "roaddesign/plan/apexkeys.h"
#include "roaddesign/plan/bearingbook.h"
#include "roaddesign/plan/frmdesign.h"
#include "roaddesign/plan/frmothers.h"
#include "roaddesign/plan/planstore.h"
#include "roaddesign/plan/wiring.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

using forms::CheckBox;
using forms::CommandButton;
using forms::Label;
using forms::TextBox;

namespace {

// Makes a text box with its starting text and a fixed width in pixels. The parent widget owns it,
// so nothing here deletes it.
TextBox* box(QWidget* parent, const char* text, int width = 60) {
  auto* t = new TextBox(parent);
  t->setText(text);
  t->setFixedWidth(width);
  return t;
}

}  // namespace

// The order of the calls matters: buildLayout creates the fSet frame that buildSettings fills, and
// wireHandlers dereferences controls made by both. The control arrays count from 0, so chkFix[0]
// is the first box added, "Fix Width".
frmPlan::frmPlan() : chkFix(0), chkGLD(0), txtCol(0), UpDn(0) {
  setCaption("For Plan of Road");
  buildLayout();
  buildSettings();
  wireHandlers();
  // 10,440 x 8,075 twips.
  resize(forms::twipsToPixels(10440), forms::twipsToPixels(8075));
}

void frmPlan::buildLayout() {
  auto* outer = new QGridLayout(body());
  outer->setContentsMargins(6, 6, 6, 6);

  MSFG = new forms::FlexGridView(2, plan::kApexColumns, 1, 1, body());
  outer->addWidget(MSFG, 0, 0);
  outer->setRowStretch(0, 1);
  outer->setColumnStretch(0, 1);

  auto* side = new QVBoxLayout;
  outer->addLayout(side, 0, 1);
  auto* curve = new forms::Frame({}, body());
  auto* cl = new QGridLayout(curve);
  cl->setContentsMargins(6, 4, 6, 4);
  cl->addWidget(new Label("Design Speed", curve), 0, 0);
  // The starting speed and radius also reach the horizontal-curve window:
  // frmHorCurve::seedFromPlan reads both boxes, and when it loads this window hidden it gets these
  // defaults, 60 and 100, for seeding its curves.
  txtSpeed = box(curve, "60");
  cl->addWidget(txtSpeed, 0, 1);
  cl->addWidget(new Label("Radius", curve), 1, 0);
  txtRadius = box(curve, "100");
  cl->addWidget(txtRadius, 1, 1);
  cmdDS = new CommandButton("...", curve);
  cmdDS->setFixedWidth(30);
  cl->addWidget(cmdDS, 0, 2, 2, 1);
  side->addWidget(curve);

  fraRW = new forms::Frame("Road Width", body());
  auto* rl = new QGridLayout(fraRW);
  rl->setContentsMargins(6, 4, 6, 4);
  rl->setVerticalSpacing(2);
  txtRoadWidth = box(fraRW, "", 50);
  txtCarrage = box(fraRW, "0", 50);
  txtAqLand = box(fraRW, "0", 50);
  const char* fixes[3] = {"Fix Width", "Fix Carrage Width", "Fix Acq.Land Width"};
  TextBox* widths[3] = {txtRoadWidth, txtCarrage, txtAqLand};
  // Each width takes three rows from i * 3: the box and its fix check in rows 0, 3 and 6, the line
  // colour in 1, 4 and 7, the dotted-line check in 2, 5 and 8. The arrays are filled in step, so
  // index i means the same width in chkFix, txtCol, UpDn and chkGLD.
  for (int i = 0; i < 3; ++i) {
    const int row = i * 3;
    rl->addWidget(widths[i], row, 0);
    auto* fix = chkFix.add(new CheckBox(fixes[i], fraRW));
    // Only "Fix Width" starts unticked. Save and the grid's key handlers read it as chkFix[0];
    // when ticked, the save requires an acceptable number in txtRoadWidth.
    fix->setValue(i == 0 ? 0 : 1);
    rl->addWidget(fix, row, 1, 1, 3);
    rl->addWidget(new Label("Road Ln Color:", fraRW), row + 1, 0, 1, 2);
    auto* colour = txtCol.add(box(fraRW, "", 36));
    auto* up = UpDn.add(new forms::UpDown(fraRW));
    up->setRange(0, 256);
    up->setBuddy(colour);
    // The colours start at 1, 2 and 3. The colour box is created empty and joined as the buddy
    // before the value is set.
    up->setValue(i + 1);
    rl->addWidget(colour, row + 1, 2);
    rl->addWidget(up, row + 1, 3);
    rl->addWidget(chkGLD.add(new CheckBox("Dotted Road Width Line", fraRW)), row + 2, 0, 1, 4);
  }
  side->addWidget(fraRW);
  side->addStretch(1);

  // Only the empty frame is made here; buildSettings gives it its layout and controls.
  fSet = new forms::Frame("Settings", body());
  outer->addWidget(fSet, 1, 0, 1, 2);

  // The view bar and the edit bar share one place; one of them is shown at a time.
  auto* bars = new QHBoxLayout;
  outer->addLayout(bars, 2, 0, 1, 2);
  auto* place = new QGridLayout;
  bars->addLayout(place);
  ff2 = new forms::Frame({}, body());
  auto* l2 = new QHBoxLayout(ff2);
  l2->setContentsMargins(4, 2, 4, 2);
  cmdEdit = new CommandButton("&Edit", ff2);
  cmdExport = new CommandButton("Export to Excel", ff2);
  cmdOthers = new CommandButton("&GIS", ff2);
  cmd3D = new CommandButton("3D Draw", ff2);
  cmdExit = new CommandButton("&Close", ff2);
  for (auto* b : {cmdEdit, cmdExport, cmdOthers, cmd3D, cmdExit}) l2->addWidget(b);
  ff1 = new forms::Frame({}, body());
  auto* l1 = new QHBoxLayout(ff1);
  l1->setContentsMargins(4, 2, 4, 2);
  cmdSave = new CommandButton("&Save", ff1);
  Command1 = new CommandButton("Get PLine", ff1);
  cmdDelRow = new CommandButton("&Del Row", ff1);
  cmdInsRow = new CommandButton("&Ins Row", ff1);
  cmdCancel = new CommandButton("&Cancel", ff1);
  for (auto* b : {cmdSave, Command1, cmdDelRow, cmdInsRow, cmdCancel}) l1->addWidget(b);
  cmdCancel->setCancel(true);
  place->addWidget(ff2, 0, 0);
  place->addWidget(ff1, 0, 0);
  bars->addStretch(1);
  // The doubled ampersand shows as one "&"; a single one would mark the next letter as the
  // button's shortcut.
  cmdSet = new CommandButton("Set && Draw", body());
  cmdConnect = new CommandButton("....", body());
  cmdConnect->setFixedWidth(36);
  bars->addWidget(cmdSet);
  bars->addWidget(cmdConnect);
}

// The panel is one grid: column 0 holds the two point frames, columns 1 to 4 hold two pairs of
// caption and control, and column 5 stays empty to take up the spare width.
void frmPlan::buildSettings() {
  auto* sl = new QGridLayout(fSet);
  sl->setContentsMargins(6, 4, 6, 4);
  sl->setVerticalSpacing(3);

  // Where the plan starts and where the table of bearings goes.
  auto pointFrame = [this](const char* caption, TextBox*& x, const char* xText, TextBox*& y,
                           const char* yText, CommandButton*& pick) {
    auto* f = new forms::Frame(caption, fSet);
    auto* l = new QGridLayout(f);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(new Label("X-Co:", f), 0, 0);
    x = box(f, xText);
    l->addWidget(x, 0, 1);
    l->addWidget(new Label("Y-Co:", f), 1, 0);
    y = box(f, yText);
    l->addWidget(y, 1, 1);
    pick = new CommandButton("&Pick Point", f);
    l->addWidget(pick, 0, 2, 2, 1);
    return f;
  };
  // The point frames span three rows each, 0 to 2 and 3 to 5. The settings beside them use the
  // same rows, with Draw and Cancel in row 5.
  sl->addWidget(pointFrame("Start Point for Plan:", txtXCor, "0", txtYCor, "40", cmdPick), 0, 0, 3, 1);
  sl->addWidget(pointFrame("Upper Left Pt. for Table:", txtTXCor, "50", txtTYCor, "10", cmdPickT), 3, 0, 3,
                1);

  // Puts the caption in col and the control in col + 1, so callers step by two: 1 fills columns 1
  // and 2, 3 fills columns 3 and 4.
  auto labelled = [&](int row, int col, const char* caption, QWidget* w) {
    sl->addWidget(new Label(caption, fSet), row, col);
    sl->addWidget(w, row, col + 1);
  };
  txtSiz = box(fSet, "0.2");
  txtLenLine = box(fSet, "7");
  txtNorth = box(fSet, "0");
  cboHScale = new forms::ComboBox(forms::ComboBox::DropDownCombo, fSet);
  for (const char* s : {"500", "1000", "2000", "2500", "5000", "10000"}) cboHScale->addItem(s);
  cboScale = new forms::ComboBox(forms::ComboBox::DropDownCombo, fSet);
  for (const char* s : {"0.10", "0.20", "0.50", "1.00"}) cboScale->addItem(s);
  labelled(0, 1, "Text Size :", txtSiz);
  labelled(1, 1, "Length of Line :", txtLenLine);
  labelled(2, 1, "North Angle:", txtNorth);
  labelled(3, 1, "Plotting Scale(H)  1:", cboHScale);
  labelled(4, 1, "Cross Scale Factor:", cboScale);

  // Both lists stay empty until cmdSet_Click fills them from the apex grid.
  cboFrom = new forms::ComboBox(forms::ComboBox::DropDownList, fSet);
  cboTo = new forms::ComboBox(forms::ComboBox::DropDownList, fSet);
  txtPLName = box(fSet, "Plan", 120);
  labelled(0, 3, "From Apex Chn.", cboFrom);
  labelled(1, 3, "To Apex Chn.", cboTo);
  labelled(2, 3, "Layer Name:", txtPLName);
  chkApex = new CheckBox("Apex Details", fSet);
  chkApex->setValue(1);
  chkDet = new CheckBox("with Detail", fSet);
  sl->addWidget(chkApex, 3, 3, 1, 2);
  sl->addWidget(chkDet, 4, 3, 1, 2);
  auto* buttons = new QHBoxLayout;
  cmdDraw = new CommandButton("&Draw", fSet);
  cmdCan = new CommandButton("Cancel", fSet);
  buttons->addStretch(1);
  buttons->addWidget(cmdDraw);
  buttons->addWidget(cmdCan);
  sl->addLayout(buttons, 5, 1, 1, 4);
  sl->setColumnStretch(5, 1);
  fSet->setVisible(false);
}

void frmPlan::wireHandlers() {
  cmdEdit->onClick = [this] { cmdEdit_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdInsRow->onClick = [this] { cmdInsRow_Click(); };
  cmdDelRow->onClick = [this] { cmdDelRow_Click(); };
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdOthers->onClick = [this] { cmdOthers_Click(); };
  cmdExit->onClick = [this] { cmdExit_Click(); };
  cmdSet->onClick = [this] { cmdSet_Click(); };
  cmdSet->onKeyPress = [this](int& k) { cmdSet_KeyPress(k); };
  cmdCan->onClick = [this] { cmdCan_Click(); };
  cboFrom->onClick = [this] { cboFrom_Click(); };
  cboTo->onClick = [this] { cboTo_Click(); };
  cmdDS->onClick = [this] { cmdDS_Click(); };
  MSFG->onKeyDown = [this](int& k, int s) { MSFG_KeyDown(k, s); };
  MSFG->onKeyPress = [this](int& k) { MSFG_KeyPress(k); };
  cmdDraw->onClick = [this] { cmdDraw_Click(); };
  cmdPick->onClick = [this] { cmdPick_Click(); };
  cmdPickT->onClick = [this] { cmdPickT_Click(); };
  cmdConnect->onClick = [this] { cmdConnect_Click(); };
  Command1->onClick = [this] { Command1_Click(); };
  cmd3D->onClick = [this] { cmd3D_Click(); };
}

void frmPlan::formLoad() {
  try {
    // The list entry is spelled "0.10", so "0.1" equals none of the entries as text. The box has
    // to remain a kind that takes text from outside its list.
    cboScale->setText("0.1");
    cboHScale->setText("1000");
    plan::layOutApexGrid(*MSFG);
    // View mode is set before the table is read, so a failed read still leaves one button bar
    // showing and editMode_ false. It also lets frmHorCurve load this window hidden and unload it
    // again without the question about unsaved edits.
    Dsb();
    plan::fillApexGrid(*MSFG, plan::readPlan(road::RsPlan));
    plan::upgradeOthr(road::DbRoad, road::RsOthr);
  } catch (const dao::Error& e) {
    // A database object that is not found is taken as the sign of an older project and gets its
    // own message; other DAO errors show their description.
    forms::ui().msgBox(e.number() == dao::err::kObjectNotFound
                           ? "Your Selected Project is of Older version..."
                           : e.description());
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmPlan::formActivate() { cmdEdit->setFocus(); }

void frmPlan::showError(const std::exception& e) { forms::ui().msgBox(e.what()); }

// Swaps the view bar for the edit bar and opens the road-width frame for typing. "Set && Draw" is
// disabled meanwhile, so the settings panel is not opened from a grid under edit. The grid itself
// is not locked or unlocked here: its key handlers pass editMode_ along with each key.
void frmPlan::Enb() {
  ff2->setVisible(false);
  editMode_ = true;
  ff1->setVisible(true);
  cmdSet->setEnabled(false);
  fraRW->setEnabled(true);
}

// Counterpart of Enb, run on loading, after a successful save and on Cancel. It touches only
// controls and the flag; neither the grid nor the table is read or written.
void frmPlan::Dsb() {
  ff2->setVisible(true);
  editMode_ = false;
  ff1->setVisible(false);
  cmdSet->setEnabled(true);
  fraRW->setEnabled(false);
}

void frmPlan::CalMsfg() {
  try {
    plan::calMsfg(*MSFG);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmPlan::cmdEdit_Click() {
  Enb();
  // A true result puts the cursor in the kDist column, ready for typing; otherwise the focus is
  // not moved here.
  if (plan::startSingleApex(*MSFG)) {
    MSFG->setCol(plan::kDist);
    MSFG->setFocus();
  }
}

// The checks run in order: duplicate chainages, then the cells, then the common road width, and
// storePlan is reached only when they pass. A refusal or an exception returns false and leaves
// edit mode on, with the grid as typed. True follows the store and Dsb; queryUnload passes the
// result on when the window is closed during an edit.
bool frmPlan::cmdSave_Click() {
  try {
    // A chainage given twice is found before anything is written: the table keeps its rows.
    if (const int r = plan::markDuplicateChainage(*MSFG)) {
      forms::showRefusedCell(
          *MSFG, r, plan::kChainage,
          "There is a Duplicate Chainage of " + MSFG->textMatrix(r, plan::kChainage) + " Please Check it...");
      return false;
    }
    // A chainage that is no chainage text, or a fore bearing of 360 or more: named, and nothing is
    // stored.
    const bool fixWidth = chkFix[0].value() == 1;
    // Row 0 stands for no refusal, so only a row above 0 stops the save.
    if (const plan::ApexRefusal why = plan::apexesRefusal(*MSFG, fixWidth); why.row > 0) {
      forms::showRefusedCell(*MSFG, why.row, why.col, why.message + " Nothing was saved.");
      return false;
    }
    // The width is checked either way, but a refusal counts only with "Fix Width" ticked. With the
    // box unticked, a text that is no number does not hold up the save.
    if (const road::Checked width = plan::roadWidthNumber(txtRoadWidth->text()); fixWidth && !width.ok()) {
      forms::ui().msgBox(width.refusal + " Nothing was saved.");
      txtRoadWidth->setFocus();
      return false;
    }
    plan::storePlan(road::DbRoad, road::RsPlan, plan::apexesToStore(*MSFG, fixWidth, txtRoadWidth->text()));
  } catch (const std::exception& e) {
    showError(e);
    return false;
  }
  Dsb();
  return true;
}

// Ends edit mode and then closes the settings panel too, so the window is back to plain viewing
// whichever of the two was open.
void frmPlan::cmdCancel_Click() {
  Dsb();
  cmdCan_Click();
}

void frmPlan::cmdInsRow_Click() {
  try {
    plan::insertApexRow(*MSFG);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmPlan::cmdDelRow_Click() {
  try {
    plan::deleteApexRow(*MSFG);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmPlan::cmdExport_Click() {
  try {
    // The loaded test avoids loading a closed main window just for its text. With that window
    // closed the name is empty and the book is made all the same.
    const std::string name =
        forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
    const sheet::Workbook book = plan::makeBearingBook(*MSFG, name);
    const sheet::ShowResult shown =
        sheet::show(book, std::filesystem::path(road::PrjPath) / plan::kBearingBookName);
    forms::ui().msgBox(shown.message());
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmPlan::cmdOthers_Click() { forms::get<frmOthers>().showModal(); }

void frmPlan::cmdExit_Click() { forms::unload(*this); }

void frmPlan::cmdDS_Click() { forms::get<frmDesign>().showModal(); }

// Opens the settings panel for the apexes now in the grid. An empty From list ends it before
// anything on screen has changed. Otherwise the panel replaces the "Set && Draw" button and the
// edit bar is disabled until cmdCan_Click puts all three back.
void frmPlan::cmdSet_Click() {
  try {
    const plan::ApexRange range = plan::apexChainages(*MSFG);
    if (range.from.empty()) {
      forms::ui().msgBox("Enter PLAN chainages and fore-bearing 1st then DRAW the PLAN");
      return;
    }
    fSet->setVisible(true);
    cmdSet->setVisible(false);
    ff1->setEnabled(false);
    // Both lists are rebuilt at each opening, so they follow the grid as last edited. Clearing
    // drops the earlier entries, and index -1 leaves nothing selected until the lines below
    // choose.
    for (auto [list, entries] : {std::pair{cboFrom, &range.from}, std::pair{cboTo, &range.to}}) {
      list->clear();
      for (const std::string& chn : *entries) list->addItem(chn);
      list->setListIndex(-1);
    }
    // With two or more entries the widest range is preselected: five entries in each list give
    // From index 0 and To index 4. A single entry stays unselected.
    if (cboFrom->listCount() > 1) cboFrom->setListIndex(0);
    if (cboTo->listCount() > 1) cboTo->setListIndex(cboTo->listCount() - 1);
  } catch (const std::exception& e) {
    showError(e);
  }
}

// Ctrl+Enter on "Set && Draw" takes the apexes from a polyline drawn in the plan drawing.
void frmPlan::cmdSet_KeyPress(int& KeyAscii) {
  // Other keys pass through unchanged. The accepted one is set to 0, which marks it as used up,
  // before the apexes are taken.
  if (KeyAscii != forms::ascii::LineFeed) return;
  KeyAscii = 0;
  PlnBrg();
}

// Reverses the three changes cmdSet_Click makes to the window. cmdCancel_Click calls it as well,
// possibly with the panel closed; repeating the calls does no harm then.
void frmPlan::cmdCan_Click() {
  fSet->setVisible(false);
  cmdSet->setVisible(true);
  ff1->setEnabled(true);
}

// The layer name is built from both ends of the range, so a choice in either list rebuilds it and
// replaces a name typed by hand. cboTo_Click can therefore simply forward here.
void frmPlan::cboFrom_Click() { txtPLName->setText(plan::rangeLayerName(cboFrom->text(), cboTo->text())); }
void frmPlan::cboTo_Click() { cboFrom_Click(); }

void frmPlan::MSFG_KeyDown(int& KeyCode, int /*Shift*/) {
  try {
    // The window state is gathered anew for each key, so a changed road width or "Fix Width" tick
    // counts from the next key on. KeyCode goes by reference, which lets apexKeyDown change it.
    plan::apexKeyDown(*MSFG, KeyCode, {editMode_, txtRoadWidth->text(), chkFix[0].value() == 1});
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmPlan::MSFG_KeyPress(int& KeyAscii) {
  try {
    const std::string why =
        plan::apexKeyPress(*MSFG, KeyAscii, {editMode_, txtRoadWidth->text(), chkFix[0].value() == 1});
    // An empty text means there was nothing to object to. Otherwise the reason is shown, and the
    // user corrects the entry and presses Enter again.
    if (!why.empty()) forms::ui().msgBox(why + " Mend it and press Enter again.");
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmPlan::queryUnload(bool& cancel) {
  // Only an open edit brings up the question. The save goes along as a callback, so closing runs
  // the same checks as the Save button, and its result says whether the plan was stored.
  if (editMode_) cancel = plan::keepUnsavedTable([this] { return cmdSave_Click(); });
}
