// The lead statement of a generated earthwork statement of 10,000 rows (20 m intervals, runs of
// seven in cutting and seven in filling) with the four leads the window starts with: the whole
// Calculate of the window (engine and grid fill), and the engine alone on plain texts.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/support/qt_bench_main.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/window.h"
#include "roaddesign/quantities/frmhollage.h"
#include "roaddesign/quantities/haulage.h"

namespace {

using namespace quantities::haulcol;

constexpr int kRows = 10000;

// The statement's rows as the Haulage button writes them into the grid.
void handOver(forms::FlexGrid& g) {
  g.setRows(kRows + 1);
  for (int r = 1; r <= kRows; ++r) {
    const bool cutting = (r / 7) % 2 == 1;
    g.setTextMatrix(r, SrNo, std::to_string(r));
    g.setTextMatrix(r, Chan, std::to_string(0.02 * (r - 1)));
    g.setTextMatrix(r, Dist, r == 1 ? "--" : "20.00");
    g.setTextMatrix(r, CtArea, cutting ? "3.5" : "0");
    g.setTextMatrix(r, CtMean, r == 1 ? "--" : (cutting ? "3.5000" : "0.2500"));
    g.setTextMatrix(r, FlArea, cutting ? "0" : "4");
    g.setTextMatrix(r, FlMean, r == 1 ? "--" : (cutting ? "0.5000" : "4.0000"));
  }
}

struct Session {
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  ~Session() {
    forms::unloadAll();
    QApplication::processEvents();
    forms::installUi(previous);
  }
};

void BM_HaulageCalculateOfTenThousandRows(benchmark::State& state) {
  Session s;
  frmHollage& w = forms::get<frmHollage>();
  w.show();
  handOver(*w.MSFG);
  for (auto _ : state) {
    w.cmdcal_Click();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.MSFG->rows());
  }
}
BENCHMARK(BM_HaulageCalculateOfTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_HaulageEngineAlone(benchmark::State& state) {
  forms::FlexGrid g(2, quantities::haulageCols(4), 1, 1);
  quantities::layOutHaulageGrid(g, {50, 300, 500, 1000});
  handOver(g);
  const quantities::HaulageTable in = quantities::haulageTableOf(g);
  for (auto _ : state) {
    quantities::HaulageTable t = in;
    quantities::calculateHaulage(t, {}, {80, 90, {50, 300, 500, 1000}});
    benchmark::DoNotOptimize(t.rows.size());
  }
}
BENCHMARK(BM_HaulageEngineAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
