// frmFRL: layout, loading, the edit and view modes, Save, Attach and the two polyline operations.
// The grid and table work is done by gradepoints, the vertices by polylinepick; here are the
// controls, the prompts, the selection in the drawing and the messages.
#include "roaddesign/lsection/frmfrl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>

#include "platform/cad/application.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/gradepoints.h"
#include "roaddesign/lsection/polylinepick.h"
#include "roaddesign/section/project.h"
#include "shared/conv/isn.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"

using forms::CommandButton;

namespace {

constexpr const char* kHelpFile = "FRLHELP.KZT";
constexpr const char* kDatumPrompt = "Enter Datum Value..";

// Through the project's error trap, so that the refill of the table behind this window leaves out
// a refusal of the project file already said here.
void showError(const std::exception& e) { road::showFailure(e); }

bool isLightweightPolyline(const cad::Entity& e) { return sys::toLower(e.entityName()) == "acdbpolyline"; }

// A selection set of the bound drawing for the length of one operation: removed when it ends, so
// that its name is free again for the next one.
class ScopedSelection {
 public:
  ScopedSelection(cad::Document& doc, const std::string& name) : doc_(doc), name_(name) {
    if (cad::SelectionSet* old = doc.selectionSets().find(name)) {
      old->clear();
      set_ = old;
    } else {
      set_ = &doc.selectionSets().add(name);
    }
  }
  ~ScopedSelection() { doc_.selectionSets().remove(name_); }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  std::vector<cad::Entity*> pick() {
    set_->selectOnScreen(cad::kSelectPrompt);
    return set_->entities();
  }

