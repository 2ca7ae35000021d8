// Grade points picked from a polyline drawn over a section: "Draw L-Section" draws the sheet into
// the project's LRod.dxf, a polyline and a line are then added by writing the file as another
// program would, and the pick and the quick listing read them through the bound drawing, the
// picks coming from a scripted picker.
#include <QTimer>
#include <filesystem>

#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "grade_grid.h"
#include "platform/cad/application.h"
#include "platform/cad/scripted_picker.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/lsection/frmfrl.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/gradepoints.h"
#include "roaddesign/section/project.h"
#include "saved_sheet.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/project/acad.h"
#include "tests/support/drawing_input.h"

namespace fs = std::filesystem;

namespace {

using quantitiestest::Fields;
using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;
using Input = forms::ScriptedUi::Input;

constexpr const char* kDatum = "Enter Datum Value..";
constexpr const char* kStart = "Enter Starting Chainage(Format = 00-000)...";
constexpr const char* kScale = "Enter Horizontal Scale of your drawn L-Section...";
constexpr const char* kDone = "All Frls are Calculated.";
constexpr const char* kNoPolyline = "No Polyline is Selected...";

// Three chainages from 01-250: the sheet's datum is 95 and its origin 01-250.
std::vector<quantitiestest::Section> threeRows() {
  std::vector<quantitiestest::Section> out;
  for (auto [chn, grl] : {std::pair{"01-250", 100.0f}, {"01-270", 101.5f}, {"01-290", 95.5f}})
    out.push_back({chn, Fields{{"Grl", grl}, {"Frl", grl + 0.5f}}, {{"C", 0, grl, grl + 0.5f}}});
  return out;
}

Lines listLines(const forms::ListBox& l) {
  Lines out;
  for (int i = 0; i < l.listCount(); ++i) out.push_back(l.list(i));
  return out;
}

class FrlPick : public quantitiestest::QuantitiesFixture {
 protected:
  void SetUp() override {
    QuantitiesFixture::SetUp();
    dir = openProject("P", threeRows());
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", dir / "LRod.dxf");
    forms::ScriptedUi quiet;
    frmLSect& l = forms::get<frmLSect>();
    l.layerNameRule();
    l.cmdDrawLSect->press();
    ASSERT_EQ(l.txtDtm->text(), "95");
    addToDrawing();
    w = &forms::get<frmFRL>();
    w->show();
    w->cmdEdit->press();
  }
  void TearDown() override {
    QuantitiesFixture::TearDown();
    lsectiontest::closeDrawings();
  }
  // The polyline of the section drawn over the sheet, a one-vertex polyline and a line, written
  // into LRod.dxf beside the program's own copy; the datum text's handle.
  void addToDrawing() {
    auto d = cad::Document::load(dir / "LRod.dxf");
    for (cad::Entity* e : d->modelSpace().entities())
      if (!e->getXData("MY_APP").empty()) datum = e->handle();
    ASSERT_FALSE(datum.empty());
    polyline = d->modelSpace().addLightWeightPolyline({5, 2.3, 10, 2.8, 15, 2.8, 20, 1.8}).handle();
    single = d->modelSpace().addLightWeightPolyline({0.05, 0}).handle();
    line = d->modelSpace().addLine({0, 0, 0}, {3, 3, 0}).handle();
    d->saveAs(dir / "LRod.dxf");
  }
  void answerPick(const char* datumText, const char* start, const char* scale) {
    s.answerInput(kDatum, datumText);
    s.answerInput(kStart, start);
    s.answerInput(kScale, scale);
  }

