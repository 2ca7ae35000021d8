// The earthwork statement over 10,000 chainages of 40 readings with gutters: Show from the button
// to the filled grid on screen, the workbook of that statement from the grid copy to the saved
// file, and the bare range read that Show cannot do without.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bench/support/bench_project.h"
#include "bench/support/file_cache.h"
#include "bench/support/qt_bench_main.h"
#include "platform/dao/database.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/window.h"
#include "platform/sheet/show.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/frmstmtlyr.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/project/layout.h"

namespace {

using benchsupport::chainageText;

constexpr int kChainages = 10000;
constexpr int kReadingsASide = 20;  // with the centre and the gutter corners about 40 a section

void fill(dao::Database& db) {
  dao::Recordset ls = db.openTable("LSect");
  dao::Recordset cs = db.openTable("CSect");
  dao::Recordset nl = db.openTable("NLay");
  for (int i = 0; i < kChainages; ++i) {
    const std::string chn = chainageText(i * 20);
    const bool cutting = (i / 7) % 2 == 1;
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("Grl", 100.0f);
    ls.set("Frl", cutting ? 99.0f : 100.6f);
    ls.set("LcA", cutting ? 5.5f + i % 3 : 0.0f);
    ls.set("RcA", cutting ? 4.25f : 0.0f);
    ls.set("LfA", cutting ? 0.0f : 7.5f + i % 5);
    ls.set("RfA", cutting ? std::string("0") : std::to_string(6 + i % 4));
    ls.set("LGA", cutting ? 0.42f : 0.0f);
    ls.set("RGA", cutting ? 0.42f : 0.0f);
    ls.set("LRW", 5.0f);
    ls.set("RRW", 5.0f);
    ls.set("DrnDep", 0.6f);
    ls.set("DrnTWid", 1.0f);
    ls.set("RGD", 0.6f);
    ls.set("RGIS", 1.0f);
    ls.update();
    auto reading = [&](const char* side, float oft, float frl) {
      cs.addNew();
      cs.set("Chn", chn);
      cs.set("Side", side);
      cs.set("Oft", oft);
      cs.set("Grl", 100.0f);
      cs.set("Frl", frl);
      cs.update();
    };
    // Four pavement layers in use, a fifth switched off with an old area.
    nl.addNew();
    nl.set("Chn", chn);
    for (int k = 0; k < 5; ++k) {
      const std::string l = "L" + std::to_string(k);
      nl.set(l, k < 4);
      nl.set(l + "n", "Layer " + std::to_string(k + 1));
      nl.set(l + "a", 0.5f + 0.25f * static_cast<float>(k + i % 3));
    }
    nl.update();
    reading("C", 0, cutting ? 99.0f : 100.6f);
    for (const char* side : {"L", "R"})
      for (int k = 1; k <= kReadingsASide; ++k)
        reading(side, static_cast<float>(k) * 0.8f, k <= 8 ? 99.0f - 0.01f * k : 0.0f);
  }
}

struct Generated : benchsupport::BenchProject {
  Generated() : BenchProject("Big", fill, chainageText(0), chainageText((kChainages - 1) * 20)) {}
};

Generated& generated() {
  static Generated g;
  return g;
}

const std::string kFrom = chainageText(0), kTo = chainageText((kChainages - 1) * 20);

// The generated project open in the main window and the statement window on its whole range,
// with a quiet Ui and a launcher that opens nothing; all closed again at the end.
struct Session {
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  sheet::Launcher launcher = sheet::setLauncher([](const std::filesystem::path&) { return true; });
  frmStmt* w = nullptr;

