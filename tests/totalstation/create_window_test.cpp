#include <gtest/gtest.h>

#include <functional>

#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/project/newproject.h"
#include "tests/totalstation/station_fixture.h"
#include "totalstation/frmfront.h"

namespace fs = std::filesystem;
using tostavi::frmTostn;

namespace {

// A 60 m road running north along x = 100 over ground z = 100 + 0.01 x + 0.02 y (or `level`),
// with points every 5 m across it and a centre line of remark "CL". Point n is on line n;
// `number` gives the text of its number field (its number by default).
std::string survey(const std::function<std::string(int n, int x, int y)>& number = {},
                   const std::function<double(int x, int y)>& level = {}) {
  std::string s;
  int n = 1;
  for (int y = 0; y <= 60; y += 5)
    for (int x = 80; x <= 120; x += 5) {
      double z = level ? level(x, y) : 100 + 0.01 * x + 0.02 * y;
      s += (number ? number(n, x, y) : std::to_string(n)) + "," + std::to_string(x) + "," +
           std::to_string(y) + "," + vb::CStr(z) + "," + (x == 100 ? "CL" : "GL") + "\r\n";
      ++n;
    }
  s += std::to_string(n) + ",130,30," + (level ? vb::CStr(level(130, 30)) : "101") + ",CL'A\r\n";
  return s;
}

// A straight road of `metres` running north along x = 100, its centre-line points (remark "CL")
// every 500 m with a ground point 20 m each side of every one.
std::string longRoad(int metres) {
  std::string s;
  int n = 1;
  for (int y = 0; y <= metres; y += 500)
    for (int x : {80, 100, 120})
      s += std::to_string(n++) + "," + std::to_string(x) + "," + std::to_string(y) + ",100," +
           (x == 100 ? "CL" : "GL") + "\r\n";
  return s;
}

class CreateWindow : public ::testing::Test, public StationFolders {
 protected:
  void SetUp() override {
    w = &start();
    forms::ScriptedUi s;
    s.answerOpenFile(file("NH4.csv", survey()));
    w->btnFlselect->press();
    w->optCen[0].setValue(true);
    w->txtp->setText("5");
    w->txtNp->setText("2");
    w->btnAdd->press();
  }
  frmTostn* w = nullptr;
};

TEST_F(CreateWindow, ChecksAndRefusals) {
  forms::ScriptedUi s;
  s.expect("Select Remark for Road Center...");
  w->cmdCreate->press();
  w->cboRem->setText("CL'A");
  s.expect("The remark has only one point: a centre line needs two or more...");
  w->cmdCreate->press();
  w->cboRem->setText("CL");
  for (auto [name, msg] : {std::pair<const char*, const char*>{"  ", "Enter Project Folder Name ..."},
                           {"../out", road::kOneFolderNameMessage}}) {
    w->txtFName->setText(name);
    s.expect(msg);
    w->cmdCreate->press();
  }
  w->txtFName->setText("NH4");
  w->txtChIn->setText("0");
  s.expect("Enter a Chainage Interval above 0...");
  w->cmdCreate->press();
  EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4"));
}

TEST_F(CreateWindow, MakesTheProjectFolder) {
  fs::create_directories(home.path() / "Road" / "NH4");
  w->cboRem->setText("CL");
  forms::ScriptedUi s;
  s.expect((home.path() / "Road" / "NH4").string() + " Folder is Allready Exists...");
  s.expect((home.path() / "Road" / "NH4X").string() + " Folder is Created");
  w->cmdCreate->press();
  fs::path dir = home.path() / "Road" / "NH4X";
  for (const char* f : {"Road.mdb", "Road.dxf", "LRod.dxf"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(forms::get<tostavi::frmFront>().isVisible());
  EXPECT_EQ(column(dir / "Road.mdb", "LSect", "Chn"),
            (std::vector<std::string>{"00-000", "00-025", "00-050"}));
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  auto rs = db.openQuery("Select Grl From CSect Where Chn = '00-025' And Side = 'L' And Oft = 10");
  ASSERT_FALSE(rs.eof());
  // Left of a road running north is towards smaller x: x = 90 at y = 25.
  EXPECT_NEAR(rs.get(0).toDouble(), 100 + 0.01 * 90 + 0.02 * 25, 1e-4);
  rs.close();
  db.close();
  EXPECT_EQ(w->MSFG[2].rows(), 3 * 5 + 2);
  EXPECT_EQ(w->MSFG[2].textMatrix(1, 0), "00-000");
}

// One mistyped easting of a centre-line point would make a road of 100 km out of 60 m: the
// question names the point and the leg, and No makes nothing.
TEST_F(CreateWindow, AMistypedCentreLinePointIsAskedAboutAndNoMakesNothing) {
  std::string typo = survey();
  // Point 59 is the centre-line point at y = 30 ("59,100,30,...").
  const size_t at = typo.find("\n59,100,30,");
  ASSERT_NE(at, std::string::npos);
  typo.replace(at, 11, "\n59,-99999,30,");
  forms::ScriptedUi s;
  s.answerOpenFile(file("typo.csv", typo));
  w->btnFlselect->press();
  w->cboRem->setText("CL");
  w->txtFName->setText("NH4");
  w->chkZ->setValue(0);  // lengths in plan
  const auto lsect = column(prog.path() / "Rd.mdb", "LSect", "Chn");
  const long cen = rows("Cen");
  s.answer(
      "The centre line may hold a mistyped coordinate: its leg from point 50 to point 59 is 100,099.0 m "
      "long, "
      "where half its legs are 5.0 m long or less; point 59 (x -99999, y 30) lies more than 1,000.0 m from "
      "every other surveyed point. The road would be 200,248.0 m long. Make it all the same?",
      forms::Answer::No);
  w->cmdCreate->press();
  EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(rows("Cen"), cen);
  EXPECT_EQ(rows("Offset"), 0);
  EXPECT_EQ(column(prog.path() / "Rd.mdb", "LSect", "Chn"), lsect);
}

// The interval is read through the field check: a text too large to read, or a number and more,
// is refused by name before anything is made, and the window stays open for another try.
TEST_F(CreateWindow, AnIntervalThatIsNoNumberIsRefusedByNameAndMakesNothing) {
  w->cboRem->setText("CL");
  w->txtFName->setText("NH4");
  const auto lsect = column(prog.path() / "Rd.mdb", "LSect", "Chn");
  const long cen = rows("Cen");
  const struct {
    std::string text, message;
  } cases[] = {
      {"1e400",
       "Chainage Interval: \"1e400\" is not a number the project can store (at most 3.4E+38 either way). "
       "Nothing was made."},
      {std::string(5000, '9'), "Chainage Interval: " + road::quoteForRefusal(std::string(5000, '9')) +
                                   " is not a number the project can store (at most 3.4E+38 either "
                                   "way). Nothing was made."},
      {"12abc",
       "Chainage Interval: \"12abc\" is not a number; it must be a number the project can store (at most "
       "3.4E+38 either way). Nothing was made."},
      {"&H1A",
       "Chainage Interval: \"&H1A\" is not a number; it must be a number the project can store (at most "
       "3.4E+38 either way). Nothing was made."},
  };
  for (const auto& c : cases) {
    forms::ScriptedUi s;
    w->txtChIn->setText(c.text);
    s.expect(c.message);
    w->cmdCreate->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4")) << c.text;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(rows("Cen"), cen);
    EXPECT_EQ(column(prog.path() / "Rd.mdb", "LSect", "Chn"), lsect);
  }
  // The same window makes the road once the interval is a number.
  forms::ScriptedUi s;
  w->txtChIn->setText(" 25 ");
  s.expect((home.path() / "Road" / "NH4").string() + " Folder is Created");
  w->cmdCreate->press();
  EXPECT_EQ(column(home.path() / "Road" / "NH4" / "Road.mdb", "LSect", "Chn"),
            (std::vector<std::string>{"00-000", "00-025", "00-050"}));
}

// A run its engines refuse stops with their message: nothing stored, no folder, the windows back.
// Here a road of 20 km at the least interval, 0.01 m, would make two million points along it.
TEST_F(CreateWindow, ARefusedRunStopsWithNoFolderAndTheWindowsBack) {
  forms::ScriptedUi s;
  s.answerOpenFile(file("long.csv", longRoad(20'000)));
  w->btnFlselect->press();
  w->cboRem->setText("CL");
  w->txtFName->setText("NH4");
  w->txtChIn->setText("0.01");
  w->chkZ->setValue(0);
  const auto lsect = column(prog.path() / "Rd.mdb", "LSect", "Chn");
  s.expect(
      "The centre line is 20.000 km long: at 0.01 m intervals it would make about 2,000,041 points along it, "
      "more than the 500,000 a road can have. *");
  w->cmdCreate->press();
  EXPECT_EQ(s.modeless(), std::vector<std::string>{"frmFront"}) << "refused after Please Wait";
  EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(forms::get<tostavi::frmFront>().isVisible());
  EXPECT_EQ(rows("Offset"), 0);
  EXPECT_EQ(column(prog.path() / "Rd.mdb", "LSect", "Chn"), lsect);
}

// A chainage is named to two decimals, so points closer than 0.01 m would share names and all but
// the last of them be lost: such an interval is refused by its box and bound at once, before the
// Please Wait window, and nothing is made. The bound itself makes a point, and a section, every
// 0.01 m.
TEST_F(CreateWindow, AnIntervalBelowTheLeastIsRefusedAtOnceAndTheLeastMakesEveryPoint) {
  w->cboRem->setText("CL");
  w->txtFName->setText("NH4");
  w->chkZ->setValue(0);
  const auto lsect = column(prog.path() / "Rd.mdb", "LSect", "Chn");
  const long cen = rows("Cen");
  for (const char* interval : {"0.001", "0.0099", " 5e-3 "}) {
    SCOPED_TRACE(interval);
    forms::ScriptedUi s;
    w->txtChIn->setText(interval);
    s.expect(
        "Chainage Interval: \"" + std::string(interval) +
        "\" is not an interval of 0.01 m or more (a chainage's name keeps two decimals). Nothing was made.");
    w->cmdCreate->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_TRUE(s.modeless().empty()) << "no Please Wait window";
    EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtChIn->text(), interval);
    EXPECT_EQ(rows("Cen"), cen);
    EXPECT_EQ(rows("Offset"), 0);
    EXPECT_EQ(column(prog.path() / "Rd.mdb", "LSect", "Chn"), lsect);
  }
  forms::ScriptedUi s;
  w->txtChIn->setText("0.01");
  s.expect((home.path() / "Road" / "NH4").string() + " Folder is Created");
  w->cmdCreate->press();
  const auto made = column(home.path() / "Road" / "NH4" / "Road.mdb", "LSect", "Chn");
  ASSERT_EQ(made.size(), 6001u) << "one section every 0.01 m over 60 m, none lost to a shared name";
  EXPECT_EQ(made[1], "00-000.01");
  EXPECT_EQ(made[2], "00-000.02");
  EXPECT_EQ(made.back(), "00-060");
}

// The centre line of a remark runs in the order of its points' numbers. A point whose number is
// no number (a letter O typed for a nought) would be read as point 0 and start the road there,
// turned back on itself: Create && Transfer refuses it by its line and makes nothing. Points that
// all go by names keep the file's order, and points off the centre line may go by names.
TEST_F(CreateWindow, ACentreLineMixingNumberedPointsWithNamesIsRefusedByLine) {
  struct Case {
    const char* what;
    std::function<std::string(int n, int x, int y)> number;
    std::string refusal;                  // empty: the road is made, running north from y = 0
    std::vector<std::string> srnos = {};  // as stored in Orgn: the centre-line point at y = 30 and
                                          // the point beside it at x = 95
  };
  const Case cases[] = {
      {"1O for a centre-line point's number",
       [](int n, int x, int y) { return x == 100 && y == 30 ? std::string("1O") : std::to_string(n); },
       "line 59 of the point file gives its point the number \"1O\", which is no number"},
      {"a blank centre-line point number",
       [](int n, int x, int y) { return x == 100 && y == 5 ? std::string() : std::to_string(n); },
       "line 14 of the point file gives its point no number"},
      // Named from the far end, so that an order by their names would run the road south.
      {"centre-line points that all go by names",
       [](int n, int x, int y) { return x == 100 ? "P" + std::to_string(100 - y) : std::to_string(n); },
       "",
       {"0", "58"}},
      {"points off the centre line that go by names",
       [](int n, int x, int) { return x == 100 ? std::to_string(n) : "G" + std::to_string(n); },
       "",
       {"59", "0"}},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::ScriptedUi s;
    s.answerOpenFile(file("named.csv", survey(c.number)));
    w->btnFlselect->press();
    ASSERT_TRUE(s.scriptDone());
    w->cboRem->setText("CL");
    const std::string name = "NH4-" + std::to_string(made);
    w->txtFName->setText(name);
    const fs::path dir = home.path() / "Road" / name;
    const auto lsect = column(prog.path() / "Rd.mdb", "LSect", "Chn");
    const long cen = rows("Cen");
    if (!c.refusal.empty()) {
      s.expect(
          "The points of the remark \"CL\" cannot be put in order along the centre line: " + c.refusal +
          ", and other points of the remark are numbered. Mend the point number and read the file again. "
          "Nothing was made.");
      w->cmdCreate->press();
      EXPECT_TRUE(s.scriptDone());
      EXPECT_FALSE(fs::exists(dir));
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(rows("Cen"), cen);
      EXPECT_EQ(column(prog.path() / "Rd.mdb", "LSect", "Chn"), lsect);
      continue;
    }
    s.expect(dir.string() + " Folder is Created");
    w->cmdCreate->press();
    EXPECT_TRUE(s.scriptDone());
    ++made;
    EXPECT_EQ(column(dir / "Road.mdb", "LSect", "Chn"),
              (std::vector<std::string>{"00-000", "00-025", "00-050"}));
    EXPECT_EQ(column(dir / "Road.mdb", "Plan", "FB").front(), "0") << "the road runs north";
    EXPECT_EQ(w->MSFG[1].textMatrix(1, 2), "0") << "the first vertex is the file's first, at y = 0";
    // A point whose number is no number keeps 0.
    const auto srno = query(tostavi::station().DbMain,
                            "Select Srno From Orgn Where y = 30 And x In (95, 100) Order By x Desc");
    EXPECT_EQ(srno, (std::vector<std::vector<std::string>>{{c.srnos[0]}, {c.srnos[1]}}));
  }
  EXPECT_EQ(made, 2);
}

// A survey on a sea-level datum, the ground rising 0.01 m a metre east and 0.02 m a metre north.
// Where a level written into the project comes out 0.000 (the centre-line point at 00-025, or
// the level worked out 10 m left of it) the project would store it as no level: the run is
// refused, naming the point, and no project is made. Levels near 0 m that stay off 0.000, and a
// point file without any level, make their projects as before.
TEST_F(CreateWindow, ASeaLevelSurveyMakesNoProjectWhereALevelComesOut0Point000) {
  const std::string why =
      ": the level comes out 0.000, which reads as no level in a road project's files; a datum that keeps "
      "the point file's levels off 0.000 (such as sea level taken as 100.000) avoids it. Nothing was made.";
  struct Case {
    const char* name;
    std::function<double(int x, int y)> level;
    std::string refusal;  // empty: the project is made
    double centreAt25;    // the centre's level stored at 00-025
  };
  const Case cases[] = {
      {"CentreAt0", [](int x, int y) { return 0.01 * (x - 100) + 0.02 * (y - 25); },
       "Chainage 00-025, centre" + why, 0},
      {"LeftAt0", [](int x, int y) { return 0.01 * (x - 90) + 0.02 * (y - 25); },
       "Chainage 00-025, Left 10" + why, 0},
      {"Near0", [](int x, int y) { return 0.01 * (x - 100) + 0.02 * (y - 25) + 0.003; }, "", 0.003},
      {"PlanOnly", [](int, int) { return 0.0; }, "", 0},
  };
  const fs::path root = home.path() / "Road";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forms::ScriptedUi s;
    s.answerOpenFile(file(std::string(c.name) + ".csv", survey({}, c.level)));
    w->btnFlselect->press();
    w->cboRem->setText("CL");
    w->chkZ->setValue(0);  // lengths in plan: the points every 25 m lie on the surveyed ones
    w->txtFName->setText(c.name);
    const auto lsect = column(prog.path() / "Rd.mdb", "LSect", "Chn");
    s.expect(c.refusal.empty() ? (root / c.name).string() + " Folder is Created" : c.refusal);
    w->cmdCreate->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(forms::get<tostavi::frmFront>().isVisible());
    if (!c.refusal.empty()) {
      EXPECT_FALSE(fs::exists(root / c.name)) << "no project made";
      EXPECT_EQ(column(prog.path() / "Rd.mdb", "LSect", "Chn"), lsect) << "nothing written";
      continue;
    }
    dao::Database db = road::openProjectDb(root / c.name / "Road.mdb");
    auto rs = db.openQuery("Select Grl, Frl From CSect Where Chn = '00-025' And Side = 'C'");
    ASSERT_FALSE(rs.eof());
    EXPECT_NEAR(rs.get(0).toDouble(), c.centreAt25, 1e-6);
    EXPECT_NEAR(rs.get(1).toDouble(), c.centreAt25, 1e-6);
    rs.close();
    EXPECT_EQ(db.openQuery("Select * From CSect").recordCount(), 3 * 5);
    db.close();
  }
}

}  // namespace
