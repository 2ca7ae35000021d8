/*
 * One pass copies the rows that a check of the levelling needs, each with its number in the book.
 */
#include "fieldbook/changepoints.h"

#include "shared/numbers/vb.h"

namespace fieldbook {

bool isChangePoint(const std::string& chainage) { return vb::UCase(vb::Trim(chainage)) == "CP"; }

std::vector<CpRow> changePointRows(const std::vector<Row>& rows) {
  std::vector<CpRow> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // Row 0 never counts as a change point, so rows[i - 1] below always exists.
    bool changePoint = i > 0 && isChangePoint(row[cChn]);
    if (i > 0 && !changePoint && row[cRem].empty()) continue;
    CpRow cp;
    for (int c = 0; c < kCols; ++c) cp[c] = row[c];
    if (changePoint) cp[cChn] = rows[i - 1][cChn];
    cp[kCols] = std::to_string(i + 1);
    out.push_back(std::move(cp));
  }
  return out;
}

}  // namespace fieldbook
