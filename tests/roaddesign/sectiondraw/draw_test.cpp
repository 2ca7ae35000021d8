// The drawing engine on small fixture sections: reading table, mapping, text spacing, the texts
// and lines of a section, the level scale, the layer step and a drawn section through DXF.
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/cad/document.h"
#include "roaddesign/sectiondraw/draw.h"
#include "shared/numbers/vb.h"
#include "tests/support/child_limits.h"
#include "tests/support/ezdxf_audit.h"

namespace {

using namespace sectiondraw;

// The arguments fill the offset, ground level, formation level, fill and cut in that order, and
// the sixth number stays 0. A formation level left at 0 stands for a reading without one, which
// the tests below rely on. Mark 2 makes an inserted row, whose texts are drawn slanted.
GridRow row(const char* side, double off, double grl, double frl = 0, double fill = 0, double cut = 0,
            int mark = 1) {
  return {side, {off, grl, frl, fill, cut, 0}, mark};
}

// A drawing as the project template gives it: the layer "Notplot" and the dashed linetype.
std::unique_ptr<cad::Document> projectDrawing() {
  auto d = std::make_unique<cad::Document>();
  // With the layer "0" of a new document this makes two layers, so tests that add one more expect
  // a count of 3 when a drawing is refused.
  d->layers().add("Notplot");
  d->linetypes().load("DASHED");
  return d;
}

// The highest level is a fixed 101 and is not worked out from the rows. A test whose rows or level
// scale need another value must set it after this call. The scale and template X keep their
// defaults, which place the centre at X 13 and draw one unit a metre.
Section section(std::vector<GridRow> rows, const char* chn = "02-540", const char* datum = "100") {
  Section s;
  s.rows = std::move(rows);
  s.settings.chainage = chn;
  s.settings.datum = datum;
  s.settings.highLevel = 101;
  return s;
}

// The pointers belong to the document and are good only while it lives. They come in model space
// order, which is the order the tests index them by.
std::vector<const cad::Text*> texts(const cad::Document& d) {
  std::vector<const cad::Text*> out;
  for (cad::Entity* e : d.modelSpace().entities())
    if (e->kind() == cad::EntityKind::Text) out.push_back(static_cast<const cad::Text*>(e));
  return out;
}

// Each kind of reading text stands at its own fixed Y, so a Y picks out one band of the drawing.
// The tolerance lets computed heights match, and the result keeps the drawing order.
std::vector<const cad::Text*> textsAt(const cad::Document& d, double y) {
  std::vector<const cad::Text*> out;
  for (const cad::Text* t : texts(d))
    if (std::abs(t->insertion.y - y) < 1e-9) out.push_back(t);
  return out;
}

// In a drawn section the first polyline is the ground line, the second the formation line, and
// pavement lines follow. The tests index the result on that footing.
std::vector<const cad::LwPolyline*> lines(const cad::Document& d) {
  std::vector<const cad::LwPolyline*> out;
  for (cad::Entity* e : d.modelSpace().entities())
    if (e->kind() == cad::EntityKind::LwPolyline) out.push_back(static_cast<const cad::LwPolyline*>(e));
  return out;
}

std::vector<std::string> strings(const std::vector<const cad::Text*>& ts) {
  std::vector<std::string> out;
  for (auto* t : ts) out.push_back(t->text);
  return out;
}

// These heights repeat where the drawing code puts its bands. A band moved there must be moved
// here too, or textsAt finds nothing at the old height.
constexpr double kOffsetY = -5.44, kGrlY = -4.32, kFrlY = -3.1, kFillY = -1.8, kCutY = -0.81;

// Runs readingTable without drawing anything. The table must list the left readings from the
// farthest inward, then the centre, then the right ones.
TEST(DrawingTable, MappingOrderAndSigns) {
  struct Case {
    const char* what;
    const char* scale;
    const char* tmpl;
    std::vector<GridRow> rows;
    std::vector<double> x;
    std::vector<int> marks;
  };
  // X is the template X plus or minus the offset times 100 over the scale: 10 m left at scale 50
  // is 20 units, and 13 - 20 = -7. Only the left side is sorted. The right readings of the third
  // case stay in row order, 3 before 1.
  const Case cases[] = {
      {"scale 50: 10 m left stands 20 units left",
       "50",
       "13",
       {row("Centr", 0, 100), row("Left", 10, 99)},
       {-7, 13},
       {1, 1}},
      {"scale 100, template 13",
       "100",
       "13",
       {row("Centr", 0, 100), row("Left", 4.25, 99)},
       {8.75, 13},
       {1, 1}},
      {"left readings sorted by falling offset, marks kept",
       "100",
       "0",
       {row("Centr", 0, 100), row("Left", 2, 99, 0, 0, 0, 2), row("Left", 5, 99),
        row("Left", 10, 99, 0, 0, 0, 2), row("Right", 3, 99), row("Right", 1, 99)},
       {-10, -5, -2, 0, 3, 1},
       {2, 1, 2, 1, 1, 1}},
      {"only the centre", "100", "13", {row("Center", 0, 100)}, {13}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings s;
    s.scale = c.scale;
    s.templateX = c.tmpl;
    s.datum = "99";
    const auto t = readingTable(c.rows, mappingOf(s));
    // The size is asserted, not just expected, because the loop below indexes the expected values
    // by the table's own length.
    ASSERT_EQ(t.size(), c.x.size());
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_DOUBLE_EQ(t[i].x, c.x[i]) << i;
      // The text X starts equal to the drawing X, and only spaceTexts moves it afterwards.
      EXPECT_DOUBLE_EQ(t[i].textX, c.x[i]) << i;
      EXPECT_EQ(t[i].mark, c.marks[i]) << i;
    }
  }
  Settings s;
  s.scale = "50";
  s.datum = "99";
  EXPECT_DOUBLE_EQ(mappingOf(s).y(100), 2) << "1 m above the datum at scale 50";
}

// spaceTexts walks the neighbouring pairs once and pushes apart those closer than the given
// distance. Which text of a pair gives way depends on the side of drawing X 0 it lies on.
TEST(DrawingTable, TextSpacingOnePassBySignOfDrawingX) {
  struct Case {
    double d;
    std::vector<double> before, after;
  };
  // In the last case 1.1 is moved to 1.5, and 1.2 is then measured against that new place and goes
  // to 2.0. In the second case the left text goes to -4.8 - 0.5 = -5.3.
  const Case cases[] = {
      {0.5, {3.0, 3.2}, {3.0, 3.5}},            // the right one moves right
      {0.5, {-5.0, -4.8}, {-5.3, -4.8}},        // below 0 the left one moves left
      {0.2, {3.0, 3.1}, {3.0, 3.1}},            // 0.2 itself keeps nothing apart
      {0.5, {1.0, 1.1, 1.2}, {1.0, 1.5, 2.0}},  // a move carries on to the next pair
  };
  for (const Case& c : cases) {
    std::vector<Reading> t;
    for (double x : c.before) t.push_back({"", x, x});
    spaceTexts(t, c.d);
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_NEAR(t[i].textX, c.after[i], 1e-12) << c.d << " " << i;
      EXPECT_DOUBLE_EQ(t[i].x, c.before[i]) << "lines keep the drawing X";
    }
  }
}

