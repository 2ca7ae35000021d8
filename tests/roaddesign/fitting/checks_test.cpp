// The Check command's input checks, the mirror copies and width boxes, and the preparation of
// the readings with its messages.
#include <functional>

#include "tests/roaddesign/fitting/fixture.h"

namespace fitting::testing {
namespace {

using Strings = std::vector<std::string>;

// One input that must be refused. The setup runs on two separate Panels objects, so it may touch
// only the one it is given. An empty focus list means the focus must not move at all.
struct RefusalCase {
  const char* name;
  std::function<void(Panels&)> setup;
  std::string message;
  Strings focus;
};
// googletest finds this overload by argument-dependent lookup, so a failing case prints its name
// instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class InputChecks : public FitFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal shows its one message, moves the focus where it belongs and runs no fit, through
// the Check command as well as through the preview's direct call of the fit.
TEST_P(InputChecks, RefuseWithTheirMessageAndFocus) {
  const RefusalCase& c = GetParam();
  c.setup(panels);
  EXPECT_FALSE(fit.checkCommand());
  EXPECT_EQ(ui.messages, Strings{c.message});
  EXPECT_EQ(ui.focus, c.focus);
  EXPECT_TRUE(grid.visible());

  // Drops what the command recorded; otherwise the comparison below would see the message twice.
  ui.clear();
  // The command may already have altered the fixture's boxes, for instance by a mirror copy, so
  // the second pass starts from fresh ones. The widths go in before setup runs, which lets the
  // width cases overwrite them.
  Panels again;
  again.txtLW = again.txtRW = "3.75";
  c.setup(again);
  fit.bind(grid, again);
  EXPECT_FALSE(preview());
  EXPECT_EQ(ui.messages, Strings{c.message});
  // The first reading sits at row 1 of the table, so a count of 1 means that none was loaded.
  EXPECT_EQ(table().rowCount(), 1) << "no reading was prepared";
}

// Each case spoils the default boxes just enough to trip one check. Where a case changes a
// right-hand carriageway box it also clears chkMirror, since the mirror copy would replace that
// box with the left value before the check sees it.
const RefusalCase kRefusals[] = {
    {"EmptyFillSlope", [](Panels& p) { p.cboFill = ""; }, "1st Fill the Filling Slope...", {"cboFill"}},
    {"FillSlopeInOwnWord",
     [](Panels& p) {
       // The slope itself is the fault; the second box only supplies the word that the message
       // puts in place of "Filling".
       p.cboFill = "0";
       p.txtFillTxt = "Embankment";
     },
     "1st Fill the Embankment Slope...",
     {"cboFill"}},
    {"NegativeFillSlope", [](Panels& p) { p.cboFill = "-2"; }, "1st Fill the Filling Slope...", {"cboFill"}},
    {"CutSlope", [](Panels& p) { p.cboCut = "abc"; }, "1st Fill the CUTTING Slope...", {"cboCut"}},
    {"LeftGutterInnerSlope",
     [](Panels& p) { p.txtGSlp[0] = "0"; },
     "1st Fill the Gutter Inner Slope...",
     {"txtGSlp(0)"}},
    {"RightGutterInnerSlopeWithoutGutters",
     [](Panels& p) {
       // The inner slope is required even with both gutters switched off.
       p.chkLG = p.chkRg = 0;
       p.txtGSlp[1] = "0";
     },
     "1st Fill the Gutter Outter Slope...",
     {"txtGSlp(1)"}},
    {"NegativeGutterDepth",
     [](Panels& p) { p.txtDDrn[1] = "-0.3"; },
     "Right Gutter Depth can not be negative...",
     {"txtDDrn(1)"}},
    {"NegativeGutterBottom",
     [](Panels& p) { p.txtWDrn[0] = "-1"; },
     "Left Gutter Bottom Width can not be negative...",
     {"txtWDrn(0)"}},
    {"NegativeGutterOuterSlope",
     [](Panels& p) { p.txtGOSlp[0] = "-0.5"; },
     "Left Gutter Outer Slope can not be negative...",
     {"txtGOSlp(0)"}},
    {"LeftWidthZero", [](Panels& p) { p.txtLW = "0"; }, "Left road width is not valid or zero", {}},
    {"LeftWidthNegative", [](Panels& p) { p.txtLW = "-3"; }, "Left road width is not valid or zero", {}},
    {"RightWidthEmpty", [](Panels& p) { p.txtRW = ""; }, "Right road width is not valid or zero", {}},
    {"TotalWidthZero",
     [](Panels& p) {
       // With optWLR false the total width is what counts: an empty txtTW is refused although the
       // left and right boxes still hold 3.75.
       p.optWLR = false;
       p.txtTW = "";
     },
     "Road width is not valid or zero",
     {}},
    {"LeftExistingWider",
     [](Panels& p) {
       p.chkExCamWt = 1;
       p.txtExCamWt[0] = "1.9";
     },
     "Your Existing Left Carriage is grater then New Carriageway Width....Check It!!!",
     {"txtExCamWt(0)"}},
    {"RightExistingWider",
     [](Panels& p) {
       p.chkExCamWt = 1;
       p.chkMirror = 0;
       p.txtExCamWt[1] = "2";
     },
     "Your Existing Right Carriage is grater then New Carriageway Width....Check It!!!",
     {"txtExCamWt(1)"}},
    {"LeftCarriageBeyondFormation",
     [](Panels& p) { p.txtCamWt[0] = "3.76"; },
     "Your Left Carriage is greator then Left Formation...",
     {"txtLW"}},
    {"RightCarriageBeyondFormation",
     [](Panels& p) {
       p.chkMirror = 0;
       p.txtCamWt[1] = "4";
     },
     "Your Right Carriage is greator then Right Formation...",
     {"txtRW"}},
    {"NegativeCarriageway",
     [](Panels& p) {
       p.chkMirror = 0;
       p.txtCamWt[1] = "-1";
     },
     "Right Carriageway Width can not be negative...",
     {"txtCamWt(1)"}},
    {"ZeroCarriagewayInHeightMode",
     [](Panels& p) {
       // chkPer = 0 selects the height mode, where a slope is worked out from a height and a
       // width, so a zero carriageway leaves nothing to divide by.
       p.chkPer = 0;
       p.txtCamWt[0] = "0";
     },
     "Left Carriageway Width is zero, so the Camber Slope can not be worked out...",
     {"txtCamWt(0)"}},
    {"ShoulderWithoutWidthInHeightMode",
     [](Panels& p) {
       // The carriageway takes the whole formation, 3.75 - 3.75 = 0, so the 0.1 in txtCamber has
       // no shoulder width to be spread over.
       p.chkPer = 0;
       p.txtCamWt[0] = "3.75";
       p.txtCamber[0] = "0.1";
     },
     "Left Shoulder Width is zero, so the Shoulder Slope can not be worked out...",
     {"txtCamber(0)"}},
};

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Refusals, InputChecks, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Three boxes are wrong at once, yet only the cutting slope is reported: it is checked before the
// gutter slope and the road width, and the first failure ends the checks.
TEST_F(FitFixture, ChecksRunInOrderFirstFailureWins) {
  panels.cboCut = "0";
  panels.txtLW = "0";
  panels.txtGSlp[0] = "0";
  EXPECT_FALSE(fit.checkCommand());
  EXPECT_EQ(ui.messages, Strings{"1st Fill the CUTTING Slope..."});
}

TEST_F(FitFixture, EqualWidthsPass) {
  panels.txtCamWt[0] = "3.75";  // carriageway as wide as the formation
  panels.chkExCamWt = 1;
  panels.txtExCamWt[0] = "3.75";  // existing as wide as the carriageway
  // Keeps the test out of the height mode, where a shoulder of zero width can be refused.
  panels.chkPer = 1;
  EXPECT_TRUE(fit.checkCommand());
  EXPECT_TRUE(ui.messages.empty());
}

// Index 0 is the left side and index 1 the right. Every pair starts with different values, so a
// right box equal to the left one proves the copy. The copies are made before the width check and
// are not undone when it refuses.
TEST_F(FitFixture, MirrorCopiesStayWhenALaterCheckRefuses) {
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"1.5", "0.4"};
  panels.chkMid = 1;
  panels.txtMidA = {"2.2", "1.1"};
  panels.txtCamber = {"0.11", "0.2"};
  panels.txtCamHt = {"0.07", "0.3"};
  panels.txtCamWt = {"3.8", "1"};  // beyond the formation: refused after the copy
  panels.txtCrgCam = {"2.5", "4"};
  panels.txtSldCam = {"3", "6"};
  EXPECT_FALSE(fit.checkCommand());
  EXPECT_EQ(ui.messages, Strings{"Your Left Carriage is greator then Left Formation..."});
  EXPECT_EQ(panels.txtExCamWt[1], "1.5");
  EXPECT_EQ(panels.txtMidA[1], "2.2");
  EXPECT_EQ(panels.txtCamber[1], "0.11");
  EXPECT_EQ(panels.txtCamHt[1], "0.07");
  EXPECT_EQ(panels.txtCamWt[1], "3.8");
  EXPECT_EQ(panels.txtCrgCam[1], "2.5");
  EXPECT_EQ(panels.txtSldCam[1], "3");
}

// optWLR decides which boxes lead. When it is false the total is halved into both sides, 7.5 / 2 =
// 3.75; when it is true the side widths stand, and 3.5 + 4 agrees with the total of 7.5.
TEST_F(FitFixture, WidthBoxesAreBroughtIntoLine) {
  panels.optWLR = false;
  panels.txtTW = "7.5";
  ASSERT_TRUE(fit.checkCommand());
  ASSERT_TRUE(fit.inputStage());
  EXPECT_EQ(panels.txtLW, "3.75");
  EXPECT_EQ(panels.txtRW, "3.75");
  EXPECT_FLOAT_EQ(fit.side(0).Wf, 3.75f);

  panels.optWLR = true;
  panels.txtLW = "3.5";
  panels.txtRW = "4";
  ASSERT_TRUE(fit.inputStage());
  EXPECT_EQ(panels.txtTW, "7.5");
}

TEST_F(FitFixture, TotalWidthHalvedCanPutTheCarriageBeyondTheFormation) {
  // The boxes held 3.75 each, but the total gives 3.5 a side: the fit's own check refuses.
  panels.optWLR = false;
  panels.txtTW = "7";
  panels.txtCamWt = {"3.6", "3.6"};
  // The command still compares 3.6 with the 3.75 in the side boxes and passes. Only inputStage
  // replaces them with 7 / 2 = 3.5, which is why fitPass has to repeat the check.
  ASSERT_TRUE(fit.checkCommand());
  ASSERT_TRUE(fit.inputStage());
  EXPECT_FALSE(fit.fitPass());
  EXPECT_EQ(ui.messages, Strings{"Your Left Carriage is greator then Left Formation..."});
  EXPECT_EQ(ui.focus, Strings{"txtLW"});
}

// The setting is rounded to a whole number and held between 1 and 3. Halves go to the even
// neighbour, so 1.5 and 2.5 both give 2; an empty text counts as too small and gives 1, and 9 is
// cut to 3.
TEST_F(FitFixture, OffsetDigitsFromTheSetting) {
  const std::pair<const char*, int> cases[] = {{"0", 1},   {"1", 1}, {"2", 2}, {"3", 3}, {"2.5", 2},
                                               {"1.5", 2}, {"9", 3}, {"", 1},  {"-4", 1}};
  for (const auto& [text, digits] : cases) {
    panels.cboDgOft = text;
    ASSERT_TRUE(fit.inputStage());
    EXPECT_EQ(vars.OftDigits, digits) << text;
  }
}

TEST_F(FitFixture, PreviewReadsTheCarriagewayAfterTheMirrorCopy) {
  panels.txtCamWt = {"1.875", "3.5"};  // the right box differs until the mirror copy
  ASSERT_TRUE(preview());
  EXPECT_EQ(panels.txtCamWt[1], "1.875");
  EXPECT_FLOAT_EQ(fit.side(1).Wc, 1.875f);
  // No right reading lies strictly between two equal carriageway widths: the right edge corner
  // is at the mirrored width.
  EXPECT_NE(rowAt('R', 1.875), 0);
  // rowAt returns 0 when no row has that offset, so the old right width left no corner behind.
  EXPECT_EQ(rowAt('R', 3.5), 0);
}

// ---------------------------------------------------------------------------------------------
// Preparing the readings

struct PrepareCase {
  const char* name;
  std::vector<Reading> readings;
  // May be empty, in which case the default boxes are used.
  std::function<void(Panels&)> setup;
  Strings messages;
  // The expected result of the preview, kept apart from the messages because neither follows from
  // the other: a lone centre fails silently, while a centre in filling gives a message and still
  // fits.
  bool fits;
};
void PrintTo(const PrepareCase& c, std::ostream* os) { *os << c.name; }

class PrepareReadings : public FitFixture, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(PrepareReadings, MessagesInOrder) {
  const PrepareCase& c = GetParam();
  section(c.readings);
  // Calling an empty std::function would throw.
  if (c.setup) c.setup(panels);
  // The boxes must pass first, so that a refusal below comes from the readings.
  ASSERT_TRUE(fit.checkCommand());
  EXPECT_EQ(preview(), c.fits);
  EXPECT_EQ(ui.messages, c.messages);
}

// Ground and formation level are equal at the centre, which keeps the existing carriageway
// switched on. The offsets "1.80" and "1.8" must both be found for the same width, so they are
// matched by value and not by text.
const std::vector<Reading> kExistingSection = {{"Centr", "0", "100", "100"}, {"Left", "0.9", "99.98"},
                                               {"Left", "1.80", "99.96"},    {"Left", "5", "99.5"},
                                               {"Right", "1.8", "99.96"},    {"Right", "6", "99.4"}};

// A missing left reading does not stop the search on the right: both sides are reported before the
// fit gives up. In the filling case no reading lies at the existing width, yet none is reported
// missing, because the option is switched off first.
const PrepareCase kPrepare[] = {
    {"OnlyTheCentre", {{"Centr", "0", "100", "100.2"}}, nullptr, {}, false},
    {"EmptyOffset",
     {{"Centr", "0", "100", "100.2"}, {"Left", "2", "100"}, {"Left", "", "100"}, {"Right", "3", "100"}},
     nullptr,
     {"Invalid Offset"},
     false},
    {"TextOffset",
     {{"Centr", "0", "100", "100.2"}, {"Right", "--", "100"}},
     nullptr,
     {"Invalid Offset"},
     false},
    {"CentreWithoutFormationLevel",
     {{"Centr", "0", "100", "--"}, {"Left", "2", "100"}, {"Right", "2", "100"}},
     nullptr,
     {"Enter F.R.L. First"},
     false},
    {"ExistingReadingsFound", kExistingSection, [](Panels& p) { p.chkExCamWt = 1; }, {}, true},
    {"ExistingLeftReadingMissing",
     {{"Centr", "0", "100", "100"},
      {"Left", "1.75", "99.96"},
      {"Left", "5", "99.5"},
      {"Right", "1.8", "99.96"},
      {"Right", "6", "99.4"}},
     [](Panels& p) { p.chkExCamWt = 1; },
     {"Left Existing Carraige way Reading is not found in data Please Check it..."},
     false},
    {"ExistingBothReadingsMissing",
     {{"Centr", "0", "100", "100"}, {"Left", "5", "99.5"}, {"Right", "6", "99.4"}},
     [](Panels& p) { p.chkExCamWt = 1; },
     {"Left Existing Carraige way Reading is not found in data Please Check it...",
      "Right Existing Carraige way Reading is not found in data Please Check it..."},
     false},
    {"CentreInFillingTurnsTheExistingCarriagewayOff",
     {{"Centr", "0", "100", "100.25"}, {"Left", "5", "99.5"}, {"Right", "6", "99.4"}},
     [](Panels& p) { p.chkExCamWt = 1; },
     {"Here GRL & FRL is different so Existing carriage is going OFF"},
     true},
    {"DontTakeReadingsMissing",
     {{"Centr", "0", "100", "100.2"}, {"Left", "1.8", "100"}, {"Right", "2", "100"}},
     [](Panels& p) {
       // Without the mirror the two sides keep their own offsets, 1.5 and 2.5, and the readings at
       // 1.8 and 2 match neither.
       p.chkMid = 1;
       p.chkMirror = 0;
       p.txtMidA = {"1.5", "2.5"};
     },
     {"Left don't take Reading is not found in data Please Check it...",
      "Right don't take Reading is not found in data Please Check it..."},
     false},
    {"DontTakeReadingsFound",
     {{"Centr", "0", "100", "100.2"}, {"Left", "1.8", "100"}, {"Right", "1.8", "100"}},
     [](Panels& p) { p.chkMid = 1; },
     {},
     true},
};

INSTANTIATE_TEST_SUITE_P(Readings, PrepareReadings, ::testing::ValuesIn(kPrepare),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FitFixture, MissingExistingReadingShowsTheGridAndEndsTheFit) {
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.75", "99.96"},
           {"Right", "1.8", "99.96"},
           {"Right", "6", "99"}});
  panels.chkExCamWt = 1;
  // Hidden beforehand, so that a visible grid at the end must come from the calls below.
  grid.setVisible(false);
  ASSERT_TRUE(fit.inputStage());
  EXPECT_FALSE(fit.fitPass());
  EXPECT_TRUE(grid.visible());
}

