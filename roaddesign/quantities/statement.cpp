#include "roaddesign/quantities/statement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/sys/text.h"
#include "shared/conv/chainage.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

namespace {

using namespace stmtcol;

std::string dashIfZero(float v, std::string_view pattern) { return v != 0 ? vb::Format(v, pattern) : "--"; }

// The gutter-bottom level of one side: the reading at the gutter's inner bottom corner when it
// lies in cutting with a formation level; otherwise the formation level reached by walking out
// from the centre reading (on the right the walk passes the left readings too). Nothing when
// the section has neither the corner reading nor a centre reading.
std::optional<float> gutterLevel(const StatementSection& s, char side) {
  const auto& rd = s.readings;
  const float corner = side == 'L' ? s.lrw + s.drnDep * s.drnTWid : s.rrw + s.rgd * s.rgis;
  for (const StatementReading& r : rd) {
    if (r.side == side && r.oft == corner) {
      if (r.grl > r.frl && r.frl != 0) return r.frl;
      break;
    }
  }
  auto centre = std::find_if(rd.begin(), rd.end(),
                             [](const StatementReading& r) { return r.side == 'C' && r.oft == 0; });
  if (centre == rd.end()) return std::nullopt;
  float x = 0;
  for (auto it = centre; it != rd.end();) {
    x = it->frl;
    ++it;
    if (it == rd.end()) break;
    const bool stopsHere = side == 'L' || it->side == 'R';
    if (stopsHere && it->frl == 0 && x > 0) break;
    if (side == 'L' && it->side != 'L') break;
  }
  return x;
}

std::string levelText(const std::optional<float>& v) { return v ? vb::CStr(*v) : std::string(); }

}  // namespace