// Each reading differs in what it lacks: the left one has no formation level, fill or cut, the
// centre has filling only and the right one cutting only. The number of texts in a band therefore
// shows which zeros are left out.
TEST(DrawingSection, ReadingTextsBandsAndFormats) {
  auto doc = projectDrawing();
  Section s = section({row("Centr", 0, 100.5, 100.7, 0.2, 0), row("Left", 4.25, 100.4),
                       row("Right", 12.3456, 100.3, 100.3 - 1.25, 0, 1.25, 2)});
  draw(*doc, s, LayerForm::SingleUse);
  // Offsets show at least two decimals and take a third when needed, so 12.3456 becomes 12.346.
  // Levels and depths below have three decimals in each case.
  EXPECT_EQ(strings(textsAt(*doc, kOffsetY)), (std::vector<std::string>{"4.25", "0.00", "12.346"}));
  EXPECT_EQ(strings(textsAt(*doc, kGrlY)), (std::vector<std::string>{"100.400", "100.500", "100.300"}));
  EXPECT_EQ(strings(textsAt(*doc, kFrlY)), (std::vector<std::string>{"100.700", "99.050"}))
      << "a reading without formation level has no F.R.L. text";
  EXPECT_EQ(strings(textsAt(*doc, kFillY)), std::vector<std::string>{"0.200"});
  EXPECT_EQ(strings(textsAt(*doc, kCutY)), std::vector<std::string>{"1.250"}) << "cutting alone";
  for (const cad::Text* t : texts(*doc)) {
    EXPECT_EQ(t->layer(), "02-540");
    EXPECT_DOUBLE_EQ(t->height, 0.2);
    // The highest band, cutting at -0.81, lies below -0.5, so this test parts the reading texts
    // from the other texts of the section.
    if (t->insertion.y > -0.5) continue;  // title, datum, level scale
    EXPECT_NEAR(t->rotation, M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(t->widthFactor, t->insertion.y == kOffsetY ? 1 : 0.81);
    // The centre's texts stand at 13 + 0.1 and the inserted right row's beyond 25, so 13.2
    // separates the one inserted row from the others.
    const bool right = t->insertion.x > 13.2;
    EXPECT_DOUBLE_EQ(t->obliqueAngle, right ? 0.14 : 0) << "only the inserted row is slanted";
    EXPECT_EQ(t->horizontalAlignment, 0);
  }
  const auto left = textsAt(*doc, kOffsetY)[0];
  // The text is turned by a right angle, so its height of 0.2 runs along X. Half of it, 0.1, is
  // added to bring the middle of the text onto the reading's X of 13 - 4.25 = 8.75.
  EXPECT_DOUBLE_EQ(left->insertion.x, 8.75 + 0.1) << "centred on the reading's text X";
}

TEST(DrawingSection, LinesPassThroughRepeatedReadingsWhichHaveNoTexts) {
  auto doc = projectDrawing();
  // The left reading has formation level 0 and must drop out of the formation line only. The right
  // reading is given twice, so both lines get a repeated vertex while the texts appear once.
  Section s = section({row("Centr", 0, 100.5, 100.7), row("Left", 5, 100.4, 0), row("Right", 5, 100.3, 100.1),
                       row("Right", 5, 100.3, 100.1)});
  s.settings.dashedFormation = 1;
  // Colour box 0 belongs to the ground line and box 1 to the formation line.
  s.settings.colours[0] = "7";
  s.settings.colours[1] = "256";
  const Result r = draw(*doc, s, LayerForm::SingleUse);
  EXPECT_TRUE(r.missed.empty());
  const auto ls = lines(*doc);
  ASSERT_EQ(ls.size(), 2u);
  // Coordinates are flat x, y pairs. The left reading gives 13 - 5 = 8 and 100.4 - 100 = 0.4, and
  // the formation line starts at the centre because the left reading has no formation level.
  const std::vector<double> ground = {8, 0.4, 13, 0.5, 18, 0.3, 18, 0.3},
                            formation = {13, 0.7, 18, 0.1, 18, 0.1};
  ASSERT_EQ(ls[0]->coordinates().size(), ground.size());
  ASSERT_EQ(ls[1]->coordinates().size(), formation.size());
  for (size_t i = 0; i < ground.size(); ++i) EXPECT_NEAR(ls[0]->coordinates()[i], ground[i], 1e-9) << i;
  for (size_t i = 0; i < formation.size(); ++i) EXPECT_NEAR(ls[1]->coordinates()[i], formation[i], 1e-9) << i;
  EXPECT_EQ(ls[0]->vertices.size(), 4u) << "the ground line passes through every reading";
  EXPECT_EQ(ls[1]->vertices.size(), 3u) << "the formation line through those with a formation level";
  EXPECT_EQ(ls[0]->linetype(), "ByLayer");
  EXPECT_EQ(ls[1]->linetype(), "DASHED");
  // With linetype generation on, the dash pattern runs on through the vertices. Otherwise it
  // starts afresh at each one, and short segments can look solid.
  EXPECT_TRUE(ls[1]->linetypeGeneration());
  EXPECT_EQ(ls[0]->color(), 7);
  EXPECT_EQ(ls[1]->color(), cad::kByLayer) << "256 leaves the colour as it is";
  EXPECT_EQ(textsAt(*doc, kOffsetY).size(), 3u) << "the repeated reading has no texts";
  EXPECT_EQ(textsAt(*doc, kFrlY).size(), 2u);
}

// Only a whole number from 1 to 255 sets a colour in these cases, with blanks around it ignored.
// Other contents leave the text coloured by its layer.
TEST(DrawingSection, ColourBoxes) {
  for (auto [box, want] : {std::pair{"ByLayer", cad::kByLayer},
                           {"0", cad::kByLayer},
                           {"256", cad::kByLayer},
                           {"-3", cad::kByLayer},
                           {"7", 7},
                           {" 12 ", 12},
                           {"255", 255},
                           // A box is read by the number rule: "&H1A" is no colour 26, "5 red" no 5.
                           {"&H1A", cad::kByLayer},
                           {"5 red", cad::kByLayer}}) {
    auto doc = projectDrawing();
    Section s = section({row("Centr", 0, 100.5, 100.7)});
    // Box 2 colours the ground level texts, which is why the check below looks in that band.
    s.settings.colours[2] = box;
    draw(*doc, s, LayerForm::SingleUse);
    // Asserted first because the next line takes element 0, which would not exist if the text were
    // missing.
    ASSERT_EQ(textsAt(*doc, kGrlY).size(), 1u);
    EXPECT_EQ(textsAt(*doc, kGrlY)[0]->color(), want) << box;
  }
}

TEST(DrawingSection, TitleDatumAndLevelScale) {
  struct Case {
    const char* datum;
    int high;
    std::vector<std::string> labels;
    std::vector<double> x;
  };
  // Labels start one metre above the datum and run on past the highest level: from 100 to 104 they
  // end at 105, and from 98.5 to 105 they end at 106.5. "99.5" starts at -0.601, while the longer
  // "100.5" starts farther left at -0.9.
  const Case cases[] = {
      {"100", 104, {"101", "102", "103", "104", "105"}, {-0.601, -0.601, -0.601, -0.601, -0.601}},
      {"98.5",
       105,
       {"99.5", "100.5", "101.5", "102.5", "103.5", "104.5", "105.5", "106.5"},
       {-0.601, -0.9, -0.9, -0.9, -0.9, -0.9, -0.9, -0.9}},
      {"110", 104, {}, {}},  // a datum above the section: no label
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.datum);
    auto doc = projectDrawing();
    // The trailing X is there for the title check: the title shows "02/540", with the dash turned
    // into a slash and the X dropped.
    Section s = section({row("Centr", 0, 100)}, "02-540X", c.datum);
    s.settings.highLevel = c.high;
    draw(*doc, s, LayerForm::SingleUse);
    std::vector<std::string> labels;
    for (const cad::Text* t : texts(*doc)) {
      // Left of -0.5 stand only the title, the datum and the level scale. The datum is told apart
      // by its text, since no label repeats the datum's own level.
      if (t->insertion.x > -0.5 || t->text == c.datum) continue;
      // The title is known by its height of 7.0. Labels stand at 0.9, 1.9 and so on, so none can
      // be taken for it.
      if (t->insertion.y == 7.0) {
        EXPECT_EQ(t->text, "02/540");
        EXPECT_DOUBLE_EQ(t->insertion.x, -2.9);
        continue;
      }
      const size_t k = labels.size();
      labels.push_back(t->text);
      // The guard keeps a surplus label from reading past the expected places. The comparison of
      // all labels after the loop then reports it.
      if (k < c.x.size()) {
        EXPECT_DOUBLE_EQ(t->insertion.x, c.x[k]) << t->text;
        // Label k marks the level k + 1 units above the datum line and is lowered by 0.1, half the
        // text height, so that its middle lies on that level.
        EXPECT_NEAR(t->insertion.y, k + 1 - 0.1, 1e-12) << t->text;
        EXPECT_DOUBLE_EQ(t->rotation, 0);
      }
    }
    EXPECT_EQ(labels, c.labels);
    const auto datum = textsAt(*doc, 0.12);
    ASSERT_EQ(datum.size(), 1u);
    EXPECT_EQ(datum[0]->text, c.datum) << "the datum as typed";
    EXPECT_DOUBLE_EQ(datum[0]->insertion.x, -0.601);
  }
}

