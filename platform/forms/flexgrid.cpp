/*
 * Holds the contents and state of a grid, apart from any drawing. The cells lie in one vector, row
 * after row, with vectors beside it for row heights, column widths and merge flags; a change of
 * shape must keep them all in step with the row and column counts. Setters check their arguments,
 * change the state and then call notify, which tells the listeners what kind of change it was, or
 * collects the kinds while redraw is off. Moves of the current cell and the selection go through
 * moveCurrent, which also runs onSelChange.
 */
#include "platform/forms/flexgrid.h"

#include <algorithm>
#include <limits>

#include "platform/forms/error.h"
#include "platform/sys/sys.h"

namespace forms {

namespace {
const std::string kEmpty;
}

FlexGrid::FlexGrid() : FlexGrid(2, 2, 1, 1) {}

FlexGrid::FlexGrid(int rows, int cols, int fixedRows, int fixedCols) {
  if (rows < 0 || cols < 0 || fixedRows < 0 || fixedCols < 0 || fixedRows > rows || fixedCols > cols)
    throw Error(kErrInvalidValue, "Invalid property value");
  rows_ = rows;
  cols_ = cols;
  fixedRows_ = fixedRows;
  fixedCols_ = fixedCols;
  resizeCells(cells_, static_cast<size_t>(rows) * cols);
  rowHeight_.assign(rows, kDefaultRowHeight);
  mergeRow_.assign(rows, 0);
  colWidth_.assign(cols, kDefaultColWidth);
  mergeCol_.assign(cols, 0);
  // The current cell starts at the first cell that is not fixed. With 2 rows and 1 fixed that is
  // row 1; with both fixed it is the last row, also 1; with no rows it is 0, though no such cell
  // exists.
  row_ = rowSel_ = std::min(fixedRows, std::max(rows - 1, 0));
  col_ = colSel_ = std::min(fixedCols, std::max(cols - 1, 0));
  topRow_ = row_;
  leftCol_ = col_;
}

FlexGrid::~FlexGrid() = default;

// Capacity at least doubles, so adding rows one by one does not move all the cells each time: a
// full block of 100 cells asked to hold 101 grows to 200.
void FlexGrid::reserveCells(std::vector<Cell>& cells, size_t count) {
  if (count > cells.capacity()) {
    // The growth a plain resize would make, with a large block asked for large pages before
    // its cells are first written: a million rows fill several times faster.
    cells.reserve(std::max(count, 2 * cells.size()));
    sys::preferLargePages(cells.data(), cells.capacity() * sizeof(Cell));
  }
}

void FlexGrid::resizeCells(std::vector<Cell>& cells, size_t count) {
  reserveCells(cells, count);
  cells.resize(count);
}

void FlexGrid::badRow() { throw Error(kErrInvalidRow, "Invalid Row value"); }
void FlexGrid::badCol() { throw Error(kErrInvalidCol, "Invalid Col value"); }

// While redraw is off the kinds of change are only gathered as bits, so a thousand cell writes
// later reach each listener as one call.
void FlexGrid::notify(unsigned changes) {
  if (!redraw_) {
    pending_ |= changes;
    return;
  }
  for (auto* l : listeners_) l->gridChanged(changes);
}

// A listener added twice is kept once and so hears each change once. The grid holds plain pointers
// and does not own them: a listener must be removed before it is destroyed.
void FlexGrid::addListener(FlexGridListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void FlexGrid::removeListener(FlexGridListener* l) { std::erase(listeners_, l); }

// Nothing is reported when all four values stay the same. onSelChange runs even while redraw is
// off; only the listeners' notice waits. It comes after the four fields are set, so a handler
// reads the new position.
void FlexGrid::moveCurrent(int r, int c, int r2, int c2) {
  if (r == row_ && c == col_ && r2 == rowSel_ && c2 == colSel_) return;
  row_ = r;
  col_ = c;
  rowSel_ = r2;
  colSel_ = c2;
  notify(FlexGridListener::Current);
  if (onSelChange) onSelChange();
}

// --- shape -----------------------------------------------------------------------------

void FlexGrid::setRows(int n) {
  if (n < fixedRows_ || n < 0) throw Error(kErrInvalidValue, "Invalid Row value");
  if (n == rows_) return;
  // Cells lie row after row, so a new row count only adds or cuts at the end, and the remaining
  // rows stay where they are.
  resizeCells(cells_, static_cast<size_t>(n) * cols_);
  rowHeight_.resize(n, kDefaultRowHeight);
  mergeRow_.resize(n, 0);
  rows_ = n;
  int last = std::max(n - 1, 0);
  // Brought into range before the notice, so that listeners laying out the new shape read a top
  // row that fits it.
  topRow_ = std::min(topRow_, last);
  notify(FlexGridListener::Structure);
  moveCurrent(std::min(row_, last), col_, std::min(rowSel_, last), colSel_);
}

void FlexGrid::setCols(int n) {
  if (n < fixedCols_ || n < 0) throw Error(kErrInvalidValue, "Invalid Col value");
  if (n == cols_) return;
  // Another column count shifts every row after the first, so the cells move to a new block: going
  // from 3 columns to 5, cell (1, 0) moves from place 3 to place 5. Columns beyond the new count
  // are lost.
  std::vector<Cell> next;
  resizeCells(next, static_cast<size_t>(rows_) * n);
  int keep = std::min(n, cols_);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < keep; ++c) next[static_cast<size_t>(r) * n + c] = std::move(at(r, c));
  cells_ = std::move(next);
  colWidth_.resize(n, kDefaultColWidth);
  mergeCol_.resize(n, 0);
  cols_ = n;
  int last = std::max(n - 1, 0);
  leftCol_ = std::min(leftCol_, last);
  notify(FlexGridListener::Structure);
  moveCurrent(row_, std::min(col_, last), rowSel_, std::min(colSel_, last));
}

void FlexGrid::setFixedRows(int n) {
  if (n < 0 || n > rows_) throw Error(kErrInvalidValue, "Invalid property value");
  fixedRows_ = n;
  notify(FlexGridListener::Structure);
}

void FlexGrid::setFixedCols(int n) {
  if (n < 0 || n > cols_) throw Error(kErrInvalidValue, "Invalid property value");
  fixedCols_ = n;
  notify(FlexGridListener::Structure);
}

// --- current cell and selection ----------------------------------------------------------

void FlexGrid::setRow(int r) {
  checkRow(r);
  // Collapses the selection's rows onto r and leaves its columns. Code that selects a block must
  // therefore set the row and column first, and rowSel and colSel after them.
  moveCurrent(r, col_, r, colSel_);
}
void FlexGrid::setCol(int c) {
  checkCol(c);
  moveCurrent(row_, c, rowSel_, c);
}
void FlexGrid::setRowSel(int r) {
  checkRow(r);
  moveCurrent(row_, col_, r, colSel_);
}
void FlexGrid::setColSel(int c) {
  checkCol(c);
  moveCurrent(row_, col_, rowSel_, c);
}
// All four values are checked before anything moves, so a bad one leaves the selection as it was,
// and onSelChange runs once for the whole block.
void FlexGrid::select(int r, int c, int r2, int c2) {
  checkRow(r);
  checkRow(r2);
  checkCol(c);
  checkCol(c2);
  moveCurrent(r, c, r2, c2);
}

// The far corner may lie above or left of the current cell: row 5 with rowSel 2 gives rows 2 to 5.
CellRange FlexGrid::selection() const {
  return {std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_), std::max(col_, colSel_)};
}

