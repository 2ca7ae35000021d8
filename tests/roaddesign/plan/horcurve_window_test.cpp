// The horizontal-curve window through the scripted Ui, opened from the tools window: the records
// seeded from the plan, Calculate with its refusals, the hand-over to the setting-out tables, the
// record commands, the moves and the key filters.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/plan/alignment.h"
#include "roaddesign/plan/frmdesign.h"
#include "roaddesign/plan/frmhorcurve.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/helpwin/helpwin.h"
#include "shared/schema/schema.h"

namespace plantest {
namespace {

using Texts = std::vector<std::string>;

// Apex 2 at 00-540 with back bearing 10 (fore bearing 190 at apex 1) and fore bearing 250.
const std::vector<Apex> kWorkedPlan{{"1", "00-000", 190}, {"2", "00-540", 250}, {"3", "01-000", 300}};
// Curves at 00-500 (B.B. 210, F.B. 100, deflection 70) and 01-250 (280, 60, 40).
const std::vector<Apex> kFourApexes{
    {"1", "00-000", 30}, {"2", "00-500", 100}, {"3", "01-250", 60}, {"4", "02-000", 200}};

// The window is modal, so a test cannot open it and then go on. It scripts the messages it
// expects, hands its steps to open as a function, and looks at the stored curves once open has
// returned.
class CurveWindow : public PlanFixture {
 protected:
  // Opens the window with the tools window's "Horizontal Curve" and runs f on it; the window is
  // closed afterwards when f has not closed it.
  static void open(forms::ScriptedUi& s, const std::function<void(frmHorCurve&)>& f) {
    // Registered before the button is pressed, since the press returns when the window is closed
    // again. The handler keeps its own copy of f.
    s.onModal<frmHorCurve>([f](frmHorCurve& w) {
      f(w);
      // Pressing Exit on a window that f has already closed would use a window that is gone.
      if (forms::isLoaded<frmHorCurve>()) w.cmdexit->press();
    });
    frmTools& tools = forms::get<frmTools>();
    // A failed assertion leaves this function but not the test that called it.
    ASSERT_TRUE(tools.cmdHor->isEnabled());
    tools.cmdHor->press();
  }
  // Empties the box and sends the text key by key, so the key filter of the box applies. Tests
  // that need a text the filter would stop call setText instead.
  static void type(forms::TextBox* box, std::string_view text) {
    box->setText("");
    forms::sim::typeText(box, text);
  }
  // Curve number, radius, apex chainage, back and fore bearings, speed, deviation angle.
  static Texts record(const frmHorCurve& w) {
    return {w.txtCNo->text(), w.txtRadius->text(), w.txtApexChn->text(), w.txtFB1->text(),
            w.txtFB2->text(), w.txtV->text(),      w.lblAngle->caption()};
  }
  // Ls, S, Ts, Es, phi, deltaC, Lc, K, Xc, Yc, start, end, new end.
  static Texts results(const frmHorCurve& w) {
    // The order here is the order of kWorkedResults; a label added or moved must be changed in
    // both.
    Texts out;
    for (const forms::Label* l : {w.lblLs, w.lblS, w.lblTs, w.lblEs, w.lblThita, w.lblDc, w.lblLc, w.lblK,
                                  w.lblXc, w.lblYc, w.lblSC, w.lblEC, w.lblNC})
      out.push_back(l->caption());
    return out;
  }
  // Rows "CNo|Apex|Chn1|Chn2|Chn3|Rads|BB|FB|Sped|Delt|Ls|Aof" in table order.
  static Texts storedCurves() {
    // Null gives an empty text, so a curve that was seeded but not yet calculated shows "||||"
    // where its three chainages belong.
    Texts out;
    dao::Recordset q = road::DbRoad.openQuery(
        "SELECT CNo, Apex, Chn1, Chn2, Chn3, Rads, BB, FB, Sped, Delt, Ls, Aof FROM HCur ORDER BY rowid");
    for (; !q.eof(); q.moveNext()) {
      std::string line;
      for (int i = 0; i < static_cast<int>(q.fields().size()); ++i)
        line += (i ? "|" : "") + q.get(i).toText();
      out.push_back(line);
    }
    return out;
  }
  // One field of every record, in table order.
  static Texts column(const std::string& field) {
    // The field name is joined into the SQL because a column name cannot be a parameter.
    Texts out;
    dao::Recordset q = road::DbRoad.openQuery("SELECT " + field + " FROM HCur ORDER BY rowid");
    for (; !q.eof(); q.moveNext()) out.push_back(q.get(0).toText());
    return out;
  }
  // Edit, radius and speed typed, Calculate.
  static void calculate(frmHorCurve& w, std::string_view radius, std::string_view speed) {
    // The boxes are locked outside edit mode. Edit is pressed just when needed, so the function
    // can be called several times during one edit.
    if (!w.editMode()) w.cmdEdit->press();
    type(w.txtRadius, radius);
    type(w.txtV, speed);
    w.cmdcal->press();
  }
  // Radius 150, 40 km/h, deviation 60. Ls is 2.15*40*40/150 = 22.933. The curve starts at 540 -
  // 98.154 = 441.846 and ends at 540 + 98.154 = 638.154, Ts being 98.154. The new end is measured
  // along the curve: 441.846 + 22.933 + 134.145 + 22.933, which is 621.858 before rounding.
  const Texts kWorkedResults{"22.933", "0.146",  "98.154", "23.374",  "4.380",   "51.239", "134.145",
                             "11.467", "22.933", "0.584",  "441.846", "638.154", "621.858"};
};

// Follows one curve from the seeded record through Calculate, hand-over and Save to its display
// from the table. The values of a reloaded record are shown but do not count as a calculation, so
// the second Design Table is refused.
TEST_F(CurveWindow, WorkedExampleCalculatedHandedOverSavedAndShownAgain) {
  forms::ScriptedUi s;
  openPlanProject(kWorkedPlan);
  std::vector<plan::CurveHandOver> handed;
  // Takes the place of the handler the fixture connected, so what is handed over can be examined
  // here.
  frmHorCurve::designTableHook() = [&handed](const plan::CurveHandOver& h) { handed.push_back(h); };
  // The two messages in the order they come: the step past the only record, then Design Table on
  // the reloaded record.
  s.expect("This is Last Record..");
  s.expect("Press Calculate 1st...");
  open(s, [this](frmHorCurve& w) {
    EXPECT_EQ(w.caption(), "Horizontal Curve Design.");
    EXPECT_EQ(w.width(), 701);
    EXPECT_EQ(w.height(), 431);
    // The apex's curve as seeded: the plan window's radius and speed.
    EXPECT_EQ(record(w), (Texts{"1", "100", "00-540", "10", "250", "60", "60"}));
    EXPECT_FALSE(w.editMode());
    EXPECT_FALSE(w.txtRadius->isEnabled());
    EXPECT_FALSE(w.cmdcal->visibleFlag());
    EXPECT_FALSE(w.cmdDesign->visibleFlag());
    EXPECT_EQ(w.chkLsFormula->value(), 1);
    for (const forms::Label* hidden : {w.lblXc, w.lblYc, w.lblNC}) EXPECT_FALSE(hidden->visibleFlag());

    w.cmdEdit->press();
    EXPECT_TRUE(w.editMode());
    EXPECT_FALSE(w.fraNEDX->visibleFlag());
    EXPECT_FALSE(w.fraRec->visibleFlag());
    for (const forms::TextBox* t :
         {w.txtApexChn, w.txtCNo, w.txtFB1, w.txtFB2, w.txtNCam, w.txtRadius, w.txtRW, w.txtV})
      EXPECT_TRUE(t->isEnabled());
    calculate(w, "150", "40");
    // The back bearing 10 turned round is 190, the direction of the incoming line, and 250 - 190 =
    // 60.
    EXPECT_EQ(w.lblAngle->caption(), "60");
    EXPECT_EQ(results(w), kWorkedResults);
    EXPECT_TRUE(w.cmdDesign->visibleFlag());
    w.cmdDesign->press();

    // With the box cleared, 2.15*V*V/R no longer counts and Ls falls to 13.187. It is ticked again
    // and recalculated before Save, so the first results are the ones stored.
    w.chkLsFormula->setValue(0);
    w.cmdcal->press();
    EXPECT_EQ(w.lblLs->caption(), "13.187");
    w.chkLsFormula->setValue(1);
    w.cmdcal->press();

    w.cmdSave->press();
    EXPECT_FALSE(w.editMode());
    // Past the only record and back: the stored values in their shortest texts.
    w.cmdRec[2].press();
    // The step before went past the end, so this one comes back to the same record and loads it
    // from the table.
    w.cmdRec[1].press();
    EXPECT_EQ(w.lblSC->caption(), "441.846");
    EXPECT_EQ(w.lblThita->caption(), "4.38");
    EXPECT_EQ(w.lblLs->caption(), "22.933");
    EXPECT_EQ(record(w), (Texts{"1", "150", "00-540", "10", "250", "40", "60"}));
    w.cmdDesign->press();
  });
  // One hand-over from two presses: the one after reloading was stopped.
  ASSERT_EQ(handed.size(), 1u);
  // The value agrees with V*V/(225*R): 1600/33750 = 0.04741, in percent 4.741.
  EXPECT_EQ(handed[0].superElevation, "4.741");
  EXPECT_EQ(handed[0].longChord, "129.719");
  EXPECT_EQ(handed[0].radius, "150");
  EXPECT_EQ(handed[0].start, "441.846");
  // Mirror ticked in the main window: twice the left carriageway width; its left camber.
  EXPECT_EQ(handed[0].carriageway, "3.75");
  EXPECT_EQ(handed[0].normalCamber, "3");
  // The three chainages after the apex are start, end and new end. The last two values are Ls and
  // phi.
  EXPECT_EQ(storedCurves(), (Texts{"1|00-540|441.846|638.154|621.858|150|10|250|40|60|22.933|4.38"}));
  EXPECT_FALSE(forms::isLoaded<frmPlan>()) << "the plan window read for the seeding is closed again";
}

// Each case starts from a good calculation, spoils it, and expects empty results, the focus on the
// box to correct and no hand-over. The angle tells how far Calculate came: a bad radius stops it
// before the angle is shown, the other refusals come after.
TEST_F(CurveWindow, RefusedCalculationsEmptyTheResultsAndFocusTheBox) {
  forms::ScriptedUi s;
  openPlanProject(kWorkedPlan);
  struct Case {
    std::string radius, fore, speed;
    const char* message;
    std::string angle;  // shown all the same
    // A pointer to the member, because the table is built before there is a window whose box it
    // could name.
    forms::TextBox* frmHorCurve::*focus;
  };
  // Deviations of 0 (190 against 190) and 180 (10 against 190) are both refused. For 50 m at 60
  // km/h, Ls is at least 2.15*3600/50 = 154.8 m; each transition then turns 154.8/100 radians,
  // about 89 degrees, far more than the 60 available. For 300 m it is 25.8 m and about 2.5 degrees
  // each, too much for a deviation of 2.
  const std::vector<Case> cases{
      {"9.99", "250", "40", "Radius is invalid...", "", &frmHorCurve::txtRadius},
      {"150", "250", "0.4", "Velocity is invalid...", "60", &frmHorCurve::txtV},
      {"150", "190", "40", "Deviation Angle is invalid...", "0", &frmHorCurve::txtFB1},
      {"150", "10", "40", "Deviation Angle is invalid...", "180", &frmHorCurve::txtFB1},
      {"50", "250", "60", "Transition Length is too long for this Deviation Angle, Increase the Radius...",
       "60", &frmHorCurve::txtRadius},
      {"300", "188", "60", "Transition Length is too long for this Deviation Angle, Increase the Radius...",
       "2", &frmHorCurve::txtRadius},
  };
  frmHorCurve::designTableHook() = [](const plan::CurveHandOver&) { ADD_FAILURE() << "handed over"; };
  // Two messages per case: the refusal, then the answer to Design Table. The pair added below
  // belongs to the formula check at the end of the test.
  for (const Case& c : cases) s.expect(c.message).expect("Press Calculate 1st...");
  s.expect("Transition Length is too long for this Deviation Angle, Increase the Radius...")
      .expect("Press Calculate 1st...");
  open(s, [&](frmHorCurve& w) {
    // Fills the results once, so that the first case has something to lose.
    calculate(w, "150", "40");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message + std::string(" ") + c.radius + " " + c.fore + " " + c.speed);
      // Typed before calculate, which presses the button as its last step, so the three values are
      // judged together.
      type(w.txtFB2, c.fore);
      calculate(w, c.radius, c.speed);
      EXPECT_EQ(w.lblAngle->caption(), c.angle);
      // As many empty texts as there are result labels.
      EXPECT_EQ(results(w), Texts(kWorkedResults.size()));
      EXPECT_EQ(w.focusWidget(), w.*c.focus);
      w.cmdDesign->press();
      // Goes back to the good bearing and calculates, which also shows that a refusal does not
      // block later calculations.
      type(w.txtFB2, "250");
      calculate(w, "150", "40");
      EXPECT_EQ(results(w), kWorkedResults);
    }
    // Ticking "Check Ls=2.15*V*V/R also" alone makes 20 km/h on 20 m turn more in its transitions
    // than the deviation: no box changed, yet the last results are gone and not handed over.
    w.chkLsFormula->setValue(0);
    calculate(w, "20", "20");
    EXPECT_TRUE(w.designCurrent());
    // 2.15*20*20/20 gives 43 m, and 43/40 radians is about 62 degrees for each transition, 123
    // together against a deviation of 60.
    w.chkLsFormula->setValue(1);
    w.cmdcal->press();
    EXPECT_EQ(w.lblAngle->caption(), "60");
    EXPECT_EQ(results(w), Texts(kWorkedResults.size()));
    w.cmdDesign->press();
    // The least radius, on a speed whose transitions fit.
    w.chkLsFormula->setValue(0);
    calculate(w, "10", "10");
    // Exactly 10 is taken, while 9.99 was refused above.
    EXPECT_EQ(w.design().radius, 10.0f);
    EXPECT_TRUE(w.designCurrent());
  });
}

