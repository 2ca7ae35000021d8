// frmGrl: the book's reduced levels sent as formation levels into an existing road project, on
// the checked "Send as a FRL" Transfer and on Ctrl+Enter on Transfer. The work is frl.h's; here
// the project is chosen, the progress shown and a failure reported.
#include "fieldbook/frl.h"
#include "fieldbook/frmgrl.h"
#include "fieldbook/wholegrid.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "shared/project/layout.h"

namespace fs = std::filesystem;

namespace fieldbook {

void frmGrl::CFrl() {
  // Only the project the user chose and can see in the frame receives the levels.
  const std::string project = lblProj->caption();
  if (project.empty()) {
    forms::ui().msgBox("1st Select Project...");
  } else {
    try {
      WholeGrid busy(*this);
      dao::Database db = road::openProjectDb(project);
      sendFormationLevels(db, gridRows(), busy.progress());
      db.close();
    } catch (const std::exception& e) {
      forms::ui().msgBox(e.what());
    }
  }
  fExport->setVisible(false);
}

void frmGrl::cmdTr_KeyPress(int& KeyAscii) {
  if (KeyAscii != forms::key::LineFeed) return;
  KeyAscii = 0;
  try {
    std::optional<fs::path> project = pickProject();
    if (!project) return;
    dao::Database db = road::openProjectDb(*project);
    sendReadingLevels(db, gridRows());
    db.close();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

}  // namespace fieldbook
