/*
 * Builds a project database with given apex and feature rows, opens it through the main window and
 * reads the stored rows back as joined texts. The rows are written over a separate connection,
 * which is closed before the main window opens the same project. The readers query road::DbRoad,
 * so they need an open project. The window hooks are static and outlive a test, so they are
 * connected before each one and cleared after it.
 */
#include "fixture.h"

#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/plan/frmhorcurve.h"
#include "roaddesign/plan/wiring.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/helpwin/helpwin.h"
#include "shared/schema/schema.h"

namespace fs = std::filesystem;

namespace plantest {

void PlanFixture::SetUp() {
  ProjectFixture::SetUp();
  plan::connectPlanWindows();
}

// Tests put lambdas into designTableHook that refer to their own local variables; a hook left set
// would carry them into the next test.
void PlanFixture::TearDown() {
  ProjectFixture::TearDown();
  frmMain::planWindowHook() = nullptr;
  frmTools::horizontalCurveWindowHook() = nullptr;
  frmTools::designTablesWindowHook() = nullptr;
  frmHorCurve::designTableHook() = nullptr;
}

fs::path PlanFixture::openPlanProject(const std::vector<Apex>& apexes, const std::vector<Feature>& features,
                                      bool upgradedOthr) {
  dir = makeProject("NH4", {{"00-000"}, {"00-100"}});
  {
    // This scope ends the writing before the project is opened below.
    dao::Database db = openDb(dir);
    // The field has to exist before the Othr recordset is opened, as Widt is set through it.
    if (upgradedOthr) {
      db.addColumn("Othr", schema::othrWidt());
      db.createIndex("Othr", schema::othrChnIndex());
    }
    dao::Transaction t(db);
    dao::Recordset p = db.openTable("Plan");
    for (const Apex& a : apexes) {
      p.addNew();
      p.set("Apx", a.apx);
      p.set("Chn", a.chn);
      p.set("FB", a.fb);
      p.update();
    }
    dao::Recordset o = db.openTable("Othr");
    int sno = 0;
    for (const Feature& f : features) {
      o.addNew();
      o.set("Tno", f.tno);
      // Sno runs on through all the features, whatever their kind, so the rows of one kind can
      // have gaps in it.
      o.set("Sno", ++sno);
      o.set("Chn", f.chn);
      o.set("Code", f.code);
      o.set("Remk", f.remk);
      o.set("RemNum", f.remNum);
      o.set("RemTx", f.remTx);
      if (upgradedOthr) o.set("Widt", f.widt);
      o.update();
    }
    t.commit();
    db.close();
  }
  forms::ScriptedUi s;
  EXPECT_TRUE(forms::get<frmMain>().openProject(dir.string()));
  forms::get<frmMain>().txPName->setText("NH4 Widening");
  return dir;
}

namespace {
// Null comes out as an empty text, so a row can end in "|" or hold "||".
std::vector<std::string> rowsOf(const char* sql) {
  std::vector<std::string> out;
  dao::Recordset q = road::DbRoad.openQuery(sql);
  for (; !q.eof(); q.moveNext()) {
    std::string line;
    for (int i = 0; i < static_cast<int>(q.fields().size()); ++i) line += (i ? "|" : "") + q.get(i).toText();
    out.push_back(line);
  }
  return out;
}
}  // namespace

std::vector<std::string> PlanFixture::storedPlan() {
  return rowsOf("SELECT Apx, Chn, FB, LW, RW FROM Plan ORDER BY rowid");
}

// The query names Widt, so Othr must have that field by the time this is called.
std::vector<std::string> PlanFixture::storedOthr() {
  return rowsOf("SELECT Tno, Sno, Chn, Code, Remk, RemNum, RemTx, Widt FROM Othr ORDER BY rowid");
}

// Both ends are included: 0 to 6 gives seven texts.
std::vector<std::string> rowTexts(const forms::FlexGrid& g, int row, int from, int to) {
  std::vector<std::string> out;
  for (int c = from; c <= to; ++c) out.push_back(g.textMatrix(row, c));
  return out;
}

}  // namespace plantest
