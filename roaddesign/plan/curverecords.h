// Table HCur of the project database: one record per horizontal curve, with the apex it belongs
// to (by the apex's chainage text), its radius, bearings and speed, and the results of its last
// calculation as they were shown. The curve window reads and writes it through the program-wide
// cursor road::RsHCur.
//
// Units: radius, lengths and chainages metres, bearings and angles degrees, speed km/h. The
// three chainage fields are texts that hold a number of metres ("441.846").
//
//   plan::openCurveTable(road::DbRoad, road::RsHCur);          // made when missing
//   const plan::CurveSeed seed = plan::curveSeed(grid, speedText, radiusText);
//   if (seed.refusal.empty())
//     plan::seedCurves(road::DbRoad, road::RsHCur, seed.apexes, seed.speed, seed.radius);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/flexgrid.h"

namespace plan {

// Makes HCur when the database has no table of exactly that name, then opens `rs` on it anew
// (no index set). Throws the database's errors.
void openCurveTable(dao::Database& db, dao::Recordset& rs);

// An apex that carries a curve, as the plan's apex grid shows it.
struct CurveApex {
  std::string chainage;
  float foreBearing = 0, backBearing = 0, deflection = 0;  // degrees
};
// What the curve window takes from the plan window: every apex of the apex grid but the first
// and the last (grid rows 2 to rows - 2: the start and the end of the alignment carry no curve),
// and the plan's design speed and radius for a new record. Each cell and box is read by the one
// rule, so a cell typed and not yet saved ("45°30'") or a box holding "&H64" is refused by name
// (the plan's row and column, or box) instead of being taken for the number it begins with; the
// refusal then holds the first such, and nothing else is filled.
struct CurveSeed {
  std::vector<CurveApex> apexes;
  float speed = 0, radius = 0;  // km/h, metres
  std::string refusal;
};
CurveSeed curveSeed(const forms::FlexGrid& apexGrid, std::string_view speed, std::string_view radius);

// One record for each apex, in one transaction: a record whose Apex is the apex's chainage text
// (exactly; the first in table order) gets the apex's bearings and deviation angle and keeps
// its number, radius, speed and results; an apex without one gets a new record numbered one
// above the count of records, with `speed` and `radius`. Records of apexes no longer in the plan
// stay. On any failure nothing is changed and the error is thrown. The cursor is left without
// an index. Returns the number of records added.
int seedCurves(dao::Database& db, dao::Recordset& rs, const std::vector<CurveApex>& apexes, float speed,
               float radius);

// A record as the window shows it, field by field: texts as stored, numbers as the shortest text
// of their stored value (22.933, 4.38). Save stores the same texts back as numbers.
struct CurveRecordTexts {
  std::string CNo, Rads, Apex, Chn1, Chn2, Chn3, BB, FB, Sped, Delt, Ls, S, Ts, Es, Aof, Dc, Lc, K;
};
// The current record; with no current record every field reads empty or 0.
CurveRecordTexts readCurveRecord(dao::Recordset& rs);
// Stores `shown` into the current record (`addNew` false) or a new one: each number as the value
// of its text (the curve number whole, throwing vb::Overflow when it does not fit), an empty apex
// as "0", the chainages as the text of their value. On failure the pending change is dropped
// and the error thrown.
void writeCurveRecord(dao::Recordset& rs, const CurveRecordTexts& shown, bool addNew);

// The number New proposes: one above the highest curve number, 1 in an empty table. Sets the
// cursor's index to "CNo" and leaves it on the last record.
std::string nextCurveNumber(dao::Recordset& rs);

}  // namespace plan
