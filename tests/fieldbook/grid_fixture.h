// A small entry grid with the window's entry state and a scripted key context: input-box
// answers from a queue, messages, clipboard and entry-sequence keys recorded.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "fieldbook/gridkeys.h"
#include "fieldbook/grlfile.h"
#include "platform/forms/flexgrid.h"

struct EntryGrid {
  explicit EntryGrid(const std::vector<fieldbook::Row>& rows)
      : g(static_cast<int>(rows.size()) + 1, fieldbook::kCols, 1, 0) {
    for (int c = 0; c < fieldbook::kCols; ++c) g.setTextMatrix(0, c, fieldbook::kHeadings[c]);
    for (size_t r = 0; r < rows.size(); ++r)
      for (int c = 0; c < fieldbook::kCols; ++c) g.setTextMatrix(static_cast<int>(r) + 1, c, rows[r][c]);
    cx.input = [this](std::string_view prompt, std::string_view,
                      std::string_view) -> std::optional<std::string> {
      prompts.emplace_back(prompt);
      if (answers.empty()) return std::nullopt;
      auto a = answers.front();
      answers.pop_front();
      return a;
    };
    cx.message = [this](const std::string& m) { messages.push_back(m); };
    cx.clipboardText = [this] { return clipboard; };
    cx.setClipboardText = [this](const std::string& t) {
      clipboard = t;
      ++clipboardWrites;
    };
    cx.sequence = [this](char k) { sequence += k; };
  }
  fieldbook::EntryState state() { return {side, hi, last, changed}; }
  void at(int r, int c) { g.select(r, c, r, c); }
  // Types each character as a key press (Enter is '\r').
  void type(std::string_view keys) {
    for (char k : keys) fieldbook::keyPress(g, state(), static_cast<unsigned char>(k), cx);
  }
  void key(int keyAscii) { fieldbook::keyPress(g, state(), keyAscii, cx); }
  void down(int keyCode) { fieldbook::keyDown(g, state(), keyCode, cx); }
  const std::string& cell(int r, int c) const { return g.textMatrix(r, c); }

  forms::FlexGrid g;
  std::string side = "C";
  fieldbook::Level hi, last;
  bool changed = false;
  fieldbook::KeyContext cx;
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> prompts, messages;
  std::string clipboard, sequence;
  int clipboardWrites = 0;
};

// A book of `n` readings whose every row tells itself apart: its chainage, offset, staff reading
// and remark all carry its number.
inline std::vector<fieldbook::Row> numberedBook(int n) {
  std::vector<fieldbook::Row> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i + 1);
    fieldbook::Row& r = rows[static_cast<size_t>(i)];
    r[fieldbook::cChn] = "00-" + k;
    r[fieldbook::cLeft] = k + ".5";
    r[fieldbook::cIS] = "1." + k;
    r[fieldbook::cRem] = "R" + k;
  }
  return rows;
}
