// The field-book settings that steer the reading entry, the fixed-offset list and its two
// tables, and the settings file VarnokGRL.KZT (lines of a two-character code and a value).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fieldbook/levels.h"

namespace fieldbook {

inline constexpr const char* kSettingsFile = "VarnokGRL.KZT";

// What the settings frame's controls hold, as stored in the file.
struct Settings {
  std::string increment = "10";      // cboIncr's text
  int side = 0;                      // cboSide's list position: 0 "Left", 1 "Right", -1 none
  bool dumpyCheck = true;            // chk005
  bool finalList = false;            // chkFinal
  bool addReading = false;           // chkAdd
  std::string addText;               // txtAdd
  bool fixedOffsets = false;         // chkOft
  std::vector<std::string> offsets;  // lstOft, in list order
  bool operator==(const Settings&) const = default;
};

// The file's lines, in their fixed order.
std::vector<std::string> settingsLines(const Settings& s);
// Applies the file's lines to `s` one by one. A line whose value its control would not take
// (a chainage increment road::checkChainageIncrement refuses; a list position other than -1, 0,
// 1; a check value other than 0, 1) is skipped alone; lines of other codes are ignored.
void readSettingsLines(const std::vector<std::string>& lines, Settings& s);

// A fixed-offset list entry: "L" or "R" and the offset "#00.00" ("L01.50", "R120.00").
std::string offsetEntry(char side, double metres);
// Where `entry` goes in a list kept in order: "L" entries before "R" entries, each side by
// its offset's value (so L20.00 comes before L120.00), an equal entry after the others.
int offsetPosition(const std::vector<std::string>& list, std::string_view entry);

// The offsets the entry proposes, each side in list order; filled only when the settings are
// confirmed.
struct OffsetTables {
  std::vector<Level> left, right;
};
OffsetTables offsetTables(const std::vector<std::string>& list);

}  // namespace fieldbook
