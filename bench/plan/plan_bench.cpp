// The plan window on a generated project of 1,000 and 10,000 apexes: opening it (the stored plan
// read into the grid and recomputed) and saving it (the table rewritten in one transaction); and
// the plan of a road of 1,000 and 10,000 chainages with an apex at each drawn into LRod.dxf.
// The horizontal-curve window on a road of 200 km with 1,002 apexes: opening it on a project
// without curves (1,000 seeded into a new HCur) and again (every curve found), and the 1,000
// curves calculated through the engine.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/plan/plan_project.h"
#include "bench/support/qt_bench_main.h"
#include "platform/cad/application.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/window.h"
#include "roaddesign/plan/alignment.h"
#include "roaddesign/plan/curve.h"
#include "roaddesign/plan/curverecords.h"
#include "roaddesign/plan/frmhorcurve.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/plan/planstore.h"
#include "roaddesign/section/project.h"
#include "shared/numbers/vb.h"

namespace {

// The quiet Ui of one benchmark, put back when it ends.
struct Quiet {
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  ~Quiet() {
    forms::unloadAll();
    road::closeProject();
    forms::installUi(previous);
  }
};

void BM_PlanWindowOpens(benchmark::State& state) {
  Quiet q;
  planbench::PlanProject project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    frmPlan& w = forms::get<frmPlan>();
    benchmark::DoNotOptimize(w.MSFG->rows());
    state.PauseTiming();
    if (w.MSFG->rows() != state.range(0) + 1) state.SkipWithError("the plan was not loaded whole");
    forms::unloadAll();
    state.ResumeTiming();
  }
  if (q.ui.messages) state.SkipWithError(q.ui.last.c_str());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlanWindowOpens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlanWindowSaves(benchmark::State& state) {
  Quiet q;
  planbench::PlanProject project(static_cast<int>(state.range(0)));
  frmPlan& w = forms::get<frmPlan>();
  for (auto _ : state) {
    w.cmdEdit->press();
    if (!w.cmdSave_Click()) state.SkipWithError("the plan was not saved");
  }
  if (q.ui.messages) state.SkipWithError(q.ui.last.c_str());
  if (road::RsPlan.recordCount() != state.range(0)) state.SkipWithError("rows lost");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlanWindowSaves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What opening costs without the window: reading the table and the recomputation on the grid.
void BM_PlanReadAndRecompute(benchmark::State& state) {
  Quiet q;
  planbench::PlanProject project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    forms::FlexGrid g;
    plan::layOutApexGrid(g);
    plan::fillApexGrid(g, plan::readPlan(road::RsPlan));
    benchmark::DoNotOptimize(g.rows());
  }
}
BENCHMARK(BM_PlanReadAndRecompute)->Arg(10000)->Unit(benchmark::kMillisecond);

// Draw of the settings panel from the first to the last apex, headless: the binding of LRod.dxf
// (a fresh copy of the template each time), the features and levels read, the plan drawn (about
// 21 entities an apex and a symbol a feature) and the drawing saved.
void BM_PlanDraw(benchmark::State& state) {
  Quiet q;
  planbench::PlanRoad road(static_cast<int>(state.range(0)));
  frmPlan& w = forms::get<frmPlan>();
  double first = 0, later = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cad::application().closeAll();
    road.freshDrawing();
    w.cmdSet->press();
    w.txtPLName->setText("Plan");
    w.txtCarrage->setText("7");
    w.txtAqLand->setText("30");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    w.cmdDraw->press();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    (runs++ == 0 ? first : later) += ms;
    if (w.settingsShown()) state.SkipWithError("the plan was not drawn whole");
    state.ResumeTiming();
  }
  if (q.ui.messages) state.SkipWithError(q.ui.last.c_str());
  // The first draw of the process also grows its memory; the later ones reuse what the drawing
  // before them freed.
  state.counters["first_ms"] = first;
  if (runs > 1) state.counters["later_ms"] = later / (runs - 1);
  state.counters["entities"] = cad::application().activeDocument().modelSpace().count();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlanDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Apexes 200 m apart: 1,002 of them make a road of 200.2 km with 1,000 curves (and 10,002 one
// ten times as long, to show the cost grows linearly).
constexpr int kRoadSpacing = 200;

void dropCurves() {
  if (road::RsHCur.isOpen()) road::RsHCur.close();
  road::DbRoad.execute("DROP TABLE IF EXISTS HCur");
}

void BM_CurveWindowOpensOnNewTable(benchmark::State& state) {
  Quiet q;
  const int apexes = static_cast<int>(state.range(0));
  planbench::PlanProject project(apexes, kRoadSpacing);
  for (auto _ : state) {
    state.PauseTiming();
    dropCurves();
    state.ResumeTiming();
    frmHorCurve& w = forms::get<frmHorCurve>();
    benchmark::DoNotOptimize(w.txtCNo->text());
    state.PauseTiming();
    if (road::RsHCur.recordCount() != apexes - 2) state.SkipWithError("the curves were not seeded");
    forms::unloadAll();
    state.ResumeTiming();
  }
  if (q.ui.messages) state.SkipWithError(q.ui.last.c_str());
}
BENCHMARK(BM_CurveWindowOpensOnNewTable)->Arg(1002)->Arg(10002)->Unit(benchmark::kMillisecond);

void BM_CurveWindowOpensAgain(benchmark::State& state) {
  Quiet q;
  const int apexes = static_cast<int>(state.range(0));
  planbench::PlanProject project(apexes, kRoadSpacing);
  dropCurves();
  forms::get<frmHorCurve>();
  forms::unloadAll();
  for (auto _ : state) {
    frmHorCurve& w = forms::get<frmHorCurve>();
    benchmark::DoNotOptimize(w.txtCNo->text());
    state.PauseTiming();
    if (road::RsHCur.recordCount() != apexes - 2) state.SkipWithError("a curve was added again");
    forms::unloadAll();
    state.ResumeTiming();
  }
  if (q.ui.messages) state.SkipWithError(q.ui.last.c_str());
}
BENCHMARK(BM_CurveWindowOpensAgain)->Arg(1002)->Arg(10002)->Unit(benchmark::kMillisecond);

// Calculate of every curve of the road through the engine, on the seeded bearings, radius 300
// and speed 60, each curve's apex chainage given.
void BM_CurvesCalculated(benchmark::State& state) {
  Quiet q;
  const int apexes = static_cast<int>(state.range(0));
  planbench::PlanProject project(apexes, kRoadSpacing);
  forms::FlexGrid g;
  plan::layOutApexGrid(g);
  plan::fillApexGrid(g, plan::readPlan(road::RsPlan));
  std::vector<plan::CurveInput> curves;
  for (const plan::CurveApex& a : plan::apexesToSeed(g))
    curves.push_back({"300", vb::CStr(a.backBearing), vb::CStr(a.foreBearing), "60", a.chainage, true});
  for (auto _ : state) {
    int designed = 0;
    for (const plan::CurveInput& in : curves) designed += plan::designCurve(in).ok();
    if (designed != apexes - 2) state.SkipWithError("a curve was refused");
  }
}
BENCHMARK(BM_CurvesCalculated)->Arg(1002)->Arg(10002)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
