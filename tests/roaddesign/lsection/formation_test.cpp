// The formation drawn on the longitudinal section: from a stored vertical-curve design (its
// marks, grades, curve symbols and the check of the stored levels) or from the table's F.R.L.
// column. Every sheet is drawn through the window and read back from the saved LRod.dxf; the
// designs are written straight into VCur.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "platform/cad/application.h"
#include "platform/cad/document.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/lsection/formation.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/roadsheet.h"
#include "roaddesign/lsection/vcurve.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "saved_sheet.h"
#include "shared/project/acad.h"

namespace fs = std::filesystem;

namespace {

using lsectiontest::expectNear;
using lsectiontest::Sheet;
using lsectiontest::sheetOn;

constexpr double kPi = 3.14159265358979;

struct Point {
  const char* chn;
  const char* kind;
  float ffrl, frl, g1, yn;
};

// Three curves between grade points: a crest of 100 m at 01-000 (its start and end no
// cross-section), a sag of 100 m at 01-250 (start and end on cross-sections) and a crest of
// 10 m at 01-450.
const std::vector<Point> kDesign = {
    {"00-800", "G", 100, 100, 0, 0},
    {"00-850", "G", 100, 100, 0, 0},
    {"00-950", "S", 99.5f, 99.5f, -0.5f, 0},
    {"00-975", "C", 99.3f, 99.375f, -0.5f, 0.075f},
    {"01-000", "A", 98.95f, 99.25f, -0.5f, 0.3f},
    {"01-025", "C", 98.7f, 98.8f, -0.5f, 0.1f},
    {"01-050", "E", 98.5f, 98.5f, -0.5f, 0},
    {"01-150", "G", 98.52f, 98.52f, 0.02f, 0},
    {"01-200", "S", 98.53f, 98.53f, 0.02f, 0},
    {"01-250", "A", 98.74f, 98.54f, 0.02f, -0.2f},
    {"01-300", "E", 98.9f, 98.9f, 0.02f, 0},
    {"01-400", "G", 99.9f, 99.9f, 1, 0},
    {"01-445", "S", 100.35f, 100.35f, 1, 0},
    {"01-450", "A", 100.39f, 100.4f, 1, 0.01f},
    {"01-455", "E", 100.38f, 100.38f, 1, 0},
    {"01-600", "G", 99, 99, -0.9f, 0},
};

std::string chainage(int m) {
  char chn[16];
  std::snprintf(chn, sizeof chn, "%02d-%03d", m / 1000, m % 1000);
  return chn;
}

// Cross-sections every 20 m from `from` to `to`, ground 97; a section on a design point holds
// that point's final level (as attached), the others 99.5.
std::vector<quantitiestest::Section> sections(const std::vector<Point>& design, int from = 800,
                                              int to = 1600) {
  std::map<std::string, float> attached;
  for (const Point& p : design) attached[p.chn] = p.ffrl;
  std::vector<quantitiestest::Section> out;
  for (int m = from; m <= to; m += 20) {
    const std::string chn = chainage(m);
    const float frl = attached.count(chn) ? attached[chn] : 99.5f;
    out.push_back({chn, {{"Grl", 97.0f}, {"Frl", frl}}, {{"C", 0, 97, frl}}});
  }
  return out;
}

class Formation : public quantitiestest::QuantitiesFixture {
 protected:
  void TearDown() override {
    QuantitiesFixture::TearDown();
    lsectiontest::closeDrawings();
  }

  frmLSect& open(const std::vector<Point>& design = kDesign,
                 const std::vector<quantitiestest::Section>& secs = sections(kDesign)) {
    dir_ = openProject("P", secs);
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", dir_ / "LRod.dxf");
    store(design);
    forms::ScriptedUi s;
    return forms::get<frmLSect>();
  }

