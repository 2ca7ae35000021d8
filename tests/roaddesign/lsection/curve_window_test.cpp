// The vertical-curve window as the user meets it: opened from the grade-point window on its grid,
// curve lengths typed, Design, Save & Attach, the statement file, and the way back to the main
// window.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "../quantities/fixture.h"
#include "../section/backup_copy.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/lsection/frmcurve.h"
#include "roaddesign/lsection/frmfrl.h"
#include "roaddesign/lsection/frmirctables.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/gradepoints.h"
#include "roaddesign/lsection/vcurve.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;

namespace {

using lsection::PointKind;
using quantitiestest::Fields;
using quantitiestest::rowTexts;
using Texts = std::vector<std::string>;
namespace acol = lsection::acol;
namespace pcol = lsection::pcol;

// Chainages 00-900 to 01-100 every 25 m, formation level 50, each with a centre reading.
std::vector<quantitiestest::Section> sections() {
  // Gives nine sections, 900 to 1100 in steps of 25. The stored level of 50 lies far from the
  // grade line's 98 to 100, so a level that was attached cannot be mistaken for one that was there
  // before.
  std::vector<quantitiestest::Section> out;
  for (int m = 900; m <= 1100; m += 25) {
    float at = static_cast<float>(m);
    out.push_back({road::objG2().FToS(at), Fields{{"Grl", 40.0f}, {"Frl", 50.0f}}, {{"C", 0, 40, 50}}});
  }
  return out;
}

// The worked example's grade line: 2 % up to the apex at 1,000 m (level 100), then 1 % down.
const std::vector<lsection::GradePoint> kLine = {{"00-900", 2, 98}, {"01-000", -1, 100}, {"01-100", 0, 99}};

// Tests call open() for the two windows alone, or connect the hooks and go in through the main
// window. The windows live in the forms registry, so a reference from open() is good only until
// the next open() unloads that window.
class CurveWindow : public quantitiestest::QuantitiesFixture {
 protected:
  // The hooks outlive a test, so one left set would let a later test's button open a real window.
  // They are cleared before the base class takes the project down.
  void TearDown() override {
    frmFRL::curveWindowHook() = nullptr;
    frmLSect::frlWindowHook() = nullptr;
    frmMain::lsectWindowHook() = nullptr;
    frmMain::canalWindowHook() = nullptr;
    QuantitiesFixture::TearDown();
  }
  // The grade-point window on the stored grade line, and the curve window over it.
  frmCurve& open() {
    // A second call within a test keeps the project, and with it any design saved in the meantime.
    // That is how the tests see a stored design read back.
    if (!road::DbRoad.isOpen()) folder = openProject("P", sections());
    lsection::storeGradePoints(road::DbRoad, kLine);
    // Both windows are unloaded so that the calls below load them anew from the database.
    // Otherwise a later call would hand back the old window with its typed lengths.
    forms::unload<frmCurve>();
    forms::unload<frmFRL>();
    forms::ScriptedUi s;
    // The grade-point window is loaded first, its reference unused, because the curve window
    // builds its apex grid from that window's grid.
    forms::get<frmFRL>();
    return forms::get<frmCurve>();
  }
  // Curve lengths typed into the apex grid's Lvc. column from row 1, one a row, each cell
  // emptied first.
  static void typeLengths(frmCurve& w, const Texts& lengths) {
    // Row 1 is the first apex, which takes no curve, so callers pass an empty string for it: {"",
    // "100"} leaves row 1 empty and puts 100 m at apex 2, chainage 01-000.
    w.MSFG1->select(1, acol::Lvc, 1, acol::Lvc);
    for (const std::string& l : lengths) {
      // Typed digits are appended to what the cell holds, so without Delete a stored 100 followed
      // by 60 would read 10060. The Enter sent after the text moves to the next row.
      forms::sim::pressKey(w.MSFG1, forms::key::Delete);
      forms::sim::typeText(w.MSFG1, l + "\r");
    }
  }
  // One text for each chainage, with the level from both tables, such as "01-000 99.625 99.625".
  // An attach that reached just one of the tables shows as two different numbers.
  std::vector<std::string> levels() {
    std::vector<std::string> out;
    // The join gives one row a chainage because each section of the fixture has a single centre
    // reading. Ordering by the chainage text works here since the kilometres have two digits.
    dao::Recordset rs = road::DbRoad.openQuery(
        "Select LSect.Chn, LSect.Frl, CSect.Frl As C From LSect, CSect Where CSect.Chn = LSect.Chn Order By "
        "LSect.Chn");
    for (; !rs.eof(); rs.moveNext())
      out.push_back(rs.get("Chn").toText() + " " + rs.get("Frl").toText() + " " + rs.get("C").toText());
    return out;
  }

