// The preview sheet's engine on small fixture grids: the section table, the text spacing, the
// geometry of the sheet, the bands, the ground segments and their tags, the formation line and
// the area working.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "roaddesign/sectiondraw/sheet.h"
#include "shared/numbers/vb.h"
#include "tests/support/child_limits.h"

namespace {

using namespace sectiondraw;

// A row of the grid: side, offset, G.R.L., F.R.L., filling, cutting, area.
GridRow sheetRow(std::string side, double off, double grl, double frl = 0, double fill = 0, double cut = 0,
                 double area = 0, int mark = 1) {
  return {std::move(side), {off, grl, frl, fill, cut, area}, mark};
}

// A 900 by 681 picture: 30 picture units to the sheet centimetre, origin (180, 399).
SheetInput fixture(std::vector<GridRow> rows, std::string datum = "100") {
  SheetInput in;
  in.rows = std::move(rows);
  in.datum = std::move(datum);
  in.width = 900;
  in.height = 681;
  in.chainage = "02-540X";
  in.areaOption = 2;
  in.labels = {"-- Nil --", "-- Nil --", "-- Nil --", "-- Nil --", "-- Nil --", "-- Nil --"};
  return in;
}

const std::vector<GridRow> kSection = {sheetRow("Centr", 0, 101.9, 102.2), sheetRow("Left", 4, 102.1, 102.1),
                                       sheetRow("Left", 5.5, 102.3, 102),
                                       sheetRow("Right", 1.75, 102.05, 102.1), sheetRow("Right", 3, 101.9)};

std::vector<float> offsets(const Sheet& s) {
  std::vector<float> v;
  for (const SheetRow& r : s.rows) v.push_back(r.offset);
  return v;
}

std::vector<const SheetOp*> opsOf(const Sheet& s, SheetOp::Kind k) {
  std::vector<const SheetOp*> v;
  for (const SheetOp& op : s.ops)
    if (op.kind == k) v.push_back(&op);
  return v;
}

const SheetOp* textOp(const Sheet& s, const std::string& text) {
  for (const SheetOp& op : s.ops)
    if (op.kind == SheetOp::Text && op.text == text) return &op;
  return nullptr;
}

// The upward texts of a band row (picture Y), left to right.
std::vector<std::string> band(const Sheet& s, double rowY) {
  std::vector<std::string> v;
  for (const SheetOp* op : opsOf(s, SheetOp::UpText))
    if (op->y1 == rowY) v.push_back(op->text);
  return v;
}

int linesIn(const Sheet& s, long colour, bool horizontal) {
  int n = 0;
  for (const SheetOp* op : opsOf(s, SheetOp::Line))
    n += op->color == colour && (horizontal ? op->y1 == op->y2 : op->x1 == op->x2);
  return n;
}

TEST(PreviewSheet, ReadingsRunFromTheFarLeftToTheFarRight) {
  struct Case {
    const char* name;
    std::vector<GridRow> rows;
    std::vector<float> offsets;
  };
  const Case cases[] = {
      {"both sides", kSection, {-5.5f, -4, 0, 1.75f, 3}},
      {"no right readings",
       {sheetRow("Centr", 0, 100), sheetRow("Left", 2, 100), sheetRow("Left", 5, 100)},
       {-5, -2, 0}},
      {"centre only", {sheetRow("Center", 0, 100)}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet s = previewSheet(fixture(c.rows));
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(offsets(s), c.offsets);
  }
}

TEST(PreviewSheet, DatumAndLevelsAboveIt) {
  for (auto [datum, whole] : {std::pair{"95.5", 96}, {"96.5", 96}, {"96.51", 97}, {"", 0}}) {
    SCOPED_TRACE(datum);
    EXPECT_EQ(previewSheet(fixture(kSection, datum)).state.datum, whole);
  }
  // A G.R.L. of 0 stands on the datum line and its band shows the datum.
  Sheet s = previewSheet(fixture({sheetRow("Centr", 0, 0, 100.5), sheetRow("Left", 2, 101.25)}));
  EXPECT_EQ(s.rows[1].height, 0);
  EXPECT_FLOAT_EQ(s.rows[0].height, 1.25f);
  const double grlRow = 399 + 6.75 * 30;
  EXPECT_EQ(band(s, std::round(grlRow)), (std::vector<std::string>{"101.250", "100.000"}));
  EXPECT_EQ(textOp(s, "DATUM : 100")->y1, 399 - 7.0 * 30 / 20);

  // The ground of 0 on a row the fit inserted (a meeting point on a sea-level datum) is ground at
  // 0 m; its formation level of 0 is still none.
  Sheet sea = previewSheet(fixture(
      {sheetRow("Centr", 0, 0.1, 0.3), sheetRow("Left", 6, 0, 0, 0, 0, 0, 2), sheetRow("Left", 8, -0.1)},
      "-1"));
  EXPECT_FLOAT_EQ(sea.rows[1].height, 1);
  EXPECT_EQ(sea.rows[1].frl, 0);
  EXPECT_EQ(band(sea, std::round(grlRow)), (std::vector<std::string>{"-0.100", "0.000", "0.100"}));
}

TEST(PreviewSheet, TextSpacingMovesBandValuesApart) {
  struct Case {
    int keep;
    const char* d;
    std::vector<GridRow> rows;
    std::vector<float> text;
  };
  const auto leftSide = std::vector<GridRow>{sheetRow("Centr", 0, 100), sheetRow("Left", 2.7, 100),
                                             sheetRow("Left", 2.8, 100), sheetRow("Left", 3.0, 100)};
  const auto rightSide = std::vector<GridRow>{sheetRow("Centr", 0, 100), sheetRow("Right", 2.7, 100),
                                              sheetRow("Right", 2.8, 100), sheetRow("Right", 3.0, 100)};
  const Case cases[] = {
      // The outermost left text stays; each next one is pushed to d beyond it.
      {1, "0.5", leftSide, {-3.0f, -2.5f, -2.0f, 0}},
      // On the right the text nearer the centre moves towards it.
      {1, "0.5", rightSide, {0, 2.3f, 2.5f, 3.0f}},
      {1, "0.2", rightSide, {0, 2.7f, 2.8f, 3.0f}},
      {0, "0.5", rightSide, {0, 2.7f, 2.8f, 3.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.d) + " keep " + std::to_string(c.keep));
    SheetInput in = fixture(c.rows);
    in.keepDistance = c.keep;
    in.distance = c.d;
    Sheet s = previewSheet(in);
    ASSERT_EQ(s.rows.size(), c.text.size());
    for (size_t i = 0; i < c.text.size(); ++i) EXPECT_NEAR(s.rows[i].textOffset, c.text[i], 1e-5) << i;
  }
}

TEST(PreviewSheet, GeometryOfTheSheet) {
  Sheet s = previewSheet(fixture(kSection));
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(s.state.cm, 30);
  EXPECT_EQ(s.state.mUnit, 30);
  EXPECT_EQ(s.state.originX, 180);
  EXPECT_EQ(s.state.originY, 399);
  // A wider picture: the height decides the sheet centimetre.
  SheetInput wide = fixture(kSection);
  wide.width = 2000;
  wide.height = 454;
  wide.scale = "200";
  Sheet w = previewSheet(wide);
  EXPECT_EQ(w.state.cm, 20);
  EXPECT_EQ(w.state.mUnit, 10);
  EXPECT_EQ(w.state.originX, 120);
  EXPECT_EQ(w.state.originY, 266);

  const auto boxes = opsOf(s, SheetOp::Box);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->color, kFrameColour);
  EXPECT_EQ(std::tie(boxes[0]->x2, boxes[0]->y2), std::make_tuple(899.0, 680.0));
  EXPECT_EQ(std::tie(boxes[1]->x1, boxes[1]->y1, boxes[1]->x2, boxes[1]->y2),
            std::make_tuple(180.0, 399.0, 180.0 + 750, 399.0 - 300));

  // Rule lines under the bands, each with 26 ticks.
  for (double d : {1.4, 2.9, 5.0, 6.95, 8.3}) {
    SCOPED_TRACE(d);
    const double y = 399 + d * 30;
    int rules = 0, ticks = 0;
    for (const SheetOp* op : opsOf(s, SheetOp::Line)) {
      rules += op->y1 == y && op->y2 == y && op->x1 == 180 && op->x2 == 930;
      ticks += op->x1 == op->x2 && op->y1 < y && op->y2 > y && std::abs(op->y2 - op->y1 - 6) < 1e-9;
    }
    EXPECT_EQ(rules, 1);
    EXPECT_EQ(ticks, 26);
  }

  // The whole background graph, fine lines then bold ones; none without it.
  SheetInput full = fixture(kSection);
  full.upToMax = false;
  Sheet g = previewSheet(full);
  EXPECT_EQ(linesIn(g, kFineColour, true), 49);
  EXPECT_EQ(linesIn(g, kFineColour, false), 124);
  EXPECT_EQ(linesIn(g, kBoldColour, true), 9);
  EXPECT_EQ(linesIn(g, kBoldColour, false), 24);
  full.background = false;
  g = previewSheet(full);
  EXPECT_EQ(linesIn(g, kFineColour, true) + linesIn(g, kBoldColour, false), 0);
  EXPECT_EQ(opsOf(g, SheetOp::Box).size(), 2u) << "the graph box stays";
}

TEST(PreviewSheet, LevelScaleAndGraphHeight) {
  // Highest level 104.6 over datum 95: labels 96 to 105; the graph up to 9 m.
  Sheet s = previewSheet(fixture({sheetRow("Centr", 0, 104.6), sheetRow("Left", 3, 100)}, "95"));
  std::vector<std::string> labels;
  for (const SheetOp* op : opsOf(s, SheetOp::Text))
    if (op->x1 == std::round(180 - 1.1 * 30) && !op->nextLine) labels.push_back(op->text);
  EXPECT_EQ(labels.front(), " 96 ");
  EXPECT_EQ(labels.back(), " 105 ");
  EXPECT_EQ(labels.size(), 10u);
  EXPECT_EQ(textOp(s, " 96 ")->y1, 399 - 30 - 7.0 * 30 / 40);
  EXPECT_EQ(linesIn(s, kBoldColour, true), 9);
  EXPECT_EQ(linesIn(s, kFineColour, true), 45);

  // Everything far below the datum: no horizontal graph line; the vertical ones run down.
  Sheet low = previewSheet(fixture({sheetRow("Centr", 0, 0), sheetRow("Left", 3, 0)}, "95"));
  EXPECT_EQ(low.error, "");
  EXPECT_EQ(linesIn(low, kFineColour, true) + linesIn(low, kBoldColour, true), 0);
  const auto verticals = opsOf(low, SheetOp::Line);
  const auto fine =
      std::find_if(verticals.begin(), verticals.end(), [](auto* op) { return op->color == kFineColour; });
  ASSERT_NE(fine, verticals.end());
  EXPECT_GT((*fine)->y2, (*fine)->y1);
}

// The level labels as the sheet has always placed them, one a metre from a metre above the datum
// to a metre above the highest level (`highest`, whole metres): text and top.
std::vector<std::pair<std::string, double>> everyLevelLabel(const Sheet& s, double font,
                                                            std::int64_t highest) {
  const SheetState& st = s.state;
  std::vector<std::pair<std::string, double>> v;
  for (std::int64_t L = st.datum + 1; L <= highest + 1; ++L)
    v.emplace_back(vb::Str(static_cast<double>(L)) + " ",
                   st.originY - static_cast<double>(L - st.datum) * st.mUnit - font * st.cm / 40);
  return v;
}

// The level labels laid out (they stand alone at their X), each with its top; and whether they
// follow the frame, together, as the sheet lays them out first.
std::vector<std::pair<std::string, double>> levelLabels(const Sheet& s, bool* together = nullptr) {
  std::vector<std::pair<std::string, double>> v;
  const double x = std::round(s.state.originX - 1.1 * s.state.cm);
  size_t first = 0, last = 0;
  for (size_t i = 0; i < s.ops.size(); ++i) {
    const SheetOp& op = s.ops[i];
    if (op.kind != SheetOp::Text || op.nextLine || op.x1 != x) continue;
    if (v.empty()) first = i;
    last = i;
    v.emplace_back(op.text, op.y1);
  }
  if (together) *together = v.empty() || (first == 1 && last == v.size());
  return v;
}

// A level typed far beyond any real level (a decimal point missed) or a datum far below the
// ground is refused before anything is laid out, naming the cell or the box as the section's
// Save does; a section within a level's range but far above its datum lays out only the labels
// that reach the picture, each where it always stood, so what the picture shows is unchanged
// and the sheet stays small. A sound section is laid out exactly as it always was.
TEST(PreviewSheet, LevelLabelsAreLaidOutOnlyWhereTheyReachThePicture) {
  auto road = [](const char* centreGrl, const char* centreFrl, const char* leftGrl = "100") {
    auto level = [](const char* t) { return vb::Val(t); };
    std::vector<GridRow> rows = {sheetRow("Centr", 0, level(centreGrl), level(centreFrl)),
                                 sheetRow("Left", 3, level(leftGrl)), sheetRow("Right", 3, 100.05)};
    rows[0].levelTexts = {centreGrl, centreFrl};
    rows[1].levelTexts = {leftGrl, ""};
    return rows;
  };
  struct Case {
    const char* name;
    std::vector<GridRow> rows;
    const char* datum;
    std::string refused;   // empty: laid out
    std::int64_t highest;  // the highest level, whole metres
    bool everyLabel;       // every label of the old sheet stands on the picture
  };
  const std::string rule = " is not a level (from -10,000 to 10,000 m).";
  const Case cases[] = {
      {"sound", road("100.12", "100.125"), "98", "", 100, true},
      {"F.R.L. 1001250", road("100.12", "1001250"), "98", "Row 1, F.R.L.: \"1001250\"" + rule, 0, false},
      {"G.R.L. 55692710", road("100.12", "100.125", "55692710"), "98", "Row 2, G.R.L.: \"55692710\"" + rule,
       0, false},
      {"datum -5000000", road("100.12", "100.125"), "-5000000", "Datum: \"-5000000\"" + rule, 0, false},
      {"far above the datum", road("8999.5", "9000"), "-9000", "", 9000, false},
  };
  // On a 900 by 640 picture a label reaches it 13 times at 1:100 (ten beside the graph box,
  // three above it). A scale below 1, which would have run the labels down the band table, is
  // refused after the levels.
  const std::map<std::string, size_t> reaching = {{"100", 13}};
  const std::string belowOne =
      "Drawing Scale: \"-100\" is not a scale that can be drawn (1 or more: below 1 is larger than full "
      "size).";
  for (const Case& c : cases)
    for (const char* scale : {"100", "500", "-100"}) {
      SCOPED_TRACE(std::string(c.name) + " at " + scale);
      SheetInput in = fixture(c.rows, c.datum);
      in.width = 900;
      in.height = 640;
      in.textLine = 11;
      in.scale = scale;
      const Sheet s = previewSheet(in);
      const std::string refused = c.refused.empty() && std::string(scale) == "-100" ? belowOne : c.refused;
      EXPECT_EQ(s.refused, refused);
      if (!refused.empty()) {
        EXPECT_TRUE(s.ops.empty() && s.segments.empty() && s.rows.empty()) << "nothing laid out";
        continue;
      }
      ASSERT_EQ(s.error, "");
      bool together = false;
      const auto laid = levelLabels(s, &together);
      EXPECT_TRUE(together);
      const auto every = everyLevelLabel(s, in.font, c.highest);
      std::vector<std::pair<std::string, double>> shown;
      for (const auto& label : every)
        if (label.second > -in.textLine && label.second < in.height) shown.push_back(label);
      EXPECT_EQ(laid, shown);
      if (c.everyLabel) {
        EXPECT_EQ(laid, every);
      }
      if (c.highest == 9000 && reaching.contains(scale)) {
        EXPECT_EQ(laid.size(), reaching.at(scale));
      }
      EXPECT_LT(s.ops.size(), 1000u) << "the sheet stays the size of what it shows";
    }

  // Where a metre rounds to 0 picture units every label stands on the datum line and shows: at
  // most one a metre from -10,000 to 10,000 m.
  SheetInput flat = fixture({sheetRow("Centr", 0, 9999.5, 10000), sheetRow("Left", 3, 9999)}, "-10000");
  flat.textLine = 11;
  flat.scale = "100000";
  const Sheet s = previewSheet(flat);
  ASSERT_EQ(s.state.mUnit, 0);
  const auto laid = levelLabels(s);
  EXPECT_EQ(laid, everyLevelLabel(s, flat.font, 10000));
  EXPECT_EQ(laid.size(), 20001u);
}

TEST(PreviewSheet, TitleBlockAndChainage) {
  SheetInput in = fixture(kSection);
  in.titles = {"NH4 Widening", "", ""};
  Sheet s = previewSheet(in);
  const SheetOp* division = textOp(s, "DIVISION: ");
  ASSERT_TRUE(division);
  EXPECT_EQ(division->y1, 399 - 11.7 * 30);
  EXPECT_EQ(division->x1, 180 + 15);
  const auto it =
      std::find_if(s.ops.begin(), s.ops.end(), [&](const SheetOp& op) { return &op == division; });
  EXPECT_EQ(it[1].text, "SUB-DIVISION: ");
  EXPECT_TRUE(it[1].nextLine);
  EXPECT_EQ(it[2].text, "NAME OF WORK: NH4 Widening");
  EXPECT_TRUE(textOp(s, "CROSS SECTION")->bold);
  const SheetOp* chn = textOp(s, " 02/540");
  ASSERT_TRUE(chn);
  EXPECT_TRUE(chn->nextLine);
}

TEST(PreviewSheet, BandValues) {
  // The centre in filling, a left reading in cutting, a right one without formation level.
  Sheet s =
      previewSheet(fixture({sheetRow("Centr", 0, 100.5, 101.25, 0.75),
                            sheetRow("Left", 3.456, 101.5, 101.2, 0, 0.3), sheetRow("Right", 2, 100.1)}));
  auto at = [](double d) { return std::round(399 + d * 30); };
  EXPECT_EQ(band(s, at(8.1)), (std::vector<std::string>{"3.46", "0.00", "2.00"}));
  EXPECT_EQ(band(s, at(6.75)), (std::vector<std::string>{"101.500", "100.500", "100.100"}));
  EXPECT_EQ(band(s, at(4.8)), (std::vector<std::string>{"101.200", "101.250"}));
  EXPECT_EQ(band(s, at(1.2)), (std::vector<std::string>{"0.300"}));
  EXPECT_EQ(band(s, at(2.7)), (std::vector<std::string>{"0.750"}));
  // Each value stands on its reading's X.
  for (const SheetOp* op : opsOf(s, SheetOp::UpText)) {
    if (op->text == "2.00") {
      EXPECT_EQ(op->x1, 180 + 13 * 30 + 2 * 30);
    }
  }
}

TEST(PreviewSheet, GroundSegmentsCarryTheirReadingsInTheirTags) {
  Sheet s = previewSheet(fixture(kSection));
  std::vector<std::string> tags;
  for (const Segment& g : s.segments) tags.push_back(g.tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"L5.5,2.3,L4,2.1", "L4,2.1,L0,1.9", "R0,1.9,R1.75,2.05",
                                            "R1.75,2.05,R3,1.9"}));
  const Segment& first = s.segments.front();
  EXPECT_EQ(first.x1, 180 + 390 - 165);
  EXPECT_FLOAT_EQ(static_cast<float>(first.y1), 399 - 2.3f * 30);
  EXPECT_EQ(first.x2, 180 + 390 - 120);
  EXPECT_FALSE(first.dotted);

  SheetInput dotted = fixture(kSection);
  dotted.dashedGround = 1;
  EXPECT_TRUE(previewSheet(dotted).segments.back().dotted);
  dotted.dashedGround = 2;
  EXPECT_FALSE(previewSheet(dotted).segments.back().dotted);
}

