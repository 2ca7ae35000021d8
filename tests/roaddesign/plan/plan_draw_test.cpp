// The plan drawn into LRod.dxf through the plan window's settings panel, read back from the saved
// file: the apexes along the legs, the boundary lines with their mitres, the layer, the bearing
// statement and the apex labels, the roadside symbols, the refusals; then the point picks, the
// apexes from a drawn polyline and the 3-D points, with picks answered by a scripted picker.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fixture.h"
#include "platform/cad/application.h"
#include "platform/cad/scripted_picker.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/plan/alignment.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/plan/plandraw.h"
#include "roaddesign/section/project.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"
#include "tests/support/drawing_input.h"
#include "tests/support/ezdxf_audit.h"

namespace fs = std::filesystem;

namespace plantest {
namespace {

using Texts = std::vector<std::string>;
constexpr double kEps = 1e-4;
constexpr const char* kMissingBlock = "There no defined block file in path Please Check it...";

struct Xy {
  double x, y;
};

class PlanDrawing : public PlanFixture {
 protected:
  // The project with these apexes and features, its LRod.dxf from the shipped template and the
  // shipped block drawings in the program folder; the settings panel open on the whole range.
  frmPlan& open(const std::vector<Apex>& apexes, const std::vector<Feature>& features = {}) {
    openPlanProject(apexes, features);
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", dir / "LRod.dxf");
    for (const auto& e : fs::directory_iterator(ROAD_PROGRAM_DIR))
      if (e.path().extension() == ".dxf" && e.path().stem() != "rod" && e.path().stem() != "rod1")
        fs::copy_file(e.path(), program / e.path().filename());
    frmPlan& w = forms::get<frmPlan>();
    w.cmdSet->press();
    w.cboFrom->setListIndex(0);
    w.cboTo->setListIndex(w.cboTo->listCount() - 1);
    w.txtPLName->setText("Plan");
    return w;
  }
  std::unique_ptr<cad::Document> saved() { return cad::Document::load(dir / "LRod.dxf"); }
  // The settings panel opened again on the whole range, the plan to go on layer `layer`.
  static void again(frmPlan& w, const std::string& layer) {
    w.cmdSet->press();
    w.cboFrom->setListIndex(0);
    w.cboTo->setListIndex(w.cboTo->listCount() - 1);
    w.txtPLName->setText(layer);
  }
  // LSect rows with their ground levels (a level of nothing leaves Grl empty).
  void levels(const std::vector<std::pair<std::string, std::optional<float>>>& rows) {
    road::DbRoad.execute("DELETE FROM LSect");
    for (const auto& [chn, grl] : rows)
      road::DbRoad.execute("INSERT INTO LSect (Chn, Grl) VALUES (?, ?)",
                           {dao::Value(chn), grl ? dao::Value(*grl) : dao::Value()});
  }

  template <class T>
  static std::vector<const T*> all(const cad::Document& doc, std::string_view layer = {}) {
    std::vector<const T*> out;
    for (const cad::Entity* e : doc.modelSpace().entities())
      if (auto* t = dynamic_cast<const T*>(e); t && (layer.empty() || e->layer() == layer)) out.push_back(t);
    return out;
  }
  static Xy vertex(const cad::LwPolyline& p, size_t i) { return {p.vertices.at(i).x, p.vertices.at(i).y}; }
  // The centre line and the side lines after it, in the order drawn (left and right carriageway,
  // left and right acquisition), on `layer`.
  static std::vector<const cad::LwPolyline*> roadLines(const cad::Document& doc, std::string_view layer) {
    std::vector<const cad::LwPolyline*> out;
    for (const cad::LwPolyline* p : all<cad::LwPolyline>(doc, layer))
      if (!out.empty() || p->linetype() == "CENTER") out.push_back(p);
    return out;
  }
  // The two-point line drawn from (x, y), the first such.
  static const cad::LwPolyline* lineFrom(const cad::Document& doc, Xy from) {
    for (const cad::LwPolyline* p : all<cad::LwPolyline>(doc))
      if (p->vertices.size() == 2 && std::fabs(p->vertices[0].x - from.x) < kEps &&
          std::fabs(p->vertices[0].y - from.y) < kEps)
        return p;
    return nullptr;
  }
  static bool hasLine(const cad::Document& doc, Xy a, Xy b) {
    for (const cad::LwPolyline* p : all<cad::LwPolyline>(doc))
      if (p->vertices.size() == 2 && std::fabs(p->vertices[0].x - a.x) < kEps &&
          std::fabs(p->vertices[0].y - a.y) < kEps && std::fabs(p->vertices[1].x - b.x) < kEps &&
          std::fabs(p->vertices[1].y - b.y) < kEps)
        return true;
    return false;
  }
  static const cad::Text* text(const cad::Document& doc, std::string_view s) {
    for (const cad::Text* t : all<cad::Text>(doc))
      if (t->text == s) return t;
    return nullptr;
  }
  static std::vector<const cad::BlockReference*> blocks(const cad::Document& doc, std::string_view name) {
    std::vector<const cad::BlockReference*> out;
    for (const cad::BlockReference* b : all<cad::BlockReference>(doc))
      if (b->name == name) out.push_back(b);
    return out;
  }
  static Texts attributes(const cad::BlockReference& b) {
    Texts out;
    for (const cad::Attribute& a : b.attributes) out.push_back(a.text);
    return out;
  }

