// The volumes of a remembered range over 10,000 chainages, and opening a project of 10,000
// chainages in the main window, on a generated project.
#include <benchmark/benchmark.h>
#include <QApplication>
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

constexpr int kChainages = 10000;

// One generated project for every benchmark of the run.
void fill(dao::Database& db) {
  dao::Recordset ls = db.openTable("LSect");
  for (int i = 0; i < kChainages; ++i) {
    ls.addNew();
    ls.set("Chn", chainageText(i * 20));
    ls.set("LfA", static_cast<float>(i % 17));
    ls.set("RfA", std::to_string(i % 5));
    ls.set("LcA", static_cast<float>(i % 11));
    ls.set("RcA", 1.5f);
    ls.update();
  }
}

struct Generated : benchsupport::BenchProject {
  Generated() : BenchProject("Big", fill, chainageText(0), chainageText((kChainages - 1) * 20)) {}
};

Generated& generated() {
  static Generated g;
  return g;
}

void BM_CQtyOverTenThousandChainages(benchmark::State& state) {
  Generated& g = generated();
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  frmMain& w = forms::get<frmMain>();
  if (!w.openProject(g.project.string())) state.SkipWithError("project did not open");
  for (auto _ : state) {
    w.CQty();
    benchmark::DoNotOptimize(w.lblQ[0].caption());
  }
  forms::unloadAll();
  road::closeProject();
  forms::installUi(previous);
}
BENCHMARK(BM_CQtyOverTenThousandChainages)->Unit(benchmark::kMillisecond);

void BM_OpenProjectOfTenThousandChainages(benchmark::State& state) {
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
  forms::installUi(previous);
}
BENCHMARK(BM_OpenProjectOfTenThousandChainages)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