template <class F>
void FlexGrid::forFill(F f) {
  // These checks are needed even though moves are checked: a grid with no rows or columns still
  // has its current cell at 0.
  checkRow(row_);
  checkCol(col_);
  if (fillStyle_ == FillStyle::Single) {
    f(at(row_, col_));
  } else {
    CellRange s = selection();
    for (int r = s.row1; r <= s.row2; ++r)
      for (int c = s.col1; c <= s.col2; ++c) f(at(r, c));
  }
  notify(FlexGridListener::Cells);
}

// --- text ------------------------------------------------------------------------------

const std::string& FlexGrid::text() const { return textMatrix(row_, col_); }

void FlexGrid::setText(std::string_view s) {
  forFill([&](Cell& cell) { cell.text.assign(s); });
}

void FlexGrid::setTextMatrix(int r, int c, std::string_view s) {
  checkRow(r);
  checkCol(c);
  at(r, c).text.assign(s);
  notify(FlexGridListener::Cells);
}

// --- formats ---------------------------------------------------------------------------

void FlexGrid::setCellBackColor(Color color) {
  forFill([&](Cell& cell) { cell.back = color; });
}
void FlexGrid::setCellForeColor(Color color) {
  forFill([&](Cell& cell) { cell.fore = color; });
}
void FlexGrid::setCellAlignment(int alignment) {
  // Tested before the value is narrowed to 8 bits and before the fill starts, so a bad alignment
  // changes no cell.
  if (alignment < AlignLeftTop || alignment > AlignGeneral)
    throw Error(kErrInvalidValue, "Invalid property value");
  forFill([&](Cell& cell) { cell.align = static_cast<std::int8_t>(alignment); });
}
void FlexGrid::setCellFontBold(bool bold) {
  forFill([&](Cell& cell) { cell.bold = bold; });
}

