// The drawing route through the working window: the drawings are made through the document API,
// saved as DXF and opened through the window's open dialog; picks come from a scripted picker.
#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/cad/scripted_picker.h"
#include "platform/cad/view/drawing_window.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/project/acad.h"
#include "shared/project/newproject.h"
#include "tests/totalstation/station_fixture.h"

namespace fs = std::filesystem;
using tostavi::frmTostn;
using Rows = std::vector<std::vector<std::string>>;

namespace {

constexpr const char* kComplete = "Complete. (Geting Given Centerline data.)";
constexpr const char* kOpenDrawing = "open: Drawing (*.dxf)|*.dxf";

class DrawingRoute : public ::testing::Test, public StationFolders {
 protected:
  void SetUp() override {
    w = &start();
    w->chkZ->setValue(0);  // lengths in plan
    // A centre line due north through 00-000, 00-100 and 00-200; a cross-section through 00-100
    // drawn from the left (smaller x) to the right; a line.
    cad::Document& d = cad::application().newDocument();
    centre = d.modelSpace().add3DPoly({1000, 1900, 101, 1000, 2000, 101.5, 1000, 2100, 102.5}).handle();
    section = d.modelSpace().add3DPoly({997, 2000, 101.2, 1000, 2000, 101.5, 1004, 2000, 101.0}).handle();
    stray = d.modelSpace().add3DPoly({0, 0, 0, 5, 5, 5}).handle();
    line = d.modelSpace().addLine({990, 2000, 0}, {1010, 2000, 0}).handle();
    survey = home.path() / "Survey.dxf";
    d.saveAs(survey);
    cad::application().close(d);
  }

  // The centre line picked from Survey.dxf, opened through the dialog.
  void pickCentreLine() {
    forms::ScriptedUi s;
    s.answerOpenFile(survey);
    picker.select({line, centre});
    s.expect(kComplete);
    w->cmdGetLine->press();
  }

  static Rows grid(const forms::FlexGrid& g, std::initializer_list<int> cols) {
    Rows out;
    for (int r = 1; r < g.rows(); ++r) {
      out.emplace_back();
      for (int c : cols) out.back().push_back(g.textMatrix(r, c));
    }
    return out;
  }

