// The area detail of a chainage range: for each chainage with readings, the strip-by-strip
// working behind its areas, as comma-separated lines a spreadsheet opens as a table.
//
// Per chainage: ",,,Chn : " and the chainage; the heading line; one line per reading with a
// formation level, side by side from the centre line outwards (the strip's width, the mean of
// the filling heights or cutting depths at its ends, and its area); the filling and cutting
// areas stored for the chainage; an empty line. Computed in single precision.
//
//   road::StatementInput in = road::readStatementInput(road::DbRoad, from, to);
//   std::string text = road::areaDetailText(in);   // lines ended by CR LF
#pragma once

#include <string>

#include "roaddesign/quantities/statement.h"

namespace road {

// The lines of one chainage, appended to `out`; nothing for a chainage without readings.
void appendAreaDetail(std::string& out, const StatementSection& section);

// The whole file for the sections of a range, in their order.
std::string areaDetailText(const StatementInput& sections);

}  // namespace road
