// The canal sheet drawn into a copy of the shipped LRod template, saved and read back as another
// program would read it.
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "platform/cad/document.h"
#include "platform/cad/entities.h"
#include "roaddesign/lsection/canalsheet.h"
#include "saved_sheet.h"

namespace fs = std::filesystem;

namespace {

using namespace lsection;
using namespace lsection::ccol;

// Fills the cells from the left in column order. A short list leaves the cells after it as empty
// text, so row({}) is a wholly empty row; a list must stay within the columns of CanalRow.
CanalRow row(std::vector<std::string> c) {
  CanalRow r;
  for (size_t i = 0; i < c.size(); ++i) r[i] = c[i];
  return r;
}

// Three chainages 20 m apart (the middle one without levels), and the empty row the window keeps
// after an opening of one canal row. Min. RL 98.500, Max. RL 102.000, datum 98.
CanalSheetInput threeCanalRows() {
  CanalSheetInput in;
  in.boxes.layerName = "G-01-250-01-290";
  // The blanks around the chainage are deliberate: the marker on the datum text is later expected
  // to hold "01-250" without them.
  in.boxes.fromChn = " 01-250 ";
  in.boxes.toChn = "01-290";
  in.boxes.minLevel = "98.500";
  in.boxes.maxLevel = "102.000";
  in.boxes.datum = "98";
  in.boxes.projectName = "Canal Works";
  // The cells are row number, chainage, distance, ground, bed, full supply, top of bank, depth,
  // height, VRB. and remark. The middle row mixes "", "0" and "--" on purpose, because the sheet
  // treats them differently from column to column.
  in.rows = {row({"1", "01-250", "", "101.5", "99.2", "100.7", "102", "--", "0.5", "0", ""}),
             row({"2", "01-270", "20", "", "0", "", "--", "1.2", "--", "", "gap"}),
             row({"3", "01-290", "20", "100", "98.5", "100.2", "101.8", "1", "1.3", "0", ""}), row({})};
  return in;
}

using lsectiontest::expectNear;
using lsectiontest::Sheet;
using lsectiontest::sheetOn;

// Gives each test its own folder and one way to a drawn sheet: template, drawing, saved file,
// second load. The checks therefore see what the DXF file holds and not what the drawing code left
// in memory.
class CanalSheetDraw : public ::testing::Test {
 protected:
  // Draws into a fresh copy of the template, saves it and reads it back.
  std::unique_ptr<cad::Document> draw(const CanalSheetInput& in, SheetResult* result = nullptr) {
    // The template is loaded anew on each call, so nothing from an earlier drawing can be counted
    // in a later one.
    auto doc = cad::Document::load(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf");
    SheetResult r = drawCanalSheet(*doc, in);
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(r.missed.empty()) << r.missed.front();
    const fs::path file = fs::path(tmp.path().toStdString()) / "LRod.dxf";
    doc->saveAs(file);
    if (result) *result = r;
    // The returned document comes from the file just written. A later call in the same test writes
    // over that file, which is why each drawing is read back before the next one starts.
    return cad::Document::load(file);
  }
  // Removes the folder and the saved drawing when the fixture is destroyed at the end of the test.
  QTemporaryDir tmp;
};

TEST_F(CanalSheetDraw, TheSheetOfThreeRowsAsSaved) {
  SheetResult r;
  auto file = draw(threeCanalRows(), &r);
  ASSERT_TRUE(r.drawn);
  EXPECT_EQ(r.layer, "G-01-250-01-290");
  // The bottom of the grid is 98 and its top 103, one metre above the Max. RL of 102. The sheet is
  // thus 5 m high, and at 1:100 one drawing unit is one metre.
  EXPECT_FLOAT_EQ(r.minRL, 98) << "98.5 rounds to the even 98";
  EXPECT_FLOAT_EQ(r.maxRL, 103);
  EXPECT_EQ(std::get<std::string>(file->getVariable("CLAYER")), r.layer);
  // Display mode 2 shows a point as a plus sign; the band marks counted further down are such
  // points.
  EXPECT_EQ(std::get<long>(file->getVariable("PDMODE")), 2);
  EXPECT_TRUE(file->dimStyles().find("PelorinDovesk"));
  const Sheet s = sheetOn(*file, r.layer);

  // Ten band titles, middle-right on their points.
  const struct {
    const char* text;
    double x, y;
  } titles[] = {{"DATUM LINE RL.", -1.2, 0.25},    {"HEIGHT OF BANK", -0.4, -0.7},
                {"DEPTH OF CUTTING", -0.4, -2.2},  {"TOP B. LEVEL", -0.4, -3.7},
                {"FULL SUPPLY LEVEL", -0.4, -5.2}, {"CANAL BED LEVEL", -0.4, -6.7},
                {"GROUND OR ROAD", -0.4, -7.9},    {"SURFACE LEVELS", -0.4, -8.5},
                {"CHAINAGE", -0.4, -9.7},          {"Rem.", -0.4, -11.1}};
  for (const auto& t : titles) {
    SCOPED_TRACE(t.text);
    const cad::Text* x = s.text(t.text);
    ASSERT_TRUE(x);
    // For a text that is not plain left-aligned, DXF places it by its alignment point, so that
    // point is checked and not the insertion point.
    EXPECT_EQ(x->alignmentPoint, (cad::Point3{t.x, t.y, 0}));
    EXPECT_EQ(x->horizontalAlignment, 2);
    EXPECT_EQ(x->verticalAlignment, 2);
    EXPECT_DOUBLE_EQ(x->height, 0.25);
  }

  // Seven upright texts a row at the row's X + 0.1; none for the empty row or the remark.
  const struct {
    const char* text;
    double x, y;
  } rowTexts[] = {
      {"01/250", 0.1, -10.25}, {"101.500", 0.1, -8.75}, {"99.200", 0.1, -7.25},  {"100.700", 0.1, -5.75},
      {"102.000", 0.1, -4.25}, {"--", 0.1, -2.75},      {"0.500", 0.1, -1.25},   {"01/270", 2.1, -10.25},
      {"0.000", 2.1, -8.75},   {"0.000", 2.1, -7.25},   {"--", 2.1, -5.75},      {"--", 2.1, -4.25},
      {"1.200", 2.1, -2.75},   {"--", 2.1, -1.25},      {"01/290", 4.1, -10.25}, {"1.300", 4.1, -1.25},
  };
  // X is the distance from the first chainage at 10 m to the unit: 01-270 lies 20 m on, so 2 + 0.1
  // = 2.1. The bands are 1.5 high, from the height at -1.25 down to the chainage at -10.25. In the
  // middle row an empty ground level is written as 0.000, but an empty full supply level as "--".
  for (const auto& t : rowTexts) {
    SCOPED_TRACE(std::string(t.text) + " at " + std::to_string(t.y));
    const cad::Text* x = s.at(t.text, t.x, t.y);
    ASSERT_TRUE(x);
    EXPECT_DOUBLE_EQ(x->widthFactor, 0.81);
    EXPECT_NEAR(x->rotation, 3.14159265358979 / 2, 1e-12);
    EXPECT_DOUBLE_EQ(x->height, 0.2);
    EXPECT_EQ(x->color(), 256);
  }
  size_t upright = 0;
  // The width factor 0.81 tells the upright row texts from the titles and scale texts. The total
  // of 21 also proves that the empty row added none.
  for (const cad::Text* t : s.texts) upright += t->widthFactor == 0.81;
  EXPECT_EQ(upright, 3u * 7u);
  EXPECT_FALSE(s.text("gap"));

  // Ground (box 0, colour 1), full supply and top of bank (colour 2, no vertex where 0), bed
  // (box 1, ByLayer), in that order.
  const auto p = s.profiles();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0]->color(), 1);
  EXPECT_EQ(p[0]->linetype(), "ByLayer");
  // Coordinates run x, y, x, y, and y is the level less the datum: 101.5 - 98 = 3.5. The missing
  // ground level counts as 0 and pulls the line down to 0 - 98 = -98; it is not skipped.
  expectNear(p[0]->coordinates(), {0, 3.5, 2, -98, 4, 2});
  EXPECT_EQ(p[1]->color(), 2);
  // The row without a full supply level gives no vertex here, so the line runs straight from x 0
  // to x 4: 100.7 - 98 = 2.7 and 100.2 - 98 = 2.2.
  expectNear(p[1]->coordinates(), {0, 2.7, 4, 2.2});
  EXPECT_EQ(p[2]->color(), 2);
  expectNear(p[2]->coordinates(), {0, 4, 4, 3.8});
  EXPECT_EQ(p[3]->color(), 256);
  expectNear(p[3]->coordinates(), {0, 1.2, 2, -98, 4, 0.5});

