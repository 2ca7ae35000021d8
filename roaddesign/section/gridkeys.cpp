/*
 * Carries out the key commands of the grid by reading cell texts as numbers, computing, and
 * writing text back. The single-cell commands act on the current row and column, so the caller
 * sets these first. KeyState comes in as const, but its members are references, so writes through
 * it reach the caller's own variables. CurSd carries the side from one reading to the next, and
 * OldVal links emptyCell with restoreCell.
 */
#include "roaddesign/section/gridkeys.h"

#include <cmath>
#include <vector>

#include "platform/forms/error.h"
#include "platform/forms/pastedblock.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace section {

namespace {

int last(const forms::FlexGrid& g) { return g.rows() - 1; }

void setCell(forms::FlexGrid& g, int r, int c, std::string_view text) { g.setTextMatrix(r, c, text); }

// The offset cell's alignment for a side letter.
int offsetAlignment(const std::string& side) {
  if (side == "L") return forms::AlignLeftCenter;
  if (side == "C") return forms::AlignCenterCenter;
  return forms::AlignRightCenter;
}

// A new reading at the end of the grid, on the side being typed.
void appendReading(forms::FlexGrid& g, const KeyState& s, const KeySettings& k) {
  g.setRows(g.rows() + 1);
  int r = last(g);
  g.setRow(r);
  setCell(g, r, kSide, (s.CurSd == "C" || s.CurSd == "L") ? "Left" : "Right");
  if (k.alignBySide) g.setCellAlignment(r, kOffset, offsetAlignment(s.CurSd));
  if (k.fixedIncrement) {
    // The caller sets LstOft first. Rounding removes the tail of the single-precision sum before
    // it becomes text: 3.5 with an increment of 0.5 gives 4.
    float next = s.LstOft + static_cast<float>(vb::Val(k.offsetIncrement));
    setCell(g, r, kOffset, vb::CStr(vb::Round(static_cast<double>(next), k.offsetDigits)));
    g.setCol(kGrl);
  } else {
    g.setCol(kOffset);
  }
}

}  // namespace

double cellValue(const forms::FlexGrid& g, int r, int c) { return vb::Val(g.textMatrix(r, c)); }

bool atTypingLimit(const forms::FlexGrid& g) { return g.text().size() >= kMaxCellChars; }

bool typeChar(forms::FlexGrid& g, const KeyState& s, char ch) {
  if (atTypingLimit(g)) return false;
  const std::string& t = g.text();
  if (ch == '.' && t.find('.') != std::string::npos) {
    s.CorrMade = true;
    return true;
  }
  g.setText(t + ch);
  s.CorrMade = true;
  return true;
}

void backspace(forms::FlexGrid& g, const KeyState& s) {
  std::string t = g.text();
  if (t.empty()) return;
  t.pop_back();
  g.setText(t);
  s.CorrMade = true;
}

void emptyCell(forms::FlexGrid& g, const KeyState& s) {
  s.OldVal = static_cast<float>(cellValue(g, g.row(), g.col()));
  g.setText("");
  s.CorrMade = true;
}

bool restoreCell(forms::FlexGrid& g, const KeyState& s) {
  // Zero means nothing to restore. Only the number was kept, so "1.50" comes back as "1.5".
  if (s.OldVal == 0) return false;
  g.setText(vb::CStr(s.OldVal));
  s.CorrMade = true;
  return true;
}

void addToCell(forms::FlexGrid& g, const KeyState& s, float amount) {
  // The sum in double from the single amount: 100 + 0.0075f lies just below the halfway point.
  double sum = cellValue(g, g.row(), g.col()) + static_cast<double>(amount);
  // Steps of 0.005 are 200 to the unit. For 100 + 0.0075f the product is just under 20001.5, so it
  // rounds to 20001 and the cell gets 100.005.
  g.setText(vb::CStr(vb::Round(sum * 200.0) / 200.0));
  s.CorrMade = true;
  if (g.row() < last(g)) g.setRow(g.row() + 1);
}

void shiftLevels(forms::FlexGrid& g, const KeyState& s, float x) {
  for (int r = 1; r <= last(g); ++r) {
    // The two levels are tested differently: a G.R.L. of "0" is a level and moves, while an F.R.L.
    // that reads 0 counts as not given and stays.
    if (!g.textMatrix(r, kGrl).empty())
      setCell(g, r, kGrl, vb::CStr(vb::Round(cellValue(g, r, kGrl) + x, 3)));
    double frl = cellValue(g, r, kFrl);
    if (frl != 0) setCell(g, r, kFrl, vb::CStr(vb::Round(frl + x, 3)));
  }
  s.CorrMade = true;
  g.setRow(last(g));
  g.setCol(kFrl);
}

