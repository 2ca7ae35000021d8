/*
 * Draws a FlexGrid model in a Qt scroll area and turns mouse, keyboard and scroll bar input back
 * into model calls. Model changes arrive as bit masks in gridChanged, gather in pending_, and are
 * worked off by one flush per event loop turn: font, column fits, scroll ranges, scroll position,
 * repaint. topRow() and leftCol() are shared with the scroll bars, and syncing_ stops the two from
 * feeding back into each other. Painting and hit testing walk rows and columns in the same order,
 * headings first and then from the scroll position, so a change to one walk must be made in the
 * other.
 */
#include "platform/forms/gridview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "platform/forms/keys.h"
#include "platform/forms/qtcolor.h"
#include "platform/forms/ui.h"

namespace forms {

FlexGridView::FlexGridView(QWidget* parent) : FlexGridView(2, 2, 1, 1, parent) {}

FlexGridView::FlexGridView(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent)
    : Control<QAbstractScrollArea>(parent), FlexGrid(rows, cols, fixedRows, fixedCols) {
  // The view listens to its own model half. The direct flush below applies the font and sizes the
  // fit table at once, without waiting for the event loop.
  addListener(this);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  setMouseTracking(true);
  pending_ |= Layout;
  flush();
}

FlexGridView::~FlexGridView() { removeListener(this); }

// The widget is set explicitly as well, so it follows at once even while redraw() is false and the
// model holds its notifications back. The qualified call avoids re-entering this override.
void FlexGridView::setVisible(bool v) {
  FlexGrid::setVisible(v);
  QAbstractScrollArea::setVisible(v);
}

namespace {
constexpr int kCellPadX = 3, kCellPadY = 1;  // pixels between a cell's lines and its text

// A text the grid shows as a number (right-aligned in a general cell).
bool numberLike(const std::string& t) {
  // Only the first character decides: "-5", ".5" and "3 pcs" count as numbers, "+5" does not. The
  // cast matters because isdigit is undefined for negative char values, which UTF-8 bytes can be.
  return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '.');
}
}  // namespace

int FlexGridView::colPx(int c) const {
  // A width under a pixel hides the column; it stays hidden whatever it holds.
  const int px = twipsToPixels(colWidth(c));
  // The fit can only widen: 650 twips give 43 pixels, and a fit of 60 makes it 60. The size test
  // covers columns added since the last flush, which have no fit entry yet.
  return px == 0 || c >= static_cast<int>(fitPx_.size()) ? px : std::max(px, fitPx_[c]);
}
int FlexGridView::rowPx(int r) const {
  // Rows grow with the font so larger text stays readable.
  int base = twipsToPixels(rowHeight(r));
  // Only a row at exactly the default height grows: 255 twips are 17 pixels, but a font 16 pixels
  // high makes the row 20. Any other height is kept as set, so 0 still hides the row.
  return rowHeight(r) == kDefaultRowHeight
             ? std::max(base, QFontMetrics(QAbstractScrollArea::font()).height() + 4)
             : base;
}
int FlexGridView::fixedWidthPx() const {
  int w = 0;
  for (int c = 0; c < fixedCols(); ++c) w += colPx(c);
  return w;
}
int FlexGridView::fixedHeightPx() const {
  int h = 0;
  for (int r = 0; r < fixedRows(); ++r) h += rowPx(r);
  return h;
}

void FlexGridView::gridChanged(unsigned changes) {
  // Visibility is applied straight away; everything else waits for the flush.
  if (changes & Visibility) QAbstractScrollArea::setVisible(FlexGrid::visible());
  pending_ |= changes;
  schedule();
}

void FlexGridView::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  // A zero timer lets a burst of changes end in one flush. With this as context object, Qt drops
  // the call if the view is destroyed first.
  QTimer::singleShot(0, this, [this] { flush(); });
}

