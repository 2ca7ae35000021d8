/*
 * Charts the laying thickness at each offset of a road section, with areas and quantities, and
 * raises formation levels where the thickness is too small. readChartInput gathers sections with
 * their readings, makeChart turns each into three rows and adds a total, and fillChartGrid shows
 * them. layOutChartGrid must run before fillChartGrid, which takes the column count from the grid,
 * and chartReportRows reads the filled grid back. raiseFormation uses the same input and the same
 * rounded thickness as the chart, so both judge a section alike.
 */
#include "roaddesign/quantities/layingchart.h"

#include <algorithm>
#include <unordered_map>

#include "platform/sys/text.h"
#include "roaddesign/quantities/statement.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace quantities {

namespace {

// Reading positions count from 1 at the outermost left offset, so position p stands in column p +
// 2.
constexpr int kChnCol = 0, kSElvCol = 1, kLabelCol = 2, kFirstPosCol = 3;

std::string offsetText(float o) { return vb::Format(o, "#0.00"); }

// A level stored as 0 is a reading without that level (the section editor stores "--" so).
std::optional<float> level(const dao::Value& v) {
  const std::optional<float> x = road::optStoredNumber(v);
  if (x && *x == 0) return std::nullopt;
  return x;
}

std::string text(const dao::Value& v) { return v.isNull() ? std::string() : v.toText(); }

float metres(std::string chn) { return static_cast<float>(road::objG2().StoF(chn)); }

// F.R.L. minus G.R.L. rounded to millimetres, as the chart shows it; a rounded zero is +0.
float thickness(float grl, float frl) {
  const float d = static_cast<float>(vb::Val(vb::Format(frl - grl, "0.000")));
  return d == 0 ? 0.f : d;
}

ChartCell thicknessCell(float d, float ht) {
  ChartCell c{vb::Format(d, "#0.000"), {}, {}, {}};
  c.back = d < 0 && d > -ht ? kThinCutColor : kFillColor;
  if (d <= -ht) c.back = kDeepCutColor;
  if (d > ht) {
    c.back = kHighFillColor;
    c.fore = 0;
  }
  if (d > 1) c.back = kVeryHighColor;
  if (d == 0) c.back = kZeroColor;
  return c;
}

// A rise of 0.07 over a width of 3.5 gives "L 2.00%" with the left prefix. A missing value or a
// zero width gives an empty text instead of a division.
std::string camber(const char* prefix, const std::optional<float>& h, const std::optional<float>& w) {
  if (!h || !w || *w == 0) return {};
  return prefix + vb::Format(*h / *w, "#0.00%");
}

}  // namespace

// Offsets are expected in rising order with the centre's 0 first. 0, 1.5 and 3.5 give L3.50,
// L1.50, Center, R1.50 and R3.50, which with three columns before and three after makes 2n + 5,
// the count makeChart relies on.
std::vector<ChartHeading> chartHeadings(const std::vector<float>& offsets) {
  const int n = static_cast<int>(offsets.size());
  std::vector<ChartHeading> h{{"Chn", 830}, {"SElv", 920}, {"R.L.", 1}};
  for (int i = n - 1; i >= 1; --i) h.push_back({"L" + offsetText(offsets[i]), 740});
  h.push_back({"Center", 740});
  for (int i = 1; i < n; ++i) h.push_back({"R" + offsetText(offsets[i]), 740});
  for (const char* t : {"Area", "Mean", "Qty"}) h.push_back({t, 900});
  return h;
}

void layOutChartGrid(forms::FlexGrid& grid, const std::vector<float>& offsets) {
  const std::vector<ChartHeading> h = chartHeadings(offsets);
  const int cols = static_cast<int>(h.size());
  grid.setCols(cols);
  for (int c = 0; c < cols; ++c) {
    grid.setTextMatrix(0, c, h[c].text);
    grid.setColWidth(c, h[c].width);
    // The chainage and the last three columns hold the same text in all three rows of a section,
    // so merging shows each once.
    grid.setMergeCol(c, c == kChnCol || c >= cols - 3);
  }
  grid.setMergeCells(forms::MergeMode::Free);
  if (grid.rows() > 1) grid.setRow(1);
  grid.setCol(1);
}

