// Event handlers that every control and window can have, and the key translation from Qt.
// Handlers are std::function members; an unset handler does nothing.
#pragma once

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace forms {

struct KeyHandlers {
  std::function<void(int& keyCode, int shift)> onKeyDown;
  std::function<void(int& keyAscii)> onKeyPress;
  std::function<void(int& keyCode, int shift)> onKeyUp;
};

struct MouseHandlers {
  // x and y in twips from the control's top-left corner.
  std::function<void(int button, int shift, double x, double y)> onMouseDown;
  std::function<void(int button, int shift, double x, double y)> onMouseMove;
  std::function<void(int button, int shift, double x, double y)> onMouseUp;
  std::function<void()> onDblClick;
};

struct FocusHandlers {
  std::function<void()> onGotFocus;
  std::function<void()> onLostFocus;
};

// The key code (forms::key) of a Qt key event, 0 when it has none.
int keyCodeOf(const QKeyEvent& e);
// The shift state (ShiftMask | CtrlMask | AltMask) of a Qt key or mouse event's modifiers.
int shiftOf(int qtModifiers);
// The character code a key press delivers (Ctrl+letter gives 1..26), 0 when none.
int keyAsciiOf(const QKeyEvent& e);
int mouseButtonOf(int qtButtons);

// Routes a key press to `target`'s handlers: the window's default and cancel buttons, the
// window's handlers first when its keyPreview is on, then the control's own. Calls
// `defaultAction` with the (possibly changed) event when nobody cancelled the key.
void routeKeyPress(QWidget* target, QKeyEvent* e, KeyHandlers& own, bool isButton,
                   const std::function<void(QKeyEvent*)>& defaultAction);
void routeKeyRelease(QWidget* target, QKeyEvent* e, KeyHandlers& own);

// Gives w the focus when it can take it (it and every container up to its window are visible
// and enabled, and the window is shown); otherwise does nothing. Never throws.
void trySetFocus(QWidget* w);

}  // namespace forms
