// The grid normalisation and the Cal button's plain area calculation on hand-typed grids.
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/error.h"
#include "roaddesign/fitting/areas.h"
#include "shared/numbers/vb.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

using S = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Normalisation

struct FillCase {
  // The name becomes the suffix of the generated test's name, so it must be unique in kFills and
  // hold only letters and digits.
  const char* name;
  std::vector<Reading> readings;
  // The rounding step as the text a user would type. A step of "0" or a blank one turns rounding
  // off, so interpolated levels keep their digits.
  const char* step;
  S grl;  // the G.R.L. column afterwards
};
// Found by GoogleTest through the argument's namespace, so a failing case prints its name instead
// of the bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ChkDataGround : public ::testing::TestWithParam<FillCase> {};

TEST_P(ChkDataGround, FillsBlankLevelsBetweenLevelsOfOneSide) {
  const FillCase& c = GetParam();
  // Row 0 is the heading, so the readings start at row 1. In these tests column 1 holds the
  // offset, 2 the ground level, 3 the formation level, 4 and 5 the filling and cutting heights and
  // 6 the strip's area.
  forms::FlexGrid g(2, 8, 1, 1);
  fillGrid(g, c.readings);
  chkData(g, c.step);
  EXPECT_EQ(gridColumn(g, 2), c.grl);
}

// A blank is filled in proportion to its offset between the nearest levels on either side of it;
// the centre opens the run of both sides. RoundedToTheStep: 100 + 1 x 2/7 = 100.2857, and the
// nearest multiple of 0.005 is 100.285. DashesAreNoLevel: the run passes over "--" to the level at
// 8, so the blank at 2 gets 100 + 3 x 2/8 = 100.75. In ClosingAtTheAnchorOffset both ends of the
// run lie at offset 2, so there is no width to divide by, and the blank takes the opening level,
// 100.4.
const FillCase kFills[] = {
    {"HalfWay",
     {{"Centr", "0", "100.000"}, {"Left", "3", ""}, {"Left", "6", "101.000"}},
     "0.005",
     {"100.000", "100.5", "101.000"}},
    {"RoundedToTheStep",
     {{"Centr", "0", "100.000"}, {"Left", "2", ""}, {"Left", "7", "101.000"}},
     "0.005",
     {"100.000", "100.285", "101.000"}},
    {"NoRoundingForAStepOfZero",
     {{"Centr", "0", "100"}, {"Left", "2", ""}, {"Left", "7", "101"}},
     "0",
     {"100", "100.2857", "101"}},
    {"NoRoundingForABlankStep",
     {{"Centr", "0", "100"}, {"Left", "2", ""}, {"Left", "7", "101"}},
     " ",
     {"100", "100.2857", "101"}},
    {"RoundedToAWholeMetre",
     {{"Centr", "0", "100"}, {"Left", "2", ""}, {"Left", "7", "102"}},
     "1",
     {"100", "101", "102"}},
    {"SeveralBlanksFromOneRun",
     {{"Centr", "0", "100"}, {"Left", "2", ""}, {"Left", "4", ""}, {"Left", "6", "103"}},
     "0.005",
     {"100", "101", "102", "103"}},
    {"RightSideStartsFromTheCentre",
     {{"Centr", "0", "100"}, {"Left", "4", "99"}, {"Right", "3", ""}, {"Right", "6", "102"}},
     "0.005",
     {"100", "99", "101", "102"}},
    {"RunNeverCrossesTheCentreLine",
     {{"Centr", "0", "100"},
      {"Left", "4", "99"},
      {"Left", "8", ""},
      {"Right", "3", ""},
      {"Right", "6", "102"}},
     "0.005",
     {"100", "99", "", "101", "102"}},
    {"BlanksOutsideTheLevelsStayBlank",
     {{"Centr", "0", ""}, {"Left", "2", ""}, {"Left", "4", "101"}, {"Left", "6", ""}},
     "0.005",
     {"", "", "101", ""}},
    {"DashesAreNoLevel",
     {{"Centr", "0", "100"}, {"Left", "2", ""}, {"Left", "5", "--"}, {"Left", "8", "103"}},
     "0.005",
     {"100", "100.75", "--", "103"}},
    {"ZeroIsNoLevel",
     {{"Centr", "0", "100"}, {"Left", "2", "0"}, {"Left", "4", ""}, {"Left", "8", "102"}},
     "0.005",
     {"100", "0", "101", "102"}},
    {"RowWithoutOffsetPassedOver",
     {{"Centr", "0", "100"}, {"Left", "", ""}, {"Left", "3", ""}, {"Left", "--", ""}, {"Left", "6", "101"}},
     "0.005",
     {"100", "", "100.5", "", "101"}},
    {"ClosingAtTheAnchorOffset",
     {{"Centr", "0", "100"}, {"Left", "2", "100.4"}, {"Left", "2", ""}, {"Left", "2", "101"}},
     "0.005",
     {"100", "100.4", "100.4", "101"}},
};
INSTANTIATE_TEST_SUITE_P(Areas, ChkDataGround, ::testing::ValuesIn(kFills),
                         [](const auto& info) { return std::string(info.param.name); });

