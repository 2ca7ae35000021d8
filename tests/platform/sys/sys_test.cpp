/*
 * Tests the system helpers: reading and writing text lines, finding a file whatever its letter
 * case, the program and home folders, and telling decimal texts from other texts. The file tests
 * each work in their own temporary folder and put raw bytes there, so that line endings are
 * exactly what the test says. The folder overrides last for the whole process, so the test that
 * sets them also clears them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "tests/platform/dao/temp_folder.h"

namespace {

void writeRaw(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the caller reads it.
  std::ofstream(p, std::ios::binary) << bytes;
}

// A line ending closes a line and does not open another: "a\rb\r" is two lines, not three. CR LF
// counts as one ending, so "\r\n\r\nx\r\n" gives two empty lines and "x".
TEST(SysTest, LinesAreReadWithAnyLineEnding) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "002 C:\\Road\r\nsecond\r\n", {"002 C:\\Road", "second"}},
      {"lf", "002 C:\\Road\nsecond\n", {"002 C:\\Road", "second"}},
      {"cr", "a\rb\r", {"a", "b"}},
      {"no ending", "a\r\nlast", {"a", "last"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeRaw(dir / "f.txt", c.bytes);
    EXPECT_EQ(sys::readLines(dir / "f.txt"), c.lines);
  }
}

TEST(SysTest, WrittenLinesEndWithCrLfUnlessToldAndReadBack) {
  TempFolder dir;
  sys::writeLines(dir / "KZT.KZT", {"C:\\Road\\A\\|A|00-000|00-100", ""});
  // The raw bytes are compared because readLines accepts several line endings and would hide a
  // wrong one. The empty second line shows up as the final "\r\n".
  std::ifstream in(dir / "KZT.KZT", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "C:\\Road\\A\\|A|00-000|00-100\r\n\r\n");
  sys::writeLines(dir / "u.txt", {"x"}, "\n");
  // One byte for "x" and one for the line feed. A CR LF ending would make it 3.
  EXPECT_EQ(std::filesystem::file_size(dir / "u.txt"), 2u);
  EXPECT_EQ(sys::readLines(dir / "KZT.KZT"), (std::vector<std::string>{"C:\\Road\\A\\|A|00-000|00-100", ""}));
}

TEST(SysTest, MissingOrUnwritableFilesGiveNumberedErrors) {
  TempFolder dir;
  try {
    sys::readLines(dir / "none.txt");
    // Reached only when nothing was thrown, so a silent success fails the test.
    FAIL();
  } catch (const sys::FileError& e) {
    EXPECT_EQ(e.number(), 53);
  }
  try {
    sys::writeLines(dir / "no" / "such" / "folder.txt", {"x"});
    FAIL();
  } catch (const sys::FileError& e) {
    // Here only a number other than 0 is asked for, while the missing file above has to give
    // exactly 53.
    EXPECT_NE(e.number(), 0);
  }
}

TEST(SysTest, FindFileIgnoresLetterCaseAndPrefersTheExactName) {
  TempFolder dir;
  writeRaw(dir / "Road.mdb", "x");
  EXPECT_EQ(sys::findFile(dir.path(), "road.mdb"), dir / "Road.mdb");
  EXPECT_EQ(sys::findFile(dir.path(), "ROAD.MDB"), dir / "Road.mdb");
  // The whole name has to match apart from case, so the beginning of a name is not enough.
  EXPECT_FALSE(sys::findFile(dir.path(), "road.md").has_value());
  // A missing folder gives no result and does not throw.
  EXPECT_FALSE(sys::findFile(dir / "missing", "road.mdb").has_value());
  // Added only now, since the checks above need "Road.mdb" to be the sole candidate. The two names
  // can stand side by side only where the file system tells case apart.
  writeRaw(dir / "road.mdb", "y");
  EXPECT_EQ(sys::findFile(dir.path(), "road.mdb"), dir / "road.mdb");
}

TEST(SysTest, ProgramAndHomeFoldersCanBeSetForTests) {
  auto real = sys::programFolder();
  // This ties the test to a program called sys_tests, which has to lie in the folder reported
  // before an override is set.
  EXPECT_TRUE(std::filesystem::exists(real / "sys_tests")) << real;
  sys::setProgramFolder("/tmp/prog");
  EXPECT_EQ(sys::programFolder(), "/tmp/prog");
  // An empty path clears the override, and the real folder comes back.
  sys::setProgramFolder({});
  EXPECT_EQ(sys::programFolder(), real);
  EXPECT_FALSE(sys::homeFolder().empty());
  sys::setHomeFolder("/tmp/home");
  EXPECT_EQ(sys::homeFolder(), "/tmp/home");
  sys::setHomeFolder({});
}

// A whole text is a plain decimal number or not; one too large (or small) for a double is told
// apart, so a check can say what range it left.
TEST(SysTest, DecimalTextsAreWholeNumbersOrNot) {
  using sys::DecimalText;
  // Spaces and tabs around a number are allowed, a line feed is not. The form is judged before the
  // range: "1e400" is out of range, but "1e400x" is not a number at all. "1e-400" is too small for
  // a double and also counts as out of range.
  const struct {
    const char* text;
    DecimalText is;
    double value;
  } cases[] = {
      {"12.5", DecimalText::Number, 12.5},    {" 7\t", DecimalText::Number, 7},
      {"+5", DecimalText::Number, 5},         {"-0", DecimalText::Number, -0.0},
      {"1e3", DecimalText::Number, 1000},     {"-.5", DecimalText::Number, -0.5},
      {"5.", DecimalText::Number, 5},         {"", DecimalText::NotANumber, 0},
      {" ", DecimalText::NotANumber, 0},      {"12abc", DecimalText::NotANumber, 0},
      {"1 000", DecimalText::NotANumber, 0},  {"&H1A", DecimalText::NotANumber, 0},
      {"0x1A", DecimalText::NotANumber, 0},   {"inf", DecimalText::NotANumber, 0},
      {"nan", DecimalText::NotANumber, 0},    {"1,5", DecimalText::NotANumber, 0},
      {"1e", DecimalText::NotANumber, 0},     {"--1", DecimalText::NotANumber, 0},
      {"7\n", DecimalText::NotANumber, 0},    {"1e400", DecimalText::OutOfRange, 0},
      {"-1e400", DecimalText::OutOfRange, 0}, {"1e-400", DecimalText::OutOfRange, 0},
      {"1e400x", DecimalText::NotANumber, 0},
  };
  for (const auto& c : cases) {
    // 99 is the value of no case, so finding it afterwards shows that readDecimal left `out`
    // alone.
    double out = 99;
    EXPECT_EQ(sys::readDecimal(c.text, out), c.is) << c.text;
    // For "-0" this compares equal whichever sign the zero has, as -0.0 == 0.0.
    EXPECT_EQ(out, c.is == DecimalText::Number ? c.value : 99) << c.text;
  }
}

}  // namespace