  cad::ScriptedPicker picker;
};

::testing::AssertionResult closeTo(Xy p, double x, double y) {
  if (std::fabs(p.x - x) < kEps && std::fabs(p.y - y) < kEps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
}
#define EXPECT_AT(p, X, Y) EXPECT_TRUE(closeTo((p), (X), (Y)))

// Two apexes 100 m apart from the start point (0, 40): the second lies 100 x 100 / H units along
// the fore bearing turned by the north angle; the north arrow is turned back by that angle and
// stands 5 units right of and above the last label.
TEST_F(PlanDrawing, TheApexesFollowTheBearingsAtThePlottingScale) {
  const struct {
    const char *fb, *scale, *north;
    double x, y;
  } cases[] = {{"0", "1000", "0", 0, 50},
               {"90", "1000", "0", 10, 40},
               {"90", "500", "0", 20, 40},
               {"90", "0", "0", 10, 40},  // no plotting scale: a tenth of the metres
               {"0", "1000", "30", 5, 40 + 10 * std::cos(30 * 3.14159265358979 / 180)}};
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 0}, {"2", "00-100", 0}});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " north " + c.north + " F.B. " + c.fb);
    const std::string layer = "Case" + std::to_string(++n);
    again(w, layer);
    w.MSFG->setTextMatrix(1, plan::kFB, c.fb);
    w.cboHScale->setText(c.scale);
    w.txtNorth->setText(c.north);
    w.cmdDraw->press();
    EXPECT_TRUE(s.shown().empty());
    EXPECT_FALSE(w.settingsShown()) << "a complete run closes the panel";
    EXPECT_TRUE(w.cmdSet->visibleFlag());
    EXPECT_EQ(w.txtPLName->text(), layer);
    auto doc = saved();
    const auto lines = roadLines(*doc, layer);
    ASSERT_EQ(lines.size(), 1u) << "no side lines without widths";
    ASSERT_EQ(lines[0]->vertices.size(), 2u);
    EXPECT_AT(vertex(*lines[0], 0), 0, 40);
    EXPECT_AT(vertex(*lines[0], 1), c.x, c.y);
    EXPECT_EQ(lines[0]->color(), cad::kByLayer);
    EXPECT_TRUE(lines[0]->linetypeGeneration());
    std::vector<const cad::BlockReference*> north;
    for (const cad::BlockReference* b : all<cad::BlockReference>(*doc, layer))
      if (b->name == "North") north.push_back(b);
    ASSERT_EQ(north.size(), 1u);
    EXPECT_NEAR(north[0]->rotation, -vb::Val(c.north) * 3.14159265358979 / 180, 1e-9);
    const cad::Text* last = all<cad::Text>(*doc, layer).back();
    EXPECT_EQ(last->text.substr(0, 3), "BB:") << "the last apex's label ends the labels";
    EXPECT_AT((Xy{north[0]->insertion.x, north[0]->insertion.y}), last->insertion.x + 5,
              last->insertion.y + 5);
  }
}

// Boundary lines: square to the first leg at the first apex, mitred along the bisector at the
// others, each on its own side however sharp the turn; the last apex of the grid has no fore
// bearing of its own.
TEST_F(PlanDrawing, BoundaryLinesAreMitredAtEveryApexButTheFirst) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 0}, {"2", "00-100", 90}, {"3", "00-200", 45}});
  w.txtCarrage->setText("7");
  w.txtAqLand->setText("20");
  w.cmdDraw->press();
  auto doc = saved();
  const auto lines = roadLines(*doc, "Plan");
  ASSERT_EQ(lines.size(), 5u);
  const double corner = 0.35 / std::cos(45 * 3.14159265358979 / 180);  // 0.495
  EXPECT_AT(vertex(*lines[1], 0), -0.35, 40) << "left, square to the first leg";
  EXPECT_AT(vertex(*lines[2], 0), 0.35, 40);
  EXPECT_AT(vertex(*lines[1], 1), -corner * std::sqrt(0.5), 50 + corner * std::sqrt(0.5)) << "north-west";
  EXPECT_AT(vertex(*lines[2], 1), corner * std::sqrt(0.5), 50 - corner * std::sqrt(0.5));
  EXPECT_AT(vertex(*lines[3], 1), -1, 51) << "acquisition: 10 m x 0.1, mitred to 1.414 along the bisector";
  // The last apex keeps the fore bearing 90 of the one before (its own 45 is not read): the cross
  // line stands square to the arriving leg, pointing north, and the widths are not mitred.
  const cad::LwPolyline* cross = lineFrom(*doc, {10, 50});
  ASSERT_NE(cross, nullptr);
  EXPECT_AT(vertex(*cross, 1), 10, 57);
  EXPECT_AT(vertex(*lines[1], 2), 10, 50.35);
  EXPECT_AT(vertex(*lines[2], 2), 10, 49.65);
  EXPECT_EQ(lines[1]->color(), 2);
  EXPECT_EQ(lines[3]->color(), 3);

  // Bearings 10 then 350: the bisector points east, to the right of the road, and the mitred
  // width is negative, which keeps the left point on the left (west).
  again(w, "Turn");
  w.MSFG->setTextMatrix(1, plan::kFB, "10");
  w.MSFG->setTextMatrix(2, plan::kFB, "350");
  w.txtAqLand->setText("0");
  w.cmdDraw->press();
  doc = saved();
  const auto turn = roadLines(*doc, "Turn");
  ASSERT_EQ(turn.size(), 3u);
  const Xy p1 = vertex(*turn[0], 1);
  const cad::LwPolyline* east = lineFrom(*doc, p1);
  ASSERT_NE(east, nullptr);
  EXPECT_AT(vertex(*east, 1), p1.x + 7, p1.y);
  const double mitred = 0.35 / std::cos(170 * 3.14159265358979 / 180);
  EXPECT_NEAR(vertex(*turn[1], 1).x - p1.x, mitred, kEps);
  EXPECT_LT(vertex(*turn[1], 1).x, p1.x) << "left point west of the apex";
  EXPECT_NEAR(vertex(*turn[1], 1).y, p1.y, kEps);
  EXPECT_TRUE(s.shown().empty());
}

