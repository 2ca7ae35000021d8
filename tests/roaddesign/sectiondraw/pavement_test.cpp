// The pavement outline and the layer lines and texts on small fixtures at scale 100 (one unit a
// metre), template X 13, datum 100, centre formation level 101.
#include <gtest/gtest.h>

#include "roaddesign/sectiondraw/pavement.h"

namespace {

using namespace sectiondraw;

// No layer is in use yet, and a crust of no thickness draws nothing. Each test therefore adds
// layers with use() before it asks for an outline.
PavementPanels panels() {
  PavementPanels p;
  p.centreFrl = "101";
  p.formationLeft = p.formationRight = "6";
  p.carriageway = {"3.5", "3.5"};
  p.camber = {"2.5", "2.5"};
  p.shoulderSlope = {"4", "4"};
  p.shoulderHeight = {"0.2", "0.2"};
  return p;
}

// Rows count from 0, and 9 is the bottom row, which is drawn by rules of its own. The name, colour
// and area are left as they were.
void use(PavementPanels& p, int row, const char* thickness, const char* width = "3.5") {
  auto& r = p.rows[static_cast<size_t>(row)];
  r.inUse = 1;
  r.thickness = thickness;
  r.widthLeft = r.widthRight = width;
}

constexpr double kEps = 1e-6;

TEST(PavementOutline, CamberShoulderAndSuperElevation) {
  PavementPanels p = panels();
  use(p, 0, "0.3");
  PavementDrawing d = pavement(p, 13, 100, 100);
  // Seven points from left to right, P0 to P6, as x, y pairs: point v is at 2v and 2v + 1, with
  // the crown at P3.
  const auto& P = d.outline;
  const double y3 = 1 + 0.3f;
  EXPECT_NEAR(P[6], 13, kEps);
  EXPECT_NEAR(P[7], y3, kEps) << "the crown the crust's thickness above the centre formation";
  EXPECT_NEAR(P[4], 13 - 3.5, kEps);
  EXPECT_NEAR(P[5], y3 - 0.0875, kEps) << "3.5 m at 2.5 %";
  EXPECT_NEAR(P[2], 13 - 6 + 0.6f, kEps) << "the sloping end 2 to 1 over the thickness";
  // P1 lies at X 7.6 and P2 at 9.5, so the shoulder drops 1.9 x 0.04 = 0.076 between them.
  EXPECT_NEAR(P[3], y3 - 0.0875 - (9.5 - (7 + 0.6f)) * 0.04, kEps) << "the shoulder from P2 to P1 at 4 %";
  EXPECT_NEAR(P[1], 1 - 0.2, kEps) << "P0 the shoulder height below the centre formation";
  EXPECT_NEAR(P[12], 19, kEps);
  EXPECT_EQ(d.sideSign, (std::array<int, 2>{1, 1}));
  ASSERT_FALSE(d.lines.empty());
  // The outline is also the first line to draw, so the layer lines start at index 1.
  EXPECT_EQ(std::vector<double>(P.begin(), P.end()), d.lines[0].xy);

  p.camber = {"0", "0"};
  p.shoulderSlope = {"0", "0"};
  d = pavement(p, 13, 100, 100);
  for (int v = 1; v <= 5; ++v)
    EXPECT_NEAR(d.outline[static_cast<size_t>(2 * v + 1)], y3, kEps) << "flat top " << v;

  p = panels();
  use(p, 0, "0.3");
  // Only the left half is turned over: its sign becomes -1, which reverses the camber, the
  // shoulder height and the direction of its tick.
  p.leftUp = true;
  d = pavement(p, 13, 100, 100);
  EXPECT_NEAR(d.outline[5], y3 + 0.0875, kEps) << "the left half rises";
  EXPECT_NEAR(d.outline[9], y3 - 0.0875, kEps) << "the right half still falls";
  EXPECT_NEAR(d.outline[1], 1 + 0.2, kEps) << "P0 the shoulder height above the centre formation";
  EXPECT_EQ(d.sideSign, (std::array<int, 2>{-1, 1}));
  EXPECT_GT(d.lines[1].xy[3], d.lines[1].xy[1]) << "the first layer's left tick runs upward";
  EXPECT_LT(d.lines[2].xy[3], d.lines[2].xy[1]) << "and its right one downward";
}

TEST(PavementLayers, TicksLayerLinesAndTheClosingLine) {
  PavementPanels p = panels();
  use(p, 0, "0.040");
  use(p, 1, "0.075");
  for (auto& r : p.rows) r.colour = "3";
  PavementDrawing d = pavement(p, 13, 100, 100);
  ASSERT_EQ(d.lines.size(), 4u) << "outline, two ticks, one layer line";
  const double y2 = d.outline[5], y3 = d.outline[7], y4 = d.outline[9];
  const double d0 = 0.040f, d1 = 0.040f + 0.075f;
  // The first layer gives a tick at each carriageway edge, from the top down to its depth of 0.04.
  // The second gives one line that goes up its left side from 0.115 to 0.04, across under the
  // crown and down its right side.
  const std::vector<std::vector<double>> want = {
      {9.5, y2, 9.5, y2 - d0},
      {16.5, y4, 16.5, y4 - d0},
      {9.5, y2 - d1, 9.5, y2 - d0, 13, y3 - d0, 16.5, y4 - d0, 16.5, y4 - d1}};
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(d.lines[i + 1].xy.size(), want[i].size()) << i;
    for (size_t c = 0; c < want[i].size(); ++c)
      EXPECT_NEAR(d.lines[i + 1].xy[c], want[i][c], kEps) << i << " " << c;
    EXPECT_EQ(d.lines[i + 1].colour, "3");
  }

