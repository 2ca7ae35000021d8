// The laying-chart window through the scripted Ui: opening from the Laying menu, the offsets list,
// Correct over a range, the export, and Ctrl+Enter raising the stored formation levels.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/quantities/frmlaying.h"
#include "roaddesign/quantities/layingchart.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/fieldrange.h"

namespace fs = std::filesystem;

namespace quantitiestest {
namespace {

using Texts = std::vector<std::string>;

// Five chainages at ground level 10 m with a reading at the centre and 3.50 m on each side.
// 00-000 and 00-100 are thinnest (0.030) on the left, 00-200 is thick enough, 00-220 is thin
// again; 00-100 has a reading beyond the meeting point stored with formation level 0.
std::vector<Section> road5() {
  const Fields lsect{{"SElev", "N"}, {"LCamH", 0.09f}, {"LCamW", 3.75f}, {"RCamH", 0.09f}, {"RCamW", 3.75f}};
  auto sec = [&](const std::string& chn, float left, float centre, float right) {
    Fields f = lsect;
    f["Grl"] = 10.f;
    f["Frl"] = 10.f + centre;
    return Section{
        chn, f, {{"C", 0, 10, 10 + centre}, {"L", 3.5f, 10, 10 + left}, {"R", 3.5f, 10, 10 + right}}};
  };
  std::vector<Section> s{sec("00-000", 0.03f, 0.1f, 0.1f), sec("00-100", 0.03f, 0.1f, 0.08f),
                         sec("00-200", 0.05f, 0.1f, 0.05f), sec("00-220", 0.01f, 0.1f, 0.1f),
                         sec("00-240", 0.1f, 0.1f, 0.1f)};
  s[1].readings.push_back({"R", 9, 10.4f, 0});
  return s;
}

class LayingWindow : public QuantitiesFixture {
 protected:
  void SetUp() override {
    QuantitiesFixture::SetUp();
    connectLayingWindow();
  }
  void TearDown() override {
    frmMain::layingWindowHook() = nullptr;
    QuantitiesFixture::TearDown();
  }
  frmLaying& open() {
    dir = openProject("NH4", road5());
    return forms::get<frmLaying>();
  }
  static Texts list(const frmLaying& w) {
    Texts t;
    for (int i = 0; i < w.lst1->listCount(); ++i) t.push_back(w.lst1->list(i));
    return t;
  }
  static Texts headings(const frmLaying& w) { return rowTexts(*w.MSFG, 0, 0, w.MSFG->cols() - 1); }
  // Formation levels of the stored readings and LSect rows, "chn side oft frl".
  static Texts levels() {
    Texts out;
    dao::Recordset q =
        road::DbRoad.openQuery("SELECT Chn, Side, Oft, Frl FROM CSect ORDER BY Chn, Side, Oft");
    for (; !q.eof(); q.moveNext())
      out.push_back(q.get(0).toText() + " " + q.get(1).toText() + " " + q.get(2).toText() + " " +
                    q.get(3).toText());
    dao::Recordset l = road::DbRoad.openQuery("SELECT Chn, Frl FROM LSect ORDER BY Chn");
    for (; !l.eof(); l.moveNext()) out.push_back(l.get(0).toText() + " " + l.get(1).toText());
    return out;
  }
  void correct(frmLaying& w) { forms::sim::pressKey(w.cmdCorrect, forms::key::Return, forms::CtrlMask); }
  fs::path dir;
};

TEST_F(LayingWindow, F3OpensTheWindowWithTheDesignOffsetsAndTheWholeRoad) {
  forms::ScriptedUi s;
  open();
  frmMain& m = forms::get<frmMain>();
  ASSERT_TRUE(m.mnuLay->enabled());
  s.onModal<frmLaying>([](frmLaying& w) {
    EXPECT_EQ(w.caption(), "Laying Chart Correction...");
    EXPECT_EQ(headings(w), (Texts{"Chn", "SElv", "R.L.", "L3.50", "L2.75", "L0.75", "Center", "R0.75",
                                  "R2.75", "R3.50", "Area", "Mean", "Qty"}));
    EXPECT_EQ(w.cboFrChn->text(), "00-000");
    EXPECT_EQ(w.cboToChn->text(), "00-240");
    EXPECT_EQ(w.txtHt->text(), "0.15");
    EXPECT_EQ(w.txtHtm->text(), "0.045");
    EXPECT_TRUE(w.optCS->value());
    EXPECT_FALSE(w.f1->visibleFlag());
    w.cmdClose->press();
  });
  m.mnuLay->trigger();
  EXPECT_EQ(s.modals(), (Texts{"frmLaying"}));
}

TEST_F(LayingWindow, OffsetsListAddsInOrderRefusesWhatTheChartCannotTakeAndCountsAfterOk) {
  forms::ScriptedUi s;
  frmLaying& w = open();
  w.cmdSet->press();
  EXPECT_TRUE(w.f1->visibleFlag());
  const char* add = "Enter Offset Distance to ADD :";
  s.answerInput(add, "1.5");
  s.answerInput(add, "1.504");
  s.answerInput(add, "12");
  s.answerInput(add, "0");
  s.answerInput(add, std::nullopt);
  s.answerInput(add, "abc");
  s.answerInput(add, "-2");
  s.expect("The offset is measured from the centre on both sides; enter it without a sign.");
  for (int k = 0; k < 7; ++k) w.cmdAdd->press();
  EXPECT_EQ(list(w), (Texts{"0.00", "0.75", "1.50", "2.75", "3.50", "12.00"}));
  EXPECT_EQ(w.MSFG->cols(), 13) << "the list counts only after OK";

  for (const char* v : {"4", "5", "6", "7", "8"}) s.answerInput(add, v);
  s.answerInput(add, "9");
  s.expect("The chart takes at most 11 offsets (the centre and 10 more).");
  for (int k = 0; k < 6; ++k) w.cmdAdd->press();
  EXPECT_EQ(w.lst1->listCount(), 11);

  // Delete: the last entry by default; 0 or Cancel only says why nothing goes.
  const char* del = "Enter Offset value to DELETE :";
  s.answerInput(del, "12.00");
  w.cmdDel->press();
  EXPECT_EQ(w.lst1->list(w.lst1->listCount() - 1), "8.00");
  for (std::optional<std::string> a : {std::optional<std::string>("0"), std::optional<std::string>()}) {
    s.answerInput(del, a);
    s.expect("You Can't Delete '0' Center reading or you press cancel button");
    w.cmdDel->press();
  }
  EXPECT_EQ(w.lst1->listCount(), 10);
  EXPECT_TRUE(s.scriptDone());

  for (const char* v : {"0.75", "2.75", "3.50", "4", "5", "6", "7", "8"}) {
    s.answerInput(del, v);
    w.cmdDel->press();
  }
  EXPECT_EQ(list(w), (Texts{"0.00", "1.50"}));
  w.cmdCorrect->press();
  EXPECT_EQ(w.MSFG->cols(), 13) << "Correct charts with the confirmed offsets";
  EXPECT_EQ(w.MSFG->textMatrix(1, 6), "10.000");
  w.cmdOK->press();
  EXPECT_FALSE(w.f1->visibleFlag());
  EXPECT_EQ(headings(w), (Texts{"Chn", "SElv", "R.L.", "L1.50", "Center", "R1.50", "Area", "Mean", "Qty"}));

  w.cmdSet->press();
  s.answerInput(del, "1.50");
  w.cmdDel->press();
  s.expect("Requires minimum 2 readings...");
  w.cmdOK->press();
  EXPECT_TRUE(w.f1->visibleFlag());
  EXPECT_EQ(w.MSFG->cols(), 9);
}

TEST_F(LayingWindow, CorrectChartsTheStoredChainagesOfTheRange) {
  forms::ScriptedUi s;
  frmLaying& w = open();
  w.cboFrChn->setText("00-010");
  w.cboToChn->setText("00-200");
  w.cmdCorrect->press();
  const forms::FlexGrid& g = *w.MSFG;
  ASSERT_EQ(g.rows(), 8) << "00-100 and 00-200, then the total";
  EXPECT_EQ(rowTexts(g, 1, 0, 9),
            (Texts{"00-100", "None", "GRL", "10.000", "", "", "10.000", "", "", "10.000"}));
  EXPECT_EQ(rowTexts(g, 2, 1, 2), (Texts{"L 2.40%", "FRL"}));
  EXPECT_EQ(rowTexts(g, 3, 1, 12),
            (Texts{"R 2.40%", "Thk", "0.030", "", "", "0.100", "", "", "0.080", "0.1163", "", ""}));
  EXPECT_EQ(g.cellBackColor(3, 3), quantities::kFillColor);
  EXPECT_EQ(rowTexts(g, 7, 0, 0), (Texts{"Total"}));
  EXPECT_EQ(g.textMatrix(7, 12), g.textMatrix(6, 12));
  EXPECT_TRUE(g.visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());

  // A to-text below the from-text charts the from-chainage alone.
  w.cboFrChn->setText("00-220");
  w.cboToChn->setText("00-100");
  w.cmdCorrect->press();
  EXPECT_EQ(g.rows(), 5);
  EXPECT_EQ(g.textMatrix(1, 0), "00-220");
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(LayingWindow, ExportWritesTheChartAsChartedInFullOrThicknessOnly) {
  forms::ScriptedUi s;
  dir = openProject("NH4", road5(), {}, "NH4, \"East\"");
  frmLaying& w = forms::get<frmLaying>();
  ASSERT_TRUE(w.cmdExport->enabled());
  w.cboFrChn->setText("00-010");
  w.cboToChn->setText("00-200");
  w.cmdCorrect->press();
  w.cboToChn->setText("00-240");  // changed after the chart: not what the file holds
  const fs::path file = dir / "LayChart00-010to00-200.csv";
  s.expect("File " + file.string() + " is Generated");
  w.cmdExport->press();
  EXPECT_TRUE(w.MSFG->visible());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_EQ(readFile(file),
            "\"Name of Work : NH4, \"\"East\"\"\"\r\n"
            "Laying Chart\r\n"
            "Chn,SElv,R.L.,L3.50,L2.75,L0.75,Center,R0.75,R2.75,R3.50,Area,Mean,Qty,\r\n"
            "00-100,None,GRL,10.000,,,10.000,,,10.000,\r\n"
            ",L 2.40%,FRL,10.030,,,10.100,,,10.080,\r\n"
            ",R 2.40%,Thk,0.030,,,0.100,,,0.080,0.1163,,,\r\n"
            "00-200,None,GRL,10.000,,,10.000,,,10.000,\r\n"
            ",L 2.40%,FRL,10.050,,,10.100,,,10.050,\r\n"
            ",R 2.40%,Thk,0.050,,,0.100,,,0.050,0.1125,0.1144,11.438,\r\n"
            "Total,,,,,,,,,,,,11.438,\r\n");

  s.expect("File " + file.string() + " is Generated");
  w.chkBM->setValue(1);
  w.cmdExport->press();
  EXPECT_EQ(readFile(file),
            "\"Name of Work : NH4, \"\"East\"\"\"\r\n"
            "Laying Chart\r\n"
            "Chn,L3.50,L2.75,L0.75,Center,R0.75,R2.75,R3.50,Area,Mean,Qty,\r\n"
            "00-100,0.030,,,0.100,,,0.080,0.1163,,,\r\n"
            "00-200,0.050,,,0.100,,,0.050,0.1125,0.1144,11.438,\r\n"
            "Total,,,,,,,,,,11.438,\r\n");
}

TEST_F(LayingWindow, CtrlEnterOnCorrectRaisesThinChainagesOfTheRangeOnce) {
  forms::ScriptedUi s;
  frmLaying& w = open();
  const Texts before = levels();
  w.cboFrChn->setText("00-100");
  w.cboToChn->setText("00-200");
  const std::string question =
      "Raise the formation levels from 00-100 to 00-200 wherever the new layer is thinner than 0.045 m?";
  s.answer(question, forms::Answer::No);
  correct(w);
  EXPECT_EQ(levels(), before);

  forms::sim::pressKey(w.cmdCorrect, forms::key::letter('j'));
  EXPECT_TRUE(s.scriptDone()) << "other keys do nothing";

  s.expect(question);
  s.expect("OK.ssssss.s.s.s....");
  correct(w);
  Texts after = before;
  after[3] = "00-100 C 0 10.115001";  // raised by 0.015 in single precision
  after[4] = "00-100 L 3.5 10.045";   // now exactly the least thickness
  after[5] = "00-100 R 3.5 10.095";
  after[6] = "00-100 R 9 0";  // beyond the meeting point: stays without a level
  after[17] = "00-100 10.115001";
  EXPECT_EQ(levels(), after);
  EXPECT_EQ(w.MSFG->textMatrix(3, 3), "0.045") << "the chart is built again";

  s.expect(question);
  s.expect("OK.ssssss.s.s.s....");
  correct(w);
  EXPECT_EQ(levels(), after) << "a second run changes nothing";
}

// The least height raises every formation level of the range, and the max. height makes the chart:
// each is read by the one rule, however its text came into the box, and a text that is no number
// is refused by the box's name before anything is asked or changed.
TEST_F(LayingWindow, AHeightThatIsNoNumberIsRefusedByNameAndRaisesNothing) {
  frmLaying& w = open();
  const Texts before = levels();
  const std::string range = "it must be a depth or height (from -10,000 to 10,000 m).";
  const std::string comma = "is not a depth or height (from -10,000 to 10,000 m): use a point for decimals.";
  struct Case {
    forms::TextBox* box;
    const char* text;
    std::string refusal;
  };
  const Case cases[] = {
      {w.txtHtm, "&H1A", "Chek min. Height: \"&H1A\" is not a number; " + range + " No level was raised."},
      {w.txtHtm, "7,5", "Chek min. Height: \"7,5\" " + comma + " No level was raised."},
      {w.txtHtm, "1e5",
       "Chek min. Height: \"1e5\" is not a depth or height (from -10,000 to 10,000 m). No "
       "level was raised."},
      {w.txtHt, "&H1A", "Enter max. Height: \"&H1A\" is not a number; " + range + " The chart was not made."},
      {w.txtHt, "7,5", "Enter max. Height: \"7,5\" " + comma + " The chart was not made."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    forms::ScriptedUi s;
    const std::string kept = c.box->text();
    c.box->setText(c.text);
    s.expect(c.refusal);
    if (c.box == w.txtHtm)
      correct(w);
    else
      w.cmdCorrect->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(levels(), before);
    c.box->setText(kept);
  }
  // A run of pasted digits is named with the range the box takes, not a bare "Overflow".
  forms::ScriptedUi s;
  w.txtHt->setText(std::string(5000, '9'));
  s.expect("Enter max. Height: " + road::quoteForRefusal(std::string(5000, '9')) +
           " is not a depth or height (from -10,000 to 10,000 m). The chart was not made.");
  w.cmdCorrect->press();
  EXPECT_TRUE(s.scriptDone());
}

// Three chainages on ground at `ground` metres, a reading at the centre and 3.50 m each side:
// 00-000 is thinnest (0.030) on the left, 00-020 is 0.050 thick throughout, 00-040 is thinnest
// (0.010) on the right; each LSect row holds the centre levels.
std::vector<Section> road3(float ground) {
  auto sec = [&](const std::string& chn, float left, float centre, float right) {
    return Section{chn,
                   {{"SElev", "N"}, {"Grl", ground}, {"Frl", ground + centre}},
                   {{"C", 0, ground, ground + centre},
                    {"L", 3.5f, ground, ground + left},
                    {"R", 3.5f, ground, ground + right}}};
  };
  return {sec("00-000", 0.03f, 0.1f, 0.1f), sec("00-020", 0.05f, 0.05f, 0.05f),
          sec("00-040", 0.1f, 0.1f, 0.01f)};
}

// A least height typed for a thickness (10000 for 0.010) would put the formation kilometres up,
// where no level lies: every raised level is worked out first, and one beyond the level range is
// refused by the box's name with its chainage and the level it would be, and nothing is raised.
TEST_F(LayingWindow, ACorrectionThatWouldRaiseALevelBeyondTheLevelRangeRaisesNothing) {
  const std::string range = " is not a level (from -10,000 to 10,000 m). No level was raised.";
  struct Case {
    float ground;
    const char* least;
    std::string refusal;  // empty: raised, and "OK.ssssss.s.s.s...."
    Texts raised;         // the levels after a correction that raises
  } cases[] = {
      {10, "10000", "Chek min. Height, 00-000, F.R.L. at Center: \"10010.07\"" + range, {}},
      {10, "9990", "Chek min. Height, 00-000, F.R.L. at Center: \"10000.07\"" + range, {}},
      {100, "10000", "Chek min. Height, 00-000, F.R.L. at Center: \"10100.07\"" + range, {}},
      {100, "9990", "Chek min. Height, 00-000, F.R.L. at Center: \"10090.07\"" + range, {}},
      // Raised as ever: 00-000 by 0.015 and 00-040 by 0.035, in single precision; 00-020 stays.
      {10,
       "0.045",
       "",
       {"00-000 C 0 10.115001", "00-000 L 3.5 10.045", "00-000 R 3.5 10.115001", "00-020 C 0 10.05",
        "00-020 L 3.5 10.05", "00-020 R 3.5 10.05", "00-040 C 0 10.135", "00-040 L 3.5 10.135",
        "00-040 R 3.5 10.045", "00-000 10.115001", "00-020 10.05", "00-040 10.135"}},
      {100,
       "0.045",
       "",
       {"00-000 C 0 100.115", "00-000 L 3.5 100.045", "00-000 R 3.5 100.115", "00-020 C 0 100.05",
        "00-020 L 3.5 100.05", "00-020 R 3.5 100.05", "00-040 C 0 100.135", "00-040 L 3.5 100.135",
        "00-040 R 3.5 100.045006", "00-000 100.115", "00-020 100.05", "00-040 100.135"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ground) + " m, least " + c.least);
    forms::unloadAll();
    road::closeProject();
    openProject("Road" + std::to_string(++n), road3(c.ground));
    frmLaying& w = forms::get<frmLaying>();
    const Texts before = levels();
    forms::ScriptedUi s;
    w.txtHtm->setText(c.least);
    s.answer("Raise the formation levels from 00-000 to 00-040*", forms::Answer::Yes);
    s.expect(c.refusal.empty() ? "OK.ssssss.s.s.s...." : c.refusal);
    correct(w);
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(levels(), c.refusal.empty() ? c.raised : before);
  }
}

// The section's own formation level is held to the range as its readings are.
TEST_F(LayingWindow, ARaisedSectionLevelBeyondTheLevelRangeRaisesNothing) {
  std::vector<Section> road = road3(100);
  road[2].fields["Frl"] = 9999.99f;
  openProject("NH4", road);
  frmLaying& w = forms::get<frmLaying>();
  const Texts before = levels();
  forms::ScriptedUi s;
  s.answer("Raise the formation levels*", forms::Answer::Yes);
  s.expect(
      "Chek min. Height, 00-040, F.R.L. of the section: \"10000.03\" is not a level (from -10,000 to 10,000 "
      "m). No level was raised.");
  correct(w);
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(levels(), before) << "00-000 is not raised either";
}

TEST_F(LayingWindow, AFailedCorrectionLeavesEveryLevelAsItWas) {
  forms::ScriptedUi s;
  frmLaying& w = open();
  const Texts before = levels();
  road::DbRoad.execute(
      "CREATE TRIGGER refuse BEFORE UPDATE ON CSect WHEN NEW.Chn = '00-220' BEGIN SELECT RAISE(ABORT, "
      "'refused'); "
      "END");
  s.expect("Raise the formation levels from 00-000 to 00-240*");
  s.expect("refused");
  correct(w);
  EXPECT_EQ(levels(), before);
}

TEST_F(LayingWindow, AfterACorrectionTheMainWindowShowsTheRaisedSection) {
  forms::ScriptedUi s;
  open();
  frmMain& m = forms::get<frmMain>();
  m.lstChn->setListIndex(m.lstChn->indexOf("00-100"));
  m.lstChn_DblClick();
  Texts shown = rowTexts(*m.MSFG, 1, 0, m.MSFG->cols() - 1);
  s.onModal<frmLaying>([&](frmLaying& w) {
    s.expect("Raise the formation levels*");
    s.expect("OK.ssssss.s.s.s....");
    forms::sim::pressKey(w.cmdCorrect, forms::key::Return, forms::CtrlMask);
    w.cmdClose->press();
  });
  m.mnuLay->trigger();
  EXPECT_EQ(m.txtChn->text(), "00-100");
  EXPECT_NE(rowTexts(*m.MSFG, 1, 0, m.MSFG->cols() - 1), shown) << "the raised levels are on screen";
}

}  // namespace
}  // namespace quantitiestest
