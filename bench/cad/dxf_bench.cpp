// Saving and loading a large drawing: 10,000 layers with 50 entities each.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/cad/document.h"

namespace {

std::filesystem::path benchFile() { return std::filesystem::temp_directory_path() / "cad_bench_big.dxf"; }

// Adds layers times perLayer entities, cycling through five kinds, so 50 a layer gives ten of each
// and 10,000 layers give 500,000 entities. DASHED is loaded first because the polylines name it.
std::unique_ptr<cad::Document> bigDrawing(int layers, int perLayer) {
  auto doc = std::make_unique<cad::Document>();
  doc->linetypes().load("DASHED");
  auto& ms = doc->modelSpace();
  for (int l = 0; l < layers; ++l) {
    char name[32];
    // Layer 1234 becomes "01-234", so each layer gets a name of its own.
    std::snprintf(name, sizeof name, "%02d-%03d", l / 1000, l % 1000);
    doc->layers().add(name);
    // The add calls below name no layer, so the active one has to be switched before them.
    doc->setActiveLayer(name);
    for (int i = 0; i < perLayer; ++i) {
      double x = i * 1.5;
      switch (i % 5) {
        case 0:
          ms.addLightWeightPolyline({x, 0, x + 1, 1, x + 2, 0.5, x + 3, 2}).setLinetype("DASHED");
          break;
        case 1: {
          auto& t = ms.addText("102.345", {x, -1, 0}, 0.2);
          // A quarter turn in radians.
          t.rotation = 1.5707963267948966;
          t.widthFactor = 0.81;
          t.setColor(3);
          break;
        }
        case 2:
          ms.addMText({x, 9.5, 0}, 25, "Filling = 10.8 Sqm.").attachmentPoint = 4;
          break;
        case 3:
          ms.addCircle({x, 2, 0}, 0.075);
          break;
        default:
          ms.addPoint({x, -1.2, 0});
          break;
      }
    }
  }
  return doc;
}

// The drawing is built before the loop, so only the save is timed.
void BM_SaveBigDrawing(benchmark::State& state) {
  auto doc = bigDrawing(10000, 50);
  for (auto _ : state) doc->saveAs(benchFile());
  state.counters["entities"] = doc->modelSpace().count();
  state.counters["MB"] = std::filesystem::file_size(benchFile()) / 1e6;
}
BENCHMARK(BM_SaveBigDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadBigDrawing(benchmark::State& state) {
  // Uses the file the save benchmark leaves behind, or writes one outside the timing. An existing
  // file is loaded as it stands, so delete it after changing bigDrawing when running this
  // benchmark alone.
  if (!std::filesystem::exists(benchFile())) bigDrawing(10000, 50)->saveAs(benchFile());
  for (auto _ : state) {
    // The document is destroyed at the end of each pass, so the time includes freeing it.
    auto doc = cad::Document::load(benchFile());
    benchmark::DoNotOptimize(doc->modelSpace().count());
  }
}
BENCHMARK(BM_LoadBigDrawing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
