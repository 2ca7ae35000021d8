/*
 * Computes the earthwork statement for a chainage range, shows it in a grid and passes it on to a
 * price panel, a workbook and the haulage window. cmdShow_Click is the centre: it reads the stored
 * data, makes the statement, fills the grid and then records the range, and formLoad and the
 * gutter tick box run it too. The panel, the workbook and the haulage transfer take their figures
 * back from the grid, so they depend on what was last shown there. The detail file instead reads
 * the stored data again.
 */
#include "roaddesign/quantities/frmstmt.h"

#include <algorithm>
#include <filesystem>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sheet/show.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/areadetail.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/quantities/frmstmtlyr.h"
#include "roaddesign/quantities/frmwidths.h"
#include "roaddesign/quantities/qra.h"
#include "roaddesign/quantities/reportname.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/quantities/statement_book.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/statement_hook.h"
#include "roaddesign/section/volumes.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "shared/project/chnlist.h"

using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::Frame;
using forms::Label;
using forms::OptionButton;

namespace road {

// The single instance is made on the first call, so another unit can install its functions
// whatever the order in which units start.
HaulageHooks& haulageHooks() {
  static HaulageHooks hooks;
  return hooks;
}

void connectStatementWindow() {
  statementWindowHook() = [] { forms::get<frmStmt>().showModal(); };
}

}  // namespace road

namespace {

using forms::describe;

// Headings and widths (twips) of the left/right detail layout.
struct Heading {
  const char* text;
  int width;
};
// Columns given a width of 1 twip are practically invisible but keep their place in the numbering.
// The count of 27 is repeated in cmdShow_KeyPress and must change together with this table.
constexpr Heading kDetail[27] = {{"", 340},         {"Chn.", 920},     {"GRL", 830},      {"FRL", 830},
                                 {"Ht.Emb", 700},   {"Dt.Cut", 700},   {"Dist.", 650},    {"LCt.Area", 700},
                                 {"LCt.Mean", 720}, {"LCt.Qnty", 720}, {"RCt.Area", 700}, {"RCt.Mean", 720},
                                 {"RCt.Qnty", 720}, {"LFl.Area", 700}, {"LFl.Mean", 720}, {"LFl.Qnty", 720},
                                 {"RFl.Area", 700}, {"RFl.Mean", 720}, {"RFl.Qnty", 720}, {"GutLRL", 1},
                                 {"GutRRL", 1},     {"L.Gut", 650},    {"R.Gut", 650},    {"TotGut", 650},
                                 {"G.Mean", 650},   {"GutQty", 700},   {"Layer", 380}};

// Gives an empty name when the main window isn't loaded, so an export can still run without it.
std::string projectName() {
  return forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
}

}  // namespace

// A number inside the range whose box was never added, such as 12, raises the same error 340 as
// one outside it. Loops over the boxes must therefore skip the gap from 12 to 19.
forms::TextBox& QraBoxes::operator[](int i) const {
  if (i < 0 || i > 20 || !boxes_[static_cast<size_t>(i)])
    throw forms::Error(340, "Control array element '" + std::to_string(i) + "' doesn't exist");
  return *boxes_[static_cast<size_t>(i)];
}

