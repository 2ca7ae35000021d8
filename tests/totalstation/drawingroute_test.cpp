#include "totalstation/drawingroute.h"

#include <gtest/gtest.h>

#include "tests/shared/project/project_fixture.h"
#include "totalstation/projectwriter.h"

using namespace tostavi;

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows columns(const std::vector<CentreRow>& rows, std::initializer_list<size_t> cols) {
  Rows out;
  for (const CentreRow& r : rows) {
    out.emplace_back();
    for (size_t c : cols) out.back().push_back(r[c]);
  }
  return out;
}

TEST(CentreLinePick, TwoVerticesGiveTwoRows) {
  auto pick = centreLineRows({{{1000, 2000, 100}, {1003, 2004, 101.23456}}}, "00-000", false);
  ASSERT_EQ(pick.rows.size(), 2u);
  EXPECT_EQ(pick.rows[0], (CentreRow{"1", "1000.0000", "2000.0000", "100.0000", "", "00-000", "36.87", ""}));
  EXPECT_EQ(pick.rows[1], (CentreRow{"2", "1003.0000", "2004.0000", "101.2346", "5.0", "00-005", "", ""}));
  ASSERT_EQ(pick.mid.size(), 2u);
  EXPECT_EQ(pick.mid[1].z, 101.2346);  // the grid's text read back
  EXPECT_EQ(pick.mid[1].dst, 5);
  EXPECT_EQ(pick.mid[0].chn, "00-000");
  EXPECT_EQ(pick.mid[1].chn, "00-005");
}

TEST(CentreLinePick, ForeBearingsOfTheFourDirections) {
  struct Case {
    double dx, dy;
    const char* bearing;
  } cases[] = {{0, 10, "0.0"}, {0, -10, "180.0"}, {10, 0, "90.0"}, {-10, 0, "270.0"}, {-10, 10, "315.0"}};
  for (const Case& c : cases) {
    auto pick = centreLineRows({{{0, 0, 0}, {c.dx, c.dy, 0}}}, "00-000", false);
    EXPECT_EQ(pick.rows[0][6], c.bearing) << c.dx << ", " << c.dy;
  }
}

TEST(CentreLinePick, AVerticalSegmentHasNoBearing) {
  const Polyline line{{5, 5, 100}, {5, 5, 103}, {5, 15, 103}};
  auto flat = centreLineRows({line}, "00-000", false);
  auto slope = centreLineRows({line}, "00-000", true);
  EXPECT_EQ(columns(flat.rows, {4, 5, 6}),
            (Rows{{"", "00-000", ""}, {"0.0", "00-000", "0.0"}, {"10.0", "00-010", ""}}));
  EXPECT_EQ(columns(slope.rows, {4, 5, 6}),
            (Rows{{"", "00-000", ""}, {"3.0", "00-003", "0.0"}, {"10.0", "00-013", ""}}));
}

TEST(CentreLinePick, TheChainageAdvancesByWholeMetres) {
  struct Case {
    Polyline line;
    bool withZ;
    std::string start;
    std::vector<std::string> chainages;
  } cases[] = {
      // Halves to the even metre.
      {{{0, 0, 0}, {0, 12.5, 0}, {0, 26, 0}}, false, "00-000", {"00-000", "00-012", "00-026"}},
      {{{0, 0, 0}, {0, 25.4, 0}, {0, 50, 0}}, false, "00-000", {"00-000", "00-025", "00-050"}},
      // Along the slope: 3 up over 4 across.
      {{{0, 0, 0}, {0, 4, 3}}, true, "00-000", {"00-000", "00-005"}},
      {{{0, 0, 0}, {0, 100, 0}}, false, "01-250.5", {"01-250.5", "01-350.5"}},
      // A segment too long for a 16-bit number reads on.
      {{{0, 0, 0}, {0, 40000, 0}, {0, 40010, 0}}, false, "00-000", {"00-000", "40-000", "40-010"}},
  };
  for (const Case& c : cases) {
    auto pick = centreLineRows({c.line}, c.start, c.withZ);
    std::vector<std::string> got;
    for (const CentreRow& r : pick.rows) got.push_back(r[5]);
    EXPECT_EQ(got, c.chainages) << c.start << " " << c.line.back().y;
  }
}