Statement makeStatement(const StatementInput& sections, const StatementOptions& options,
                        const std::function<void(int percent)>& progress) {
  Statement out;
  const clsVarnokG2& g2 = objG2();
  const int n = std::clamp(options.digits, 0, 3);
  const ChainageStyle style{options.kmDigits, 3, MetreSplit::ThroughQuotientText};

  float cPrev = 0, aPrev = 0, fPrev = 0, gPrev = 0;
  float tCut = 0, tFill = 0, tGut = 0;
  float g1 = 0, h1 = 0, c1 = 0;
  if (!sections.empty()) {
    std::string first = sections.front().chn;
    cPrev = static_cast<float>(g2.StoF(first));
  }
  const size_t count = sections.size();
  // A row for each section at most, and as many imaginary ones: growing the rows one by one would
  // move every row written so far again and again.
  out.rows.reserve(options.imagine ? 2 * count : count);
  for (size_t k = 0; k < count; ++k) {
    const StatementSection& s = sections[k];
    // Of chainages that differ only by a trailing "X", only the last is shown.
    if (k + 1 < count && g2.RemvX(s.chn) == g2.RemvX(sections[k + 1].chn)) {
      if (progress) progress(static_cast<int>((k + 1) * 100 / count));
      continue;
    }
    std::string chnText = s.chn;
    const float chn = static_cast<float>(g2.StoF(chnText));
    const int r = static_cast<int>(out.rows.size()) + 1;
    StatementRow row;
    auto& c = row.cells;
    c[0] = std::to_string(r);
    c[Chn] = s.chn;
    c[Grl] = levelText(s.grl);
    c[Frl] = levelText(s.frl);
    const float grl = s.grl.value_or(0.0f), frl = s.frl.value_or(0.0f);
    const float v = frl - grl;
    c[HtEmb] = v > 0 ? vb::Format(v, "0.00#") : "--";
    c[DtCut] = v < 0 ? vb::Format(-v, "#0.00#") : "--";

    const float cut = s.lca + s.rca;
    const float fill = s.lfa + s.rfa;
    const float gut = s.lga + s.rga;
    c[CtArea] = cut != 0 ? vb::CStr(vb::Round(cut, n)) : "--";
    c[FlArea] = fill != 0 ? vb::CStr(vb::Round(fill, n)) : "--";
    c[LGut] = dashIfZero(s.lga, "#0.00");
    c[RGut] = dashIfZero(s.rga, "#0.00");
    float cutBasis = cut;  // the cutting that enters the means
    if (gut != 0) {
      c[TotGut] = vb::Format(gut, "#0.00");
      if (options.cutWithoutGutter) {
        cutBasis = cut - gut;
        c[CtArea] = vb::Format(cutBasis, "#0.000");
        if (vb::Val(c[CtArea]) < 0) row.back[CtArea] = kNegativeCutColor;
      }
    } else {
      c[TotGut] = "--";
    }
    if (auto l = gutterLevel(s, 'L')) c[GutLRL] = vb::CStr(*l);
    if (auto l = gutterLevel(s, 'R')) c[GutRRL] = vb::CStr(*l);

    const float aCur = g2.Rond(cutBasis, 0.001f);
    const float fCur = g2.Rond(fill, 0.001f);
    const float gCur = g2.Rond(gut, 0.001f);
    float d = 0, mc = 0, mf = 0, mg = 0;
    if (r != 1) {
      d = static_cast<float>(g2.StoF(chnText) - static_cast<double>(cPrev));
      c[Dist] = vb::Format(d, "#0.00");
      mc = (aPrev + aCur) / 2.0f;
      c[CtMean] = dashIfZero(mc, "#0.0000");
      mf = (fPrev + fCur) / 2.0f;
      c[FlMean] = dashIfZero(mf, "#0.0000");
      mg = (gPrev + gCur) / 2.0f;
      c[GMean] = dashIfZero(mg, "#0.000");
    } else {
      c[Dist] = c[CtMean] = c[FlMean] = "--";
    }
    const float qc = d * mc, qf = d * mf, qg = d * mg;
    c[CtQty] = dashIfZero(qc, "#0.000");
    c[FlQty] = dashIfZero(qf, "#0.000");
    c[GutQty] = dashIfZero(qg, "#0.000");
    tCut += qc;
    tFill += qf;
    tGut += qg;
    cPrev = chn;
    aPrev = aCur;
    fPrev = fCur;
    gPrev = gCur;
    out.rows.push_back(std::move(row));

    if (options.imagine) {
      const float h2 = frl - grl, g2v = grl, c2 = chn;
      if ((h1 < 0 && h2 > 0) || (h1 > 0 && h2 < 0)) {
        const float share = std::fabs(h1) / (std::fabs(h1) + std::fabs(h2));
        float ci = c1 + (c2 - c1) * share;
        const float gi = g1 + (g2v - g1) * share;
        // The zero section takes the chainage row's place; the chainage row moves down a row
        // with its colours.
        StatementRow& moved = out.rows.back();
        StatementRow im;
        im.imaginary = true;
        im.cells = moved.cells;
        const int i = static_cast<int>(out.rows.size());
        moved.cells[0] = std::to_string(i + 1);
        auto& m = im.cells;
        m[0] = std::to_string(i);
        m[Chn] = chainageText(std::max(ci, 0.0f), style);
        m[Grl] = m[Frl] = vb::CStr(gi);
        m[HtEmb] = m[DtCut] = "--";
        const float di = ci - c1;
        m[Dist] = g2.Fm2(di);
        m[CtArea] = m[FlArea] = "--";
        const StatementRow& before = out.rows[out.rows.size() - 2];
        const float pc = static_cast<float>(vb::Val(before.cells[CtArea]));
        const float pf = static_cast<float>(vb::Val(before.cells[FlArea]));
        m[CtMean] = g2.Fm3(pc / 2.0f);
        m[CtQty] = g2.Fm3(di * pc / 2.0f);
        m[FlMean] = g2.Fm3(pf / 2.0f);
        m[FlQty] = g2.Fm3(di * pf / 2.0f);
        for (int col = 1; col < kStatementCols; ++col) im.back[col] = kImaginaryColor;
        out.rows.insert(out.rows.end() - 1, std::move(im));
      }
      g1 = grl;
      c1 = chn;
      h1 = h2;
    }
    if (progress) progress(static_cast<int>((k + 1) * 100 / count));
  }
  out.totCut = vb::Format(tCut, "#0.00");
  out.totFill = vb::Format(tFill, "#0.00");
  out.totGut = vb::Format(tGut, "#0.00");
  out.wideCut = tCut > 9999;
  out.wideFill = tFill > 9999;
  out.wideGut = tGut > 9999;
  return out;
}

