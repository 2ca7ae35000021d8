/*
 * Turns program key codes or UTF-8 text into Qt key events and delivers them directly to a widget.
 * pressKey translates its code through qtKeyOf and works out modifiers and text, while typeText
 * derives all three from each character. Both finish in send, which delivers a press and then its
 * release before returning, so a test can check the result on its next line.
 */
#include "platform/forms/testing/keys_sim.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/forms/keys.h"

namespace forms::sim {

namespace {

// Digits from the main row and the numeric pad share Qt codes: D0 + 7 and Numpad0 + 7 both become
// Key_0 + 7, which is Key_7. A code with no mapping gives 0, and pressKey still sends that event,
// without text.
int qtKeyOf(int code) {
  if (code >= key::A && code <= key::A + 25) return Qt::Key_A + (code - key::A);
  if (code >= key::D0 && code <= key::D0 + 9) return Qt::Key_0 + (code - key::D0);
  if (code >= key::Numpad0 && code <= key::Numpad0 + 9) return Qt::Key_0 + (code - key::Numpad0);
  if (code >= key::F1 && code <= key::F12) return Qt::Key_F1 + (code - key::F1);
  switch (code) {
    case key::Back:
      return Qt::Key_Backspace;
    case key::Tab:
      return Qt::Key_Tab;
    case key::Return:
      return Qt::Key_Return;
    case key::Escape:
      return Qt::Key_Escape;
    case key::Space:
      return Qt::Key_Space;
    case key::PageUp:
      return Qt::Key_PageUp;
    case key::PageDown:
      return Qt::Key_PageDown;
    case key::End:
      return Qt::Key_End;
    case key::Home:
      return Qt::Key_Home;
    case key::Left:
      return Qt::Key_Left;
    case key::Up:
      return Qt::Key_Up;
    case key::Right:
      return Qt::Key_Right;
    case key::Down:
      return Qt::Key_Down;
    case key::Insert:
      return Qt::Key_Insert;
    case key::Delete:
      return Qt::Key_Delete;
    case key::Add:
    case key::Plus:
      return Qt::Key_Plus;
    case key::Subtract:
    case key::Minus:
      return Qt::Key_Minus;
    case key::Multiply:
      return Qt::Key_Asterisk;
    case key::Decimal:
    case key::Period:
      return Qt::Key_Period;
    case key::Divide:
    case key::Slash:
      return Qt::Key_Slash;
    case key::Comma:
      return Qt::Key_Comma;
    default:
      return 0;
  }
}

// sendEvent handles the event before it returns and takes no ownership, which is why both events
// can live on the stack. The focus plays no part: w is the receiver even when another control has
// it.
void send(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(w, &up);
}

}  // namespace

void pressKey(QWidget* w, int keyCode, int shift) {
  Qt::KeyboardModifiers mods;
  if (shift & ShiftMask) mods |= Qt::ShiftModifier;
  if (shift & CtrlMask) mods |= Qt::ControlModifier;
  if (shift & AltMask) mods |= Qt::AltModifier;
  // After qtKeyOf this modifier is all that tells a numeric pad digit from a main row digit.
  if (keyCode >= key::Numpad0 && keyCode <= key::Divide) mods |= Qt::KeypadModifier;
  const int qk = qtKeyOf(keyCode);
  QString text;
  // With Ctrl or Alt held the event carries no text, so a control that inserts the event's text
  // has nothing to insert.
  if (!(shift & (CtrlMask | AltMask))) {
    // The text comes from the Qt code, so numeric pad digits get theirs here too. For J, qk is
    // Key_A + 9, giving 'J' with Shift and 'j' without.
    if (qk >= Qt::Key_A && qk <= Qt::Key_Z)
      text = QChar((shift & ShiftMask) ? 'A' + (qk - Qt::Key_A) : 'a' + (qk - Qt::Key_A));
    else if (qk >= Qt::Key_0 && qk <= Qt::Key_9)
      text = QChar('0' + (qk - Qt::Key_0));
    else if (qk == Qt::Key_Plus)
      text = "+";
    else if (qk == Qt::Key_Minus)
      text = "-";
    else if (qk == Qt::Key_Period)
      text = ".";
    else if (qk == Qt::Key_Space)
      text = " ";
    else if (qk == Qt::Key_Delete)
      text = QChar(0x7f);  // as a keyboard gives it
  }
  send(w, qk, mods, text);
}

void typeText(QWidget* w, std::string_view text) {
  for (QChar ch : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {
    const char16_t c = ch.unicode();
    // Either character is one press of Enter, so "\r\n" presses it twice.
    if (c == '\r' || c == '\n') {
      send(w, Qt::Key_Return, Qt::NoModifier, "\r");
    } else if (c == 0x1b) {
      send(w, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1b)));
    } else if (c == '\b') {
      send(w, Qt::Key_Backspace, Qt::NoModifier, "\b");
    } else {
      int qk = 0;
      Qt::KeyboardModifiers mods;
      if (c >= 'a' && c <= 'z')
        qk = Qt::Key_A + (c - 'a');
      else if (c >= 'A' && c <= 'Z') {
        // 'J' and 'j' send the same key code; the capital differs by the Shift modifier and by its
        // text.
        qk = Qt::Key_A + (c - 'A');
        mods = Qt::ShiftModifier;
      } else if (c >= '0' && c <= '9')
        qk = Qt::Key_0 + (c - '0');
      else if (c == '+')
        qk = Qt::Key_Plus;
      else if (c == '-')
        qk = Qt::Key_Minus;
      else if (c == '.')
        qk = Qt::Key_Period;
      else if (c == ' ')
        qk = Qt::Key_Space;
      else
        qk = c;  // Qt key codes of other printable Latin-1 characters are their code
      send(w, qk, mods, QString(ch));
    }
  }
}

}  // namespace forms::sim
