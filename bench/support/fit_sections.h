// The generated cross-sections that the fit benches share: 10,000 sections of 30 readings (the
// centre, 15 left and 14 right readings at uneven offsets up to about 30 m), a quarter each in
// filling, in cutting, crossing the template on both sides and in cutting with gutters; widths,
// camber and super-elevation vary. Built once, with a fixed seed, outside the timing.
#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/messages.h"
#include "roaddesign/fitting/panels.h"
#include "shared/numbers/vb.h"

namespace benchsupport {

class NoMessages : public fitting::FitMessages {
 public:
  fitting::Answer msgBox(std::string_view, fitting::Buttons, std::string_view) override {
    ++shown;
    return fitting::Answer::OK;
  }
  void setFocus(std::string_view) override {}
  int shown = 0;
};

struct Section {
  std::unique_ptr<forms::FlexGrid> grid;
  fitting::Panels panels;
  std::vector<std::string> texts;  // the readings as typed, columns 0 to 3, to start each round again
};

// Loads a section's readings as typed into a grid, as the main window loads a chainage.
inline void load(const Section& s, forms::FlexGrid& g) {
  const int rows = static_cast<int>(s.texts.size() / 4);
  g.setRows(rows + 1);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 0; c < 8; ++c) {
      g.setTextMatrix(r, c, c < 4 ? s.texts[static_cast<size_t>((r - 1) * 4 + c)] : std::string());
      if (c > 0) g.setCellBackColor(r, c, forms::kWindowBackground);
    }
  }
}

enum class Ground { Fill, Cut, Crossing, CutWithGutters };

inline std::string text(double v) { return vb::CStr(static_cast<float>(v)); }

// Offsets 0.5 to about 30 m with uneven spacing; the ground follows the kind of section.
inline Section makeSection(std::mt19937& rng, Ground kind) {
  std::uniform_real_distribution<double> u(0, 1);
  Section s;
  s.grid = std::make_unique<forms::FlexGrid>(31, 8, 1, 1);
  forms::FlexGrid& g = *s.grid;
  fitting::Panels& p = s.panels;
  p.txtLW = p.txtRW = text(3.5 + u(rng) * 2);
  p.txtCamWt = {text(1.5 + u(rng)), ""};
  p.txtCrgCam = {text(2 + u(rng) * 2), ""};
  p.superElevation = u(rng) < 0.2 ? fitting::SuperElevation::LeftUp : fitting::SuperElevation::None;
  p.chkLG = p.chkRg = kind == Ground::Fill ? 0 : 1;
  p.txtDDrn = {text(0.3 + u(rng) * 0.7), text(0.3 + u(rng) * 0.7)};

  const double centre = 100 + u(rng) * 50;
  double design = centre;
  switch (kind) {
    case Ground::Fill:
      design = centre + 1 + u(rng) * 2;
      break;
    case Ground::Cut:
    case Ground::CutWithGutters:
      design = centre - 1 - u(rng) * 2;
      break;
    case Ground::Crossing:
      design = centre;
      break;
  }
  g.setTextMatrix(1, 0, "Centr");
  g.setTextMatrix(1, 1, "0");
  g.setTextMatrix(1, 2, text(centre));
  g.setTextMatrix(1, 3, text(design));
  int row = 2;
  for (int side = 0; side < 2; ++side) {
    const int count = side == 0 ? 15 : 14;
    double x = 0;
    const double phase = u(rng) * 6;
    for (int k = 0; k < count; ++k) {
      x += 0.5 + u(rng) * 3;
      double ground = centre;
      switch (kind) {
        case Ground::Fill:
          ground = centre - 0.02 * x + (u(rng) - 0.5) * 0.2;
          break;
        case Ground::Cut:
        case Ground::CutWithGutters:
          ground = centre + 0.05 * x + (u(rng) - 0.5) * 0.2;
          break;
        case Ground::Crossing:
          ground = centre - 0.03 * x + 0.4 * std::sin(x + phase);
          break;
      }
      g.setTextMatrix(row, 0, side == 0 ? "Left" : "Right");
      g.setTextMatrix(row, 1, text(x));
      g.setTextMatrix(row, 2, text(ground));
      g.setTextMatrix(row, 3, "--");
      ++row;
    }
  }
  // Half of the sections also get the gutter rows beyond a side in filling.
  p.chkGut = u(rng) < 0.5 ? 0 : 1;
  for (int r = 1; r < g.rows(); ++r)
    for (int c = 0; c < 4; ++c) s.texts.push_back(g.textMatrix(r, c));
  return s;
}

inline std::vector<Section>& sections() {
  static std::vector<Section> all = [] {
    std::vector<Section> v;
    std::mt19937 rng(20240611);
    const Ground kinds[] = {Ground::Fill, Ground::Cut, Ground::Crossing, Ground::CutWithGutters};
    v.reserve(10000);
    for (int i = 0; i < 10000; ++i) v.push_back(makeSection(rng, kinds[i % 4]));
    return v;
  }();
  return all;
}

}  // namespace benchsupport