TEST(PreviewSheet, InsertedReadingHasBandValuesButNoSegment) {
  Sheet s = previewSheet(fixture({sheetRow("Centr", 0, 100), sheetRow("Right", 2, 100.5, 0, 0, 0, 0, 2),
                                  sheetRow("Right", 4, 101), sheetRow("Right", 6, 101.5)}));
  ASSERT_EQ(s.segments.size(), 2u);
  EXPECT_EQ(s.segments[0].tag, "R0,0,R4,1");
  EXPECT_EQ(s.segments[0].from, 0);
  EXPECT_EQ(s.segments[0].reading, 2);
  EXPECT_EQ(s.segments[1].tag, "R4,1,R6,1.5");
  EXPECT_EQ(band(s, std::round(399 + 8.1 * 30)).size(), 4u);
}

TEST(PreviewSheet, LongSectionDrawsEverySegment) {
  std::vector<GridRow> rows{sheetRow("Centr", 0, 100, 100.5)};
  for (int i = 1; i <= 75; ++i) rows.push_back(sheetRow("Left", i * 0.1, 100 + i * 0.01, 100.5));
  for (int i = 1; i <= 74; ++i) rows.push_back(sheetRow("Right", i * 0.1, 100 - i * 0.01, 100.5));
  SheetInput in = fixture(rows);
  in.areaOption = 1;
  Sheet s = previewSheet(in);
  EXPECT_EQ(s.segments.size(), 149u);
  int formation = 0;
  for (const SheetOp* op : opsOf(s, SheetOp::Line))
    formation += op->color == -1 && op->y1 == 399 - 0.5 * 30 && op->y2 == op->y1;
  EXPECT_EQ(formation, 149);
}

