// Chainages as a whole: the next chainage by the increment, renaming and deleting a chainage
// with everything stored under its name (LSect row, CSect readings, NLay layers) in one
// transaction, telling duplicates apart for Remove-X, and moving the centre line of the
// section in the grid sideways.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace section {

// The greatest stored chainage (LSect in chainage-text order) plus `increment` metres, as
// chainage text; nothing when LSect has no rows. "02-540" and 25 m give "02-565".
std::optional<std::string> nextChainage(dao::Recordset& lsect, double increment);

// True when LSect has a row for chainage `chn`.
bool isStored(dao::Database& db, const std::string& chn);

enum class RenameResult { Renamed, NotFound, Exists };
// Renames chainage `from` to `to`: its LSect row, all its readings and its layers. Readings
// and layers already stored under `to` without an LSect row are left-overs and go first.
// All or nothing; `from` missing or `to` taken changes nothing.
RenameResult renameChainage(dao::Database& db, const std::string& from, const std::string& to);

// Deletes chainage `chn` with its readings and layers, all or nothing. False when it has no
// LSect row (nothing is deleted then).
bool deleteChainage(dao::Database& db, const std::string& chn);

// Remove-X: `next` is a later copy of `entry` (the same chainage with more trailing "X"s:
// 02-540X after 02-540, 02-540XX after 02-540X; not 02-540.5 after 02-540).
bool isLaterCopy(const std::string& entry, const std::string& next);

enum class ShiftSide { Left, Right };
// Moves the centre line of the section in the grid by `distance` towards `side` and rewrites
// the readings (Side, Offset, G.R.L., F.R.L.) in order: the centre, then the left and the
// right readings from the centre outwards. A reading at the new centre becomes the centre;
// otherwise a centre row is added with the level between the nearest readings on each side.
// A value of 0 is written "--". Returns a message and changes nothing when the new centre has
// no reading on one side to take its level from.
std::optional<std::string> shiftCentreLine(forms::FlexGrid& g, ShiftSide side, float distance,
                                           bool alignBySide);

}  // namespace section
