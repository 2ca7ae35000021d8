// The statement workbook: layouts, formulas with their results, totals, the project name as
// text, and the file in the project folder, read back with the sheet reader.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/show.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/quantities/statement_book.h"

namespace fs = std::filesystem;
using namespace road::stmtcol;

namespace quantitiestest {

// A statement grid of the given rows (chainage, GRL, FRL, cutting, filling, left and right
// gutter texts) and a totals row.
void fillGrid(forms::FlexGrid& g, const std::vector<std::vector<std::string>>& rows) {
  // The layout comes first because it sets up the columns and headings that the cell texts rely
  // on. The two extra rows are the heading and the totals row, whose cells stay unfilled here.
  road::layOutStatementGrid(g);
  g.setRows(static_cast<int>(rows.size()) + 2);
  // The order must match the order of the texts in each row, since both are walked with the same
  // index. "--" stands for no value.
  const int cols[] = {Chn, Grl, Frl, CtArea, FlArea, LGut, RGut};
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t k = 0; k < rows[i].size(); ++k) g.setTextMatrix(static_cast<int>(i) + 1, cols[k], rows[i][k]);
}

struct Layout {
  bool levels, gutter, layer;
};

// Sheet rows follow grid rows at a distance of four: the first chainage is in row 5, below the
// name, the title and two heading rows, and the total comes directly after the last chainage.
sheet::Workbook book(const forms::FlexGrid& g, Layout l, const std::string& name = "NH4") {
  road::StatementBookOptions o;
  o.levels = l.levels;
  o.gutter = l.gutter;
  o.layer = l.layer;
  return road::makeStatementBook(road::copyStatementForBook(g), name, o, g.rows());
}

std::string formulaOf(const sheet::Worksheet& ws, const char* a) {
  const sheet::Cell* c = ws.find(a);
  // A missing cell or one without a formula gives an empty text, so a wrong layout shows up as a
  // failed comparison instead of a null access.
  return c && c->kind() == sheet::CellKind::Formula ? c->value() : std::string();
}
double resultOf(const sheet::Worksheet& ws, const char* a) {
  const sheet::Cell* c = ws.find(a);
  // -999 marks a cell without a stored result; no expected result comes near it.
  return c && c->result() ? *c->result() : -999;
}
std::string valueOf(const sheet::Worksheet& ws, const char* a) {
  const sheet::Cell* c = ws.find(a);
  // For a formula cell this is the formula text, so an expected empty value also rules out a
  // formula there.
  return c ? c->value() : std::string();
}