void FlexGridView::flush() {
  scheduled_ = false;
  // The mask is taken and cleared before the work, so a change reported during the flush is kept
  // for the next one.
  unsigned p = pending_;
  pending_ = 0;
  if (p & Layout) {
    QFont f = QAbstractScrollArea::font();
    f.setPointSizeF(fontSize());
    QAbstractScrollArea::setFont(f);
    fontRowPx_ = QFontMetrics(f).height() + 4;
  }
  // Widths set again (or new columns): their fit is measured anew.
  if (p & (Structure | Layout)) fitPx_.assign(static_cast<size_t>(cols()), 0);
  // Columns are fitted before relayout, which needs the final widths. After a change to Cells
  // alone the old fits remain, so a column grows with its texts but does not shrink back when they
  // get shorter.
  const bool widened = (p & (Cells | Structure | Layout | Scroll | Current)) && fitColumns();
  if ((p & (Structure | Layout | Scroll | Current)) || widened) relayout();
  if (p & Current) ensureCurrentVisible();
  viewport()->update();
}

// Records in fitPx_ the pixels each column needs for its headings and numbers, and returns true
// when a column became wider than it was shown. Other body texts do not widen a column; they are
// cut when painted.
bool FlexGridView::fitColumns() {
  if (static_cast<int>(fitPx_.size()) != cols()) fitPx_.assign(static_cast<size_t>(cols()), 0);
  bool widened = false;
  auto fit = [&](int r) {
    for (int c = 0; c < cols(); ++c) {
      const std::string& t = textMatrix(r, c);
      if (t.empty() || twipsToPixels(colWidth(c)) == 0) continue;
      if (r >= fixedRows() && c >= fixedCols() && !numberLike(t)) continue;
      // A merged block's text is measured once and spans its columns: the last one takes
      // what the others leave.
      const CellRange m = mergedRange(r, c);
      // Later cells of a merged block are skipped, as its first cell measures for all of them.
      if (m.row1 != r || m.col1 != c) continue;
      int needs = QFontMetrics(cellFont(r, c)).horizontalAdvance(QString::fromStdString(t)) + 2 * kCellPadX;
      // A block over columns 2 and 3 that needs 120 pixels, with column 2 at 50, leaves 70 for
      // column 3.
      for (int k = m.col1; k < m.col2; ++k) needs -= colPx(k);
      const auto last = static_cast<size_t>(m.col2);
      if (needs <= fitPx_[last] || twipsToPixels(colWidth(m.col2)) == 0) continue;
      widened = widened || needs > colPx(m.col2);
      fitPx_[last] = needs;
    }
  };
  // The fixed rows and the rows the viewport shows: a grid of a million rows measures a page.
  for (int r = 0; r < std::min(fixedRows(), rows()); ++r) fit(r);
  const int room = viewport()->height();
  int y = fixedHeightPx();
  // Rows of no height are passed over unmeasured, and the walk ends at the viewport's bottom edge.
  for (int r = std::max(topRow(), fixedRows()); r < rows() && y < room; ++r) {
    if (rowPx(r) == 0) continue;
    fit(r);
    y += rowPx(r);
  }
  return widened;
}

void FlexGridView::relayout() {
  // Setting ranges and values makes Qt call scrollContentsBy; the flag keeps that from writing the
  // bars' intermediate values into topRow() and leftCol().
  syncing_ = true;
  // The scroll range ends where the last rows (columns) just fill the viewport.
  const int roomH = viewport()->height() - fixedHeightPx(), roomW = viewport()->width() - fixedWidthPx();
  // Walks up from the last row while rows still fit. With 100 rows, 1 of them fixed, and room for
  // 10, t stops at 89, lastTop is 90 and the range is 0 to 89. Bar value 0 stands for the first
  // non-fixed row.
  int t = rows() - 1, h = 0;
  while (t >= fixedRows() && h + rowPx(t) <= roomH) h += rowPx(t--);
  int l = cols() - 1, w = 0;
  while (l >= fixedCols() && w + colPx(l) <= roomW) w += colPx(l--);
  const int lastTop = std::max(fixedRows(), t + 1), lastLeft = std::max(fixedCols(), l + 1);
  verticalScrollBar()->setRange(0, lastTop - fixedRows());
  // The page is counted in rows of the default text height, at least 1. PageUp and PageDown use
  // this step too.
  verticalScrollBar()->setPageStep(std::max(1, roomH / std::max(1, fontRowPx_)));
  horizontalScrollBar()->setRange(0, lastLeft - fixedCols());
  horizontalScrollBar()->setPageStep(1);
  verticalScrollBar()->setValue(std::max(0, topRow() - fixedRows()));
  horizontalScrollBar()->setValue(std::max(0, leftCol() - fixedCols()));
  syncing_ = false;
}