// The number isn't checked here, so the caller must keep it within 0 to 20.
forms::TextBox* QraBoxes::add(int i, forms::TextBox* box) {
  box->index = i;
  boxes_[static_cast<size_t>(i)] = box;
  return box;
}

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
  const char* heads[] = {"Quantity", "Rate", "Amount"};
  // Headings go in columns 1, 3 and 5, because columns 2 and 4 hold the X and = signs of the rows
  // below.
  for (int k = 0; k < 3; ++k) q->addWidget(lbl.add(new Label(heads[k], fQty)), 0, 1 + 2 * k);
  const char* items[] = {"Cutting", "Gutter", "Fill of Cut Matrl", "Fill of ext. Matrl"};
  auto qraBox = [this](int i) {
    auto* t = txtQRA.add(i, new forms::TextBox(fQty));
    t->setAlignment(Qt::AlignRight);
    t->setLocked(i < 4 || i > 7);  // only the rates are typed
    t->setMinimumWidth(80);
    return t;
  };
  // Row k holds quantity box k, rate box 4 + k and amount box 8 + k: the Gutter row, k = 1, has
  // boxes 1, 5 and 9. txtQRA_Change relies on the same offsets.
  for (int k = 0; k < 4; ++k) {
    q->addWidget(lbl.add(new Label(items[k], fQty)), 1 + k, 0);
    q->addWidget(qraBox(k), 1 + k, 1);
    q->addWidget(lbl.add(new Label("X", fQty)), 1 + k, 2);
    q->addWidget(qraBox(4 + k), 1 + k, 3);
    Label* eq = lbl.add(new Label("=", fQty));
    QFont bold = eq->font();
    bold.setBold(true);
    eq->setFont(bold);
    q->addWidget(eq, 1 + k, 4);
    q->addWidget(qraBox(8 + k), 1 + k, 5);
  }
  q->addWidget(lbl.add(new Label("Total", fQty)), 5, 4);
  q->addWidget(qraBox(20), 5, 5);
  cmdOK = new CommandButton("OK", fQty);
  q->addWidget(cmdOK, 6, 5);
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

  // Handlers are attached after the starting state is set, so none of the values set above can run
  // one while the window is still being built.
  cmdShow->onClick = [this] { cmdShow_Click(); };
  cmdShow->onKeyPress = [this](int& k) { cmdShow_KeyPress(k); };
  MSFGS->onKeyDown = [this](int& k, int shift) { MSFGS_KeyDown(k, shift); };
  // The numbers are written out because asking for a box from 12 to 19 would throw.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20})
    txtQRA[i].onChange = [this, i] { txtQRA_Change(i); };
  optKm.bind(&OptionButton::onClick, [this](int i) { optKm_Click(i); });
  cmdLayer->onClick = [this] { cmdLayer_Click(); };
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
  // The button's state is decided here, once, so both functions must be installed before this
  // window is constructed.
  cmdHollage->setEnabled(h.grid && h.show);
  cmdDetail->onClick = [this] { cmdDetail_Click(); };
  cmdLayers->onClick = [] { forms::get<frmWidths>().showModal(); };
  resize(1000, 600);
}

// The layout, the digits, the project's chainages, the remembered range, then its statement. A
// failure ends the opening there (a one-line tmp.tmp leaves the boxes as far as they were set).
void frmStmt::formLoad() {
  try {
    road::layOutStatementGrid(*MSFGS);
    // Chosen before the statement is run below, which reads this box; list index 2 is the text 2,
    // so areas start with two digits.
    cboDigit->setListIndex(2);
    road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
    const std::filesystem::path tmp = std::filesystem::path(road::PrjPath) / "tmp.tmp";
    // Without a remembered range the boxes keep what FilChn put in them.
    if (std::filesystem::exists(tmp)) {
      const road::StatementRange range = road::statementRange(sys::readLines(tmp));
      if (range.from) cboFrChn->setText(*range.from);
      if (!range.to) throw sys::FileError(62, "Input past end of file");
      cboToChn->setText(*range.to);
    }
    cmdShow_Click();
  } catch (const std::exception& e) {
    forms::ui().msgBox(dao::isNoCurrentRecord(e) ? "There is no Data Entry..." : describe(e));
  }
}

void frmStmt::formActivate() { cmdExp->setFocus(); }

void frmStmt::formUnload(bool& cancel) {
  (void)cancel;
  cmdexit_Click();
}

// Common ending of the long operations, after success and after failure alike. A path that hides
// the grid or stops its redrawing must come through here, or the window stays without its grid.
void frmStmt::showGridAgain() {
  MSFGS->setRedraw(true);
  pbr1->setVisible(false);
  MSFGS->setVisible(true);
}