TEST(DrawingSection, AreaDigitsAndLevelLabels) {
  // The box's number is rounded and held between 1 and 3. A half goes to the even number, so 2.5
  // gives 2 while 2.6 gives 3, and a box that holds no number counts as the least, 1.
  for (auto [box, want] : {std::pair{"0", 1}, {"5", 3}, {"2.6", 3}, {"2.5", 2}, {"", 1}, {"abc", 1}})
    EXPECT_EQ(areaDigits(box), want) << box;
  EXPECT_EQ(levelLabel(99.5), "99.5");
  EXPECT_EQ(levelLabel(98.5 + 3 * 0.1), "98.8") << "no binary noise in a label";
  EXPECT_EQ(levelLabel(-0.5), "-0.5");
}

TEST(DrawingLayers, FreeNameSingleUseAndBatch) {
  auto doc = projectDrawing();
  // "02-540X" is added before "02-540" on purpose: a single pass over the layers would meet the
  // taken longer name first and might offer it again. The free name is found by adding X until no
  // layer has it.
  for (const char* l : {"02-540X", "02-520", "02-540", "mine"}) doc->layers().add(l);
  // One layer is off and another current beforehand, so that the drawing has a state to change.
  doc->layers().find("mine")->on = false;
  doc->setActiveLayer("02-520");
  EXPECT_EQ(cad::freeLayerName(*doc, "02-540"), "02-540XX") << "whatever the layers' order";
  EXPECT_EQ(cad::freeLayerName(*doc, "02-560"), "02-560");

  Section s = section({row("Centr", 0, 100.5, 100.7)});
  Result r = draw(*doc, s, LayerForm::SingleUse);
  EXPECT_EQ(r.layer, "02-540XX");
  EXPECT_EQ(std::get<std::string>(doc->getVariable("CLAYER")), "02-540XX");
  // The single-use form leaves only the layer "0", "Notplot" and the section's own new layer on,
  // and switches the others off.
  for (const auto& l : doc->layers()) {
    const bool on = l->name == "0" || l->name == "Notplot" || l->name == "02-540XX";
    EXPECT_EQ(static_cast<bool>(l->on), on) << l->name;
  }
  for (cad::Entity* e : doc->modelSpace().entities()) EXPECT_EQ(e->layer(), "02-540XX");
  // The free name goes into the result and the drawing only. The section keeps its chainage, so it
  // can be drawn again under the same name.
  EXPECT_EQ(s.settings.chainage, "02-540");

  // A run's form: the layer that was current goes off, every other layer stays as it was.
  doc->layers().find("02-520")->on = true;
  r = draw(*doc, section({row("Centr", 0, 100.5, 100.7)}, "02-520"), LayerForm::Batch);
  EXPECT_EQ(r.layer, "02-520X") << "a second run never adds to the first one's layer";
  EXPECT_FALSE(doc->layers().find("02-540XX")->on);
  EXPECT_TRUE(doc->layers().find("02-520")->on);
  EXPECT_TRUE(doc->layers().find("02-520X")->on);
  EXPECT_EQ(std::get<std::string>(doc->getVariable("CLAYER")), "02-520X");
}

