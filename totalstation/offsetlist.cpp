/*
 * Turns the text of the offset and count boxes into sorted list entries, and takes entries out
 * again. addOffsets and refillOffsets share one check of the count and one way of writing a
 * distance. Both put entries in through insertSorted, whose binary search needs the list to be in
 * lessNoCase order already. The caller owns the list; nothing is kept here between calls.
 */
#include "totalstation/offsetlist.h"

#include <algorithm>
#include <cfloat>

#include "platform/sys/text.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace tostavi {

namespace {

// Bytes compare as unsigned, so those above 127 sort after ASCII whether char is signed or not.
bool lessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(sys::lowerAscii(x)) < static_cast<unsigned char>(sys::lowerAscii(y));
  });
}

// An entry goes after the entries it sorts equal with, as in a sorted list box.
void insertSorted(std::vector<std::string>& list, std::string entry) {
  auto at = std::upper_bound(list.begin(), list.end(), entry, lessNoCase);
  list.insert(at, std::move(entry));
}

void addSides(std::vector<std::string>& list, const std::string& f, OffsetSides sides) {
  if (sides != OffsetSides::Right) insertSorted(list, "L" + f);
  if (sides != OffsetSides::Left) insertSorted(list, "R" + f);
}

std::string twoDecimals(double v) { return vb::Format(v, "#0.00"); }

constexpr const char* kOffsetBox = "Offset";
constexpr const char* kCountBox = "Number of offsets";

// The count box read by the field check, then held to kMostOffsetsASide; a count of 0 or below
// passes (it adds nothing).
road::Checked offsetCountOfBox(std::string_view count) {
  const road::Checked n = road::checkNumber(count, road::Field::Single, kCountBox);
  if (!n.ok()) return n;
  static constexpr road::FieldRange kOffsetCountRange{-FLT_MAX, kMostOffsetsASide, true,
                                                      "a count of offsets (at most 10,000 a side)"};
  return road::checkValue(n.value, count, kOffsetCountRange, kCountBox);
}

}  // namespace

OffsetAdd addOffsets(std::vector<std::string>& list, std::string_view offset, std::string_view count,
                     bool intervalMode, OffsetSides sides) {
  OffsetAdd r;
  const road::Checked value = road::checkNumber(offset, road::Field::Single, kOffsetBox);
  if (!value.ok()) {
    r.refusal = value.refusal + " Nothing was added.";
    return r;
  }
  if (value.value == 0) {
    r.refusal = kNoOffset;
    return r;
  }
  if (!intervalMode) {
    addSides(list, twoDecimals(value.value), sides);
  } else {
    const road::Checked n = offsetCountOfBox(count);
    if (!n.ok()) {
      r.refusal = n.refusal + " Nothing was added.";
      return r;
    }
    // The multiple is taken first and rounded after: 0.333 with a count of 3 gives 0.33, 0.67 and
    // 1.00. A count of 2.5 stops after 2.
    for (double i = 1; i <= n.value; ++i) addSides(list, twoDecimals(value.value * i), sides);
  }
  // A lone entry returns with clearText still false.
  if (list.size() == 1) return r;
  // After an erase i stays put, because the next entry has moved into its place.
  for (size_t i = 1; i < list.size();) {
    if (list[i] == list[i - 1])
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  r.clearText = true;
  return r;
}

bool removeOffset(std::vector<std::string>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  list.erase(list.begin() + index);
  return true;
}

bool refillOffsets(std::vector<std::string>& list, std::string_view count) {
  if (list.size() != 1 || list[0].empty()) return false;
  const road::Checked checked = offsetCountOfBox(count);
  const double n = checked.value;
  // A count below 1 must stop here, or the empty result would replace the entry.
  if (!checked.ok() || n < 1) return false;
  std::string side = list[0].substr(0, 1);
  double distance = vb::Val(std::string_view(list[0]).substr(1));
  std::vector<std::string> out;
  // Multiplies the two decimals held in the entry: L0.33 with a count of 3 gives L0.33, L0.66 and
  // L0.99.
  for (double k = 1; k <= n; ++k) insertSorted(out, side + twoDecimals(distance * k));
  list = std::move(out);
  return true;
}

}  // namespace tostavi
