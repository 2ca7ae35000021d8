/*
 * Translates Qt key and mouse state into the codes window code uses, and carries a key press
 * through a chain of handlers. The press becomes a key code for the key-down handlers, then a
 * character for the key-press handlers, and reaches the control's default action last. Handlers
 * get the code or character by reference, so each one sees what the one before it left, and a 0
 * ends the chain. A release goes to the window and then the control in the same way, with no
 * default action.
 */
#include "platform/forms/events.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/keys.h"
#include "platform/forms/window.h"

namespace forms {

// Other Qt bits, such as the keypad flag, are dropped, so Enter on the keypad still counts as
// unshifted in routeKeyPress.
int shiftOf(int m) {
  int s = 0;
  if (m & Qt::ShiftModifier) s |= ShiftMask;
  if (m & Qt::ControlModifier) s |= CtrlMask;
  if (m & Qt::AltModifier) s |= AltMask;
  return s;
}

int mouseButtonOf(int b) {
  int r = 0;
  if (b & Qt::LeftButton) r |= LeftButton;
  if (b & Qt::RightButton) r |= RightButton;
  if (b & Qt::MiddleButton) r |= MiddleButton;
  return r;
}

// Letters keep Qt's values, which are their ASCII codes: A gives 65 with or without Shift, and
// only keyAsciiOf tells the case. A keypad 7 gives Numpad0 + 7.
int keyCodeOf(const QKeyEvent& e) {
  const int k = e.key();
  const bool pad = e.modifiers() & Qt::KeypadModifier;
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return pad ? key::Numpad0 + (k - Qt::Key_0) : k;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return key::F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace:
      return key::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; handlers get Tab and find the Shift in the shift
    // state.
    case Qt::Key_Backtab:
      return key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return key::Return;
    case Qt::Key_Shift:
      return key::Shift;
    case Qt::Key_Control:
      return key::Control;
    case Qt::Key_Alt:
      return key::Menu;
    case Qt::Key_Pause:
      return key::Pause;
    case Qt::Key_Escape:
      return key::Escape;
    case Qt::Key_Space:
      return key::Space;
    case Qt::Key_PageUp:
      return key::PageUp;
    case Qt::Key_PageDown:
      return key::PageDown;
    case Qt::Key_End:
      return key::End;
    case Qt::Key_Home:
      return key::Home;
    case Qt::Key_Left:
      return key::Left;
    case Qt::Key_Up:
      return key::Up;
    case Qt::Key_Right:
      return key::Right;
    case Qt::Key_Down:
      return key::Down;
    case Qt::Key_Insert:
      return key::Insert;
    case Qt::Key_Delete:
      return key::Delete;
    case Qt::Key_Asterisk:
      return key::Multiply;
    case Qt::Key_Plus:
      return pad ? key::Add : key::Plus;
    case Qt::Key_Equal:
      return key::Plus;
    case Qt::Key_Minus:
      return pad ? key::Subtract : key::Minus;
    case Qt::Key_Comma:
      return key::Comma;
    case Qt::Key_Period:
      return pad ? key::Decimal : key::Period;
    case Qt::Key_Slash:
      return pad ? key::Divide : key::Slash;
    default:
      return 0;
  }
}

int keyAsciiOf(const QKeyEvent& e) {
  const int k = e.key();
  // Ctrl+C gives 67 - 65 + 1 = 3. This must come before the Ctrl and Alt test below, which would
  // answer 0.
  if ((e.modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) return k - Qt::Key_A + 1;
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Ctrl+Enter types a line feed, as Ctrl+J does; several windows keep hidden commands on it.
      return (e.modifiers() & Qt::ControlModifier) ? ascii::LineFeed : ascii::Return;
    case Qt::Key_Escape:
      return ascii::Escape;
    case Qt::Key_Backspace:
      return ascii::Back;
    case Qt::Key_Tab:
      return ascii::Tab;
    default:
      break;
  }
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return 0;
  const QString t = e.text();
  if (t.isEmpty()) return 0;
  // Keys whose text is a control character type nothing; Delete's text is the character 127,
  // and the key reaches its handlers as a key down only.
  const int c = t.at(0).unicode();
  return c >= 32 && c != 127 ? c : 0;
}

static bool usable(QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

void routeKeyPress(QWidget* target, QKeyEvent* e, KeyHandlers& own, bool isButton,
                   const std::function<void(QKeyEvent*)>& defaultAction) {
  Window* win = windowOf(target);
  int code = keyCodeOf(*e);
  const int shift = shiftOf(e->modifiers());
  if (win && shift == 0) {
    // Esc and Enter belong to the window's cancel and default buttons.
    if (code == key::Escape && usable(win->cancelButton())) {
      win->cancelButton()->press();
      return;
    }
    if (code == key::Return && !isButton && usable(win->defaultButton())) {
      win->defaultButton()->press();
      return;
    }
  }
  // When the window itself is the target, its handlers already come in as `own`; previewing as
  // well would run them twice.
  KeyHandlers* preview = (win && win->keyPreview && static_cast<QWidget*>(win) != target) ? win : nullptr;
  if (code) {
    if (preview && preview->onKeyDown) preview->onKeyDown(code, shift);
    if (code && own.onKeyDown) own.onKeyDown(code, shift);
    // A 0 drops the whole key, character and default action included. A code changed to another
    // value reaches only the later key-down handler: the character is still read from the event.
    if (code == 0) return;
  }
  int ch = keyAsciiOf(*e);
  if (ch) {
    const int original = ch;
    if (preview && preview->onKeyPress) preview->onKeyPress(ch);
    if (ch && own.onKeyPress) own.onKeyPress(ch);
    if (ch == 0) return;
    if (ch != original) {
      // A handler that turns "a" (97) into 65 gets "A" typed: the default action reads the event's
      // text, so a new event carries it.
      QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(QChar(ch)));
      defaultAction(&changed);
      return;
    }
  }
  defaultAction(e);
}

void routeKeyRelease(QWidget* target, QKeyEvent* e, KeyHandlers& own) {
  Window* win = windowOf(target);
  int code = keyCodeOf(*e);
  if (!code) return;
  const int shift = shiftOf(e->modifiers());
  if (win && win->keyPreview && static_cast<QWidget*>(win) != target && win->onKeyUp)
    win->onKeyUp(code, shift);
  if (code && own.onKeyUp) own.onKeyUp(code, shift);
}

void trySetFocus(QWidget* w) {
  if (!w) return;
  QWidget* top = w->window();
  if (!top->isVisible() || !top->isEnabled()) return;
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (p->isHidden() || !p->isEnabled()) return;
    // The walk ends at the window: a dialog's parent may be another window, whose state must not
    // count.
    if (p == top) break;
  }
  if (w->focusPolicy() == Qt::NoFocus) return;
  w->setFocus(Qt::OtherFocusReason);
}

}  // namespace forms
