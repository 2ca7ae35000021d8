// Grade points on plain data: what Save stores and how, and the attach of the stored grade line
// to a project database in a temp folder.
#include <QTemporaryDir>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/dao/database.h"
#include "roaddesign/lsection/gradepoints.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/numbers/vb.h"
#include "tests/roaddesign/lsection/project_db.h"

namespace fs = std::filesystem;

namespace {

using lsection::GradePoint;
using namespace lsection::gcol;

class GradePointDb : public lsection_test::ProjectDb {
 protected:
  // A chainage with formation level 50, and its centre reading unless told.
  void section(const std::string& chn, bool centre = true) {
    auto ls = db.openTable("LSect");
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("Grl", 40.0f);
    ls.set("Frl", 50.0f);
    ls.update();
    auto cs = db.openTable("CSect");
    for (const char* side : {"C", "L"}) {
      if (!centre && side[0] == 'C') continue;
      cs.addNew();
      cs.set("Chn", chn);
      cs.set("Side", side);
      cs.set("Oft", side[0] == 'C' ? 0.0f : 3.0f);
      cs.set("Grl", 40.0f);
      cs.set("Frl", 50.0f);
      cs.update();
    }
  }
  std::vector<GradePoint> stored() {
    auto rs = db.openTable("FRL");
    return lsection::readGradePoints(rs);
  }
  std::optional<float> frl(const std::string& chn, const char* side = nullptr) {
    auto rs = side ? db.openQuery("Select Frl From CSect Where Chn = ? And Side = ?", {chn, side})
                   : db.openQuery("Select Frl From LSect Where Chn = ?", {chn});
    if (rs.eof()) return std::nullopt;
    return rs.get("Frl").toFloat();
  }
};

// A grid of grade-point rows: chainage and F.R.L. texts.
void fillRows(forms::FlexGrid& g, const std::vector<std::pair<std::string, std::string>>& rows) {
  lsection::layOutGradeGrid(g);
  g.setRows(static_cast<int>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.setTextMatrix(r, SNo, std::to_string(r));
    g.setTextMatrix(r, Chn, rows[i].first);
    g.setTextMatrix(r, Slope, rows[i].first.empty() ? "" : "1.5");
    g.setTextMatrix(r, Frl, rows[i].second);
  }
}

TEST_F(GradePointDb, SaveReplacesTheGradeLineWholeOrNotAtAll) {
  forms::FlexGrid g;
  fillRows(g, {{"00-000", "100"}, {"00-000", "100"}, {"00-100", "101"}, {"", ""}});
  const std::vector<GradePoint> want = {{"00-000", 1.5f, 100}, {"00-100", 1.5f, 101}};
  ASSERT_EQ(lsection::gradeRowsToSave(g).points, want) << "the repeated row and the empty row are left out";
  lsection::storeGradePoints(db, lsection::gradeRowsToSave(g).points);
  EXPECT_EQ(stored(), want);
  // A chainage repeated with another level is a step of the grade line: kept.
  fillRows(g, {{"00-100", "101"}, {"00-100", "102"}, {"00-100", "102"}});
  EXPECT_EQ(lsection::gradeRowsToSave(g).points.size(), 2u);

  // A failure half-way (a chainage text longer than the table holds) leaves the rows as they were.
  EXPECT_THROW(lsection::storeGradePoints(db, {{"00-200", 0, 99}, {std::string(26, '1'), 0, 98}}),
               dao::Error);
  EXPECT_EQ(stored(), want);

  // An empty grid empties the table.
  fillRows(g, {{"", ""}});
  lsection::storeGradePoints(db, lsection::gradeRowsToSave(g).points);
  EXPECT_TRUE(stored().empty());
}

// The cells Save refuses: the first is named, with its row and column, and no point is given to
// store. A level nobody typed or worked out (an empty cell), a text without a number and one
// with a comma would each store a level, or a slope, nobody gave.
TEST(GradeSave, RefusesTheFirstCellNoGradeLineCanHold) {
  struct Case {
    const char* what;
    const char *slope, *frl;  // of row 2 (00-100); row 1 is 00-000, 1.5, 100
    int col;
    std::string refusal;
  };
  const std::string level = "is not a level (from -10,000 to 10,000 m).";
  const std::string noLevel = "holds no number; it must be a level (from -10,000 to 10,000 m).";
  const std::string notLevel = "is not a number; it must be a level (from -10,000 to 10,000 m).";
  const std::string single = "is not a number the project can store (at most 3.4E+38 either way).";
  const std::string notSingle =
      "is not a number; it must be a number the project can store (at most 3.4E+38 either way).";
  const Case cases[] = {
      {"an empty level", "1", "", Frl,
       "Row 2, F.R.L.: the grade point at 00-100 has no level. Type it, or press Enter in the last column "
       "of the last row to work it out from the row above."},
      {"a level of blanks", "1", "  ", Frl, "Row 2, F.R.L.: the grade point at 00-100 has no level.*"},
      {"a level of letters", "1", "abc", Frl, "Row 2, F.R.L.: \"abc\" " + noLevel},
      {"a level of NaN", "1", "NaN", Frl, "Row 2, F.R.L.: \"NaN\" " + noLevel},
      {"a level of inf", "1", "inf", Frl, "Row 2, F.R.L.: \"inf\" " + noLevel},
      {"a level of a minus", "1", "-", Frl, "Row 2, F.R.L.: \"-\" " + noLevel},
      {"a level of two points", "1", "..", Frl, "Row 2, F.R.L.: \"..\" " + noLevel},
      // What the grid's keys let through ("/", ":", "-") makes no number of a level.
      {"a level of a fraction", "1", "1/2", Frl, "Row 2, F.R.L.: \"1/2\" " + notLevel},
      {"a level of a ratio", "1", "1:2", Frl, "Row 2, F.R.L.: \"1:2\" " + notLevel},
      {"a level of a range", "1", "1-400", Frl, "Row 2, F.R.L.: \"1-400\" " + notLevel},
      {"a level with a trailing minus", "1", "100.5-", Frl, "Row 2, F.R.L.: \"100.5-\" " + notLevel},
      {"a level beyond every number", "1", "1e400", Frl, "Row 2, F.R.L.: \"1e400\" " + level},
      {"a level with a decimal comma", "1", "100,5", Frl,
       "Row 2, F.R.L.: \"100,5\" is not a level (from -10,000 to 10,000 m): use a point for decimals."},
      {"a slope of letters", "abc", "101", Slope,
       "Row 2, Slope: \"abc\" holds no number; it must be a number the project can store (at most 3.4E+38 "
       "either way)."},
      {"a slope of a ratio", "1:2", "101", Slope, "Row 2, Slope: \"1:2\" " + notSingle},
      {"a slope with a thousands comma", "1,000", "101", Slope,
       "Row 2, Slope: \"1,000\" is not a number the project can store (at most 3.4E+38 either way): a number "
       "takes no thousands separators; use a point for decimals."},
      {"a slope beyond a single", "1e39", "101", Slope, "Row 2, Slope: \"1e39\" " + single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::FlexGrid g;
    fillRows(g, {{"00-000", "100"}, {"00-100", c.frl}, {"", ""}});
    g.setTextMatrix(2, Slope, c.slope);
    const lsection::GradeSave save = lsection::gradeRowsToSave(g);
    EXPECT_TRUE(save.points.empty());
    EXPECT_EQ(std::make_pair(save.refusal.row, save.refusal.col), std::make_pair(2, c.col));
    // A refusal ending in "*" is the start of the message.
    if (c.refusal.back() == '*')
      EXPECT_EQ(save.refusal.message.substr(0, c.refusal.size() - 1),
                c.refusal.substr(0, c.refusal.size() - 1));
    else
      EXPECT_EQ(save.refusal.message, c.refusal);
  }
  // An empty slope is the 0 it reads; a row without a chainage is passed over whatever it holds.
  forms::FlexGrid g;
  fillRows(g, {{"00-000", "100"}, {"", "abc"}, {"00-100", "101"}});
  g.setTextMatrix(1, Slope, "");
  const lsection::GradeSave save = lsection::gradeRowsToSave(g);
  EXPECT_EQ(save.refusal.row, 0) << save.refusal.message;
  EXPECT_EQ(save.points, (std::vector<GradePoint>{{"00-000", 0, 100}, {"00-100", 1.5f, 101}}));
}

TEST_F(GradePointDb, AttachGivesEveryChainageFromTheFirstToTheLastPointItsLevel) {
  for (const char* chn : {"00-000", "00-050", "00-100", "00-150"}) section(chn);
  section("00-075", false);
  lsection::storeGradePoints(db, {{"00-000", 1, 100}, {"00-100", 1, 101}});
  const lsection::AttachResult r = lsection::attachGradePoints(db);
  EXPECT_EQ(r.message, "");
  EXPECT_TRUE(r.stored);
  const std::pair<const char*, float> want[] = {
      {"00-000", 100}, {"00-050", 100.5f}, {"00-075", 100.75f}, {"00-100", 101}, {"00-150", 50}};
  for (const auto& [chn, level] : want) {
    SCOPED_TRACE(chn);
    EXPECT_EQ(frl(chn), level);
    if (chn != std::string("00-075")) {
      EXPECT_EQ(frl(chn, "C"), level) << "the centre reading follows";
    }
    EXPECT_EQ(frl(chn, "L"), 50) << "side readings are left alone";
  }
  EXPECT_EQ(frl("00-075", "C"), std::nullopt) << "a chainage without a centre reading gets none";
}

// Which chainages get a level for a grade line, and what the attach says otherwise; a refused
// attach writes nothing.
TEST_F(GradePointDb, AttachCases) {
  const std::string kNoneBeyond =
      "A grade point beyond the first chainage (00-000) is needed: every saved grade point lies at or "
      "before it, so no stretch of the grade line holds it. Nothing is attached.";
  for (const char* chn : {"00-000", "00-050", "00-100", "00-150", "00-200"}) section(chn);
  struct Case {
    const char* what;
    std::vector<GradePoint> line;
    std::string message;
    std::vector<float> levels;  // 00-000 to 00-200
  };
  const Case cases[] = {
      {"chainages before the first point are passed over",
       {{"00-050", 0, 100}, {"00-150", 0, 101}},
       "",
       {50, 100, 100.5f, 101, 50}},
      {"a step: the chainage on it takes the first level, the rest the second's line",
       {{"00-000", 0, 100}, {"00-100", 0, 101}, {"00-100", 0, 105}, {"00-200", 0, 106}},
       "",
       {100, 100.5f, 101, 105.5f, 106}},
      {"two points at the first chainage: the second's level, no division by zero",
       {{"00-100X", 0, 100}, {"00-100", 0, 102}},
       "",
       {50, 50, 102, 50, 50}},
      {"a single point at the first chainage", {{"00-000", 0, 100}}, kNoneBeyond, {50, 50, 50, 50, 50}},
      {"every point at or before the first chainage",
       {{"00-000X", 0, 99}, {"00-000", 0, 100}},
       kNoneBeyond,
       {50, 50, 50, 50, 50}},
      {"a grade line beyond the last chainage",
       {{"00-250", 0, 100}, {"00-300", 0, 101}},
       lsection::kNoneBetween,
       {50, 50, 50, 50, 50}},
      {"a grade line between two chainages",
       {{"00-010", 0, 100}, {"00-040", 0, 101}},
       lsection::kNoneBetween,
       {50, 50, 50, 50, 50}},
      {"a point before the one above",
       {{"00-000", 0, 100}, {"00-150", 0, 101}, {"00-100", 0, 102}},
       "The chainage of row 3 (00-100) lies before that of row 2 (00-150): nothing is attached. Put the "
       "grade "
       "points in chainage order, save and attach again.",
       {50, 50, 50, 50, 50}},
      {"no grade point", {}, lsection::kNoGradePoints, {50, 50, 50, 50, 50}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    db.execute("Update LSect Set Frl = 50");
    db.execute("Update CSect Set Frl = 50");
    lsection::storeGradePoints(db, k.line);
    const lsection::AttachResult r = lsection::attachGradePoints(db);
    EXPECT_EQ(r.message, k.message);
    EXPECT_EQ(r.stored, k.message.empty());
    const char* chns[] = {"00-000", "00-050", "00-100", "00-150", "00-200"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(frl(chns[i]), k.levels[static_cast<size_t>(i)]) << chns[i];
      EXPECT_EQ(frl(chns[i], "C"), k.levels[static_cast<size_t>(i)]) << chns[i];
    }
  }
  db.execute("Delete * From LSect");
  EXPECT_EQ(lsection::attachGradePoints(db).message, lsection::kNoSections);
}

// The writer as a tool that rounds its levels uses it: the rounding reaches LSect and the centre
// reading, and a failure inside a caller's transaction takes back everything.
TEST_F(GradePointDb, TheWriterRoundsAndStaysInsideTheCallersTransaction) {
  for (const char* chn : {"00-000", "00-020", "00-040"}) section(chn);
  const std::vector<fitting::DesignPoint> line = {{0, 100.0f}, {40, 100.011f}};
  const auto writes = lsection::planLevels(line, lsection::lsectChainages(db),
                                           [](float v) { return vb::Round(v * 200) / 200; });
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[1], (lsection::LevelWrite{"00-020", 100.005f}));
  {
    dao::Transaction outer(db);
    lsection::writeLevels(db, writes);
    EXPECT_EQ(frl("00-020", "C"), 100.005f);
  }  // dropped without commit
  EXPECT_EQ(frl("00-020"), 50);
  lsection::writeLevels(db, writes);
  EXPECT_EQ(frl("00-040"), 100.01f);
  EXPECT_EQ(frl("00-040", "C"), 100.01f);
}

}  // namespace
