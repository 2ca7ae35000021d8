// Drawing every section of a generated project through the Draw engine into one drawing, in the
// batch form and in the single-use form of the layer step, then saving the DXF once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/cad/document.h"
#include "roaddesign/sectiondraw/draw.h"
#include "shared/numbers/vb.h"

namespace {

using namespace sectiondraw;

// Section k: 14 left and 15 right readings around the centre, in filling for even k and in
// cutting for odd k, every fifth reading inserted by the program, both lines dashed.
Section makeSection(int k) {
  Section s;
  char chn[32];
  std::snprintf(chn, sizeof chn, "%02d-%03d", k / 1000, k % 1000);
  s.settings.chainage = chn;
  s.settings.datum = "95";
  s.settings.highLevel = 102;
  s.settings.keepDistance = 1;
  s.settings.dashedGround = s.settings.dashedFormation = 1;
  s.settings.colours = {"1", "2", "3", "4", "5", "6", "ByLayer"};
  const double frl = k % 2 == 0 ? 100.6 : 99.4;
  s.rows.push_back({"Centr", {0, 100, frl, k % 2 == 0 ? 0.6 : 0, k % 2 == 0 ? 0 : 0.6, 0}, 1});
  for (const char* side : {"Left", "Right"}) {
    const int n = side[0] == 'L' ? 14 : 15;
    for (int i = 1; i <= n; ++i) {
      const double off = i * 0.9;
      const double grl = 100 - 0.02 * i;
      const double f = off <= 6 ? frl - 0.03 * off : 0;
      const double d = f - grl;
      s.rows.push_back(
          {side, {off, grl, f, f != 0 && d > 0 ? d : 0, f != 0 && d < 0 ? -d : 0, 1.5}, i % 5 == 0 ? 2 : 1});
    }
  }
  // The working strip by strip, and four pavement layers with their area texts.
  s.area.option = 0;
  s.area.labels = {"4.2", "4.6", "8.8", "1.1", "1.3", "2.4"};
  s.area.gutter = "0.5";
  PavementPanels& p = s.pavement;
  p.centreFrl = vb::CStr(frl);
  p.formationLeft = p.formationRight = "6";
  p.carriageway = {"3.5", "3.5"};
  p.camber = {"2.5", "2.5"};
  p.shoulderSlope = {"4", "4"};
  p.shoulderHeight = {"0.2", "0.2"};
  p.withArea = 1;
  p.rows[0] = {1, "0.04", "3.5", "3.5", "BC", "1", "0.28"};
  p.rows[1] = {1, "0.075", "3.5", "3.5", "DBM", "2", "0.53"};
  p.rows[2] = {1, "0.25", "4", "4", "WMM", "3", "2"};
  p.rows[9] = {1, "0.2", "", "", "GSB", "4", "2.4"};
  return s;
}

void drawProject(benchmark::State& state, LayerForm form) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Section> sections;
  sections.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) sections.push_back(makeSection(k));
  const auto file = std::filesystem::temp_directory_path() / "sectiondraw_bench.dxf";
  for (auto _ : state) {
    auto doc = std::make_unique<cad::Document>();
    doc->layers().add("Notplot");
    doc->linetypes().load("DASHED");
    for (const Section& s : sections) {
      Result r = draw(*doc, s, form);
      benchmark::DoNotOptimize(r);
    }
    doc->saveAs(file);
    state.counters["entities"] = doc->modelSpace().count();
    // Freeing the drawing is not part of drawing it.
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["per_section"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  std::filesystem::remove(file);
}

void BM_DrawBatchForm(benchmark::State& state) { drawProject(state, LayerForm::Batch); }
void BM_DrawSingleUseForm(benchmark::State& state) { drawProject(state, LayerForm::SingleUse); }

BENCHMARK(BM_DrawBatchForm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawSingleUseForm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
