/*
 * Creates a new project, or shows and edits the description of an open one; the NewPrj flag
 * decides which of the two OK does. For a new project NwPro checks the boxes, gets the folder from
 * newProjectFolder, has createProject make it and hands it to the main window. For an open one
 * ExPro must come first: it fills the boxes and keeps the dddd cursor that OK writes through.
 * Reading and writing rely on the same record order: name, sub-division, division, surveyor.
 */
#include "roaddesign/startup/infosis.h"

#include <QGridLayout>

#include "platform/dao/database.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/project/newproject.h"
#include "shared/project/root.h"
#include "shared/schema/schema.h"

namespace fs = std::filesystem;

namespace road {

namespace {

constexpr const char* kNoBarInName = "A project name must not hold \"|\".";

}  // namespace

// Every refusal sets `why`; on success it is left alone. With root "/home/ab/Road", "Bypass" gives
// "/home/ab/Road/Bypass", and an absolute "/data/x/../Bypass" gives "/data/Bypass".
std::optional<fs::path> newProjectFolder(const std::string& typed, const std::string& root,
                                         std::string& why) {
  std::string t = vb::Trim(typed);
  if (t.empty()) {
    why = "Path name must have some text...";
    return std::nullopt;
  }
  // The recent-projects list holds the path too, and "|" separates its fields.
  if (t.find('|') != std::string::npos) {
    why = "A project folder must not hold \"|\".";
    return std::nullopt;
  }
  fs::path rootPath = fs::path(root).lexically_normal();
  // The projects root itself, and the Road folder of home (the default root), in any letter case.
  auto isRoot = [&t](const fs::path& r) {
    return sys::equalsNoCase(fs::path(t).lexically_normal().string(), r.lexically_normal().string());
  };
  // A closing "/" would leave the last part, the new folder's name, empty. The roots are compared
  // in normal form, so "/home/ab/./road" is recognised as well.
  if (t.back() == '/' || isRoot(rootPath) || isRoot(defaultProjectsRoot())) {
    why = "Give valid new name or path for Project..";
    return std::nullopt;
  }
  if (t.front() == '/') {
    fs::path p(t);
    if (!isOneFolderName(p.filename().string())) {
      why = "Give valid new name or path for Project..";
      return std::nullopt;
    }
    return p.lexically_normal();
  }
  if (!isOneFolderName(t)) {
    why = kOneFolderNameMessage;
    return std::nullopt;
  }
  return rootPath / t;
}

void createProject(const fs::path& folder, const ProjectLines& lines) {
  // Looked up first, so that a missing template is raised before any folder is made.
  auto tmpl = sys::findFile(sys::programFolder(), kProjectDbTemplate);
  if (!tmpl) throw sys::FileError(53, std::string("File not found: '") + kProjectDbTemplate + "'");
  makeProjectFolder(folder.parent_path(), folder.filename().string(), *tmpl, {}, [&](const fs::path& draft) {
    dao::Database db = openProjectDb(draft / kProjectDb);
    {
      // The block ends the transaction before the database is closed. The tables are emptied
      // before the lines are written, because dddd is among them and would lose the lines again.
      dao::Transaction tr(db);
      emptyProjectTables(db, false);
      writeProjectLines(db, lines);
      tr.commit();
    }
    db.close();
  });
}

frmInfosis::frmInfosis() {
  setCaption("Project Information");
  auto* g = new QGridLayout(body());
  // The order here is the index in lbl, not the order on screen: lbl[1] heads the window and
  // lbl[0] closes it.
  const char* caps[] = {
      "Survey done By:",    "Project Directory Path:", "Name of Work:",  "Sub-Division:",     "Division:",
      "Starting Chainage:", "Ending Chainage:",        "Total Length :", "No. of C/Sections:"};
  for (const char* c : caps) lbl.add(new forms::Label(c, body()));
  txtPath = new forms::TextBox(body());
  txtPath->setText(folderText(defaultProjectsRoot()));  // the home folder stands for C:
  // Stays locked for an open project; the chooser unlocks it for a new one.
  txtPath->setLocked(true);
  txtDiv = new forms::TextBox(body());
  txtDiv->setText("P. W. Division ");
  txtSubDiv = new forms::TextBox(body());
  txtSubDiv->setText("P. W. Sub-Division ");
  txtPName = new forms::TextBox(body());
  lblStart = new forms::Label("", body());
  lblEnd = new forms::Label("", body());
  lblLen = new forms::Label("", body());
  lblNos = new forms::Label("", body());
  txtSurvey = new forms::TextBox(body());
  // The four lines are stored in the project's dddd field; the surveyor's behind a "$".
  const int line = schema::textSize(schema::dddd(), "dddd");
  for (auto* t : {txtPName, txtSubDiv, txtDiv}) t->setMaxLength(line);
  txtSurvey->setMaxLength(line - 1);
  cmdOK = new forms::CommandButton("OK", body());
  cmdClose = new forms::CommandButton("Close", body());
  int r = 0;
  // Takes r by reference, so these rows and the ones laid out by hand below share one count.
  auto row = [&](forms::Label* l, QWidget* w) {
    g->addWidget(l, r, 0);
    g->addWidget(w, r, 1, 1, 3);
    ++r;
  };
  row(&lbl[1], txtPath);
  row(&lbl[4], txtDiv);
  row(&lbl[3], txtSubDiv);
  row(&lbl[2], txtPName);
  g->addWidget(&lbl[5], r, 0);
  g->addWidget(lblStart, r, 1);
  g->addWidget(&lbl[6], r, 2);
  g->addWidget(lblEnd, r, 3);
  ++r;
  g->addWidget(&lbl[7], r, 0);
  g->addWidget(lblLen, r, 1);
  g->addWidget(&lbl[8], r, 2);
  g->addWidget(lblNos, r, 3);
  ++r;
  row(&lbl[0], txtSurvey);
  g->addWidget(cmdOK, r, 2);
  g->addWidget(cmdClose, r, 3);
  resize(520, 320);
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdClose->onClick = [this] { cmdClose_Click(); };
}

// If the stored root cannot be read, the default set by the constructor stays in the box.
void frmInfosis::formLoad() {
  try {
    auto root = readProjectsRoot();
    txtPath->setText(folderText(root ? fs::path(*root) : defaultProjectsRoot()));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmInfosis::formActivate() {
  txtPath->setFocus();
  // Puts the caret behind the root, ready for the new name. The length is taken from Qt's own text
  // because the caret counts characters as Qt does, while a std::string counts bytes.
  txtPath->setSelStart(static_cast<int>(txtPath->QLineEdit::text().size()));
}

void frmInfosis::ExPro(const std::string& prjPath, dao::Recordset RsDddd, dao::Recordset RsLSect) {
  try {
    dddd_ = RsDddd;
    txtPath->setText(prjPath);
    // Both ends at once means a table without records, where moveFirst would fail.
    if (!RsDddd.eof() || !RsDddd.bof()) {
      RsDddd.moveFirst();
      txtPName->setText(projectLine(IsN(RsDddd, "dddd").toText()));
      forms::TextBox* boxes[] = {txtSubDiv, txtDiv};
      for (auto* b : boxes) {
        // Moving on from the end is an error, so a table with fewer records leaves the remaining
        // boxes as they were.
        if (RsDddd.eof()) break;
        RsDddd.moveNext();
        if (!RsDddd.eof()) b->setText(projectLine(IsN(RsDddd, "dddd").toText()));
      }
      if (!RsDddd.eof()) {
        RsDddd.moveNext();
        if (!RsDddd.eof()) {
          std::string s = projectLine(IsN(RsDddd, "dddd").toText());
          // Drops the "$" that marks the surveyor's line: "$AB" shows as "AB". A lone "$" leaves
          // the box unchanged.
          if (s.size() > 1) txtSurvey->setText(s.substr(1));
        }
      }
    }
    if (RsLSect.recordCount() > 0) {
      // Ordered by chainage, the last record is the end of the road and the first its start.
      RsLSect.setIndex("Chn");
      RsLSect.moveLast();
      lblEnd->setCaption(IsN(RsLSect, "chn").toText());
      RsLSect.moveFirst();
      lblStart->setCaption(IsN(RsLSect, "chn").toText());
      std::string e = lblEnd->caption(), s = lblStart->caption();
      // Ends that StoF turns into 250 and 1500 give 1250, written without decimals.
      lblLen->setCaption(vb::Format(objG2().StoF(e) - objG2().StoF(s), "#0 Mtr."));
      lblNos->setCaption(std::to_string(RsLSect.recordCount()));
    } else {
      for (auto* l : {lblStart, lblEnd, lblLen, lblNos}) l->setCaption("--");
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

// All checks come before anything is made on disk, and the focus goes to the box at fault.
void frmInfosis::NwPro() {
  std::string t = vb::Trim(txtPath->text());
  if (t.empty()) {
    forms::ui().msgBox("Path name must have some text...");
    txtPath->setFocus();
    return;
  }
  // The name goes into the recent-projects list, whose fields "|" separates.
  if (txtPName->text().find('|') != std::string::npos) {
    forms::ui().msgBox(kNoBarInName);
    txtPName->setFocus();
    return;
  }
  std::string why;
  std::string root;
  try {
    auto r = readProjectsRoot();
    root = r ? *r : defaultProjectsRoot().string();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  auto folder = newProjectFolder(t, root, why);
  if (!folder) {
    forms::ui().msgBox(why);
    txtPath->setFocus();
    return;
  }
  const std::string name = vb::Trim(txtPName->text());
  // Without a name the project takes the path text as typed.
  ProjectLines lines =
      newProjectLines(name.empty() ? t : name, txtSubDiv->text(), txtDiv->text(), txtSurvey->text());
  try {
    // The order matters: the folder must exist before it can become the current one, and it is
    // remembered only after both steps have worked.
    createProject(*folder, lines);
    fs::current_path(*folder);
    writePelorin(*folder);
  } catch (const sys::FileError& e) {
    forms::ui().msgBox(e.what());
    // 75 is a name already taken and 76 a missing parent folder; both call for another path.
    if (e.number() == 75 || e.number() == 76) txtPath->setFocus();
    return;
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  // If the main window does not open, this window stays up.
  if (openMainWindow(folderText(*folder))) hide();
}

void frmInfosis::cmdOK_Click() {
  if (NewPrj) {
    NwPro();
    return;
  }
  if (txtPName->text().find('|') != std::string::npos) {
    forms::ui().msgBox(kNoBarInName);
    txtPName->setFocus();
    return;
  }
  try {
    dao::Recordset& rs = dddd_;
    if (!rs.isOpen()) throw dao::Error(dao::err::kObjectClosed, "The project is not open.");
    // Starts from the first record again, wherever reading left the cursor.
    rs.moveFirst();
    rs.edit();
    rs.set("dddd", txtPName->text());
    rs.update();
    // Puts back the "$" that ExPro strips. Records that do not exist are not added: the loop stops
    // at the end of the table.
    const std::string texts[] = {txtSubDiv->text(), txtDiv->text(), "$" + txtSurvey->text()};
    for (const auto& v : texts) {
      if (rs.eof()) break;
      rs.moveNext();
      if (rs.eof()) break;
      rs.edit();
      rs.set("dddd", v);
      rs.update();
    }
    // The hook is empty until the main window installs it, and calling it then would throw.
    if (auto& show = projectNameHook()) show(txtPName->text());
    hide();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmInfosis::cmdClose_Click() {
  // The chooser was unloaded when it opened this window, so it has to be shown again.
  if (NewPrj) showChooser();
  forms::unload(*this);
}

}  // namespace road
