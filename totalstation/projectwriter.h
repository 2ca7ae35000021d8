// The project tables of the working copy, from the output points and the centre line: LSect
// (one row a centre point), CSect (one row a point), Plan (one row a vertex), and the grid of
// cross-section readings.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"
#include "totalstation/centreline.h"
#include "totalstation/offsetpoints.h"
#include "totalstation/pointfile.h"

namespace tostavi {

// The project tables of `rd`, emptied, with the indexes the writers seek on: LSect and Plan on
// "Chn", CSect on "CSO"; dddd holds the lines of a new project named `name` (as the user typed
// it), so that the road design program opens it with its name. Opened inside the caller's
// transaction.
struct ProjectTables {
  dao::Recordset ls, cs, pl;
  ProjectTables(dao::Database& rd, const std::string& name);
  void close();
};

// Makes the row of `key` current for editing, or a new row when there is none.
void seekOrAdd(dao::Recordset& rs, const std::vector<dao::Value>& key);

// Whether a survey holds levels: a point with a level other than 0. A plan-only point file (its
// levels missing, read as 0) makes a project without levels, whose readings say so by row in the
// road design program.
enum class SurveyLevels { None, Held };
SurveyLevels surveyLevels(const std::vector<SurveyPoint>& points);

// A level that a survey holding levels would write into the project as no level (0, or 0.000 at
// the road design program's three decimals: road::readsAsNoLevel), refused before anything is
// written. The message names the point (`where`: "Chainage 00-020, Left 2"), says why and what
// avoids it, on a datum of the survey's `source` ("point file"), and ends "Nothing was made.".
class LevelLost : public std::runtime_error {
 public:
  LevelLost(const std::string& where, const std::string& source);
};

// A level beyond the level range (road::Field::Level) that a survey would write into the
// project, refused before anything is written: the message names the point as LevelLost does and
// the level ("Chainage 00-020, Left 2: "12500" is not a level (from -10,000 to 10,000 m).") and
// ends "Nothing was made.".
class LevelBeyondRange : public std::runtime_error {
 public:
  explicit LevelBeyondRange(const std::string& refusal);  // the range's refusal (road::checkValue)
};

// Empties LSect, CSect and Plan of `rd` and fills them, with the project lines of `name` in
// dddd, in one transaction; `grid` (columns
// "Chainage", "Left", "Center", "Right", "GRL") gets one row a point after its heading row and
// one empty row at the end, levels rounded to `levelStep`. A chainage, side and offset met
// again replace the earlier row. The first point whose level lies beyond the level range throws
// LevelBeyondRange, and with `levels` Held, the first point whose level the project would read as
// no level throws LevelLost, both before anything is written, tables or grid.
void writeProject(dao::Database& rd, const std::string& name, const std::vector<OffsetPoint>& points,
                  const std::vector<CenVertex>& centre, float levelStep, forms::FlexGrid& grid,
                  SurveyLevels levels);

}  // namespace tostavi
