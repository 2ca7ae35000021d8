/*
 * Runs the lead statement window: a grid whose columns follow a list of lead distances, a settings
 * frame over it, and calculation, export and workbook exchange of the grid. The list is edited
 * freely in the frame, but the grid and the calculation work from leads_, which MsfgRef copies
 * from the list on loading and on OK. Useable values typed into the grid are also kept by row in
 * useInputs_, which the calculation takes beside the table read from the grid. The statement range
 * has to be set before an export, since it names the file.
 */
#include "roaddesign/quantities/frmhollage.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/show.h"
#include "platform/sheet/workbook.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/haulage.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

using forms::CommandButton;
using forms::Label;
using forms::TextBox;
using forms::twipsToPixels;

namespace {

constexpr const char* kPrintTitle = "Lead Statement";
constexpr const char* kWorkbookFilter = "Excel Workbook (*.xlsx)|*.xlsx";
constexpr const char* kTooManyLeads = "The statement takes at most 10 lead distances.";

// Button row and bar below the grid, twips.
constexpr int kMargin = 120, kButtonW = 1100, kButtonH = 375;

}  // namespace

frmHollage::frmHollage() {
  setCaption("Hollage (Lead Statement) ");
  MSFG = new forms::FlexGridView(2, quantities::haulageCols(4), 1, 1, body());
  cmdcal = new CommandButton("&Calculate", body());
  cmdSet = new CommandButton("&Setting", body());
  cmdExport = new CommandButton("&Export", body());
  cmdexit = new CommandButton("&Close", body());
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);

  f1 = new forms::Frame("Settings", body());
  auto* fl = new QGridLayout(f1);
  fl->addWidget(lbl.add(new Label("Select Lead Dist in KM.:", f1)), 0, 0, 1, 2);
  lst1 = new forms::ListBox(f1);
  for (const std::string& e : quantities::kDefaultLeadEntries) lst1->addItem(e);
  fl->addWidget(lst1, 1, 0, 3, 1);
  txt = new TextBox(f1);
  fl->addWidget(txt, 1, 1);
  cmdAdd = new CommandButton("&Add", f1);
  fl->addWidget(cmdAdd, 2, 1);
  auto* del = lbl.add(
      new Label("To Delete Lead Distance (Except 0.05Km.) Select it from List && Press 'Del' Button", f1));
  del->setWordWrap(true);
  fl->addWidget(del, 4, 0, 1, 2);
  fl->addWidget(lbl.add(new Label("Soft Strata % =", f1)), 5, 0);
  txtSoft = new TextBox(f1);
  txtSoft->setText("80");
  fl->addWidget(txtSoft, 5, 1);
  fl->addWidget(lbl.add(new Label("Useable % From Soft Strata =", f1)), 6, 0);
  txtUse = new TextBox(f1);
  txtUse->setText("90");
  fl->addWidget(txtUse, 6, 1);
  cmdOK = new CommandButton("&OK", f1);
  fl->addWidget(cmdOK, 7, 1);
  f1->setGeometry(twipsToPixels(3000), twipsToPixels(600), twipsToPixels(5200), twipsToPixels(4200));
  f1->setVisible(false);

  // Each handler captures its own box, and the key goes back through the reference, so tXtN can
  // replace it in view of the text already there.
  for (TextBox* t : {txt, txtSoft, txtUse})
    t->onKeyPress = [t](int& k) { k = road::objG2().tXtN(static_cast<std::int16_t>(k), t->text()); };
  cmdcal->onClick = [this] { cmdcal_Click(); };
  cmdSet->onClick = [this] { cmdSet_Click(); };
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
  cmdAdd->onClick = [this] { cmdAdd_Click(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  lst1->onKeyDown = [this](int& k, int shift) { lst1_KeyDown(k, shift); };
  MSFG->onKeyPress = [this](int& k) { MSFG_KeyPress(k); };
  MSFG->onSelChange = [this] { MSFG_SelChange(); };
  // The size is set once the widgets exist, because resizeEvent places the grid, buttons and bar.
  resize(1000, 600);
}

void frmHollage::formLoad() { MsfgRef(); }

// Rebuilds the grid's columns from the list. The distances are gathered in a local vector first,
// so a failure while converting one leaves leads_ as it was.
void frmHollage::MsfgRef() {
  try {
    std::vector<int> leads;
    for (int i = 0; i < lst1->listCount(); ++i) leads.push_back(quantities::leadMetres(lst1->list(i)));
    leads_ = leads;
    quantities::layOutHaulageGrid(*MSFG, leads_);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

// The range serves the name of the exported file; the calculation does not use it.
void frmHollage::setStatementRange(const std::string& from, const std::string& to) {
  rangeFrom_ = from;
  rangeTo_ = to;
}

void frmHollage::cmdSet_Click() {
  f1->setVisible(true);
  f1->raise();
}

void frmHollage::cmdAdd_Click() {
  const std::string text = txt->text();
  // The list keeps whole metres above 0 in ascending order, so headings and passes agree.
  const road::Checked lead = road::checkNumber(text, road::Field::Lead, "Lead Dist in KM.");
  if (!lead.ok()) {
    forms::ui().msgBox(lead.refusal);
    return;
  }
  if (lst1->listCount() >= quantities::kMaxLeads) {
    forms::ui().msgBox(kTooManyLeads);
    return;
  }
  // Finds the first entry greater than the new lead: with 0.05, 1 and 3 in the list, 2 passes two
  // entries and goes in at index 2. The grid gains its column at the next OK.
  int at = 0;
  while (at < lst1->listCount() && vb::Val(lst1->list(at)) <= lead.value) ++at;
  lst1->addItem(text, at);
}

void frmHollage::lst1_KeyDown(int& KeyCode, int Shift) {
  (void)Shift;
  if (KeyCode != forms::key::Delete) return;
  const int i = lst1->listIndex();
  // Without a selection the index is negative and nothing is removed; the first lead stays because
  // its value equals kFirstLeadKm.
  if (i < 0 || vb::Val(lst1->list(i)) == quantities::kFirstLeadKm) return;
  lst1->removeItem(i);
}

// Reads both percentages through pointers into s, stopping at the first refused one: the frame is
// opened, the reason shown and the focus put on that box. The leads come from leads_, so list
// edits not yet confirmed by OK take no part.
std::optional<quantities::HaulageSettings> frmHollage::settings() {
  quantities::HaulageSettings s{0, 0, leads_};
  const std::tuple<forms::TextBox*, const char*, double*> boxes[] = {
      {txtSoft, "Soft Strata %", &s.softPercent}, {txtUse, "Useable % From Soft Strata", &s.usePercent}};
  for (const auto& [box, name, into] : boxes) {
    const road::Checked c = road::checkNumber(box->text(), road::Field::Percent, name);
    if (!c.ok()) {
      f1->setVisible(true);
      f1->raise();
      forms::ui().msgBox(c.refusal);
      box->setFocus();
      return std::nullopt;
    }
    *into = c.value;
  }
  return s;
}

void frmHollage::cmdOK_Click() {
  // The settings are taken only as percentages: the frame stays open on one that is none.
  if (!settings()) return;
  f1->setVisible(false);
  MsfgRef();
}

// haulageKeyPress works on a copy of the cell's text, and the grid is written only when it returns
// true. It may also change the key, which is passed by reference.
void frmHollage::MSFG_KeyPress(int& KeyAscii) {
  try {
    const int r = MSFG->row(), c = MSFG->col();
    std::string cell = MSFG->text();
    if (!quantities::haulageKeyPress(cell, c, KeyAscii)) return;
    MSFG->setText(cell);
    if (c == quantities::haulcol::Useable) {
      // useInputs_ is indexed by grid row and grows on demand: typing in row 5 while it holds 3
      // entries makes it 6 long, with default entries for the rows between.
      if (useInputs_.size() <= static_cast<size_t>(r)) useInputs_.resize(static_cast<size_t>(r) + 1);
      useInputs_[static_cast<size_t>(r)] = cell;
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

// A change of selection takes the same path as the Return key. The key needs a variable of its own
// because MSFG_KeyPress takes it by reference.
void frmHollage::MSFG_SelChange() {
  int enter = forms::ascii::Return;
  MSFG_KeyPress(enter);
}

// Reads the grid into a table, calculates there and writes the result back, so a failure during
// the calculation comes before the grid is refilled. Refused settings return before the progress
// bar appears.
void frmHollage::cmdcal_Click() {
  try {
    const std::optional<quantities::HaulageSettings> s = settings();
    if (!s) return;
    pbr1->setValue(0);
    pbr1->setVisible(true);
    quantities::HaulageTable t = quantities::haulageTableOf(*MSFG);
    quantities::calculateHaulage(t, useInputs_, *s, [this](int p) { pbr1->setValue(p); });
    MSFG->setRedraw(false);
    quantities::fillHaulageGrid(*MSFG, t);
    MSFG->setRedraw(true);
    pbr1->setVisible(false);
  } catch (const std::exception& e) {
    // Redraw may have been off when the failure came; without this the grid would stay frozen.
    MSFG->setRedraw(true);
    pbr1->setVisible(false);
    forms::ui().msgBox(e.what());
    return;
  }
  forms::ui().msgBox("Hollage Calculations are calculated...");
}

void frmHollage::cmdExport_Click() {
  pbr1->setValue(0);
  pbr1->setVisible(true);
  MSFG->setVisible(false);
  road::CsvReport report;
  // With no main window loaded, the report goes out with an empty project name.
  report.projectName = forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
  report.closingEmptyLine = false;
  report.rows = quantities::haulageReportRows(*MSFG);
  pbr1->setVisible(false);
  MSFG->setVisible(true);
  // A range from 0 to 500 gives Lead0TO500.csv; success and failure are both reported by
  // writeCsvReport.
  road::writeCsvReport(road::PrjPath, "Lead", rangeFrom_, "TO", rangeTo_, report,
                       ". You can see this file in Excel by double clicking in window explorer");
}

void frmHollage::cmdexit_Click() { forms::unload(*this); }

// Replaces the statement with one read from a workbook, doing nothing when no file is chosen. The
// sheet is read completely, against the grid's present column count, before the grid is touched,
// so an unreadable file leaves the statement and useInputs_ alone.
void frmHollage::XlPut() {
  const auto file = forms::ui().openFile(kWorkbookFilter, road::PrjPath, "", "Read from a sheet");
  if (!file || file->empty()) return;
  try {
    const quantities::HaulageTable t =
        quantities::haulageTableFromSheet(sheet::XlsxReader(*file).activeSheet(), MSFG->cols());
    MSFG->setRedraw(false);
    quantities::fillHaulageGrid(*MSFG, t);
    MSFG->setRedraw(true);
    useInputs_.clear();  // the rows typed into belong to the statement read over
  } catch (const std::exception& e) {
    MSFG->setRedraw(true);
    forms::ui().msgBox(e.what());
  }
}

// Copies the grid into a new workbook under the title t and shows it. Cells that fail are counted
// and the first reason is kept, so one message covers them however many there are.
void frmHollage::MsfgPrint(const forms::FlexGrid& g, const std::string& t) {
  sheet::Workbook book;
  book.setTitle(kPrintTitle);
  book.setSubject(kPrintTitle);
  sheet::Worksheet& ws = book.sheet("Sheet1");
  int failed = 0;
  std::string firstFailure;
  auto put = [&](int row, int col, const std::string& text) {
    try {
      ws.activate(row, col).setValue(text);
    } catch (const std::exception& e) {
      // A cell that cannot be written is left out; the rest of the grid still goes in.
      if (failed++ == 0) firstFailure = e.what();
    }
  };
  put(1, 1, t);
  const int rows = g.rows();
  for (int r = 0; r < rows; ++r) {
    // The title takes sheet row 1 and sheet cells count from 1, so grid cell (0, 0) lands in row
    // 2, column 1. Empty cells are skipped.
    for (int c = 0; c < g.cols(); ++c)
      if (!g.textMatrix(r, c).empty()) put(r + 2, c + 1, g.textMatrix(r, c));
    // With 50 rows, row 25 gives 50 and the last row 98. A grid without rows never gets here, so
    // there is no division by zero.
    pbr1->setValue(r * 100 / rows);
  }
  if (failed > 0)
    forms::ui().msgBox(std::to_string(failed) + " cell(s) could not be written: " + firstFailure);
  const sheet::ShowResult shown = sheet::show(book, sys::firstFreeName(road::PrjPath, "Grid", ".xlsx"));
  forms::ui().msgBox(shown.message());
}

// Works in twips and converts when placing. The grid takes the window less a margin for the
// buttons and bar: a height of 6000 gives a grid of 4600, buttons at 4840 and the bar at 5335.
void frmHollage::resizeEvent(QResizeEvent* e) {
  forms::Window::resizeEvent(e);
  const int w = forms::pixelsToTwips(width()), h = forms::pixelsToTwips(height());
  int gw = forms::pixelsToTwips(MSFG->width()), gh = forms::pixelsToTwips(MSFG->height());
  if (w > 500) gw = w - 340;
  if (h > 500) gh = h - 1400;
  // A low window would give a negative size: a height of 1000 makes -400, which becomes 0.
  gw = std::max(gw, 0);
  gh = std::max(gh, 0);
  MSFG->setGeometry(twipsToPixels(kMargin), twipsToPixels(kMargin), twipsToPixels(gw), twipsToPixels(gh));
  const int y = kMargin + gh + kMargin;
  int x = kMargin;
  for (CommandButton* b : {cmdcal, cmdSet, cmdExport, cmdexit}) {
    b->setGeometry(twipsToPixels(x), twipsToPixels(y), twipsToPixels(kButtonW), twipsToPixels(kButtonH));
    x += kButtonW + kMargin;
  }
  pbr1->setGeometry(twipsToPixels(kMargin), twipsToPixels(y + kButtonH + kMargin),
                    twipsToPixels(std::max(gw - 500, 0)), twipsToPixels(255));
}

// Gives the haulage hooks access to this window: one hands out its grid, the other opens it for a
// range. The range is stored before showModal, so an export made while the window is open finds
// it.
void connectHaulageWindow() {
  road::haulageHooks() = {[]() -> forms::FlexGrid& { return *forms::get<frmHollage>().MSFG; },
                          [](const std::string& from, const std::string& to) {
                            frmHollage& w = forms::get<frmHollage>();
                            w.setStatementRange(from, to);
                            w.showModal();
                          }};
}
