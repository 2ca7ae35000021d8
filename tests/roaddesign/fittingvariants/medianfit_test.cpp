// The median check on plain data: its input messages and focus, the boxes it rewrites, the median
// source, the design shape and the fit of both sides against hand-worked sections.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "roaddesign/fitting/gridops.h"
#include "tests/roaddesign/fittingvariants/median_fixture.h"

namespace fittingvariants {
namespace {

using fitting::testing::fillGrid;
using fitting::testing::lv;
using fitting::testing::Reading;
using mediantest::kFill;
using mediantest::MedianFitTest;

// ---------------------------------------------------------------------------------------------
// Input checks: the message, its focus, and where the check stops

TEST_F(MedianFitTest, RefusedInputsShowTheirMessagesInOrderWithTheirFocus) {
  // Each entry edits the fixture through set; the check must then return false with exactly these
  // messages and focus calls, in this order. An empty focus list means the refusal moves the focus
  // nowhere.
  struct Case {
    const char* what;
    std::function<void(MedianFitTest&)> set;
    std::vector<std::string> messages;
    std::vector<std::string> focus;
  };
  // Some entries sit on a limit. A given meeting point at 5 equals the formation width of 5 and is
  // refused, so an offset on the edge does not count as beyond it. The two gutter slope entries
  // show that those boxes are checked even while chkLG and chkRg are 0.
  const Case cases[] = {
      {"fill slope empty",
       [](auto& f) { f.panels.cboFill = ""; },
       {"1st Fill the Filling Slope..."},
       {"cboFill"}},
      {"fill word",
       [](auto& f) { f.panels.cboFill = "-1", f.panels.txtFillTxt = "Embankment"; },
       {"1st Fill the Embankment Slope..."},
       {"cboFill"}},
      {"cut slope", [](auto& f) { f.panels.cboCut = "0"; }, {"1st Fill the CUTTING Slope..."}, {"cboCut"}},
      {"left inner gutter slope",
       [](auto& f) { f.panels.txtGSlp[0] = "0"; },
       {"1st Fill the Gutter Inner Slope..."},
       {"txtGSlp(0)"}},
      {"right inner gutter slope, no gutters",
       [](auto& f) { f.panels.txtGSlp[1] = "0"; },
       {"1st Fill the Gutter Outter Slope..."},
       {"txtGSlp(1)"}},
      {"negative gutter depth",
       [](auto& f) { f.panels.chkLG = 1, f.panels.txtDDrn[0] = "-0.3"; },
       {"Left Gutter Depth can not be negative..."},
       {"txtDDrn(0)"}},
      {"left width", [](auto& f) { f.panels.txtLW = "0"; }, {"Left road width is not valid or zero"}, {}},
      // A width that is no number is named with its range, as the check and the Save name it.
      {"left width beyond every number",
       [](auto& f) { f.panels.txtLW = std::string(400, '9'); },
       {"Left Formation Width: \"" + std::string(32, '9') +
        "...\" (400 characters) is not a number the project can store (at most 3.4E+38 either way). Nothing "
        "was checked."},
       {"txtLW"}},
      {"right width negative",
       [](auto& f) { f.panels.txtRW = "-2"; },
       {"Right road width is not valid or zero"},
       {}},
      {"total width",
       [](auto& f) { f.panels.optWLR = false, f.panels.txtTW = "0"; },
       {"Road width is not valid or zero"},
       {}},
      {"left existing wider",
       [](auto& f) {
         // 1.9 exceeds the new carriageway of 1.875 that a default Panels holds, while 1.8 on the
         // right does not, so only the left side is named.
         f.panels.chkExCamWt = 1, f.panels.txtExCamWt = {"1.9", "1.8"};
       },
       {"Your Existing Left Carriage is grater then New Carriageway Width....Check It!!!"},
       {"txtExCamWt(0)"}},
      {"right existing wider, mirror on",
       [](auto& f) {
         // With the mirror on, the left 1.8 would replace the right 1.9 and pass. The refusal
         // shows that the right box is compared as typed, before the mirror copies over it.
         f.panels.chkExCamWt = 1, f.panels.txtExCamWt = {"1.8", "1.9"};
       },
       {"Your Existing Right Carriage is grater then New Carriageway Width....Check It!!!"},
       {"txtExCamWt(1)"}},
      {"left carriage wider than formation",
       [](auto& f) { f.panels.txtCamWt[0] = "5.1"; },
       {"Your Left Carriage is greator then Left Formation..."},
       {"txtLW"}},
      {"right carriage wider, no mirror",
       [](auto& f) { f.panels.chkMirror = 0, f.panels.txtCamWt[1] = "5.5"; },
       {"Your Right Carriage is greator then Right Formation..."},
       {"txtRW"}},
      {"negative carriageway",
       [](auto& f) { f.panels.txtCamWt[0] = "-1"; },
       {"Left Carriageway Width can not be negative..."},
       {"txtCamWt(0)"}},
      {"existing readings missing",
       [](auto& f) {
         // kFill has readings at 2, 6 and 12 but none at 1.8, so both edges are missing, and both
         // are reported before the check ends. The centre's F.R.L. is set to its ground level of
         // 100 because a difference there would switch the existing carriageway off before the
         // search.
         f.panels.chkExCamWt = 1;
         f.panels.txtExCamWt = {"1.8", "1.8"};
         f.grid.setTextMatrix(1, 3, "100");
       },
       {"Left Existing Carraige way Reading is not found in data Please Check it...",
        "Right Existing Carraige way Reading is not found in data Please Check it..."},
       {}},
      {"centre level empty", [](auto& f) { f.grid.setTextMatrix(1, 3, ""); }, {"Enter F.R.L. First"}, {}},
      {"centre level dashes", [](auto& f) { f.grid.setTextMatrix(1, 3, "--"); }, {"Enter F.R.L. First"}, {}},
      {"given meeting point at the formation edge",
       [](auto& f) { f.panels.chkWC = 1, f.panels.txtLOft = "5", f.panels.txtROft = "9"; },
       {"Left Meeting Point Offset must lie beyond the Formation Edge and off the Gutter's outer top..."},
       {"txtLOft"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The entries change boxes and cells for good, so panels, grid and messages are set up anew
    // for each one. Assigning to panels keeps the object the fit is bound to, so no new bind is
    // needed.
    panels = fitting::Panels{};
    panels.txtLW = panels.txtRW = "5";
    panels.chkLG = panels.chkRg = 0;
    section(kFill);
    ui.clear();
    // The edit must follow section, because some entries overwrite a grid cell that loading the
    // readings would fill again.
    c.set(*this);
    EXPECT_FALSE(run());
    EXPECT_EQ(ui.messages, c.messages);
    EXPECT_EQ(ui.focus, c.focus);
  }
}

// The same grid goes through two refusals, so the row count shows on which side of the clearing
// each one lies: five rows (header, centre, two left, one right) before it, four after.
TEST_F(MedianFitTest, SlopeRefusalKeepsTheInsertedRowsAndLaterRefusalsDoNot) {
  section({{"Centr", "0", "100", "101"},
           {"Left", "1.5", "100", "101"},
           {"Left", "6", "100"},
           {"Right", "6", "100"}});
  // Row 2 is the left reading at 1.5; the calculated colour makes it look like a row left by an
  // earlier fit.
  markInserted(2);
  panels.cboCut = "";
  EXPECT_FALSE(run());
  EXPECT_EQ(grid.rows(), 5) << "a slope refusal comes before the clearing";
  EXPECT_FALSE(vars.Corrected);

  panels.cboCut = "1.0";
  panels.txtLW = "0";
  EXPECT_FALSE(run());
  EXPECT_EQ(grid.rows(), 4) << "the width checks come after the clearing";
  // Removing inserted rows already changes the section, so the flag is set even though the check
  // goes on to refuse the width.
  EXPECT_TRUE(vars.Corrected);
  // A check that ends early must still leave the grid shown.
  EXPECT_TRUE(grid.visible());
}

// The current cell tells the user which offset to correct: row 3 is the "--" reading (header 0,
// centre 1, left reading at 2 in row 2) and column 1 holds the offsets.
TEST_F(MedianFitTest, InvalidOffsetLeavesItsCellCurrent) {
  section({{"Centr", "0", "100", "101"}, {"Left", "2", "100"}, {"Left", "--", "100"}, {"Right", "2", "100"}});
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Invalid Offset"});
  EXPECT_EQ(ui.focus, std::vector<std::string>{"MSFG"});
  EXPECT_EQ(grid.row(), 3);
  EXPECT_EQ(grid.col(), 1);
}

// With no reading on either side there is nothing to fit; the caller learns this from the false
// result alone, not from a message.
TEST_F(MedianFitTest, GridOfTheCentreAloneEndsSilently) {
  section({{"Centr", "0", "100", "101"}});
  EXPECT_FALSE(run());
  EXPECT_TRUE(ui.messages.empty());
}

// ---------------------------------------------------------------------------------------------
// Boxes the check rewrites

TEST_F(MedianFitTest, FormationWidthsAreWrittenBack) {
  // With byside set, the side widths rule and the total is their sum, so 3 + 4 replaces a stale 1
  // by 7. Otherwise the total rules and is halved, so 7 gives 3.5 on each side and the 9s are
  // overwritten.
  struct Case {
    bool byside;
    const char *lw, *rw, *tw;
    const char *wantLW, *wantRW, *wantTW;
  };
  const Case cases[] = {{true, "3.5", "4", "", "3.5", "4", "7.5"},
                        {true, "3", "4", "1", "3", "4", "7"},
                        {false, "9", "9", "7", "3.5", "3.5", "7"}};
  // The grid is not refilled between the cases. The rows one check inserts carry the calculated
  // colour in their Offset cell, and the next check removes them before it fits again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wantTW);
    panels.optWLR = c.byside;
    panels.txtLW = c.lw;
    panels.txtRW = c.rw;
    panels.txtTW = c.tw;
    EXPECT_TRUE(run());
    EXPECT_EQ(panels.txtLW, c.wantLW);
    EXPECT_EQ(panels.txtRW, c.wantRW);
    EXPECT_EQ(panels.txtTW, c.wantTW);
  }
}

// The right boxes start with values that differ from the left ones, so equality afterwards can
// only come from the copy. The mirror is on by default; tests that need independent sides clear
// chkMirror.
TEST_F(MedianFitTest, MirrorCopiesTheLeftBoxesAndTheTemplateTakesThem) {
  panels.chkPer = 1;
  panels.txtCamWt = {"1.875", "2.5"};
  panels.txtCrgCam = {"2.5", "4"};
  panels.txtSldCam = {"3", "6"};
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"1.5", "1.8"};
  // The right edge reading lies at 1.5, not at the 1.8 typed in the right box. The check succeeds
  // only because the mirror has copied the left width before the edge readings are searched.
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.5", "99.98"},
           {"Left", "8", "99.8"},
           {"Right", "1.5", "99.98"},
           {"Right", "8", "99.8"}});
  ASSERT_TRUE(run());
  EXPECT_EQ(panels.txtExCamWt[1], "1.5");
  EXPECT_EQ(panels.txtCamWt[1], "1.875");
  EXPECT_EQ(panels.txtCrgCam[1], "2.5");
  EXPECT_EQ(panels.txtSldCam[1], "3");
  EXPECT_EQ(panels.txtCamHt[1], panels.txtCamHt[0]);
  EXPECT_EQ(panels.txtCamber[1], panels.txtCamber[0]);
  EXPECT_FLOAT_EQ(fit.side(1).Wc, 1.875f) << "the right carriageway is the width its box shows";
}

