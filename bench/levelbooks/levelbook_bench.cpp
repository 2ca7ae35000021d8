// Generating the field book of a 10,000-point table and saving it as .xlsx.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/sheet/workbook.h"
#include "roaddesign/levelbooks/cellwriter.h"
#include "roaddesign/levelbooks/levelbook.h"

namespace {

// 1,000 chainages 20 m apart with ten readings each; the centre line climbs and falls by several
// staffs and the cross fall is steep, so rising, falling and distance change points all occur.
std::vector<levelbooks::TableLine> table() {
  std::vector<levelbooks::TableLine> t;
  t.push_back({{"SNo", "Chn", "Left", "Cen", "Right", "GRL", "FRL"}, false});
  int sno = 0;
  for (int i = 0; i < 1000; ++i) {
    char chn[16];
    std::snprintf(chn, sizeof chn, "%02d-%03d", i * 20 / 1000, i * 20 % 1000);
    const double centre = 100 + 15 * std::sin(i / 40.0) + 6 * std::sin(i / 7.0);
    for (int k = 0; k < 10; ++k) {
      const int side = k == 0 ? 0 : (k <= 5 ? -k : k - 5);  // the centre, five left, four right
      const double level = centre + side * 0.9;
      char lv[32], oft[16];
      std::snprintf(lv, sizeof lv, "%.3f", level);
      std::snprintf(oft, sizeof oft, "%d", std::abs(side) * 3);
      levelbooks::TableLine line{{std::to_string(++sno), chn, side < 0 ? oft : "", side == 0 ? "0" : "",
                                  side > 0 ? oft : "", lv, lv},
                                 k == 9};
      t.push_back(std::move(line));
    }
  }
  return t;
}

void BM_GenerateAndSave(benchmark::State& state) {
  const auto t = table();
  QTemporaryDir tmp;
  const std::filesystem::path file = std::filesystem::path(tmp.path().toStdString()) / "FieldBook1.xlsx";
  int changePoints = 0;
  for (auto _ : state) {
    // Each iteration draws the same numbers, so every run and iteration does the same work.
    levelbooks::Rnd random(1);
    const auto result = levelbooks::levelBook(t, {}, [&] { return random(); });
    sheet::Workbook book;
    levelbooks::CellWriter w(book);
    for (const auto& c : result.cells) w.eX11(c.row, c.column, c.flag, c.value, c.bold, c.result);
    if (!book.saveAs(file)) state.SkipWithError("save failed");
    changePoints = result.lastRow - 2 - static_cast<int>(t.size() - 1);
  }
  state.counters["change_points"] = changePoints;
}
BENCHMARK(BM_GenerateAndSave)->Unit(benchmark::kMillisecond);

void BM_GenerateOnly(benchmark::State& state) {
  const auto t = table();
  for (auto _ : state) {
    levelbooks::Rnd random(1);
    benchmark::DoNotOptimize(levelbooks::levelBook(t, {}, [&] { return random(); }));
  }
}
BENCHMARK(BM_GenerateOnly)->Unit(benchmark::kMillisecond);

}  // namespace
