// Reduced levels of a field book sent as formation levels into an existing road project.
//
// Both roads take the book's reading rows (grid rows 1 to Rows - 1, already reduced) and an open
// project database, check first that it has LSect with its index Chn and CSect with its index
// CSO, and write every row in one transaction: a failure anywhere rolls the whole run back and
// reaches the caller as the database layer's error (dao::Error, or vb's for a chainage that
// cannot be written).
//
// Rows sent on both roads: not those whose chainage is empty or a change point ("CP" in any
// letter case), nor a bench mark kept as "TBM" in the Remark. A chainage written without "-" is
// the number of metres and goes in as its chainage text (540 -> "00-540"), as a new project gets
// it. A book holding a cell its Save refuses (unstorableCell: a level, sight or offset that is no number,
// such as "12abc" or "&H1A") is refused before anything is written, naming the row and column:
// what reaches a project is what the field-book file would hold. Levels and offsets are then
// read as numbers (an empty cell is 0); offsets are sought and stored as the field holds them,
// in single precision. A reduced level the run would write that the project would read as no
// level (levelLostToProject: 0.000 on a sea-level datum, or an empty or blank R.Level., which
// would go in as 0 over the level the project holds) is refused by its row before anything is
// written.
//
// The "Send as a FRL" road (sendFormationLevels): the chainage is cleaned (ClnChn); the row's
// reading is its centre (Center not empty and 0), else its Left, else its Right offset, and a
// row without one writes nothing. A chainage the project lacks gets its LSect row, with Frl and
// Grl from the book's centre reading of that chainage when it has one (never from a side
// reading). A centre reading sets LSect.Frl. The CSect reading at (Chn, side, offset) gets
// Frl: an existing one is marked "GF" and keeps its other fields, an added one is marked "FF"
// with Calc False and no ground level (so a second run marks them all "GF").
//
// A chainage the project lacks gets its LSect row only when it is a chainage text of the road
// (road::checkChainage: "01-1250" is none); otherwise the run is refused, naming the row, before
// anything is written.
//
// The Ctrl+Enter road (sendReadingLevels): the chainage is trimmed. A Center of exactly "0" sets
// Frl of the chainage's LSect row and of its centre reading when they are there, adding neither.
// Then a Left, else a Right offset sets Frl of that reading with Calc False, adding it when
// missing (no ground level, no Rmk). A row may send both its centre and a side reading. A side
// reading of a chainage the project lacks is added only when the chainage is a chainage text of
// the road; otherwise the run is refused, naming the row, before anything is written.
#pragma once

#include <stdexcept>
#include <vector>

#include "fieldbook/grlfile.h"
#include "platform/dao/database.h"

namespace fieldbook {

// A run refused before anything was written; the message names the grid row and its chainage,
// the row and column of the cell refused, or the row whose reduced level would read as no level
// or whose R.Level. is empty.
class LevelsRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `progress` is told row × 100 / (rows + 1) after each grid row, when it changes.
void sendFormationLevels(dao::Database& db, const std::vector<Row>& rows, const Progress& progress = {});
void sendReadingLevels(dao::Database& db, const std::vector<Row>& rows);

}  // namespace fieldbook
