// The volumes of a remembered range, and opening the project in the main window, on a generated
// project of 10,000 chainages 20 m apart (SECTION_CHAINAGES=n for another size: 100,000 is a
// 2,000 km road).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/support/bench_project.h"
#include "bench/support/qt_bench_main.h"
#include "platform/dao/database.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/volumes.h"

namespace fs = std::filesystem;

namespace {

using benchsupport::chainageText;

int chainageCount() {
  const char* n = std::getenv("SECTION_CHAINAGES");
  const int count = n ? std::atoi(n) : 0;
  return count > 0 ? count : 10000;
}

const int kChainages = chainageCount();
// Kilometre digits of the last chainage, at least three, so that every text has one width.
const int kKmDigits = std::max(3, static_cast<int>(std::to_string((kChainages - 1) * 20 / 1000).size()));

std::string chainage(int i) { return chainageText(i * 20, kKmDigits); }

// One generated project for every benchmark of the run.
void fill(dao::Database& db) {
  dao::Recordset ls = db.openTable("LSect");
  for (int i = 0; i < kChainages; ++i) {
    ls.addNew();
    ls.set("Chn", chainage(i));
    ls.set("LfA", static_cast<float>(i % 17));
    ls.set("RfA", std::to_string(i % 5));
    ls.set("LcA", static_cast<float>(i % 11));
    ls.set("RcA", 1.5f);
    ls.update();
  }
}

struct Generated : benchsupport::BenchProject {
  Generated() : BenchProject("Big", fill, chainage(0), chainage(kChainages - 1)) {}
};

Generated& generated() {
  static Generated g;
  return g;
}

void BM_CQtyOverTheRange(benchmark::State& state) {
  Generated& g = generated();
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  frmMain& w = forms::get<frmMain>();
  if (!w.openProject(g.project.string())) state.SkipWithError("project did not open");
  for (auto _ : state) {
    w.CQty();
    benchmark::DoNotOptimize(w.lblQ[0].caption());
  }
  state.counters["chainages"] = kChainages;
  forms::unloadAll();
  road::closeProject();
  forms::installUi(previous);
}
BENCHMARK(BM_CQtyOverTheRange)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
  Generated& g = generated();
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  for (auto _ : state) {
    frmMain& w = forms::get<frmMain>();
    if (!w.openProject(g.project.string())) state.SkipWithError("project did not open");
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.lstChn->listCount());
    state.PauseTiming();
    forms::unloadAll();
    road::closeProject();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["chainages"] = kChainages;
  forms::installUi(previous);
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
