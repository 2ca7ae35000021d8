// Reading a point file of 1,000,000 lines: from the file's bytes to Orgn stored, the grid of the
// points filled (the model) and the remark list made; and a file whose last line is bad.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/support/file_cache.h"
#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"
#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/schema/schema.h"
#include "totalstation/mdlstation.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 1000000;

// National-grid coordinates near 500,000 and 200,000 with three decimals.
std::string pointFile(bool badLastLine) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(0, 2000);
  const char* remarks[] = {"GL", "CL", "EDGE", "TREE", "DRAIN"};
  std::string s;
  s.reserve(static_cast<size_t>(kLines) * 48);
  char buf[96];
  for (int i = 1; i <= kLines; ++i) {
    int n = std::snprintf(buf, sizeof buf, "%d,%.3f,%.3f,%.3f,%s\r\n", i, 500000 + d(rng), 200000 + d(rng),
                          100 + d(rng) / 100, remarks[i % 7 == 0 ? i % 5 : 0]);
    s.append(buf, static_cast<size_t>(n));
  }
  if (badLastLine) s += "1000001,500000.000\r\n";
  return s;
}

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct Folder {
  fs::path dir;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "tsbench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    sys::setProgramFolder(dir);
    auto main = dao::Database::create(dir / "main.mdb", dbkeys::password(dbkeys::Key::Converter));
    for (const auto& t : schema::converterTables()) main.createTable(t);
    main.close();
    auto rod = dao::Database::create(dir / "Rod.mdb", dbkeys::password(dbkeys::Key::Project));
    for (const auto& t : schema::projectTemplateTables()) rod.createTable(t);
    rod.close();
    tostavi::openStation();
  }
  ~Folder() {
    tostavi::closeStation();
    sys::setProgramFolder({});
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_ReadMillionPoints(benchmark::State& state) {
  Folder f;
  const fs::path file = f.dir / "points.csv";
  std::ofstream(file, std::ios::binary) << pointFile(false);
  for (auto _ : state) {
    forms::FlexGrid grid(2, 5, 1, 0);
    long before = rssKb();
    auto load = tostavi::loadPoints(tostavi::pointFileBytes(file), grid);
    if (load.fault || grid.rows() != kLines + 1 || load.remarks.size() != 5) state.SkipWithError("bad read");
    state.counters["grid_MB"] = static_cast<double>(rssKb() - before) / 1024;
  }
}
// CPU: of every thread, the writer's too. Warm: the file was just written, so its pages are in
// the kernel's cache, as when a user reads a file the instrument's software has just saved.
BENCHMARK(BM_ReadMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

// The same read with the file's pages dropped from the cache before each iteration, as the
// first read of a file copied in earlier; `cached` is the share of its pages still cached then
// (0: the read was cold).
void BM_ReadMillionPointsCold(benchmark::State& state) {
  Folder f;
  const fs::path file = f.dir / "points.csv";
  std::ofstream(file, std::ios::binary) << pointFile(false);
  double cached = 0;
  for (auto _ : state) {
    state.PauseTiming();
    cached = std::max(cached, benchsupport::dropFromFileCache(file));
    forms::FlexGrid grid(2, 5, 1, 0);
    state.ResumeTiming();
    auto load = tostavi::loadPoints(tostavi::pointFileBytes(file), grid);
    if (load.fault || grid.rows() != kLines + 1 || load.remarks.size() != 5) state.SkipWithError("bad read");
  }
  state.counters["cached"] = cached;
}
BENCHMARK(BM_ReadMillionPointsCold)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

// The three parts of a read, alone.
void BM_ParseOnly(benchmark::State& state) {
  const std::string bytes = pointFile(false);
  for (auto _ : state) benchmark::DoNotOptimize(tostavi::readPointFile(bytes));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreOnly(benchmark::State& state) {
  Folder f;
  auto file = tostavi::readPointFile(pointFile(false));
  for (auto _ : state) tostavi::writeOrgn(file.points);
}
BENCHMARK(BM_StoreOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridOnly(benchmark::State& state) {
  auto file = tostavi::readPointFile(pointFile(false));
  for (auto _ : state) {
    forms::FlexGrid grid(2, 5, 1, 0);
    tostavi::fillPointGrid(grid, file.points);
  }
}
BENCHMARK(BM_GridOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MillionLinesTheLastBad(benchmark::State& state) {
  Folder f;
  const std::string bytes = pointFile(true);
  forms::FlexGrid grid(2, 5, 1, 0);
  for (auto _ : state) {
    auto load = tostavi::loadPoints(bytes, grid);
    if (!load.fault || load.fault->line != kLines + 1) state.SkipWithError("fault not found");
  }
}
BENCHMARK(BM_MillionLinesTheLastBad)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

}  // namespace