TEST(quantities_StatementBook, BothLayoutsWithAndWithoutGutters) {
  forms::FlexGrid g;
  // Distances are 20 m. Cutting gives (0 + 6) / 2 * 20 = 60 and (6 + 2) / 2 * 20 = 80, total 140;
  // filling gives (4 + 0) / 2 * 20 = 40. The gutters are 0, 0.75 and 0.5, so they give 7.5 and
  // 12.5, total 20.
  fillGrid(g, {{"02-520", "100", "100.5", "--", "4", "--", "--"},
               {"02-540", "100", "99", "6", "--", "0.5", "0.25"},
               {"02-560", "100", "99.2", "2", "--", "0.5", "--"}});
  // The levels take columns C and D and push the areas to the right, so the formulas must move
  // with them: the cutting quantity is in E without levels and in G with them. Areas then also
  // show two decimals instead of three. The first chainage, in row 5, has no distance, mean or
  // quantity, as nothing comes before it.
  const struct {
    Layout layout;
    std::vector<std::pair<const char*, const char*>> values;    // cell, text
    std::vector<std::pair<const char*, const char*>> formulas;  // cell, formula
    std::vector<std::pair<const char*, double>> results;
    std::vector<const char*> empty;
  } cases[] = {
      {{false, false, false},
       {{"A3", "Chn."},
        {"B3", "Dist."},
        {"C4", "Area"},
        {"D3", "Cutting(with Gut.)"},
        {"G3", "Filling"},
        {"A6", "2.540"},
        {"C6", "6.000"},
        {"F5", "4.000"},
        {"F6", "0.000"},
        {"A8", "Total"}},
       {{"B6", "=(A6-A5)*1000"},
        {"D6", "=(C6+C5)/2"},
        {"E6", "=$B6*D6"},
        {"G7", "=(F7+F6)/2"},
        {"H7", "=$B7*G7"},
        {"E8", "=SUM(E5:E7)"},
        {"H8", "=SUM(H5:H7)"}},
       {{"B6", 20}, {"E6", 60}, {"E7", 80}, {"E8", 140}, {"H8", 40}},
       {"B5", "D5", "E5", "I5", "K6", "M8"}},
      {{false, true, false},
       {{"I4", "Left"}, {"J4", "Right"}, {"K3", "Gutter"}, {"K4", "Total"}, {"I6", "0.500"}, {"J6", "0.250"}},
       {{"K6", "=(I6+J6)"}, {"L7", "=(K7+K6)/2"}, {"M7", "=$B7*L7"}, {"M8", "=SUM(M5:M7)"}},
       {{"K6", 0.75}, {"M7", 12.5}, {"M8", 20}},
       {"L5", "M5"}},
      {{true, false, true},
       {{"C3", "O.G.L."},
        {"D3", "F.R.L."},
        {"F3", "Cutting(with Gut.)"},
        {"I3", "Filling"},
        {"M3", "Layer"},
        {"A6", "2.540"},
        {"C6", "100.000"},
        {"D6", "99.000"},
        {"E6", "6.00"},
        {"H6", "0.00"}},
       {{"B6", "=(A6-A5)*1000"},
        {"F6", "=(E6+E5)/2"},
        {"G6", "=$B6*F6"},
        {"J7", "=$B7*I7"},
        {"G8", "=SUM(G5:G7)"},
        {"J8", "=SUM(J5:J7)"}},
       {{"G8", 140}, {"J8", 40}},
       {"M6", "K6", "E8"}},
      {{true, true, true},
       {{"K4", "Left"}, {"M3", "Gutter"}, {"M4", "Total"}, {"P3", "Layer"}, {"L6", "0.250"}},
       {{"M6", "=(K6+L6)"}, {"N7", "=(M7+M6)/2"}, {"O7", "=$B7*N7"}, {"O8", "=SUM(O5:O7)"}},
       {{"O8", 20}},
       {"P6"}},
  };
  for (const auto& c : cases) {
    sheet::Workbook b = book(g, c.layout);
    // `ws` refers into `b`, so the workbook has to outlive every check in this pass.
    const sheet::Worksheet& ws = b.sheet("Sheet1");
    const std::string name = std::to_string(c.layout.levels) + std::to_string(c.layout.gutter);
    for (const auto& [a, v] : c.values) EXPECT_EQ(valueOf(ws, a), v) << name << " " << a;
    for (const auto& [a, f] : c.formulas) EXPECT_EQ(formulaOf(ws, a), f) << name << " " << a;
    // Results are stored beside the formulas, and both are checked because either could be wrong
    // alone. The tolerance is needed since a distance such as (2.54 - 2.52) * 1000 is not exact in
    // binary.
    for (const auto& [a, r] : c.results) EXPECT_NEAR(resultOf(ws, a), r, 1e-9) << name << " " << a;
    for (const char* a : c.empty) EXPECT_EQ(valueOf(ws, a), "") << name << " " << a;
    EXPECT_EQ(valueOf(ws, "A2"), "EARTH-WORK STATEMENT");
    EXPECT_TRUE(ws.find("A2")->bold());
    EXPECT_TRUE(ws.find("A8")->bold());
    EXPECT_TRUE(ws.find(c.layout.levels ? "G8" : "E8")->bold());
    EXPECT_FALSE(ws.find("A5")->bold());
    EXPECT_EQ(b.title(), "Earthwork Statement");
    EXPECT_EQ(b.subject(), "Earthwork Statement");
    // Column numbers start at 1, so 2 to 15 means B to O; column A and the Layer column at P get
    // no width of their own.
    for (const auto& [col, width] : ws.columnWidths()) EXPECT_TRUE(col >= 2 && col <= 15) << col;
    EXPECT_TRUE(ws.columnWidths().count(2)) << "column B is fitted";
  }
}

