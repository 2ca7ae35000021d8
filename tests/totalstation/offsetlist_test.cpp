#include "totalstation/offsetlist.h"

#include <gtest/gtest.h>

using tostavi::OffsetSides;
using List = std::vector<std::string>;

namespace {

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
