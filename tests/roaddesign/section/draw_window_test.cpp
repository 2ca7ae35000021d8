// The Draw command, Clear Drawing and the title button through the main window and the scripted
// Ui, on a fixture project whose drawing Road.dxf comes from the shipped template.
#include <fstream>

#include "check_fixture.h"
#include "platform/cad/application.h"
#include "platform/cad/document.h"
#include "roaddesign/sectiondraw/draw.h"
#include "shared/project/acad.h"
#include "tests/support/child_limits.h"

namespace fs = std::filesystem;

namespace {

using namespace sectiontest;

const std::vector<Row> kSection = {
    {"Centr", "0", "100.5", "100.7"}, {"Left", "3", "100.4", ""}, {"Right", "4", "100.2", ""}};

class DrawWindow : public CheckWindow {
 protected:
  frmMain& openDrawing(bool withDrawing = true) {
    fs_ = makeProject("P", {{"00-000"}});
    if (withDrawing) fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod.dxf", fs_ / "Road.dxf");
    forms::ScriptedUi s;
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(fs_.string()));
    w.Enb();
    typeSection(w, kSection);
    w.txtChn->setText("02-540");
    w.txtDtm->setText("99");
    return w;
  }

  cad::Document& drawing() { return *road::AcadDoc; }
  // The drawing as saved on disk.
  std::unique_ptr<cad::Document> saved() { return cad::Document::load(fs_ / "Road.dxf"); }
  static int entitiesOn(const cad::Document& d, const std::string& layer) {
    int n = 0;
    for (cad::Entity* e : d.modelSpace().entities()) n += e->layer() == layer;
    return n;
  }
};

TEST_F(DrawWindow, DrawsTheSectionSavesItAndLeavesTheWindowState) {
  frmMain& w = openDrawing();
  for (const char* scale : {"", "abc", "0"}) {
    SCOPED_TRACE(scale);
    w.cboScale->setText(scale);
    w.cboDigit->setListIndex(0);  // "0"
    w.MSFG->setRow(1);
    w.MSFG->setCol(1);
    forms::ScriptedUi s;
    w.cmdDraw_Click();
    EXPECT_EQ(w.cboScale->text(), "100");
    EXPECT_EQ(w.AreaDgt, 1);
    EXPECT_EQ(w.cmdDraw->caption(), "&Draw");
    EXPECT_EQ(w.MSFG->row(), 3);
    EXPECT_EQ(w.MSFG->col(), 6);
    EXPECT_TRUE(w.MSFG->visibleFlag());
    EXPECT_TRUE(drawing().saved());
  }
  auto file = saved();
  ASSERT_TRUE(file->layers().find("02-540XX"));
  EXPECT_GT(entitiesOn(*file, "02-540XX"), 10);
  EXPECT_EQ(w.txtChn->text(), "02-540") << "drawing never renames the section";
}

TEST_F(DrawWindow, DrawingTwiceGivesANewLayerAndSwitchesTheOldOneOff) {
  frmMain& w = openDrawing();
  forms::ScriptedUi s;
  w.cmdDraw_Click();
  int key = 'D';
  w.MSFG_KeyPress(key);  // the grid's key draws as the button does
  EXPECT_EQ(w.txtChn->text(), "02-540");
  cad::Document& d = drawing();
  ASSERT_TRUE(d.layers().find("02-540X"));
  EXPECT_FALSE(d.layers().find("02-540")->on);
  EXPECT_TRUE(d.layers().find("02-540X")->on);
  EXPECT_TRUE(d.layers().find("Notplot")->on);
  EXPECT_EQ(std::get<std::string>(d.getVariable("CLAYER")), "02-540X");
  EXPECT_EQ(entitiesOn(d, "02-540"), entitiesOn(d, "02-540X"));
}

