#include "totalstation/centreline.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "totalstation/offsetpoints.h"

using namespace tostavi;

namespace {

std::vector<CenVertex> line(std::vector<std::array<double, 3>> xyz, bool withZ = true) {
  std::vector<CenVertex> v;
  for (auto& p : xyz) v.push_back(CenVertex{0, p[0], p[1], p[2], "", 0, 0});
  measure(v, withZ);
  return v;
}

std::vector<double> distances(const std::vector<MidPoint>& m) {
  std::vector<double> d;
  for (auto& p : m) d.push_back(p.dst);
  return d;
}

TEST(CentreLine, Bearings) {
  struct Case {
    double dx, dy, previous, lo, hi;
  };
  const Case cases[] = {
      {0, 5, 7, 0, 0},      {0, -5, 7, 180, 180}, {5, 0, 7, 90, 90},
      {-5, 0, 7, 270, 270}, {-3, 4, 7, 270, 360}, {-3, -4, 7, 180, 270},
      {3, 4, 7, 0, 90},     {3, -4, 7, 90, 180},  {0, 0, 42.5, 42.5, 42.5},
  };
  for (const Case& c : cases) {
    double b = bearing(c.dx, c.dy, c.previous);
    EXPECT_GE(b, c.lo) << c.dx << "," << c.dy;
    EXPECT_LE(b, c.hi) << c.dx << "," << c.dy;
  }
  EXPECT_DOUBLE_EQ(bearing(3, 4, 0), std::atan(0.75) * 180 / 3.14159265358979);
}

TEST(CentreLine, LengthsInPlanOrAlongTheSlope) {
  auto flat = line({{0, 0, 0}, {0, 4, 3}}, false);
  auto slope = line({{0, 0, 0}, {0, 4, 3}}, true);
  EXPECT_EQ(flat[1].dst, 4);
  EXPECT_EQ(slope[1].dst, 5);
  // A vertical segment keeps the bearing of the leg before it.
  auto v = line({{0, 0, 0}, {10, 0, 0}, {10, 0, 5}});
  EXPECT_EQ(v[2].ang, 90);
  EXPECT_EQ(v[2].dst, 5);
}

TEST(CentreLine, PointsAtTheInterval) {
  auto two = line({{0, 0, 0}, {0, 60, 0}});
  EXPECT_EQ(distances(pointsAlong(two, 25, false)), (std::vector<double>{0, 25, 50}));
  auto with = pointsAlong(two, 25, true);
  EXPECT_EQ(distances(with), (std::vector<double>{0, 25, 50, 60}));
  EXPECT_EQ(with.back().ang, 0);  // due north
  auto east = pointsAlong(line({{0, 0, 0}, {60, 0, 0}}), 25, true);
  EXPECT_EQ(east.front().ang, 0);
  EXPECT_EQ(east[1].ang, 90);
  EXPECT_EQ(east.back().ang, 90);  // the last vertex keeps the last segment's bearing
  EXPECT_EQ(east[2].x, 50);

  auto three = line({{0, 0, 0}, {0, 10, 0}, {0, 40, 0}, {0, 60, 0}});
  auto m = pointsAlong(three, 25, false);
  EXPECT_EQ(distances(m), (std::vector<double>{0, 25, 50}));
  EXPECT_EQ(m[1].y, 25);
  EXPECT_EQ(m[2].y, 50);

  // A point that falls on an inner vertex comes as the first of the next segment.
  auto onVertex = pointsAlong(line({{0, 0, 0}, {0, 25, 0}, {25, 25, 0}}), 25, false);
  EXPECT_EQ(distances(onVertex), (std::vector<double>{0, 25}));
  EXPECT_EQ(onVertex[1].x, 0);
  EXPECT_EQ(onVertex[1].y, 25);
  EXPECT_EQ(onVertex[1].ang, 90);

  // Two vertices at one place: no point, no division.
  auto same = pointsAlong(line({{0, 0, 0}, {0, 10, 0}, {0, 10, 0}, {0, 40, 0}}), 25, false);
  EXPECT_EQ(distances(same), (std::vector<double>{0, 25}));
  EXPECT_EQ(same[1].y, 25);
}

// A remark's points are ordered by their numbers; a point whose number is no number ("P12", a
// mistyped "1O", a blank) reads 0 and would start the road, so a remark that mixes the two is
// refused by the line of the first such point. A remark none of whose points is numbered keeps
// the file's order, and points of other remarks play no part.
TEST(CentreLine, ARemarkIsOrderedByNumberOrByTheFileAndRefusedWhenItMixesTheTwo) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<double> ys;  // the vertices' y, in centre-line order
    std::string refusal;
  };
  const std::string mixed =
      "The points of the remark \"CL\" cannot be put in order along the centre line: line 3 of the point "
      "file gives its point ";
  const std::string numbered =
      ", and other points of the remark are numbered. Mend the point number and "
      "read the file again.";
  const Case cases[] = {
      {"numbered, listed out of order", "3,0,20,0,CL\n1,0,0,0,CL\n2,0,10,0,CL\n", {0, 10, 20}, ""},
      {"a mistyped 1O among numbers",
       "9,0,0,0,CL\n11,0,10,0,CL\n1O,0,20,0,CL\n12,0,30,0,CL\n",
       {},
       mixed + "the number \"1O\", which is no number" + numbered},
      {"a blank number among numbers",
       "1,0,0,0,CL\n2,0,10,0,CL\n ,0,20,0,cl\n",
       {},
       mixed + "no number" + numbered},
      {"named points keep the file's order", "P3,0,20,0,CL\nP1,0,0,0,CL\nP2,0,10,0,CL\n", {20, 0, 10}, ""},
      {"named points of another remark do not count",
       "2,0,10,0,CL\nT1,5,5,0,TREE\n1,0,0,0,CL\n",
       {0, 10},
       ""},
      {"numbered points of another remark do not count",
       "A,0,10,0,CL\n7,5,5,0,TREE\nB,0,0,0,CL\n",
       {10, 0},
       ""},
  };
  for (const Case& c : cases) {
    const PointFile f = readPointFile(c.file);
    ASSERT_FALSE(f.fault) << c.what;
    const RemarkLine line = remarkCentreLine(f.points, "CL");
    EXPECT_EQ(line.refusal, c.refusal) << c.what;
    std::vector<double> ys;
    for (const CenVertex& v : line.vertices) ys.push_back(v.y);
    EXPECT_EQ(ys, c.ys) << c.what;
  }
}

