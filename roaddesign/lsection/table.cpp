#include "roaddesign/lsection/table.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "roaddesign/section/storednumber.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

using namespace tcol;

// Offsets are stored in single precision and worked out by the check in single precision too:
// two within half a millimetre name the same reading.
bool sameOffset(float a, float b) { return std::fabs(a - b) <= 0.0005f; }

// Where a section's readings stand: the centre reading (side "C", offset 0), if any.
std::optional<size_t> centreOf(const std::vector<Reading>& rd) {
  for (size_t i = 0; i < rd.size(); ++i)
    if (rd[i].side == 'C' && rd[i].oft == 0) return i;
  return std::nullopt;
}

// The formation level of the outermost left reading before the designed section ends on the
// left: walks the left readings outward from the centre reading, stopping at the first without
// a formation level once one has been met.
float leftEdge(const std::vector<Reading>& rd, size_t centre) {
  float v = rd[centre].frl;
  for (size_t i = centre + 1; i < rd.size() && rd[i].side == 'L'; ++i) {
    if (rd[i].frl == 0 && v > 0) break;
    v = rd[i].frl;
  }
  return v;
}

// The same on the right: only the right readings are walked, so a right cell never shows a
// level of the left side.
float rightEdge(const std::vector<Reading>& rd, size_t centre) {
  float v = rd[centre].frl;
  for (size_t i = centre + 1; i < rd.size(); ++i) {
    if (rd[i].side != 'R') continue;
    if (rd[i].frl == 0 && v > 0) break;
    v = rd[i].frl;
  }
  return v;
}

// The formation level of the first reading of `side` at `offset` walking out from the centre;
// 0 when there is none.
float levelAt(const std::vector<Reading>& rd, size_t centre, char side, float offset) {
  for (size_t i = centre + 1; i < rd.size(); ++i) {
    if (rd[i].side != side) {
      if (side == 'L') break;
      continue;
    }
    if (sameOffset(rd[i].oft, offset)) return rd[i].frl;
  }
  return 0;
}

// The gutter reading's formation level when it lies in cutting with a formation level.
std::optional<float> gutterInCutting(const std::vector<Reading>& rd, char side, float offset) {
  for (const Reading& r : rd) {
    if (r.side != side || !sameOffset(r.oft, offset)) continue;
    if (r.grl > r.frl && r.frl != 0) return r.frl;
    return std::nullopt;
  }
  return std::nullopt;
}

std::string plain(float v) { return vb::CStr(v); }

// A left cell: "--" where the level is the centre's formation level.
std::string leftCell(float v, float centreFrl) { return v == centreFrl ? "--" : plain(v); }
// A right cell: "--" where there is no level.
std::string rightCell(float v) { return v == 0 ? "--" : plain(v); }

void takeLevel(Table& t, float v) {
  if (v > t.maxRL) t.maxRL = v;
  if (v < t.minRL && v != 0) t.minRL = v;
}

}  // namespace

TableInput readTableInput(dao::Database& db, const std::string& from, const std::string& to) {
  TableInput out;
  dao::Recordset ls = db.openQuery(
      "SELECT Chn, Grl, Frl, LRW, RRW, DrnDep, RGD, DrnTWid, RGIS, LCamW, RCamW "
      "FROM LSect WHERE Chn >= ? AND Chn <= ? ORDER BY Chn",
      {from, to});
  for (; !ls.eof(); ls.moveNext()) {
    Section s;
    const dao::Value chn = ls.get(0);
    s.chn = chn.isNull() ? std::string() : chn.toText();
    float* fields[] = {&s.grl, &s.frl,     &s.lrw,  &s.rrw,   &s.drnDep,
                       &s.rgd, &s.drnTWid, &s.rgis, &s.lCamW, &s.rCamW};
    for (int k = 0; k < 10; ++k) *fields[k] = road::storedNumber(ls.get(1 + k));
    out.push_back(std::move(s));
  }
  ls.close();
  if (!out.empty()) road::attachRangeReadings(db, from, to, out);
  return out;
}