// The margin is the outermost left reading with a typed formation level, here the one at 4; a "0"
// or "--" does not count as typed, and the "0" at 8 is itself replaced by dashes. Blanks inside
// the margin are interpolated: 101 + 0.4 x 2/4 = 101.2, on both sides.
TEST(ChkDataFormation, LeftReadingsBeyondTheTypedFormationGetDashes) {
  forms::FlexGrid g(2, 8, 1, 1);
  fillGrid(g, {{"Centr", "0", "100", "101"},
               {"Left", "2", "100", ""},
               {"Left", "4", "100", "101.4"},
               {"Left", "6", "100", ""},
               {"Left", "8", "100", "0"},
               {"Left", "9", "100", "--"},
               {"Right", "2", "100", ""},
               {"Right", "4", "100", "101.4"}});
  chkData(g, "0.005");
  // L2 is filled from the centre to L4; the interpolated level does not move the margin.
  EXPECT_EQ(gridColumn(g, 3), (S{"101", "101.2", "101.4", "--", "--", "--", "101.2", "101.4"}));
}

// The blank at 4 lies beyond the last typed formation, as in the test before, yet it stays blank
// because the grid has no row of the right side.
TEST(ChkDataFormation, NoMarkingWithoutARightReading) {
  forms::FlexGrid g(2, 8, 1, 1);
  fillGrid(g, {{"Centr", "0", "100", "101"}, {"Left", "2", "100", "100.9"}, {"Left", "4", "100", ""}});
  chkData(g, "0.005");
  EXPECT_EQ(gridColumn(g, 3), (S{"101", "100.9", ""}));
}

TEST(ChkDataFormation, WithoutAnyLeftFormationEveryLeftReadingIsMarked) {
  forms::FlexGrid g(2, 8, 1, 1);
  fillGrid(g, {{"Centr", "0", "100", ""},
               {"Left", "2", "100", "101"},
               {"Left", "4", "100", ""},
               {"Right", "2", "100", ""}});
  // Row 2 is the left reading at 2, since the centre is row 1. Its typed 101 becomes a zero, which
  // is no level, so the left side has no formation at all and even this cell turns into dashes.
  // The right side's blank is left alone.
  g.setTextMatrix(2, 3, "0");
  chkData(g, "0.005");
  EXPECT_EQ(gridColumn(g, 3), (S{"", "--", "--", ""}));
}

// ---------------------------------------------------------------------------------------------
// Plain area calculation

// A grid that counts how often it was hidden.
class WatchedGrid : public forms::FlexGrid {
 public:
  WatchedGrid() : forms::FlexGrid(2, 8, 1, 1) {}
  // The count goes up for each call that hides, and the call is passed on to the base class so
  // that visible() keeps telling the real state, which the tests read as well.
  void setVisible(bool v) override {
    if (!v) ++hides;
    forms::FlexGrid::setVisible(v);
  }
  int hides = 0;
};

