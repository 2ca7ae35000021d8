// frmTostn: Create && Transfer — the centre line, the points along and across it, their levels
// and the new project folder. The chain stops at the first failure: its description is shown,
// the windows come back and no folder is made.
#include <QCoreApplication>
#include <algorithm>

#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/project/newproject.h"
#include "shared/project/root.h"
#include "totalstation/centreline.h"
#include "totalstation/frmfront.h"
#include "totalstation/frmtostn.h"
#include "totalstation/levels.h"
#include "totalstation/mdlstation.h"
#include "totalstation/projectwriter.h"

namespace fs = std::filesystem;

namespace tostavi {

// Fills a draft under the projects root with the working database and, when withMain is set, a
// copy of DbMain named TotStn.tst, then places it under the given name.
fs::path frmTostn::makeProjectFolder(const std::string& name, bool withMain) {
  fs::path root = road::defaultProjectsRoot();
  fs::create_directories(root);
  Station& s = station();
  // Both database paths are taken here, before the databases are closed for the copy.
  fs::path rd = s.DbRd.path();
  std::vector<road::CopyAs> before;
  if (withMain) before.push_back(road::CopyAs{s.DbMain.path(), "TotStn.tst"});
  // Built hidden and moved into place whole: a run stopped half-way leaves no project behind.
  road::ProjectDraft draft(root);
  // If the copy throws, the databases are opened again first and the exception is then rethrown,
  // so place is not reached.
  withDatabasesClosed([&] { road::fillProjectFolder(draft.folder(), rd, before); });
  return draft.place(name, [](const fs::path& taken) {
    forms::ui().msgBox(taken.string() + " Folder is Allready Exists...");
  });
}

// The refusals come first, each with its own message and return. The work then runs in one try
// block whose order matters: points along the line, points across it, levels, tables, project,
// folder.
void frmTostn::cmdCreate_Click() {
  Station& s = station();
  forms::FlexGrid& g0 = MSFG[0];
  // The grid never has fewer than two rows after a load, so two rows can mean one point or none.
  // The first cell tells which.
  if (!s.pointsRead || (g0.rows() == 2 && g0.textMatrix(1, 0).empty())) {
    forms::ui().msgBox("1st Select Total Station .csv or .txt File...");
    return;
  }
  bool remarkLine = optCen[0].value();
  if (remarkLine && cboRem->listIndex() < 0) {
    forms::ui().msgBox("Select Remark for Road Center...");
    cboRem->setFocus();
    return;
  }
  std::string name = vb::Trim(txtFName->text());
  if (name.empty()) {
    forms::ui().msgBox("Enter Project Folder Name ...");
    return;
  }
  if (!road::isOneFolderName(name)) {
    forms::ui().msgBox(road::kOneFolderNameMessage);
    txtFName->setFocus();
    return;
  }
  const road::Checked checked = chainageIntervalOfBox(txtChIn->text());
  if (!checked.ok()) {
    forms::ui().msgBox(checked.refusal + " Nothing was made.");
    txtChIn->setFocus();
    return;
  }
  const double interval = checked.value;
  // The negated form turns away NaN as well as 0 and negative values.
  if (!(interval > 0)) {
    forms::ui().msgBox("Enter a Chainage Interval above 0...");
    txtChIn->setFocus();
    return;
  }
  // With fewer than four points the window in levelAt would widen without end.
  if (!enoughForLevels(s.points)) {
    forms::ui().msgBox("The levels need at least four surveyed points, not all on one line...");
    return;
  }

  // The centre line's vertices.
  std::vector<CenVertex> cen;
  forms::FlexGrid& g1 = MSFG[1];
  if (remarkLine) {
    RemarkLine line = remarkCentreLine(s.points, cboRem->text());
    if (!line.refusal.empty()) {
      forms::ui().msgBox(line.refusal + " Nothing was made.");
      return;
    }
    cen = std::move(line.vertices);
    if (cen.empty()) {
      forms::ui().msgBox("Select File.");
      return;
    }
    if (cen.size() == 1) {
      forms::ui().msgBox("The remark has only one point: a centre line needs two or more...");
      return;
    }
    // Cut to the heading row first so that no text of an earlier line stays. Five vertices then
    // give six rows.
    g1.setRows(1);
    g1.setRows(static_cast<int>(cen.size()) + 1);
    int r = 1;
    for (const CenVertex& v : cen) {
      g1.setTextMatrix(r, 0, vb::CStr(v.srno));
      g1.setTextMatrix(r, 1, vb::CStr(v.x));
      g1.setTextMatrix(r, 2, vb::CStr(v.y));
      g1.setTextMatrix(r, 3, vb::CStr(v.z));
      g1.setTextMatrix(r, 4, v.sd);
      ++r;
    }
  } else {
    // Row 0 is the heading, so three rows, that is two vertices, are the least that pass.
    if (g1.rows() <= 2) {
      forms::ui().msgBox("Select 3DPolyLine from CAD Software or select Remark Line...");
      return;
    }
    // The vertices are read back from the cells' text and numbered by row. The two trailing fields
    // start at 0 before measure is called.
    for (int r = 1; r < g1.rows(); ++r)
      cen.push_back(CenVertex{static_cast<double>(r), vb::Val(g1.textMatrix(r, 1)),
                              vb::Val(g1.textMatrix(r, 2)), vb::Val(g1.textMatrix(r, 3)), g1.textMatrix(r, 4),
                              0, 0});
  }
  measure(cen, chkZ->value() == 1);
  // A mistyped coordinate would make a road of a thousand times the size: asked before anything
  // is made.
  if (const std::string doubt = centreLineQuestion(cen, s.points); !doubt.empty())
    if (forms::ui().msgBox(doubt, forms::Buttons::YesNo, forms::Icon::Question) != forms::Answer::Yes) return;

  frmFront& front = forms::get<frmFront>();
  front.showModeless();
  hide();
  // Runs on success and on failure, before the message is shown, so that the form is visible again
  // by then.
  auto back = [&] {
    show();
    front.hide();
    pbr->setVisible(false);
  };
  fs::path folder;
  try {
    std::vector<MidPoint> mid = pointsAlong(cen, interval, optType[2].value());
    std::vector<OffsetPoint> offs = offsetPoints(mid, offsets());
    if (!mid.empty()) front.lbl->setCaption(vb::CStr(mid.back().dst));
    pbr->setVisible(true);
    // The bars show whole percent: 1025 of 5000 points done gives 102500 / 5000, shown as 20.
    fillLevels(offs, s.points, [&](size_t done) {
      int pct = static_cast<int>(done * 100 / std::max<size_t>(offs.size(), 1));
      pbr->setValue(pct);
      front.pbr->setValue(pct);
    });
    // The levels must be filled by now, since these tables store them. They are committed on their
    // own and keep the new rows even if a later step throws.
    writeWorkingTables(cen, mid, offs);
    writeProject(s.DbRd, name, offs, cen, levelStep_, MSFG[2], surveyLevels(s.points));

    // Must follow writeProject, because the folder receives a copy of the database that was just
    // written.
    folder = makeProjectFolder(name, false);
  } catch (const std::exception& e) {
    back();
    forms::ui().msgBox(e.what());
    return;
  }
  back();
  forms::ui().msgBox(folder.string() + " Folder is Created");
}

}  // namespace tostavi
