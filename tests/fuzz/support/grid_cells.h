// Every cell text of a grid, row by row: what a refused paste must leave as it was.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/flexgrid.h"

namespace fuzz {

inline std::vector<std::string> cells(const forms::FlexGrid& g) {
  std::vector<std::string> out;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) out.push_back(g.textMatrix(r, c));
  return out;
}

}  // namespace fuzz
