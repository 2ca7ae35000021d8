// The grade-point window as the user meets it: its opening, keys typed into the grid, Save and
// Attach, the way in from the longitudinal-section window and back to the main window.
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "../section/backup_copy.h"
#include "grade_grid.h"
#include "platform/cad/view/drawing_window.h"
#include "platform/forms/keys.h"
#include "platform/forms/qtui.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/lsection/frmfrl.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/gradepoints.h"
#include "roaddesign/lsection/table.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;

namespace {

using lsection::GradePoint;
using quantitiestest::Fields;
using Rows = std::vector<std::vector<std::string>>;

// Chainages 00-000 to 00-150 every 50 m with formation level 50 and a centre reading, and 00-075
// without one.
std::vector<quantitiestest::Section> fourRows() {
  std::vector<quantitiestest::Section> out;
  // Each of these sections gets a centre reading "C" at offset 0 and one 3 m to the right at 49.9,
  // so a test can tell the centre level from a neighbouring one.
  for (const char* chn : {"00-000", "00-050", "00-100", "00-150"})
    out.push_back({chn, Fields{{"Grl", 40.0f}, {"Frl", 50.0f}}, {{"C", 0, 40, 50}, {"R", 3, 40, 49.9f}}});
  // Pushed last although it lies between 00-050 and 00-100, so the tests that list chainages
  // depend on sorting by Chn. Having no "C" reading, it shows up among the LSect levels but not
  // among the centre readings.
  out.push_back({"00-075", Fields{{"Grl", 40.0f}, {"Frl", 50.0f}}, {{"R", 3, 40, 49.9f}}});
  return out;
}

// The tests get at the window through the form registry, not through a member: open() puts grade
// points in the table and loads the form on them, while stored() and levels() read the database
// itself, so what was typed and what was written can be compared separately.
class FrlWindow : public quantitiestest::QuantitiesFixture {
 protected:
  void TearDown() override {
    // The hooks are reached through static functions, so a window joined by one test would still
    // be joined in the next. They are cleared before the base class takes its own part down.
    frmLSect::frlWindowHook() = nullptr;
    frmMain::lsectWindowHook() = nullptr;
    frmMain::canalWindowHook() = nullptr;
    QuantitiesFixture::TearDown();
  }
  frmFRL& open(const std::vector<GradePoint>& stored = {}) {
    // The project is opened just once per test. A second open() works on the same database, where
    // storing replaces the FRL rows, and the default empty list leaves the table empty.
    if (!road::DbRoad.isOpen()) openProject("P", fourRows());
    lsection::storeGradePoints(road::DbRoad, stored);
    // The form reads the table while it loads, so an instance left over from before has to go
    // first, or get() would hand back the old grid. A reference kept from an earlier open() must
    // not be used after this.
    forms::unload<frmFRL>();
    // Stands in for the user while the form loads and is gone on return; a test that expects
    // messages after open() makes its own.
    forms::ScriptedUi s;
    return forms::get<frmFRL>();
  }
  std::vector<GradePoint> stored() {
    dao::Recordset rs = road::DbRoad.openTable("FRL");
    return lsection::readGradePoints(rs);
  }
  // "chn frl" of LSect and of the centre readings.
  std::vector<std::string> levels() {
    std::vector<std::string> out;
    // The LSect rows come first and the centre readings after them. With fourRows() that makes 5 +
    // 4 = 9 entries, 00-075 being missing from the second part.
    for (const char* sql : {"Select Chn, Frl From LSect Order By Chn",
                            "Select Chn, Frl From CSect Where Side = 'C' Order By Chn"}) {
      dao::Recordset rs = road::DbRoad.openQuery(sql);
      for (; !rs.eof(); rs.moveNext()) out.push_back(rs.get("Chn").toText() + " " + rs.get("Frl").toText());
    }
    return out;
  }
};

TEST_F(FrlWindow, OpensOnTheStoredGradeLineOutsideEditMode) {
  // An empty table still gives a grid of one numbered blank row, ready for typing.
  frmFRL& w = open();
  EXPECT_EQ(w.caption(), "FRL Calculations.");
  EXPECT_EQ(gradeRows(*w.MSFG), (Rows{{"1", "", "", "", "", ""}}));
  EXPECT_EQ(quantitiestest::rowTexts(*w.MSFG, 0, 0, 5),
            (std::vector<std::string>{"SNo", "Chainage", "Dist", "Slope", "F.R.L.", "F.R.L."}));
  EXPECT_TRUE(w.MSFG->cellFontBold(0, 3));
  EXPECT_EQ(w.txtFRL->text(), "");
  EXPECT_FALSE(w.txtFRL->isEnabled());
  EXPECT_FALSE(w.editMode());
  EXPECT_TRUE(w.ff2->visibleFlag());
  EXPECT_FALSE(w.ff1->visibleFlag());
  EXPECT_EQ(w.rtbHelp->text(), "How to make changes in L-Section") << "no help file in the program folder";
  EXPECT_EQ(w.cmdVCurve->caption(), "&VCurve");
  EXPECT_FALSE(w.cmdVCurve->isEnabled()) << "no vertical-curve window joined";

  // The help text is read as the form loads, so the file has to be in the program folder before
  // the window is opened again below.
  fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "FRLHELP.KZT", sys::programFolder() / "frlhelp.kzt");
  open({{"00-000", 2, 100}, {"00-100", 1.5f, 101}});
  frmFRL& again = forms::get<frmFRL>();
  // Dist is not stored but worked out from the chainages: "--" on the first row, then 100 from
  // 00-000 to 00-100. The starting level box takes the first row's level.
  EXPECT_EQ(gradeRows(*again.MSFG),
            (Rows{{"1", "00-000", "--", "2", "100", ""}, {"2", "00-100", "100", "1.5", "101", ""}}));
  EXPECT_EQ(again.txtFRL->text(), "100");
  // rfind from position 0 that returns 0 means the text begins with the heading; the line break
  // after it shows that the file's text follows.
  EXPECT_EQ(again.rtbHelp->text().rfind("How to make changes in L-Section\n", 0), 0u)
      << again.rtbHelp->text();
  EXPECT_NE(again.rtbHelp->text().find("Pick FRL PLine"), std::string::npos);

