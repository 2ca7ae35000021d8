// A run's closing message names its items one a line as long as they fit on the screen, and
// counts the rest.
#include "shared/messages/closingmessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using road::closingMessage;
using road::kClosingMessageLines;

std::vector<std::string> numbered(int n, const std::string& tail = "") {
  std::vector<std::string> out;
  for (int k = 0; k < n; ++k) out.push_back(std::to_string(k) + tail);
  return out;
}

// The first `n` items, one a line after `head` (none when empty).
std::string listed(const std::string& head, const std::vector<std::string>& items, size_t n) {
  std::string s = head;
  for (size_t k = 0; k < n; ++k) s += (s.empty() ? "" : "\n") + items[k];
  return s;
}

TEST(ClosingMessage, NamesWhatFitsAndCountsTheRest) {
  // A refusal of one section: 130 characters, two lines of a message box.
  const std::string refusal =
      ", Drawing Scale: \"0.0001\" is not a scale that can be drawn (1 or more: below 1 is larger than full "
      "size). Nothing was drawn.";
  const std::vector<std::string> short12 = numbered(12), long2000 = numbered(2000, refusal),
                                 short2000 = numbered(2000), exact = numbered(kClosingMessageLines),
                                 oneOver = numbered(kClosingMessageLines + 1);
  const std::string head = "2000 chainage(s) not checked or not saved:";
  const std::string threeLines =
      "The run stopped at 12-500: the file was replaced.\nThe chainages before "
      "12-500 are saved, but for those below.\n2 chainage(s) not checked or not saved:";
  const struct {
    const char* what;
    std::string head;
    const std::vector<std::string>& items;
    std::string expected;
  } cases[] = {
      {"nothing to name", "Completed", {}, "Completed"},
      {"a few named whole", "Completed", short12, listed("Completed", short12, 12)},
      {"no head", "", short12, listed("", short12, 12)},
      {"as many lines as fit", "", exact, listed("", exact, exact.size())},
      {"one line more: the count takes a line", "", oneOver,
       listed("", oneOver, kClosingMessageLines - 1) + "\n\u2026 and 2 more"},
      {"thousands of chainages", head, short2000,
       listed(head, short2000, kClosingMessageLines - 2) + "\n\u2026 and 1,972 more"},
      {"thousands of refusals of two lines each", "Completed", long2000,
       listed("Completed", long2000, (kClosingMessageLines - 2) / 2) + "\n\u2026 and 1,986 more"},
      {"a head of three lines", threeLines, short2000,
       listed(threeLines, short2000, kClosingMessageLines - 4) + "\n\u2026 and 1,974 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(closingMessage(c.head, c.items), c.expected);
  }
}

TEST(ClosingMessage, AnItemTooLongForTheBoxIsShownByItsBeginning) {
  const std::string huge(10'000, '7');
  const std::string m = closingMessage("Completed", {huge, "00-020"});
  ASSERT_TRUE(m.starts_with("Completed\n777"));
  EXPECT_TRUE(m.ends_with("777...\n\u2026 and 1 more")) << m.substr(m.size() - 40);
  EXPECT_LE(m.size(), static_cast<size_t>(kClosingMessageLines * road::kClosingLineChars));
  // Characters, not bytes, fill a line: 35 two-byte letters are half a line.
  std::string e;
  for (int k = 0; k < 35; ++k) e += "\u00e9";
  const std::vector<std::string> letters(kClosingMessageLines, e);
  EXPECT_EQ(closingMessage("", letters), listed("", letters, letters.size()));
}

}  // namespace
