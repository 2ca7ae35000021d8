#include "roaddesign/fitting/areas.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/error.h"
#include "roaddesign/fitting/cellread.h"
#include "roaddesign/fitting/ground.h"
#include "roaddesign/fitting/roundingstep.h"
#include "shared/conv/nolevel.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

using cellread::beginsWith;
using cellread::single;

// The value of a cell; the marks of an empty value read 0 without being parsed.
double cellValue(std::string_view t) { return t.empty() || t == "-" || t == "--" ? 0.0 : vb::Val(t); }

// The numbers the normalisation read from the Offset, G.R.L. and F.R.L. cells it leaves as they
// are, row by row, so that the calculation after it does not read them again. A cell it wrote, or
// did not read, is not known.
struct ReadCells {
  std::vector<double> value[4];  // columns 1 to 3
  std::vector<char> known[4];
  void reset(size_t rows) {
    for (int c = 1; c <= 3; ++c) {
      value[c].assign(rows, 0.0);
      known[c].assign(rows, 0);
    }
  }
  void keep(int r, int c, double v) {
    value[c][static_cast<size_t>(r)] = v;
    known[c][static_cast<size_t>(r)] = 1;
  }
  void forget(int r, int c) { known[c][static_cast<size_t>(r)] = 0; }
};

// One column's interpolation pass. A run is the blank cells of one side that follow a level;
// the next level of the same side closes it and fills it. Cells whose value is 0 are no level
// and are passed over; rows without an offset are passed over as a whole. With `deferred`, the
// levels are kept there (row, level) instead of written: a fill only ever lies before the row
// that closes its run, so the pass reads the same cells either way.
using Fills = std::vector<std::pair<int, float>>;
void columnPass(forms::FlexGrid& g, int col, float step, int firstRight, const std::vector<double>& offsets,
                const std::vector<char>& hasOffset, std::vector<int>& run, ReadCells* read,
                Fills* deferred = nullptr) {
  const auto& g2 = road::objG2();
  const int rows = g.rows();
  const float centre = single(cellValue(g.textMatrix(1, col)));
  float anchorX = 0, anchorLevel = 0;
  run.clear();
  for (int r = 1; r < rows; ++r) {
    if (r == firstRight) {
      // The right side starts again from the centre reading; blanks left open on the left stay
      // blank, since nothing beyond them on that side gives a level.
      run.clear();
      anchorX = 0;
      anchorLevel = centre;
    }
    if (!hasOffset[static_cast<size_t>(r)]) continue;
    const std::string& text = g.textMatrix(r, col);
    if (text.empty()) {
      if (anchorLevel != 0) run.push_back(r);
      continue;
    }
    const double read_ = cellValue(text);
    if (read != nullptr) read->keep(r, col, read_);
    const float level = single(read_);
    if (level == 0) continue;
    const double x = offsets[static_cast<size_t>(r)];
    if (!run.empty()) {
      const double apart = x - anchorX;
      const float slope = apart == 0 ? 0.0f : single((static_cast<double>(level) - anchorLevel) / apart);
      for (int k : run) {
        float v = single(anchorLevel + slope * (offsets[static_cast<size_t>(k)] - anchorX));
        if (step > 0) v = g2.Rond(v, step);
        if (deferred != nullptr)
          deferred->emplace_back(k, v);
        else
          g.setTextMatrix(k, col, vb::CStr(v));
      }
      run.clear();
    }
    anchorX = single(x);
    anchorLevel = level;
  }
}

