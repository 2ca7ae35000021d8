#include "roaddesign/sectiondraw/pavement.h"

#include "shared/numbers/vb.h"

namespace sectiondraw {

PavementDrawing pavement(const PavementPanels& p, double templateX, double scale, double datum) {
  PavementDrawing out;
  // The layer list: depths by the order of the rows in use, widths by row.
  float total = 0;
  std::vector<float> depth;
  std::array<float, kPavementRows> wl{}, wr{};
  for (int i = 0; i < kPavementRows; ++i) {
    const auto& r = p.rows[static_cast<size_t>(i)];
    if (r.inUse != 1) continue;
    total += static_cast<float>(vb::Val(r.thickness));
    depth.push_back(total);
    if (i < kPavementRows - 1) {
      wl[static_cast<size_t>(i)] = static_cast<float>(vb::Val(r.widthLeft));
      wr[static_cast<size_t>(i)] = static_cast<float>(vb::Val(r.widthRight));
    }
  }
  out.total = total;
  if (total == 0) return out;

  const double k = 100 / scale, T = total, xc = templateX;
  const double F = vb::Val(p.centreFrl);
  auto v = [](const std::string& s) { return vb::Val(s); };
  double* P = out.outline.data();
  double &x0 = P[0], &y0 = P[1], &x1 = P[2], &y1 = P[3], &x2 = P[4], &y2 = P[5], &x3 = P[6], &y3 = P[7];
  double &x4 = P[8], &y4 = P[9], &x5 = P[10], &y5 = P[11], &x6 = P[12], &y6 = P[13];
  x3 = xc;
  x0 = xc - v(p.formationLeft) * k;
  x6 = xc + v(p.formationRight) * k;
  x2 = xc - v(p.carriageway[0]) * k;
  x4 = xc + v(p.carriageway[1]) * k;
  x1 = x0 + 2 * T * k;
  x5 = x6 - 2 * T * k;
  // The top of the crust lies the total thickness above the centre formation level.
  y3 = (F - datum + T) * k;
  const double cL = v(p.camber[0]), cR = v(p.camber[1]);
  const double sL = v(p.shoulderSlope[0]), sR = v(p.shoulderSlope[1]);
  const double hL = v(p.shoulderHeight[0]), hR = v(p.shoulderHeight[1]);
  // A side raised by super-elevation rises outward; otherwise it falls outward.
  const double uL = p.leftUp ? 1 : -1, uR = p.rightUp ? 1 : -1;
  y2 = y3 + uL * (x3 - x2) * cL / 100;
  y1 = y2 + uL * (x2 - x1) * sL / 100;
  y0 = y3 - (T - uL * hL) * k;
  y4 = y3 + uR * (x4 - x3) * cR / 100;
  y5 = y4 + uR * (x5 - x4) * sR / 100;
  y6 = y3 - (T - uR * hR) * k;
  out.sideSign = {p.leftUp ? -1 : 1, p.rightUp ? -1 : 1};

  auto line = [&](std::vector<double> xy, std::string colour) {
    out.lines.push_back({std::move(xy), std::move(colour)});
    out.order.push_back(false);
  };
  double textY = 3.0;
  auto text = [&](const PavementPanels::Row& r) {
    if (p.withArea != 1) return;
    out.texts.push_back({vb::Trim(r.name) + " Area = " + vb::Trim(r.area) + " Sqm.", textY});
    out.order.push_back(true);
    textY -= 0.4;
  };

  line({P, P + 14}, p.rows[0].colour);
  size_t j = 0;
  double xa = 0, xb = 0;  // the ends of the last layer drawn above row 9
  for (int i = 0; i < kPavementRows - 1; ++i) {
    const auto& r = p.rows[static_cast<size_t>(i)];
    if (r.inUse != 1) continue;
    const double xl = x3 - wl[static_cast<size_t>(i)] * k, xr = x3 + wr[static_cast<size_t>(i)] * k;
    const double dj = depth[j];
    if (j == 0) {
      // The outline is the first layer's top: only its end ticks, by the side signs.
      line({xl, y2, xl, y2 - dj * k * out.sideSign[0]}, r.colour);
      line({xr, y4, xr, y4 - dj * k * out.sideSign[1]}, r.colour);
    } else {
      const double dp = depth[j - 1];
      line({xl, y2 - dj * k, xl, y2 - dp * k, x3, y3 - dp * k, xr, y4 - dp * k, xr, y4 - dj * k}, r.colour);
    }
    text(r);
    xa = xl;
    xb = xr;
    ++j;
  }
  const auto& bottom = p.rows[kPavementRows - 1];
  if (bottom.inUse == 1) {
    // Row 9 closes the crust below the layer above it; alone it has no layer above and only the
    // outline shows it.
    if (j > 0) {
      const double D = depth[j - 1];
      const double b1x = xa, b1y = y2 - D * k, b3x = xb, b3y = y4 - D * k;
      const double b0x = x1 - 2 * D * k, b4x = x5 + 2 * D * k;
      const double b0y = b1y - (b1x - b0x) * sL / 100, b4y = b3y - (b4x - b3x) * sR / 100;
      line({b0x, b0y, b1x, b1y, x3, y3 - D * k, b3x, b3y, b4x, b4y}, {});
    }
    text(bottom);
  }
  return out;
}

}  // namespace sectiondraw
