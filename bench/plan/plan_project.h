// Generated projects for the plan benches, with the main window open on them:
// - PlanProject(n, spacing): n rows of Plan (apex names 1, 2, 3 ..., one every `spacing` metres,
//   250 unless told; fore bearings turning left and right) and two chainages of LSect;
// - PlanRoad(n): a road of n chainages 20 m apart (200 km for 10,000) with a ground level each, an
//   apex at each chainage (bearings wandering a few degrees either way), n / 2 roadside features
//   of both kinds spread along it, LRod.dxf from the shipped template and the shipped block
//   drawings in the program folder.
#pragma once

#include <filesystem>
#include <string>

#include "bench/support/bench_project.h"
#include "platform/dao/database.h"
#include "roaddesign/section/frmmain.h"
#include "shared/schema/schema.h"

namespace planbench {

inline void fillApexes(dao::Database& db, int apexes, int spacing = 250) {
  dao::Recordset ls = db.openTable("LSect");
  for (const char* chn : {"000-000", "000-020"}) {
    ls.addNew();
    ls.set("Chn", chn);
    ls.update();
  }
  dao::Recordset p = db.openTable("Plan");
  for (int i = 0; i < apexes; ++i) {
    p.addNew();
    p.set("Apx", std::to_string(i + 1));
    p.set("Chn", benchsupport::chainageText(i * spacing));
    p.set("FB", static_cast<float>((i * 37) % 360) + 0.25f);
    p.update();
  }
}

struct PlanProject : benchsupport::BenchProject {
  explicit PlanProject(int apexes, int spacing = 250)
      : BenchProject(
            "P", [apexes, spacing](dao::Database& db) { fillApexes(db, apexes, spacing); }, "000-000",
            "000-020") {
    forms::get<frmMain>().openProject(project.string());
  }
};

// The road of `chainages` chainages; see above.
inline void fillRoad(dao::Database& db, int chainages) {
  db.addColumn("Othr", schema::othrWidt());
  db.createIndex("Othr", schema::othrChnIndex());
  dao::Inserter ls = db.inserter("LSect", {"Chn", "Grl"});
  dao::Inserter plan = db.inserter("Plan", {"Apx", "Chn", "FB"});
  for (int i = 0; i < chainages; ++i) {
    const std::string chn = benchsupport::chainageText(i * 20);
    ls.set(0, chn);
    ls.set(1, 100.0 + (i % 50) * 0.1);
    ls.add();
    plan.set(0, std::to_string(i + 1));
    plan.set(1, chn);
    plan.set(2, 45.0 + (i * 7) % 11 - 5);
    plan.add();
  }
  dao::Inserter othr = db.inserter("Othr", {"Tno", "Sno", "Chn", "Code", "Remk", "RemNum", "RemTx", "Widt"});
  for (int i = 0; i < chainages / 2; ++i) {
    const bool linear = i % 2 == 0;
    othr.set(0, linear ? 2 : 3);
    othr.set(1, i / 2 + 1);
    othr.set(2, benchsupport::chainageText(i * 40 + 7));
    othr.set(3, linear ? 1 + i % 6 : 1 + i % 18);
    othr.set(4, linear ? " CD-Work (Culvert)" : "Tree");
    othr.set(5, linear ? 12.0 : (i % 4 == 1 ? -6.5 : 4.0));
    othr.set(6, "--");
    othr.set(7, 8.0);
    othr.add();
  }
}

struct PlanRoad : benchsupport::BenchProject {
  explicit PlanRoad(int chainages)
      : BenchProject(
            "R", [chainages](dao::Database& db) { fillRoad(db, chainages); }, "000-000",
            benchsupport::chainageText((chainages - 1) * 20)) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(ROAD_PROGRAM_DIR))
      if (e.path().extension() == ".dxf" && e.path().stem() != "rod" && e.path().stem() != "rod1")
        fs::copy_file(e.path(), program / e.path().filename());
    freshDrawing();
    forms::get<frmMain>().openProject(project.string());
  }
  // LRod.dxf as a new project has it.
  void freshDrawing() const {
    std::filesystem::copy_file(std::filesystem::path(ROAD_PROGRAM_DIR) / "rod1.dxf", project / "LRod.dxf",
                               std::filesystem::copy_options::overwrite_existing);
  }
};

}  // namespace planbench