  fs::path dir;
  frmFRL* w = nullptr;
  cad::ScriptedPicker picker;
  std::string datum, polyline, single, line;
  forms::ScriptedUi s;
};

const Rows kPicked = {{"1", "01-300", "", "", "97.300", ""},
                      {"2", "01-350", "50.", "100.00", "97.800", ""},
                      {"3", "01-400", "50.", "0", "97.800", ""},
                      {"4", "01-450", "50.", "-50.00", "96.800", ""}};

TEST_F(FrlPick, APolylineGivesOneGradePointPerVertexAndTheDatumTextItsMarker) {
  lsection::fillGradeGrid(*w->MSFG, {{"00-000", 2, 100}});
  picker.select({polyline, datum, line});
  answerPick("95", "01-250", "1000");
  s.expect("MY_APP xdata on AcDbText:\n\n1001: MY_APP\n1000: 01-250");
  s.expect("MY_APP xdata on AcDbLine:\n\nNONE");
  s.expect(kDone);
  w->cmdPick->press();
  EXPECT_EQ(gradeRows(*w->MSFG), kPicked) << "the written polyline is read from the drawing again";
  EXPECT_EQ(listLines(*w->lstPL),
            (Lines{"1.300, 97.300", "1.350, 97.800", "1.400, 97.800", "1.450, 96.800"}));
  // The section's datum and scale from the longitudinal-section window behind, its first chainage.
  EXPECT_EQ(s.inputs(),
            (std::vector<Input>{
                {kDatum, "Datum", "95"}, {kStart, "Chainage", "01-250"}, {kScale, "Scale Factor", "1000"}}));
  ASSERT_TRUE(road::AcadDoc);
  EXPECT_EQ(road::AcadDoc->selectionSets().count(), 0) << "the set is removed";

  // The picked grade line is saved as a typed one is: each Slope cell's number as it stands.
  w->cmdSave->press();
  dao::Recordset frl = road::DbRoad.openTable("FRL");
  EXPECT_EQ(lsection::readGradePoints(frl),
            (std::vector<lsection::GradePoint>{
                {"01-300", 0, 97.3f}, {"01-350", 100, 97.8f}, {"01-400", 0, 97.8f}, {"01-450", -50, 96.8f}}));
}

// A picked grade line is saved and attached by its levels: its Slope cells hold distances per
// metre of rise, which no level is worked out from.
TEST_F(FrlPick, APickedGradeLineAttachesItsLevels) {
  picker.select({polyline});
  answerPick("95", "01-200", "1000");
  s.expect(kDone);
  w->cmdPick->press();
  ASSERT_EQ(gradeRows(*w->MSFG).front(), (std::vector<std::string>{"1", "01-250", "", "", "97.300", ""}));
  w->cmdSave->press();
  ASSERT_FALSE(w->editMode());
  w->cmdAttach->press();
  // 01-250 on the first vertex; 01-270 and 01-290 on the way to 97.8 at 01-300.
  for (auto [chn, level] : {std::pair{"01-250", 97.3f}, {"01-270", 97.5f}, {"01-290", 97.7f}}) {
    SCOPED_TRACE(chn);
    dao::Recordset ls = road::DbRoad.openQuery("Select Frl From LSect Where Chn = ?", {chn});
    EXPECT_NEAR(ls.get("Frl").toFloat(), level, 1e-4);
    dao::Recordset cs =
        road::DbRoad.openQuery("Select Frl From CSect Where Chn = ? And Side = 'C' And Oft = 0", {chn});
    EXPECT_NEAR(cs.get("Frl").toFloat(), level, 1e-4);
  }
}

// The answers, each case picking the section's polyline (or the one-vertex one) again.
TEST_F(FrlPick, AnswersOfThePick) {
  struct Case {
    const char* what;
    std::string* entity;
    const char *datum, *start, *scale;
    Rows rows;
    Lines first;
  };
  const Case cases[] = {
      {"scale 2000",
       &polyline,
       "95",
       "01-250",
       "2000",
       {{"1", "01-350", "", "", "99.600", ""},
        {"2", "01-450", "100.", "100.00", "100.600", ""},
        {"3", "01-550", "100.", "0", "100.600", ""},
        {"4", "01-650", "100.", "-50.00", "98.600", ""}},
       {"1.350, 99.600"}},
      {"an empty scale reads 1000, a datum its whole part",
       &polyline,
       "95.7",
       "01-250X",
       "",
       kPicked,
       {"1.300, 97.300"}},
      {"one vertex: no distance nor slope",
       &single,
       "-0.5",
       "01-250.5",
       "1000",
       {{"1", "01-251", "", "", "-1.000", ""}},
       {"1.251, -1.000"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    picker.select({*k.entity});
    answerPick(k.datum, k.start, k.scale);
    s.expect(kDone);
    w->cmdPick->press();
    EXPECT_EQ(gradeRows(*w->MSFG), k.rows);
    ASSERT_GE(w->lstPL->listCount(), 1);
    EXPECT_EQ(w->lstPL->list(0), k.first.front());
    EXPECT_EQ(w->lstPL->listCount(), static_cast<int>(k.rows.size()));
  }
}

// An answer that is no number of its kind is named and nothing is picked: the grid and the list
// stay, and no "All Frls are Calculated." follows. A datum of "1OO" (letters O) would have put
// every picked level 99 m low.
TEST_F(FrlPick, AnAnswerThatIsNoNumberOfItsKindPicksNothing) {
  lsection::fillGradeGrid(*w->MSFG, {{"00-000", 2, 100}});
  w->lstPL->addItem("kept");
  const Rows before = gradeRows(*w->MSFG);
  struct Case {
    const char *datum, *start, *scale, *refused;
  };
  const Case cases[] = {
      {"1OO", "01-250", "1000", "Datum: \"1OO\" *"},
      {"&H1A", "01-250", "1000", "Datum: \"&H1A\" *"},
      {"95,5", "01-250", "1000", "Datum: \"95,5\" *"},
      {"1e5", "01-250", "1000", "Datum: \"1e5\" is not a level *"},
      {"95", "0l-250", "1000", "Starting Chainage: \"0l-250\" is not a chainage *"},
      {"95", "1250", "1000", "Starting Chainage: \"1250\" is not a chainage *"},
      {"95", "01-250", "1OOO", "Horizontal Scale: \"1OOO\" *"},
      {"95", "01-250", "0.5", "Horizontal Scale: \"0.5\" is not a scale *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.datum) + " " + c.start + " " + c.scale);
    picker.select({polyline, polyline});
    answerPick(c.datum, c.start, c.scale);
    s.expect(c.refused);
    w->cmdPick->press();
    ASSERT_TRUE(s.scriptDone());
    EXPECT_TRUE(s.shown().back().ends_with(" Nothing was picked.")) << s.shown().back();
    EXPECT_EQ(gradeRows(*w->MSFG), before);
    EXPECT_EQ(listLines(*w->lstPL), Lines{"kept"});
  }
  EXPECT_EQ(s.prompts().size(), 3 * std::size(cases)) << "the second polyline is not asked about";
  // The quick listing reads its answers alike.
  picker.select({polyline});
  s.answerInput(kDatum, "1OO");
  s.answerInput("Enter Starting Chainage...", "01-250");
  s.expect("Datum: \"1OO\" *");
  forms::sim::pressKey(w->cmdcal, forms::key::Return, forms::CtrlMask);
  ASSERT_TRUE(s.scriptDone());
  EXPECT_TRUE(s.shown().back().ends_with(" Nothing was listed."));
  EXPECT_EQ(listLines(*w->lstPL), Lines{"kept"});
  // No answer kept from a refused pick: the same polyline with good answers.
  picker.select({polyline});
  answerPick("95", "01-250", "1000");
  s.expect(kDone);
  w->cmdPick->press();
  EXPECT_EQ(gradeRows(*w->MSFG), kPicked);
}

// A cancelled start, a pick of nothing, of no polyline, or one the drawing window's closing ends:
// the grid and the list stay, and a pick that took no polyline says so.
TEST_F(FrlPick, ACancelledStartOrNothingPickedChangesNothing) {
  lsection::fillGradeGrid(*w->MSFG, {{"00-000", 2, 100}});
  w->lstPL->addItem("kept");
  const Rows before = gradeRows(*w->MSFG);
  picker.select({polyline, polyline});
  s.answerInput(kDatum, "95");
  s.answerInput(kStart, std::nullopt);
  s.expect("You Cancel the process...");
  w->cmdPick->press();
  s.answerInput(kDatum, "95");
  s.answerInput(kStart, " ");
  s.expect("You Cancel the process...");
  picker.select({polyline});
  w->cmdPick->press();
  picker.escape();
  s.expect(kNoPolyline);
  w->cmdPick->press();
  picker.select(std::vector<std::string>{});
  s.expect(kNoPolyline);
  w->cmdPick->press();
  picker.select({line});
  s.expect("MY_APP xdata on AcDbLine:\n\nNONE");
  s.expect(kNoPolyline);
  w->cmdPick->press();
  EXPECT_EQ(gradeRows(*w->MSFG), before);
  EXPECT_EQ(listLines(*w->lstPL), Lines{"kept"});
  EXPECT_EQ(s.prompts().size(), 4u) << "nothing asked after the cancel";
  EXPECT_TRUE(s.scriptDone());

  // The drawing window closed while the pick waits in it.
  road::startDrawingWindow();
  cad::DrawingWindow& dw = *road::drawingWindow();
  dw.QWidget::show();
  QObject::connect(
      &dw, &cad::DrawingWindow::pickStarted, &dw,
      [&dw] { QTimer::singleShot(0, &dw, [&dw] { dw.close(); }); }, Qt::SingleShotConnection);
  s.expect(kNoPolyline);
  w->cmdPick->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(gradeRows(*w->MSFG), before);
  EXPECT_EQ(listLines(*w->lstPL), Lines{"kept"});
  delete road::drawingWindow();
}

// Selection sets the drawing holds stay; the pick's own is removed, so the next pick and the
// quick listing's "SS1" find their names free every time.
TEST_F(FrlPick, SelectionSetsOfTheDrawingStayAndTheOperationsOwnGo) {
  picker.escape();
  s.expect(kNoPolyline);
  w->cmdPick->press();
  ASSERT_TRUE(road::AcadDoc);
  road::AcadDoc->selectionSets().add("SS1");
  road::AcadDoc->selectionSets().add("SS2");
  picker.select({polyline});
  answerPick("95", "01-250", "1000");
  s.expect(kDone);
  w->cmdPick->press();
  EXPECT_EQ(gradeRows(*w->MSFG), kPicked);
  ASSERT_EQ(road::AcadDoc->selectionSets().count(), 2);
  EXPECT_FALSE(road::AcadDoc->selectionSets().find("SS3"));
}

// Ctrl+Enter on "Ca&l", typed twice: each time the vertices at 1:1000 and "OK".
TEST_F(FrlPick, TheQuickListingRunsEveryTime) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    picker.select({line, polyline});
    s.answerInput(kDatum, "95");
    s.answerInput("Enter Starting Chainage...", "01-250");
    s.expect("OK");
    forms::sim::pressKey(w->cmdcal, forms::key::Return, forms::CtrlMask);
    EXPECT_EQ(listLines(*w->lstPL),
              (Lines{"1./300, 97.300", "1./350, 97.800", "1./400, 97.800", "1./450, 96.800"}));
    w->lstPL->clear();
  }
  EXPECT_EQ(s.inputs().back(), (Input{"Enter Starting Chainage...", "Chainage", ""}));
  // Other keys on the button do nothing.
  forms::sim::pressKey(w->cmdcal, forms::key::letter('x'));
  EXPECT_EQ(picker.prompts().size(), 2u);
}

TEST_F(FrlPick, WithoutItsDrawingNeitherOperationAsksAnything) {
  cad::application().closeAll();
  road::AcadDoc = nullptr;
  fs::remove(dir / "LRod.dxf");
  s.expect("LRod.dxf drawing file is not found in the specific project directory");
  w->cmdPick->press();
  s.expect("LRod.dxf drawing file is not found in the specific project directory");
  forms::sim::pressKey(w->cmdcal, forms::key::Return, forms::CtrlMask);
  EXPECT_TRUE(s.prompts().empty());
  EXPECT_TRUE(picker.prompts().empty());
}

// The user draws the polyline in the program's drawing window over the drawn section (a stray
// vertex taken back with Backspace): it is saved into LRod.dxf at once, on the current layer, and
// the pick then selects it there by a click.
TEST_F(FrlPick, APolylineDrawnInTheDrawingWindowIsSavedAndPicked) {
  ASSERT_TRUE(road::ConAcad("LRod", road::PrjPath));
  road::AcadDoc->handleToObject(polyline)->erase();  // the one written by another program
  road::startDrawingWindow();
  road::addPolylineCommand();
  cad::DrawingWindow& dw = *road::drawingWindow();
  dw.QWidget::show();
  drawinginput::zoomTo(dw, 50, 12.5, 2.3);
  QPushButton* command = drawinginput::commandButton(dw, "Polyline");
  ASSERT_NE(command, nullptr);
  command->click();
  ASSERT_TRUE(dw.drawingPolyline());
  for (auto [x, y] : {std::pair{5.0, 2.3}, {10.0, 2.8}, {14.0, 5.0}}) drawinginput::clickAt(dw, x, y);
  drawinginput::key(dw, Qt::Key_Backspace);
  for (auto [x, y] : {std::pair{15.0, 2.8}, {20.0, 1.8}}) drawinginput::clickAt(dw, x, y);
  const std::string layer = road::AcadDoc->activeLayer().name;
  drawinginput::key(dw, Qt::Key_Return);
  EXPECT_FALSE(dw.drawingPolyline());

  auto saved = cad::Document::load(dir / "LRod.dxf");
  cad::ModelSpace& ms = saved->modelSpace();
  ASSERT_EQ(ms.item(ms.count() - 1).kind(), cad::EntityKind::LwPolyline);
  const auto& drawn = static_cast<const cad::LwPolyline&>(ms.item(ms.count() - 1));
  EXPECT_EQ(drawn.coordinates(), (std::vector<double>{5, 2.3, 10, 2.8, 15, 2.8, 20, 1.8}));
  EXPECT_EQ(drawn.layer(), layer);
  EXPECT_EQ(saved->handleToObject(polyline), nullptr) << "the drawing saved whole";

  // The pick, its selection made in the drawing window: a click on the first leg, then Enter.
  drawinginput::pickWhenAsked(dw, {{7.5, 2.55}});
  answerPick("95", "01-250", "1000");
  s.expect(kDone);
  w->cmdPick->press();
  EXPECT_EQ(gradeRows(*w->MSFG), kPicked);
  EXPECT_EQ(w->lstPL->list(0), "1.300, 97.300");
  delete road::drawingWindow();
}

}  // namespace