// Save stores what Calculate takes, with the results worked out from the boxes as they stand:
// a box Calculate refuses (named by the box that holds the bad text), an apex chainage that is no
// chainage, results of other boxes, or a curve that would begin or end off the road are named and
// nothing is stored, the window staying in edit mode on the box. The curve number is checked
// always. A record saved as it was shown, a seeded one too, saves as before.
TEST_F(CurveWindow, SaveRefusesWhatCalculateRefusesAndResultsNotWorkedOut) {
  // The cases run one after the other in a single window. Refused ones leave the table as it was;
  // the two that are saved come last, so the final check sees the calculated curve.
  forms::ScriptedUi s;
  openPlanProject(kWorkedPlan);
  const std::string none = " Nothing was saved.";
  const std::string radius = "Radius of Curve(Rc) \"";
  const std::string noNumber = "\" is not a number the project can store (at most 3.4E+38 either way).";
  const std::string holdsNone =
      "\" holds no number; it must be a number the project can store (at most 3.4E+38 either way).";
  const std::string numberAndMore =
      "\" is not a number; it must be a number the project can store (at most 3.4E+38 either way).";
  const std::string noBearing = "\" is not a bearing (from 0 to less than 360 degrees).";
  const std::string offTheRoad =
      ": a curve must begin and end on the road, between chainage 00-000 and 9999-999.999 (below 10,000 "
      "km). The radius is too large for the apex chainage.";
  const std::string digits41 = "1" + std::string(40, '0');
  using Act = std::function<void(frmHorCurve&)>;
  // A refusal without a focus box is one that concerns the calculation as a whole and not a single
  // text.
  struct Case {
    const char* what;
    Act act;              // after Edit on the seeded record
    std::string refusal;  // empty: saved
    forms::TextBox* frmHorCurve::*focus;
    std::string atCalculate = {};  // what a Calculate in `act` says
  };
  // Makes an action that puts a text into one box, and presses Calculate too when calc is true.
  auto typed = [](forms::TextBox* frmHorCurve::*box, std::string text, bool calc = false) {
    return [box, text, calc](frmHorCurve& w) {
      (w.*box)->setText(text);  // pasted: the key filter passes Ctrl+V
      if (calc) w.cmdcal->press();
    };
  };
  // These texts serve twice: Calculate shows them as they are, and Save shows the same with the
  // sentence that nothing was saved.
  const std::string speed1e10 = "Design Speed (V) Km/hr. \"1e10\": Velocity is invalid...";
  const std::string apexAbc = "Apex Chainage: \"abc\" is not a chainage (like 02-540).";
  const std::string apex1250 = "Apex Chainage: \"01-1250\" is not a chainage (like 02-540).";
  const Case cases[] = {
      {"radius abc", typed(&frmHorCurve::txtRadius, "abc"), "Radius of Curve(Rc): \"abc" + holdsNone,
       &frmHorCurve::txtRadius},
      {"radius 0", typed(&frmHorCurve::txtRadius, "0"), radius + "0\": Radius is invalid...",
       &frmHorCurve::txtRadius},
      {"radius -300", typed(&frmHorCurve::txtRadius, "-300"), radius + "-300\": Radius is invalid...",
       &frmHorCurve::txtRadius},
      {"radius NaN", typed(&frmHorCurve::txtRadius, "NaN"), "Radius of Curve(Rc): \"NaN" + holdsNone,
       &frmHorCurve::txtRadius},
      {"radius 1e39", typed(&frmHorCurve::txtRadius, "1e39"), "Radius of Curve(Rc): \"1e39" + noNumber,
       &frmHorCurve::txtRadius},
      {"radius with a comma", typed(&frmHorCurve::txtRadius, "100,5"),
       "Radius of Curve(Rc): \"100,5\" is not a number the project can store (at most 3.4E+38 either "
       "way): use a point for decimals.",
       &frmHorCurve::txtRadius},
      {"a fore bearing of 41 digits", typed(&frmHorCurve::txtFB2, digits41),
       "Fore Bearing of Next Line: \"" + digits41 + noBearing, &frmHorCurve::txtFB2},
      {"a back bearing of 360", typed(&frmHorCurve::txtFB1, "360"),
       "Back Bearing of Previous Line: \"360" + noBearing, &frmHorCurve::txtFB1},
      {"speed 1e10, calculated", typed(&frmHorCurve::txtV, "1e10", true), speed1e10, &frmHorCurve::txtV,
       speed1e10},
      {"straights in line", typed(&frmHorCurve::txtFB2, "190"),
       "Back Bearing of Previous Line \"10\", Fore Bearing of Next Line \"190\": Deviation Angle is "
       "invalid...",
       &frmHorCurve::txtFB1},
      {"apex chainage abc, calculated", typed(&frmHorCurve::txtApexChn, "abc", true), apexAbc,
       &frmHorCurve::txtApexChn, apexAbc},
      {"apex chainage 01-1250, calculated", typed(&frmHorCurve::txtApexChn, "01-1250", true), apex1250,
       &frmHorCurve::txtApexChn, apex1250},
      {"a radius so large the curve starts 5,773 km before 00-000",
       [](frmHorCurve& w) { calculate(w, "9999999", "40"); },
       "Starting Chainage -5772962 and Ending Chainage 5774042" + offTheRoad, &frmHorCurve::txtRadius},
      {"an apex within Ts of 00-000",
       [](frmHorCurve& w) {
         // The apex is at 50 m and Ts is 98.154, so the curve would run from -48.154 to 148.154.
         // Calculate itself accepts this; it is Save that refuses it.
         type(w.txtApexChn, "00-050");
         calculate(w, "150", "40");
       },
       "Starting Chainage -48.154 and Ending Chainage 148.154" + offTheRoad, &frmHorCurve::txtRadius},
      {"a curve number too large for the record", typed(&frmHorCurve::txtCNo, "99999999999"),
       "Curve Number: \"99999999999\" is not a curve number (a whole number from -2147483648 to "
       "2147483647).",
       &frmHorCurve::txtCNo},
      {"a curve number that is no number", typed(&frmHorCurve::txtCNo, "abc"),
       "Curve Number: \"abc" + holdsNone, &frmHorCurve::txtCNo},
      // Never the number a text begins with, nor a hexadecimal 26.
      {"a curve number in hexadecimal", typed(&frmHorCurve::txtCNo, "&H1A"),
       "Curve Number: \"&H1A" + numberAndMore, &frmHorCurve::txtCNo},
      {"a curve number and letters", typed(&frmHorCurve::txtCNo, "12abc"),
       "Curve Number: \"12abc" + numberAndMore, &frmHorCurve::txtCNo},
      {"a radius typed after Calculate",
       [](frmHorCurve& w) {
         // The results on screen belong to 150 while the box says 200, so storing them together
         // would give a record that does not fit itself.
         calculate(w, "150", "40");
         type(w.txtRadius, "200");
       },
       plan::kCalculateFirst, nullptr},
      {"a radius typed without Calculate", typed(&frmHorCurve::txtRadius, "150"), plan::kCalculateFirst,
       nullptr},
      {"the seeded record as shown", [](frmHorCurve&) {}, "", nullptr},
      {"a calculation of the boxes as they stand", [](frmHorCurve& w) { calculate(w, "150", "40"); }, "",
       nullptr},
  };
  open(s, [&](frmHorCurve& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Loads the record afresh, because Cancel leaves the typed texts in the boxes.
      w.cmdRec[0].press();
      const Texts before = storedCurves();
      w.cmdEdit->press();
      // Calculate runs inside act and so speaks first; its message must be scripted ahead of the
      // one from Save.
      if (!c.atCalculate.empty()) s.expect(c.atCalculate);
      if (!c.refusal.empty()) s.expect(c.refusal + none);
      c.act(w);
      w.cmdSave->press();
      // Asked in every case, so a message that did not come is reported under the case it belongs
      // to.
      EXPECT_TRUE(s.scriptDone());
      if (c.refusal.empty()) {
        EXPECT_FALSE(w.editMode());
        continue;
      }
      EXPECT_TRUE(w.editMode());
      if (c.focus) {
        EXPECT_EQ(w.focusWidget(), w.*c.focus);
      }
      EXPECT_EQ(storedCurves(), before);
      // Ends edit mode, so the next case can move to the record and press Edit again.
      w.cmdCancel->press();
    }
  });
  // Left by the last case; the saving of the seeded record before it stored no results.
  EXPECT_EQ(storedCurves(), (Texts{"1|00-540|441.846|638.154|621.858|150|10|250|40|60|22.933|4.38"}));
}