// The box is rounded to a whole number and held between 1 and 3: "1.6" gives 2, "0" is raised to 1
// and "5" is cut to 3.
TEST_F(MedianFitTest, OffsetDigitsFromTheirBox) {
  const std::pair<const char*, int> cases[] = {{"0", 1}, {"1", 1}, {"2", 2}, {"3", 3}, {"5", 3}, {"1.6", 2}};
  for (const auto& [box, digits] : cases) {
    panels.cboDgOft = box;
    // Neighbouring cases expect the same digits, so the old value is wiped; otherwise a check that
    // wrote nothing could pass on the previous result.
    vars.OftDigits = 0;
    EXPECT_TRUE(run());
    EXPECT_EQ(vars.OftDigits, digits) << box;
  }
}

TEST_F(MedianFitTest, CentreOffTheGroundSwitchesTheExistingCarriagewayOff) {
  panels.chkExCamWt = 1;
  // The fill of 0.5 m at 2 : 1 from the edge at 5 comes down at 5 + 2 x 0.5 = 6, which is the last
  // reading. With no reading beyond it, each side still counts as open and gets its message.
  section({{"Centr", "0", "100.000", "100.500"},
           {"Left", "1.8", "100"},
           {"Left", "6", "100"},
           {"Right", "1.8", "100"},
           {"Right", "6", "100"}});
  EXPECT_TRUE(run());
  // The message does not end the check; the sides, ending before their slopes meet the ground,
  // are reported at its end.
  EXPECT_EQ(ui.messages,
            (std::vector<std::string>{"Here GRL & FRL is different so Existing carriage is going OFF",
                                      "Left Side Not Completed", "Right Side Not Completed"}));
  EXPECT_EQ(panels.chkExCamWt, 0);
  // Both width boxes are zeroed along with the tick, so a later check does not find the old
  // widths.
  EXPECT_EQ(panels.txtExCamWt, (fitting::Pair{"0", "0"}));
  EXPECT_EQ(fit.side(0).E, 0);
  EXPECT_EQ(fit.side(0).state, 'F');
}

