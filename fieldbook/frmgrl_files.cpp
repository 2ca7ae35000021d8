// frmGrl: the file commands (New, Open, Save, Save As, Append, the recent items).
#include <QApplication>

#include "fieldbook/frmgrl.h"
#include "fieldbook/mdltools.h"
#include "fieldbook/wholegrid.h"
#include "platform/dao/error.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "shared/project/root.h"

namespace fs = std::filesystem;

namespace fieldbook {

namespace {

constexpr const char* kFilter = "Field Book (*.grl)|*.grl";
constexpr const char* kAnyBook = "*.grl";

// The open dialog is handed "*.grl" as its name, so that pattern coming back, with or without a
// folder, means no book was picked, and callers treat it like a cancel.
bool isAnyBook(const fs::path& p) { return p.empty() || p.filename() == kAnyBook || p == kAnyBook; }

}  // namespace

// Book rows start at grid row 1, so element 0 of the result is grid row 1. Blank rows are copied
// too. The grid must have at least one row, or the reserve count would go negative and become a
// huge size_t.
std::vector<Row> frmGrl::gridRows() const {
  std::vector<Row> rows;
  rows.reserve(static_cast<size_t>(MSFG->rows() - 1));
  for (int r = 1; r < MSFG->rows(); ++r) {
    Row row;
    for (int c = 0; c < kCols; ++c) row[c] = MSFG->textMatrix(r, c);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Cutting the grid to two rows keeps row 1, so its old text is blanked by hand before fillRows
// grows the grid again. An empty list thus leaves one blank row.
void frmGrl::setGridRows(const std::vector<Row>& rows) {
  QuietMoves quiet(inHandler_);
  MSFG->setRedraw(false);
  MSFG->setRows(2);
  for (int c = 0; c < kCols; ++c) MSFG->setTextMatrix(1, c, "");
  Book b;
  b.rows = rows;
  fillRows(b, 1);
  MSFG->setRedraw(true);
}

// Writes over whatever stands from firstRow on and only grows the grid, so a caller that replaces
// a book must shrink it first.
void frmGrl::fillRows(const Book& book, int firstRow) {
  int needed = firstRow + static_cast<int>(book.rows.size());
  if (MSFG->rows() < needed) MSFG->setRows(needed);
  for (size_t k = 0; k < book.rows.size(); ++k) {
    const Row& row = book.rows[k];
    int r = firstRow + static_cast<int>(k);
    for (int c = 0; c < kCols; ++c) MSFG->setTextMatrix(r, c, row[c]);
  }
}

void frmGrl::moveDown() {
  if (MSFG->row() + 1 < MSFG->rows()) MSFG->setRow(MSFG->row() + 1);
}

void frmGrl::setBook(const fs::path& path) {
  bookPath_ = path;
  setCaption(std::string(kCaptionPrefix) + path.string());
  if (!path.empty()) dialogFolder_ = path.parent_path();
}

fs::path frmGrl::dialogStart() const { return road::dialogFolder(dialogFolder_, RootPath()); }

std::string frmGrl::openFailure(const std::exception& e) {
  if (dynamic_cast<const NotAFieldBook*>(&e)) return e.what();
  if (auto* f = dynamic_cast<const sys::FileError*>(&e))
    return std::to_string(f->number()) + "  " + f->what();
  if (auto* d = dynamic_cast<const dao::Error*>(&e))
    return std::to_string(d->number()) + "  " + d->description();
  return e.what();
}

// --- opening -----------------------------------------------------------------------------------

bool frmGrl::op(const fs::path& file) {
  // The file is read whole before the window changes, so a rejected file leaves the book as it was.
  Book book;
  try {
    // busy lives only inside the try block, so it is gone before a message box opens or the grid
    // is refilled.
    WholeGrid busy(*this);
    book = readBook(file, busy.progress());
  } catch (const std::exception& e) {
    forms::ui().msgBox(openFailure(e));
    return false;
  }
  QuietMoves quiet(inHandler_);
  setBook(file);
  MSFG->setRedraw(false);
  MSFG->setRows(2);
  for (int c = 0; c < kCols; ++c) MSFG->setTextMatrix(1, c, "");
  fillRows(book, 1);
  if (book.lastHI) CurHI = Level::fromMetres(*book.lastHI);
  MSFG->setRedraw(true);
  MSFG->setFocus();
  if (!book.rows.empty()) moveDown();
  return true;
}

// True lets the caller go on to replace the book. Cancel, or a Yes whose save fails, returns false
// with Changed still set. A hidden grid is shown and passes without a question.
bool frmGrl::askToSave() {
  if (!MSFG->visible()) {
    MSFG->setVisible(true);
    return true;
  }
  if (!Changed) return true;
  forms::Answer a = forms::ui().msgBox("Do you want to Save the changes you made to this file",
                                       forms::Buttons::YesNoCancel, forms::Icon::Question);
  if (a == forms::Answer::Cancel) return false;
  if (a == forms::Answer::Yes && !cmdSave_Click()) return false;
  Changed = false;
  return true;
}

void frmGrl::cmdOpen_Click() {
  if (!askToSave()) return;
  auto file = forms::ui().openFile(kFilter, dialogStart(), kAnyBook, "Open");
  if (!file || isAnyBook(*file)) return;
  op(*file);
  MSFG->setFocus();
}

void frmGrl::mnuX_Click(int index) {
  forms::MenuItem* items[] = {mnuX1, mnuX2, mnuX3, mnuX4};
  // The caption is the path itself, put there by mNu, and index counts from 1. It is read before
  // askToSave because a save made there runs mNu, which can give the item another path.
  std::string path = items[index - 1]->caption();
  if (!askToSave()) return;
  op(path);
}

void frmGrl::mnuAppend_Click() {
  auto file = forms::ui().openFile(kFilter, dialogStart(), kAnyBook, "Append File");
  if (!file || isAnyBook(*file)) return;
  Book book;
  try {
    WholeGrid busy(*this);
    book = readBook(*file, busy.progress());
  } catch (const std::exception& e) {
    forms::ui().msgBox(openFailure(e));
    return;
  }
  if (book.rows.empty()) return;
  QuietMoves quiet(inHandler_);
  MSFG->setRedraw(false);
  // rows() is the first index past the grid: with 5 rows (0 to 4), three appended rows land on 5
  // to 7 and the grid grows to 8.
  fillRows(book, MSFG->rows());
  if (book.lastHI) CurHI = Level::fromMetres(*book.lastHI);
  MSFG->setRedraw(true);
  Changed = true;
  MSFG->setFocus();
  moveDown();
}

// --- recent list -------------------------------------------------------------------------------

void frmGrl::Sv() { addRecent(bookPath_.string()); }

void frmGrl::mNu() {
  auto entries = readRecent();
  forms::MenuItem* items[] = {mnuX1, mnuX2, mnuX3, mnuX4};
  for (int k = 0; k < kRecentCount; ++k) {
    if (entries[k].empty()) continue;
    items[k]->setCaption(entries[k]);
    items[k]->setVisible(true);
  }
}

// --- new and save ------------------------------------------------------------------------------

std::optional<fs::path> frmGrl::askName() {
  auto file = forms::ui().saveFile(kFilter, dialogStart(), "", "Save As");
  if (!file || isAnyBook(*file)) return std::nullopt;
  return file;
}

void frmGrl::cmdNew_Click() {
  if (MSFG->visible() && Changed &&
      forms::ui().msgBox("Check current file is saved or not..To Create another Press Yes",
                         forms::Buttons::YesNo, forms::Icon::Question) != forms::Answer::Yes)
    return;
  fs::path name;
  // No asks for a name again, Yes goes on to copyTemplate with the existing one, and Cancel leaves
  // the open book alone.
  for (;;) {
    auto chosen = askName();
    if (!chosen) return;
    name = normaliseName(*chosen);
    std::error_code ec;
    if (!fs::exists(name, ec)) break;
    forms::Answer a =
        forms::ui().msgBox("Given Filename is allready exists Do you want to EMPTY the given file...",
                           forms::Buttons::YesNoCancel, forms::Icon::Question, "Check it");
    if (a == forms::Answer::Cancel) return;
    if (a == forms::Answer::Yes) break;
  }
  try {
    // The new file is made on disk before the window changes, so a failed copy leaves the open
    // book in place.
    copyTemplate(name);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  QuietMoves quiet(inHandler_);
  setBook(name);
  MSFG->setVisible(true);
  MSFG->setRows(2);
  for (int c = 0; c < kCols; ++c) MSFG->setTextMatrix(1, c, "");
  MSFG->select(1, cRL, 1, cRL);
  MSFG->setFocus();
  Changed = false;
}

// Returns the name of a file already made from the template, ready for writeGrid. The answers run
// opposite to cmdNew_Click: Yes asks for another name, No goes on with the existing one. firstSave
// adds a hint when the dialog is dismissed and tints the current cell when the copy fails.
std::optional<fs::path> frmGrl::nameNewFile(bool firstSave) {
  fs::path name;
  for (;;) {
    auto chosen = askName();
    if (!chosen) {
      if (firstSave) forms::ui().msgBox("1st Give new name");
      return std::nullopt;
    }
    name = normaliseName(*chosen);
    std::error_code ec;
    if (!fs::exists(name, ec)) break;
    forms::Answer a = forms::ui().msgBox("This File is allready exists please give another Name",
                                         forms::Buttons::YesNoCancel, forms::Icon::Question);
    if (a == forms::Answer::Cancel) return std::nullopt;
    if (a == forms::Answer::No) break;
  }
  try {
    copyTemplate(name);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    if (firstSave) MSFG->setCellBackColor(MSFG->row(), MSFG->col(), forms::rgb(240, 210, 220));
    return std::nullopt;
  }
  return name;
}

bool frmGrl::writeGrid(const fs::path& file) {
  try {
    WholeGrid busy(*this);
    writeBook(file, gridRows(), busy.progress());
    return true;
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return false;
  }
}

bool frmGrl::cmdSave_Click() {
  std::vector<Row> rows = gridRows();
  // Checked before a name is asked for or a backup made, so a cell that cannot be stored leaves
  // the disk untouched.
  if (auto m = unstorableCell(rows)) {
    forms::ui().msgBox(*m);
    return false;
  }
  if (bookPath_.empty()) {
    auto name = nameNewFile(true);
    if (!name) return false;
    // The book takes its new name before the rows are written. If that write fails, the next save
    // finds bookPath_ set and goes through backup instead of asking again.
    setBook(*name);
  } else {
    try {
      // The backup must succeed before writeGrid overwrites the file; if it throws, the save stops
      // with the old file still in place.
      backup(bookPath_);
    } catch (const std::exception& e) {
      forms::ui().msgBox(std::string(e.what()) + "\n\nThe field book was not saved.");
      return false;
    }
  }
  if (!writeGrid(bookPath_)) return false;
  // The rows are already on disk here, so trouble with the recent list is reported but the save
  // still returns true, which askToSave relies on.
  try {
    Sv();
    mNu();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
  return true;
}

bool frmGrl::mnuSaveAs_Click() {
  if (auto m = unstorableCell(gridRows())) {
    forms::ui().msgBox(*m);
    return false;
  }
  auto name = nameNewFile(false);
  if (!name) return false;
  setBook(*name);
  return writeGrid(*name);
}

}  // namespace fieldbook