// The layer: the first free name, every other layer off but "0" and "Notplot"; and the settings
// that fall back: no carriageway, colours by layer, text size 0, line length 0.
TEST_F(PlanDrawing, TheLayerIsFreeAndTheSettingsFallBack) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 0}, {"2", "00-100", 0}});
  {
    auto lrod = cad::Document::load(dir / "LRod.dxf");
    lrod->layers().add("plan");
    lrod->layers().add("Survey");
    lrod->layers().find("Notplot")->on = false;
    lrod->saveAs(dir / "LRod.dxf");
  }
  w.txtSiz->setText("0");
  w.txtLenLine->setText("0");
  w.txtCarrage->setText("7");
  w.txtCol[1].setText("0");
  w.cmdDraw->press();
  EXPECT_EQ(w.txtPLName->text(), "PlanX");
  auto doc = saved();
  Texts on;
  for (const auto& l : doc->layers())
    if (l->on) on.push_back(l->name);
  EXPECT_EQ(on, (Texts{"0", "Notplot", "PlanX"}));
  EXPECT_EQ(doc->activeLayer().name, "PlanX");
  EXPECT_EQ(all<cad::Entity>(*doc, "plan").size(), 0u);

  auto lines = roadLines(*doc, "PlanX");
  ASSERT_EQ(lines.size(), 3u) << "centre line and the carriageway's two lines";
  EXPECT_EQ(lines[1]->color(), cad::kByLayer) << "colour 0";
  EXPECT_AT(vertex(*lines[1], 0), -0.35, 40);
  const cad::LwPolyline* cross = lineFrom(*doc, {0, 40});
  ASSERT_NE(cross, nullptr);
  EXPECT_AT(vertex(*cross, 1), -16, 40) << "a cross line of no length is 16 long";
  const cad::Text* title = text(*doc, "BEARING STATEMENT");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->height, 0.4, 1e-6);
  EXPECT_NEAR(text(*doc, "CH:00/000")->height, 0.2, 1e-6);
  const cad::LwPolyline* top = lineFrom(*doc, {50, 10});
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(vertex(*top, 1).x, 62.2, kEps) << "the table keeps its size";
  EXPECT_NEAR(text(*doc, "2")->insertion.y, 9.0 - 0.35, kEps) << "rows one under the other";

  // Again, colour "256" and no carriageway: the drawing keeps the first plan on PlanX.
  again(w, "Plan");
  w.txtCarrage->setText("0");
  w.txtAqLand->setText("4");
  w.txtCol[2].setText("256");
  w.cmdDraw->press();
  EXPECT_EQ(w.txtPLName->text(), "PlanXX");
  doc = saved();
  EXPECT_FALSE(doc->layers().find("PlanX")->on);
  lines = roadLines(*doc, "PlanXX");
  ASSERT_EQ(lines.size(), 3u) << "centre line and the acquisition's two lines";
  EXPECT_EQ(lines[1]->color(), cad::kByLayer) << "colour 256";
  EXPECT_AT(vertex(*lines[1], 0), -0.2, 40);
  EXPECT_EQ(roadLines(*doc, "PlanX").size(), 3u);
}