// One grid with its panels, labels and recorded messages, as the calculation works on them.
// GoogleTest builds a new fixture for each test, but inside a test the counters, messages and
// labels carry over from run to run, so tests that loop clear what they check.
class PlainArea : public ::testing::Test {
 protected:
  PlainArea() {
    // The hook the calculation calls for the datum. It writes a fixed text into the box and notes
    // whether the grid was already shown again at that moment. It holds a pointer to the fixture,
    // which lives as long as the test does.
    datum = [this](const forms::FlexGrid& g, std::string& box) {
      visibleAtDatum = g.visible();
      ++datumCalls;
      box = "datum";
    };
  }
  // Drops the result; tests that need to know whether the calculation succeeded and settled call
  // cmdcal directly.
  void cal() { cmdcal(grid, panels, labels, ui, datum); }
  // In the order filling left, right, total, then cutting left, right, total; the expected lists
  // below rely on it.
  S labelsFC() const {
    return {labels.lblFL, labels.lblFR, labels.lblFT, labels.lblCL, labels.lblCR, labels.lblCT};
  }

  WatchedGrid grid;
  Panels panels;
  AreaLabels labels;
  RecordedMessages ui;
  DatumHook datum;
  bool visibleAtDatum = false;
  int datumCalls = 0;
};

// Each strip is the mean of the heights at its two ends times its width, and a missing height
// counts as 0. First strip: (1.0 + 0.4) / 2 x 3 = 2.1 of filling. The second goes from filling to
// cutting: (0.4 + 0) / 2 x 3 = 0.6 of filling and (0 + 0.4) / 2 x 3 = 0.6 of cutting. The filling
// adds up to 2.7 and the cutting to 0.6.
TEST_F(PlainArea, HeightsStripsAndLabelsOfALeftSide) {
  fillGrid(grid, {{"Centr", "0", "100.0", "101.0"},
                  {"Left", "3.0", "100.5", "100.9"},
                  {"Left", "6.0", "101.2", "100.8"}});
  labels.lblGL = "gutter stays";
  cal();
  EXPECT_EQ(gridColumn(grid, 4), (S{"1.0", "0.4", "-"}));
  EXPECT_EQ(gridColumn(grid, 5), (S{"-", "-", "0.4"}));
  EXPECT_EQ(gridColumn(grid, 6), (S{"-", "2.1", "0.6"})) << "a strip in both shows its cutting";
  EXPECT_EQ(labelsFC(), (S{"2.7", "--", "2.7", "0.6", "--", "0.6"}));
  EXPECT_EQ(labels.lblGL, "gutter stays");
  EXPECT_EQ(panels.txtDtm, "datum");
  EXPECT_EQ(datumCalls, 1);
  EXPECT_TRUE(visibleAtDatum);
  EXPECT_EQ(grid.hides, 1);
  EXPECT_TRUE(grid.visible());
  EXPECT_EQ(ui.focus, (S{"txtDtm"}));
  EXPECT_TRUE(ui.messages.empty());
}

// The strip is (1.0 + 0.6) / 2 x 4 = 3.2 in both passes. With a left reading in the row above,
// taking that row as the strip's start instead of the centre would give another area.
TEST_F(PlainArea, FirstRightReadingIsMeasuredFromTheCentreLine) {
  for (bool withLeft : {true, false}) {
    std::vector<Reading> rs{{"Centr", "0", "100.0", "101.0"}};
    if (withLeft) rs.push_back({"Left", "3.0", "100.5", "100.9"});
    rs.push_back({"Right", "4.0", "100.0", "100.6"});
    fillGrid(grid, rs);
    cal();
    EXPECT_EQ(labels.lblFR, "3.2") << "with left readings: " << withLeft;
    EXPECT_EQ(grid.textMatrix(grid.rows() - 1, 6), "3.2");
  }
}

