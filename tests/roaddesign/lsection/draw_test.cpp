// "Draw L-Section" through the window on fixture projects whose LRod.dxf comes from the shipped
// template; every sheet is checked as saved, read back from LRod.dxf.
#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "platform/cad/application.h"
#include "platform/cad/document.h"
#include "platform/cad/view/drawing_window.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/roadsheet.h"
#include "roaddesign/section/frmmain.h"
#include "saved_sheet.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/messages/closingmessage.h"
#include "shared/project/acad.h"
#include "tests/support/child_limits.h"

namespace fs = std::filesystem;

namespace {

using quantitiestest::Fields;

const Fields kWidths{{"LRW", 5.0f}, {"RRW", 5.0f},     {"DrnDep", 0.5f},
                     {"RGD", 0.5f}, {"DrnTWid", 1.0f}, {"RGIS", 1.0f}};

Fields levels(float grl, float frl) {
  Fields f = kWidths;
  f["Grl"] = grl;
  f["Frl"] = frl;
  return f;
}

// Three chainages: in bank with its left edge at the centre level ("--"), in cutting with a
// gutter in cutting on the left, and one whose readings have no formation yet (left "0", right
// "--"). Table: Min. RL 95.500, Max. RL 101.500, datum 95.
std::vector<quantitiestest::Section> threeRows() {
  return {
      {"01-250",
       levels(100, 100.5f),
       {{"C", 0, 100, 100.5f},
        {"L", 4, 100.1f, 0},
        {"R", 4, 100, 100.46f},
        {"R", 9, 99.7f, 99.7f},
        {"R", 12, 99.6f, 0}}},
      {"01-270",
       levels(101.5f, 101),
       {{"C", 0, 101.5f, 101},
        {"L", 5.5f, 101.8f, 100.5f},
        {"L", 7, 102, 102},
        {"L", 10, 102.2f, 0},
        {"R", 4, 101.4f, 100.96f},
        {"R", 8, 101.2f, 101.2f},
        {"R", 12, 101, 0}}},
      {"01-290", levels(95.5f, 95.5f), {{"C", 0, 95.5f, 0}, {"R", 4, 95.4f, 0}}},
  };
}

// Chainages every 20 m from 00-000 to 02-540.
std::vector<quantitiestest::Section> road() {
  std::vector<quantitiestest::Section> out;
  for (int m = 0; m <= 2540; m += 20) {
    char chn[16];
    std::snprintf(chn, sizeof chn, "%02d-%03d", m / 1000, m % 1000);
    out.push_back({chn, levels(100 + static_cast<float>(m) / 100, 100.5f), {{"C", 0, 100, 100.5f}}});
  }
  return out;
}

// Chainages every `step` metres from 00-000 to `end` metres, each with its centre reading.
std::vector<quantitiestest::Section> roadEvery(int step, int end) {
  std::vector<quantitiestest::Section> out;
  for (int m = 0; m <= end; m += step) {
    char chn[16];
    std::snprintf(chn, sizeof chn, "%02d-%03d", m / 1000, m % 1000);
    out.push_back({chn, levels(100 + static_cast<float>(m % 1000) / 100, 100.5f), {{"C", 0, 100, 100.5f}}});
  }
  return out;
}

using lsectiontest::expectNear;
using lsectiontest::Sheet;
using lsectiontest::sheetOn;

class LSectDraw : public quantitiestest::QuantitiesFixture {
 protected:
  void TearDown() override {
    QuantitiesFixture::TearDown();
    lsectiontest::closeDrawings();
  }

  frmLSect& open(const std::vector<quantitiestest::Section>& sections = threeRows(),
                 bool withDrawing = true) {
    dir_ = openProject("P", sections);
    if (withDrawing) fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", dir_ / "LRod.dxf");
    forms::ScriptedUi s;
    frmLSect& w = forms::get<frmLSect>();
    w.layerNameRule();
    return w;
  }

  // Draws with nothing to say, and the drawing as saved.
  std::unique_ptr<cad::Document> draw(frmLSect& w) {
    forms::ScriptedUi s;
    w.cmdDrawLSect->press();
    return saved();
  }
  std::unique_ptr<cad::Document> saved() { return cad::Document::load(dir_ / "LRod.dxf"); }
  std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(LSectDraw, TheSheetOfThreeRowsAsSaved) {
  frmLSect& w = open();
  EXPECT_EQ(w.lblMn->caption(), "95.500");
  EXPECT_EQ(w.lblMx->caption(), "101.500");
  EXPECT_EQ(w.txtDtm->text(), "95");
  w.chkNtive->setValue(1);
  w.chkGut->setValue(1);
  w.chkGLD->setValue(1);
  w.cboFrChn->setText(" 01-250 ");
  auto file = draw(w);
  const std::string layer = w.txtPLName->text();
  EXPECT_EQ(layer, "G-01-250-01-290");
  ASSERT_TRUE(file->layers().find(layer));
  EXPECT_TRUE(file->layers().find(layer)->on);
  EXPECT_EQ(std::get<std::string>(file->getVariable("CLAYER")), layer);
  EXPECT_EQ(std::get<long>(file->getVariable("PDMODE")), 2);
  EXPECT_DOUBLE_EQ(std::get<double>(file->getVariable("PDSIZE")), 0.07);
  EXPECT_TRUE(file->dimStyles().find("PelorinDovesk"));
  EXPECT_FLOAT_EQ(w.MinRL, 96) << "95.5 rounds to the even 96";
  EXPECT_FLOAT_EQ(w.MaxRL, 103);
  const Sheet s = sheetOn(*file, layer);

  // Row texts: width 0.81, upright, at the row's X + 0.1.
  struct RowText {
    const char* text;
    double x, y;
  } rowTexts[] = {
      {"01/250", 0.1, -7.1},  {"01/270", 2.1, -7.1},  {"01/290", 4.1, -7.1},  {"100.000", 0.1, -4.7},
      {"100.500", 0.1, -3.5}, {"0.500", 0.1, -2.3},   {"(0.500)", 2.1, -2.3}, {"--", 4.1, -2.3},
      {"95.500", 4.1, -4.7},  {"101.000", 2.1, -3.5},
  };
  for (const RowText& r : rowTexts) {
    SCOPED_TRACE(r.text);
    const cad::Text* t = nullptr;
    for (const cad::Text* c : s.named(r.text))
      if (std::abs(c->insertion.x - r.x) < 1e-6 && std::abs(c->insertion.y - r.y) < 1e-9) t = c;
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->widthFactor, 0.81);
    EXPECT_NEAR(t->rotation, 3.14159265358979 / 2, 1e-12);
    EXPECT_DOUBLE_EQ(t->height, 0.2);
  }
  EXPECT_EQ(s.text("100.000")->color(), 1) << "ground texts take box 0";
  EXPECT_EQ(s.text("100.500")->color(), 256) << "formation texts: ByLayer";
  EXPECT_TRUE(s.text("CRUST TYPE"));
  EXPECT_TRUE(s.text("HEIGHT/(DEPTH)"));