  explicit Session(benchmark::State& state) {
    if (!forms::get<frmMain>().openProject(generated().project.string()))
      state.SkipWithError("project did not open");
    w = &forms::get<frmStmt>();
    w->cboFrChn->setText(kFrom);
    w->cboToChn->setText(kTo);
    w->show();
  }
  ~Session() {
    forms::unloadAll();
    road::closeProject();
    QApplication::processEvents();
    sheet::setLauncher(launcher);
    forms::installUi(previous);
  }
};

// The first Show after opening the project, as the user meets it: the statement window runs Show
// when it opens, so the timing is the window's opening (its load with Show, then the pending
// repaint) on a project just opened in the main window, on a fresh connection, after the database
// file's pages were dropped from the kernel's cache (`cached`: the share still cached then; 0 is
// a cold read). The main window's opening is not timed.
void BM_StatementFirstShowAfterOpening(benchmark::State& state) {
  const std::filesystem::path db = generated().project / "Road.mdb";
  double cached = 0;
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  sheet::Launcher launcher = sheet::setLauncher([](const std::filesystem::path&) { return true; });
  for (auto _ : state) {
    state.PauseTiming();
    cached = std::max(cached, benchsupport::dropFromFileCache(db));
    if (!forms::get<frmMain>().openProject(generated().project.string()))
      state.SkipWithError("project did not open");
    QApplication::processEvents();
    state.ResumeTiming();
    frmStmt& w = forms::get<frmStmt>();
    w.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.MSFGS->rows());
    state.PauseTiming();
    forms::unloadAll();
    road::closeProject();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  sheet::setLauncher(launcher);
  forms::installUi(previous);
  state.counters["cached"] = cached;
}
BENCHMARK(BM_StatementFirstShowAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(5);

// Show again on the same connection: the pages the first Show read are in its cache.
void BM_StatementShowRepeated(benchmark::State& state) {
  Session s(state);
  s.w->chkImagine->setValue(1);
  s.w->cmdShow_Click();
  QApplication::processEvents();
  for (auto _ : state) {
    s.w->cmdShow_Click();
    QApplication::processEvents();
    benchmark::DoNotOptimize(s.w->MSFGS->rows());
  }
}
BENCHMARK(BM_StatementShowRepeated)->Unit(benchmark::kMillisecond);

void BM_StatementWorkbookOfTenThousandChainages(benchmark::State& state) {
  Session s(state);
  s.w->chkGutter->setValue(1);
  s.w->chkGFrl->setValue(1);
  s.w->cmdShow_Click();
  for (auto _ : state) {
    s.w->cmdExport_Click();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_StatementWorkbookOfTenThousandChainages)->Unit(benchmark::kMillisecond);

// The floor: the bare range query over LSect, walked to its end.
void BM_StatementRangeReadAlone(benchmark::State& state) {
  Session s(state);
  for (auto _ : state) {
    dao::Recordset rs =
        road::DbRoad.openQuery("SELECT * FROM LSect WHERE Chn >= ? AND Chn <= ? ORDER BY Chn", {kFrom, kTo});
    long n = 0;
    for (; !rs.eof(); rs.moveNext()) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_StatementRangeReadAlone)->Unit(benchmark::kMillisecond);

// The floor under the first Show's reading of the readings: the same query over CSect stepped to
// its end without reading a field, on a fresh connection whose key is already derived, with the
// file's pages dropped from the kernel's cache (cold), as the first Show meets them.
void BM_StatementReadingsScanColdFloor(benchmark::State& state) {
  const std::filesystem::path file = generated().project / "Road.mdb";
  double cached = 0;
  long rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cached = std::max(cached, benchsupport::dropFromFileCache(file));
    dao::Database db = road::openProjectDb(file);
    db.openQuery("SELECT count(*) FROM sqlite_master");
    state.ResumeTiming();
    rows = db.forEachRow("SELECT Chn, Side, Oft, Grl, Frl FROM CSect NOT INDEXED WHERE Chn >= ? AND Chn <= ?",
                         {kFrom, kTo}, [](const dao::QueryRow&) { return true; });
    state.PauseTiming();
    db.close();
    state.ResumeTiming();
  }
  state.counters["cached"] = cached;
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_StatementReadingsScanColdFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

// Show's parts: the rows and readings read, then the statement worked out into a grid.
void BM_StatementInputRead(benchmark::State& state) {
  Session s(state);
  for (auto _ : state) benchmark::DoNotOptimize(road::readStatementInput(road::DbRoad, kFrom, kTo).size());
}
BENCHMARK(BM_StatementInputRead)->Unit(benchmark::kMillisecond);

void BM_StatementEngineAndGrid(benchmark::State& state) {
  Session s(state);
  const road::StatementInput in = road::readStatementInput(road::DbRoad, kFrom, kTo);
  forms::FlexGrid grid;
  road::layOutStatementGrid(grid);
  road::StatementOptions o;
  o.imagine = true;
  for (auto _ : state) {
    road::fillStatementGrid(grid, road::makeStatement(in, o));
    benchmark::DoNotOptimize(grid.rows());
  }
}
BENCHMARK(BM_StatementEngineAndGrid)->Unit(benchmark::kMillisecond);

// The layer statement's Show: the bound query over NLay, the statement of four layers and the
// grid filled with redraw off, on screen.
void BM_LayerStatementOverTenThousandChainages(benchmark::State& state) {
  Session s(state);
  frmStmtLyr& w = forms::get<frmStmtLyr>();
  w.cboFrChn->setText(kFrom);
  w.cboToChn->setText(kTo);
  w.show();
  for (auto _ : state) {
    w.cmdShow_Click();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.MSFG->rows());
  }
}
BENCHMARK(BM_LayerStatementOverTenThousandChainages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
