// The converter's program-wide state: its working database main.mdb with four table cursors,
// the fresh working copy Rd.mdb of the project template with three, the points of the last
// point file read, and the start-up that opens them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "totalstation/centreline.h"
#include "totalstation/offsetpoints.h"
#include "totalstation/pointfile.h"

class QLockFile;

namespace forms {
class FlexGrid;
}

namespace tostavi {

inline constexpr const char* kMainDb = "main.mdb";
inline constexpr const char* kWorkingDb = "Rd.mdb";
// Held for the program's life: a second running copy would replace Rd.mdb under the first.
inline constexpr const char* kLockFile = "Rd.mdb.lock";

struct Station {
  dao::Database DbMain;
  dao::Recordset RsOrgn, RsCen, RsMid, RsOffset;
  dao::Database DbRd;
  dao::Recordset RsLSect, RsCSect, RsPlan;
  // The points of the point file read in this run, in the order of Orgn's rows.
  std::vector<SurveyPoint> points;
  bool pointsRead = false;
  std::unique_ptr<QLockFile> lock;
};

// The one instance; empty until openStation() has run.
Station& station();

// Opens everything in order: the lock, main.mdb and its cursors, the copy of Rod.mdb onto
// Rd.mdb (written beside it and renamed, so a failed copy never leaves half a file), Rd.mdb and
// its cursors. Throws with a description on the first failure, leaving nothing open.
void openStation();
// Closes main.mdb and Rd.mdb with their cursors, runs `copy` (a database is never copied open)
// and opens both again with their cursors, whether `copy` succeeded or not; its failure is then
// raised.
void withDatabasesClosed(const std::function<void()>& copy);
// Closes the databases and lets go of the lock (end of the program, tests).
void closeStation();

// Chainage text of a distance in metres: "00-012.35".
std::string StnFToS(float metres);

// Replaces Orgn's rows with `points` in one transaction.
void writeOrgn(const std::vector<SurveyPoint>& points);

// Replaces the rows of Cen, Mid and Offset with the centre line's vertices, the points along it
// and the output points, in one transaction.
void writeWorkingTables(const std::vector<CenVertex>& cen, const std::vector<MidPoint>& mid,
                        const std::vector<OffsetPoint>& offs);

// Shows points in the grid of the points read: one row each under the heading row (number,
// northing, easting, level as their number texts, remark), or one empty row when there are none.
void fillPointGrid(forms::FlexGrid& grid, const std::vector<SurveyPoint>& points);

struct PointLoad {
  std::optional<PointFileFault> fault;
  std::vector<std::string> remarks;  // of the points stored, as readPointFile gives them
};
// Reads and checks the bytes of a point file and, when they hold points, stores them in Orgn
// while `grid` is filled with them; they become the station's points. All or nothing: with a
// fault nothing changes; when storing fails, the grid shows again what it showed before (the
// station's points) and the error is raised.
PointLoad loadPoints(std::string_view bytes, forms::FlexGrid& grid,
                     const std::function<void(int lines)>& progress = {});

}  // namespace tostavi
