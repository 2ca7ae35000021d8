#include "roaddesign/quantities/stratakeys.h"

#include <cctype>
#include <optional>

#include "platform/forms/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "roaddesign/section/gridkeys.h"
#include "shared/numbers/vb.h"

namespace road {

namespace {

constexpr int kSideCol = 0, kOffsetCol = 1, kLevelCol = 2, kCentreRow = 1;

constexpr std::array<const char*, 7> kFillingHeadings = {"Side",   "Offset", "G.R.L.", "F.R.L.",
                                                         "Filing", "Cuting", "Area"};
constexpr std::array<const char*, 8> kStrataHeadings = {"Side",   "Offset", "Top RL", "Bot. RL",
                                                        "F.R.L.", "Depth",  "Mean",   "Area"};

// The main grid's typing operations take that window's state; the strata grids keep none of it.
struct NoSectionState {
  std::string side = "L";
  bool oldSection = false, corrected = false;
  float lastOffset = 0, oldValue = 0;
  section::KeyState keys{side, oldSection, corrected, lastOffset, oldValue};
};

double value(const forms::FlexGrid& g, int r, int c) { return vb::Val(g.textMatrix(r, c)); }

const char* sideText(StrataSide s) { return s == StrataSide::Left ? "Left" : "Right"; }

bool beginsWithL(const std::string& t) { return !t.empty() && t[0] == 'L'; }

// A reading at the end of the grid on the side being typed; the cursor on its offset.
void appendRow(forms::FlexGrid& g, const StrataState& st) {
  g.setRows(g.rows() + 1);
  const int r = g.rows() - 1;
  g.setTextMatrix(r, kSideCol, sideText(st.side));
  g.setRow(r);
  g.setCol(kOffsetCol);
}

// The number an input box gave, in single precision; an empty or cancelled entry is 0.
float askNumber(std::string_view prompt, std::string_view title) {
  const std::optional<std::string> typed = forms::ui().inputBox(prompt, title);
  return vb::CSng(typed ? vb::Val(*typed) : 0.0);
}

// "+" and "-": the cell to the nearest 0.005. A result whose count of 0.005 steps leaves the
// 32-bit range is refused: the cell stays as it was.
void addToCell(forms::FlexGrid& g, float amount) {
  const double steps = vb::Round((vb::Val(g.text()) + static_cast<double>(amount)) * 200.0);
  if (steps < -2147483648.0 || steps > 2147483647.0) {
    forms::ui().beep();
    return;
  }
  NoSectionState none;
  section::addToCell(g, none.keys, amount);
}

// "a": every level of column 2 moves by x (three decimals); the cursor ends on the last row.
void shiftLevels(forms::FlexGrid& g, float x) {
  const int last = g.rows() - 1;
  if (g.row() < last) g.setRow(g.row() + 1);
  for (int r = kCentreRow; r <= last; ++r)
    if (!g.textMatrix(r, kLevelCol).empty())
      g.setTextMatrix(r, kLevelCol, vb::CStr(vb::Round(value(g, r, kLevelCol) + x, 3)));
  g.setRow(last);
  g.setCol(kLevelCol);
}

// "z": the level of the two rows above carried on to this row's offset. Without an offset to
// work on there is no line: the cell stays. Two rows above at one offset throw forms::Error.
void levelInLine(forms::FlexGrid& g) {
  if (!vb::IsNumeric(g.textMatrix(g.row(), kOffsetCol))) {
    forms::ui().beep();
    return;
  }
  NoSectionState none;
  section::levelInLine(g, none.keys, 0.0f);  // a step of 0 leaves the level unrounded
}

void enter(forms::FlexGrid& g, StrataState& st) {
  const int r = g.row(), c = g.col(), last = g.rows() - 1;
  if (r == kCentreRow) {
    if (c != 3) return;
    if (r < last) {
      g.setRow(r + 1);
      g.setCol(kOffsetCol);
    } else {
      appendRow(g, st);
    }
    return;
  }
  if (r >= 3 && value(g, r, kOffsetCol) <= value(g, r - 1, kOffsetCol)) {
    g.setTextMatrix(r, kSideCol, "Right");
    st.side = StrataSide::Right;
  }
  if (r >= 2 && r == last && c == g.cols() - 1) appendRow(g, st);
}

}  // namespace

const std::array<const char*, kStrataGrids>& strataPageCaptions() {
  static const std::array<const char*, kStrataGrids> captions = {
      "Filling", "Slush", "Soil", "S.M.", "H.M.", "H.M.B.", "S.R.", "H.R. - I", "H.R. -II", "Other"};
  return captions;
}

const std::array<const char*, kStrataBoxes>& strataBoxCaptions() {
  static const std::array<const char*, kStrataBoxes> captions = {
      "Soil",           "SM - Soft Murum", "HM - Hard Murum", "HMB - HM && Bolders",
      "SR - Soft Rock", "HR - Hard Rock",  "Other Strata.",   "Soil"};
  return captions;
}

int strataBoxOfPage(int page) {
  // Each box offers the pages of its own kind of ground; hard rock has two.
  static constexpr std::array<int, kStrataGrids> box = {-1, -1, 0, 1, 2, 3, 4, 5, 5, 6};
  return box.at(static_cast<size_t>(page));
}

void layOutStrataGrid(forms::FlexGrid& g, int k) {
  const bool filling = k == 0;
  const int cols =
      filling ? static_cast<int>(kFillingHeadings.size()) : static_cast<int>(kStrataHeadings.size());
  g.setRows(2);
  g.setCols(cols);
  g.setFixedRows(1);
  g.setFixedCols(1);
  g.clear();
  for (int c = 0; c < cols; ++c) {
    g.setTextMatrix(
        0, c, filling ? kFillingHeadings[static_cast<size_t>(c)] : kStrataHeadings[static_cast<size_t>(c)]);
    g.setCellFontBold(0, c, true);
    g.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  g.setTextMatrix(kCentreRow, kSideCol, "Center");
  g.setRow(kCentreRow);
  g.setCol(kOffsetCol);
}

bool insertStrataRow(forms::FlexGrid& g) {
  const int r = g.row();
  if (r <= kCentreRow) return false;
  std::string side = g.textMatrix(r, kSideCol);
  if (!beginsWithL(side)) side = beginsWithL(g.textMatrix(r - 1, kSideCol)) ? "Left" : "Right";
  g.addItem(side, r);
  g.setRow(r);
  g.setCol(kOffsetCol);
  return true;
}

bool deleteStrataRow(forms::FlexGrid& g) {
  const int r = g.row();
  if (r < 2) return false;
  g.removeItem(r);
  g.setRow(r < g.rows() ? r : g.rows() - 1);
  g.setCol(kOffsetCol);
  return true;
}

void strataSelChange(const forms::FlexGrid& g, StrataState& st) { st.keptText = g.text(); }

void strataKeyDown(forms::FlexGrid& g, StrataState& st, int keyCode) {
  if (keyCode == forms::key::Delete) {
    st.keptText = vb::CStr(vb::Val(g.text()));
    g.setText("");
  } else if (keyCode == forms::key::F12) {
    g.setFontSize(section::nextFontSize(g.fontSize()));
  }
}

void strataKeyPress(forms::FlexGrid& g, StrataState& st, int key) {
  const int r = g.row(), c = g.col();
  const char ch = (key > 0 && key < 128) ? static_cast<char>(std::tolower(key)) : '\0';
  try {
    if (ch == '+') return addToCell(g, askNumber("Enter Number to Add:", "Addition"));
    if (ch == '-') return addToCell(g, -askNumber("Enter Number to Subtract:", "Minus Value"));
    if (ch == 'a' && r >= 2)
      return shiftLevels(g, askNumber("Enter + or - Number to change all G.R.L's :", "Modification"));
    if (ch == 'z' && r >= 4) return levelInLine(g);
  } catch (const forms::Error&) {
    // A number beyond the single-precision range, or two rows above at one offset (no line to
    // carry on): the cell stays as it was.
    forms::ui().beep();
    return;
  }
  if (ch == 's' && r >= 2) {
    g.setText(g.textMatrix(r - 1, c));
    return;
  }
  if (key == forms::ascii::Escape) return g.setText(st.keptText);
  if (ch == 'd' && c <= 3) return g.setText("");
  if ((ch == 'l' || ch == 'r') && r >= 2) {
    st.side = ch == 'l' ? StrataSide::Left : StrataSide::Right;
    g.setTextMatrix(r, kSideCol, sideText(st.side));
    return;
  }
  if (key == forms::ascii::Back && !g.text().empty()) {
    NoSectionState none;
    return section::backspace(g, none.keys);
  }
  // A full cell takes nothing more, Enter included.
  if (vb::Val(g.text()) >= 1000 || g.text().size() >= section::kMaxCellChars) return;
  if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.') {
    NoSectionState none;
    section::typeChar(g, none.keys, ch);
    return;
  }
  if (key == forms::ascii::Return) enter(g, st);
}

}  // namespace road
