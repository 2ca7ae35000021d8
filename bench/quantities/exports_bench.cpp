// The statement window's two range exports over 10,000 chainages of 41 readings: the area detail
// of the whole range (read, worked out, written) and the road-width report's Show.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <cstdlib>

#include "bench/support/bench_project.h"
#include "bench/support/qt_bench_main.h"
#include "platform/dao/database.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/window.h"
#include "roaddesign/quantities/areadetail.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/frmwidths.h"
#include "roaddesign/quantities/widths.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

namespace {

using benchsupport::chainageText;

constexpr int kChainages = 10000;
constexpr int kReadingsASide = 20;

// Sections in bank and in cutting, with carriageway and formation edges among the readings and a
// null point on each side of the bank sections.
void fill(dao::Database& db) {
  dao::Recordset ls = db.openTable("LSect");
  dao::Recordset cs = db.openTable("CSect");
  for (int i = 0; i < kChainages; ++i) {
    const std::string chn = chainageText(i * 20);
    const bool cutting = (i / 7) % 2 == 1;
    ls.addNew();
    ls.set("Chn", chn);
    ls.set("LcA", cutting ? 5.5f + i % 3 : 0.0f);
    ls.set("RcA", cutting ? 4.25f : 0.0f);
    ls.set("LfA", cutting ? 0.0f : 7.5f + i % 5);
    ls.set("RfA", cutting ? std::string("0") : std::to_string(6 + i % 4));
    ls.set("LCamW", 3.2f);
    ls.set("RCamW", 3.2f);
    ls.set("LRW", 4.8f);
    ls.set("RRW", 4.8f);
    ls.update();
    auto reading = [&](const char* side, float oft, float grl, float frl) {
      cs.addNew();
      cs.set("Chn", chn);
      cs.set("Side", side);
      cs.set("Oft", oft);
      cs.set("Grl", grl);
      cs.set("Frl", frl);
      cs.update();
    };
    const float centre = cutting ? 99.0f : 100.6f;
    reading("C", 0, 100, centre);
    for (const char* side : {"L", "R"})
      for (int k = 1; k <= kReadingsASide; ++k) {
        const float oft = static_cast<float>(k) * 0.8f;
        const float grl = 100.0f - 0.02f * k;
        // The formation out to the edge, then the slope down to the ground at the eighth reading.
        const float frl = k <= 6 ? centre : (k <= 8 ? (k == 8 ? grl : centre - 0.2f) : 0.0f);
        reading(side, oft, grl, frl);
      }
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

struct Session {
  forms::QuietUi ui;
  forms::Ui* previous = forms::installUi(&ui);

  explicit Session(benchmark::State& state) {
    if (!forms::get<frmMain>().openProject(generated().project.string()))
      state.SkipWithError("project did not open");
  }
  ~Session() {
    forms::unloadAll();
    road::closeProject();
    QApplication::processEvents();
    forms::installUi(previous);
  }
};

void BM_AreaDetailOfTenThousandChainages(benchmark::State& state) {
  Session s(state);
  for (auto _ : state) {
    const std::string text = road::areaDetailText(road::readStatementInput(road::DbRoad, kFrom, kTo));
    benchmark::DoNotOptimize(text.size());
  }
}
BENCHMARK(BM_AreaDetailOfTenThousandChainages)->Unit(benchmark::kMillisecond);

// The area detail's part on plain data: the lines of the range already read.
void BM_AreaDetailLinesAlone(benchmark::State& state) {
  Session s(state);
  const road::StatementInput in = road::readStatementInput(road::DbRoad, kFrom, kTo);
  for (auto _ : state) benchmark::DoNotOptimize(road::areaDetailText(in).size());
}
BENCHMARK(BM_AreaDetailLinesAlone)->Unit(benchmark::kMillisecond);

void BM_RoadWidthShowOverTenThousandChainages(benchmark::State& state) {
  Session s(state);
  frmWidths& w = forms::get<frmWidths>();
  w.show();
  w.cboFrChn->setText(kFrom);
  w.cboToChn->setText(kTo);
  for (auto _ : state) {
    w.cmdShow_Click();
    QApplication::processEvents();
    benchmark::DoNotOptimize(w.MSFG->rows());
  }
}
BENCHMARK(BM_RoadWidthShowOverTenThousandChainages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
