#include "roaddesign/quantities/statement_book.h"

#include <array>

#include "roaddesign/quantities/statement.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

StatementCopy copyStatementForBook(const forms::FlexGrid& grid) {
  StatementCopy copy;
  const clsVarnokG2& g2 = objG2();
  for (int i = 1; i <= grid.rows() - 2; ++i) {
    std::vector<float> row(static_cast<size_t>(grid.cols()));
    for (int j = 0; j < grid.cols(); ++j) {
      std::string text = grid.textMatrix(i, j);
      row[static_cast<size_t>(j)] =
          j == stmtcol::Chn ? static_cast<float>(g2.StoF(text)) : static_cast<float>(vb::Val(text));
    }
    copy.push_back(std::move(row));
  }
  return copy;
}

namespace {

constexpr int kColumns = 16;  // A to P

// Writes the sheet and keeps the number of every cell it writes, so that each formula is
// stored with the result the spreadsheet will compute for it.
class SheetWriter {
 public:
  SheetWriter(sheet::Worksheet& ws, int lastRow) : ws_(ws), values_(static_cast<size_t>(lastRow) + 1) {}

  // A value written as its format's text; the sheet holds the number that text shows.
  void value(char col, int row, double v, std::string_view pattern) {
    const std::string text = vb::Format(v, pattern);
    ws_.cell(address(col, row)).setValue(text);
    at(col, row) = sheet::parseNumber(text).value_or(0);
  }
  void text(char col, int row, std::string_view t, bool bold = false) {
    sheet::Cell& c = ws_.cell(address(col, row));
    c.setText(t);
    if (bold) c.setBold(true);
  }
  void formula(char col, int row, const std::string& f, double result, bool bold = false) {
    sheet::Cell& c = ws_.cell(address(col, row));
    c.setFormula(f, result);
    if (bold) c.setBold(true);
    at(col, row) = result;
  }
  double& at(char col, int row) { return values_[static_cast<size_t>(row)][static_cast<size_t>(col - 'A')]; }

  // "=(A7-A6)*1000" and its kin.
  void distance(char b, char a, int r) {
    formula(b, r, "=(" + ref(a, r) + "-" + ref(a, r - 1) + ")*1000", (at(a, r) - at(a, r - 1)) * 1000);
  }
  void mean(char m, char a, int r) {
    formula(m, r, "=(" + ref(a, r) + "+" + ref(a, r - 1) + ")/2", (at(a, r) + at(a, r - 1)) / 2);
  }
  void quantity(char q, char b, char m, int r) {
    formula(q, r, "=$" + ref(b, r) + "*" + ref(m, r), at(b, r) * at(m, r));
  }
  void total(char q, int first, int last, int row) {
    double sum = 0;
    for (int r = first; r <= last; ++r) sum += at(q, r);
    formula(q, row, "=SUM(" + ref(q, first) + ":" + ref(q, last) + ")", sum, true);
  }

  static std::string ref(char col, int row) { return std::string(1, col) + std::to_string(row); }

 private:
  static std::string address(char col, int row) { return ref(col, row); }
  sheet::Worksheet& ws_;
  std::vector<std::array<double, kColumns>> values_;
};

// Layer heights in millimetres of the road-condition cases A to G.
const char* layerCase(float height) {
  static constexpr struct {
    float mm;
    const char* text;
  } cases[] = {{75, "Case A"},  {150, "Case B"}, {250, "Case C"}, {325, "Case D"},
               {475, "Case E"}, {625, "Case F"}, {825, "Case G"}};
  for (const auto& c : cases)
    if (height == c.mm) return c.text;
  return nullptr;
}

float cell(const std::vector<float>& row, int col) {
  return col < static_cast<int>(row.size()) ? row[static_cast<size_t>(col)] : 0.0f;
}

}  // namespace