Color FlexGrid::cellBackColor(int r, int c) const {
  checkRow(r);
  checkCol(c);
  // A cell without a colour of its own takes the grid's when asked, so a later setBackColor or
  // setBackColorFixed shows in it at once. Storing kUnset gives a cell back to the grid's colour.
  Color v = at(r, c).back;
  if (v != kUnset) return v;
  return (r < fixedRows_ || c < fixedCols_) ? backColorFixed_ : backColor_;
}
void FlexGrid::setCellBackColor(int r, int c, Color color) {
  checkRow(r);
  checkCol(c);
  at(r, c).back = color;
  notify(FlexGridListener::Cells);
}
bool FlexGrid::cellBackColorSet(int r, int c) const {
  checkRow(r);
  checkCol(c);
  return at(r, c).back != kUnset;
}
Color FlexGrid::cellForeColor(int r, int c) const {
  checkRow(r);
  checkCol(c);
  Color v = at(r, c).fore;
  if (v != kUnset) return v;
  return (r < fixedRows_ || c < fixedCols_) ? foreColorFixed_ : foreColor_;
}
void FlexGrid::setCellForeColor(int r, int c, Color color) {
  checkRow(r);
  checkCol(c);
  at(r, c).fore = color;
  notify(FlexGridListener::Cells);
}
int FlexGrid::cellAlignment(int r, int c) const {
  checkRow(r);
  checkCol(c);
  int a = at(r, c).align;
  return a < 0 ? AlignGeneral : a;
}
void FlexGrid::setCellAlignment(int r, int c, int alignment) {
  checkRow(r);
  checkCol(c);
  if (alignment < AlignLeftTop || alignment > AlignGeneral)
    throw Error(kErrInvalidValue, "Invalid property value");
  at(r, c).align = static_cast<std::int8_t>(alignment);
  notify(FlexGridListener::Cells);
}
bool FlexGrid::cellFontBold(int r, int c) const {
  checkRow(r);
  checkCol(c);
  return at(r, c).bold;
}
void FlexGrid::setCellFontBold(int r, int c, bool bold) {
  checkRow(r);
  checkCol(c);
  at(r, c).bold = bold;
  notify(FlexGridListener::Cells);
}

// --- grid-wide look ----------------------------------------------------------------------

void FlexGrid::setBackColor(Color c) {
  backColor_ = c;
  notify(FlexGridListener::Layout);
}
void FlexGrid::setForeColor(Color c) {
  foreColor_ = c;
  notify(FlexGridListener::Layout);
}
void FlexGrid::setBackColorFixed(Color c) {
  backColorFixed_ = c;
  notify(FlexGridListener::Layout);
}
void FlexGrid::setForeColorFixed(Color c) {
  foreColorFixed_ = c;
  notify(FlexGridListener::Layout);
}
void FlexGrid::setFontSize(double points) {
  // Written as a negated test so that a NaN is refused too.
  if (!(points > 0)) throw Error(kErrInvalidValue, "Invalid property value");
  fontSize_ = points;
  notify(FlexGridListener::Layout);
}