// Edge readings are matched by value and not by text: "1.80" is the edge of 1.8, while 1.801 is a
// different offset and leaves the left edge missing.
TEST_F(MedianFitTest, ExistingEdgeReadingIsFoundByItsNumber) {
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"1.8", "2"};
  // The mirror would overwrite the right width of 2 with 1.8, and the right side needs a width of
  // its own here. Its new carriageway is raised to 2 as well, since an existing width above the
  // new one is refused.
  panels.chkMirror = 0;
  panels.txtCamWt = {"1.875", "2"};
  for (const char* typed : {"1.80", "1.801"}) {
    SCOPED_TRACE(typed);
    ui.clear();
    // Both sides have a reading at 2, with levels 99.94 and 99.9, so the right reference level
    // shows whether the side word was respected in the search.
    section({{"Centr", "0", "100", "100"},
             {"Left", typed, "99.95"},
             {"Left", "2", "99.94"},
             {"Left", "8", "99.5"},
             {"Right", "2", "99.9"},
             {"Right", "8", "99.5"}});
    const bool ok = run();
    if (std::string(typed) == "1.80") {
      ASSERT_TRUE(ok);
      EXPECT_FLOAT_EQ(fit.side(0).refLevel, 99.95f);
      EXPECT_EQ(fit.side(0).refRow, 2);
      EXPECT_FLOAT_EQ(fit.side(1).refLevel, 99.9f) << "a left reading at 2 is not the right edge";
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(ui.messages,
                std::vector<std::string>{
                    "Left Existing Carraige way Reading is not found in data Please Check it..."});
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The median source

TEST_F(MedianFitTest, MedianRecordLeavesTheFitAsItIs) {
  // The first check runs without a record and gives the baseline. The total width is taken only
  // afterwards, because the check itself writes that box.
  ASSERT_TRUE(run());
  const std::vector<std::string> left = rows('L'), right = rows('R');
  const std::string tw = panels.txtTW;
  EXPECT_FALSE(fit.median().found);

  // A record whose MOn is false counts as found but not as on.
  record("00-100", false);
  ASSERT_TRUE(run());
  EXPECT_TRUE(fit.median().found);
  EXPECT_FALSE(fit.median().on);
  EXPECT_EQ(rows('L'), left);

  // The same record is switched on instead of adding a second one, so the only difference between
  // the two checks is MOn.
  source.seek({dao::Value("00-100")});
  source.edit();
  source.set("MOn", true);
  source.update();
  ASSERT_TRUE(run());
  EXPECT_TRUE(fit.median().on);
  EXPECT_FLOAT_EQ(fit.median().LOF, 1.2f);
  EXPECT_FLOAT_EQ(fit.median().RHt, 0.2f);
  // The median's values are read and kept in median(), but they move no row and change no level of
  // either side.
  EXPECT_EQ(rows('L'), left);
  EXPECT_EQ(rows('R'), right);
  EXPECT_EQ(panels.txtTW, tw);
  EXPECT_TRUE(ui.messages.empty());

  // The chainage is sought as the box holds it.
  ASSERT_TRUE(run(" 00-100"));
  EXPECT_FALSE(fit.median().found);
}

// The null sits in LOF. It does no harm while MOn is false, and it ends the check with a message
// once MOn is true and the value is needed.
TEST_F(MedianFitTest, NullMedianValueEndsTheCheckWhenItIsRead) {
  record("00-100", false, nullptr);
  EXPECT_TRUE(run()) << "a record without a median is not read";
  source.seek({dao::Value("00-100")});
  source.edit();
  source.set("MOn", true);
  source.update();
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Invalid use of Null"});
}

TEST_F(MedianFitTest, WithoutASourceTheCheckEndsAfterTheClearing) {
  section({{"Centr", "0", "100", "101"},
           {"Left", "2", "100"},
           {"Left", "3", "99.5", "100"},
           {"Right", "2", "100"}});
  // Row 3 is the left reading at 3. Its removal, from five rows to four, proves that the clearing
  // ran before the source was used.
  markInserted(3);
  panels.txtLW = "0";  // no width message comes first
  // A default-constructed recordset was never opened, so the first use of it raises the error
  // whose text is expected below.
  dao::Recordset none;
  fit.bind(grid, panels, labels, none);
  EXPECT_FALSE(run());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0], "The recordset is not open.");
  EXPECT_EQ(grid.rows(), 4);
  EXPECT_TRUE(vars.Corrected);
  EXPECT_TRUE(grid.visible());
  EXPECT_EQ(panels.txtLW, "0");

  // A source without the index, or without a field that is read, ends it the same way.
  ui.clear();
  dao::TableDef bare;
  bare.name = "Bare";
  // The table has the chainage and the switch but none of the median's value fields, so it can
  // serve both failures: first no index, then no field to read.
  bare.fields = {{"Chn", dao::FieldType::Text, 20}, {"MOn", dao::FieldType::YesNo}};
  db.createTable(bare);
  dao::Recordset noIndex = db.openTable("Bare");
  fit.bind(grid, panels, labels, noIndex);
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages.size(), 1u);
  ui.clear();
  db.createIndex("Bare", {"Chn", {"Chn"}, true});
  noIndex = db.openTable("Bare");
  noIndex.addNew();
  noIndex.set("Chn", "00-100");
  // MOn must be true for the value fields to be read at all; a record with it false would leave
  // them untouched.
  noIndex.set("MOn", true);
  noIndex.update();
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Design shape

