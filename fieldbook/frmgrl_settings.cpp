// frmGrl: the settings frame, its file, and the reading entry behind the sequence keys.
#include "fieldbook/entry.h"
#include "fieldbook/frmgrl.h"
#include "fieldbook/reduction.h"
#include "fieldbook/twips.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

// Gives the file that findFile located, or else the plain path in the program folder, so that the
// first save from cmdOK_Click has a place to create it.
std::filesystem::path settingsFile() {
  auto found = sys::findFile(sys::programFolder(), kSettingsFile);
  return found ? *found : sys::programFolder() / kSettingsFile;
}

}  // namespace

// Builds the frame hidden, with positions in twips turned to pixels by px. The values set here are
// the defaults that stay in force when readSettingsFile finds no file: increment 10, left side,
// third digit check on.
void frmGrl::buildSettings() {
  ff = new forms::Frame("Settings", body());
  ff->setGeometry(px(2400), px(600), px(6000), px(4600));
  auto label = [this](const char* caption, int left, int top, int width) {
    auto* l = new forms::Label(caption, ff);
    l->setGeometry(px(left), px(top), px(width), px(300));
    return l;
  };
  auto check = [this](const char* caption, int left, int top, int width, int value) {
    auto* c = new forms::CheckBox(caption, ff);
    c->setGeometry(px(left), px(top), px(width), px(300));
    c->setValue(value);
    return c;
  };
  label("Chainage Increment:", 120, 300, 1800);
  // This box accepts typed text besides its list, which is why cmdOK_Click, setSettings and
  // entryKey each check the increment. The side box below takes only its two items, stored as
  // index 0 or 1.
  cboIncr = new forms::ComboBox(forms::ComboBox::DropDownCombo, ff);
  cboIncr->setGeometry(px(2000), px(280), px(1000), px(315));
  for (const char* i : {"5", "10", "20", "25", "30", "50", "100"}) cboIncr->addItem(i);
  cboIncr->setText("10");
  label("Starting Side :", 120, 700, 1800);
  cboSide = new forms::ComboBox(forms::ComboBox::DropDownList, ff);
  cboSide->setGeometry(px(2000), px(680), px(1000), px(315));
  cboSide->addItem("Left");
  cboSide->addItem("Right");
  cboSide->setListIndex(0);
  chk005 = check("Check 3rd digit is 5 or 0 (Dumpy Level)", 120, 1100, 3600, 1);
  chkFinal = check("Final List (No Confirm)", 120, 1450, 3000, 0);
  chkAdd = check("Add Reading", 120, 1800, 1600, 0);
  txtAdd = new forms::TextBox(ff);
  txtAdd->setGeometry(px(1800), px(1780), px(800), px(315));
  txtAdd->setVisible(false);
  chkOft = check("Fixed Offsets", 120, 2150, 1600, 0);
  chkAuto = check("Auto Left to Right", 120, 2500, 2000, 1);
  lstOft = new forms::ListBox(ff);
  lstOft->setGeometry(px(3900), px(300), px(1900), px(2800));
  lblOftDel = label("Press 'DEL' button on Keybord to delete the Offset from List", 3900, 3150, 2000);
  lblOftDel->setWordWrap(true);
  lblOftDel->resize(px(2000), px(600));
  lblOft = label("Offset:", 120, 2950, 700);
  txtOft = new forms::TextBox(ff);
  txtOft->setGeometry(px(850), px(2930), px(900), px(315));
  optLeft = new forms::OptionButton("Left", ff);
  optLeft->setGeometry(px(120), px(3350), px(800), px(300));
  optRight = new forms::OptionButton("Right", ff);
  optRight->setGeometry(px(950), px(3350), px(800), px(300));
  optBoth = new forms::OptionButton("Both", ff);
  optBoth->setGeometry(px(1800), px(3350), px(800), px(300));
  optBoth->setValue(true);
  cmdAdd = new forms::CommandButton("Add", ff);
  cmdAdd->setGeometry(px(2700), px(2930), px(900), px(360));
  cmdOK = new forms::CommandButton("OK", ff);
  cmdOK->setGeometry(px(2400), px(4000), px(1200), px(400));
  ff->setVisible(false);

  // The actions are attached after the starting values are set, so none of them runs while the
  // frame is still being built. The option buttons, for one, would move the focus to txtOft.
  cmdList->onClick = mnuSettings->onClick = [this] { cmdList_Click(); };
  cmdAdd->onClick = [this] { cmdAdd_Click(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  lstOft->onKeyDown = [this](int& k, int shift) { lstOft_KeyDown(k, shift); };
  chkOft->onClick = [this] { chkOft_Click(); };
  chkAdd->onClick = [this] { chkAdd_Click(); };
  for (auto* o : {optLeft, optRight, optBoth}) o->onClick = [this] { txtOft->setFocus(); };
}

// The grid stays disabled while the frame is open, which also makes sendKey ignore the key
// buttons. cmdOK_Click enables it again once the increment is accepted.
void frmGrl::cmdList_Click() {
  ff->setVisible(true);
  MSFG->setEnabled(false);
}

void frmGrl::chkOft_Click() {
  const bool on = chkOft->value() == 1;
  for (QWidget* w :
       std::initializer_list<QWidget*>{lstOft, lblOftDel, lblOft, txtOft, optLeft, optRight, optBoth, cmdAdd})
    w->setVisible(on);
  // isVisible is false while the frame itself is hidden, as when setSettings ticks the box at
  // loading, so the focus is not pulled to a box the user cannot see.
  if (on && txtOft->isVisible()) txtOft->setFocus();
}

void frmGrl::chkAdd_Click() { txtAdd->setVisible(chkAdd->value() == 1); }

void frmGrl::cmdAdd_Click() {
  reported([&] {
    // The offset goes into the settings file and every fixed offset of the grid: a number by the
    // one rule ("2,5" is no offset of 2 m, "&HA" none of 10 m), a blank box none at all.
    const road::Checked offset = road::checkNumber(txtOft->text(), road::Field::Single, "Offset");
    if (!offset.ok()) {
      forms::ui().msgBox(offset.refusal + " Nothing was added.");
      txtOft->setFocus();
      return;
    }
    const double v = offset.value;
    if (v == 0) {
      forms::ui().msgBox("Enter Offset Distance 1st...");
      return;
    }
    // The list is read afresh on each call because offsetPosition needs the present entries. With
    // Both chosen, the right offset is placed in a list that already holds the left one just
    // added.
    auto add = [this, v](char side) {
      std::vector<std::string> list;
      for (int i = 0; i < lstOft->listCount(); ++i) list.push_back(lstOft->list(i));
      std::string entry = offsetEntry(side, v);
      lstOft->addItem(entry, offsetPosition(list, entry));
    };
    if (optLeft->value() || optBoth->value()) add('L');
    if (optRight->value() || optBoth->value()) add('R');
    txtOft->setText("");
    txtOft->setFocus();
  });
}

void frmGrl::lstOft_KeyDown(int& KeyCode, int) {
  // Other keys go back unchanged, so the arrows still move through the list.
  if (KeyCode != forms::key::Delete) return;
  reported([&] {
    if (lstOft->listIndex() < 0) {
      forms::ui().msgBox("Select Reading from list 1st...");
      return;
    }
    if (lstOft->listCount() > 0) lstOft->removeItem(lstOft->listIndex());
  });
}

void frmGrl::cmdOK_Click() {
  reported([&] {
    // An increment that is no number of metres ("1O" would step the entry by 1 m, "12,5" by 12)
    // is refused by name; the frame stays open on the one in use, and the file keeps it.
    if (const road::Checked incr = road::checkChainageIncrement(cboIncr->text()); !incr.ok()) {
      forms::ui().msgBox(incr.refusal + " The settings keep " + IncrInUse + ".");
      cboIncr->setText(IncrInUse);
      cboIncr->setFocus();
      return;
    }
    IncrInUse = cboIncr->text();
    Settings s = settings();
    // Reading entry works from Oft, not from the list box, so offsets added or deleted in the
    // frame take effect at this point.
    Oft = offsetTables(s.offsets);
    ff->setVisible(false);
    MSFG->setEnabled(true);
    // The file is written last. If that throws, the new settings are already in force, the frame
    // is closed and the grid can be used.
    sys::writeLines(settingsFile(), settingsLines(s));
  });
}

Settings frmGrl::settings() const {
  Settings s;
  s.increment = cboIncr->text();
  s.side = cboSide->listIndex();
  s.dumpyCheck = chk005->value() == 1;
  s.finalList = chkFinal->value() == 1;
  s.addReading = chkAdd->value() == 1;
  s.addText = txtAdd->text();
  s.fixedOffsets = chkOft->value() == 1;
  for (int i = 0; i < lstOft->listCount(); ++i) s.offsets.push_back(lstOft->list(i));
  return s;
}

void frmGrl::setSettings(const Settings& s) {
  cboIncr->setText(s.increment);
  // An increment that fails the check is still shown in the box, but IncrInUse keeps its earlier
  // value, and that is the one entryKey steps by.
  if (road::checkChainageIncrement(s.increment).ok()) IncrInUse = s.increment;
  cboSide->setListIndex(s.side);
  chk005->setValue(s.dumpyCheck);
  chkFinal->setValue(s.finalList);
  chkAdd->setValue(s.addReading);  // runs its click action when it changes
  txtAdd->setText(s.addText);
  chkOft->setValue(s.fixedOffsets);
  // Clearing first keeps a second load from doubling the offsets. They are then added in the order
  // given, without going through offsetPosition.
  lstOft->clear();
  for (const auto& e : s.offsets) lstOft->addItem(e);
}

void frmGrl::readSettingsFile() {
  auto file = sys::findFile(sys::programFolder(), kSettingsFile);
  if (!file) return;
  // The lines are read into a copy of the frame's present state rather than into blank settings,
  // and the result is put back as a whole.
  Settings s = settings();
  readSettingsLines(sys::readLines(*file), s);
  setSettings(s);
}

void frmGrl::entryKey(char key) {
  // The context is built anew for each key, so it follows the controls as they stand. Its settings
  // start blank and are filled below. Reduction goes straight to reduceBook because the key is
  // already being handled inside gridHandler.
  EntryContext cx{{}, Oft, [] { forms::ui().beep(); }, [this] { reduceBook(); }};
  // The entry steps by the increment the box shows, as it is typed; by the one in use while the
  // box holds no increment.
  if (road::checkChainageIncrement(cboIncr->text()).ok()) IncrInUse = cboIncr->text();
  // With 10 in use, typing 20 in the box makes the next step 20, while "1O" fails the check and
  // the step stays 10.
  cx.settings.increment = IncrInUse;
  cx.settings.startingSide = cboSide->text();
  cx.settings.dumpyCheck = chk005->value() == 1;
  cx.settings.finalList = chkFinal->value() == 1;
  cx.settings.addReading = chkAdd->value() == 1;
  cx.settings.fixedOffsets = chkOft->value() == 1;
  cx.settings.autoLeftToRight = chkAuto->value() == 1;
  // The qualifier is needed: inside the class the plain name finds this member, which takes only a
  // key, and not the free function.
  fieldbook::entryKey(*MSFG, entryState(), key, cx);
}

}  // namespace fieldbook
