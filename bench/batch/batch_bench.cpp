// The batch run (check and save, no drawing) over a generated project of 10,000 (or
// BATCH_SECTIONS) cross-sections of 30 readings each, headless, against the storage floor: the same rows
// written straight through the database engine in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/batch/storage_floor.h"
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

using benchsupport::chainageText;

// BATCH_SECTIONS=n chooses the project's size: 10,000 sections unless it names another.
int sectionCount() {
  const char* n = std::getenv("BATCH_SECTIONS");
  const int count = n ? std::atoi(n) : 0;
  return count > 0 ? count : 10000;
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
  explicit Generated(int n)
      : BenchProject(
            "Big", [n](dao::Database& db) { fill(db, n); }, chainageText(0), chainageText((n - 1) * 20)),
        count(n) {}
};

// The batch's wall time is the benchmark's time; the floor is written after it from the rows
// the batch stored, and the counters give both and their ratio.
void BM_BatchCheckAndSave(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Generated g(count);
    forms::QuietUi ui;
    forms::Ui* previous = forms::installUi(&ui);
    frmMain& w = forms::get<frmMain>();
    if (!w.openProject(g.project.string())) state.SkipWithError("project did not open");
    w.mnuAuto_Click();
    w.cboFrChn->setListIndex(0);
    w.cboToChn->setListIndex(w.cboToChn->listCount() - 1);

    const double cpuStart = benchsupport::processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    w.cmdStart_Click();
    const double batch = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double batchCpu = benchsupport::processCpuSeconds() - cpuStart;
    state.SetIterationTime(batch);

    state.counters["failed"] = static_cast<double>(w.BatchFailures.size());
    state.counters["messages"] = ui.messages;
    forms::unloadAll();
    road::closeProject();
    QApplication::processEvents();
    forms::installUi(previous);

    // BATCH_DUMP=prefix writes the stored project to prefix.<sections>, for comparing two trees.
    if (const char* dump = std::getenv("BATCH_DUMP"))
      benchsupport::dumpProject(g.project / "Road.mdb", dbkeys::password(dbkeys::Key::Project),
                                std::string(dump) + "." + std::to_string(count));
    const benchsupport::FloorRun floor = benchsupport::writeStorageFloor(
        g.project / "Road.mdb", fs::path(ROAD_PROGRAM_DIR) / "Rod.mdb",
        g.tmp.path().toStdString() + "/floor.mdb", dbkeys::password(dbkeys::Key::Project));
    state.counters["sections"] = count;
    state.counters["batch_s"] = batch;
    state.counters["floor_s"] = floor.seconds;
    state.counters["ratio"] = batch / floor.seconds;
    state.counters["batch_cpu_s"] = batchCpu;
    state.counters["floor_cpu_s"] = floor.cpuSeconds;
    state.counters["ms_a_section"] = batch * 1000 / count;
    state.counters["floor_rows"] = static_cast<double>(floor.rows);
  }
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(sectionCount()); }
BENCHMARK(BM_BatchCheckAndSave)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