// Scrolls by the least amount that shows the current cell; a current cell in a heading row or
// column leaves that direction alone.
void FlexGridView::ensureCurrentVisible() {
  if (rows() == 0 || cols() == 0) return;
  // Walks back from the current cell only as far as the viewport reaches, so the cost does
  // not grow with the distance from the old top row.
  int top = std::max(topRow(), fixedRows());
  const int r = row();
  if (r >= fixedRows()) {
    if (r < top) {
      top = r;
    } else {
      const int room = viewport()->height() - fixedHeightPx();
      // With room for 10 rows and current row 30, the walk covers 30 down to 21 and top becomes at
      // least 21. The current row is counted even if it is taller than the room, so the walk takes
      // at least one step.
      int t = r, h = 0;
      while (t >= fixedRows() && (t == r || h + rowPx(t) <= room)) h += rowPx(t--);
      top = std::max(top, t + 1);
    }
  }
  int left = std::max(leftCol(), fixedCols());
  const int c = col();
  if (c >= fixedCols()) {
    if (c < left) {
      left = c;
    } else {
      const int room = viewport()->width() - fixedWidthPx();
      int l = c, w = 0;
      while (l >= fixedCols() && (l == c || w + colPx(l) <= room)) w += colPx(l--);
      left = std::max(left, l + 1);
    }
  }
  // When every row is a heading, top starts at rows(), which is no valid row.
  if (top >= rows()) top = std::max(rows() - 1, 0);
  if (left >= cols()) left = std::max(cols() - 1, 0);
  // syncScroll does not notify, so this does not queue another flush; relayout then moves the bars
  // to match.
  syncScroll(top, left);
  relayout();
}

void FlexGridView::scrollContentsBy(int, int) {
  if (syncing_) return;
  // Bar values count from the first non-fixed row and column. The whole viewport is repainted
  // rather than shifted, because the headings must stay in place.
  syncScroll(fixedRows() + verticalScrollBar()->value(), fixedCols() + horizontalScrollBar()->value());
  viewport()->update();
}

void FlexGridView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  relayout();
}

// Returns the cell under a viewport position, or {-1, -1} when either direction misses. Hidden
// rows and columns have no extent and so cannot be hit.
std::pair<int, int> FlexGridView::cellAt(QPoint pos) const {
  int r = -1, c = -1;
  int y = 0;
  for (int i = 0; i < rows() && r < 0; ++i) {
    // Jumps over the rows scrolled out: with 1 fixed row and topRow() 21 the walk visits 0, 21, 22
    // and so on. The jump can pass the end, hence the second bound check.
    if (i == fixedRows()) i = std::max(i, topRow());
    if (i >= rows()) break;
    int h = rowPx(i);
    if (pos.y() >= y && pos.y() < y + h) r = i;
    y += h;
  }
  int x = 0;
  for (int i = 0; i < cols() && c < 0; ++i) {
    if (i == fixedCols()) i = std::max(i, leftCol());
    if (i >= cols()) break;
    int w = colPx(i);
    if (pos.x() >= x && pos.x() < x + w) c = i;
    x += w;
  }
  if (r < 0 || c < 0) return {-1, -1};
  return {r, c};
}

QFont FlexGridView::cellFont(int r, int c) const {
  QFont f = QAbstractScrollArea::font();
  f.setBold(cellFontBold(r, c));
  return f;
}

// Pixels available to the text of the whole merged block, without the padding on both sides.
int FlexGridView::cellTextRoom(int r, int c) const {
  const CellRange m = mergedRange(r, c);
  int w = 0;
  for (int k = m.col1; k <= m.col2; ++k) w += colPx(k);
  return w - 2 * kCellPadX;
}