void levelInLine(forms::FlexGrid& g, const KeyState& s, float step) {
  int r = g.row();
  float o1 = static_cast<float>(cellValue(g, r - 1, kOffset)),
        g1 = static_cast<float>(cellValue(g, r - 1, kGrl));
  float o2 = static_cast<float>(cellValue(g, r - 2, kOffset)),
        g2 = static_cast<float>(cellValue(g, r - 2, kGrl));
  float v = static_cast<float>(cellValue(g, r, kOffset));
  if (o2 == o1) throw vb::DivisionByZero();
  // Offsets 2 and 4 with levels 10 and 10.5 put offset 6 at 10 + 4 * 0.25 = 11 before rounding.
  // Both rows above are readings only from row 3 on.
  float level = g2 + (v - o2) * (g2 - g1) / (o2 - o1);
  setCell(g, r, kGrl, vb::CStr(road::objG2().Rond(level, step)));
  s.CorrMade = true;
}

bool copyFromAbove(forms::FlexGrid& g, const KeyState& s) {
  int r = g.row(), c = g.col();
  // Above row 1 are only the headings, so the centre's G.R.L. takes its text from row 2 instead,
  // provided that row exists.
  if (r >= 2) {
    g.setText(g.textMatrix(r - 1, c));
  } else if (r == 1 && c == kGrl && g.rows() > 2) {
    setCell(g, 1, kGrl, g.textMatrix(2, kGrl));
  } else {
    return false;
  }
  s.CorrMade = true;
  return true;
}

void centreFrlFromGrl(forms::FlexGrid& g, const KeyState& s) {
  setCell(g, 1, kFrl, g.textMatrix(1, kGrl));
  s.CorrMade = true;
}

void frlFromGrl(forms::FlexGrid& g, const KeyState& s) {
  setCell(g, g.row(), kFrl, g.textMatrix(g.row(), kGrl));
  s.CorrMade = true;
}

void grlFromFrl(forms::FlexGrid& g, const KeyState& s) {
  setCell(g, g.row(), kGrl, g.textMatrix(g.row(), kFrl));
  s.CorrMade = true;
}

void markLeft(forms::FlexGrid& g, const KeyState& s, const KeySettings& k) {
  int r = g.row();
  setCell(g, r, kSide, "Left");
  if (k.alignBySide) g.setCellAlignment(r, kOffset, forms::AlignLeftCenter);
  s.CurSd = "L";
  s.CorrMade = true;
}

void markRight(forms::FlexGrid& g, const KeyState& s, const KeySettings& k) {
  int r = g.row();
  setCell(g, r, kSide, "Right");
  double incr = vb::Val(k.offsetIncrement);
  // CurSd is tested before it becomes "R" below, so the increment goes in only at the change from
  // left to right.
  if (incr != 0 && s.CurSd == "L") setCell(g, r, kOffset, vb::CStr(incr));
  if (k.alignBySide) g.setCellAlignment(r, kOffset, forms::AlignRightCenter);
  s.CurSd = "R";
  s.CorrMade = true;
}

void exchangeSides(forms::FlexGrid& g, const KeyState& s) {
  struct Reading {
    std::vector<std::string> text;
    std::vector<forms::Color> back;
    std::vector<bool> backSet;
  };
  // The side rows are all read before any is written, because the rewriting reuses the same rows.
  // A side cell other than "Left" puts its row among the rights.
  std::vector<Reading> lefts, rights;
  for (int r = 2; r <= last(g); ++r) {
    Reading rd;
    for (int c = kOffset; c < g.cols(); ++c) {
      rd.text.push_back(g.textMatrix(r, c));
      rd.back.push_back(g.cellBackColor(r, c));
      rd.backSet.push_back(g.cellBackColorSet(r, c));
    }
    (g.textMatrix(r, kSide) == "Left" ? lefts : rights).push_back(std::move(rd));
  }
  int r = 2;
  auto write = [&](const std::vector<Reading>& readings, const char* side) {
    for (const Reading& rd : readings) {
      setCell(g, r, kSide, side);
      for (int c = kOffset; c < g.cols(); ++c) {
        setCell(g, r, c, rd.text[c - kOffset]);
        // A cell without a colour of its own gets the grid's back colour; otherwise the colour of
        // the reading that stood there before would stay.
        g.setCellBackColor(r, c, rd.backSet[c - kOffset] ? rd.back[c - kOffset] : g.backColor());
      }
      ++r;
    }
  };
  write(rights, "Left");
  write(lefts, "Right");
  s.CorrMade = true;
}

