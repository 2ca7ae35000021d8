// The project tables of the working copy, from the output points and the centre line: LSect
// (one row a centre point), CSect (one row a point), Plan (one row a vertex), and the grid of
// cross-section readings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"
#include "totalstation/centreline.h"
#include "totalstation/offsetpoints.h"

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

// Empties LSect, CSect and Plan of `rd` and fills them, with the project lines of `name` in
// dddd, in one transaction; `grid` (columns
// "Chainage", "Left", "Center", "Right", "GRL") gets one row a point after its heading row and
// one empty row at the end, levels rounded to `levelStep`. A chainage, side and offset met
// again replace the earlier row.
void writeProject(dao::Database& rd, const std::string& name, const std::vector<OffsetPoint>& points,
                  const std::vector<CenVertex>& centre, float levelStep, forms::FlexGrid& grid);

}  // namespace tostavi
