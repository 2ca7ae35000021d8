// Filling and reading back a 10,000 x 8 grid: the size of a long batch of sections.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "platform/forms/flexgrid.h"
#include "platform/forms/gridview.h"

namespace {

constexpr int kRows = 10000, kCols = 8;

void fillAndRead(forms::FlexGrid& g, benchmark::State& state) {
  g.setRows(1);
  g.setRows(kRows + 1);
  for (int r = 1; r <= kRows; ++r) {
    // The programs address cells through the current row and column.
    g.setRow(r);
    for (int c = 0; c < kCols; ++c) {
      g.setCol(c);
      g.setText(std::to_string(r * 10 + c));
    }
    if (r % 3 == 0) g.setCellBackColor(13158650);
  }
  size_t total = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kCols; ++c) total += g.textMatrix(r, c).size();
  benchmark::DoNotOptimize(total);
  state.counters["cells"] = kRows * kCols;
}

void BM_FillAndReadModel(benchmark::State& state) {
  for (auto _ : state) {
    forms::FlexGrid g(2, kCols, 1, 0);
    fillAndRead(g, state);
  }
}
BENCHMARK(BM_FillAndReadModel)->Unit(benchmark::kMillisecond);

void BM_FillAndReadWithView(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "forms_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);
  for (auto _ : state) {
    forms::FlexGridView g(2, kCols, 1, 0);
    g.resize(600, 400);
    g.show();
    fillAndRead(g, state);
    QApplication::processEvents();  // the view catches up once
  }
}
BENCHMARK(BM_FillAndReadWithView)->Unit(benchmark::kMillisecond);

}  // namespace
