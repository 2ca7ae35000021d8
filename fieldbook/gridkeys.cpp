/*
 * Turns typed characters, key codes, clipboard text and row counts into changes of the entry grid.
 * keyPress runs a numbered chain of rules whose order matters: a rule may end the key, or change
 * the cell or the cursor and let the later rules see the result. Text from single keys goes
 * through putCell, which raises the unsaved-changes flag; paste, insertRows and deleteRows write
 * to the grid directly and get no entry state, so raising it is up to their caller.
 */
#include "fieldbook/gridkeys.h"

#include <cctype>
#include <cmath>

#include "fieldbook/grlfile.h"
#include "platform/forms/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/pastedblock.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

void putCell(forms::FlexGrid& g, const EntryState& s, int r, int c, const std::string& text) {
  // Equal text leaves the flag alone, so a key that changes nothing does not by itself mark the
  // book as unsaved.
  if (g.textMatrix(r, c) == text) return;
  g.setTextMatrix(r, c, text);
  s.Changed = true;
}

std::string offsetText(Level v) { return vb::Format(v.metres(), "#0.0##"); }

namespace {

constexpr int kLastCol = cRem;

std::optional<Level> askNumber(const KeyContext& cx, std::string_view prompt, std::string_view title,
                               std::string_view def) {
  auto answer = cx.input(prompt, title, def);
  // A cancelled box reads as "" and so as zero, and zero means nothing to add: both come back as
  // no number.
  Level x = Level::fromText(answer.value_or(""));
  if (x.isZero()) return std::nullopt;
  return x;
}

// Rule 6: "+" in the Chainage, Left, Right and I.S. columns. True when the key's handling ends.
bool plusKey(forms::FlexGrid& g, const EntryState& s, const KeyContext& cx) {
  const int r = g.row(), c = g.col();
  if (c == cChn) {
    // The next whole kilometre, from the first two characters: "03-250" gives 3 and becomes
    // "04-000", "09-800" becomes "10-000", and an empty cell becomes "01-000".
    int k = static_cast<int>(vb::Val(g.textMatrix(r, c).substr(0, 2)));
    putCell(g, s, r, c, (k < 9 ? "0" : "") + std::to_string(k + 1) + "-000");
    putCell(g, s, r, cCenter, "0");
    g.setCol(cIS);
    return true;
  }
  if (c == cLeft || c == cRight) {
    // The offset is taken as a distance from the one in the row above: 3.5 above and 2 here give
    // "5.5".
    Level above = Level::fromText(g.textMatrix(r - 1, c));
    putCell(g, s, r, c, offsetText(above + Level::fromText(g.textMatrix(r, c))));
    g.setCol(cIS);
    return true;
  }
  if (c == cIS) {
    auto x = askNumber(cx, "Enter Value to Add...", "Addition", "0");
    if (!x) return true;
    // A selection that runs upward from the cursor counts as the current row alone. In a longer
    // one each row gets the same addition, an empty cell counting as 0.
    int last = g.rowSel() > r ? g.rowSel() : r;
    for (int k = r; k <= last; ++k)
      putCell(g, s, k, cIS, offsetText(Level::fromText(g.textMatrix(k, cIS)) + *x));
    if (last != r) g.setRow(last);
  }
  // The key goes on through the later rules, which is how a "+" typed in the Remark column reaches
  // the text there.
  return false;
}

}  // namespace

