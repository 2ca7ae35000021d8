/*
 * Holds the open project's connection and shared cursors, and keeps track of refusals already
 * shown to the user. connectProject and closeProject work as a pair: opening closes first, and a
 * failed opening closes again. showFailure notes a refusal while a ShownRefusals object lives, and
 * refusalShown later looks its text up in those notes.
 */
#include "roaddesign/section/project.h"

#include <algorithm>
#include <vector>

#include "platform/forms/error.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"

namespace road {

std::string PrjPath;
dao::Database DbRoad;
dao::Recordset RsLSect, RsCSect, RsDddd, RsFRL, RsPlan, RsNLay, RsVCur, RsOthr;
dao::Recordset RsHCur;
dao::Recordset RsMedian;
std::int32_t LowLvl = 0, HighLvl = 0;

std::function<void()> onMainWindowClosed = [] {};
std::function<void()> clearNewProjectFlag = [] {};
std::function<void()> exitProgram = [] { forms::endProgram(); };

namespace {
// Paired by index with kTables, so both lists must change together. RsHCur is not opened with
// these, so closeProject handles it separately.
dao::Recordset* const kCursors[] = {&RsLSect, &RsCSect, &RsDddd, &RsFRL, &RsPlan, &RsNLay, &RsVCur, &RsOthr};
const char* const kTables[] = {"LSect", "CSect", "dddd", "FRL", "Plan", "NLay", "VCur", "Othr"};
}  // namespace

bool projectFileRefused(const std::exception& e) {
  auto* d = dynamic_cast<const dao::Error*>(&e);
  return d && (d->number() == dao::err::kFileReplaced || d->number() == dao::err::kDamaged);
}

namespace {
// The refusals noted while a ShownRefusals lasts, and how many of them are open.
std::vector<std::string> shownRefusals;
int shownRefusalsOpen = 0;
}  // namespace

void showFailure(const std::exception& e) {
  const std::string text = forms::describe(e);
  if (shownRefusalsOpen > 0 && projectFileRefused(e)) shownRefusals.push_back(text);
  forms::ui().msgBox(text);
}

ShownRefusals::ShownRefusals() { ++shownRefusalsOpen; }

ShownRefusals::~ShownRefusals() {
  // These objects may be nested; the notes go when the outermost one ends.
  if (--shownRefusalsOpen == 0) shownRefusals.clear();
}

bool refusalShown(const std::exception& e) {
  return projectFileRefused(e) &&
         std::find(shownRefusals.begin(), shownRefusals.end(), forms::describe(e)) != shownRefusals.end();
}

std::string withTrailingSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void connectProject(const std::string& folder) {
  closeProject();
  auto file = sys::findFile(folder, "road.mdb");
  if (!file) throw dao::Error(dao::err::kFileNotFound, "Could not find file '" + folder + "road.mdb'.");
  try {
    DbRoad = dao::Database::open(*file, dbkeys::password(dbkeys::Key::Project));
    for (size_t i = 0; i < std::size(kTables); ++i) *kCursors[i] = DbRoad.openTable(kTables[i]);
  } catch (...) {
    // A table may fail after others have opened, so everything is closed before the error goes on.
    closeProject();
    throw;
  }
}

void closeProject() {
  auto close = [](dao::Recordset& rs) {
    if (rs.isOpen()) rs.close();
    rs = dao::Recordset();
  };
  // Cursors go before the database they were opened from.
  for (auto* rs : kCursors) close(*rs);
  close(RsHCur);
  if (DbRoad.isOpen()) DbRoad.close();
  DbRoad = dao::Database();
}

}  // namespace road