  // Edit opens the edit bar; Esc there is Cancel, which keeps the grid as edited.
  again.show();
  again.cmdEdit->press();
  EXPECT_TRUE(again.editMode());
  EXPECT_TRUE(again.txtFRL->isEnabled());
  EXPECT_FALSE(again.ff2->visibleFlag());
  EXPECT_TRUE(again.ff1->visibleFlag());
  forms::sim::typeText(again.MSFG, "5");
  forms::sim::pressKey(again.MSFG, forms::key::Escape);
  EXPECT_FALSE(again.editMode());
  // The typed 5 was appended to the current cell, row 1 column 1, and Esc did not take it back.
  // The next check shows that the table still has the chainage without it.
  EXPECT_EQ(again.MSFG->textMatrix(1, lsection::gcol::Chn), "00-0005");
  EXPECT_EQ(stored().front().chn, "00-000");
}

// Keys typed into the grid, and the row buttons, each case on a fresh window.
TEST_F(FrlWindow, KeyScriptsThroughTheGrid) {
  using Act = std::function<void(frmFRL&)>;
  // The keys go in before the action runs. To act on another cell, a script therefore selects it
  // in one step and types or presses in the next.
  struct Step {
    std::string keys;  // typed; "\r" Enter, "\b" Backspace
    Act act;           // then done
  };
  const Act del = [](frmFRL& w) { forms::sim::pressKey(w.MSFG, forms::key::Delete); };
  const Act insRow = [](frmFRL& w) { w.cmdInsRow->press(); };
  const Act delRow = [](frmFRL& w) { w.cmdDelRow->press(); };
  // Selects the single cell r, c, both corners of the selection being the same.
  auto at = [](int r, int c) { return [r, c](frmFRL& w) { w.MSFG->select(r, c, r, c); }; };
  const std::vector<GradePoint> three = {{"00-000", 2, 100}, {"00-100", 1, 102}, {"00-200", 0, 103}};
  // An empty grid here means the blank row the window opens with. The starting level goes into the
  // box above the grid, and cell is the row and column that must be current at the end.
  struct Script {
    const char* what;
    std::vector<GradePoint> grid;
    bool edit;
    const char* startFrl;
    std::vector<Step> steps;
    Rows want;
    std::pair<int, int> cell;
  };
  // Enter steps one column to the right, and in the last column of the last row it closes the row,
  // so a fresh row takes five Enters. With start 100, "02-500", two Enters, "2" and three Enters
  // leave level 100 and move to row 2. Closing 02-600 then gives 100 + 2 x 99.99991 / 100, shown
  // as 102; the distance carries the rounding of the chainage subtraction. A slope of -1.5 over
  // 100 m likewise takes 250 down to 248.5.
  const Script scripts[] = {
      {"outside edit mode nothing changes",
       {{"00-000", 2, 100}},
       false,
       "",
       {{"12\b\r", del}},
       {{"1", "00-000", "--", "2", "100", ""}},
       {1, 1}},
      {"one point a cell, letters ignored",
       {},
       true,
       "",
       {{"1.5.2x", nullptr}},
       {{"1", "1.52", "", "", "", ""}},
       {1, 1}},
      {"Backspace drops a character, Delete empties the cell",
       {{"00-000", 2, 100}},
       true,
       "",
       {{"\b", at(1, 4)}, {"", del}},
       {{"1", "00-00", "--", "2", "", ""}},
       {1, 4}},
      {"Enter works out the level of the next point from the grade",
       {},
       true,
       "100",
       {{"02-500\r\r2\r\r\r", nullptr}, {"02-600\r\r\r\r\r", nullptr}},
       {{"1", "02-500", "", "2", "100", ""},
        {"2", "02-600", "99.99991", "", "102", ""},
        {"3", "", "", "", "", ""}},
       {3, 1}},
      {"a falling grade",
       {},
       true,
       "250",
       {{"00-000\r\r-1.5\r\r\r00-100\r\r\r\r\r", nullptr}},
       {{"1", "00-000", "", "-1.5", "250", ""},
        {"2", "00-100", "100", "", "248.5", ""},
        {"3", "", "", "", "", ""}},
       {3, 1}},
      {"Enter on an earlier row only moves on",
       three,
       true,
       "90",
       {{"", at(1, 4)}, {"\r\r", nullptr}},
       {{"1", "00-000", "--", "2", "100", ""},
        {"2", "00-100", "100", "1", "102", ""},
        {"3", "00-200", "100", "0", "103", ""}},
       {2, 1}},
      {"Ins Row on row 2 of three",
       three,
       true,
       "",
       {{"", at(2, 3)}, {"", insRow}},
       {{"1", "00-000", "--", "2", "100", ""},
        {"2", "", "", "", "", ""},
        {"3", "00-100", "100", "1", "102", ""},
        {"", "00-200", "100", "0", "103", ""}},
       {2, 3}},
      {"Del Row in the middle",
       three,
       true,
       "",
       {{"", at(2, 1)}, {"", delRow}},
       {{"1", "00-000", "--", "2", "100", ""}, {"2", "00-200", "100", "0", "103", ""}},
       {2, 1}},
      {"Del Row on the last row",
       three,
       true,
       "",
       {{"", at(3, 1)}, {"", delRow}},
       {{"1", "00-000", "--", "2", "100", ""}, {"2", "00-100", "100", "1", "102", ""}},
       {2, 1}},
      {"Del Row on a single row empties it",
       {{"00-000", 2, 100}},
       true,
       "",
       {{"", delRow}},
       {{"1", "", "", "", "", ""}},
       {1, 1}},
      {"Cal changes nothing",
       three,
       true,
       "",
       {{"", [](frmFRL& w) { w.cmdcal->press(); }}},
       {{"1", "00-000", "--", "2", "100", ""},
        {"2", "00-100", "100", "1", "102", ""},
        {"3", "00-200", "100", "0", "103", ""}},
       {1, 1}},
  };
  // One project serves all the scripts, since none of them presses Save and so the table does not
  // change between them.
  openProject("P", fourRows());
  for (const Script& k : scripts) {
    SCOPED_TRACE(k.what);
    // Without the unload the next script would start with the previous one's grid, current cell
    // and edit mode.
    forms::unload<frmFRL>();
    frmFRL& w = forms::get<frmFRL>();
    w.show();
    // Filled straight into the grid, not stored and loaded, so the starting level box does not
    // follow the first row; it gets its value from the script further down.
    if (!k.grid.empty()) lsection::fillGradeGrid(*w.MSFG, k.grid);
    if (k.edit) w.cmdEdit->press();
    w.txtFRL->setText(k.startFrl);
    w.MSFG->setFocus();
    for (const Step& s : k.steps) {
      forms::sim::typeText(w.MSFG, s.keys);
      if (s.act) s.act(w);
    }
    EXPECT_EQ(gradeRows(*w.MSFG), k.want);
    // The current cell is checked as well as the texts, because Enter, Ins Row and Del Row also
    // decide where the next key will land.
    EXPECT_EQ(std::make_pair(w.MSFG->row(), w.MSFG->col()), k.cell);
  }
}

