#include "totalstation/offsetlist.h"

#include <algorithm>

#include "platform/sys/text.h"
#include "shared/numbers/vb.h"

namespace tostavi {

namespace {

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

}  // namespace

OffsetAdd addOffsets(std::vector<std::string>& list, std::string_view offset, std::string_view count,
                     bool intervalMode, OffsetSides sides) {
  OffsetAdd r;
  double value = vb::Val(offset);
  if (value == 0) {
    r.refused = true;
    return r;
  }
  if (!intervalMode) {
    // A text that is no number as a whole goes into the entry as typed.
    std::string t = vb::Trim(offset);
    addSides(list, vb::IsNumeric(t) ? twoDecimals(vb::CDbl(t)) : t, sides);
  } else {
    double n = vb::Val(count);
    for (double i = 1; i <= n; ++i) addSides(list, twoDecimals(value * i), sides);
  }
  if (list.size() == 1) return r;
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
  double n = vb::Val(count);
  if (n < 1) return false;
  std::string side = list[0].substr(0, 1);
  double distance = vb::Val(std::string_view(list[0]).substr(1));
  std::vector<std::string> out;
  for (double k = 1; k <= n; ++k) insertSorted(out, side + twoDecimals(distance * k));
  list = std::move(out);
  return true;
}

}  // namespace tostavi
