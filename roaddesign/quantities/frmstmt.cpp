#include "roaddesign/quantities/frmstmt.h"

#include <algorithm>
#include <filesystem>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/dao/error.h"
#include "platform/forms/ui.h"
#include "platform/sheet/show.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/reportname.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/quantities/statement_book.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::Frame;
using forms::Label;
using forms::OptionButton;

namespace road {

HaulageHooks& haulageHooks() {
  static HaulageHooks hooks;
  return hooks;
}

}  // namespace road

namespace {

std::string describe(const std::exception& e) {
  if (auto* d = dynamic_cast<const dao::Error*>(&e)) return d->description();
  if (auto* f = dynamic_cast<const sys::FileError*>(&e)) return f->what();
  return e.what();
}

std::string projectName() {
  return forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
}

}  // namespace

frmStmt::frmStmt() {
  setCaption("Statement");
  auto* outer = new QVBoxLayout(body());

  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  auto label = [this, top](const char* caption) { top->addWidget(lbl.add(new Label(caption, body()))); };
  label("From Chn.");
  cboFrChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboFrChn);
  label("To Chn.");
  cboToChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboToChn);
  cmdShow = new CommandButton("&Show", body());
  top->addWidget(cmdShow);
  label("Number of Digits for Area");
  cboDigit = new ComboBox(ComboBox::DropDownList, body());
  for (const char* d : {"0", "1", "2", "3"}) cboDigit->addItem(d);
  top->addWidget(cboDigit);
  chkCutArea = new CheckBox("Cutting Without Gutter Area", body());
  top->addWidget(chkCutArea);
  chkImagine = new CheckBox("Create Imaginery C/S", body());
  top->addWidget(chkImagine);
  top->addStretch(1);

  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);
  MSFGS = new forms::FlexGridView(2, 2, 1, 1, body());
  middle->addWidget(MSFGS, 1);
  auto* side = new QVBoxLayout;
  middle->addLayout(side);

  Frame3 = new Frame("EXPORT", body());
  auto* ex = new QVBoxLayout(Frame3);
  chkGutter = new CheckBox("With Gutter Area", Frame3);
  chkLayer = new CheckBox("With Layer", Frame3);
  chkGFrl = new CheckBox("With Grl && Frl", Frame3);
  cmdExport = new CommandButton("&Export to Excel", Frame3);
  cmdDetail = new CommandButton("&Detail CSV File", Frame3);
  for (QWidget* c : std::initializer_list<QWidget*>{chkGutter, chkLayer, chkGFrl, cmdExport, cmdDetail})
    ex->addWidget(c);
  side->addWidget(Frame3);

  fraSet = new Frame("Settings", body());
  auto* st = new QGridLayout(fraSet);
  chkAll = new CheckBox("All in One", fraSet);
  st->addWidget(chkAll, 0, 0, 1, 2);
  const char* options[] = {"Km.Wise", "Sp. Distance", "Specify List"};
  for (int k = 0; k < 3; ++k) st->addWidget(optKm.add(new OptionButton(options[k], fraSet)), 1 + k, 0, 1, 2);
  cboSpDist = new ComboBox(ComboBox::DropDownList, fraSet);
  for (const char* d : {"2000", "1000", "500"}) cboSpDist->addItem(d);
  cboSpDist->setText("1000");
  st->addWidget(cboSpDist, 4, 0, 1, 2);
  fraSpList = new Frame({}, fraSet);
  auto* sp = new QGridLayout(fraSpList);
  sp->addWidget(new Label("From Chn.", fraSpList), 0, 0);
  cboFr = new ComboBox(ComboBox::DropDownCombo, fraSpList);
  sp->addWidget(cboFr, 0, 1);
  sp->addWidget(new Label("To Chn.", fraSpList), 1, 0);
  cboTo = new ComboBox(ComboBox::DropDownCombo, fraSpList);
  sp->addWidget(cboTo, 1, 1);
  cmdAdd = new CommandButton("Add to   List..", fraSpList);
  sp->addWidget(cmdAdd, 2, 0, 1, 2);
  st->addWidget(fraSpList, 5, 0, 1, 2);
  lstChn = new forms::ListBox(fraSet);
  st->addWidget(lstChn, 6, 0, 1, 2);
  cmdSetOK = new CommandButton("&OK", fraSet);
  st->addWidget(cmdSetOK, 7, 0, 1, 2);
  side->addWidget(fraSet);

  fQty = new Frame("Qty Rate && Amount", body());
  auto* q = new QGridLayout(fQty);
  cmdOK = new CommandButton("OK", fQty);
  q->addWidget(cmdOK, 0, 0);
  side->addWidget(fQty);
  side->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  cmdExp = new CommandButton("&Export", body());
  cmdSet = new CommandButton("S&ettings", body());
  cmdHollage = new CommandButton("&Haulage", body());
  cmdLayer = new CommandButton("&Layer", body());
  cmdLayers = new CommandButton("&Widths", body());
  cmdexit = new CommandButton("E&xit", body());
  for (auto* b : {cmdExp, cmdSet, cmdHollage, cmdLayer, cmdLayers, cmdexit}) bottom->addWidget(b);
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  bottom->addWidget(pbr1, 1);

  // Design state: the frames hidden, the chainage-list options hidden behind "All in One".
  for (Frame* f : {Frame3, fraSet, fraSpList, fQty}) f->setVisible(false);
  for (auto* o : optKm) o->setVisible(false);
  optKm[0].setValue(true);
  lstChn->setVisible(false);
  cboSpDist->setVisible(false);
  chkAll->setValue(1);
  pbr1->setVisible(false);

  cmdShow->onClick = [this] { cmdShow_Click(); };
  chkAll->onClick = [this] { chkAll_Click(); };
  chkCutArea->onClick = [this] { chkCutArea_Click(); };
  cmdExp->onClick = [this] { cmdExp_Click(); };
  cmdSet->onClick = [this] { cmdSet_Click(); };
  cmdSetOK->onClick = [this] { cmdSetOK_Click(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdHollage->onClick = [this] { cmdHollage_Click(); };
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };

  // Commands whose windows come with their own units.
  const road::HaulageHooks& h = road::haulageHooks();
  cmdHollage->setEnabled(h.grid && h.show);
  for (auto* later : {cmdLayer, cmdLayers, cmdDetail}) later->setEnabled(false);
  resize(1000, 600);
}