// Calculate names the box that holds a text it cannot work with (the one Save names too), puts the
// focus there and empties the results, as its own refusals do; nothing is handed over then.
TEST_F(CurveWindow, CalculateNamesTheBoxHoldingTheBadNumber) {
  // Every case works with a curve already calculated. The bad text is put in with setText, past
  // the key filter, and the former text is put back so that the next calculation succeeds.
  forms::ScriptedUi s;
  openPlanProject(kWorkedPlan);
  const std::string digits41 = "1" + std::string(40, '0');
  struct Case {
    forms::TextBox* frmHorCurve::*box;
    std::string text, message;
  };
  const Case cases[] = {
      {&frmHorCurve::txtFB2, digits41,
       "Fore Bearing of Next Line: \"" + digits41 + "\" is not a bearing (from 0 to less than 360 degrees)."},
      {&frmHorCurve::txtFB1, "720",
       "Back Bearing of Previous Line: \"720\" is not a bearing (from 0 to less "
       "than 360 degrees)."},
      {&frmHorCurve::txtRadius, "1" + std::string(39, '0'),
       "Radius of Curve(Rc): \"1" + std::string(39, '0') +
           "\" is not a number the project can store (at most 3.4E+38 either way)."},
      {&frmHorCurve::txtV, "99999999999", "Design Speed (V) Km/hr. \"99999999999\": Velocity is invalid..."},
      {&frmHorCurve::txtApexChn, "01-1250", "Apex Chainage: \"01-1250\" is not a chainage (like 02-540)."},
  };
  frmHorCurve::designTableHook() = [](const plan::CurveHandOver&) { ADD_FAILURE() << "handed over"; };
  // For each case the named box first, then the refusal of Design Table.
  for (const Case& c : cases) s.expect(c.message).expect("Press Calculate 1st...");
  open(s, [&](frmHorCurve& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      calculate(w, "150", "40");
      // Fatal on failure: without results on screen, finding them empty further down would prove
      // nothing.
      ASSERT_EQ(results(w), kWorkedResults);
      const std::string was = (w.*c.box)->text();
      (w.*c.box)->setText(c.text);
      w.cmdcal->press();
      EXPECT_EQ(w.focusWidget(), w.*c.box);
      EXPECT_EQ(results(w), Texts(kWorkedResults.size()));
      // The angle is emptied as well, also for the speed, whereas the refusal of 0.4 km/h in the
      // test above leaves 60 on screen.
      EXPECT_EQ(w.lblAngle->caption(), "");
      w.cmdDesign->press();
      (w.*c.box)->setText(was);
    }
  });
}

