// The Check and Cal commands of the main window through the scripted Ui: the window's boxes go
// into the fit and come back, the nine area labels and the datum are shown, and the grid is
// visible again on every way out.
#include <algorithm>
#include <map>

#include "check_fixture.h"
#include "roaddesign/fitting/gridops.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;

namespace {

using namespace sectiontest;

TEST_F(CheckWindow, CheckShowsTheSameSectionLabelsAndDatumAsTheEngine) {
  frmMain& w = openWindow();
  typeSection(w, kFillSection);
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");

  // The engine on a copy of the same grid and the window's defaults.
  forms::FlexGrid ref(2, 8, 1, 1);
  copyGrid(*w.MSFG, ref);
  fitting::Panels p;
  p.txtLW = p.txtRW = "3.75";
  p.cboRound = w.cboRound->text();
  fitting::FormVars vars;
  fitting::RecordedMessages msgs;
  fitting::AreaLabels labels;
  fitting::Check engine(ref, p, vars, msgs, labels, [](const forms::FlexGrid&, std::string& d) { d = "99"; });
  engine.run();
  ASSERT_TRUE(msgs.messages.empty());

  forms::ScriptedUi s;
  w.cmdChk->press();

  EXPECT_TRUE(w.MSFG->visibleFlag());
  ASSERT_EQ(w.MSFG->rows(), ref.rows());
  for (int r = 1; r < ref.rows(); ++r)
    for (int c = 0; c < 7; ++c) EXPECT_EQ(w.MSFG->textMatrix(r, c), ref.textMatrix(r, c)) << r << "," << c;
  const std::vector<std::pair<forms::Label*, std::string>> shown = {
      {w.lblFL, labels.lblFL}, {w.lblFR, labels.lblFR}, {w.lblFT, labels.lblFT},
      {w.lblCL, labels.lblCL}, {w.lblCR, labels.lblCR}, {w.lblCT, labels.lblCT},
      {w.lblGL, labels.lblGL}, {w.lblGR, labels.lblGR}, {w.lblGT, labels.lblGT}};
  for (const auto& [label, text] : shown) EXPECT_EQ(label->caption(), text);
  EXPECT_NE(w.lblFL->caption(), "") << "a section in filling shows its filling";
  EXPECT_EQ(w.txtDtm->text(), "99");
  EXPECT_EQ(w.txtTW->text(), "7.5") << "the width boxes the check rewrites come back to the window";
  EXPECT_FALSE(w.CorrMade) << "a completed fit clears the corrections";
}

// The preview's way in (no command checks): the fit itself splits the total into the side boxes.
TEST_F(CheckWindow, TotalWidthIsSplitIntoTheSideBoxes) {
  frmMain& w = openWindow();
  typeSection(w, kFillSection);
  w.optWTot->setValue(true);
  w.txtTW->setText("7.5");
  w.MSFG->setVisible(false);
  forms::ScriptedUi s;
  EXPECT_TRUE(w.ChkMe());
  EXPECT_TRUE(w.MSFG->visibleFlag()) << "the grid comes back also on the preview's way in";
  EXPECT_EQ(w.txtLW->text(), "3.75");
  EXPECT_EQ(w.txtRW->text(), "3.75");
}

// A failing input check shows its own message only, also while the window is hidden (as in a
// batch), and leaves the grid visible and untouched.
TEST_F(CheckWindow, FailedInputCheckShowsOneMessageAndKeepsTheGrid) {
  struct Case {
    const char* what;
    std::function<void(frmMain&)> set;
    const char* message;
  };
  const Case cases[] = {
      {"fill slope", [](frmMain& w) { w.cboFill->setText(""); }, "1st Fill the Filling Slope..."},
      {"right gutter slope", [](frmMain& w) { w.txtGSlp[1].setText("0"); },
       "1st Fill the Gutter Outter Slope..."},
      {"left width", [](frmMain& w) { w.txtLW->setText("0"); }, "Left road width is not valid or zero"},
      {"carriage", [](frmMain& w) { w.txtCamWt[0].setText("3.76"); },
       "Your Left Carriage is greator then Left Formation..."},
  };
  frmMain& w = openWindow();
  for (const Case& c : cases) {
    for (bool hidden : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (hidden ? " hidden" : ""));
      typeSection(w, kFillSection);
      w.txtLW->setText("3.75");
      w.txtRW->setText("3.75");
      w.cboFill->setText("2.0");
      w.txtGSlp[1].setText("0.5");
      w.txtCamWt[0].setText("1.875");
      c.set(w);
      w.setVisible(!hidden);
      const int rows = w.MSFG->rows();
      {
        forms::ScriptedUi s;
        s.expect(c.message);
        EXPECT_FALSE(w.checkSection());
        EXPECT_EQ(s.shown().size(), 1u);
      }
      EXPECT_TRUE(w.MSFG->visibleFlag());
      EXPECT_EQ(w.MSFG->rows(), rows);
    }
  }
}

