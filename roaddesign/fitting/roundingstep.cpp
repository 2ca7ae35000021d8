#include "roaddesign/fitting/roundingstep.h"

#include <string>

namespace fitting {

namespace {

// 0, or a millimetre to a metre: a FieldRange holds one span, so 0 is taken on its own first.
constexpr road::FieldRange kRoundingStepSpan{0.001, 1, true,
                                             "a rounding step of levels (0 for none, or 0.001 to 1 m)"};
constexpr road::FieldRange kRoundingStepOrNone{0, 1, true, kRoundingStepSpan.says};

}  // namespace

road::Checked roundingStepOf(std::string_view text) {
  const road::Checked c = road::checkNumber(text, kRoundingStepOrNone, kRoundingStepBox);
  if (!c.ok() || c.value == 0) return c;
  return road::checkNumber(text, kRoundingStepSpan, kRoundingStepBox);
}

float roundingStepValue(std::string_view text) {
  const road::Checked c = roundingStepOf(text);
  return c.ok() ? static_cast<float>(c.value) : 0.0f;
}

bool roundingStepTaken(std::string_view text, FitMessages& ui, std::string_view stops) {
  const road::Checked c = roundingStepOf(text);
  if (c.ok()) return true;
  ui.msgBox(c.refusal + " " + std::string(stops));
  ui.setFocus("cboRound");
  return false;
}

}  // namespace fitting
