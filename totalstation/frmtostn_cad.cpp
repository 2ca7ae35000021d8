// frmTostn: the drawing route. "1. Get 3D Poly Line" reads the centre line picked as 3-D
// polylines into the centre-line grid and Mid, "2. CSect" the cross-sections picked through its
// vertices into the cross-section grid, "3. Transfer" writes both grids into a new project.
// The drawing is the one open in the program's drawing window.
#include <functional>

#include "platform/cad/application.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "shared/conv/chainage.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"
#include "shared/project/newproject.h"
#include "shared/project/root.h"
#include "totalstation/drawingroute.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

namespace fs = std::filesystem;

namespace tostavi {

namespace {

constexpr const char* kDrawingFilter = "Drawing (*.dxf)|*.dxf";
// Shown at the end of both picks, the centre line's and the cross-sections'.
constexpr const char* kComplete = "Complete. (Geting Given Centerline data.)";

// A new selection set named "SS" and the first number the drawing accepts, filled on screen; the
// 3-D polylines picked, in the set's order. `progress` is told the share of entities handled.
std::vector<Polyline> pickPolylines(cad::Document& doc,
                                    const std::function<void(int percent)>& progress = {}) {
  cad::SelectionSet* set = nullptr;
  // Names in use are passed over: with SS1 and SS2 taken, the set becomes SS3. The set is not
  // removed here after the pick.
  for (int n = 1; n < 32000 && !set; ++n) {
    std::string name = "SS" + std::to_string(n);
    if (!doc.selectionSets().find(name)) set = &doc.selectionSets().add(name);
  }
  // With no name free the result is empty, which callers handle just as they do a pick without 3-D
  // polylines.
  if (!set) return {};
  set->selectOnScreen(cad::kSelectPrompt);
  std::vector<cad::Entity*> picked = set->entities();
  std::vector<Polyline> lines;
  for (size_t i = 0; i < picked.size(); ++i) {
    // The name test, made without regard to case, is what makes the cast below valid; other
    // entities picked are passed over.
    if (sys::toLower(picked[i]->entityName()) == "acdb3dpolyline") {
      Polyline line;
      for (const cad::Point3& v : static_cast<const cad::Polyline3d*>(picked[i])->vertices)
        line.push_back(Vertex3{v.x, v.y, v.z});
      // centreLineRows needs at least one vertex in each polyline, so empty ones are dropped here.
      if (!line.empty()) lines.push_back(std::move(line));
    }
    // Skipped entities count too, so the share still ends at 100: three entities give 33, 66 and
    // 100.
    if (progress) progress(static_cast<int>((i + 1) * 100 / picked.size()));
  }
  return lines;
}

// Reads back the points that writeMid stored. Fields are taken by position, so the column order in
// the query must follow PickedMid.
std::vector<PickedMid> midRows() {
  std::vector<PickedMid> out;
  dao::Recordset rs = station().DbMain.openQuery("Select x, y, z, Dst, chn From Mid");
  for (; !rs.eof(); rs.moveNext())
    out.push_back(PickedMid{rs.get(0).toDouble(), rs.get(1).toDouble(), rs.get(2).toDouble(),
                            rs.get(3).toDouble(), rs.get(4).toText()});
  rs.close();
  return out;
}

// Replaces the whole of Mid, so points of an earlier pick do not mix with the new ones. The delete
// and the inserts belong to one transaction.
void writeMid(const std::vector<PickedMid>& mid) {
  Station& s = station();
  dao::Transaction tr(s.DbMain);
  s.DbMain.execute("Delete * From Mid");
  {
    // The inner block ends the inserter's life before the commit.
    dao::Inserter m = s.DbMain.inserter("Mid", {"x", "y", "z", "Dst", "chn"});
    for (const PickedMid& p : mid) {
      m.set(0, p.x);
      m.set(1, p.y);
      m.set(2, p.z);
      m.set(3, p.dst);
      m.set(4, std::string_view(p.chn));
      m.add();
    }
  }
  tr.commit();
}

}  // namespace

bool openDrawing() {
  cad::Document* current = cad::application().activeDocumentOrNull();
  // A document's path is the folder of its file, empty before it is saved.
  fs::path open = current ? current->path() : fs::path();
  // The dialog is given the current drawing's folder, which is empty when there is no drawing or
  // it is unsaved, and the projects root.
  auto file = forms::ui().openFile(kDrawingFilter, road::dialogFolder(open, road::defaultProjectsRoot()));
  if (!file) return false;
  try {
    cad::application().open(*file);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return false;
  }
  return true;
}

bool ConCAD() {
  cad::Document* current = cad::application().activeDocumentOrNull();
  // An empty path means a drawing not yet saved to a file, which is treated like having none.
  if ((!current || current->path().empty()) && !openDrawing()) return false;
  return road::ConAcad();
}

// The start chainage is checked before the drawing is touched, so a mistyped one costs no picking.
// Rows are worked out and Mid is written before the grid changes; a failure in either leaves the
// grid as it was.
void frmTostn::GetLine() {
  std::string start = vb::Trim(txtStChn->text());
  if (road::Checked c = road::checkChainage(start, "Starting Chainage"); !c.ok()) {
    forms::ui().msgBox(c.refusal +
                       " Enter the Start Chainage as a chainage text, such as 00-000 or 01-250.5...");
    txtStChn->setFocus();
    return;
  }
  if (!ConCAD()) return;
  // Only valid after ConCAD has returned true, since that call binds the current drawing.
  cad::Document& doc = *road::AcadDoc;
  std::vector<Polyline> lines = pickPolylines(doc);
  if (lines.empty()) {
    forms::ui().msgBox("No 3D Poly Line selected...");
    return;
  }
  CentreLinePick pick;
  try {
    pick = centreLineRows(lines, start, chkZ->value() == 1);
    writeMid(pick.mid);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  // The drawing's name replaces whatever folder name was typed; the user can still change it
  // before the transfer.
  txtFName->setText(doc.name());
  forms::FlexGrid& g = MSFG[1];
  bool redraw = g.redraw();
  g.setRedraw(false);
  // Cutting back to the heading first drops the old rows, so no text of an earlier pick is left.
  // Five vertices then give six rows.
  g.setRows(1);
  g.setRows(static_cast<int>(pick.rows.size()) + 1);
  for (size_t r = 0; r < pick.rows.size(); ++r)
    for (size_t c = 0; c < pick.rows[r].size(); ++c)
      g.setTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c), pick.rows[r][c]);
  g.setRedraw(redraw);
  forms::ui().msgBox(kComplete);
}

