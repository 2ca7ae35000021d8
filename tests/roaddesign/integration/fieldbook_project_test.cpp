// A project made by the level field book's transfer, opened by the road design program: the
// shipped templates copied into temporary program and home folders, a field book opened,
// reduced and transferred through the export frame, then the project opened with the road
// design program's own project opening and a chainage loaded with its levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fieldbook/frmgrl.h"
#include "fieldbook/mdltools.h"
#include "platform/cad/application.h"
#include "platform/dao/database.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/numbers/vb.h"
#include "shared/windows/program.h"
#include "tests/roaddesign/integration/shipped_folders.h"
#include "tests/roaddesign/integration/shown_readings.h"

namespace fs = std::filesystem;

namespace {

class FieldBookProject : public ::testing::Test, public ShippedFolders {
 protected:
  void SetUp() override {
    make({"Rod.mdb", "rod.dxf", "rod1.dxf", "grl.mdb", "suprt.dll", "fnt.fnt", "dbkeys.ini"},
         {"Rod.mdb", "rod.dxf", "rod1.dxf", "grl.mdb"});
    sharedwin::endProgramHook() = [] {};
    road::onMainWindowClosed = [] {};
    fieldbook::IniFld();
  }
  void TearDown() override {
    forms::unloadAll();
    road::closeProject();
    cad::application().closeAll();
    sharedwin::endProgramHook() = nullptr;
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }

  // A book of a bench mark and three sights at 00-020 (centre, 2.5 m left, 3 m right),
  // transferred into a new project.
  fs::path transfer() {
    const fs::path file = home / "NH4.grl";
    fs::copy_file(prog / "grl.mdb", file);
    {
      dao::Database db = dao::Database::open(file, dbkeys::password(dbkeys::Key::FieldBook));
      const char* sql = "Insert Into Grl (Chn, Oft, B, i, F, rl, Rem) Values (?, ?, ?, ?, ?, ?, ?)";
      db.execute(sql, {"00-000", nullptr, 1.5, nullptr, nullptr, 100.0, "BM"});
      db.execute(sql, {"00-020", 0.0, nullptr, 1.2, nullptr, nullptr, nullptr});
      db.execute(sql, {"00-020", -2.5, nullptr, 1.4, nullptr, nullptr, nullptr});
      db.execute(sql, {"00-020", 3.0, nullptr, nullptr, 0.9, nullptr, nullptr});
      db.close();
    }
    forms::ScriptedUi s;
    fieldbook::frmGrl& w = forms::get<fieldbook::frmGrl>();
    EXPECT_TRUE(w.op(file));
    w.cmdExport->press();
    const fs::path dir = home / "Road" / "NH4";
    s.expect(dir.string() + " Folder is Created");
    w.cmdTr->press();
    forms::unloadAll();
    return dir;
  }
};

TEST_F(FieldBookProject, TheRoadDesignProgramOpensItAndLoadsAChainageWithItsLevels) {
  const fs::path dir = transfer();
  forms::ScriptedUi s;
  frmMain& m = forms::get<frmMain>();
  ASSERT_TRUE(m.openProject(dir.string()));
  EXPECT_EQ(m.txPName->text(), "Type here ProjectName - Shri. Pelorin Dovesk");
  ASSERT_EQ(m.lstChn->listCount(), 1);
  expectChainageShows(m, "00-020", {{'C', 0, 100.3}, {'L', 2.5, 100.1}, {'R', 3, 100.6}}, 0.0005);
}

}  // namespace
