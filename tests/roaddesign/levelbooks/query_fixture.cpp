/*
 * Builds a new project on disk for each test and fills it through a connection of its own, which
 * is closed before the program's shared connection is opened on the same folder. The snapshot
 * methods then read through that shared connection and return rows as plain text, so a test can
 * compare the whole state before and after a command. They therefore work only after fresh() has
 * run.
 */
#include "query_fixture.h"

#include "platform/forms/window.h"
#include "roaddesign/section/project.h"

namespace querytest {

namespace {

// Keeps a level of 0 apart from no level: "0" is stored as a number, "-" as null. The window's
// commands treat the two differently when they set formation levels from ground levels.
dao::Value level(const char* text) {
  if (std::string(text) == "-") return dao::Value();
  return dao::Value(std::stof(text));
}

std::string text(const dao::Value& v) { return v.isNull() ? "-" : v.toText(); }

}  // namespace

void QueryProject::SetUp() {
  ProjectFixture::SetUp();
  fresh();
}

void QueryProject::fresh() {
  // Counts over the whole run, so a test that calls fresh() in a loop gets a new folder name each
  // time.
  static int made = 0;
  // No window or connection of the previous project is left when the new one is made.
  forms::unloadAll();
  road::closeProject();
  dir = makeProject("NH4-" + std::to_string(++made),
                    {{"00-000"}, {"00-020"}, {"00-040"}, {"00-040X"}, {"00-100"}});
  dao::Database db = openDb(dir);
  struct Sec {
    const char *chn, *grl, *frl, *rem1;
    int tkper;
  };
  for (const Sec& s : {Sec{"00-000", "100", "101", "T", 0}, Sec{"00-020", "100.5", "0", "T", 1},
                       Sec{"00-040", "101", "-", "", 0}, Sec{"00-040X", "101.5", "102", "", 1},
                       Sec{"00-100", "-", "103", "T", 0}}) {
    // The chainage rows exist already, so they are updated. An empty Rem1 is stored as null, not
    // as an empty text.
    db.execute("UPDATE LSect SET Grl = ?, Frl = ?, Rem1 = ?, TKPer = ? WHERE Chn = ?",
               {level(s.grl), level(s.frl), *s.rem1 ? dao::Value(s.rem1) : dao::Value(), s.tkper, s.chn});
  }
  // One row has a value here and the others none, which lets a test see that a value already
  // present is kept.
  db.execute("UPDATE LSect SET SElev = 'L' WHERE Chn = '00-000'");
  struct Rd {
    const char *chn, *side;
    float oft;
    const char *grl, *frl;
  };
  dao::Recordset cs = db.openTable("CSect");
  for (const Rd& r : {Rd{"00-000", "C", 0, "100", "101"}, Rd{"00-000", "L", 5, "99.5", "0"},
                      Rd{"00-000", "R", 5, "99", "-"}, Rd{"00-020", "C", 0, "100.5", "0"},
                      Rd{"00-020", "L", 5, "100", "101"}, Rd{"00-040", "C", 0, "101", "-"},
                      Rd{"00-040X", "C", 0, "101.5", "102"}, Rd{"00-100", "L", 5, "102", "103"},
                      Rd{"00-100", "R", 5, "-", "104"}}) {
    cs.addNew();
    cs.set("Chn", r.chn);
    cs.set("Side", r.side);
    cs.set("Oft", r.oft);
    cs.set("Grl", level(r.grl));
    cs.set("Frl", level(r.frl));
    cs.update();
  }
  dao::Recordset nl = db.openTable("NLay");
  // The text names the chainage the layer was made for, so after a shift it still tells where the
  // row came from.
  for (const char* c : {"00-040X", "00-100"}) {
    nl.addNew();
    nl.set("Chn", c);
    nl.set("L0n", std::string("B.T. ") + c);
    nl.update();
  }
  db.close();
  road::PrjPath = dir.string() + "/";
  road::connectProject(road::PrjPath);
}

std::vector<std::string> QueryProject::sections() {
  std::vector<std::string> out;
  dao::Recordset q = road::DbRoad.openQuery("SELECT Chn, Grl, Frl FROM LSect ORDER BY Chn");
  for (; !q.eof(); q.moveNext())
    out.push_back(q.get("Chn").toText() + " " + text(q.get("Grl")) + " " + text(q.get("Frl")));
  return out;
}

std::vector<std::string> QueryProject::readings() {
  std::vector<std::string> out;
  dao::Recordset q =
      road::DbRoad.openQuery("SELECT Chn, Side, Oft, Grl, Frl FROM CSect ORDER BY Chn, Side, Oft");
  for (; !q.eof(); q.moveNext())
    out.push_back(q.get("Chn").toText() + " " + q.get("Side").toText() + " " + q.get("Oft").toText() + " " +
                  text(q.get("Grl")) + " " + text(q.get("Frl")));
  return out;
}

std::vector<std::string> QueryProject::layers() {
  std::vector<std::string> out;
  dao::Recordset q = road::DbRoad.openQuery("SELECT Chn, L0n FROM NLay ORDER BY Chn");
  for (; !q.eof(); q.moveNext()) out.push_back(q.get("Chn").toText() + " " + q.get("L0n").toText());
  return out;
}

std::string QueryProject::field(const std::string& chn, const std::string& name) {
  // A column name cannot be a bound parameter, so it is joined into the statement; the alias gives
  // the result one fixed name.
  dao::Recordset q = road::DbRoad.openQuery("SELECT " + name + " AS v FROM LSect WHERE Chn = ?", {chn});
  return q.get("v").toText();
}

}  // namespace querytest
