#include "shared/messages/closingmessage.h"

#include <algorithm>
#include <cstddef>

#include "shared/numbers/vb.h"

namespace road {

namespace {

// The characters of UTF-8 text (bytes that continue a character are not counted).
std::size_t charactersOf(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The lines a text takes in a message box at kClosingLineChars a line, each of its own lines at
// least one.
int linesOf(std::string_view text) {
  int lines = 0;
  for (std::size_t from = 0;;) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::size_t n = charactersOf(text.substr(from, end - from));
    lines += std::max<int>(1, static_cast<int>((n + kClosingLineChars - 1) / kClosingLineChars));
    if (end == text.size()) return lines;
    from = end + 1;
  }
}

// The beginning of `text` that takes at most `lines` lines, with "..." after it.
std::string beginningOf(std::string_view text, int lines) {
  const std::size_t most = static_cast<std::size_t>(std::max(1, lines)) * kClosingLineChars - 3;
  std::string cut;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && (chars == most || text[i] == '\n')) break;
    if (starts) ++chars;
    cut += text[i];
  }
  return cut + "...";
}

}  // namespace

std::string closingMessage(std::string_view head, const std::vector<std::string>& items) {
  std::string s(head);
  const int headLines = head.empty() ? 0 : linesOf(head);
  int total = headLines;
  for (const std::string& item : items) total += linesOf(item);
  const bool all = total <= kClosingMessageLines;
  // The items' lines, less the count's own line; a head that takes nearly all of the box still
  // leaves a few of them.
  int left = all ? kClosingMessageLines : std::max(kClosingMessageLines - headLines - 1, 5);
  std::size_t named = 0;
  for (; named < items.size(); ++named) {
    const int n = linesOf(items[named]);
    if (!all && n > left) {
      if (named == 0) {
        s += (s.empty() ? "" : "\n") + beginningOf(items[0], left);
        ++named;
      }
      break;
    }
    s += (s.empty() ? "" : "\n") + items[named];
    left -= n;
  }
  if (named < items.size())
    s += (s.empty() ? "" : "\n") + std::string("\u2026 and ") +
         vb::Format(static_cast<double>(items.size() - named), "#,##0") + " more";
  return s;
}

}  // namespace road