// A section the fit cannot take ends with the fit's message and the grid shown again.
TEST_F(CheckWindow, SectionWithoutCentreLevelEndsWithItsMessageAndVisibleGrid) {
  frmMain& w = openWindow();
  typeSection(w, {{"Centr", "0", "100", "--"}, {"Left", "5", "100", ""}, {"Right", "5", "100", ""}});
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  forms::ScriptedUi s;
  s.expect("*");
  EXPECT_FALSE(w.checkSection());
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

// Ground crossing 0 m on a sea-level datum: a level that would come out 0.000 is refused once,
// by its row, before the grid is touched: by the Check button with or without gutters in
// filling (chkGut), by Cal where it would interpolate it. Neither reports success.
TEST_F(CheckWindow, GroundThatWouldComeOut0Point000IsRefusedOnceWithNothingWritten) {
  frmMain& w = openWindow();
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  struct Case {
    const char* what;
    const std::vector<Row>& section;
    int gut;
    bool cal;
    std::string refusal;
    int row;
  };
  const Case cases[] = {
      {"Check, gutters in cutting only", kGroundRoundedTo0, 1, false,
       roundedTo0Refusal() + " Nothing was checked.", 2},
      {"Check, gutters everywhere", kGroundRoundedTo0, 0, false,
       roundedTo0Refusal() + " Nothing was checked.", 2},
      {"Check, ground to be interpolated", kGroundInterpolatedTo0, 1, false,
       left10WithoutGround() + " Nothing was checked.", 3},
      {"Cal", kGroundInterpolatedTo0, 1, true, interpolatedTo0Refusal() + " Nothing was calculated.", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    typeSection(w, c.section);
    w.chkGut->setValue(c.gut);
    w.lblFL->setCaption("as before");
    w.txtDtm->setText("as before");
    forms::FlexGrid before(2, 8, 1, 1);
    copyGrid(*w.MSFG, before);
    forms::ScriptedUi s;
    s.expect(c.refusal);
    EXPECT_FALSE(c.cal ? w.calculateSection() : w.checkSection());
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(w.MSFG->row(), c.row);
    EXPECT_EQ(w.MSFG->col(), 2);
    ASSERT_EQ(w.MSFG->rows(), before.rows());
    for (int r = 1; r < before.rows(); ++r)
      for (int col = 0; col < 8; ++col) EXPECT_EQ(w.MSFG->textMatrix(r, col), before.textMatrix(r, col));
    EXPECT_EQ(w.lblFL->caption(), "as before");
    EXPECT_EQ(w.txtDtm->text(), "as before");
    EXPECT_TRUE(w.MSFG->visibleFlag());
  }
  // Kept off 0.000 by the step, the same ground checks as any other.
  typeSection(w, kGroundOff0);
  forms::ScriptedUi s;
  EXPECT_TRUE(w.checkSection());
  EXPECT_TRUE(s.shown().empty()) << s.shown().front();
  std::string left2;
  for (int r = 1; r < w.MSFG->rows(); ++r)
    if (w.MSFG->textMatrix(r, 0) == "Left" && w.MSFG->textMatrix(r, 1) == "2.0")
      left2 = w.MSFG->textMatrix(r, 2);
  EXPECT_EQ(left2, "0.005") << "as the step rounds it";
}

// Ground crossing 0 m on a sea-level datum: the edges of the formation fall where the ground is
// 0 m, so the fit inserts rows there whose ground is 0, stored as 0 with their Calc flag. Loaded
// again, that ground is ground at 0 m, with the Filling or Cutting the check showed; a surveyed
// reading whose stored ground is 0 (a level another program sent without ground) still loads
// without one.
TEST_F(CheckWindow, RowsTheFitInsertedAt0MetresLoadAgainAsTheCheckShowedThem) {
  frmMain& w = openWindow();
  typeSection(w, {{"Centr", "0", "0.100", "1"},
                  {"Left", "7.5", "-0.100", ""},
                  {"Left", "30", "-0.300", ""},
                  {"Right", "7.5", "-0.100", ""},
                  {"Right", "30", "-0.300", ""}});
  w.txtChn->setText("00-100");
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  forms::ScriptedUi s;
  ASSERT_TRUE(w.checkSection());
  // Side and offset of each inserted row at 0 m -> its Filling and Cutting.
  auto insertedAt0 = [&w] {
    std::map<std::string, std::pair<double, double>> rows;
    for (int r = 1; r < w.MSFG->rows(); ++r)
      if (w.MSFG->cellBackColor(r, 1) == fitting::kCalcColor && !w.MSFG->textMatrix(r, 2).empty() &&
          vb::Val(w.MSFG->textMatrix(r, 2)) == 0)
        rows[w.MSFG->textMatrix(r, 0) + " " + vb::CStr(vb::Val(w.MSFG->textMatrix(r, 1)))] = {
            vb::Val(w.MSFG->textMatrix(r, 4)), vb::Val(w.MSFG->textMatrix(r, 5))};
    return rows;
  };
  const auto checked = insertedAt0();
  ASSERT_FALSE(checked.empty());
  EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [](const auto& r) { return r.second.first > 0; }))
      << "a filling above ground at 0 m";
  w.cmdSave_Click();
  ASSERT_FALSE(w.editMode());
  {
    dao::Database db = openDb(fs_);
    db.execute("Insert Into CSect (Chn, Side, Oft, Grl, Frl, Calc) Values ('00-100', 'L', 40, 0, 0.5, 0)");
    db.close();
  }
  w.lstChn->setListIndex(w.lstChn->indexOf("00-100", 0));
  w.lstChn_DblClick();
  EXPECT_EQ(insertedAt0(), checked);
  int left40 = 0;
  for (int r = 1; r < w.MSFG->rows(); ++r)
    if (w.MSFG->textMatrix(r, 0) == "Left" && vb::Val(w.MSFG->textMatrix(r, 1)) == 40) left40 = r;
  ASSERT_NE(left40, 0);
  EXPECT_EQ(w.MSFG->textMatrix(left40, 2), "") << "a surveyed reading without ground";
  EXPECT_EQ(w.MSFG->textMatrix(left40, 4), "--");
  EXPECT_TRUE(s.shown().empty()) << s.shown().front();
}