StatementRange statementRange(const std::vector<std::string>& lines) {
  StatementRange r;
  if (!lines.empty()) r.from = lines[0];
  if (lines.size() >= 2) r.to = lines[1];
  return r;
}

StatementInput readStatementInput(dao::Database& db, const std::string& from, const std::string& to) {
  StatementInput out;
  dao::Recordset ls = db.openQuery(
      "SELECT Chn, Grl, FRL, LcA, RcA, LfA, RfA, LGA, RGA, LRW, DrnDep, DrnTWid, RRW, RGD, RGIS "
      "FROM LSect WHERE Chn >= ? AND Chn <= ? ORDER BY Chn",
      {from, to});
  for (; !ls.eof(); ls.moveNext()) {
    StatementSection s;
    const dao::Value chn = ls.get(0);
    s.chn = chn.isNull() ? std::string() : chn.toText();
    s.grl = optStoredNumber(ls.get(1));
    s.frl = optStoredNumber(ls.get(2));
    float* fields[] = {&s.lca, &s.rca,    &s.lfa,     &s.rfa, &s.lga, &s.rga,
                       &s.lrw, &s.drnDep, &s.drnTWid, &s.rrw, &s.rgd, &s.rgis};
    for (int k = 0; k < 12; ++k) *fields[k] = storedNumber(ls.get(3 + k));
    out.push_back(std::move(s));
  }
  ls.close();
  if (out.empty()) return out;
  attachRangeReadings(db, from, to, out);
  return out;
}