TEST_F(FrlWindow, SaveStoresTheGridWholeAndShowsAFailure) {
  frmFRL& w = open({{"00-000", 0, 90}});
  w.show();
  w.cmdEdit->press();
  // The first two rows are the same grade point twice. The save succeeds and the table ends up
  // with that point once.
  lsection::fillGradeGrid(*w.MSFG, {{"00-000", 1, 100}, {"00-000", 1, 100}, {"00-100", 2, 101}});
  // The row count includes the heading, so three points fill 4 rows and the fifth is blank. Save
  // passes over the blank row instead of refusing it.
  w.MSFG->setRows(5);
  w.cmdSave->press();
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(stored(), (std::vector<GradePoint>{{"00-000", 1, 100}, {"00-100", 2, 101}}));

  // A store the database refuses half-way: said, nothing changed, still editing.
  road::DbRoad.execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON FRL WHEN NEW.Chn = '00-200' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END");
  w.cmdEdit->press();
  // Row 2 is the repeated point. Renamed to 00-200 it sets off the trigger, with a good row on
  // either side of it.
  w.MSFG->select(2, 1, 2, 1);
  w.MSFG->setText("00-200");
  forms::ScriptedUi s;
  s.expect("refused");
  w.cmdSave->press();
  EXPECT_TRUE(w.editMode());
  // Both old points are still there, so the store is undone as a whole when one insert fails:
  // neither the clearing of the old rows nor the rows already written remain.
  EXPECT_EQ(stored(), (std::vector<GradePoint>{{"00-000", 1, 100}, {"00-100", 2, 101}}));

  // An empty grid empties the table.
  for (int i = 0; i < 5; ++i) w.cmdDelRow->press();
  // The grid had four rows below the heading, so the fifth Del Row met a single row, which it
  // empties instead of removing.
  ASSERT_EQ(gradeRows(*w.MSFG), (Rows{{"1", "", "", "", "", ""}}));
  w.cmdSave->press();
  EXPECT_TRUE(stored().empty());
}

