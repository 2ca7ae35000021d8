// Saving workbooks: what lands in the file, read back through the reader and from the raw parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/sheet/reader.h"
#include "platform/sheet/workbook.h"
#include "tests/platform/sheet/zip_fixture.h"

namespace {

using sheet::ValueType;
using sheet_test::TempDir;

// A small statement laid out the way the earthwork export writes it: names, headings, values as
// number texts, formulas from the second row on, a bold totals row.
sheet::Workbook statementBook() {
  sheet::Workbook book;
  book.setTitle("Earthwork statement");
  book.setSubject("Earthwork quantities");
  sheet::Worksheet& ws = book.sheet("Sheet1");
  // The ampersand and angle brackets have a meaning of their own in XML, so this text reads back
  // whole only if the save escapes them.
  ws.activate("A1").setValue("Ring Road & Bypass <North>");
  ws.activate("A2").setValue("EARTH-WORK STATEMENT");
  ws.activeCell().setBold(true);
  ws.activate("A3").setValue("Chn.");
  ws.activate("D3").setValue("Cutting(with Gut.)");
  // Values go in as text. "2.520" has to come back as the number 2.52, while "01-020" in M9 has to
  // stay text.
  ws.activate("A5").setValue("2.520");
  ws.activate("C5").setValue("--");
  ws.activate("A6").setValue("2.540");
  ws.activate("C6").setValue("1.250");
  // A leading "=" makes setValue store a formula. It carries no result, so the read-back expects
  // 0, whereas setFormula in E6 is given the result 12.5 along with the formula.
  ws.activate("B6").setValue("=(A6-A5)*1000");
  ws.activate("E6").setFormula("=$B6*D6", 12.5);
  // The mixed-case Sum is deliberate input: the read-back expects SUM, with the cell references
  // unchanged.
  ws.activate("E7").setValue("=Sum(E5:E6)");
  ws.activeCell().setBold(true);
  ws.activate("A7").setValue("Total");
  ws.activeCell().setBold(true);
  ws.activate("H9").setValue("1.234");
  // Blue 250 is FA in hexadecimal, so the styles part has to hold FF0000FA: alpha FF, red 00,
  // green 00, blue FA.
  ws.activeCell().setColor(sheet::Color{0, 0, 250});
  ws.activate("I9").setValue("kept");
  ws.activeCell().setColor(sheet::Color{0, 0, 0});
  // The outer spaces belong to the value and have to survive the trip through XML, as do the tab
  // and line break in K9.
  ws.activate("J9").setValue("  spaced  ");
  ws.activate("K9").setValue("tab\there\nline");
  ws.activate("L9").setValue("\xCE\xB1\xC2\xB0");  // Greek alpha and a degree sign
  ws.activate("M9").setValue("01-020");
  ws.activate("B20");  // activated only: nothing is stored
  // The fit leaves out column A with its long headings. In column D the longest text,
  // "Cutting(with Gut.)", has 18 characters, and the width test expects a value starting with 19.
  ws.autoFit("B:O");
  return book;
}

TEST(sheet_Save, EveryValueKindReadsBackAsWritten) {
  TempDir dir;
  // The dots belong to the name. ".540" must not be taken for an extension and replaced, so
  // ".xlsx" is added after it.
  const auto saved = statementBook().saveAs(dir / "EarthWork2.520TO2.540");
  ASSERT_TRUE(saved) << saved.error;
  EXPECT_EQ(saved.file, dir / "EarthWork2.520TO2.540.xlsx");

  sheet::XlsxReader reader(saved.file);
  ASSERT_EQ(reader.sheetNames(), std::vector<std::string>{"Sheet1"});
  const sheet::SheetData data = reader.firstSheet();
  EXPECT_EQ(data.value("A1").text, "Ring Road & Bypass <North>");
  EXPECT_EQ(data.value("A2").text, "EARTH-WORK STATEMENT");
  EXPECT_EQ(data.value("A5").type, ValueType::Number);
  EXPECT_DOUBLE_EQ(data.value("A5").number, 2.52);
  EXPECT_EQ(data.value("C5").text, "--");
  EXPECT_EQ(data.value("B6").formula, "=(A6-A5)*1000");
  EXPECT_EQ(data.value("B6").number, 0) << "no result was given, so the file holds 0";
  EXPECT_EQ(data.value("E6").formula, "=$B6*D6");
  EXPECT_EQ(data.value("E6").number, 12.5);
  EXPECT_EQ(data.value("E7").formula, "=SUM(E5:E6)") << "function names are stored in capitals";
  EXPECT_EQ(data.value("J9").text, "  spaced  ");
  EXPECT_EQ(data.value("K9").text, "tab\there\nline");
  EXPECT_EQ(data.value("L9").text, "\xCE\xB1\xC2\xB0");
  EXPECT_EQ(data.value("M9").type, ValueType::Text);
  EXPECT_EQ(data.value("M9").text, "01-020");
  EXPECT_TRUE(data.value("B20").empty());
  // Row 9 is the last one with a value. B20 was only activated, so it must not stretch the range
  // to row 20. Column 13 is M, counting A as 1.
  EXPECT_EQ(data.lastRow(), 9);
  EXPECT_EQ(data.lastColumn(), 13);
}

TEST(sheet_Save, FontsPropertiesAndColumnWidthsReachTheFile) {
  TempDir dir;
  const auto saved = statementBook().saveAs(dir / "book");
  ASSERT_TRUE(saved) << saved.error;
  const auto styles = sheet_test::zipEntry(saved.file, "xl/styles.xml");
  const auto core = sheet_test::zipEntry(saved.file, "docProps/core.xml");
  const auto ws = sheet_test::zipEntry(saved.file, "xl/worksheets/sheet1.xml");
  // Each part comes back as an optional that is empty when the entry is missing, so this has to
  // stop the test before the parts are dereferenced below.
  ASSERT_TRUE(styles && core && ws);
  EXPECT_NE(styles->find("<b/>"), std::string::npos);
  EXPECT_NE(styles->find("FF0000FA"), std::string::npos) << "blue font";
  EXPECT_NE(styles->find("FF000000"), std::string::npos) << "an explicit black font is not dropped";
  EXPECT_NE(core->find("<dc:title>Earthwork statement</dc:title>"), std::string::npos);
  EXPECT_NE(core->find("<dc:subject>Earthwork quantities</dc:subject>"), std::string::npos);
  // Column numbers start at 1 here, so 4 is D, the column with the long "Cutting" heading.
  EXPECT_NE(ws->find("<col min=\"4\" max=\"4\" width=\"19"), std::string::npos) << *ws;
}

TEST(sheet_Save, ASecondSaveReplacesTheFirstAndLeavesNoWorkFiles) {
  TempDir dir;
  sheet::Workbook book;
  book.activeSheet().cell("A1").setValue("first");
  ASSERT_TRUE(book.saveAs(dir / "BearingStmt"));
  // The same workbook is changed and saved again after a save, so saving must leave it usable.
  book.activeSheet().cell("A1").setValue("second");
  ASSERT_TRUE(book.saveAs(dir / "BearingStmt"));
  EXPECT_EQ(sheet::XlsxReader(dir / "BearingStmt.xlsx").firstSheet().value("A1").text, "second");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  // Comparing the whole folder listing catches a leftover under whatever name. With one entry
  // expected, the unspecified order of directory_iterator does not matter.
  EXPECT_EQ(names, std::vector<std::string>{"BearingStmt.xlsx"});
}

TEST(sheet_Save, AnEmptyWorkbookIsAValidFile) {
  TempDir dir;
  const auto saved = sheet::Workbook().saveAs(dir / "empty.xlsx");
  ASSERT_TRUE(saved) << saved.error;
  const auto data = sheet::XlsxReader(saved.file).activeSheet();
  // No sheet was asked for, yet the file has to hold one, under the default name.
  EXPECT_EQ(data.name(), "Sheet1");
  EXPECT_TRUE(data.cells().empty());
}

TEST(sheet_Save, AFailedSaveSaysSoAndKeepsTheEarlierFile) {
  TempDir dir;
  // No such folder.
  const auto missing = sheet::Workbook().saveAs(dir / "nofolder" / "book");
  // A failure comes back in the result and not as an exception. The result still names the full
  // target, extension included, so that a message can quote it.
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.error.empty());
  EXPECT_EQ(missing.file, dir / "nofolder" / "book.xlsx");
  EXPECT_FALSE(std::filesystem::exists(missing.file));

