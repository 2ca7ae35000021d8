// The stored-level table on plain data: which chainages and readings are listed, and how.
#include <gtest/gtest.h>

#include <map>

#include "roaddesign/levelbooks/leveltable.h"

namespace {

using levelbooks::Reading;

// A chainage stored twice (02-540, 02-540X), one without a centre reading, side readings at
// offset 0, a reading without a level, readings without a formation level, calculated readings.
const std::vector<std::string> kChainages = {"02-500", "02-520", "02-540", "02-540X", "02-560", "02-580"};

// Every name in kChainages needs an entry here, even one that should not be listed, because the
// tests look readings up with at(), which throws for an unknown key.
std::map<std::string, std::vector<Reading>> fixture() {
  std::map<std::string, std::vector<Reading>> m;
  m["02-500"] = {{"02-500", "C", 0, 100.1f, 100.5f, false},
                 {"02-500", "L", 0, 100.2f, 0, false},
                 {"02-500", "L", 2.5f, 100.05f, 100.45f, false},
                 {"02-500", "R", 3, 99.9f, 100.4f, false}};
  // Both sides have levels, so the absence of this chainage from the expected rows comes from its
  // missing centre reading alone.
  m["02-520"] = {{"02-520", "L", 3, 101, 0, false}, {"02-520", "R", 3, 101, 0, false}};
  // The level 90 occurs nowhere else, so a row of the plain chainage listed in place of its
  // duplicate would stand out.
  m["02-540"] = {{"02-540", "C", 0, 90, 0, false}};
  m["02-540X"] = {{"02-540X", "C", 0, 101.5f, 102, false},
                  {"02-540X", "L", 1.5f, 101.4f, 0, true},
                  {"02-540X", "L", 4, 0, 0, false},
                  {"02-540X", "R", 0, 101.2f, 0, false},
                  {"02-540X", "R", 2.25f, 101.3f, 0, true}};
  // The centre's formation level of 0 is listed as the ground level, 102.000 in both columns. The
  // calculated reading has neither level.
  m["02-560"] = {{"02-560", "C", 0, 102, 0, false}, {"02-560", "R", 5, 0, 0, true}};
  m["02-580"] = {{"02-580", "C", 0, 103.25f, 103.5f, false}};
  return m;
}

// One row as "chn left/cen/right grl frl" with "*" after a coloured offset and "#" after
// coloured levels.
std::vector<std::string> rowsOf(const levelbooks::TableResult& t) {
  // The separators stay when a text is empty, so a reading without levels ends in two spaces, as
  // in "02-540X 4//  ".
  std::vector<std::string> out;
  for (const auto& r : t.rows)
    out.push_back(r.chn + " " + r.left + "/" + r.cen + "/" + r.right + (r.offsetColoured ? "*" : "") + " " +
                  r.grl + " " + r.frl + (r.levelsColoured ? "#" : ""));
  return out;
}

struct Case {
  const char* name;
  levelbooks::TableRequest request;
  std::vector<std::string> rows;
};

TEST(LevelTable, ListsTheReadingsOfTheRangeByChainageRules) {
  // Left out are the side readings at offset 0 (100.2 and 101.2), the calculated readings, and the
  // whole of 02-520 and 02-540.
  const std::vector<std::string> whole = {"02-500 /0/ 100.100 100.500",
                                          "02-500 2.5// 100.050 100.450",
                                          "02-500 //3 99.900 100.400",
                                          "02-540X /0/ 101.500 102.000",
                                          "02-540X 4//  ",
                                          "02-560 /0/ 102.000 102.000",
                                          "02-580 /0/ 103.250 103.500"};
  // Adds the three calculated readings to the rows above. The one at offset 5 has no level, so its
  // offset is coloured but its empty levels are not.
  const std::vector<std::string> withCalc = {
      "02-500 /0/ 100.100 100.500",       "02-500 2.5// 100.050 100.450",    "02-500 //3 99.900 100.400",
      "02-540X /0/ 101.500 102.000",      "02-540X 1.5//* 101.400 101.400#", "02-540X 4//  ",
      "02-540X //2.25* 101.300 101.300#", "02-560 /0/ 102.000 102.000",      "02-560 //5*  ",
      "02-580 /0/ 103.250 103.500"};
  // The first five rows of the whole list are three of 02-500 and two of 02-540X, which is what a
  // range ending at 02-540 must give.
  const Case cases[] = {
      {"whole range", {"02-500", "02-580", false}, whole},
      {"with calculated readings", {"02-500", "02-580", true}, withCalc},
      {"to the plain chainage of a duplicate takes its run",
       {"02-500", "02-540", false},
       {whole.begin(), whole.begin() + 5}},
      {"typed plain chainage of a duplicate lists the duplicate",
       {"02-540", "02-540X", false},
       {"02-540X /0/ 101.500 102.000", "02-540X 4//  "}},
      {"to below from lists the from chainage", {"02-560", "02-500", false}, {"02-560 /0/ 102.000 102.000"}},
      {"chainage without a centre reading only", {"02-520", "02-520", false}, {}},
  };
  const auto readings = fixture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = levelbooks::levelTable(
        kChainages, [&](const std::string& chn) { return readings.at(chn); }, c.request);
    EXPECT_TRUE(t.fromFound);
    EXPECT_EQ(rowsOf(t), c.rows);
  }
}

TEST(LevelTable, FromTextMustBeAStoredChainageExactly) {
  const auto readings = fixture();
  // Counts the lookups: it must still be 0 at the end, so an unknown start is refused before any
  // readings are fetched.
  int asked = 0;
  // A chainage between two stored ones, a different letter case, a leading space and an empty
  // text: none is matched loosely or moved to a neighbour.
  for (const char* from : {"02-545", "02-540x", " 02-500", ""}) {
    auto t = levelbooks::levelTable(kChainages,
                                    [&](const std::string& chn) {
                                      ++asked;
                                      return readings.at(chn);
                                    },
                                    {from, "02-580", false});
    EXPECT_FALSE(t.fromFound) << from;
    EXPECT_TRUE(t.rows.empty());
  }
  EXPECT_EQ(asked, 0);
}

TEST(LevelTable, ProgressFollowsTheChainagesThatListReadings) {
  const auto readings = fixture();
  // Progress is the chainage's place among all six, cut to a whole percent: the first gives 100 /
  // 6 = 16, the fourth 400 / 6 = 66, the fifth 83 and the last 100. Skipped chainages report
  // nothing but still count in the place.
  std::vector<int> seen;
  levelbooks::levelTable(
      kChainages, [&](const std::string& chn) { return readings.at(chn); }, {"02-500", "02-580", false},
      [&](int p) { seen.push_back(p); });
  // 02-520 has no centre reading; 02-540 is passed over for 02-540X.
  EXPECT_EQ(seen, (std::vector<int>{16, 66, 83, 100}));
}

}  // namespace
