// A generated project for the plan benches: `apexes` rows of Plan (apex names 1, 2, 3 ..., one
// every 250 m, fore bearings turning left and right), two chainages of LSect, and the main
// window open on it.
#pragma once

#include <string>

#include "bench/support/bench_project.h"
#include "platform/dao/database.h"
#include "roaddesign/section/frmmain.h"

namespace planbench {

inline void fillApexes(dao::Database& db, int apexes) {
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
    p.set("Chn", benchsupport::chainageText(i * 250));
    p.set("FB", static_cast<float>((i * 37) % 360) + 0.25f);
    p.update();
  }
}

struct PlanProject : benchsupport::BenchProject {
  explicit PlanProject(int apexes)
      : BenchProject(
            "P", [apexes](dao::Database& db) { fillApexes(db, apexes); }, "000-000", "000-020") {
    forms::get<frmMain>().openProject(project.string());
  }
};

}  // namespace planbench
