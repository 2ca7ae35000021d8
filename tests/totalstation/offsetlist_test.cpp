#include "totalstation/offsetlist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tests/platform/dao/other_program.h"

using tostavi::OffsetSides;
using List = std::vector<std::string>;

namespace {

// What a list became, in a line: its size, its first and its last entry.
std::string offsetListSummary(const List& l) {
  return std::to_string(l.size()) + " " + (l.empty() ? "-" : l.front()) + " " + (l.empty() ? "-" : l.back());
}

// Runs `body` in a child process, so that a count that holds the list for hours fails the test
// once the (generous) limit is up instead of holding the suite.
std::string withinOffsetLimit(const std::function<std::string()>& body) {
  const std::optional<std::string> said = otherprogram::textWithin(std::chrono::seconds(60), body);
  return said.value_or("(still running after 60 s)");
}

TEST(OffsetList, AddingKeepsTheListSortedAndFreeOfRepeats) {
  List l;
  auto r = tostavi::addOffsets(l, "2", "3", true, OffsetSides::Both);
  EXPECT_TRUE(r.clearText);
  EXPECT_EQ(l, (List{"L2.00", "L4.00", "L6.00", "R2.00", "R4.00", "R6.00"}));
  tostavi::addOffsets(l, "10", "", false, OffsetSides::Both);
  EXPECT_EQ(l, (List{"L10.00", "L2.00", "L4.00", "L6.00", "R10.00", "R2.00", "R4.00", "R6.00"}));
  tostavi::addOffsets(l, " 4 ", "", false, OffsetSides::Left);
  tostavi::addOffsets(l, "2", "2", true, OffsetSides::Right);
  EXPECT_EQ(l, (List{"L10.00", "L2.00", "L4.00", "L6.00", "R10.00", "R2.00", "R4.00", "R6.00"}));
  tostavi::addOffsets(l, "12.345", "", false, OffsetSides::Right);
  EXPECT_EQ(l[5], "R12.35");
}

TEST(OffsetList, RefusalsAndTheOneEntryCase) {
  List l;
  for (const char* none : {"0", "", " 0.00 "})
    EXPECT_EQ(tostavi::addOffsets(l, none, "3", false, OffsetSides::Both).refusal, tostavi::kNoOffset)
        << none;
  EXPECT_TRUE(l.empty());
  EXPECT_FALSE(tostavi::addOffsets(l, "2", "0", true, OffsetSides::Both).refused());
  EXPECT_TRUE(l.empty());
  auto r = tostavi::addOffsets(l, "5", "", false, OffsetSides::Right);
  EXPECT_EQ(l, List{"R5.00"});
  EXPECT_FALSE(r.clearText);
}

// Both boxes are read through the field check: a text that is a number and more, or one too
// large to read, is refused by name and adds nothing, in either mode.
TEST(OffsetList, ABoxThatIsNoNumberIsRefusedByName) {
  const struct {
    const char *offset, *count;
    bool intervalMode;
    const char* refusal;
  } cases[] = {
      {"&H1A", "3", false, "Offset: \"&H1A\" is not a number;"},
      {"12abc", "3", true, "Offset: \"12abc\" is not a number;"},
      {"abc", "3", false, "Offset: \"abc\" holds no number;"},
      {"1e400", "3", false, "Offset: \"1e400\" is not a number the project can store"},
      {"2", "1e400", true, "Number of offsets: \"1e400\" is not a number the project can store"},
      {"2", "&H1A", true, "Number of offsets: \"&H1A\" is not a number;"},
  };
  for (const auto& c : cases) {
    List l{"L2.00"};
    const tostavi::OffsetAdd r = tostavi::addOffsets(l, c.offset, c.count, c.intervalMode, OffsetSides::Both);
    EXPECT_TRUE(r.refusal.starts_with(c.refusal)) << r.refusal;
    EXPECT_TRUE(r.refusal.ends_with(" Nothing was added.")) << r.refusal;
    EXPECT_FALSE(r.clearText);
    EXPECT_EQ(l, List{"L2.00"}) << c.offset << " " << c.count;
  }
}

// A count of offsets above 10,000 a side (a slip or a paste) is refused by its box, naming the
// bound, and the list stays as it was; 10,000 itself is taken.
TEST(OffsetList, ACountAboveTheBoundIsRefusedAndTheListStays) {
  const struct {
    std::string count;
    bool refused;
    const char* list;  // the list after the add: its size, first and last entry
  } cases[] = {
      {"10001", true, "2 L2.00 R2.00"},
      {"5569271", true, "2 L2.00 R2.00"},
      {"1e20", true, "2 L2.00 R2.00"},
      {"10000", false, "20000 L10.00 R9998.00"},
  };
  for (const auto& c : cases) {
    const std::string said = withinOffsetLimit([&] {
      List l{"L2.00", "R2.00"};
      const tostavi::OffsetAdd r = tostavi::addOffsets(l, "2", c.count, true, OffsetSides::Both);
      return r.refusal + " | " + offsetListSummary(l);
    });
    const std::string refusal =
        c.refused ? "Number of offsets: \"" + c.count +
                        "\" is not a count of offsets (at most 10,000 a side). Nothing was added."
                  : "";
    EXPECT_EQ(said, refusal + " | " + c.list) << c.count;
  }
}

// The refill of the one entry takes the same bound and says nothing: the box is being typed into.
TEST(OffsetList, TheRefillLeavesTheListForACountAboveTheBound) {
  const struct {
    const char* count;
    const char* said;  // refilled or not, then the list: its size, first and last entry
  } cases[] = {
      {"10001", "kept 1 L2.00 L2.00"},
      {"5569271", "kept 1 L2.00 L2.00"},
      {"1e20", "kept 1 L2.00 L2.00"},
      {"10000", "refilled 10000 L10.00 L9998.00"},
  };
  for (const auto& c : cases) {
    const std::string said = withinOffsetLimit([&] {
      List l{"L2.00"};
      const bool refilled = tostavi::refillOffsets(l, c.count);
      return std::string(refilled ? "refilled " : "kept ") + offsetListSummary(l);
    });
    EXPECT_EQ(said, c.said) << c.count;
  }
}

TEST(OffsetList, RefillFromTheOneEntry) {
  List l{"L2.00"};
  EXPECT_TRUE(tostavi::refillOffsets(l, "3"));
  EXPECT_EQ(l, (List{"L2.00", "L4.00", "L6.00"}));
  List r{"R2.50"};
  EXPECT_TRUE(tostavi::refillOffsets(r, "4"));
  EXPECT_EQ(r, (List{"R10.00", "R2.50", "R5.00", "R7.50"}));
  for (List unchanged : {List{}, List{"L2.00", "R2.00"}}) {
    List before = unchanged;
    EXPECT_FALSE(tostavi::refillOffsets(unchanged, "3"));
    EXPECT_EQ(unchanged, before);
  }
  List one{"L2.00"};
  for (const char* n : {"0", "", "x", "0.5", "1e400", "&H1A", "3x"})
    EXPECT_FALSE(tostavi::refillOffsets(one, n)) << n;
  EXPECT_EQ(one, List{"L2.00"});
}

TEST(OffsetList, RemovingAnyEntryTheFirstToo) {
  List l{"L2.00", "L4.00", "R2.00"};
  EXPECT_TRUE(tostavi::removeOffset(l, 0));
  EXPECT_EQ(l, (List{"L4.00", "R2.00"}));
  EXPECT_FALSE(tostavi::removeOffset(l, -1));
  EXPECT_FALSE(tostavi::removeOffset(l, 2));
  EXPECT_TRUE(tostavi::removeOffset(l, 1));
  EXPECT_EQ(l, List{"L4.00"});
}

}  // namespace
