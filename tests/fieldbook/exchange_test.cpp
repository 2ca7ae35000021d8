#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fieldbook/exchange.h"
#include "fieldbook/frmgrl.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sheet/workbook.h"
#include "platform/sys/sys.h"
#include "tests/fieldbook/fixture.h"
#include "tests/fieldbook/project_fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

// The cells of one CSV line as a spreadsheet reads them back (quotes joining a cell).
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
      cells.back() += '"', ++i;
    else if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
  return lines;
}

TEST(ExchangePaths, CsvBesideTheBookAndTheChangePointsAfterItsName) {
  EXPECT_EQ(csvPath("/w/survey.grl"), fs::path("/w/survey.csv"));
  EXPECT_EQ(csvPath("/w/Road 1.GRL"), fs::path("/w/Road 1.csv"));
  EXPECT_EQ(cpCsvPath("/w/Road1.grl"), fs::path("/w/Road1cp.csv"));
}

// --- import on plain sheet data ----------------------------------------------------------------

sheet::CellValue num(double v) { return {sheet::ValueType::Number, v, "", ""}; }
sheet::CellValue text(std::string t) { return {sheet::ValueType::Text, 0, std::move(t), ""}; }

TEST(SheetImport, ColumnsAreTakenAsTheBookWritesThemUpToTheFirstEmptyRow) {
  sheet::SheetData::Cells cells;
  auto put = [&](int r, int c, sheet::CellValue v) { cells[{r, c}] = std::move(v); };
  put(1, 1, text("Chainage"));  // the heading row is not read
  put(1, 5, text("B.S."));
  put(2, 1, text("01-020"));
  put(2, 3, num(0));
  put(2, 5, num(2.5));
  put(2, 8, num(101.5));
  put(2, 9, num(100));
  put(2, 10, text("BM, on the culvert"));
  put(3, 1, num(1040));  // a chainage kept as a number stays its text
  put(3, 2, text("2.50"));
  put(3, 4, num(1.9996));  // rounded at three decimals to a whole number
  put(3, 5, num(1));
  put(3, 6, num(1.23456));
  put(3, 7, text("n/a"));  // not a number: its own text
  // row 4: only the remark; a row with blanks inside goes on
  put(4, 10, text("TBM"));
  put(5, 3, num(-0.0004));  // a centre that rounds to nothing
  put(5, 5, text(" 0.50 "));
  put(7, 1, text("00-100"));  // after the empty row 6: not read
  std::vector<Row> rows = importRows(sheet::SheetData("Sheet1", cells));
  // Offsets and sights as a typed number shows them, levels with their three decimals.
  EXPECT_EQ(rows, (std::vector<Row>{
                      {"01-020", "", "0", "", "2.5", "", "", "101.500", "100.000", "BM, on the culvert"},
                      {"1040", "2.5", "", "2", "1", "1.235", "n/a", "", "", ""},
                      {"", "", "", "", "", "", "", "", "", "TBM"},
                      {"", "", "0", "", "0.5", "", "", "", "", ""},
                  }))
      << "no empty row after the readings";

  EXPECT_TRUE(
      importRows(sheet::SheetData("Sheet1", {{{1, 1}, text("Chainage")}, {{3, 1}, text("00-000")}})).empty())
      << "an empty row 2 gives no row";
}

// The import ends at the first empty row; the filled rows below it are counted for the message.
// Something beyond the ten columns does not count (it is never imported).
TEST(SheetImport, TheRowsBelowTheFirstEmptyRowAreCounted) {
  const struct {
    sheet::SheetData::Cells cells;
    ImportStop stop;
    std::optional<std::string> message;
  } cases[] = {
      {{{{1, 1}, text("Chainage")}, {{2, 1}, text("00-000")}, {{3, 5}, num(1.5)}}, {4, 0}, std::nullopt},
      {{{{2, 1}, text("00-000")}, {{4, 1}, text("00-020")}, {{4, 2}, num(2)}},
       {3, 1},
       "Row 3 of the sheet is empty, so the import stopped there: 1 filled row below it was not imported."},
      {{{{5, 10}, text("TBM")}, {{6, 11}, text("beyond")}, {{9, 3}, num(0)}, {{12, 1}, text("01-000")}},
       {2, 3},
       "Row 2 of the sheet is empty, so the import stopped there: 3 filled rows below it were not imported."},
  };
  for (const auto& c : cases) {
    const ImportStop stop = importStop(sheet::SheetData("Sheet1", c.cells));
    EXPECT_EQ(stop.emptyRow, c.stop.emptyRow);
    EXPECT_EQ(stop.filledBelow, c.stop.filledBelow);
    EXPECT_EQ(importStopMessage(stop), c.message);
  }
}