void FlexGridView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QRect area = viewport()->rect();
  p.fillRect(area, palette().color(QPalette::Window));
  if (rows() == 0 || cols() == 0) return;

  // Positions of the shown rows and columns (fixed ones first, then from topRow / leftCol).
  std::vector<int> rs, ys, cs, xs;
  int y = 0;
  for (int r = 0; r < rows() && y < area.height(); ++r) {
    if (r == fixedRows()) r = std::max(r, topRow());
    if (r >= rows()) break;
    rs.push_back(r);
    ys.push_back(y);
    y += rowPx(r);
  }
  int x = 0;
  for (int c = 0; c < cols() && x < area.width(); ++c) {
    if (c == fixedCols()) c = std::max(c, leftCol());
    if (c >= cols()) break;
    cs.push_back(c);
    xs.push_back(x);
    x += colPx(c);
  }
  // Rows not on screen get a position far outside it, which the size calculation for merged blocks
  // below recognises.
  auto rowY = [&](int r) {
    for (size_t i = 0; i < rs.size(); ++i)
      if (rs[i] == r) return ys[i];
    return r < (rs.empty() ? 0 : rs.front()) ? -100000 : 100000;
  };
  auto colX = [&](int c) {
    for (size_t i = 0; i < cs.size(); ++i)
      if (cs[i] == c) return xs[i];
    return c < (cs.empty() ? 0 : cs.front()) ? -100000 : 100000;
  };
  // Opaque controls over the grid (a frame opened over it): a cell they cover in part shows no
  // text, so that no reading shows cut beside them.
  std::vector<QRect> covers;
  if (QWidget* parent = parentWidget()) {
    bool above = false;
    // Qt keeps siblings in stacking order, so only those listed after this widget can lie over it.
    for (QObject* o : parent->children()) {
      if (o == this) {
        above = true;
        continue;
      }
      auto* w = qobject_cast<QWidget*>(o);
      if (!above || !w || !w->isVisible() || !w->autoFillBackground() || w->isWindow()) continue;
      const QRect r(viewport()->mapFrom(parent, w->geometry().topLeft()), w->size());
      if (r.intersects(area)) covers.push_back(r);
    }
  }
  // A cell wholly under one cover may keep its text, since none of it shows.
  auto cutByCover = [&covers](const QRect& cell) {
    for (const QRect& c : covers)
      if (c.intersects(cell) && !c.contains(cell)) return true;
    return false;
  };
  const CellRange sel = selection();
  const QColor gridLine = palette().color(QPalette::Mid);
  for (size_t i = 0; i < rs.size(); ++i) {
    for (size_t j = 0; j < cs.size(); ++j) {
      const int r = rs[i], c = cs[j];
      const CellRange m = mergedRange(r, c);
      // A merged block is drawn once, from its first shown cell.
      if (!m.single()) {
        auto firstShown = [](const std::vector<int>& v, int lo) {
          for (int k : v)
            if (k >= lo) return k;
          return -1;
        };
        // A block over rows 3 to 8 with topRow() 5 is drawn from row 5, so its text stays in view
        // after its first row has scrolled away.
        if (firstShown(rs, m.row1) != r || firstShown(cs, m.col1) != c) continue;
      }
      int x1 = xs[j], y1 = ys[i];
      int x2 = x1 + colPx(c), y2 = y1 + rowPx(r);
      if (!m.single()) {
        int xe = colX(m.col2), ye = rowY(m.row2);
        // A block whose end is not on screen is stretched to the viewport's edge.
        x2 = xe > 50000 ? area.width() : xe + colPx(m.col2);
        y2 = ye > 50000 ? area.height() : ye + rowPx(m.row2);
      }
      const QRect cell(x1, y1, x2 - x1, y2 - y1);
      if (cell.width() <= 0 || cell.height() <= 0) continue;
      const bool fixed = r < fixedRows() || c < fixedCols();
      // The current cell keeps its own colours inside a larger selection, so the user can tell
      // where it started.
      const bool selected = !fixed && sel.contains(r, c) && !(r == row() && c == col()) && !sel.single();
      QColor bg = toQColor(cellBackColor(r, c)), fg = toQColor(cellForeColor(r, c));
      if (selected) {
        bg = palette().color(QPalette::Highlight);
        fg = palette().color(QPalette::HighlightedText);
      }
      p.fillRect(cell, bg);
      p.setPen(gridLine);
      // One pixel less each way, since a one-pixel outline is drawn on the right and bottom
      // coordinates themselves.
      p.drawRect(cell.adjusted(0, 0, -1, -1));
      const std::string& t = textMatrix(r, c);
      if (!t.empty() && !cutByCover(cell)) {
        const QFont f = cellFont(r, c);
        p.setFont(f);
        p.setPen(fg);
        const QString text = QString::fromStdString(t);
        const QRect room = cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY);
        int a = cellAlignment(r, c);
        Qt::Alignment al;
        if (a == AlignGeneral) {
          al = (numberLike(t) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        } else {
          // The codes run in threes: the quotient picks the horizontal side, the remainder the
          // vertical. Code 7 gives 2 and 1, right and centred.
          al = (a / 3 == 0   ? Qt::AlignLeft
                : a / 3 == 1 ? Qt::AlignHCenter
                             : Qt::AlignRight) |
               (a % 3 == 0   ? Qt::AlignTop
                : a % 3 == 1 ? Qt::AlignVCenter
                             : Qt::AlignBottom);
        }
        // A text too wide for its cell shows its start: a number keeps its leading digits.
        if (QFontMetrics(f).horizontalAdvance(text) > room.width())
          al = (al & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        p.drawText(room, static_cast<int>(al), text);
      }
      if (r == row() && c == col() && hasFocus()) {
        QPen focus(palette().color(QPalette::Text));
        focus.setStyle(Qt::DotLine);
        p.setPen(focus);
        p.drawRect(cell.adjusted(1, 1, -2, -2));
      }
    }
  }
}