TEST(CentreLinePick, TwoPolylinesRunTheChainageOn) {
  auto pick =
      centreLineRows({{{0, 0, 0}, {0, 30, 0}}, {{0, 30, 0}, {0, 50, 0}, {0, 70, 0}}}, "00-000", false);
  EXPECT_EQ(columns(pick.rows, {0, 2, 5}),
            (Rows{{"1", "30.0000", "00-000"}, {"2", "50.0000", "00-050"}, {"3", "70.0000", "00-070"}}));
  std::vector<std::string> mid;
  for (const PickedMid& m : pick.mid) mid.push_back(m.chn);
  EXPECT_EQ(mid, (std::vector<std::string>{"00-000", "00-030", "00-000", "00-050", "00-070"}));
}

// The centre-line point 00-100 at (1000, 2000, 101.5) and another at 00-110.
const std::vector<PickedMid> kMid = {{1000, 2000, 101.5, 0, "00-100"}, {1000, 2010, 101.7, 10, "00-110"}};
const Vertex3 A{997, 2000, 101.2}, C{1000.00004, 2000, 101.5}, B{1004, 2000, 101.0};

// A vertex beyond any survey (a drawing in other units, a mistyped figure) is refused with the
// vertex before anything is made: further out the lengths leave the number range.
TEST(PickedPolylines, AVertexBeyondAnySurveyIsRefused) {
  const std::vector<Polyline> far = {{{1000, 2000, 100}, {1e300, 2004, 101}}};
  const std::vector<Polyline> high = {{{1000, 2000, 100}, {1000, 2004, -2e8}}};
  for (const auto& lines : {far, high}) {
    try {
      centreLineRows(lines, "00-000", true);
      ADD_FAILURE() << "made";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("A picked 3D Poly Line has a vertex beyond 100,000 km (x ", 0),
                0u)
          << e.what();
    }
    EXPECT_THROW(sectionRows(lines, {}), std::runtime_error);
  }
  EXPECT_EQ(centreLineRows({{{-1e8, 1e8, 0}, {1e8, 1e8, 1e8}}}, "00-000", false).rows.size(), 2u)
      << "the largest figures";
}

TEST(SectionPick, ReadingsAcrossTheCentrePoint) {
  EXPECT_EQ(sectionRows({{A, C, B}}, kMid), (std::vector<SectionRow>{{"00-100", "", "0", "", "101.5"},
                                                                     {"00-100", "3.0", "", "", "101.2"},
                                                                     {"00-100", "", "", "4.0", "101"}}));
  // Drawn from the centre: no left reading. Left readings nearest first.
  EXPECT_EQ(sectionRows({{C, B}}, kMid).size(), 2u);
  const Vertex3 far{990, 2000, 100.5};
  auto two = sectionRows({{far, A, C}}, kMid);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[1][1], "3.0");
  EXPECT_EQ(two[2][1], "10.0");
  // On two centre-line points: the first in drawing order is the centre.
  const Vertex3 next{1000, 2010, 101.7};
  auto both = sectionRows({{A, next, C}}, kMid);
  ASSERT_FALSE(both.empty());
  EXPECT_EQ(both[0][0], "00-110");
  // Nothing on a centre-line point, or a point stored with more decimals: nothing.
  EXPECT_TRUE(sectionRows({{A, B}}, kMid).empty());
  EXPECT_TRUE(sectionRows({{A, C, B}}, {{1000.00001, 2000, 101.5, 0, "00-100"}}).empty());
}

TEST(SectionPick, EveryVertexOfALongSection) {
  Polyline line;
  for (int i = 0; i < 300; ++i) line.push_back(Vertex3{850.0 + i, 2000, 100});
  line[150] = C;
  auto rows = sectionRows({line}, kMid);
  ASSERT_EQ(rows.size(), 300u);
  EXPECT_EQ(rows[150][1], "150.0");  // the first vertex, last of the left readings
  EXPECT_EQ(rows.back()[3], "149.0");
}