// Levels and offsets get one to three decimals: 100 becomes 100.0 and 100.2372 becomes 100.237,
// while the centre's offset stays "0". A missing formation level ends as "-", and so do both
// heights where ground and formation are equal. The note in column 7 is overwritten too.
TEST_F(PlainArea, RewritesTheGridInOneFormat) {
  fillGrid(grid, {{"Centr", "0", "100", "101"},
                  {"Left", "5", "99", "101"},
                  {"Left", "7", "100.2372", ""},
                  {"Right", "2", "100", "100"}});
  grid.setTextMatrix(2, 7, "note");
  cal();
  EXPECT_EQ(gridColumn(grid, 1), (S{"0", "5.0", "7.0", "2.0"}));
  EXPECT_EQ(gridColumn(grid, 2), (S{"100.0", "99.0", "100.237", "100.0"}));
  EXPECT_EQ(gridColumn(grid, 3), (S{"101.0", "101.0", "-", "100.0"}));
  EXPECT_EQ(gridColumn(grid, 4), (S{"1.0", "2.0", "-", "-"}));
  EXPECT_EQ(gridColumn(grid, 5), (S{"-", "-", "-", "-"}));
  EXPECT_EQ(gridColumn(grid, 7), (S{"-", "-", "-", "-"}));
}

// A rounding step the number rule refuses (no number, or none a level's rounding can mean): the
// normalisation throws its refusal and the calculation names it; neither touches the grid.
TEST_F(PlainArea, ARoundingStepThatIsNoNumberTouchesNothing) {
  // The blank ground level at 3.0 could be interpolated between its neighbours, so finding it
  // still blank shows that the step is checked before any filling starts.
  const std::vector<Reading> rs = {{"Centr", "0", "100.0", "101.0"},
                                   {"Left", "3.0", "", "100.9"},
                                   {"Left", "6.0", "101.2", "100.8"},
                                   {"Right", "2", "100", "100"}};
  // A step of "1" is accepted in kFills above, while "2" is already refused here, as is a decimal
  // comma.
  for (const char* step : {"5mm", "&H1A", "-3", "1e38", "2", "0.0001", "0,005"}) {
    SCOPED_TRACE(step);
    fillGrid(grid, rs);
    forms::FlexGrid before(2, 8, 1, 1);
    fillGrid(before, rs);
    EXPECT_THROW(chkData(grid, step), std::invalid_argument);
    panels.cboRound = step;
    // Messages and focus moves add up from run to run; without this the count of one message would
    // fail from the second step on.
    ui.clear();
    EXPECT_FALSE(cmdcal(grid, panels, labels, ui, datum));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].starts_with(std::string("Round Figer: \"") + step + "\"")) << ui.messages[0];
    EXPECT_TRUE(ui.messages[0].ends_with(" Nothing was calculated.")) << ui.messages[0];
    EXPECT_EQ(ui.focus, (S{"cboRound"}));
    // One comparison covers both calls, since chkData and cmdcal have each worked on this grid by
    // now.
    for (int c = 1; c < 8; ++c) EXPECT_EQ(gridColumn(grid, c), gridColumn(before, c)) << c;
    EXPECT_EQ(datumCalls, 0);
    EXPECT_TRUE(grid.visible());
  }
}

// A number too large for a single. As a level it lies beyond a level's range: refused by its cell
// before anything is written. As an offset it ends the calculation with Overflow at the strip it
// makes, once every row has its heights: each row's cells after Cuting are emptied, the message is
// shown and the grid shown again.
TEST_F(PlainArea, ANumberTooLargeForASingleEndsTheCalculation) {
  // The largest single is about 3.4E38, so both texts overflow one.
  for (const char* tooLarge : {"1E39", "-1E39"}) {
    SCOPED_TRACE(tooLarge);
    // Runs the calculation on five readings, the fourth of which takes the given offset and ground
    // level. Both uses expect a refusal that leaves the grid visible.
    auto section = [&](const char* offset, const char* grl) {
      fillGrid(grid, {{"Centr", "0", "100.0", "101.0"},
                      {"Left", "3.0", "100.5", "100.9"},
                      {"Left", "6.0", "101.2", "100.8"},
                      {"Left", offset, grl, "100.7"},
                      {"Left", "12.0", "101.6", "100.6"}});
      // Marks every calculated cell, so that the checks can tell a cell left alone ("old6") from
      // one that was emptied or written.
      for (int r = 1; r < grid.rows(); ++r)
        for (int c = 4; c < 8; ++c) grid.setTextMatrix(r, c, "old" + std::to_string(c));
      ui.messages.clear();
      EXPECT_FALSE(cmdcal(grid, panels, labels, ui, datum));
      EXPECT_TRUE(grid.visible());
    };
    section("9.0", tooLarge);
    EXPECT_EQ(ui.messages, (S{"Row 4, G.R.L.: \"" + std::string(tooLarge) +
                              "\" is not a level (from -10,000 to 10,000 m). Nothing was calculated."}));
    for (int c = 4; c < 8; ++c) EXPECT_EQ(gridColumn(grid, c), S(5, "old" + std::to_string(c))) << c;

    section(tooLarge, "101.4");
    EXPECT_EQ(ui.messages, (S{"Overflow"}));
    // The heights need no offset, so they are complete even for the rows after the bad one: the
    // last row has 101.6 - 100.6 = 1.0 of cutting.
    EXPECT_EQ(gridColumn(grid, 4), (S{"1.0", "0.4", "-", "-", "-"}));
    EXPECT_EQ(gridColumn(grid, 5), (S{"-", "-", "0.4", "0.7", "1.0"}));
    EXPECT_EQ(gridColumn(grid, 6), (S{"", "", "", "", ""}));
    EXPECT_EQ(gridColumn(grid, 7), (S{"", "", "", "", ""}));
  }
}