  // An earlier file stays whole when the new one cannot be written: here the work file's name
  // is taken by a folder, so writing fails before the earlier file is touched.
  const auto target = dir / "book.xlsx";
  { std::ofstream(target) << "earlier"; }
  // This has to match the name the save gives its work file: a dot, the target's name, the process
  // id and ".part". For process 4711 it is ".book.xlsx.4711.part". If that scheme changes, the
  // folder no longer blocks the save and the test fails.
  const auto work = dir / (".book.xlsx." + std::to_string(::getpid()) + ".part");
  // The inner folder keeps the blocking one from being empty, so a plain remove cannot clear it
  // out of the way.
  std::filesystem::create_directories(work / "blocker");
  const auto blocked = sheet::Workbook().saveAs(dir / "book");
  EXPECT_FALSE(blocked);
  EXPECT_FALSE(blocked.error.empty());
  EXPECT_EQ(sheet_test::readText(target), "earlier");

  // A folder standing where the file should go is not replaced either.
  std::filesystem::remove_all(work);
  // The target itself is now a non-empty folder, while the work file's name is free again.
  std::filesystem::create_directories(dir / "taken.xlsx" / "inside");
  EXPECT_FALSE(sheet::Workbook().saveAs(dir / "taken"));
  EXPECT_TRUE(std::filesystem::exists(dir / "taken.xlsx" / "inside"));
  // The blocking folder was removed above, so a ".part" entry found here can only come from a save
  // that did not clean up.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().extension(), ".xlsx") << "left behind: " << e.path();
}

}  // namespace