  static void store(const std::vector<Point>& design) {
    road::DbRoad.execute("Delete From VCur");
    int sno = 1;
    for (const Point& p : design)
      road::DbRoad.execute(
          "Insert Into VCur (SNo, Chn, FFrl, Frl, G1, Yn, Remk) Values (?, ?, ?, ?, ?, ?, ?)",
          {sno++, p.chn, p.ffrl, p.frl, p.g1, p.yn, p.kind});
  }

  // Shows the range and draws it; the messages shown, and the sheet as saved.
  Sheet draw(frmLSect& w, const std::string& from, const std::string& to) {
    w.cboFrChn->setText(from);
    w.cboToChn->setText(to);
    forms::ScriptedUi s;
    w.cmdShow_Click();
    w.txtDtm->setText("97");
    w.cmdDrawLSect->press();
    file_ = cad::Document::load(dir_ / "LRod.dxf");
    return sheetOn(*file_, w.txtPLName->text());
  }

  // Draws the range shown, with the formation notice or without any message.
  void drawNoticed(frmLSect& w, bool noticed) {
    forms::ScriptedUi s;
    if (noticed) s.expect(lsection::kFormationNotice);
    w.cmdDrawLSect->press();
  }

  std::vector<const cad::Arc*> arcs(const std::string& layer) const {
    return lsectiontest::entitiesOn<cad::Arc>(*file_, layer, cad::EntityKind::Arc);
  }
  std::vector<const cad::Circle*> circles(const std::string& layer) const {
    return lsectiontest::entitiesOn<cad::Circle>(*file_, layer, cad::EntityKind::Circle);
  }