sheet::Workbook makeStatementBook(const StatementCopy& copy, const std::string& projectName,
                                  const StatementBookOptions& o, int gridRows,
                                  const std::function<void(int percent)>& progress) {
  using namespace stmtcol;
  sheet::Workbook book;
  book.setTitle("Earthwork Statement");
  book.setSubject("Earthwork Statement");
  sheet::Worksheet& ws = book.sheet("Sheet1");
  const int n = static_cast<int>(copy.size());
  const int last = n + 4;  // the last statement row on the sheet
  SheetWriter w(ws, last + 1);

  w.text('A', 1, projectName);
  w.text('A', 2, "EARTH-WORK STATEMENT", true);
  w.text('A', 3, "Chn.");
  w.text('B', 3, "Dist.");
  const char* cutHeading = o.cutWithoutGutter ? "Cutting(w/o Gut.)" : "Cutting(with Gut.)";
  // The columns of each layout: cutting area, mean, quantity; filling area, mean, quantity;
  // gutters left, right, total, mean, quantity.
  const char ca = o.levels ? 'E' : 'C';
  const char cm = ca + 1, cq = ca + 2, fa = ca + 3, fm = ca + 4, fq = ca + 5;
  const char gl = ca + 6, gr = ca + 7, gt = ca + 8, gm = ca + 9, gq = ca + 10;
  // The layer column stands after the gutter columns when they are shown.
  const char lc = o.gutter ? 'P' : 'M';
  const bool layer = o.levels && o.layer;

  if (o.levels) {
    w.text('C', 3, "O.G.L.");
    w.text('D', 3, "F.R.L.");
  }
  w.text(ca, 4, "Area");
  w.text(cm, 3, cutHeading);
  w.text(cm, 4, "Mean");
  w.text(cq, 4, "Qty");
  w.text(fa, 4, "Area");
  w.text(fm, 3, "Filling");
  w.text(fm, 4, "Mean");
  w.text(fq, 4, "Qty");
  if (o.gutter) {
    w.text(gl, 4, "Left");
    w.text(gr, 4, "Right");
    w.text(gt, 3, "Gutter");
    w.text(gt, 4, "Total");
    w.text(gm, 4, "Mean");
    w.text(gq, 4, "Qty");
  }
  if (layer) w.text(lc, 3, "Layer");

  const char* areaPattern = o.levels ? "#0.00" : "#0.000";
  for (int i = 1; i <= n; ++i) {
    const std::vector<float>& g = copy[static_cast<size_t>(i - 1)];
    const int r = i + 4;
    const float layerValue = cell(g, Layer);
    w.value('A', r, cell(g, Chn) / 1000.0f, o.levels ? "#0.000" : "#0.000###");
    w.value(ca, r, cell(g, CtArea), areaPattern);
    w.value(fa, r, cell(g, FlArea), areaPattern);
    if (o.levels) {
      w.value('C', r, cell(g, Grl), "#0.000");
      w.value('D', r, cell(g, Frl) + layerValue / 1000.0f, "#0.000");
    }
    if (r > 5) {
      w.distance('B', 'A', r);
      w.mean(cm, ca, r);
      w.quantity(cq, 'B', cm, r);
      w.mean(fm, fa, r);
      w.quantity(fq, 'B', fm, r);
    }
    if (o.gutter) {
      w.value(gl, r, cell(g, LGut), "#0.000");
      w.value(gr, r, cell(g, RGut), "#0.000");
      const std::string sum = "=(" + SheetWriter::ref(gl, r) + "+" + SheetWriter::ref(gr, r) + ")";
      w.formula(gt, r, sum, w.at(gl, r) + w.at(gr, r));
      if (r > 5) {
        w.mean(gm, gt, r);
        w.quantity(gq, 'B', gm, r);
      }
    }
    if (layer)
      if (const char* c = layerCase(layerValue)) w.text(lc, r, c);
    if (progress && gridRows > 0) progress(i * 100 / gridRows);
  }

  const int t = last + 1;
  if (n > 0) {
    w.total(cq, 5, last, t);
    w.total(fq, 5, last, t);
    if (o.gutter) w.total(gq, 5, last, t);
  }
  w.text('A', t, "Total", true);
  ws.autoFit("B:O");
  return book;
}

}  // namespace road