void keyPress(forms::FlexGrid& g, const EntryState& s, int k, const KeyContext& cx) {
  // Letters match in either case through ch, while k keeps the character as typed for the Remark
  // column. Codes outside 1 to 127 become '\0', which matches no rule.
  const char ch = (k > 0 && k < 128) ? static_cast<char>(std::tolower(k)) : '\0';
  int r = g.row(), c = g.col();
  const std::string cell = g.textMatrix(r, c);

  if (k == forms::ascii::Back) {  // 1
    if (!cell.empty()) putCell(g, s, r, c, cell.substr(0, cell.size() - 1));
    return;
  }
  if (k == forms::ascii::CtrlC) {  // 2
    cx.setClipboardText(copyBlock(g));
    return;
  }
  if (k == forms::ascii::CtrlA) {  // 3
    g.select(1, 0, g.rows() - 1, kLastCol);
    r = 1;
    c = 0;
  }
  if (k == forms::ascii::CtrlV) {  // 4
    std::string text = cx.clipboardText();
    if (text.empty()) return;
    // paste writes past putCell, so the flag is raised here, and only once paste has returned: a
    // block refused with an exception leaves it as it was.
    paste(g, text);
    s.Changed = true;
    return;
  }
  if (ch == 't' && c != kLastCol) putCell(g, s, r, cRem, "TBM");  // 5
  if (ch == '+' && plusKey(g, s, cx)) return;                     // 6
  // plusKey may have moved the cursor, so the position and then the cell's text are read again
  // before the later rules use them.
  r = g.row();
  c = g.col();
  if (k == forms::ascii::Return) {  // 7
    // The check runs first, so that the Enter sequence finds the cell already repaired.
    selChange(g, s, cx);
    cx.sequence('\r');
    return;
  }
  const std::string now = g.textMatrix(r, c);
  if (ch >= '0' && ch <= '9' && c != kLastCol) putCell(g, s, r, c, now + ch);  // 8
  if (ch == '-' && c == cChn) {                                                // 9
    // A second "-" is dropped, which leaves a chainage with one separator between km and metres.
    if (now.find('-') != std::string::npos) return;
    putCell(g, s, r, c, now + '-');
  }
  if (ch == '.' && c != kLastCol) {  // 10
    if (now.find('.') != std::string::npos) return;
    putCell(g, s, r, c, now + '.');
  }
  if (ch == '-' && c == cIS) {  // 11
    Level v = Level::fromText(now);
    // Turns the sign round: "1.250" becomes "-1.25" and back to "1.25". An empty or zero cell
    // becomes a bare "-", to which the next digits are appended.
    putCell(g, s, r, c, v.isZero() ? "-" : (-v).shortest());
  }
  // Remark takes any printable character, so this must come before the letter commands below;
  // otherwise typing "s" or "l" in a remark would run them.
  if (c == kLastCol) {  // 12
    if (k >= 32) putCell(g, s, r, c, now + static_cast<char>(k));
    s.Changed = true;
    return;
  }
  switch (ch) {  // 13
    case 'l':
    case 'r':
    case 'p':
    case 'c':
    case '*':
      cx.sequence(ch);
      return;
    case 's':
      // Copies the cell above. Row 1 is left out because the row above it holds the headings.
      if (r >= 2) putCell(g, s, r, c, g.textMatrix(r - 1, c));
      return;
    default:
      break;
  }
  s.Changed = true;  // 14
}

void keyDown(forms::FlexGrid& g, const EntryState& s, int keyCode, const KeyContext& cx) {
  const int r = g.row(), c = g.col();
  if (keyCode == forms::key::Delete) putCell(g, s, r, c, "");
  if (keyCode == forms::key::F2) {
    auto answer = cx.input("Enter New Value ", "Check", g.textMatrix(r, c));
    if (answer && !answer->empty()) putCell(g, s, r, c, *answer);
    s.Changed = true;
  }
  if (keyCode == forms::key::F3) {
    auto x = askNumber(cx, "Enter Number to Add OR Subtract...", "Check", "");
    if (!x) return;
    // Subtraction is done by entering a negative number: 2.5 in the cell and an answer of -1 give
    // "1.5".
    putCell(g, s, r, c, offsetText(*x + Level::fromText(g.textMatrix(r, c))));
    s.Changed = true;
  }
  if (keyCode == forms::key::F12) {
    double next = nextFontSize(g.fontSize());
    if (next != g.fontSize()) {
      g.setFontSize(next);
      return;
    }
  }
  if (keyCode == forms::key::F9) {
    g.setCol(cChn);
    // Walks up from the row above the cursor to the nearest flagged chainage, so pressing the key
    // again finds the next one up. With none flagged the cursor ends on row 1.
    for (int k = g.row() - 1; k >= 1; --k) {
      g.setRow(k);
      if (g.cellBackColor(k, cChn) == kFlaggedChainage) break;
    }
  }
}

void selChange(forms::FlexGrid& g, const EntryState& s, const KeyContext& cx) {
  const int r = g.row(), c = g.col();
  std::string text = g.textMatrix(r, c);
  // text is updated along with the cell, so the checks below see the repaired value: a chainage
  // ".350" becomes "0.350" here and "0-350" further down.
  if (!text.empty() && text.front() == '.') putCell(g, s, r, c, text = "0" + text);
  if (c == cIS && vb::Val(text) < 10) g.setCellBackColor(r, c, forms::kWindowBackground);
  // "CP" in any letter case and an empty cell are accepted as they are. A text with neither "-"
  // nor "." brings up the message but stays unchanged, as only dots are replaced.
  if (c == cChn && !text.empty() && vb::UCase(text) != "CP" && text.find('-') == std::string::npos) {
    std::string t = text;
    for (char& ch : t)
      if (ch == '.') ch = '-';
    cx.message("Chainage must be " + t + " format i.e. '-' is used between Km and Meter");
    putCell(g, s, r, c, t);
  }
}

