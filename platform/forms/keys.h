// Key codes and shift masks as window code uses them in KeyDown (KeyCode, Shift) handlers, and
// the character codes of KeyPress (KeyAscii). A handler cancels a key by setting the code to 0.
#pragma once

namespace forms {

// Shift state bits.
inline constexpr int ShiftMask = 1;
inline constexpr int CtrlMask = 2;
inline constexpr int AltMask = 4;

// Mouse buttons.
inline constexpr int LeftButton = 1;
inline constexpr int RightButton = 2;
inline constexpr int MiddleButton = 4;

namespace key {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int LineFeed = 10;  // Ctrl+Enter and Ctrl+J
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;  // Alt
inline constexpr int Pause = 19;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int D0 = 48;       // digits '0'..'9' are 48..57
inline constexpr int A = 65;        // letters 'A'..'Z' are 65..90, whatever the case typed
inline constexpr int Numpad0 = 96;  // keypad digits 96..105
inline constexpr int Multiply = 106;
inline constexpr int Add = 107;  // keypad +
inline constexpr int Separator = 108;
inline constexpr int Subtract = 109;  // keypad -
inline constexpr int Decimal = 110;
inline constexpr int Divide = 111;
inline constexpr int F1 = 112;
inline constexpr int F2 = 113;
inline constexpr int F3 = 114;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;
inline constexpr int F6 = 117;
inline constexpr int F7 = 118;
inline constexpr int F8 = 119;
inline constexpr int F9 = 120;
inline constexpr int F10 = 121;
inline constexpr int F11 = 122;
inline constexpr int F12 = 123;
inline constexpr int Plus = 187;  // main keyboard "=" / "+" key
inline constexpr int Comma = 188;
inline constexpr int Minus = 189;  // main keyboard "-" key
inline constexpr int Period = 190;
inline constexpr int Slash = 191;

constexpr int letter(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + A : c; }
constexpr int digit(int d) { return D0 + d; }
}  // namespace key

// Character codes that KeyPress delivers for control keys.
namespace ascii {
inline constexpr int CtrlA = 1;
inline constexpr int CtrlC = 3;
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int LineFeed = 10;  // Ctrl+Enter and Ctrl+J
inline constexpr int Return = 13;
inline constexpr int CtrlV = 22;
inline constexpr int CtrlX = 24;
inline constexpr int CtrlZ = 26;
inline constexpr int Escape = 27;

// The desktop's editing chords (select all, copy, paste, cut, undo): a filter that keeps letters
// out of a box lets them through, as every other text box does.
constexpr bool editingChord(int ch) {
  return ch == CtrlA || ch == CtrlC || ch == CtrlV || ch == CtrlX || ch == CtrlZ;
}
}  // namespace ascii

}  // namespace forms
