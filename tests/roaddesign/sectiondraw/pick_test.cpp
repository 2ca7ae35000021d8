// Picking and dragging ground readings on a fixture sheet (30 picture units to the centimetre
// and to the metre, origin (180, 399), centre line at X 570, datum 100), and the printed
// offsets' layout.
#include <gtest/gtest.h>

#include <cmath>

#include "roaddesign/sectiondraw/pick.h"
#include "roaddesign/sectiondraw/sheetprint.h"

namespace {

using namespace sectiondraw;

// Puts the offset in v[0] and the ground level in v[1], leaving the other four values at zero. The
// offset carries no sign, so the side alone tells left from right. The mark is 1 unless given; the
// rows the print test calls inserted carry 2.
GridRow pickRow(std::string side, double off, double grl, int mark = 1) {
  return {std::move(side), {off, grl, 0, 0, 0, 0}, mark};
}

// Left 6 m at 101.0, 3.5 m at 101.2, the centre at 100.5, right 4 m at 100.2. The left reading
// at 3.5 m stands at (465, 363), the centre at (570, 384).
const std::vector<GridRow> kRows = {pickRow("Centr", 0, 100.5), pickRow("Left", 3.5, 101.2),
                                    pickRow("Left", 6, 101), pickRow("Right", 4, 100.2)};

// The fixture's 30 units per centimetre come from the picture size: 900 / 30 and 681 / 22.7 are
// both 30. The pixel positions written out in these tests depend on it, so another size here would
// invalidate them.
Sheet sheetOf(const std::vector<GridRow>& rows, const std::string& scale = "100") {
  SheetInput in;
  in.rows = rows;
  in.datum = "100";
  in.scale = scale;
  in.width = 900;
  in.height = 681;
  in.areaOption = 3;
  return previewSheet(in);
}

// 13 is the centre line's distance from the origin in sheet centimetres: 180 + 13 * 30 = 570.
PickScale scaleOf(const Sheet& s) { return {s.state, 13}; }

struct Event {
  enum Kind { Press, Move, Release } kind;
  int button;
  double x, y;
};

// Runs the events; the writes of the last release.
std::vector<CellWrite> run(Picker& p, const std::vector<GridRow>& rows, const std::vector<Event>& events,
                           const PickScale& s) {
  std::vector<CellWrite> writes;
  for (const Event& e : events) {
    // The press is handed the level of rows[0], so the centre reading has to be the first row of a
    // fixture.
    if (e.kind == Event::Press) p.press(e.button, e.x, e.y, s, static_cast<float>(rows[0].v[1]));
    if (e.kind == Event::Move) p.move(e.button, e.x, e.y, s);
    // The release gets no position: what it writes follows from the last move, and an event's
    // release coordinates have no effect. 0.005 is the rounding step for levels.
    if (e.kind == Event::Release) writes = p.release(e.button, rows, 0.005f);
  }
  return writes;
}

// Moves with the left button in steps of at most 6 units, from (x0, y0) to (x1, y1).
std::vector<Event> dragPath(double x0, double y0, double x1, double y1) {
  // Steps are kept short because a reading is left behind when the pointer jumps too far from it.
  // From 465 to 480, 15 / 6 rounds up to 3 moves of 5 units. A path of no length gives no moves at
  // all.
  const int n = static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 6));
  std::vector<Event> v;
  for (int i = 1; i <= n; ++i) v.push_back({Event::Move, 1, x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n});
  return v;
}

std::vector<Event> drag(double x0, double y0, double x1, double y1) {
  std::vector<Event> v{{Event::Press, 1, x0, y0}};
  for (const Event& e : dragPath(x0, y0, x1, y1)) v.push_back(e);
  v.push_back({Event::Release, 1, x1, y1});
  return v;
}