TEST_F(FrlWindow, AttachWritesTheStoredGradeLineAndSaysWhyNot) {
  frmFRL& w = open({{"00-000", 0, 100}, {"00-100", 0, 101}});
  int attached = 0;
  // Counts the calls of the callback, which must come after a successful attach and stay away
  // after a refused one.
  w.onAttached = [&] { ++attached; };
  // The grid's unsaved edits are not attached.
  w.MSFG->setTextMatrix(2, lsection::gcol::Frl, "200");
  forms::ScriptedUi s;
  w.cmdAttach->press();
  EXPECT_EQ(attached, 1);
  // The levels lie on the straight line between the grade points: 50 m of 100 m from 100 to 101
  // gives 100.5, and 75 m gives 100.75. The stored slopes are 0 and play no part. 00-150 lies
  // beyond the last grade point and keeps its 50.
  EXPECT_EQ(levels(),
            (std::vector<std::string>{"00-000 100", "00-050 100.5", "00-075 100.75", "00-100 101",
                                      "00-150 50", "00-000 100", "00-050 100.5", "00-100 101", "00-150 50"}));

  // A single grade point at the first chainage makes no stretch to hold it: nothing is written.
  const std::vector<std::string> attachedLevels = levels();
  lsection::storeGradePoints(road::DbRoad, {{"00-000", 0, 120}});
  s.expect(
      "A grade point beyond the first chainage (00-000) is needed: every saved grade point lies at or "
      "before it, so no stretch of the grade line holds it. Nothing is attached.");
  w.cmdAttach->press();
  EXPECT_EQ(levels(), attachedLevels);
  // The sections end at 00-150, so a stretch from 00-200 to 00-300 holds none of their chainages.
  lsection::storeGradePoints(road::DbRoad, {{"00-200", 0, 100}, {"00-300", 0, 101}});
  s.expect(lsection::kNoneBetween);
  w.cmdAttach->press();
  lsection::storeGradePoints(road::DbRoad, {});
  s.expect("There is no data Saved in above Grid.");
  w.cmdAttach->press();
  // Both tables are empty now, and the message is about the sections: they are looked at before
  // the grade points.
  road::DbRoad.execute("Delete * From LSect");
  s.expect("There is no data filled in Corss-Sections.");
  w.cmdAttach->press();
  // Attach was pressed five times in this test, and the first press alone wrote levels.
  EXPECT_EQ(attached, 1) << "only a stored attach is told";
}

// From the main window's L-Sect: "FRL Calculations", grade points typed, saved and attached,
// Close; the table shows the new levels, and after Close the main window its shown chainage's.
TEST_F(FrlWindow, AnAttachShowsInTheTableAndInTheMainWindow) {
  // These joins let the main window open the longitudinal section and that one open the grade
  // points. They come before the buttons are pressed, and TearDown clears the hooks again.
  connectLSectWindow();
  connectFRLWindow();
  openProject("P", fourRows());
  frmMain& m = forms::get<frmMain>();
  m.lstChn->setListIndex(m.lstChn->indexOf("00-050"));
  m.lstChn_DblClick();
  ASSERT_EQ(m.txtChn->text(), "00-050");
  // Cell 1, 3 holds the level of the centre reading: 50, where the reading to the right has 49.9.
  EXPECT_EQ(vb::Val(m.MSFG->textMatrix(1, 3)), 50);

  forms::ScriptedUi s;
  bool typed = false;
  // The scripts are found by the type of the form shown, so the order in which they are given does
  // not matter. This one runs second, from inside the other, when cmdFRL is pressed there.
  s.onModal<frmFRL>([&](frmFRL& w) {
    w.show();
    w.cmdEdit->press();
    w.txtFRL->setText("100");
    w.MSFG->setFocus();
    // A slope of 1 from the starting level 100 over 100 m gives 101 at 00-100. Save has to come
    // before Attach, which reads the table and not the grid.
    forms::sim::typeText(w.MSFG, "00-000\r\r1\r\r\r00-100\r\r\r\r\r");
    w.cmdSave->press();
    w.cmdAttach->press();
    // Kept in a variable outside the script, so the check after the main window's press also fails
    // if this script never ran.
    typed = w.MSFG->textMatrix(2, lsection::gcol::Frl) == "101";
    w.cmdexit->press();
  });
  s.onModal<frmLSect>([&](frmLSect& w) {
    EXPECT_TRUE(w.cmdFRL->isEnabled());
    EXPECT_EQ(w.MSFGS->textMatrix(2, lsection::tcol::Chn), "00-050");
    EXPECT_EQ(w.MSFGS->textMatrix(2, lsection::tcol::Frl), "50");
    w.cmdFRL->press();
    // press() returns after the grade-point window has closed, and the table has been refilled by
    // then. Rows follow the chainage: 2 is 00-050, 3 is 00-075 at 100 + 0.75, and 5 is 00-150,
    // which no stretch reaches.
    EXPECT_EQ(w.MSFGS->textMatrix(2, lsection::tcol::Frl), "100.5");
    EXPECT_EQ(w.MSFGS->textMatrix(3, lsection::tcol::Frl), "100.75");
    EXPECT_EQ(w.MSFGS->textMatrix(5, lsection::tcol::Frl), "50");
    w.cmdexit->press();
  });
  m.cmdLSect->press();
  EXPECT_TRUE(typed);
  EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmLSect", "frmFRL"}));
  // Close unloads the form, so the next opening reads the table afresh.
  EXPECT_FALSE(forms::isLoaded<frmFRL>());
  EXPECT_EQ(m.txtChn->text(), "00-050");
  EXPECT_EQ(vb::Val(m.MSFG->textMatrix(1, 3)), 100.5) << "the attached level is on screen";
}

