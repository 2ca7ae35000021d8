// The unchecked fit (OmGan) on the 10,000 generated sections that the Check's bench fits: its
// stages through the point loop (section preparation, heights, template points, the loop over
// both sides), and the whole routine from the loading of each section to its finish.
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

// The whole routine on the main window's one grid, each section loaded first as the window loads
// a chainage: the stages through the point loop, the grid write, the gutter areas and labels, the
// datum, the completion test, for the half of the sections with chkGut clear the drains beyond a
// side in filling, and the finish's area calculations (two with chkGut clear, one with it ticked).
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
  long done = 0, completedSides = 0, rows = 0, filled = 0;
  const bool withFit = state.range(0) != 0;
  for (auto _ : state) {
    done = completedSides = rows = filled = datums = 0;
    for (const Section& s : all) {
      benchsupport::load(s, grid);
      if (!withFit) continue;
      work = s.panels;
      done += fit.OmGan() ? 1 : 0;
      completedSides += (fit.side(0).Done ? 1 : 0) + (fit.side(1).Done ? 1 : 0);
      rows += grid.rows() - 1;
      filled += labels.lblFT != "--" ? 1 : 0;
    }
  }
  if ((withFit && done != static_cast<long>(all.size())) || ui.shown != 0)
    state.SkipWithError("a section did not fit");
  state.counters["sections"] = static_cast<double>(all.size());
  state.counters["completed_sides"] = static_cast<double>(completedSides);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["with_filling"] = static_cast<double>(filled);
  state.counters["area_calculations"] = static_cast<double>(datums);
  state.counters["per_section"] =
      benchmark::Counter(static_cast<double>(all.size()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Argument 0: loading alone, to tell the load from the routine; 1: loading and the whole routine.
BENCHMARK(BM_OmGanSections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
