// The texts of the grade-point grid's rows below the headings, every column.
#pragma once

#include <string>
#include <vector>

#include "../quantities/fixture.h"
#include "roaddesign/lsection/gradepoints.h"

inline std::vector<std::vector<std::string>> gradeRows(const forms::FlexGrid& g) {
  std::vector<std::vector<std::string>> out;
  for (int r = 1; r < g.rows(); ++r)
    out.push_back(quantitiestest::rowTexts(g, r, 0, lsection::kGradeCols - 1));
  return out;
}
