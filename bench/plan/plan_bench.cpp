// The plan window on a generated project of 1,000 and 10,000 apexes: opening it (the stored plan
// read into the grid and recomputed) and saving it (the table rewritten in one transaction); and
// the plan of a road of 1,000 and 10,000 chainages with an apex at each drawn into LRod.dxf.
// The horizontal-curve window on a road of 200 km with 1,002 apexes: opening it on a project
// without curves (1,000 seeded into a new HCur) and again (every curve found), and the 1,000
// curves calculated through the engine. The setting-out of 100 and 1,000 generated curves: their
// elements, offset tables and comma-separated sheets.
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
#include "roaddesign/plan/settingout.h"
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
  for (const plan::CurveApex& a : plan::curveSeed(g, "60", "300").apexes)
    curves.push_back({"300", vb::CStr(a.backBearing), vb::CStr(a.foreBearing), "60", a.chainage, true});
  for (auto _ : state) {
    int designed = 0;
    for (const plan::CurveInput& in : curves) designed += plan::designCurve(in).ok();
    if (designed != apexes - 2) state.SkipWithError("a curve was refused");
  }
}
BENCHMARK(BM_CurvesCalculated)->Arg(1002)->Arg(10002)->Unit(benchmark::kMillisecond);

// The setting-out of `n` generated curves of a road: radius 30 to 1,000 m, deviation 5 to 120
// degrees and speed 30 to 100 km/h spread over their ranges, the transition length by the curve
// window's rule with the second criterion; curves the curve window refuses (the transitions alone
// turning more than the deviation) are skipped. For each: the elements, both offset tables at an
// interval of 1.00 and the sheet's text.
void BM_CurvesSetOut(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<plan::CurveToSetOut> curves;
  for (int i = 0; i < n; ++i) {
    plan::CurveToSetOut c;
    c.radius = 30.0f + static_cast<float>((i * 37) % 971);
    c.deviation = 5.0f + static_cast<float>((i * 53) % 116);
    const int speed = 30 + (i * 11) % 71;
    c.transition = plan::transitionLength(speed, c.radius, true);
    if (2 * plan::curveElements(c.radius, c.deviation, c.transition).phi > c.deviation) continue;
    c.superElevation = plan::superElevationText(std::to_string(speed), vb::CStr(c.radius));
    c.interval = "1.00";
    c.apexChainage = "00-500";
    curves.push_back(c);
  }
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const plan::CurveToSetOut& c : curves) {
      const plan::CurveSettingOut s = plan::curveSettingOut(c);
      const plan::OffsetTables t = plan::offsetTables(s.input);
      bytes += plan::settingOutSheet(s.texts, plan::transitionGrid(t), plan::arcGrid(t)).size();
    }
  }
  state.counters["curves"] = static_cast<double>(curves.size());
  state.counters["sheet_bytes"] = static_cast<double>(bytes);
  state.SetComplexityN(n);
}
BENCHMARK(BM_CurvesSetOut)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
