// Typing into a grid cell that has no editor of its own: characters (character codes, which may
// lie beyond ASCII) appended to the cell's UTF-8 text, and the last character taken off.
#pragma once

#include <string>

namespace plan {

inline void appendCharacter(std::string& text, int code) {
  const auto u = static_cast<unsigned>(code);
  if (u < 0x80) {
    text += static_cast<char>(u);
  } else if (u < 0x800) {
    text += static_cast<char>(0xC0 | (u >> 6));
    text += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | ((u >> 12) & 0x0F));
    text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// False when the text is empty.
inline bool dropLastCharacter(std::string& text) {
  if (text.empty()) return false;
  size_t n = text.size() - 1;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  text.erase(n);
  return true;
}

}  // namespace plan