// A calculation holds for the texts it was made from. Changing one of the five boxes, or moving to
// another record, makes it stale until Calculate is pressed again.
TEST_F(CurveWindow, DesignTableHandsOverOnlyTheCurveCalculatedOnScreen) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  std::vector<plan::CurveHandOver> handed;
  frmHorCurve::designTableHook() = [&handed](const plan::CurveHandOver& h) { handed.push_back(h); };
  forms::TextBox* frmHorCurve::*boxes[] = {&frmHorCurve::txtRadius, &frmHorCurve::txtFB1,
                                           &frmHorCurve::txtFB2, &frmHorCurve::txtV,
                                           &frmHorCurve::txtApexChn};
  // One refusal for each box changed and one for the second curve at the end.
  for (size_t i = 0; i < std::size(boxes) + 1; ++i) s.expect("Press Calculate 1st...");
  open(s, [&](frmHorCurve& w) {
    // 60 km/h on 100 m wants 16 % by the formula: the curve tables get the cap.
    calculate(w, "100", "60");
    w.cmdDesign->press();
    ASSERT_EQ(handed.size(), 1u);
    // 3600/(225*100) is 0.16, well above the cap, so 7 is handed over.
    EXPECT_EQ(handed[0].superElevation, "7");
    EXPECT_EQ(handed[0].radius, "100");
    for (auto box : boxes) {
      calculate(w, "150", "40");
      w.cmdDesign->press();
      const std::string was = (w.*box)->text();
      // The box is not emptied first, so the 1 is added to its text; one key is enough to make the
      // results stale.
      forms::sim::typeText(w.*box, "1");
      w.cmdDesign->press();
      (w.*box)->setText(was);
    }
    calculate(w, "150", "40");
    // Saving ends edit mode before the move to the next record.
    w.cmdSave->press();
    w.cmdRec[2].press();  // to the second curve, not calculated
    w.cmdDesign->press();
  });
  // The capped curve, and one for each of the five boxes before it was changed.
  EXPECT_EQ(handed.size(), 6u);
}

