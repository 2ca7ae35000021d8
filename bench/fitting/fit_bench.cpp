// Fits 10,000 generated cross-sections of 30 readings each: the Check command's input stage and
// one pass of the fit (readings, template, both sides), as the batch run does per chainage; and
// the whole check with the write pass, areas, gutter rows and the closing area calculations.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/fit_sections.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/check.h"
#include "roaddesign/fitting/fit.h"

namespace {

using benchsupport::NoMessages;
using benchsupport::Section;
using benchsupport::sections;

void BM_FitSections(benchmark::State& state) {
  std::vector<Section>& all = sections();
  fitting::FormVars vars;
  NoMessages ui;
  fitting::Panels work;
  fitting::Fit fit(*all.front().grid, work, vars, ui);
  long fitted = 0, completedSides = 0, insertedRows = 0;
  for (auto _ : state) {
    fitted = completedSides = insertedRows = 0;
    for (Section& s : all) {
      work = s.panels;
      fit.bind(*s.grid, work);
      const bool ok = fit.inputStage() && fit.fitPass();
      benchmark::DoNotOptimize(ok);
      fitted += ok ? 1 : 0;
      completedSides += (fit.side(0).completed ? 1 : 0) + (fit.side(1).completed ? 1 : 0);
      insertedRows += fit.table().rowCount() - s.grid->rows();
    }
  }
  if (fitted != static_cast<long>(all.size()) || ui.shown != 0) state.SkipWithError("a section did not fit");
  state.counters["sections"] = static_cast<double>(all.size());
  state.counters["completed_sides"] = static_cast<double>(completedSides);
  state.counters["inserted_rows"] = static_cast<double>(insertedRows);
  state.counters["per_section"] =
      benchmark::Counter(static_cast<double>(all.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FitSections)->Unit(benchmark::kMillisecond);

// The whole check as the Check button runs it on the main window's one grid, for each section
// after loading its readings: the fit, the write pass, the areas and labels, the datum, the
// completion test, the gutter rows and the closing plain area calculations.
void BM_CheckSections(benchmark::State& state) {
  const std::vector<Section>& all = sections();
  forms::FlexGrid grid(31, 8, 1, 1);
  fitting::FormVars vars;
  NoMessages ui;
  fitting::Panels work;
  fitting::AreaLabels labels;
  long datums = 0;
  fitting::Check check(grid, work, vars, ui, labels,
                       [&datums](const forms::FlexGrid&, std::string&) { ++datums; });
  long filled = 0, rows = 0;
  const bool withCheck = state.range(0) != 0;
  for (auto _ : state) {
    filled = rows = 0;
    for (const Section& s : all) {
      benchsupport::load(s, grid);
      if (!withCheck) continue;
      work = s.panels;
      check.run();
      filled += labels.lblFT != "--" ? 1 : 0;
      rows += grid.rows() - 1;
    }
  }
  if (ui.shown != 0) state.SkipWithError("a check showed a message");
  state.counters["sections"] = static_cast<double>(all.size());
  state.counters["with_filling"] = static_cast<double>(filled);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["per_section"] =
      benchmark::Counter(static_cast<double>(all.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Argument 0: loading alone, to tell the load from the check; 1: loading and the whole check.
// Several passes over the 10,000 sections (about 0.5 to 1 s each) for a stable figure.
BENCHMARK(BM_CheckSections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