// `step`: the rounding step of levels in metres, 0 for none. With `refused` (and `read`), a
// reading the normalisation would leave without a ground level, or whose ground it would leave
// as 0.000 (interpolated so, or typed so finely that the grid's three decimals show 0.000), stops
// it before it writes anything: `refused` receives its refusal (none when the section is taken).
// Rows the program inserted are its own: filled as any other, never refused.
void normalise(forms::FlexGrid& g, float step, ReadCells* read, GroundRefusal* refused = nullptr) {
  const int rows = g.rows();
  int firstRight = 0;
  int lastFormation = 1;
  for (int r = 1; r < rows; ++r) {
    if (beginsWith(g.textMatrix(r, 0), 'R')) {
      firstRight = r;
      break;
    }
    if (cellValue(g.textMatrix(r, 3)) != 0) lastFormation = r;
  }
  thread_local std::vector<int> run;
  thread_local std::vector<double> offsets;
  thread_local std::vector<char> hasOffset;
  offsets.assign(static_cast<size_t>(std::max(rows, 1)), 0.0);
  hasOffset.assign(offsets.size(), 0);
  if (read != nullptr) read->reset(offsets.size());
  for (int r = 1; r < rows; ++r) {
    const std::string& t = g.textMatrix(r, 1);
    const bool numeric = !(t.empty() || t == "-" || t == "--") && vb::IsNumeric(t);
    hasOffset[static_cast<size_t>(r)] = numeric ? 1 : 0;
    if (numeric) {
      offsets[static_cast<size_t>(r)] = vb::Val(t);
      if (read != nullptr) read->keep(r, 1, offsets[static_cast<size_t>(r)]);
    }
  }
  if (refused != nullptr && read != nullptr) {
    thread_local Fills fills;
    thread_local std::vector<size_t> fillOf;  // 1 + the index of the row's fill; 0 for none
    fills.clear();
    columnPass(g, kGrlColumn, step, firstRight, offsets, hasOffset, run, read, &fills);
    fillOf.assign(offsets.size(), 0);
    for (size_t i = 0; i < fills.size(); ++i) fillOf[static_cast<size_t>(fills[i].first)] = i + 1;
    // A level is lost when the grid's format ("#0.0##", as the calculation rewrites every level)
    // shows it as 0.000. A cell the pass read is known by its value; one it passed over (a row
    // without an offset) is read here.
    *refused = {};
    for (int r = 1; r < rows && !refused->refused(); ++r) {
      if (insertedRow(g, r)) continue;
      const size_t k = static_cast<size_t>(r);
      if (fillOf[k] != 0) {
        // Read back as the text it is written as.
        if (road::readsAsNoLevel(vb::Val(vb::CStr(fills[fillOf[k] - 1].second))))
          *refused = levelLostRefusal(g, r, LevelLost::Interpolated, step);
        continue;
      }
      const double v = read->known[kGrlColumn][k] != 0 ? read->value[kGrlColumn][k]
                                                       : cellValue(g.textMatrix(r, kGrlColumn));
      if (v == 0)
        *refused = groundRefusal(g, r, step);
      else if (road::readsAsNoLevel(v))
        *refused = levelLostRefusal(g, r, LevelLost::Decimals, step);
    }
    if (refused->refused()) return;
    for (const auto& f : fills) g.setTextMatrix(f.first, kGrlColumn, vb::CStr(f.second));
  } else {
    columnPass(g, kGrlColumn, step, firstRight, offsets, hasOffset, run, read);
  }
  columnPass(g, 3, step, firstRight, offsets, hasOffset, run, read);
  if (firstRight != 0) {
    for (int r = lastFormation + 1; r < firstRight; ++r) {
      g.setTextMatrix(r, 3, "--");
      if (read != nullptr) read->forget(r, 3);
    }
  }
}

// True when the text is exactly what Format(Val(text), "#0.0##") gives: a plain decimal (no
// leading zero but a lone one, no blanks or exponent) with one to three decimals and no trailing
// zero after the first decimal, short enough to read back to the same digits. Such a cell is
// already in the grid's format and is left as it is.
bool inLevelFormat(std::string_view t) {
  size_t i = 0;
  const size_t n = t.size();
  if (i < n && t[i] == '-') ++i;
  const size_t intStart = i;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
  const size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && t[intStart] == '0')) return false;
  if (i >= n || t[i] != '.') return false;
  ++i;
  const size_t decStart = i;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i;
  const size_t decimals = i - decStart;
  if (i != n || decimals < 1 || decimals > 3 || intDigits + decimals > 15) return false;
  return decimals == 1 || t[n - 1] != '0';
}

// True for a whole number written plainly (digits only, no leading zero, at most 15 digits),
// which the format shows with ".0" added.
bool wholeInLevelFormat(std::string_view t) {
  if (t.empty() || t.size() > 15 || t[0] == '0') return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  return true;
}