TEST(quantities_StatementBook, OneChainageAndNoChainageAtAll) {
  forms::FlexGrid g;
  fillGrid(g, {{"00-500", "100", "100", "3", "--", "--", "--"}});
  sheet::Workbook one = book(g, {false, false, false});
  // With one chainage the range begins and ends in row 5. The summed cell is empty, but the
  // formula is still a valid one.
  EXPECT_EQ(formulaOf(one.sheet("Sheet1"), "E6"), "=SUM(E5:E5)");
  EXPECT_EQ(valueOf(one.sheet("Sheet1"), "A6"), "Total");
  EXPECT_EQ(valueOf(one.sheet("Sheet1"), "A5"), "0.500");

  // The same grid is laid out again without chainages, so the total moves up to row 5. There are
  // no rows to sum, so no formula may be written.
  fillGrid(g, {});
  sheet::Workbook none = book(g, {true, true, false});
  const sheet::Worksheet& ws = none.sheet("Sheet1");
  EXPECT_EQ(valueOf(ws, "A5"), "Total");
  for (const auto& [ref, cell] : ws.cells()) EXPECT_NE(cell.kind(), sheet::CellKind::Formula) << ref.row;
}

TEST(quantities_StatementBook, AProjectNameThatLooksLikeAFormulaStaysText) {
  forms::FlexGrid g;
  fillGrid(g, {{"00-000", "100", "100", "1", "--", "--", "--"}});
  sheet::Workbook b = book(g, {false, false, false}, "=1+1");
  // The kind matters as well as the value: a formula cell would return the same "=1+1" text from
  // valueOf.
  EXPECT_EQ(b.sheet("Sheet1").find("A1")->kind(), sheet::CellKind::Text);
  EXPECT_EQ(valueOf(b.sheet("Sheet1"), "A1"), "=1+1");
}

// Runs the export with a launcher that only records the file it is asked to open, so no real
// program starts. Tests choose through `launches` whether opening succeeds, and `opened` shows
// which files were passed on and how often.
class StatementExport : public QuantitiesFixture {
 protected:
  void SetUp() override {
    QuantitiesFixture::SetUp();
    // The lambda holds `this`, so it must not stay installed after the test object is gone; the
    // returned launcher is kept for TearDown to put back.
    previous = sheet::setLauncher([this](const fs::path& f) {
      opened.push_back(f);
      return launches;
    });
  }
  void TearDown() override {
    sheet::setLauncher(previous);
    QuantitiesFixture::TearDown();
  }
  // Opens a project with two chainages 20 m apart and shows its statement, leaving the project
  // folder in `dir`. Scripted messages must be in place before a test calls for the export.
  frmStmt& statement(const std::string& projectName) {
    dir = openProject("NH9",
                      {{"02-520", {{"Grl", 100.0f}, {"Frl", 99.0f}, {"LcA", 2.0f}}, {}},
                       {"02-540", {{"Grl", 100.0f}, {"Frl", 99.5f}, {"LcA", 4.0f}}, {}}},
                      {}, projectName);
    frmStmt& w = forms::get<frmStmt>();
    w.cboFrChn->setText("02-520");
    w.cboToChn->setText("02-540");
    w.cmdShow_Click();
    return w;
  }
  sheet::Launcher previous;
  std::vector<fs::path> opened;
  bool launches = true;
  fs::path dir;
};