Chart makeChart(const std::vector<ChartSection>& sections, const ChartOptions& options,
                const std::function<void(int percent)>& progress) {
  const std::vector<float>& ofs = options.offsets;
  const int n = static_cast<int>(ofs.size());
  const int cols = 2 * n + 5;
  const int areaCol = cols - 3, meanCol = cols - 2, qtyCol = cols - 1;
  Chart chart;
  // Indexed by position, so entry 0 stays unused.
  std::vector<float> t(2 * n, 0.f);  // positions 1 .. 2n - 1
  float a = 0, aPrev = 0, c = 0, cPrev = 0;
  // Kept outside the loop: a section whose selev is none of L, R and N shows no side and takes the
  // alignment of the section before it.
  int align = forms::AlignLeftTop;
  double total = 0;
  for (size_t s = 0; s < sections.size(); ++s) {
    const ChartSection& sec = sections[s];
    std::vector<std::vector<ChartCell>> rows(3, std::vector<ChartCell>(cols));
    for (int k = 0; k < 3; ++k) rows[k][kChnCol].text = sec.chn;

    std::string side;
    if (sec.selev == "L") {
      side = "Left";
      align = forms::AlignLeftTop;
    } else if (sec.selev == "R") {
      side = "Right";
      align = forms::AlignRightCenter;
    } else if (sec.selev == "N") {
      side = "None";
      align = forms::AlignCenterTop;
    }
    rows[0][kSElvCol].text = side;
    rows[1][kSElvCol].text = camber("L ", sec.lcamh, sec.lcamw);
    rows[2][kSElvCol].text = camber("R ", sec.rcamh, sec.rcamw);
    for (int k = 0; k < 3; ++k) rows[k][kSElvCol].align = align;
    rows[0][kLabelCol].text = "GRL";
    rows[1][kLabelCol].text = "FRL";
    rows[2][kLabelCol].text = "Thk";

    // Cleared for each section, so an offset without a reading counts as thickness 0 in the area.
    std::fill(t.begin(), t.end(), 0.f);
    c = metres(sec.chn);
    for (const ChartReading& r : sec.readings) {
      int pos = 0;
      // Looks for the offset from the outermost inwards, by exact equality. With offsets 0, 1.5
      // and 3.5, a left reading at 3.5 gets position 1 and a right one at 1.5 position 4. A side
      // other than L or R gives -1, and an offset not in the list leaves 0; both are passed over
      // below.
      for (int i = n - 1; i >= 1 && pos == 0; --i) {
        if (ofs[i] != r.oft) continue;
        if (r.side == "L")
          pos = n - i;
        else if (r.side == "R")
          pos = n + i;
        else
          pos = -1;
      }
      // At offset 0 the side does not matter: the reading goes to the centre, position n.
      if (pos == 0 && r.oft == 0) pos = n;
      if (pos <= 0) continue;
      const int col = pos + 2;
      rows[0][col].text = r.grl ? vb::Format(*r.grl, "#0.000") : "";
      rows[1][col].text = r.frl ? vb::Format(*r.frl, "#0.000") : "";
      // Without both levels there is no thickness to lay: the cell stays plain and counts 0.
      if (r.grl && r.frl) {
        t[pos] = thickness(*r.grl, *r.frl);
        rows[2][col] = thicknessCell(t[pos], options.maxHeight);
      } else {
        t[pos] = 0;
        rows[2][col] = {};
      }
    }

    a = 0;
    // Two ways to the area. Take offsets 0, 1.5 and 3.5 and thicknesses 0.1, 0.2, 0.2, 0.2 and 0.1
    // from left to right. The average is 0.16 over the full width of 7, giving 1.12; the strips
    // between neighbours give 0.3 four times, so 1.2. Cut counts as negative in both.
    if (options.averageArea) {
      float sum = 0;
      for (int p = 1; p <= 2 * n - 1; ++p) sum += t[p];
      a = sum / static_cast<float>(2 * n - 1) * 2.f * ofs[n - 1];
    } else {
      // Left of the centre the offsets fall as p rises, right of it they grow, hence two loops
      // with differences taken the other way round.
      for (int p = 1; p <= n - 1; ++p) a += (t[p] + t[p + 1]) / 2.f * (ofs[n - p] - ofs[n - p - 1]);
      for (int p = n; p <= 2 * n - 2; ++p) a += (t[p] + t[p + 1]) / 2.f * (ofs[p - n + 1] - ofs[p - n]);
    }
    const std::string areaText = vb::Format(a, "#0.0000");
    std::string meanText, qtyText;
    if (s > 0) {
      const float mean = (a + aPrev) / 2.f;
      meanText = vb::Format(mean, "#0.0000");
      qtyText = vb::Format(mean * (c - cPrev), "#0.000");
      // Adds the quantity as shown, so the total agrees with the sum of the printed figures.
      total += vb::Val(qtyText);
    }
    for (int k = 0; k < 3; ++k) {
      rows[k][areaCol].text = areaText;
      rows[k][meanCol].text = meanText;
      rows[k][qtyCol].text = qtyText;
    }
    for (auto& r : rows) chart.rows.push_back(std::move(r));
    aPrev = a;
    cPrev = c;
    if (progress) progress(static_cast<int>((s + 1) * 100 / sections.size()));
  }
  std::vector<ChartCell> totalRow(cols);
  totalRow[kChnCol].text = "Total";
  totalRow[qtyCol].text = vb::Format(total, "#0.000");
  chart.rows.push_back(std::move(totalRow));
  return chart;
}