  // Ground line: dashed, linetype generation, colour 1. Gutter lines colour 2 without a vertex
  // where a cell has no level; the left "--" takes the centre formation level. Without a stored
  // vertical-curve design the formation line runs through the table's levels, never dashed.
  const auto p = s.profiles();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0]->linetype(), "DASHED");
  EXPECT_EQ(p[0]->color(), 1);
  expectNear(p[0]->coordinates(), {0, 5, 2, 6.5, 4, 0.5});
  EXPECT_EQ(p[1]->color(), 2);
  EXPECT_EQ(p[1]->linetype(), "ByLayer");
  expectNear(p[1]->coordinates(), {0, 5.5, 2, 5.5});
  EXPECT_EQ(p[2]->color(), 2);
  ASSERT_EQ(p[2]->coordinates().size(), 4u);
  EXPECT_NEAR(p[2]->coordinates()[1], 4.7, 1e-4);
  EXPECT_NEAR(p[2]->coordinates()[3], 6.2, 1e-4);
  EXPECT_EQ(p[3]->linetype(), "ByLayer");
  EXPECT_EQ(p[3]->color(), 256);
  expectNear(p[3]->coordinates(), {0, 5.5, 2, 6, 4, 0.5});

  // Grid: 4 intervals of 10 m, the inner lines in the background colour 76, to the top 103.
  const auto grid = s.verticals(0, 8);
  ASSERT_EQ(grid.size(), 5u);
  EXPECT_EQ(grid[0]->color(), 256);
  EXPECT_EQ(grid[2]->color(), 76);
  EXPECT_EQ(grid[4]->color(), 256);
  EXPECT_EQ(s.points, 5 * 6);

  // Level scale: 95 at (-1, 0) carrying the marker, 96 at 0.9, up to 103.
  const cad::Text* datum = s.text("95");
  ASSERT_TRUE(datum);
  EXPECT_EQ(datum->insertion, (cad::Point3{-1, 0, 0}));
  EXPECT_EQ(datum->getXData("MY_APP"),
            (std::vector<cad::XDataItem>{{1001, std::string("MY_APP")}, {1000, std::string("01-250")}}));
  ASSERT_TRUE(s.text("96"));
  EXPECT_NEAR(s.text("96")->insertion.y, 0.9, 1e-6);
  EXPECT_TRUE(s.text("96")->getXData("MY_APP").empty());
  EXPECT_TRUE(s.text("103"));
  EXPECT_FALSE(s.text("104"));

  // Title block under the bands, centred on half the grid.
  const cad::Text* title = s.text("L-SECTION");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->alignmentPoint, (cad::Point3{2, -8.3, 0}));
  EXPECT_EQ(title->horizontalAlignment, 1);
  EXPECT_EQ(title->verticalAlignment, 2);
  EXPECT_DOUBLE_EQ(title->height, 0.4);
  ASSERT_TRUE(s.text("SCALE HOR 1:1000"));
  EXPECT_NEAR(s.text("SCALE HOR 1:1000")->insertion.x, 3.82, 1e-9);
  EXPECT_NEAR(s.text("SCALE HOR 1:1000")->insertion.y, -8.5, 1e-9);
  ASSERT_TRUE(s.text("VER 1:100"));
  EXPECT_NEAR(s.text("VER 1:100")->insertion.x, 4.97, 1e-9);
  EXPECT_NEAR(s.text("VER 1:100")->insertion.y, -8.88, 1e-9);
  const cad::Text* work = s.text("Name of Work : NH4 Widening");
  ASSERT_TRUE(work);
  EXPECT_EQ(work->alignmentPoint, (cad::Point3{2, -13.1, 0}));
  EXPECT_DOUBLE_EQ(work->height, 0.6);

  // Frame round everything.
  const cad::LwPolyline* frame = nullptr;
  for (const cad::LwPolyline* l : s.lines)
    if (l->closed) frame = l;
  ASSERT_TRUE(frame);
  expectNear(frame->coordinates(), {-5, -12, 5.5, -12, 5.5, 10, -5, 10});
}

