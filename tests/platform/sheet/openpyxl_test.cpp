// Files exchanged with another spreadsheet library (openpyxl): our files open there with the
// same values, fonts and properties, and its files read here. Skipped when it is not installed.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "platform/sheet/reader.h"
#include "platform/sheet/workbook.h"
#include "tests/platform/sheet/zip_fixture.h"

namespace {

using sheet_test::TempDir;

// A full path, because openpyxlAvailable tests it as a file before starting a process.
const char* kPython = "/usr/bin/python3";

// Runs a Python script with arguments; its standard output, or nothing when it fails.
std::optional<std::string> runPython(const std::string& script, const QStringList& args) {
  QProcess p;
  // With -c, Python puts the arguments that follow the script into sys.argv from index 1, which is
  // where the scripts look for the file path.
  p.start(kPython, QStringList{"-c", QString::fromStdString(script)} + args);
  // waitForFinished is false both when the process cannot start and when 20 seconds pass. The
  // failure is recorded here with Python's own error output, so callers need only stop on an empty
  // result.
  if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return std::nullopt;
  }
  return p.readAllStandardOutput().toStdString();
}

// Tries the import itself, since Python can be present without the module. Nothing is recorded as
// a failure, because the answer only decides whether to skip.
bool openpyxlAvailable() {
  if (!std::filesystem::exists(kPython)) return false;
  QProcess p;
  p.start(kPython, {"-c", "import openpyxl"});
  return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class sheet_Openpyxl : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running. It runs before each test, so the import is
  // tried again each time.
  void SetUp() override {
    if (!openpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
  }
  // Belongs to the fixture object, which is new for each test, so files of one test do not meet
  // those of another.
  TempDir dir;
};

TEST_F(sheet_Openpyxl, OurWorkbookOpensWithItsValuesFontsAndProperties) {
  sheet::Workbook book;
  book.setTitle("Level book");
  book.setSubject("Level book");
  sheet::Worksheet& ws = book.activeSheet();
  ws.activate("D1").setValue("B.S.");
  ws.activeCell().setBold(true);
  ws.activate("H2").setValue("100");
  ws.activate("G2").setValue("=H2+D2");
  ws.activate("D2").setValue("1.25");
  ws.activate("E5").setValue("=G$2-H5");
  ws.activeCell().setColor(sheet::Color{0, 0, 250});
  ws.activate("A5").setValue("-3.5");
  ws.activate("I2").setValue("T.B.M.");
  ws.autoFit("A:I");
  // The name has no extension, so the script is given saved.file, the path really written, and not
  // the one passed in.
  const auto saved = book.saveAs(dir / "levels");
  ASSERT_TRUE(saved) << saved.error;

  // repr keeps types apart: a number prints as 100 and a text as '100'. A font colour that is not
  // given as RGB prints as None.
  const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print(ws.title, wb.properties.title, wb.properties.subject, sep='|')
for ref in ['D1', 'H2', 'G2', 'D2', 'E5', 'A5', 'I2']:
    c = ws[ref]
    rgb = c.font.color.rgb if c.font.color is not None and c.font.color.type == 'rgb' else None
    print(ref, repr(c.value), c.font.b, rgb, sep='|')
print(ws.column_dimensions['I'].width > 6)
)";
  const auto out = runPython(script, {QString::fromStdString(saved.file.string())});
  ASSERT_TRUE(out);
  // The colour reads as alpha FF, then 00, 00 and FA, which is 250.
  EXPECT_EQ(*out,
            "Sheet1|Level book|Level book\n"
            "D1|'B.S.'|True|None\n"
            "H2|100|False|None\n"
            "G2|'=H2+D2'|False|None\n"
            "D2|1.25|False|None\n"
            "E5|'=G$2-H5'|False|FF0000FA\n"
            "A5|-3.5|False|None\n"
            "I2|'T.B.M.'|False|None\n"
            "True\n");
}

TEST_F(sheet_Openpyxl, ItsWorkbookReadsHere) {
  const auto file = dir / "from_openpyxl.xlsx";
  // Sheet indexes start at 0 in openpyxl, so wb.active = 1 makes Field Book current. Cover holds a
  // decoy in A1 in case the first sheet is read instead.
  const char* script = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
first = wb.active
first.title = 'Cover'
first['A1'] = 'not this one'
ws = wb.create_sheet('Field Book')
ws.append(['Chainage', 'Left', 'Center', 'Right', 'B.S.', 'I.S.', 'F.S.', 'Hgt.Inst', 'R.Level.', 'Remark'])
ws.append(['00-000', None, 0, None, 1.5, None, None, None, 100, 'T.B.M.'])
ws.append(['00-020', 2.5, None, None, None, 1.25, None, None, None, 'edge, left'])
ws['H2'] = '=I2+E2'
wb.active = 1
wb.save(sys.argv[1])
)";
  ASSERT_TRUE(runPython(script, {QString::fromStdString(file.string())}));
  sheet::XlsxReader reader(file);
  EXPECT_EQ(reader.sheetNames(), (std::vector<std::string>{"Cover", "Field Book"}));
  const auto data = reader.activeSheet();
  EXPECT_EQ(data.name(), "Field Book");
  EXPECT_EQ(data.value("J1").text, "Remark");
  EXPECT_EQ(data.value("A2").text, "00-000");
  EXPECT_EQ(data.value("E2").asText(), "1.5");
  EXPECT_EQ(data.value("I2").asText(), "100");
  // openpyxl stores formulas without computing them, so there is the formula text to compare but
  // no cached result.
  EXPECT_EQ(data.value("H2").formula, "=I2+E2");
  EXPECT_EQ(data.value("B3").asText(), "2.5");
  EXPECT_TRUE(data.value("C3").empty());
  EXPECT_EQ(data.value("J3").text, "edge, left");
  // A row below the last one reads as empty and does not throw.
  EXPECT_TRUE(data.value("A4").empty());
}

}  // namespace
