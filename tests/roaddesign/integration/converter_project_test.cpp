// Projects made by the total-station converter, opened by the road design program: the shipped
// templates copied into temporary program and home folders, a project made in the converter
// (from a point file with Create && Transfer, or from a drawing's picked polylines with the grid
// transfer), then opened with the road design program's own project opening and a chainage
// loaded with its levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cad/application.h"
#include "platform/cad/scripted_picker.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/wiring.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "shared/numbers/vb.h"
#include "shared/windows/program.h"
#include "tests/roaddesign/integration/shipped_folders.h"
#include "tests/roaddesign/integration/shown_readings.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

namespace fs = std::filesystem;

namespace {

// Ground z = 100 + 0.01 x + 0.02 y, surveyed every 5 m over a 60 m strip with the centre line
// ("CL") along x = 100.
double ground(double x, double y) { return 100 + 0.01 * x + 0.02 * y; }

std::string survey() {
  std::string s;
  int n = 1;
  for (int y = 0; y <= 60; y += 5)
    for (int x = 80; x <= 120; x += 5)
      s += std::to_string(n++) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
           vb::CStr(ground(x, y)) + "," + (x == 100 ? "CL" : "GL") + "\r\n";
  return s;
}

class ConverterProject : public ::testing::Test, public ShippedFolders {
 protected:
  void SetUp() override {
    make({"Rod.mdb", "rod.dxf", "rod1.dxf", "main.mdb", "suprt.dll", "fnt.fnt", "dbkeys.ini"},
         {"Rod.mdb", "rod.dxf", "rod1.dxf", "main.mdb"});
    sharedwin::endProgramHook() = [] {};
    road::onMainWindowClosed = [] {};
  }
  void TearDown() override {
    forms::unloadAll();
    road::mainWindowHook() = nullptr;
    tostavi::closeStation();
    road::closeProject();
    cad::application().closeAll();
    sharedwin::endProgramHook() = nullptr;
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }

  // The converter started, a point file read, the centre line from the remark "CL", offsets
  // of 5 m and 10 m on both sides at an interval of 25 m; Create && Transfer into `name`.
  fs::path convert(const std::string& name) {
    forms::ScriptedUi s;
    EXPECT_TRUE(tostavi::Main());
    forms::get<tostavi::frmSplash>().Timer1_Timer();
    tostavi::frmTostn& w = forms::get<tostavi::frmTostn>();
    const fs::path file = home / "Survey.csv";
    std::ofstream(file, std::ios::binary) << survey();
    s.answerOpenFile(file);
    w.btnFlselect->press();
    w.optCen[0].setValue(true);
    w.cboRem->setText("CL");
    w.txtChIn->setText("25");
    w.txtp->setText("5");
    w.txtNp->setText("2");
    w.btnAdd->press();
    w.txtFName->setText(name);
    const fs::path dir = home / "Road" / name;
    s.expect(dir.string() + " Folder is Created");
    w.cmdCreate->press();
    forms::unloadAll();
    tostavi::closeStation();
    return dir;
  }

  // The drawing route: a centre line due north over 00-000, 00-100, 00-200 and a cross-section
  // through 00-100 picked from Survey.dxf, then "3. Transfer" into `name`.
  fs::path pickAndTransfer(const std::string& name) {
    cad::Document& d = cad::application().newDocument();
    std::string centre =
        d.modelSpace().add3DPoly({1000, 1900, 101, 1000, 2000, 101.5, 1000, 2100, 102.5}).handle();
    std::string section =
        d.modelSpace().add3DPoly({997, 2000, 101.2, 1000, 2000, 101.5, 1004, 2000, 101.0}).handle();
    const fs::path drawing = home / "Survey.dxf";
    d.saveAs(drawing);
    cad::application().close(d);

    forms::ScriptedUi s;
    cad::ScriptedPicker picker;
    EXPECT_TRUE(tostavi::Main());
    forms::get<tostavi::frmSplash>().Timer1_Timer();
    tostavi::frmTostn& w = forms::get<tostavi::frmTostn>();
    w.chkZ->setValue(0);
    s.answerOpenFile(drawing);
    picker.select({centre});
    s.expect("Complete. (Geting Given Centerline data.)");
    w.cmdGetLine->press();
    picker.select({section});
    s.expect("Complete. (Geting Given Centerline data.)");
    w.cmdCSect->press();
    w.txtFName->setText(name);
    const fs::path dir = home / "Road" / name;
    s.expect(dir.string() + " Folder is Created");
    w.cmdTrans->press();
    forms::unloadAll();
    tostavi::closeStation();
    cad::application().closeAll();
    return dir;
  }

  // The project chosen in the road design program's chooser and opened from it: the main window
  // on it. `name` is what the chooser shows of the folder before it is opened.
  frmMain& openFromChooser(const fs::path& dir, std::string& name) {
    road::connectChooserAndMainWindow();
    road::frmOpen& chooser = forms::get<road::frmOpen>();
    chooser.Dir1->setPath(dir);
    name = chooser.lblName->caption();
    chooser.cmdOK->press();
    EXPECT_TRUE(forms::isLoaded<frmMain>());
    return forms::get<frmMain>();
  }
};

TEST_F(ConverterProject, TheRoadDesignProgramOpensItWithItsNameAndLoadsAChainageWithItsLevels) {
  const fs::path dir = convert("NH4 km 2");
  forms::ScriptedUi s;
  std::string chosen;
  frmMain& m = openFromChooser(dir, chosen);
  EXPECT_EQ(chosen, "NH4 km 2");
  EXPECT_EQ(m.txPName->text(), "NH4 km 2");
  ASSERT_EQ(m.lstChn->listCount(), 3);
  EXPECT_EQ(m.lstChn->list(1), "00-025");
  // The centre reading first, then the left side's and the right side's, nearest first.
  expectChainageShows(m, "00-025",
                      {{'C', 0, ground(100, 25)},
                       {'L', 5, ground(95, 25)},
                       {'L', 10, ground(90, 25)},
                       {'R', 5, ground(105, 25)},
                       {'R', 10, ground(110, 25)}},
                      0.006);
}

TEST_F(ConverterProject, TheRoadDesignProgramOpensAProjectOfTheDrawingRouteWithItsName) {
  const fs::path dir = pickAndTransfer("Survey.dxf");
  forms::ScriptedUi s;
  std::string chosen;
  frmMain& m = openFromChooser(dir, chosen);
  EXPECT_EQ(chosen, "Survey.dxf");
  EXPECT_EQ(m.txPName->text(), "Survey.dxf");
  ASSERT_EQ(m.lstChn->listCount(), 3);
  expectChainageShows(m, "00-100", {{'C', 0, 101.5}, {'L', 3, 101.2}, {'R', 4, 101}}, 1e-4);
}

}  // namespace