TEST_F(StatementExport, TheWorkbookIsSavedInTheProjectFolderAndOpened) {
  forms::ScriptedUi s;
  frmStmt& w = statement("=1+1");
  w.cmdExp_Click();
  const fs::path file = dir / "EarthWork02-520TO02-540.xlsx";
  // The message appears during the click, so it has to be announced beforehand.
  s.expect(file.string() + " is written");
  w.cmdExport_Click();
  ASSERT_EQ(opened, (std::vector<fs::path>{file}));
  EXPECT_FALSE(w.Frame3->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_TRUE(w.MSFGS->visible());

  // Reading the saved file back tests what reached the disk, not the workbook in memory. The
  // cutting areas 2 and 4 over 20 m give E7 = 3 * 20 = 60.
  sheet::SheetData data = sheet::XlsxReader(file).sheet("Sheet1");
  EXPECT_EQ(data.value("A1").type, sheet::ValueType::Text);
  EXPECT_EQ(data.value("A1").text, "=1+1");
  EXPECT_EQ(data.value("A6").number, 2.54);
  EXPECT_EQ(data.value("B6").formula, "=(A6-A5)*1000");
  EXPECT_NEAR(data.value("B6").number, 20, 1e-9);
  EXPECT_NEAR(data.value("E7").number, 60, 1e-9);
  EXPECT_EQ(data.value("C5").number, 2);
}

TEST_F(StatementExport, WithoutASpreadsheetProgramTheMessageNamesTheFile) {
  forms::ScriptedUi s;
  launches = false;
  frmStmt& w = statement("NH9");
  // The star leaves the end of the message open. The failed launch comes after saving, so the file
  // must still be there.
  s.expect((dir / "EarthWork02-520TO02-540.xlsx").string() + " is written; no spreadsheet program*");
  w.cmdExport_Click();
  EXPECT_TRUE(fs::exists(dir / "EarthWork02-520TO02-540.xlsx"));
}

// A range that shows nothing (here reversed) leaves the earlier statement in the grid: its
// workbook keeps that statement's name.
TEST_F(StatementExport, TheWorkbookIsNamedAfterTheStatementTheGridShows) {
  forms::ScriptedUi s;
  frmStmt& w = statement("NH9");
  // Takes every column of the second chainage's row, so the check after the reversed range covers
  // the whole row and not just its name.
  const std::vector<std::string> before = rowTexts(*w.MSFGS, 2, 0, road::kStatementCols - 1);
  w.cboFrChn->setText("02-540");
  w.cboToChn->setText("02-520");
  w.cmdShow_Click();
  ASSERT_EQ(rowTexts(*w.MSFGS, 2, 0, road::kStatementCols - 1), before);
  const fs::path file = dir / "EarthWork02-520TO02-540.xlsx";
  s.expect(file.string() + " is written");
  w.cmdExport_Click();
  EXPECT_EQ(opened, (std::vector<fs::path>{file}));
  EXPECT_FALSE(fs::exists(dir / "EarthWork02-540TO02-520.xlsx"));
  EXPECT_EQ(sheet::XlsxReader(file).sheet("Sheet1").value("A6").number, 2.54);
}

TEST_F(StatementExport, ARangeTextWithASlashIsRefusedBeforeAnythingIsWritten) {
  forms::ScriptedUi s;
  frmStmt& w = statement("NH9");
  // The range texts go into the file name, where a slash would make folders out of it.
  w.cboToChn->setText("02-540/../..");  // still takes in 02-540, so the statement shows
  w.cmdShow_Click();
  s.expect("The chainage \"02-540/../..\" cannot be part of a file name*");
  w.cmdExport_Click();
  EXPECT_TRUE(opened.empty());
  // Looks for any workbook name and not just the expected one. The search covers the full path, so
  // the project folder's own path must not contain "EarthWork".
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find("EarthWork"), std::string::npos) << e.path();
}

TEST_F(StatementExport, AFailedSaveIsReported) {
  forms::ScriptedUi s;
  frmStmt& w = statement("NH9");
  // A folder with something in it stands where the file should go, so the save fails without
  // changing any permissions.
  fs::create_directories(dir / "EarthWork02-520TO02-540.xlsx" / "in the way");
  s.expect("The workbook could not be saved as *");
  w.cmdExport_Click();
  EXPECT_TRUE(opened.empty());
  // The grid must return and the progress bar must go after a failure too, or the window would
  // stay in its exporting state.
  EXPECT_TRUE(w.MSFGS->visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());
}

}  // namespace quantitiestest
