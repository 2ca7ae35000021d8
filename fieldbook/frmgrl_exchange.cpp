// frmGrl: the comma-separated export, the import from a workbook and the change-point list; the
// Ctrl+Enter key of Transfer is joined here too.
#include "fieldbook/changepoints.h"
#include "fieldbook/exchange.h"
#include "fieldbook/frmcp.h"
#include "fieldbook/frmgrl.h"
#include "fieldbook/wholegrid.h"
#include "platform/forms/ui.h"
#include "platform/sheet/reader.h"
#include "shared/csv/csv.h"

namespace fs = std::filesystem;

namespace fieldbook {

namespace {
// Takes the book's rows out of and into the window by ways other than its own file: the grid as
// comma-separated text, a workbook's sheet into the grid, and the change points into a list
// window. The export needs bookPath_, from which its file name is made. The import replaces the
// grid's rows and sets Changed, so it first offers to save what is there. The export and the
// change-point list work under a WholeGrid, which also supplies their progress callback.
constexpr const char* kUnsaved = "1st save this file...";
constexpr const char* kWorkbookFilter = "Excel Workbook (*.xlsx)|*.xlsx";
}  // namespace

void frmGrl::buildExchange() {
  cmdExpTxt->onClick = mnuExcel->onClick = [this] { cmdExpTxt_Click(); };
  cmdImpExl->onClick = mnuImport->onClick = [this] { cmdImpExl_Click(); };
  cmdCP->onClick = [this] { cmdCP_Click(); };
  // Ctrl+Enter on the export button brings the import button back.
  cmdExpTxt->onKeyPress = [this](int& k) {
    if (k == '\n') cmdImpExl->setVisible(true);
  };
  // cmdTr is created by buildExport, which must therefore run before this method.
  cmdTr->onKeyPress = [this](int& k) { cmdTr_KeyPress(k); };
  fraImport = new forms::Frame("Import From Excel", body());
  fraImport->setGeometry(forms::twipsToPixels(2400), forms::twipsToPixels(1200), forms::twipsToPixels(3000),
                         forms::twipsToPixels(900));
  Check1 = new forms::CheckBox("from *.CSV file", fraImport);
  Check1->setGeometry(forms::twipsToPixels(120), forms::twipsToPixels(300), forms::twipsToPixels(2600),
                      forms::twipsToPixels(300));
  Check1->onClick = [this] { Check1_Click(); };
  fraImport->setVisible(false);
}

void frmGrl::Check1_Click() { txtAdd->setVisible(true); }

void frmGrl::cmdExpTxt_Click() {
  if (bookPath_.empty()) {
    forms::ui().msgBox(kUnsaved);
    return;
  }
  const fs::path file = csvPath(bookPath_);
  try {
    // The busy state ends with the try block, so both the error and the success message appear
    // after it is over.
    WholeGrid busy(*this);
    road::writeWholeFile(file, gridCsvText(*MSFG, busy.progress()));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  forms::ui().msgBox(file.string() + " File is Created");
}

void frmGrl::cmdImpExl_Click() {
  if (Changed) {
    forms::Answer a = forms::ui().msgBox("Do you want to Save the changes you made to this file",
                                         forms::Buttons::YesNoCancel, forms::Icon::Question);
    if (a == forms::Answer::Cancel) return;
    if (a == forms::Answer::Yes && !cmdSave_Click()) return;
  }
  auto file = forms::ui().openFile(kWorkbookFilter, dialogStart(), "", "Import From Excel");
  if (!file || file->empty()) return;
  std::vector<Row> rows;
  ImportStop stop;
  // Everything is read into local variables before the grid is touched; a workbook that cannot be
  // read leaves the book and Changed as they were.
  try {
    sheet::XlsxReader book(*file);
    const sheet::SheetData sheet = book.activeSheet();
    rows = importRows(sheet);
    stop = importStop(sheet);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  setGridRows(rows);
  Changed = true;
  MSFG->select(1, 0, 1, 0);
  MSFG->setFocus();
  forms::ui().bringToFront(*this);
  // A save would replace the book with the part read: say what was left out.
  if (auto left = importStopMessage(stop))
    forms::ui().msgBox(*left, forms::Buttons::OK, forms::Icon::Exclamation);
}

void frmGrl::cmdCP_Click() {
  std::vector<CpRow> list;
  {
    // The inner block ends the busy state before the modal list opens, which would otherwise hold
    // it until the user closed the list.
    WholeGrid busy(*this);
    list = changePointRows(gridRows());
    busy.progress()(100);
  }
  frmCP& cp = forms::get<frmCP>();
  cp.setRows(list);
  cp.showModal();
}

}  // namespace fieldbook