// The first run rounds what it writes, for example 100.61234 to 100.612, so the second run
// calculates from slightly different numbers. For these readings the cells and the side labels
// must still come out the same.
TEST_F(PlainArea, SecondRunChangesNothing) {
  fillGrid(grid, {{"Centr", "0", "100.0004", "101.2"},
                  {"Left", "2.5", "100.61234", "100.95"},
                  {"Left", "4", "", ""},
                  {"Left", "7.25", "101.4", "100.4"},
                  {"Left", "9", "101.0", "--"},
                  {"Right", "3", "99.2", "101.1"},
                  {"Right", "8", "99.95", "99.95"}});
  cal();
  std::vector<S> first;
  for (int c = 0; c < grid.cols(); ++c) first.push_back(gridColumn(grid, c));
  const AreaLabels firstLabels = labels;
  cal();
  for (int c = 0; c < grid.cols(); ++c)
    EXPECT_EQ(gridColumn(grid, c), first[static_cast<size_t>(c)]) << "column " << c;
  EXPECT_EQ(labels.lblFL, firstLabels.lblFL);
  EXPECT_EQ(labels.lblCL, firstLabels.lblCL);
  EXPECT_EQ(labels.lblFR, firstLabels.lblFR);
  EXPECT_EQ(labels.lblCR, firstLabels.lblCR);
}

// Cells already in the grid's format are kept as they are; every other text is formatted. Both
// ways must give what the format gives for the cell's value. Numbers of more than 15 digits lie
// beyond a level's range: they take the same format as offsets.
TEST_F(PlainArea, EveryLevelReadsAsTheFormatGivesIt) {
  S texts{"100.235", "0.5",  "5.0", "5.10", "007.5", "12",      "0012",  "1e3",    "100.2355",
          "-3.25",   "-0.5", "12.", ".5",   " 7.25", "99.9995", "100.0", "100.00", "3.14159"};
  const S longOffsets{"123456789012.5", "1234567890123456"};
  // The fixed seed gives the same numbers at each run with the same library, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-50, 5000);
  // Each value enters in four spellings: as a single's text, with three fixed decimals, in the
  // grid's own format and as a whole number.
  for (int i = 0; i < 300; ++i) {
    const double v = u(rng);
    texts.push_back(vb::CStr(static_cast<float>(v)));
    texts.push_back(vb::Format(v, "0.000"));
    texts.push_back(vb::Format(v, "#0.0##"));
    texts.push_back(vb::CStr(std::round(v)));
  }
  std::vector<Reading> rs{{"Centr", "0", "100", "101"}};
  for (size_t i = 0; i < texts.size(); ++i) rs.push_back({"Left", std::to_string(i + 1), texts[i], "101"});
  for (const std::string& t : longOffsets) rs.push_back({"Left", t, "100", "101"});
  fillGrid(grid, rs);
  cal();
  // GoogleTest evaluates the streamed text only when the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
  for (size_t i = 0; i < texts.size(); ++i) {
    const double v = vb::Val(texts[i]);
    // The centre takes row 1, so texts[i] stands in row i + 2. A text whose value is zero must
    // read "-", because a zero is no level.
    EXPECT_EQ(grid.textMatrix(static_cast<int>(i) + 2, 2), v != 0 ? vb::Format(v, "#0.0##") : "-")
        << texts[i];
  }
  for (size_t i = 0; i < longOffsets.size(); ++i)
    EXPECT_EQ(grid.textMatrix(static_cast<int>(texts.size() + i) + 2, 1),
              vb::Format(vb::Val(longOffsets[i]), "#0.0##"))
        << longOffsets[i];
}