std::string copyBlock(forms::FlexGrid& g) {
  forms::CellRange b = g.selection();
  std::string text;
  for (int r = b.row1; r <= b.row2; ++r) {
    for (int c = b.col1; c <= b.col2; ++c) text += g.textMatrix(r, c) + '\t';
    text += '\r';
  }
  g.select(b.row1, b.col1, b.row2, b.col2);
  return text;
}

void paste(forms::FlexGrid& g, std::string_view text) {
  const int r0 = g.row(), c0 = g.col();
  // The book's own copy ends every cell with a tab, and a spreadsheet's column ends with a line
  // end: neither reaches a cell beyond the block. The whole block is measured first, so that one
  // that does not fit changes nothing.
  const forms::PastedBlock lines = forms::pastedBlock(text, true);
  // With ten columns and the cursor in column 8, a line of two cells fits (8 + 2 = 10) and one of
  // three is refused. Redrawing is still on here, so the exception does not leave the grid frozen.
  for (const auto& cells : lines)
    if (c0 + static_cast<int>(cells.size()) > g.cols())
      throw forms::Error(forms::kErrInvalidCol, "Invalid Column value");
  g.setRedraw(false);
  // Three lines pasted at row 5 end on row 7, so the grid needs at least 8 rows.
  const int last = r0 + static_cast<int>(lines.size()) - 1;
  if (last >= g.rows()) g.setRows(last + 1);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const int r = r0 + static_cast<int>(l);
    for (std::size_t k = 0; k < lines[l].size(); ++k) {
      const int c = c0 + static_cast<int>(k);
      // The cell under the cursor is appended to; every other cell of the block is replaced.
      g.setTextMatrix(r, c, l == 0 && k == 0 ? g.textMatrix(r, c) + lines[l][k] : lines[l][k]);
    }
  }
  const int c = c0 + static_cast<int>(lines.back().size()) - 1;
  g.select(last, c, last, c);
  g.setRedraw(true);
}

road::Checked rowsToInsert(const std::optional<std::string>& answer) {
  const std::string text = answer.value_or("");
  const double v = vb::Val(text);
  // Written as a negated comparison so that a value that is no number is turned away too. "0.9"
  // asks for nothing, and "2.7" asks for 2 rows.
  if (!(v >= 1)) return {};
  static constexpr road::FieldRange kRowsInsertedRange{1, kMostRowsInserted, true,
                                                       "a count of rows to insert (at most 100,000 at once)"};
  return road::checkValue(std::floor(v), text, kRowsInsertedRange, "Rows Inserting");
}

void insertRows(forms::FlexGrid& g, int n) {
  if (n < 1) return;
  const int r = g.row(), c = g.col();
  g.setRedraw(false);
  g.addRows(r, n);
  // The current row number is kept, which puts the cursor on the first of the new rows.
  g.select(r, c, r, c);
  g.setRedraw(true);
}

int rowsToDelete(const forms::FlexGrid& g, int n) {
  if (n < 1) return 0;
  // Row 0 holds the headings and is not counted. With 10 rows and the cursor on row 8, a request
  // for 5 gives 2: rows 8 and 9.
  n = std::min(n, g.rows() - 1);
  return std::min(n, g.rows() - g.row());
}

void deleteRows(forms::FlexGrid& g, int n) {
  n = rowsToDelete(g, n);
  if (n < 1) return;
  const int r = g.row(), c = g.col();
  g.setRedraw(false);
  if (g.rows() == 2) {
    for (int col = 0; col < g.cols(); ++col) g.setTextMatrix(1, col, "");
  } else {
    g.removeRows(r, n);
    if (g.rows() < 2) g.setRows(2);  // the grid always keeps one reading row
  }
  // The old row number may now lie past the end: after rows 8 and 9 of 10 are deleted, the cursor
  // goes to row 7.
  int row = std::min(r, g.rows() - 1);
  g.select(row, c, row, c);
  g.setRedraw(true);
}

double nextFontSize(double points) {
  // The exact comparisons work because 8.25, 9.75 and 12 have exact binary values.
  if (points == 8.25) return 9.75;
  if (points == 9.75) return 12;
  if (points == 12) return 8.25;
  return points;
}

}  // namespace fieldbook