// Corner (50, 10) and text size 0.2: the table's lines, title and rows; levels, detail labels
// with ticks; then the apex names in circles.
TEST_F(PlanDrawing, TheBearingStatementAndTheApexLabels) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "02-540", 45.5}, {"2", "02-640", 180}, {"3", "02-740.25", 0}});
  levels({{"02-540", 5.25f}, {"02-640", 123.4f}, {"02-700", 1}, {"02-740.25", std::nullopt}});
  w.cmdDraw->press();
  auto doc = saved();

  const cad::LwPolyline* top = lineFrom(*doc, {50, 10});
  ASSERT_NE(top, nullptr);
  EXPECT_AT(vertex(*top, 1), 62.2, 10);
  for (double b : {0.0, 1.1, 3.1, 4.2, 6.2, 8.2, 10.2, 12.2})
    EXPECT_TRUE(hasLine(*doc, {50 + b, 10}, {50 + b, 9.5})) << "border at " << b;
  EXPECT_TRUE(hasLine(*doc, {50, 9.5}, {62.2, 9.5})) << "the heading's bottom line";
  EXPECT_TRUE(hasLine(*doc, {50, 8}, {62.2, 8})) << "the last row's bottom line";
  const cad::Text* title = text(*doc, "BEARING STATEMENT");
  ASSERT_NE(title, nullptr);
  EXPECT_AT((Xy{title->insertion.x, title->insertion.y}), 50.76, 10.1);
  EXPECT_NEAR(title->height, 0.4, 1e-6);

  // The rows: heading, then one an apex 0.5 lower each, their texts in their cells.
  const auto rowAt = [&](double y) {
    Texts out;
    for (const cad::Text* t : all<cad::Text>(*doc))
      if (std::fabs(t->insertion.y - (y - 0.35)) < kEps && t->insertion.x >= 50) out.push_back(t->text);
    return out;
  };
  EXPECT_EQ(rowAt(10), (Texts{"APEX", "CHAINAGE", "DIST", "F.B.", "B.B.", "Deflection", "Included"}));
  EXPECT_EQ(rowAt(9.5), (Texts{"1", "02-540", "0", "45%%d30'", "-", "-", "-"}));
  EXPECT_EQ(rowAt(9), (Texts{"2", "02-640", "100.", "180%%d0'", "225%%d30'", "134%%d30'", "45%%d30'"}));
  EXPECT_EQ(rowAt(8.5), (Texts{"3", "02-740.25", "100.25", "0%%d0'", "0", "-", "-"}))
      << "a back bearing of 0 stays 0, a fore bearing of 0 is 0%%d0'";
  EXPECT_NEAR(text(*doc, "APEX")->insertion.x, 50.15, kEps);
  EXPECT_NEAR(text(*doc, "Included")->insertion.x, 60.35, kEps);

  // Levels at the apexes found in LSect, none where there is no row.
  const cad::Text* l0 = text(*doc, "05.250");
  ASSERT_NE(l0, nullptr);
  EXPECT_AT((Xy{l0->insertion.x, l0->insertion.y}), 0, 40);
  EXPECT_NEAR(l0->height, 0.19, 1e-6);
  ASSERT_NE(text(*doc, "123.400"), nullptr);
  ASSERT_NE(text(*doc, "00.000"), nullptr) << "a row without a level";
  EXPECT_EQ(text(*doc, "01.000"), nullptr);

  // Detail labels: chainage and bearing at the far end of the cross line with a tick.
  for (const char* t : {"CH:02/540", "FB:45.5", "CH:02/640.", "FB:180", "CH:02/740.25", "BB:0"})
    EXPECT_NE(text(*doc, t), nullptr) << t;
  // Apex 0's cross line points to the upper left (bearing -44.5): label and tick to its left.
  const double r = -44.5 * 3.14159265358979 / 180;
  const Xy e{7 * std::sin(r), 40 + 7 * std::cos(r)};
  const cad::Text* ch = text(*doc, "CH:02/540");
  EXPECT_AT((Xy{ch->insertion.x, ch->insertion.y}), e.x - 1.39, e.y + 0.11);
  const cad::Text* fb = text(*doc, "FB:45.5");
  EXPECT_AT((Xy{fb->insertion.x, fb->insertion.y}), e.x - 1.39, e.y + 0.11 - 0.44);
  const cad::LwPolyline* tick = lineFrom(*doc, e);
  ASSERT_NE(tick, nullptr);
  EXPECT_AT(vertex(*tick, 1), e.x - 1.5, e.y);
  // Apex 1's cross line points up and right (bisector (180 + 225.5) / 2 - 180 = 22.75): the label
  // right of the line's end, the tick to the right.
  const Xy p1 = vertex(*roadLines(*doc, "Plan")[0], 1);
  const double g = 22.75 * 3.14159265358979 / 180;
  const Xy e1{p1.x + 7 * std::sin(g), p1.y + 7 * std::cos(g)};
  const cad::Text* ch1 = text(*doc, "CH:02/640.");
  EXPECT_AT((Xy{ch1->insertion.x, ch1->insertion.y}), e1.x + 0.0255, e1.y + 0.04);
  EXPECT_AT(vertex(*lineFrom(*doc, e1), 1), e1.x + 1.5, e1.y);

  // "Apex Details" unticked: the apex's name in a circle beyond the cross line.
  again(w, "Names");
  w.chkApex->setValue(0);
  w.cmdDraw->press();
  doc = saved();
  const auto circles = all<cad::Circle>(*doc, "Names");
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_AT((Xy{circles[0]->center.x, circles[0]->center.y}), 7.4 * std::sin(r), 40 + 7.4 * std::cos(r));
  EXPECT_NEAR(circles[0]->radius, 0.4, 1e-6);
  Texts names;
  for (const cad::Text* t : all<cad::Text>(*doc, "Names"))
    if (t->text == "1" && t->insertion.x < 50) {
      EXPECT_AT((Xy{t->insertion.x, t->insertion.y}), circles[0]->center.x - 0.1, circles[0]->center.y - 0.1);
      names.push_back(t->text);
    }
  EXPECT_EQ(names, (Texts{"1"}));
}

