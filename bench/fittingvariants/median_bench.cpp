// Stages 1 to 11 of the median check (input checks, clearing, median lookup, widths, working
// readings, design shape and the fit of both sides) on the 10,000 generated sections that the
// Check's bench fits, each looked up in a median table that holds its chainage.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_project.h"
#include "bench/support/fit_sections.h"
#include "platform/dao/database.h"
#include "roaddesign/fittingvariants/medianfit.h"

namespace {

using benchsupport::NoMessages;
using benchsupport::Section;
using benchsupport::sections;

// A median table with one record per section's chainage; every other one has a median (MOn
// True), so half the lookups read the record's five numbers.
struct MedianSource {
  QTemporaryDir tmp;
  dao::Database db;
  dao::Recordset rs;
  std::vector<std::string> chainages;

  explicit MedianSource(size_t count) {
    db = dao::Database::create(std::filesystem::path(tmp.path().toStdString()) / "median.mdb", "bench");
    db.createTable(fittingvariants::medianTableDef());
    rs = db.openTable("Median");
    dao::Transaction t(db);
    for (size_t i = 0; i < count; ++i) {
      chainages.push_back(benchsupport::chainageText(static_cast<int>(i) * 20));
      rs.addNew();
      rs.set("Chn", chainages.back());
      rs.set("MOn", i % 2 == 0);
      rs.set("LOF", 0.6f);
      rs.set("ROF", 0.6f);
      rs.set("crl", 100.3f);
      rs.set("lHt", 0.15f);
      rs.set("RHt", 0.15f);
      rs.update();
    }
    t.commit();
  }
};

void BM_MedianCheckSections(benchmark::State& state) {
  std::vector<Section>& all = sections();
  static MedianSource source(all.size());
  fitting::FormVars vars;
  NoMessages ui;
  fitting::Panels work;
  fitting::AreaLabels labels;
  fittingvariants::MedianFit fit(
      *all.front().grid, work, vars, ui, labels, [](const forms::FlexGrid&, std::string&) {}, source.rs,
      [](const std::string&) {});
  long fitted = 0, withMedian = 0, completedSides = 0, insertedRows = 0;
  for (auto _ : state) {
    fitted = withMedian = completedSides = insertedRows = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      Section& s = all[i];
      work = s.panels;
      fit.bind(*s.grid, work, labels, source.rs);
      const bool ok = fit.ChkDe(source.chainages[i]);
      benchmark::DoNotOptimize(ok);
      fitted += ok ? 1 : 0;
      withMedian += fit.median().on ? 1 : 0;
      completedSides += (fit.side(0).completed ? 1 : 0) + (fit.side(1).completed ? 1 : 0);
      insertedRows += fit.table().rowCount() - s.grid->rows();
    }
  }
  if (fitted != static_cast<long>(all.size()) || ui.shown != 0) state.SkipWithError("a section did not fit");
  state.counters["sections"] = static_cast<double>(all.size());
  state.counters["with_median"] = static_cast<double>(withMedian);
  state.counters["completed_sides"] = static_cast<double>(completedSides);
  state.counters["inserted_rows"] = static_cast<double>(insertedRows);
  state.counters["per_section"] =
      benchmark::Counter(static_cast<double>(all.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MedianCheckSections)->Unit(benchmark::kMillisecond);

}  // namespace
