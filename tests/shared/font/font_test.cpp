#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shared/font/fnttbl.h"
#include "tools/genfont/hershey.h"

namespace {

namespace fs = std::filesystem;

class FontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("shared_font_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  road::FontLoad load(const std::string& text) {
    std::ofstream(dir / "fnt.fnt", std::ios::binary) << text;
    return road::LodFnt(dir / "fnt.fnt", *table);
  }
  fs::path dir;
  std::unique_ptr<road::FntTbl> table = std::make_unique<road::FntTbl>();
};

TEST_F(FontFile, PointLinesReadPenXAndY) {
  auto r = load("*-0.500 1.250\n0.500 1.250\n0.500 1.2500\n%065\n 2.000 -3.0000\n");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.error, "");
  // Lines before the first "%" belong to code 0.
  EXPECT_EQ(table->pen(0, 0), 0.0f);
  EXPECT_EQ(table->x(0, 0), -0.5f);
  EXPECT_EQ(table->y(0, 0), 1.25f);
  EXPECT_EQ(table->pen(0, 1), 1.0f);
  EXPECT_EQ(table->x(0, 1), 0.5f);
  EXPECT_EQ(table->y(0, 1), 1.25f);  // the last character is outside the Y text
  EXPECT_EQ(table->y(0, 2), 1.25f);
  EXPECT_EQ(table->pen(65, 0), 1.0f);
  EXPECT_EQ(table->x(65, 0), 2.0f);
  EXPECT_EQ(table->y(65, 0), -3.0f);
  EXPECT_EQ(table->pen(65, 1), 0.0f);  // untouched
}

TEST_F(FontFile, WindowsLineEndingsReadTheSame) {
  EXPECT_EQ(load("%066\r\n0.500 1.2500\r\n*-1.000 2.0000\r\n").error, "");
  EXPECT_EQ(table->x(66, 0), 0.5f);
  EXPECT_EQ(table->y(66, 0), 1.25f);
  EXPECT_EQ(table->y(66, 1), 2.0f);
}

TEST_F(FontFile, RedefinedCodeRestartsAtPointZeroAndKeepsLaterPoints) {
  EXPECT_EQ(load("%070\n1.000 1.0000\n2.000 2.0000\n3.000 3.0000\n%070\n9.000 9.0000\n").error, "");
  EXPECT_EQ(table->x(70, 0), 9.0f);
  EXPECT_EQ(table->x(70, 1), 2.0f);
  EXPECT_EQ(table->x(70, 2), 3.0f);
}

TEST_F(FontFile, FiftyThreePointsFitAndAFiftyFourthStopsTheLoading) {
  std::string text = "%067\n";
  for (int i = 0; i < 53; ++i) text += "1.000 1.0000\n";
  EXPECT_EQ(load(text).error, "");
  EXPECT_EQ(table->x(67, 52), 1.0f);

  table = std::make_unique<road::FntTbl>();
  auto r = load(text + "1.000 1.0000\n%068\n5.000 5.0000\n");
  EXPECT_EQ(r.error, "Subscript out of range");
  EXPECT_EQ(table->x(67, 52), 1.0f);  // what was read stays
  EXPECT_EQ(table->x(68, 0), 0.0f);   // nothing after the bad line
}