TEST(Picking, DragsWriteTheNewOffsetAndLevelIntoTheGrid) {
  struct Case {
    const char* name;
    bool ortho;
    std::vector<GridRow> rows;
    std::vector<Event> events;
    std::vector<CellWrite> writes;
  };
  // Changes only the side text of the first row; spelt "Center" instead of "Centr", the same drag
  // must write nothing.
  auto withCentre = [](std::string side) {
    auto r = kRows;
    r[0].side = std::move(side);
    return r;
  };
  // A level converts to a picture Y as 399 - (level - 100) * 30, so 101.55 lies at 352.5. 101.2537
  // lies between two steps of 0.005 and must come back as 101.255.
  const double y101_55 = 399 - 1.55 * 30, y101_2537 = 399 - 1.2537 * 30;
  // A write is {grid row, column, text}: rows count from 1, column 2 takes the level and column 1
  // the offset, level first. The centre case shows that the step is not applied there: Y 375.1
  // gives 23.9 / 30 = 0.797, written as 100.797, where rounding would give 100.795.
  const Case cases[] = {
      {"ortho: only the level",
       true,
       kRows,
       drag(465, 363, 465, y101_55),
       {{2, 2, "101.55"}, {2, 1, "3.50"}}},
      {"level rounded to the step",
       true,
       kRows,
       drag(465, 363, 465, y101_2537),
       {{2, 2, "101.255"}, {2, 1, "3.50"}}},
      {"free drag: offset and level",
       false,
       kRows,
       drag(465, 363, 480, 363),
       {{2, 2, "101.2"}, {2, 1, "3.00"}}},
      {"right reading outwards", false, kRows, drag(690, 393, 705, 393), {{4, 2, "100.2"}, {4, 1, "4.50"}}},
      {"centre: its level unrounded", true, kRows, drag(570, 384, 570, 375.1), {{1, 2, "100.797"}}},
      {"centre of a new section", true, withCentre("Center"), drag(570, 384, 570, 375), {}},
      {"free centre drag sideways", false, kRows, drag(570, 384, 600, 375), {{1, 2, "100.800"}}},
      {"dropped on the centre line", false, kRows, drag(465, 363, 570, 363), {}},
      {"dragged across the centre line", false, kRows, drag(465, 363, 582, 363), {}},
      {"right one across", false, kRows, drag(690, 393, 555, 393), {}},
      {"click without a drag", true, kRows, {{Event::Press, 1, 465, 363}, {Event::Release, 1, 465, 363}}, {}},
      {"press beside every end, then a drag over a reading",
       true,
       kRows,
       {{Event::Press, 1, 700, 100},
        {Event::Move, 1, 465, 363},
        {Event::Move, 1, 465, 358},
        {Event::Release, 1, 0, 0}},
       {}},
      {"right button drag",
       true,
       kRows,
       {{Event::Press, 2, 465, 363}, {Event::Move, 2, 465, 358}, {Event::Release, 2, 465, 358}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sheet s = sheetOf(c.rows);
    Picker p;
    p.reset(s.segments);
    p.ortho = c.ortho;
    const auto writes = run(p, c.rows, c.events, scaleOf(s));
    // Compares whole vectors, so the order of the writes counts as well as their content.
    EXPECT_EQ(writes, c.writes);
  }
}

TEST(Picking, EveryMatchingRowIsWritten) {
  auto rows = kRows;
  rows.push_back(pickRow("Left", 3.5, 99));  // a duplicate offset on the same side
  rows.push_back(pickRow("Right", 3.5, 99));
  // The sheet is drawn from kRows while the release gets the longer list, so rows are matched in
  // the grid and not through the drawn segments. Row 5 matches by side and offset although its
  // level differs; the right reading at 3.5 m must stay out.
  const Sheet s = sheetOf(kRows);
  Picker p;
  p.reset(s.segments);
  const auto writes = run(p, rows, drag(465, 363, 465, 360), scaleOf(s));
  EXPECT_EQ(writes,
            (std::vector<CellWrite>{{2, 2, "101.3"}, {2, 1, "3.50"}, {5, 2, "101.3"}, {5, 1, "3.50"}}));
}

TEST(Picking, CloseReadingsMoveTogetherAndTheFirstIsPicked) {
  const std::vector<GridRow> rows = {pickRow("Centr", 0, 100.5), pickRow("Left", 3.5, 101.2),
                                     pickRow("Left", 3.6, 101.2), pickRow("Left", 6, 101)};
  const Sheet s = sheetOf(rows);
  Picker p;
  p.reset(s.segments);
  // X 464 is 1 unit from the reading at 3.5 m (465) and 2 from the one at 3.6 m (462), yet the
  // latter is picked: the order of the segments decides, not the distance. Only its row is
  // written, although the neighbour's end moves on the picture too.
  const auto writes = run(p, rows, drag(464, 363, 464, 358), scaleOf(s));
  EXPECT_EQ(p.PickPt[0], -3.6f) << "the end of the first segment";
  EXPECT_EQ(writes, (std::vector<CellWrite>{{3, 2, "101.365"}, {3, 1, "3.60"}}));
  const auto& g = p.segments();
  EXPECT_EQ(g[0].y2, 358);
  EXPECT_EQ(g[1].y1, 358);
  EXPECT_EQ(g[1].y2, 358) << "the neighbour within reach was taken along";
  EXPECT_EQ(g[2].y1, 358);
  EXPECT_NEAR(g[0].x2, 462, 1e-4) << "ortho keeps the offset";
}

TEST(Picking, FastDragLeavesTheReadingBehind) {
  const Sheet s = sheetOf(kRows);
  Picker p;
  p.reset(s.segments);
  const auto writes = run(p, kRows,
                          {{Event::Press, 1, 465, 363},
                           {Event::Move, 1, 465, 358},
                           {Event::Move, 1, 465, 340},
                           {Event::Release, 1, 465, 340}},
                          scaleOf(s));
  // The first move, 5 units, takes the reading along; the next jumps 18 and does not. The write
  // therefore comes from Y 358: 41 / 30 = 1.367, rounded to 101.365.
  EXPECT_EQ(p.segments()[0].y2, 358);
  EXPECT_EQ(writes, (std::vector<CellWrite>{{2, 2, "101.365"}, {2, 1, "3.50"}}));
}

TEST(Picking, MarkerTipAndPointerPosition) {
  const Sheet s = sheetOf(kRows);
  Picker p;
  p.reset(s.segments);
  p.press(1, 467, 361, scaleOf(s), 100.5f);
  // Held by reference, so the checks after the move and the release read the picker's current
  // view.
  const PickView& v = p.view();
  EXPECT_EQ(v.markerColour, 255u);
  EXPECT_TRUE(v.markerShown);
  EXPECT_NEAR(v.markerLeft, 462, 1e-4);
  EXPECT_NEAR(v.markerTop, 360, 1e-4);
  EXPECT_TRUE(v.tipShown);
  EXPECT_EQ(std::make_pair(v.tipLeft, v.tipTop), std::make_pair(472.0, 350.0));
  EXPECT_EQ(v.tipText, "L3.50, 101.20") << "the level of the picked end";
  EXPECT_EQ(p.PickPt[3], 100.5f) << "the press starts from the centre's level";
  p.move(1, 466, 357, scaleOf(s));
  EXPECT_EQ(v.tipText, "L3.50, 101.40");
  EXPECT_EQ(v.tipLeft, 472.0) << "ortho keeps the tip across";
  // The coordinates follow the bare pointer, (570 - 466) / 30 = 3.467, even though ortho holds the
  // tip at 3.50. Their level is the height above the datum, not the full 101.40.
  EXPECT_EQ(v.coordinates, "L 3.467, 1.400");
  p.release(1, kRows, 0.005f);
  EXPECT_FALSE(v.tipShown);
  EXPECT_EQ(v.markerColour, 16711680u);
  EXPECT_TRUE(v.markerShown) << "the marker stays until Esc";

  EXPECT_EQ(tipText(-3.5, 101.25), "L3.50, 101.25");
  EXPECT_EQ(tipText(4, 100), "R4.00, 100.00");

  // At 1:200 the pointer's place stays in sheet centimetres: half the metres.
  const Sheet half = sheetOf(kRows, "200");
  Picker q;
  q.reset(half.segments);
  const PickScale s200 = scaleOf(half);
  // No button is down: the coordinates are kept up to date without a pick. X 630 is 60 units, or 2
  // cm, right of the centre line, which is 4 m at 1:200.
  q.move(0, 630, 384, s200);
  EXPECT_EQ(q.view().coordinates, "R 2.000, 0.500");
  EXPECT_DOUBLE_EQ(s200.offset(630), 4);
  EXPECT_DOUBLE_EQ(s200.level(384), 101);
}

// Where a metre is not a whole number of picture units, the pointer over a reading still reads
// that reading's offset and level: a reading dropped where it stood keeps both.
TEST(Picking, APointerOverAReadingReadsItsOwnOffsetAndLevel) {
  struct Case {
    int width, height;
    const char* scale;
  } cases[] = {
      {900, 681, "100"}, {1000, 700, "100"}, {1000, 700, "75"}, {1333, 1000, "150"}, {777, 590, "33"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " 1:" + c.scale);
    // Built by hand because sheetOf fixes the picture size.
    SheetInput in;
    in.rows = kRows;
    in.datum = "100";
    in.scale = c.scale;
    in.width = c.width;
    in.height = c.height;
    const Sheet s = previewSheet(in);
    const PickScale ps = scaleOf(s);
    for (const GridRow& r : kRows) {
      // Picture offsets are negative to the left, while the grid stores them unsigned.
      const double signedOffset = r.side == "Left" ? -r.v[0] : r.v[0];
      EXPECT_NEAR(ps.offset(s.state.x(signedOffset)), signedOffset, 1e-9);
      // y() takes a height above the datum but level() returns the full level, hence the
      // subtraction on one side only.
      EXPECT_NEAR(ps.level(s.state.y(r.v[1] - s.state.datum)), r.v[1], 1e-9);
    }
  }
}

TEST(Picking, OnlyTheSegmentsOfTheLastDrawingArePicked) {
  Picker p;
  p.reset(sheetOf(kRows).segments);
  const Sheet small = sheetOf({pickRow("Centr", 0, 100), pickRow("Right", 2, 100)});
  p.reset(small.segments);
  // Two readings make one segment. The second reset must replace the first drawing's segments, not
  // add to them.
  ASSERT_EQ(p.segments().size(), 1u);
  p.press(1, 465, 363, scaleOf(small), 100);
  EXPECT_FALSE(p.view().tipShown) << "the old left reading is gone";
  p.press(1, 2, 2, scaleOf(small), 100);
  EXPECT_FALSE(p.view().tipShown) << "nothing lies at the corner";
}

TEST(OffsetsPrint, ReadingsFromLeftToRightInCentimetres) {
  struct Case {
    const char* name;
    std::vector<GridRow> rows;
    double templateX;
    std::vector<std::pair<double, std::string>> texts;
  };
  // The expected X is templateX + 8 + the signed offset, rounded as a sum with halves going to the
  // even number. With templateX 0, 3.50 left gives 4.5 and so 4, while 3.49 left gives 4.51 and so
  // 5. With 13, 1.5 right gives 22.5 and so 22; rounding the offset alone first would give 23.
  const Case cases[] = {
      {"halves to even",
       {pickRow("Centr", 0, 100), pickRow("Left", 3.49, 100), pickRow("Left", 3.5, 100),
        pickRow("Left", 3.51, 100)},
       0,
       {{4, "3.51"}, {4, "3.50"}, {5, "3.49"}, {8, "0.00"}}},
      {"centre only", {pickRow("Center", 0, 100)}, 13, {{21, "0.00"}}},
      {"inserted readings too",
       {pickRow("Centr", 0, 100), pickRow("Left", 2, 100, 2), pickRow("Right", 1.5, 100, 2),
        pickRow("Right", 3, 100)},
       13,
       {{19, "2.00"}, {21, "0.00"}, {22, "1.50"}, {24, "3.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto texts = offsetsPrint(c.rows, c.templateX);
    // Stops the case on a wrong count, since the loop indexes both lists.
    ASSERT_EQ(texts.size(), c.texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].x, c.texts[i].first) << i;
      EXPECT_EQ(texts[i].text, c.texts[i].second) << i;
      // All the offsets stand on one line of the page, whatever their X.
      EXPECT_EQ(texts[i].y, 21);
    }
  }
}

}  // namespace
