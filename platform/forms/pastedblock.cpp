/*
 * Splits pasted text in one pass, with each character joining the last cell of the last line.
 */
#include "platform/forms/pastedblock.h"

namespace forms {

PastedBlock pastedBlock(std::string_view text, bool closingTabEndsCell) {
  PastedBlock lines(1, std::vector<std::string>(1));
  const std::size_t n = text.size();
  auto lineEndsAt = [&](std::size_t i) { return i == n || text[i] == '\r' || text[i] == '\n'; };
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    if (ch == '\t') {
      if (!(closingTabEndsCell && lineEndsAt(i + 1))) lines.back().emplace_back();
    } else if (ch == '\r' || ch == '\n') {
      // A "\r\n" pair counts as one line end, and a new line opens only if text remains: "a\r\n"
      // gives one line.
      if (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      if (i + 1 < n) lines.emplace_back(1);
    } else {
      lines.back().back() += ch;
    }
  }
  return lines;
}

}  // namespace forms
