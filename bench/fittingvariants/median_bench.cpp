// The whole median check (ChkDe) on the 10,000 generated sections that the Check's bench fits,
// each loaded into one grid as the main window loads a chainage and looked up in a median table
// that holds its chainage.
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

// The whole median check on the main window's one grid, for each section after loading its
// readings as the window loads a chainage: the fit, the grid write with the strips, the areas and
// labels, the LSect seek, the datum, the completion test, the drains beyond a side in filling and
// the area calculation (half of the sections have chkGut clear).
void BM_MedianCheckSections(benchmark::State& state) {
  const std::vector<Section>& all = sections();
  static MedianSource source(all.size());
  forms::FlexGrid grid(31, 8, 1, 1);
  fitting::FormVars vars;
  NoMessages ui;
  fitting::Panels work;
  fitting::AreaLabels labels;
  long datums = 0, seeks = 0;
  fittingvariants::MedianFit fit(
      grid, work, vars, ui, labels, [&datums](const forms::FlexGrid&, std::string&) { ++datums; }, source.rs,
      [&seeks](const std::string&) { ++seeks; });
  long checked = 0, withMedian = 0, completedSides = 0, rows = 0, filled = 0;
  const bool withCheck = state.range(0) != 0;
  for (auto _ : state) {
    checked = withMedian = completedSides = rows = filled = datums = seeks = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      const Section& s = all[i];
      benchsupport::load(s, grid);
      if (!withCheck) continue;
      work = s.panels;
      const bool ok = fit.ChkDe(source.chainages[i]);
      benchmark::DoNotOptimize(ok);
      checked += ok ? 1 : 0;
      withMedian += fit.median().on ? 1 : 0;
      completedSides += (fit.side(0).completed ? 1 : 0) + (fit.side(1).completed ? 1 : 0);
      rows += grid.rows() - 1;
      filled += labels.lblFT != "-- Nil --" && labels.lblFT != "--" ? 1 : 0;
    }
  }
  if ((withCheck && checked != static_cast<long>(all.size())) || ui.shown != 0)
    state.SkipWithError("a section was not checked to its end");
  state.counters["sections"] = static_cast<double>(all.size());
  state.counters["with_median"] = static_cast<double>(withMedian);
  state.counters["completed_sides"] = static_cast<double>(completedSides);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["with_filling"] = static_cast<double>(filled);
  state.counters["area_calculations"] = static_cast<double>(datums);
  state.counters["per_section"] =
      benchmark::Counter(static_cast<double>(all.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Argument 0: loading alone, to tell the load from the check; 1: loading and the whole check.
BENCHMARK(BM_MedianCheckSections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
