// Fill and cut volumes of the remembered range, and the datum of a section.
#include "roaddesign/section/volumes.h"
#include <optional>
#include "fixture.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/section/datum.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;
using sectiontest::LRow;

namespace {

// Runs the volume figures through the main window on one five-row project. SetUp only builds the
// project folder, so a test has to open it before calling volumesFor; the range travels through
// tmp.tmp in that folder and the result is read back from the window's labels.
class SectionVolumes : public sectiontest::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // A duplicate 00-020X with its own areas; the right filling area is a text column (one row
    // leaves it empty, one holds no number).
    dir = makeProject("NH4", {{"00-000", 4, 1, 0, "6"},
                              {"00-020", 20, 2, 0, ""},
                              {"00-020X", 8, 0, 0, "2"},
                              {"00-040", 30, 3, 1, "0"},
                              {"00-100", 0, 0, 0, "abc"}});
  }
  // A null range deletes tmp.tmp, while an empty string would still leave a file there. CQty is
  // called directly, so the figures are worked out again without reopening the project.
  std::pair<std::string, std::string> volumesFor(const std::string* range) {
    if (range)
      writeFile(dir / "tmp.tmp", *range);
    else
      fs::remove(dir / "tmp.tmp");
    frmMain& w = forms::get<frmMain>();
    w.CQty();
    return {w.lblQ[0].caption(), w.lblQ[1].caption()};
  }
  fs::path dir;
};

TEST_F(SectionVolumes, RangesOfTheStatement) {
  struct Case {
    const char* name;
    // The exact bytes of tmp.tmp: the from chainage on the first line, the to chainage on the
    // second.
    std::string tmp;
    const char* fill;
    const char* cut;
  };
  // Filling areas: 10, 20, 10 (00-020X), 30, 0. Cutting: 1, 2, 0, 4, 0. No length lies between
  // 00-020 and 00-020X; the next interval starts from the duplicate's areas.
  const Case cases[] = {
      {"whole range", "00-000\r\n00-040\r\n", "Fill=700.0", "Cut=70.0"},
      {"LF endings", "00-000\n00-040\n", "Fill=700.0", "Cut=70.0"},
      {"same chainage", "00-020\r\n00-020\r\n", "Fill=0.0", "Cut=0.0"},
      {"to before the duplicate", "00-000\r\n00-020\r\n", "Fill=300.0", "Cut=30.0"},
      {"from between rows", "00-010\r\n00-040\r\n", "Fill=400.0", "Cut=40.0"},
      {"to between rows", "00-020X\r\n00-099\r\n", "Fill=400.0", "Cut=40.0"},
      {"past the last row", "00-100\r\n00-200\r\n", "Fill=0.0", "Cut=0.0"},
      {"beyond every row", "01-000\r\n02-000\r\n", "Fill=0.0", "Cut=0.0"},
  };
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  for (const auto& c : cases) {
    // Previous figures must never survive a range that finds nothing.
    w.lblQ[0].setCaption("Fill=999");
    w.lblQ[1].setCaption("Cut=999");
    auto [fill, cut] = volumesFor(&c.tmp);
    EXPECT_EQ(fill, c.fill) << c.name;
    EXPECT_EQ(cut, c.cut) << c.name;
  }
  auto [fill, cut] = volumesFor(nullptr);
  EXPECT_EQ(fill, "Fill=0.0") << "no tmp.tmp";
  EXPECT_EQ(cut, "Cut=0.0");
  EXPECT_EQ(w.lblQ[2].caption(), "Gut=");
}

TEST_F(SectionVolumes, ShownWhenTheWindowOpens) {
  // The range must be on disk before the project opens, as nothing here calls CQty: the figure has
  // to come from opening alone.
  writeFile(dir / "tmp.tmp", "00-000\r\n00-040\r\n");
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  EXPECT_EQ(w.lblQ[0].caption(), "Fill=700.0");
}