class GridTransfer : public ::testing::Test, public ProjectFolders {
 protected:
  static void fill(forms::FlexGrid& g, const Rows& rows) {
    g.setRows(static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        g.setTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
  }
  // Fills the grids (`sectionRows` without the empty last row) and transfers them under `name`:
  // the words of the refusal, or empty when transferred.
  template <class Refusal>
  std::string transfer(dao::Database& db, const std::string& name, const Rows& centreRows, Rows sectionRows) {
    fill(centre, centreRows);
    sectionRows.push_back({"", "", "", "", ""});
    fill(sections, sectionRows);
    try {
      transferGrids(db, name, centre, sections);
      return {};
    } catch (const Refusal& e) {
      return e.what();
    }
  }
  forms::FlexGrid centre{2, 8, 1, 0}, sections{2, 5, 1, 0};
};

TEST_F(GridTransfer, LongitudinalSectionPlanAndCrossSections) {
  fill(centre, {{"1", "0.0000", "0.0000", "101.5000", "", "00-000", "45.0"},
                {"2", "70.7107", "70.7107", "102.0000", "100.0", "00-100", "90.0"},
                {"3", "220.7107", "70.7107", "103.0000", "150.0", "00-250", ""}});
  // A section picked twice, the offsets written "2" and "2.0"; the grid's empty last row.
  fill(sections, {{"00-100", "", "0", "", "102"},
                  {"00-100", "2", "", "", "101.5"},
                  {"00-100", "", "0", "", "102.1"},
                  {"00-100", "2.0", "", "", "101.6"},
                  {"00-100", "", "", "3.5", "101.9"},
                  {}});
  dao::Database db = road::openProjectDb(prog / "Rod.mdb");
  transferGrids(db, "Survey.dxf", centre, sections);
  EXPECT_EQ(query(db, "Select Chn, Grl, Frl From LSect Order By Chn"),
            (Rows{{"00-000", "101.5", "101.5"}, {"00-100", "102", "102"}, {"00-250", "103", "103"}}));
  EXPECT_EQ(query(db, "Select Chn, FB, Apx From Plan Order By Chn"),
            (Rows{{"00-000", "45", "1"}, {"00-100", "90", "2"}}));
  EXPECT_EQ(query(db, "Select Side, Oft, Grl, Frl From CSect Order By Side, Oft"),
            (Rows{{"C", "0", "102.1", "102.1"}, {"L", "2", "101.6", ""}, {"R", "3.5", "101.9", ""}}));
  EXPECT_EQ(query(db, "Select dddd From dddd"),
            (Rows{{"Survey.dxf"}, {"P.W.Sub Dn."}, {"P.W.D."}, {"$Suryed by"}}));

  // Two vertices at one place, no cross-section: one LSect row, the template's rows gone.
  fill(centre, {{"1", "0.0000", "0.0000", "100.0000", "", "00-000", ""},
                {"2", "0.0000", "0.0000", "100.5000", "0.0", "00-000", ""}});
  sections.setRows(2);
  sections.setTextMatrix(1, 0, "");
  sections.setTextMatrix(1, 1, "");
  sections.setTextMatrix(1, 4, "");
  transferGrids(db, "Survey.dxf", centre, sections);
  EXPECT_EQ(query(db, "Select Chn, Grl From LSect"), (Rows{{"00-000", "100.5"}}));
  EXPECT_TRUE(query(db, "Select * From CSect").empty());
  EXPECT_TRUE(query(db, "Select * From Plan").empty());
  db.close();
}

// A drawing surveyed on a sea-level datum: a level of a grid that comes out 0.000 would be stored
// as no level, so the transfer refuses it, naming its centre-line point or its chainage and
// offset, and writes nothing. Levels near 0 m that stay off 0.000, a level cell left empty, and a
// plan-only drawing (every level 0) are transferred as before.
TEST_F(GridTransfer, ALevelThatReadsAsNoLevelIsRefusedByItsPointAndWritesNothing) {
  const std::string why =
      ": the level comes out 0.000, which reads as no level in a road project's files; a datum that keeps "
      "the drawing's levels off 0.000 (such as sea level taken as 100.000) avoids it. Nothing was made.";
  auto centreLine = [](const char* z1, const char* z2) {
    return Rows{{"1", "0.0000", "0.0000", z1, "", "00-000", "0.0"},
                {"2", "0.0000", "100.0000", z2, "100.0", "00-100", ""}};
  };
  struct Case {
    const char* what;
    Rows centre, sections;  // the sections without their empty last row
    std::string refusal;    // empty: transferred
    Rows stored;            // CSect's Side, Oft and Grl when transferred
  };
  const Case cases[] = {
      {"a centre-line vertex at 0.000",
       centreLine("0.5000", "0.0000"),
       {{"00-100", "", "0", "", "0.25"}},
       "Centre-line point 2, chainage 00-100" + why,
       {}},
      {"a left reading under half a millimetre above 0 m",
       centreLine("0.5000", "0.2500"),
       {{"00-100", "", "0", "", "0.25"}, {"00-100", "2.0", "", "", "0.0004"}},
       "Chainage 00-100, Left 2.0" + why,
       {}},
      {"a right reading at -0.000",
       centreLine("0.5000", "0.2500"),
       {{"00-100", "", "0", "", "0.25"}, {"00-100", "", "", "4.0", "-0.000"}},
       "Chainage 00-100, Right 4.0" + why,
       {}},
      {"levels near 0 m, off 0.000",
       centreLine("0.5000", "-0.0030"),
       {{"00-100", "", "0", "", "-0.003"}, {"00-100", "2.0", "", "", "0.001"}, {"00-100", "", "", "4.0", ""}},
       "",
       {{"C", "0", "-0.003"}, {"L", "2", "0.001"}, {"R", "4", "0"}}},
      {"a plan-only drawing",
       centreLine("0.0000", "0.0000"),
       {{"00-100", "", "0", "", "0"}, {"00-100", "2.0", "", "", "0"}},
       "",
       {{"C", "0", "0"}, {"L", "2", "0"}}},
  };
  dao::Database db = road::openProjectDb(prog / "Rod.mdb");
  const Rows before = query(db, "Select Chn, Side, Oft, Grl From CSect");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(transfer<LevelLost>(db, "Coast.dxf", c.centre, c.sections), c.refusal);
    if (c.refusal.empty()) {
      EXPECT_EQ(query(db, "Select Side, Oft, Grl From CSect Order By Side"), c.stored);
      continue;
    }
    EXPECT_EQ(query(db, "Select Chn, Side, Oft, Grl From CSect"), before) << "nothing written";
    EXPECT_EQ(query(db, "Select Chn From LSect"), Rows{{"00-000"}}) << "nothing written";
  }
  db.close();
}