  frmTostn* w = nullptr;
  cad::ScriptedPicker picker;
  std::string centre, section, stray, line;
  fs::path survey;
};

TEST_F(DrawingRoute, GetLineReadsThePickedCentreLine) {
  pickCentreLine();
  EXPECT_EQ(grid(w->MSFG[1], {0, 1, 2, 3, 4, 5, 6}),
            (Rows{{"1", "1000.0000", "1900.0000", "101.0000", "", "00-000", "0.0"},
                  {"2", "1000.0000", "2000.0000", "101.5000", "100.0", "00-100", "0.0"},
                  {"3", "1000.0000", "2100.0000", "102.5000", "100.0", "00-200", ""}}));
  EXPECT_EQ(w->txtFName->text(), "Survey.dxf");
  EXPECT_EQ(query(tostavi::station().DbMain, "Select x, y, z, Dst, chn From Mid"),
            (Rows{{"1000", "1900", "101", "0", "00-000"},
                  {"1000", "2000", "101.5", "100", "00-100"},
                  {"1000", "2100", "102.5", "100", "00-200"}}));

  // The drawing stays open: no dialog; the next selection set is SS2.
  forms::ScriptedUi s;
  w->txtStChn->setText("01-000");
  picker.select({centre, stray});
  s.expect(kComplete);
  w->cmdGetLine->press();
  ASSERT_NE(road::AcadDoc, nullptr);
  EXPECT_NE(road::AcadDoc->selectionSets().find("SS1"), nullptr);
  EXPECT_NE(road::AcadDoc->selectionSets().find("SS2"), nullptr);
  // The grid shows the second polyline, its chainage run on from the first; Mid holds both.
  EXPECT_EQ(grid(w->MSFG[1], {5}), (Rows{{"01-000"}, {"01-207"}}));
  EXPECT_EQ(rows("Mid"), 5);
}

TEST_F(DrawingRoute, GetLineChangesNothingWithoutAPolyline) {
  forms::ScriptedUi s;
  // A start chainage that is not a chainage text of the road: refused by name before the drawing
  // is asked for.
  for (const char* start : {"100", "01-1250"}) {
    w->txtStChn->setText(start);
    s.expect("Starting Chainage: \"" + std::string(start) +
             "\" is not a chainage (like 02-540). Enter the Start Chainage as a chainage text, such as "
             "00-000 or 01-250.5...");
    w->cmdGetLine->press();
  }
  w->txtStChn->setText("00-000");
  // The dialog cancelled; a drawing that cannot be read.
  s.answerOpenFile(std::nullopt);
  w->cmdGetLine->press();
  s.answerOpenFile(file("Broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n"));
  s.expect("*");
  w->cmdGetLine->press();
  EXPECT_EQ(s.dialogs(), (std::vector<std::string>{kOpenDrawing, kOpenDrawing}));
  EXPECT_EQ(picker.prompts().size(), 0u);

  s.answerOpenFile(survey);
  picker.select({centre});
  s.expect(kComplete);
  w->cmdGetLine->press();
  const Rows before = grid(w->MSFG[1], {0, 1, 2, 3, 4, 5, 6});
  const std::string name = w->txtFName->text();
  // A pick of a line only, and a cancelled pick.
  picker.select({line});
  s.expect("No 3D Poly Line selected...");
  w->cmdGetLine->press();
  picker.escape();
  s.expect("No 3D Poly Line selected...");
  w->cmdGetLine->press();
  EXPECT_EQ(grid(w->MSFG[1], {0, 1, 2, 3, 4, 5, 6}), before);
  EXPECT_EQ(w->txtFName->text(), name);
  EXPECT_EQ(rows("Mid"), 3);

  // A polyline with a vertex beyond any survey is refused with a message (its lengths once
  // overflowed and ended the program).
  cad::Document& d = cad::application().newDocument();
  const std::string far = d.modelSpace().add3DPoly({1000, 1900, 101, 1e300, 2000, 101.5}).handle();
  d.saveAs(home.path() / "Far.dxf");
  cad::application().close(d);
  s.answerOpenFile(home.path() / "Far.dxf");
  cad::application().close(*road::AcadDoc);
  picker.select({far});
  s.expect("A picked 3D Poly Line has a vertex beyond 100,000 km *");
  w->cmdGetLine->press();
  EXPECT_EQ(grid(w->MSFG[1], {0, 1, 2, 3, 4, 5, 6}), before);
  EXPECT_EQ(rows("Mid"), 3);
}

// The open dialog starts beside the drawing open, else in the projects root, else at home; the
// pick's prompt says how a selection ends, as the drawing window's keys do.
TEST_F(DrawingRoute, TheOpenDialogStartsBesideTheDrawingAndThePromptSaysHowAPickEnds) {
  forms::ScriptedUi s;
  s.answerOpenFile(std::nullopt);
  w->cmdGetLine->press();
  fs::create_directories(home.path() / "Road");
  s.answerOpenFile(std::nullopt);
  w->cmdGetLine->press();
  fs::create_directories(home.path() / "Drawings");
  fs::copy_file(survey, home.path() / "Drawings" / "Survey.dxf");
  s.answerOpenFile(home.path() / "Drawings" / "Survey.dxf");
  picker.select({centre});
  s.expect(kComplete);
  w->cmdGetLine->press();
  s.answerOpenFile(std::nullopt);
  tostavi::openDrawing();
  EXPECT_EQ(s.dialogFolders(), (std::vector<fs::path>{home.path(), home.path() / "Road", home.path() / "Road",
                                                      home.path() / "Drawings"}));
  EXPECT_EQ(picker.prompts(),
            std::vector<std::string>{
                "Select objects, then Enter, Space or the right button to end (Esc cancels): "});
}

TEST_F(DrawingRoute, CrossSectionsAreAppendedBeforeTheEmptyRow) {
  forms::ScriptedUi s;
  s.expect("Pick the centre line with \"1. Get 3D Poly Line\" first*");
  w->cmdCSect->press();
  pickCentreLine();
  for (int i = 0; i < 2; ++i) {
    picker.select({section, line});
    s.expect(kComplete);
    w->cmdCSect->press();
  }
  const Rows one = {
      {"00-100", "", "0", "", "101.5"}, {"00-100", "3.0", "", "", "101.2"}, {"00-100", "", "", "4.0", "101"}};
  Rows want = one;
  want.insert(want.end(), one.begin(), one.end());
  want.push_back({"", "", "", "", ""});
  EXPECT_EQ(grid(w->MSFG[2], {0, 1, 2, 3, 4}), want);
  EXPECT_FALSE(w->pbr->visibleFlag());
  // No vertex on a centre-line point: said, nothing added.
  picker.select({stray});
  s.expect("No cross-section added*");
  w->cmdCSect->press();
  EXPECT_EQ(w->MSFG[2].rows(), 8);
}

TEST_F(DrawingRoute, TransferMakesTheProjectWithTheWorkingDatabase) {
  forms::ScriptedUi s;
  s.expect("Select 3DPolyLine from CAD Software or select Remark Line...");
  w->cmdTrans->press();
  pickCentreLine();
  for (int i = 0; i < 2; ++i) {
    picker.select({section});
    s.expect(kComplete);
    w->cmdCSect->press();
  }
  for (auto [name, msg] : {std::pair<const char*, const char*>{" ", "Enter Project Folder Name ..."},
                           {"..", road::kOneFolderNameMessage}}) {
    w->txtFName->setText(name);
    s.expect(msg);
    w->cmdTrans->press();
  }
  const fs::path root = home.path() / "Road";
  fs::create_directories(root / "P1");
  fs::create_directories(root / "P1X");
  w->txtFName->setText("P1");
  s.expect((root / "P1").string() + " Folder is Allready Exists...");
  s.expect((root / "P1X").string() + " Folder is Allready Exists...");
  s.expect((root / "P1XX").string() + " Folder is Created");
  w->cmdTrans->press();
  const fs::path dir = root / "P1XX";
  for (const char* f : {"TotStn.tst", "Road.mdb", "Road.dxf", "LRod.dxf"})
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  EXPECT_EQ(query(db, "Select Chn, Grl, Frl From LSect Order By Chn"),
            (Rows{{"00-000", "101", "101"}, {"00-100", "101.5", "101.5"}, {"00-200", "102.5", "102.5"}}));
  EXPECT_EQ(query(db, "Select Chn, FB, Apx From Plan Order By Chn"),
            (Rows{{"00-000", "0", "1"}, {"00-100", "0", "2"}}));
  // The section picked twice: one row a chainage, side and offset.
  EXPECT_EQ(
      query(db, "Select Chn, Side, Oft, Grl From CSect Order By Side"),
      (Rows{{"00-100", "C", "0", "101.5"}, {"00-100", "L", "3", "101.2"}, {"00-100", "R", "4", "101"}}));
  db.close();
  dao::Database tst = dao::Database::open(dir / "TotStn.tst", dbkeys::password(dbkeys::Key::Converter));
  EXPECT_EQ(query(tst, "Select chn From Mid").size(), 3u);
  tst.close();

  // The working database is open again: a point file reads and a second transfer works.
  s.answerOpenFile(file("After.csv", "1,0,0,100,GL\r\n2,10,0,101,GL\r\n"));
  w->btnFlselect->press();
  EXPECT_EQ(rows("Orgn"), 2);
  // Without cross-sections the project is still made.
  w->MSFG[2].setRows(1);
  w->MSFG[2].setRows(2);
  w->txtFName->setText("P2");
  s.expect((root / "P2").string() + " Folder is Created");
  w->cmdTrans->press();
  dao::Database p2 = road::openProjectDb(root / "P2" / "Road.mdb");
  EXPECT_EQ(query(p2, "Select Chn From LSect").size(), 3u);
  EXPECT_TRUE(query(p2, "Select Chn From CSect").empty());
  p2.close();
}

TEST_F(DrawingRoute, CreateAndTransferFromThePickedCentreLine) {
  pickCentreLine();
  forms::ScriptedUi s;
  std::string points;
  int n = 1;
  for (int y = 1880; y <= 2120; y += 20)
    for (int x = 980; x <= 1020; x += 10)
      points += std::to_string(n++) + "," + std::to_string(x) + "," + std::to_string(y) + ",100,GL\r\n";
  s.answerOpenFile(file("Road.csv", points));
  w->btnFlselect->press();
  w->txtChIn->setText("50");
  w->txtp->setText("5");
  w->txtNp->setText("1");
  w->btnAdd->press();
  w->txtFName->setText("NH9");
  ASSERT_TRUE(w->optCen[1].value());
  s.expect((home.path() / "Road" / "NH9").string() + " Folder is Created");
  w->cmdCreate->press();
  EXPECT_EQ(column(home.path() / "Road" / "NH9" / "Road.mdb", "LSect", "Chn"),
            (std::vector<std::string>{"00-000", "00-050", "00-100", "00-150"}));
  // Mid now holds the points at the interval, without chainage texts: no section is found there.
  s.expect("Pick the centre line with \"1. Get 3D Poly Line\" first*");
  w->cmdCSect->press();
}

TEST_F(DrawingRoute, TheDrawingWindowsOpenCommandMakesAnotherDrawingCurrent) {
  road::startDrawingWindow();
  road::addDrawingCommand("Open", QKeySequence(Qt::CTRL | Qt::Key_O), [] { tostavi::openDrawing(); });
  QPushButton* open = nullptr;
  for (QPushButton* b : road::drawingWindow()->findChildren<QPushButton*>())
    if (b->text() == "Open") open = b;
  ASSERT_NE(open, nullptr);
  forms::ScriptedUi s;
  s.answerOpenFile(survey);
  open->click();
  ASSERT_NE(cad::application().activeDocumentOrNull(), nullptr);
  EXPECT_EQ(cad::application().activeDocumentOrNull()->name(), "Survey.dxf");
  EXPECT_EQ(road::drawingWindow()->document(), cad::application().activeDocumentOrNull());
  // Unreadable: said, the current drawing stays.
  s.answerOpenFile(file("Broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n"));
  s.expect("*");
  open->click();
  EXPECT_EQ(cad::application().activeDocumentOrNull()->name(), "Survey.dxf");
  delete road::drawingWindow();
}

}  // namespace