void frmStmt::formLoad() {
  try {
    road::layOutStatementGrid(*MSFGS);
    cboDigit->setListIndex(2);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

void frmStmt::formUnload(bool& cancel) {
  (void)cancel;
  cmdexit_Click();
}

void frmStmt::showGridAgain() {
  MSFGS->setRedraw(true);
  MSFGS->setVisible(true);
  pbr1->setVisible(false);
}

void frmStmt::cmdShow_Click() {
  const std::string from = cboFrChn->text(), to = cboToChn->text();
  try {
    road::StatementInput in = road::readStatementInput(road::DbRoad, from, to);
    if (in.empty()) return;
    road::StatementOptions o;
    o.digits = std::clamp(static_cast<int>(vb::Round(vb::Val(cboDigit->text()))), 0, 3);
    o.cutWithoutGutter = chkCutArea->value() == 1;
    o.imagine = chkImagine->value() == 1;
    o.kmDigits = road::objG2().kmDigits();
    pbr1->setValue(0);
    pbr1->setVisible(true);
    MSFGS->setVisible(false);
    MSFGS->setRedraw(false);
    int shown = -1;
    road::Statement s = road::makeStatement(in, o, [this, &shown](int percent) {
      if (percent == shown) return;
      shown = percent;
      pbr1->setValue(percent);
    });
    if (MSFGS->cols() != road::kStatementCols) road::layOutStatementGrid(*MSFGS);
    road::fillStatementGrid(*MSFGS, s);
    showGridAgain();
    if (fQty->visibleFlag()) QRA();
    sys::writeLines(std::filesystem::path(road::PrjPath) / "tmp.tmp", {from, to});
    stmtFrom_ = from;
    stmtTo_ = to;
  } catch (const std::exception& e) {
    showGridAgain();
    forms::ui().msgBox(dao::isNoCurrentRecord(e) ? "There is no Data Entry..." : describe(e));
  }
}

void frmStmt::QRA() {}

void frmStmt::chkAll_Click() {
  const bool show = chkAll->value() != 1;
  for (auto* o : optKm) o->setVisible(show);
  lstChn->setVisible(show);
}

void frmStmt::chkCutArea_Click() { cmdShow_Click(); }

void frmStmt::cmdExp_Click() {
  if (Frame3->visibleFlag()) {
    Frame3->setVisible(false);
    return;
  }
  Frame3->setVisible(true);
  cmdExport->setFocus();
}

void frmStmt::cmdSet_Click() { fraSet->setVisible(!fraSet->visibleFlag()); }

void frmStmt::cmdSetOK_Click() { fraSet->setVisible(false); }

void frmStmt::cmdOK_Click() { fQty->setVisible(false); }

void frmStmt::cmdHollage_Click() {
  if (MSFGS->rows() == 2) {
    forms::ui().msgBox("1st Press SHOW Button...");
    return;
  }
  const road::HaulageHooks& h = road::haulageHooks();
  if (!h.grid || !h.show) return;
  try {
    pbr1->setVisible(true);
    MSFGS->setVisible(false);
    road::copyStatementToHaulage(*MSFGS, h.grid(), [this](int percent) { pbr1->setValue(percent); });
    showGridAgain();
    h.show();
  } catch (const sys::FileError& e) {
    showGridAgain();
    if (e.number() != 70) forms::ui().msgBox(e.what());
  } catch (const std::exception& e) {
    showGridAgain();
    forms::ui().msgBox(describe(e));
  }
}

void frmStmt::cmdExport_Click() {
  const std::string from = cboFrChn->text(), to = cboToChn->text();
  if (std::string refusal = road::rangeNameRefusal(from, to); !refusal.empty()) {
    forms::ui().msgBox(refusal);
    return;
  }
  try {
    pbr1->setValue(1);
    pbr1->setVisible(true);
    MSFGS->setVisible(false);
    const road::StatementCopy copy = road::copyStatementForBook(*MSFGS);
    MSFGS->setVisible(true);
    road::StatementBookOptions o;
    o.levels = chkGFrl->value() == 1;
    o.gutter = chkGutter->value() == 1;
    o.layer = chkLayer->value() == 1;
    o.cutWithoutGutter = chkCutArea->value() == 1;
    const sheet::Workbook book = road::makeStatementBook(copy, projectName(), o, MSFGS->rows(),
                                                         [this](int percent) { pbr1->setValue(percent); });
    const sheet::ShowResult shown =
        sheet::show(book, road::rangeFile(road::PrjPath, "EarthWork", from, "TO", to));
    // A workbook open in the spreadsheet program speaks for itself; otherwise say where it is.
    if (!shown.save.saved || !shown.opened) forms::ui().msgBox(shown.message());
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
  showGridAgain();
  Frame3->setVisible(false);
}

void frmStmt::cmdexit_Click() {
  try {
    forms::unload(*this);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}