TEST(PreviewSheet, FormationLineBreaksWhereThereIsNoFormationLevel) {
  SheetInput in =
      fixture({sheetRow("Centr", 0, 100, 101), sheetRow("Left", 3, 100, 0), sheetRow("Left", 6, 100, 100.5),
               sheetRow("Right", 3, 100, 100.8), sheetRow("Right", 6, 100, 100.6)});
  in.dashedFormation = 1;
  Sheet s = previewSheet(in);
  std::vector<std::pair<double, double>> pieces;
  for (const SheetOp* op : opsOf(s, SheetOp::Line))
    if (op->dotted) pieces.emplace_back(op->x1, op->x2);
  const double cx = 180 + 390;
  EXPECT_EQ(pieces, (std::vector<std::pair<double, double>>{{cx, cx + 90}, {cx + 90, cx + 180}}));
}

TEST(PreviewSheet, ZeroScaleStopsAfterTheFrame) {
  for (const char* scale : {"0", "", "abc"}) {
    SCOPED_TRACE(scale);
    SheetInput in = fixture(kSection);
    in.scale = scale;
    Sheet s = previewSheet(in);
    EXPECT_EQ(s.error, "Division by zero");
    ASSERT_EQ(s.ops.size(), 1u);
    EXPECT_EQ(s.ops[0].color, kFrameColour);
    EXPECT_TRUE(s.segments.empty());
  }
}

