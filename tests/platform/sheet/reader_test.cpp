// Reading workbooks written by other programs: hand-made packages with the forms a spreadsheet
// program may use.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sheet/reader.h"
#include "tests/platform/sheet/zip_fixture.h"

namespace {

using sheet::ValueType;
using sheet_test::TempDir;

// A field book as a user keeps it: shared strings (one in rich-text runs with a phonetic guide),
// an inline string, a formula with a cached number and one with a cached text, a boolean, an
// error, a styled empty cell, an escaped character, and a row whose cells carry no references.
const char* kFieldBookRows =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"E1\" t=\"s\"><v>1</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>01-020</t></is></c>"
    "<c r=\"E2\"><v>2.5</v></c><c r=\"F2\" s=\"3\"/><c r=\"I2\"><f>D2+100</f><v>100</v></c>"
    "<c r=\"J2\" t=\"str\"><f>\"C\"&amp;\"P\"</f><v>CP</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c><c r=\"B3\" t=\"b\"><v>1</v></c>"
    "<c r=\"C3\" t=\"e\"><v>#DIV/0!</v></c><c r=\"J3\" t=\"s\"><v>3</v></c></row>"
    "<row><c><v>7</v></c><c t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\"> "
    "line</t></r></is></c></row>";
// Cells of type "s" refer to these entries by position from 0: A1 takes Chainage, E1 the joined
// runs, A3 the single blank and J3 the escaped text. A new entry belongs at the end, or the
// indexes in kFieldBookRows shift.
const char* kShared =
    "<si><t>Chainage</t></si>"
    "<si><r><rPr><b/></rPr><t>B.</t></r><r><t>S.</t></r><rPh sb=\"0\" eb=\"1\"><t>bee</t></rPh></si>"
    "<si><t xml:space=\"preserve\"> </t></si>"
    "<si><t>a_x000D_b</t></si>";

TEST(sheet_Reader, ReadsEveryKindOfCellValue) {
  TempDir dir;
  const auto file = dir / "field.xlsx";
  sheet_test::writeZip(file, sheet_test::minimalWorkbook({{"Book", kFieldBookRows}}, kShared));
  // The reader is a temporary that is gone after this statement, while the data is queried to the
  // end of the test. SheetData must therefore hold its content itself and not refer back to the
  // reader.
  const sheet::SheetData data = sheet::XlsxReader(file).firstSheet();
  EXPECT_EQ(data.name(), "Book");

  EXPECT_EQ(data.value("A1").text, "Chainage");
  EXPECT_EQ(data.value("E1").text, "B.S.") << "runs joined, phonetic guide left out";
  EXPECT_EQ(data.value("A2").type, ValueType::Text);
  // Text that looks partly numeric stays text because the cell declares its type; the leading
  // zeros must survive.
  EXPECT_EQ(data.value("A2").text, "01-020");
  EXPECT_EQ(data.value("E2").type, ValueType::Number);
  EXPECT_EQ(data.value("E2").number, 2.5);
  EXPECT_TRUE(data.value("F2").empty()) << "a cell with a format only has no value";
  EXPECT_EQ(data.value("I2").number, 100);
  // The file stores formulas without an equals sign. The reader puts it in front, so the text has
  // the form that Cell::setFormula accepts.
  EXPECT_EQ(data.value("I2").formula, "=D2+100");
  EXPECT_EQ(data.value("J2").text, "CP");
  // The XML entities for the ampersand are decoded before the formula is handed out.
  EXPECT_EQ(data.value("J2").formula, "=\"C\"&\"P\"");
  EXPECT_EQ(data.value("A3").text, " ") << "a text of blanks is kept";
  EXPECT_EQ(data.value("B3").type, ValueType::Boolean);
  EXPECT_EQ(data.value("C3").type, ValueType::Error);
  EXPECT_EQ(data.value("C3").text, "#DIV/0!");
  // _x000D_ is the file format's escape for the character with hexadecimal code 0D, a carriage
  // return.
  EXPECT_EQ(data.value("J3").text, "a\rb");
  EXPECT_EQ(data.value("A4").number, 7) << "a row and cells without references follow the ones before";
  EXPECT_EQ(data.value("B4").text, "in line");
  // Asking beyond the used area gives an empty value, not an error.
  EXPECT_TRUE(data.value("Z99").empty());
  // The fourth row has no number of its own but still counts. The last column is J, the tenth,
  // reached in rows 2 and 3.
  EXPECT_EQ(data.lastRow(), 4);
  EXPECT_EQ(data.lastColumn(), 10);
}

TEST(sheet_Reader, ValuesAsTextFollowBasicConversion) {
  TempDir dir;
  const auto file = dir / "t.xlsx";
  sheet_test::writeZip(file, sheet_test::minimalWorkbook(
                                 {{"S",
                                   "<row r=\"1\"><c r=\"A1\"><v>2.50</v></c><c r=\"B1\"><v>100</v></c>"
                                   "<c r=\"C1\"><v>1.0000000000000002</v></c><c r=\"D1\" t=\"b\"><v>0</v></c>"
                                   "<c r=\"E1\"><v>-1.5E-3</v></c></row>"}}));
  const auto data = sheet::XlsxReader(file).firstSheet();
  const struct {
    const char* cell;
    const char* text;
  } cases[] = {{"A1", "2.5"}, {"B1", "100"}, {"C1", "1"}, {"D1", "False"}, {"E1", "-0.0015"}, {"F1", ""}};
  // asText works from the parsed number, not from the file's spelling: 2.50 loses its zero, and
  // 1.0000000000000002 becomes 1 at 15 significant digits. A boolean becomes a word, and the
  // absent F1 becomes an empty string.
  for (const auto& c : cases) EXPECT_EQ(data.value(c.cell).asText(), c.text) << c.cell;
}

TEST(sheet_Reader, ChoosesTheCurrentTheFirstOrANamedSheet) {
  TempDir dir;
  const auto file = dir / "three.xlsx";
  // The last argument is the index of the current sheet, counted from 0, so Levels is current.
  // Each sheet has a different number in A1, which shows which one was read.
  sheet_test::writeZip(
      file, sheet_test::minimalWorkbook({{"Summary", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                         {"Levels", "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"},
                                         {"Notes", "<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>"}},
                                        {}, 1));
  sheet::XlsxReader reader(file);
  EXPECT_EQ(reader.sheetNames(), (std::vector<std::string>{"Summary", "Levels", "Notes"}));
  EXPECT_EQ(reader.activeSheetIndex(), 1u);
  EXPECT_EQ(reader.activeSheet().value("A1").number, 2);
  EXPECT_EQ(reader.firstSheet().value("A1").number, 1);
  // Sheet names match without regard to case.
  EXPECT_EQ(reader.sheet("notes").value("A1").number, 3);
  EXPECT_THROW(reader.sheet("Sheet1"), sheet::Error);
  // The explicit type selects the overload taking an index. Valid indexes are 0 to 2, so 3 is the
  // first one past the end.
  EXPECT_THROW(reader.sheet(std::size_t{3}), sheet::Error);
}

TEST(sheet_Reader, AcceptsPrefixedElementsAndAbsolutePartNames) {
  // Some writers put the spreadsheet namespace on a prefix and name parts from the package root.
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // Serves twice: as the namespace of the rel:id attribute, and as the start of each relationship
  // type, to which the kind of part is added.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  // The reader has to follow the links, since none of the usual part names occur. The root
  // relationships lead to book/main.xml, whose own relationships turn s1 into the sheet and also
  // name the strings. A leading slash starts at the package root, while "../book/strings.xml" is
  // resolved from the folder book and ends at book/strings.xml.
  sheet_test::Parts parts = {
      {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"a\" Type=\"" + rel +
                          "/officeDocument\" Target=\"/book/main.xml\"/></Relationships>"},
      {"book/main.xml",
       "<x:workbook xmlns:x=\"" + ns + "\" xmlns:rel=\"" + rel +
           "\"><x:sheets><x:sheet name=\"Data\" sheetId=\"1\" rel:id=\"s1\"/></x:sheets></x:workbook>"},
      {"book/_rels/main.xml.rels",
       "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"s1\" Type=\"" + rel +
           "/worksheet\" Target=\"/book/sheets/one.xml\"/><Relationship Id=\"t\" Type=\"" + rel +
           "/sharedStrings\" Target=\"../book/strings.xml\"/></Relationships>"},
      {"book/strings.xml", "<x:sst xmlns:x=\"" + ns + "\"><x:si><x:t>Left</x:t></x:si></x:sst>"},
      {"book/sheets/one.xml", "<x:worksheet xmlns:x=\"" + ns +
                                  "\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"s\"><x:v>0</x:v></x:c>"
                                  "</x:row></x:sheetData></x:worksheet>"}};
  TempDir dir;
  const auto file = dir / "prefixed.xlsx";
  sheet_test::writeZip(file, parts);
  const auto data = sheet::XlsxReader(file).activeSheet();
  EXPECT_EQ(data.name(), "Data");
  // The cell stores index 0, so reading Left proves that the strings part was found as well as the
  // sheet.
  EXPECT_EQ(data.value("B2").text, "Left");
}

TEST(sheet_Reader, UnreadableFilesAreReportedAsErrors) {
  TempDir dir;
  { std::ofstream(dir / "plain.xlsx") << "Chainage,Left\n"; }
  // A sound zip archive that holds no workbook.
  sheet_test::writeZip(dir / "nobook.xlsx", {{"readme.txt", "hello"}});
  // The cell element is not closed before its row ends, so the sheet is not well-formed XML.
  sheet_test::writeZip(dir / "badxml.xlsx", sheet_test::minimalWorkbook({{"S", "<row><c><v>1</v></row>"}}));
  // The cell asks for string 5 where the table has one entry, at index 0.
  sheet_test::writeZip(
      dir / "badshared.xlsx",
      sheet_test::minimalWorkbook({{"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>"}},
                                  "<si><t>only one</t></si>"));
  // For these first files the constructor alone must throw: it already opens the package and looks
  // for the workbook. The two damaged sheets further down are also asked for their data, so the
  // error may come at that later step.
  EXPECT_THROW(sheet::XlsxReader(dir / "missing.xlsx"), sheet::Error);
  EXPECT_THROW(sheet::XlsxReader(dir.path()), sheet::Error);
  EXPECT_THROW(sheet::XlsxReader(dir / "plain.xlsx"), sheet::Error);
  EXPECT_THROW(sheet::XlsxReader(dir / "nobook.xlsx"), sheet::Error);
  EXPECT_THROW(sheet::XlsxReader(dir / "badxml.xlsx").firstSheet(), sheet::Error);
  EXPECT_THROW(sheet::XlsxReader(dir / "badshared.xlsx").firstSheet(), sheet::Error);
}

// A sheet whose cells are not what the file says is damaged, and is refused with the part and
// the cell, not read in part: an inline-text cell without its text, a cell that names another row
// than the row holding it, a shared-string index that is no whole index.
TEST(sheet_Reader, DamagedCellsAreRefusedWithTheCell) {
  const struct {
    const char* rows;
    // A part of the message that must occur in what(). It names the cell by its worked-out
    // address: the cell after A2 has no reference and is reported as B2, and the row after row 1
    // as row 2.
    const char* says;
  } cases[] = {
      {"<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"/></row>", "the cell A2 is said to hold text but holds none"},
      {"<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is/></c></row>", "the cell A2 is said to hold text"},
      {"<row r=\"2\"><c r=\"A2\"><v>1</v></c><c t=\"inlineStr\"><v>x</v></c></row>", "the cell B2 is said"},
      {"<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B5\"><v>2</v></c></row>",
       "the cell B5 lies outside its row 3"},
      {"<row r=\"1\"><c><v>1</v></c></row><row><c r=\"A1\"><v>2</v></c></row>",
       "the cell A1 lies outside its row 2"},
      {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1e300</v></c></row>", "a shared string is missing"},
      {"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0.5</v></c></row>", "a shared string is missing"},
  };
  TempDir dir;
  // The shared-string cases need care with numbers: 1e300 fits no integer type, so it must be
  // checked before any conversion, and 0.5 must not be cut down to index 0, which exists here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    // Each pass writes to the same file name, so the reader must see the new content and not that
    // of the previous case.
    sheet_test::writeZip(dir / "damaged.xlsx",
                         sheet_test::minimalWorkbook({{"S", c.rows}}, "<si><t>x</t></si><si><t>y</t></si>"));
    try {
      sheet::XlsxReader(dir / "damaged.xlsx").activeSheet();
      // Reached only when the damaged sheet was read without an exception. Without this line such
      // a case would pass unnoticed.
      ADD_FAILURE() << "read";
    } catch (const sheet::Error& e) {
      // Looks for the text anywhere in the message, so wording around it, such as the name of the
      // part, may change freely.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // An inline text that is empty is an empty text, not damage.
  sheet_test::writeZip(dir / "empty.xlsx",
                       sheet_test::minimalWorkbook(
                           {{"S", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t/></is></c></row>"}}));
  // The type is checked because the text alone would be the same empty string for a cell without a
  // value.
  EXPECT_EQ(sheet::XlsxReader(dir / "empty.xlsx").activeSheet().value("A1").type, ValueType::Text);
}

TEST(sheet_Reader, AValueThatIsNoFiniteNumberIsKeptAsItsText) {
  // Every reader of a sheet turns numbers into texts by a pattern, which no infinite number has.
  TempDir dir;
  // C1 is written like a number but exceeds the range of a double, which ends near 1.8e308, so it
  // would turn into infinity.
  sheet_test::writeZip(dir / "odd.xlsx",
                       sheet_test::minimalWorkbook({{"S",
                                                     "<row r=\"1\"><c r=\"A1\"><v>-inf</v></c>"
                                                     "<c r=\"B1\"><v>NaN</v></c><c r=\"C1\"><v>1e400</v></c>"
                                                     "<c r=\"D1\"><v>-1.5e3</v></c></row>"}}));
  const sheet::SheetData data = sheet::XlsxReader(dir / "odd.xlsx").activeSheet();
  const struct {
    const char* cell;
    ValueType type;
    const char* text;
  } cases[] = {{"A1", ValueType::Text, "-inf"},
               {"B1", ValueType::Text, "NaN"},
               {"C1", ValueType::Text, "1e400"},
               {"D1", ValueType::Number, "-1500"}};
  // The first three keep their spelling from the file, capitals included. D1 shows that exponents
  // as such are fine: -1.5e3 is read as a number and comes back as -1500.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(data.value(c.cell).type, c.type);
    EXPECT_EQ(data.value(c.cell).asText(), c.text);
  }
}

}  // namespace