std::vector<ChartSection> readChartInput(dao::Database& db, const std::string& from, const std::string& to) {
  std::vector<ChartSection> out;
  dao::Recordset ls = db.openQuery(
      "SELECT Chn, SElev, LCamH, LCamW, RCamH, RCamW FROM LSect WHERE Chn >= ? ORDER BY Chn", {from});
  std::unordered_map<std::string, size_t> byChn;
  for (; !ls.eof(); ls.moveNext()) {
    ChartSection s;
    // The query has no upper limit, and the loop ends at the first chainage beyond `to`.
    s.chn = text(ls.get(0));
    // The first chainage is charted even when the to-text lies below it.
    if (!out.empty() && s.chn > to) break;
    s.selev = text(ls.get(1));
    s.lcamh = road::optStoredNumber(ls.get(2));
    s.lcamw = road::optStoredNumber(ls.get(3));
    s.rcamh = road::optStoredNumber(ls.get(4));
    s.rcamw = road::optStoredNumber(ls.get(5));
    // The key is in upper case so that readings find their section whatever the case of the text.
    // emplace keeps the first entry, so of two equal chainages the earlier receives the readings.
    byChn.emplace(sys::toUpper(s.chn), out.size());
    out.push_back(std::move(s));
  }
  ls.close();
  if (out.empty()) return out;

  // Bounded by the chainages actually taken, not by `to`, so a first section beyond `to` gets its
  // readings as well.
  dao::Recordset cs = db.openQuery(
      "SELECT Chn, Side, Oft, Grl, Frl FROM CSect WHERE Chn >= ? AND Chn <= ? ORDER BY Chn, Side, Oft",
      {out.front().chn, out.back().chn});
  for (; !cs.eof(); cs.moveNext()) {
    auto it = byChn.find(sys::toUpper(text(cs.get(0))));
    if (it == byChn.end()) continue;
    ChartReading r;
    r.side = text(cs.get(1));
    r.oft = road::storedNumber(cs.get(2));
    r.grl = level(cs.get(3));
    r.frl = level(cs.get(4));
    out[it->second].readings.push_back(std::move(r));
  }
  cs.close();
  return out;
}

// Going down to one row drops old texts and colours but keeps the headings. Empty texts and unset
// formats are skipped, since the new rows are blank already.
void fillChartGrid(forms::FlexGrid& grid, const Chart& chart) {
  const int cols = grid.cols();
  grid.setRows(1);
  grid.setRows(static_cast<int>(chart.rows.size()) + 1);
  for (size_t i = 0; i < chart.rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const std::vector<ChartCell>& row = chart.rows[i];
    for (int c = 0; c < cols && c < static_cast<int>(row.size()); ++c) {
      const ChartCell& cell = row[c];
      if (!cell.text.empty()) grid.setTextMatrix(r, c, cell.text);
      if (cell.back) grid.setCellBackColor(r, c, *cell.back);
      if (cell.fore) grid.setCellForeColor(r, c, *cell.fore);
      if (cell.align) grid.setCellAlignment(r, c, *cell.align);
    }
  }
}

// Reads the grid in steps of three rows. Two sections give eight rows: the heading, groups at 1
// and 4, and the total at 7, where the loop stops. In the full form the first two lines of a group
// leave out area, mean and quantity and the third carries them; a blank replaces the chainage on
// the second and third.
std::vector<std::vector<std::string>> chartReportRows(const forms::FlexGrid& grid, bool thicknessOnly) {
  const int cols = grid.cols();
  auto cells = [&](int r, int from, int to, bool emptyFirst) {
    std::vector<std::string> out;
    if (emptyFirst) out.emplace_back();
    // Keeps the chainage and jumps over the side and label columns, matching the thickness lines
    // built below.
    if (thicknessOnly && from == 0) {
      out.push_back(grid.textMatrix(r, 0));
      from = kFirstPosCol;
    }
    for (int c = from; c <= to; ++c) out.push_back(grid.textMatrix(r, c));
    return out;
  };
  std::vector<std::vector<std::string>> rows;
  rows.push_back(cells(0, 0, cols - 1, false));
  int r = 1;
  for (; r <= grid.rows() - 2; r += 3) {
    if (thicknessOnly) {
      std::vector<std::string> line{grid.textMatrix(r + 2, 0)};
      for (int c = kFirstPosCol; c < cols; ++c) line.push_back(grid.textMatrix(r + 2, c));
      rows.push_back(std::move(line));
    } else {
      rows.push_back(cells(r, 0, cols - 4, false));
      rows.push_back(cells(r + 1, 1, cols - 4, true));
      rows.push_back(cells(r + 2, 1, cols - 1, true));
    }
  }
  if (r < grid.rows()) rows.push_back(cells(r, 0, cols - 1, false));
  return rows;
}

