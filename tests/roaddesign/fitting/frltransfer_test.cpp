// Formation levels from the vertical-curve design points and pavement thicknesses from the crust
// codes, on a project database in a temp folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "roaddesign/fitting/frltransfer.h"
#include "shared/dbkeys/dbkeys.h"

namespace fitting {
namespace {

namespace fs = std::filesystem;

TEST(DesignLevel, StraightLineBetweenTheEnclosingPoints) {
  const std::vector<DesignPoint> pts = {{100, 50.0f}, {200, 52.0f}, {200, 60.0f}, {300, 61.0f}};
  struct Case {
    double c;
    std::optional<float> level;
  };
  const Case cases[] = {{99.9, std::nullopt},                // before the first point: no level
                        {100, 50.0f},                        // on a point
                        {150, 51.0f},         {200, 52.0f},  // the pair ending there is found first
                        {250, 60.5f},         {300, 61.0f}, {300.1, std::nullopt}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c);
    auto got = designLevel(pts, k.c);
    ASSERT_EQ(got.has_value(), k.level.has_value());
    if (got) {
      EXPECT_FLOAT_EQ(*got, *k.level);
    }
  }
  // Two points at one chainage give the second's level, never a division by zero.
  EXPECT_FLOAT_EQ(*designLevel({{100, 50.0f}, {100, 51.0f}}, 100), 51.0f);
  // A section on a point takes that point's level to the last digit, also where the straight
  // line's arithmetic would not land on it exactly.
  const std::vector<DesignPoint> odd = {{10.7, 100.13f}, {33.3, 100.71f}, {57.9, 99.37f}};
  for (const DesignPoint& p : odd) EXPECT_EQ(*designLevel(odd, p.chainage), p.level) << p.chainage;
}

// The walk in step with rising chainages gives designLevel's level at every chainage, on points
// with a step (two at one chainage), a single point and none; a chainage that falls back starts
// the walk again.
TEST(DesignLevel, TheWalkInStepGivesTheSameLevels) {
  const std::vector<std::vector<DesignPoint>> lines = {
      {{100, 50.0f}, {200, 52.0f}, {200, 60.0f}, {300, 61.0f}},
      {{0, 100.0f}, {0, 101.0f}, {50, 102.5f}, {50.5, 99.0f}, {120, 98.0f}},
      {{75, 10.0f}},
      {},
  };
  std::vector<double> chainages;
  for (int i = -10; i <= 340; ++i) chainages.push_back(i * 0.5);
  chainages.insert(chainages.end(), {0, 50, 100, 200, 300, 310, 20, 150, 150.25});
  for (size_t l = 0; l < lines.size(); ++l) {
    DesignWalk walk(lines[l]);
    for (double c : chainages) {
      SCOPED_TRACE(std::to_string(l) + " at " + std::to_string(c));
      const auto want = designLevel(lines[l], c);
      const auto got = walk.at(c);
      ASSERT_EQ(got.has_value(), want.has_value());
      if (got) {
        EXPECT_EQ(*got, *want);
      }
    }
  }
}

TEST(LayerThickness, CrustCasesByHeight) {
  struct Case {
    double t;
    float d;
    float lyr;
    bool warn;
  };
  const Case cases[] = {
      {0.15, -0.01f, 325, false}, {0.15, 0.0f, 150, false},   {0.15, 0.1f, 150, false},
      {0.15, 0.11f, 250, false},  {0.15, 0.2f, 250, true},    {0.25, -0.1f, 325, false},
      {0.25, 0.125f, 250, false}, {0.25, 0.2f, 325, false},   {0.25, 0.3f, 475, false},
      {0.25, 0.4f, 625, false},   {0.325, -1.0f, 325, false}, {0.325, 0.15f, 325, false},
      {0.325, 0.2f, 475, false},  {0.325, 0.31f, 625, false}, {0.475, -1.0f, 475, false},
      {0.475, 0.16f, 625, false}, {0.2, 5.0f, 200, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.t) + " " + std::to_string(k.d));
    bool warn = true;
    EXPECT_FLOAT_EQ(layerThickness(k.t, k.d, warn), k.lyr);
    EXPECT_EQ(warn, k.warn);
  }
}