// A drawing on a local datum, or drawn in millimetres, holds levels where no road lies: the
// transfer refuses the first, naming its centre-line point or its chainage and offset, with the
// level as the grid shows it, and writes nothing. The range's edges are levels.
TEST_F(GridTransfer, ALevelBeyondTheLevelRangeIsRefusedByItsPointAndWritesNothing) {
  const std::string rule = " is not a level (from -10,000 to 10,000 m). Nothing was made.";
  auto centreLine = [](const char* z1, const char* z2) {
    return Rows{{"1", "0.0000", "0.0000", z1, "", "00-000", "0.0"},
                {"2", "0.0000", "100.0000", z2, "100.0", "00-100", ""}};
  };
  struct Case {
    Rows centre, sections;  // the sections without their empty last row
    std::string refusal;    // empty: transferred
  };
  const Case cases[] = {
      {centreLine("100.0000", "12500.0000"),
       {{"00-100", "", "0", "", "100.25"}},
       "Centre-line point 2, chainage 00-100: \"12500.0000\"" + rule},
      {centreLine("100.0000", "100.2500"),
       {{"00-100", "", "0", "", "100.25"}, {"00-100", "2.0", "", "", "-10000.5"}},
       "Chainage 00-100, Left 2.0: \"-10000.5\"" + rule},
      {centreLine("10000.0000", "-10000.0000"),
       {{"00-100", "", "0", "", "-10000"}, {"00-100", "", "", "4.0", "10000"}},
       ""},
  };
  dao::Database db = road::openProjectDb(prog / "Rod.mdb");
  const Rows before = query(db, "Select Chn, Side, Oft, Grl From CSect");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    EXPECT_EQ(transfer<LevelBeyondRange>(db, "Hills.dxf", c.centre, c.sections), c.refusal);
    if (c.refusal.empty()) {
      EXPECT_EQ(query(db, "Select Side, Oft, Grl From CSect Order By Side"),
                (Rows{{"C", "0", "-10000"}, {"R", "4", "10000"}}));
      continue;
    }
    EXPECT_EQ(query(db, "Select Chn, Side, Oft, Grl From CSect"), before) << "nothing written";
    EXPECT_EQ(query(db, "Select Chn From LSect"), Rows{{"00-000"}}) << "nothing written";
  }
  db.close();
}

TEST(CentreLineGrid, HoldsAPickedCentreLineOnlyWithChainageTexts) {
  forms::FlexGrid g(2, 8, 1, 0);
  EXPECT_FALSE(holdsPickedCentreLine(g));  // as loaded
  g.setRows(3);
  g.setTextMatrix(1, 5, "00-000");
  g.setTextMatrix(2, 5, "00-025");
  EXPECT_TRUE(holdsPickedCentreLine(g));
  g.setTextMatrix(2, 5, "");  // a remark's points
  EXPECT_FALSE(holdsPickedCentreLine(g));
}

}  // namespace
