#include "roaddesign/section/frmmain.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/fitting/roundingstep.h"
#include "roaddesign/section/contour.h"
#include "roaddesign/section/datum.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/statement_hook.h"
#include "roaddesign/section/strata_hook.h"
#include "roaddesign/section/volumes.h"
#include "roaddesign/sectiondraw/draw.h"
#include "roaddesign/startup/infosis.h"
#include "roaddesign/startup/recent.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/helpwin/helpwin.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/schema/schema.h"
#include "shared/windows/pelorin.h"
#include "shared/windows/pwd_window.h"

using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::Frame;
using forms::Label;
using forms::OptionButton;
using forms::TextBox;

namespace {
// A column of panels that asks for its whole height but scrolls when it gets less.
class PanelScroll : public QScrollArea {
 public:
  explicit PanelScroll(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    return widget()->sizeHint() + QSize(verticalScrollBar()->sizeHint().width(), 0);
  }
  QSize minimumSizeHint() const override {
    if (!widget()) return QScrollArea::minimumSizeHint();
    return {widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width(),
            verticalScrollBar()->minimumSizeHint().height()};
  }
};
}  // namespace

namespace {

using forms::describe;

TextBox* box(QWidget* parent, std::string_view text = {}, std::string_view tip = {}) {
  auto* t = new TextBox(parent);
  t->setText(text);
  if (!tip.empty()) t->setToolTipText(std::string(tip));
  return t;
}

ComboBox* combo(QWidget* parent, ComboBox::Style style, std::initializer_list<const char*> items,
                std::string_view text = {}) {
  auto* c = new ComboBox(style, parent);
  for (const char* i : items) c->addItem(i);
  if (!text.empty()) c->setText(text);
  return c;
}

// A control that leaves its room empty while hidden, so that showing it moves nothing else (the
// right-hand boxes that Mirror hides, the frames that Work Complete swaps).
void keepRoomWhenHidden(QWidget* w) {
  QSizePolicy p = w->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

frmMain* current = nullptr;  // the window the chainage formatter reads

struct GridHeading {
  const char* text;
  int width;
};
constexpr GridHeading kHeadings[8] = {{"Side", 650},   {"Offset", 880}, {"G.R.L.", 970}, {"F.R.L.", 970},
                                      {"Filing", 880}, {"Cuting", 880}, {"Area", 970},   {"Rem", 2}};

}  // namespace

frmMain::frmMain() : lblQ(0), txtDDrn(0), txtWDrn(0), txtGSlp(0), txtGOSlp(0), txtDGNp(0) {
  setCaption("Carvelo - Cross Sections");
  buildMenus();
  buildLayout();
  wireGridHandlers();
  wireSectionHandlers();
  // The chainage formatter reads the kilometre digits of the window that exists now; a window
  // being deleted after its successor was made must not take the setting away from it.
  current = this;
  road::objG2().setKmDigitsSetting({[] { return current ? current->cboKmDgt->text() : std::string("2"); },
                                    [] {
                                      if (current) current->cboKmDgt->setListIndex(0);
                                    }});
}

frmMain::~frmMain() {
  if (current == this) current = nullptr;
}

// --- layout ----------------------------------------------------------------------------------

void frmMain::buildMenus() {
  mnuFile = addMenu("&File");
  mnuNwOpen = mnuFile->addItem("&New/Open");
  mnuInsert = mnuFile->addItem("&Insert/Add Project");
  mnuPath = mnuFile->addItem("&Path Setting");
  mnuSaveas = mnuFile->addItem("Save as (Bakup)...");
  sp5 = mnuFile->addSeparator();
  mnuProjInfo = mnuFile->addItem("Project Information");
  mnuQry = mnuFile->addItem("&Quary", "Ctrl+Q");
  sp1 = mnuFile->addSeparator();
  mnuExit = mnuFile->addItem("E&xit", "Ctrl+X");
  mnuPlan1 = addMenu("&Plan");
  mnuPlan = mnuPlan1->addItem("&Plan", "F4");
  mnuLaying = addMenu("&Laying");
  mnuLay = mnuLaying->addItem("&Laying Chart", "F3");
  s2 = addMenu("&C-Sect");
  mnuSettings = s2->addItem("&Settings", "F6");
  mnuAuto = s2->addItem("&AutoDraw", "F7");
  mnuFB = s2->addItem("&Field Book", "F9");
  s1 = addMenu("&Tools");
  mnuDesigns = s1->addItem("&Designs");
  mnupwd = s1->addItem("&PassWord");
  mnuHelp = addMenu("&Help");
  mnuHlpHelp = mnuHelp->addItem("&Help");
  sp2 = mnuHelp->addSeparator();
  mnuAbout = mnuHelp->addItem("&About");

  // Windows of other parts of the program; their items are wired when those windows exist.
  for (auto* later : {mnuPlan, mnuLay, mnuAuto, mnuFB}) later->setEnabled(false);
  mnuPlan->setEnabled(static_cast<bool>(planWindowHook()));
  mnuPlan->onClick = [] { planWindowHook()(); };
  mnuLay->setEnabled(static_cast<bool>(layingWindowHook()));
  mnuLay->onClick = [] { layingWindowHook()(); };
  mnuQry->setEnabled(static_cast<bool>(queryWindowHook()));
  mnuQry->onClick = [this] { mnuQry_Click(); };
  mnuFB->setEnabled(static_cast<bool>(levelBookWindowHook()));
  mnuFB->onClick = [] { levelBookWindowHook()(); };
  mnuPath->onClick = [] { forms::get<sharedwin::frmPelorin>().showModal(); };
  mnuProjInfo->onClick = [] {
    auto& info = forms::get<road::frmInfosis>();
    info.ExPro(road::PrjPath, road::RsDddd, road::RsLSect);
    info.showModal();
  };
  mnupwd->onClick = [] { forms::get<sharedwin::frmPwd>().showModeless(); };

  mnuNwOpen->onClick = [this] { cmdexit_Click(); };
  mnuSaveas->onClick = [] { forms::ui().msgBox("Yet not complete..."); };
  // Exit ends the program at once, but never over a section being edited: its readings would
  // be lost without a word (Ctrl+X is pressed by habit in the grid).
  mnuExit->onClick = [this] {
    if (refuseWhileEditing()) return;
    road::exitProgram();
  };
  mnuSettings->onClick = [this] { mnuSettings_Click(); };
  mnuDesigns->onClick = [] { forms::get<frmTools>().showModal(); };
  mnuHlpHelp->onClick = [] { forms::get<frmHelp>().showModeless(); };
  mnuAbout->onClick = [] { forms::get<frmAbout>().showModeless(); };
}

void frmMain::buildLayout() {
  QWidget* b = body();
  auto* top = new QGridLayout(b);

  // Project name and folder.
  auto* head = new QHBoxLayout;
  lblPNameCap = new Label("Project Name:", b);
  txPName = box(b);
  txPName->setMaxLength(schema::textSize(schema::dddd(), "dddd"));  // the field it is stored in
  lblPath = new Label("", b);
  lblPath->setElided(Qt::ElideLeft);  // a long folder keeps its end in view, whole in the tool tip
  head->addWidget(lblPNameCap);
  head->addWidget(txPName, 2);
  head->addWidget(lblPath, 3);
  top->addLayout(head, 0, 0, 1, 3);

  // The grid, with the frames that open over it.
  auto* gridHost = new QWidget(b);
  auto* gridStack = new QGridLayout(gridHost);
  gridStack->setContentsMargins(0, 0, 0, 0);
  MSFG = new forms::FlexGridView(2, 8, 1, 0, gridHost);
  MSFG->setMinimumSize(460, 260);
  gridStack->addWidget(MSFG, 0, 0);
  buildSettings(gridHost);
  gridStack->addWidget(fraSet, 0, 0);
  buildLayers(gridHost);
  gridStack->addWidget(fraLayer, 0, 0);
  buildSideFrames(gridHost);
  gridStack->addWidget(fShift, 0, 0, Qt::AlignTop | Qt::AlignLeft);
  gridStack->addWidget(ff5, 0, 0, Qt::AlignTop | Qt::AlignLeft);
  // The settings and layer frames take the grid's place and its room: opening one never makes
  // the window taller.
  for (QWidget* f : std::initializer_list<QWidget*>{fraSet, fraLayer})
    f->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  top->addWidget(gridHost, 1, 0, 3, 1);

  // Chainage, datum and the buttons beside the grid.
  auto* under = new QHBoxLayout;
  lblChnCap = new Label("Cha&inage:-", b);
  txtChn = box(b, {}, "Type Chainage in 00-000 format. (Like 02-540.)");
  txtChn->setMaxLength(schema::textSize(schema::lsect(), "Chn"));
  lblDtmCap = new Label("Datum:-", b);
  txtDtm = box(b);
  cmdTitle = new CommandButton("T..", b);
  cmdShifting = new CommandButton("Shift", b);
  cmdLayer = new CommandButton("Layer", b);
  cmdExport = new CommandButton("Export (Contour)", b);
  for (QWidget* w : std::initializer_list<QWidget*>{lblChnCap, txtChn, lblDtmCap, txtDtm, cmdTitle,
                                                    cmdShifting, cmdLayer, cmdExport})
    under->addWidget(w);
  top->addLayout(under, 4, 0);

  // Volumes and the window's own print lines.
  auto* vols = new QHBoxLayout;
  for (const char* c : {"Fill=", "Cut=", "Gut="}) vols->addWidget(lblQ.add(new Label(c, b)));
  lblQ[2].setVisible(false);
  lblPrint = new Label("", b);
  vols->addWidget(lblPrint, 1);
  top->addLayout(vols, 5, 0);

  // Chainage list and its buttons.
  fChn = new Frame("Chainages", b);
  auto* fc = new QGridLayout(fChn);
  lstChn = new forms::ListBox(fChn);
  lstChn->setSorted(true);
  // Every entry is one chainage text of one height: the view need not measure each of a long
  // road's entries before it first shows.
  lstChn->setUniformItemSizes(true);
  lstChn->setMultiSelect(forms::ListBox::Extended);
  lstChn->setToolTipText("List of Chainages (Double click to see the readings)");
  lstChn->setFixedWidth(150);  // wide enough for "000-000.000XX"; the panels need the rest
  cmdRmvX = new CommandButton("Remove-X", fChn);
  cmdRmvX->setToolTipText("Remove the Duplex chainaes.");
  cmdBtChn = new CommandButton("...", fChn);
  cmdBtChn->setToolTipText("Insert Imaginery Chainage");
  cmdDel = new CommandButton("Del", fChn);
  cmdDel->setToolTipText("Delete the Selected Chainage");
  cmdRen = new CommandButton("Ren", fChn);
  cmdRen->setToolTipText("Rename the selected chainage");
  fc->addWidget(lstChn, 0, 0, 1, 4);
  fc->addWidget(cmdRmvX, 1, 0, 1, 2);
  fc->addWidget(cmdBtChn, 1, 2, 1, 2);
  fc->addWidget(cmdDel, 2, 0, 1, 2);
  fc->addWidget(cmdRen, 2, 2, 1, 2);
  top->addWidget(fChn, 1, 1, 3, 1);

  // Command frames: f1 outside edit mode, f2 and f3 in it.
  auto* cmds = new QVBoxLayout;
  f1 = new Frame("", b);
  auto* l1 = new QVBoxLayout(f1);
  cmdExit = new CommandButton("C&lose", f1);
  cmdstat = new CommandButton("S&tatement", f1);
  cmdLSect = new CommandButton("L-Sect", f1);
  cmdEdit = new CommandButton("&Edit", f1);
  cmdNew = new CommandButton("&New", f1);
  cmdNew->setToolTipText("For Next/New Chainage");
  for (auto* c : {cmdExit, cmdstat, cmdLSect, cmdEdit, cmdNew}) l1->addWidget(c);
  f2 = new Frame("", b);
  auto* l2 = new QVBoxLayout(f2);
  cmdCancel = new CommandButton("C&ancel", f2);
  cmdClr = new CommandButton("Clear", f2);
  cmdSave = new CommandButton("&Save", f2);
  cmdCal = new CommandButton("Cal", f2);
  cmdChk = new CommandButton("&Check", f2);
  for (auto* c : {cmdCancel, cmdClr, cmdSave, cmdCal, cmdChk}) l2->addWidget(c);
  f3 = new Frame("", b);
  auto* l3 = new QVBoxLayout(f3);
  cmdDelRow = new CommandButton("- R&ow", f3);
  cmdAddRow = new CommandButton("+ Ro&w", f3);
  l3->addWidget(cmdDelRow);
  l3->addWidget(cmdAddRow);
  cmds->addWidget(f1);
  cmds->addWidget(f2);
  cmds->addWidget(f3);

  FMain = new Frame("Drawing Scale", b);
  auto* lm = new QGridLayout(FMain);
  cboScale = combo(FMain, ComboBox::DropDownCombo, {"50", "100", "200", "250", "400", "500"}, "100");
  cmdDraw = new CommandButton("&Draw", FMain);
  lm->addWidget(new Label("1 Unit =", FMain), 0, 0, 1, 2);
  lm->addWidget(cboScale, 1, 0);
  lm->addWidget(new Label("Cm.", FMain), 1, 1);
  lm->addWidget(cmdDraw, 2, 0, 1, 2);
  cmds->addWidget(FMain);
  cmds->addStretch(1);
  // The column keeps one width whichever frames edit mode shows, so the panels beside it stay put.
  auto* cmdColumn = new QWidget(b);
  cmdColumn->setLayout(cmds);
  cmds->setContentsMargins(0, 0, 0, 0);
  int columnWidth = 0;
  for (QWidget* f : std::initializer_list<QWidget*>{f1, f2, f3, FMain})
    columnWidth = std::max(columnWidth, f->sizeHint().width());
  cmdColumn->setFixedWidth(columnWidth);
  top->addWidget(cmdColumn, 1, 2, 3, 1);

  // Areas of the section.
  Frame1 = new Frame("Area of ", b);
  auto* la = new QGridLayout(Frame1);
  const char* colHeads[] = {"Filling", "Cutting", "Gutter"};
  const char* rowHeads[] = {"Left", "Right", "Total"};
  for (int c = 0; c < 3; ++c) la->addWidget(new Label(colHeads[c], Frame1), 0, c + 1);
  for (int r = 0; r < 3; ++r) la->addWidget(new Label(rowHeads[r], Frame1), r + 1, 0);
  Label** cells[3][3] = {{&lblFL, &lblCL, &lblGL}, {&lblFR, &lblCR, &lblGR}, {&lblFT, &lblCT, &lblGT}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      *cells[r][c] = new Label("", Frame1);
      (*cells[r][c])->setMinimumWidth(50);
      la->addWidget(*cells[r][c], r + 1, c + 1);
    }
  top->addWidget(Frame1, 4, 1, 2, 2);

  // Design panels. Every box keeps its place whatever Mirror and Work Complete show, so the
  // panels ask for one height for every section; they scroll only on a screen too small for the
  // window, which then never grows past it.
  auto* panelScroll = new PanelScroll(b);
  auto* panels = new QWidget(panelScroll);
  buildPanels(panels);
  panelScroll->setWidget(panels);
  top->addWidget(panelScroll, 0, 3, 6, 1);
  top->setColumnStretch(0, 1);
  top->setRowStretch(1, 1);
  fChn->setMaximumWidth(230);
  txtChn->setMinimumWidth(80);
  txtDtm->setMaximumWidth(70);

  // Handlers of this window's own commands.
  cmdExit->onClick = [this] { cmdexit_Click(); };
  cmdEdit->onClick = [this] { cmdEdit_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdCancel->setCancel(true);
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdOK->onKeyPress = [this](int& k) { cmdOK_KeyPress(k); };
  cmdcolor->onClick = [this] { cmdcolor_Click(); };
  UpDn.bind(&forms::UpDown::onChange, [this](int i) { UpDn_Change(i); });
  txtCol.bind(&TextBox::onLostFocus, [this](int i) { txtCol_LostFocus(i); });
  chkFLD->onClick = [this] { chkFLD_Click(); };
  chkGLD->onClick = [this] { chkGLD_Click(); };
  txPName->onLostFocus = [this] { txPName_LostFocus(); };
  cmdCancel1->onClick = [this] { ff5->setVisible(false); };
  cmdCancl->onClick = [this] { fShift->setVisible(false); };

  cmdstat->onClick = [] {
    if (const auto& show = road::statementWindowHook()) show();
  };
  // Commands of other windows: the longitudinal section, the check and the area calculation,
  // the drawing. They are wired by those windows' code.
  for (auto* later : {cmdLSect, cmdChk, cmdCal, cmdDraw, cmdTitle, cmdStart, cmdDwg})
    later->setEnabled(false);
  cmdLSect->setEnabled(static_cast<bool>(lsectWindowHook()));
  cmdLSect->onClick = [] {
    if (const auto& show = lsectWindowHook()) show();
  };
  cmdLSect->onKeyPress = [](int& KeyAscii) {
    if (KeyAscii != 'a') return;  // lower case only; every other key does nothing here
    if (const auto& show = canalWindowHook()) show();
  };
  wireCheckHandlers();
  wireDrawHandlers();
}

void frmMain::buildPanels(QWidget* host) {
  auto* lay = new QVBoxLayout(host);
  lay->setContentsMargins(0, 0, 0, 0);

  fRW = new Frame("Formation Width", host);
  auto* lw = new QGridLayout(fRW);
  optWTot = new OptionButton("Total", fRW);
  optWLR = new OptionButton("Left", fRW);
  optWLR->setValue(true);
  txtTW = box(fRW, {}, "Total Formation Width");
  txtLW = box(fRW, {}, "Left side Formation Width.");
  txtRW = box(fRW, {}, "Right side Formation width");
  txtLW->setEnabled(false);
  txtRW->setEnabled(false);
  lw->addWidget(optWTot, 0, 0);
  lw->addWidget(txtTW, 0, 1);
  lw->addWidget(optWLR, 1, 0);
  lw->addWidget(txtLW, 1, 1);
  lw->addWidget(txtRW, 1, 2);
  lay->addWidget(fRW);

  fG = new Frame("Gutter", host);
  auto* lg = new QGridLayout(fG);
  chkLG = new CheckBox("Gutter", fG);
  chkLG->setToolTipText("for Left Gutter");
  chkRg = new CheckBox("Gutter", fG);
  chkRg->setToolTipText("for Right Gutter.");
  chkLG->setValue(1);
  chkRg->setValue(1);
  cmdTW = new CommandButton("T.W.", fG);
  cmdTW->setToolTipText("TOP WIDTH for Calculating Inner & Outer Side Slope of Gutter.");
  // The button takes the corner beside the two check boxes rather than a row of its own.
  lg->addWidget(cmdTW, 0, 0);
  lg->addWidget(chkLG, 0, 1);
  lg->addWidget(chkRg, 0, 2);
  struct Row {
    const char* label;
    forms::ControlArray<TextBox>* arr;
    const char* value;
    const char* tips[2];
  };
  Row rows[] = {
      {"Depth/Height:", &txtDDrn, "1", {"Left Gutter's Depth or Height.", "Right Gutter's Depth or Height."}},
      {"Bottom Width:", &txtWDrn, "0.5", {"", ""}},
      {"Inner Side Slp:", &txtGSlp, "0.5", {"", ""}},
      {"Outer Side Slp:", &txtGOSlp, "0.5", {"", ""}},
      {"Dist(Gut-OutPt):",
       &txtDGNp,
       "0",
       {"Left side Dist between Gutter and null point.", "Right side Dist between Gutter and null point."}}};
  int r = 1;
  for (auto& row : rows) {
    lg->addWidget(new Label(row.label, fG), r, 0);
    for (int s = 0; s < 2; ++s) lg->addWidget(row.arr->add(box(fG, row.value, row.tips[s])), r, s + 1);
    ++r;
  }
  lay->addWidget(fG);

  chkWC = new CheckBox("Work Complete", host);
  chkWC->setToolTipText("If you Know the exact reading of null point then Give information");
  fWC = new Frame("", host);
  auto* lc = new QGridLayout(fWC);
  lc->addWidget(new Label("Offset:", fWC), 0, 1);
  lc->addWidget(new Label("Meet RL", fWC), 0, 2);
  txtLOft = box(fWC);
  txtLrl = box(fWC);
  txtROft = box(fWC);
  txtRrl = box(fWC);
  lc->addWidget(new Label("Left", fWC), 1, 0);
  lc->addWidget(txtLOft, 1, 1);
  lc->addWidget(txtLrl, 1, 2);
  lc->addWidget(new Label("Right", fWC), 2, 0);
  lc->addWidget(txtROft, 2, 1);
  lc->addWidget(txtRrl, 2, 2);
  fWC->setVisible(false);

  F4 = new Frame("Camber", host);
  auto* l4 = new QGridLayout(F4);
  struct CRow {
    const char* label;
    forms::ControlArray<TextBox>* arr;
    const char* value;
    const char* tips[2];
    bool enabled;
  };
  CRow crows[] = {
      {"Crg. Wt:", &txtCamWt, "1.875", {"Carriage Way Width.", "Right Carriageway Width"}, true},
      {"Cmb. Ht:", &txtCamHt, "0.09", {"Carriageway Camber Height", "Carriageway Camber Height"}, false},
      {"Shld.Ht:", &txtCamber, "0.09", {"Shoulder Height.", "Right Shoulder Height."}, false},
      {"Ex.Carrage",
       &txtExCamWt,
       "1.8",
       {"Width of Existing Carriageway.", "Right Width of Existing Carriageway."},
       false},
      {"%-%", &txtCrgCam, "3", {"Camber Slope in %ge", "Camber Slope in %ge"}, true},
      {"", &txtSldCam, "5", {"Shoulder Slope in %ge", "Shoulder Slope in %ge"}, true}};
  r = 0;
  for (auto& row : crows) {
    l4->addWidget(new Label(row.label, F4), r, 0);
    for (int s = 0; s < 2; ++s) {
      auto* t = row.arr->add(box(F4, row.value, row.tips[s]));
      t->setEnabled(row.enabled);
      if (s == 1) keepRoomWhenHidden(t);
      l4->addWidget(t, r, s + 1);
    }
    ++r;
  }
  chkPer = new CheckBox("Take %", F4);
  chkPer->setToolTipText("Camber and Shoulder Slope in Percentage.");
  chkPer->setValue(1);
  chkMirror = new CheckBox("Mirror", F4);
  chkMirror->setToolTipText("to take EQUAL Readings.(Left=Right)");
  chkMirror->setValue(1);
  chkExCamWt = new CheckBox("eX", F4);
  chkExCamWt->setToolTipText("for Existing Carriageway.");
  chkMid = new CheckBox("Mid Area", F4);
  chkMid->setVisible(false);
  lblDontTake = new Label("Don't Take", F4);
  lblDontTake->setVisible(false);
  l4->addWidget(chkPer, r, 0);
  l4->addWidget(chkMirror, r, 1);
  l4->addWidget(chkExCamWt, r, 2);
  ++r;
  l4->addWidget(chkMid, r, 0);
  l4->addWidget(lblDontTake, r, 0);
  for (int s = 0; s < 2; ++s) {
    auto* t = txtMidA.add(box(F4, "1.8"));
    t->setEnabled(false);
    t->setVisible(false);
    if (s == 1) keepRoomWhenHidden(t);
    l4->addWidget(t, r, s + 1);
  }
  lay->addWidget(F4);

  FSlv = new Frame("Super Elev.", host);
  FSlv->setToolTipText("For Super Elevation");
  auto* lv = new QHBoxLayout(FSlv);
  optN = new OptionButton("None", FSlv);
  optN->setToolTipText("No Super-Elevation.");
  optR = new OptionButton("Right", FSlv);
  optR->setToolTipText("Right side (up) SuperElevation");
  optL = new OptionButton("Left", FSlv);
  optL->setToolTipText("Left side (up) SuperElevation");
  optN->setValue(true);
  lv->addWidget(optN);
  lv->addWidget(optR);
  lv->addWidget(optL);
  // Work Complete stands beside the super-elevation, over the boxes it swaps.
  auto* superRow = new QHBoxLayout;
  superRow->addWidget(FSlv);
  superRow->addWidget(chkWC);
  lay->addLayout(superRow);

  FSlp = new Frame("Slopes ( X : 1 )", host);
  auto* ls = new QGridLayout(FSlp);
  cboCut = combo(FSlp, ComboBox::DropDownCombo, {"0.5", "1.0", "1.5", "2.0"}, "1.0");
  cboCut->setToolTipText("Slope in Cutting");
  cboFill = combo(FSlp, ComboBox::DropDownCombo, {"1.0", "1.5", "2.0", "2.5", "3.0"}, "2.0");
  cboFill->setToolTipText("Slope in Filling");
  ls->addWidget(new Label("Cutting", FSlp), 0, 0);
  ls->addWidget(cboCut, 0, 1);
  ls->addWidget(new Label("Filling", FSlp), 1, 0);
  ls->addWidget(cboFill, 1, 1);
  // Work Complete shows the meeting points in place of the side slopes: both take one place,
  // as large as the larger of them, whichever is shown.
  auto* swapped = new QGridLayout;
  for (QWidget* f : std::initializer_list<QWidget*>{fWC, FSlp}) {
    keepRoomWhenHidden(f);
    swapped->addWidget(f, 0, 0);
  }
  lay->addLayout(swapped);
  lay->addStretch(1);
}

void frmMain::buildSettings(QWidget* host) {
  fraSet = new Frame("", host);
  auto* l = new QGridLayout(fraSet);
  int r = 0;
  auto labelled = [&](const char* caption, QWidget* w) {
    l->addWidget(new Label(caption, fraSet), r, 0);
    l->addWidget(w, r, 1);
    ++r;
  };
  cboKmDgt = combo(fraSet, ComboBox::DropDownCombo, {"2", "3", "4"}, "2");
  labelled("Km. Digit:", cboKmDgt);
  cboCIncr = combo(fraSet, ComboBox::DropDownCombo, {"10", "15", "20", "25", "30", "50", "100"}, "25");
  labelled("Chainage Increment:", cboCIncr);
  cboRound =
      combo(fraSet, ComboBox::DropDownCombo, {"0.001", "0.005", "0.01", "0.05", "0.1", "0.5", "1"}, "0.005");
  labelled("Round Figer :", cboRound);
  cboDgOft = combo(fraSet, ComboBox::DropDownList, {"0", "1", "2", "3"});
  labelled("Number of Digits for Offset :", cboDgOft);
  lblFillTxt = new Label("Word for Filling/Embankment", fraSet);
  txtFillTxt = box(fraSet, "Filling");
  l->addWidget(lblFillTxt, r, 0);
  l->addWidget(txtFillTxt, r, 1);
  ++r;
  lblFillTxt->setVisible(false);
  txtFillTxt->setVisible(false);
  txtTmpl = box(fraSet, "13");
  labelled("Mid(0.00) Reading X-Coord.", txtTmpl);

  chkAlignment = new CheckBox("Offset alignment according to side", fraSet);
  chkAlignment->setVisible(false);
  chkDist = new CheckBox("Keep Miniumn Distance between TEXT", fraSet);
  chkDist->setValue(1);
  txtDist = box(fraSet, "0.25");
  chkCOS = new CheckBox("Close Open CSection", fraSet);
  chkNilQty = new CheckBox("Don't Write -Nil- Qty.", fraSet);
  chkNilQty->setValue(1);
  chkGut = new CheckBox("Take Gutter Only When end point in Cutting.", fraSet);
  chkGut->setValue(1);
  chkSameGrl = new CheckBox("Increase Offset with Same GRL.", fraSet);
  chkNewSame = new CheckBox("Maintain Same OFFSETS for New Chainage", fraSet);
  l->addWidget(chkAlignment, r++, 0, 1, 2);
  l->addWidget(chkDist, r, 0);
  l->addWidget(txtDist, r++, 1);
  for (auto* c : {chkCOS, chkNilQty, chkGut, chkSameGrl, chkNewSame}) l->addWidget(c, r++, 0, 1, 2);

  Frame3 = new Frame("Area Settings", fraSet);
  auto* l3 = new QVBoxLayout(Frame3);
  for (const char* c : {"Area Calculation Details", "Area Details", "Total Area", "No Area Display"})
    l3->addWidget(optArea.add(new OptionButton(c, Frame3)));
  optArea[0].setValue(true);
  l3->addWidget(new Label("Number of Digits for Area", Frame3));
  cboDigit = combo(Frame3, ComboBox::DropDownList, {"0", "1", "2", "3"});
  l3->addWidget(cboDigit);
  l->addWidget(Frame3, 0, 2, 6, 1);

  Frame4 = new Frame("Offset Increment", fraSet);
  auto* l4 = new QHBoxLayout(Frame4);
  optTy = new OptionButton("Typing", Frame4);
  optFx = new OptionButton("Fix.", Frame4);
  optTy->setValue(true);
  txtOIncr = box(Frame4);
  l4->addWidget(optTy);
  l4->addWidget(optFx);
  l4->addWidget(txtOIncr);
  l->addWidget(Frame4, 6, 2, 2, 1);

  Frame2 = new Frame("Color Settings:", fraSet);
  auto* l2 = new QGridLayout(Frame2);
  const char* colours[] = {"Ground Line:", "Formation Line:", "G. R. L. Text:", "F. R. L. Text:",
                           "Offset Text:", "Height Text:",    "Cutting Text:"};
  for (int k = 0; k < 7; ++k) {
    l2->addWidget(new Label(colours[k], Frame2), k, 0);
    l2->addWidget(txtCol.add(box(Frame2, "ByLayer")), k, 1);
    auto* u = UpDn.add(new forms::UpDown(Frame2));
    u->setRange(0, 256);
    u->setValue(256);
    l2->addWidget(u, k, 2);
  }
  chkFLD = new CheckBox("Dashed Formation Line", Frame2);
  chkFLD->setValue(1);
  chkGLD = new CheckBox("Dashed Ground Line", Frame2);
  cmdcolor = new CommandButton("All Colors \"ByLayer\"", Frame2);
  l2->addWidget(chkFLD, 7, 0, 1, 3);
  l2->addWidget(chkGLD, 8, 0, 1, 3);
  l2->addWidget(cmdcolor, 9, 0, 1, 3);
  // Under the area and offset frames rather than beside them: side by side the three columns
  // made the window wider than the screen.
  l->addWidget(Frame2, 8, 2, std::max(r - 8, 1) + 1, 1);

  cmdOK = new CommandButton("OK", fraSet);
  l->addWidget(cmdOK, std::max(r, 9) + 1, 2);
  fraSet->setVisible(false);
}

void frmMain::buildLayers(QWidget* host) {
  fraLayer = new Frame("Layers(Top to Bottom)", host);
  auto* l = new QGridLayout(fraLayer);
  // Two heading lines, "Widths" centred over its "Left" and "Right", each heading at the foot of
  // its line so that it stands right over its column.
  auto heading = [&](const char* text, int row, int col, int cols, Qt::Alignment across) {
    auto* h = new Label(text, fraLayer);
    h->setAlignment(across | Qt::AlignBottom);
    l->addWidget(h, row, col, 1, cols);
  };
  heading("Widths", 0, 3, 2, Qt::AlignHCenter);
  const char* heads[] = {"", "Name", "Height", "Left", "Right", "Color", "Area"};
  for (int c = 1; c < 7; ++c) heading(heads[c], 1, c, 1, Qt::AlignLeft);
  constexpr int firstRow = 2;
  const char* names[] = {"B.T.", "B.B.M.", "WBM-1", "WBM-2", "WBM-3", "", "", "", "", ""};
  const char* heights[] = {"0.020", "0.075", "0.075", "0.150", "0.300",
                           "0.300", "0.300", "0.300", "0.300", "0.300"};
  for (int i = 0; i < 10; ++i) {
    int row = firstRow + i;
    l->addWidget(chkLayer.add(new CheckBox(std::to_string(i + 1), fraLayer)), row, 0);
    l->addWidget(txtLay.add(box(fraLayer, names[i])), row, 1);
    txtLay[i].setMaxLength(schema::textSize(schema::nlay(), "L" + std::to_string(i) + "n"));
    l->addWidget(txtLyrH.add(box(fraLayer, heights[i])), row, 2);
    if (i < 9) {
      auto* wl = txtLyrWL.add(box(fraLayer));
      auto* wr = txtLyrWR.add(box(fraLayer));
      wl->setLocked(i < 2);
      wr->setLocked(i < 2);
      l->addWidget(wl, row, 3);
      l->addWidget(wr, row, 4);
      wl->setVisible(false);
      wr->setVisible(false);
    } else {
      l->addWidget(new Label("Full Length", fraLayer), row, 3, 1, 2);
    }
    l->addWidget(txtLColor.add(box(fraLayer, "256")), row, 5);
    l->addWidget(lblArea.add(new Label("", fraLayer)), row, 6);
    txtLay[i].setVisible(false);
    txtLyrH[i].setVisible(false);
    txtLColor[i].setVisible(false);
    lblArea[i].setVisible(false);
  }
  chkArea = new CheckBox("With Area Detail", fraLayer);
  cmdClear = new CommandButton("Clear All", fraLayer);
  cmdLyrOK = new CommandButton("OK", fraLayer);
  cmdLyrCancel = new CommandButton("Cancel", fraLayer);
  const int buttonRow = firstRow + 10, sideCutRow = buttonRow + 1;
  l->addWidget(chkArea, buttonRow, 0, 1, 2);
  l->addWidget(cmdClear, buttonRow, 2);
  l->addWidget(cmdLyrOK, buttonRow, 4);
  l->addWidget(cmdLyrCancel, buttonRow, 5);
  auto* sideCut = new Label("For side Cut (Widening)", fraLayer);
  sideCut->setVisible(false);
  l->addWidget(sideCut, sideCutRow, 0, 1, 2);
  const char* sides[] = {"Left Side Depth", "Right Side Depth"};
  for (int s = 0; s < 2; ++s) {
    auto* c = chkSideCut.add(new CheckBox(sides[s], fraLayer));
    auto* t = txtSideCut.add(box(fraLayer));
    c->setVisible(false);
    t->setVisible(false);
    l->addWidget(c, sideCutRow, 2 + 2 * s);
    l->addWidget(t, sideCutRow, 3 + 2 * s);
  }
  // The frame takes the grid's height: the room its rows leave stays below them, not between
  // the headings and the first row.
  l->setRowStretch(sideCutRow + 1, 1);
  fraLayer->setVisible(false);
}

void frmMain::buildSideFrames(QWidget* host) {
  fShift = new Frame("Shifting", host);
  auto* ls = new QGridLayout(fShift);
  optSLeft = new OptionButton("Left Side", fShift);
  optSRight = new OptionButton("Right Side", fShift);
  txtShift = box(fShift);
  cmdShift = new CommandButton("Shift", fShift);
  cmdCancl = new CommandButton("Cancel", fShift);
  ls->addWidget(optSLeft, 0, 0);
  ls->addWidget(optSRight, 0, 1);
  ls->addWidget(new Label("Shifting Distance :", fShift), 1, 0);
  ls->addWidget(txtShift, 1, 1);
  ls->addWidget(cmdShift, 2, 0);
  ls->addWidget(cmdCancl, 2, 1);
  fShift->setVisible(false);

  ff5 = new Frame("Automatic Calculations:", host);
  auto* la = new QGridLayout(ff5);
  cboFrChn = new ComboBox(ComboBox::DropDownList, ff5);
  cboToChn = new ComboBox(ComboBox::DropDownList, ff5);
  la->addWidget(new Label("From Chainage:", ff5), 0, 0);
  la->addWidget(cboFrChn, 0, 1);
  la->addWidget(new Label("To Chainage:", ff5), 1, 0);
  la->addWidget(cboToChn, 1, 1);
  const char* options[] = {"Save Data While Calculation", "Draw Sections to AutoCAD",
                           "Give Massage for not Completion"};
  for (int k = 0; k < 3; ++k) la->addWidget(chkSS.add(new CheckBox(options[k], ff5)), 2 + k, 0, 1, 2);
  cmdStart = new CommandButton("&Start", ff5);
  cmdCancel1 = new CommandButton("&Cancel", ff5);
  cmdDwg = new CommandButton("Clear Drawing", ff5);
  la->addWidget(cmdStart, 5, 0);
  la->addWidget(cmdCancel1, 5, 1);
  la->addWidget(cmdDwg, 6, 0, 1, 2);
  ff5->setVisible(false);
}

// --- load and connection ---------------------------------------------------------------------

void frmMain::formLoad() {
  Initl();
  cboDgOft->setListIndex(2);
  RndStp = static_cast<float>(roundingStepOf(cboRound->text()).value);
  AskUser = true;
  WarnNoMeet = true;
  BatchDraw = false;
  NoBatch = true;
  AreaDgt = 1;
  AcadOn = false;
  Dsb();
}

bool frmMain::openProject(const std::string& projectFolder) {
  road::PrjPath = road::withTrailingSeparator(projectFolder);
  road::clearNewProjectFlag();
  try {
    Conct();
    // The project's name.
    try {
      if (road::RsDddd.recordCount() > 0) {
        road::RsDddd.moveFirst();
        txPName->setText(road::projectLine(road::IsN(road::RsDddd, "dddd").toText()));
        txPName->setToolTipText(txPName->text());
      }
    } catch (const dao::Error& e) {
      if (!e.isNoCurrentRecord()) throw;
    }
    CurSd = "C";
    fillChainageList();
  } catch (const std::exception& e) {
    // Nothing half-loaded stays: the project is closed and the window goes away unseen.
    forms::ui().msgBox(describe(e));
    road::closeProject();
    closing_ = true;
    forms::unload(*this);
    return false;
  }
  showModeless();
  if (lstChn->listCount() == 0)
    cmdNew->setFocus();
  else
    lstChn->setFocus();
  cmdDraw->setCaption("Connect AutoCA&D");
  CorrMade = false;
  readSetup();
  CQty();
  return true;
}

void frmMain::Conct() {
  road::connectProject(road::PrjPath);
  lblPath->setCaption(road::PrjPath);
  lblPath->setToolTipText(road::PrjPath);
}

void frmMain::fillChainageList() {
  lstChn->clear();
  auto& rs = road::RsLSect;
  if (rs.recordCount() > 0) {
    rs.moveFirst();
    // One column read in the cursor's order, not every field of every row.
    std::vector<std::string> chainages;
    for (const dao::Value& v : rs.column("Chn")) {
      std::string chn = v.isNull() ? std::string() : v.toText();
      if (!chn.empty()) chainages.push_back(std::move(chn));
    }
    lstChn->addItems(chainages);
    // The cursor ends past its last row, as the walk over the table that listed them left it.
    rs.moveLast();
    rs.moveNext();
  }
  if (lstChn->listCount() > 0) lstChn->setListIndex(lstChn->listCount() - 1);
}

void frmMain::Initl() {
  MSFG->setRows(2);
  for (int c = 0; c < 8; ++c) {
    MSFG->setTextMatrix(0, c, kHeadings[c].text);
    MSFG->setColWidth(c, kHeadings[c].width);
    MSFG->setCellAlignment(0, c, c < 7 ? forms::AlignCenterCenter : forms::AlignLeftCenter);
    if (c < 7) MSFG->setCellFontBold(0, c, true);
  }
  MSFG->setTextMatrix(1, 0, "Center");
  MSFG->setTextMatrix(1, 1, "0");
  MSFG->setCellAlignment(1, 1,
                         chkAlignment->value() == 1 ? forms::AlignCenterCenter : forms::AlignRightCenter);
  for (int c : {2, 3, 4, 5, 6, 7}) MSFG->setTextMatrix(1, c, "");
  CurSd = "L";
}

// --- edit mode -------------------------------------------------------------------------------

bool frmMain::editMode() const { return f1->isHidden(); }

void frmMain::Enb() {
  f1->setVisible(false);
  f2->setVisible(true);
  f3->setVisible(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{fRW, fG, FSlp, F4, FSlv, fWC, chkWC, txtChn, cmdShifting, cmdLayer})
    w->setEnabled(true);
  fChn->setEnabled(false);
  lstChn->setEnabled(false);
  mnuFile->setEnabled(false);
  mnuHelp->setEnabled(false);
}

void frmMain::Dsb() {
  f2->setVisible(false);
  f3->setVisible(false);
  f1->setVisible(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{fRW, fG, FSlp, F4, FSlv, fWC, chkWC, txtChn, cmdShifting, cmdLayer})
    w->setEnabled(false);
  fChn->setEnabled(true);
  lstChn->setEnabled(true);
  mnuFile->setEnabled(true);
  mnuHelp->setEnabled(true);
}

void frmMain::cmdEdit_Click() {
  MSFG->setVisible(true);
  if (vb::Trim(txtChn->text()).empty()) {
    forms::ui().msgBox("1st Select Chainage which you want to EDIT...");
    return;
  }
  Enb();
  if (MSFG->rows() > 2) {
    int row = MSFG->row(), col = MSFG->col();
    CurSd = MSFG->textMatrix(MSFG->rows() - 1, 0) == "Left" ? "L" : "R";
    MSFG->setRow(row);
    MSFG->setCol(col);
  }
  OldSec = true;
  if (MSFG->isEnabled()) MSFG->setFocus();
}

void frmMain::cmdCancel_Click() {
  Dsb();
  cmdNew->setFocus();
}

// --- close -----------------------------------------------------------------------------------

void frmMain::showError(const std::exception& e) { forms::ui().msgBox(describe(e)); }

std::function<void()>& frmMain::queryWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmMain::levelBookWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmMain::previewWindowHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void()>& frmMain::layingWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmMain::planWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmMain::lsectWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmMain::canalWindowHook() {
  static std::function<void()> h;
  return h;
}

// The window changes stored rows, which a section being edited would overwrite when saved (Ctrl+Q
// reaches the item while the File menu is disabled).
void frmMain::mnuQry_Click() {
  if (refuseWhileEditing() || !queryWindowHook()) return;
  // The reload shows the altered records. It meets again a refusal of the project file that the
  // window has just shown, and does not say it twice.
  const road::ShownRefusals shown;
  queryWindowHook()();
  lstChn_DblClick();
}

bool frmMain::refuseWhileEditing() {
  if (!editMode()) return false;
  forms::ui().msgBox("Current C/S is not saved, 1st save it");
  cmdSave->setFocus();
  return true;
}

void frmMain::cmdexit_Click() {
  if (closing_) return;
  if (refuseWhileEditing()) return;
  writeSetup();
  sV();
  closing_ = true;
  forms::unload(*this);
  finishClose();
}

void frmMain::queryUnload(bool& cancel) {
  if (closing_) return;
  if (refuseWhileEditing()) {
    cancel = true;
    return;
  }
  // The close box runs the close sequence.
  writeSetup();
  sV();
  closing_ = true;
  finishClose();
}

void frmMain::finishClose() {
  if (const auto& close = road::strataHooks().close) close();
  road::closeProject();
  road::onMainWindowClosed();
}

void frmMain::sV() {
  std::string first, last;
  if (lstChn->listCount() > 0) {
    first = lstChn->list(0);
    last = lstChn->list(lstChn->listCount() - 1);
  }
  road::sV(lblPath->caption(), txPName->text(), first, last);
}

// --- settings --------------------------------------------------------------------------------

road::SetupValues frmMain::setupValues() const {
  road::SetupValues v;
  // A colour box or chainage increment the settings would refuse is not carried to the next run:
  // the colour box as its refusal leaves it, the increment as the one in use.
  for (int k = 0; k < 7; ++k)
    v.colours[k] = road::checkColourText(txtCol[k].text(), {}).ok() ? txtCol[k].text() : "ByLayer";
  v.incr = road::checkChainageIncrement(cboCIncr->text()).ok() ? cboCIncr->text() : IncrInUse;
  v.area = -1;
  for (int k = 0; k < 4; ++k)
    if (optArea[k].value()) v.area = k;
  v.dashedFormation = chkFLD->value();
  v.dashedGround = chkGLD->value();
  v.gutterSlope = txtGSlp[0].text();
  v.digits = cboDigit->text();
  // A centre X the settings would refuse is not carried to the next run.
  v.tmpl = sectiondraw::checkTemplateX(txtTmpl->text()).ok() ? txtTmpl->text() : TmplInUse;
  v.nilQty = chkNilQty->value();
  v.sameGrl = chkSameGrl->value();
  return v;
}

void frmMain::applySetupValues(const road::SetupValues& v) {
  for (int k = 0; k < 7; ++k) txtCol[k].setText(v.colours[k]);  // the up-downs stay where they are
  cboCIncr->setText(v.incr);
  IncrInUse = v.incr;
  if (v.area >= 0 && v.area <= 3) optArea[v.area].setValue(true);
  // Clear first, then tick: each dashed line unticks the other when it is ticked.
  if (!v.dashedFormation) chkFLD->setValue(0);
  if (!v.dashedGround) chkGLD->setValue(0);
  if (v.dashedFormation) chkFLD->setValue(1);
  if (v.dashedGround) chkGLD->setValue(1);
  txtGSlp[0].setText(v.gutterSlope);
  cboDigit->setText(v.digits);
  txtTmpl->setText(v.tmpl);
  TmplInUse = v.tmpl;
  chkNilQty->setValue(v.nilQty);
  chkSameGrl->setValue(v.sameGrl);
}

void frmMain::readSetup() {
  try {
    auto file = sys::findFile(sys::programFolder(), road::kSetupFileName);
    cboDigit->setListIndex(3);
    if (!file) return;
    road::SetupValues v = setupValues();
    road::applySetupLines(sys::readLines(*file), v);
    applySetupValues(v);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmMain::writeSetup() {
  try {
    auto found = sys::findFile(sys::programFolder(), road::kSetupFileName);
    sys::writeLines(found ? *found : sys::programFolder() / road::kSetupFileName,
                    road::setupLines(setupValues()));
  } catch (const std::exception& e) {
    showError(e);  // reported; the close goes on
  }
}

void frmMain::mnuSettings_Click() {
  fraSet->setVisible(true);
  FMain->setVisible(false);
  MSFG->setVisible(false);
  cmdOK->setFocus();
}

void frmMain::cmdOK_Click() {
  // A setting that is no number of what it takes is refused by name, and the settings keep the one
  // in use and stay open on it: a centre X the drawing and the preview cannot place, a chainage
  // increment ("2O" would step New by 2 m), a rounding step ("5mm" would round every level to
  // 5 m, "1e38" every level to 0) or an offset increment ("5abc" would step new rows by 5 m).
  auto refused = [](const road::Checked& c, auto* box, const std::string& inUse, const std::string& kept) {
    if (c.ok()) return false;
    forms::ui().msgBox(c.refusal + " The settings keep " + kept + ".");
    box->setText(inUse);
    box->setFocus();
    return true;
  };
  if (refused(sectiondraw::checkTemplateX(txtTmpl->text()), txtTmpl, TmplInUse, TmplInUse)) return;
  if (refused(road::checkChainageIncrement(cboCIncr->text()), cboCIncr, IncrInUse, IncrInUse)) return;
  const road::Checked step = roundingStepOf(cboRound->text());
  if (refused(step, cboRound, RoundInUse, RoundInUse)) return;
  if (refused(road::checkNumber(txtOIncr->text(), road::Field::Single, "Offset Increment"), txtOIncr,
              OIncrInUse, OIncrInUse.empty() ? "none" : OIncrInUse))
    return;
  TmplInUse = txtTmpl->text();
  IncrInUse = cboCIncr->text();
  RoundInUse = cboRound->text();
  OIncrInUse = txtOIncr->text();
  fraSet->setVisible(false);
  FMain->setVisible(true);
  MSFG->setVisible(true);
  cmdAddRow->setVisible(true);
  cmdDelRow->setVisible(true);
  RndStp = static_cast<float>(step.value);
}

road::Checked frmMain::roundingStepOf(std::string_view text) { return fitting::roundingStepOf(text); }

void frmMain::cmdOK_KeyPress(int& KeyAscii) {
  if (KeyAscii != 7) return;
  for (QWidget* w : std::initializer_list<QWidget*>{chkAlignment, lblFillTxt, txtFillTxt, chkDist, txtDist})
    w->setVisible(true);
}

void frmMain::cmdcolor_Click() {
  for (int k = 0; k < 7; ++k) {
    UpDn[k].setValue(256);
    txtCol[k].setText("ByLayer");
  }
}

void frmMain::UpDn_Change(int Index) {
  int v = UpDn[Index].value();
  txtCol[Index].setText(v == 256 ? "ByLayer" : v == 0 ? "ByBlock" : std::to_string(v));
}

// A colour box holds "ByLayer", "ByBlock" or a colour number by the number rule: "&H1A" is not
// colour 26, nor "300" or a pasted run of digits any colour; such a text is named and the box
// becomes "ByLayer".
void frmMain::txtCol_LostFocus(int Index) {
  const road::Checked c =
      road::checkColourText(txtCol[Index].text(), road::kColourBoxNames[static_cast<size_t>(Index)]);
  if (c.ok()) return;
  forms::ui().msgBox(c.refusal);
  txtCol[Index].setText("ByLayer");
}

void frmMain::chkFLD_Click() {
  if (chkFLD->value() == 1) chkGLD->setValue(0);
}

void frmMain::chkGLD_Click() {
  if (chkGLD->value() == 1) chkFLD->setValue(0);
}

// --- project name, volumes, datum, contour ---------------------------------------------------

void frmMain::txPName_LostFocus() {
  if (closing_ || !road::RsDddd.isOpen()) return;
  try {
    road::RsDddd.moveFirst();
    // A project without lines has a log record first, shown as an empty name: it stays until a
    // name is typed.
    if (txPName->text().empty() && road::isLogRecord(road::IsN(road::RsDddd, "dddd").toText())) return;
    road::RsDddd.edit();
    road::RsDddd.set("dddd", txPName->text());
    road::RsDddd.update();
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmMain::CQty() {
  try {
    road::ChainageRange range = road::readRange(std::filesystem::path(road::PrjPath) / "tmp.tmp");
    road::Volumes v = road::averageEndAreas(road::rangeRows(road::DbRoad, range.from, range.to));
    lblQ[0].setCaption("Fill=" + road::objG2().Fm2(v.fill));
    lblQ[1].setCaption("Cut=" + road::objG2().Fm2(v.cut));
  } catch (const dao::Error& e) {
    if (!e.isNoCurrentRecord()) showError(e);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmMain::FndDtm() {
  std::string dtm = txtDtm->text();
  road::writeDatum(*MSFG, dtm);
  txtDtm->setText(dtm);
}

void frmMain::cmdExport_Click() {
  try {
    const std::filesystem::path file = sys::homeFolder() / "Contour.cnt";
    road::writeContourFile(file);
    std::string printed = lblPrint->caption();
    lblPrint->setCaption(printed.empty() ? road::contourOffsetsLine()
                                         : printed + "\n" + road::contourOffsetsLine());
    forms::ui().msgBox(file.string() + " is written");
  } catch (const std::exception& e) {
    showError(e);
  }
}