TEST(CrustAt, EveryCodeUpToTheChainageCounts) {
  // Two codes begin between the sections at 100 and 200: the later one holds at 200.
  const std::vector<CrustCode> codes = {{50, 0.15}, {120, 0.25}, {150, 0.325}};
  EXPECT_DOUBLE_EQ(crustAt(codes, 0), 0.15) << "before the first code its thickness holds";
  EXPECT_DOUBLE_EQ(crustAt(codes, 100), 0.15);
  EXPECT_DOUBLE_EQ(crustAt(codes, 200), 0.325);
  EXPECT_DOUBLE_EQ(crustAt(codes, 120), 0.25);
}

class FrlTransferDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    path = fs::path(tmp.path().toStdString()) / "Road.mdb";
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "Rod.mdb", path);
    db = dao::Database::open(path,
                             dbkeys::password(dbkeys::Key::Project, fs::path(ROAD_PROGRAM_DIR) / "none.ini"));
  }
  void section(const std::string& chn, float grl, float frl, bool centre = true) {
    auto ls = db.openTable("LSect");
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("Grl", grl);
    ls.set("Frl", frl);
    ls.set("LRW", 5.0f);
    ls.set("RRW", 5.0f);
    ls.update();
    if (!centre) return;
    auto cs = db.openTable("CSect");
    cs.addNew();
    cs.set("Chn", chn);
    cs.set("Side", "C");
    cs.set("Oft", 0.0f);
    cs.set("Grl", grl);
    cs.set("Frl", frl);
    cs.update();
  }
  void point(int sno, const std::string& chn, float ffrl) {
    auto vc = db.openTable("VCur");
    vc.addNew();
    vc.set("SNo", sno);
    vc.set("Chn", chn);
    vc.set("FFrl", ffrl);
    vc.update();
  }
  void crust(const std::string& chn, float mm) {
    auto ot = db.openTable("Othr");
    ot.addNew();
    ot.set("Tno", 1);
    ot.set("Chn", chn);
    ot.set("RemNum", mm);
    ot.update();
  }
  dao::Value lsect(const std::string& chn, const char* field) {
    auto rs = db.openQuery("SELECT * FROM LSect WHERE Chn = ?", {chn});
    return rs.get(field);
  }
  dao::Value centreFrl(const std::string& chn) {
    auto rs = db.openQuery("SELECT Frl FROM CSect WHERE Chn = ? AND Side = 'C'", {chn});
    return rs.eof() ? dao::Value() : rs.get("Frl");
  }

  QTemporaryDir tmp;
  fs::path path;
  dao::Database db;
  RecordedMessages ui;
};

TEST_F(FrlTransferDb, TwoRunsGiveTheSameLevelsAndSectionsWithoutDesignAreLeftAlone) {
  section("00-000", 99, 10);  // before the first design point
  section("00-100", 99, 10);
  section("00-150", 100, 10, false);  // no centre reading
  section("00-200", 100.05f, 10);
  section("00-300", 99, 10);  // after the last design point
  point(1, "00-050", 100);
  point(2, "00-250", 101);
  crust("00-000", 150);
  crust("00-120", 250);
  crust("00-140", 325);

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ui.clear();
    EXPECT_TRUE(FrlTransfer(db, ui).run());
    // 00-100: design 100.25, crust 150, height 100.25 - 0.15 - 99 = 1.1 > 0.175: 250 and the warning.
    EXPECT_NEAR(lsect("00-100", "Frl").toDouble(), 100.0, 1e-4);
    EXPECT_FLOAT_EQ(lsect("00-100", "Lyr").toFloat(), 250);
    EXPECT_FLOAT_EQ(lsect("00-100", "LRW").toFloat(), 4.25f);
    EXPECT_FLOAT_EQ(lsect("00-100", "RRW").toFloat(), 4.25f);
    EXPECT_NEAR(centreFrl("00-100").toDouble(), 100.0, 1e-4);
    // 00-150: two codes passed since the last section, the later one (325) holds; design 100.5,
    // height 100.5 - 0.325 - 100 = 0.175: 475.
    EXPECT_FLOAT_EQ(lsect("00-150", "Lyr").toFloat(), 475);
    EXPECT_NEAR(lsect("00-150", "Frl").toDouble(), 100.025, 1e-4);
    // 00-200: design 100.75, height 100.75 - 0.325 - 100.05 = 0.375: 625.
    EXPECT_NEAR(lsect("00-200", "Frl").toDouble(), 100.75 - 0.625, 1e-4);
    EXPECT_NEAR(centreFrl("00-200").toDouble(), 100.125, 1e-4);
    for (const char* untouched : {"00-000", "00-300"}) {
      EXPECT_FLOAT_EQ(lsect(untouched, "Frl").toFloat(), 10) << untouched;
      EXPECT_TRUE(lsect(untouched, "Lyr").isNull() || lsect(untouched, "Lyr").toFloat() == 0) << untouched;
      EXPECT_FLOAT_EQ(centreFrl(untouched).toFloat(), 10) << untouched;
    }
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"This action -> Subtract the Layer thickness from your DATA..",
                                        "Check chn 00-100 For height because case B exceeds ht"}));
  }
}