// The bearing row in fixed cells, as a drawing holds it once saved and read again: the text size
// is the texts' height only, the degree texts as in the scaled row.
TEST_F(PlanDrawing, TheFixedBearingRowAsSavedAndReadBack) {
  auto doc = cad::Document::load(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf");
  const size_t before = all<cad::Entity>(*doc).size();
  plan::fixedBearingRow(doc->modelSpace(), 10, 20, {"2", "02-640", "100.", "180", "225.5", "0", "-"}, 0.4);
  doc->saveAs(dir / "row.dxf");
  const auto back = cad::Document::load(dir / "row.dxf");
  ASSERT_EQ(all<cad::Entity>(*back).size(), before + 7 + 9);

  const struct {
    const char* text;
    double x;
  } cells[] = {{"2", 10.25},        {"02-640", 12.15}, {"100.", 16.5}, {"180%%d0'", 19.7},
               {"225%%d30'", 23.6}, {"0", 27.6},       {"-", 31.6}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.text);
    const cad::Text* t = text(*back, c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_AT((Xy{t->insertion.x, t->insertion.y}), c.x, 19.4);
    EXPECT_NEAR(t->height, 0.4, 1e-9);
  }
  for (double b : {0.0, 2.0, 6.25, 9.2, 13.2, 17.2, 21.3, 25.0})
    EXPECT_TRUE(hasLine(*back, {10 + b, 20}, {10 + b, 19.2})) << "border at " << b;
  EXPECT_TRUE(hasLine(*back, {10, 19.2}, {35, 19.2})) << "the bottom border";
}

TEST(ApexLabel, TheMetresAreRoundedToTheLabelsDecimalsBeforeTheKilometresAreSplitOff) {
  const struct {
    const char* chainage;
    bool first;
    const char* label;
  } cases[] = {{"02-540", true, "CH:02/540"},        {"02-540", false, "CH:02/540."},
               {"02-540.25", false, "CH:02/540.25"}, {"02-999.7", true, "CH:03/000"},
               {"02-999.996", false, "CH:03/000."},  {"00-005.4", true, "CH:00/005"}};
  for (const auto& c : cases) EXPECT_EQ(plan::apexChainageLabel(c.chainage, c.first), c.label) << c.chainage;
}

// Linear works stretched and turned along the leg, point features upright at their offsets,
// the attributes of each; a missing block drawing said once per feature, the rest drawn.
TEST_F(PlanDrawing, RoadsideSymbolsAlongTheLegsWithTheirAttributes) {
  const std::vector<Feature> features{
      {2, "00-040", 1, " CD-Work (Culvert)", 12.0f, "Hume pipe", 8.0f},
      {3, "00-150", 3, "Tree", -5.0f, "--", dao::Value()},
      {3, "00-160", 6, "Gate/Wall", 2.0f, "--", dao::Value()},
      {3, "00-170", 18, " Others", 3.0f, "Shrine", dao::Value()},
      {3, "00-250", 3, "Tree", 1.0f, "beyond the last apex", dao::Value()},
      {1, "00-050", 7, "crust", 40.0f, "--", dao::Value()},
  };
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 0}, {"2", "00-100", 90}, {"3", "00-200", 0}}, features);
  w.cmdDraw->press();
  EXPECT_TRUE(s.shown().empty());
  auto doc = saved();

  const auto culverts = blocks(*doc, "CD-Work");
  ASSERT_EQ(culverts.size(), 1u);
  const cad::BlockReference& c = *culverts[0];
  EXPECT_AT((Xy{c.insertion.x, c.insertion.y}), 0, 44);
  EXPECT_NEAR(c.xScale, 1.2, 1e-6);
  EXPECT_NEAR(c.yScale, 0.8, 1e-6);
  EXPECT_EQ(c.zScale, 1);
  EXPECT_NEAR(c.rotation, 1.5708, 1e-4);
  EXPECT_EQ(attributes(c), (Texts{"00-040", "Right - 12", "Hume pipe"}));
  EXPECT_EQ(c.layer(), "Plan");

  const auto trees = blocks(*doc, "Tree");
  ASSERT_EQ(trees.size(), 1u) << "the tree beyond the last apex is not drawn";
  EXPECT_AT((Xy{trees[0]->insertion.x, trees[0]->insertion.y}), 5, 50.5) << "0.5 left of the leg going east";
  EXPECT_EQ(trees[0]->rotation, 0);
  EXPECT_EQ(attributes(*trees[0]), (Texts{"00-150", "Left - 5", "Tree"})) << "the particular for a remark --";

  const auto others = blocks(*doc, "Other");
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(attributes(*others[0]), (Texts{"00-160", "Right - 2", "Gate/Wall"}));
  EXPECT_EQ(attributes(*others[1]), (Texts{"", "", ""})) << "code 18 gets no attributes";
  EXPECT_AT((Xy{others[0]->insertion.x, others[0]->insertion.y}), 6, 49.8);

  // Without a plotting scale the features take a tenth of their metres, as the legs do, and the
  // run goes on past them.
  again(w, "NoScale");
  w.cboHScale->setText("0");
  w.cmdDraw->press();
  EXPECT_TRUE(s.shown().empty());
  EXPECT_FALSE(w.settingsShown());
  doc = saved();
  std::vector<const cad::BlockReference*> placed;
  for (const cad::BlockReference* b : all<cad::BlockReference>(*doc, "NoScale")) placed.push_back(b);
  ASSERT_EQ(placed.size(), 5u) << "culvert, tree, two others, north arrow";
  EXPECT_EQ(placed[0]->name, "CD-Work");
  EXPECT_AT((Xy{placed[0]->insertion.x, placed[0]->insertion.y}), 0, 44);
  EXPECT_NEAR(placed[0]->xScale, 1.2, 1e-6);
}

