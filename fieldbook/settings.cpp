/*
 * Turns the settings into coded text lines and back, and keeps the fixed-offset list in order.
 * Reading works on the Settings it is given: a valid line replaces its own value and leaves the
 * others as they were, while offset lines add to the list. The list helpers take an entry's first
 * character as its side and the rest as its number.
 */
#include "fieldbook/settings.h"

#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

std::string flag(bool on) { return on ? "1" : "0"; }

// The whole number a control takes from `text`, when it is one of `allowed`.
std::optional<int> wholeIn(std::string_view text, std::initializer_list<int> allowed) {
  if (!vb::IsNumeric(text)) return std::nullopt;
  double v = vb::CDbl(text);
  // The comparison is made on the double, so 1.5 matches nothing instead of being rounded to a
  // neighbouring choice.
  for (int a : allowed)
    if (v == a) return a;
  return std::nullopt;
}

// Sort key of a list entry: its side, then its offset.
int sideRank(std::string_view e) { return e.empty() ? 2 : e[0] == 'L' ? 0 : e[0] == 'R' ? 1 : 2; }
double entryValue(std::string_view e) { return e.empty() ? 0 : vb::Val(e.substr(1)); }

}  // namespace

std::vector<std::string> settingsLines(const Settings& s) {
  std::vector<std::string> lines = {"01" + s.increment,         "02" + std::to_string(s.side),
                                    "03" + flag(s.dumpyCheck),  "04" + flag(s.finalList),
                                    "05" + flag(s.addReading),  "51" + s.addText,
                                    "06" + flag(s.fixedOffsets)};
  for (const auto& e : s.offsets) lines.push_back("61" + e);
  return lines;
}

void readSettingsLines(const std::vector<std::string>& lines, Settings& s) {
  for (const auto& line : lines) {
    const std::string_view l = line;
    // The code is compared as a number: "01" gives 1, and an empty line gives 0, which no branch
    // takes.
    const double code = vb::Val(l.substr(0, 2));
    const std::string_view value = l.size() > 2 ? l.substr(2) : std::string_view{};
    if (code == 1) {
      if (road::checkChainageIncrement(value).ok()) s.increment = value;
    } else if (code == 2) {
      if (auto v = wholeIn(value, {-1, 0, 1})) s.side = *v;
    } else if (code >= 3 && code <= 6 && code == static_cast<int>(code)) {
      auto v = wholeIn(value, {0, 1});
      if (!v) continue;
      bool& target = code == 3   ? s.dumpyCheck
                     : code == 4 ? s.finalList
                     : code == 5 ? s.addReading
                                 : s.fixedOffsets;
      target = *v == 1;
    } else if (code == 51) {
      s.addText = value;
    } else if (code == 61) {
      s.offsets.emplace_back(value);
    }
  }
}

std::string offsetEntry(char side, double metres) { return side + vb::Format(metres, "#00.00"); }

int offsetPosition(const std::vector<std::string>& list, std::string_view entry) {
  const int rank = sideRank(entry);
  const double v = entryValue(entry);
  int i = 0;
  for (; i < static_cast<int>(list.size()); ++i) {
    const int r = sideRank(list[i]);
    // Only a strictly greater entry stops the search, which puts an equal one after its equals:
    // R05.00 going into L20.00, R05.00, R10.00 gets position 2.
    if (r > rank || (r == rank && entryValue(list[i]) > v)) break;
  }
  return i;
}

OffsetTables offsetTables(const std::vector<std::string>& list) {
  OffsetTables t;
  for (const auto& e : list) {
    // Entries of neither side are left out of both tables, although offsetPosition ranks them
    // after the R entries.
    if (e.empty() || (e[0] != 'L' && e[0] != 'R')) continue;
    (e[0] == 'L' ? t.left : t.right).push_back(Level::fromText(std::string_view(e).substr(1)));
  }
  return t;
}

}  // namespace fieldbook