// --- the window ----------------------------------------------------------------------------------

class ExchangeWindowTest : public ::testing::Test, public FieldBookFolders {
 protected:
  frmGrl& window() {
    frmGrl& w = forms::get<frmGrl>();
    w.show();
    return w;
  }
  // A saved book `name` holding `rows`.
  frmGrl& bookWindow(const std::string& name, const std::vector<Row>& rows) {
    forms::ScriptedUi s;
    frmGrl& w = window();
    w.setGridRows(rows);
    s.answerSaveFile(home / name);
    EXPECT_TRUE(w.cmdSave_Click());
    w.Changed = false;
    return w;
  }
};

TEST_F(ExchangeWindowTest, ExportWritesEveryGridRowBesideTheBookAndNamesTheFile) {
  frmGrl& w = bookWindow(
      "survey.grl", {{"00-000", "", "0", "", "1.5", "", "", "101.500", "100.000", "BM, \"old\" culvert"}});
  w.MSFG->setRows(3);  // a row the user added and left empty
  forms::ScriptedUi s;
  s.expect((home / "survey.csv").string() + " File is Created");
  w.mnuExcel->trigger();
  auto lines = linesOf(fileText(home / "survey.csv"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Chainage,Left,Center,Right,B.S.,I.S.,F.S.,Hgt.Inst,R.Level.,Remark,");
  EXPECT_EQ(cellsOf(lines[1]), (std::vector<std::string>{"00-000", "", "0", "", "1.5", "", "", "101.500",
                                                         "100.000", "BM, \"old\" culvert", ""}))
      << lines[1];
  EXPECT_EQ(lines[2], ",,,,,,,,,,");
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_FALSE(w.Changed);
}

TEST_F(ExchangeWindowTest, ExportOfABookWithoutFileWritesNothingAndAFailedWriteKeepsTheEarlierFile) {
  forms::ScriptedUi s;
  frmGrl& w = window();
  s.expect("1st save this file...");
  w.cmdExpTxt->press();
  EXPECT_FALSE(fs::exists(home / "NoName.csv"));
  EXPECT_FALSE(fs::exists("NoName.csv"));

  frmGrl& named = bookWindow("survey.grl", {{"00-000", "", "0", "", "", "", "", "", "100.000", ""}});
  std::ofstream(home / "survey.csv", std::ios::binary) << "earlier";
  fs::create_directory(sys::partFile(home / "survey.csv"));  // the file beside it cannot be made
  s.expect("The file " + (home / "survey.csv").string() + " could not be written.");
  named.cmdExpTxt->press();
  EXPECT_EQ(fileText(home / "survey.csv"), "earlier");
  EXPECT_TRUE(named.MSFG->visibleFlag());
  EXPECT_FALSE(named.pbr1->visibleFlag());
}

TEST_F(ExchangeWindowTest, ImportReadsTheWorkbookIntoTheGridAfterTheSaveQuestion) {
  sheet::Workbook book;
  sheet::Worksheet& ws = book.activeSheet();
  const char* head[] = {"Chainage", "Left", "Center", "Right", "B.S.", "I.S.", "F.S.", "HI", "RL", "Remark"};
  for (int c = 0; c < 10; ++c) ws.cell(1, c + 1).setText(head[c]);
  ws.cell("A2").setText("01-020");
  ws.cell("C2").setNumber(0);
  ws.cell("E2").setNumber(2.5);
  ws.cell("I2").setNumber(100);
  ws.cell("A3").setText("01-020");
  ws.cell("B3").setNumber(3.5);
  ws.cell("F3").setValue("2.50");
  ASSERT_TRUE(book.saveAs(home / "levels.xlsx"));

  forms::ScriptedUi s;
  frmGrl& w = window();
  w.setGridRows({{"keep", "", "0", "", "", "", "", "", "", ""}});
  w.Changed = true;
  const char* q = "Do you want to Save the changes you made to this file";
  s.answer(q, forms::Answer::Cancel);
  w.cmdImpExl->press();
  s.answer(q, forms::Answer::No);
  s.answerOpenFile(std::nullopt);
  w.mnuImport->trigger();
  EXPECT_EQ(w.MSFG->textMatrix(1, cChn), "keep") << "cancelled: nothing changed";
  EXPECT_TRUE(w.Changed);

  w.Changed = false;
  s.answerOpenFile(home / "levels.xlsx");
  w.cmdImpExl->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(w.gridRows(), (std::vector<Row>{
                              {"01-020", "", "0", "", "2.5", "", "", "", "100.000", ""},
                              {"01-020", "3.5", "", "", "", "2.5", "", "", "", ""},
                          }));
  EXPECT_TRUE(w.Changed);
  EXPECT_EQ(w.caption(), "VarnokGRL-NoName.grl");

  // Rows below an empty row are left out, and the import says so: a save would replace the book
  // with the part read.
  ws.cell("A5").setText("01-040");
  ws.cell("A7").setText("01-060");
  ASSERT_TRUE(book.saveAs(home / "levels.xlsx"));
  w.Changed = false;
  s.answerOpenFile(home / "levels.xlsx");
  s.expect(
      "Row 4 of the sheet is empty, so the import stopped there: 2 filled rows below it were not imported.");
  w.cmdImpExl->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(w.gridRows().size(), 2u) << "the rows above the empty one";

  std::ofstream(home / "levels.xlsx", std::ios::binary) << "text";  // not a workbook any more
  s.answer(q, forms::Answer::No);
  s.answerOpenFile(home / "levels.xlsx");
  s.expect("*");
  w.cmdImpExl->press();
  EXPECT_EQ(w.MSFG->rows(), 3);
}

// A text cell of the sheet is a number only as a typed one is: then it comes in as that number;
// any other text ("1,5", "&H1A", a cell with its line break) comes in as it stands, and Save
// refuses it by row and column on one line and stores nothing.
TEST_F(ExchangeWindowTest, ImportedTextCellsAreNumbersOnlyByTheRuleAndSaveRefusesTheRest) {
  const std::string sight = "a depth or height (from -10,000 to 10,000 m)";
  const std::string single = "a number the project can store (at most 3.4E+38 either way)";
  const std::string notSaved = " The field book was not saved.";
  const struct {
    const char* cell;  // of sheet row 3
    const char* text;
    int col;
    const char* shown;    // in the grid
    std::string refusal;  // of Save, or empty when it stores
    const char* stored;   // the record of row 2 when it does
  } cases[] = {
      {"F3", " 1.5 ", cIS, "1.5", "", "01-020|0|null|1.5|null|null|null|null"},
      {"F3", "2.50", cIS, "2.5", "", "01-020|0|null|2.5|null|null|null|null"},
      {"F3", "1e-1", cIS, "0.1", "", "01-020|0|null|0.1|null|null|null|null"},
      {"F3", "+.5", cIS, "0.5", "", "01-020|0|null|0.5|null|null|null|null"},
      {"I3", "100.5", cRL, "100.500", "", "01-020|0|null|null|null|null|100.5|null"},
      {"F3", "1,5", cIS, "1,5",
       "Row 2, column I.S.: \"1,5\" is not " + sight + ": use a point for decimals." + notSaved, nullptr},
      {"C3", "&H1A", cCenter, "&H1A",
       "Row 2, column Center: \"&H1A\" is not a number; it must be " + single + "." + notSaved, nullptr},
      {"I3", "1O0.5", cRL, "1O0.5",
       "Row 2, column R.Level.: \"1O0.5\" is not a number; it must be a level (from -10,000 to 10,000 m)." +
           notSaved,
       nullptr},
      {"F3", "1.70\n", cIS, "1.70\n",
       "Row 2, column I.S.: \"1.70\u00b6\" is not a number; it must be " + sight + "." + notSaved, nullptr},
      {"F3", "\xef\xbc\x91\xef\xbc\x92", cIS, "\xef\xbc\x91\xef\xbc\x92",
       "Row 2, column I.S.: \"\xef\xbc\x91\xef\xbc\x92\" has digits other than 0 to 9; it must be " + sight +
           "." + notSaved,
       nullptr},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sheet::Workbook book;
    sheet::Worksheet& ws = book.activeSheet();
    ws.cell("A1").setText("Chainage");
    ws.cell("A2").setText("01-000");
    ws.cell("C2").setNumber(0);
    ws.cell("E2").setNumber(1.2);
    ws.cell("A3").setText("01-020");
    if (std::string_view(c.cell) != "C3") ws.cell("C3").setNumber(0);
    ws.cell(c.cell).setText(c.text);
    const fs::path sheetFile = home / ("levels" + std::to_string(++made) + ".xlsx");
    ASSERT_TRUE(book.saveAs(sheetFile));

    forms::ScriptedUi s;
    frmGrl& w = window();
    s.answerOpenFile(sheetFile);
    w.cmdImpExl->press();
    ASSERT_EQ(w.gridRows().size(), 2u);
    EXPECT_EQ(w.gridRows()[1][static_cast<size_t>(c.col)], c.shown);
    const fs::path file = home / ("book" + std::to_string(made) + ".grl");
    if (c.refusal.empty()) {
      s.answerSaveFile(file);
      ASSERT_TRUE(w.mnuSaveAs_Click());
      EXPECT_TRUE(s.shown().empty()) << s.shown().front();
      const auto stored = records(file);
      ASSERT_EQ(stored.size(), 2u);
      EXPECT_EQ(stored[0], "01-000|0|1.2|null|null|null|null|null");
      EXPECT_EQ(stored[1], c.stored);
    } else {
      s.expect(c.refusal);
      EXPECT_FALSE(w.cmdSave_Click());
      EXPECT_TRUE(s.scriptDone());
      EXPECT_FALSE(fs::exists(file));
    }
    w.Changed = false;  // the next import asks nothing
  }
}

// A book kept in a sheet, its whole numbers stored as numbers: imported, reduced as the export
// frame opens, then sent with Ctrl+Enter on Transfer, whose centre reading must be "0" exactly.
TEST_F(ExchangeWindowTest, AnImportedBookSendsItsCentreReadingsAsFormationLevels) {
  const fs::path project = FixtureProject::make(home / "Road" / "NH4");
  sheet::Workbook book;
  sheet::Worksheet& ws = book.activeSheet();
  ws.cell("A1").setText("Chainage");
  ws.cell("A2").setText("00-000");
  ws.cell("C2").setNumber(0);
  ws.cell("E2").setNumber(1.5);
  ws.cell("I2").setNumber(100);
  ws.cell("J2").setText("BM");
  ws.cell("A3").setText("00-020");
  ws.cell("C3").setNumber(0);
  ws.cell("F3").setNumber(1);
  ws.cell("A4").setText("00-020");
  ws.cell("B4").setNumber(3.5);
  ws.cell("F4").setText("1.30");
  ASSERT_TRUE(book.saveAs(home / "levels.xlsx"));

  forms::ScriptedUi s;
  sys::writeLines(prog / "rod.dxf", {"0", "EOF"});
  frmGrl& w = window();
  s.answerOpenFile(home / "levels.xlsx");
  w.cmdImpExl->press();
  EXPECT_EQ(w.gridRows(), (std::vector<Row>{
                              {"00-000", "", "0", "", "1.5", "", "", "", "100.000", "BM"},
                              {"00-020", "", "0", "", "", "1", "", "", "", ""},
                              {"00-020", "3.5", "", "", "", "1.3", "", "", "", ""},
                          }));
  w.cmdExport->press();
  s.answerOpenFile(project);
  forms::sim::pressKey(w.cmdTr, forms::key::Return, forms::CtrlMask);
  EXPECT_TRUE(s.shown().empty());
  const auto d = FixtureProject::dump(project);
  for (const char* line : {"00-000 100 100", "00-020 101 100.5", "00-020 C 0 100.5 100.5 1.25 False GG",
                           "00-020 L 3.5 100.5 100.2 1.25 False GG"})
    EXPECT_NE(std::find(d.begin(), d.end(), line), d.end()) << line;
}

TEST_F(ExchangeWindowTest, CtrlEnterOnTheExportButtonShowsTheImportButtonAndTheImportFrameStaysHidden) {
  forms::ScriptedUi s;
  frmGrl& w = window();
  EXPECT_TRUE(w.cmdImpExl->visibleFlag());
  EXPECT_FALSE(w.fraImport->visibleFlag());
  EXPECT_EQ(w.fraImport->caption(), "Import From Excel");
  EXPECT_EQ(w.Check1->caption(), "from *.CSV file");
  w.cmdImpExl->setVisible(false);
  forms::sim::pressKey(w.cmdExpTxt, forms::key::letter('j'));
  EXPECT_FALSE(w.cmdImpExl->visibleFlag());
  forms::sim::pressKey(w.cmdExpTxt, forms::key::Return, forms::CtrlMask);
  EXPECT_TRUE(w.cmdImpExl->visibleFlag());
  w.txtAdd->setVisible(false);
  w.Check1->setValue(1);
  EXPECT_TRUE(w.txtAdd->visibleFlag());
}

}  // namespace