TEST_F(MedianFitTest, PercentCamberActsOnTheNewCarriageway) {
  panels.chkPer = 1;
  panels.txtLW = panels.txtRW = "5";
  panels.txtCamWt = {"3.75", "3.75"};
  panels.txtCrgCam = {"2.5", "2.5"};
  panels.txtSldCam = {"4", "4"};
  ASSERT_TRUE(run());
  // 3.75 x 2.5 % = 0.09375 is kept unrounded in the template, while the box shows it with three
  // decimals as 0.094.
  EXPECT_FLOAT_EQ(fit.side(0).C, 0.09375f);
  EXPECT_EQ(panels.txtCamHt[0], "0.094");
  // The shoulder from the camber as written: 1.25 x 4 % + 0.094.
  EXPECT_EQ(panels.txtCamber[0], "0.144");

  // With an existing carriageway of 1.8 the percentage acts on 1.95 only; the box adds the
  // centre's fall to the existing edge.
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"1.8", "1.8"};
  // The centre lies on its ground so that the existing carriageway stays on, and the readings at
  // 1.8 supply the edge level of 99.96.
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.8", "99.96"},
           {"Left", "9", "99.5"},
           {"Right", "1.8", "99.96"},
           {"Right", "9", "99.5"}});
  ASSERT_TRUE(run());
  // (3.75 - 1.8) x 2.5 % = 0.04875. The box adds the centre's fall of 100 - 99.96 = 0.04, which
  // makes 0.08875, shown as 0.089.
  EXPECT_FLOAT_EQ(fit.side(0).C, 0.04875f);
  EXPECT_EQ(panels.txtCamHt[0], "0.089");
}

