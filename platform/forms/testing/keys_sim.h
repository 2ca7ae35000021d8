// Sending keys to controls in tests, through the same path as the user's typing.
#pragma once

#include <QWidget>
#include <string_view>

namespace forms::sim {

// A key down with its key code (forms::key::F8, forms::key::letter('j'), ...) and shift state
// (ShiftMask | CtrlMask | AltMask), followed by the character it types, as on a keyboard.
void pressKey(QWidget* w, int keyCode, int shift = 0);
// Types each character of text (UTF-8) as a key press; '\r' is Enter, '\x1b' Esc, '\b' Backspace.
void typeText(QWidget* w, std::string_view text);

}  // namespace forms::sim