// The carriageway width and the camber only go on to the setting-out tables: Design Table names
// the one that is no number and hands nothing over.
TEST_F(CurveWindow, DesignTableNamesACarriagewayOrCamberThatIsNoNumber) {
  forms::ScriptedUi s;
  openPlanProject(kWorkedPlan);
  std::vector<plan::CurveHandOver> handed;
  frmHorCurve::designTableHook() = [&handed](const plan::CurveHandOver& h) { handed.push_back(h); };
  s.expect(
      "CarriageWay Width: \"7,5\" is not a number the project can store (at most 3.4E+38 either "
      "way): use a point for decimals.");
  s.expect(
      "Normal Camber: \"abc\" holds no number; it must be a number the project can store (at most 3.4E+38 "
      "either way).");
  open(s, [&](frmHorCurve& w) {
    // One calculation serves all three presses, because width and camber are no part of it and
    // changing them does not make it stale.
    calculate(w, "150", "40");
    w.txtRW->setText("7,5");
    w.cmdDesign->press();
    EXPECT_EQ(w.focusWidget(), w.txtRW);
    w.txtRW->setText("7.5");
    w.txtNCam->setText("abc");
    w.cmdDesign->press();
    EXPECT_EQ(w.focusWidget(), w.txtNCam);
    // Checked before the camber is corrected, so neither refused press can have handed anything
    // over.
    EXPECT_TRUE(handed.empty());
    w.txtNCam->setText("2.5");
    w.cmdDesign->press();
  });
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].carriageway, "7.5");
  EXPECT_EQ(handed[0].normalCamber, "2.5");
}

