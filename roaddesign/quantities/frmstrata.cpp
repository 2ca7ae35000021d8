/*
 * Builds a tabbed sheet of grids with check boxes that decide which pages are offered, and hands
 * what happens in a grid to shared strata functions. The constructor makes the controls and binds
 * their handlers; loading then lays out every grid and resets the one entry state that all grids
 * share. The row buttons act on the grid of the page in front, while key and selection events
 * carry the index of their own grid. Saving hides the window with its contents; cancelling unloads
 * it.
 */
#include "roaddesign/quantities/frmstrata.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/forms/ui.h"
#include "roaddesign/section/strata_hook.h"

using forms::CheckBox;
using forms::CommandButton;
using forms::Label;

frmStrata::frmStrata() {
  setCaption("Stratawise Dataentry.");
  auto* outer = new QVBoxLayout(body());

  fraStrata = new forms::Frame("Available Strata", body());
  auto* boxes = new QGridLayout(fraStrata);
  for (int k = 0; k < road::kStrataBoxes; ++k) {
    CheckBox* box = chkStrata.add(new CheckBox(road::strataBoxCaptions()[static_cast<size_t>(k)], fraStrata));
    // The boxes are ticked before their click handler is bound further down, so chkStrata_Click
    // cannot run while the pages and grids do not exist yet.
    box->setValue(1);
    // Four boxes go in a row: box 5 lands in row 1, column 1.
    boxes->addWidget(box, k / 4, k % 4);
  }
  outer->addWidget(fraStrata);

  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);
  SST = new forms::TabStrip(body());
  for (int k = 0; k < road::kStrataGrids; ++k) {
    QWidget* page = SST->addTab(road::strataPageCaptions()[static_cast<size_t>(k)]);
    auto* pl = new QVBoxLayout(page);
    // Grids are added in page order, so MSFG[k] is the grid on page k; currentGrid relies on that
    // match.
    pl->addWidget(MSFG.add(new forms::FlexGridView(2, 2, 1, 1, page)));
  }
  middle->addWidget(SST, 1);

  // The areas of each stratum: a table that this sheet leaves empty.
  Frame1 = new forms::Frame("Area of ", body());
  auto* area = new QGridLayout(Frame1);
  const char* heads[] = {"Left", "Right", "Total"};
  for (int c = 0; c < 3; ++c) area->addWidget(new Label(heads[c], Frame1), 0, c + 1);
  const char* rows[] = {"Filling", "Slush",  "Soil",    "S.M.",  "H.M.", "HM&&B",
                        "S.R.",    "H.R.-I", "H.R.-II", "Other", "Total"};
  // Row 0 holds the column heads, so element i of lblL, lblR and lblT stands in layout row i + 1.
  int r = 1;
  for (const char* name : rows) {
    area->addWidget(new Label(name, Frame1), r, 0);
    area->addWidget(lblL.add(new Label({}, Frame1)), r, 1);
    area->addWidget(lblR.add(new Label({}, Frame1)), r, 2);
    area->addWidget(lblT.add(new Label({}, Frame1)), r, 3);
    ++r;
  }
  middle->addWidget(Frame1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  cmdAddRow = new CommandButton("+ Ro&w", body());
  cmdAddRow->setToolTipText("Add row before the current row");
  cmdDelRow = new CommandButton("- R&ow", body());
  cmdDelRow->setToolTipText("Delete current row");
  cmdCheck = new CommandButton("&Check", body());
  cmdSave = new CommandButton("&Save  && Close", body());
  cmdCancel = new CommandButton("Cancel", body());
  for (auto* b : {cmdAddRow, cmdDelRow, cmdCheck, cmdSave, cmdCancel}) bottom->addWidget(b);
  bottom->addStretch(1);

  chkStrata.bind(&CheckBox::onClick, [this](int i) { chkStrata_Click(i); });
  MSFG.bind(&forms::FlexGridView::onSelChange, [this](int i) { MSFG_SelChange(i); });
  MSFG.bind(&forms::FlexGridView::onKeyDown, [this](int i, int& k, int s) { MSFG_KeyDown(i, k, s); });
  MSFG.bind(&forms::FlexGridView::onKeyPress, [this](int i, int& k) { MSFG_KeyPress(i, k); });
  cmdAddRow->onClick = [this] { cmdAddRow_Click(); };
  cmdDelRow->onClick = [this] { cmdDelRow_Click(); };
  cmdCheck->onClick = [this] { cmdCheck_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  resize(900, 520);
}

void frmStrata::formLoad() { Initl(); }

void frmStrata::Initl() {
  for (int k = 0; k < road::kStrataGrids; ++k) road::layOutStrataGrid(MSFG[k], k);
  // The state is reset together with the grids, so that it does not outlive the entries it was
  // built up from.
  state_ = {};
}

// The index is ignored: each click works out every page afresh from the boxes, so the nested run
// started below and the rest of this one give the same result.
void frmStrata::chkStrata_Click(int /*Index*/) {
  try {
    bool any = false;
    // The last box is left out of this test, so ticking it alone does not count and box 0 is
    // ticked as well.
    for (int k = 0; k < road::kStrataBoxes - 1; ++k) any = any || chkStrata[k].value() == 1;
    if (!any) chkStrata[0].setValue(1);  // runs this handler again, which offers the pages
    for (int page = 0; page < road::kStrataGrids; ++page) {
      // A negative box number means that no box governs the page, which is then offered whatever
      // is ticked.
      const int box = road::strataBoxOfPage(page);
      SST->setTabShown(page, box < 0 || chkStrata[box].value() == 1);
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

forms::FlexGridView& frmStrata::currentGrid() { return MSFG[SST->tab()]; }

void frmStrata::cmdAddRow_Click() {
  try {
    road::insertStrataRow(currentGrid());
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmStrata::cmdDelRow_Click() {
  try {
    // Focus goes back to the grid only when deleteStrataRow reports true.
    if (road::deleteStrataRow(currentGrid())) currentGrid().setFocus();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmStrata::cmdCheck_Click() {}

void frmStrata::cmdSave_Click() {
  // Nothing is stored: the window only steps aside, and F11 brings back what was typed.
  hide();
}

void frmStrata::cmdCancel_Click() { forms::unload(*this); }

void frmStrata::MSFG_SelChange(int Index) { road::strataSelChange(MSFG[Index], state_); }

void frmStrata::MSFG_KeyDown(int Index, int& KeyCode, int /*Shift*/) {
  try {
    road::strataKeyDown(MSFG[Index], state_, KeyCode);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmStrata::MSFG_KeyPress(int Index, int& KeyAscii) {
  // Every typed key is the grid's.
  const int key = KeyAscii;
  // Cleared before the call, so the key stays consumed even when strataKeyPress throws; the copy
  // is what gets handled.
  KeyAscii = 0;
  try {
    road::strataKeyPress(MSFG[Index], state_, key);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

namespace road {

void connectStrataWindow() {
  strataHooks() = {[] { forms::get<frmStrata>().showModeless(); }, [] { forms::unload<frmStrata>(); }};
}

}  // namespace road