// In height mode the percentages are derived by dividing a height by a width, so a slope without
// width has no percentage and its box is left alone. The starting values 7 and 8 differ from the
// computed ones and reveal which boxes were written.
TEST_F(MedianFitTest, HeightModeKeepsThePercentBoxesOfSlopesWithoutWidth) {
  panels.txtCrgCam = {"7", "7"};
  panels.txtSldCam = {"8", "8"};
  // No camber height: the camber box stays; a shoulder of no width keeps its box too.
  panels.txtCamHt = {"0", "0.05"};
  panels.txtCamber = {"0.1", "0.1"};
  panels.chkMirror = 0;
  panels.txtCamWt = {"1.875", "2.5"};
  panels.txtRW = "2.5";
  ASSERT_TRUE(run());
  EXPECT_EQ(panels.txtCrgCam[0], "7");
  // The right camber is 0.05 over 2.5, or 2.0 %. The left shoulder below falls 0.1 over 5 - 1.875
  // = 3.125, or 3.2 %.
  EXPECT_EQ(panels.txtCrgCam[1], "2.0");
  EXPECT_EQ(panels.txtSldCam[0], "3.2");
  EXPECT_EQ(panels.txtSldCam[1], "8") << "the right shoulder has no width";

  // A carriageway of no width with a camber height keeps its box.
  panels.txtCamWt = {"0", "0"};
  panels.txtCamHt = {"0.05", "0.05"};
  panels.txtCamber = {"0", "0"};
  panels.txtRW = "5";
  ASSERT_TRUE(run());
  EXPECT_EQ(panels.txtCrgCam[0], "7");
}