// A missing linetype is not a refusal: the section is drawn, and what it had to do without is
// listed in the result.
TEST(DrawingLayers, WhatCannotBeDrawnIsNamed) {
  auto doc = std::make_unique<cad::Document>();  // no dashed linetype
  Section s = section({row("Centr", 0, 100.5, 100.7), row("Left", 3, 100.4)});
  s.settings.dashedGround = 1;
  Result r = draw(*doc, s, LayerForm::SingleUse);
  EXPECT_EQ(r.missed, std::vector<std::string>{"the dashed linetype of the ground line"});
  // The two are the ground line and the formation line, the latter having only the centre reading
  // to pass through.
  EXPECT_EQ(lines(*doc).size(), 2u) << "the line is still drawn";
  EXPECT_EQ(missedMessage("02-540", r.missed),
            "The drawing of 02-540 left out: the dashed linetype of the ground line.");
  EXPECT_EQ(missedMessage("02-540", {}), "");
}

// The chainage names the section's layer: a chainage box that is empty, or holds what a layer
// name cannot, is refused before anything in the drawing changes.
TEST(DrawingLayers, AChainageThatCannotNameALayerIsRefused) {
  const std::string noChainage = "No chainage is shown: nothing was drawn.";
  const std::string badName =
      " cannot name a layer of the drawing: none of < > / \\ \" : ; ? * | = , ` nor a control character "
      "can stand in a layer name. Nothing was drawn.";
  for (auto [box, want] : {std::pair<std::string, std::string>{"", noChainage},
                           {"   ", noChainage},
                           {"00/120", "The chainage 00/120" + badName},
                           {"02-540,5", "The chainage 02-540,5" + badName},
                           {"02-540", ""},
                           {"02-540.5", ""}}) {
    SCOPED_TRACE(box);
    // The rule is checked by itself here and through draw below, so the two must give the same
    // words.
    EXPECT_EQ(refusal(box), want);
    if (want.empty()) continue;
    auto doc = projectDrawing();
    doc->layers().add("02-520");
    doc->setActiveLayer("02-520");
    Result r = draw(*doc, section({row("Centr", 0, 100.5, 100.7)}, box.c_str()), LayerForm::SingleUse);
    EXPECT_EQ(r.refused, want);
    EXPECT_TRUE(r.missed.empty());
    EXPECT_EQ(doc->modelSpace().count(), 0);
    // The three are "0", "Notplot" and "02-520": the refusal has to come before the section's
    // layer is added.
    EXPECT_EQ(doc->layers().count(), 3);
    for (const auto& l : doc->layers()) EXPECT_TRUE(l->on) << l->name << " was switched off";
    EXPECT_EQ(std::get<std::string>(doc->getVariable("CLAYER")), "02-520");
  }
}

