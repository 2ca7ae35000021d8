#include "roaddesign/plan/apexkeys.h"

#include <cmath>

#include "platform/forms/keys.h"
#include "roaddesign/plan/alignment.h"
#include "roaddesign/plan/celltext.h"
#include "roaddesign/section/gridkeys.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

bool angleColumn(int c) { return c == kBB || c == kDeflect || c == kIncluded; }

// The chainage `d` metres on from the chainage text `from`, to two decimals.
std::string chainageAfter(const std::string& from, double d) {
  float x = static_cast<float>(vb::Round(road::chainageMetres(from) + d, 2));
  return road::objG2().FToS(x);
}

std::string halfWidth(double w) { return vb::Format(w / 2, "#0.00#"); }

// A new last row, current, numbered in "SrNo".
void appendNumberedRow(forms::FlexGrid& g) {
  g.setRows(g.rows() + 1);
  const int r = g.rows() - 1;
  g.setRow(r);
  g.setTextMatrix(r, kSrNo, std::to_string(r));
}

// Enter on a chainage below row 1: the chainage follows from the distance of the row above when
// that one has a distance; otherwise the row above gets the distance between the two chainages.
void enterChainage(forms::FlexGrid& g, int r) {
  const double p = vb::Val(g.textMatrix(r - 1, kDist));
  if (p != 0) {
    g.setTextMatrix(r, kChainage, chainageAfter(g.textMatrix(r - 1, kChainage), p));
  } else {
    const double here = road::chainageMetres(g.textMatrix(r, kChainage)),
                 above = road::chainageMetres(g.textMatrix(r - 1, kChainage));
    const float d = static_cast<float>(std::fabs(here / 1000 - above / 1000) * 1000);
    g.setTextMatrix(r - 1, kDist, vb::Format(d, "##0"));
  }
}

// Why a cell an Enter works from is refused: the first of `rows` (from row 1 on) that `refusal`
// names. An Enter works from the chainages and fore bearings of its row and the row above.
std::string rowsRefusal(const forms::FlexGrid& g, std::initializer_list<int> rows,
                        std::string (*refusal)(const forms::FlexGrid&, int)) {
  for (int at : rows) {
    if (at < 1) continue;
    if (std::string why = refusal(g, at); !why.empty()) return why;
  }
  return {};
}

