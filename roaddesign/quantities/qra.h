// The quantity, rate and amount panel of the statement window on plain texts: the statement's
// totals priced at the rates typed, with the total amount grouped the Indian way.
//
// The excavated material (cutting and gutters together) goes into the filling first; only the
// rest of the filling is brought from outside.
#pragma once

#include <array>
#include <string>

namespace road {

struct QraQuantities {
  std::string cut, gutter, fillOfCut, fillOfOutside;  // m³, as the panel shows them
};

// The panel's quantities from the statement's totals texts (m³). The gutter quantity is taken out
// of the cutting only when the statement's cutting includes the gutters.
QraQuantities qraQuantities(const std::string& totCut, const std::string& totGutter,
                            const std::string& totFill, bool cutIncludesGutter);

struct QraAmounts {
  std::array<std::string, 4> amounts;  // quantity x rate, plain numbers
  std::string total;                   // "#0.00", Indian grouping (12,34,567.89)
};

// Each text is read as its leading number (an empty box reads 0, "12,5" reads 12).
QraAmounts qraAmounts(const std::array<std::string, 4>& quantities, const std::array<std::string, 4>& rates);

}  // namespace road