TEST_F(DrawWindow, ZeroDatumIsAskedAboutOutsideTheBatch) {
  frmMain& w = openDrawing();
  w.txtDtm->setText("0");
  const std::string q = "Your datum is Zero, Check Datum if correct then press 'Yes' else press 'NO'";
  {
    forms::ScriptedUi s;
    s.answer(q, forms::Answer::No);
    w.cmdDraw_Click();
  }
  EXPECT_FALSE(drawing().layers().find("02-540")) << "No draws nothing";
  {
    forms::ScriptedUi s;
    s.answer(q, forms::Answer::Cancel);
    w.cmdDraw_Click();
  }
  EXPECT_TRUE(drawing().layers().find("02-540")) << "Cancel draws like Yes";
  w.NoBatch = false;
  {
    forms::ScriptedUi s;  // nothing asked
    w.cmdDraw_Click();
  }
  EXPECT_TRUE(drawing().layers().find("02-540X"));
}

TEST_F(DrawWindow, MissingDrawingIsReportedAndNothingIsDrawn) {
  frmMain& w = openDrawing(false);
  forms::ScriptedUi s;
  s.expect("Road.dxf drawing file is not found in the specific project directory");
  w.cmdDraw_Click();
  EXPECT_EQ(w.txtChn->text(), "02-540");
  EXPECT_FALSE(fs::exists(fs_ / "Road.dxf"));
  for (const auto& d : cad::application().documents()) EXPECT_EQ(d->modelSpace().count(), 0);
}