// Without the tree's block drawing: said for each tree, everything else drawn; without the north
// arrow's, nothing said.
TEST_F(PlanDrawing, AMissingBlockDrawingIsSaidForEachFeatureAndTheRestIsDrawn) {
  forms::ScriptedUi s2;
  const std::vector<Feature> three{{3, "00-010", 3, "Tree", 1.0f, "--", dao::Value()},
                                   {3, "00-020", 3, "Tree", 1.0f, "--", dao::Value()},
                                   {2, "00-030", 2, " Minor Bridge", 6.0f, "--", 10.0f},
                                   {3, "00-040", 3, "Tree", 1.0f, "--", dao::Value()}};
  frmPlan& w2 = open({{"1", "00-000", 0}, {"2", "00-100", 90}}, three);
  fs::remove(program / "Tree.dxf");
  fs::remove(program / "North.dxf");  // no north arrow: nothing said
  s2.expect(kMissingBlock).expect(kMissingBlock).expect(kMissingBlock);
  w2.cmdDraw->press();
  EXPECT_TRUE(s2.scriptDone());
  EXPECT_FALSE(w2.settingsShown()) << "the run is complete";
  auto doc = saved();
  EXPECT_TRUE(blocks(*doc, "Tree").empty());
  ASSERT_EQ(blocks(*doc, "Brdg").size(), 1u);
  EXPECT_EQ(attributes(*blocks(*doc, "Brdg")[0]), (Texts{"00-030", "Right - 6", " Minor Bridge"}));
  EXPECT_TRUE(blocks(*doc, "North").empty());
  EXPECT_EQ(roadLines(*doc, "Plan").size(), 1u) << "the plan is complete";
}

// Nothing is drawn, opened or saved when the range or the layer name cannot be drawn, or when
// the drawing cannot be bound; a failure midway keeps and saves what was drawn and the panel.
TEST_F(PlanDrawing, RefusalsTouchNothingAndAFailureMidwayKeepsWhatWasDrawn) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 0}, {"2", "00-100", 90}, {"3", "00-200", 0}});
  const std::string before = readFile(dir / "LRod.dxf");
  w.cboFrom->setListIndex(1);  // 00-100
  w.cboTo->setListIndex(0);    // 00-100: no later apex
  s.expect("Select From and To Apex Chainages of the Plan...");
  w.cmdDraw->press();
  w.cboTo->setListIndex(1);
  w.txtPLName->setText("A/B");
  s.expect("The layer name A/B cannot name a layer of the drawing: *");
  w.cmdDraw->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(readFile(dir / "LRod.dxf"), before);
  for (const auto& d : cad::application().documents()) EXPECT_NE(d->name(), "LRod.dxf") << "never opened";
  EXPECT_TRUE(w.settingsShown());

  // A block drawing that lacks its attributes ends the run: what was drawn is saved.
  {
    cad::Document bare;
    bare.modelSpace().addCircle({0, 0, 0}, 0.1);
    bare.saveAs(program / "Wel.dxf");
  }
  road::DbRoad.execute(
      "INSERT INTO Othr (Tno, Sno, Chn, Code, Remk, RemNum, RemTx) VALUES (3, 1, '00-150', 5, 'Well', 2, "
      "'--')");
  w.txtPLName->setText("Plan");
  s.expect("Subscript out of range");
  w.cmdDraw->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_TRUE(w.settingsShown()) << "the panel stays open after a failure";
  auto doc = saved();
  EXPECT_EQ(blocks(*doc, "Wel").size(), 1u);
  EXPECT_NE(text(*doc, "BEARING STATEMENT"), nullptr);
  EXPECT_TRUE(roadLines(*doc, "Plan").empty()) << "the centre line comes after the features";

  // LRod.dxf missing: its message, and nothing else happens.
  fs::remove(dir / "LRod.dxf");
  cad::application().closeAll();
  s.expect("LRod.dxf drawing file is not found in the specific project directory");
  w.cmdDraw->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_FALSE(fs::exists(dir / "LRod.dxf"));
}

// The start point and the table corner picked in the drawing: "#0.####"; Esc keeps the boxes.
TEST_F(PlanDrawing, PointPicksFillTheBoxesAndEscKeepsThem) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 0}, {"2", "00-100", 0}});
  picker.point(1234.567891, 40).point(-2.5, 0.00004).escape().escape();
  w.cmdPick->press();
  EXPECT_EQ((Texts{w.txtXCor->text(), w.txtYCor->text()}), (Texts{"1234.5679", "40."}));
  w.cmdPickT->press();
  EXPECT_EQ((Texts{w.txtTXCor->text(), w.txtTYCor->text()}), (Texts{"-2.5", "0."}));
  w.cmdPick->press();
  w.cmdPickT->press();
  EXPECT_EQ((Texts{w.txtXCor->text(), w.txtYCor->text(), w.txtTXCor->text(), w.txtTYCor->text()}),
            (Texts{"1234.5679", "40.", "-2.5", "0."}));
  EXPECT_EQ(picker.prompts(),
            (Texts{"Enter/Pick start point for Plan : ", "Enter/Pick Upper Left point for Table: ",
                   "Enter/Pick start point for Plan : ", "Enter/Pick Upper Left point for Table: "}));
  EXPECT_EQ(road::AcadDoc->name(), "LRod.dxf");
  EXPECT_TRUE(s.shown().empty());

  // "...." binds the drawing and does nothing else.
  cad::application().closeAll();
  w.cmdConnect->press();
  EXPECT_EQ(road::AcadDoc->name(), "LRod.dxf");
  EXPECT_EQ(readFile(dir / "LRod.dxf"), readFile(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf"));
}

class PolylineBearings : public PlanDrawing {
 protected:
  // A polyline through these points in LRod.dxf (and a line), the window open on one apex.
  frmPlan& withPolylines(const std::vector<std::vector<double>>& polylines) {
    frmPlan& w = open({{"1", "00-000", 0}, {"2", "00-100", 0}});
    auto lrod = cad::Document::load(dir / "LRod.dxf");
    for (const auto& xy : polylines)
      handles.push_back(lrod->modelSpace().addLightWeightPolyline(xy).handle());
    line = lrod->modelSpace().addLine({0, 0, 0}, {5, 5, 0}).handle();
    lrod->saveAs(dir / "LRod.dxf");
    w.cmdCan->press();
    return w;
  }
  Texts column(const frmPlan& w, int c) {
    Texts out;
    for (int r = 1; r < w.MSFG->rows(); ++r) out.push_back(w.MSFG->textMatrix(r, c));
    return out;
  }
  std::vector<std::string> handles;
  std::string line;
};

constexpr const char* kStartPrompt = "Enter Starting Chainage(Format = 00-000)...";

TEST_F(PolylineBearings, GetPLineMakesARowAVertex) {
  forms::ScriptedUi s;
  frmPlan& w = withPolylines({{0, 0, 0, 100}});
  w.cmdEdit->press();
  picker.select(std::vector<std::string>{line, handles[0]});
  s.answerInput(kStartPrompt, "00-000").expect("All Bearings are Calculated.");
  w.Command1->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(picker.prompts(), (Texts{cad::kSelectPrompt})) << "the prompt says how the pick ends";
  EXPECT_EQ(w.MSFG->rows(), 3);
  EXPECT_EQ(rowTexts(*w.MSFG, 1, 0, 5), (Texts{"1", "1", "00-000", "--", "0", "-"}))
      << "B.B. keeps what it held";
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 1, 5), (Texts{"2", "00-100", "100", "", "180"}));
  EXPECT_EQ(road::AcadDoc->selectionSets().count(), 0) << "the selection set is removed after use";
  EXPECT_TRUE(w.editMode());
}