// Without the mirror the width is the sum of both sides, 3.5 + 3.75 = 7.25. With it the left side
// counts twice, 2 * 3.5 = 7, and the right one is ignored. The camber is the left one in both
// cases.
TEST_F(CurveWindow, CarriagewayWidthAndCamberComeFromTheMainWindow) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  frmMain& m = forms::get<frmMain>();
  struct Case {
    int mirror;
    const char *left, *right, *camber, *width;
  };
  for (const Case& c : std::vector<Case>{{0, "3.5", "3.75", "2.5", "7.25"}, {1, "3.5", "3.75", "2", "7"}}) {
    m.chkMirror->setValue(c.mirror);
    m.txtCamWt[0].setText(c.left);
    m.txtCamWt[1].setText(c.right);
    m.txtCrgCam[0].setText(c.camber);
    // Opened anew for each case, since the boxes are filled from the main window when the window
    // opens.
    open(s, [&c](frmHorCurve& w) {
      EXPECT_EQ(w.txtRW->text(), c.width);
      EXPECT_EQ(w.txtNCam->text(), c.camber);
    });
  }
}

TEST_F(CurveWindow, ProjectWithoutCurvesGetsTheTableAndOneRecordPerIntermediateApex) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  // The table must be missing beforehand, or the test would not show that opening creates it.
  ASSERT_FALSE(road::DbRoad.hasTable("HCur"));
  open(s, [](frmHorCurve& w) {
    EXPECT_EQ(record(w), (Texts{"1", "100", "00-500", "210", "100", "60", "70"}));
  });
  EXPECT_EQ(road::DbRoad.tableDef("HCur"), schema::hcur());
  // The first and last apex have no curve. For apex 2 the back bearing is 30 + 180 = 210 and the
  // deflection 100 - 30 = 70; for apex 3 they are 100 + 180 = 280 and 100 - 60 = 40. The
  // chainages, Ls and phi stay Null until the curve is calculated and saved.
  EXPECT_EQ(storedCurves(), (Texts{"1|00-500||||100|210|100|60|70||", "2|01-250||||100|280|60|60|40||"}));
  EXPECT_TRUE(road::RsHCur.isOpen()) << "the cursor stays open after the window";
}

// The curve window takes the plan as the plan window holds it, typed and not yet saved: a box or
// cell that is no number by the one rule is refused by name and no curve is stored.
TEST_F(CurveWindow, SeedingRefusesAPlanBoxOrCellThatIsNoNumberAndStoresNothing) {
  const std::string single = "it must be a number the project can store (at most 3.4E+38 either way).";
  const std::string comma =
      "is not a number the project can store (at most 3.4E+38 either way): use a point "
      "for decimals.";
  const std::string bearing = "it must be a bearing (from 0 to less than 360 degrees).";
  struct Case {
    const char* what;
    std::function<void(frmPlan&)> edit;
    std::string refusal;
  };
  const Case cases[] = {
      {"&H64 speed", [](frmPlan& p) { p.txtSpeed->setText("&H64"); },
       "Plan, Design Speed: \"&H64\" is not a number; " + single},
      {"1 50 speed", [](frmPlan& p) { p.txtSpeed->setText("1 50"); },
       "Plan, Design Speed: \"1 50\" is not a number; " + single},
      {"7,5 radius", [](frmPlan& p) { p.txtRadius->setText("7,5"); }, "Plan, Radius: \"7,5\" " + comma},
      {"&H1A radius", [](frmPlan& p) { p.txtRadius->setText("&H1A"); },
       "Plan, Radius: \"&H1A\" is not a number; " + single},
      {"a typed F.B. in degrees and minutes",
       [](frmPlan& p) { p.MSFG->setTextMatrix(2, plan::kFB, "45°30'"); },
       "Plan, Row 2, F.B.: \"45°30'\" is not a number; " + bearing},
      {"7,5 F.B.", [](frmPlan& p) { p.MSFG->setTextMatrix(3, plan::kFB, "7,5"); },
       "Plan, Row 3, F.B.: \"7,5\" is not a bearing (from 0 to less than 360 degrees): use a point for "
       "decimals."},
      {"&H1A B.B.", [](frmPlan& p) { p.MSFG->setTextMatrix(2, plan::kBB, "&H1A"); },
       "Plan, Row 2, B.B.: \"&H1A\" is not a number; " + bearing},
      {"7,5 Deflect.", [](frmPlan& p) { p.MSFG->setTextMatrix(3, plan::kDeflect, "7,5"); },
       "Plan, Row 3, Deflect.: \"7,5\" " + comma},
  };
  // Opened once for all the cases, which is possible because a refused seeding stores nothing.
  openPlanProject(kFourApexes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::ScriptedUi s;
    // Fetching the plan window loads it, and it stays loaded while the curve window is opened.
    c.edit(forms::get<frmPlan>());
    s.expect(c.refusal + " No curve was taken from the plan.");
    open(s, [](frmHorCurve& w) { EXPECT_EQ(w.txtCNo->text(), ""); });
    EXPECT_TRUE(s.scriptDone());
    EXPECT_TRUE(storedCurves().empty());
    // Drops the typed text; the next case gets a plan window filled from the table again.
    forms::unload<frmPlan>();
  }
  // The plan as stored seeds the two curves.
  forms::ScriptedUi s;
  // Shows that the refusals came from the typed texts alone: the same project now gives its two
  // curves.
  open(s, [](frmHorCurve& w) { EXPECT_EQ(w.txtCNo->text(), "1"); });
  EXPECT_EQ(storedCurves().size(), 2u);
}