// Each case changes the window, draws, and checks the new sheet as saved.
TEST_F(LSectDraw, SetUpFromTheWindowsBoxesAndTable) {
  struct Case {
    const char* what;
    std::function<void(frmLSect&)> set;
    std::function<void(const Sheet&, frmLSect&)> check;
  };
  const std::vector<Case> cases = {
      {"a first chainage of 1,235 starts the grid at 1,240",
       [](frmLSect& w) { w.MSFGS->setTextMatrix(1, 1, "01-235"); },
       [](const Sheet& s, frmLSect&) {
         ASSERT_TRUE(s.text("01/235"));
         EXPECT_NEAR(s.text("01/235")->insertion.x, -0.4, 1e-6);
         EXPECT_EQ(s.verticals(0, 8).size(), 6u) << "1,240 to 1,290";
       }},
      {"1,000 to 1,995 gives 100 intervals",
       [](frmLSect& w) {
         w.MSFGS->setTextMatrix(1, 1, "01-000");
         w.MSFGS->setTextMatrix(3, 1, "01-995");
         w.cboToChn->setText("01-500");
       },
       [](const Sheet& s, frmLSect&) {
         EXPECT_EQ(s.verticals(0, 8).size(), 101u);
         EXPECT_EQ(s.text("L-SECTION")->alignmentPoint.x, 50);
       }},
      {"a range changed without Show draws the table on screen on a layer named after the range",
       [](frmLSect& w) { w.cboToChn->setText("01-270"); },
       [](const Sheet& s, frmLSect& w) {
         EXPECT_EQ(w.txtPLName->text(), "G-01-250-01-270");
         EXPECT_TRUE(s.text("01/290"));
         EXPECT_EQ(s.verticals(0, 8).size(), 5u);
       }},
      {"a to-chainage past the table takes the grid there",
       [](frmLSect& w) { w.cboToChn->setText("01-330"); },
       [](const Sheet& s, frmLSect&) { EXPECT_EQ(s.verticals(0, 8).size(), 9u); }},
      {"Max. RL 104.501 tops the grid at 106", [](frmLSect& w) { w.lblMx->setCaption("104.501"); },
       [](const Sheet& s, frmLSect& w) {
         EXPECT_EQ(s.verticals(0, 11).size(), 5u);
         EXPECT_TRUE(s.text("106"));
         EXPECT_FLOAT_EQ(w.MaxRL, 106);
       }},
      {"Max. RL 104.5 tops it at 105", [](frmLSect& w) { w.lblMx->setCaption("104.5"); },
       [](const Sheet& s, frmLSect&) {
         EXPECT_EQ(s.verticals(0, 10).size(), 5u);
         EXPECT_FALSE(s.text("106"));
       }},
      {"datum 0 gives Min. RL - 1", [](frmLSect& w) { w.txtDtm->setText("0"); },
       [](const Sheet& s, frmLSect& w) {
         EXPECT_EQ(s.text("95")->getXData("MY_APP").size(), 2u);
         EXPECT_EQ(w.txtDtm->text(), "0") << "the box keeps what was typed";
       }},
      {"a datum above Min. RL is not used", [](frmLSect& w) { w.txtDtm->setText("96.5"); },
       [](const Sheet& s, frmLSect&) { EXPECT_EQ(s.text("95")->insertion.y, 0); }},
      {"a datum 60 below Min. RL is not used", [](frmLSect& w) { w.txtDtm->setText("36"); },
       [](const Sheet& s, frmLSect&) { EXPECT_EQ(s.text("95")->insertion.y, 0); }},
      {"a datum 10 below Min. RL is used", [](frmLSect& w) { w.txtDtm->setText("86"); },
       [](const Sheet& s, frmLSect&) {
         ASSERT_TRUE(s.text("86"));
         EXPECT_EQ(s.text("86")->insertion.y, 0);
         EXPECT_EQ(s.text("86")->getXData("MY_APP").size(), 2u);
       }},
      {"a datum that is not whole carries no marker", [](frmLSect& w) { w.txtDtm->setText("94.4"); },
       [](const Sheet& s, frmLSect&) {
         ASSERT_TRUE(s.text("94"));
         EXPECT_NEAR(s.text("94")->insertion.y, -0.5, 1e-5);
         for (const cad::Text* t : s.texts) EXPECT_TRUE(t->getXData("MY_APP").empty()) << t->text;
       }},
      {"band titles without the (-ve) box", [](frmLSect& w) { w.chkNtive->setValue(0); },
       [](const Sheet& s, frmLSect&) {
         ASSERT_TRUE(s.text("DEPTH OF CUTTING"));
         EXPECT_EQ(s.text("DEPTH OF CUTTING")->alignmentPoint, (cad::Point3{-0.4, -0.6, 0}));
         EXPECT_EQ(s.text("DEPTH OF CUTTING")->horizontalAlignment, 2);
         EXPECT_TRUE(s.text("HEIGHT OF BANK"));
         EXPECT_FALSE(s.text("CRUST TYPE"));
         EXPECT_EQ(s.named("--").size(), 1u + 2u + 1u) << "heights and depths of 0";
       }},
      {"colour boxes ByLayer, 0 and 300",
       [](frmLSect& w) {
         w.txtCol[0].setText("ByLayer");
         w.txtCol[1].setText("0");
         w.txtCol[2].setText("300");
       },
       [](const Sheet& s, frmLSect&) {
         EXPECT_EQ(s.text("GROUND OR ROAD")->color(), 256);
         EXPECT_EQ(s.text("SURFACE LEVELS")->color(), 256);
         EXPECT_EQ(s.text("FORMATION LEVEL")->color(), 256);
         EXPECT_EQ(s.verticals(0, 8)[1]->color(), 126);
         EXPECT_EQ(s.profiles()[0]->color(), 256);
       }},
      {"colour boxes 7 and 12.5",
       [](frmLSect& w) {
         w.txtCol[0].setText("7");
         w.txtCol[1].setText("12.5");
       },
       [](const Sheet& s, frmLSect&) {
         EXPECT_EQ(s.text("GROUND OR ROAD")->color(), 7);
         EXPECT_EQ(s.text("FORMATION LEVEL")->color(), 12);
         EXPECT_EQ(s.text("DATUM LINE RL.")->color(), 256);
       }},
      {"a horizontal scale of 0 becomes 1000",
       [](frmLSect& w) {
         w.cboHScale->setText("0");
         w.txtVScale->setText("200");
       },
       [](const Sheet& s, frmLSect& w) {
         EXPECT_EQ(w.cboHScale->text(), "1000");
         EXPECT_TRUE(s.text("SCALE HOR 1:1000"));
         EXPECT_TRUE(s.text("VER 1:200"));
         EXPECT_NEAR(s.text("96")->insertion.y, 0.4, 1e-6);
       }},
      {"a blank horizontal scale reads 0 and becomes 1000 as well",
       [](frmLSect& w) {
         w.cboHScale->setText(" ");
         w.txtVScale->setText("100");
       },
       [](const Sheet& s, frmLSect& w) {
         EXPECT_EQ(w.cboHScale->text(), "1000");
         EXPECT_TRUE(s.text("SCALE HOR 1:1000"));
       }},
      {"null-point texts and lines lower the title", [](frmLSect& w) { w.chkNull->setValue(1); },
       [](const Sheet& s, frmLSect&) {
         EXPECT_EQ(s.text("L-SECTION")->alignmentPoint.y, -10.5);
         ASSERT_TRUE(s.text("102.000"));
         EXPECT_EQ(s.text("102.000")->insertion.y, -8.48);
         EXPECT_EQ(s.text("101.200")->insertion.y, -10);
         const auto p = s.profiles();
         ASSERT_EQ(p.size(), 4u) << "ground, the two null-point lines and the formation";
         EXPECT_EQ(p[1]->color(), 3);
         EXPECT_EQ(p[1]->coordinates().size(), 4u);
         EXPECT_EQ(p[2]->coordinates().size(), 4u);
       }},
      {"a blank project name gives the folder",
       [](frmLSect&) { forms::get<frmMain>().txPName->setText("  "); },
       [](const Sheet& s, frmLSect&) {
         EXPECT_TRUE(s.text("Name of Work : " + forms::get<frmMain>().lblPath->caption()));
       }},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::unload<frmLSect>();
    forms::get<frmMain>().txPName->setText("NH4 Widening");
    frmLSect* w = nullptr;
    {
      forms::ScriptedUi s;
      w = &forms::get<frmLSect>();
    }
    w->chkNtive->setValue(1);
    c.set(*w);
    auto file = draw(*w);
    c.check(sheetOn(*file, w->txtPLName->text()), *w);
  }
}

