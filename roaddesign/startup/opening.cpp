/*
 * Switches the program to a chosen project folder, filling the caller's OpenedProject step by step
 * and turning exceptions from the copying and opening steps into a message and a result code.
 */
#include "roaddesign/startup/opening.h"

#include "platform/forms/ui.h"
#include "shared/project/layout.h"

namespace fs = std::filesystem;

namespace road {

OpenResult openProjectFolder(const fs::path& folder, OpenedProject& out) {
  // Set before the check, so a refused folder still replaces the old name here while `db` and
  // `log` stay as they were.
  out.folder = folderText(folder);
  auto dbFile = findProjectDb(out.folder);
  if (!dbFile) {
    forms::ui().msgBox("Defined Path is not the project path or project database file is missing...!!!");
    return OpenResult::NotAProject;
  }
  try {
    copyIfMissing(out.folder, kRoadDrawing, kRoadDrawingTemplate);
    copyIfMissing(out.folder, kLRodDrawing, kLRodDrawingTemplate);
    fs::current_path(out.folder);
    if (out.db.isOpen()) out.db.close();
    out.db = openProjectDb(*dbFile);
    out.log = out.db.openTable("dddd");
    appendLog(out.log, kLogStart);
    addMissingTables(out.db);
    writePelorin(out.folder);
    return OpenResult::Opened;
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return OpenResult::Failed;
  }
}

}  // namespace road
