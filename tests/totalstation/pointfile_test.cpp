#include "totalstation/pointfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/text.h"

using tostavi::readPointFile;

namespace {

TEST(PointFile, FieldsOfALine) {
  struct Case {
    const char* line;
    double srno, x, y, z;
    const char* rm;
    double xc, yc;
    const char* unnumbered = nullptr;  // the number field kept for a point it does not number
  };
  const Case cases[] = {
      {"7,500.5,120.25,101.3,CL,extra", 7, 500.5, 120.25, 101.3, "CL", 10, 2},
      {"8,1000,2000,0", 8, 1000, 2000, 0, "", 20, 40},
      {"12, 5 , -3.5e1 ,\t2\t, \"Edge\" ", 12, 5, -35, 2, " \"Edge\" ", 0, -1},
      // A point number that is no number by the one rule counts as none, and none gives 0; the
      // point is marked as not numbered, with the field as it stands.
      {"x,1,2,3,TREE", 0, 1, 2, 3, "TREE", 0, 0, "x"},
      {"12a,1,2,3,TREE", 0, 1, 2, 3, "TREE", 0, 0, "12a"},
      {"1O,1,2,3,TREE", 0, 1, 2, 3, "TREE", 0, 0, "1O"},
      {"&H1A,1,2,3,TREE", 0, 1, 2, 3, "TREE", 0, 0, "&H1A"},
      {" P12 ,1,2,3,TREE", 0, 1, 2, 3, "TREE", 0, 0, " P12 "},
      {",1,2,3,TREE", 0, 1, 2, 3, "TREE", 0, 0, ""},
      {"0,1,2,3,TREE", 0, 1, 2, 3, "TREE", 0, 0},
  };
  for (const Case& c : cases) {
    auto f = readPointFile(c.line);
    ASSERT_FALSE(f.fault) << c.line << ": " << f.fault->reason;
    ASSERT_EQ(f.points.size(), 1u) << c.line;
    const auto& p = f.points[0];
    EXPECT_EQ(p.numbered, c.unnumbered == nullptr) << c.line;
    EXPECT_EQ(p.numberText, c.unnumbered ? c.unnumbered : "") << c.line;
    EXPECT_EQ(p.line, 1) << c.line;
    EXPECT_EQ(p.srno, c.srno) << c.line;
    EXPECT_EQ(p.x, c.x) << c.line;
    EXPECT_EQ(p.y, c.y) << c.line;
    EXPECT_EQ(p.z, c.z) << c.line;
    EXPECT_EQ(p.rm, c.rm) << c.line;
    EXPECT_EQ(p.xc, c.xc) << c.line;
    EXPECT_EQ(p.yc, c.yc) << c.line;
  }
}

// The fast path for plain decimals reads each field as the number rule does.
TEST(PointFile, FieldsAreReadAsTheNumberRuleReadsThem) {
  for (const char* text :
       {"0", "-0", "7", "-12.5", "500000.125", "0.1", ".5", "5.", "-.25", "12345678.987654321",
        "0.30000000000000004", "1e3", "+5", " 7 ", "\t-2.5E-2", "00012.500"}) {
    double want = 0;
    ASSERT_EQ(sys::readDecimal(text, want), sys::DecimalText::Number) << text;
    const auto f = readPointFile(std::string("1,") + text + ",0," + text + ",CL");
    ASSERT_FALSE(f.fault) << text;
    EXPECT_EQ(f.points[0].x, want) << text;
    EXPECT_EQ(f.points[0].z, want) << text;
  }
  const auto z = readPointFile("1,1,1,&H1A,CL");
  ASSERT_TRUE(z.fault);
  EXPECT_EQ(z.fault->reason, "a coordinate or level that is blank or not a number");
}

TEST(PointFile, CellsRoundDown) {
  const std::pair<double, double> cases[] = {{-0.5, -1}, {49.99, 0},   {50, 1},
                                             {-50, -1},  {-50.01, -2}, {0, 0}};
  for (auto [x, cell] : cases) EXPECT_EQ(tostavi::cellOf(x), cell) << x;
}

TEST(PointFile, EveryLineEndingGivesTheSamePoints) {
  const std::vector<std::string> lines = {"1,10,20,30,CL", "", "2,11,21,31,E", "3,12,22,32,CL"};
  auto join = [&](const std::vector<std::string>& ends) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += lines[i] + ends[i % ends.size()];
    return s;
  };
  for (const auto& ends :
       std::vector<std::vector<std::string>>{{"\r"}, {"\n"}, {"\r\n"}, {"\n", "\r\n", "\r"}}) {
    auto f = readPointFile(join(ends));
    ASSERT_FALSE(f.fault);
    ASSERT_EQ(f.points.size(), 3u);
    EXPECT_EQ(f.lines, 4);
    EXPECT_EQ(f.points[1].x, 11);
    EXPECT_EQ(f.points[2].rm, "CL");
    // Each point knows its line, the empty one counted.
    EXPECT_EQ((std::vector<int>{f.points[0].line, f.points[1].line, f.points[2].line}),
              (std::vector<int>{1, 3, 4}));
  }
  // A last line without an ending counts, and a byte-order mark is not part of the first field.
  auto f = readPointFile(
      "\xEF\xBB\xBF"
      "5,1,2,3,A\r\n6,1,2,3,B");
  ASSERT_EQ(f.points.size(), 2u);
  EXPECT_EQ(f.points[0].srno, 5);
  EXPECT_EQ(f.points[1].rm, "B");
}

