// Loading a chainage of 40 readings into the main window, and saving it (with its layers and the
// volumes), on a generated project.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <cstdlib>

#include "bench/support/bench_project.h"
#include "bench/support/qt_bench_main.h"
#include "platform/dao/database.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;

namespace {

// Each benchmark builds its own two-chainage project, opens it through openWindow, which selects
// 01-000, and then drives the main window's handlers in the timed loop. Checks after the loop turn
// a load or save that did not take effect into a reported error, at no cost to the timing. This
// count sizes the CSect rows and the load check alike.
constexpr int kReadings = 40;

void fill(dao::Database& db) {
  dao::Recordset ls = db.openTable("LSect");
  // Both ends of the project's range need a row here, but only 01-000 gets readings and layers
  // below.
  for (const char* chn : {"01-000", "01-020"}) {
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("LfA", 12.5f);
    ls.set("LCamW", 3.5f);
    ls.set("RCamW", 3.5f);
    ls.set("LRW", 5.0f);
    ls.set("RRW", 5.0f);
    ls.set("TKPer", 1);
    ls.set("SElev", "N");
    ls.update();
  }
  dao::Recordset cs = db.openTable("CSect");
  for (int i = 0; i < kReadings; ++i) {
    cs.addNew();
    cs.set("Chn", "01-000");
    // With 40 readings, i = 0 is the centre, 1 to 20 go left and 21 to 39 right.
    cs.set("Side", i == 0 ? "C" : i <= kReadings / 2 ? "L" : "R");
    cs.set("Oft", static_cast<float>(i == 0 ? 0 : (i % (kReadings / 2)) * 1.5));
    cs.set("Grl", 100.0f + static_cast<float>(i % 7) * 0.35f);
    cs.set("Frl", 101.0f);
    cs.set("Area", i % 3 ? 0.5f : 0.0f);
    cs.set("Calc", i % 5 == 0 && i > 0);
    cs.update();
  }
  dao::Recordset nl = db.openTable("NLay");
  nl.addNew();
  nl.set("Chn", "01-000");
  for (int k = 0; k < 10; ++k) {
    std::string L = "L" + std::to_string(k);
    // L0 to L3 are switched on; L4 to L9 are stored but off.
    nl.set(L, k < 4);
    nl.set(L + "n", "Layer " + std::to_string(k));
    nl.set(L + "h", 0.1f);
    if (k < 9) {
      nl.set(L + "wl", 3.5f);
      nl.set(L + "wr", 3.5f);
    }
    nl.set(L + "Cr", 256);
  }
  nl.update();
}

struct Generated : benchsupport::BenchProject {
  Generated() : BenchProject("P", fill, "01-000", "01-020") {}
};

// Selects the chainage without loading it: callers must still run DoubleClick.
frmMain& openWindow(Generated& g) {
  frmMain& w = forms::get<frmMain>();
  w.openProject(g.project.string());
  for (int i = 0; i < w.lstChn->listCount(); ++i)
    if (w.lstChn->list(i) == "01-000") w.lstChn->setListIndex(i);
  return w;
}

void BM_LoadChainageOfFortyReadings(benchmark::State& state) {
  Generated g;
  forms::QuietUi ui(forms::Answer::Yes);
  forms::Ui* previous = forms::installUi(&ui);
  frmMain& w = openWindow(g);
  for (auto _ : state) {
    w.DoubleClick();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.MSFG->rows());
  }
  // The grid has one row beyond the readings, so a whole load gives 41.
  if (w.MSFG->rows() != kReadings + 1) state.SkipWithError("the section did not load whole");
  forms::unloadAll();
  road::closeProject();
  // The installed pointer refers to the local ui, so the previous one must return before this
  // function ends.
  forms::installUi(previous);
}
BENCHMARK(BM_LoadChainageOfFortyReadings)->Unit(benchmark::kMillisecond);

void BM_SaveChainageOfFortyReadings(benchmark::State& state) {
  Generated g;
  forms::QuietUi ui(forms::Answer::Yes);
  forms::Ui* previous = forms::installUi(&ui);
  frmMain& w = openWindow(g);
  w.DoubleClick();
  w.AskUser = false;
  for (auto _ : state) {
    // Enb runs before every save with the clock stopped, so only the save and its pending events
    // are timed.
    state.PauseTiming();
    w.Enb();
    state.ResumeTiming();
    w.cmdSave_Click();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.editMode());
  }
  // Edit mode still on after the last save is taken as a failed store.
  if (w.editMode()) state.SkipWithError("the section was not stored");
  forms::unloadAll();
  road::closeProject();
  forms::installUi(previous);
}
BENCHMARK(BM_SaveChainageOfFortyReadings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