// A level no road has (a decimal point missed in a cell, a datum pasted far below the ground, a
// highest level a Check of such a slip left) would run the level scale to millions of labels: the
// section is refused before anything in the drawing changes, named as the section's Save names
// it.
TEST(DrawingSection, ALevelNoRoadHasIsRefusedAndTheLevelScaleStaysBounded) {
  const std::string rule = " is not a level (from -10,000 to 10,000 m).";
  struct Case {
    const char* what;
    const char* grl;
    const char* frl;
    const char* datum;
    int high;
    std::string refused;
  };
  // Rows are counted from 1 with the centre first, so the left reading is row 2. In the second
  // case the datum is out of range as well, yet the row is named, as the rows are judged before
  // the datum. "--" holds no number and passes as a cell without a level.
  const Case cases[] = {
      {"F.R.L. with its point missed", "100.12", "5569271", "98", 101, "Row 2, F.R.L.: \"5569271\"" + rule},
      {"G.R.L. of the sea bed far below", "-10000.5", "", "-10001", 101,
       "Row 2, G.R.L.: \"-10000.5\"" + rule},
      {"datum pasted", "100.12", "100.125", "-5000000", 101, "Datum: \"-5000000\"" + rule},
      {"highest level a Check left", "100.12", "100.125", "98", 5569271,
       "The section's highest level: \"5569271\"" + rule + " Check the section again."},
      {"marks of no level", "100.12", "--", "98", 101, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = projectDrawing();
    doc->layers().add("02-520");
    doc->setActiveLayer("02-520");
    GridRow left = row("Left", 3, vb::Val(c.grl), vb::Val(c.frl));
    // The row carries its levels both as numbers and as typed. The refusal quotes the typed text,
    // so both must come from the same case.
    left.levelTexts = {c.grl, c.frl};
    Section s = section({row("Centr", 0, 100.5, 100.7), left}, "02-540", c.datum);
    // Set by hand, since draw takes the highest level from the settings and judges it apart from
    // the rows.
    s.settings.highLevel = c.high;
    Result r = draw(*doc, s, LayerForm::SingleUse);
    EXPECT_EQ(r.refused, c.refused);
    if (c.refused.empty()) {
      EXPECT_GT(doc->modelSpace().count(), 0);
      continue;
    }
    EXPECT_EQ(doc->modelSpace().count(), 0);
    EXPECT_EQ(doc->layers().count(), 3);
    EXPECT_EQ(std::get<std::string>(doc->getVariable("CLAYER")), "02-520");
  }

  // The farthest a level and a datum can lie apart, at the list's largest scale and at the usual
  // 100, where the level scale holds the most labels a section may have (the list's smallest
  // scale, 50, is refused for such a section with the drawing scales below).
  for (auto [scale, labels] : {std::pair{"500", 4001}, {"100", 20001}}) {
    auto doc = projectDrawing();
    Section s = section({row("Centr", 0, 9999.5, 10000)}, "02-540", "-10000");
    s.settings.scale = scale;
    s.settings.highLevel = 10000;
    ASSERT_EQ(draw(*doc, s, LayerForm::SingleUse).refused, "");
    int n = 0;
    for (const cad::Text* t : texts(*doc))
      n += t->insertion.x < -0.5 && t->insertion.y > 0.5 && t->text != "02/540";
    EXPECT_EQ(n, labels) << scale;
  }
}

// A drawing scale below 1 draws the section larger than full size, and one at which the level
// scale would have more labels than a level's whole range gives at 100 runs it to millions: either
// is refused by its box before anything in the drawing changes. A box that reads 0 draws at 100.
// Each case runs apart under a time and memory limit: a slip once filled the drawing for minutes.
TEST(DrawingSection, AScaleBelowFullSizeOrALevelScaleBeyondItsBoundIsRefused) {
  const std::string belowOne =
      "\" is not a scale that can be drawn (1 or more: below 1 is larger than full size).";
  const std::string range =
      " the level scale from the datum -10000 up to the section's highest level 10000 would have ";
  const std::string most = " labels, more than the 20,001 a section's drawing can have.";
  struct Case {
    const char* scale;
    const char* datum;  // "-10000": a section at the top of a level's range
    std::string said;   // the refusal, then what became of the drawing
  };
  // Labels number the metres from datum to highest level times 100 over the scale, plus one. From
  // 98 to 101 that is 301 at scale 1 and 4 at scale 100, which a box of 0 gives. At scale 50 the
  // full range needs 40,001.
  const Case cases[] = {
      {"0.0001", "98", "Drawing Scale: \"0.0001" + belowOne + " | untouched"},
      {"0.999", "98", "Drawing Scale: \"0.999" + belowOne + " | untouched"},
      {"-100", "98", "Drawing Scale: \"-100" + belowOne + " | untouched"},
      {"1", "-10000", "Drawing Scale: at \"1\"" + range + "2,000,001" + most + " | untouched"},
      {"50", "-10000", "Drawing Scale: at \"50\"" + range + "40,001" + most + " | untouched"},
      {"1", "98", " | drawn, 301 labels"},
      {"0", "98", " | drawn, 4 labels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " from " + c.datum);
    // The limited run gives back one string. It therefore packs the refusal and the state of the
    // drawing into it, and the comparison is made outside.
    const std::string said = testsupport::withinLimits([&] {
      auto doc = projectDrawing();
      doc->layers().add("02-520");
      doc->setActiveLayer("02-520");
      const bool top = std::string(c.datum) == "-10000";
      Section s = top ? section({row("Centr", 0, 9999.5, 10000)}, "02-540", c.datum)
                      : section({row("Centr", 0, 100.5, 100.7), row("Left", 3, 100.4)}, "02-540", c.datum);
      s.settings.scale = c.scale;
      s.settings.highLevel = top ? 10000 : 101;
      const Result r = draw(*doc, s, LayerForm::SingleUse);
      bool allOn = true;
      for (const auto& l : doc->layers()) allOn = allOn && l->on;
      // "Untouched" needs all of these together: nothing drawn, no layer added or switched off,
      // and the same current layer. A refusal that came too late would read as "drawn" and fail.
      if (doc->modelSpace().count() == 0 && doc->layers().count() == 3 && allOn &&
          std::get<std::string>(doc->getVariable("CLAYER")) == "02-520")
        return r.refused + " | untouched";
      int labels = 0;
      for (const cad::Text* t : texts(*doc))
        labels += t->insertion.x < -0.5 && t->insertion.y > 0.5 && t->text != "02/540";
      return r.refused + " | drawn, " + std::to_string(labels) + " labels";
    });
    EXPECT_EQ(said, c.said);
  }
}

std::vector<const cad::MText*> mtexts(const cad::Document& d) {
  std::vector<const cad::MText*> out;
  for (cad::Entity* e : d.modelSpace().entities())
    if (e->kind() == cad::EntityKind::MText) out.push_back(static_cast<const cad::MText*>(e));
  return out;
}

// A filled and cut section with its area labels as the fit leaves them.
Section workedSection(int option) {
  Section s = section({row("Centr", 0, 100, 100.5, 0.5), row("Left", 3, 100, 100.2, 0.2),
                       row("Right", 3, 100.4, 100.2, 0, 0.2)});
  s.area.option = option;
  // Label 2 is the total filling and label 5 the total cutting, the two that the tests below
  // replace to steer the nil rule.
  s.area.labels = {"1.05", "-- Nil --", "1.05", "-- Nil --", "0.3", "0.3"};
  return s;
}

TEST(DrawingWorking, PlacesOfTheLinesByBlocksAndNilRule) {
  struct Case {
    const char* what;
    int option;
    int noNil;
    const char* fillTotal;
    const char* cutTotal;
    const char* gutter;
    std::vector<double> ys;
  };
  // A cutting block standing alone moves up to the filling block's places, from 9.5. The gutter
  // lines follow the cutting block at steps of 0.5, so they end at 4.1 below both blocks and at
  // 6.5 below one. Option 2 writes only the two totals, and option 3 nothing.
  const Case cases[] = {
      {"both blocks and the gutter", 0, 0, "1.05", "1.85", "1.00", {9.5, 8.5, 7.5, 7.1, 6.1, 5.1, 4.6, 4.1}},
      {"nil lines written", 1, 0, "-- Nil --", "0.3", "", {9.5, 8.5, 7.5, 7.1, 6.1, 5.1}},
      {"cutting block only", 0, 1, "-- Nil --", "0.3", "0.1", {9.5, 8.5, 7.5, 7.0, 6.5}},
      {"filling block only: no gutter lines either", 0, 1, "1.05", "-- Nil --", "0.5", {9.5, 8.5, 7.5}},
      {"totals ignore the nil rule", 2, 1, "-- Nil --", "-- Nil --", "1", {8.5, 7.9}},
      {"no area display", 3, 0, "1.05", "0.3", "1", {}},
  };
  QTemporaryDir tmp;
  const std::filesystem::path areaFile = std::filesystem::path(tmp.path().toStdString()) / "Area.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = projectDrawing();
    Section s = workedSection(c.option);
    s.area.noNilQty = c.noNil;
    s.area.labels[2] = c.fillTotal;
    s.area.labels[5] = c.cutTotal;
    s.area.gutter = c.gutter;
    // Drawing adds a record to this file, and one that cannot be written is listed as missed. The
    // temporary folder is what lets the check below expect an empty list.
    s.area.areaFile = areaFile;
    EXPECT_TRUE(draw(*doc, s, LayerForm::SingleUse).missed.empty());
    std::vector<double> ys;
    for (const cad::MText* t : mtexts(*doc)) {
      ys.push_back(t->insertion.y);
      EXPECT_DOUBLE_EQ(t->insertion.x, 0.2);
      EXPECT_DOUBLE_EQ(t->width, 25);
      // Attachment 4 is middle left in DXF, so the insertion Y compared here is the middle of the
      // line and not its top.
      EXPECT_EQ(t->attachmentPoint, 4);
      EXPECT_DOUBLE_EQ(t->height, 0.2);
      EXPECT_EQ(t->layer(), "02-540");
    }
    ASSERT_EQ(ys.size(), c.ys.size());
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], c.ys[i], 1e-9) << i;
    const auto note = textsAt(*doc, 11.3);
    ASSERT_EQ(note.size(), 1u) << "the scale note in every option";
    EXPECT_EQ(note[0]->text, "SCALE 1:100");
    EXPECT_DOUBLE_EQ(note[0]->insertion.x, 17.6);
  }
}