// A backup copied over the project file while the grade-point window is open, from the main
// window's L-Sect: a step the file refuses says so once. The refill of the longitudinal-section
// table as the window closes meets the same refusal and does not say it again, nor does the main
// window's reload of its section after an attach. A refusal first met by the refill is said.
TEST_F(FrlWindow, ARefusalOfTheProjectFileIsSaidOnceAsTheWindowsClose) {
  struct Case {
    const char* what;
    bool attachFirst;                      // levels attached before the backup goes in
    std::function<void(frmFRL&)> refused;  // what the user does once the backup is in place
  };
  const Case cases[] = {
      {"Save, then Cancel", false,
       [](frmFRL& w) {
         w.cmdEdit->press();
         w.MSFG->setTextMatrix(1, lsection::gcol::Slope, "1.5");
         w.cmdSave->press();
         w.cmdCancel->press();
       }},
      {"Attach", false, [](frmFRL& w) { w.cmdAttach->press(); }},
      {"Save after an attach: the main window reloads", true,
       [](frmFRL& w) {
         w.cmdEdit->press();
         w.cmdSave->press();
         w.cmdCancel->press();
       }},
      {"nothing: the refill meets the refusal first", false, [](frmFRL&) {}},
  };
  // Joined once for all the cases: the hooks are static, and neither unloading the forms nor
  // closing the project clears them.
  connectLSectWindow();
  connectFRLWindow();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Windows go first, then the project. Each case then gets a project folder of its own,
    // numbered by n, so that a file replaced in one case is not met again in the next.
    forms::unloadAll();
    road::closeProject();
    const fs::path file = openProject("P" + std::to_string(n++), fourRows()) / "Road.mdb";
    lsection::storeGradePoints(road::DbRoad, {{"00-000", 0, 100}, {"00-100", 0, 101}});
    frmMain& m = forms::get<frmMain>();
    m.lstChn->setListIndex(m.lstChn->indexOf("00-050"));
    m.lstChn_DblClick();
    ASSERT_EQ(m.txtChn->text(), "00-050");

    forms::ScriptedUi s;
    std::string backup;
    s.onModal<frmFRL>([&](frmFRL& w) {
      // Done while the file is still the project's own, so this attach succeeds and gives the main
      // window a reason to reload on closing.
      if (c.attachFirst) w.cmdAttach->press();
      backup = sectiontest::olderBackup(road::DbRoad, file, "00-150");
      // The file is replaced under the open database. What the windows do from here on meets the
      // refusal.
      sectiontest::copyOverInPlace(file, backup);
      c.refused(w);
      w.cmdexit->press();
    });
    s.onModal<frmLSect>([](frmLSect& w) {
      w.cmdFRL->press();
      w.cmdexit->press();
    });
    // Expected once, though several steps may meet the refusal. The list of shown messages is
    // compared whole further down, so a repeated one fails the case.
    s.expect(sectiontest::kReplacedRefusal);
    m.cmdLSect->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(s.shown(), std::vector<std::string>{sectiontest::kReplacedRefusal});
    EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmLSect", "frmFRL"}));
    if (c.attachFirst) {
      EXPECT_EQ(m.txtChn->text(), "") << "the reload still clears the section it could not read";
    }
    // Compares the file's bytes with the backup's: a refused step must not have written anything
    // into it, not even while the windows closed.
    EXPECT_EQ(sectiontest::bytesSeenOutside(file), backup)
        << "the backup is in place, written over by nothing";
  }
}

