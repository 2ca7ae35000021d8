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

inline constexpr const char* kNoOffset = "Enter Offset value...";

// The most multiples one press adds a side in interval mode: 10,000 a side fill the list in a
// fraction of a second, while a slipped or pasted count of millions would hold the window for
// hours (each entry goes in at its sorted place).
inline constexpr double kMostOffsetsASide = 10'000;

struct OffsetAdd {
  // Why nothing was added: kNoOffset for an offset of 0 or an empty box, else the field check's
  // refusal of a box that holds no number (or more than one), one too large to read or, in
  // interval mode, a count above kMostOffsetsASide.
  std::string refusal;
  bool clearText = false;  // the offset box is emptied (and takes the focus)
  bool refused() const { return !refusal.empty(); }
};

// Adds the entries the offset box `offset` asks for: in distance mode the offset itself, in
// interval mode its multiples 1 to `count` times (a count of 0 or below adds nothing and says
// nothing; one above kMostOffsetsASide is refused). Each entry goes in at its sorted place; once
// the list holds two or more entries, equal neighbours are kept once. Both boxes are read through
// the field check (road::checkNumber). A refusal leaves the list as it was.
OffsetAdd addOffsets(std::vector<std::string>& list, std::string_view offset, std::string_view count,
                     bool intervalMode, OffsetSides sides);

// Removes entry `index`; false when there is no such entry.
bool removeOffset(std::vector<std::string>& list, int index);

// With exactly one entry, the list becomes that entry's side letter with 1 to `count` times
// its distance. False (nothing changed) with no entry, with several, or a count below 1, above
// kMostOffsetsASide or that is no number (the box is being typed into: nothing is said; ">>"
// says why).
bool refillOffsets(std::vector<std::string>& list, std::string_view count);

}  // namespace tostavi