TEST_F(LSectDraw, LayerStepSwitchesOtherLayersOffAndTakesAFreshName) {
  open();
  {
    auto d = cad::Document::load(dir_ / "LRod.dxf");
    d->layers().add("lsect");
    d->layers().add("NOTES");
    d->layers().add("Road1");
    d->layers().add("Notes2").on = false;
    d->save();
  }
  frmLSect& w = forms::get<frmLSect>();
  w.txtPLName->setText("LSect");
  auto file = draw(w);
  EXPECT_EQ(w.txtPLName->text(), "LSectX") << "lsect is taken, whatever its case";
  ASSERT_TRUE(file->layers().find("LSectX"));
  EXPECT_TRUE(file->layers().find("LSectX")->on);
  EXPECT_EQ(std::get<std::string>(file->getVariable("CLAYER")), "LSectX");
  EXPECT_GT(sheetOn(*file, "LSectX").texts.size(), 20u);

  // Drawn again under the same name: the sheet just drawn is switched off like any other.
  w.txtPLName->setText("LSect");
  file = draw(w);
  EXPECT_EQ(w.txtPLName->text(), "LSectXX") << "lsect and LSectX are taken";
  ASSERT_TRUE(file->layers().find("LSectXX"));
  EXPECT_TRUE(file->layers().find("LSectXX")->on);
  EXPECT_EQ(std::get<std::string>(file->getVariable("CLAYER")), "LSectXX");
  for (const char* off : {"LSectX", "lsect", "Road1", "Notes2"})
    EXPECT_FALSE(file->layers().find(off)->on) << off;
  for (const char* on : {"0", "Notplot", "NOTES"}) EXPECT_TRUE(file->layers().find(on)->on) << on;
  EXPECT_GT(sheetOn(*file, "LSectXX").texts.size(), 20u);
  EXPECT_EQ(sheetOn(*file, "LSectX").texts.size(), sheetOn(*file, "LSectXX").texts.size())
      << "the first sheet stays as drawn";
}