// On screen: "FRL Calculations" opened, the drawing brought in front of it, then its Close: the
// longitudinal-section window is in front again with the keys on "Draw L-Section".
TEST_F(FrlWindow, ClosedWithTheDrawingInFrontItGivesTheKeysBackToDrawLSection) {
  connectLSectWindow();
  connectFRLWindow();
  openProject("P", fourRows());
  frmMain& m = forms::get<frmMain>();
  road::startDrawingWindow();
  // The real user interface instead of the scripted one, because the test is about which window is
  // active and which control has the focus. Showing a modal window therefore blocks until it is
  // closed.
  forms::QtUi onScreen;
  // Handling one event can post others, such as an activation followed by a focus change, so the
  // queue is worked through several times.
  auto settle = [] {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  bool returned = false;
  // Queued before cmdLSect is pressed at the end of the test, because that press does not return
  // while the window is open; the timer fires inside its event loop. The same is done once more
  // for the grade-point window. The order is: open the section window, open the grade-point
  // window, raise the drawing and close, then look at the focus.
  QTimer::singleShot(0, [&] {
    frmLSect& w = forms::get<frmLSect>();
    settle();
    QTimer::singleShot(0, [&] {
      settle();
      road::drawingWindow()->bringToFront();  // a command drew
      settle();
      EXPECT_EQ(QApplication::activeWindow(), road::drawingWindow());
      forms::get<frmFRL>().cmdexit->press();
    });
    w.cmdFRL->press();
    settle();
    // Reached after the inner window has closed. Checked at the end, so the focus checks cannot be
    // skipped unnoticed.
    returned = true;
    EXPECT_EQ(QApplication::activeWindow(), &w);
    EXPECT_EQ(QApplication::focusWidget(), w.cmdDrawLSect);
    // Ends the outer modal loop; without it the press that opened this window would never return.
    w.cmdexit->press();
  });
  m.cmdLSect->press();
  EXPECT_TRUE(returned);
  delete road::drawingWindow();
}

// Values no grade line can hold, typed through the grid's keys and the starting level box: Enter
// refuses to close the row (the grid as it was) and Save refuses the grid (the table as it was),
// each naming the cell and the value. A text without a number or with a comma is refused as such
// (an empty box reads 0), and a slope may be any number as long as the level it gives is one.
TEST_F(FrlWindow, EnterAndSaveRefuseWhatNoGradeLineCanHold) {
  // The endings of the messages, put together with the cell's name and its text. They keep three
  // refusals apart: a number out of range, a text with no number in it, and a number with
  // something more around it.
  const std::string level = "is not a level (from -10,000 to 10,000 m).";
  const std::string noLevel = "holds no number; it must be a level (from -10,000 to 10,000 m).";
  const std::string notLevel = "is not a number; it must be a level (from -10,000 to 10,000 m).";
  const std::string enter = " Mend it and press Enter again.";
  struct Case {
    const char* what;
    const char* startFrl;
    std::string keys;     // typed from row 1, column 1 in edit mode
    std::string refusal;  // of the last Enter; empty: none
    Rows want;            // the grid afterwards
  };
  // A refused Enter leaves the row's Dist and F.R.L. blank and adds no row. The slope of 99999999
  // is accepted as typed and refused later for what it gives: 100 + 99999999 x 100 / 100 is about
  // 1.000001E+08, beyond 10,000. Over no distance the same slope adds nothing, and the level stays
  // 100.
  const Case cases[] = {
      {"a starting level of 1e39 would be inf", "1e39", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"1e39\" " + level + enter, Rows{{"1", "00-000", "", "2", "", ""}}},
      {"a starting level without a number", "abc", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"abc\" " + noLevel + enter, Rows{{"1", "00-000", "", "2", "", ""}}},
      {"NaN is no number either", "NaN", "00-000\r\r2\r\r\r", "Starting F.R.L.: \"NaN\" " + noLevel + enter,
       Rows{{"1", "00-000", "", "2", "", ""}}},
      // A number and more is no level: never the number it begins with.
      {"a starting level of a number and letters", "12abc", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"12abc\" " + notLevel + enter, Rows{{"1", "00-000", "", "2", "", ""}}},
      {"a starting level with a letter O for a zero", "1O0.5", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"1O0.5\" " + notLevel + enter, Rows{{"1", "00-000", "", "2", "", ""}}},
      {"a starting level of two points", "1.5.5", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"1.5.5\" " + notLevel + enter, Rows{{"1", "00-000", "", "2", "", ""}}},
      {"a starting level in hexadecimal", "&H1A", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"&H1A\" " + notLevel + enter, Rows{{"1", "00-000", "", "2", "", ""}}},
      {"a starting level in C's hexadecimal", "0x1A", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"0x1A\" " + notLevel + enter, Rows{{"1", "00-000", "", "2", "", ""}}},
      {"a starting level with a decimal comma", "100,5", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"100,5\" is not a level (from -10,000 to 10,000 m): use a point for decimals." +
           enter,
       Rows{{"1", "00-000", "", "2", "", ""}}},
      {"an empty starting level is the 0 it reads", "", "00-000\r\r2\r\r\r", "",
       Rows{{"1", "00-000", "", "2", "0", ""}, {"2", "", "", "", "", ""}}},
      {"a slope above of a lone minus", "100", "00-000\r\r-\r\r\r00-100\r\r\r\r\r",
       "Row 1, Slope: \"-\" holds no number; it must be a number the project can store (at most 3.4E+38 "
       "either way)." +
           enter,
       Rows{{"1", "00-000", "", "-", "100", ""}, {"2", "00-100", "", "", "", ""}}},
      {"a slope above with a decimal comma", "100", "00-000\r\r1,5\r\r\r00-100\r\r\r\r\r",
       "Row 1, Slope: \"1,5\" is not a number the project can store (at most 3.4E+38 either way): use a "
       "point for decimals." +
           enter,
       Rows{{"1", "00-000", "", "1,5", "100", ""}, {"2", "00-100", "", "", "", ""}}},
      {"a chainage of twenty digits", "100", "00-000\r\r2\r\r\r12345678901234567890\r\r\r\r\r",
       "Row 2, Chainage: \"12345678901234567890\" is not a chainage (like 02-540)." + enter,
       Rows{{"1", "00-000", "", "2", "100", ""}, {"2", "12345678901234567890", "", "", "", ""}}},
      {"a chainage of kilometres beyond any road", "100",
       "00-000\r\r2\r\r\r12345678901234567890-000\r\r\r\r\r",
       "Row 2, Chainage: \"12345678901234567890-000\" is not a chainage (from 00-000 to 9999-999.999)." +
           enter,
       Rows{{"1", "00-000", "", "2", "100", ""}, {"2", "12345678901234567890-000", "", "", "", ""}}},
      {"a chainage of colons", "100", "::\r\r\r\r\r",
       "Row 1, Chainage: \"::\" is not a chainage (like 02-540)." + enter, Rows{{"1", "::", "", "", "", ""}}},
      {"a chainage of a comma", "100", ",\r\r\r\r\r",
       "Row 1, Chainage: \",\" is not a chainage (like 02-540)." + enter, Rows{{"1", ",", "", "", "", ""}}},
      {"a chainage of a point", "100", ".\r\r\r\r\r",
       "Row 1, Chainage: \".\" is not a chainage (like 02-540)." + enter, Rows{{"1", ".", "", "", "", ""}}},
      {"a slope of 99999999 over 100 m gives a level of 1.000001E+08", "100",
       "00-000\r\r99999999\r\r\r00-100\r\r\r\r\r",
       "Row 2, F.R.L., from the slope of row 1: \"1.000001E+08\" " + level + enter,
       Rows{{"1", "00-000", "", "99999999", "100", ""}, {"2", "00-100", "", "", "", ""}}},
      {"the same slope over no distance keeps the level", "100", "00-000\r\r99999999\r\r\r00-000\r\r\r\r\r",
       "",
       Rows{{"1", "00-000", "", "99999999", "100", ""},
            {"2", "00-000", "0", "", "100", ""},
            {"3", "", "", "", "", ""}}},
  };
  openProject("P", fourRows());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::unload<frmFRL>();
    frmFRL& w = forms::get<frmFRL>();
    w.show();
    w.cmdEdit->press();
    w.txtFRL->setText(c.startFrl);
    w.MSFG->setFocus();
    forms::ScriptedUi s;
    // A case with an empty refusal expects no message, and its grid shows the new blank row
    // instead.
    if (!c.refusal.empty()) s.expect(c.refusal);
    forms::sim::typeText(w.MSFG, c.keys);
    EXPECT_EQ(gradeRows(*w.MSFG), c.want);
  }

  // The level of the row above, as it stands in its cell, read the same way.
  for (auto [above, refusal] :
       {std::pair{"100,5",
                  "Row 1, F.R.L.: \"100,5\" is not a level (from -10,000 to 10,000 m): use a point for "
                  "decimals."},
        {"..", "Row 1, F.R.L.: \"..\" holds no number; it must be a level (from -10,000 to 10,000 m)."},
        {"1/2", "Row 1, F.R.L.: \"1/2\" is not a number; it must be a level (from -10,000 to 10,000 m)."}}) {
    SCOPED_TRACE(above);
    forms::unload<frmFRL>();
    frmFRL& w = forms::get<frmFRL>();
    w.show();
    w.cmdEdit->press();
    // The second point's level is blanked again below, which leaves row 2 as a row still to be
    // closed with its level taken from row 1.
    lsection::fillGradeGrid(*w.MSFG, {{"00-000", 1, 100}, {"00-100", 0, 0}});
    w.MSFG->setTextMatrix(1, lsection::gcol::Frl, above);
    w.MSFG->setTextMatrix(2, lsection::gcol::Frl, "");
    // Column 5 is the last one. Enter works out a level there, and in the last row; elsewhere it
    // would just move on.
    w.MSFG->select(2, 5, 2, 5);
    forms::ScriptedUi s;
    s.expect(std::string(refusal) + enter);
    forms::sim::typeText(w.MSFG, "\r");
    EXPECT_EQ(w.MSFG->textMatrix(2, lsection::gcol::Frl), "");
    // The heading and two points: the refused row was not closed, so no third row was added.
    EXPECT_EQ(w.MSFG->rows(), 3);
  }

  // Save: the first cell the grade line cannot hold is named and made current; nothing is stored
  // and the grid stays open for the mend.
  struct SaveCase {
    std::vector<GradePoint> grid;
    int row, col;
    std::string refusal;
  };
  // In each grid one value is wrong, and row and col say where Save must put the current cell.
  // 1E+30 and 5E+20 fit in a single, so it is the range of a level that refuses them, not the
  // storage.
  const SaveCase saves[] = {
      {{{"00-000", 1, 100}, {"::", 1, 101}},
       2,
       lsection::gcol::Chn,
       "Row 2, Chainage: \"::\" is not a chainage (like 02-540)."},
      {{{"00-000", 1, 100}, {"99-99999", 1, 101}},
       2,
       lsection::gcol::Chn,
       "Row 2, Chainage: \"99-99999\" is not a chainage (like 02-540)."},
      {{{"00-000", 1, 100}, {"00-100", 1, 1e30f}},
       2,
       lsection::gcol::Frl,
       "Row 2, F.R.L.: \"1E+30\" " + level},
      {{{"00-000", 1, 5e20f}}, 1, lsection::gcol::Frl, "Row 1, F.R.L.: \"5E+20\" " + level},
  };
  // Differs from every grid below, so even a partly written save would show in the table.
  const std::vector<GradePoint> before{{"00-000", 0, 90}};
  for (const SaveCase& c : saves) {
    SCOPED_TRACE(c.refusal);
    frmFRL& w = open(before);
    w.show();
    w.cmdEdit->press();
    lsection::fillGradeGrid(*w.MSFG, c.grid);
    forms::ScriptedUi s;
    s.expect(c.refusal + " Nothing was saved.");
    w.cmdSave->press();
    EXPECT_TRUE(w.editMode());
    EXPECT_EQ(std::make_pair(w.MSFG->row(), w.MSFG->col()), std::make_pair(c.row, c.col));
    EXPECT_EQ(stored(), before);
  }
  // A level typed as 1e39 straight into the cell, and a slope beyond a single.
  frmFRL& w = open(before);
  w.show();
  w.cmdEdit->press();
  lsection::fillGradeGrid(*w.MSFG, {{"00-000", 1, 100}});
  forms::ScriptedUi s;
  // 1e39 is more than a single can hold, which is the one limit set on a slope. 99999999, put in
  // next, passes, and so the refusal after it names the level.
  w.MSFG->setTextMatrix(1, lsection::gcol::Slope, "1e39");
  s.expect(
      "Row 1, Slope: \"1e39\" is not a number the project can store (at most 3.4E+38 either way). Nothing "
      "was saved.");
  w.cmdSave->press();
  w.MSFG->setTextMatrix(1, lsection::gcol::Slope, "99999999");
  w.MSFG->setTextMatrix(1, lsection::gcol::Frl, "1e39");
  s.expect("Row 1, F.R.L.: \"1e39\" " + level + " Nothing was saved.");
  w.cmdSave->press();
  EXPECT_EQ(stored(), before);
  w.MSFG->setTextMatrix(1, lsection::gcol::Frl, "abc");
  s.expect("Row 1, F.R.L.: \"abc\" " + noLevel + " Nothing was saved.");
  w.cmdSave->press();
  EXPECT_EQ(stored(), before);
  // The keys of the grid let "/", ":" and "-" through: such a level is refused, not stored as the
  // number it begins with.
  for (const char* typed : {"1/2", "1:2", "1-400", "100.5-"}) {
    w.MSFG->setTextMatrix(1, lsection::gcol::Frl, typed);
    s.expect("Row 1, F.R.L.: \"" + std::string(typed) + "\" " + notLevel + " Nothing was saved.");
    w.cmdSave->press();
    EXPECT_EQ(stored(), before);
  }
  // The slope itself may be any number: only this grid reads it back.
  w.MSFG->setTextMatrix(1, lsection::gcol::Frl, "100");
  // With the level mended, the slope of 99999999 does not stop the save, though Enter would refuse
  // the level it gives over 100 m.
  w.cmdSave->press();
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(stored(), (std::vector<GradePoint>{{"00-000", 99999999.0f, 100}}));
}