// The calculation says when the grid it leaves is settled: every offset and level it wrote reads
// back as the number it used. Then a second run must change nothing at all.
TEST_F(PlainArea, SettledOnlyWhenEveryNumberReadsBackAsItWasUsed) {
  struct Case {
    std::vector<Reading> readings;
    bool settled;
  };
  const Case cases[] = {
      {{{"Centr", "0", "100.0", "101.0"},
        {"Left", "3.0", "100.5", "100.9"},
        {"Right", "2.5", "99.25", "100.9"}},
       true},
      {{{"Centr", "0", "100", "101"}, {"Left", "3", "100", "101"}}, true},  // whole numbers gain ".0"
      {{{"Centr", "0", "100.0", "101.0"}, {"Left", "3.0", "100.2372", "100.9"}}, false},  // rounded
      {{{"Centr", "0", "100.0", "101.0"}, {"Left", "3.0", "0.0001", "100.9"}}, false},    // rounds to 0
      {{{"Centr", "0", "100.0", "101.0"}, {"Left", "12 m", "100.5", "100.9"}}, false},    // not an offset
      // The blank level between 100.0 and 100.001 is interpolated to 100.0003.
      {{{"Centr", "0", "100.0", "101.0"}, {"Left", "1.0", "", "100.9"}, {"Left", "3.0", "100.001", "100.9"}},
       false},
  };
  panels.cboRound = "0";  // interpolated levels keep every digit
  for (const Case& c : cases) {
    fillGrid(grid, c.readings);
    EXPECT_EQ(cmdcal(grid, panels, labels, ui, datum), c.settled)
        << c.readings[1].offset << " " << c.readings[1].grl;
  }
  // A calculation that fails settles nothing.
  fillGrid(grid, cases[0].readings);
  // The readings are those of the first case, which settles with the ordinary hook, so the false
  // result comes from the error thrown while the datum is being set.
  EXPECT_FALSE(cmdcal(grid, panels, labels, ui,
                      [](const forms::FlexGrid&, std::string&) { throw forms::Error(6, "Overflow"); }));

  // Generated grids of every kind of cell: whenever the first run says settled, the second run
  // writes the same cells, labels and datum.
  std::mt19937 rng(56);
  std::uniform_real_distribution<double> u(0, 1);
  // Spells a value in one of several ways. The default takes three of the eight numbers drawn, so
  // the grid's own format is the most frequent and enough grids come out settled; four decimals or
  // a single's full digits tend to unsettle one.
  auto texts = [&](double v) -> std::string {
    switch (static_cast<int>(u(rng) * 8)) {
      case 0:
        return "";
      case 1:
        return "--";
      case 2:
        return vb::CStr(static_cast<float>(v));
      case 3:
        return vb::CStr(std::round(v));
      case 4:
        return vb::Format(v, "0.0000");
      default:
        return vb::Format(v, "#0.0##");
    }
  };
  // A datum from the levels the grid shows: the whole part of the lowest.
  const DatumHook gridDatum = [](const forms::FlexGrid& g, std::string& box) {
    // Zero means that no level has been found yet. This works because the loop skips values that
    // are not above zero; if none is found, the box keeps its text.
    double low = 0;
    for (int r = 1; r < g.rows(); ++r)
      for (int c : {2, 3})
        if (const double v = vb::Val(g.textMatrix(r, c)); v > 0 && (low == 0 || v < low)) low = v;
    if (low > 0) box = vb::CStr(std::floor(low));
  };
  // A ground level of every kind, or a blank the interpolation fills (not on the centre or the
  // last reading of a side, which close the runs): a reading left without ground is refused.
  auto ground = [&](double v, bool blankFilled) {
    std::string t;
    // Draws again until the text is usable: dashes are refused everywhere, and a blank unless the
    // caller says that interpolation will fill it.
    do t = texts(v);
    while (t == "--" || (t.empty() && !blankFilled));
    return t;
  };
  int settled = 0, unsettled = 0;
  for (int n = 0; n < 5000; ++n) {
    std::vector<Reading> rs{{"Centr", "0", ground(100 + u(rng), false), texts(100 + u(rng))}};
    for (const char* side : {"Left", "Right"}) {
      double x = 0;
      // k counts down, so the outermost reading of the side has k = 1. It must carry a ground
      // level, because it closes the run for the blanks before it; hence k > 1 is passed as the
      // permission for a blank.
      for (int k = static_cast<int>(u(rng) * 8); k > 0; --k) {
        // Offsets grow by at least 0.05, so they stay distinct and in order when written with
        // three decimals.
        x += 0.05 + u(rng) * 4;
        rs.push_back({side, u(rng) < 0.9 ? vb::Format(x, "0.0##") : vb::CStr(x),
                      ground(99 + 2 * u(rng), k > 1), texts(99 + 2 * u(rng))});
      }
    }
    fillGrid(grid, rs);
    panels.cboRound = n % 3 == 0 ? "0" : n % 3 == 1 ? "0.005" : "0.01";
    // Emptied before the first run only. The second run starts with the datum the first one left,
    // as it would in use, and must arrive at the same one.
    panels.txtDtm = "";
    ui.clear();
    const bool settledFirst = cmdcal(grid, panels, labels, ui, gridDatum);
    ASSERT_TRUE(ui.messages.empty()) << n << ": " << ui.messages.front();
    // An unsettled grid makes no promise about a second run, so it is counted and not compared.
    if (!settledFirst) {
      ++unsettled;
      continue;
    }
    ++settled;
    std::vector<S> first;
    for (int c = 0; c < grid.cols(); ++c) first.push_back(gridColumn(grid, c));
    const S firstLabels = labelsFC();
    const std::string firstDatum = panels.txtDtm;
    cmdcal(grid, panels, labels, ui, gridDatum);
    for (int c = 0; c < grid.cols(); ++c)
      ASSERT_EQ(gridColumn(grid, c), first[static_cast<size_t>(c)]) << n << " " << c;
    ASSERT_EQ(labelsFC(), firstLabels) << n;
    ASSERT_EQ(panels.txtDtm, firstDatum) << n;
  }
  // Guards the loop itself: if cmdcal returned false every time, no grid would be compared and the
  // test would pass without checking anything.
  EXPECT_GT(settled, 100);
  EXPECT_GT(unsettled, 100);
}

// A strip needs two readings. With the centre alone there is none, and the labels show "--", where
// an empty cell of the grid shows "-".
TEST_F(PlainArea, CentreOnlyGivesNoArea) {
  fillGrid(grid, {{"Centr", "0", "100", "101"}});
  cal();
  EXPECT_EQ(labelsFC(), (S{"--", "--", "--", "--", "--", "--"}));
}

// The same strip rule as with cmdcal, (1.0 + 0.4) / 2 x 3 = 2.1, and the same datum hook, but the
// grid is not hidden during the work.
TEST_F(PlainArea, GrdAreaKeepsTheGridVisible) {
  fillGrid(grid, {{"Centr", "0", "100.0", "101.0"}, {"Left", "3.0", "100.5", "100.9"}});
  grdArea(grid, panels, labels, ui, datum);
  EXPECT_EQ(grid.hides, 0);
  EXPECT_TRUE(visibleAtDatum);
  EXPECT_EQ(labels.lblFL, "2.1");
  EXPECT_EQ(panels.txtDtm, "datum");
}

}  // namespace
}  // namespace fitting::testing
