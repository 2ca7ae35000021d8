/*
 * Builds a throwaway project for each test and opens it through the main window. SetUp points the
 * program and home folders into a temporary directory, openProject fills a copy of the template
 * database and closes it before the window loads it, and TearDown unloads the windows, closes the
 * project and clears both folder settings.
 */
#include "fixture.h"

#include <fstream>
#include <sstream>

#include "platform/forms/testing/scripted_ui.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/dbkeys/dbkeys.h"

namespace fs = std::filesystem;

namespace quantitiestest {

void QuantitiesFixture::SetUp() {
  ASSERT_TRUE(tmp.isValid());
  root = tmp.path().toStdString();
  fs::create_directories(root / "prog");
  fs::create_directories(root / "home");
  sys::setProgramFolder(root / "prog");
  sys::setHomeFolder(root / "home");
  // Replaces the handler with one that does nothing, so a main window closing during a test
  // triggers no further action through it.
  road::onMainWindowClosed = [] {};
}

void QuantitiesFixture::TearDown() {
  // Windows go first, while the project they may still refer to is open.
  forms::unloadAll();
  road::closeProject();
  sys::setProgramFolder({});
  sys::setHomeFolder({});
}

fs::path QuantitiesFixture::openProject(const std::string& name, const std::vector<Section>& sections,
                                        const std::vector<Fields>& layers, const std::string& projectName) {
  fs::path dir = root / name;
  fs::create_directories(dir);
  fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "Rod.mdb", dir / "Road.mdb");
  {
    // The inner scope ends the recordsets, the transaction and the connection before the main
    // window opens the same file.
    dao::Database db = dao::Database::open(dir / "Road.mdb", dbkeys::password(dbkeys::Key::Project));
    dao::Transaction t(db);
    dao::Recordset ls = db.openTable("LSect");
    dao::Recordset cs = db.openTable("CSect");
    for (const Section& s : sections) {
      ls.addNew();
      ls.set("Chn", s.chn);
      for (const auto& [f, v] : s.fields) ls.set(f, v);
      ls.update();
      for (const Reading& r : s.readings) {
        cs.addNew();
        // The chainage is what ties a reading to its LSect row.
        cs.set("Chn", s.chn);
        cs.set("Side", r.side);
        cs.set("Oft", r.oft);
        cs.set("Grl", r.grl);
        cs.set("Frl", r.frl);
        cs.update();
      }
    }
    dao::Recordset nl = db.openTable("NLay");
    for (const Fields& l : layers) {
      nl.addNew();
      for (const auto& [f, v] : l) nl.set(f, v);
      nl.update();
    }
    dao::Recordset d = db.openTable("dddd");
    d.addNew();
    d.set("dddd", projectName);
    d.update();
    t.commit();
    db.close();
  }
  forms::ScriptedUi s;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void; a failed
  // opening is reported and the path is still returned.
  EXPECT_TRUE(forms::get<frmMain>().openProject(dir.string()));
  forms::get<frmMain>().txPName->setText(projectName);
  return dir;
}

std::string QuantitiesFixture::readFile(const fs::path& p) {
  // Binary mode keeps line endings as written, so tests can compare \r\n exactly.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void QuantitiesFixture::writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Both end columns are included, and from greater than to gives an empty list.
std::vector<std::string> rowTexts(const forms::FlexGrid& g, int row, int from, int to) {
  std::vector<std::string> out;
  for (int c = from; c <= to; ++c) out.push_back(g.textMatrix(row, c));
  return out;
}

}  // namespace quantitiestest
