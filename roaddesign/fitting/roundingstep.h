// The rounding step of levels (the main window's "Round Figer :" box, cboRound), read as the
// number rule reads any typed number: a text that is no number ("5mm", "&H1A") or a step no
// level's rounding can mean ("1e38" would round every level to 0) is refused by the box's name,
// never read for the number it begins with.
//
// The step takes 0 (levels kept as worked out; a blank box reads 0) or 0.001 to 1 m, the span of
// the box's list: a step below a millimetre is finer than any level is written, and one above a
// metre rounds a level past any design. Every reader of the box (the check and its batch, the
// area calculation, the preview's drag, the longitudinal section's curve levels, the vertical
// curves and the fits beside the check) goes through roundingStepOf.
//
//   const road::Checked step = fitting::roundingStepOf(panels.cboRound);
//   if (!step.ok()) { ui.msgBox(step.refusal + " Nothing was checked."); return false; }
#pragma once

#include <string_view>

#include "roaddesign/fitting/messages.h"
#include "shared/conv/fieldrange.h"

namespace fitting {

inline constexpr const char* kRoundingStepBox = "Round Figer";

// The step `text` gives, in metres, or its refusal naming the box.
road::Checked roundingStepOf(std::string_view text);

// The step of a text roundingStepOf takes, in single precision as the rounding takes it; 0 (no
// rounding) for one it refuses, which a reader has refused before it rounds.
float roundingStepValue(std::string_view text);

// Whether a fit or calculation may round by `text`: when not, its refusal and `stops` ("Nothing
// was checked.") are shown and the focus goes to the box (when it can take it).
bool roundingStepTaken(std::string_view text, FitMessages& ui, std::string_view stops);

}  // namespace fitting