 private:
  cad::Document& doc_;
  std::string name_;
  cad::SelectionSet* set_;
};

// The project's first chainage, offered as the start of the picked section.
std::string firstChainage() {
  try {
    dao::Recordset& ls = road::RsLSect;
    ls.setIndex("Chn");
    if (ls.recordCount() == 0) return {};
    ls.moveFirst();
    return road::IsN(ls, "Chn").toText();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::function<void()>& frmFRL::curveWindowHook() {
  static std::function<void()> hook;
  return hook;
}

frmFRL::frmFRL() {
  setCaption("FRL Calculations.");
  auto* outer = new QGridLayout(body());
  outer->setContentsMargins(6, 6, 6, 6);

  auto* top = new QHBoxLayout;
  top->addWidget(new forms::Label("Enter Starting F.R.L=", body()));
  txtFRL = new forms::TextBox(body());
  txtFRL->setFixedWidth(90);
  top->addWidget(txtFRL);
  top->addStretch(1);
  outer->addLayout(top, 0, 0);

  MSFG = new forms::FlexGridView(2, lsection::kGradeCols, 1, 1, body());
  MSFG->setMinimumWidth(380);
  outer->addWidget(MSFG, 1, 0);
  outer->setRowStretch(1, 1);
  outer->setColumnStretch(0, 3);

  auto* side = new QVBoxLayout;
  lstPL = new forms::ListBox(body());
  lstPL->setFixedHeight(110);
  side->addWidget(lstPL);
  rtbHelp = new forms::RichTextBox(body());
  rtbHelp->setText("How to make changes in L-Section");
  side->addWidget(rtbHelp, 1);
  outer->addLayout(side, 0, 1, 2, 1);
  outer->setColumnStretch(1, 2);

  // The view bar and the edit bar share one place; one of them is shown at a time.
  auto* place = new QGridLayout;
  outer->addLayout(place, 2, 0, 1, 2);
  ff2 = new forms::Frame({}, body());
  auto* l2 = new QHBoxLayout(ff2);
  l2->setContentsMargins(4, 2, 4, 2);
  cmdEdit = new CommandButton("&Edit", ff2);
  cmdAttach = new CommandButton("&Attach", ff2);
  cmdVCurve = new CommandButton("&VCurve", ff2);
  cmdexit = new CommandButton("&Close", ff2);
  for (auto* b : {cmdEdit, cmdAttach, cmdVCurve, cmdexit}) l2->addWidget(b);
  l2->addStretch(1);
  ff1 = new forms::Frame({}, body());
  auto* l1 = new QHBoxLayout(ff1);
  l1->setContentsMargins(4, 2, 4, 2);
  cmdPick = new CommandButton("&Pick FRL PLine", ff1);
  cmdSave = new CommandButton("&Save", ff1);
  cmdcal = new CommandButton("Ca&l", ff1);
  cmdDelRow = new CommandButton("&Del Row", ff1);
  cmdInsRow = new CommandButton("&Ins Row", ff1);
  cmdCancel = new CommandButton("&Cancel", ff1);
  for (auto* b : {cmdPick, cmdSave, cmdcal, cmdDelRow, cmdInsRow, cmdCancel}) l1->addWidget(b);
  l1->addStretch(1);
  cmdCancel->setCancel(true);
  cmdcal->setToolTipText("Ctrl+Enter lists the vertices of a polyline picked in the drawing");
  place->addWidget(ff2, 0, 0);
  place->addWidget(ff1, 0, 0);

  cmdEdit->onClick = [this] { cmdEdit_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdAttach->onClick = [this] { cmdAttach_Click(); };
  cmdVCurve->onClick = [this] { cmdVCurve_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
  cmdInsRow->onClick = [this] { cmdInsRow_Click(); };
  cmdDelRow->onClick = [this] { cmdDelRow_Click(); };
  cmdcal->onClick = [this] { cmdcal_Click(); };
  cmdcal->onKeyPress = [this](int& k) { cmdcal_KeyPress(k); };
  cmdPick->onClick = [this] { cmdPick_Click(); };
  MSFG->onKeyDown = [this](int& k, int s) { MSFG_KeyDown(k, s); };
  MSFG->onKeyPress = [this](int& k) { MSFG_KeyPress(k); };
  cmdVCurve->setEnabled(static_cast<bool>(curveWindowHook()));
  resize(760, 470);
}

// Every step of the opening goes on past a failure, so that the window always opens.
void frmFRL::formLoad() {
  try {
    if (auto help = sys::findFile(sys::programFolder(), kHelpFile)) rtbHelp->loadFile(*help);
  } catch (const std::exception&) {
  }
  lsection::layOutGradeGrid(*MSFG);
  Dsb();
  try {
    const std::vector<lsection::GradePoint> points = lsection::readGradePoints(road::RsFRL);
    if (points.empty()) return;
    txtFRL->setText(vb::CStr(points.front().frl));
    lsection::fillGradeGrid(*MSFG, points);
  } catch (const std::exception&) {
  }
}

void frmFRL::Enb() {
  ff1->setVisible(true);
  ff2->setVisible(false);
  txtFRL->setEnabled(true);
  editMode_ = true;
  MSFG->setFocus();
}

void frmFRL::Dsb() {
  ff1->setVisible(false);
  ff2->setVisible(true);
  txtFRL->setEnabled(false);
  editMode_ = false;
}

void frmFRL::CalMsfg() {}

void frmFRL::cmdEdit_Click() { Enb(); }

bool frmFRL::cmdSave_Click() {
  try {
    // A cell no grade line can hold is shown and named; nothing is stored.
    const lsection::GradeSave save = lsection::gradeRowsToSave(*MSFG);
    if (const lsection::GradeRefusal& why = save.refusal; why.row > 0) {
      forms::showRefusedCell(*MSFG, why.row, why.col, why.message + " Nothing was saved.");
      return false;
    }
    lsection::storeGradePoints(road::DbRoad, save.points);
  } catch (const std::exception& e) {
    // Nothing was stored; the grid stays open for the mend.
    showError(e);
    return false;
  }
  Dsb();
  return true;
}

// The grid keeps its edits: the vertical-curve window reads the grid as it stands.
void frmFRL::cmdCancel_Click() { Dsb(); }

void frmFRL::cmdAttach_Click() {
  lsection::AttachResult r;
  try {
    r = lsection::attachGradePoints(road::DbRoad);
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  if (!r.message.empty()) forms::ui().msgBox(r.message);
  if (r.stored && onAttached) onAttached();
}

void frmFRL::cmdVCurve_Click() {
  if (const auto& show = curveWindowHook()) show();
}

void frmFRL::cmdexit_Click() { forms::unload(*this); }

void frmFRL::cmdInsRow_Click() {
  try {
    lsection::insertGradeRow(*MSFG);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmFRL::cmdDelRow_Click() {
  try {
    lsection::deleteGradeRow(*MSFG);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmFRL::cmdcal_Click() { CalMsfg(); }

void frmFRL::cmdcal_KeyPress(int& KeyAscii) {
  if (KeyAscii != forms::ascii::LineFeed) return;
  KeyAscii = 0;
  quickListing();
}

void frmFRL::cmdPick_Click() { PickPL(); }

void frmFRL::MSFG_KeyDown(int& KeyCode, int /*Shift*/) {
  try {
    lsection::gradeKeyDown(*MSFG, KeyCode, editMode_);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmFRL::MSFG_KeyPress(int& KeyAscii) {
  try {
    const std::string why = lsection::gradeKeyPress(*MSFG, KeyAscii, editMode_, txtFRL->text());
    if (!why.empty()) forms::ui().msgBox(why + " Mend it and press Enter again.");
  } catch (const std::exception& e) {
    showError(e);
  }
}

// One grade point per vertex of each polyline picked in the project's section drawing; the
// marker data of anything else picked with it.
void frmFRL::PickPL() {
  if (!road::ConAcad("LRod", road::PrjPath)) return;
  cad::Document& doc = *road::AcadDoc;
  const std::string first = firstChainage();
  const std::string name = lsection::freeSelectionSetName(doc);
  if (name.empty()) {
    forms::ui().msgBox("Every selection set name from SS1 to SS999 is taken in the drawing.");
    return;
  }
  ScopedSelection set(doc, name);
  // The longitudinal-section window lies open behind this one: its datum and scale are the
  // drawn section's, unless the user drew with others.
  std::string datum, scale = "1000";
  if (forms::isLoaded<frmLSect>()) {
    datum = forms::get<frmLSect>().txtDtm->text();
    scale = forms::get<frmLSect>().cboHScale->text();
  }
  bool anyPolyline = false;
  for (cad::Entity* e : set.pick()) {
    if (!isLightweightPolyline(*e)) {
      forms::ui().msgBox(lsection::markerMessage(e->objectName(), e->getXData(lsection::kMarkerApp)));
      continue;
    }
    anyPolyline = true;
    const auto d = forms::ui().inputBox(kDatumPrompt, "Datum", datum);
    const auto start = forms::ui().inputBox("Enter Starting Chainage(Format = 00-000)...", "Chainage", first);
    if (!start || vb::Trim(*start).empty()) {
      forms::ui().msgBox("You Cancel the process...");
      return;
    }
    const auto h =
        forms::ui().inputBox("Enter Horizontal Scale of your drawn L-Section...", "Scale Factor", scale);
    // An answer that is no number of its kind ("1OO" for a datum of 100) would put every picked
    // level or chainage elsewhere: it is named, and nothing is picked.
    lsection::PickAnswers a;
    if (const std::string why = lsection::readPickAnswers(d.value_or(""), *start, h.value_or(""), a);
        !why.empty()) {
      forms::ui().msgBox(why + " Nothing was picked.");
      return;
    }
    lstPL->clear();
    try {
      const lsection::Picked p = lsection::pickRows(static_cast<cad::LwPolyline*>(e)->coordinates(), a);
      lsection::showPickRows(*MSFG, p);
      for (const std::string& line : p.lines) lstPL->addItem(line);
    } catch (const std::exception& x) {
      showError(x);
    }
  }
  // A pick that took no polyline (nothing selected, or the drawing closed while it waited) has
  // calculated nothing, and says so.
  forms::ui().msgBox(anyPolyline ? "All Frls are Calculated." : "No Polyline is Selected...");
}

// The vertices of each polyline picked, listed at the scale 1:1000 / 1:100.
void frmFRL::quickListing() {
  if (!road::ConAcad("LRod", road::PrjPath)) return;
  ScopedSelection set(*road::AcadDoc, "SS1");
  for (cad::Entity* e : set.pick()) {
    if (!isLightweightPolyline(*e)) continue;
    const auto d = forms::ui().inputBox(kDatumPrompt, "Datum");
    const auto start = forms::ui().inputBox("Enter Starting Chainage...", "Chainage");
    // Read as the pick reads them (at its own scale): an answer that is no number is named and
    // nothing is listed.
    lsection::PickAnswers a;
    if (const std::string why = lsection::readPickAnswers(d.value_or(""), start.value_or(""), "1000", a);
        !why.empty()) {
      forms::ui().msgBox(why + " Nothing was listed.");
      return;
    }
    lstPL->clear();
    try {
      const std::vector<std::string> lines =
          lsection::quickLines(static_cast<cad::LwPolyline*>(e)->coordinates(), a.datum, a.start);
      for (const std::string& line : lines) lstPL->addItem(line);
    } catch (const std::exception& x) {
      showError(x);
    }
  }
  forms::ui().msgBox("OK");
}

void connectFRLWindow() {
  frmLSect::frlWindowHook() = [] {
    bool stored = false;
    frmFRL& w = forms::get<frmFRL>();
    w.onAttached = [&stored] { stored = true; };
    w.showModal();
    if (forms::isLoaded<frmFRL>()) forms::get<frmFRL>().onAttached = nullptr;
    return stored;
  };
}
