/*
 * Gives each test its own program and home folders under one temporary root, and builds project
 * folders there from the shipped database template. SetUp points the process-wide folder settings
 * and the window-closed callback at the fixture, and TearDown undoes them so the next test starts
 * clear. Tests call makeProject first, then open the folder it returns.
 */
#include "fixture.h"

#include <fstream>
#include <sstream>

#include "platform/cad/application.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/project.h"
#include "shared/dbkeys/dbkeys.h"

namespace fs = std::filesystem;

namespace sectiontest {

void ProjectFixture::SetUp() {
  ASSERT_TRUE(tmp.isValid());
  root = tmp.path().toStdString();
  program = root / "prog";
  home = root / "home";
  fs::create_directories(program);
  fs::create_directories(home);
  sys::setProgramFolder(program);
  sys::setHomeFolder(home);
  road::onMainWindowClosed = [this] { ++closedCalls; };
}

void ProjectFixture::TearDown() {
  // Windows are unloaded first, while the project, the drawings and the callback are still in
  // place.
  forms::unloadAll();
  road::closeProject();
  cad::application().closeAll();
  // The callback set in SetUp captures this fixture, so it must be replaced before the fixture is
  // destroyed.
  road::onMainWindowClosed = [] {};
  sys::setProgramFolder({});
  sys::setHomeFolder({});
}

fs::path ProjectFixture::makeProject(const std::string& name, const std::vector<LRow>& rows,
                                     const std::string& projectName) {
  fs::path dir = root / name;
  fs::create_directories(dir);
  // copy_file throws if the target exists, so a project name can be used once per test.
  fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "Rod.mdb", dir / "Road.mdb");
  dao::Database db = openDb(dir);
  dao::Recordset ls = db.openTable("LSect");
  for (const LRow& r : rows) {
    ls.addNew();
    ls.set("Chn", r.chn);
    ls.set("LfA", r.lfa);
    // An empty rfa leaves the column unset instead of storing an empty string.
    if (!r.rfa.empty()) ls.set("RfA", r.rfa);
    ls.set("LcA", r.lca);
    ls.set("RcA", r.rca);
    ls.update();
  }
  if (!projectName.empty()) {
    dao::Recordset d = db.openTable("dddd");
    d.addNew();
    d.set("dddd", projectName);
    d.update();
  }
  db.close();
  return dir;
}

dao::Database ProjectFixture::openDb(const fs::path& project) {
  return dao::Database::open(project / "Road.mdb", dbkeys::password(dbkeys::Key::Project));
}

void ProjectFixture::writeFile(const fs::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out on
  // return.
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ProjectFixture::readFile(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace sectiontest
