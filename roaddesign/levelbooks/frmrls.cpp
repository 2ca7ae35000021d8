/*
 * Shows stored levels in a grid and turns that grid into two kinds of workbook. The constructor
 * builds the controls and formLoad fills the headings and the chainage boxes. Show queries DbRoad
 * through storedChainages and storedReadings, lets levelTable choose the rows and draws them in
 * MSFG. Goto Excel and OK then read MSFG back instead of the database, so they export the table
 * last shown, whatever the range boxes say by then. Both finish in saveAndShow.
 */
#include "roaddesign/levelbooks/frmrls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <exception>
#include <filesystem>
#include <vector>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sheet/show.h"
#include "platform/sheet/workbook.h"
#include "platform/sys/sys.h"
#include "roaddesign/levelbooks/cellwriter.h"
#include "roaddesign/levelbooks/levelbook.h"
#include "roaddesign/levelbooks/leveltable.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/numbers/vb.h"
#include "shared/project/chnlist.h"

namespace levelbooks {

namespace {

struct Heading {
  const char* text;
  int width;
};
// The column order is fixed: the exports and levelBook take the offsets from columns 2 to 4, GRL
// from 5 and FRL from 6 by number, so moving a heading alone would mislabel the data.
constexpr Heading kHeadings[7] = {{"SNo", 400},   {"Chn", 900},  {"Left", 950}, {"Cen", 900},
                                  {"Right", 950}, {"GRL", 1000}, {"FRL", 1000}};

// This colour also carries data: tableOf treats a row as calculated when its last cell differs
// from the grid's own back colour, and the field book flags such rows "C".
const forms::Color kCalculatedBack = forms::rgb(kCalcRed, kCalcGreen, kCalcBlue);

// The book is made from the stored levels, not surveyed: its properties say so wherever the
// file goes.
constexpr const char* kBookTitle =
    "Level book generated from the stored levels; its sights are made up, not surveyed";
constexpr const char* kTableTitle = "G.R.L. & F.R.L.'s of ROAD.";
constexpr const char* kTableSubject = "Stored ground and formation levels";

constexpr const char* kShowFirst = "1st press show button...";
constexpr const char* kStaffTooShort = "Height of Staff must be 1 m or more";
constexpr const char* kBookTooLong =
    "The field book would run past the last row of a sheet; nothing is written";

using forms::describe;

// Duplicates are kept, but the sort puts equal chainages side by side, which levelTable needs to
// list a run once and to stop after the end of the range.
std::vector<std::string> storedChainages() {
  std::vector<std::string> out;
  dao::Recordset q = road::DbRoad.openQuery("SELECT Chn FROM LSect ORDER BY Chn");
  for (; !q.eof(); q.moveNext()) out.push_back(q.get("Chn").toText());
  return out;
}

// Sorting by Side puts "C" ahead of "L" and "R". levelTable drops whatever comes before the centre
// reading, so another order would lose offsets.
std::vector<Reading> storedReadings(const std::string& chn) {
  std::vector<Reading> out;
  dao::Recordset q = road::DbRoad.openQuery(
      "SELECT Chn, Side, Oft, Grl, Frl, Calc FROM CSect WHERE Chn = ? ORDER BY Side, Oft", {chn});
  for (; !q.eof(); q.moveNext())
    out.push_back({q.get("Chn").toText(), q.get("Side").toText(), q.get("Oft").toFloat(),
                   q.get("Grl").toFloat(), q.get("Frl").toFloat(), q.get("Calc").toBool()});
  return out;
}

}  // namespace

frmRls::frmRls() {
  setCaption("G.R.L. & F.R.L.'s of ROAD.");
  QWidget* b = body();
  auto* g = new QGridLayout(b);

  auto* range = new QHBoxLayout;
  // The order here sets the indexes: labels 0 to 2 move into the Field Book frame further down,
  // while 3 and 4 stay in the range row, which therefore starts with "From Chn.".
  for (const char* c : {"T.B.M. R.L.", "Height of Staff", "Max. Hor. Dist.", "To Chn.", "From Chn."})
    lbl.add(new forms::Label(c, b));
  cboFrChn = new forms::ComboBox(forms::ComboBox::DropDownCombo, b);
  cboToChn = new forms::ComboBox(forms::ComboBox::DropDownCombo, b);
  chkOft = new forms::CheckBox("With Inserted/Calculated Offsets", b);
  range->addWidget(&lbl[4]);
  range->addWidget(cboFrChn);
  range->addWidget(&lbl[3]);
  range->addWidget(cboToChn);
  range->addWidget(chkOft);
  g->addLayout(range, 0, 0, 1, 2);

  MSFG = new forms::FlexGridView(2, 7, 1, 1, b);
  MSFG->setMinimumSize(480, 320);
  g->addWidget(MSFG, 1, 0);
  pbr1 = new forms::ProgressBar(b);
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);
  g->addWidget(pbr1, 2, 0);