TEST(CentreLine, ALengthBeyondTheNumberRangeIsRefusedNotSteppedForEver) {
  auto steep = line({{0, 0, 1e200}, {0, 60, -1e200}}, true);
  EXPECT_THROW(pointsAlong(steep, 25, false), std::runtime_error);
}

// A mistyped coordinate or interval would step until the memory is full, or for ever once a step
// no longer changes the length left: more points than a road can have are refused, with their
// count, before any is made.
TEST(CentreLine, MorePointsThanARoadCanHaveAreRefusedBeforeAnyIsMade) {
  const struct {
    std::vector<CenVertex> cen;
    double interval;
    const char* says;
  } cases[] = {
      {line({{0, 0, 0}, {0, 9e7, 0}}), 5,
       "The centre line is 90,000.000 km long: at 5 m intervals it would make about 18,000,002 points along "
       "it, more than the 500,000 a road can have."},
      {line({{0, 0, 0}, {0, 100, 0}}), 1e-12, "about 100,000,000,000,002 points"},
      {line({{0, 0, 0}, {0, 100, 0}}), 1e-320, "it would make more points along it than the 500,000"},
  };
  for (const auto& c : cases) {
    try {
      pointsAlong(c.cen, c.interval, false);
      ADD_FAILURE() << c.says;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Up to the bound the points are made; the bound counts the vertices too.
  const auto straight = line({{0, 0, 0}, {0, 10, 0}, {0, 20, 0}});
  EXPECT_EQ(pointsAlong(straight, 1, true, 25).size(), 22u);
  EXPECT_THROW(pointsAlong(straight, 1, true, 24), std::runtime_error);
  const std::vector<MidPoint> mid(4);
  EXPECT_EQ(offsetPoints(mid, {"L1.00", "R1.00", "X1.00"}, 12).size(), 12u);
  EXPECT_THROW(offsetPoints(mid, {"L1.00", "R1.00", "X1.00"}, 11), std::runtime_error);

  // A run's own bound: 500,000 points, along the line and with their offsets.
  EXPECT_NO_THROW(pointsAlong(line({{0, 0, 0}, {0, 499'998, 0}}), 1, false));
  EXPECT_THROW(pointsAlong(line({{0, 0, 0}, {0, 499'999, 0}}), 1, false), std::runtime_error);
  const std::vector<std::string> twoASide{"L5.00", "L10.00", "R5.00", "R10.00"};
  EXPECT_EQ(offsetPoints(std::vector<MidPoint>(100'000), twoASide).size(), 500'000u);
  try {
    offsetPoints(std::vector<MidPoint>(100'001), twoASide);
    ADD_FAILURE() << "500,005 points made";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "100,001 points along the centre line with 4 offsets each would make 500,005 points, more than "
              "the 500,000 a run can take. Enter a larger Chainage Interval or fewer offsets...");
  }
}

// A centre line that a mistyped coordinate may have made is put as a question before anything
// is made; a sound one, long straights among short legs too, is not.
TEST(CentreLine, AMistypedCoordinateIsAskedAboutBeforeTheRoadIsMade) {
  // A corridor surveyed every 10 m along y = 0 .. 500, at x = 490 .. 510.
  std::vector<SurveyPoint> survey;
  for (int y = 0; y <= 500; y += 10)
    for (int x = 490; x <= 510; x += 10)
      survey.push_back(SurveyPoint{double(survey.size() + 1), double(x), double(y), 100, "", 0, 0});
  auto numbered = [](std::vector<std::array<double, 3>> xyz) {
    std::vector<CenVertex> v = line(std::move(xyz), false);
    for (size_t i = 0; i < v.size(); ++i) v[i].srno = double(i + 1);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<CenVertex> cen;
    std::string question;  // "" none; a text ending in "*" is a beginning
  };
  const Case cases[] = {
      {"a line along the survey", numbered({{500, 0, 0}, {500, 20, 0}, {500, 40, 0}, {501, 500, 0}}), ""},
      {"a line of one leg", numbered({{500, 0, 0}, {500, 500, 0}}), ""},
      {"a leg long but under a kilometre", numbered({{500, 0, 0}, {500, 2, 0}, {500, 4, 0}, {500, 500, 0}}),
       ""},
      {"an easting of -99999",
       numbered({{500, 0, 0}, {500, 20, 0}, {-99999, 40, 0}, {500, 60, 0}, {500, 80, 0}}),
       "The centre line may hold a mistyped coordinate: its leg from point 2 to point 3 is 100,499.002 m "
       "long, "
       "where half its legs are 20.0 m long or less; point 3 (x -99999, y 40) lies more than 1,000.0 m from "
       "every other surveyed point. The road would be 201,038.004 m long. Make it all the same?"},
      {"a point off the survey on legs in proportion", numbered({{500, 0, 0}, {500, 400, 0}, {2500, 400, 0}}),
       "The centre line may hold a mistyped coordinate: point 3 (x 2500, y 400) lies more than 1,000.0 m*"},
      {"a jump of a hundred times the other legs",
       numbered({{500, 0, 0}, {500, 10, 0}, {500, 20, 0}, {500, 30, 0}, {500, 1031, 0}, {500, 1041, 0}}),
       "The centre line may hold a mistyped coordinate: its leg from point 4 to point 5 is 1,001.0 m long, "
       "where "
       "half its legs are 10.0 m long or less. The road would be 1,041.0 m long. Make it all the same?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string q = centreLineQuestion(c.cen, survey);
    if (!c.question.empty() && c.question.back() == '*') {
      EXPECT_TRUE(q.starts_with(c.question.substr(0, c.question.size() - 1))) << q;
    } else {
      EXPECT_EQ(q, c.question);
    }
  }
}

TEST(OffsetPoints, AtRightAnglesToTheBearing) {
  std::vector<OffsetPoint> out;
  LeftRight(out, 0, 100, 500, 0, {"L2.00", "R2.00"});
  LeftRight(out, 0, 100, 500, 90, {"L2.00", "R2.00", "X2.00"});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_DOUBLE_EQ(out[0].x, 98);
  EXPECT_DOUBLE_EQ(out[0].y, 500);
  EXPECT_DOUBLE_EQ(out[1].x, 102);
  EXPECT_NEAR(out[2].x, 100, 1e-12);
  EXPECT_DOUBLE_EQ(out[2].y, 502);
  EXPECT_NEAR(out[3].x, 100, 1e-12);
  EXPECT_DOUBLE_EQ(out[3].y, 498);
  EXPECT_EQ(out[3].sd, 'R');
  EXPECT_EQ(out[3].dst, 2);
}

TEST(OffsetPoints, EachPointGivesItsCentreAndItsOffsets) {
  std::vector<MidPoint> mid = {{0, 0, 10, 0, 0}, {0, 25, 11, 25, 90}, {25, 25, 12, 50, 45}};
  auto o = offsetPoints(mid, {"L1.00", "L2.00", "R1.00"});
  ASSERT_EQ(o.size(), mid.size() * 4);
  EXPECT_EQ(o[0].sd, 'C');
  EXPECT_EQ(o[0].z, 10);
  EXPECT_EQ(o[1].z, 0);
  EXPECT_EQ(o[1].ang, 90);  // the following point's bearing
  EXPECT_EQ(o[4].ang, 90);  // the centre keeps its own
  EXPECT_EQ(o[5].ang, 45);
  EXPECT_EQ(o[9].ang, 45);  // the last point its own
  EXPECT_EQ(o[4].chn, 25);
  EXPECT_EQ(offsetPoints({mid[0]}, {"R1.00"})[1].ang, 0);
  EXPECT_EQ(offsetPoints(mid, {}).size(), 3u);
}

}  // namespace
