#include "totalstation/projectwriter.h"

#include <gtest/gtest.h>

#include "tests/shared/project/project_fixture.h"

namespace fs = std::filesystem;
using namespace tostavi;

namespace {

class ProjectWriter : public ::testing::Test, public ProjectFolders {
 protected:
  std::vector<std::string> rows(dao::Database& db, const std::string& sql) {
    std::vector<std::string> out;
    auto rs = db.openQuery(sql);
    for (; !rs.eof(); rs.moveNext()) {
      std::string r;
      for (int i = 0; i < static_cast<int>(rs.fields().size()); ++i) r += (i ? "|" : "") + rs.get(i).toText();
      out.push_back(r);
    }
    return out;
  }
  // The words `write` is refused with, or "written".
  template <class Refusal, class Write>
  static std::string refusal(const Write& write) {
    try {
      write();
      return "written";
    } catch (const Refusal& e) {
      return e.what();
    }
  }
};

TEST_F(ProjectWriter, TablesAndGridFromThePoints) {
  dao::Database db = road::openProjectDb(prog / "Rod.mdb");
  std::vector<MidPoint> mid = {{0, 0, 100.1234f, 0, 0}, {0, 25, 101.5, 25, 0}};
  auto pts = offsetPoints(mid, {"L2.00", "R2.00"});
  pts[1].z = 99.5;
  pts[2].z = 100.25;
  pts[4].z = 101;
  pts[5].z = 102;
  std::vector<CenVertex> cen = {
      {1, 0, 0, 0, "", 0, 0}, {2, 0, 100, 0, "", 100, 30}, {3, 0, 250, 0, "", 150, 45}};
  forms::FlexGrid grid(2, 5, 1, 0);
  writeProject(db, " NH 4", pts, cen, 0.01f, grid, SurveyLevels::Held);
  // The template's lines give way to those of a new project of the name as typed.
  const std::vector<std::string> lines{" NH 4", "P.W.Sub Dn.", "P.W.D.", "$Suryed by"};
  EXPECT_EQ(rows(db, "Select dddd From dddd"), lines);
  EXPECT_EQ(rows(db, "Select Chn, Grl, Frl From LSect Order By Chn"),
            (std::vector<std::string>{"00-000|100.1234|100.1234", "00-025|101.5|101.5"}));
  EXPECT_EQ(
      rows(db, "Select Chn, Side, Oft, Grl, Frl From CSect Order By Chn, Side"),
      (std::vector<std::string>{"00-000|C|0|100.1234|100.1234", "00-000|L|2|99.5|", "00-000|R|2|100.25|",
                                "00-025|C|0|101.5|101.5", "00-025|L|2|101|", "00-025|R|2|102|"}));
  EXPECT_EQ(rows(db, "Select Apx, Chn, FB From Plan Order By Chn"),
            (std::vector<std::string>{"1|00-000|30", "2|00-100|45", "3|00-250|45"}));
  ASSERT_EQ(grid.rows(), 8);
  EXPECT_EQ(grid.textMatrix(1, 0), "00-000");
  EXPECT_EQ(grid.textMatrix(1, 2), "0");
  EXPECT_EQ(grid.textMatrix(1, 4), "100.12");
  EXPECT_EQ(grid.textMatrix(2, 1), "2");
  EXPECT_EQ(grid.textMatrix(3, 3), "2");
  EXPECT_EQ(grid.textMatrix(7, 0), "");
  // Written again: the same rows, not twice as many.
  writeProject(db, " NH 4", pts, cen, 0.01f, grid, SurveyLevels::Held);
  EXPECT_EQ(rows(db, "Select Chn From CSect").size(), 6u);
  EXPECT_EQ(rows(db, "Select dddd From dddd"), lines);
  // No points: empty tables and grid.
  writeProject(db, "NH 4", {}, cen, 0.01f, grid, SurveyLevels::Held);
  EXPECT_TRUE(rows(db, "Select Chn From Plan").empty());
  EXPECT_EQ(grid.rows(), 2);
  db.close();
}

// On a sea-level datum a point's level can come out 0.000, which the project would store as no
// level: a survey that holds levels is refused at its first such point, by chainage and offset,
// before any table or the grid is written. A survey without levels makes its project as before.
TEST_F(ProjectWriter, APointWhoseLevelReadsAsNoLevelIsRefusedBeforeAnythingIsWritten) {
  const std::string why =
      ": the level comes out 0.000, which reads as no level in a road project's files; a datum that keeps "
      "the point file's levels off 0.000 (such as sea level taken as 100.000) avoids it. Nothing was made.";
  std::vector<MidPoint> mid = {{0, 0, 0.25, 0, 0}, {0, 25, -0.25, 25, 0}};
  const std::vector<OffsetPoint> sound = [&] {
    auto pts = offsetPoints(mid, {"L2.00", "R2.50"});
    pts[1].z = -0.35;
    pts[2].z = 0.42;
    pts[4].z = -0.003;
    pts[5].z = 0.001;
    return pts;
  }();
  const struct {
    const char* what;
    size_t point;
    double z;
    std::string refusal;
  } cases[] = {
      {"a centre point at 0", 3, 0, "Chainage 00-025, centre" + why},
      {"a left point under half a millimetre below 0 m", 4, -0.00049, "Chainage 00-025, Left 2" + why},
      {"a right point shown 0.000", 2, 0.0003, "Chainage 00-000, Right 2.5" + why},
  };
  std::vector<CenVertex> cen = {{1, 0, 0, 0, "", 0, 0}, {2, 0, 25, 0, "", 25, 0}};
  dao::Database db = road::openProjectDb(prog / "Rod.mdb");
  forms::FlexGrid grid(2, 5, 1, 0);
  writeProject(db, "Coast", sound, cen, 0.01f, grid, SurveyLevels::Held);
  const auto before = rows(db, "Select Chn, Side, Oft, Grl From CSect Order By Chn, Side");
  EXPECT_EQ(before.size(), 6u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pts = sound;
    pts[c.point].z = c.z;
    EXPECT_EQ(
        refusal<LevelLost>([&] { writeProject(db, "Coast", pts, cen, 0.01f, grid, SurveyLevels::Held); }),
        c.refusal);
    EXPECT_EQ(rows(db, "Select Chn, Side, Oft, Grl From CSect Order By Chn, Side"), before);
    EXPECT_EQ(grid.rows(), 8) << "the grid as it was";
    EXPECT_EQ(grid.textMatrix(1, 4), "0.25");
  }
  // A survey without levels: every level 0, stored as before.
  auto plan = sound;
  for (OffsetPoint& p : plan) p.z = 0;
  writeProject(db, "Coast", plan, cen, 0.01f, grid, SurveyLevels::None);
  for (const std::string& r : rows(db, "Select Grl From CSect")) EXPECT_EQ(r, "0");
  EXPECT_EQ(rows(db, "Select Grl From CSect").size(), 6u);
  db.close();

  std::vector<SurveyPoint> surveyed(4);
  EXPECT_EQ(surveyLevels({}), SurveyLevels::None);
  EXPECT_EQ(surveyLevels(surveyed), SurveyLevels::None) << "every level missing, read as 0";
  surveyed[2].z = -0.2;
  EXPECT_EQ(surveyLevels(surveyed), SurveyLevels::Held);
}

// A survey on a local datum, or a level typed in millimetres, gives levels where no road lies,
// which the road design program would refuse at every turn: the first such point is refused by
// chainage and offset with its level, before any table or the grid is written. The range's
// edges are levels.
TEST_F(ProjectWriter, APointWhoseLevelIsBeyondTheLevelRangeIsRefusedBeforeAnythingIsWritten) {
  const std::string rule = " is not a level (from -10,000 to 10,000 m). Nothing was made.";
  std::vector<MidPoint> mid = {{0, 0, 100, 0, 0}, {0, 25, 100, 25, 0}};
  std::vector<CenVertex> cen = {{1, 0, 0, 0, "", 0, 0}, {2, 0, 25, 0, "", 25, 0}};
  const std::vector<OffsetPoint> sound = [&] {
    auto pts = offsetPoints(mid, {"L2.00", "R2.50"});
    for (OffsetPoint& p : pts) p.z = 100;
    pts[1].z = 10000;
    pts[5].z = -10000;
    return pts;
  }();
  dao::Database db = road::openProjectDb(prog / "Rod.mdb");
  forms::FlexGrid grid(2, 5, 1, 0);
  writeProject(db, "Hills", sound, cen, 0.01f, grid, SurveyLevels::Held);
  const auto before = rows(db, "Select Chn, Side, Oft, Grl From CSect Order By Chn, Side");
  ASSERT_EQ(before.size(), 6u);
  const struct {
    size_t point;
    double z;
    std::string refusal;
  } cases[] = {
      {3, 12500, "Chainage 00-025, centre: \"12500\"" + rule},
      {4, -10000.5, "Chainage 00-025, Left 2: \"-10000.5\"" + rule},
      {2, 1e39, "Chainage 00-000, Right 2.5: \"beyond every number\"" + rule},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    auto pts = sound;
    pts[c.point].z = c.z;
    EXPECT_EQ(refusal<LevelBeyondRange>(
                  [&] { writeProject(db, "Hills", pts, cen, 0.01f, grid, SurveyLevels::Held); }),
              c.refusal);
    EXPECT_EQ(rows(db, "Select Chn, Side, Oft, Grl From CSect Order By Chn, Side"), before);
    EXPECT_EQ(grid.rows(), 8) << "the grid as it was";
  }
  db.close();
}

}  // namespace
