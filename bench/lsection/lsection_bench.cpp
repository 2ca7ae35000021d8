// The longitudinal-section window over a generated project of 10,000 chainages with 30 readings
// each: Show (the range query, the ordered read of the readings, the table and its grid on
// screen) and Draw L-Section (the sheet of the table drawn into LRod.dxf and saved), each over
// the first 2,500 and over all 10,000 chainages.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <filesystem>

#include "bench/support/bench_project.h"
#include "bench/support/qt_bench_main.h"
#include "platform/cad/application.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/window.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/roadsheet.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/project/acad.h"

namespace fs = std::filesystem;

namespace {

using benchsupport::chainageText;

constexpr int kChainages = 10000;
constexpr int kReadingsLeft = 14, kReadingsRight = 15;  // with the centre, 30 a chainage

// Chainages every 20 m, in runs of seven in bank and in cutting, formation 5 m a side with a
// gutter at 5.5 m, carriageway 3.5 m; the outer readings without formation.
void fill(dao::Database& db) {
  dao::Recordset ls = db.openTable("LSect");
  dao::Recordset cs = db.openTable("CSect");
  for (int i = 0; i < kChainages; ++i) {
    const std::string chn = chainageText(i * 20);
    const bool cutting = (i / 7) % 2 == 1;
    const float grl = 100 + 0.002f * static_cast<float>(i % 500);
    const float frl = grl + (cutting ? -0.8f : 0.6f);
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("Grl", grl);
    ls.set("Frl", frl);
    ls.set("LRW", 5.0f);
    ls.set("RRW", 5.0f);
    ls.set("DrnDep", 0.5f);
    ls.set("DrnTWid", 1.0f);
    ls.set("RGD", 0.5f);
    ls.set("RGIS", 1.0f);
    ls.set("LCamW", 3.5f);
    ls.set("RCamW", 3.5f);
    ls.update();
    auto reading = [&](const char* side, float oft, float g, float f) {
      cs.addNew();
      cs.set("Chn", chn);
      cs.set("Side", side);
      cs.set("Oft", oft);
      cs.set("Grl", g);
      cs.set("Frl", f);
      cs.update();
    };
    reading("C", 0, grl, frl);
    for (const char* side : {"L", "R"}) {
      const int n = side[0] == 'L' ? kReadingsLeft : kReadingsRight;
      for (int k = 1; k <= n; ++k) {
        const float oft = k == 7 ? 5.5f : k == 4 ? 3.5f : static_cast<float>(k) * 0.9f;
        reading(side, oft, grl + (cutting ? 0.05f : -0.05f) * static_cast<float>(k),
                k <= 8 ? frl - 0.02f * static_cast<float>(k) : 0.0f);
      }
    }
  }
}

struct Generated : benchsupport::BenchProject {
  Generated() : BenchProject("Big", fill, chainageText(0), chainageText((kChainages - 1) * 20)) {}
};

// Made once; the memory the generation used is handed back before anything is measured, as a
// program that opens the project finds it.
Generated& generated() {
  static Generated* g = [] {
    auto* made = new Generated;
    malloc_trim(0);
    return made;
  }();
  return *g;
}

// The generated project open in the main window and the longitudinal-section window on screen,
// with a quiet Ui; all closed again at the end.
struct Session {
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  frmLSect* w = nullptr;

  explicit Session(benchmark::State& state) {
    freshDrawing();
    if (!forms::get<frmMain>().openProject(generated().project.string()))
      state.SkipWithError("project did not open");
    w = &forms::get<frmLSect>();
    w->show();
    w->cboFrChn->setText(chainageText(0));
    w->cboToChn->setText(chainageText((static_cast<int>(state.range(0)) - 1) * 20));
  }
  ~Session() {
    forms::unloadAll();
    road::closeProject();
    cad::application().closeAll();
    QApplication::processEvents();
    forms::installUi(previous);
  }
  // LRod.dxf as a new project has it, nothing open.
  static void freshDrawing() {
    cad::application().closeAll();
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", generated().project / "LRod.dxf",
                  fs::copy_options::overwrite_existing);
  }
};

void BM_LSectShow(benchmark::State& state) {
  Session s(state);
  for (auto _ : state) {
    s.w->cmdShow_Click();
    QApplication::processEvents();
    benchmark::DoNotOptimize(s.w->MSFGS->rows());
  }
  if (s.w->MSFGS->rows() != state.range(0) + 1) state.SkipWithError("the table does not hold the range");
}
BENCHMARK(BM_LSectShow)->Arg(2500)->Arg(kChainages)->Unit(benchmark::kMillisecond);

void BM_LSectDrawAndSave(benchmark::State& state) {
  Session s(state);
  s.w->chkGut->setValue(1);
  s.w->chkNull->setValue(1);
  s.w->cmdShow_Click();
  for (auto _ : state) {
    state.PauseTiming();
    Session::freshDrawing();
    state.ResumeTiming();
    s.w->DrawSect();
    QApplication::processEvents();
  }
  if (s.ui.messages != 0) state.SkipWithError(s.ui.last.c_str());
  state.counters["entities"] = road::AcadDoc ? road::AcadDoc->modelSpace().count() : 0;
}
BENCHMARK(BM_LSectDrawAndSave)->Arg(2500)->Arg(kChainages)->Unit(benchmark::kMillisecond);

// The sheet alone: the same table drawn into a fresh copy of the template, neither bound nor
// saved (the template's loading and the freeing of the drawing not timed).
void BM_LSectSheetAlone(benchmark::State& state) {
  Session s(state);
  s.w->chkGut->setValue(1);
  s.w->chkNull->setValue(1);
  s.w->cmdShow_Click();
  lsection::SheetInput in;
  in.boxes.layerName = s.w->txtPLName->text();
  in.boxes.fromChn = s.w->cboFrChn->text();
  in.boxes.toChn = s.w->cboToChn->text();
  in.boxes.minLevel = s.w->lblMn->caption();
  in.boxes.maxLevel = s.w->lblMx->caption();
  in.boxes.datum = s.w->txtDtm->text();
  in.boxes.gutterLines = in.boxes.nullLines = 1;
  const forms::FlexGrid& g = *s.w->MSFGS;
  for (int r = 1; r < g.rows(); ++r) {
    lsection::TableRow row;
    for (int c = 0; c < lsection::kTableCols; ++c) row[static_cast<size_t>(c)] = g.textMatrix(r, c);
    in.rows.push_back(std::move(row));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = cad::Document::load(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf");
    state.ResumeTiming();
    benchmark::DoNotOptimize(lsection::drawRoadSheet(*doc, in).missed.size());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LSectSheetAlone)->Arg(2500)->Arg(kChainages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