  // The grid: a vertical every 10 m up to the top 103, the inner ones in the background colour,
  // seven band marks on each; level lines 98 to 103; seven band lines.
  const auto grid = s.verticals(0, 5);
  // The sheet covers 01-250 to 01-290, so 40 m make 4 intervals and 5 verticals.
  ASSERT_EQ(grid.size(), 5u);
  EXPECT_EQ(grid[0]->color(), 256);
  EXPECT_EQ(grid[1]->color(), 76);
  EXPECT_EQ(grid[4]->color(), 256);
  EXPECT_EQ(s.points, 5 * 7);
  // Exactly one line is expected at each height, so a level line drawn twice fails as well as one
  // left out.
  for (int level = 98; level <= 103; ++level) EXPECT_EQ(s.horizontals(level - 98, 0, 4), 1) << level;
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(s.horizontals(-1.5 * k, 0, 4), 1) << k;

  // The frame, the level scale with its marker, the title block.
  ASSERT_TRUE(s.frame());
  // The right edge lies 16 units beyond the end of the grid: 4 + 16 = 20 here, and 8 + 16 = 24 in
  // the case with the longer grid.
  expectNear(s.frame()->coordinates(), {-5, -14, 20, -14, 20, 21, -5, 21});
  const cad::Text* datum = s.text("98");
  ASSERT_TRUE(datum);
  EXPECT_EQ(datum->insertion, (cad::Point3{-1, 0, 0}));
  // Group 1001 names the application and group 1000 holds its text. The marker on the datum text
  // records the From chainage with its blanks removed.
  EXPECT_EQ(datum->getXData("MY_APP"),
            (std::vector<cad::XDataItem>{{1001, std::string("MY_APP")}, {1000, std::string("01-250")}}));
  ASSERT_TRUE(s.text("103"));
  // Level texts other than the datum sit 0.1 below their line: 103 - 98 = 5, less 0.1. The datum
  // text stands exactly at 0.
  EXPECT_NEAR(s.text("103")->insertion.y, 4.9, 1e-9);
  const cad::Text* title = s.text("L-SECTION");
  ASSERT_TRUE(title);
  // The title is centred on the grid, at half its length of 4.
  EXPECT_EQ(title->alignmentPoint, (cad::Point3{2, -11.5, 0}));
  EXPECT_EQ(title->horizontalAlignment, 1);
  EXPECT_DOUBLE_EQ(title->height, 0.4);
  ASSERT_TRUE(s.text("SCALE HOR 1:1000"));
  EXPECT_EQ(s.text("SCALE HOR 1:1000")->insertion, (cad::Point3{2, -12.2, 0}));
  ASSERT_TRUE(s.text("VER 1:100"));
  EXPECT_NEAR(s.text("VER 1:100")->insertion.x, 3.15, 1e-9);
  EXPECT_NEAR(s.text("VER 1:100")->insertion.y, -12.58, 1e-9);
  const cad::Text* work = s.text("Name of Work : Canal Works");
  ASSERT_TRUE(work);
  EXPECT_EQ(work->alignmentPoint, (cad::Point3{2, -13.1, 0}));
  EXPECT_DOUBLE_EQ(work->height, 0.6);
}

