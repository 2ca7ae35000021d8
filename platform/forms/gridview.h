// FlexGridView: a FlexGrid on screen. It IS the grid model (window code writes
// MSFG->setRow(1); MSFG->setText("Center"); and passes *MSFG wherever a FlexGrid& is taken),
// draws it, scrolls to the current cell, and forwards keys and mouse to the window's handlers
// (onKeyDown, onKeyPress, onMouseMove, onMouseUp, onDblClick, and the model's onSelChange).
// A shown column is never narrower than its headings and the numbers shown in it: it widens to
// the widest of them (never past what the model's width asks otherwise), so a number never
// loses its leading digits to a width set for a smaller font or a smaller number.
// Cells are never edited in place: typing reaches only the handlers. Arrow keys, Page Up/Down,
// Home and End move the current cell (with Shift, the selection) when no handler cancels them.
#pragma once

#include <QAbstractScrollArea>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/flexgrid.h"

namespace forms {

class FlexGridView : public Control<QAbstractScrollArea>, public FlexGrid, private FlexGridListener {
 public:
  explicit FlexGridView(QWidget* parent = nullptr);
  FlexGridView(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent = nullptr);
  ~FlexGridView() override;

  // Visible is one property for the model and the widget.
  void setVisible(bool v) override;
  using FlexGrid::visible;

  // The cell at a point of the viewport, (-1, -1) outside the cells.
  std::pair<int, int> cellAt(QPoint viewportPos) const;
  // The font cell (r, c) is drawn with, and the room its text has: the width of its column (of
  // its merged block) less the cell's padding. A text wider than that is drawn from its start,
  // so that a number never loses its leading digits, but it does not show whole.
  QFont cellFont(int r, int c) const;
  int cellTextRoom(int r, int c) const;
  // Runs pending layout work now (tests; normally it runs on the next event loop turn).
  void flush();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void defaultKeyPress(QKeyEvent* e) override;
  QPointF unitsOf(QPointF pixels) const override;

 private:
  void gridChanged(unsigned changes) override;
  void schedule();
  void relayout();
  void ensureCurrentVisible();
  bool fitColumns();  // true when a column widened
  int colPx(int c) const;
  int rowPx(int r) const;
  int fixedWidthPx() const;
  int fixedHeightPx() const;
  unsigned pending_ = 0;
  bool scheduled_ = false;
  bool syncing_ = false;
  int fontRowPx_ = 17;      // the height a row needs for the grid's font
  std::vector<int> fitPx_;  // per column: the width its headings and shown numbers need
};

// A refused cell shown for the mend: it becomes the current cell, `message` is shown, and the
// grid takes the keys.
void showRefusedCell(FlexGridView& g, int row, int col, const std::string& message);

}  // namespace forms
