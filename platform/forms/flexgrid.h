// FlexGrid: the model of every table the programs show on screen.
//
// Plain C++ (no Qt). A grid holds rows x columns of cells; each cell has a text (UTF-8), a back
// colour, a fore colour, an alignment and a bold flag. The first fixedRows() rows and
// fixedCols() columns are headings. Cells are addressed the way window code has always done it:
// set the current row and column, then read or write text() / cellBackColor() / ...; the same
// values are reachable directly with textMatrix(r, c) and the (r, c) overloads.
//
// Colours are 0xBBGGRR values (rgb(250, 200, 200) == 13158650). Values with the top bit set
// are system colours (kWindowBackground, ...), resolved by the view to the desktop palette.
// A cell whose colour was never set reports the grid's backColor() (or backColorFixed() for a
// heading cell), so "the cell's colour differs from the grid's back colour" tells apart the
// cells that code has coloured.
//
// Sizes are twips, 15 to a pixel: setColWidth(0, 650) makes column 0 43 pixels wide.
//
// Errors: a row or column outside the grid throws forms::Error (kErrInvalidRow /
// kErrInvalidCol), as does an invalid count.
//
// Notification: a view registers a FlexGridListener and is told *what kind* of thing changed
// (a bit mask), never per cell. While redraw() is false, changes are only collected and are
// delivered once when redraw is switched back on, so batch fills stay linear.
//
// Selection change: onSelChange runs whenever the current cell or the selection moves, whether
// code or the user moved it (setRow to the row it is already on is not a move).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

using Color = std::uint32_t;

