// The level-book window on a project: opened from the main window, Show on stored readings, the
// "Field Book" frame, and the two workbooks it saves in the project folder.
#include <gtest/gtest.h>

#include "../section/fixture.h"
#include "book_check.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/show.h"
#include "roaddesign/levelbooks/frmrls.h"
#include "roaddesign/levelbooks/leveltable.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;
using levelbooks::frmRls;
using levelbooks::Reading;

namespace {

// Runs the level-book window against a project built on disk for each test. The spreadsheet
// launcher is replaced by a recorder, so a test learns which workbooks the window tried to open
// without starting a program.
class LevelBookWindow : public sectiontest::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    levelbooks::connectLevelBookWindow();
    // setLauncher hands back the launcher it replaces, which TearDown needs. The lambda captures
    // this fixture, so it must not stay installed after the test. Its result, taken from launches
    // at the time of the call, tells the window whether a program could show the file.
    previous = sheet::setLauncher([this](const fs::path& f) {
      opened.push_back(f.filename().string());
      return launches;
    });
  }
  void TearDown() override {
    // The launcher and the hook are global state, so both are undone before the base fixture is
    // torn down; otherwise a later test would call into a destroyed fixture.
    sheet::setLauncher(std::move(previous));
    frmMain::levelBookWindowHook() = nullptr;
    ProjectFixture::TearDown();
  }

  // The project of the table's cases: a chainage stored twice (02-540, 02-540X), one without a
  // centre reading (02-520), side readings at offset 0, a reading without levels, readings
  // without a formation level, calculated readings (02-600 has only a calculated one).
  fs::path makeRoad() {
    dir = makeProject("NH4",
                      {{"02-500"}, {"02-520"}, {"02-540"}, {"02-540X"}, {"02-560"}, {"02-580"}, {"02-600"}});
    // Some levels are decoys that must never reach the grid: 90 belongs to the plain 02-540, which
    // gives way to 02-540X, and 100.2 and 101.2 belong to side readings at offset 0.
    const std::vector<Reading> readings = {{"02-500", "C", 0, 100.1f, 100.5f, false},
                                           {"02-500", "L", 0, 100.2f, 0, false},
                                           {"02-500", "L", 2.5f, 100.05f, 100.45f, false},
                                           {"02-500", "R", 3, 99.9f, 100.4f, false},
                                           {"02-520", "L", 3, 101, 0, false},
                                           {"02-520", "R", 3, 101, 0, false},
                                           {"02-540", "C", 0, 90, 0, false},
                                           {"02-540X", "C", 0, 101.5f, 102, false},
                                           {"02-540X", "L", 1.5f, 101.4f, 0, true},
                                           {"02-540X", "L", 4, 0, 0, false},
                                           {"02-540X", "R", 0, 101.2f, 0, false},
                                           {"02-540X", "R", 2.25f, 101.3f, 0, true},
                                           {"02-560", "C", 0, 102, 0, false},
                                           {"02-560", "R", 5, 0, 0, true},
                                           {"02-580", "C", 0, 103.25f, 103.5f, false},
                                           {"02-600", "C", 0, 104, 0, true}};
    dao::Database db = openDb(dir);
    dao::Recordset cs = db.openTable("CSect");
    for (const Reading& r : readings) {
      cs.addNew();
      cs.set("Chn", r.chn);
      cs.set("Side", r.side);
      cs.set("Oft", r.oft);
      // A zero level in the list means none was stored, so the field is left unset instead of
      // written as 0. That is how 02-560 C gets a ground level of 102 and no formation level.
      if (r.grl != 0) cs.set("Grl", r.grl);
      if (r.frl != 0) cs.set("Frl", r.frl);
      cs.set("Calc", r.calc);
      cs.update();
    }
    // The tables are written and closed here, before openWindow lets the main window open the same
    // project.
    db.close();
    return dir;
  }

  frmRls& openWindow() {
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value; a
    // failed open is therefore reported but does not stop the test.
    EXPECT_TRUE(forms::get<frmMain>().openProject(makeRoad().string()));
    return forms::get<frmRls>();
  }

  // Works through the controls as a user would: the range goes in as text, so a test can also
  // enter a chainage that is not in the lists.
  void show(frmRls& w, const std::string& from, const std::string& to, bool calculated = false) {
    w.cboFrChn->setText(from);
    w.cboToChn->setText(to);
    w.chkOft->setValue(calculated ? 1 : 0);
    w.cmdShow->press();
  }

  fs::path dir;
  sheet::Launcher previous;
  // File names without their folder, in the order the window asked to open them.
  std::vector<std::string> opened;
  bool launches = true;
};