// --- sizes -----------------------------------------------------------------------------

int FlexGrid::colWidth(int c) const {
  checkCol(c);
  return colWidth_[c];
}
void FlexGrid::setColWidth(int c, int twips) {
  checkCol(c);
  if (twips < 0) throw Error(kErrInvalidValue, "Invalid property value");
  colWidth_[c] = twips;
  notify(FlexGridListener::Layout);
}
int FlexGrid::rowHeight(int r) const {
  checkRow(r);
  return rowHeight_[r];
}
void FlexGrid::setRowHeight(int r, int twips) {
  checkRow(r);
  if (twips < 0) throw Error(kErrInvalidValue, "Invalid property value");
  rowHeight_[r] = twips;
  notify(FlexGridListener::Layout);
}

// --- merging ---------------------------------------------------------------------------

void FlexGrid::setMergeCells(MergeMode m) {
  mergeMode_ = m;
  notify(FlexGridListener::Layout);
}
bool FlexGrid::mergeRow(int r) const {
  checkRow(r);
  return mergeRow_[r] != 0;
}
void FlexGrid::setMergeRow(int r, bool merge) {
  checkRow(r);
  mergeRow_[r] = merge;
  notify(FlexGridListener::Layout);
}
bool FlexGrid::mergeCol(int c) const {
  checkCol(c);
  return mergeCol_[c] != 0;
}
void FlexGrid::setMergeCol(int c, bool merge) {
  checkCol(c);
  mergeCol_[c] = merge;
  notify(FlexGridListener::Layout);
}

// Finds the block of equal text around a cell: first its run across row r, then the rows above and
// below with the same run. Empty cells never merge. A row merges across only if its own flag is
// set.
CellRange FlexGrid::mergedRange(int r, int c) const {
  checkRow(r);
  checkCol(c);
  CellRange m{r, c, r, c};
  if (mergeMode_ == MergeMode::Never) return m;
  const std::string& t = at(r, c).text;
  if (t.empty()) return m;

  // Horizontal run of equal text in row rr around column c (just c when the row does not merge).
  auto runIn = [&](int rr, int& c1, int& c2) {
    c1 = c2 = c;
    if (!mergeRow_[rr]) return;
    while (c1 > 0 && at(rr, c1 - 1).text == t) --c1;
    while (c2 + 1 < cols_ && at(rr, c2 + 1).text == t) ++c2;
  };
  runIn(r, m.col1, m.col2);

  bool colsMerge = true;
  for (int cc = m.col1; cc <= m.col2; ++cc) colsMerge = colsMerge && mergeCol_[cc];
  // Growing up and down needs the merge flag of every column in the run; if one lacks it, the
  // block stays one row high.
  if (!colsMerge) return m;
  // A neighbouring row joins only if its run has the same ends. Under "A A B", a merging row "A A
  // A" runs over columns 0 to 2 instead of 0 to 1, so the block stops above it.
  auto sameRun = [&](int rr) {
    if (at(rr, c).text != t) return false;
    int c1, c2;
    runIn(rr, c1, c2);
    if (c1 == m.col1 && c2 == m.col2) return true;
    // A row that does not merge across still matches a single-column block.
    return m.col1 == m.col2 && !mergeRow_[rr];
  };
  while (m.row1 > 0 && sameRun(m.row1 - 1)) --m.row1;
  while (m.row2 + 1 < rows_ && sameRun(m.row2 + 1)) ++m.row2;
  return m;
}

// --- rows ------------------------------------------------------------------------------