// A scale below 1 is refused before anything is laid out: the background graph grows with the
// scale's inverse, 1.5 million fine lines at 0.001 for a section 3 m above its datum and fifteen
// million at 0.0001. At 1 the graph holds 1,500; a box that reads 0 still stops after the frame
// (above). Each case runs apart under a time and memory limit.
TEST(PreviewSheet, AScaleBelowOneIsRefusedBeforeAnythingIsLaidOut) {
  const std::string belowOne =
      "\" is not a scale that can be drawn (1 or more: below 1 is larger than full size).";
  const std::pair<const char*, std::string> cases[] = {
      {"0.0001", "Drawing Scale: \"0.0001" + belowOne + " | 0 ops"},
      {"0.001", "Drawing Scale: \"0.001" + belowOne + " | 0 ops"},
      {"0.99", "Drawing Scale: \"0.99" + belowOne + " | 0 ops"},
      {"1", " | 1500 fine lines along the graph"},
  };
  for (const auto& [scale, want] : cases) {
    SCOPED_TRACE(scale);
    const std::string said = testsupport::withinLimits([scale = scale] {
      SheetInput in = fixture(kSection);
      in.scale = scale;
      const Sheet s = previewSheet(in);
      if (!s.refused.empty() || !s.error.empty())
        return s.refused + s.error + " | " + std::to_string(s.ops.size() + s.segments.size()) + " ops";
      return " | " + std::to_string(linesIn(s, kFineColour, true)) + " fine lines along the graph";
    });
    EXPECT_EQ(said, want);
  }
}

