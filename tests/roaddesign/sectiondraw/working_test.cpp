// The working-line builder on the worked example of a filled section: both variants, every
// option, the area format and the nil lines.
#include <gtest/gtest.h>

#include "roaddesign/sectiondraw/working.h"

namespace {

using namespace sectiondraw;

// Left 6 m fill 0.8, 3 m fill 1.2, centre 1.5; right 3 m 0.6, 5 m without filling. Each reading
// carries the strip towards the centre.
WorkingInput example(WorkingFor variant = WorkingFor::Drawing, double scale = 100) {
  WorkingInput in;
  in.variant = variant;
  in.scale = scale;
  in.templateX = 13;
  const double offsets[] = {-6, -3, 0, 3, 5};
  const double fills[] = {0.8, 1.2, 1.5, 0.6, 0};
  const double areas[] = {3.0, 4.05, 0, 3.15, 0.6};
  for (int i = 0; i < 5; ++i) {
    const double pos = variant == WorkingFor::Drawing ? 13 + offsets[i] * 100 / scale : offsets[i];
    in.readings.push_back({pos, fills[i], 0, areas[i]});
  }
  in.digits = "2";
  in.areaDigits = 2;
  in.labels = {"7.05", "3.75", "10.8", "-- Nil --", "-- Nil --", "-- Nil --"};
  return in;
}

const WorkingLines kNilCutting = {
    "", "", "", "Left Cutting = --Nil--", "Right Cutting = --Nil--", "Total Cutting = --Nil--"};

TEST(WorkingLines, WorkedExampleInEveryOption) {
  struct Case {
    int option;
    std::string left, right, total;
  };
  const Case cases[] = {
      {0, "Left Filling =[(0.8+1.2)/2X(6.0-3.0)]+ [(1.2+1.5)/2X(3.0-0.0)] = 7.05",
       "Right Filling =[(1.5+0.6)/2X(3.0-0.0)]+ [(0.6+0.0)/2X(5.0-3.0)] = 3.75", "Total Filling = 10.8 SqM."},
      // Every left strip enters the left line, so its terms add up to the total after them.
      {1, "Left Filling =[3.0]+[4.05] = 7.05", "Right Filling =[3.15]+[0.6] = 3.75",
       "Total Filling = 10.8 SqM."},
      {2, "", "", "Total Filling = 10.8 SqM."},
  };
  for (WorkingFor variant : {WorkingFor::Drawing, WorkingFor::Preview})
    for (double scale : {100.0, 50.0, 250.0})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.option) + " scale " + std::to_string(scale));
        WorkingInput in = example(variant, scale);
        in.option = c.option;
        auto lines = workingLines(in);
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->leftFill, c.left);
        EXPECT_EQ(lines->rightFill, c.right);
        EXPECT_EQ(lines->totalFill, c.total);
        EXPECT_EQ(lines->leftCut, c.option == 2 ? "" : kNilCutting.leftCut);
        EXPECT_EQ(lines->rightCut, c.option == 2 ? "" : kNilCutting.rightCut);
        EXPECT_EQ(lines->totalCut, kNilCutting.totalCut);
      }
  WorkingInput in = example();
  in.option = 3;
  EXPECT_FALSE(workingLines(in));
}

TEST(WorkingLines, FiguresOfTheDrawingAndOfThePreview) {
  WorkingInput in = example();
  in.option = 0;
  in.labels[0] = "12";
  in.labels[2] = "-2.5";
  EXPECT_EQ(workingLines(in)->leftFill.substr(workingLines(in)->leftFill.size() - 5), " = 12");
  EXPECT_EQ(workingLines(in)->totalFill, "Total Filling = -2.5 SqM.") << "a negative total keeps its sign";
  in.variant = WorkingFor::Preview;
  for (auto& r : in.readings) r.position = (r.position - 13);
  EXPECT_EQ(workingLines(in)->leftFill.substr(workingLines(in)->leftFill.size() - 7), " = 12.0");

  // Digits "0": strips without decimals, the drawing's figures still to one decimal.
  in = example();
  in.digits = "0";
  in.areaDigits = 1;
  in.labels[0] = "7.06";
  EXPECT_EQ(workingLines(in)->leftFill, "Left Filling =[(1+1)/2X(6-3)]+ [(1+2)/2X(3-0)] = 7.1");
}

TEST(WorkingLines, SidesWithoutTermsAreNilWhateverTheirLabel) {
  WorkingInput in = example();
  in.readings.erase(in.readings.begin(), in.readings.begin() + 2);  // no left readings
  in.labels[0] = "7.05";
  for (int option : {0, 1}) {
    in.option = option;
    auto lines = workingLines(in);
    EXPECT_EQ(lines->leftFill, "Left Filling = --Nil--") << option;
    EXPECT_EQ(lines->rightFill.substr(0, 15), "Right Filling =") << option;
  }
  // Terms whose label reads nil end in " = 0"; a cutting strip joins the cutting line.
  in = example();
  in.readings[3].cut = 0.4;
  in.fillWord = "Embankment";
  auto lines = workingLines(in);
  EXPECT_EQ(lines->rightCut, "Right Cutting =[(0.0+0.4)/2X(3.0-0.0)]+ [(0.4+0.0)/2X(5.0-3.0)] = 0");
  EXPECT_EQ(lines->totalFill, "Total Embankment = 10.8 SqM.");
  in.readings.clear();
  lines = workingLines(in);
  EXPECT_EQ(lines->leftFill, "Left Embankment = --Nil--");
  EXPECT_EQ(lines->rightCut, "Right Cutting = --Nil--");
}

TEST(WorkingLines, AreaFormatFromTheDigitsBox) {
  for (auto [box, want] : {std::pair{"0", "#0"},
                           {"1", "#0.0"},
                           {"2", "#0.0#"},
                           {"3", "#0.0##"},
                           {"4", "#0.0000"},
                           {"2.6", "#0.000"},
                           {"", "#0"},
                           {"-1", "#0."}})
    EXPECT_EQ(areaFormat(box), want) << box;
}

}  // namespace