TEST(DrawingWorking, GutterLinesAndAreaRecord) {
  // The last line holds the cutting total less the gutter area: 1.85 - 1.00 = 0.85. It may fall
  // below 0, as 0.3 - 0.50 = -0.2 shows, and drops needless zeros, while the gutter caption
  // repeats "1.00" as typed.
  for (auto [cut, gutter, want] : {std::tuple{"1.85", "1.00", "0.85"},
                                   {"0.5", "0", ""},
                                   {"0.3", "0.50", "-0.2"},
                                   {"2.35", "1.85", "0.5"}}) {
    auto doc = projectDrawing();
    Section s = workedSection(0);
    s.area.labels[5] = cut;
    s.area.gutter = gutter;
    draw(*doc, s, LayerForm::SingleUse);
    std::vector<std::string> lines;
    for (const cad::MText* t : mtexts(*doc)) lines.push_back(t->contents);
    if (*want == 0) {
      EXPECT_EQ(lines.size(), 6u) << "no gutter lines without a gutter area";
      continue;
    }
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], std::string("Gutter Area = ") + gutter + " Sqm.") << "the caption as it stands";
    EXPECT_EQ(lines[7], std::string("Cutting without Gutter = ") + want + " Sqm.");
  }

  QTemporaryDir tmp;
  const std::filesystem::path areaFile = std::filesystem::path(tmp.path().toStdString()) / "Area.txt";
  auto doc = projectDrawing();
  // Option 3 shows no areas, yet each drawing must still add its line to the record.
  Section s = workedSection(3);
  s.area.areaFile = areaFile;
  draw(*doc, s, LayerForm::SingleUse);
  // Unlike the title, the record keeps the trailing X. The second line also shows that the file is
  // added to and not written anew.
  s.settings.chainage = "02-560X";
  draw(*doc, s, LayerForm::SingleUse);
  std::stringstream got;
  // Read in binary so that the carriage returns of the line ends are compared as they stand in the
  // file.
  got << std::ifstream(areaFile, std::ios::binary).rdbuf();
  EXPECT_EQ(got.str(), "Chn = 02-540\r\nChn = 02-560X\r\n");
  // The folder does not exist, so the record cannot be opened. That is named as missed and does
  // not refuse the drawing.
  s.area.areaFile = areaFile.parent_path() / "no" / "folder" / "Area.txt";
  EXPECT_EQ(draw(*doc, s, LayerForm::SingleUse).missed, std::vector<std::string>{"the record in Area.txt"});
}

