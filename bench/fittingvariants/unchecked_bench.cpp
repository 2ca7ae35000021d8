// The unchecked fit (OmGan) on the 10,000 generated sections that the Check's bench fits: its
// stages through the point loop (section preparation, heights, template points, the loop over
// both sides), and the whole routine with its finish (the plain area calculations).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/fit_sections.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/fittingvariants/uncheckedfit.h"

namespace {

using benchsupport::NoMessages;
using benchsupport::Section;
using benchsupport::sections;

void BM_UncheckedFitSections(benchmark::State& state) {
  std::vector<Section>& all = sections();
  fitting::FormVars vars;
  NoMessages ui;
  fitting::Panels work;
  fitting::AreaLabels labels;
  fittingvariants::UncheckedFit fit(*all.front().grid, work, vars, ui, labels, {});
  long fitted = 0, completedSides = 0, insertedRows = 0;
  for (auto _ : state) {
    fitted = completedSides = insertedRows = 0;
    for (Section& s : all) {
      work = s.panels;
      fit.bind(*s.grid, work, labels);
      const bool ok = fit.fitStages();
      benchmark::DoNotOptimize(ok);
      fitted += ok ? 1 : 0;
      completedSides += (fit.side(0).Done ? 1 : 0) + (fit.side(1).Done ? 1 : 0);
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
BENCHMARK(BM_UncheckedFitSections)->Unit(benchmark::kMillisecond);

// The whole routine on the main window's one grid, each section loaded first: the stages, the
// finish's area calculations (two for the sections with chkGut clear) and the datum hook.
void BM_OmGanSections(benchmark::State& state) {
  const std::vector<Section>& all = sections();
  forms::FlexGrid grid(31, 8, 1, 1);
  fitting::FormVars vars;
  NoMessages ui;
  fitting::Panels work;
  fitting::AreaLabels labels;
  long datums = 0;
  fittingvariants::UncheckedFit fit(grid, work, vars, ui, labels,
                                    [&datums](const forms::FlexGrid&, std::string&) { ++datums; });
  long done = 0;
  for (auto _ : state) {
    done = 0;
    for (const Section& s : all) {
      benchsupport::load(s, grid);
      work = s.panels;
      done += fit.OmGan() ? 1 : 0;
    }
  }
  if (done != static_cast<long>(all.size()) || ui.shown != 0) state.SkipWithError("a section did not fit");
  state.counters["sections"] = static_cast<double>(all.size());
  state.counters["per_section"] =
      benchmark::Counter(static_cast<double>(all.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OmGanSections)->Unit(benchmark::kMillisecond);

}  // namespace