// Ctrl+Enter on "Set && Draw", in view mode: the bearings of the legs in every direction, the
// lengths rounded to whole metres (halves to even).
TEST_F(PolylineBearings, CtrlEnterOnSetAndDrawTakesTheLegsBearingsAndRoundedLengths) {
  forms::ScriptedUi s;
  frmPlan& w = withPolylines({{0, 0, 10, 0, 0, 0, -10, -10, 0, -20, -10, -10}, {0, 0, 0, 12.5, 0, 26}});
  picker.select(std::vector<std::string>{handles[0]});
  s.answerInput(kStartPrompt, "01-000").expect("All Bearings are Calculated.");
  forms::sim::pressKey(w.cmdSet, forms::key::Return, forms::CtrlMask);
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(column(w, plan::kFB), (Texts{"90", "270", "225", "135", "315", ""}));
  EXPECT_EQ(column(w, plan::kBB), (Texts{"-", "270", "90", "45", "315", "135"}));
  EXPECT_EQ(column(w, plan::kDist), (Texts{"--", "10", "10", "14", "14", "14"}));
  EXPECT_EQ(column(w, plan::kChainage), (Texts{"01-000", "01-010", "01-020", "01-034", "01-048", "01-062"}));
  EXPECT_EQ(column(w, plan::kApex), (Texts{"1", "2", "3", "4", "5", "6"}));

  picker.select(std::vector<std::string>{handles[1]});
  s.answerInput(kStartPrompt, "00-000").expect("All Bearings are Calculated.");
  forms::sim::pressKey(w.cmdSet, forms::key::Return, forms::CtrlMask);
  EXPECT_EQ(column(w, plan::kDist), (Texts{"--", "12", "14"})) << "12.5 and 13.5";
  EXPECT_EQ(column(w, plan::kChainage), (Texts{"00-000", "00-012", "00-026"}));
}

// The alignment drawn in the program's drawing window, then read by "Get PLine" with its
// selection made there by a click on the leg and Enter.
TEST_F(PolylineBearings, GetPLineReadsAnAlignmentDrawnInTheDrawingWindow) {
  forms::ScriptedUi s;
  frmPlan& w = withPolylines({});
  ASSERT_TRUE(road::ConAcad("LRod", road::PrjPath));
  road::startDrawingWindow();
  road::addPolylineCommand();
  cad::DrawingWindow& dw = *road::drawingWindow();
  dw.QWidget::show();
  drawinginput::zoomTo(dw, 5, 0, 50);
  QPushButton* command = drawinginput::commandButton(dw, "Polyline");
  ASSERT_NE(command, nullptr);
  command->click();
  drawinginput::clickAt(dw, 0, 0);
  drawinginput::clickAt(dw, 0, 100);
  drawinginput::key(dw, Qt::Key_Return);
  const auto lrod = saved();
  const cad::Entity& drawn = lrod->modelSpace().item(lrod->modelSpace().count() - 1);
  ASSERT_EQ(drawn.kind(), cad::EntityKind::LwPolyline);
  EXPECT_EQ(static_cast<const cad::LwPolyline&>(drawn).coordinates(), (std::vector<double>{0, 0, 0, 100}));

  w.cmdEdit->press();
  drawinginput::pickWhenAsked(dw, {{0, 50}});
  s.answerInput(kStartPrompt, "00-000").expect("All Bearings are Calculated.");
  w.Command1->press();
  EXPECT_TRUE(s.scriptDone());
  ASSERT_EQ(w.MSFG->rows(), 3);
  EXPECT_EQ(rowTexts(*w.MSFG, 1, 1, 4), (Texts{"1", "00-000", "--", "0"}));
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 1, 5), (Texts{"2", "00-100", "100", "", "180"}));
  delete road::drawingWindow();
}