constexpr Color rgb(int r, int g, int b) {
  return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr bool isSystemColor(Color c) { return (c & 0x80000000u) != 0; }

// System colours (resolved by the view to the desktop palette).
inline constexpr Color kButtonFace = 0x8000000F;
inline constexpr Color kButtonText = 0x80000012;
inline constexpr Color kWindowBackground = 0x80000005;
inline constexpr Color kWindowText = 0x80000008;
inline constexpr Color kHighlight = 0x8000000D;
inline constexpr Color kHighlightText = 0x8000000E;

// Cell alignment codes (the numbers window code uses: 1 left-centre, 4 centre, 7 right-centre).
enum Alignment : int {
  AlignLeftTop = 0,
  AlignLeftCenter = 1,
  AlignLeftBottom = 2,
  AlignCenterTop = 3,
  AlignCenterCenter = 4,
  AlignCenterBottom = 5,
  AlignRightTop = 6,
  AlignRightCenter = 7,
  AlignRightBottom = 8,
  AlignGeneral = 9,  // text left, numbers right, vertically centred
};

// Merging of neighbouring cells with equal (non-empty) text.
enum class MergeMode { Never, Free };

// How the current-cell setters (setText, setCellBackColor, ...) apply: to the current cell
// only, or to every cell of the selection.
enum class FillStyle { Single, Repeat };

inline constexpr int kTwipsPerPixel = 15;
constexpr int twipsToPixels(int twips) { return twips / kTwipsPerPixel; }
constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

struct CellRange {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // inclusive, row1 <= row2, col1 <= col2
  bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
  bool single() const { return row1 == row2 && col1 == col2; }
  bool operator==(const CellRange&) const = default;
};

// A cell that a check of the grid's texts refused: its row and column, and why (the message names
// the cell). Row 0 when no cell is refused.
struct CellRefusal {
  int row = 0, col = 0;
  std::string message;
};

class FlexGridListener {
 public:
  enum Change : unsigned {
    Cells = 1,        // texts or formats of cells
    Structure = 2,    // row or column count, fixed rows or columns, rows inserted or removed
    Layout = 4,       // widths, heights, font, merging, grid colours
    Current = 8,      // current cell or selection
    Visibility = 16,  // visible()
    Scroll = 32,      // topRow() / leftCol() set by code
  };
  virtual ~FlexGridListener() = default;
  virtual void gridChanged(unsigned changes) = 0;
};

class FlexGrid {
 public:
  FlexGrid();  // 2 rows x 2 columns, 1 fixed row and 1 fixed column, current cell (1, 1)
  FlexGrid(int rows, int cols, int fixedRows = 1, int fixedCols = 1);
  virtual ~FlexGrid();
  FlexGrid(const FlexGrid&) = delete;
  FlexGrid& operator=(const FlexGrid&) = delete;

  // --- shape ---------------------------------------------------------------------------
  int rows() const { return rows_; }
  // Rows beyond the new count are dropped; rows added at the end are empty and unformatted.
  // The current row and the selection are kept inside the grid. n must be >= fixedRows().
  void setRows(int n);
  int cols() const { return cols_; }
  void setCols(int n);  // as setRows, for columns
  int fixedRows() const { return fixedRows_; }
  void setFixedRows(int n);  // 0 <= n <= rows()
  int fixedCols() const { return fixedCols_; }
  void setFixedCols(int n);  // 0 <= n <= cols()

  // --- current cell and selection ------------------------------------------------------
  int row() const { return row_; }
  void setRow(int r);  // also collapses rowSel() onto r
  int col() const { return col_; }
  void setCol(int c);  // also collapses colSel() onto c
  int rowSel() const { return rowSel_; }
  void setRowSel(int r);
  int colSel() const { return colSel_; }
  void setColSel(int c);
  // Row(), Col() to RowSel(), ColSel(), sorted.
  CellRange selection() const;
  // Moves the current cell to (r, c) and the selection's other end to (r2, c2) in one step
  // (one selection-change notification).
  void select(int r, int c, int r2, int c2);

  // --- text ----------------------------------------------------------------------------
  const std::string& text() const;   // current cell
  void setText(std::string_view s);  // current cell (whole selection with FillStyle::Repeat)
  const std::string& textMatrix(int r, int c) const {
    checkRow(r);
    checkCol(c);
    return at(r, c).text;
  }
  void setTextMatrix(int r, int c, std::string_view s);

  // --- formats of the current cell (setters honour fillStyle()) ------------------------
  Color cellBackColor() const { return cellBackColor(row_, col_); }
  void setCellBackColor(Color color);
  Color cellForeColor() const { return cellForeColor(row_, col_); }
  void setCellForeColor(Color color);
  int cellAlignment() const { return cellAlignment(row_, col_); }
  void setCellAlignment(int alignment);
  bool cellFontBold() const { return cellFontBold(row_, col_); }
  void setCellFontBold(bool bold);
  FillStyle fillStyle() const { return fillStyle_; }
  void setFillStyle(FillStyle f) { fillStyle_ = f; }

  // --- formats of any cell -------------------------------------------------------------
  Color cellBackColor(int r, int c) const;
  void setCellBackColor(int r, int c, Color color);
  Color cellForeColor(int r, int c) const;
  void setCellForeColor(int r, int c, Color color);
  int cellAlignment(int r, int c) const;  // AlignGeneral when never set
  void setCellAlignment(int r, int c, int alignment);
  bool cellFontBold(int r, int c) const;
  void setCellFontBold(int r, int c, bool bold);
  // True when the cell's back colour was set by code (even to the grid's own colour).
  bool cellBackColorSet(int r, int c) const;

  // --- grid-wide look -------------------------------------------------------------------
  Color backColor() const { return backColor_; }  // default kWindowBackground
  void setBackColor(Color c);
  Color foreColor() const { return foreColor_; }  // default kWindowText
  void setForeColor(Color c);
  Color backColorFixed() const { return backColorFixed_; }  // default kButtonFace
  void setBackColorFixed(Color c);
  Color foreColorFixed() const { return foreColorFixed_; }  // default kButtonText
  void setForeColorFixed(Color c);
  double fontSize() const { return fontSize_; }  // points, default 8.25
  void setFontSize(double points);

  // --- sizes (twips) --------------------------------------------------------------------
  int colWidth(int c) const;           // default kDefaultColWidth
  void setColWidth(int c, int twips);  // twips >= 0; 0 hides the column
  int rowHeight(int r) const;          // default kDefaultRowHeight
  void setRowHeight(int r, int twips);
  static constexpr int kDefaultColWidth = 960;
  static constexpr int kDefaultRowHeight = 255;

  // --- merged cells ---------------------------------------------------------------------
  MergeMode mergeCells() const { return mergeMode_; }
  void setMergeCells(MergeMode m);
  bool mergeRow(int r) const;
  void setMergeRow(int r, bool merge);  // neighbours in row r with equal text merge
  bool mergeCol(int c) const;
  void setMergeCol(int c, bool merge);  // neighbours in column c with equal text merge
  // The block that cell (r, c) is shown as part of (the cell alone when nothing merges).
  // In a merging row, a run of equal non-empty texts joins across; such a run then extends
  // down and up over rows that hold the same run, when every one of its columns merges.
  CellRange mergedRange(int r, int c) const;

  // --- rows -----------------------------------------------------------------------------
  // Inserts a row at index (at the end when index < 0), its cells filled from the
  // tab-separated parts of text starting at column 0. Rows below move down with their formats.
  void addItem(std::string_view text, int index = -1);
  // Removes row index; rows below move up with their formats. index must be a non-fixed row.
  void removeItem(int index);
  // Inserts `count` empty, unformatted rows at index (0 to rows()) in one step, however many:
  // the rows from index on move down with their formats, heights and merging. The current cell
  // and the selection keep their row numbers.
  void addRows(int index, int count);
  // Removes `count` rows from index on in one step; the rows below move up with their formats.
  // The rows must be non-fixed rows of the grid. The current cell and the selection are kept
  // inside the grid.
  void removeRows(int index, int count);
  // Empties every cell and resets every cell format; the shape, widths and current cell stay.
  void clear();

  // --- view state -----------------------------------------------------------------------
  int topRow() const { return topRow_; }  // first non-fixed row shown
  void setTopRow(int r);
  int leftCol() const { return leftCol_; }
  void setLeftCol(int c);
  bool visible() const { return visible_; }
  virtual void setVisible(bool v);
  bool redraw() const { return redraw_; }
  void setRedraw(bool on);  // off: views are not told of changes until it is back on

  // --- events ---------------------------------------------------------------------------
  std::function<void()> onSelChange;

  void addListener(FlexGridListener* l);
  void removeListener(FlexGridListener* l);

 protected:
  // For views: keep topRow/leftCol in step with scrolling by the user, without notification.
  void syncScroll(int topRow, int leftCol);

 private:
  struct Cell {
    std::string text;
    Color back = kUnset;
    Color fore = kUnset;
    std::int8_t align = -1;
    bool bold = false;
  };
  static constexpr Color kUnset = 0xFFFFFFFF;

  Cell& at(int r, int c) { return cells_[static_cast<size_t>(r) * cols_ + c]; }
  const Cell& at(int r, int c) const { return cells_[static_cast<size_t>(r) * cols_ + c]; }
  static void reserveCells(std::vector<Cell>& cells, size_t count);
  static void resizeCells(std::vector<Cell>& cells, size_t count);
  // Inline: a check and a batch read and write cells many thousands of times.
  void checkRow(int r) const {
    if (r < 0 || r >= rows_) [[unlikely]]
      badRow();
  }
  void checkCol(int c) const {
    if (c < 0 || c >= cols_) [[unlikely]]
      badCol();
  }
  [[noreturn]] static void badRow();
  [[noreturn]] static void badCol();
  void notify(unsigned changes);
  void moveCurrent(int r, int c, int r2, int c2);
  template <class F>
  void forFill(F f);

  int rows_ = 0, cols_ = 0, fixedRows_ = 0, fixedCols_ = 0;
  int row_ = 0, col_ = 0, rowSel_ = 0, colSel_ = 0;
  int topRow_ = 0, leftCol_ = 0;
  std::vector<Cell> cells_;
  std::vector<int> colWidth_, rowHeight_;
  std::vector<char> mergeRow_, mergeCol_;
  MergeMode mergeMode_ = MergeMode::Never;
  FillStyle fillStyle_ = FillStyle::Single;
  Color backColor_ = kWindowBackground, foreColor_ = kWindowText;
  Color backColorFixed_ = kButtonFace, foreColorFixed_ = kButtonText;
  double fontSize_ = 8.25;
  bool visible_ = true;
  bool redraw_ = true;
  unsigned pending_ = 0;
  std::vector<FlexGridListener*> listeners_;
};

}  // namespace forms