// A curve needs an apex with a line on either side, and two apexes have none between them. The
// window still opens, with empty boxes.
TEST_F(CurveWindow, PlanOfTwoApexesGivesNoCurve) {
  forms::ScriptedUi s;
  openPlanProject({{"1", "00-000", 30}, {"2", "00-500", 100}});
  s.expect("There is no Records...");
  open(s, [](frmHorCurve& w) {
    EXPECT_EQ(record(w), (Texts{"", "", "", "", "", "", ""}));
    // No message is scripted for a move when there are no records.
    w.cmdRec[2].press();
    w.cmdNew->press();
    // Numbering starts at 1 in an empty table.
    EXPECT_EQ(w.txtCNo->text(), "1");
    EXPECT_EQ(w.focusWidget(), w.txtRadius);
    w.cmdCancel->press();
  });
  EXPECT_TRUE(storedCurves().empty());
}

// Curves are matched to the plan by apex chainage. A match gets new bearings and deviation but
// keeps radius, speed and results; a chainage without a curve gets a new record; a curve whose
// chainage has left the plan is kept.
TEST_F(CurveWindow, SecondOpeningKeepsTheCurvesAndFollowsThePlan) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  open(s, [](frmHorCurve& w) {
    calculate(w, "150", "40");
    w.cmdSave->press();
  });
  const Texts first = storedCurves();
  // Apex 2 turns 5 degrees more; apex 3 moves to 01-300.
  road::DbRoad.execute("UPDATE Plan SET FB = ? WHERE Chn = ?", {105.0f, "00-500"});
  // Seen by chainage, this takes away the apex of curve 2 and brings in a new one at 01-300.
  road::DbRoad.execute("UPDATE Plan SET Chn = ? WHERE Chn = ?", {"01-300", "01-250"});
  open(s, [](frmHorCurve& w) {
    // Apex 2 now deflects 105 - 30 = 75, while the saved 150 and 40 are not replaced by the plan's
    // radius and speed.
    EXPECT_EQ(record(w), (Texts{"1", "150", "00-500", "210", "105", "40", "75"}));
  });
  const Texts second = storedCurves();
  ASSERT_EQ(second.size(), 3u);
  // Cut at the back bearing, which is 210 both times: what stands before it must be the same, what
  // follows is compared in the next check.
  EXPECT_EQ(first[0].substr(0, first[0].find("|210")), second[0].substr(0, second[0].find("|210")))
      << "number, apex, chainages and radius kept";
  EXPECT_EQ(second[0].substr(second[0].find("|210")), "|210|105|40|75|22.933|4.38")
      << "bearings and deviation refreshed, speed and results kept";
  EXPECT_EQ(second[1], first[1]) << "the curve of the apex no longer in the plan stays";
  // Number 3 follows the highest one in use. The back bearing is 105 + 180 = 285 and the
  // deflection 105 - 60 = 45.
  EXPECT_EQ(second[2], "3|01-300||||100|285|60|60|45||");
}

// A step past an end gives the message and leaves the end record on screen. The first step back
// shows that record again, so "1" comes after the start and "2" after the end before the moves go
// on.
TEST_F(CurveWindow, MovesShowEachEndOnce) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  s.expect("This is First Record..").expect("This is First Record..").expect("This is Last Record..");
  open(s, [](frmHorCurve& w) {
    auto cno = [&w](int index) {
      w.cmdRec[index].press();
      return w.txtCNo->text();
    };
    EXPECT_EQ(w.txtCNo->text(), "1");
    cno(1);  // "<" on the first record
    cno(0);  // "|<" once more
    EXPECT_EQ(cno(2), "1");
    EXPECT_EQ(cno(3), "2");
    cno(2);
    EXPECT_EQ(cno(1), "2");
  });
}