TEST_F(CheckWindow, CalWorksOutAreasFromTheLevelsInTheGrid) {
  frmMain& w = openWindow();
  typeSection(w, {{"Centr", "0", "100.0", "101.0"},
                  {"Left", "3.0", "100.5", "100.9"},
                  {"Left", "6.0", "101.2", "100.8"},
                  {"Right", "4.0", "100", "100.6"}});
  w.lblGL->setCaption("1.5");
  forms::ScriptedUi s;
  w.cmdCal->press();
  EXPECT_EQ(w.lblFL->caption(), "2.7");
  EXPECT_EQ(w.lblCL->caption(), "0.6");
  EXPECT_EQ(w.lblFR->caption(), "3.2");
  EXPECT_EQ(w.lblCR->caption(), "--");
  EXPECT_EQ(w.lblFT->caption(), "5.9");
  EXPECT_EQ(w.lblGL->caption(), "1.5") << "the gutter labels are the check's, not Cal's";
  EXPECT_EQ(w.MSFG->textMatrix(2, 4), "0.4");
  EXPECT_EQ(w.MSFG->textMatrix(3, 5), "0.4");
  EXPECT_EQ(w.txtDtm->text(), "99");
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

TEST_F(CheckWindow, IncompleteMessageFollowsTheWindowSwitch) {
  // The ground rises with the fill slope everywhere: the left and right slopes never meet it.
  const std::vector<Row> open = {{"Centr", "0", "100", "100.2"},
                                 {"Left", "2", "100", ""},
                                 {"Left", "4", "99", ""},
                                 {"Right", "2", "100", ""},
                                 {"Right", "4", "99", ""}};
  frmMain& w = openWindow();
  w.chkSameGrl->setValue(0);
  for (bool warn : {true, false}) {
    SCOPED_TRACE(warn);
    typeSection(w, open);
    w.txtLW->setText("3.75");
    w.txtRW->setText("3.75");
    w.WarnNoMeet = warn;
    forms::ScriptedUi s;
    if (warn) s.expect("Left Side Not Completed").expect("Right Side Not Completed");
    w.cmdChk_Click();
  }
}

}  // namespace

