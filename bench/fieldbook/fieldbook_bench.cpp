// A generated field book of 100,000 readings (10,000 chainages of ten readings, a change point
// every 20 rows): opening it into the field-book window's grid, and saving it.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/qt_bench_main.h"
#include "fieldbook/chainage.h"
#include "fieldbook/frl.h"
#include "fieldbook/frmgrl.h"
#include "fieldbook/gridkeys.h"
#include "fieldbook/grlfile.h"
#include "fieldbook/mdltools.h"
#include "fieldbook/reduction.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"

namespace fs = std::filesystem;
using namespace fieldbook;

namespace {

constexpr int kChainages = 10000;
constexpr int kPerChainage = 10;

std::vector<Row> generatedRows() {
  std::vector<Row> rows;
  rows.reserve(kChainages * kPerChainage);
  rows.push_back({"00-000", "", "0", "", "1.525", "", "", "", "100.000", "BM"});
  for (int i = 0; rows.size() < static_cast<size_t>(kChainages * kPerChainage); ++i) {
    int chn = (i / kPerChainage) * 20;
    if (rows.size() % 20 == 0) {
      rows.push_back({"CP", "", "", "", "1.105", "", "0.985", "", "", ""});
      continue;
    }
    Row r{ChnStr(static_cast<float>(chn)), "", "", "", "", "", "", "", "", ""};
    int k = i % kPerChainage;
    if (k == 0)
      r[cCenter] = "0";
    else
      r[k % 2 ? cLeft : cRight] = std::to_string(k * 2) + ".5";
    r[cIS] = std::to_string(1 + k % 3) + "." + std::to_string(100 + (i * 7) % 900);
    rows.push_back(std::move(r));
  }
  return rows;
}

struct Folder {
  Folder() {
    dir = fs::temp_directory_path() / ("fieldbook-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    sys::setProgramFolder(ROAD_PROGRAM_DIR);
    sys::setHomeFolder(dir);
    rows = generatedRows();
    book = dir / "big.grl";
    copyTemplate(book);
    writeBook(book, rows);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir, book;
  std::vector<Row> rows;
};

Folder& folder() {
  static Folder f;
  return f;
}

// The field-book window on a quiet Ui for one benchmark.
struct WindowRun {
  WindowRun() : previous(forms::installUi(&ui)), w(forms::get<frmGrl>()) { w.show(); }
  ~WindowRun() {
    forms::unloadAll();
    QApplication::processEvents();
    forms::installUi(previous);
  }
  forms::QuietUi ui;
  forms::Ui* previous;
  frmGrl& w;
};

// Open and Open-and-Reduce do the same window work up to the reduction: each iteration opens the
// book into a window just shown with an empty grid, as after the program starts, so neither
// replaces the grid an earlier iteration left (a reduced grid of 100,000 rows costs a third more
// to clear than an unreduced one). One untimed open before the loop takes the process's first-use
// costs (memory first touched, the grid's first growth, the file's pages read from disk) out of
// both.
void openInFreshWindow(benchmark::State& state, bool reduceToo) {
  Folder& f = folder();
  for (int i = 0; i < 2; ++i) {
    WindowRun warm;
    warm.w.op(f.book);
    if (reduceToo) warm.w.cmdCal_Click();
    QApplication::processEvents();
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<WindowRun>();
    QApplication::processEvents();
    state.ResumeTiming();
    frmGrl& w = run->w;
    if (!w.op(f.book)) state.SkipWithError("the book did not open");
    if (reduceToo) w.cmdCal_Click();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.MSFG->rows());
    benchmark::DoNotOptimize(w.CurHI);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
}

void BM_OpenBookIntoTheGrid(benchmark::State& state) { openInFreshWindow(state, false); }
BENCHMARK(BM_OpenBookIntoTheGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveBook(benchmark::State& state) {
  Folder& f = folder();
  WindowRun run;
  frmGrl& w = run.w;
  w.op(f.book);
  for (auto _ : state) {
    if (!w.cmdSave_Click()) state.SkipWithError("the book was not saved");
    QApplication::processEvents();
  }
}
BENCHMARK(BM_SaveBook)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenAndReduce(benchmark::State& state) { openInFreshWindow(state, true); }
BENCHMARK(BM_OpenAndReduce)->Unit(benchmark::kMillisecond)->Iterations(10);

// The reduction alone, on a grid model without a screen.
void BM_ReduceOnTheGridModel(benchmark::State& state) {
  Folder& f = folder();
  forms::FlexGrid g(static_cast<int>(f.rows.size()) + 1, kCols, 1, 0);
  for (size_t r = 0; r < f.rows.size(); ++r)
    for (int c = 0; c < kCols; ++c) g.setTextMatrix(static_cast<int>(r) + 1, c, f.rows[r][c]);
  for (auto _ : state) {
    Reduction red = reduce(g);
    benchmark::DoNotOptimize(red.hi);
  }
}
BENCHMARK(BM_ReduceOnTheGridModel)->Unit(benchmark::kMillisecond);

// Ins Row then Del Row on row 10 of the loaded book, each with one repaint.
void BM_InsertAndDeleteARowNearTheTop(benchmark::State& state) {
  Folder& f = folder();
  WindowRun run;
  frmGrl& w = run.w;
  w.op(f.book);
  QApplication::processEvents();
  for (auto _ : state) {
    w.MSFG->select(10, cIS, 10, cIS);
    w.cmdIns_Click();
    QApplication::processEvents();
    w.cmdDel_Click();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_InsertAndDeleteARowNearTheTop)->Unit(benchmark::kMillisecond);

// A project of the book's 10,000 chainages with a ground reading at each of the book's readings
// but every tenth, made once; each run sends into a fresh copy of it.
struct FrlProject {
  FrlProject() {
    Folder& f = folder();
    file = f.dir / "frl-template.mdb";
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / road::kProjectDbTemplate, file,
                  fs::copy_options::overwrite_existing);
    dao::Database db = road::openProjectDb(file);
    {
      dao::Transaction t(db);
      dao::Inserter ls = db.inserter("LSect", {"Chn", "Grl"});
      dao::Inserter cs = db.inserter("CSect", {"Chn", "Side", "Oft", "Grl", "Rmk"});
      std::string last;
      int k = 0;
      for (const Row& r : f.rows) {
        if (r[cChn] == "CP") continue;
        if (r[cChn] != last) {
          last = r[cChn];
          ls.set(0, last);
          ls.set(1, 100.0);
          ls.add();
        }
        if (++k % 10 == 0) continue;
        const char* side = !r[cLeft].empty() ? "L" : !r[cRight].empty() ? "R" : "C";
        double oft = vb::Val(*side == 'L' ? r[cLeft] : *side == 'R' ? r[cRight] : "0");
        cs.set(0, last);
        cs.set(1, side);
        cs.set(2, static_cast<double>(static_cast<float>(oft)));
        cs.set(3, 99.0);
        cs.set(4, "GG");
        cs.add();
      }
      t.commit();
    }
    db.close();
  }
  fs::path file;
};

void BM_SendBookAsFormationLevels(benchmark::State& state) {
  Folder& f = folder();
  static FrlProject project;
  forms::FlexGrid g(static_cast<int>(f.rows.size()) + 1, kCols, 1, 0);
  for (size_t r = 0; r < f.rows.size(); ++r)
    for (int c = 0; c < kCols; ++c) g.setTextMatrix(static_cast<int>(r) + 1, c, f.rows[r][c]);
  reduce(g);
  std::vector<Row> rows;
  for (int r = 1; r < g.rows(); ++r) {
    Row row;
    for (int c = 0; c < kCols; ++c) row[c] = g.textMatrix(r, c);
    rows.push_back(std::move(row));
  }
  const fs::path target = f.dir / "Road.mdb";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(project.file, target, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    dao::Database db = road::openProjectDb(target);
    sendFormationLevels(db, rows);
    db.close();
  }
}
BENCHMARK(BM_SendBookAsFormationLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

// Export to CSV-File of the loaded book in the window.
void BM_ExportBookAsCsv(benchmark::State& state) {
  Folder& f = folder();
  WindowRun run;
  frmGrl& w = run.w;
  w.op(f.book);
  for (auto _ : state) {
    w.cmdExpTxt_Click();
    QApplication::processEvents();
  }
  if (!fs::exists(f.dir / "big.csv")) state.SkipWithError("no file written");
}
BENCHMARK(BM_ExportBookAsCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

// Export, then Transfer into a new project: the reduction, the save of the book and the whole
// transfer (10,000 LSect and 95,000 CSect rows, the drawings and the book copied, the folder
// moved into place). The bench mark is a "TBM" row here, so every reading transfers.
void BM_TransferIntoANewProject(benchmark::State& state) {
  Folder& f = folder();
  IniFld();
  const fs::path book = f.dir / "transfer.grl", root = f.dir / "Road";
  std::vector<Row> rows = f.rows;
  rows[0][cRem] = "TBM";
  copyTemplate(book);
  writeBook(book, rows);
  fs::create_directories(root);
  WindowRun run;
  frmGrl& w = run.w;
  w.op(book);
  RootPath() = root.string();
  for (auto _ : state) {
    w.cmdExport_Click();
    w.cmdTr_Click();
    QApplication::processEvents();
    state.PauseTiming();
    if (!fs::exists(root / "transfer" / "Road.mdb")) state.SkipWithError(run.ui.last.c_str());
    fs::remove_all(root / "transfer");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TransferIntoANewProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