  fs::path folder;
};

TEST_F(CurveWindow, OpensOnTheGradePointGridWithTheStoredLengths) {
  frmCurve& w = open();
  EXPECT_EQ(w.caption(), "Vertical Curve Design.");
  EXPECT_EQ(w.lbl->caption(), "Enter Curve Interval :");
  EXPECT_EQ(w.cboCI->text(), "5");
  EXPECT_EQ(w.cboCI->listCount(), 5);
  EXPECT_EQ(rowTexts(*w.MSFG1, 0, 0, 6),
            (Texts{"Apex", "Chainage", "Dist.", "F.R.L.", "Grade", "Diff.", "Lvc."}));
  EXPECT_TRUE(w.MSFG1->cellFontBold(0, 4));
  EXPECT_EQ(w.MSFG1->rows(), 4) << "no apex for the grade-point grid's empty last row";
  EXPECT_EQ(rowTexts(*w.MSFG1, 1, 0, 6), (Texts{"1", "00-900", "--", "98", "", "", ""}));
  // Grade is the one that comes into the apex: (100 - 98) over 100 m is 2 %. Diff. is that less
  // the grade going out, 2 - (-1) = 3.
  EXPECT_EQ(rowTexts(*w.MSFG1, 2, 0, 6), (Texts{"2", "01-000", "100", "100", "2.0000", "3.00", ""}));
  // The last apex has a grade coming in, (99 - 100) over 100 m, but no following apex to give a
  // difference, so Diff. stays empty.
  EXPECT_EQ(rowTexts(*w.MSFG1, 3, 0, 6), (Texts{"3", "01-100", "100", "99", "-1.0000", "", ""}));
  EXPECT_EQ(rowTexts(*w.MSFG, 0, 0, 11), (Texts{"SNo", "Chainage", "Dist.", "Xn", "F.R.L.", "G1", "G2",
                                                "Lvc.", "Yn", "Final", "C.No", "G.R.L."}));
  EXPECT_EQ(rowTexts(*w.MSFG, 1, 0, 11), (Texts{"1", "", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(w.MSFG->rows(), 2);

  // A stored design: its lengths in the apex grid, its rows and kinds in the point grid.
  forms::ScriptedUi s;
  // The message has to be expected before the button is pressed, because the script answers it
  // while the press is still running.
  s.expect("Design complete...");
  typeLengths(w, {"", "100"});
  w.cmdDesign->press();
  w.cmdAttach->press();
  frmCurve& again = open();
  EXPECT_EQ(again.MSFG1->textMatrix(2, acol::Lvc), "100");
  EXPECT_EQ(again.MSFG1->textMatrix(1, acol::Lvc), "");
  // Heading, the first grade point, 21 curve points and the last grade point make 24. The curve of
  // 100 m runs 50 m either side of 01-000, from 00-950 to 01-050, and at 5 m that is 100 / 5 + 1
  // points.
  ASSERT_EQ(again.MSFG->rows(), 24);
  EXPECT_EQ(rowTexts(*again.MSFG, 1, 0, 11),
            (Texts{"1", "00-900", "0", "0", "98", "0", "0", "0", "0", "98", "", ""}));
  EXPECT_EQ(rowTexts(*again.MSFG, 12, 0, 11),
            (Texts{"12", "01-000", "5", "50", "100", "2", "-1", "100", "0.375", "99.625", "1", ""}));
  // Rows 2, 12, 22 and 23 are 00-950, 01-000, 01-050 and 01-100. Different columns are looked at
  // to show that the colour runs along the row; row 3, a plain curve point, keeps the window's
  // background.
  EXPECT_EQ(again.MSFG->cellBackColor(2, 1), lsection::kindColour(PointKind::S));
  EXPECT_EQ(again.MSFG->cellBackColor(12, 11), lsection::kindColour(PointKind::A));
  EXPECT_EQ(again.MSFG->cellBackColor(22, 5), lsection::kindColour(PointKind::E));
  EXPECT_EQ(again.MSFG->cellBackColor(23, 9), lsection::kindColour(PointKind::G));
  EXPECT_EQ(again.MSFG->cellBackColor(3, 1), forms::kWindowBackground);
  // The kinds are indexed by grid row, so index 1 is the first row under the heading.
  EXPECT_EQ(again.kinds()[1], PointKind::G);
}

TEST_F(CurveWindow, TheApexGridTakesOnlyWholeLengths) {
  struct Case {
    const char* what;
    int col;
    std::function<void(frmCurve&)> keys;
    std::string want;
  };
  // The text is captured by value because the returned function runs later, in the loop, after the
  // argument is gone.
  auto typed = [](std::string t) { return [t](frmCurve& w) { forms::sim::typeText(w.MSFG1, t); }; };
  const std::vector<Case> cases = {
      {"digits and Backspace", acol::Lvc, typed("120\b"), "12"},
      {"a letter or a point changes nothing", acol::Lvc, typed("4a.5"), "45"},
      {"Delete empties the cell", acol::Lvc,
       [](frmCurve& w) {
         forms::sim::typeText(w.MSFG1, "60");
         forms::sim::pressKey(w.MSFG1, forms::key::Delete);
       },
       ""},
      {"other columns take nothing", acol::Grade, typed("7\b"), "2.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reopening gives every case an empty Lvc., since nothing typed here is ever attached.
    frmCurve& w = open();
    w.show();
    w.MSFG1->select(2, c.col, 2, c.col);
    c.keys(w);
    EXPECT_EQ(w.MSFG1->textMatrix(2, c.col), c.want);
  }
  // Enter moves down, but not from the last row.
  frmCurve& w = open();
  w.MSFG1->select(1, acol::Lvc, 1, acol::Lvc);
  forms::sim::typeText(w.MSFG1, "1\r2\r3\r4\r");
  EXPECT_EQ(rowTexts(*w.MSFG1, 1, acol::Lvc, acol::Lvc), Texts{"1"});
  // Enter after the 3 finds no row below and stays, so the 4 is appended to the same cell and
  // makes 34.
  EXPECT_EQ(rowTexts(*w.MSFG1, 3, acol::Lvc, acol::Lvc), Texts{"34"});
  EXPECT_EQ(w.MSFG1->row(), 3);
}

TEST_F(CurveWindow, DesignFillsThePointGridOrSaysWhyNot) {
  frmCurve& w = open();
  {
    forms::ScriptedUi s;
    s.expect("Design complete...");
    typeLengths(w, {"", "100"});
    w.cmdDesign->press();
    EXPECT_EQ(s.shown(), Texts{"Design complete..."});
  }
  ASSERT_EQ(w.MSFG->rows(), 24);
  // Design writes F.R.L. and Yn with three decimals but Final without padding. F.R.L. is the level
  // on the incoming grade, 98 + 2 % of 50 m = 99, and Yn is 0 where the curve starts.
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 0, 10),
            (Texts{"2", "00-950", "50", "0", "99.000", "2", "-1", "100", "0.000", "99", "1"}));
  EXPECT_EQ(w.MSFG->cellBackColor(2, 1), lsection::kindColour(PointKind::S));
  EXPECT_EQ(w.MSFG->cellBackColor(2, 0), w.MSFG->backColorFixed()) << "the number column is not painted";
  EXPECT_EQ(w.kinds()[22], PointKind::E);

  struct Case {
    const char* what;
    std::function<void(frmCurve&)> set;
    std::string message;
    int rows;  // of the point grid after the design
  };
  // The cases run in order on one window and build on each other: a refused design keeps the rows
  // of the case before, so the last two still expect the 64 rows of the overlapping curves.
  // Changing the order changes the expected counts.
  const std::vector<Case> cases = {
      {"no interval chosen: the grid stays", [](frmCurve& f) { f.cboCI->setListIndex(-1); },
       lsection::kIntervalRefusal, 24},
      {"overlapping curves: shown, and named",
       [](frmCurve& f) {
         // Curves of 150 m reach 75 m either side: the first from 00-925 to 01-075, the second
         // from 01-025 to 01-175. Each has 150 / 5 + 1 = 31 points, and with the heading and the
         // first grade point that makes 64 rows.
         typeLengths(f, {"", "150", "150"});
       },
       "The curves at apex 2 (01-000) and apex 3 (01-100) overlap: the point at 01-025 lies before the point "
       "at 01-075 above it. Shorten their curve lengths and design again.",
       1 + 1 + 31 + 31},
      {"a chainage beyond the number range: the grid stays",
       [](frmCurve& f) { f.MSFG1->setTextMatrix(3, acol::Chn, "1E400"); },
       "Apex 3, Chainage: \"1E400\" is not a chainage (like 02-540). Nothing was designed.", 1 + 1 + 31 + 31},
      {"a curve at the first apex: the grid stays",
       [](frmCurve& f) {
         // Row 3 still holds the 1E400 of the case before, so this case also shows that apex 1 is
         // reported ahead of apex 3.
         typeLengths(f, {"60", "", ""});
       },
       "Apex 1 (00-900) starts the grade line: no grade comes into it, so it takes no vertical curve. Empty "
       "its Lvc. and design again.",
       1 + 1 + 31 + 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(w);
    forms::ScriptedUi s;
    s.expect(c.message);
    w.cmdDesign->press();
    EXPECT_EQ(s.shown(), Texts{c.message});
    EXPECT_EQ(w.MSFG->rows(), c.rows);
    // Puts back the 5 m interval that the first case removed. Without it the later designs would
    // be refused for want of an interval.
    w.cboCI->setListIndex(4);
  }
}

// A curve length Design cannot use is refused naming its apex and cell, which becomes current;
// the point grid keeps what it showed, and Save & Attach takes no point grid but one worked out
// from the apex grid and interval as they stand, or the stored design as it was shown.
TEST_F(CurveWindow, SaveAndAttachTakesOnlyADesignOfTheGridAsItStands) {
  // A stored design of one curve, then formation levels that differ from it.
  {
    frmCurve& w = open();
    forms::ScriptedUi s;
    s.expect("Design complete...");
    typeLengths(w, {"", "100"});
    w.cmdDesign->press();
    w.cmdAttach->press();
  }
  // 90.7 lies nowhere on the grade line, so an attach is visible in whichever table it reaches.
  auto levelsTyped = [] {
    road::DbRoad.execute("Update LSect Set Frl = 90.7");
    road::DbRoad.execute("Update CSect Set Frl = 90.7");
  };
  const std::string storedDesign = "Select * From VCur Order By SNo";
  // Flattens all fields of all rows into one text, so a single comparison notices a changed value
  // as well as an added or missing row.
  auto table = [](const std::string& sql) {
    std::string out;
    for (dao::Recordset q = road::DbRoad.openQuery(sql); !q.eof(); q.moveNext()) {
      for (size_t i = 0; i < q.fields().size(); ++i) out += q.get(static_cast<int>(i)).toText() + " ";
      out += ";";
    }
    return out;
  };
  const std::string design = table(storedDesign);
  const Texts typed(9, "");
  // A refused attach must leave two things alone: the stored design, compared with the copy taken
  // above, and the 90.7 in both level tables.
  auto unchanged = [&] {
    EXPECT_EQ(table(storedDesign), design);
    for (const std::string& l : levels()) EXPECT_TRUE(l.ends_with(" 90.7 90.7")) << l;
  };

  // The way: a length of eleven digits, Design, then Save & Attach.
  levelsTyped();
  frmCurve& w = open();
  const Texts shown = rowTexts(*w.MSFG, 12, 0, 11);
  w.MSFG1->select(2, acol::Lvc, 2, acol::Lvc);
  // The cell holds the stored 100, which would otherwise stand in front of the eleven digits.
  forms::sim::pressKey(w.MSFG1, forms::key::Delete);
  forms::sim::typeText(w.MSFG1, "99999999999");
  // Moves the current cell away from the faulty one, so that finding it back at row 2, Lvc. after
  // the refusal proves that Design moved it.
  w.MSFG1->select(1, acol::Chn, 1, acol::Chn);
  {
    forms::ScriptedUi s;
    const std::string refusal =
        "Apex 2 (01-000), Lvc.: \"99999999999\" is not a curve length (whole metres up to 32767). Nothing "
        "was designed.";
    s.expect(refusal);
    w.cmdDesign->press();
    EXPECT_EQ(s.shown(), Texts{refusal});
  }
  EXPECT_EQ(w.MSFG1->row(), 2);
  EXPECT_EQ(w.MSFG1->col(), acol::Lvc);
  EXPECT_EQ(w.MSFG->rows(), 24) << "the stored design stays shown";
  EXPECT_EQ(rowTexts(*w.MSFG, 12, 0, 11), shown);
  {
    forms::ScriptedUi s;
    // The point grid still shows the stored design, but the apex grid no longer holds the lengths
    // it was made from, so attaching is refused too.
    s.expect(lsection::kDesignFirst);
    w.cmdAttach->press();
    EXPECT_EQ(s.shown(), Texts{lsection::kDesignFirst});
  }
  unchanged();

  // Each way the point grid stops being the apex grid's design, then Save & Attach.
  struct Case {
    const char* what;
    std::function<void(frmCurve&, forms::ScriptedUi&)> before;
    bool attached;
  };
  const std::vector<Case> cases = {
      {"the stored design shown unchanged", [](frmCurve&, forms::ScriptedUi&) {}, true},
      {"a length typed and taken back",
       [](frmCurve& f, forms::ScriptedUi&) {
         // The cell passes through 1000 and ends at 100, as stored. It still attaches, so what
         // counts is what the grid holds now and not that keys were pressed in it.
         typeLengths(f, {"", "1000\b"});
       },
       true},
      {"a length typed",
       [](frmCurve& f, forms::ScriptedUi&) {
         typeLengths(f, {"", "60"});
       },
       false},
      {"a length deleted",
       [](frmCurve& f, forms::ScriptedUi&) {
         f.MSFG1->select(2, acol::Lvc, 2, acol::Lvc);
         forms::sim::pressKey(f.MSFG1, forms::key::Delete);
       },
       false},
      {"another interval", [](frmCurve& f, forms::ScriptedUi&) { f.cboCI->setListIndex(1); }, false},
      {"a refused design, the lengths as they were",
       [](frmCurve& f, forms::ScriptedUi& s) {
         // The level is put back to 99 afterwards, so the apex grid reads as it did when opened.
         // The refused Design alone is what stops the attach.
         f.MSFG1->setTextMatrix(3, acol::Frl, "abc");
         s.expect("Apex 3 (01-100), F.R.L.: \"abc\" holds no number; it must be a level*");
         f.cmdDesign->press();
         f.MSFG1->setTextMatrix(3, acol::Frl, "99");
       },
       false},
      {"a new design, then another length",
       [](frmCurve& f, forms::ScriptedUi& s) {
         // The second typing returns to the stored length of 100, yet the point grid shows the
         // design for 60 m, so the two do not belong together.
         typeLengths(f, {"", "60"});
         s.expect("Design complete...");
         f.cmdDesign->press();
         typeLengths(f, {"", "100"});
       },
       false},
      {"a new design of the lengths as they stand",
       [](frmCurve& f, forms::ScriptedUi& s) {
         // Keep this case last: it saves a design at another interval, and a refused case after it
         // would then fail the comparison with the copy of the first design.
         f.cboCI->setListIndex(1);
         s.expect("Design complete...");
         f.cmdDesign->press();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier attached case has written the design's levels, so they are set back to 90.7
    // before each case.
    levelsTyped();
    frmCurve& f = open();
    forms::ScriptedUi s;
    c.before(f, s);
    if (!c.attached) s.expect(lsection::kDesignFirst);
    f.cmdAttach->press();
    if (!c.attached) {
      // Some cases have already shown messages of their own, so the last one is what tells about
      // the attach.
      EXPECT_EQ(s.shown().back(), lsection::kDesignFirst);
      unchanged();
    } else {
      // Index 4 is the fifth chainage, 01-000. Its level is 99.625 at either interval, because the
      // offset there depends on the grades and the curve length and not on the spacing of the
      // points.
      EXPECT_EQ(levels().at(4), "01-000 99.625 99.625") << "the design attached";
    }
  }
}

// Every attached level is rounded to the main window's Round Figer, which takes typed text: one
// that is no number by the one rule ("5mm" is no step of 5 m) is refused by name and nothing is
// saved or attached.
TEST_F(CurveWindow, SaveAndAttachRefusesARoundingStepThatIsNoNumber) {
  frmCurve& w = open();
  road::DbRoad.execute("Update LSect Set Frl = 90.7");
  road::DbRoad.execute("Update CSect Set Frl = 90.7");
  const Texts before = levels();
  frmMain& m = forms::get<frmMain>();
  forms::ScriptedUi s;
  s.expect("Design complete...");
  typeLengths(w, {"", "100"});
  w.cmdDesign->press();
  const std::string says = "a rounding step of levels (0 for none, or 0.001 to 1 m)";
  // The first three texts are not numbers by the rule, although a lenient reading such as Val
  // would make 5 of the first and 26 of the second. The last one is a number but outside the
  // range, so its message is worded differently.
  for (const auto& [step, refusal] : std::vector<std::pair<std::string, std::string>>{
           {"5mm", "Round Figer: \"5mm\" is not a number; it must be " + says + "."},
           {"&H1A", "Round Figer: \"&H1A\" is not a number; it must be " + says + "."},
           {"0,005", "Round Figer: \"0,005\" *"},
           {"1e38", "Round Figer: \"1e38\" is not " + says + "."}}) {
    SCOPED_TRACE(step);
    m.cboRound->setText(step);
    s.expect(refusal.ends_with("*") ? refusal : refusal + " Nothing was saved.");
    w.cmdAttach->press();
    EXPECT_TRUE(s.scriptDone());
    // Checks the ending for the "0,005" case as well, whose expected text stops at a wildcard.
    EXPECT_TRUE(s.shown().back().ends_with(" Nothing was saved."));
    EXPECT_EQ(levels(), before);
    dao::Recordset stored = road::DbRoad.openQuery("Select Count(*) From VCur");
    EXPECT_EQ(stored.get(0).toText(), "0") << "no design saved";
  }
  // The design made before the refusals is still good: correcting the step is enough and Design
  // need not be pressed again. A refused Design, by contrast, does end the right to attach.
  m.cboRound->setText("0.01");
  w.cmdAttach->press();
  EXPECT_NE(levels(), before);
}

// From the main window's L-Sect through "FRL Calculations" and "&VCurve": a design saved and
// attached; the main window shows its chainage's new level when the windows close.
TEST_F(CurveWindow, SaveAndAttachReachesTheMainWindow) {
  connectLSectWindow();
  connectFRLWindow();
  connectCurveWindow();
  folder = openProject("P", sections());
  lsection::storeGradePoints(road::DbRoad, kLine);
  frmMain& m = forms::get<frmMain>();
  m.cboRound->setText("0.01");
  // The main window is put on 00-975 first, so that its table has a level on screen which the
  // attach must change.
  m.lstChn->setListIndex(m.lstChn->indexOf("00-975"));
  m.lstChn_DblClick();
  ASSERT_EQ(m.txtChn->text(), "00-975");

  forms::ScriptedUi s;
  // The handlers run nested when their windows open, whatever order they are registered in. Each
  // press that opens a window returns after that window has closed, so the exit presses unwind
  // from the curve window outwards.
  s.onModal<frmCurve>([&](frmCurve& w) {
    EXPECT_EQ(w.MSFG1->rows(), 4);
    typeLengths(w, {"", "100"});
    w.cmdDesign->press();
    w.cmdAttach->press();
    w.cmdClose->press();
  });
  s.onModal<frmFRL>([&](frmFRL& w) {
    EXPECT_TRUE(w.cmdVCurve->isEnabled());
    w.cmdVCurve->press();
    w.cmdexit->press();
  });
  s.onModal<frmLSect>([&](frmLSect& w) {
    w.cmdFRL->press();
    w.cmdexit->press();
  });
  s.expect("Design complete...");
  m.cmdLSect->press();
  EXPECT_EQ(s.modals(), (Texts{"frmLSect", "frmFRL", "frmCurve"}));
  EXPECT_EQ(s.shown(), Texts{"Design complete..."}) << "Save & Attach says nothing on success";
  EXPECT_FALSE(forms::isLoaded<frmCurve>());
  // Finals 98 ... 99.406 at 00-975 (to 0.01: 99.41), 99.625 at the apex (a half: to the even
  // 99.62), 99.5 at 01-050, 99.25 on the grade.
  EXPECT_EQ(levels(), (Texts{"00-900 98 98", "00-925 98.5 98.5", "00-950 99 99", "00-975 99.41 99.41",
                             "01-000 99.62 99.62", "01-025 99.66 99.66", "01-050 99.5 99.5",
                             "01-075 99.25 99.25", "01-100 99 99"}));
  EXPECT_EQ(vb::Val(m.MSFG->textMatrix(1, 3)), 99.41) << "the attached level is on screen";
}

// A backup copied over the project file while the vertical-curve window is open (or before it
// opens, so that its reading of the stored design is refused): said once by this window, and not
// again by the refill of the longitudinal-section table as the windows close.
TEST_F(CurveWindow, ARefusalOfTheProjectFileIsSaidOnceAsTheWindowsClose) {
  connectLSectWindow();
  connectFRLWindow();
  connectCurveWindow();
  for (const bool atOpening : {false, true}) {
    SCOPED_TRACE(atOpening ? "the backup in before the window opens" : "Save & Attach refused");
    // The windows of the first pass go before the project they read from is closed. The second
    // pass uses another project name and so a database file of its own.
    forms::unloadAll();
    road::closeProject();
    folder = openProject(atOpening ? "Q" : "P", sections());
    lsection::storeGradePoints(road::DbRoad, kLine);
    const fs::path file = folder / "Road.mdb";
    std::string backup;
    // The bytes are kept in backup so that the end of the pass can compare the file with them.
    auto backupIn = [&] {
      backup = sectiontest::olderBackup(road::DbRoad, file, "01-100");
      sectiontest::copyOverInPlace(file, backup);
    };
    forms::ScriptedUi s;
    s.onModal<frmCurve>([&](frmCurve& w) {
      if (!atOpening) {
        typeLengths(w, {"", "100"});
        w.cmdDesign->press();
        // The file is replaced between Design and Save & Attach, so the design itself succeeds and
        // the attach is the first step to be refused.
        backupIn();
        w.cmdAttach->press();
      }
      w.cmdClose->press();
    });
    s.onModal<frmFRL>([&](frmFRL& w) {
      if (atOpening) backupIn();
      w.cmdVCurve->press();
      w.cmdexit->press();
    });
    s.onModal<frmLSect>([](frmLSect& w) {
      w.cmdFRL->press();
      w.cmdexit->press();
    });
    Texts said;
    if (!atOpening) said.push_back("Design complete...");
    // The refusal is listed once, and the same list serves as script and as expected result. A
    // second telling during the closing of the windows would make the shown messages longer than
    // this list.
    said.push_back(sectiontest::kReplacedRefusal);
    for (const std::string& m : said) s.expect(m);
    forms::get<frmMain>().cmdLSect->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(s.shown(), said);
    EXPECT_EQ(s.modals(), (Texts{"frmLSect", "frmFRL", "frmCurve"}));
    EXPECT_EQ(sectiontest::bytesSeenOutside(file), backup)
        << "the backup is in place, written over by nothing";
  }
}

TEST_F(CurveWindow, ExportWritesTheStatement) {
  frmCurve& w = open();
  // The quotes in the name are there for the CSV rule that a quote inside a quoted field is
  // doubled.
  forms::get<frmMain>().txPName->setText("NH \"4\" Widening");
  forms::ScriptedUi s;
  typeLengths(w, {"", "100"});
  s.expect("Design complete...");
  w.cmdDesign->press();
  // The curve points only, as in a design of one curve without grade points.
  w.MSFG->removeItem(23);
  // The higher row was removed first; after removing row 1, the point 01-100 would have moved up
  // to row 22 and index 23 would no longer exist.
  w.MSFG->removeItem(1);
  const fs::path file = fs::path(road::PrjPath) / "VCurve.csv";
  s.expect("File " + file.string() + " is Generated");
  w.cmdExport->press();
  EXPECT_EQ(s.shown().back(), "File " + file.string() + " is Generated");
  EXPECT_FALSE(w.pbr1->visibleFlag());
  const std::string text = readFile(file);
  std::vector<std::string> lines;
  // Counts just what ends in a line break, so a last line without one would be missing from the
  // list.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  // Two title lines, the column headings and 21 curve points. The numbers in the first column
  // start at 2 because removing rows does not renumber the grid.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "no closing empty line";
  EXPECT_EQ(lines[0], "\"Name of Work : NH \"\"4\"\" Widening\"");
  EXPECT_EQ(lines[1], "Vertival Curve Stament");
  EXPECT_EQ(lines[2], "SNo,Chainage,Dist.,Xn,F.R.L.,G1,G2,Lvc.,Yn,Final,C.No,G.R.L.,");
  EXPECT_EQ(lines[3], "2,00-950,50,0,99.000,2,-1,100,0.000,99,1,,");
  // Yn follows the parabola (G1 - G2) / 100 * Xn * Xn / (2 * Lvc.): 0.03 * 10000 / 200 = 1.5. It
  // is taken from the incoming grade carried on past the apex, 101, which gives 99.5.
  EXPECT_EQ(lines[23], "22,01-050,5,100,101.000,2,-1,100,1.500,99.5,1,,");
}

TEST_F(CurveWindow, AnEmptyRowOpensInThePointGrid) {
  frmCurve& w = open();
  forms::ScriptedUi s;
  s.expect("Design complete...");
  typeLengths(w, {"", "100"});
  w.cmdDesign->press();
  int r = 2;
  // Opens an empty row at 2 and moves 00-950 and everything below it down by one. Texts, colours,
  // kinds and the numbers in the first column must all move together.
  w.inrw(r);
  ASSERT_EQ(w.MSFG->rows(), 25);
  EXPECT_EQ(rowTexts(*w.MSFG, 2, 0, 2), (Texts{"2", "", ""}));
  // The new row stands where the coloured 00-950 was and must not take over its colour.
  EXPECT_EQ(w.MSFG->cellBackColor(2, 1), forms::kWindowBackground);
  EXPECT_EQ(rowTexts(*w.MSFG, 3, 0, 2), (Texts{"3", "00-950", "50"}));
  EXPECT_EQ(w.MSFG->cellBackColor(3, 1), lsection::kindColour(PointKind::S));
  EXPECT_EQ(w.kinds()[3], PointKind::S);
  EXPECT_EQ(w.kinds()[24], PointKind::G);
  EXPECT_EQ(w.MSFG->textMatrix(24, 0), "24");
}

// Needs no project or database, so it is a plain test that creates the window itself and runs its
// load step by hand.
TEST(IrcTables, TheFixedTableOfMinimumLengths) {
  frmIRCTables w;
  w.runLoad();
  EXPECT_EQ(w.caption(), "IRC-Tables");
  EXPECT_EQ(w.Label1->caption(), "Minimum Length of VERTICAL CURVE.");
  // Two heading rows, which stay fixed, and six design speeds.
  EXPECT_EQ(w.MSFG1->rows(), 8);
  EXPECT_EQ(w.MSFG1->fixedRows(), 2);
  EXPECT_EQ(rowTexts(*w.MSFG1, 0, 0, 2), (Texts{"Design Speed", "Provide Curve for grade", "Min. Length"}));
  EXPECT_EQ(rowTexts(*w.MSFG1, 1, 0, 2), (Texts{"(Km/h)", "Change(%) exceeding", "(Meter)"}));
  EXPECT_EQ(rowTexts(*w.MSFG1, 4, 0, 2), (Texts{"50", "1.0", "30"}));
  EXPECT_EQ(rowTexts(*w.MSFG1, 7, 0, 2), (Texts{"100", "0.5", "60"}));
  EXPECT_EQ(w.MSFG1->colWidth(0), 1000);
}

}  // namespace