  auto* side = new QVBoxLayout;
  cmdShow = new forms::CommandButton("&Show", b);
  cmdExcel = new forms::CommandButton("Goto&Excel", b);
  cmdExit = new forms::CommandButton("E&xit", b);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdShow, cmdExcel, cmdExit}) side->addWidget(w);

  fff = new forms::Frame("Field Book", b);
  auto* f = new QGridLayout(fff);
  txtTBM = new forms::TextBox(fff);
  txtTBM->setText("100");
  Combo1 = new forms::ComboBox(forms::ComboBox::DropDownCombo, fff);
  for (const char* s : {"4.0", "5.0", "6.0"}) Combo1->addItem(s);
  Combo1->setText("4.0");
  cboHD = new forms::ComboBox(forms::ComboBox::DropDownCombo, fff);
  for (const char* s : {"50", "100", "200", "300", "500"}) cboHD->addItem(s);
  cboHD->setText("200");
  optGRL = new forms::OptionButton("GRL", fff);
  optFRL = new forms::OptionButton("FRL", fff);
  optGRL->setValue(true);
  cmdOK = new forms::CommandButton("OK", fff);
  for (int i = 0; i < 3; ++i) lbl[i].setParent(fff);
  f->addWidget(&lbl[0], 0, 0);
  f->addWidget(txtTBM, 0, 1);
  f->addWidget(&lbl[1], 1, 0);
  f->addWidget(Combo1, 1, 1);
  f->addWidget(&lbl[2], 2, 0);
  f->addWidget(cboHD, 2, 1);
  f->addWidget(optGRL, 3, 0);
  f->addWidget(optFRL, 3, 1);
  f->addWidget(cmdOK, 4, 0, 1, 2);
  fff->setVisible(false);
  side->addWidget(fff);
  side->addStretch(1);
  g->addLayout(side, 1, 1, 2, 1);

  cmdShow->onClick = [this] { cmdShow_Click(); };
  cmdExcel->onClick = [this] { cmdExcel_Click(); };
  cmdExcel->onKeyPress = [this](int& k) { cmdExcel_KeyPress(k); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdExit->onClick = [this] { cmdexit_Click(); };
}