TEST_F(MedianFitTest, GutterCornersFromTheFormationEdge) {
  panels.txtLW = "5";
  panels.chkLG = 1;
  // From the edge at (5, 100), a depth of 0.3 at a slope of 0.5 reaches out 0.15 to (5.15, 99.7).
  // The bottom of 0.5 leads to (5.65, 99.7), and the outer slope climbs back to (5.8, 100).
  panels.txtDDrn = {"0.3", "0.3"};
  panels.txtWDrn = {"0.5", "0.5"};
  panels.txtGSlp = panels.txtGOSlp = {"0.5", "0.5"};
  section({{"Centr", "0", "100.5", "100"},
           {"Left", "2", "100.6"},
           {"Left", "9", "101"},
           {"Right", "2", "100.6"}});
  ASSERT_TRUE(run());
  const fitting::SideTemplate& s = fit.side(0);
  EXPECT_EQ(lv(s.Xi), "5.15");
  EXPECT_EQ(lv(s.Zi), "99.7");
  EXPECT_EQ(lv(s.Xo), "5.65");
  EXPECT_EQ(lv(s.Zo), "99.7");
  EXPECT_EQ(lv(s.Xt), "5.8");
  EXPECT_EQ(lv(s.Zt), "100.0");
  EXPECT_EQ(lv(s.Xs), "5.8") << "in cutting the slope starts beyond the gutter";
  EXPECT_FLOAT_EQ(fit.side(1).Xt, 5) << "without its tick the right gutter collapses onto the edge";
  // The cutting at the centre is its ground less its formation level: 100.5 - 100 = 0.5.
  EXPECT_DOUBLE_EQ(fit.table()[1].cut, 0.5);
}