std::string enter(forms::FlexGrid& g, const ApexKeyContext& k) {
  const int r = g.row();
  const bool lastRow = r == g.rows() - 1;
  // The road width goes into the cells Save stores as widths: read by the one rule, and refused
  // by name before it is written into them.
  const road::Checked width = roadWidthNumber(k.roadWidth);
  const double w = width.value;
  switch (g.col()) {
    case kApex:
      g.setCol(kChainage);
      break;
    case kChainage: {
      // Below a row with a distance the chainage follows from that row's: the one typed goes.
      const bool followsAbove = r > 1 && vb::Val(g.textMatrix(r - 1, kDist)) != 0;
      if (std::string why = rowsRefusal(g, {r - 1, followsAbove ? 0 : r}, chainageRefusal); !why.empty())
        return why;
      if (r > 1) enterChainage(g, r);
      g.setCol(kDist);
      break;
    }
    case kDist: {
      const double d = vb::Val(g.textMatrix(r, kDist));
      if (g.textMatrix(r, kChainage).empty()) {
        if (std::string why = rowsRefusal(g, {r - 1}, chainageRefusal); !why.empty()) return why;
        g.setTextMatrix(r, kChainage, chainageAfter(g.textMatrix(r - 1, kChainage), d));
      }
      g.setCol(kFB);
      break;
    }
    case kFB:
      if (std::string why = rowsRefusal(g, {r - 1, r}, foreBearingRefusal); !why.empty()) return why;
      if (r == 1) {
        g.setTextMatrix(r, kBB, "--");
      } else {
        const float f = static_cast<float>(vb::Val(g.textMatrix(r, kFB)));
        const float f0 = static_cast<float>(vb::Val(g.textMatrix(r - 1, kFB)));
        const std::string bb = vb::CStr(f0 >= 180.0f ? f0 - 180.0f : f0 + 180.0f);
        g.setTextMatrix(r, kBB, bb);
        double i = std::fabs(vb::Val(bb) - f);
        if (i > 180) i = 360 - i;
        g.setTextMatrix(r, kIncluded, vb::CStr(i));
        g.setTextMatrix(r, kDeflect, vb::CStr(180 - i));
      }
      g.setCol(kBB);
      break;
    case kBB:
      if (!k.fixWidth) {
        g.setCol(kDeflect);
        break;
      }
      // The row opened after the last one takes its distance from this row's chainage.
      if (lastRow)
        if (std::string why = rowsRefusal(g, {r}, chainageRefusal); !why.empty()) return why;
      if (!width.ok()) return width.refusal;
      if (w != 0) {
        g.setTextMatrix(r, kDeflect, halfWidth(w));
        g.setTextMatrix(r, kIncluded, halfWidth(w));
      }
      if (!lastRow) {
        g.setRow(r + 1);
        g.setCol(kApex);
      } else {
        appendNumberedRow(g);
        enterChainage(g, g.row());
        g.setCol(kDist);
      }
      break;
    case kDeflect:
    case kIncluded: {
      const int c = g.col();
      if (g.textMatrix(r, c).empty() || k.fixWidth) {
        if (!width.ok()) return width.refusal;
        if (w != 0) g.setTextMatrix(r, c, halfWidth(w));
      }
      if (c == kDeflect) {
        g.setCol(kIncluded);
        break;
      }
      if (lastRow)
        appendNumberedRow(g);
      else
        g.setRow(r + 1);
      g.setTextMatrix(g.row(), kApex, std::to_string(g.row()));
      g.setCol(kChainage);
      break;
    }
    default:
      break;
  }
  return {};
}

// The characters a column takes besides "." (which every column takes once).
bool takes(int column, int ch) {
  if (column == kApex) return ch >= '/' && ch <= '|';
  if (column == kChainage) return (ch >= '0' && ch <= '9') || ch == '-';
  return ch >= '/' && ch <= '9';
}

}  // namespace

void apexKeyDown(forms::FlexGrid& g, int keyCode, const ApexKeyContext& k) {
  if (!k.editMode || angleColumn(g.col())) return;
  if (keyCode == forms::key::Delete)
    g.setText("");
  else if (keyCode == forms::key::F12)
    g.setFontSize(section::nextFontSize(g.fontSize()));
}

std::string apexKeyPress(forms::FlexGrid& g, int keyAscii, const ApexKeyContext& k) {
  if (!k.editMode) return {};
  if (keyAscii == forms::ascii::Back) {
    if (angleColumn(g.col())) return {};
    std::string t = g.text();
    if (dropLastCharacter(t)) g.setText(t);
    return {};
  }
  // The "-" the program writes where a cell has no value is no sign: what is typed there takes
  // its place ("12" typed into a "Deflect." showing "-" is 12, not -12). A chainage's "-" is the
  // user's own.
  const std::string typedOnto = g.col() != kChainage && isNoValueMark(g.text()) ? std::string() : g.text();
  if (keyAscii == '.') {
    if (typedOnto.find('.') == std::string::npos) g.setText(typedOnto + ".");
  } else if (keyAscii == forms::ascii::Return) {
    if (std::string why = enter(g, k); !why.empty()) return why;
  } else if (takes(g.col(), keyAscii)) {
    std::string t = typedOnto;
    appendCharacter(t, keyAscii);
    g.setText(t);
  }
  // "s" in a chainage cell repeats the chainage above; row 1 has none above it.
  if ((keyAscii == 's' || keyAscii == 'S') && g.col() == kChainage && g.row() > 1)
    g.setText(g.textMatrix(g.row() - 1, kChainage));
  return {};
}

}  // namespace plan
