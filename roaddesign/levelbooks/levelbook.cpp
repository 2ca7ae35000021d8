#include "roaddesign/levelbooks/levelbook.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/sheet/address.h"
#include "platform/sheet/workbook.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace levelbooks {

Rnd::Rnd()
    : engine_(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())) {}

float Rnd::operator()() {
  // 24 random bits: every value is a float below 1, spread evenly.
  return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

double sheetRound3(double x) { return vb::Val(vb::Format(x, "0.000")); }

namespace {

// The leading number of a box as a single-precision value; nothing when it does not fit one.
std::optional<float> single(const std::string& text) {
  double v = 0;
  try {
    v = vb::Val(text);
  } catch (const vb::Overflow&) {
    return std::nullopt;
  }
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(v);
}

double maxDistance(const std::string& text) {
  try {
    return vb::Val(text);
  } catch (const vb::Overflow&) {
    return 0;
  }
}

// The value a cell holding this text has in the spreadsheet.
double cellValue(const std::string& text) { return sheet::parseNumber(text).value_or(0); }

std::string rowText(int row) { return vb::Format(static_cast<double>(row), "#0"); }

class BookWriter {
 public:
  BookWriter(BookResult& out, const Random& random, float staff) : out_(out), u_(random), staff_(staff) {}

  void cell(int row, int column, std::string value, bool bold, std::string flag = "G",
            std::optional<double> result = std::nullopt) {
    out_.cells.push_back({row, column, std::move(value), result, bold, std::move(flag)});
  }

  // The first back sight and the bench mark; the H.I. stands on row 2.
  void benchMark(float tbm) {
    const float b0 = vb::Int(u_() * 300.0f) / 100.0f;
    hi_ = tbm + b0;
    const std::string d = vb::CStr(b0), h = vb::CStr(tbm);
    sheetHi_ = cellValue(h) + cellValue(d);
    cell(2, 4, d, true);
    cell(2, 8, h, true);
    cell(2, 7, "=H2+D2", true, "G", sheetHi_);
    cell(2, 9, "T.B.M.", true);
    k_ = 2;
    n_ = 3;
  }

  // The change points and the point row of one table row with the level `level`; false when
  // the book has run past the last row of a sheet.
  bool point(const TableLine& line, const std::string& levelText, double level, double maxDist,
             std::string& p) {
    auto& g2 = road::objG2();
    // A change point moves the H.I. by at most a staff's height: a level that needs more change
    // points than the sheet has rows left is refused before any of them is drawn.
    const double hi = hi_;
    if (n_ + std::max(level - hi, hi - level - staff_) / staff_ > sheet::kMaxRows) return false;
    float r = reading(level);
    // The staff would stand above the instrument: move it up; the point lies below the foot of
    // the staff: move it down.
    if (!moveWithinStaff(true, r, level, line.cells[1], p) ||
        !moveWithinStaff(false, r, level, line.cells[1], p))
      return false;
    std::string here = g2.RemvX(line.cells[1]);
    std::string last = p;
    if (g2.StoF(here) - g2.StoF(last) > maxDist) {  // too far from the last change point
      p = line.cells[1];
      float bs = shortSight() + r;
      const float fs = r;
      if (bs > staff_) bs = static_cast<float>(static_cast<double>(bs) - 0.15);
      if (!changePoint(bs, fs)) return false;
      r = reading(level);
    }
    if (n_ > sheet::kMaxRows) return false;
    const std::string flag = line.calculated ? "C" : "";
    for (int c = 2; c <= 4; ++c)
      if (!line.cells[c].empty()) cell(n_, c - 1, line.cells[c], false, flag);
    const std::string n = rowText(n_);
    cell(n_, 5, "=G$" + rowText(k_) + "-H" + n, false, flag, sheetHi_ - cellValue(levelText));
    cell(n_, 8, levelText, false, flag);
    ++n_;
    return true;
  }

  int lastRow() const { return n_ - 1; }

 private:
  // Change points until the staff reading r of the point lies on the staff: each takes a short
  // sight and one of nearly a staff's height (drawn again until it is), the long one on the side
  // the instrument has to move to.
  bool moveWithinStaff(bool up, float& r, double level, const std::string& chn, std::string& p) {
    const float accept = static_cast<float>(0.83 * static_cast<double>(staff_));
    while (up ? r < 0.005f : r > staff_) {
      p = chn;
      const float shortOne = shortSight();
      const float longOne = staffSight();
      if (longOne < accept) continue;
      if (!(up ? changePoint(longOne, shortOne) : changePoint(shortOne, longOne))) return false;
      r = reading(level);
    }
    return true;
  }

  float reading(double level) const { return static_cast<float>(static_cast<double>(hi_) - level); }
  // A sight of up to 0.7 m and one of up to the staff's height, in steps of 5 mm.
  float shortSight() { return road::objG2().Rond(vb::Int(u_() * 700.0f) / 1000.0f, 0.005f); }
  float staffSight() { return road::objG2().Rond(vb::Int(u_() * staff_ * 1000.0f) / 1000.0f, 0.005f); }

  bool changePoint(float bs, float fs) {
    if (n_ > sheet::kMaxRows) return false;
    const float rl = hi_ - fs;
    hi_ = rl + bs;
    const std::string b = vb::CStr(bs), f = vb::CStr(fs), n = rowText(n_);
    const double d = sheetRound3(cellValue(b)), fv = sheetRound3(cellValue(f));
    const double h = sheetHi_ - fv;
    sheetHi_ = d + h;
    cell(n_, 4, "=ROUND(" + b + ",3)", false, "G", d);
    cell(n_, 6, "=ROUND(" + f + ",3)", false, "G", fv);
    cell(n_, 8, "=G$" + rowText(k_) + "-F" + n, false, "G", h);
    cell(n_, 7, "=D" + n + "+H" + n, false, "G", sheetHi_);
    cell(n_, 9, "C.P.", false);
    k_ = n_;
    ++n_;
    return true;
  }

  BookResult& out_;
  const Random& u_;
  float staff_;
  float hi_ = 0;        // the H.I. as the book's sights make it, single precision
  double sheetHi_ = 0;  // the value of column G in row k_, as the spreadsheet computes it
  int k_ = 2;           // the row whose column G holds the current H.I.
  int n_ = 3;           // the next row to write
};

}  // namespace

std::vector<TableLine> tableOf(const forms::FlexGrid& grid,
                               const std::function<void(int percent)>& progress) {
  std::vector<TableLine> table;
  const int rows = grid.rows(), last = grid.cols() - 1;
  for (int i = 0; i < rows; ++i) {
    TableLine line;
    for (int c = 0; c < 7 && c <= last; ++c) line.cells[c] = grid.textMatrix(i, c);
    line.calculated = grid.cellBackColor(i, last) != grid.backColor();
    table.push_back(std::move(line));
    if (progress && rows > 1) progress(i * 100 / (rows - 1));
  }
  return table;
}

BookResult levelBook(const std::vector<TableLine>& table, const BookSettings& settings,
                     const Random& random) {
  BookResult out;
  if (table.size() <= 2) {
    out.error = BookError::TooFewRows;
    return out;
  }
  const std::optional<float> staff = single(settings.staff);
  if (!staff || !(*staff >= kMinStaff) || !std::isfinite(*staff * 1000.0f)) {
    out.error = BookError::StaffTooShort;
    return out;
  }
  const float tbm = single(settings.tbm).value_or(0.0f);

  BookWriter book(out, random, *staff);
  const TableLine& heading = table.front();
  for (int c = 2; c <= 4; ++c) book.cell(1, c - 1, heading.cells[c], true);
  int column = 4;
  for (const char* h : {"B.S.", "I.S.", "F.S.", "H.I.", "R.L.", "Rem."}) book.cell(1, column++, h, true);
  book.benchMark(tbm);

  std::string p = table[1].cells[1];
  for (std::size_t i = 1; i < table.size(); ++i) {
    const TableLine& line = table[i];
    const std::string& levelText = line.cells[settings.useGrl ? 5 : 6];
    // A reading without a level has no place in a book that closes on the levels.
    if (vb::Trim(levelText).empty() || !vb::IsNumeric(levelText)) continue;
    if (!book.point(line, levelText, vb::CDbl(levelText), maxDistance(settings.maxDistance), p)) {
      out.cells.clear();
      out.error = BookError::TooLong;
      return out;
    }
  }
  out.lastRow = book.lastRow();
  return out;
}

}  // namespace levelbooks