// Centre on the ground: the design's fall to the carriageway edge against the ground's fall to
// the side's ground reading. Ties open in filling; the left side takes the second reading even
// when that is a right one.
TEST_F(MedianFitTest, SideOnTheGroundOpensByTheGrades) {
  struct Case {
    const char* what;
    std::vector<Reading> readings;
    char left, right;
  };
  panels.txtCamWt = {"2", "2"};
  // These heights and the levels below are sums of powers of two, so the equal grades are exactly
  // equal and the tie does not hang on rounding.
  panels.txtCamHt = {"0.125", "0.125"};  // a fall of 0.0625 per metre
  // The ground's falls over 2 m are compared with 0.0625: 99.875 gives the tie, 99.75 gives 0.125
  // and opens in filling, and 99.9375 gives 0.03125 and opens in cutting. In the last case the
  // left side has no reading and takes the right one at 2.
  const Case cases[] = {
      {"equal grades",
       {{"Centr", "0", "100", "100"}, {"Left", "2", "99.875"}, {"Right", "2", "99.875"}},
       'F',
       'F'},
      {"ground falls faster",
       {{"Centr", "0", "100", "100"}, {"Left", "2", "99.75"}, {"Right", "2", "99.75"}},
       'F',
       'F'},
      {"ground falls slower",
       {{"Centr", "0", "100", "100"}, {"Left", "2", "99.9375"}, {"Right", "2", "99.75"}},
       'C',
       'F'},
      {"no left readings",
       {{"Centr", "0", "100", "100"}, {"Right", "2", "99.75"}, {"Right", "5", "99.5"}},
       'F',
       'F'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    section(c.readings);
    ASSERT_TRUE(run());
    EXPECT_EQ(fit.side(0).state, c.left);
    EXPECT_EQ(fit.side(1).state, c.right);
  }
}

// ---------------------------------------------------------------------------------------------
// The fit of both sides, against hand-worked readings (flat 5 m template, F.R.L. 101 in filling)

TEST_F(MedianFitTest, SideSlopesAgainstHandWorkedSections) {
  // The left list uses the notation of rows(): offset, F.R.L., and "*" for an inserted row.
  // leftEnded tells whether the side's slope met the ground within its readings.
  struct Case {
    const char* what;
    std::function<void(MedianFitTest&)> set;
    std::vector<Reading> readings;
    std::vector<std::string> left;
    bool leftEnded;
  };
  // In the first case the slope leaves (5, 101) at 2 : 1, passes 100.5 at 6 and meets the ground
  // at 7. In "crossings both ways" the level 100.2 cuts the ground at 1.5 and 2.5; the slope from
  // 5 then has 1.2 to fall to 99 and lands at 5 + 2.4 = 7.4.
  const Case cases[] = {
      {"fill 2.0 falls 1 in 2",
       [](auto&) {},
       kFill,
       {"1.875:101.0*", "2.0:101.0", "5.0:101.0*", "6.0:100.5", "7.0:100.0*", "12.0:0"},
       true},
      {"a reading exactly on the fill slope is the meeting point",
       [](auto&) {},
       {{"Centr", "0", "100", "101"},
        {"Left", "2", "100"},
        {"Left", "6", "100"},
        {"Left", "7", "100"},
        {"Left", "12", "100"},
        {"Right", "2", "100"}},
       {"1.875:101.0*", "2.0:101.0", "5.0:101.0*", "6.0:100.5", "7.0:100.0", "12.0:0"},
       true},
      {"cut 1.0 rises 1 in 1",
       [](auto&) {},
       {{"Centr", "0", "101.5", "100"},
        {"Left", "2", "101.5"},
        {"Left", "6", "101.5"},
        {"Left", "12", "101.5"},
        {"Right", "2", "101.5"}},
       {"1.875:100.0*", "2.0:100.0", "5.0:100.0*", "6.0:101.0", "6.5:101.5*", "12.0:0"},
       true},
      {"corners between readings take the ground between them",
       [](auto&) {},
       {{"Centr", "0", "100", "101"},
        {"Left", "1", "100"},
        {"Left", "9", "98"},
        {"Left", "15", "98"},
        {"Right", "2", "100"}},
       {"1.0:101.0", "1.875:101.0*", "5.0:101.0*", "9.0:99.0", "11.0:98.0*", "15.0:0"},
       true},
      {"crossings both ways",
       [](auto&) {},
       {{"Centr", "0", "100", "100.2"},
        {"Left", "1", "100"},
        {"Left", "2", "100.4"},
        {"Left", "3", "100"},
        {"Left", "7", "99"},
        {"Left", "9", "99"},
        {"Right", "2", "100"}},
       {"1.0:100.2", "1.5:100.2*", "1.875:100.2*", "2.0:100.2", "2.5:100.2*", "3.0:100.2", "5.0:100.2*",
        "7.0:99.2", "7.4:99.0*", "9.0:0"},
       true},
      {"slope that never meets the ground",
       [](auto&) {},
       {{"Centr", "0", "100", "101"}, {"Left", "2", "100"}, {"Left", "6", "100"}, {"Right", "2", "100"}},
       {"1.875:101.0*", "2.0:101.0", "5.0:101.0*", "6.0:100.5"},
       false},
      {"work complete: the line to the given point, no meeting row",
       [](auto& f) {
         // The line from the edge (5, 101) to the given point (8, 99) falls 2/3 per metre. It
         // gives 100 at 6.5 and, carried on past the given point, 97 at 11.
         f.panels.chkWC = 1;
         f.panels.txtLOft = f.panels.txtROft = "8";
         f.panels.txtLrl = f.panels.txtRrl = "99";
       },
       {{"Centr", "0", "100", "101"},
        {"Left", "2", "100"},
        {"Left", "6.5", "100"},
        {"Left", "11", "100"},
        {"Left", "14", "100"},
        {"Right", "2", "100"}},
       {"1.875:101.0*", "2.0:101.0", "5.0:101.0*", "6.5:100.0", "11.0:97.0", "14.0:0"},
       true},
      {"gutter in cutting meets the ground before its inner bottom corner",
       [](auto& f) {
         // The inner slope falls 2 per metre from (5, 100), while the ground falls 5 per metre
         // from (5, 100.2). They meet 0.2 / 3 = 0.067 beyond the edge, at level 99.867. The corner
         // at 5.15 is still inserted, but it lies past the meeting point and gets no level.
         f.panels.chkLG = 1;
         f.panels.txtDDrn[0] = "0.3";
         f.panels.txtWDrn[0] = f.panels.txtGSlp[0] = f.panels.txtGOSlp[0] = "0.5";
       },
       {{"Centr", "0", "101", "100"},
        {"Left", "2", "101"},
        {"Left", "5", "100.2"},
        {"Left", "5.2", "99.2"},
        {"Left", "8", "99"},
        {"Right", "2", "101"}},
       {"1.875:100.0*", "2.0:100.0", "5.0:100.0", "5.067:99.867*", "5.15:0*", "5.2:0", "8.0:0"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panels = fitting::Panels{};
    panels.txtLW = panels.txtRW = "5";
    panels.chkPer = 0;
    // Zero camber and shoulder heights keep the template flat; with any fall the hand-worked
    // levels would shift.
    panels.txtCamHt = panels.txtCamber = {"0", "0"};
    panels.chkLG = panels.chkRg = 0;
    c.set(*this);
    section(c.readings);
    ui.clear();
    ASSERT_TRUE(run()) << (ui.messages.empty() ? "" : ui.messages[0]);
    EXPECT_EQ(rows('L'), c.left);
    EXPECT_EQ(fit.side(0).completed, c.leftEnded);
  }
}

// The first right reading's step starts at the centre: a crossing between the centre and that
// reading is found there, not on the step from the last left reading.
TEST_F(MedianFitTest, FirstRightStepStartsAtTheCentre) {
  // The ground rises from 100 at the centre to 100.4 at 1, so it crosses the formation of 100.2 at
  // 0.5. The last left reading, at level 99, would put the crossing elsewhere if the step began
  // there.
  section({{"Centr", "0", "100", "100.2"},
           {"Left", "3", "99"},
           {"Right", "1", "100.4"},
           {"Right", "3", "100.4"}});
  ASSERT_TRUE(run());
  EXPECT_EQ(rows('R'), (std::vector<std::string>{"0.5:100.2*", "1.0:100.2", "1.875:100.2*", "3.0:100.2"}));
  EXPECT_EQ(fit.side(1).state, 'C');
  // The left ground only falls away from the formation and has no crossing, so the offset and
  // letter kept here belong to the right side.
  EXPECT_NEAR(vars.MeetOft, 0.5f, 1e-4);
  EXPECT_EQ(vars.SideLetter, 'R');
}

TEST_F(MedianFitTest, ExistingCarriagewaysKeepTheirGround) {
  panels.chkExCamWt = 1;
  panels.txtExCamWt = {"1.8", "1.8"};
  section({{"Centr", "0", "100", "100"},
           {"Left", "1.8", "99.96"},
           {"Left", "3", "99.9"},
           {"Right", "1.0", "99.98"},
           {"Right", "1.8", "99.96"},
           {"Right", "3.0", "99.84"}});
  ASSERT_TRUE(run());
  const fitting::WorkTable& t = fit.table();
  // The reading at 1.0 lies inside the existing width and the one at 1.8 on its edge; both must
  // keep their own ground as formation level.
  for (float x : {1.0f, 1.8f}) {
    const int r = rowAt('R', x);
    ASSERT_NE(r, 0) << x;
    EXPECT_DOUBLE_EQ(t[r].frl, t[r].grl) << x;
  }
  EXPECT_DOUBLE_EQ(t[rowAt('L', 1.8f)].frl, 99.96);
  // The carriageway edge between the right edge reading and the next takes the ground between
  // those two.
  const int corner = rowAt('R', 1.875f);
  ASSERT_NE(corner, 0);
  EXPECT_TRUE(t[corner].calc);
  // The ground falls 0.12 over the 1.2 m from 1.8 to 3.0, so at 1.875 it is 99.96 - 0.075 x 0.1 =
  // 99.9525.
  EXPECT_NEAR(t[corner].grl, 99.9525, 1e-4);
}

TEST_F(MedianFitTest, ShoulderBoxesMustHoldNumbers) {
  // The shoulder step reads its boxes strictly: a box the height mode left as typed stops it.
  panels.txtCamHt = {"0", "0"};
  // The text begins with a usable number, but the strict reading takes the whole box or nothing.
  panels.txtCamber = {"0.1m", "0.1"};
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.messages.back(), "Type mismatch");
}

// An inserted row is known by its Offset cell: a reading whose other cells carry the inserted
// colour is still a reading of the section.
TEST_F(MedianFitTest, InsertedRowsAreKnownByTheirOffsetCell) {
  section({{"Centr", "0", "100", "101"},
           {"Left", "2", "100"},
           {"Left", "6", "100"},
           {"Left", "12", "100"},
           {"Right", "2", "100"}});
  // Row 3 is the left reading at 6, coloured in columns 2 to 6 but not in column 1. If another
  // cell decided, the clearing would drop it and "6.0:100.5" would be missing below.
  for (int c = 2; c < 7; ++c) grid.setCellBackColor(3, c, fitting::kCalcColor);
  ASSERT_TRUE(run());
  EXPECT_EQ(rows('L'), (std::vector<std::string>{"1.875:101.0*", "2.0:101.0", "5.0:101.0*", "6.0:100.5",
                                                 "7.0:100.0*", "12.0:0"}));
}

// Worked numbers of the routines the fit and the gutter rows share.
TEST(MedianRoutines, WorkedMeetingPointAndInterpolation) {
  // One line runs from 100 to 100.4 and the other from 100.5 to 100.3 between offsets 2 and 4. The
  // gap goes from 0.5 to -0.1, so it closes after 0.5 / 0.6 of the 2 m, at 3.667 and level
  // 100.333.
  const fitting::Crossing m = fitting::crossingOf(2, 100, 100.5f, 4, 100.4, 100.3);
  EXPECT_EQ(lv(m.x), "3.667");
  EXPECT_EQ(lv(m.z), "100.333");

  forms::FlexGrid g(4, 8, 1, 1);
  fillGrid(g,
           {{"Centr", "0", "100", "100"}, {"Left", "2", "100"}, {"Left", "3", ""}, {"Left", "5", "101.5"}});
  // The routine works on the grid's current row, so that is set first. The empty ground at 3 lies
  // a third of the way from (2, 100) to (5, 101.5), which gives 100.5.
  g.setRow(3);
  fitting::gridGrl(g);
  EXPECT_EQ(g.textMatrix(3, 2), "100.5");
}

}  // namespace
}  // namespace fittingvariants