Table makeTable(const TableInput& sections, bool gutterLevels,
                const std::function<void(int percent)>& progress) {
  Table t;
  const road::clsVarnokG2& g2 = road::objG2();
  const size_t count = sections.size();
  double prev = 0;
  if (count > 0) {
    std::string first = sections.front().chn;
    prev = g2.StoF(first);
  }
  t.rows.reserve(count);
  for (size_t k = 0; k < count; ++k) {
    const Section& s = sections[k];
    const bool listed = k + 1 == count || g2.RemvX(s.chn) != g2.RemvX(sections[k + 1].chn);
    if (listed) {
      TableRow row;
      std::string chn = s.chn;
      const double at = g2.StoF(chn);
      row[Row] = std::to_string(t.rows.size() + 1);
      row[Chn] = s.chn;
      row[Grl] = plain(s.grl);
      row[Frl] = plain(s.frl);
      row[Dist] = vb::CStr(at - prev);
      takeLevel(t, s.grl);
      takeLevel(t, s.frl);

      const std::vector<Reading>& rd = s.readings;
      const std::optional<size_t> centre = centreOf(rd);
      std::optional<float> leftGutter, rightGutter;
      if (auto g = gutterInCutting(rd, 'L', s.lrw + s.drnDep * s.drnTWid)) {
        leftGutter = *g;
        row[LGut] = plain(*g);
      } else if (centre) {
        leftGutter = leftEdge(rd, *centre);
        row[LGut] = leftCell(*leftGutter, s.frl);
      }
      if (auto g = gutterInCutting(rd, 'R', s.rrw + s.rgd * s.rgis)) {
        rightGutter = *g;
        row[RGut] = plain(*g);
      } else if (centre) {
        rightGutter = rightEdge(rd, *centre);
        row[RGut] = rightCell(*rightGutter);
      }
      if (centre) {
        row[LNul] = leftCell(leftEdge(rd, *centre), s.frl);
        row[RNul] = rightCell(rightEdge(rd, *centre));
        row[LCrg] = leftCell(levelAt(rd, *centre, 'L', s.lCamW), s.frl);
        row[RCrg] = rightCell(levelAt(rd, *centre, 'R', s.rCamW));
      }
      if (gutterLevels) {
        if (leftGutter) takeLevel(t, *leftGutter);
        if (rightGutter) takeLevel(t, *rightGutter);
      }
      const float d = s.frl - s.grl;
      row[HtEmb] = d > 0 ? vb::Format(d, "#0.000") : "--";
      row[DtCut] = d < 0 ? vb::Format(-d, "#0.000") : "--";
      prev = at;
      t.rows.push_back(std::move(row));
    }
    if (progress) progress(static_cast<int>((k + 1) * 100 / count));
  }
  return t;
}

std::string levelCaption(float level) { return vb::Format(level, "#0.000"); }

std::string proposedDatum(float minRL) { return vb::CStr(vb::Int(minRL)); }

namespace {

struct Heading {
  const char* text;
  int width;
};
constexpr Heading kHeadings[kTableCols] = {{"", 340},
                                           {"Chn.", 920},
                                           {"GRL", 830},
                                           {"FRL", 830},
                                           {"Ht.Emb", 700},
                                           {"Dt.Cut", 700},
                                           {"Dist.", 560},
                                           {"Lft-Gut", kHiddenWidth},
                                           {"Rgt-Gut", kHiddenWidth},
                                           {"Lft-Nul", kHiddenWidth},
                                           {"Rgt-Nul", kHiddenWidth},
                                           {"Lft-Crg", kHiddenWidth},
                                           {"Rgt-Crg", kHiddenWidth}};

}  // namespace

void layOutTableGrid(forms::FlexGrid& grid) {
  grid.setCols(kTableCols);
  if (grid.rows() < 2) grid.setRows(2);
  for (int c = 0; c < kTableCols; ++c) {
    grid.setTextMatrix(0, c, kHeadings[c].text);
    grid.setColWidth(c, kHeadings[c].width);
    grid.setCellFontBold(0, c, true);
    grid.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  grid.setTextMatrix(1, 0, "1");
  grid.setRow(1);
  grid.setCol(1);
}

void fillTableGrid(forms::FlexGrid& grid, const Table& t) {
  grid.setRows(grid.fixedRows());
  grid.setRows(static_cast<int>(t.rows.size()) + 1);
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    for (int c = 0; c < kTableCols; ++c)
      if (!t.rows[i][static_cast<size_t>(c)].empty())
        grid.setTextMatrix(r, c, t.rows[i][static_cast<size_t>(c)]);
  }
}

}  // namespace lsection
