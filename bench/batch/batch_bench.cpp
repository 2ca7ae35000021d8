// The batch run (check and save, no drawing) over a generated project of 10,000 cross-sections
// of 30 readings each, headless.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "bench/support/bench_project.h"
#include "platform/dao/database.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;

namespace {

using benchsupport::chainageText;

int sectionCount() {
  const char* n = std::getenv("BATCH_SECTIONS");
  return n ? std::atoi(n) : 10000;
}

// A project of sections every 20 m: the centre, 14 readings on the left and 15 on the right over
// an undulating ground, the centre formation alternately above and below the ground, widths and
// the default design values; a tmp.tmp naming the whole range.
void fill(dao::Database& db, int count) {
  dao::Recordset ls = db.openTable("LSect");
  dao::Recordset cs = db.openTable("CSect");
  auto reading = [&](const std::string& chn, const char* side, float oft, float grl, float frl) {
    cs.addNew();
    cs.set("Chn", chn);
    cs.set("Side", side);
    cs.set("Oft", oft);
    cs.set("Grl", grl);
    cs.set("Frl", frl);
    cs.set("Calc", false);
    cs.update();
  };
  for (int i = 0; i < count; ++i) {
    const std::string chn = chainageText(i * 20);
    const float ground = 100.0f + static_cast<float>(i % 37) * 0.05f;
    const float frl = ground + (i % 2 == 0 ? 0.4f : -0.6f);
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("Grl", ground);
    ls.set("Frl", frl);
    ls.set("LRW", 3.75f);
    ls.set("RRW", 3.75f);
    // The window's default design values.
    ls.set("TKPer", 1);
    ls.set("CamPer", 3.0f);
    ls.set("ShdPer", 5.0f);
    for (const char* f : {"LCam", "RCam", "LCamH", "RCamH"}) ls.set(f, 0.09f);
    for (const char* f : {"LCamW", "RCamW"}) ls.set(f, 1.875f);
    for (const char* f : {"LExCrW", "RExCrW"}) ls.set(f, 1.8f);
    for (const char* f : {"DrnTWid", "RGIS", "LGOS", "RGOS", "DrnWid", "RGW"}) ls.set(f, 0.5f);
    for (const char* f : {"DrnDep", "RGD"}) ls.set(f, 1.0f);
    ls.set("SElev", "N");
    ls.set("CSlp", 1.0f);
    ls.set("FSlp", 2.0f);
    ls.set("LG", true);
    ls.set("RG", true);
    ls.update();
    reading(chn, "C", 0, ground, frl);
    for (int k = 1; k <= 14; ++k)
      reading(chn, "L", 1.5f * static_cast<float>(k), ground + 0.03f * static_cast<float>(k % 5), 0);
    for (int k = 1; k <= 15; ++k)
      reading(chn, "R", 1.4f * static_cast<float>(k), ground - 0.02f * static_cast<float>(k % 4), 0);
  }
}

struct Generated : benchsupport::BenchProject {
  int count;
  Generated(int n = sectionCount())
      : BenchProject(
            "Big", [n](dao::Database& db) { fill(db, n); }, chainageText(0), chainageText((n - 1) * 20)),
        count(n) {}
};

void BM_BatchCheckAndSave(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Generated g;
    forms::QuietUi ui;
    forms::Ui* previous = forms::installUi(&ui);
    frmMain& w = forms::get<frmMain>();
    if (!w.openProject(g.project.string())) state.SkipWithError("project did not open");
    w.mnuAuto_Click();
    w.cboFrChn->setListIndex(0);
    w.cboToChn->setListIndex(w.cboToChn->listCount() - 1);
    state.ResumeTiming();

    w.cmdStart_Click();

    state.PauseTiming();
    state.counters["sections"] = g.count;
    state.counters["failed"] = static_cast<double>(w.BatchFailures.size());
    state.counters["messages"] = ui.messages;
    forms::unloadAll();
    road::closeProject();
    QApplication::processEvents();
    forms::installUi(previous);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BatchCheckAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
