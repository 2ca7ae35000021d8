// The reading-entry rhythm of the field-book grid: Enter and the sequence keys "l", "r", "p",
// "c" and "*". Enter checks the staff reading, works out the height of instrument and the
// reduced level as each reading is confirmed (in the exact arithmetic of the reduction, so the
// levels agree with what Cal writes), and prepares the next row with its chainage, side and
// proposed fixed offset.
//
// Enter on the last row works on that row and the one above only. Enter on a B.S. or I.S.
// of an earlier row reduces the whole book as Cal does (the carried height of instrument
// belongs to the end of the book) and moves down; no row is prepared.
#pragma once

#include <functional>
#include <string>

#include "fieldbook/gridkeys.h"
#include "fieldbook/settings.h"
#include "platform/forms/flexgrid.h"

namespace fieldbook {

// The settings as the controls show them at the key.
struct EntrySettings {
  std::string increment = "10";       // the chainage increment's text
  std::string startingSide = "Left";  // the starting side's text: left when it begins with "L"
  bool dumpyCheck = true;
  bool finalList = false;
  bool addReading = false;
  bool fixedOffsets = false;
  bool autoLeftToRight = true;
  char start() const { return !startingSide.empty() && startingSide[0] == 'L' ? 'L' : 'R'; }
};

struct EntryContext {
  EntrySettings settings;
  const OffsetTables& tables;
  std::function<void()> beep;
  // The whole-book reduction for Enter above the last row (the window shows its progress).
  std::function<void()> reduceBook;
};

// '\r' (Enter, after the cell check), 'l', 'r', 'p', 'c' or '*'.
void entryKey(forms::FlexGrid& g, const EntryState& s, char key, const EntryContext& cx);

}  // namespace fieldbook
