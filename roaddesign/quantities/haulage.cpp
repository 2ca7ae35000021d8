/*
 * Works out a lead statement on a table of cell texts: quantities per interval first, then one
 * pass per lead distance that moves spare material to rows in need, then the borrow pit and a
 * total row. The Dif column carries the state from step to step: positive is spare, negative is
 * need, and each pass uses up what earlier ones left. The steps must therefore run in the order
 * calculateHaulage gives them. The other functions move the table between grid, sheet and export
 * rows, and handle typing into cells.
 */
#include "roaddesign/quantities/haulage.h"

#include <algorithm>
#include <cmath>

#include "shared/numbers/vb.h"
#include "shared/sheetcell/sheetcell.h"

namespace quantities {

using namespace haulcol;

namespace {

// These thirteen entries stand in the order of the haulcol numbers 0 to 12, so a change to one
// needs the same change to the other.
const HaulageHeading kFixedHeadings[] = {{"SrNo.", 500},   {"Chan.", 700},  {"Dist.", 700},  {"CtArea", 700},
                                         {"CtMean", 700},  {"CtQty.", 700}, {"HardSt", 700}, {"SoftSt", 700},
                                         {"Useable", 700}, {"FlArea", 700}, {"FlMean", 700}, {"FlQty.", 700},
                                         {"Dif.", 700}};

// One run over a table: the cell texts are the working values, read back by the leading-number
// rule after every write, as the statement always worked.
class Run {
 public:
  Run(HaulageTable& t, const std::function<void(int)>& progress) : t_(t), progress_(progress) {}