namespace {

// Order of two Side or Oft values as the CSect index sorts them: Null first, then numbers, then
// texts (Side without regard to ASCII letter case, Oft byte by byte). Anything else counts as
// equal, which the caller treats as an order it cannot vouch for.
int storedOrder(const dao::Value& a, const dao::Value& b, bool noCase) {
  auto rank = [](const dao::Value& v) { return v.isNull() ? 0 : v.isNumber() ? 1 : v.isText() ? 2 : 3; };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 1) {
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ra != 2) return 0;
  const std::string &x = a.asText(), &y = b.asText();
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char cx = static_cast<unsigned char>(noCase ? sys::lowerAscii(x[i]) : x[i]);
    const unsigned char cy = static_cast<unsigned char>(noCase ? sys::lowerAscii(y[i]) : y[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

// Whether the range holds at least half the LSect rows: then reading the CSect rows as stored
// and checking their order costs less than a lookup of every row through the index.
bool rangeIsMostOfTheRoad(dao::Database& db, const std::string& from, const std::string& to) {
  dao::Recordset n = db.openQuery(
      "SELECT (SELECT count(*) FROM LSect WHERE Chn >= ? AND Chn <= ?) * 2 >= (SELECT count(*) FROM LSect)",
      {from, to});
  return !n.eof() && n.get(0).toInt() != 0;
}

// A stored number of the row (storedNumber of the field), read straight from the engine when the
// field holds a number.
float storedNumberAt(const dao::QueryRow& row, int field) {
  float n;
  return row.number(field, n) ? n : storedNumber(row.get(field));
}

// Reads CSect rows into the chainages' lists. In `inIndexOrder` mode the rows come in index
// order and are all taken. Otherwise they come as stored, and add() refuses (false) a row it
// cannot place exactly where the index would: a chainage whose rows are not together, or two
// rows of one chainage not strictly in side and offset order.
class ReadingsReader {
 public:
  ReadingsReader(const std::function<std::vector<StatementReading>*(const std::string& key)>& readingsOf,
                 bool inIndexOrder)
      : readingsOf_(readingsOf), inIndexOrder_(inIndexOrder) {}

  bool add(const dao::QueryRow& cs) {
    // Most rows carry the chainage of the row before: that is seen on the engine's text alone.
    std::string_view view;
    const bool isText = cs.text(0, view);
    const bool sameText = started_ && isText && lastWasText_ && view == lastChn_;
    if (!sameText) {
      const dao::Value chn = isText ? dao::Value(view) : cs.get(0);
      static const std::string kEmpty;
      const std::string& chnText = chn.isText() ? chn.asText() : kEmpty;
      std::string key = sys::toUpper(chn.isNull() ? std::string() : chn.toText());
      const bool sameKey = started_ && key == currentKey_;
      started_ = true;
      lastWasText_ = chn.isText();
      lastChn_ = chnText;
      if (!sameKey) {
        current_ = readingsOf_(key);
        currentKey_ = std::move(key);
        first_ = true;
        // Sections mostly hold as many readings as the one before.
        if (current_ && current_->empty()) current_->reserve(lastCount_);
        if (current_ && !inIndexOrder_) {
          if (!touched_.insert(current_).second) return false;
          sizes_.emplace_back(current_, current_->size());
        }
      }
    }
    if (!current_) return true;
    dao::Value side = cs.get(1), oft = cs.get(2);
    if (!inIndexOrder_) {
      if (!first_) {
        const int bySide = storedOrder(lastSide_, side, true);
        if (bySide > 0 || (bySide == 0 && storedOrder(lastOft_, oft, false) >= 0)) return false;
      }
    }
    first_ = false;
    StatementReading r;
    if (side.isText()) {
      r.side = side.asText().empty() ? ' ' : sys::upperAscii(side.asText()[0]);
    } else {
      const std::string sideText = side.isNull() ? std::string() : side.toText();
      r.side = sideText.empty() ? ' ' : sys::upperAscii(sideText[0]);
    }
    r.oft = storedNumber(oft);
    r.grl = storedNumberAt(cs, 3);
    r.frl = storedNumberAt(cs, 4);
    current_->push_back(r);
    if (!inIndexOrder_) {
      lastSide_ = std::move(side);
      lastOft_ = std::move(oft);
    }
    lastCount_ = std::max(lastCount_, current_->size());
    return true;
  }

  // Takes back every reading added.
  void undo() {
    for (auto& [list, size] : sizes_) list->resize(size);
  }

 private:
  const std::function<std::vector<StatementReading>*(const std::string& key)>& readingsOf_;
  const bool inIndexOrder_;
  bool started_ = false, lastWasText_ = false, first_ = true;
  std::string lastChn_, currentKey_;
  std::vector<StatementReading>* current_ = nullptr;
  size_t lastCount_ = 0;
  dao::Value lastSide_, lastOft_;
  std::unordered_set<const std::vector<StatementReading>*> touched_;
  std::vector<std::pair<std::vector<StatementReading>*, size_t>> sizes_;
};

}  // namespace

void readRangeReadings(
    dao::Database& db, const std::string& from, const std::string& to,
    const std::function<std::vector<StatementReading>*(const std::string& key)>& readingsOf) {
  // Readings are almost always stored section by section, each from left to right: one pass
  // over the table as stored then gives the index order without a lookup per row. A range of a
  // few chainages, or readings stored in another order, go through the index.
  if (rangeIsMostOfTheRoad(db, from, to)) {
    ReadingsReader reader(readingsOf, false);
    bool inOrder = true;
    db.forEachRow("SELECT Chn, Side, Oft, Grl, Frl FROM CSect NOT INDEXED WHERE Chn >= ? AND Chn <= ?",
                  {from, to}, [&](const dao::QueryRow& cs) { return inOrder = reader.add(cs); });
    if (inOrder) return;
    reader.undo();
  }
  ReadingsReader reader(readingsOf, true);
  db.forEachRow(
      "SELECT Chn, Side, Oft, Grl, Frl FROM CSect WHERE Chn >= ? AND Chn <= ? ORDER BY Chn, Side, Oft",
      {from, to}, [&](const dao::QueryRow& cs) { return reader.add(cs); });
}

namespace {

struct Heading {
  const char* text;
  int width;
};
constexpr Heading kHeadings[kStatementCols] = {
    {"", 340},        {"Chn.", 920},    {"GRL", 830},     {"FRL", 830},     {"Ht.Emb", 700},
    {"Dt.Cut", 700},  {"Dist.", 650},   {"Ct.Area", 700}, {"Ct.Mean", 720}, {"Ct.Qnty", 720},
    {"Fl.Area", 700}, {"Fl.Mean", 720}, {"Fl.Qnty", 720}, {"GutLRL", 1},    {"GutRRL", 1},
    {"L.Gut", 650},   {"R.Gut", 650},   {"TotGut", 650},  {"G.Mean", 650},  {"GutQty", 700},
    {"Layer", 380}};

}  // namespace

void layOutStatementGrid(forms::FlexGrid& grid) {
  grid.setCols(kStatementCols);
  for (int c = 0; c < kStatementCols; ++c) {
    grid.setTextMatrix(0, c, kHeadings[c].text);
    grid.setColWidth(c, kHeadings[c].width);
    grid.setCellFontBold(0, c, true);
    grid.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  if (grid.rows() < 2) grid.setRows(2);
  grid.setTextMatrix(1, 0, "1");
  grid.setRow(1);
  grid.setCol(1);
}

void fillStatementGrid(forms::FlexGrid& grid, const Statement& s) {
  const int rows = static_cast<int>(s.rows.size()) + 2;
  grid.setRows(grid.fixedRows());
  grid.setRows(rows);
  for (int r = 1; r < rows - 1; ++r) {
    const StatementRow& row = s.rows[static_cast<size_t>(r - 1)];
    for (int c = 0; c < kStatementCols; ++c) {
      if (!row.cells[c].empty()) grid.setTextMatrix(r, c, row.cells[c]);
      if (row.back[c]) grid.setCellBackColor(r, c, *row.back[c]);
    }
  }
  const int t = rows - 1;
  grid.setTextMatrix(t, CtQty, s.totCut);
  grid.setTextMatrix(t, FlQty, s.totFill);
  grid.setTextMatrix(t, GutQty, s.totGut);
  if (s.wideCut) grid.setColWidth(CtQty, 950);
  if (s.wideFill) grid.setColWidth(FlQty, 950);
  if (s.wideGut) grid.setColWidth(GutQty, 950);
}

void copyStatementToHaulage(const forms::FlexGrid& statement, forms::FlexGrid& haulage,
                            const std::function<void(int percent)>& progress) {
  const int rows = statement.rows();
  haulage.setRows(rows - 1);
  const clsVarnokG2& g2 = objG2();
  for (int i = 1; i <= rows - 2; ++i) {
    haulage.setTextMatrix(i, 0, std::to_string(i));
    std::string chn = statement.textMatrix(i, Chn);
    haulage.setTextMatrix(i, 1, vb::CStr(g2.StoF(chn) / 1000.0));
    for (int k = 0; k < 4; ++k) haulage.setTextMatrix(i, 2 + k, statement.textMatrix(i, Dist + k));
    for (int k = 0; k < 3; ++k) haulage.setTextMatrix(i, 9 + k, statement.textMatrix(i, FlArea + k));
    if (progress) progress(i * 100 / rows);
  }
}

}  // namespace road
