// frmMain: the keys of the grid of readings, the row buttons and the chainage commands (New,
// Ren, Del, Remove-X, Shift). The work is done on the grid model and the database by
// gridkeys, gridrows and chainages; here are the questions, messages and the window state.
#include <QClipboard>
#include <QGuiApplication>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dao/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "roaddesign/section/chainages.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/gridkeys.h"
#include "roaddesign/section/gridrows.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/sectionio.h"
#include "roaddesign/section/strata_hook.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

using forms::Answer;
using forms::Buttons;

namespace {

// The number an input box gave, held in single precision (an empty answer is 0); nothing when
// cancelled or when the answer is no number, which is said, naming the box by its prompt.
std::optional<float> askNumber(std::string_view prompt, std::string_view title) {
  std::optional<std::string> typed = forms::ui().inputBox(prompt, title);
  if (!typed) return std::nullopt;
  const road::Checked c = road::checkNumber(*typed, road::Field::Single, title);
  if (!c.ok()) {
    forms::ui().msgBox(c.refusal + " Nothing is changed.");
    return std::nullopt;
  }
  return static_cast<float>(c.value);
}

section::KeyState stateOf(frmMain& w) { return {w.CurSd, w.OldSec, w.CorrMade, w.LstOft, w.OldVal}; }

section::KeySettings settingsOf(const frmMain& w) {
  section::KeySettings k;
  k.fixedIncrement = w.optFx->value();
  k.offsetIncrement = w.txtOIncr->text();
  k.alignBySide = w.chkAlignment->value() == 1;
  k.offsetDigits = static_cast<int>(vb::Val(w.cboDgOft->text()));
  return k;
}

}  // namespace

bool frmMain::askToEdit() {
  if (editMode()) return true;
  if (forms::ui().msgBox("This is not in edit mode, Do you want to edit this???", Buttons::YesNoCancel) !=
      Answer::Yes)
    return false;
  cmdEdit_Click();
  return editMode();
}

// --- grid keys -------------------------------------------------------------------------------