TEST_F(PolylineBearings, CancelNothingSelectedAndNoDrawingLeaveTheGrid) {
  forms::ScriptedUi s;
  frmPlan& w = withPolylines({{0, 0, 0, 100}});
  const Texts before = rowTexts(*w.MSFG, 2, 0, 7);
  picker.select(std::vector<std::string>{handles[0]});
  s.answerInput(kStartPrompt, std::nullopt).expect("You Cancel the process...");
  forms::sim::pressKey(w.cmdSet, forms::key::Return, forms::CtrlMask);
  picker.select(std::vector<std::string>{line});
  s.expect("No Polyline is Selected...");
  forms::sim::pressKey(w.cmdSet, forms::key::Return, forms::CtrlMask);
  picker.escape();
  s.expect("No Polyline is Selected...");
  forms::sim::pressKey(w.cmdSet, forms::key::Return, forms::CtrlMask);
  fs::remove(dir / "LRod.dxf");
  cad::application().closeAll();
  s.expect("LRod.dxf drawing file is not found in the specific project directory");
  forms::sim::pressKey(w.cmdSet, forms::key::Return, forms::CtrlMask);
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(w.MSFG->rows(), 3);
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 0, 7), before);
}

// Every cross-section reading as a point along the road: at its chainage along the legs, its
// offset square to the road (left negative), its ground level as height.
class SectionPoints : public PlanDrawing {
 protected:
  struct Reading {
    const char *chn, *side;
    float oft;
    std::optional<float> grl;
  };
  void readings(const std::vector<Reading>& rows) {
    for (const Reading& r : rows)
      road::DbRoad.execute("INSERT INTO CSect (Chn, Side, Oft, Grl) VALUES (?, ?, ?, ?)",
                           {dao::Value(r.chn), dao::Value(r.side), dao::Value(r.oft),
                            r.grl ? dao::Value(*r.grl) : dao::Value()});
  }
  std::vector<cad::Point3> points() {
    std::vector<cad::Point3> out;
    for (const cad::PointEntity* p : all<cad::PointEntity>(*saved())) out.push_back(p->position);
    return out;
  }
  static void expectPoints(const std::vector<cad::Point3>& got, const std::vector<cad::Point3>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, kEps);
      EXPECT_NEAR(got[i].y, want[i].y, kEps);
      EXPECT_NEAR(got[i].z, want[i].z, 1e-5);
    }
  }
};

TEST_F(SectionPoints, ReadingsLieAtTheirChainagesAndOffsetsAlongTheApexes) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 90}, {"2", "00-100", 0}, {"3", "00-200", 45}});
  w.cmdCan->press();
  readings({{"00-000", "C", 0, 100},
            {"00-050", "C", 0, 101},
            {"00-050", "L", 5, 102},
            {"00-050", "R", 5, 103},
            {"00-100", "L", 2, 104},
            {"00-150", "C", 0, 105},
            {"00-250", "C", 0, 106}});
  w.cmd3D->press();
  EXPECT_TRUE(s.shown().empty());
  // Index order: chainage, then C, L, R. The leg east to 00-100, then north; past the last apex
  // the last leg goes on. At an apex the offset is square to the arriving leg.
  expectPoints(points(), {{0, 0, 100},
                          {50, 0, 101},
                          {50, 5, 102},
                          {50, -5, 103},
                          {100, 2, 104},
                          {100, 50, 105},
                          {100, 150, 106}});
}

TEST_F(SectionPoints, TheFirstApexLiesAtTheOriginWhateverItsChainage) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "02-000", 0}, {"2", "02-100", 90}});
  readings(
      {{"01-990", "C", 0, 99}, {"02-000", "R", 3, 100}, {"02-050", "C", 0, 101}, {"02-150", "C", 0, 102}});
  w.cmd3D->press();
  expectPoints(points(), {{0, -10, 99}, {3, 0, 100}, {0, 50, 101}, {0, 150, 102}});
}

TEST_F(SectionPoints, AReadingWithoutALevelStopsTheRunNamingIt) {
  forms::ScriptedUi s;
  frmPlan& w = open({{"1", "00-000", 90}, {"2", "00-100", 0}});
  s.expect("There is no records...");
  w.cmd3D->press();
  readings({{"00-000", "C", 0, 100},
            {"00-020", "C", 0, 101},
            {"00-020", "L", 4.5, std::nullopt},
            {"00-040", "C", 0, 102}});
  s.expect("There is no ground level at chainage 00-020, side L, offset 4.5: *");
  w.cmd3D->press();
  EXPECT_TRUE(s.scriptDone());
  expectPoints(points(), {{0, 0, 100}, {20, 0, 101}});
}

// A drawn plan with its symbols opens in another DXF library without complaint.
TEST_F(PlanDrawing, ADrawnPlanPassesTheIndependentAudit) {
  if (!testsupport::haveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not available";
  forms::ScriptedUi s;
  std::vector<Feature> features;
  for (int code = 1; code <= 6; ++code)
    features.push_back({2, "00-0" + std::to_string(10 + code), code, "work", 5.0f, "--", 4.0f});
  for (int code = 1; code <= 18; ++code)
    features.push_back({3, "00-1" + std::to_string(10 + code), code, "point", -3.0f, "rem", dao::Value()});
  frmPlan& w = open({{"1", "00-000", 10}, {"2", "00-100", 80}, {"3", "00-200", 30}}, features);
  w.txtCarrage->setText("7");
  w.txtAqLand->setText("30");
  w.cmdDraw->press();
  EXPECT_TRUE(s.shown().empty());
  EXPECT_EQ(all<cad::BlockReference>(*saved()).size(), 25u);
  EXPECT_EQ(testsupport::ezdxfAudit({dir / "LRod.dxf"}), "");
}

}  // namespace
}  // namespace plantest
