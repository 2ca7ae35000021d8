// Text pasted into the field book's entry grid (Ctrl+V), from a cell the input's first byte picks.
// All or nothing: a paste that is refused leaves the grid as it was.
#include <stdexcept>

#include "fieldbook/gridkeys.h"
#include "fieldbook/grlfile.h"
#include "platform/forms/error.h"
#include "tests/fuzz/support/fuzz.h"
#include "tests/fuzz/support/grid_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  forms::FlexGrid g(3, fieldbook::kCols, 1, 0);
  for (int c = 0; c < fieldbook::kCols; ++c) g.setTextMatrix(0, c, fieldbook::kHeadings[c]);
  const fieldbook::Row first{"00-000", "", "0", "", "1.525", "", "", "101.525", "100.000", "BM"};
  for (int c = 0; c < fieldbook::kCols; ++c) g.setTextMatrix(1, c, first[c]);
  g.setRow(1 + data[0] % 2);
  g.setCol((data[0] / 2) % fieldbook::kCols);
  const auto before = fuzz::cells(g);
  try {
    fieldbook::paste(g, fuzz::text(data + 1, size - 1));
  } catch (const forms::Error&) {
    if (fuzz::cells(g) != before) throw std::logic_error("a refused paste changed the grid");
  }
  return 0;
}