// The grid's rows as "SNo|Chn|Left|Cen|Right|GRL|FRL", a coloured cell marked with "*".
std::vector<std::string> gridRows(const forms::FlexGrid& g) {
  std::vector<std::string> out;
  for (int r = 1; r < g.rows(); ++r) {
    std::string line;
    for (int c = 0; c < g.cols(); ++c) {
      if (c) line += "|";
      line += g.textMatrix(r, c);
      // The serial number column is left out of the colour check, so a star tells only about the
      // chainage, offsets and levels.
      if (c && g.cellBackColor(r, c) != g.backColor()) line += "*";
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(LevelBookWindow, FieldBookMenuOpensTheWindowWithItsTableAndSettings) {
  forms::ScriptedUi s;
  frmMain& main = forms::get<frmMain>();
  ASSERT_TRUE(main.openProject(makeRoad().string()));
  ASSERT_TRUE(main.mnuFB->enabled());
  EXPECT_EQ(main.mnuFB->action()->shortcut().toString().toStdString(), "F9");
  bool ran = false;
  // The handler must be set before the menu is triggered, since it runs while the modal window is
  // up. The ran flag proves that it was called; without it, the checks inside could be skipped
  // unnoticed.
  s.onModal<frmRls>([&](frmRls& w) {
    ran = true;
    EXPECT_EQ(w.caption(), "G.R.L. & F.R.L.'s of ROAD.");
    const char* headings[] = {"SNo", "Chn", "Left", "Cen", "Right", "GRL", "FRL"};
    const int widths[] = {400, 900, 950, 900, 950, 1000, 1000};
    ASSERT_EQ(w.MSFG->cols(), 7);
    for (int c = 0; c < 7; ++c) {
      EXPECT_EQ(w.MSFG->textMatrix(0, c), headings[c]);
      EXPECT_EQ(w.MSFG->colWidth(c), widths[c]);
      EXPECT_TRUE(w.MSFG->cellFontBold(0, c));
      EXPECT_EQ(w.MSFG->cellAlignment(0, c), forms::AlignCenterCenter);
    }
    EXPECT_EQ(w.MSFG->textMatrix(1, 0), "1");
    EXPECT_EQ(w.cboFrChn->text(), "02-500");
    EXPECT_EQ(w.cboToChn->text(), "02-600");
    EXPECT_EQ(w.cboFrChn->listCount(), 6);  // 02-540 and 02-540X are one entry
    EXPECT_TRUE(w.fff->isHidden());
    EXPECT_EQ(w.txtTBM->text(), "100");
    EXPECT_EQ(w.Combo1->text(), "4.0");
    EXPECT_EQ(w.cboHD->text(), "200");
    EXPECT_EQ(w.cboHD->listCount(), 5);
    EXPECT_TRUE(w.optGRL->value());
    w.cmdExit->press();
  });
  main.mnuFB->trigger();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(forms::isLoaded<frmRls>());
}

// Where a reading has a ground level but no formation level, FRL repeats GRL: 02-560 C is stored
// with 102 alone and shows 102.000 twice. A reading with neither keeps its row with both cells
// blank, and 02-520 drops out for want of a centre reading.
TEST_F(LevelBookWindow, ShowListsTheStoredReadingsOfTheRange) {
  forms::ScriptedUi s;
  frmRls& w = openWindow();
  show(w, "02-500", "02-580", true);
  EXPECT_EQ(gridRows(*w.MSFG), (std::vector<std::string>{
                                   "1|02-500||0||100.100|100.500",
                                   "2|02-500|2.5|||100.050|100.450",
                                   "3|02-500|||3|99.900|100.400",
                                   "4|02-540X||0||101.500|102.000",
                                   "5|02-540X|1.5*|||101.400*|101.400*",
                                   "6|02-540X|4||||",
                                   "7|02-540X|||2.25*|101.300*|101.300*",
                                   "8|02-560||0||102.000|102.000",
                                   "9|02-560|||5*||",
                                   "10|02-580||0||103.250|103.500",
                               }));
  EXPECT_TRUE(w.MSFG->visible());
  EXPECT_TRUE(w.pbr1->isHidden());
  // The book takes a row for a calculated one when its last cell is coloured.
  std::vector<int> marked;
  // Row 9 shows the difference between the two marks: its offset 5 is coloured, but its blank
  // level cells are not, so tableOf does not count it as calculated.
  const auto table = levelbooks::tableOf(*w.MSFG);
  for (std::size_t i = 1; i < table.size(); ++i)
    if (table[i].calculated) marked.push_back(static_cast<int>(i));
  EXPECT_EQ(marked, (std::vector<int>{5, 7}));

  show(w, "02-600", "02-600", true);
  EXPECT_EQ(gridRows(*w.MSFG), std::vector<std::string>{"1|02-600||0||104.000*|104.000*"});
  // Without the calculated readings, to the plain chainage of the duplicate: the numbers close
  // up, and the rows of an earlier table keep no colour.
  show(w, "02-500", "02-540");
  EXPECT_EQ(gridRows(*w.MSFG),
            (std::vector<std::string>{"1|02-500||0||100.100|100.500", "2|02-500|2.5|||100.050|100.450",
                                      "3|02-500|||3|99.900|100.400", "4|02-540X||0||101.500|102.000",
                                      "5|02-540X|4||||"}));

  // A range of a chainage without a centre reading leaves the heading row only.
  show(w, "02-520", "02-520");
  EXPECT_EQ(w.MSFG->rows(), 1);
  // An empty range is no error: no message appears, unlike for a From chainage that is not stored.
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(LevelBookWindow, FromTextThatIsNotStoredIsReportedAndTheTableStays) {
  forms::ScriptedUi s;
  frmRls& w = openWindow();
  show(w, "02-560", "02-580");
  const auto before = gridRows(*w.MSFG);
  s.expect("No Records or wrong from chainage...");
  // 02-550 lies between stored chainages but is not one itself. The window does not move on to
  // 02-560; it reports the text and keeps the two rows already shown.
  show(w, "02-550", "02-580");
  EXPECT_EQ(gridRows(*w.MSFG), before);
  EXPECT_TRUE(w.MSFG->visible());
  EXPECT_TRUE(w.pbr1->isHidden());
}

TEST_F(LevelBookWindow, CtrlEnterOnGotoExcelShowsAndHidesTheFieldBookFrame) {
  forms::ScriptedUi s;
  frmRls& w = openWindow();
  forms::sim::pressKey(w.cmdExcel, forms::key::Return, forms::CtrlMask);
  EXPECT_FALSE(w.fff->isHidden());
  forms::sim::pressKey(w.cmdExcel, forms::key::Return, forms::CtrlMask);
  EXPECT_TRUE(w.fff->isHidden());
  EXPECT_TRUE(opened.empty()) << "the key writes no workbook";
}

TEST_F(LevelBookWindow, OkWritesAFieldBookThatClosesOnTheTable) {
  forms::ScriptedUi s;
  frmRls& w = openWindow();
  // A fixed seed makes the book the same on each run. The lambda is mutable so that its own copy
  // of the generator can advance from call to call.
  w.randomSource = [r = levelbooks::Rnd(42)]() mutable { return r(); };
  show(w, "02-500", "02-580", true);
  w.fff->setVisible(true);
  s.expect((dir / "FieldBook1.xlsx").string() + " is written");
  w.cmdOK->press();
  EXPECT_TRUE(w.fff->isHidden());
  EXPECT_EQ(opened, std::vector<std::string>{"FieldBook1.xlsx"});

  bookcheck::Book b = bookcheck::check(sheet::XlsxReader(dir / "FieldBook1.xlsx").activeSheet());
  EXPECT_EQ(b.faults, std::vector<std::string>{});
  std::vector<std::string> levels, expected;
  // The levels are compared as text with three decimals, the form the grid shows, so float
  // rounding in a stored value such as 100.1f does not matter.
  for (const auto& p : b.points()) levels.push_back(vb::Format(p.rl, "#0.000"));
  for (int r = 1; r < w.MSFG->rows(); ++r)
    if (!w.MSFG->textMatrix(r, 5).empty()) expected.push_back(w.MSFG->textMatrix(r, 5));
  // Rows 6 and 9 have no ground level and take no point in the book, so the ten rows of the table
  // give eight levels, in table order.
  EXPECT_EQ(levels, expected);
  // The bench mark is the 100 that txtTBM holds when the window opens.
  EXPECT_DOUBLE_EQ(b.tbm, 100);

  // Another run makes another book; one that no program can show says where it is.
  launches = false;
  s.expect((dir / "FieldBook2.xlsx").string() + " is written; no spreadsheet program*");
  // The first OK hid the frame, so it is shown again before the second.
  w.fff->setVisible(true);
  w.cmdOK->press();
  EXPECT_TRUE(fs::exists(dir / "FieldBook2.xlsx"));
}

TEST_F(LevelBookWindow, OkRefusesAnUnfilledTableAndAShortStaff) {
  forms::ScriptedUi s;
  frmRls& w = openWindow();
  w.fff->setVisible(true);
  s.expect("1st press show button...");
  w.cmdOK->press();
  // The grid has a numbered row 1 even before Show, so a table with a single reading gets the same
  // answer as an unfilled one; a book needs at least two readings.
  show(w, "02-580", "02-580");  // one reading row
  s.expect("1st press show button...");
  w.cmdOK->press();

  // Seven rows are enough to pass the table check, so the refusal that follows comes from the
  // staff height alone.
  show(w, "02-500", "02-580");
  w.Combo1->setText("0.5");
  s.expect("Height of Staff must be 1 m or more");
  w.cmdOK->press();
  EXPECT_FALSE(w.fff->isHidden()) << "the frame stays for the staff to be put right";
  EXPECT_TRUE(w.pbr1->isHidden());
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(fs::exists(dir / "FieldBook1.xlsx"));
}

TEST_F(LevelBookWindow, GotoExcelCopiesTheTableIntoANewWorkbookEachTime) {
  forms::ScriptedUi s;
  frmRls& w = openWindow();
  // From is the plain 02-540, yet the rows copied are those of 02-540X, as in the grid.
  show(w, "02-540", "02-560", true);
  s.expect((dir / "LevelTable1.xlsx").string() + " is written");
  s.expect((dir / "LevelTable2.xlsx").string() + " is written");
  w.cmdExcel->press();
  w.cmdExcel->press();
  EXPECT_EQ(opened, (std::vector<std::string>{"LevelTable1.xlsx", "LevelTable2.xlsx"}));

  const sheet::SheetData t = sheet::XlsxReader(dir / "LevelTable1.xlsx").activeSheet();
  std::vector<std::string> rows;
  for (int r = 1; r <= t.lastRow(); ++r) {
    std::string line;
    // The sheet starts at the Left column: the serial number and chainage of the grid are not in
    // the first five columns.
    for (int c = 1; c <= 5; ++c) line += (c > 1 ? "|" : "") + t.value(r, c).asText();
    rows.push_back(line);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Left|Cen|Right|GRL|FRL", "|0||101.5|102", "1.5|||101.4|101.4",
                                            "4||||", "||2.25|101.3|101.3", "|0||102|102", "||5||"}));
  // Levels are written as numbers, not as the grid's text, which is why 101.500 reads back as
  // 101.5 above.
  EXPECT_EQ(t.value(2, 4).type, sheet::ValueType::Number);
}

}  // namespace