TEST(DrawingPavement, DrawnOnTheLayerAfterTheMirrorRefresh) {
  auto doc = projectDrawing();
  Section s = workedSection(2);
  // The right-hand boxes hold other values than the left-hand ones, so the outline shows whether
  // it was drawn from these panels or from those the callback returns.
  PavementPanels p;
  p.centreFrl = "100.5";
  p.formationLeft = "6";
  p.formationRight = "5";
  p.carriageway = {"3.5", "1"};
  p.camber = {"2.5", "0"};
  p.shoulderSlope = {"4", "0"};
  p.shoulderHeight = {"0.2", "0"};
  p.withArea = 1;
  p.rows[0] = {1, "0.04", "3.5", "3.5", "BC", "3", "0.28"};
  p.rows[1] = {1, "0.075", "3.5", "3.5", "DBM", "5", "0.53"};
  s.pavement = p;
  int mirrored = 0;
  // draw must call this once and take the pavement from its result. Only the mirrored boxes
  // change: the formation widths 6 and 5 stay different.
  s.panelsAfterMirror = [&] {
    ++mirrored;
    PavementPanels q = p;  // the right-hand boxes copy the left-hand ones
    q.carriageway[1] = q.carriageway[0];
    q.camber[1] = q.camber[0];
    q.shoulderSlope[1] = q.shoulderSlope[0];
    q.shoulderHeight[1] = q.shoulderHeight[0];
    return q;
  };
  draw(*doc, s, LayerForm::SingleUse);
  EXPECT_EQ(mirrored, 1);
  const auto ls = lines(*doc);
  ASSERT_EQ(ls.size(), 2u + 4u) << "ground, formation, outline, two ticks, one layer line";
  // Points are x, y pairs, so indexes 4 and 5 are the left carriageway edge, 8 and 9 the right
  // one, and 12 the X of the last point. The two edges lie equally far from the centre at 13 only
  // if the mirrored width was used.
  const auto o = ls[2]->coordinates();
  EXPECT_NEAR(o[8] - 13, 13 - o[4], 1e-9) << "the carriageway mirrored";
  EXPECT_NEAR(o[9], o[5], 1e-9);
  EXPECT_NEAR(o[12] - 13, 5, 1e-9) << "the formation widths are not";
  EXPECT_EQ(ls[2]->color(), 3) << "the outline takes the first row's colour";
  EXPECT_EQ(ls[5]->color(), 5);
  for (auto* l : ls) EXPECT_EQ(l->layer(), "02-540");
  // The first layer in use has its area text at 3.0 and the next one 0.4 lower, at 2.6.
  const auto areas = textsAt(*doc, 3.0);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]->text, "BC Area = 0.28 Sqm.");
  ASSERT_EQ(textsAt(*doc, 2.6).size(), 1u);
}

