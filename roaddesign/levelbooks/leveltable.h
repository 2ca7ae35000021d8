// The stored-level table: the readings of a chainage range with their offsets and ground and
// formation levels, as the level-book window lists them. Plain data in and out, so the window
// only reads the database and shows the rows.
//
//   levelbooks::TableResult t = levelbooks::levelTable(chainages, readingsOf,
//                                                      {"02-540", "02-600", false});
//   if (!t.fromFound) ... "No Records or wrong from chainage..."
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace levelbooks {

// One stored reading of a cross-section.
struct Reading {
  std::string chn;   // as stored, with its "X" for a duplicate chainage
  std::string side;  // "L", "C" or "R"
  float oft = 0;     // metres, 0 or more
  float grl = 0;     // metres; a reading without a level holds 0
  float frl = 0;
  bool calc = false;  // inserted or calculated by the program
};

// The readings of one chainage in the order of side, then offset (the order of the stored index).
using ReadingsOf = std::function<std::vector<Reading>(const std::string& chn)>;

// One row of the table, its texts as the grid shows them.
struct TableRow {
  std::string chn, left, cen, right, grl, frl;
  bool offsetColoured = false;  // a calculated side reading's offset cell
  bool levelsColoured = false;  // a calculated reading's two level cells
};

struct TableRequest {
  std::string from;  // a chainage as stored, matched exactly
  std::string to;    // the range ends after the last chainage not above it (as text)
  bool withCalculated = false;
};

struct TableResult {
  bool fromFound = false;  // false: no stored chainage equals the from text; no rows
  std::vector<TableRow> rows;
};

// The colour of the cells of a calculated reading.
inline constexpr int kCalcRed = 220, kCalcGreen = 200, kCalcBlue = 180;

// `chainages` are the LSect chainages in index order. The table starts at the one equal to
// `from`, lists each run of chainages that are equal without their trailing "X"s once, under its
// last member, and stops at the first chainage after the first listed one that is above `to`.
// A chainage without a centre reading lists nothing; from its centre reading on, a chainage
// lists its readings but the side readings at offset 0, and its calculated ones only when asked.
// `progress` gets the percent position (0 to 100) of each chainage that lists readings.
TableResult levelTable(const std::vector<std::string>& chainages, const ReadingsOf& readingsOf,
                       const TableRequest& request, const std::function<void(int percent)>& progress = {});

}  // namespace levelbooks