void frmMain::MSFG_KeyDown(int& KeyCode, int /*Shift*/) {
  try {
    auto& g = *MSFG;
    switch (KeyCode) {
      case forms::key::F8:
        cmdClear_Click();
        section::crossingPoints(g, stateOf(*this));
        break;
      case forms::key::F12:
        g.setFontSize(section::nextFontSize(g.fontSize()));
        break;
      case forms::key::F11:
        if (const auto& show = road::strataHooks().show) show();
        break;
      case forms::key::Delete:
        if (askToEdit()) section::emptyCell(g, stateOf(*this));
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmMain::MSFG_KeyPress(int& KeyAscii) {
  // Every typed key is the grid's: none goes on to the window (an Esc that opened edit mode
  // would press its Cancel button there).
  const int key = KeyAscii;
  KeyAscii = 0;
  try {
    gridKeyPress(key);
  } catch (const forms::Error& e) {
    if (e.number() != 70) showError(e);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmMain::gridKeyPress(int KeyAscii) {
  auto& g = *MSFG;
  section::KeyState st = stateOf(*this);
  const int k = KeyAscii;
  const char ch = (k > 0 && k < 128) ? static_cast<char>(std::tolower(k)) : '\0';

  if (k == forms::ascii::CtrlC) {
    std::string text = section::copySelection(g);
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return;
  }
  if (k == forms::ascii::CtrlV) {
    std::string text = QGuiApplication::clipboard()->text().toStdString();
    if (text.empty() || !askToEdit()) return;
    if (!section::paste(g, st, text))
      forms::ui().msgBox("The copied cells do not fit in the grid; nothing is pasted.");
    return;
  }
  if (ch == 'd') {
    cmdDraw_Click();
    return;
  }
  if (ch == 'p') {
    showPreview();
    return;
  }

  if (!askToEdit()) return;
  const int r = g.row(), c = g.col();
  switch (ch) {
    case 'w':
      cmdAddRow_Click();
      return;
    case 'o':
      cmdDelRow_Click();
      return;
    case 'c':
      cmdChk_Click();
      return;
    case '+':
    case '-': {
      auto n = ch == '+' ? askNumber("Enter Number to Add:", "Addition")
                         : askNumber("Enter Number to Subtract:", "Minus Value");
      if (n) section::addToCell(g, st, ch == '+' ? *n : -*n);
      return;
    }
    case 'q':
      if (f2->visibleFlag()) cmdSave_Click();
      if (f1->visibleFlag()) cmdNew_Click();
      MSFG->setFocus();
      return;
    case 'v':
    case 't': {
      if (f2->visibleFlag()) cmdSave_Click();
      int i = lstChn->listIndex();
      if (ch == 'v' && i < lstChn->listCount() - 1) lstChn->setListIndex(i + 1);
      if (ch == 't' && i > 0) lstChn->setListIndex(i - 1);
      lstChn->setFocus();
      lstChn_DblClick();
      cmdEdit_Click();
      return;
    }
    case 'f':
      section::centreFrlFromGrl(g, st);
      return;
    default:
      break;
  }
  if (ch == 'a' && r >= 2) {
    if (auto x = askNumber("Enter + or - Number to change all G.R.L's :", "Modification"))
      section::shiftLevels(g, st, *x);
    return;
  }
  if (ch == 'z' && r >= 3 && c == section::kGrl) return section::levelInLine(g, st, RndStp);
  if (ch == 's') {
    section::copyFromAbove(g, st);
    return;
  }
  if (ch == '[' && r == 1 && c == section::kFrl) {
    section::centreFrlFromGrl(g, st);
    return section::enter(g, st, settingsOf(*this));
  }
  if (ch == 'y' && c == section::kFrl) return section::frlFromGrl(g, st);
  if (ch == 'm' && c == section::kGrl) return section::grlFromFrl(g, st);
  if (k == forms::ascii::Escape && OldVal != 0) {
    section::restoreCell(g, st);
    return;
  }
  if (ch == 'l' && r >= 2) return section::markLeft(g, st, settingsOf(*this));
  if (ch == 'r' && r >= 2) return section::markRight(g, st, settingsOf(*this));
  if (k == forms::ascii::Back && !g.text().empty()) return section::backspace(g, st);
  // A full cell takes no further digit or point; Enter and the command keys still act on it, so
  // a long level such as 1250.505 is typed and left like any other.
  if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.') {
    section::typeChar(g, st, ch);
    return;
  }
  if (ch == 'x') {
    cmdClear_Click();
    return section::exchangeSides(g, st);
  }
  if (k == forms::ascii::Return) return section::enter(g, st, settingsOf(*this));
  CorrMade = true;
}

void frmMain::MSFG_MouseUp(int Button, int /*Shift*/, double /*x*/, double /*y*/) {
  if (Button == 2) showPreview();
}

void frmMain::MSFG_SelChange() {
  OldVal = static_cast<float>(section::cellValue(*MSFG, MSFG->row(), MSFG->col()));
}

// --- rows and layers -------------------------------------------------------------------------

void frmMain::cmdAddRow_Click() {
  try {
    section::insertReading(*MSFG, vb::Val(txtRW->text()));
    CorrMade = true;
  } catch (const std::exception& e) {
    showError(e);
  }
  MSFG->setVisible(true);
}

void frmMain::cmdDelRow_Click() {
  try {
    if (section::deleteReading(*MSFG)) CorrMade = true;
  } catch (const std::exception& e) {
    showError(e);
  }
  MSFG->setVisible(true);
  MSFG->setFocus();
}

void frmMain::cmdClr_Click() {
  Clr();
  MSFG->setVisible(true);
}

void frmMain::cmdClear_Click() {
  for (int i = 0; i < 10; ++i) chkLayer[i].setValue(0);
}

// --- chainages -------------------------------------------------------------------------------

void frmMain::cmdNew_Click() {
  try {
    if (CorrMade &&
        forms::ui().msgBox(
            "You make corrections & not to check or Save!! Are You sure to See another Chainage???",
            Buttons::YesNoCancel) != Answer::Yes)
      return;
    OldSec = false;
    if (chkNewSame->value() != 1) {
      Initl();
    } else {
      // Same sides and offsets: the inserted rows go and every level and quantity is emptied.
      Clr();
      for (int r = 1; r < MSFG->rows(); ++r)
        for (int c = section::kGrl; c < MSFG->cols(); ++c) MSFG->setTextMatrix(r, c, "");
      MSFG->setRow(1);
      MSFG->setCol(section::kGrl);
    }
    CorrMade = false;
    Enb();
    // The increment the settings took (a text typed and not taken by OK does not step New).
    if (auto next = section::nextChainage(road::RsLSect, road::checkChainageIncrement(IncrInUse).value)) {
      txtChn->setText(*next);
    } else if (lstChn->listCount() == 0) {
      float zero = 0;
      txtChn->setText(road::objG2().FToS(zero));
    }
    MSFG->setFocus();
  } catch (const std::exception& e) {
    showError(e);
  }
}

bool frmMain::cmdRen_Click() {
  int index = lstChn->listIndex();
  if (index < 0) {
    forms::ui().msgBox("Select Chainage Frist to rename....");
    return false;
  }
  std::string entry = lstChn->list(index);
  try {
    if (!section::isStored(road::DbRoad, entry)) {
      forms::ui().msgBox("Chainage not Found....");
      return false;
    }
    std::optional<std::string> answer = forms::ui().inputBox("Enter new name for " + entry + " Chainage",
                                                             "Are you sure", road::objG2().RemvX(entry));
    if (!answer) return true;
    // The new name is a chainage text of the fixed form, as a save requires of the chainage box.
    const std::string name = vb::Trim(*answer);
    if (name.empty() || name == entry) return true;
    if (road::Checked c = road::checkChainage(name, "New name for " + entry); !c.ok()) {
      forms::ui().msgBox(c.refusal + " Nothing is renamed.");
      return true;
    }
    switch (section::renameChainage(road::DbRoad, entry, name)) {
      case section::RenameResult::Exists:
        forms::ui().msgBox("Given Chainage in Allready Exists!!! Give Another name...");
        return true;
      case section::RenameResult::NotFound:
        forms::ui().msgBox("Chainage not Found....");
        return false;
      case section::RenameResult::Renamed:
        break;
    }
    lstChn->removeItem(index);
    lstChn->addItem(name);
    lstChn->setListIndex(lstChn->newIndex());
    lstChn->setFocus();
    return true;
  } catch (const dao::Error& e) {
    // A name stored meanwhile by another program is refused as a taken name is.
    if (e.number() == dao::err::kDuplicateKey) {
      forms::ui().msgBox("Given Chainage is allready Exists...");
      return true;
    }
    forms::ui().msgBox(e.description());
  } catch (const std::exception& e) {
    showError(e);
  }
  return false;
}

void frmMain::cmdDel_Click() {
  if (lstChn->listIndex() < 0) {
    forms::ui().msgBox("Select Chainage Frist to Delete....");
    return;
  }
  try {
    std::vector<std::pair<int, std::string>> noted;
    for (int i = 0; i < lstChn->listCount(); ++i)
      if (lstChn->selected(i)) noted.emplace_back(i, lstChn->list(i));
    for (auto it = noted.rbegin(); it != noted.rend(); ++it) {
      if (forms::ui().msgBox("Are you sure to delete " + it->second + " Reading...", Buttons::YesNoCancel,
                             forms::Icon::None, "Delete") != Answer::Yes)
        continue;
      if (!section::deleteChainage(road::DbRoad, it->second)) {
        forms::ui().msgBox("Item not Found....");
        return;
      }
      lstChn->removeItem(it->first);
    }
    int count = lstChn->listCount();
    if (count > 0) {
      int pos = noted.empty() ? count - 1 : noted.front().first;
      lstChn->setListIndex(pos < count ? pos : count - 1);
    }
  } catch (const std::exception& e) {
    showError(e);
  }
}

bool frmMain::DelD() {
  int index = lstChn->listIndex();
  if (index < 0) return true;
  std::string entry = lstChn->list(index);
  if (forms::ui().msgBox("Are you sure to delete " + entry + " Reading...", Buttons::YesNoCancel,
                         forms::Icon::None, "Delete") != Answer::Yes)
    return true;
  try {
    if (!section::deleteChainage(road::DbRoad, entry)) {
      forms::ui().msgBox("Item not Found....");
      return false;
    }
    lstChn->removeItem(index);
    DelDone = true;
    return true;
  } catch (const std::exception& e) {
    showError(e);
    return false;
  }
}

void frmMain::cmdRmvX_Click() {
  // A delete or a rename that failed has said why, and the command ends there, renaming nothing
  // after it and without its "OK": a refused project file would refuse every later step alike,
  // and a chainage missing behind the list leaves the copies it was compared with in doubt.
  // The older copy of each duplicated chainage goes (after the question) ...
  const int steps = lstChn->listCount();
  for (int i = 0, step = 0; i < lstChn->listCount() - 1 && step < steps; ++i, ++step) {
    if (!section::isLaterCopy(lstChn->list(i), lstChn->list(i + 1))) continue;
    lstChn->setListIndex(i);
    DelDone = false;
    if (!DelD()) return;
    if (DelDone) --i;  // the entry that moved up is compared next
  }
  // ... and the last copy of each chain is offered its name without the trailing "X"s.
  const int count = lstChn->listCount();
  for (int i = 0; i < count && i < lstChn->listCount(); ++i) {
    std::string entry = lstChn->list(i);
    if (entry.empty() || std::toupper(static_cast<unsigned char>(entry.back())) != 'X') continue;
    if (i + 1 < lstChn->listCount() && section::isLaterCopy(entry, lstChn->list(i + 1))) continue;
    lstChn->setListIndex(i);
    if (!cmdRen_Click()) return;
  }
  forms::ui().msgBox("OK");
}

void frmMain::cmdShifting_Click() {
  cmdClr_Click();
  fShift->setVisible(true);
}

void frmMain::cmdShift_Click() {
  try {
    if (!optSLeft->value() && !optSRight->value()) {
      forms::ui().msgBox("Select Side 1st...");
      return;
    }
    float d = static_cast<float>(vb::Val(txtShift->text()));
    if (d == 0) {
      forms::ui().msgBox("Enter Shifting Distance ....");
      txtShift->setFocus();
      return;
    }
    auto side = optSLeft->value() ? section::ShiftSide::Left : section::ShiftSide::Right;
    if (auto refused = section::shiftCentreLine(*MSFG, side, d, chkAlignment->value() == 1)) {
      forms::ui().msgBox(*refused);
      return;
    }
    CorrMade = true;
    fShift->setVisible(false);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmMain::wireGridHandlers() {
  MSFG->onKeyDown = [this](int& k, int s) { MSFG_KeyDown(k, s); };
  MSFG->onKeyPress = [this](int& k) { MSFG_KeyPress(k); };
  MSFG->onMouseUp = [this](int b, int s, double x, double y) { MSFG_MouseUp(b, s, x, y); };
  MSFG->onSelChange = [this] { MSFG_SelChange(); };
  cmdAddRow->onClick = [this] { cmdAddRow_Click(); };
  cmdDelRow->onClick = [this] { cmdDelRow_Click(); };
  cmdClr->onClick = [this] { cmdClr_Click(); };
  cmdClear->onClick = [this] { cmdClear_Click(); };
  cmdNew->onClick = [this] { cmdNew_Click(); };
  cmdRen->onClick = [this] { cmdRen_Click(); };
  cmdDel->onClick = [this] { cmdDel_Click(); };
  cmdRmvX->onClick = [this] { cmdRmvX_Click(); };
  cmdShifting->onClick = [this] { cmdShifting_Click(); };
  cmdShift->onClick = [this] { cmdShift_Click(); };
  txtShift->onKeyPress = [this](int& k) {
    k = road::objG2().tXtN(static_cast<std::int16_t>(k), txtShift->text());
  };
}
