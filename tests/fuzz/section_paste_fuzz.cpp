// Text pasted into the road design program's grid of readings (Ctrl+V), from a cell the input's
// first byte picks. All or nothing: a paste that is refused leaves the grid as it was.
#include <stdexcept>

#include "roaddesign/section/gridkeys.h"
#include "tests/fuzz/support/fuzz.h"
#include "tests/fuzz/support/grid_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  forms::FlexGrid g(4, 8, 1, 0);
  const char* rows[3][4] = {
      {"Center", "0", "100", "100.5"}, {"Left", "5", "100.2", "--"}, {"Right", "5", "99.8", ""}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) g.setTextMatrix(r + 1, c, rows[r][c]);
  g.setRow(1 + data[0] % 3);
  g.setCol((data[0] / 3) % 8);
  std::string side = "L";
  bool oldSec = false, corrMade = false;
  float lastOffset = 0, oldValue = 0;
  const section::KeyState state{side, oldSec, corrMade, lastOffset, oldValue};
  const auto before = fuzz::cells(g);
  if (!section::paste(g, state, fuzz::text(data + 1, size - 1)) && fuzz::cells(g) != before)
    throw std::logic_error("a refused paste changed the grid");
  return 0;
}
