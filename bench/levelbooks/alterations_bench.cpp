// Bulk changes of the record alterations window over a whole generated project of 10,000
// chainages with 30 readings each: the level change, the chainage shift and the design fields,
// each planned, checked and stored in one transaction.
#include <benchmark/benchmark.h>

#include "bench/support/bench_project.h"
#include "platform/dao/database.h"
#include "roaddesign/levelbooks/alterations.h"
#include "roaddesign/section/project.h"

namespace {

using benchsupport::chainageText;
using namespace levelbooks;

constexpr int kChainages = 10000;
constexpr int kReadingsEachSide = 15;

void fill(dao::Database& db) {
  dao::Recordset ls = db.openTable("LSect");
  dao::Recordset cs = db.openTable("CSect");
  for (int i = 0; i < kChainages; ++i) {
    const std::string chn = chainageText(i * 20);
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("Grl", 100.0f + static_cast<float>(i % 7));
    ls.set("Frl", 101.0f + static_cast<float>(i % 5));
    ls.update();
    for (int k = 0; k < 2 * kReadingsEachSide; ++k) {
      cs.addNew();
      cs.set("Chn", chn);
      // Reading 0 is the centre; after it odd k goes left and even k right, with the offset
      // rounded up from k / 2. So k = 1 and 2 both lie at offset 1, and k = 29 ends the left side
      // at 15 while the right ends at 14: 30 readings with the centre.
      cs.set("Side", k == 0 ? "C" : (k % 2 ? "L" : "R"));
      cs.set("Oft", static_cast<float>((k + 1) / 2));
      cs.set("Grl", 100.0f + static_cast<float>(k) / 10);
      cs.set("Frl", 101.0f);
      cs.update();
    }
  }
}

struct Generated : benchsupport::BenchProject {
  // The range ends at the last chainage made, 9,999 * 20 = 199,980.
  Generated() : BenchProject("Big", fill, chainageText(0), chainageText((kChainages - 1) * 20)) {
    road::connectProject(project.string() + "/");
  }
};

// Built on the first call and then shared, so the changes one benchmark stores are what the next
// one finds.
Generated& generated() {
  static Generated g;
  return g;
}

void BM_RaiseFormationLevelsOfEveryChainage(benchmark::State& state) {
  generated();
  float x = 0.5f;
  for (auto _ : state) {
    auto texts = chainageTexts(road::RsLSect);
    auto plan = readLevels(road::RsLSect, road::RsCSect, texts, rangeRows(texts, true, "", ""));
    changeLevels(LevelChange::AddToFrl, x, plan);
    storeLevels(road::DbRoad, road::RsLSect, road::RsCSect, plan);
    // The sign flips after each pass, so the second of the two iterations takes back the 0.5 that
    // the first added.
    x = -x;
  }
}
BENCHMARK(BM_RaiseFormationLevelsOfEveryChainage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ShiftEveryChainage(benchmark::State& state) {
  generated();
  // Half the spacing of 20, so a shifted chainage falls between two old ones: 20 becomes 30, clear
  // of 40.
  float x = 10;
  for (auto _ : state) {
    // Read again in each pass, because the pass before renamed the chainages.
    auto texts = chainageTexts(road::RsLSect);
    ShiftPlan plan = planShift(texts, rangeRows(texts, true, "", ""), x);
    if (!plan.clash.empty()) state.SkipWithError("clash");
    storeShift(road::DbRoad, plan.renames);
    x = -x;
  }
}
BENCHMARK(BM_ShiftEveryChainage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DesignFieldsOfEveryChainage(benchmark::State& state) {
  generated();
  DesignPanel p;
  for (int k : {2, 3, 6, 7}) {
    p.marked[k] = true;
    p.text[k] = "3.5";
  }
  // Built once before the loop, so only reading the chainages and storing are timed; the
  // dereference needs the panel's entries to have given an update.
  DesignUpdate u = *designUpdate(p).update;
  for (auto _ : state) {
    auto texts = chainageTexts(road::RsLSect);
    storeDesignFields(road::DbRoad, road::RsLSect, texts, rangeRows(texts, true, "", ""), u);
  }
}
BENCHMARK(BM_DesignFieldsOfEveryChainage)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