Calculation plainArea(forms::FlexGrid& g, Panels& panels, AreaLabels& labels, FitMessages& ui,
                      const DatumHook& fndDtm, bool hideGrid, LevelRange range = LevelRange::Hold) {
  const auto& g2 = road::objG2();
  // The calculation reads the Side, Offset, G.R.L. and F.R.L. alone (it clears the other cells
  // before it reads them). When every offset and level it writes back reads as the number it
  // used, and every offset it used was already a number the interpolation takes, a second run
  // reads the same numbers and writes the same grid, labels and datum: the grid is settled.
  // A step that is no number, or none a level's rounding can mean, calculates nothing.
  if (!roundingStepTaken(panels.cboRound, ui, "Nothing was calculated.")) return Calculation::Stopped;
  // Nor does a level beyond a level's range, in any row: the calculation reads them all.
  if (range == LevelRange::Hold && !levelsInRange(g, ui, false, "Nothing was calculated."))
    return Calculation::Stopped;
  bool settled = g.cols() >= 7;
  try {
    // A reading the normalisation leaves without a ground level (one before the first or after
    // the last level of its side, the centre's) would count as ground at 0 m, and one whose
    // level comes out 0.000 would be stored as none: the section is refused before any cell is
    // written.
    thread_local ReadCells read;
    GroundRefusal refused;
    normalise(g, roundingStepValue(panels.cboRound), &read, &refused);
    if (refused.refused()) {
      showGroundRefusal(g, ui, refused, "Nothing was calculated.");
      return Calculation::Stopped;
    }
    // A number the normalisation read from a cell it left as it is, else the cell's number.
    auto number = [&](int r, int c) {
      return read.known[c][static_cast<size_t>(r)] != 0 ? read.value[c][static_cast<size_t>(r)]
                                                        : cellValue(g.textMatrix(r, c));
    };
    if (hideGrid) g.setVisible(false);
    float fillL = 0, fillR = 0, cutL = 0, cutR = 0;
    const int rows = g.rows();
    const int cols = g.cols();
    constexpr int kCopyCols = 7;  // Side to Area; the hidden Rem is not copied
    // The texts of Side to Cuting as the grid holds them once a row is prepared: nothing writes
    // those cells again before the last loop, which reads each one before it writes it.
    constexpr int kInGrid = kCopyCols - 1;
    thread_local std::vector<std::array<std::string_view, kInGrid>> copy;
    thread_local std::vector<std::string> areaText;                  // the Area column's new texts
    thread_local std::vector<std::array<double, kCopyCols>> values;  // the copy's texts read once
    copy.resize(static_cast<size_t>(std::max(rows, 1)));
    areaText.resize(copy.size());
    values.resize(copy.size());

    // Each row's cells from Cuting on are emptied before it is worked out. Its Cuting is written
    // at once, and every cell after it again by the last loop: the emptying is left out and made
    // only when a failure (a level too large for a single) ends the calculation before that loop.
    const bool deferred = cols >= 6;
    int emptiedRows = 0;      // the rows whose cells after Cuting stand emptied
    bool cutingOpen = false;  // the last of them has its Cuting emptied and not yet written
    try {
      for (int r = 1; r < rows; ++r) {
        const double grl = number(r, 2);
        const double frl = number(r, 3);
        const float G = single(grl);
        const float F = single(frl);
        if (deferred) {
          emptiedRows = r;
          cutingOpen = true;
        } else {
          for (int c = 5; c < cols; ++c) g.setTextMatrix(r, c, "");
        }
        if (G < F) {
          g.setTextMatrix(r, 4, g2.Frmt(F - G));
          g.setTextMatrix(r, 5, "-");
        }
        if (G > F) {
          g.setTextMatrix(r, 5, g2.Frmt(G - F));
          g.setTextMatrix(r, 4, "-");
        }
        if (F == 0 || G == F) {
          g.setTextMatrix(r, 4, "-");
          g.setTextMatrix(r, 5, "-");
        } else if (deferred && !(G < F) && !(G > F)) {
          g.setTextMatrix(r, 5, "");  // levels that do not compare
        }
        cutingOpen = false;
        auto& row = copy[static_cast<size_t>(r)];
        auto& rowValues = values[static_cast<size_t>(r)];
        for (int c = 0; c < kInGrid; ++c) {
          const size_t k = static_cast<size_t>(c);
          row[k] = c < cols ? std::string_view(g.textMatrix(r, c)) : std::string_view();
          rowValues[k] = c == 0   ? 0.0
                         : c == 1 ? number(r, 1)
                         : c == 2 ? grl
                         : c == 3 ? frl
                                  : cellValue(row[k]);
        }
        areaText[static_cast<size_t>(r)].clear();  // the Area cell was just cleared
        rowValues[kInGrid] = 0;
      }

      auto value = [&](int r, int c) { return values[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
      for (int r = 2; r < rows; ++r) {
        const std::string_view side = copy[static_cast<size_t>(r)][0];
        int p = 0;
        float w = 0;
        if (side == "Left") {
          p = r - 1;
          w = single((value(r, 1) - value(p, 1)) / 2);
        } else if (side == "Right" && copy[static_cast<size_t>(r - 1)][0] != "Right") {
          p = 1;
          w = single(value(r, 1) / 2);
        } else if (side == "Right") {
          p = r - 1;
          w = single((value(r, 1) - value(p, 1)) / 2);
        } else {
          continue;
        }
        const bool left = side == "Left";
        const float fp = single(value(p, 4)), fr = single(value(r, 4));
        const float cp = single(value(p, 5)), cr = single(value(r, 5));
        float area = 0;
        if (fp != 0 || fr != 0) {
          const float strip = (fp + fr) * w;
          (left ? fillL : fillR) += strip;
          area = strip;
        }
        if (cp != 0 || cr != 0) {
          const float strip = (cp + cr) * w;
          (left ? cutL : cutR) += strip;
          area = strip;
        }
        std::string& text = areaText[static_cast<size_t>(r)];
        if (area != 0) {
          text = vb::CStr(area);
          values[static_cast<size_t>(r)][6] = vb::Val(text);
        } else {
          text.assign(1, '0');
          values[static_cast<size_t>(r)][6] = 0;
        }
      }

      labels.lblFL = g2.Frmt(fillL);
      labels.lblFR = g2.Frmt(fillR);
      labels.lblFT = g2.Frmt(fillL + fillR);
      labels.lblCL = g2.Frmt(cutL);
      labels.lblCR = g2.Frmt(cutR);
      labels.lblCT = g2.Frmt(cutL + cutR);
    } catch (...) {
      for (int r = 1; r <= emptiedRows; ++r)
        for (int c = 6; c < cols; ++c) g.setTextMatrix(r, c, "");
      if (cutingOpen) g.setTextMatrix(emptiedRows, 5, "");
      throw;
    }

    // The grid holds the copy's texts of Side to Cuting already; only what changes is written.
    for (int r = 1; r < rows; ++r) {
      const auto& row = copy[static_cast<size_t>(r)];
      for (int c = 1; c < cols; ++c) {
        const size_t k = static_cast<size_t>(c);
        const double v = c < kCopyCols ? values[static_cast<size_t>(r)][k] : 0.0;
        const bool inGrid = c < kInGrid;
        const std::string_view t = inGrid         ? row[k]
                                   : c == kInGrid ? std::string_view(areaText[static_cast<size_t>(r)])
                                                  : std::string_view();
        if (v == 0) {
          if (c > 1 && !(inGrid && t == "-")) g.setTextMatrix(r, c, "-");
        } else if (inLevelFormat(t)) {
          if (!inGrid) g.setTextMatrix(r, c, t);
        } else if (wholeInLevelFormat(t)) {
          g.setTextMatrix(r, c, std::string(t) + ".0");
        } else {
          std::string text = vb::Format(v, "#0.0##");
          // An offset the interpolation passed over ("12 m") or a number the format rounds.
          if (c <= 3 && settled && (vb::Val(text) != v || (c == 1 && !vb::IsNumeric(t)))) settled = false;
          g.setTextMatrix(r, c, std::move(text));
        }
      }
    }
    if (hideGrid) g.setVisible(true);
    ui.setFocus("txtDtm");
    if (fndDtm) fndDtm(g, panels.txtDtm);
  } catch (const forms::Error& e) {
    ui.msgBox(e.description());
    if (hideGrid) g.setVisible(true);
    return Calculation::Stopped;
  }
  return settled ? Calculation::Settled : Calculation::Done;
}

}  // namespace

void chkData(forms::FlexGrid& g, const std::string& cboRound) {
  const road::Checked step = roundingStepOf(cboRound);
  if (!step.ok()) throw std::invalid_argument(step.refusal);
  normalise(g, static_cast<float>(step.value), nullptr);
}

Calculation calculate(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels, FitMessages& ui,
                      const DatumHook& fndDtm, LevelRange range) {
  return plainArea(grid, panels, labels, ui, fndDtm, true, range);
}

bool cmdcal(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels, FitMessages& ui,
            const DatumHook& fndDtm) {
  return calculate(grid, panels, labels, ui, fndDtm) == Calculation::Settled;
}

bool grdArea(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels, FitMessages& ui,
             const DatumHook& fndDtm) {
  return plainArea(grid, panels, labels, ui, fndDtm, false) == Calculation::Settled;
}

}  // namespace fitting
