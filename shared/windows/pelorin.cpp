/*
 * Lets the user pick the projects root with a drive box and a folder list. formLoad shows the
 * stored root and points both controls at it; choosing a drive then moves the folder list to that
 * drive's top. OK takes the folder list's current path, stores it, tells the onChosen callback and
 * closes, whereas Cancel closes without writing.
 */
#include "shared/windows/pelorin.h"

#include <QGridLayout>
#include "platform/forms/ui.h"

#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"
#include "shared/project/root.h"

namespace sharedwin {

// The order matters: formLoad takes entry 1 as the home folder and entry 0 as the top of the tree.
std::vector<std::string> driveEntries() { return {"/", normalFolder(sys::homeFolder()).string()}; }

frmPelorin::frmPelorin() {
  setCaption("Set Default Road Path");
  auto* grid = new QGridLayout(body());
  lbl.add(new forms::Label("Select Default Drive && Directory", body()));
  Drive1 = new forms::ComboBox(forms::ComboBox::DropDownList, body());
  for (const auto& d : driveEntries()) Drive1->addItem(d);
  Dir1 = new DirList(body());
  lbl.add(new forms::Label("Your Existing Sub-Directory is : ", body()));
  lblDD = new forms::Label("", body());
  cmdOK = new forms::CommandButton("&OK", body());
  cmdCancel = new forms::CommandButton("Cancel", body());
  cmdCancel->setCancel(true);
  grid->addWidget(&lbl[0], 0, 0, 1, 2);
  grid->addWidget(Drive1, 1, 0, 1, 2);
  grid->addWidget(Dir1, 2, 0, 1, 2);
  grid->addWidget(&lbl[1], 3, 0);
  grid->addWidget(lblDD, 3, 1);
  grid->addWidget(cmdOK, 4, 0);
  grid->addWidget(cmdCancel, 4, 1);
  resize(420, 380);
  Drive1->onClick = [this] { Drive1_Change(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
}

void frmPelorin::formLoad() {
  try {
    lblDD->setCaption(road::projectsRootCreatingDefault());
    // The drive list shows the "drive" that holds the root.
    auto onDrive = Drive1->onClick;
    // With the handler in place, selecting the drive could run Drive1_Change and move the folder
    // list to the drive's own folder.
    Drive1->onClick = nullptr;
    std::string home = Drive1->list(1);
    const std::string& root = lblDD->caption();
    // The added "/" stops a sibling from matching: with home "/home/ann", the root
    // "/home/ann/Road" is under it but "/home/annex" is not.
    bool underHome = root == home || root.rfind(home + "/", 0) == 0;
    Drive1->setListIndex(underHome ? 1 : 0);
    Drive1->onClick = onDrive;
    Dir1->setPath(root);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmPelorin::Drive1_Change() {
  try {
    if (Drive1->listIndex() >= 0) Dir1->setPath(Drive1->list(Drive1->listIndex()));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmPelorin::cmdOK_Click() {
  try {
    // The path stays empty until some setPath has succeeded, for example when the stored root no
    // longer exists and no drive was chosen.
    if (Dir1->path().empty()) throw forms::Error(76, "Path not found");
    lblDD->setCaption(Dir1->path().string());
    road::writeProjectsRoot(lblDD->caption());
    // Trimmed as writeProjectsRoot trims it, so the callback gets the same text as the file.
    if (auto& f = onChosen()) f(vb::Trim(lblDD->caption()));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    // After an error the window stays open for another choice.
    return;
  }
  forms::unload(*this);
}

std::function<void(const std::string&)>& frmPelorin::onChosen() {
  static std::function<void(const std::string&)> f;
  return f;
}

void frmPelorin::cmdCancel_Click() { forms::unload(*this); }

}  // namespace sharedwin