  fs::path dir_;
  std::unique_ptr<cad::Document> file_;
};

// A text centred on (x, y) with the band texts' width.
void expectCentred(const Sheet& s, const std::string& text, double x, double y) {
  SCOPED_TRACE(text);
  for (const cad::Text* t : s.named(text))
    if (std::abs(t->alignmentPoint.x - x) < 1e-6 && std::abs(t->alignmentPoint.y - y) < 1e-9) {
      EXPECT_EQ(t->horizontalAlignment, 1);
      EXPECT_EQ(t->verticalAlignment, 2);
      EXPECT_DOUBLE_EQ(t->widthFactor, 0.81);
      return;
    }
  ADD_FAILURE() << "not centred on " << x << ", " << y;
}

// The sheet of the whole design at 1:1000 / 1:100 with datum 97: a chainage c stands at
// (c - 800) / 10, a level z at z - 97.
TEST_F(Formation, CurveModeDrawsMarksGradesCurvesAndTheDashedLine) {
  frmLSect& w = open();
  w.txtCol[1].setText("5");
  const Sheet s = draw(w, "00-800", "01-600");
  const std::string layer = w.txtPLName->text();

  // Grade lines and their labels, centred on each stretch.
  expectCentred(s, "G=Flat", 2.5, -5.47);  // g 0
  expectCentred(s, "L=50.00m.", 2.5, -5.74);
  expectCentred(s, "G=1:200.00", 10, -5.47);  // g -0.5
  expectCentred(s, "L=100.00m.", 10, -5.74);
  expectCentred(s, "G=Flat", 30, -5.47);  // g 0.02: 1 in 5000
  expectCentred(s, "L=100.00m.", 30, -5.74);
  expectCentred(s, "G=1:100.00", 55, -5.47);
  EXPECT_EQ(s.named("G=Flat").size(), 3u);
  const std::vector<double> falling = {5, -4.8, 15, -5.3}, rising = {0, -5.3, 5, -4.8};
  int fallingLines = 0, risingLines = 0;
  for (const cad::LwPolyline* l : s.lines) {
    const auto c = l->coordinates();
    if (c.size() != 4) continue;
    auto same = [&](const std::vector<double>& want) {
      for (size_t i = 0; i < 4; ++i)
        if (std::abs(c[i] - want[i]) > 1e-9) return false;
      return true;
    };
    fallingLines += same(falling);
    risingLines += same(rising);
  }
  EXPECT_EQ(fallingLines, 1) << "a falling grade runs down to the dividing line";
  EXPECT_EQ(risingLines, 1);

  // Ticks at grade points, curve starts and ends; none at an apex.
  std::vector<double> ticks;
  for (const cad::LwPolyline* t : s.verticals(-4.8, -5.3)) ticks.push_back(t->coordinates()[0]);
  std::sort(ticks.begin(), ticks.end());
  expectNear(ticks, {0, 5, 15, 25, 35, 40, 50, 60, 64.5, 65.5, 80});

  // Apex of the crest: its mark on the grade lines' level, square, leader and labels.
  const double ay = 99.25 - 97;
  ASSERT_TRUE(s.at("CH:01/000", 19.9, ay + 0.5));
  const cad::Text* ch = s.at("CH:01/000", 19.9, ay + 0.5);
  EXPECT_DOUBLE_EQ(ch->widthFactor, 0.9);
  EXPECT_NEAR(ch->rotation, kPi / 2, 1e-12);
  EXPECT_TRUE(s.at("RL:99.250", 20.3, ay + 0.5));
  bool square = false;
  for (const cad::LwPolyline* l : s.lines)
    if (l->closed && l->coordinates().size() == 8)
      square = square || (std::abs(l->coordinates()[0] - 19.925) < 1e-6 &&
                          std::abs(l->coordinates()[1] - (ay - 0.075)) < 1e-5);
  EXPECT_TRUE(square);
  EXPECT_EQ(s.verticals(ay, ay + 2).size(), 1u) << "the apex's leader";
  // A curve start's mark stands on its final level: circle, no square.
  EXPECT_TRUE(s.at("RL:99.500", 14.9 + 0.4, 99.5 - 97 + 0.5));
  EXPECT_TRUE(s.at("CH:00/950", 14.9, 99.5 - 97 + 0.5));

  // Curve starts and ends that are no cross-section get their chainage and level in the bands.
  for (const char* t : {"00/950", "01/050"}) {
    SCOPED_TRACE(t);
    const double x = (t[1] == '0' ? 950 - 800 : 1050 - 800) / 10.0 + 0.1;
    ASSERT_TRUE(s.at(t, x, -7.1));
    EXPECT_DOUBLE_EQ(s.at(t, x, -7.1)->widthFactor, 0.81);
  }
  EXPECT_TRUE(s.at("99.500", 15.1, -3.5));
  EXPECT_TRUE(s.at("98.500", 25.1, -3.5));
  EXPECT_EQ(s.named("01/200").size(), 1u) << "a curve start on a cross-section: only the row's own";
  EXPECT_EQ(circles(layer).size(), 6u);

  // Curve symbols: the crest rises to -4.8, the sag hangs to -5.3, the short one is a half circle.
  const auto a = arcs(layer);
  ASSERT_EQ(a.size(), 3u);
  const double r = 25 + 0.15;
  EXPECT_NEAR(a[0]->center.x, 20, 1e-9);
  EXPECT_NEAR(a[0]->center.y, -(r + 4.8), 1e-9);
  EXPECT_NEAR(a[0]->radius, r, 1e-9);
  EXPECT_NEAR(a[0]->startAngle, std::atan((r - 0.5) / 5), 1e-12);
  EXPECT_NEAR(a[0]->endAngle, kPi - std::atan((r - 0.5) / 5), 1e-12);
  EXPECT_NEAR(a[1]->center.x, 45, 1e-9);
  EXPECT_NEAR(a[1]->center.y, r - 5.3, 1e-9);
  EXPECT_NEAR(a[1]->startAngle, kPi + std::atan((r - 0.47) / 5), 1e-12);
  EXPECT_NEAR(a[1]->endAngle, 2 * kPi - std::atan((r - 0.47) / 5), 1e-12);
  EXPECT_NEAR(a[2]->center.x, 65, 1e-9);
  EXPECT_NEAR(a[2]->center.y, -5.3, 1e-9);
  EXPECT_NEAR(a[2]->radius, 0.5, 1e-9);
  EXPECT_NEAR(a[2]->startAngle, 0, 1e-12);
  EXPECT_NEAR(a[2]->endAngle, kPi, 1e-12);
  expectCentred(s, "L=100.0m", 20, -5.6);
  expectCentred(s, "L=100.0m", 45, -5.6);
  expectCentred(s, "L=10.0m", 65, -5.6);

  // The formation line through every point, dashed, in the formation colour.
  const auto p = s.profiles();
  ASSERT_FALSE(p.empty());
  const cad::LwPolyline* line = p.back();
  EXPECT_EQ(line->linetype(), "DASHED");
  EXPECT_EQ(line->color(), 5);
  ASSERT_EQ(line->coordinates().size(), 2 * kDesign.size());
  EXPECT_NEAR(line->coordinates()[0], 0, 1e-9);
  EXPECT_NEAR(line->coordinates()[1], 3, 1e-5);
  EXPECT_NEAR(line->coordinates()[8], 20, 1e-9);
  EXPECT_NEAR(line->coordinates()[9], 98.95 - 97, 1e-5) << "the final level, not the apex's";
  EXPECT_NEAR(line->coordinates().back(), 2, 1e-5);
}

TEST_F(Formation, GradesInPercentWhenTheRatioIsNotAsked) {
  frmLSect& w = open();
  w.chkGrade->setValue(0);
  const Sheet s = draw(w, "00-800", "01-600");
  expectCentred(s, "G=-0.50%", 10, -5.47);
  expectCentred(s, "G=0.00%", 2.5, -5.47);
  expectCentred(s, "G=0.02%", 30, -5.47);
  EXPECT_FALSE(s.text("G=Flat"));
}

// The line starts one point before the range and ends at the first point at or beyond its end;
// a range beginning inside a curve draws that curve from its real start.
TEST_F(Formation, TheRowsTakenFollowTheRange) {
  frmLSect& w = open();
  {
    const Sheet s = draw(w, "00-900", "01-100");  // the sheet starts at 00-900
    const auto line = s.profiles().back()->coordinates();
    ASSERT_EQ(line.size(), 2u * 7) << "00-850 to 01-150";
    EXPECT_NEAR(line.front(), -5, 1e-9);
    EXPECT_NEAR(line[line.size() - 2], 25, 1e-9);
    EXPECT_TRUE(s.text("CH:00/850"));
    EXPECT_FALSE(s.text("CH:00/800"));
    EXPECT_FALSE(s.text("CH:01/200"));
    EXPECT_FALSE(s.text("L=50.00m.")) << "the first row taken closes no stretch";
  }
  {
    const Sheet s = draw(w, "01-030", "01-100");  // the sheet starts at 01-040
    const auto line = s.profiles().back()->coordinates();
    ASSERT_EQ(line.size(), 2u * 3) << "01-025, the curve's end and 01-150";
    const auto a = arcs(w.txtPLName->text());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_NEAR(a[0]->center.x, -4, 1e-9) << "from 00-950, before the range, to 01-050";
    EXPECT_NEAR(a[0]->center.y, -(25.15 + 4.8), 1e-9) << "a crest, from its apex before the range";
    expectCentred(s, "L=100.0m", -4, -5.6);
  }
  {
    const Sheet s = draw(w, "00-700", "00-820");  // a range beginning before the design
    EXPECT_TRUE(s.text("CH:00/800"));
    EXPECT_TRUE(s.text("CH:00/850")) << "the first point at or beyond the end";
    EXPECT_FALSE(s.text("CH:00/950"));
  }
}

// Rows the design does not usually hold: two grade points at one chainage, a curve without an
// apex, and a curve end without any curve start.
TEST_F(Formation, UnusualRowsDrawWhatTheyCan) {
  const std::vector<Point> design = {
      {"00-800", "G", 100, 100, 0, 0},
      {"00-810", "E", 100, 100, 0, 0},
      {"00-850", "G", 100.2f, 100.2f, 0.5f, 0},
      {"00-850", "G", 100.2f, 100.2f, 0.5f, 0},
      {"00-860", "S", 100.25f, 100.25f, 0.5f, 0},
      {"00-900", "E", 100.4f, 100.4f, 0.5f, 0},
      {"00-960", "G", 100.4f, 100.4f, 0, 0},
  };
  frmLSect& w = open(design, sections(design, 800, 1000));
  w.cboFrChn->setText("00-800");
  w.cboToChn->setText("01-000");
  {
    forms::ScriptedUi s;
    w.cmdShow_Click();
  }
  w.txtDtm->setText("97");
  {
    forms::ScriptedUi s;
    s.expect(
        "The drawing of the sheet G-00-800-01-000 left out: the symbol of the curve ending at 00-810 (no "
        "curve start before it).");
    w.cmdDrawLSect->press();
  }
  file_ = cad::Document::load(dir_ / "LRod.dxf");
  const Sheet s = sheetOn(*file_, w.txtPLName->text());
  EXPECT_EQ(s.named("G=1:200.00").size(), 2u) << "00-810 to 00-850 and 00-850 to 00-860; none of no length";
  expectCentred(s, "L=40.00m.", 3, -5.74);
  expectCentred(s, "L=10.00m.", 5.5, -5.74);
  EXPECT_FALSE(s.text("L=0.00m."));
  EXPECT_EQ(s.verticals(-5.3, -4.8).size(), 2u)
      << "the first row's and the stretch of no length's grade lines";
  const auto a = arcs(w.txtPLName->text());
  ASSERT_EQ(a.size(), 1u) << "only the curve with a start";
  const double r = 4 + 0.15;
  EXPECT_NEAR(a[0]->center.x, 8, 1e-9);
  EXPECT_NEAR(a[0]->center.y, r - 5.3, 1e-9) << "no apex: the down form";
  EXPECT_NEAR(a[0]->startAngle, kPi + std::atan((r - 0.47) / 2), 1e-12);
  expectCentred(s, "L=40.0m", 8, -5.6);
}

// The stored levels are checked against the design at every point that is a cross-section: the
// same to the nearest 0.005, or the final level rounded with the main window's step.
TEST_F(Formation, StoredLevelsDisagreeingWithTheDesignBringTheNotice) {
  struct Case {
    float stored, final;
    const char* step;
    bool noticed;
  } cases[] = {
      {100.001f, 100.002f, "0.005", false}, {100.002f, 100.003f, "0.005", true},
      {98.95f, 98.953f, "0.01", false},  // attached with the step 0.01
      {98.95f, 98.953f, "0.005", true},     {98.955f, 98.953f, "0.005", false},
  };
  frmLSect& w = open();
  w.cboFrChn->setText("00-800");
  w.cboToChn->setText("01-600");
  {
    forms::ScriptedUi s;
    w.cmdShow_Click();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.stored));
    std::vector<Point> design = kDesign;
    design[4].ffrl = c.final;  // the apex at 01-000, a cross-section
    store(design);
    road::DbRoad.execute("Update LSect Set Frl = ? Where Chn = '01-000'", {c.stored});
    forms::get<frmMain>().cboRound->setText(c.step);
    drawNoticed(w, c.noticed);
  }
  // With the box unticked nothing is checked.
  w.chkFrl->setValue(0);
  drawNoticed(w, false);
}