// A chainage box the section's layer cannot be named by is refused before the drawing is bound:
// nothing is asked (not even of a zero datum), opened or saved.
TEST_F(DrawWindow, AChainageThatCannotNameALayerIsRefusedBeforeTheDrawingIsBound) {
  frmMain& w = openDrawing();
  w.txtDtm->setText("0");
  const std::string before = readFile(fs_ / "Road.dxf");
  for (auto [box, message] :
       {std::pair<std::string, std::string>{"", "No chainage is shown: nothing was drawn."},
        {"00/120", sectiondraw::refusal("00/120")}}) {
    SCOPED_TRACE(box);
    ASSERT_FALSE(message.empty());
    w.txtChn->setText(box);
    forms::ScriptedUi s;
    s.expect(message);
    w.cmdDraw_Click();
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(readFile(fs_ / "Road.dxf"), before);
  for (const auto& d : cad::application().documents()) EXPECT_NE(d->name(), "Road.dxf") << "never opened";
}

// A reading without a ground level (a reading the field book sent) would draw the ground line
// down to 0 m: the Draw and the preview refuse the section by its row, with the grid's current
// cell on its G.R.L., before the drawing is bound or the preview opens.
TEST_F(DrawWindow, AReadingWithoutGroundIsNeitherDrawnNorPreviewed) {
  frmMain& w = openDrawing();
  const std::string before = readFile(fs_ / "Road.dxf");
  w.MSFG->setTextMatrix(2, 2, "");
  bool previewed = false;
  const auto hook = frmMain::previewWindowHook();
  frmMain::previewWindowHook() = [&previewed] { previewed = true; };
  const std::string refusal =
      "Row 2, G.R.L.: the reading at Left 3 has no ground level; type its ground level or delete the "
      "reading.";
  {
    forms::ScriptedUi s;
    s.expect(refusal + " Nothing was drawn.");
    w.cmdDraw_Click();
    EXPECT_EQ(w.MSFG->row(), 2);
    EXPECT_EQ(w.MSFG->col(), 2);
    s.expect(refusal + " The section is not previewed.");
    w.MSFG_MouseUp(2, 0, 0, 0);
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_FALSE(previewed);
  EXPECT_EQ(readFile(fs_ / "Road.dxf"), before);
  for (const auto& d : cad::application().documents()) EXPECT_NE(d->name(), "Road.dxf") << "never opened";
  // With its level typed, the section is drawn and previewed.
  w.MSFG->setTextMatrix(2, 2, "100.4");
  {
    forms::ScriptedUi s;
    w.cmdDraw_Click();
    w.MSFG_MouseUp(2, 0, 0, 0);
    EXPECT_TRUE(s.shown().empty());
  }
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(drawing().layers().find("02-540"));
  frmMain::previewWindowHook() = hook;
}

// A level typed far beyond any real level (its decimal point missed), a datum pasted far below the
// ground, or the highest level a section loaded with such a slip left once the cell is corrected:
// each would run the level scale to millions of labels. The Draw refuses the section at once,
// naming the cell (the grid's current cell on it), the box or the stale highest level, before the
// drawing is bound; the grid keeps what was typed. A Check of the corrected section draws it as
// before.
TEST_F(DrawWindow, ALevelOrDatumNoRoadHasIsRefusedBeforeTheDrawingIsBound) {
  frmMain& w = openDrawing();
  typeSection(w, kFillSection);
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  const std::string before = readFile(fs_ / "Road.dxf");
  const std::string rule = " is not a level (from -10,000 to 10,000 m).";
  const std::string frl = "Row 1, F.R.L.: \"5569271\"" + rule;
  w.MSFG->setTextMatrix(1, 3, "5569271");
  {
    forms::ScriptedUi s;
    s.expect(frl + " Nothing was drawn.");
    w.cmdDraw_Click();
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(w.MSFG->row(), 1);
  EXPECT_EQ(w.MSFG->col(), 3);
  EXPECT_EQ(w.MSFG->textMatrix(1, 3), "5569271");
  w.MSFG->setTextMatrix(1, 3, "100.200");
  w.txtDtm->setText("-5000000");
  {
    forms::ScriptedUi s;
    s.expect("Datum: \"-5000000\"" + rule + " Nothing was drawn.");
    w.cmdDraw_Click();
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(w.txtDtm->text(), "-5000000");
  w.txtDtm->setText("99");
  EXPECT_EQ(readFile(fs_ / "Road.dxf"), before);
  for (const auto& d : cad::application().documents()) EXPECT_NE(d->name(), "Road.dxf") << "never opened";

  // The Check refuses the slip before it fits: the section's highest level stays as it was.
  const std::int32_t high = road::HighLvl;
  w.MSFG->setTextMatrix(1, 3, "5569271");
  {
    forms::ScriptedUi s;
    s.expect(frl + " Nothing was checked.");
    EXPECT_FALSE(w.ChkMe());
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(road::HighLvl, high);
  // A section stored with the slip (by another program) leaves it as its highest level when it
  // loads; corrected in the grid, it stands until the next Check.
  openDb(fs_).execute("UPDATE LSect SET Grl = 100, Frl = 5569271 WHERE Chn = '00-000'");
  w.Dsb();
  w.lstChn->setListIndex(w.lstChn->indexOf("00-000", 0));
  w.lstChn_DblClick();
  EXPECT_EQ(road::HighLvl, 5569271);
  w.Enb();
  typeSection(w, kFillSection);
  w.txtChn->setText("02-540");
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  for (int k = 0; k < 2; ++k) w.txtCamWt[k].setText("1.875");
  w.txtDtm->setText("99");
  {
    forms::ScriptedUi s;
    s.expect("The section's highest level: \"5569271\"" + rule +
             " Check the section again. Nothing was drawn.");
    w.cmdDraw_Click();
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(readFile(fs_ / "Road.dxf"), before);
  {
    forms::ScriptedUi s;
    w.ChkMe();
    w.cmdDraw_Click();
    EXPECT_TRUE(s.shown().empty());
  }
  EXPECT_EQ(road::HighLvl, 100);
  EXPECT_TRUE(drawing().layers().find("02-540"));
}

// A drawing scale slipped below 1 ("0.0001" for "100") once saved a drawing of hundreds of
// megabytes and ran the drawing window out of memory; a scale whose level scale runs to more
// labels than a level's whole range gives at 100 (1 with the datum far below) is the same fault.
// The Draw refuses either at once, before the drawing is bound: Road.dxf is neither opened nor
// written and the boxes keep what was typed. The preview refuses a scale below 1 before it opens.
// A sound scale draws as before. Each slip runs apart under a time and memory limit.
TEST_F(DrawWindow, AScaleBelowFullSizeOrALevelScaleBeyondItsBoundIsRefusedBeforeTheDrawingIsBound) {
  frmMain& w = openDrawing();
  const std::string before = readFile(fs_ / "Road.dxf");
  const std::string belowOne =
      "\" is not a scale that can be drawn (1 or more: below 1 is larger than full size).";
  const struct {
    const char* scale;
    const char* datum;
    std::string said;
  } cases[] = {
      {"0.0001", "98", "Drawing Scale: \"0.0001" + belowOne + " Nothing was drawn."},
      {"0.5", "98", "Drawing Scale: \"0.5" + belowOne + " Nothing was drawn."},
      {"1", "-9000",
       "Drawing Scale: at \"1\" the level scale from the datum -9000 up to the section's highest level 101 "
       "would have 910,101 labels, more than the 20,001 a section's drawing can have. Nothing was drawn."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string said = testsupport::withinLimits([&] {
      w.cboScale->setText(c.scale);
      w.txtDtm->setText(c.datum);
      road::HighLvl = 101;
      forms::ScriptedUi s;
      s.expect("*");
      w.cmdDraw_Click();
      std::string out;
      for (const std::string& m : s.shown()) out += m + " | ";
      bool opened = false;
      for (const auto& d : cad::application().documents()) opened = opened || d->name() == "Road.dxf";
      out += readFile(fs_ / "Road.dxf") == before && !opened ? "Road.dxf untouched" : "Road.dxf drawn into";
      return out + " | " + w.cboScale->text() + " " + w.txtDtm->text();
    });
    EXPECT_EQ(said, c.said + " | Road.dxf untouched | " + c.scale + " " + c.datum);
  }

  bool previewed = false;
  const auto hook = frmMain::previewWindowHook();
  frmMain::previewWindowHook() = [&previewed] { previewed = true; };
  w.cboScale->setText("0.0001");
  w.txtDtm->setText("98");
  {
    forms::ScriptedUi s;
    s.expect("Drawing Scale: \"0.0001" + belowOne + " The section is not previewed.");
    w.MSFG_MouseUp(2, 0, 0, 0);
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_FALSE(previewed);

  w.cboScale->setText("200");
  {
    forms::ScriptedUi s;
    w.cmdDraw_Click();
    w.MSFG_MouseUp(2, 0, 0, 0);
    EXPECT_TRUE(s.shown().empty());
  }
  EXPECT_TRUE(previewed);
  frmMain::previewWindowHook() = hook;
  auto file = saved();
  ASSERT_TRUE(file->layers().find("02-540"));
  EXPECT_GT(entitiesOn(*file, "02-540"), 10);
  EXPECT_EQ(w.cboScale->text(), "200");
}

// Road.dxf edited in another CAD program between two Draws: the second Draw reads it again and
// saves the outside edit with both sections.
TEST_F(DrawWindow, ADrawingEditedOnDiskBetweenTwoDrawsKeepsItsEdits) {
  frmMain& w = openDrawing();
  {
    forms::ScriptedUi s;
    w.cmdDraw_Click();
  }
  {
    auto other = saved();
    other->layers().add("Survey");
    other->setActiveLayer("Survey");
    other->modelSpace().addText("bench mark 1", {3, 4, 0}, 0.2);
    other->saveAs(fs_ / "Road.dxf");
  }
  w.txtChn->setText("02-560");
  {
    forms::ScriptedUi s;
    w.cmdDraw_Click();
    EXPECT_TRUE(s.scriptDone());
  }
  auto file = saved();
  ASSERT_NE(file->layers().find("Survey"), nullptr);
  EXPECT_EQ(entitiesOn(*file, "Survey"), 1);
  EXPECT_GT(entitiesOn(*file, "02-540"), 10);
  EXPECT_EQ(entitiesOn(*file, "02-560"), entitiesOn(*file, "02-540"));
}

// Road.dxf damaged on disk after a first Draw: the next Draw and Clear Drawing refuse it as at a
// first open, draw nothing and leave the file as it is.
TEST_F(DrawWindow, ADrawingDamagedOnDiskAfterAFirstDrawIsRefusedAndLeftAsItIs) {
  frmMain& w = openDrawing();
  {
    forms::ScriptedUi s;
    w.cmdDraw_Click();
  }
  const std::string cut = readFile(fs_ / "Road.dxf").substr(0, 200);
  {
    std::ofstream out(fs_ / "Road.dxf", std::ios::binary);
    out << cut;
  }
  const std::string refused = "The drawing file cannot be read and is left as it is: " +
                              (fs_ / "Road.dxf").lexically_normal().string() +
                              ": the file ends before its EOF marker: it is cut off";
  w.txtChn->setText("02-560");
  {
    forms::ScriptedUi s;
    s.expect(refused);
    w.cmdDraw_Click();
    s.expect(refused);
    w.cmdDwg_Click();
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(readFile(fs_ / "Road.dxf"), cut);
  EXPECT_FALSE(drawing().layers().find("02-560")) << "nothing drawn";
}

// The working's record goes to the project's Area.txt; the mirror refresh runs before the
// pavement, so the outline is symmetrical while the formation widths keep their own values.
TEST_F(DrawWindow, AreaRecordAndMirroredPavement) {
  frmMain& w = openDrawing();
  w.optArea[3].setValue(true);
  w.chkMirror->setValue(1);
  w.txtLW->setText("6");
  w.txtRW->setText("5");
  w.txtCamWt[0].setText("3.5");
  w.txtCamWt[1].setText("1");
  w.txtCrgCam[0].setText("2.5");
  w.txtCrgCam[1].setText("0");
  w.chkLayer[0].setValue(1);
  w.txtLyrH[0].setText("0.04");
  w.txtLColor[0].setText("3");
  {
    forms::ScriptedUi s;
    w.cmdDraw_Click();
  }
  EXPECT_EQ(readFile(fs_ / "Area.txt"), "Chn = 02-540\r\n");
  EXPECT_EQ(w.txtCamWt[1].text(), "3.5");
  const cad::LwPolyline* outline = nullptr;
  for (cad::Entity* e : drawing().modelSpace().entities())
    if (e->kind() == cad::EntityKind::LwPolyline && e->color() == 3 && !outline)
      outline = static_cast<cad::LwPolyline*>(e);  // the outline comes before the first layer's ticks
  ASSERT_TRUE(outline);
  const auto o = outline->coordinates();
  ASSERT_EQ(o.size(), 14u);
  EXPECT_NEAR(o[8] - o[6], o[6] - o[4], 1e-9);
  EXPECT_NEAR(o[9], o[5], 1e-9);
  EXPECT_NEAR(o[12] - o[6], 5, 1e-9);
  EXPECT_NEAR(o[6] - o[0], 6, 1e-9);
}

TEST_F(DrawWindow, ClearDrawingAsksThenKeepsOnlyLayersStartingWithCapitalN) {
  frmMain& w = openDrawing();
  {
    forms::ScriptedUi s;
    w.cmdDraw_Click();
    cad::Document& d = drawing();
    d.layers().add("n-lower");
    d.setActiveLayer("n-lower");
    d.modelSpace().addText("lower", {0, 0, 0}, 0.2);
    d.setActiveLayer("0");
    d.modelSpace().addText("on zero", {0, 0, 0}, 0.2);
    d.setActiveLayer("Notplot");
    d.modelSpace().addLightWeightPolyline({0, 0, 40, 0, 40, 28, 0, 28});
    w.txtChn->setText("02-560");
    w.cmdDraw_Click();
  }
  const int before = drawing().modelSpace().count();
  {
    forms::ScriptedUi s;
    s.answer("Delete every drawn cross-section from Road.dxf?", forms::Answer::No);
    w.cmdDwg_Click();
  }
  EXPECT_EQ(drawing().modelSpace().count(), before);
  {
    forms::ScriptedUi s;
    s.expect("Delete every drawn cross-section from Road.dxf?");
    s.expect("OK");
    w.cmdDwg_Click();
  }
  auto file = saved();
  ASSERT_EQ(file->modelSpace().count(), 1) << "only the border on Notplot stays";
  EXPECT_EQ(file->modelSpace().item(0).layer(), "Notplot");
  {
    forms::ScriptedUi s;  // the title button does nothing and says nothing
    w.cmdTitle->press();
  }
  EXPECT_EQ(drawing().modelSpace().count(), 1);
}

}  // namespace