TEST(DrawingFile, DrawnSectionRoundTripsAndPassesTheAudit) {
  QTemporaryDir tmp;
  const std::filesystem::path file = std::filesystem::path(tmp.path().toStdString()) / "Road.dxf";
  auto doc = projectDrawing();
  Section s = section({row("Centr", 0, 100.5, 100.7, 0.2), row("Left", 4.25, 100.4, 100.6, 0.2, 0, 2),
                       row("Right", 6, 100.9, 100.6, 0, 0.3)});
  s.settings.dashedGround = 1;
  s.settings.colours[4] = "3";
  s.area.option = 0;
  s.area.labels = {"1.05", "-- Nil --", "1.05", "-- Nil --", "0.3", "0.3"};
  s.area.gutter = "0.10";
  s.pavement.centreFrl = "100.7";
  s.pavement.formationLeft = s.pavement.formationRight = "6";
  s.pavement.carriageway = {"3.5", "3.5"};
  s.pavement.camber = {"2.5", "2.5"};
  s.pavement.withArea = 1;
  s.pavement.rows[0] = {1, "0.04", "3.5", "3.5", "BC", "3", "0.28"};
  // The last row is the bottom layer. It is included so that the closing line, which is built
  // differently from the other layer lines, also goes through the file.
  s.pavement.rows[9] = {1, "0.2", "", "", "GSB", "", "2.4"};
  draw(*doc, s, LayerForm::SingleUse);
  ASSERT_FALSE(mtexts(*doc).empty());
  doc->saveAs(file);
  auto back = cad::Document::load(file);
  // The loop pairs entities by their index, so the counts have to agree first, and saving and
  // loading must keep the order.
  ASSERT_EQ(back->modelSpace().count(), doc->modelSpace().count());
  for (int i = 0; i < doc->modelSpace().count(); ++i) {
    const cad::Entity& a = doc->modelSpace().item(i);
    const cad::Entity& b = back->modelSpace().item(i);
    EXPECT_EQ(a.kind(), b.kind());
    EXPECT_EQ(a.layer(), b.layer());
    EXPECT_EQ(a.color(), b.color());
    EXPECT_EQ(a.linetype(), b.linetype());
    if (a.kind() == cad::EntityKind::Text) {
      auto& ta = static_cast<const cad::Text&>(a);
      auto& tb = static_cast<const cad::Text&>(b);
      EXPECT_EQ(ta.text, tb.text);
      EXPECT_NEAR(ta.insertion.x, tb.insertion.x, 1e-9);
      EXPECT_NEAR(ta.insertion.y, tb.insertion.y, 1e-9);
      EXPECT_NEAR(ta.rotation, tb.rotation, 1e-9);
      EXPECT_NEAR(ta.obliqueAngle, tb.obliqueAngle, 1e-9);
      EXPECT_NEAR(ta.widthFactor, tb.widthFactor, 1e-9);
    }
    if (a.kind() == cad::EntityKind::MText) {
      auto& ma = static_cast<const cad::MText&>(a);
      auto& mb = static_cast<const cad::MText&>(b);
      EXPECT_EQ(ma.contents, mb.contents);
      EXPECT_NEAR(ma.width, mb.width, 1e-9);
      EXPECT_EQ(ma.attachmentPoint, mb.attachmentPoint);
      EXPECT_NEAR(ma.insertion.y, mb.insertion.y, 1e-9);
    }
    if (a.kind() == cad::EntityKind::LwPolyline) {
      EXPECT_EQ(static_cast<const cad::LwPolyline&>(a).vertices.size(),
                static_cast<const cad::LwPolyline&>(b).vertices.size());
    }
  }
  EXPECT_FALSE(back->layers().find("Notplot") == nullptr);
  EXPECT_TRUE(back->layers().find("02-540")->on);

  // The skip stands last so that the round trip above is checked even on a machine without ezdxf.
  if (!testsupport::haveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not available";
  EXPECT_EQ(testsupport::ezdxfAudit({file}), "");
}

}  // namespace