// A row whose Enter was refused keeps an empty level: Save refuses it, naming the row, and the
// project keeps its grade points and levels through Save, Cancel and Attach.
TEST_F(FrlWindow, ALevelNobodyGaveIsNeitherSavedNorAttached) {
  struct Case {
    const char* what;
    const char* startFrl;
    std::string keys;
    std::string enterRefusal, saveRefusal;
  };
  // In the second case row 2 gets 100 + 0.5 x 100 / 100 = 100.5, and its slope of 99999999 then
  // puts row 3 far out of range. Row 3 keeps its chainage and slope but no level, which is what
  // Save names.
  const Case cases[] = {
      {"a starting level of 1e39", "1e39", "00-000\r\r2\r\r\r",
       "Starting F.R.L.: \"1e39\" is not a level (from -10,000 to 10,000 m).",
       "Row 1, F.R.L.: the grade point at 00-000 has no level."},
      {"a level from a slope of 99999999", "100",
       "00-000\r\r0.5\r\r\r00-100\r\r99999999\r\r\r00-200\r\r1\r\r\r",
       "Row 3, F.R.L., from the slope of row 2: \"1.000001E+08\" is not a level (from -10,000 to 10,000 m).",
       "Row 3, F.R.L.: the grade point at 00-200 has no level."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmFRL& w = open();
    // Taken before any key is typed, for the comparison after Save, Cancel and Attach.
    const std::vector<std::string> before = levels();
    w.show();
    w.cmdEdit->press();
    w.txtFRL->setText(c.startFrl);
    w.MSFG->setFocus();
    forms::ScriptedUi s;
    s.expect(c.enterRefusal + " Mend it and press Enter again.");
    forms::sim::typeText(w.MSFG, c.keys);
    // Expected after the typing is done, so the refusal of Enter and that of Save are each matched
    // with their own step.
    s.expect(c.saveRefusal +
             " Type it, or press Enter in the last column of the last row to work it out from the row above. "
             "Nothing was saved.");
    w.cmdSave->press();
    EXPECT_TRUE(w.editMode());
    EXPECT_TRUE(stored().empty());
    w.cmdCancel->press();
    // Cancel keeps the unsaved grid on screen, yet Attach reports no grade points: it goes by the
    // table, which is still empty.
    s.expect(lsection::kNoGradePoints);
    w.cmdAttach->press();
    EXPECT_EQ(levels(), before);
  }
}

// Grade points saved before Save refused them are not attached: the project keeps its levels.
TEST_F(FrlWindow, AttachRefusesSavedGradePointsNoRoadCanHave) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<GradePoint> saved;
    std::string refusal;
    // A GradePoint holds its level as a float and cannot say that there is none, so the Null is
    // written into the table by this statement.
    const char* sql = nullptr;  // then run on the saved rows
  };
  // Where the second point is the bad one, the first is good. The unchanged levels show that the
  // points are checked before anything is written, not one by one along the way.
  const Case cases[] = {
      {{{"00-000", 0, 100}, {"00-100", 0, 101}},
       "Saved grade point 2, F.R.L.: the grade point at 00-100 has no level.",
       "Update FRL Set Frl = Null Where Chn = '00-100'"},
      {{{"00-000", inf, 100}, {"00-100", 0, 101}},
       "Saved grade point 1, Slope: \"beyond every number\" is not a number the project can store (at most "
       "3.4E+38 either way)."},
      {{{"00-000", 0, 100}, {"00-100", 0, inf}},
       "Saved grade point 2, F.R.L.: \"beyond every number\" is not a level (from -10,000 to 10,000 m)."},
      {{{"00-000", 0, 5e20f}, {"00-100", 0, 101}},
       "Saved grade point 1, F.R.L.: \"5E+20\" is not a level (from -10,000 to 10,000 m)."},
      {{{"00-000", 0, 100}, {":", 0, 101}},
       "Saved grade point 2, Chainage: \":\" is not a chainage (like 02-540)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // open() stores the points directly and so goes round the checks that Save makes on the grid.
    frmFRL& w = open(c.saved);
    // Run after the window has loaded, so the grid still shows 101 for that point. Attach finds
    // the missing level because it reads the table again.
    if (c.sql) road::DbRoad.execute(c.sql);
    const std::vector<std::string> before = levels();
    forms::ScriptedUi s;
    // The number counts the saved points, not the rows of the grid. An infinite value is named in
    // words, having no digits to show.
    s.expect(c.refusal + " Nothing is attached. Mend the grid, save and attach again.");
    w.cmdAttach->press();
    EXPECT_EQ(levels(), before);
  }
}

}  // namespace