namespace {

using namespace sectiontest;

// The completion's extensions are counted per chainage: used up on one, they start afresh on the
// next chainage the window holds.
TEST_F(CheckWindow, ExtensionsStartAfreshForAnotherChainage) {
  const std::vector<Row> open = {{"Centr", "0", "100", "100.2"},
                                 {"Left", "2", "100", ""},
                                 {"Left", "4", "99", ""},
                                 {"Right", "2", "100", ""},
                                 {"Right", "4", "99", ""}};
  frmMain& w = openWindow();
  w.chkSameGrl->setValue(1);
  w.WarnNoMeet = false;
  auto check = [&](const std::string& chn, int used) {
    typeSection(w, open);
    w.txtChn->setText(chn);
    w.txtLW->setText("3.75");
    w.txtRW->setText("3.75");
    w.ExtendCountL = w.ExtendCountR = used;
    forms::ScriptedUi s;
    w.cmdChk_Click();
    return w.MSFG->rows();
  };
  const int extended = check("00-000", 0);
  EXPECT_LT(check("00-000", 3), extended) << "used up on this chainage: no reading added";
  EXPECT_EQ(check("00-010", 3), extended) << "another chainage extends again";
}

TEST_F(CheckWindow, BatchFrameOptionsAndRangeLists) {
  frmMain& w = openWindow();
  w.Dsb();
  w.mnuAuto_Click();
  EXPECT_TRUE(w.ff5->visibleFlag());
  EXPECT_EQ(w.cboFrChn->text(), "00-000");
  EXPECT_EQ(w.cboToChn->text(), "00-000");
  ASSERT_EQ(w.chkSS.count(), 6);
  const int ticked[] = {1, 0, 0, 0, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.chkSS[i].value(), ticked[i]) << i;
  EXPECT_TRUE(w.chkSS[1].isEnabled());
  EXPECT_EQ(w.chkSS[1].caption(), "Draw Sections to AutoCAD");
  EXPECT_FALSE(w.chkSS[2].visibleFlag());
  EXPECT_EQ(w.chkSS[3].caption(), "Use Cal Button Procedure");
  w.chkSS[4].setValue(0);
  EXPECT_TRUE(w.chkSS[2].visibleFlag());
  w.chkSS[2].setValue(1);
  w.chkSS[4].setValue(1);
  EXPECT_FALSE(w.chkSS[2].visibleFlag());
  EXPECT_EQ(w.chkSS[2].value(), 0);
  w.cmdCancel1->press();
  EXPECT_FALSE(w.ff5->visibleFlag());
}

// The rounding step is read from its box as it stands, before the settings' OK takes it, by the
// one number rule. A step that is no number, or none a level's rounding can mean, fits and
// calculates nothing: it is named, the grid stays as typed, and a Save then stores the levels as
// typed, never rounded to 5 m or to 0. A step the rule takes rounds at once.
TEST_F(CheckWindow, ARoundingStepTypedAndNotTakenIsReadByTheRule) {
  const std::vector<Row> section = {{"Centr", "0", "100.075", "100.275"},
                                    {"Left", "2", "100.075", ""},
                                    {"Left", "6", "99.975", ""},
                                    {"Left", "12", "100", ""},
                                    {"Right", "2", "99.975", ""},
                                    {"Right", "6", "100.075", ""},
                                    {"Right", "12", "100", ""}};
  auto cells = [](const frmMain& w) {
    std::vector<std::string> out;
    for (int r = 1; r < w.MSFG->rows(); ++r)
      for (int c = 0; c < 7; ++c) out.push_back(w.MSFG->textMatrix(r, c));
    return out;
  };
  frmMain& w = openWindow();
  w.txtChn->setText("00-000");
  w.mnuSettings->trigger();  // the settings lie open over the grid; Check and Cal stay usable
  for (const char* typed : {"5mm", "&H1A", "1e38", "2", "0.0001", "-0.005", "0,005", "1/2", "NaN"}) {
    SCOPED_TRACE(typed);
    typeSection(w, section);
    w.txtLW->setText("3.75");
    w.txtRW->setText("3.75");
    w.txtDtm->setText("95");
    w.cboRound->setText(typed);
    const std::vector<std::string> before = cells(w);
    const std::string named = std::string("Round Figer: \"") + typed + "\" *";
    forms::ScriptedUi s;
    s.expect(named);
    w.cmdChk->press();
    s.expect(named);
    w.cmdCal->press();
    ASSERT_TRUE(s.scriptDone());
    EXPECT_TRUE(s.shown()[0].ends_with(" Nothing was checked.")) << s.shown()[0];
    EXPECT_TRUE(s.shown()[1].ends_with(" Nothing was calculated.")) << s.shown()[1];
    EXPECT_EQ(cells(w), before);
    EXPECT_EQ(w.txtDtm->text(), "95");
    EXPECT_TRUE(w.MSFG->visibleFlag());
    EXPECT_EQ(w.cboRound->text(), typed) << "the box keeps what was typed until OK";
    EXPECT_FLOAT_EQ(w.RndStp, 0.005f) << "the step in use stays";
  }

  // Saved after the refused check: the levels as typed.
  {
    forms::ScriptedUi s;
    s.answer("00-000 Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
    ASSERT_TRUE(w.SavMe());
  }
  {
    dao::Database db = openDb(fs_);
    auto cs = db.openQuery("SELECT Grl FROM CSect WHERE Chn = '00-000' AND Side = 'L' ORDER BY Oft");
    std::vector<float> stored;
    for (; !cs.eof(); cs.moveNext()) stored.push_back(cs.get(0).toFloat());
    EXPECT_EQ(stored, (std::vector<float>{100.075f, 99.975f, 100.0f}));
  }

  // Steps the rule takes, typed and not yet taken by OK: the check rounds by them at once, as the
  // engine does given the same text.
  w.Enb();
  for (const char* typed : {" 0.01 ", "1", "1e-3", "0", ""}) {
    SCOPED_TRACE(typed);
    typeSection(w, section);
    w.txtLW->setText("3.75");
    w.txtRW->setText("3.75");
    w.cboRound->setText(typed);
    SectionCopy ref(w);
    fitting::Check engine(ref.grid, ref.panels, ref.vars, ref.ui, ref.labels, SectionCopy::datum());
    ASSERT_TRUE(engine.run());
    forms::ScriptedUi s;
    w.cmdChk->press();
    EXPECT_TRUE(s.shown().empty()) << s.shown().front();
    expectWindowShows(w, ref);
  }
  EXPECT_EQ(w.MSFG->textMatrix(2, 2), "100.075") << "a step of none keeps the levels as typed";
}

}  // namespace
