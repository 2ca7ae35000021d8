/*
 * Builds a two-tab editor for coded road features and moves its data between two grids and the
 * table behind road::RsOthr. The tab number doubles as the index of the grid, the row-button frame
 * and its buttons, so a control's event arrives with the number that picks its grid. Loading fills
 * both grids and ends in view mode; Enb and Dsb then swap the button bars and set editMode_, which
 * gates key presses and the question on closing. Saving collects the records of both grids, checks
 * them and stores them together, and its result tells the closing step whether the table was
 * written.
 */
#include "roaddesign/plan/frmothers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/forms/ui.h"
#include "roaddesign/plan/features.h"
#include "roaddesign/plan/wiring.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/csv/csv.h"
#include "shared/numbers/vb.h"

using forms::CommandButton;
using forms::Label;

namespace {
void showError(const std::exception& e) { forms::ui().msgBox(e.what()); }
}  // namespace

// The loop order matters: the control arrays number their members from 0 as they are added, so the
// kLinearWorks page has to come first to be entry 0 of each array, the index under which the
// handlers find it.
frmOthers::frmOthers() : MSFG(0), f1(0), cmdAddRow(0), cmdDelRow(0) {
  setCaption("Road-Details.");
  auto* outer = new QVBoxLayout(body());
  SSTPelorin = new forms::TabStrip(body());
  outer->addWidget(SSTPelorin, 1);

  for (int tab : {plan::kLinearWorks, plan::kPointFeatures}) {
    QWidget* page = SSTPelorin->addTab(plan::featureTabCaption(tab));
    auto* lay = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    lay->addLayout(left, 1);
    auto* grid = MSFG.add(new forms::FlexGridView(page));
    left->addWidget(grid, 1);
    auto* frame = f1.add(new forms::Frame({}, page));
    auto* fl = new QHBoxLayout(frame);
    fl->setContentsMargins(4, 2, 4, 2);
    fl->addWidget(cmdAddRow.add(new CommandButton("Insert-Row", frame)));
    fl->addWidget(cmdDelRow.add(new CommandButton("Del-Row", frame)));
    fl->addStretch(1);
    left->addWidget(frame);

    auto* codes = new QVBoxLayout;
    codes->setSpacing(1);
    lay->addLayout(codes);
    auto* heading = new Label("Codes", page);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    codes->addWidget(heading);
    const auto& captions = plan::featureCodeCaptions(tab);
    for (size_t k = 0; k < captions.size(); ++k) {
      auto* l = new Label(captions[k], page);
      // The hundreds of the key give the tab: the first caption of tab 0 gets (0 + 1) * 100 + 0 +
      // 1 = 101, the eighteenth of tab 1 (k = 17) gets 218. Keys stay distinct up to 100 captions
      // a tab.
      lbl[(tab + 1) * 100 + static_cast<int>(k) + 1] = l;
      codes->addWidget(l);
    }
    if (tab == plan::kPointFeatures) {
      lblNote = new Label("Note: For Left Side give '-'ve sign for OFFSET", page);
      lblNote->setWordWrap(true);
      codes->addWidget(lblNote);
    }
    codes->addStretch(1);
  }

  auto* bars = new QGridLayout;
  outer->addLayout(bars);
  ff2 = new forms::Frame({}, body());
  auto* l2 = new QHBoxLayout(ff2);
  cmdExit = new CommandButton("E&xit", ff2);
  cmdExport = new CommandButton("Export to Excel", ff2);
  cmdEdit = new CommandButton("&Edit", ff2);
  for (auto* b : {cmdExit, cmdExport, cmdEdit}) l2->addWidget(b);
  ff1 = new forms::Frame({}, body());
  auto* l1 = new QHBoxLayout(ff1);
  cmdSave = new CommandButton("&Save", ff1);
  cmdCancel = new CommandButton("&Cancel", ff1);
  for (auto* b : {cmdSave, cmdCancel}) l1->addWidget(b);
  // Both bars sit in the same cell, so one of them has to be hidden at a time; Enb and Dsb see to
  // that.
  bars->addWidget(ff2, 0, 0, Qt::AlignRight);
  bars->addWidget(ff1, 0, 0, Qt::AlignRight);

  cmdEdit->onClick = [this] { cmdEdit_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdExit->onClick = [this] { cmdExit_Click(); };
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdAddRow.bind(&CommandButton::onClick, [this](int i) { cmdAddRow_Click(i); });
  cmdDelRow.bind(&CommandButton::onClick, [this](int i) { cmdDelRow_Click(i); });
  MSFG.bind(&forms::FlexGridView::onKeyDown, [this](int i, int& k, int s) { MSFG_KeyDown(i, k, s); });
  MSFG.bind(&forms::FlexGridView::onKeyPress, [this](int i, int& k) { MSFG_KeyPress(i, k); });
  MSFG.bind(&forms::FlexGridView::onDblClick, [this](int i) { MSFG_DblClick(i); });
  resize(780, 520);
}

void frmOthers::formLoad() {
  try {
    // Layout comes before the records are filled in, and Dsb last, so the window opens for
    // viewing.
    for (int i : {0, 1}) plan::layOutFeatureGrid(MSFG[i], i);
    plan::loadFeatures(road::RsOthr, MSFG[0], MSFG[1]);
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  Dsb();
}

void frmOthers::Enb() {
  editMode_ = true;
  ff2->setVisible(false);
  ff1->setVisible(true);
  // Each tab has its own row buttons; both frames are switched, whichever tab is in front.
  for (auto* f : f1) f->setVisible(true);
}

void frmOthers::Dsb() {
  editMode_ = false;
  ff1->setVisible(false);
  for (auto* f : f1) f->setVisible(false);
  ff2->setVisible(true);
}

void frmOthers::cmdEdit_Click() { Enb(); }
void frmOthers::cmdCancel_Click() { Dsb(); }
void frmOthers::cmdExit_Click() { forms::unload(*this); }

// Returns false with edit mode still on when a cell is refused or the store throws, so the typed
// text stays in the grids for another try. True comes only after storeFeatures has returned and
// Dsb has ended edit mode; queryUnload passes this result on.
bool frmOthers::cmdSave_Click() {
  try {
    const std::vector<plan::FeatureRecord> records = plan::featuresToStore(MSFG[0], MSFG[1]);
    // Every cell is checked before the table is touched, so a wrong cell costs nothing stored.
    if (auto problem = plan::checkFeatures(records, road::DbRoad.tableDef("Othr"))) {
      forms::ui().msgBox(*problem);
      return false;
    }
    plan::storeFeatures(road::DbRoad, road::RsOthr, records);
  } catch (const std::exception& e) {
    showError(e);
    return false;
  }
  Dsb();
  return true;
}

void frmOthers::cmdExport_Click() {
  try {
    const int tab = SSTPelorin->tab();
    // The loaded test comes first because forms::get would load a closed main window. The file
    // name is appended without a separator, so the folder text has to end in one: "D:/Job/" and
    // tab 1 give "D:/Job/Oth1.csv".
    const std::string folder =
        forms::isLoaded<frmMain>() ? forms::get<frmMain>().lblPath->caption() : road::PrjPath;
    const std::string file = folder + "Oth" + std::to_string(tab) + ".csv";
    road::writeWholeFile(file, plan::featuresCsv(MSFG[tab]));
    forms::ui().msgBox(file + " file is Generated.");
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmOthers::cmdAddRow_Click(int Index) {
  try {
    plan::insertFeatureRow(MSFG[Index]);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmOthers::cmdDelRow_Click(int Index) {
  try {
    plan::deleteFeatureRow(MSFG[Index]);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmOthers::MSFG_KeyDown(int Index, int& KeyCode, int /*Shift*/) {
  try {
    plan::featureKeyDown(MSFG[Index], KeyCode);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmOthers::MSFG_KeyPress(int Index, int& KeyAscii) {
  // In view mode the key is left as it came and no code is checked.
  if (!editMode_) return;
  try {
    if (!plan::featureKeyPress(MSFG[Index], Index, KeyAscii)) forms::ui().msgBox("Code is not Correct");
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmOthers::MSFG_DblClick(int Index) {
  forms::FlexGridView& g = MSFG[Index];
  const std::optional<std::string> answer = forms::ui().inputBox("Enter New Text: ", {}, g.text());
  // A dismissed box gives no value and a blank answer counts as none, so neither empties the cell.
  // Only the test trims: " 12" goes into the cell with its leading space.
  if (answer && !vb::Trim(*answer).empty()) g.setText(*answer);
}

void frmOthers::queryUnload(bool& cancel) {
  // Outside edit mode cancel keeps its value and no question is asked. In edit mode the save is
  // handed over as a callback, whose result says whether the table was written.
  if (editMode_) cancel = plan::keepUnsavedTable([this] { return cmdSave_Click(); });
}
