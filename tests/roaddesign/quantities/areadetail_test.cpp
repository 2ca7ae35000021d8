// The area detail's lines on plain sections: the strips, their kinds, the stored totals.
#include <gtest/gtest.h>

#include "roaddesign/quantities/areadetail.h"

namespace quantitiestest {
namespace {

using road::StatementSection;

// Stands between the chainage line and the strips of a section, so it recurs for each section
// written. A filling strip fills the Height, Mean and Filling columns, while a cutting strip
// leaves those blank and fills Depth, Mean and Cutting.
const std::string kHeading = "Side,Offset,Dist,GRL,FRL,Height,Mean,Filling,Depth,Mean,Cutting\r\n";

// The stored areas are fixed and independent of the readings: filling 10 + 2.5 prints as 12.50 and
// cutting 0.875 as 0.88, so a total summed from the strips would fail the tests.
StatementSection section(std::vector<road::StatementReading> readings) {
  StatementSection s;
  s.chn = "02-540";
  s.lfa = 10;
  s.rfa = 2.5f;
  s.lca = 0.875f;
  s.readings = std::move(readings);
  return s;
}

// Each strip's area is the mean of its two end heights times the distance between them: (1.000 +
// 0.500) / 2 * 2.50 = 1.875 filling, then (0.500 + 0.200) / 2 * 2.50 = 0.875 cutting.
TEST(AreaDetail, StripsRunFromTheCentreLineOutwardsAndEndWithTheStoredAreas) {
  // A filling centre, a filling reading, then a cutting one whose mean takes the last filling height.
  const std::string text =
      road::areaDetailText({section({{'C', 0, 100, 101}, {'L', 2.5f, 100.5f, 101}, {'L', 5, 101.2f, 101}})});
  EXPECT_EQ(text, ",,,Chn : 02-540\r\n" + kHeading +
                      "C, 0.00,0.00,100.000,101.000,1.000,0.000,0.000\r\n"
                      "L, 2.50,2.50,100.500,101.000,0.500,0.750,1.875\r\n"
                      "L, 5.00,2.50,101.200,101.000,, , ,0.200,0.350,0.875\r\n"
                      ",,Total:,,,,,12.50,,,0.88\r\n"
                      "\r\n");
}

TEST(AreaDetail, ANewSideStartsAtTheCentreAndReadingsWithoutFormationAreSkipped) {
  // The skipped reading at 3 leaves one strip of 6.00 from the centre. The first R strip averages
  // with the centre's 0.500, giving 0.250, and not with the 0.300 that ended the left side.
  const std::string text = road::areaDetailText({section({{'C', 0, 100, 100.5f},
                                                          {'L', 3, 100, 0},  // no formation level
                                                          {'L', 6, 100.2f, 100.5f},
                                                          {'R', 2, 100.5f, 100.5f},  // level after filling
                                                          {'R', 4, 101, 100.5f}})});
  EXPECT_EQ(text, ",,,Chn : 02-540\r\n" + kHeading +
                      "C, 0.00,0.00,100.000,100.500,0.500,0.000,0.000\r\n"
                      "L, 6.00,6.00,100.200,100.500,0.300,0.400,2.400\r\n"
                      "R, 2.00,2.00,100.500,100.500,0.000,0.250,0.500\r\n"
                      "R, 4.00,2.00,101.000,100.500,, , ,0.500,0.250,0.500\r\n"
                      ",,Total:,,,,,12.50,,,0.88\r\n"
                      "\r\n");
}

TEST(AreaDetail, LevelReadingsBeforeAnyKindEndAfterTheirLevels) {
  // The level centre has no kind yet, so its line stops after the levels. The level reading at 4
  // follows a cutting one and stays in the cutting columns with depth 0.000.
  StatementSection level = section({{'C', 0, 100, 100}, {'L', 2, 100.4f, 100}, {'L', 4, 100.2f, 100.2f}});
  level.lfa = level.rfa = level.lca = 0;
  EXPECT_EQ(road::areaDetailText({level}), ",,,Chn : 02-540\r\n" + kHeading +
                                               "C, 0.00,0.00,100.000,100.000,\r\n"
                                               "L, 2.00,2.00,100.400,100.000,, , ,0.400,0.200,0.400\r\n"
                                               "L, 4.00,2.00,100.200,100.200,, , ,0.000,0.200,0.400\r\n"
                                               ",,Total:,,,,,0.00,,,0.00\r\n"
                                               "\r\n");
}

TEST(AreaDetail, SectionsWithoutWrittenReadings) {
  StatementSection none = section({});
  // A formation level of 0 on every reading still gives the heading and totals, whereas a section
  // with no readings at all writes nothing.
  StatementSection undesigned = section({{'C', 0, 100, 0}, {'R', 5, 99, 0}});
  undesigned.chn = "02-560";
  EXPECT_EQ(road::areaDetailText({none, undesigned}),
            ",,,Chn : 02-560\r\n" + kHeading + ",,Total:,,,,,12.50,,,0.88\r\n\r\n");
}

}  // namespace
}  // namespace quantitiestest