// --- formation-level correction ----------------------------------------------------------------

std::vector<LevelRaise> planRaises(const std::vector<ChartSection>& sections, float least) {
  std::vector<LevelRaise> out;
  for (const ChartSection& s : sections) {
    bool centre = false;
    // Starts far above a real thickness, so a section without a complete pair of levels is not
    // raised for any ordinary least height.
    float h = 1000;
    for (const ChartReading& r : s.readings) {
      if (r.side == "C" && r.oft == 0) centre = true;
      // Thickness in whole millimetres as the chart shows it, so that a chainage raised once is
      // not raised again by a rounding residue.
      if (r.grl && r.frl) h = std::min(h, thickness(*r.grl, *r.frl));
    }
    // The raise is set by the thinnest point and applies to the whole section: with a least height
    // of 0.15 and a thinnest point of -0.02 it is 0.17. Sections without a centre reading are left
    // out.
    if (centre && least > h) out.push_back({s.chn, least - h});
  }
  return out;
}

RaiseResult raiseFormation(dao::Database& db, dao::Recordset& lsect, dao::Recordset& csect,
                           const std::string& from, const std::string& to, float least,
                           std::string_view where) {
  RaiseResult out;
  // Needed because readChartInput takes the first chainage at or after `from` even when `to` lies
  // below it.
  if (to < from) return out;
  std::vector<ChartSection> sections = readChartInput(db, from, to);
  const std::vector<LevelRaise> raises = planRaises(sections, least);
  if (raises.empty()) return out;
  dao::Transaction tr(db);
  lsect.setIndex("Chn");
  csect.setIndex("CSO");
  // Every row whose formation level the correction raises, readings first, then the LSect row;
  // `visit` (cursor on the row, the raise, whether it is a reading) stops the walk with false.
  auto walk = [&](const auto& visit) {
    // Used twice, once to test and once to write, so both passes meet the same rows. The seek
    // gives just the chainage, and the loop then follows the index until the chainage changes.
    for (const LevelRaise& r : raises) {
      for (csect.seek({r.chn}); !csect.noMatch() && !csect.eof() && text(csect.get("Chn")) == r.chn;
           csect.moveNext())
        if (!visit(csect, r, true)) return false;
      lsect.seek({r.chn});
      if (!lsect.noMatch() && !visit(lsect, r, false)) return false;
    }
    return true;
  };
  // A least height mistyped by orders of magnitude would store levels the program then refuses
  // everywhere: every raised level is held to the level range before any is stored.
  const bool inRange = walk([&](dao::Recordset& rs, const LevelRaise& r, bool reading) {
    const std::optional<float> frl = level(rs.get("Frl"));
    // A row without a formation level is passed over, and true lets the walk go on to the next
    // row.
    if (!frl) return true;
    const float raised = *frl + r.raise;
    if (road::inRange(raised, road::Field::Level)) return true;
    const std::string side = reading ? text(rs.get("Side")) : std::string();
    const float oft = reading ? road::storedNumber(rs.get("Oft")) : 0.f;
    const std::string at = !reading                  ? "F.R.L. of the section"
                           : side == "C" && oft == 0 ? "F.R.L. at Center"
                                                     : "F.R.L. at " + side + offsetText(oft);
    out.refusal =
        road::checkSingle(raised, road::Field::Level, std::string(where) + ", " + r.chn + ", " + at).refusal;
    return false;
  });
  if (!inRange) return out;
  walk([](dao::Recordset& rs, const LevelRaise& r, bool) {
    const std::optional<float> frl = level(rs.get("Frl"));
    if (!frl) return true;
    rs.edit();
    rs.set("Frl", *frl + r.raise);
    rs.update();
    return true;
  });
  tr.commit();
  // Filled only after the commit, so a refusal comes back with no raises listed.
  out.raises = raises;
  return out;
}

}  // namespace quantities
