// Writing a large statement cell by cell, saving it as .xlsx and reading it back.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "platform/sheet/reader.h"
#include "platform/sheet/workbook.h"

namespace {

// Fifteen cells a row, as an earthwork statement with gutters: values as number texts and
// formulas referring to the row above.
sheet::Workbook statement(int rows) {
  sheet::Workbook book;
  sheet::Worksheet& ws = book.activeSheet();
  ws.activate("A1").setValue("Bench project");
  ws.activate("A2").setValue("EARTH-WORK STATEMENT");
  ws.activeCell().setBold(true);
  // Data begins at row 5. Row r-1 holds the preceding station, which is what the ps references in
  // the formulas point to.
  for (int i = 0; i < rows; ++i) {
    const int r = i + 5;
    const std::string rs = std::to_string(r), ps = std::to_string(r - 1);
    // Column A is the distance in kilometres at 20 m steps: i = 3 gives 60 / 1000.0, written as
    // "0.060000". Dividing by 1000.0 keeps the fraction that an integer division would drop, and
    // column B multiplies the difference by 1000 to get 20 m back.
    ws.activate(r, 1).setValue(std::to_string(i * 20 / 1000.0));
    ws.activate(r, 3).setValue("12.345");
    ws.activate(r, 4).setValue("101.250");
    ws.activate(r, 5).setValue("3.25");
    ws.activate(r, 8).setValue("--");
    ws.activate(r, 11).setValue("0.125");
    ws.activate(r, 12).setValue("0.250");
    ws.activate(r, 13).setValue("=(K" + rs + "+L" + rs + ")");
    // The first data row has no station above it, so it gets eight cells and every later row the
    // full fifteen.
    if (i > 0) {
      ws.activate(r, 2).setValue("=(A" + rs + "-A" + ps + ")*1000");
      ws.activate(r, 6).setValue("=(E" + rs + "+E" + ps + ")/2");
      ws.activate(r, 7).setValue("=$B" + rs + "*F" + rs);
      ws.activate(r, 9).setValue("=(H" + rs + "+H" + ps + ")/2");
      ws.activate(r, 10).setValue("=$B" + rs + "*I" + rs);
      ws.activate(r, 14).setValue("=(M" + rs + "+M" + ps + ")/2");
      ws.activate(r, 15).setValue("=$B" + rs + "*N" + rs);
    }
  }
  ws.autoFit("B:O");
  return book;
}

// The process id keeps two bench programs running at once from overwriting or removing each
// other's file.
std::filesystem::path benchFile() {
  return std::filesystem::temp_directory_path() / ("sheet_bench_" + std::to_string(::getpid()) + ".xlsx");
}

// Each iteration builds a whole workbook and destroys it inside the timing. The rate counts rows,
// not cells.
void BM_WriteCells(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(statement(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteCells)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteAndSave(benchmark::State& state) {
  const auto file = benchFile();
  for (auto _ : state) {
    // The build is timed together with the save, so the cost of saving alone is roughly this
    // figure less that of BM_WriteCells.
    const auto saved = statement(static_cast<int>(state.range(0))).saveAs(file);
    if (!saved) state.SkipWithError(saved.error.c_str());
  }
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteAndSave)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadBack(benchmark::State& state) {
  const auto file = benchFile();
  // Saved once before the loop, so that only reading is timed; after a failure here the loop body
  // does not run.
  if (!statement(static_cast<int>(state.range(0))).saveAs(file)) state.SkipWithError("save failed");
  for (auto _ : state) benchmark::DoNotOptimize(sheet::XlsxReader(file).activeSheet());
  std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadBack)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