  int last() const { return static_cast<int>(t_.rows.size()) - 1; }
  std::string& at(int r, int c) { return t_.rows[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
  // Texts without a leading number, such as "--" or an empty cell, read as 0, so the later steps
  // can sum and subtract them without a special case.
  double val(int r, int c) { return vb::Val(at(r, c)); }
  float single(int r, int c) { return static_cast<float>(val(r, c)); }
  void color(int r, int c, forms::Color k) { t_.back[static_cast<size_t>(r)][static_cast<size_t>(c)] = k; }
  // Reports a percent only when it differs from the last one. Each pass counts its rows from the
  // start again, so the percent falls back between passes.
  void step(int r) {
    if (!progress_) return;
    const int p = static_cast<int>(static_cast<long long>(r) * 100 / static_cast<long long>(t_.rows.size()));
    if (p != shown_) progress_(shown_ = p);
  }

  // The intervals' quantities, strata, useable material and differences.
  void intervals(const std::vector<std::string>& useInputs, const HaulageSettings& s) {
    // Rows 0 and 1 are the headings and the first chainage, which has no interval behind it.
    // Example with 80 and 90 percent: distance 30 and cut mean 2.5 give 75.00, soft 60, hard 15,
    // useable 54; a fill mean of 3 gives 90.00, so Dif is -36.000 and the first need 36.000.
    for (int r = 2; r <= last(); ++r) {
      const double d = val(r, Dist);
      at(r, CtQty) = vb::Format(d * val(r, CtMean), "#0.00");
      // Read back from the cell, so the split into strata starts from the quantity rounded to two
      // decimals.
      const float q = single(r, CtQty);
      const float soft = static_cast<float>(q * s.softPercent / 100);
      at(r, HardSt) = vb::Format(q - soft, "#0.000");
      at(r, SoftSt) = vb::Format(soft, "#0.000");
      std::string in = static_cast<size_t>(r) < useInputs.size() ? useInputs[static_cast<size_t>(r)] : "";
      // A typed quantity counts only when it is below the soft strata. With soft 60, "40" gives
      // 40, "70" stays at 60 and "75%" gives 45.
      float u = soft;
      if (in.empty()) {
        u = static_cast<float>(soft * s.usePercent / 100);
      } else if (in.back() == '%') {
        in.pop_back();
        u = static_cast<float>(soft * vb::Val(in) / 100);
      } else if (static_cast<float>(vb::Val(in)) < soft) {
        // A text without a number (a lone ".") is a quantity of 0.
        u = static_cast<float>(vb::Val(in));
      }
      at(r, Useable) = vb::Format(u, "#0.000");
      at(r, FlQty) = vb::Format(d * val(r, FlMean), "#0.00");
      const float f = single(r, FlQty);
      const float dif = u - f;
      at(r, Dif) = vb::Format(dif, "#0.000");
      at(r, FirstReq) = dif < 0 ? vb::Format(f - u, "#0.000") : std::string();
      step(r);
    }
  }

  // One lead pass: each row in need served from the spare rows within `lead` metres, behind it
  // first (the farthest first), then ahead; what was brought goes to column c + 1.
  void leadPass(int lead, int c) {
    // Rows are served from the top down and spares are reduced at once, so an earlier row in need
    // has first claim on material that a later one could also reach.
    for (int r = 2; r <= last(); ++r) {
      step(r);
      const float n = single(r, Dif);
      if (n >= 0) {
        at(r, c + 1) = "--";
        continue;
      }
      const float want = std::fabs(n);
      float walked = 0;
      int j = r;
      // Dist of row j is the stretch from row j - 1 to row j. With 20 m intervals, a lead of 50
      // and r = 6, the walk passes 20 and 40 and stops at 60, leaving j = 4: rows 4 and 5 are
      // searched. Row 2 is the lowest reached, since row 1 has no quantities.
      while (j != 2) {
        walked = static_cast<float>(walked + val(j, Dist));
        if (walked > static_cast<float>(lead)) break;
        --j;
      }
      float got = 0;
      bool covered = false;
      for (int i = j; i < r && !covered; ++i) {
        const double spare = val(i, Dif);
        if (spare <= 0) continue;
        got = static_cast<float>(got + spare);
        if (want <= got) {
          // n is negative, so this is what remains of the last spare used. A need of 36 met from
          // spares of 20 and 30 empties the first and leaves 14 in the second.
          at(i, Dif) = vb::CStr(got + n);
          color(i, Dif, kSpareLeftBehindColor);
          covered = true;
        } else {
          at(i, Dif) = "0";
        }
      }
      // The row's own Dif stays negative here; afterFirstLead or need sets it to 0 before another
      // lead is served.
      if (covered) {
        at(r, c + 1) = vb::CStr(want);
        color(r, c + 1, kMetBehindColor);
        continue;
      }
      // The distance starts again from 0 ahead of the row, but got keeps what was found behind, so
      // both directions add up to one need.
      walked = 0;
      int i = r;
      bool pastEnd = false;
      while (true) {
        ++i;
        if (i > last()) {
          pastEnd = true;
          break;
        }
        walked = static_cast<float>(walked + val(i, Dist));
        if (walked > static_cast<float>(lead)) break;
        const double spare = val(i, Dif);
        if (spare > 0) {
          got = static_cast<float>(got + spare);
          at(i, Dif) = "0";
        }
        // This can hold only just after row i gave its spare, so i is the row whose remainder is
        // written back below.
        if (want <= got) break;
      }
      if (pastEnd) {
        // The road ends within the lead: what was found, and the need still open.
        at(r, c + 1) = vb::CStr(got);
        // Reaching the end always means an open need, because a covered one leaves the loop
        // earlier. Dif moves towards 0 by what was found: -36 with 20 found becomes -16.
        at(r, Dif) = vb::CStr(val(r, Dif) + got);
      } else if (want > got) {
        if (got <= 0) {
          at(r, c + 1) = "0";
        } else {
          at(r, Dif) = vb::Format(got - want, "#0.000");
          color(r, Dif, kNeedOpenColor);
          at(r, c + 1) = vb::Format(got, "#0.000");
          color(r, c + 1, kMetInPartColor);
        }
      } else {
        at(i, Dif) = vb::CStr(got + n);
        color(i, Dif, kSpareLeftAheadColor);
        at(r, c + 1) = vb::Format(want, "#0.000");
        color(r, c + 1, kMetAheadColor);
      }
    }
  }

  // After the first lead: the need before the second lead, and the row's own useable material
  // counted into the first lead's column.
  void afterFirstLead() {
    // With one lead, next is column 15, which is also the borrow pit column.
    const int req = FirstReq, lead = FirstReq + 1, next = FirstReq + 2;
    for (int r = 2; r <= last(); ++r) {
      // All four values are read before the lead column is overwritten, since y is still the bare
      // quantity brought. With useable 54, filling 90, need 36 and 20 brought, the next need
      // becomes 16.000, the lead column 74.000 and Dif -16.
      const float u = single(r, Useable), f = single(r, FlQty), x = single(r, req), y = single(r, lead);
      at(r, next) = vb::Format(x - y, "#0.000");
      at(r, lead) = vb::Format(std::min(f, u) + y, "#0.000");
      if (val(r, Dif) < 0) at(r, Dif) = x - y > 0 ? vb::CStr(y - x) : std::string("0");
      step(r);
    }
  }

  // The need column c: the need before the lead of column c - 1 less what that lead brought.
  void need(int c) {
    for (int r = 2; r <= last(); ++r) {
      const double a = val(r, c - 2), b = val(r, c - 1);
      at(r, c) = vb::Format(a - b, "#0.000");
      // Only rows in need are touched, so spare left in other rows stays available. A need that
      // was met in full becomes 0 and is passed over by the next lead.
      if (val(r, Dif) < 0) at(r, Dif) = a - b > 0 ? vb::CStr(b - a) : std::string("0");
      step(r);
    }
  }

  // Sums the distance, the quantities, the lead columns and the borrow pit, with row 1 included.
  // For four leads there are 22 columns, so the lead columns are 14, 16, 18 and 20 and the borrow
  // pit is 21. Columns not summed, such as areas, means and needs, keep a sum of 0 and show "--".
  void total(int cols) {
    std::vector<float> sum(static_cast<size_t>(cols), 0.f);
    std::vector<int> summed{Dist, CtQty, HardSt, SoftSt, Useable, FlQty};
    for (int c = FirstReq + 1; c <= cols - 2; c += 2) summed.push_back(c);
    summed.push_back(cols - 1);
    for (int r = 1; r <= last(); ++r)
      for (int c : summed)
        sum[static_cast<size_t>(c)] = static_cast<float>(sum[static_cast<size_t>(c)] + val(r, c));
    std::vector<std::string> row(static_cast<size_t>(cols));
    row[Chan] = "Total";
    row[Dist] = vb::CStr(sum[Dist]);
    for (int c = CtQty; c < cols; ++c) {
      const float v = sum[static_cast<size_t>(c)];
      row[static_cast<size_t>(c)] = v > 0 ? vb::Format(v, "#0.00") : "--";
    }
    t_.rows.push_back(std::move(row));
    t_.back.emplace_back(static_cast<size_t>(cols));
  }

 private:
  HaulageTable& t_;
  const std::function<void(int)>& progress_;
  int shown_ = -1;
};

}  // namespace

int leadMetres(const std::string& entryKm) { return vb::CLng(vb::Val(entryKm) * 1000); }

// Gives 13 fixed headings, two for each lead and the borrow pit, which agrees with haulageCols:
// leads of 50 and 300 give 18 columns, with "50m" in 14 and "300m" in 16.
std::vector<HaulageHeading> haulageHeadings(const std::vector<int>& leadsMetres) {
  std::vector<HaulageHeading> h(std::begin(kFixedHeadings), std::end(kFixedHeadings));
  for (int m : leadsMetres) {
    h.push_back({"Req.", 700});
    h.push_back({std::to_string(m) + "m", 700});
  }
  h.push_back({"BarrowPit", 1000});
  return h;
}

void layOutHaulageGrid(forms::FlexGrid& grid, const std::vector<int>& leadsMetres) {
  const std::vector<HaulageHeading> h = haulageHeadings(leadsMetres);
  const int cols = static_cast<int>(h.size());
  grid.setCols(cols);
  for (int c = 0; c < cols; ++c) {
    grid.setTextMatrix(0, c, h[static_cast<size_t>(c)].text);
    grid.setColWidth(c, h[static_cast<size_t>(c)].width);
    grid.setCellAlignment(0, c, forms::AlignCenterCenter);
    grid.setCellFontBold(0, c, true);
  }
  if (grid.rows() > 1) {
    grid.setTextMatrix(1, SrNo, "1");
    grid.setRow(1);
  }
  grid.setCol(1);
}

HaulageTable haulageTableOf(const forms::FlexGrid& grid) {
  HaulageTable t;
  const int rows = grid.rows(), cols = grid.cols();
  t.rows.assign(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols)));
  t.back.assign(static_cast<size_t>(rows),
                std::vector<std::optional<forms::Color>>(static_cast<size_t>(cols)));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      t.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = grid.textMatrix(r, c);
  return t;
}

void fillHaulageGrid(forms::FlexGrid& grid, const HaulageTable& table) {
  // Rows made afresh carry no colour of an earlier run.
  grid.setRows(1);
  // At least one row is kept for the headings, which the loop below does not write. The column
  // count is not set here either, so the grid must already be laid out for the table's leads.
  grid.setRows(std::max<int>(1, static_cast<int>(table.rows.size())));
  for (size_t r = 1; r < table.rows.size(); ++r) {
    const int row = static_cast<int>(r);
    for (size_t c = 0; c < table.rows[r].size(); ++c) {
      const int col = static_cast<int>(c);
      if (!table.rows[r][c].empty()) grid.setTextMatrix(row, col, table.rows[r][c]);
      if (table.back[r][c]) grid.setCellBackColor(row, col, *table.back[r][c]);
    }
  }
}

void calculateHaulage(HaulageTable& table, const std::vector<std::string>& useInputs,
                      const HaulageSettings& settings, const std::function<void(int percent)>& progress) {
  if (table.rows.empty()) return;
  // The width of row 0 decides the column count. It must equal haulageCols for the leads given,
  // because the cells are written without a bounds check.
  const int cols = static_cast<int>(table.rows.front().size());
  // The old total has to go first, or it would be worked as an interval and counted into the new
  // total.
  if (table.rows.size() > 1 && table.rows.back()[Chan] == "Total") {
    table.rows.pop_back();
    table.back.pop_back();
  }
  for (auto& row : table.back) std::fill(row.begin(), row.end(), std::nullopt);
  const std::vector<int>& leads = settings.leads;
  const int n = static_cast<int>(leads.size());
  Run run(table, progress);
  run.intervals(useInputs, settings);
  if (n >= 1) {
    run.leadPass(leads[0], FirstReq);
    run.afterFirstLead();
  }
  if (n >= 2) run.leadPass(leads[1], FirstReq + 2);
  for (int k = 3; k <= n; ++k) {
    // Lead k has its need in column 2k + 11. For k = 3 that is 17, filled from column 15 less
    // column 16 before the pass reads on.
    run.need(2 * k + 11);
    run.leadPass(leads[static_cast<size_t>(k - 1)], 2 * k + 11);
  }
  // With one lead its step already left the need after it in the borrow pit column.
  if (n >= 2) run.need(cols - 1);
  run.total(cols);
}

HaulageTable haulageTableFromSheet(const sheet::SheetData& sheet, int cols) {
  // Sheet columns C to H and the grid columns they fill.
  constexpr std::pair<int, int> kColumns[] = {{3, CtArea}, {4, CtMean}, {5, CtQty},
                                              {6, FlArea}, {7, FlMean}, {8, FlQty}};
  // The row is widened to hold the filling quantity even when fewer columns are asked for, so the
  // column writes below stay inside it.
  const auto width = static_cast<size_t>(std::max(cols, FlQty + 1));
  HaulageTable t;
  t.rows.emplace_back(width);
  for (int r = 2; !sheet.value(r, 1).asText().empty(); ++r) {
    std::vector<std::string>& row = t.rows.emplace_back(width);
    // Sheet row 2 is the first data row and gets number 1, the same as its row in the table.
    row[SrNo] = std::to_string(r - 1);
    row[Chan] = sheet.value(r, 1).asText();
    for (const auto& [from, to] : kColumns)
      row[static_cast<size_t>(to)] = road::sheetCellText(sheet.value(r, from), "#0.000");
  }
  t.back.assign(t.rows.size(), std::vector<std::optional<forms::Color>>(width));
  return t;
}

std::vector<std::vector<std::string>> haulageReportRows(const forms::FlexGrid& grid) {
  const int cols = grid.cols();
  std::vector<int> exported;
  for (int c = Chan; c <= FlQty; ++c) exported.push_back(c);
  // Starting at 14 in steps of two takes the quantity of each lead and skips its need. SrNo and
  // Dif are left out too, so four leads give 16 columns.
  for (int c = FirstReq + 1; c <= cols - 2; c += 2) exported.push_back(c);
  exported.push_back(cols - 1);
  std::vector<std::vector<std::string>> rows;
  rows.reserve(static_cast<size_t>(grid.rows()));
  for (int r = 0; r < grid.rows(); ++r) {
    std::vector<std::string> line;
    line.reserve(exported.size());
    for (int c : exported) line.push_back(grid.textMatrix(r, c));
    rows.push_back(std::move(line));
  }
  return rows;
}

bool haulageKeyPress(std::string& cell, int col, int key) {
  if (key == 8) {
    if (cell.empty()) return false;
    cell.pop_back();
    return true;
  }
  if (key == 13) {
    if (cell.empty() || cell.front() != '.') return false;
    cell.insert(0, "0");
    return true;
  }
  const bool p = key == 'p' || key == 'P';
  // Codes 46 to 57 are ".", "/" and the digits; the next line takes the "/" out again.
  if (!(key >= 46 && key <= 57) && !p) return false;
  if (key == 47) return false;
  if (col != Dist && col != Useable) return false;
  if (key == '.' && cell.find('.') != std::string::npos) return false;
  cell += p && col == Useable ? '%' : static_cast<char>(key);
  return true;
}

}  // namespace quantities
