// The offset list: the distances across the centre line at which cross-section points are
// made, each entry a side letter and a distance in metres with two decimals ("L2.00",
// "R12.50"). The list is kept sorted as text without regard to letter case, so every left
// entry stands before every right one and, within a side, "L10.00" before "L2.00".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tostavi {

enum class OffsetSides { Both, Right, Left };

struct OffsetAdd {
  bool refused = false;    // the offset was 0, empty or not a number: nothing added
  bool clearText = false;  // the offset box is emptied (and takes the focus)
};

// Adds the entries the offset box `offset` asks for: in distance mode the offset itself, in
// interval mode its multiples 1 to `count` times. Each entry goes in at its sorted place; once
// the list holds two or more entries, equal neighbours are kept once.
OffsetAdd addOffsets(std::vector<std::string>& list, std::string_view offset, std::string_view count,
                     bool intervalMode, OffsetSides sides);

// Removes entry `index`; false when there is no such entry.
bool removeOffset(std::vector<std::string>& list, int index);

// With exactly one entry, the list becomes that entry's side letter with 1 to `count` times
// its distance. False (nothing changed) with no entry, with several, or a count below 1.
bool refillOffsets(std::vector<std::string>& list, std::string_view count);

}  // namespace tostavi
