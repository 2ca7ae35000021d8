/*
 * Walks the sheet once from the top, carrying two things from row to row: the height of instrument
 * in force and the row whose G cell holds it. A change point row replaces both, and a point row is
 * measured from them. Each saved result is compared with the value worked out on the way, and
 * differences are collected as texts instead of stopping the walk, so one call reports them all.
 */
#include "book_check.h"

#include <cmath>
#include <regex>

#include "shared/numbers/vb.h"

namespace bookcheck {

namespace {

constexpr double kTolerance = 1e-9;

// ROUND(x, 3) as a spreadsheet computes it: on the number's decimal digits, halves away from 0.
double round3(double x) { return vb::Val(vb::Format(x, "0.000")); }

}  // namespace

int Book::changePoints() const {
  int n = 0;
  for (const Row& r : rows) n += r.changePoint;
  return n;
}

std::vector<Row> Book::points() const {
  std::vector<Row> out;
  for (const Row& r : rows)
    if (!r.changePoint) out.push_back(r);
  return out;
}

Book check(const sheet::SheetData& s) {
  Book b;
  auto fault = [&](int row, const std::string& what) {
    b.faults.push_back("row " + std::to_string(row) + ": " + what);
  };
  auto expectFormula = [&](int row, int col, const std::string& formula, double value) {
    const sheet::CellValue& c = s.value(row, col);
    if (c.formula != formula) fault(row, "formula " + c.formula + " where " + formula);
    if (std::fabs(c.number - value) > kTolerance)
      fault(row, c.formula + " saved as " + vb::CStr(c.number) + ", works out to " + vb::CStr(value));
  };
  const char* headings[] = {"Left", "Cen", "Right", "B.S.", "I.S.", "F.S.", "H.I.", "R.L.", "Rem."};
  for (int c = 1; c <= 9; ++c)
    if (s.value(1, c).asText() != headings[c - 1]) fault(1, "heading " + s.value(1, c).asText());
  if (s.value(2, 9).asText() != "T.B.M.") fault(2, "no T.B.M.");
  b.tbm = s.value(2, 8).number;
  double hi = b.tbm + s.value(2, 4).number;
  b.firstHi = hi;
  expectFormula(2, 7, "=H2+D2", hi);
  // The row whose G cell the next formulas must name: 2 for the bench mark, then the latest change
  // point.
  int k = 2;

  static const std::regex round3Formula(R"(=ROUND\(([-0-9.E+]+),3\))");
  for (int n = 3; n <= s.lastRow(); ++n) {
    const std::string N = std::to_string(n), K = std::to_string(k);
    Row r;
    r.n = n;
    if (s.value(n, 9).asText() == "C.P.") {
      r.changePoint = true;
      std::smatch m;
      const std::string d = s.value(n, 4).formula, f = s.value(n, 6).formula;
      if (!std::regex_match(d, m, round3Formula)) fault(n, "B.S. " + d);
      // A failed match leaves m empty, so the sight counts as 0 and the walk goes on after the
      // fault.
      r.bs = round3(vb::Val(m.size() > 1 ? m[1].str() : "0"));
      if (!std::regex_match(f, m, round3Formula)) fault(n, "F.S. " + f);
      r.fs = round3(vb::Val(m.size() > 1 ? m[1].str() : "0"));
      // The regex has judged the text, so the formula is compared with itself and only the saved
      // number is tested.
      expectFormula(n, 4, d, r.bs);
      expectFormula(n, 6, f, r.fs);
      // The level needs the old H.I., so it comes before the new one: 101.5 - 3.9 = 97.6, then
      // 97.6 + 4.38 = 101.98.
      r.rl = hi - r.fs;
      expectFormula(n, 8, "=G$" + K + "-F" + N, r.rl);
      hi = r.bs + r.rl;
      expectFormula(n, 7, "=D" + N + "+H" + N, hi);
      r.hi = hi;
      k = n;
    } else {
      r.hi = hi;
      r.rl = s.value(n, 8).number;
      if (s.value(n, 8).type != sheet::ValueType::Number) fault(n, "R.L. is not a number");
      r.is = hi - r.rl;
      expectFormula(n, 5, "=G$" + K + "-H" + N, r.is);
      // Uses the saved I.S., because the one just worked out closes by its own definition.
      if (std::fabs((hi - s.value(n, 5).number) - r.rl) > kTolerance) fault(n, "H.I. - I.S. is not the R.L.");
      r.left = s.value(n, 1).asText();
      r.cen = s.value(n, 2).asText();
      r.right = s.value(n, 3).asText();
    }
    b.rows.push_back(r);
  }
  return b;
}

}  // namespace bookcheck