// New proposes one more than the highest number and leaves the other boxes filled, so a curve can
// be entered by changing the previous one.
TEST_F(CurveWindow, NewCurveNumberedAboveTheHighestOrAsTyped) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  open(s, [](frmHorCurve& w) {
    w.cmdNew->press();
    EXPECT_EQ(w.txtCNo->text(), "3");
    EXPECT_EQ(w.focusWidget(), w.txtRadius);
    type(w.txtApexChn, "00-750");
    calculate(w, "200", "50");
    w.cmdSave->press();
    w.cmdNew->press();
    EXPECT_EQ(w.txtCNo->text(), "4");
    type(w.txtCNo, "9");
    // Saved without a new Calculate: the number alone was changed, and the results do not depend
    // on it. That is how curve 9 comes to have the apex, radius and speed of curve 3.
    w.cmdSave->press();
    // New ordered the records by number.
    w.cmdRec[3].press();
    EXPECT_EQ(w.txtCNo->text(), "9");
    EXPECT_EQ(w.txtApexChn->text(), "00-750");
    // Edit then Save changes the record on screen; Cancel keeps what was typed, stores nothing.
    w.cmdRec[0].press();
    w.cmdEdit->press();
    type(w.txtRadius, "120");
    // The changed radius has to be calculated before Save takes it.
    w.cmdcal->press();
    w.cmdSave->press();
    w.cmdEdit->press();
    type(w.txtRadius, "130");
    w.cmdCancel->press();
    EXPECT_EQ(w.txtRadius->text(), "130");
    // This removes nothing: all four records are in the table afterwards.
    w.cmdDel->press();
  });
  EXPECT_EQ(column("CNo"), (Texts{"1", "2", "3", "9"}));
  EXPECT_EQ(column("Apex"), (Texts{"00-500", "01-250", "00-750", "00-750"}));
  // 120 was saved, while the 130 given up with Cancel appears nowhere.
  EXPECT_EQ(column("Rads"), (Texts{"120", "100", "200", "200"}));
  EXPECT_EQ(column("Sped"), (Texts{"60", "60", "50", "50"}));
}

// Edit comes first because the boxes take no keys in view mode.
TEST_F(CurveWindow, NumericBoxesFilterTheirKeys) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  open(s, [](frmHorCurve& w) {
    w.cmdEdit->press();
    struct Case {
      forms::TextBox* box;
      const char *typed, *kept;
    };
    // The radius, speed, bearing and camber boxes keep digits and one point, so "-6a0." becomes
    // "60." and "3,4" becomes "34". The boxes for apex chainage, curve number and carriageway
    // width take every key tried here, which leaves a wrong text there to be found later.
    for (const Case& c : std::vector<Case>{{w.txtRadius, "1.5.2", "1.52"},
                                           {w.txtV, "-6a0.", "60."},
                                           {w.txtFB1, "12.5x", "12.5"},
                                           {w.txtFB2, "3,4", "34"},
                                           {w.txtNCam, "2..5", "2.5"},
                                           {w.txtApexChn, "00-540x", "00-540x"},
                                           {w.txtCNo, "a1", "a1"},
                                           {w.txtRW, "-7", "-7"}}) {
      type(c.box, c.typed);
      EXPECT_EQ(c.box->text(), c.kept) << c.typed;
    }
    // A point in another box does not count.
    type(w.txtV, "1.5");
    // The second point is dropped because this box already has one, not because of the one in the
    // speed box.
    type(w.txtRadius, "2.5.");
    EXPECT_EQ(w.txtRadius->text(), "2.5");
    w.cmdCancel->press();
  });
}

// The first curve fits and the second does not, so an empty table shows that both were written in
// one transaction.
TEST_F(CurveWindow, FailedSeedingIsReportedOnceAndRolledBack) {
  forms::ScriptedUi s;
  openPlanProject({{"1", "00-000", 30}, {"2", "00-500", 100}, {"3", "01-250.5", 60}, {"4", "02-000", 200}});
  // A curve table whose apex texts are too short for the second apex's chainage.
  dao::TableDef narrow = schema::hcur();
  // Field 1 is Apex. Six characters hold "00-500" but not the eight of "01-250.5".
  narrow.fields[1].size = 6;
  // Created ahead of the window, which then uses this table as it finds it.
  road::DbRoad.createTable(narrow);
  s.expect("The field 'Apex' (Text(6)) is too small for a text of 8 characters.");
  open(s, [](frmHorCurve& w) { EXPECT_EQ(w.txtCNo->text(), ""); });
  EXPECT_TRUE(storedCurves().empty());
}

// The design tables are reached once from the tools window and once from the plan window, and the
// one handler serves both openings.
TEST_F(CurveWindow, ToolsAndPlanWindowsOpenTheDesignTables) {
  forms::ScriptedUi s;
  openPlanProject(kFourApexes);
  int shown = 0;
  s.onModal<frmDesign>([&shown](frmDesign& d) {
    EXPECT_EQ(d.caption(), "Designs...");
    ++shown;
    // The window is modal: the button press that opened it returns once it is unloaded.
    forms::unload(d);
  });
  frmTools& tools = forms::get<frmTools>();
  ASSERT_TRUE(tools.cmdSuper->isEnabled());
  tools.cmdSuper->press();
  // Opens the design tables from inside the plan window, so one modal window runs within another,
  // and then leaves the plan window.
  s.onModal<frmPlan>([](frmPlan& p) {
    ASSERT_TRUE(p.cmdDS->isEnabled());
    p.cmdDS->press();
    p.cmdExit->press();
  });
  forms::get<frmMain>().mnuPlan->trigger();
  EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace plantest