// Each case changes the input, draws it afresh and checks the sheet as saved.
TEST_F(CanalSheetDraw, BoxesAndTableShapeTheSheet) {
  // set changes a fresh copy of the three rows, and check gets the saved sheet together with the
  // result the drawing returned.
  struct Case {
    const char* what;
    std::function<void(CanalSheetInput&)> set;
    std::function<void(const Sheet&, const SheetResult&)> check;
  };
  const std::vector<Case> cases = {
      {"a dashed ground line", [](CanalSheetInput& in) { in.boxes.dashedGround = 1; },
       [](const Sheet& s, const SheetResult&) {
         // Profile 0 is the ground and profile 3 the bed. The box dashes the ground line alone.
         EXPECT_EQ(s.profiles()[0]->linetype(), "DASHED");
         EXPECT_EQ(s.profiles()[3]->linetype(), "ByLayer");
       }},
      {"colour boxes ByLayer, 0 and 300",
       [](CanalSheetInput& in) {
         // The boxes are, in order, the ground line, the bed line and the inner verticals. A 0 for
         // the bed is taken as ByLayer (256). For the verticals 300 gives 126, and so does the
         // empty box in the next case.
         in.boxes.colours = {"ByLayer", "0", "300"};
       },
       [](const Sheet& s, const SheetResult&) {
         EXPECT_EQ(s.profiles()[0]->color(), 256);
         EXPECT_EQ(s.profiles()[3]->color(), 256);
         EXPECT_EQ(s.verticals(0, 5)[1]->color(), 126);
       }},
      {"colour boxes 256, 7 and empty",
       [](CanalSheetInput& in) {
         in.boxes.colours = {"256", "7", ""};
       },
       [](const Sheet& s, const SheetResult&) {
         EXPECT_EQ(s.profiles()[0]->color(), 256);
         EXPECT_EQ(s.profiles()[3]->color(), 7);
         EXPECT_EQ(s.verticals(0, 5)[1]->color(), 126);
       }},
      {"datum 0 with Min. RL 95.4 gives 94",
       [](CanalSheetInput& in) {
         // 95.4 rounds to a bottom of 95. A datum of 0 is too far below it, so the sheet takes one
         // metre below the bottom, 94, as its datum.
         in.boxes.minLevel = "95.4";
         in.boxes.datum = "0";
       },
       [](const Sheet& s, const SheetResult&) {
         ASSERT_TRUE(s.text("94"));
         EXPECT_EQ(s.text("94")->insertion, (cad::Point3{-1, 0, 0}));
         // A datum the sheet chose itself carries the marker too, with its two items.
         EXPECT_EQ(s.text("94")->getXData("MY_APP").size(), 2u);
       }},
      {"a datum exactly ten below is used",
       [](CanalSheetInput& in) {
         in.boxes.minLevel = "95.4";
         // The lowest datum accepted is ten below the rounded bottom: 95 - 10 = 85. The ground
         // then starts at 101.5 - 85 = 16.5.
         in.boxes.datum = "85";
       },
       [](const Sheet& s, const SheetResult&) {
         ASSERT_TRUE(s.text("85"));
         EXPECT_EQ(s.text("85")->insertion, (cad::Point3{-1, 0, 0}));
         EXPECT_NEAR(s.profiles()[0]->coordinates()[1], 16.5, 1e-5);
       }},
      {"eleven below is not",
       [](CanalSheetInput& in) {
         in.boxes.minLevel = "95.4";
         in.boxes.datum = "84";
       },
       [](const Sheet& s, const SheetResult&) {
         EXPECT_FALSE(s.text("84"));
         // The refused 84 falls back to the same 94 as a datum of 0 does.
         EXPECT_EQ(s.text("94")->insertion.y, 0);
       }},
      {"nor a datum above the bottom", [](CanalSheetInput& in) { in.boxes.datum = "99"; },
       [](const Sheet& s, const SheetResult&) { EXPECT_EQ(s.text("97")->insertion.y, 0); }},
      {"a datum that is not whole carries no marker", [](CanalSheetInput& in) { in.boxes.datum = "94.5"; },
       [](const Sheet& s, const SheetResult&) {
         ASSERT_TRUE(s.text("94"));
         // The box's 94.5 is kept as the zero line, so the text for 94 lies at 94 - 94.5 = -0.5,
         // less the usual 0.1. No level text falls on the datum itself, hence no marker anywhere.
         EXPECT_NEAR(s.text("94")->insertion.y, -0.6, 1e-6);
         for (const cad::Text* t : s.texts) EXPECT_TRUE(t->getXData("MY_APP").empty()) << t->text;
       }},
      {"a horizontal scale of 0 becomes 1000", [](CanalSheetInput& in) { in.boxes.hScale = "0"; },
       [](const Sheet& s, const SheetResult& r) {
         // The flag tells the caller that the scale in the box was replaced; the sheet then
         // matches one drawn at 1:1000.
         EXPECT_TRUE(r.hScaleSet);
         EXPECT_TRUE(s.text("SCALE HOR 1:1000"));
         EXPECT_EQ(s.verticals(0, 5).size(), 5u);
       }},
      {"1:500 along and 1:200 up",
       [](CanalSheetInput& in) {
         in.boxes.hScale = "500";
         in.boxes.vScale = "200";
       },
       [](const Sheet& s, const SheetResult&) {
         // At 1:200 the 5 m of levels take 2.5 units. At 1:500 an interval of 10 m takes 2 units,
         // so 01-290 lies at 40 / 5 = 8.
         const auto v = s.verticals(0, 2.5);
         ASSERT_EQ(v.size(), 5u);
         EXPECT_NEAR(v[1]->coordinates()[0], 2, 1e-9);
         ASSERT_TRUE(s.at("01/290", 8.1, -10.25));
         EXPECT_TRUE(s.text("VER 1:200"));
         // One metre above the datum is 0.5 at this scale, less 0.1.
         EXPECT_NEAR(s.text("99")->insertion.y, 0.4, 1e-9);
       }},
      {"verticals every 10 m from a first chainage off the tens",
       [](CanalSheetInput& in) { in.rows[0][Chn] = "01-235"; },
       [](const Sheet& s, const SheetResult&) {
         // X is counted from the first row although the From box still says 01-250: 270 - 235 = 35
         // m, so 3.5 + 0.1.
         ASSERT_TRUE(s.at("01/235", 0.1, -10.25));
         ASSERT_TRUE(s.at("01/270", 3.6, -10.25));
         // From 235 to 290 are 55 m. Six intervals have seven verticals, and the title moves to
         // their middle at 3.
         EXPECT_EQ(s.verticals(0, 5).size(), 7u) << "5.5 intervals round to the even 6";
         EXPECT_EQ(s.text("L-SECTION")->alignmentPoint.x, 3);
       }},
      {"a To chainage beyond the last row takes the grid there",
       [](CanalSheetInput& in) { in.boxes.toChn = "01-330"; },
       [](const Sheet& s, const SheetResult&) {
         // 01-330 is 80 m on, so there are 8 intervals and 9 verticals.
         EXPECT_EQ(s.verticals(0, 5).size(), 9u);
         EXPECT_EQ(s.horizontals(-1.5, 0, 8), 1);
         expectNear(s.frame()->coordinates(), {-5, -14, 24, -14, 24, 21, -5, 21});
         // The second value from the end is the X of the last vertex.
         EXPECT_NEAR(s.profiles()[0]->coordinates().end()[-2], 4, 1e-9) << "the line ends at the last row";
       }},
      {"a last row beyond the To chainage takes the grid there",
       [](CanalSheetInput& in) {
         // Together with the case before, this shows that the grid ends at the farther of the To
         // box and the last row: 350 - 250 = 100 m, so 11 verticals.
         in.boxes.toChn = "01-260";
         in.rows[2][Chn] = "01-350";
       },
       [](const Sheet& s, const SheetResult&) { EXPECT_EQ(s.verticals(0, 5).size(), 11u); }},
      {"a blank project name gives the folder",
       [](CanalSheetInput& in) {
         in.boxes.projectName = " ";
         in.boxes.projectFolder = "/home/u/Road/Canal/";
       },
       [](const Sheet& s, const SheetResult&) { EXPECT_TRUE(s.text("Name of Work : /home/u/Road/Canal/")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CanalSheetInput in = threeCanalRows();
    c.set(in);
    SheetResult r;
    auto file = draw(in, &r);
    ASSERT_TRUE(r.drawn);
    // An ASSERT that fails inside a check leaves only that lambda; the loop goes on with the next
    // case.
    c.check(sheetOn(*file, r.layer), r);
  }
}

// With fewer than two rows the layer is still made current, but model space gains nothing.
TEST_F(CanalSheetDraw, OneRowOrNoneIsNotDrawnAfterTheLayerStep) {
  for (size_t rows : {0u, 1u}) {
    SCOPED_TRACE(rows);
    CanalSheetInput in = threeCanalRows();
    in.rows.resize(rows);
    // The document is used directly and not through draw(), because its entities are counted
    // before and after in memory.
    auto doc = cad::Document::load(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf");
    const size_t before = doc->modelSpace().count();
    const SheetResult r = drawCanalSheet(*doc, in);
    EXPECT_FALSE(r.drawn);
    EXPECT_EQ(r.layer, "G-01-250-01-290");
    EXPECT_EQ(std::get<std::string>(doc->getVariable("CLAYER")), "G-01-250-01-290");
    EXPECT_EQ(doc->modelSpace().count(), before);
  }
  // Two rows of which one has a chainage: that one is drawn.
  CanalSheetInput in = threeCanalRows();
  // The limit counts rows, not chainages: the empty second row is enough to let the single
  // chainage be drawn.
  in.rows = {in.rows[0], row({})};
  SheetResult r;
  auto file = draw(in, &r);
  EXPECT_TRUE(r.drawn);
  EXPECT_TRUE(sheetOn(*file, r.layer).text("01/250"));
}

TEST(CanalSheetRefusal, BoxesTheSheetCannotTake) {
  // starts is the beginning of the refusal expected; an empty text means that the input must be
  // accepted.
  struct Case {
    const char* what;
    std::function<void(CanalSheetInput&)> set;
    const char* starts;
  } cases[] = {
      {"blank layer name", [](CanalSheetInput& in) { in.boxes.layerName = " "; }, "No layer name is given"},
      {"a slash in the layer name", [](CanalSheetInput& in) { in.boxes.layerName = "G-01/250"; },
       "The layer name G-01/250 cannot name a layer"},
      {"vertical scale 0", [](CanalSheetInput& in) { in.boxes.vScale = "0"; },
       "Ver. Scale 1: \"0\" is not a scale that can be drawn (1 or more"},
      {"vertical scale text", [](CanalSheetInput& in) { in.boxes.vScale = "abc"; },
       "Ver. Scale 1: \"abc\" holds no number; it must be a scale"},
      {"vertical scale below full size", [](CanalSheetInput& in) { in.boxes.vScale = "1e-30"; },
       "Ver. Scale 1: \"1e-30\" is not a scale"},
      {"horizontal scale below full size", [](CanalSheetInput& in) { in.boxes.hScale = "0.1"; },
       "Hor. Scale 1: \"0.1\" is not a scale"},
      {"horizontal scale beyond every number", [](CanalSheetInput& in) { in.boxes.hScale = "1e999"; },
       "Hor. Scale 1: \"1e999\" is not a scale"},
      {"no canal level", [](CanalSheetInput& in) { in.boxes.minLevel = "32000.000"; }, "No level was found"},
      {"a mistyped chainage thousands of kilometres on",
       [](CanalSheetInput& in) { in.rows[2][Chn] = "12500-000"; },
       "From 01-250 to 12500-000 the chainages run over more than 32,767 intervals of 10 m"},
      {"a To chainage beyond the number range", [](CanalSheetInput& in) { in.boxes.toChn = "1e400-000"; },
       "A chainage cannot be read as metres"},
      {"one chainage text of the rows far beyond any road",
       [](CanalSheetInput& in) {
         // The rows stay 20 m apart from each other, so here the size of a chainage is refused and
         // not the distance between two. The empty row is left empty.
         for (CanalRow& r : in.rows) r[Chn] = r[Chn].empty() ? "" : "99999999999999999999" + r[Chn];
       },
       "The chainage 9999999999999999999901-250 lies beyond the chainages a sheet holds"},
      {"levels far beyond any canal",
       [](CanalSheetInput& in) {
         // Both boxes hold the same level, so the difference between them alone would not reveal
         // the trouble.
         in.boxes.minLevel = "1e30";
         in.boxes.maxLevel = "1e30";
       },
       "From Min. RL 1e30 to Max. RL 1e30 the levels run over"},
      {"a level far above the others", [](CanalSheetInput& in) { in.boxes.maxLevel = "100000"; },
       "From Min. RL 98.500 to Max. RL 100000 the levels run over more than 32,767 m"},
      {"a long canal is drawn", [](CanalSheetInput& in) { in.rows[2][Chn] = "328-920"; }, ""},
      {"fine", [](CanalSheetInput&) {}, ""},
  };
  // The long canal sits exactly on the limit: 328,920 - 1,250 = 327,670 m, which is 32,767
  // intervals of 10 m and still accepted.
  for (const Case& c : cases) {
    CanalSheetInput in = threeCanalRows();
    c.set(in);
    const std::string why = canalRefusal(in);
    EXPECT_TRUE(why.starts_with(c.starts)) << c.what << ": " << why;
    // Every text starts with an empty one, so the check above passes for any refusal when none is
    // expected. This comparison is what makes the accepted cases count.
    EXPECT_EQ(why.empty(), std::string(c.starts).empty()) << c.what;
  }
}

}  // namespace