void FlexGrid::addItem(std::string_view text, int index) {
  if (index < 0) index = rows_;
  addRows(index, 1);
  int c = 0;
  size_t start = 0;
  while (c < cols_) {
    size_t tab = text.find('\t', start);
    at(index, c).text.assign(
        text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    ++c;
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
}

void FlexGrid::removeItem(int index) {
  checkRow(index);
  removeRows(index, 1);
}

// Rows move as one block of cells: a row at a time, inserting or removing many rows above many
// others would take time that grows with the square of the count.
void FlexGrid::addRows(int index, int count) {
  if (index < 0 || index > rows_) throw Error(kErrInvalidRow, "Invalid Row value");
  // Compared by subtraction, since rows_ + count could itself overflow an int.
  if (count < 0 || count > std::numeric_limits<int>::max() - rows_)
    throw Error(kErrInvalidValue, "Invalid Row value");
  if (count == 0) return;
  const size_t cells = static_cast<size_t>(count) * cols_;
  // Growing here first leaves the insertion enough room, so it does not allocate a block of its
  // own without the large pages.
  reserveCells(cells_, cells_.size() + cells);
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(index) * cols_, cells, Cell{});
  rowHeight_.insert(rowHeight_.begin() + index, count, kDefaultRowHeight);
  mergeRow_.insert(mergeRow_.begin() + index, count, 0);
  rows_ += count;
  notify(FlexGridListener::Structure);
}

void FlexGrid::removeRows(int index, int count) {
  // Fixed rows cannot be removed. An index just past the last row passes this test, but only a
  // count of 0 gets through the ones below.
  if (index < fixedRows_ || index > rows_) throw Error(kErrInvalidRow, "Invalid Row value");
  if (count < 0) throw Error(kErrInvalidValue, "Invalid Row value");
  if (count > rows_ - index) throw Error(kErrInvalidRow, "Invalid Row value");
  if (count == 0) return;
  auto pos = cells_.begin() + static_cast<std::ptrdiff_t>(index) * cols_;
  cells_.erase(pos, pos + static_cast<std::ptrdiff_t>(count) * cols_);
  rowHeight_.erase(rowHeight_.begin() + index, rowHeight_.begin() + index + count);
  mergeRow_.erase(mergeRow_.begin() + index, mergeRow_.begin() + index + count);
  rows_ -= count;
  int last = std::max(rows_ - 1, 0);
  topRow_ = std::min(topRow_, last);
  notify(FlexGridListener::Structure);
  // The current row keeps its number unless it is now past the end: with 10 rows and row 9
  // current, removing 2 moves it to row 7 and runs onSelChange; row 5 would stay 5.
  moveCurrent(std::min(row_, last), col_, std::min(rowSel_, last), colSel_);
}

// Texts and cell formats go, in the fixed cells too; sizes, merge flags and the selection stay.
void FlexGrid::clear() {
  for (auto& cell : cells_) cell = Cell{};
  notify(FlexGridListener::Cells);
}

// --- view state --------------------------------------------------------------------------

void FlexGrid::setTopRow(int r) {
  checkRow(r);
  topRow_ = r;
  notify(FlexGridListener::Scroll);
}
void FlexGrid::setLeftCol(int c) {
  checkCol(c);
  leftCol_ = c;
  notify(FlexGridListener::Scroll);
}
// Clamps instead of throwing, and sends no Scroll notice, so a listener that reports its own
// position here is not called back.
void FlexGrid::syncScroll(int topRow, int leftCol) {
  topRow_ = std::clamp(topRow, 0, std::max(rows_ - 1, 0));
  leftCol_ = std::clamp(leftCol, 0, std::max(cols_ - 1, 0));
}

void FlexGrid::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // Showing and hiding take effect at once, whatever redraw says.
  for (auto* l : listeners_) l->gridChanged(FlexGridListener::Visibility);
}

void FlexGrid::setRedraw(bool on) {
  redraw_ = on;
  if (on && pending_) {
    unsigned p = pending_;
    // Emptied before the listeners run, so changes they gather by turning redraw off again are not
    // wiped out afterwards.
    pending_ = 0;
    notify(p);
  }
}

}  // namespace forms