// The working lines printed from the top-left corner of the graph box, one text line each.
std::vector<const SheetOp*> working(const Sheet& s) {
  const auto texts = opsOf(s, SheetOp::Text);
  auto first = std::find_if(texts.begin(), texts.end(), [&](const SheetOp* op) {
    return !op->nextLine && op->x1 == 180 + 15 && op->y1 == 399 - 9.7 * 30;
  });
  return {first, texts.end()};
}

TEST(PreviewSheet, AreaWorkingStandsInTheGraphBox) {
  // Left 6 m fill 0.8, 3 m 1.2, centre 1.5; right 3 m 0.6, 5 m none.
  SheetInput in =
      fixture({sheetRow("Centr", 0, 100, 101.5, 1.5), sheetRow("Left", 3, 100, 101.2, 1.2, 0, 4.05),
               sheetRow("Left", 6, 100, 100.8, 0.8, 0, 3.0), sheetRow("Right", 3, 100, 100.6, 0.6, 0, 3.15),
               sheetRow("Right", 5, 100, 0, 0, 0, 0.6)});
  in.areaOption = 0;
  in.labels = {"7.05", "3.75", "10.8", "-- Nil --", "-- Nil --", "-- Nil --"};
  Sheet s = previewSheet(in);
  auto lines = working(s);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]->text, "Left Filling =[(0.8+1.2)/2X(6.0-3.0)]+ [(1.2+1.5)/2X(3.0-0.0)] = 7.05");
  EXPECT_EQ(lines[2]->text, "Total Filling = 10.8 SqM.");
  EXPECT_EQ(lines[5]->text, "Total Cutting = --Nil--");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i]->nextLine && lines[i]->x1 == 195);

  in.digits = "0";
  s = previewSheet(in);
  EXPECT_EQ(working(s)[0]->text, "Left Filling =[(1+1)/2X(6-3)]+ [(1+2)/2X(3-0)] = 7");

  // Totals only, nil filling left out: the total cutting on the third line.
  in.digits = "2";
  in.areaOption = 2;
  in.noNilQty = 1;
  in.labels = {"-- Nil --", "-- Nil --", "-- Nil --", "1.5", "2", "3.5"};
  s = previewSheet(in);
  lines = working(s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->text, "");
  EXPECT_EQ(lines[2]->text, "Total Cutting = 3.5 SqM.");

  in.areaOption = 3;
  Sheet none = previewSheet(in);
  EXPECT_TRUE(none.areaRecord);
  for (const SheetOp* op : working(none)) EXPECT_EQ(op->text, "");
}