TEST_F(FontFile, UnreadableLinesStopWithTheErrorDescription) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"%065\nabc   1.2500\n", "Type mismatch"},
      {"%065\n1.000 1.0000\n\n2.000 2.0000\n", "Type mismatch"},  // an empty line
      {"%065\n1.0\n", "Invalid procedure call or argument"},      // too short for its Y
      {"%300\n1.000 1.0000\n", "Subscript out of range"},
      {"%x\n", "Type mismatch"},
      {"", "Input past end of file"},
  };
  for (const auto& c : cases) {
    table = std::make_unique<road::FntTbl>();
    auto r = load(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  // The points before the bad line stay.
  table = std::make_unique<road::FntTbl>();
  load("%065\n4.000 4.0000\nabc\n");
  EXPECT_EQ(table->x(65, 0), 4.0f);
}

TEST_F(FontFile, MissingFileIsNoErrorAndLeavesTheTable) {
  table->pts[65][0] = {1, 2, 3};
  auto r = road::LodFnt(dir / "none.fnt", *table);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(table->x(65, 0), 2.0f);
}

TEST_F(FontFile, TheProgramFolderFontIsFoundWhateverItsLetterCase) {
  std::ofstream(dir / "Fnt.FNT", std::ios::binary) << "%090\n*1.000 2.0000\n";
  road::fntTbl().pts[90][0] = {};
  auto r = road::LodFnt(dir);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(road::fntTbl().x(90, 0), 1.0f);
  EXPECT_EQ(road::fntTbl().y(90, 0), 2.0f);
  road::fntTbl().pts[90][0] = {};
  EXPECT_FALSE(road::LodFnt(dir / "elsewhere").found);
}

// The segments a glyph draws, in absolute font units, as the preview walks its points.
struct Segment {
  float x0, y0, x1, y1;
  bool operator==(const Segment&) const = default;
};
std::vector<Segment> drawn(const road::FntTbl& t, int code, float* endX = nullptr, float* endY = nullptr) {
  std::vector<Segment> out;
  float x = 0, y = 0;
  for (int p = 0; p < road::kFontPoints; ++p) {
    float nx = x + t.x(code, p), ny = y + t.y(code, p);
    if (t.pen(code, p) == 1) out.push_back({x, y, nx, ny});
    x = nx;
    y = ny;
  }
  if (endX) *endX = x;
  if (endY) *endY = y;
  return out;
}

// Hershey Roman simplex "A" and "!" in their .jhf form.
const char* const kA = "  501  9I[RFJ[ RRFZ[ RMTWT\n";
const char* const kBang = "  714  9MWRFRT RRYQZR[SZRY\n";

TEST_F(FontFile, GeneratedGlyphsComeOutAsTheirStrokes) {
  auto glyphs = genfont::parseJhf(std::string(kA) + kBang);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(load(genfont::fontFile(glyphs, 65, 9)).error, "");

  float ex = 0, ey = 0;
  // "A": two slanted strokes from the apex and the bar; Y up from the base line, X from the
  // glyph's left side (Hershey x + 9).
  EXPECT_EQ(drawn(*table, 65, &ex, &ey),
            (std::vector<Segment>{{9, 21, 1, 0}, {9, 21, 17, 0}, {4, 7, 14, 7}}));
  EXPECT_EQ(ex, 18.0f);  // the pen ends at the next character's start on the base line
  EXPECT_EQ(ey, 0.0f);
  // "!" as code 66: the stem and the dot's four sides.
  auto bang = drawn(*table, 66, &ex, &ey);
  ASSERT_EQ(bang.size(), 5u);
  EXPECT_EQ(bang[0], (Segment{5, 21, 5, 7}));
  EXPECT_EQ(bang[1], (Segment{5, 2, 4, 1}));
  EXPECT_EQ(ex, 10.0f);
  EXPECT_EQ(ey, 0.0f);
}

TEST(GenFont, LongGlyphsAreThinnedToTheLimitKeepingStrokeEnds) {
  genfont::Glyph g;
  g.left = -10;
  g.right = 10;
  std::vector<std::pair<int, int>> arc;
  for (int i = 0; i <= 70; ++i)
    arc.push_back({-10 + i / 4, (i * i) % 17 - 8});  // a zigzag with no point to spare
  g.strokes.push_back(arc);
  g.strokes.push_back({{0, 0}, {1, 1}});
  auto pts = genfont::glyphPoints(g, 9);
  ASSERT_EQ(pts.size(), static_cast<size_t>(genfont::kMaxGlyphPoints));
  // Walk the points: the first stroke still starts and ends where it did, the second is whole.
  float x = 0, y = 0;
  std::vector<std::pair<float, float>> abs;
  for (const auto& p : pts) {
    x += p.dx;
    y += p.dy;
    abs.push_back({x, y});
  }
  EXPECT_EQ(abs[0], (std::pair<float, float>{0, 9 - arc.front().second}));
  EXPECT_EQ(abs[abs.size() - 4],
            (std::pair<float, float>{arc.back().first + 10.0f, 9.0f - arc.back().second}));
  EXPECT_EQ(abs[abs.size() - 3], (std::pair<float, float>{10, 9}));
  EXPECT_EQ(abs[abs.size() - 2], (std::pair<float, float>{11, 8}));
  EXPECT_EQ(abs.back(), (std::pair<float, float>{20, 0}));
}

TEST(GenFont, PointLinesKeepXInItsSixCharacters) {
  EXPECT_EQ(genfont::pointLine({true, 5, -2}), " 5.000 -2.0000");
  EXPECT_EQ(genfont::pointLine({false, -5, 21}), "*-5.000 21.0000");
  EXPECT_EQ(genfont::pointLine({true, -15, 0}), "-15.00 0.0000");
  EXPECT_EQ(genfont::pointLine({true, 15, 0}), "15.000 0.0000");
}

// The shipped face: every glyph fits, every line loads, and each glyph returns the pen to the
// base line.
TEST_F(FontFile, TheWholeHersheyFaceLoads) {
  const fs::path face = "/usr/share/hershey-fonts/rowmans.jhf";
  if (!fs::exists(face)) GTEST_SKIP() << "hershey-fonts-data is not installed";
  std::ifstream in(face);
  std::stringstream text;
  text << in.rdbuf();
  auto glyphs = genfont::parseJhf(text.str());
  ASSERT_EQ(glyphs.size(), 96u);
  std::string font = genfont::fontFile(glyphs, 32, 9);
  EXPECT_EQ(load(font).error, "");
  for (int code = 32; code < 128; ++code) {
    auto pts = genfont::glyphPoints(glyphs[code - 32], 9);
    EXPECT_LE(pts.size(), static_cast<size_t>(genfont::kMaxGlyphPoints)) << code;
    float ex = 0, ey = 0;
    drawn(*table, code, &ex, &ey);
    EXPECT_EQ(ey, 0.0f) << code;
    EXPECT_EQ(ex, static_cast<float>(glyphs[code - 32].right - glyphs[code - 32].left)) << code;
  }
  // "0" is a closed outline: its only stroke ends where it began.
  auto zero = drawn(*table, '0');
  ASSERT_FALSE(zero.empty());
  EXPECT_EQ(zero.front().x0, zero.back().x1);
  EXPECT_EQ(zero.front().y0, zero.back().y1);
  EXPECT_TRUE(drawn(*table, ' ').empty());
  EXPECT_TRUE(drawn(*table, 200).empty());
}

}  // namespace
