#include "roaddesign/fitting/check.h"

#include <exception>
#include <utility>

#include "platform/forms/error.h"
#include "roaddesign/fitting/drains.h"
#include "roaddesign/fitting/fitstages.h"
#include "roaddesign/fitting/ground.h"
#include "roaddesign/fitting/roundingstep.h"

namespace fitting {

Check::Check(forms::FlexGrid& grid, Panels& panels, FormVars& vars, FitMessages& ui, AreaLabels& labels,
             DatumHook fndDtm)
    : grid_(&grid),
      p_(&panels),
      vars_(vars),
      ui_(ui),
      labels_(&labels),
      fndDtm_(std::move(fndDtm)),
      fit_(grid, panels, vars, ui) {}

void Check::bind(forms::FlexGrid& grid, Panels& panels, AreaLabels& labels) {
  grid_ = &grid;
  p_ = &panels;
  labels_ = &labels;
  fit_.bind(grid, panels);
}

bool Check::run(bool command) {
  forms::FlexGrid& g = *grid_;
  bool done = false;
  try {
    // A rounding step that is no number (typed in the settings and not yet taken by their OK),
    // or none a level's rounding can mean, fits nothing; nor does a level of the grid beyond a
    // level's range, or a reading without a ground level.
    if (roundingStepTaken(p_->cboRound, ui_, "Nothing was checked.") && (!command || fit_.checkCommand()) &&
        levelsInRange(g, ui_, true, "Nothing was checked.") && groundGiven()) {
      g.setVisible(false);
      if (fit_.inputStage()) {
        while (fit_.fitPass()) {
          writePass();
          areas();
          datum();
          if (complete()) continue;
          gutterRows();
          done = closing();
          break;
        }
      }
    }
  } catch (const forms::Error& e) {
    // A focus move that cannot happen (error 5) ends the check without a message.
    if (e.number() != 5) ui_.msgBox(e.description());
  } catch (const std::exception& e) {
    ui_.msgBox(e.what());
  }
  g.setVisible(true);
  return done;
}

// The fit reads every reading's ground and fills none: a reading without a ground level, or one
// whose level the fit would write as 0.000 (rounded by the step or to the grid's three decimals),
// stops the check before the grid is touched (no row removed, nothing fitted). The rows an
// earlier check inserted are removed unread, so they are passed over.
bool Check::groundGiven() {
  const GroundRefusal why = groundAFitLoses(*grid_, roundingStepValue(p_->cboRound));
  if (!why.refused()) return true;
  showGroundRefusal(*grid_, ui_, why, "Nothing was checked.");
  return false;
}

// ---------------------------------------------------------------------------------------------
// The stages after each pass of the fit (fitstages.h, drains.h)

void Check::writePass() { levelCounted_ = writeFittedRows(*grid_, fit_.table(), *p_, vars_); }

void Check::areas() { showAreas(*grid_, *p_, vars_, *labels_); }

void Check::datum() { proposeDatum(vars_, p_->txtDtm, levelCounted_); }

bool Check::complete() {
  return completeSides(*grid_, *p_, vars_, ui_, fit_.side(0).completed, fit_.side(1).completed);
}

void Check::gutterRows() {
  const Panels& p = *p_;
  if (p.chkGut == 1) return;
  if (p.chkLG == 1) drainRows(*grid_, p, 0);
  if (p.chkRg == 1) drainRows(*grid_, p, 1);
}

// ---------------------------------------------------------------------------------------------
// End of the check

bool Check::closing() {
  forms::FlexGrid& g = *grid_;
  Panels& p = *p_;
  // Without gutters the plain calculation runs before the don't-take zone and again after it.
  // Over a grid the first one settled and nothing changed since, the second would write what
  // is there already, and is left out. A calculation that stopped (a refusal or a failure, shown
  // once) ends the check there: its areas are not the section's.
  bool settled = false;
  if (p.chkGut != 1) {
    const Calculation first = calculate(g, p, *labels_, ui_, fndDtm_, LevelRange::HeldAlready);
    if (first == Calculation::Stopped) return false;
    settled = first == Calculation::Settled;
  }
  if (p.chkMid == 1) {
    dontTake(g, p, ui_);
    settled = false;
  }
  if (!settled && calculate(g, p, *labels_, ui_, fndDtm_, LevelRange::HeldAlready) == Calculation::Stopped)
    return false;
  ui_.setFocus("cmdDraw");
  return true;
}

}  // namespace fitting