void frmStmt::cmdShow_Click() {
  // The texts are taken once, so the data read, the remembered range and the names of later
  // exports all refer to the same two values.
  const std::string from = cboFrChn->text(), to = cboToChn->text();
  try {
    road::StatementInput in = road::readStatementInput(road::DbRoad, from, to);
    // A range without data ends quietly: the grid, tmp.tmp and the recorded range stay those of
    // the earlier statement.
    if (in.empty()) return;
    road::StatementOptions o;
    // The text is turned into a number and held within 0 to 3, so text without a number counts as
    // 0 digits.
    o.digits = std::clamp(static_cast<int>(vb::Round(vb::Val(cboDigit->text()))), 0, 3);
    o.cutWithoutGutter = chkCutArea->value() == 1;
    o.imagine = chkImagine->value() == 1;
    o.kmDigits = road::objG2().kmDigits();
    pbr1->setValue(0);
    pbr1->setVisible(true);
    MSFGS->setVisible(false);
    MSFGS->setRedraw(false);
    // Starts at -1 so that a first report of 0 percent still gets through; after that the bar is
    // touched just when the whole percentage changes.
    int shown = -1;
    road::Statement s = road::makeStatement(in, o, [this, &shown](int percent) {
      if (percent == shown) return;
      shown = percent;
      pbr1->setValue(percent);
    });
    // The column count differs after Ctrl+Enter has laid out the 27-column detail headings; the
    // statement's own columns must be back before the grid is filled.
    if (MSFGS->cols() != road::kStatementCols) road::layOutStatementGrid(*MSFGS);
    road::fillStatementGrid(*MSFGS, s);
    showGridAgain();
    // A hidden panel is left alone, since F7 fills it before showing it.
    if (fQty->visibleFlag()) QRA();
    // Written after the grid is filled, so a range that failed to compute isn't brought back at
    // the next opening.
    sys::writeLines(std::filesystem::path(road::PrjPath) / "tmp.tmp", {from, to});
    stmtFrom_ = from;
    stmtTo_ = to;
    haveStatement_ = true;
  } catch (const std::exception& e) {
    showGridAgain();
    forms::ui().msgBox(dao::isNoCurrentRecord(e) ? "There is no Data Entry..." : describe(e));
  }
}

