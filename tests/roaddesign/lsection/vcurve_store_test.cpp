// Save & Attach of a vertical-curve design on a project database in a temp folder: the VCur
// rows, the levels written into LSect and the centre readings, the refusals and the empty cases.
#include <QTemporaryDir>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/dao/database.h"
#include "roaddesign/lsection/gradepoints.h"
#include "roaddesign/lsection/vcurve.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/numbers/vb.h"
#include "tests/roaddesign/lsection/project_db.h"

namespace fs = std::filesystem;

namespace {

using lsection::PointKind;
using lsection::PointRow;
namespace pcol = lsection::pcol;

// The helpers write and read the section tables with plain SQL, so the expected levels are checked
// without going through the code under test.
class CurveDb : public lsection_test::ProjectDb {
 protected:
  // A chainage with formation level 50, its centre and a left reading.
  void section(const std::string& chn) {
    // Formation 50 is far from the design levels used below, so a 50 read back later means that
    // the row was not touched.
    db.execute("Insert Into LSect (Chn, Grl, Frl) Values (?, 40, 50)", {chn});
    db.execute("Insert Into CSect (Chn, Side, Oft, Grl, Frl) Values (?, 'C', 0, 40, 50)", {chn});
    db.execute("Insert Into CSect (Chn, Side, Oft, Grl, Frl) Values (?, 'L', 3, 40, 50)", {chn});
  }
  // Without a side the level comes from LSect, with one from CSect. A missing row gives nullopt,
  // which equals no level, so a lost section fails the comparison instead of passing as 0.
  std::optional<float> frl(const std::string& chn, const char* side = nullptr) {
    auto rs = side ? db.openQuery("Select Frl From CSect Where Chn = ? And Side = ?", {chn, side})
                   : db.openQuery("Select Frl From LSect Where Chn = ?", {chn});
    if (rs.eof()) return std::nullopt;
    return rs.get("Frl").toFloat();
  }
  std::vector<std::string> remarks() {
    std::vector<std::string> out;
    for (const PointRow& p : lsection::readStoredPoints(db)) out.push_back(lsection::remarkOf(p));
    return out;
  }
};

// A design point at `chn` with final level `final`.
PointRow point(const std::string& chn, const std::string& final, PointKind kind = PointKind::None) {
  // Cells not set here stay empty, the serial number among them; AttachCases numbers its rows
  // itself.
  PointRow p;
  p.cells[pcol::Chn] = chn;
  p.cells[pcol::Final] = final;
  p.cells[pcol::CNo] = "1";
  p.kind = kind;
  return p;
}

// Three grade points with the worked example's curve at the middle one.
lsection::Design workedDesign() {
  // The grades are +2 % and -1 % over 100 m each. Only the middle point gets a curve length, so
  // the curve runs from 00-950 to 01-050 and passes below the apex by 3 x 100 / 800 = 0.375, at
  // 99.625.
  std::vector<lsection::ApexCells> a =
      lsection::apexCells({{"00-900", "--", "98"}, {"01-000", "100", "100"}, {"01-100", "100", "99"}});
  a[1].lvc = "100";
  return lsection::design(5, a);
}

TEST_F(CurveDb, SaveStoresTheDesignAndReopeningShowsItAgain) {
  // 00-977 falls between two curve points and 01-200 after the end of the design, so interpolation
  // and the untouched tail are both covered.
  for (const char* chn : {"00-900", "00-950", "00-977", "01-000", "01-100", "01-200"}) section(chn);
  const lsection::Design d = workedDesign();
  const lsection::CurveSaveResult r = lsection::saveAndAttach(db, d.rows, 0.005f);
  EXPECT_EQ(r.message, "");
  EXPECT_TRUE(r.saved);
  EXPECT_TRUE(r.attached);

  // Each half of the curve is 50 m long and has a point every 5 m, which puts nine C points
  // between S and A and nine between A and E. With the two end grade points that makes 23 rows.
  std::vector<std::string> want = {"G", "S"};
  want.insert(want.end(), 9, "C");
  want.push_back("A");
  want.insert(want.end(), 9, "C");
  want.insert(want.end(), {"E", "G"});
  EXPECT_EQ(remarks(), want);
  // Serial numbers run from 1 without a gap, and a row outside a curve carries curve number 0.
  auto rs = db.openQuery("Select SNo, CurN, Remk From VCur Order By SNo");
  for (int sno = 1; !rs.eof(); rs.moveNext(), ++sno) {
    EXPECT_EQ(rs.get("SNo").toInt(), sno);
    EXPECT_EQ(rs.get("CurN").toInt(), rs.get("Remk").toText() == "G" ? 0 : 1) << sno;
  }

  // Reopened: the same rows and kinds; saved again, the same VCur rows.
  const std::vector<PointRow> shown = lsection::readStoredPoints(db);
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(shown.size(), d.rows.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].kind, d.rows[i].kind) << i;
    EXPECT_EQ(shown[i].cells[pcol::Chn], d.rows[i].cells[pcol::Chn]) << i;
    EXPECT_EQ(shown[i].cells[pcol::Final], d.rows[i].cells[pcol::Final]) << i;
  }
  EXPECT_EQ(shown[0].cells[pcol::Xn], "0") << "a stored grade point reads 0, not --";
  EXPECT_EQ(shown[0].cells[pcol::CNo], "");
  EXPECT_EQ(shown[1].cells[pcol::CNo], "1");
  // Taken from the design itself, before the second save. The reopened cells differ in places, as
  // 0 for -- shows, but must turn into the same stored rows; equality also proves that the second
  // save replaced the first design and did not add to it.
  const std::vector<lsection::VCurRow> before = lsection::vcurRows(d.rows);
  EXPECT_EQ(lsection::saveAndAttach(db, shown, 0.005f).message, "");
  EXPECT_EQ(lsection::vcurRows(lsection::readStoredPoints(db)), before);

  // Levels: on a point its Final rounded to the step, between points the line between them.
  EXPECT_EQ(frl("00-900"), 98.0f);
  EXPECT_EQ(frl("00-950"), 99.0f);
  // Two metres past 00-975: 99.406 + 2/5 x 0.059 = 99.4296, which rounds to 99.43.
  EXPECT_EQ(frl("00-977", "C"), 99.43f) << "between Finals 99.406 and 99.465, to 0.005";
  EXPECT_EQ(frl("01-000"), 99.625f);
  EXPECT_EQ(frl("01-000", "C"), 99.625f);
  // Only the centre reading takes the design level; the left one keeps its own.
  EXPECT_EQ(frl("01-000", "L"), 50.0f);
  EXPECT_EQ(frl("01-100"), 99.0f);
  EXPECT_EQ(frl("01-200"), 50.0f) << "after the last point";
  EXPECT_EQ(frl("01-200", "C"), 50.0f);
}

