/*
 * Checks how a cell decides what it holds, and how worksheets and workbooks address, measure and
 * name things around it. Text given to setValue is classified as number, text, formula or empty,
 * while setText skips that step. Worksheet tests reach cells through a current position that
 * activate moves, or directly by address. Column widths are a snapshot taken by autoFit, so it has
 * to run after the writes it should measure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/sheet/workbook.h"

namespace {

using sheet::CellKind;

TEST(sheet_Cell, ValueTextIsTakenAsTheSpreadsheetTakesIt) {
  const struct {
    const char* text;
    CellKind kind;
    // Expected number(), which is 0 for texts, formulas and empty cells as well, so kind() is
    // needed to tell them from a real zero.
    double number;
  } cases[] = {
      {"0.000", CellKind::Number, 0},
      {"2.54", CellKind::Number, 2.54},
      {"2.540000", CellKind::Number, 2.54},
      {" 12 ", CellKind::Number, 12},
      {"-1.5e3", CellKind::Number, -1500},
      {"+4", CellKind::Number, 4},
      {".5", CellKind::Number, 0.5},
      {"5.", CellKind::Number, 5},
      {"--", CellKind::Text, 0},
      {"-", CellKind::Text, 0},
      {"01-020", CellKind::Text, 0},
      {"1,000", CellKind::Text, 0},
      {"1e", CellKind::Text, 0},
      {"inf", CellKind::Text, 0},
      {"nan", CellKind::Text, 0},
      {"0x1A", CellKind::Text, 0},
      {"1e999", CellKind::Text, 0},
      {"Case A", CellKind::Text, 0},
      {"=", CellKind::Text, 0},
      {"=(A7-A6)*1000", CellKind::Formula, 0},
      {"", CellKind::Empty, 0},
  };
  for (const auto& c : cases) {
    // A new cell for each case, so no kind or number left from the previous text can hide a wrong
    // result.
    sheet::Cell cell;
    cell.setValue(c.text);
    EXPECT_EQ(cell.kind(), c.kind) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(cell.number(), c.number) << '"' << c.text << '"';
    EXPECT_EQ(cell.value(), c.text) << "the text is kept as given";
  }
}

TEST(sheet_Cell, TextStaysTextWhateverItHolds) {
  for (const char* text : {"=1+1", "12.5", "--", "NH4 \"East\""}) {
    sheet::Cell cell;
    cell.setText(text);
    EXPECT_EQ(cell.kind(), CellKind::Text) << text;
    EXPECT_EQ(cell.value(), text);
    EXPECT_FALSE(cell.result());
  }
  sheet::Cell cell;
  cell.setText("x");
  // An empty string clears the cell to Empty instead of storing a text of length zero.
  cell.setText("");
  EXPECT_EQ(cell.kind(), CellKind::Empty);
  EXPECT_THROW(cell.setText(std::string(sheet::kMaxTextLength + 1, 'x')), sheet::Error);
}

TEST(sheet_Cell, RewritingACellReplacesItsValueButKeepsItsFont) {
  sheet::Cell cell;
  cell.setBold(true);
  cell.setColor(sheet::Color{0, 0, 250});
  // The second argument is the formula's known result, kept beside the formula text; the next
  // write has to drop it.
  cell.setFormula("=Sum(E5:E9)", 42.0);
  ASSERT_EQ(cell.result(), 42.0);
  cell.setValue("7");
  EXPECT_EQ(cell.kind(), CellKind::Number);
  EXPECT_FALSE(cell.result()) << "a number carries no formula result";
  cell.setValue("");
  EXPECT_EQ(cell.kind(), CellKind::Empty);
  EXPECT_TRUE(cell.bold());
  EXPECT_EQ(cell.color(), (sheet::Color{0, 0, 250}));
  EXPECT_FALSE(cell.isBlank()) << "a bold empty cell is still stored";
}

TEST(sheet_Cell, FormatLimitsAndBadFormulasAreRefused) {
  sheet::Cell cell;
  // A text of exactly kMaxTextLength characters is accepted and one more is refused. The accepted
  // text also stays in the cell for the last check of this test.
  EXPECT_NO_THROW(cell.setValue(std::string(sheet::kMaxTextLength, 'x')));
  EXPECT_THROW(cell.setValue(std::string(sheet::kMaxTextLength + 1, 'x')), sheet::Error);
  // The digits alone exceed the limit by one, so the formula is too long whether or not the equals
  // sign is counted.
  EXPECT_THROW(cell.setValue("=" + std::string(sheet::kMaxFormulaLength + 1, '1')), sheet::Error);
  // setFormula insists on the leading equals sign and does not add it.
  EXPECT_THROW(cell.setFormula("A1+1"), sheet::Error);
  EXPECT_THROW(cell.setNumber(std::nan("")), sheet::Error);
  EXPECT_EQ(cell.kind(), CellKind::Text) << "a refused value leaves the cell as it was";
}

TEST(sheet_Cell, NumbersReadAsBasicShowsThem) {
  const struct {
    double number;
    const char* text;
  } cases[] = {{2.5, "2.5"},
               {100, "100"},
               {0.1, "0.1"},
               {-0.125, "-0.125"},
               {1e20, "1E+20"},
               {1e-5, "1E-05"},
               {1.0 / 3, "0.333333333333333"},
               {-0.0, "0"},
               {2540.0 / 1000, "2.54"}};
  // Numbers show at most 15 significant digits, so 1/3 stops after fifteen threes. Exponents carry
  // a sign and at least two digits, and negative zero loses its sign.
  for (const auto& c : cases) EXPECT_EQ(sheet::numberText(c.number), c.text) << c.number;
}

TEST(sheet_Worksheet, ActivateMakesTheCellCurrentForLaterWrites) {
  sheet::Workbook book;
  sheet::Worksheet& ws = book.sheet("sheet1");  // names match without regard to case
  // Compares addresses: the lookup by name must return the very sheet that is active, not a copy.
  EXPECT_EQ(&ws, &book.activeSheet());
  EXPECT_EQ(ws.activeRef(), (sheet::CellRef{1, 1}));
  ws.activate("C4");
  ws.activeCell().setValue("Area");
  ws.activeCell().setBold(true);
  // activate returns the cell it moves to, so a write can be chained to it.
  ws.activate(5, 1).setValue("2.540");
  EXPECT_EQ(ws.find("C4")->value(), "Area");
  EXPECT_TRUE(ws.find(4, 3)->bold());
  EXPECT_EQ(ws.find("A5")->number(), 2.54);
  EXPECT_THROW(ws.activate("A0"), sheet::Error);
  EXPECT_EQ(ws.activeRef(), (sheet::CellRef{5, 1})) << "a failed activate leaves the current cell";
  // find returns null for a cell that was not written, so the pointers used above are valid
  // because C4 and A5 exist.
  EXPECT_EQ(ws.find("B2"), nullptr);
  // The two limits come from different cells: row 5 from A5 and column 3 from C4.
  EXPECT_EQ(ws.lastRow(), 5);
  EXPECT_EQ(ws.lastColumn(), 3);
  EXPECT_THROW(book.sheet("Sheet2"), sheet::Error);
}

TEST(sheet_Worksheet, AutoFitSizesEachColumnOfTheSpanToItsLongestShownText) {
  sheet::Workbook book;
  sheet::Worksheet& ws = book.activeSheet();
  ws.cell("A1").setValue("A long project name that is outside the span");
  ws.cell("B3").setValue("Dist.");
  ws.cell("B4").setValue("Cutting(with Gut.)");
  ws.cell("C5").setValue("12.5");
  ws.cell("D5").setFormula("=C5*2");            // result unknown: does not count
  ws.cell("E5").setFormula("=C5*2000", 25000);  // counts with its result
  ws.cell("F2").setValue("Total");
  ws.cell("G2").setValue("Total");
  ws.cell("G2").setBold(true);
  ws.cell("H2").setValue("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // five characters, ten bytes
  ws.autoFit("B:O");
  const auto& w = ws.columnWidths();
  EXPECT_FALSE(w.contains(1));
  // A fitted width is the longest shown text plus one: 18 + 1 = 19 here, 4 + 1 = 5 for "12.5", and
  // 5 + 1 = 6 for the result 25000.
  EXPECT_EQ(w.at(2), 19);  // "Cutting(with Gut.)" is 18 characters
  EXPECT_EQ(w.at(3), 5);
  EXPECT_FALSE(w.contains(4));
  EXPECT_EQ(w.at(5), 6);
  EXPECT_GT(w.at(7), w.at(6)) << "bold text is wider";
  // Width counts characters, not UTF-8 bytes: 5 + 1 = 6, where bytes would give 11.
  EXPECT_EQ(w.at(8), 6);
  EXPECT_FALSE(w.contains(9));

  // Auto-fit sizes to what the column holds now, as the spreadsheet does.
  ws.cell("C6").setValue("a much longer text");
  // Writing a longer text does not touch the stored width; the next autoFit raises it to 18 + 1 =
  // 19.
  EXPECT_EQ(ws.columnWidths().at(3), 5);
  ws.autoFit(3, 3);
  EXPECT_EQ(ws.columnWidths().at(3), 19);
}

TEST(sheet_Workbook, SavedFileNameGainsTheWorkbookExtensionOnlyWhenMissing) {
  const struct {
    const char* given;
    const char* written;
  } cases[] = {{"/p/EarthWork0.000TO1.200", "/p/EarthWork0.000TO1.200.xlsx"},
               {"/p/BearingStmt", "/p/BearingStmt.xlsx"},
               {"/p/Book.xlsx", "/p/Book.xlsx"},
               {"/p/Book.XLSX", "/p/Book.XLSX"},
               {"/p/Book.xls", "/p/Book.xls.xlsx"}};
  // An ending counts as present only if it is .xlsx in either case. The ".200" of a chainage and
  // ".xls" are kept as part of the name, and .xlsx is added after them.
  for (const auto& c : cases) EXPECT_EQ(sheet::workbookFile(c.given), std::filesystem::path(c.written));
}

}  // namespace
