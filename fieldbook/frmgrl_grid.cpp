// frmGrl: the entry grid's events, the row commands, the key buttons and the reduction.
#include <QClipboard>
#include <QGuiApplication>

#include "fieldbook/frmgrl.h"
#include "fieldbook/reduction.h"
#include "fieldbook/wholegrid.h"
#include "platform/forms/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

// An error numbered 70 from the forms layer is dropped without a message; other exceptions show
// their text.
void showError(const std::exception& e) {
  if (auto* f = dynamic_cast<const forms::Error*>(&e); f && f->number() == 70) return;
  forms::ui().msgBox(e.what());
}

// Turns a typed count into an int, with 0 for a cancelled box, text without a number, or a value
// below 1 or from 1e9 up. The upper bound keeps the cast within int. Fractions are cut: 3.7 gives
// 3.
int wholeNumber(const std::optional<std::string>& answer) {
  double v = vb::Val(answer.value_or(""));
  return v >= 1 && v < 1e9 ? static_cast<int>(v) : 0;
}

}  // namespace

// One hook shared by all frmGrl windows, handed out by reference so that it can be replaced. While
// it is empty, keyContext sends sequence keys to entryKey.
std::function<void(frmGrl&, char)>& frmGrl::entrySequence() {
  static std::function<void(frmGrl&, char)> f;
  return f;
}

void frmGrl::wireGrid() {
  MSFG->onKeyPress = [this](int& k) { MSFG_KeyPress(k); };
  MSFG->onKeyDown = [this](int& k, int shift) { MSFG_KeyDown(k, shift); };
  MSFG->onSelChange = [this] { MSFG_SelChange(); };
  MSFG->onMouseMove = [this](int, int, double, double) { MSFG->setFocus(); };
  cmdIns->onClick = [this] { cmdIns_Click(); };
  cmdInss->onClick = [this] { cmdInss_Click(); };
  cmdDel->onClick = [this] { cmdDel_Click(); };
  cmdDels->onClick = [this] { cmdDels_Click(); };
  cmdCal->onClick = [this] { cmdCal_Click(); };
  cmdL->onClick = [this] { sendKey('L'); };
  cmdR->onClick = [this] { sendKey('R'); };
  cmdP->onClick = [this] { sendKey('p'); };
  cmdS->onClick = [this] { sendKey('*'); };
}

KeyContext frmGrl::keyContext() {
  KeyContext cx;
  cx.input = [](std::string_view prompt, std::string_view title, std::string_view def) {
    return forms::ui().inputBox(prompt, title, def);
  };
  cx.message = [](const std::string& text) { forms::ui().msgBox(text); };
  cx.clipboardText = [] { return QGuiApplication::clipboard()->text().toStdString(); };
  cx.setClipboardText = [](const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
  };
  // The hook is looked up when the key arrives, not when the context is built. The lambda holds
  // this, so the context must not outlive the window.
  cx.sequence = [this](char k) {
    if (auto& f = entrySequence())
      f(*this, k);
    else
      entryKey(k);
  };
  return cx;
}

// Runs f with inHandler_ set, so the cell moves f makes do not each start MSFG_SelChange.
// Afterwards the cell is compared with the starting one and checked once: a walk from row 4 to row
// 7 gives a single check, on row 7. Exceptions are caught before the flag is cleared, so a failing
// f cannot leave it set. Calls must not be nested, because the inner one would clear the flag
// early.
template <class F>
void frmGrl::gridHandler(F f) {
  const int r = MSFG->row(), c = MSFG->col();
  inHandler_ = true;
  try {
    f();
  } catch (const std::exception& e) {
    showError(e);
  }
  inHandler_ = false;
  if (MSFG->row() != r || MSFG->col() != c) MSFG_SelChange();
}

void frmGrl::MSFG_KeyPress(int& KeyAscii) {
  const int k = KeyAscii;
  // Zeroing the caller's key keeps the grid from acting on it as well; k holds the value for the
  // rules.
  KeyAscii = 0;
  gridHandler([&] { keyPress(*MSFG, entryState(), k, keyContext()); });
}

void frmGrl::MSFG_KeyDown(int& KeyCode, int) {
  const int k = KeyCode;
  if (k != forms::key::Delete && k != forms::key::F2 && k != forms::key::F3 && k != forms::key::F9 &&
      k != forms::key::F12 && k != forms::key::Divide)
    return;  // the moving keys stay with the grid
  KeyCode = 0;
  gridHandler([&] { keyDown(*MSFG, entryState(), k, keyContext()); });
}

void frmGrl::MSFG_SelChange() {
  if (inHandler_) return;  // a handler's own moves: checked once when it ends
  inHandler_ = true;
  try {
    selChange(*MSFG, entryState(), keyContext());
  } catch (const std::exception& e) {
    showError(e);
  }
  inHandler_ = false;
}

void frmGrl::sendKey(char key) {
  if (!MSFG->isEnabled()) return;  // the settings frame is open
  if (MSFG->visible()) MSFG->setFocus();
  int k = key;
  MSFG_KeyPress(k);
}

void frmGrl::cmdIns_Click() {
  gridHandler([&] {
    WholeGrid busy(*this);
    insertRows(*MSFG, 1);
    Changed = true;
  });
}

void frmGrl::cmdInss_Click() {
  gridHandler([&] {
    const road::Checked n = rowsToInsert(
        forms::ui().inputBox("Enter Number of Rows that you want to Insert", "Rows Inserting", "1"));
    // A refused number gets a message, while an accepted value below 1 ends quietly. Both leave
    // before Changed is set.
    if (!n.ok()) {
      forms::ui().msgBox(n.refusal + " Nothing was added.");
      return;
    }
    if (n.value < 1) return;
    WholeGrid busy(*this);
    insertRows(*MSFG, static_cast<int>(n.value));
    Changed = true;
  });
}

void frmGrl::cmdDel_Click() {
  gridHandler([&] {
    WholeGrid busy(*this);
    deleteRows(*MSFG, 1);
    Changed = true;
  });
}

void frmGrl::cmdDels_Click() {
  gridHandler([&] {
    // rowsToDelete settles the count first, so the number in the question is the same one
    // deleteRows receives.
    int n = rowsToDelete(*MSFG,
                         wholeNumber(forms::ui().inputBox(
                             "Enter Number of Rows want to Delete...(it counts from current row to below...)",
                             "Rows Deleting", "1")));
    if (n < 1) return;
    if (forms::ui().msgBox(
            "Are you sure to delete " + std::to_string(n) + " Rows, Because ones delete then never come..",
            forms::Buttons::YesNoCancel, forms::Icon::Question, "Conferm!!!") != forms::Answer::Yes)
      return;
    WholeGrid busy(*this);
    deleteRows(*MSFG, n);
    Changed = true;
  });
}

void frmGrl::cmdCal_Click() {
  gridHandler([&] { reduceBook(); });
}

// Needs inHandler_ already set by its caller: cmdCal_Click wraps it in gridHandler, and a sequence
// key arrives from inside one. When the reduction did not run, CurHI, LastRd and Changed keep
// their values.
void frmGrl::reduceBook() {
  WholeGrid busy(*this);
  Reduction red = reduce(*MSFG, [this](int percent) { pbr1->setValue(percent); });
  if (!red.ran) return;
  CurHI = red.hi;
  LastRd = red.last;
  if (red.changed) Changed = true;
}

}  // namespace fieldbook