void FlexGridView::mousePressEvent(QMouseEvent* e) {
  auto [r, c] = cellAt(e->position().toPoint());
  if (r >= 0 && e->button() == Qt::LeftButton) {
    // A click on a heading goes to the nearest body cell: (0, 3) becomes (1, 3) with one fixed
    // row. The inner min keeps the result valid when all rows are fixed.
    r = std::max(r, std::min(fixedRows(), rows() - 1));
    c = std::max(c, std::min(fixedCols(), cols() - 1));
    if (e->modifiers() & Qt::ShiftModifier)
      select(row(), col(), r, c);
    else
      select(r, c, r, c);
  }
  Control<QAbstractScrollArea>::mousePressEvent(e);
}

void FlexGridView::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) {
    auto [r, c] = cellAt(e->position().toPoint());
    // Dragging extends the selection from the current cell. The test also rejects the -1 of a
    // position outside the cells.
    if (r >= fixedRows() && c >= fixedCols()) select(row(), col(), r, c);
  }
  Control<QAbstractScrollArea>::mouseMoveEvent(e);
}

QPointF FlexGridView::unitsOf(QPointF px) const { return px * kTwipsPerPixel; }

// Moves the current cell, or with Shift only the selection's other end. Every target is clamped to
// the body cells, and to the last row or column if all are fixed.
void FlexGridView::defaultKeyPress(QKeyEvent* e) {
  if (rows() == 0 || cols() == 0) return;
  const int fr = std::min(fixedRows(), rows() - 1), fc = std::min(fixedCols(), cols() - 1);
  int r = (e->modifiers() & Qt::ShiftModifier) ? rowSel() : row();
  int c = (e->modifiers() & Qt::ShiftModifier) ? colSel() : col();
  const int page = std::max(1, verticalScrollBar()->pageStep());
  switch (e->key()) {
    case Qt::Key_Up:
      r = std::max(fr, r - 1);
      break;
    case Qt::Key_Down:
      r = std::min(rows() - 1, r + 1);
      break;
    case Qt::Key_Left:
      c = std::max(fc, c - 1);
      break;
    case Qt::Key_Right:
      c = std::min(cols() - 1, c + 1);
      break;
    case Qt::Key_PageUp:
      r = std::max(fr, r - page);
      break;
    case Qt::Key_PageDown:
      r = std::min(rows() - 1, r + page);
      break;
    case Qt::Key_Home:
      c = fc;
      if (e->modifiers() & Qt::ControlModifier) r = fr;
      break;
    case Qt::Key_End:
      c = cols() - 1;
      if (e->modifiers() & Qt::ControlModifier) r = rows() - 1;
      break;
    default:
      // Leaves the key unaccepted, so Qt can offer it to the parent widget.
      e->ignore();
      return;
  }
  if (e->modifiers() & Qt::ShiftModifier)
    select(row(), col(), r, c);
  else
    select(r, c, r, c);
}

// Makes the refused cell current before the message appears and gives the grid the focus
// afterwards. The cell must lie in the grid, or setRow or setCol throws before any message;
// onSelChange can run once for each of the two moves.
void showRefusedCell(FlexGridView& g, int row, int col, const std::string& message) {
  g.setRow(row);
  g.setCol(col);
  ui().msgBox(message);
  g.setFocus();
}

}  // namespace forms