TEST_F(CurveDb, AttachCases) {
  for (const char* chn : {"00-000", "00-005", "00-010", "00-020", "00-030"}) section(chn);
  struct Case {
    const char* what;
    std::vector<PointRow> rows;
    float step;
    std::string message;
    std::vector<float> levels;  // 00-000 to 00-030, LSect and centre readings alike
  };
  // Worked levels: 00-005 lies halfway at 99.006, which gives 99.005 at the step 0.005 and 99.01
  // at 0.01; the Final 99.024 becomes 99.025. From 00-007 to 00-027 the line climbs 0.1 a metre,
  // so 00-010 is 100.3 and 00-020 is 101.3. After the doubled first point it runs from 99 to 100
  // over 20 m, giving 99.25 at 00-005. Chainages outside the points keep 50.
  const std::vector<Case> cases = {
      {"halfway between 99.000 and 99.012 at 0.005; on a point its Final rounded",
       {point("00-000", "99"), point("00-010", "99.012"), point("00-020", "99.024")},
       0.005f,
       "",
       {99, 99.005f, 99.01f, 99.025f, 50}},
      {"the step 0.01",
       {point("00-000", "99"), point("00-010", "99.012")},
       0.01f,
       "",
       {99, 99.01f, 99.01f, 50, 50}},
      {"chainages before the first point are passed over, the rest attached",
       {point("00-007", "100"), point("00-027", "102")},
       0.001f,
       "",
       {50, 50, 100.3f, 101.3f, 50}},
      {"two points at the first chainage give the second one's",
       {point("00-000", "97"), point("00-000", "99"), point("00-020", "100")},
       0.005f,
       "",
       {99, 99.25f, 99.5f, 100, 50}},
      {"no chainage between the first and the last point",
       {point("00-011", "99"), point("00-019", "100")},
       0.005f,
       lsection::kNoneBetween,
       {50, 50, 50, 50, 50}},
      {"overlapping curves: refused",
       {point("00-000", "99"), point("00-020", "100"), point("00-010", "101")},
       0.005f,
       "The chainage of point 3 (00-010) lies before that of point 2 (00-020): the curves overlap, nothing "
       "is "
       "saved or attached. Shorten their curve lengths and design again.",
       {50, 50, 50, 50, 50}},
      {"an empty grid", {PointRow{}}, 0.005f, lsection::kNoPointsSaved, {50, 50, 50, 50, 50}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases share one database, so each starts from level 50 and a single stored point at
    // 09-000. That point tells the outcomes apart: a save replaces it, a refusal leaves it.
    db.execute("Update LSect Set Frl = 50");
    db.execute("Update CSect Set Frl = 50");
    db.execute("Delete From VCur");
    db.execute("Insert Into VCur (SNo, Chn, FFrl) Values (1, '09-000', 1)");
    std::vector<PointRow> rows = k.rows;
    for (size_t i = 0; i < rows.size(); ++i) rows[i].cells[pcol::SNo] = std::to_string(i + 1);
    const lsection::CurveSaveResult r = lsection::saveAndAttach(db, rows, k.step);
    EXPECT_EQ(r.message, k.message);
    // Saved and attached are separate answers. With no chainage between the points, or with an
    // empty grid, the rows are still saved though no level is attached; only overlapping curves
    // stop the save as well.
    EXPECT_EQ(r.attached, k.message.empty());
    const bool refused = k.message.starts_with("The chainage");
    EXPECT_EQ(r.saved, !refused);
    const auto stored = lsection::readStoredPoints(db);
    if (refused) {
      ASSERT_EQ(stored.size(), 1u) << "the stored design stays";
      EXPECT_EQ(stored[0].cells[pcol::Chn], "09-000");
    } else {
      // A row without a chainage is not stored: the empty grid expects 1 - 1 = 0 rows, so saving
      // it clears the earlier design.
      EXPECT_EQ(stored.size(), k.rows.size() - (k.rows[0].cells[pcol::Chn].empty() ? 1 : 0));
    }
    const char* chns[] = {"00-000", "00-005", "00-010", "00-020", "00-030"};
    for (int i = 0; i < 5; ++i) {
      // LSect and the centre reading must agree at each chainage, also where nothing was attached.
      EXPECT_EQ(frl(chns[i]), k.levels[static_cast<size_t>(i)]) << chns[i];
      EXPECT_EQ(frl(chns[i], "C"), k.levels[static_cast<size_t>(i)]) << chns[i];
    }
  }
  // A project without sections: the design is stored all the same.
  db.execute("Delete From LSect");
  const lsection::CurveSaveResult r = lsection::saveAndAttach(db, {point("00-000", "99")}, 0.005f);
  EXPECT_EQ(r.message, lsection::kNoSections);
  EXPECT_TRUE(r.saved);
  EXPECT_FALSE(r.attached);
  EXPECT_EQ(lsection::readStoredPoints(db).size(), 1u);
}

// A failure on the way leaves VCur, LSect and CSect as they were.
TEST_F(CurveDb, AFailedSaveChangesNothing) {
  for (const char* chn : {"00-900", "01-000", "01-100"}) section(chn);
  db.execute("Insert Into VCur (SNo, Chn, FFrl) Values (1, '09-000', 1)");
  // The trigger lets the save run until it reaches the centre reading of the last chainage. ABORT
  // undoes just the failing statement, so whatever was written before it is taken back only if the
  // whole save is one transaction.
  db.execute(
      "CREATE TRIGGER refuse BEFORE UPDATE ON CSect WHEN OLD.Chn = '01-100' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END");
  EXPECT_ANY_THROW(lsection::saveAndAttach(db, workedDesign().rows, 0.005f));
  // The point stored beforehand must be back, not merely the new rows gone.
  const auto stored = lsection::readStoredPoints(db);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].cells[pcol::Chn], "09-000");
  for (const char* chn : {"00-900", "01-000", "01-100"}) {
    EXPECT_EQ(frl(chn), 50.0f) << chn;
    EXPECT_EQ(frl(chn, "C"), 50.0f) << chn;
  }
  // A chainage too long for its field is refused by the store the same way.
  db.execute("DROP TRIGGER refuse");
  // Row 11 is the apex, after G, S and nine C points. Its chainage is now 57 characters long. With
  // the trigger dropped, the exception can no longer come from there.
  std::vector<PointRow> rows = workedDesign().rows;
  rows[11].cells[pcol::Chn] = "01-000" + std::string(50, ' ') + "X";
  EXPECT_ANY_THROW(lsection::saveAndAttach(db, rows, 0.005f));
  // Still the 09-000 point alone, and the section level at the apex is unchanged too.
  EXPECT_EQ(lsection::readStoredPoints(db).size(), 1u);
  EXPECT_EQ(frl("01-000"), 50.0f);
}

}  // namespace