// The stored levels are compared with the design as rounded by the main window's step as its box
// holds it: a step that is no number, or none a level's rounding can mean, is named and nothing is
// drawn; without the design (the box unticked) the step is not read.
TEST_F(Formation, ARoundingStepThatIsNoNumberDrawsNoCurveDesign) {
  frmLSect& w = open();
  w.cboFrChn->setText("00-800");
  w.cboToChn->setText("01-600");
  {
    forms::ScriptedUi s;
    w.cmdShow_Click();
  }
  const fs::path drawing = dir_ / "LRod.dxf";
  auto bytes = [&] {
    std::ifstream in(drawing, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  for (const char* typed : {"5mm", "&H1A", "1e38", "-1"}) {
    SCOPED_TRACE(typed);
    forms::get<frmMain>().cboRound->setText(typed);
    forms::ScriptedUi s;
    s.expect(std::string("Round Figer: \"") + typed + "\" *");
    w.cmdDrawLSect->press();
    ASSERT_TRUE(s.scriptDone());
    EXPECT_TRUE(s.shown().back().ends_with(" Nothing was drawn."));
    EXPECT_EQ(bytes(), before);
  }
  w.chkFrl->setValue(0);
  drawNoticed(w, false);
  EXPECT_NE(bytes(), before) << "drawn from the table";
}

// A design saved and attached with the main window's step draws without the notice, also where
// the step's rounding and the nearest 0.005 differ.
TEST_F(Formation, AFreshAttachDrawsWithoutTheNotice) {
  frmLSect& w = open({});
  std::vector<lsection::ApexCells> apexes =
      lsection::apexCells({{"00-800", "", "100"}, {"01-000", "200", "104"}, {"01-200", "200", "102"}});
  apexes[1].lvc = "100";
  const lsection::Design d = lsection::design(5, apexes);
  ASSERT_EQ(d.rows.size(), 23u);
  for (const char* step : {"0.01", "0.005"}) {
    SCOPED_TRACE(step);
    forms::get<frmMain>().cboRound->setText(step);
    const lsection::CurveSaveResult r =
        lsection::saveAndAttach(road::DbRoad, d.rows, static_cast<float>(std::atof(step)));
    ASSERT_TRUE(r.attached) << r.message;
    w.cboFrChn->setText("00-800");
    w.cboToChn->setText("01-600");
    {
      forms::ScriptedUi s;
      w.cmdShow_Click();
    }
    drawNoticed(w, false);
  }
  // The apex's final level 103.625 stored as 103.62 with the step 0.01.
  forms::get<frmMain>().cboRound->setText("0.01");
  lsection::saveAndAttach(road::DbRoad, d.rows, 0.01f);
  dao::Recordset ls = road::DbRoad.openTable("LSect");
  ls.setIndex("Chn");
  ls.seek({"01-000"});
  ASSERT_FALSE(ls.noMatch());
  EXPECT_FLOAT_EQ(ls.get("Frl").toFloat(), 103.62f);
  ls.close();
  drawNoticed(w, false);
}

// Without a stored design, or with the box unticked, the line runs through the table's F.R.L.
// column, continuous, leaving out a chainage without a formation level.
TEST_F(Formation, TableModeDrawsTheTablesLineContinuous) {
  frmLSect& w = open();
  for (bool unticked : {false, true}) {
    SCOPED_TRACE(unticked ? "box unticked" : "no design");
    store(unticked ? kDesign : std::vector<Point>{});
    w.chkFrl->setValue(unticked ? 0 : 1);
    ASSERT_EQ(w.chkFLD->value(), 1);
    w.cboFrChn->setText("00-800");
    w.cboToChn->setText("00-880");
    {
      forms::ScriptedUi s;
      w.cmdShow_Click();
    }
    w.txtDtm->setText("97");
    w.MSFGS->setTextMatrix(3, 3, "0");  // 00-840: no formation yet
    {
      forms::ScriptedUi s;
      w.cmdDrawLSect->press();
    }
    file_ = cad::Document::load(dir_ / "LRod.dxf");
    const Sheet s = sheetOn(*file_, w.txtPLName->text());
    const auto line = s.profiles().back();
    EXPECT_EQ(line->linetype(), "ByLayer");
    EXPECT_EQ(line->color(), 256);
    expectNear(line->coordinates(), {0, 3, 2, 2.5, 6, 2.5, 8, 2.5});
    EXPECT_FALSE(s.text("CH:00/800"));
    EXPECT_TRUE(arcs(w.txtPLName->text()).empty());
  }
}

}  // namespace