TEST_F(FrlTransferDb, EmptyTablesStopBeforeAnythingIsWritten) {
  EXPECT_FALSE(FrlTransfer(db, ui).run());
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"There is no data filled in Corss-Sections."}));
  section("00-100", 99, 10);
  ui.clear();
  EXPECT_FALSE(FrlTransfer(db, ui).run());
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"There is no data Saved in the Vertcal Curve table"}));
  EXPECT_FLOAT_EQ(lsect("00-100", "Frl").toFloat(), 10);
}

// A design point past the edge of the level range, or at it, gives levels beyond it, interpolated or less a
// layer: the first is refused with its chainage, and no level is transferred.
TEST_F(FrlTransferDb, ALevelBeyondTheLevelRangeIsRefusedAndNothingIsWritten) {
  const std::string rule = " is not a level (from -10,000 to 10,000 m). No level was transferred.";
  struct Case {
    float first, last;  // the design points' levels
    float crust;        // millimetres, 0 for no crust code
    std::string refusal;
  } cases[] = {
      {9000, 11000, 0, "Chainage 00-300, F.R.L.: \"10500\"" + rule},
      {-9999.9f, -9999.9f, 150, "Chainage 00-100, F.R.L.: \"-10000.23\"" + rule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    db.execute("DELETE FROM LSect");
    db.execute("DELETE FROM CSect");
    db.execute("DELETE FROM VCur");
    db.execute("DELETE FROM Othr");
    section("00-100", 99, 10);
    section("00-300", 99, 10);
    point(1, "00-000", c.first);
    point(2, "00-400", c.last);
    if (c.crust != 0) crust("00-000", c.crust);
    ui.clear();
    EXPECT_FALSE(FrlTransfer(db, ui).run());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), c.refusal);
    for (const char* chn : {"00-100", "00-300"}) {
      EXPECT_FLOAT_EQ(lsect(chn, "Frl").toFloat(), 10) << chn;
      EXPECT_FLOAT_EQ(centreFrl(chn).toFloat(), 10) << chn;
      EXPECT_FLOAT_EQ(lsect(chn, "LRW").toFloat(), 5) << chn;
    }
  }
}

TEST_F(FrlTransferDb, WithoutCrustCodesTheLevelsAreTransferredOnly) {
  section("00-100", 99, 10);
  point(1, "00-000", 100);
  point(2, "00-200", 102);
  EXPECT_TRUE(FrlTransfer(db, ui).run());
  EXPECT_EQ(ui.messages.back(), "There is no any Layer Defination....");
  EXPECT_NEAR(lsect("00-100", "Frl").toDouble(), 101.0, 1e-4);
  EXPECT_FLOAT_EQ(lsect("00-100", "LRW").toFloat(), 5.0f);
}

}  // namespace
}  // namespace fitting
