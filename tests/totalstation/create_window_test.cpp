#include <gtest/gtest.h>

#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/project/newproject.h"
#include "tests/totalstation/station_fixture.h"
#include "totalstation/frmfront.h"

namespace fs = std::filesystem;
using tostavi::frmTostn;

namespace {

// A 60 m road running north along x = 100 over ground z = 100 + 0.01 x + 0.02 y, with points
// every 5 m across it and a centre line of remark "CL".
std::string survey() {
  std::string s;
  int n = 1;
  for (int y = 0; y <= 60; y += 5)
    for (int x = 80; x <= 120; x += 5) {
      double z = 100 + 0.01 * x + 0.02 * y;
      s += std::to_string(n++) + "," + std::to_string(x) + "," + std::to_string(y) + "," + vb::CStr(z) + "," +
           (x == 100 ? "CL" : "GL") + "\r\n";
    }
  s += std::to_string(n) + ",130,30,101,CL'A\r\n";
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

// A run its engines refuse stops with their message: nothing stored, no folder, the windows back.
// Here an interval mistyped far too small would make millions of points along 60 m.
TEST_F(CreateWindow, ARefusedRunStopsWithNoFolderAndTheWindowsBack) {
  forms::ScriptedUi s;
  w->cboRem->setText("CL");
  w->txtFName->setText("NH4");
  w->txtChIn->setText("0.00001");
  w->chkZ->setValue(0);
  const auto lsect = column(prog.path() / "Rd.mdb", "LSect", "Chn");
  s.expect("The centre line is 0.060 km long: at 1E-05 m intervals it would make about 6,000,013 points *");
  w->cmdCreate->press();
  EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(forms::get<tostavi::frmFront>().isVisible());
  EXPECT_EQ(rows("Offset"), 0);
  EXPECT_EQ(column(prog.path() / "Rd.mdb", "LSect", "Chn"), lsect);
}

}  // namespace