  use(p, 9, "0.2");
  d = pavement(p, 13, 100, 100);
  ASSERT_EQ(d.lines.size(), 5u);
  const auto& b = d.lines[4].xy;
  // The outline is read again because the bottom row has joined the crust, whose thickness sets
  // the height of the crown.
  const double x1 = d.outline[2], y2b = d.outline[5], y3b = d.outline[7];
  EXPECT_NEAR(b[0], x1 - 2 * d1, kEps) << "2 to 1 outward of P1 over the depth above";
  EXPECT_NEAR(b[2], 9.5, kEps);
  EXPECT_NEAR(b[3], y2b - d1, kEps);
  EXPECT_NEAR(b[1], b[3] - (b[2] - b[0]) * 0.04, kEps) << "along the left shoulder slope";
  EXPECT_NEAR(b[5], y3b - d1, kEps);
  EXPECT_EQ(d.lines[4].colour, "") << "the closing line keeps the default colour";
}

// The texts step down by 0.4 for each row in use, whatever its thickness, so row 2 with no
// thickness still holds the place at 2.6.
TEST(PavementLayers, AreaTextsGateAndBottomRowAlone) {
  PavementPanels p = panels();
  p.withArea = 1;
  use(p, 0, "0.04");
  use(p, 2, "0");  // no thickness, still a place in the list
  use(p, 9, "0.2");
  p.rows[0].name = " BC ";
  p.rows[0].area = "0.50";
  p.rows[9].name = "";
  p.rows[9].area = "2.4";
  PavementDrawing d = pavement(p, 13, 100, 100);
  ASSERT_EQ(d.texts.size(), 3u);
  EXPECT_EQ(d.texts[0].text, "BC Area = 0.50 Sqm.");
  EXPECT_EQ(d.texts[2].text, " Area = 2.4 Sqm.");
  const double ys[] = {3.0, 2.6, 2.2};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.texts[static_cast<size_t>(i)].y, ys[i], kEps);
  // Order: outline, row 0 ticks and text, row 2 line and text, row 9 line and text.
  EXPECT_EQ(d.order, (std::vector<bool>{false, false, false, true, false, true, false, true}));

  PavementPanels none = panels();
  use(none, 0, "0");
  use(none, 1, "");
  EXPECT_TRUE(pavement(none, 13, 100, 100).lines.empty()) << "layers adding up to 0 draw nothing";

  PavementPanels alone = panels();
  alone.withArea = 1;
  // The bottom row's thickness counts towards the crust, so the outline appears, but with nothing
  // above it there is no closing line. Its text takes the first place, 3.0.
  use(alone, 9, "0.3");
  d = pavement(alone, 13, 100, 100);
  EXPECT_EQ(d.lines.size(), 1u) << "the outline alone: no layer above the bottom row";
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_NEAR(d.texts[0].y, 3.0, kEps);
}

}  // namespace