void enter(forms::FlexGrid& g, const KeyState& s, const KeySettings& k) {
  int r = g.row(), c = g.col();
  s.CorrMade = true;
  if (r >= 2) {
    if (r >= 3) {
      // In a new section an offset that does not grow starts the right side: after 3.5 and 10, an
      // entry of 2 turns its row to Right. From row 3 on, the row above is a side reading, not the
      // centre.
      if (cellValue(g, r, kOffset) <= cellValue(g, r - 1, kOffset) && !s.OldSec) {
        setCell(g, r, kSide, "Right");
        s.CurSd = "R";
      }
      if (k.alignBySide)
        g.setCellAlignment(r, kOffset, s.CurSd == "L" ? forms::AlignLeftCenter : forms::AlignRightCenter);
    }
    if (r == last(g) && c >= kGrl) {
      // Set first, because appendReading adds the increment to it. The return then keeps the
      // column appendReading chose from being moved on by the last step.
      s.LstOft = static_cast<float>(cellValue(g, r, kOffset));
      appendReading(g, s, k);
      return;
    }
  } else if (r == 1 && c == kFrl) {
    if (last(g) == 1) {
      s.LstOft = 0;
      appendReading(g, s, k);
      return;
    }
    g.setRow(2);
    // The step at the end then adds one column, so the current cell ends on row 2's G.R.L.
    g.setCol(kOffset);
  }
  if (g.col() < g.cols() - 1) g.setCol(g.col() + 1);
}

void crossingPoints(forms::FlexGrid& g, const KeyState& s) {
  auto fillingOnly = [](float f, float c) { return f != 0 && c == 0; };
  auto cuttingOnly = [](float f, float c) { return f == 0 && c != 0; };
  float pf = static_cast<float>(cellValue(g, 1, kFiling)), pc = static_cast<float>(cellValue(g, 1, kCuting));
  for (int i = 2; i <= last(g); ++i) {
    float f = static_cast<float>(cellValue(g, i, kFiling)), c = static_cast<float>(cellValue(g, i, kCuting));
    if ((fillingOnly(pf, pc) && cuttingOnly(f, c)) || (cuttingOnly(pf, pc) && fillingOnly(f, c))) {
      auto val = [&](int r, int col) { return static_cast<float>(cellValue(g, r, col)); };
      float o1 = val(i - 1, kOffset), d1 = val(i - 1, kFrl) - val(i - 1, kGrl);
      float o2 = val(i, kOffset), d2 = val(i, kFrl) - val(i, kGrl);
      // The new offset is where F.R.L. minus G.R.L. reaches 0 on a straight line: offsets 2 and 6
      // with differences 1 and -3 give 2 + 1 * 4 / 4 = 3.00. Equal differences would divide by
      // zero.
      if (d1 != d2) {
        // Taken before addItem, which puts the empty row at i and moves this reading to i + 1.
        std::string side = g.textMatrix(i, kSide);
        g.addItem("", i);
        setCell(g, i, kSide, side);
        setCell(g, i, kOffset, vb::Format(o1 + d1 * (o2 - o1) / (d1 - d2), "#0.00"));
        s.CorrMade = true;
        ++i;  // the reading that moved down: its pair is this pair
      }
    }
    pf = f;
    pc = c;
  }
}

std::string copySelection(forms::FlexGrid& g) {
  forms::CellRange sel = g.selection();
  // Matches paste, which also starts at the Side column when on the Offset, so a copied block
  // lands in the same columns.
  if (sel.col1 == kOffset) sel.col1 = kSide;
  std::string out;
  for (int r = sel.row1; r <= sel.row2; ++r) {
    for (int c = sel.col1; c <= sel.col2; ++c) {
      if (c > sel.col1) out += '\t';
      out += g.textMatrix(r, c);
    }
    out += '\r';
  }
  g.select(sel.row1, sel.col1, sel.row2, sel.col2);
  return out;
}

bool paste(forms::FlexGrid& g, const KeyState& s, std::string_view text) {
  // Every line must fit before anything is written.
  const forms::PastedBlock lines = forms::pastedBlock(text, false);
  int startCol = g.col() == kOffset ? kSide : g.col();
  for (const auto& cells : lines)
    if (startCol + static_cast<int>(cells.size()) > g.cols()) return false;
  int r0 = g.row();
  int needed = r0 + static_cast<int>(lines.size());
  // With the current row at 5, three lines need 8 rows: 5, 6 and 7 take the text.
  if (needed > g.rows()) g.setRows(needed);
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (std::size_t c = 0; c < lines[l].size(); ++c)
      setCell(g, r0 + static_cast<int>(l), startCol + static_cast<int>(c), lines[l][c]);
  g.setRow(r0 + static_cast<int>(lines.size()) - 1);
  g.setCol(startCol + static_cast<int>(lines.back().size()) - 1);
  s.CorrMade = true;
  return true;
}

double nextFontSize(double points) {
  auto near = [points](double v) { return std::fabs(points - v) < 0.01; };
  if (near(8.25)) return 9.75;
  if (near(9.75)) return 12;
  if (near(12)) return 8.25;
  return points;
}

}  // namespace section