// Adds cross-section readings to those already in the grid, so several picks build up one list.
// The points come from Mid, not from the centre-line grid, because Mid holds the vertices of every
// polyline picked.
void frmTostn::cmdCSect_Click() {
  std::vector<PickedMid> mid;
  try {
    mid = midRows();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  bool picked = false;
  // One chainage text is enough; a Mid that is empty or has no chainage text counts as no pick.
  for (const PickedMid& m : mid) picked = picked || !m.chn.empty();
  if (!picked) {
    forms::ui().msgBox(
        "Pick the centre line with \"1. Get 3D Poly Line\" first: cross-sections are found through its "
        "vertices...");
    return;
  }
  if (!ConCAD()) return;
  pbr->setValue(0);
  pbr->setVisible(true);
  std::vector<Polyline> lines = pickPolylines(*road::AcadDoc, [&](int percent) { pbr->setValue(percent); });
  std::vector<SectionRow> rows;
  try {
    rows = sectionRows(lines, mid);
  } catch (const std::exception& e) {
    pbr->setVisible(false);
    forms::ui().msgBox(e.what());
    return;
  }
  pbr->setVisible(false);
  if (rows.empty()) {
    forms::ui().msgBox(
        "No cross-section added: no 3D Poly Line picked has a vertex on a point of the centre line...");
    return;
  }
  forms::FlexGrid& g = MSFG[2];
  bool redraw = g.redraw();
  g.setRedraw(false);
  // Before the grid's empty last row, which stays last.
  int at = g.rows() - 1;
  // A fresh grid has two rows, so at is 1; six readings grow it to eight, fill rows 1 to 6 and
  // leave row 7 empty. transferGrids relies on that empty last row.
  g.setRows(g.rows() + static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      g.setTextMatrix(at + static_cast<int>(r), static_cast<int>(c), rows[r][c]);
  g.setRedraw(redraw);
  forms::ui().msgBox(kComplete);
}

// Checks the grid and the folder name before anything is written, then fills the project tables
// and makes the folder.
void frmTostn::cmdTrans_Click() {
  if (!holdsPickedCentreLine(MSFG[1])) {
    forms::ui().msgBox("Select 3DPolyLine from CAD Software or select Remark Line...");
    return;
  }
  std::string name = vb::Trim(txtFName->text());
  if (name.empty()) {
    forms::ui().msgBox("Enter Project Folder Name ...");
    txtFName->setFocus();
    return;
  }
  if (!road::isOneFolderName(name)) {
    forms::ui().msgBox(road::kOneFolderNameMessage);
    txtFName->setFocus();
    return;
  }
  pbr->setVisible(true);
  fs::path folder;
  try {
    // The order matters: makeProjectFolder copies the working database into the folder, so the
    // tables must be filled first. If the transfer throws, no folder is made.
    transferGrids(station().DbRd, name, MSFG[1], MSFG[2]);
    folder = makeProjectFolder(name, true);
  } catch (const std::exception& e) {
    pbr->setVisible(false);
    forms::ui().msgBox(e.what());
    return;
  }
  pbr->setVisible(false);
  // Shows the folder returned, not the name typed, since "X" is appended while a name is taken.
  forms::ui().msgBox(folder.string() + " Folder is Created");
}

}  // namespace tostavi