// The formation lies 0.25 above the ground at the centre. Beyond the message, the fit changes the
// user's boxes: the tick goes, both widths become "0" and the side's own value E follows.
TEST_F(FitFixture, CentreInFillingUnticksTheExistingCarriageway) {
  section({{"Centr", "0", "100", "100.25"}, {"Left", "5", "99.5"}, {"Right", "6", "99.4"}});
  panels.chkExCamWt = 1;
  ASSERT_TRUE(preview());
  EXPECT_EQ(panels.chkExCamWt, 0);
  EXPECT_EQ(panels.txtExCamWt[0], "0");
  EXPECT_EQ(panels.txtExCamWt[1], "0");
  EXPECT_FLOAT_EQ(fit.side(0).E, 0);
}

TEST_F(FitFixture, InsertedRowsOfAnEarlierCheckAreRemovedBeforeLoading) {
  // The grid as a check left it: a coloured corner row between the readings.
  section({{"Centr", "0", "100", "100.2"},
           {"Left", "2", "100"},
           {"Left", "3.75", "100.5", "100"},
           {"Left", "6", "100"},
           {"Right", "2", "100"}});
  // The colour is what marks a row as inserted; its text looks like that of an ordinary reading.
  // Row 3 is the corner at 3.75, after the header, the centre and the reading at 2.
  for (int c = 1; c <= 6; ++c) grid.setCellBackColor(3, c, kCalcColor);
  ASSERT_TRUE(preview());
  // The header and the four true readings remain, and the reading at 6 has moved up into row 3.
  EXPECT_EQ(grid.rows(), 5);
  EXPECT_EQ(grid.textMatrix(3, 1), "6");
  // The fit inserted its own corner at 3.75 again, with the ground between 2 and 6.
  const int r = rowAt('L', 3.75);
  // Row 0 would mean not found, so the test stops here before indexing with it.
  ASSERT_NE(r, 0);
  EXPECT_TRUE(table()[r].calc);
  // Interpolated between 100 and 100. The removed row held 100.5, so that value was not reused.
  EXPECT_DOUBLE_EQ(table()[r].grl, 100.0);
  EXPECT_FALSE(vars.Corrected) << "the end of the fit clears the mark";
}

TEST_F(FitFixture, ReadingsKeepTheirGridOrderAndValues) {
  // A "--" in the ground column loads as 0, whereas in the offset column it is refused. The
  // leading blank in " 2.25" does not make that offset invalid.
  section({{"Centr", "0", "100.123", "100.2"}, {"Left", "1.5", "--", "99.1"}, {"Right", " 2.25", "99.5"}});
  ASSERT_TRUE(preview());
  EXPECT_EQ(table()[1].side, "Centr");
  EXPECT_DOUBLE_EQ(table()[1].grl, 100.123);
  EXPECT_EQ(table()[2].side, "Left");
  EXPECT_DOUBLE_EQ(table()[2].offset, 1.5);
  EXPECT_DOUBLE_EQ(table()[2].grl, 0);
}

}  // namespace
}  // namespace fitting::testing