TEST(PreviewSheet, LongWorkingLinesBreakAfterABracket) {
  std::string line(120, 'x');
  line[50] = ']';
  line[102] = ']';  // character 103
  line[110] = ']';
  const auto pieces = breakWorkingLine(line);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], line.substr(0, 103));
  EXPECT_EQ(pieces[1], line.substr(103));
  EXPECT_EQ(breakWorkingLine(std::string(200, 'x')).size(), 1u) << "no bracket: printed whole";
  EXPECT_EQ(breakWorkingLine(""), (std::vector<std::string>{""}));
  std::string twice = std::string(95, 'a') + "]" + std::string(95, 'b') + "]c";
  EXPECT_EQ(breakWorkingLine(twice),
            (std::vector<std::string>{std::string(95, 'a') + "]", std::string(95, 'b') + "]", "c"}));
}

TEST(PreviewZoom, StepsStopBeforeThePictureLeavesItsLimits) {
  struct Case {
    PictureSize start;
    bool in;
    int steps;      // steps the limit allows from the start
    float longest;  // the longer side after them
  };
  // A 900 x 640 viewport grows 27 steps (to 11,799) and shrinks 15 (to 215.4); a tall picture
  // is bounded by its height.
  const Case cases[] = {{{900, 640}, true, 27, 11799.f},
                        {{900, 640}, false, 15, 215.4f},
                        {{640, 900}, true, 27, 11799.f},
                        {{11000, 100}, true, 0, 11000.f},
                        {{205, 50}, false, 0, 205.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.width << " x " << c.start.height << (c.in ? " in" : " out"));
    PictureSize p = c.start;
    int steps = 0;
    while (auto next = zoomedPicture(p, c.in)) {
      p = *next;
      ++steps;
      ASSERT_LT(steps, 100);
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_NEAR(std::max(p.width, p.height), c.longest, 0.5);
    EXPECT_LE(std::max(p.width, p.height), kLargestPictureSide);
    EXPECT_GE(std::max(p.width, p.height), kSmallestPictureSide);
  }
  // Each step is a tenth in, or back by the same factor.
  const auto in = zoomedPicture({1000, 500}, true);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->width, 1000 * 1.1f);
  EXPECT_EQ(in->height, 500 * 1.1f);
  EXPECT_EQ(zoomedPicture(*in, false)->width, 1000 * 1.1f / 1.1f);
}

TEST(StrokeText, DrawsFromTheFontAndMovesTheY) {
  road::FntTbl font;
  // "A": move to (1, 0), draw 10 along the text, then move back 2 without drawing.
  font.pts['A'][0] = {0, 1, 0};
  font.pts['A'][1] = {1, 10, 0};
  font.pts['A'][2] = {0, -2, 0};
  std::int32_t y = 100;
  const auto lines = strokeText(50, y, "AA", font);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0].y1, 99.7);
  EXPECT_DOUBLE_EQ(lines[0].y2, 96.7);
  EXPECT_DOUBLE_EQ(lines[0].x1, 50);
  EXPECT_EQ(y, 94);  // 0.3 * (1 + 10 - 2) up, rounded after each character: 97.3 to 97, 94.3 to 94
  EXPECT_DOUBLE_EQ(lines[1].y1, 96.7);
  std::int32_t same = 40;
  EXPECT_TRUE(strokeText(10, same, "", font).empty());
  EXPECT_TRUE(strokeText(10, same, "B", font).empty());
  EXPECT_EQ(same, 40);
}

}  // namespace
