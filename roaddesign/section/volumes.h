// Fill and cut volumes between two chainages, by average end areas.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dao/database.h"

namespace road {

struct AreaRow {
  float chainage = 0;  // metres
  float fill = 0;      // left + right filling area
  float cut = 0;       // left + right cutting area
};

struct Volumes {
  float fill = 0;
  float cut = 0;
};

// Sums (a1 + a2) / 2 * (x2 - x1) over neighbouring rows, in single precision, in row order.
Volumes averageEndAreas(const std::vector<AreaRow>& rows);

struct ChainageRange {
  std::string from, to;
};
// The range the earthwork statement last worked on: lines 1 and 2 of `file` (either line
// ending). Without the file both are empty. Throws sys::FileError when the file has fewer than
// two lines or cannot be read.
ChainageRange readRange(const std::filesystem::path& file);

// The LSect rows whose chainage text lies from `from` to `to` (text order), in chainage order.
// Areas missing or not numeric count 0; a duplicate chainage ("01-200X") stands where 01-200
// stands. The chainages are query parameters, never part of the statement.
std::vector<AreaRow> rangeRows(dao::Database& db, const std::string& from, const std::string& to);

}  // namespace road