TEST_F(SectionVolumes, RangeTextIsAValueNotPartOfTheQuery) {
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  // As text this sorts after 00-000, so that row drops out and 700 falls to 400.
  std::string evil = "00-000' OR '1'='1\r\n00-040\r\n";
  auto [fill, cut] = volumesFor(&evil);
  EXPECT_EQ(fill, "Fill=400.0") << "the from-text compares as text, just above 00-000";
  (void)cut;
  dao::Database db = openDb(dir);
  EXPECT_EQ(db.openTable("LSect").recordCount(), 5);
}

TEST_F(SectionVolumes, OneLineRangeFileIsReportedAndLabelsStay) {
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  // A figure other than 0.0, so that a label left alone can be told from one reset to zero.
  w.lblQ[0].setCaption("Fill=1.0");
  s.expect("*");
  std::string one = "00-000\r\n";
  auto [fill, cut] = volumesFor(&one);
  EXPECT_EQ(s.shown().size(), 1u);
  EXPECT_EQ(fill, "Fill=1.0");
}

TEST(SectionDatum, LowestLevelOfGroundAndFormation) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> levels;  // G.R.L., F.R.L. per row
    std::optional<int> datum;
  };
  // The datum is the lowest level rounded down, and one lower still when the levels span less than
  // 5. So 94.3 to 97.2 gives 94 - 1 = 93, 94.3 to 99.3 stays at 94, and -2.3 rounds down to -3,
  // then goes to -4.
  const Case cases[] = {
      {"range of 5 or more", {{"94.3", "--"}, {"99.3", "0"}}, 94},
      {"range under 5", {{"94.3", "96"}, {"97.2", "--"}}, 93},
      {"formation lowest", {{"101.2", "93.9"}, {"110", ""}}, 93},
      {"zeros and dashes skipped", {{"0", "--"}, {"--", "0"}, {"120.75", "0"}}, 119},
      {"high road", {{"5200", "5210"}, {"5204.5", "--"}}, 5200},
      {"negative lowest", {{"-2.3", "--"}, {"1.5", "--"}}, -4},
      {"range of exactly 5", {{"100", "105"}}, 100},
      {"no level", {{"--", "--"}, {"", ""}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // One row more than the levels, because row 0 is the fixed heading and data starts at row 1.
    forms::FlexGrid g(static_cast<int>(c.levels.size()) + 1, 8, 1, 0);
    for (size_t i = 0; i < c.levels.size(); ++i) {
      g.setTextMatrix(static_cast<int>(i) + 1, 2, c.levels[i].first);
      g.setTextMatrix(static_cast<int>(i) + 1, 3, c.levels[i].second);
    }
    EXPECT_EQ(road::findDatum(g), c.datum) << c.name;
  }
}

TEST_F(SectionVolumes, FndDtmWritesThePlainNumber) {
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  w.MSFG->setRows(3);
  // Lowest level in the ground column, highest in the formation column: the span of 6.7 leaves 94
  // as it is.
  w.MSFG->setTextMatrix(1, 2, "94.3");
  w.MSFG->setTextMatrix(2, 3, "101");
  w.txtDtm->setText("");
  w.FndDtm();
  EXPECT_EQ(w.txtDtm->text(), "94");

  // A grid without a level proposes nothing: the box keeps what it held.
  w.MSFG->setTextMatrix(1, 2, "--");
  w.MSFG->setTextMatrix(2, 3, "");
  w.FndDtm();
  EXPECT_EQ(w.txtDtm->text(), "94");
}

}  // namespace

namespace {
TEST(SectionVolumeSums, AverageEndAreasOfTheThreeRowExample) {
  // Entries are chainage, fill, cut. Fill is 15*20 + 25*20 = 800, cut 1*20 + 1*20 = 40.
  road::Volumes v = road::averageEndAreas({{0, 10, 0}, {20, 20, 2}, {40, 30, 0}});
  EXPECT_FLOAT_EQ(v.fill, 800.0f);
  EXPECT_FLOAT_EQ(v.cut, 40.0f);
  EXPECT_FLOAT_EQ(road::averageEndAreas({{0, 5, 5}}).fill, 0.0f);
}
}  // namespace