TEST_F(LSectDraw, RefusedBeforeTheDrawingIsTouched) {
  frmLSect& w = open();
  const std::string before = readText(dir_ / "LRod.dxf");
  // Every vertical scale the window cannot draw is refused by the one rule it applies.
  auto verticalRule = [](const std::string& typed) {
    return "Ver. Scale 1: \"" + typed +
           "\" is not a scale that can be drawn (1 or more: below 1 is larger than full size). It follows "
           "the horizontal scale: typing a horizontal scale sets it to a tenth of that. Nothing was drawn.";
  };
  struct Case {
    const char* what;
    std::function<void()> set;
    std::string message;
  } cases[] = {
      {"blank layer name", [&] { w.txtPLName->setText(" "); }, "No layer name is given: nothing was drawn."},
      {"a layer name with a slash", [&] { w.cboFrChn->setText("01/250"); },
       "The layer name G-01/250-01-290 cannot name a layer of the drawing: *"},
      {"vertical scale 0", [&] { w.txtVScale->setText("0"); }, verticalRule("0")},
      {"vertical scale empty", [&] { w.txtVScale->setText(""); }, verticalRule("")},
      {"vertical scale below 0", [&] { w.txtVScale->setText("-100"); }, verticalRule("-100")},
      {"vertical scale 0.5", [&] { w.txtVScale->setText("0.5"); }, verticalRule("0.5")},
      // A scale below 1:1 draws larger than full size: 1e-6 put levels 1.5e9 units up.
      {"vertical scale 1e-6", [&] { w.txtVScale->setText("1e-6"); }, verticalRule("1e-6")},
      // Typing a horizontal scale sets the vertical to a tenth of it; the horizontal is named.
      {"horizontal scale 0.5", [&] { w.cboHScale->setText("0.5"); }, "Hor. Scale 1: \"0.5\" is not a scale*"},
      // The horizontal scale is refused by its own name before the vertical one it made.
      {"horizontal scale below 0", [&] { w.cboHScale->setText("-1000"); },
       "Hor. Scale 1: \"-1000\" is not a scale that can be drawn (1 or more: below 1 is larger than full "
       "size). Nothing was drawn."},
      {"horizontal scale with a thousands comma", [&] { w.cboHScale->setText("1,000"); },
       "Hor. Scale 1: \"1,000\" is not a scale that can be drawn (1 or more: below 1 is larger than full "
       "size): a number takes no thousands separators; use a point for decimals. Nothing was drawn."},
      {"horizontal scale of letters", [&] { w.cboHScale->setText("abc"); },
       "Hor. Scale 1: \"abc\" holds no number; it must be a scale*"},
      {"vertical scale with a decimal comma", [&] { w.txtVScale->setText("100,5"); },
       "Ver. Scale 1: \"100,5\" is not a scale that can be drawn (1 or more: below 1 is larger than full "
       "size): use a point for decimals. Nothing was drawn."},
      {"vertical scale of a lone point", [&] { w.txtVScale->setText("."); },
       "Ver. Scale 1: \".\" holds no number; it must be a scale*"},
      {"horizontal scale 5 makes a vertical of 0.5", [&] { w.cboHScale->setText("5"); }, verticalRule("0.5")},
      {"no level in the table", [&] { w.lblMn->setCaption("32000.000"); },
       "No level was found in the table*"},
      {"a mistyped To chainage thousands of kilometres on", [&] { w.cboToChn->setText("99999-000"); },
       "From 01-250 to 99999-000 the chainages run over more than 32,767 intervals of 10 m: nothing was "
       "drawn.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.cboFrChn->setText("01-250");
    w.cboToChn->setText("01-290");
    w.cboHScale->setText("1000");
    w.txtVScale->setText("100");
    w.lblMn->setCaption("95.500");
    c.set();
    forms::ScriptedUi s;
    s.expect(c.message);
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(readText(dir_ / "LRod.dxf"), before);
  for (const auto& d : cad::application().documents()) EXPECT_FALSE(d->layers().find("G-01-250-01-290"));
}

// The grid runs from the first row, rounded to tens of metres, to the last row or the To chainage,
// whichever lies further; one sheet holds at most 32,767 intervals of 10 m.
TEST(RoadSheetRefusal, AGridOfMoreIntervalsThanASheetHoldsIsRefused) {
  struct Case {
    const char* what;
    const char *first, *last, *to;
    const char* starts;
  } cases[] = {
      {"the table's own range", "01-250", "01-290", "01-290", ""},
      {"a To chainage at the bound", "01-250", "01-290", "328-920", ""},
      {"a To chainage one interval on", "01-250", "01-290", "328-930",
       "From 01-250 to 328-930 the chainages run over more than 32,767 intervals of 10 m"},
      {"a mistyped To chainage", "01-250", "01-290", "99999-000",
       "From 01-250 to 99999-000 the chainages run over more than 32,767 intervals of 10 m"},
      {"a mistyped last row", "01-250", "12500-000", "01-290", "From 01-250 to 12500-000 the chainages run"},
      {"the grid starts at 01-240 (01-245 rounded to tens)", "01-245", "01-290", "328-915",
       "From 01-245 to 328-915 the chainages run"},
      {"a To chainage beyond the number range", "01-250", "01-290", "1e400-000",
       "A chainage cannot be read as metres"},
      {"a To chainage beyond what a sheet holds", "01-250", "01-290", "9999999999-000",
       "The To chainage 9999999999-000 lies beyond the chainages a sheet holds"},
  };
  for (const Case& c : cases) {
    lsection::SheetInput in;
    in.boxes.minLevel = "95.500";
    in.boxes.toChn = c.to;
    in.rows.resize(3);
    in.rows[0][lsection::tcol::Chn] = c.first;
    in.rows[1][lsection::tcol::Chn] = "01-270";
    in.rows[2][lsection::tcol::Chn] = c.last;
    const std::string why = lsection::refusal(in);
    EXPECT_TRUE(why.starts_with(c.starts)) << c.what << ": " << why;
    EXPECT_EQ(why.empty(), std::string(c.starts).empty()) << c.what;
  }
}

// A table of one chainage, or of its heading only, is not drawn; the layer step has been made.
TEST_F(LSectDraw, OneChainageAsksForShowAfterTheLayerStep) {
  frmLSect& w = open();
  for (int rows : {2, 1}) {
    SCOPED_TRACE(rows);
    w.MSFGS->setRows(rows);
    forms::ScriptedUi s;
    s.expect("First Press Show Butten..");
    w.cmdDrawLSect->press();
  }
  cad::Document& d = *road::AcadDoc;
  EXPECT_EQ(w.txtPLName->text(), "G-01-250-01-290X");
  EXPECT_EQ(std::get<std::string>(d.getVariable("CLAYER")), "G-01-250-01-290X");
  EXPECT_FALSE(d.layers().find("G-01-250-01-290")->on);
  EXPECT_TRUE(sheetOn(d, "G-01-250-01-290").texts.empty());
  EXPECT_FALSE(saved()->layers().find("G-01-250-01-290")) << "nothing saved";
}

TEST_F(LSectDraw, AMissingOrDamagedDrawingEndsTheCommand) {
  frmLSect& w = open(threeRows(), false);
  {
    forms::ScriptedUi s;
    s.expect("LRod.dxf drawing file is not found in the specific project directory");
    w.cmdDrawLSect->press();
  }
  EXPECT_FALSE(fs::exists(dir_ / "LRod.dxf"));
  for (const auto& d : cad::application().documents()) EXPECT_EQ(d->modelSpace().count(), 0);
  const std::string damaged = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n";
  std::ofstream(dir_ / "LRod.dxf", std::ios::binary) << damaged;
  {
    forms::ScriptedUi s;
    s.expect("The drawing file cannot be read*");
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(readText(dir_ / "LRod.dxf"), damaged);
}

TEST_F(LSectDraw, ADrawingChangedOnDiskBetweenTwoDrawsKeepsItsEditsOrIsLeftAlone) {
  frmLSect& w = open();
  draw(w);
  {
    auto d = cad::Document::load(dir_ / "LRod.dxf");
    d->layers().add("Edited");
    d->setActiveLayer("Edited");
    d->modelSpace().addText("kept", {1, 1, 0}, 0.5);
    d->save();
  }
  auto file = draw(w);
  ASSERT_EQ(sheetOn(*file, "Edited").texts.size(), 1u);
  EXPECT_EQ(sheetOn(*file, "Edited").texts[0]->text, "kept");
  EXPECT_FALSE(file->layers().find("Edited")->on);
  EXPECT_TRUE(sheetOn(*file, "G-01-250-01-290").text("L-SECTION"));
  EXPECT_TRUE(sheetOn(*file, "G-01-250-01-290X").text("L-SECTION"));

  const std::string damaged = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n";
  std::ofstream(dir_ / "LRod.dxf", std::ios::binary | std::ios::trunc) << damaged;
  {
    forms::ScriptedUi s;
    s.expect("The drawing file cannot be read*");
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(readText(dir_ / "LRod.dxf"), damaged);
}

TEST_F(LSectDraw, AFailedSaveIsReportedAndTheOldFileKept) {
  frmLSect& w = open();
  const std::string before = readText(dir_ / "LRod.dxf");
  fs::create_directory(sys::partFile(dir_ / "LRod.dxf"));
  forms::ScriptedUi s;
  s.expect("LRod.dxf could not be saved: *");
  w.cmdDrawLSect->press();
  EXPECT_EQ(readText(dir_ / "LRod.dxf"), before);
}

TEST_F(LSectDraw, ConnectOnlyBindsTheDrawing) {
  frmLSect& w = open();
  forms::ScriptedUi s;
  w.cmdConnect->press();
  ASSERT_TRUE(road::AcadDoc);
  EXPECT_EQ(road::AcadDoc->name(), "LRod.dxf");
  EXPECT_EQ(road::AcadDoc->modelSpace().count(), 0);
  EXPECT_TRUE(cad::application().visible());
}

TEST_F(LSectDraw, PartWiseDrawsEachPartOnItsOwnLayerAndSavesOnce) {
  frmLSect& w = open(road());
  w.chkKmwise->setValue(1);
  // The save fails each time it is tried: one message says so, so the run saved once.
  fs::create_directory(sys::partFile(dir_ / "LRod.dxf"));
  {
    forms::ScriptedUi s;
    s.expect("LRod.dxf could not be saved: *");
    w.cmdDrawLSect->press();
  }
  fs::remove(sys::partFile(dir_ / "LRod.dxf"));
  EXPECT_EQ(w.cboFrChn->text(), "02-000");
  EXPECT_EQ(w.cboToChn->text(), "02-540");
  EXPECT_EQ(w.MSFGS->rows(), 29) << "the last part's table";
  cad::Document& d = *road::AcadDoc;
  const struct {
    const char *layer, *first, *last;
  } parts[] = {{"G-00-000-01-050", "00/000", "01/040"},
               {"G-01-000-02-050", "01/000", "02/040"},
               {"G-02-000-02-540", "02/000", "02/540"}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.layer);
    const Sheet s = sheetOn(d, p.layer);
    EXPECT_TRUE(s.text(p.first));
    EXPECT_TRUE(s.text(p.last));
    ASSERT_TRUE(s.text("L-SECTION"));
  }
  EXPECT_TRUE(d.layers().find("G-02-000-02-540")->on);
  EXPECT_FALSE(d.layers().find("G-00-000-01-050")->on);
  EXPECT_EQ(sheetOn(d, "G-01-000-02-050").text("00/980"), nullptr);
}

TEST_F(LSectDraw, PartWiseRefusesAPartOfNoLengthAndDrawsNothingForAReversedRange) {
  frmLSect& w = open(road());
  w.chkKmwise->setValue(1);
  w.cboPart->setText("0");
  {
    forms::ScriptedUi s;
    s.expect("Enter a part length of at least 1 m.");
    w.cmdDrawLSect->press();
  }
  // A scale no part can take is refused before the boxes move to the first part.
  w.cboPart->setText("1000");
  w.txtVScale->setText("0");
  {
    forms::ScriptedUi s;
    s.expect("Ver. Scale 1: \"0\" is not a scale that can be drawn*");
    w.cmdDrawLSect->press();
    w.txtVScale->setText("100");
    w.cboHScale->setText("0.001");
    s.expect("Hor. Scale 1: \"0.001\" is not a scale*");
    w.cmdDrawLSect->press();
    w.cboHScale->setText("1000");
  }
  EXPECT_EQ(w.cboFrChn->text(), "00-000");
  EXPECT_EQ(w.cboToChn->text(), "02-540");
  EXPECT_EQ(w.MSFGS->rows(), 129);
  w.txtVScale->setText("100");
  w.cboPart->setText("500");
  w.cboFrChn->setText("02-000");
  w.cboToChn->setText("01-000");
  {
    forms::ScriptedUi s;  // nothing to say
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(road::AcadDoc, nullptr);
}

// Each part starts one lap before a from-chainage written as the chainage formatter writes it,
// and never runs past the project's last chainage.
TEST_F(LSectDraw, PartWiseRangesFollowTheLapAndTheLastChainage) {
  frmLSect& w = open(road());
  w.chkKmwise->setValue(1);
  w.cboPart->setText("500");
  w.cboFrChn->setText("01-000");
  w.cboToChn->setText("01-400");
  std::vector<std::string> layers;
  {
    forms::ScriptedUi s;
    w.cmdDrawLSect->press();
  }
  for (const auto& l : road::AcadDoc->layers()) layers.push_back(l->name);
  EXPECT_NE(std::find(layers.begin(), layers.end(), "G-00-950-01-550"), layers.end());
  EXPECT_EQ(std::find(layers.begin(), layers.end(), "G-01-500-02-050"), layers.end());
}

// Parts that would start past the project's last chainage hold no row: a mistyped To chainage
// ends the parts there, with nothing to say.
TEST_F(LSectDraw, PartWiseEndsAtTheProjectsLastChainageWhateverTheToBox) {
  frmLSect& w = open(road());
  w.chkKmwise->setValue(1);
  w.cboToChn->setText("99999-000");
  {
    forms::ScriptedUi s;
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(w.cboFrChn->text(), "02-000");
  EXPECT_EQ(w.cboToChn->text(), "02-540");
  EXPECT_TRUE(sheetOn(*saved(), "G-02-000-02-540").text("L-SECTION"));
}

// A part length or lap slipped far from a sheet's is refused by its box before anything moves:
// more parts than one run draws (part lengths of 1 and 10 m over a road of 30 km), or a lap
// longer than a part. The boxes, the table and LRod.dxf stay as
// they were and the drawing is not bound. A part length of 1 m once held the window for minutes
// and wrote hundreds of megabytes, so the runs go apart under a time and memory limit.
TEST_F(LSectDraw, PartWiseRefusesTooManyPartsOrALapBeyondAPartBeforeAnythingMoves) {
  frmLSect& w = open(roadEvery(500, 30000));
  w.chkKmwise->setValue(1);
  const fs::path project = dir_;
  const std::string before = readText(project / "LRod.dxf");
  const std::string over = " one run draws. Nothing was drawn.";
  const struct {
    const char *part, *lap;
    std::string said;
  } cases[] = {
      {"1", "50",
       "Part length: \"1\" would draw 30,001 parts of 00-000 to 30-000, more than the 1,000" + over},
      {"10", "0",
       "Part length: \"10\" would draw 3,001 parts of 00-000 to 30-000, more than the 1,000" + over},
      {"1000", "100000",
       "Laping: \"100000\" is longer than the part length of 1000 m: the parts would overlap by more than "
       "their own length. Nothing was drawn."},
      {"500", "500.5",
       "Laping: \"500.5\" is longer than the part length of 500 m: the parts would overlap by more than "
       "their own length. Nothing was drawn."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.part) + ", lap " + c.lap);
    w.cboPart->setText(c.part);
    w.txtLap->setText(c.lap);
    const std::string said = testsupport::withinLimits([&] {
      forms::ScriptedUi s;
      s.expect("*");
      w.cmdDrawLSect->press();
      std::string out;
      for (const std::string& m : s.shown()) out += m + " | ";
      out += w.cboFrChn->text() + " to " + w.cboToChn->text() + ", " + std::to_string(w.MSFGS->rows()) +
             " rows, layer " + w.txtPLName->text();
      return out + (road::AcadDoc ? ", drawing bound" : "") +
             (readText(project / "LRod.dxf") == before ? ", LRod.dxf untouched" : ", LRod.dxf drawn into");
    });
    EXPECT_EQ(said, c.said + " | 00-000 to 30-000, 62 rows, layer G-00-000-30-000, LRod.dxf untouched");
  }
}

// The most parts one run draws are drawn, each on its own layer: 1,000 parts of 10.005 m
// overlapping by as much, over a road of 10 km with a chainage every 5 m. One part more (parts of
// 9.999 m) is refused, leaving the boxes and the drawing of the run before as they were.
TEST_F(LSectDraw, PartWiseDrawsTheMostPartsOneRunDrawsAndRefusesOneMore) {
  frmLSect& w = open(roadEvery(5, 10000));
  w.chkKmwise->setValue(1);
  const fs::path project = dir_;
  auto run = [&](const char* part) {
    w.cboPart->setText(part);
    w.txtLap->setText(part);
    auto drawn = [&] {
      forms::ScriptedUi s;
      s.expect("*");
      const std::string before = readText(project / "LRod.dxf");
      w.cmdDrawLSect->press();
      std::string out;
      for (const std::string& m : s.shown()) out += m + " | ";
      if (readText(project / "LRod.dxf") == before) return out + "LRod.dxf untouched";
      int sheets = 0;
      const auto drawing = cad::Document::load(project / "LRod.dxf");
      for (const auto& l : drawing->layers()) sheets += l->name.starts_with("G-");
      return out + std::to_string(sheets) + " sheets, the last " + w.txtPLName->text();
    };
    // A thousand sheets take about a second, 25 s under the address sanitizer.
    return testsupport::withinLimits(drawn, std::chrono::seconds(180));
  };
  EXPECT_EQ(run("10.005"), "1000 sheets, the last G-09-994.995-10-000");
  EXPECT_EQ(run("9.999"),
            "Part length: \"9.999\" would draw 1,001 parts of 00-000 to 10-000, more than the 1,000 one run "
            "draws. Nothing was drawn. | LRod.dxf untouched");
}

// Each part's To chainage is the smaller of its end and the project's last chainage, compared as
// chainages: with two kilometre digits the end 180-000 sorts before the last chainage 20-000 as
// text, and the part once ran its grid out to 180 km over the chainages sorting before it.
TEST_F(LSectDraw, PartWiseHoldsAPartToTheLastChainageByItsValue) {
  frmLSect& w = open(roadEvery(1000, 20000));
  w.chkKmwise->setValue(1);
  w.cboPart->setText("90000");
  w.txtLap->setText("90000");
  {
    forms::ScriptedUi s;
    w.cmdDrawLSect->press();
  }
  EXPECT_EQ(w.cboToChn->text(), "20-000");
  EXPECT_EQ(w.MSFGS->rows(), 22);
  const auto d = saved();
  const Sheet sheet = sheetOn(*d, "G-00-000-20-000");
  EXPECT_TRUE(sheet.text("20/000"));
  EXPECT_TRUE(sheet.text("L-SECTION"));
  EXPECT_EQ(d->layers().find("G-00-000-180-000"), nullptr);
}

// A run asks nothing part by part: parts that hold a single chainage (parts of 10 m with no lap
// over chainages 20 m apart) are not drawn and are named in the run's one closing message, as
// many as fit, the rest counted. The single Draw of such a table still asks for Show.
TEST_F(LSectDraw, PartWiseNamesPartsOfOneChainageInItsClosingMessage) {
  frmLSect& w = open(road());
  const std::string before = readText(dir_ / "LRod.dxf");
  w.chkKmwise->setValue(1);
  w.cboPart->setText("10");
  w.txtLap->setText("0");
  std::vector<std::string> parts;
  for (int m = 0; m <= 2540; m += 10) {
    auto chn = [](int at) {
      char t[16];
      std::snprintf(t, sizeof t, "%02d-%03d", std::min(at, 2540) / 1000, std::min(at, 2540) % 1000);
      return std::string(t);
    };
    parts.push_back("Only one chainage lies from " + chn(m) + " to " + chn(m + 10) +
                    ": that part was not drawn.");
  }
  {
    forms::ScriptedUi s;
    s.expect(road::closingMessage("", parts));
    w.cmdDrawLSect->press();
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(road::AcadDoc, nullptr);
  EXPECT_EQ(readText(dir_ / "LRod.dxf"), before);
  EXPECT_EQ(w.cboFrChn->text(), "02-540");
  EXPECT_EQ(w.MSFGS->rows(), 2);
  w.chkKmwise->setValue(0);
  forms::ScriptedUi s;
  s.expect(lsection::kFirstPressShow);
  w.cmdDrawLSect->press();
}

bool haveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

TEST_F(LSectDraw, DrawnSheetsPassAnotherProgramsAudit) {
  frmLSect& w = open();
  w.chkGut->setValue(1);
  w.chkNull->setValue(1);
  w.chkGLD->setValue(1);
  draw(w);
  w.chkNtive->setValue(1);
  draw(w);
  if (!haveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not available";
  const auto script = dir_ / "audit.py";
  std::ofstream(script) << "import sys, ezdxf\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "a = doc.audit()\n"
                           "for e in a.errors: print('ERROR', e.message)\n"
                           "for f in a.fixes: print('FIX', f.message)\n"
                           "sys.exit(1 if a.has_errors or a.has_fixes else 0)\n";
  const auto out = dir_ / "audit.txt";
  const std::string cmd = "/usr/bin/python3 " + script.string() + " " + (dir_ / "LRod.dxf").string() + " > " +
                          out.string() + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << readText(out);
}

// Draw L-Section, whole or part by part, brings the drawing to the front with the keys; the
// longitudinal-section window stays open behind it, waiting.
TEST_F(LSectDraw, TheDrawingComesToTheFrontWithTheKeys) {
  frmLSect& w = open(road());
  road::startDrawingWindow();
  cad::DrawingWindow* drawing = road::drawingWindow();
  w.setWindowModality(Qt::ApplicationModal);
  w.show();
  for (const int partWise : {0, 1}) {
    SCOPED_TRACE(partWise ? "part-wise" : "whole");
    w.chkKmwise->setValue(partWise);
    w.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &w);
    draw(w);
    QApplication::processEvents();
    EXPECT_TRUE(drawing->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), drawing);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &w);
  }
  w.hide();
  w.setWindowModality(Qt::NonModal);
  delete drawing;
}

}  // namespace
