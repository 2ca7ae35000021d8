/*
 * Reads LSect rows into records, turns the canal rows among them into display rows, and moves
 * those rows in and out of a grid. Both readers share one column list and one record loop. The two
 * table builders pass the records they choose, in the order given, to a common row filler, which
 * keeps the running distance and the lowest and highest levels. The grid functions work on texts
 * alone, so a filled grid can be read back without the database.
 */
#include "roaddesign/lsection/canal.h"

#include <algorithm>

#include "roaddesign/section/storednumber.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

using namespace ccol;

// The order matters: readRecords fetches by position, so a column moved here must move there too.
constexpr const char* kColumns = "SELECT Chn, Grl, Frl, RNum, RNum1, RNum2, Rem1, Rem2, Rem FROM LSect";

std::vector<CanalRecord> readRecords(dao::Recordset rs) {
  std::vector<CanalRecord> out;
  auto text = [&](int i) {
    const dao::Value v = rs.get(i);
    return v.isNull() ? std::string() : v.toText();
  };
  for (; !rs.eof(); rs.moveNext()) {
    CanalRecord r;
    r.chn = text(0);
    r.grl = road::storedNumber(rs.get(1));
    r.cbl = road::storedNumber(rs.get(2));
    r.fsl = road::storedNumber(rs.get(3));
    r.tbl = road::storedNumber(rs.get(4));
    r.vrb = road::storedNumber(rs.get(5));
    r.dep = text(6);
    r.hgt = text(7);
    r.rem = text(8);
    out.push_back(std::move(r));
  }
  rs.close();
  return out;
}

std::string plain(float v) { return vb::CStr(v); }

// A depth or height as the table shows it: the stored text when it reads as a number other than
// 0, else "--".
std::string dashedText(const std::string& stored) { return vb::Val(stored) != 0 ? stored : "--"; }

// Puts canal rows into a table one by one, with the distance from the row put in before and the
// lowest and highest level.
class RowFill {
 public:
  // Rows must come in chainage order, because each distance is measured from the row added just
  // before, not from records the caller passed over. The first row leaves Dist empty.
  void add(const CanalRecord& r) {
    CanalRow row;
    std::string chn = r.chn;
    const double at = road::objG2().StoF(chn);
    row[Row] = std::to_string(t_.rows.size() + 1);
    row[Chn] = r.chn;
    if (!t_.rows.empty()) row[Dist] = vb::CStr(at - prev_);
    row[GL] = plain(r.grl);
    if (r.grl > t_.maxRL) t_.maxRL = r.grl;
    // A 0 means no level here; counting it would pull the minimum, and the datum proposed from it,
    // down to 0.
    if (r.grl < t_.minRL && r.grl != 0) t_.minRL = r.grl;
    row[CBL] = plain(r.cbl);
    if (r.cbl < t_.minRL && r.cbl != 0) t_.minRL = r.cbl;
    row[FSL] = plain(r.fsl);
    row[TBL] = plain(r.tbl);
    if (r.tbl > t_.maxRL) t_.maxRL = r.tbl;
    row[Dep] = dashedText(r.dep);
    row[Hgt] = dashedText(r.hgt);
    row[VRB] = plain(r.vrb);
    row[Rem] = r.rem;
    prev_ = at;
    t_.rows.push_back(std::move(row));
  }
  // Moves the table out, so it is called once, after the last add.
  CanalTable take() { return std::move(t_); }

 private:
  CanalTable t_;
  double prev_ = 0;
};

}  // namespace

std::vector<CanalRecord> readCanalRecords(dao::Database& db) {
  return readRecords(db.openQuery(std::string(kColumns) + " ORDER BY Chn"));
}

std::vector<CanalRecord> readCanalRecords(dao::Database& db, const std::string& from, const std::string& to) {
  return readRecords(
      db.openQuery(std::string(kColumns) + " WHERE Chn >= ? AND Chn <= ? ORDER BY Chn", {from, to}));
}

CanalTable openingTable(const std::vector<CanalRecord>& records) {
  RowFill fill;
  for (const CanalRecord& r : records)
    if (r.isCanal()) fill.add(r);
  return fill.take();
}

CanalTable showTable(const std::vector<CanalRecord>& records,
                     const std::function<void(int percent)>& progress) {
  const road::clsVarnokG2& g2 = road::objG2();
  RowFill fill;
  const size_t count = records.size();
  for (size_t k = 0; k < count; ++k) {
    const CanalRecord& r = records[k];
    // The test for the last record comes first, so records[k + 1] is never read past the end. With
    // 01-250 followed by 01-250X only the second can be listed; if that one is no canal row, the
    // run lists nothing.
    if (r.isCanal() && (k + 1 == count || g2.RemvX(r.chn) != g2.RemvX(records[k + 1].chn))) fill.add(r);
    // Counts records passed over as well: three records report 33, 66 and 100.
    if (progress) progress(static_cast<int>((k + 1) * 100 / count));
  }
  return fill.take();
}

std::string canalLevelCaption(float level) { return vb::Format(level, "#0.000"); }

// Int rounds down, so the datum is never above the lowest level: 101.7 gives "101".
std::string canalProposedDatum(float minRL) { return vb::CStr(vb::Int(minRL)); }

namespace {

struct Heading {
  const char* text;
  int width;
};
constexpr Heading kHeadings[kCanalCols] = {{"", 340},     {"Chn.", 920}, {"Dist", 500}, {"G.L.", 830},
                                           {"CBL.", 740}, {"FSL.", 740}, {"TBL.", 740}, {"Dep", 600},
                                           {"Hgt", 600},  {"VRB.", 600}, {"Rem", 1000}};

}  // namespace

void layOutCanalGrid(forms::FlexGrid& grid) {
  grid.setCols(kCanalCols);
  // Row 1 must exist for the "1" written at the end.
  if (grid.rows() < 2) grid.setRows(2);
  for (int c = 0; c < kCanalCols; ++c) {
    grid.setTextMatrix(0, c, kHeadings[c].text);
    grid.setColWidth(c, kHeadings[c].width);
    grid.setCellFontBold(0, c, true);
    grid.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  grid.setTextMatrix(1, 0, "1");
}

void fillCanalGrid(forms::FlexGrid& grid, const std::vector<CanalRow>& rows, bool emptyLast) {
  // Cutting back to the heading drops the earlier rows; the loop below skips empty cells and would
  // otherwise leave old texts in them.
  grid.setRows(grid.fixedRows());
  // Three rows with emptyLast make five: the heading, the three and the empty one.
  grid.setRows(static_cast<int>(rows.size()) + 1 + (emptyLast ? 1 : 0));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    for (int c = 0; c < kCanalCols; ++c)
      if (!rows[i][static_cast<size_t>(c)].empty()) grid.setTextMatrix(r, c, rows[i][static_cast<size_t>(c)]);
  }
}

std::vector<CanalRow> canalGridRows(const forms::FlexGrid& grid) {
  std::vector<CanalRow> out;
  // Without the max, a grid of no rows would turn -1 into a huge size.
  out.reserve(static_cast<size_t>(std::max(0, grid.rows() - 1)));
  for (int r = 1; r < grid.rows(); ++r) {
    CanalRow row;
    // Columns the grid lacks stay empty texts.
    for (int c = 0; c < kCanalCols && c < grid.cols(); ++c)
      row[static_cast<size_t>(c)] = grid.textMatrix(r, c);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace lsection
