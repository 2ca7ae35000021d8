// Reads a saved level book back and works every row out from its cells, as a spreadsheet would:
// each formula is evaluated from the values of the cells it names and compared with the result
// saved with it, and each point's H.I. minus I.S. is compared with its level.
#pragma once

#include <string>
#include <vector>

#include "platform/sheet/reader.h"

namespace bookcheck {

struct Row {
  int n = 0;
  bool changePoint = false;
  double bs = 0, is = 0, fs = 0, hi = 0, rl = 0;  // evaluated; hi is the H.I. the row stands on
  std::string left, cen, right;
};

struct Book {
  std::vector<Row> rows;            // rows 3 on, in order
  std::vector<std::string> faults;  // empty when every row closes and every result is right
  double tbm = 0, firstHi = 0;
  int changePoints() const;
  std::vector<Row> points() const;
};

Book check(const sheet::SheetData& sheet);

}  // namespace bookcheck