void frmRls::formLoad() {
  for (int c = 0; c < 7; ++c) {
    MSFG->setTextMatrix(0, c, kHeadings[c].text);
    MSFG->setColWidth(c, kHeadings[c].width);
    MSFG->setCellFontBold(0, c, true);
    MSFG->setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  MSFG->setTextMatrix(1, 0, "1");
  MSFG->setRow(1);
  MSFG->setCol(1);
  road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
}

// Grid and progress bar take turns on screen, so every way out has to hide the bar and show the
// grid again.
void frmRls::cmdShow_Click() {
  MSFG->setVisible(false);
  pbr1->setVisible(true);
  try {
    // storedReadings is passed as a function, so levelTable runs one query for each chainage it
    // reaches rather than loading the whole project.
    const TableResult table = levelTable(storedChainages(), storedReadings,
                                         {cboFrChn->text(), cboToChn->text(), chkOft->value() == 1},
                                         [this](int percent) { pbr1->setValue(percent); });
    // This return comes before the grid is cleared, so a mistyped from chainage leaves the
    // previous table in place and still exportable.
    if (!table.fromFound) {
      pbr1->setVisible(false);
      MSFG->setVisible(true);
      forms::ui().msgBox("No Records or wrong from chainage...");
      return;
    }
    road::ClrGrid(*MSFG);
    MSFG->setRedraw(false);
    // Rows made afresh, so no colour of an earlier table stays on a row that is not calculated.
    MSFG->setRows(1);
    MSFG->setRows(1 + static_cast<int>(table.rows.size()));
    int r = 0;
    for (const TableRow& row : table.rows) {
      ++r;
      const std::string texts[7] = {std::to_string(r), row.chn, row.left, row.cen,
                                    row.right,         row.grl, row.frl};
      for (int c = 0; c < 7; ++c) MSFG->setTextMatrix(r, c, texts[c]);
      // An offset row fills either Left or Right, so an empty left text means the coloured cell is
      // column 4. Centre rows never have offsetColoured set.
      if (row.offsetColoured) MSFG->setCellBackColor(r, row.left.empty() ? 4 : 2, kCalculatedBack);
      if (row.levelsColoured) {
        MSFG->setCellBackColor(r, 5, kCalculatedBack);
        MSFG->setCellBackColor(r, 6, kCalculatedBack);
      }
    }
    // With no readings only the heading row is left, and row 1 does not exist to be selected.
    if (MSFG->rows() > 1) {
      MSFG->setRow(1);
      MSFG->setCol(1);
    }
    MSFG->setRedraw(true);
  } catch (const std::exception& e) {
    // The exception may have come while redrawing was off; without this the grid would stay
    // frozen. Control then goes on to the lines that restore the grid.
    MSFG->setRedraw(true);
    forms::ui().msgBox(describe(e));
  }
  // The bar goes before the grid comes back: a moment with both shown lays the window out to
  // hold both, and it would stay that much taller, off its centre.
  pbr1->setVisible(false);
  MSFG->setVisible(true);
}

void frmRls::cmdExcel_KeyPress(int& KeyAscii) {
  // Ctrl+Enter arrives as a line feed, whereas plain Enter is a carriage return and does not
  // toggle the frame.
  if (KeyAscii == forms::ascii::LineFeed) fff->setVisible(fff->isHidden());
}

// The texts are first copied out of the grid, heading row included, and the workbook is built from
// that copy.
void frmRls::cmdExcel_Click() {
  std::vector<std::vector<std::string>> texts;
  pbr1->setVisible(true);
  MSFG->setVisible(false);
  const int rows = MSFG->rows();
  for (int i = 0; i < rows; ++i) {
    std::vector<std::string> line;
    for (int c = 0; c < MSFG->cols(); ++c) line.push_back(MSFG->textMatrix(i, c));
    texts.push_back(std::move(line));
    pbr1->setValue(i * 100 / rows);
  }
  pbr1->setVisible(false);
  MSFG->setVisible(true);

  sheet::Workbook book;
  book.setTitle(kTableTitle);
  book.setSubject(kTableSubject);
  CellWriter w(book);
  for (int i = 0; i < rows; ++i) {
    const auto& line = texts[i];
    // Grid columns 2 to 4 become sheet columns 1 to 3, and GRL and FRL become 4 and 5; SNo and Chn
    // are not copied. Grid row 0 lands on sheet row 1.
    for (int c = 2; c <= 4; ++c)
      if (!line[c].empty()) w.eX11(i + 1, c - 1, "G", line[c], false);
    w.eX11(i + 1, 4, "G", line[5], false);
    w.eX11(i + 1, 5, "G", line[6], false);
  }
  saveAndShow(book, "LevelTable", w.failures(), w.firstFailure());
}

void frmRls::cmdOK_Click() {
  // The count includes the heading, so at least two reading rows are needed. The grid as first
  // opened has two rows and is also turned away here.
  if (MSFG->rows() <= 2) {
    forms::ui().msgBox(kShowFirst);
    return;
  }
  pbr1->setVisible(true);
  const std::vector<TableLine> table = tableOf(*MSFG, [this](int percent) { pbr1->setValue(percent); });
  Random random = randomSource;
  // The generator lives inside the lambda, which is mutable because each call advances it. An
  // installed randomSource takes precedence, which allows a repeatable book.
  if (!random) random = [clock = Rnd()]() mutable { return clock(); };
  const BookResult result =
      levelBook(table, {txtTBM->text(), Combo1->text(), cboHD->text(), optGRL->value()}, random);
  // The frame stays visible on an error, so the staff height or another box can be changed and OK
  // pressed again. No workbook has been created yet.
  if (result.error != BookError::None) {
    pbr1->setVisible(false);
    forms::ui().msgBox(result.error == BookError::TooFewRows      ? kShowFirst
                       : result.error == BookError::StaffTooShort ? kStaffTooShort
                                                                  : kBookTooLong);
    return;
  }
  sheet::Workbook book;
  book.setTitle(kBookTitle);
  book.setSubject(kBookTitle);
  CellWriter w(book);
  // The optional result goes along with each formula, giving the value the spreadsheet computes
  // for it.
  for (const BookCell& c : result.cells) w.eX11(c.row, c.column, c.flag, c.value, c.bold, c.result);
  pbr1->setVisible(false);
  fff->setVisible(false);
  saveAndShow(book, "FieldBook", w.failures(), w.firstFailure());
}

// Cells that failed are reported first, with the first failure as the sample, but the workbook is
// still saved and opened with the rest.
void frmRls::saveAndShow(const sheet::Workbook& book, const std::string& stem, int failedCells,
                         const std::string& firstFailure) {
  if (failedCells > 0)
    forms::ui().msgBox(std::to_string(failedCells) + " cell(s) could not be written: " + firstFailure);
  const sheet::ShowResult shown = sheet::show(book, sys::firstFreeName(road::PrjPath, stem, ".xlsx"));
  forms::ui().msgBox(shown.message());
}

void frmRls::cmdexit_Click() { forms::unload(*this); }

void connectLevelBookWindow() {
  // The window is fetched when the hook runs, not when it is installed at start-up.
  frmMain::levelBookWindowHook() = [] { forms::get<frmRls>().showModal(); };
}

}  // namespace levelbooks
