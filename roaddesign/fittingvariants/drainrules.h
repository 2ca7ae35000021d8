// How the fits beside the Check lay the drain beyond a side in filling (fitting::drainRows): as the
// Check does, and besides, a corner row shows its cutting; on the right the rows under the drain
// show theirs too, a row that goes in is walked once more before the reading beyond it, and the
// walk and its back slope look at no side word: they run to the last row.
#pragma once

#include "roaddesign/fitting/drains.h"

namespace fittingvariants {

// Side i (0 left, 1 right); `meetingLevels` is how the fit's meeting rows show their levels.
inline fitting::DrainRules drainRulesBesideCheck(int side, fitting::LevelText meetingLevels) {
  fitting::DrainRules rules;
  rules.cornerCutting = true;
  rules.cuttingUnderDrain = side == 1;
  rules.walkInsertedRowAgain = side == 1;
  rules.stopsAtOtherSide = side == 0;
  rules.meetingLevels = meetingLevels;
  return rules;
}

}  // namespace fittingvariants