void frmStmt::QRA() {
  try {
    // The last row is taken as the totals row, so this must run after the grid has been filled.
    const int r = MSFGS->rows() - 1;
    const road::QraQuantities q = road::qraQuantities(
        MSFGS->textMatrix(r, road::stmtcol::CtQty), MSFGS->textMatrix(r, road::stmtcol::GutQty),
        MSFGS->textMatrix(r, road::stmtcol::FlQty), chkCutArea->value() != 1);
    // Nothing is priced here: a changed quantity box runs txtQRA_Change, which works out the
    // amounts. By the last of the four writes they rest on the full new set.
    txtQRA[1].setText(q.gutter);
    txtQRA[0].setText(q.cut);
    txtQRA[2].setText(q.fillOfCut);
    txtQRA[3].setText(q.fillOfOutside);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

// Any change of a box prices the quantities again; the amounts it writes change boxes too, which
// must not start another round.
void frmStmt::txtQRA_Change(int Index) {
  (void)Index;
  // Ends the nested calls that the writes to boxes 8 to 11 and 20 cause.
  if (qraBusy_) return;
  qraBusy_ = true;
  try {
    std::array<std::string, 4> quantities, rates;
    for (int k = 0; k < 4; ++k) {
      quantities[static_cast<size_t>(k)] = txtQRA[k].text();
      rates[static_cast<size_t>(k)] = txtQRA[4 + k].text();
    }
    // All four pairs are priced whichever box changed, so the total always comes from one
    // consistent set. A new rate in box 5 is multiplied with the quantity in box 1 and lands in
    // box 9.
    const road::QraAmounts a = road::qraAmounts(quantities, rates);
    for (int k = 0; k < 4; ++k) txtQRA[8 + k].setText(a.amounts[static_cast<size_t>(k)]);
    txtQRA[20].setText(a.total);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
  // Stands after the handler so that it is reached after a failure too; a flag left set would stop
  // all later pricing.
  qraBusy_ = false;
}

void frmStmt::MSFGS_KeyDown(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode != forms::key::F7) return;
  // The quantities are refreshed first, so the panel opens with the figures of the statement now
  // in the grid.
  QRA();
  fQty->setVisible(true);
}

// Ctrl+Enter on Show: every cell cleared and the left/right headings laid out; the next
// statement lays its own 21 headings out again before it writes.
void frmStmt::cmdShow_KeyPress(int& KeyAscii) {
  if (KeyAscii != forms::ascii::LineFeed) return;
  try {
    // Cells are cleared before the columns change, so no figures of the 21-column statement remain
    // under headings they don't belong to.
    MSFGS->clear();
    MSFGS->setCols(27);
    for (int c = 0; c < 27; ++c) {
      MSFGS->setTextMatrix(0, c, kDetail[c].text);
      MSFGS->setColWidth(c, kDetail[c].width);
      MSFGS->setCellFontBold(0, c, true);
      MSFGS->setCellAlignment(0, c, forms::AlignCenterCenter);
    }
    MSFGS->setTextMatrix(1, 0, "1");
    MSFGS->setRow(1);
    MSFGS->setCol(1);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

// Shows the input that belongs to the chosen option: the distance box for 1, the range boxes for
// 2. Choosing 2 also empties the list, so a specified list starts from nothing.
void frmStmt::optKm_Click(int Index) {
  cboSpDist->setVisible(Index == 1);
  fraSpList->setVisible(Index == 2);
  if (Index == 2) lstChn->clear();
}

void frmStmt::cmdLayer_Click() { forms::get<frmStmtLyr>().showModal(); }

void frmStmt::chkAll_Click() {
  const bool show = chkAll->value() != 1;
  for (auto* o : optKm) o->setVisible(show);
  lstChn->setVisible(show);
}

// The tick changes how cutting is computed, so the statement is made again. It uses the range now
// in the boxes, which may differ from the one on screen.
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
  // The grid is built with two rows, a heading and one blank, and that count is taken to mean no
  // statement has been shown.
  if (MSFGS->rows() == 2) {
    forms::ui().msgBox("1st Press SHOW Button...");
    return;
  }
  const road::HaulageHooks& h = road::haulageHooks();
  // Tested again because other code may call this handler directly, without regard to the button's
  // disabled state; calling an empty std::function would throw.
  if (!h.grid || !h.show) return;
  try {
    pbr1->setVisible(true);
    MSFGS->setVisible(false);
    road::copyStatementToHaulage(*MSFGS, h.grid(), [this](int percent) { pbr1->setValue(percent); });
    // The grid is restored before control passes to the haulage window, so this window is complete
    // behind it.
    showGridAgain();
    // The recorded range is passed, not the box texts, because the copied rows belong to the
    // recorded one.
    h.show(stmtFrom_, stmtTo_);
  } catch (const sys::FileError& e) {
    showGridAgain();
    // Error number 70 ends the transfer without a message. This handler must stay above the
    // general one, which would report it.
    if (e.number() != 70) forms::ui().msgBox(e.what());
  } catch (const std::exception& e) {
    showGridAgain();
    forms::ui().msgBox(describe(e));
  }
}

void frmStmt::cmdExport_Click() {
  // The workbook is named after the statement the grid holds, not after boxes changed since
  // (a range that showed nothing leaves the earlier statement in the grid).
  const std::string from = haveStatement_ ? stmtFrom_ : cboFrChn->text();
  const std::string to = haveStatement_ ? stmtTo_ : cboToChn->text();
  // Checked before anything is hidden, so a refused name needs no restoring and leaves the export
  // frame open for another try.
  if (std::string refusal = road::rangeNameRefusal(from, to); !refusal.empty()) {
    forms::ui().msgBox(refusal);
    return;
  }
  try {
    pbr1->setValue(1);
    pbr1->setVisible(true);
    MSFGS->setVisible(false);
    const road::StatementCopy copy = road::copyStatementForBook(*MSFGS);
    // The workbook is built from the copy, so the grid can be on screen again while that goes on.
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
    forms::ui().msgBox(shown.message());
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
  // Reached after success and failure alike; the export frame closes in both cases.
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

void frmStmt::cmdDetail_Click() {
  // Takes the range from the boxes and reads the data itself, so no statement need be shown first
  // and the file can cover a different range from the grid.
  const std::string from = cboFrChn->text(), to = cboToChn->text();
  if (std::string refusal = road::rangeNameRefusal(from, to); !refusal.empty()) {
    forms::ui().msgBox(refusal);
    return;
  }
  try {
    const road::StatementInput in = road::readStatementInput(road::DbRoad, from, to);
    if (in.empty()) return;
    const std::filesystem::path file = road::rangeFile(road::PrjPath, "AreaDetail", from, "TO", to, ".csv");
    // The message appears just when the writer reports success; a false result ends without one
    // here.
    if (road::writeReportFile(file, road::areaDetailText(in)))
      forms::ui().msgBox(file.string() + " File is Created");
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}
