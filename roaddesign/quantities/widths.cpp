#include "roaddesign/quantities/widths.h"

#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/sys/text.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

namespace {

constexpr std::array<int, kWidthCols> kWidths = {500, 1100, 700, 700, 700, 700, 700, 700, 700, 700,
                                                 700, 700,  700, 700, 700, 700, 700, 700, 700};

// The first reading of a side at exactly this offset, as a seek on the section index finds it.
const StatementReading* readingAt(const WidthSection& s, char side, float oft) {
  for (const StatementReading& r : s.readings)
    if (r.side == side && r.oft == oft) return &r;
  return nullptr;
}

std::string levelText(const StatementReading* r) { return r ? vb::CStr(r->frl) : std::string(); }

// The sloping length of the embankment: only where the formation edge lies above the null point.
std::string slopingLength(const StatementReading* edge, const StatementReading* nullPoint, float halfWidth) {
  if (!edge || !nullPoint || !(edge->frl > nullPoint->frl)) return "--";
  const double rise = edge->frl - nullPoint->frl;
  const double run = nullPoint->oft - halfWidth;
  return vb::Format(std::sqrt(rise * rise + run * run), "#0.0#");
}

}  // namespace

const std::array<const char*, kWidthCols>& widthTitles() {
  static const std::array<const char*, kWidthCols> titles = {"SNo",
                                                             "Chn.",
                                                             "Carriage Width",
                                                             "Carriage Width",
                                                             "Carriage Width",
                                                             "Formation Width",
                                                             "Formation Width",
                                                             "Formation Width",
                                                             "Null Pt. Width",
                                                             "Null Pt. Width",
                                                             "Null Pt. Width",
                                                             "Carriage RLs",
                                                             "Carriage RLs",
                                                             "Formation RLs",
                                                             "Formation RLs",
                                                             "Null Pt. RL's",
                                                             "Null Pt. RL's",
                                                             "Sloping Length",
                                                             "Sloping Length"};
  return titles;
}

WidthInput readWidthInput(dao::Database& db, const std::string& from, const std::string& to) {
  WidthInput out;
  dao::Recordset ls = db.openQuery(
      "SELECT Chn, LCamW, RCamW, LRW, RRW FROM LSect WHERE Chn >= ? AND Chn <= ? ORDER BY Chn", {from, to});
  for (; !ls.eof(); ls.moveNext()) {
    WidthSection s;
    const dao::Value chn = ls.get(0);
    s.chn = chn.isNull() ? std::string() : chn.toText();
    s.lcamw = storedNumber(ls.get(1));
    s.rcamw = storedNumber(ls.get(2));
    s.lrw = storedNumber(ls.get(3));
    s.rrw = storedNumber(ls.get(4));
    out.push_back(std::move(s));
  }
  ls.close();
  if (out.empty()) return out;
  attachRangeReadings(db, from, to, out);
  return out;
}

WidthRow widthRow(const WidthSection& s, int serial) {
  WidthRow row;
  row[0] = std::to_string(serial);
  row[1] = s.chn;
  row[2] = vb::CStr(s.lcamw);
  row[3] = vb::CStr(s.rcamw);
  row[4] = vb::CStr(s.lcamw + s.rcamw);
  row[5] = vb::CStr(s.lrw);
  row[6] = vb::CStr(s.rrw);
  row[7] = vb::CStr(s.lrw + s.rrw);

  // Null points: from the centre reading outwards through the section's readings; on each side
  // the last match (the largest offset) wins. Without a centre reading none is looked for.
  std::optional<float> left, right;
  const auto& rd = s.readings;
  size_t i = 0;
  while (i < rd.size() && !(rd[i].side == 'C' && rd[i].oft == 0)) ++i;
  for (; i < rd.size(); ++i) {
    const StatementReading& r = rd[i];
    if (r.grl != r.frl) continue;
    if (r.side == 'L') {
      if (r.oft >= s.lrw) left = r.oft;
    } else if (r.oft >= s.rrw) {
      right = r.oft;
    }
  }
  if (left) row[8] = vb::CStr(*left);
  if (right) row[9] = vb::CStr(*right);
  if (left && right) row[10] = objG2().Fm3(*left + *right);

  const StatementReading* formationL = readingAt(s, 'L', s.lrw);
  const StatementReading* formationR = readingAt(s, 'R', s.rrw);
  const StatementReading* nullL = left ? readingAt(s, 'L', *left) : nullptr;
  const StatementReading* nullR = right ? readingAt(s, 'R', *right) : nullptr;
  row[11] = levelText(readingAt(s, 'L', s.lcamw));
  row[12] = levelText(readingAt(s, 'R', s.rcamw));
  row[13] = levelText(formationL);
  row[14] = levelText(formationR);
  row[15] = levelText(nullL);
  row[16] = levelText(nullR);
  row[17] = slopingLength(formationL, nullL, s.lrw);
  row[18] = slopingLength(formationR, nullR, s.rrw);
  return row;
}

void layOutWidthGrid(forms::FlexGrid& g) {
  static constexpr std::array<const char*, kWidthCols> sides = {
      "",      "",     "Left",  "Right", "Total", "Left", "Right", "Total", "Left", "Right",
      "Total", "Left", "Right", "Left",  "Right", "Left", "Right", "Left",  "Right"};
  g.setCols(kWidthCols);
  g.setRows(3);
  g.setFixedRows(2);
  g.setFixedCols(1);
  g.setMergeCells(forms::MergeMode::Free);
  g.setMergeRow(0, true);
  for (int c = 0; c < kWidthCols; ++c) {
    g.setColWidth(c, kWidths[static_cast<size_t>(c)]);
    g.setTextMatrix(0, c, widthTitles()[static_cast<size_t>(c)]);
    g.setTextMatrix(1, c, sides[static_cast<size_t>(c)]);
    for (int r = 0; r < 2; ++r) {
      g.setCellFontBold(r, c, true);
      g.setCellAlignment(r, c, forms::AlignCenterBottom);
    }
  }
  g.setRow(2);
  g.setCol(1);
}

void fillWidthGrid(forms::FlexGrid& g, const WidthInput& sections,
                   const std::function<void(int percent)>& progress) {
  // The old rows go whole, the first data row with them.
  g.setRows(2);
  g.setRows(2 + static_cast<int>(sections.size()));
  int shown = -1;
  for (size_t k = 0; k < sections.size(); ++k) {
    const int r = 2 + static_cast<int>(k);
    const WidthRow row = widthRow(sections[k], r - 1);
    for (int c = 0; c < kWidthCols; ++c) g.setTextMatrix(r, c, row[static_cast<size_t>(c)]);
    const int percent = static_cast<int>((k + 1) * 100 / sections.size());
    if (progress && percent != shown) progress(shown = percent);
  }
}

}  // namespace road