TEST(PointFile, RemarksAreDistinctAndSortedWithoutRegardToCase) {
  auto f = readPointFile("1,0,0,0,tree\n2,0,0,0,CL\n3,0,0,0,Edge\n4,0,0,0,cl\n5,0,0,0,TREE\n6,0,0,0,\n");
  EXPECT_EQ(f.remarks, (std::vector<std::string>{"", "CL", "Edge", "tree"}));
}

TEST(PointFile, TheFirstFaultNamesItsLine) {
  struct Case {
    std::string file;
    int line;
    std::string text;
  };
  const std::string longRemark(51, 'r');
  const Case cases[] = {
      {"1,1,1,1\n2,1,1,1\n9,1000\n", 3, "9,1000"},
      // A line cut short, or with a blank coordinate or level, lacks one of its four numbers.
      {"1,1,1,1\n2,1000,2000\n", 2, "2,1000,2000"},
      {"1,1,1,1\n2,1000,2000,\n", 2, "2,1000,2000,"},
      {"9,,,,\n", 1, "9,,,,"},
      {"9,1, ,1\n", 1, "9,1, ,1"},
      {"1,1,1,1\r\n2,abc,1,1,CL\r\n", 2, "2,abc,1,1,CL"},
      {"1,1,1,1\n2,1,1.5.2,1\n", 2, "2,1,1.5.2,1"},
      {"1,1,1,12m,CL\n", 1, "1,1,1,12m,CL"},
      // A level or coordinate that is no number by the one rule is a line without that number.
      {"1,1,1,1\n2,1,1,&H1A,CL\n", 2, "2,1,1,&H1A,CL"},
      {"1,1,1,1\n2,&H1A,1,1,CL\n", 2, "2,&H1A,1,1,CL"},
      {"1,1,1,1\n2,1,1O,1,CL\n", 2, "2,1,1O,1,CL"},
      {"1,1,1,1\n2,1,1,0x1A,CL\n", 2, "2,1,1,0x1A,CL"},
      {"1,1,1,1\n2,1,1,1 000,CL\n", 2, "2,1,1,1 000,CL"},
      {"1,1,1,1," + longRemark + "\n", 1, "1,1,1,1," + longRemark},
      {"   \n", 1, "   "},
  };
  for (const Case& c : cases) {
    auto f = readPointFile(c.file);
    ASSERT_TRUE(f.fault) << c.file;
    EXPECT_EQ(f.fault->line, c.line) << c.file;
    EXPECT_EQ(f.fault->text, c.text) << c.file;
    EXPECT_TRUE(f.points.empty());
  }
  // Fifty characters are a remark that fits, whatever its bytes.
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "\xC3\xA9";
  EXPECT_FALSE(readPointFile("1,1,1,1," + fifty).fault);
}

// A coordinate or level beyond any survey grid is a mistyped figure: the file is refused when it is
// read, before it makes a road of millions of kilometres; so is a point number beyond the range
// of numbers.
TEST(PointFile, AbsurdFiguresAreRefusedWhenTheFileIsRead) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"2,5e9,200000,100,CL", "A coordinate or level beyond 100,000 km."},
      {"2,500000,1e17,100,CL", "A coordinate or level beyond 100,000 km."},
      {"2,500000,200000,-1e300,CL", "A coordinate or level beyond 100,000 km."},
      {"2,1E+309,200000,100,CL", "A coordinate or level that is blank or not a number."},
      {"1e400,500000,200000,100,CL", "A point number beyond the range of numbers."},
  };
  for (const auto& c : cases) {
    auto f = readPointFile(std::string("1,500000,200000,100,CL\n") + c.line + "\n");
    ASSERT_TRUE(f.fault) << c.line;
    EXPECT_EQ(f.fault->line, 2) << c.line;
    EXPECT_EQ(
        tostavi::faultMessage(*f.fault),
        std::string("File Format Is Not Valid. Select another File...\nLine 2: ") + c.line + "\n" + c.says);
  }
  EXPECT_FALSE(readPointFile("1,-1e8,1e8,100000000,CL\n").fault) << "the largest figures";
}

TEST(PointFile, AFileWithoutPointsIsAFault) {
  for (const char* file : {"", "\r\n\r\n", "\n\n\n", "\xEF\xBB\xBF"}) {
    auto f = readPointFile(file);
    ASSERT_TRUE(f.fault) << file;
    EXPECT_EQ(f.fault->line, 0);
    EXPECT_EQ(tostavi::faultMessage(*f.fault), "There is no point in this File. Select another File...");
  }
}

TEST(PointFile, TheMessageShowsTheLineCutAtSixtyCharacters) {
  tostavi::PointFileFault f{12, std::string(70, 'x'), ""};
  EXPECT_EQ(tostavi::faultMessage(f),
            "File Format Is Not Valid. Select another File...\nLine 12: " + std::string(60, 'x'));
}

TEST(PointFile, ProgressIsToldTheLinesRead) {
  std::string file;
  for (int i = 0; i < 20000; ++i) file += "1,2,3,4,CL\n";
  std::vector<int> told;
  auto f = readPointFile(file, [&](int n) { told.push_back(n); });
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), 20000);
  EXPECT_LT(told.front(), 20000);
}

}  // namespace
