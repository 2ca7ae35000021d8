/*
 * Carries a height of instrument down the grid and writes back the levels it gives; each change
 * point sets the height for the rows below it, so the rows have to be taken in order.
 */
#include "fieldbook/reduction.h"

#include "fieldbook/grlfile.h"

namespace fieldbook {

std::string chainageForm(std::string t) {
  if (t.size() >= 2 && t[1] == '-') t = "0" + t;
  // Short metres are padded only behind a kilometre part ("02-5"); "2540" is no such text.
  if (t.size() < 3 || t[2] != '-') return t;
  if (t.size() == 4) return t.substr(0, 3) + "00" + t.substr(3);
  if (t.size() == 5) return t.substr(0, 3) + "0" + t.substr(3);
  return t;
}

Reduction reduce(forms::FlexGrid& g, const std::function<void(int)>& progress) {
  Reduction out;
  const int rows = g.rows();
  if (rows < 3) return out;
  out.ran = true;
  auto put = [&](int r, int c, const std::string& text) {
    if (g.textMatrix(r, c) == text) return;
    g.setTextMatrix(r, c, text);
    out.changed = true;
  };
  auto value = [&](int r, int c) { return Level::fromText(g.textMatrix(r, c)); };

  Level last = value(1, cRL);
  Level hi = last + value(1, cBS);
  put(1, cHI, hi.fixed3());
  int lastPercent = -1;
  for (int r = 2; r < rows; ++r) {
    bool reading = true;
    // I.S. is tested by its text, so a written 0.000 still counts as a sight, while a zero F.S.
    // means no reading.
    if (!g.textMatrix(r, cIS).empty()) {
      last = value(r, cIS);
      put(r, cRL, (hi - last).fixed3());
    } else {
      last = value(r, cFS);
      if (last.isZero()) {
        reading = false;
      } else {
        // With HI 101.500, F.S. 1.200 and B.S. 0.800 the level is 100.300 and the new HI 101.100.
        Level rl = hi - last;
        put(r, cRL, rl.fixed3());
        hi = rl + value(r, cBS);
        put(r, cHI, hi.fixed3());
      }
    }
    if (reading) put(r, cChn, chainageForm(g.textMatrix(r, cChn)));
    // r stays below rows, so the percent reported never reaches 100.
    int percent = static_cast<int>(static_cast<long long>(r) * 100 / rows);
    if (progress && percent != lastPercent) progress(lastPercent = percent);
  }
  out.hi = hi;
  out.last = last;
  return out;
}

}  // namespace fieldbook
