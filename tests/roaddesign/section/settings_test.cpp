// Drawing and number settings: Setup.ini and the settings frame.
#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/setup_ini.h"
#include "roaddesign/sectiondraw/sheet.h"

namespace fs = std::filesystem;

namespace {

// Checks the drawing and number settings from three sides: the lines of Setup.ini, the boxes of
// the settings frame, and the values in use after OK. Tests on the fixture open the main form
// under a ScriptedUi, which must be told of a message before the action that shows it. Boxes hold
// what is typed, while members such as IncrInUse and RndStp change when OK accepts; a refused OK
// puts the value in use back into the box. Leaving by cmdExit writes Setup.ini, and the next open
// reads it.
class SectionSettings : public sectiontest::ProjectFixture {
 protected:
  // The script parameter is unused but makes the caller have a ScriptedUi alive before the form is
  // fetched. The project is made on the first call only, so a second open in one test returns to
  // the same project; a test may also set project beforehand.
  frmMain& open(forms::ScriptedUi&) {
    if (project.empty()) project = makeProject("NH4", {{"00-000"}});
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(project.string()));
    return w;
  }
  fs::path project;
};

// The inner block ends the first run, form and script alike, so the second open can know the
// values from what was saved and not from memory.
TEST_F(SectionSettings, EverySettingSurvivesCloseAndReopen) {
  {
    forms::ScriptedUi s;
    frmMain& w = open(s);
    // The ground line is off by default, so this leaves both off, a state that differs from the
    // default and has to be saved as such.
    w.chkFLD->setValue(0);  // both dashed lines off
    w.txtGSlp[0].setText("0");
    w.txtCol[0].setText("5");
    w.txtCol[6].setText("ByBlock");
    w.cboCIncr->setText("30");
    w.optArea[3].setValue(true);
    w.cboDigit->setText("1");
    w.txtTmpl->setText("15");
    w.chkNilQty->setValue(0);
    w.chkSameGrl->setValue(1);
    w.cmdExit->press();
  }
  forms::ScriptedUi s;
  frmMain& w = open(s);
  EXPECT_EQ(w.chkFLD->value(), 0);
  EXPECT_EQ(w.chkGLD->value(), 0);
  EXPECT_EQ(w.txtGSlp[0].text(), "0");
  EXPECT_EQ(w.txtCol[0].text(), "5");
  // The box shows 5 while its up-down stays at 256, so the two may differ after a restore.
  EXPECT_EQ(w.UpDn[0].value(), 256) << "restoring a colour does not move its up-down";
  EXPECT_EQ(w.txtCol[6].text(), "ByBlock");
  EXPECT_EQ(w.cboCIncr->text(), "30");
  EXPECT_TRUE(w.optArea[3].value());
  EXPECT_EQ(w.cboDigit->text(), "1");
  EXPECT_EQ(w.txtTmpl->text(), "15");
  EXPECT_EQ(w.chkNilQty->value(), 0);
  EXPECT_EQ(w.chkSameGrl->value(), 1);
}

// Gives the values the other tests fall back on: formation line dashed, gutter slope 0.5, 3
// digits, template X 13 and the first area option.
TEST_F(SectionSettings, WithoutFileTheDefaultsHold) {
  forms::ScriptedUi s;
  frmMain& w = open(s);
  EXPECT_EQ(w.setupValues().colours[3], "ByLayer");
  EXPECT_EQ(w.chkFLD->value(), 1);
  EXPECT_EQ(w.chkGLD->value(), 0);
  EXPECT_EQ(w.txtGSlp[0].text(), "0.5");
  EXPECT_EQ(w.cboDigit->text(), "3");
  EXPECT_EQ(w.txtTmpl->text(), "13");
  EXPECT_TRUE(w.optArea[0].value());
}

TEST_F(SectionSettings, BadLinesAreSkippedAndTheRestIsRead) {
  // The file name is in other letters than Setup.ini and the line ends are mixed, and it is read
  // all the same. Area7, NilQx, SmeG5 and Digt9 carry values that are not taken, so their settings
  // stay at 0, 1, 0 and 3, while the lines between them apply.
  writeFile(program / "setup.INI", "Area7\nNilQx\r\nc01-12\r\nSmeG5\nGRLD\r\nIncr50\r\nDigt9\n");
  forms::ScriptedUi s;  // no message expected
  frmMain& w = open(s);
  EXPECT_EQ(w.txtCol[1].text(), "12");
  EXPECT_TRUE(w.optArea[0].value());
  EXPECT_EQ(w.chkNilQty->value(), 1);
  EXPECT_EQ(w.chkSameGrl->value(), 0);
  EXPECT_EQ(w.chkGLD->value(), 1);
  EXPECT_EQ(w.chkFLD->value(), 0) << "ticking the ground line unticks the formation line";
  EXPECT_EQ(w.cboCIncr->text(), "50");
  EXPECT_EQ(w.cboDigit->text(), "3");
}

// One line of the file with the count of skipped lines it should give and the four values expected
// afterwards.
struct LineCase {
  const char* line;
  int skipped;
  int area, fld, gld, nil;
};

TEST(SectionSetupLines, EachLineAppliesOrIsSkipped) {
  // A line that changes nothing leaves 0, 1, 0, 1. GRLD and GRLD1 both turn the ground line on and
  // thereby the formation line off. An unknown key such as Xyzw1 and an empty line are passed over
  // without being counted, whereas the too short "ab" and known keys with a bad value count as
  // skipped.
  const LineCase cases[] = {
      {"Area2", 0, 2, 1, 0, 1}, {"AreaX", 0, 0, 1, 0, 1}, {"Area9", 1, 0, 1, 0, 1}, {"FRLD", 0, 0, 1, 0, 1},
      {"FRLD0", 0, 0, 0, 0, 1}, {"GRLD1", 0, 0, 0, 1, 1}, {"GRLD", 0, 0, 0, 1, 1},  {"GRLD7", 1, 0, 1, 0, 1},
      {"NilQ0", 0, 0, 1, 0, 0}, {"NilQ2", 0, 0, 1, 0, 2}, {"NilQ3", 1, 0, 1, 0, 1}, {"NilQ", 1, 0, 1, 0, 1},
      {"Xyzw1", 0, 0, 1, 0, 1}, {"ab", 1, 0, 1, 0, 1},    {"", 0, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    road::SetupValues v;
    // The area is set to a known start, so that a skipped Area line can be seen to leave it at 0.
    v.area = 0;
    EXPECT_EQ(road::applySetupLines({c.line}, v), c.skipped) << c.line;
    EXPECT_EQ(v.area, c.area) << c.line;
    EXPECT_EQ(v.dashedFormation, c.fld) << c.line;
    EXPECT_EQ(v.dashedGround, c.gld) << c.line;
    EXPECT_EQ(v.nilQty, c.nil) << c.line;
  }
}

TEST(SectionSetupLines, WrittenLinesReadBackToTheSameValues) {
  road::SetupValues v;
  // Values such as digits 0 and nil quantity 0 differ from the defaults 3 and 1, so a line lost in
  // writing or reading would show. The colours mix both words with the numbers 0 and 255.
  v.colours = {"1", "ByBlock", "3", "ByLayer", "255", "0", "7"};
  v.incr = "100";
  v.area = -1;
  v.dashedFormation = 0;
  v.dashedGround = 0;
  v.gutterSlope = "0";
  v.digits = "0";
  v.tmpl = "20";
  v.nilQty = 0;
  v.sameGrl = 1;
  road::SetupValues back;
  // Starts from no area chosen, and the written lines must leave it so.
  back.area = -1;
  EXPECT_EQ(road::applySetupLines(road::setupLines(v), back), 0);
  EXPECT_EQ(back.colours, v.colours);
  EXPECT_EQ(back.incr, "100");
  EXPECT_EQ(back.area, -1);
  EXPECT_EQ(back.dashedFormation, 0);
  EXPECT_EQ(back.dashedGround, 0);
  EXPECT_EQ(back.gutterSlope, "0");
  EXPECT_EQ(back.digits, "0");
  EXPECT_EQ(back.tmpl, "20");
  EXPECT_EQ(back.nilQty, 0);
  EXPECT_EQ(back.sameGrl, 1);
}

TEST_F(SectionSettings, ColourBoxesAndUpDowns) {
  forms::ScriptedUi s;
  frmMain& w = open(s);
  // Long enough to show that a message quotes just the first 32 characters and gives the length.
  const std::string digits(5000, '7');
  // A colour box holds "ByLayer", "ByBlock" or a colour number by the number rule: anything else
  // is named with the settings' message as the box loses the focus, and the box becomes
  // "ByLayer".
  struct {
    int box;
    std::string typed;
    std::string refused;  // the refusal's beginning, when refused
    const char* after;
  } cases[] = {
      {2, "300", "G. R. L. Text: \"300\" is not a colour.", "ByLayer"},
      {2, "-1", "G. R. L. Text: \"-1\" is not a colour.", "ByLayer"},
      {0, "&H1A", "Ground Line: \"&H1A\" is not a colour.", "ByLayer"},
      {6, "5 red", "Cutting Text: \"5 red\" is not a colour.", "ByLayer"},
      {3, "1O", "F. R. L. Text: \"1O\" is not a colour.", "ByLayer"},
      {1, digits, "Formation Line: \"" + std::string(32, '7') + "...\" (5000 characters)", "ByLayer"},
      {2, "ByBlock", "", "ByBlock"},
      {2, " bylayer ", "", " bylayer "},
      {2, "0", "", "0"},
      {2, "256", "", "256"},
      {2, " 17 ", "", " 17 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 10));
    // The message is announced before the focus handler runs. Accepted entries announce none.
    if (!c.refused.empty()) s.expect(c.refused + "*");
    w.txtCol[c.box].setText(c.typed);
    // The handler is called directly, since setting the text moves no focus. An accepted entry
    // stays exactly as typed, blanks and small letters included.
    w.txtCol_LostFocus(c.box);
    ASSERT_TRUE(s.scriptDone());
    if (!c.refused.empty()) {
      EXPECT_TRUE(s.shown().back().ends_with(" Color Number is Between 0 to 256 Only!!"));
    }
    EXPECT_EQ(w.txtCol[c.box].text(), c.after);
  }
  w.txtCol[4].setText("5");
  // Typing 5 did not move the up-down from 256, so one step down gives 255 and not 4.
  w.UpDn[4].stepDown();
  EXPECT_EQ(w.txtCol[4].text(), "255") << "the up-down keeps its own value";
  // The ends of the up-down's range stand for words: 0 shows as ByBlock and 256 as ByLayer.
  w.UpDn[4].setValue(0);
  EXPECT_EQ(w.txtCol[4].text(), "ByBlock");
  w.UpDn[4].setValue(256);
  EXPECT_EQ(w.txtCol[4].text(), "ByLayer");
  w.UpDn[1].setValue(17);
  // Box 5 is changed by typing alone, with its up-down still at 256, so the reset has to write the
  // box itself and cannot rely on the up-down changing.
  w.txtCol[5].setText("9");
  w.cmdcolor->press();
  for (int k = 0; k < 7; ++k) EXPECT_EQ(w.txtCol[k].text(), "ByLayer");
  EXPECT_EQ(w.UpDn[1].value(), 256);
}

// Ticking one line unticks the other, but unticking one does not tick the other, so at most one is
// on.
TEST_F(SectionSettings, DashedLinesExcludeEachOther) {
  forms::ScriptedUi s;
  frmMain& w = open(s);
  w.chkGLD->setValue(1);
  EXPECT_EQ(w.chkFLD->value(), 0);
  w.chkFLD->setValue(1);
  EXPECT_EQ(w.chkGLD->value(), 0);
  w.chkFLD->setValue(0);
  EXPECT_EQ(w.chkGLD->value(), 0) << "both may be off";
}

// The template's centre X: OK refuses one the drawing and the preview cannot place, by the box's
// name and range; the settings keep the one in use, in the box and in Setup.ini.
TEST_F(SectionSettings, OkRefusesACentreXBeyondItsRangeAndKeepsTheOneInUse) {
  const std::string digits(5000, '9');
  // A refusal quotes a run of pasted digits by its beginning and length.
  const std::string digitsQuoted = std::string(32, '9') + "...\" (5000 characters)";
  // Short entries are quoted whole. For the long run the closing quote comes after the dots and
  // the length follows it.
  auto quotedAs = [&](const std::string& typed) { return typed == digits ? digitsQuoted : typed + "\""; };
  {
    forms::ScriptedUi s;
    frmMain& w = open(s);
    w.mnuSettings->trigger();
    // One entry for each way to fail: a number far too large, a pasted run of digits, text after a
    // number, and 10001, just one past the upper limit.
    for (const std::string& typed :
         {std::string("1e39"), digits, std::string("12abc"), std::string("10001")}) {
      w.txtTmpl->setText(typed);
      s.expect("Mid(0.00) Reading X-Coord.: \"" + quotedAs(typed) + " is *");
      w.cmdOK->press();
      ASSERT_TRUE(s.scriptDone()) << typed;
      EXPECT_TRUE(s.shown().back().ends_with("(from -10,000 to 10,000). The settings keep 13.")) << typed;
      EXPECT_TRUE(w.fraSet->isVisibleTo(&w)) << "the settings stay open";
      EXPECT_EQ(w.txtTmpl->text(), "13");
    }
    // A negative value with a fraction is within the range, so OK takes it and closes the frame.
    w.txtTmpl->setText("-6.5");
    w.cmdOK->press();
    EXPECT_FALSE(w.fraSet->isVisibleTo(&w));
    EXPECT_EQ(w.TmplInUse, "-6.5");
    // Typed and never confirmed, it is not carried to the next run either.
    w.txtTmpl->setText(digits);
    w.cmdExit->press();
  }
  // The minus sign belongs to the value: the line is the key Tmpl followed directly by -6.5.
  EXPECT_NE(readFile(program / "Setup.ini").find("Tmpl-6.5\r\n"), std::string::npos);
  writeFile(program / "Setup.ini", "Tmpl1e39\r\n");
  forms::ScriptedUi s;
  frmMain& w = open(s);
  EXPECT_EQ(w.txtTmpl->text(), "13") << "a line out of range is skipped";
  // The preview names the box when it is given one all the same.
  sectiondraw::SheetInput in;
  in.width = 900;
  in.height = 700;
  // Goes to the preview directly, past the check OK makes, so the preview's own refusal is what is
  // tested.
  in.templateX = digits;
  EXPECT_EQ(sectiondraw::previewSheet(in).error,
            "Mid(0.00) Reading X-Coord.: \"" + digitsQuoted +
                " is not an X of the centre line (from -10,000 to 10,000).");
}

// The chainage increment, the rounding step and the offset increment: OK refuses one that is no
// number of what it takes, by its box, keeps the one in use and stays open on it.
TEST_F(SectionSettings, OkRefusesAnIncrementOrRoundingStepThatIsNoNumberOfItsKind) {
  forms::ScriptedUi s;
  frmMain& w = open(s);
  w.mnuSettings->trigger();
  const std::string step = "it must be a rounding step of levels (0 for none, or 0.001 to 1 m).";
  // Either combo or box is set and the other is null. A message ending in a star is matched by its
  // beginning.
  struct Case {
    forms::ComboBox* combo;
    forms::TextBox* box;
    const char* typed;
    std::string message;
  };
  const Case cases[] = {
      {w.cboRound, nullptr, "5mm",
       "Round Figer: \"5mm\" is not a number; " + step + " The settings keep 0.005."},
      {w.cboRound, nullptr, "&H1A", "Round Figer: \"&H1A\" *"},
      // Numbers, but no step a level's rounding can mean: every level would round to 0, or past
      // any design, or finer than a level is written.
      {w.cboRound, nullptr, "1e38",
       "Round Figer: \"1e38\" is not a rounding step of levels (0 for none, or 0.001 to 1 m). The settings "
       "keep 0.005."},
      {w.cboRound, nullptr, "5", "Round Figer: \"5\" is not a rounding step *"},
      {w.cboRound, nullptr, "-0.005", "Round Figer: \"-0.005\" is not a rounding step *"},
      {w.cboRound, nullptr, "0.0005", "Round Figer: \"0.0005\" is not a rounding step *"},
      {w.cboCIncr, nullptr, "2O", "Chainage Increment: \"2O\" *"},
      {w.cboCIncr, nullptr, "12,5", "Chainage Increment: \"12,5\" *"},
      {w.cboCIncr, nullptr, "-25",
       "Chainage Increment: \"-25\" is not a chainage increment (from 0.001 m to below 10,000 km). The "
       "settings keep 25."},
      {w.cboCIncr, nullptr, "0", "Chainage Increment: \"0\" is not a chainage increment *"},
      {nullptr, w.txtOIncr, "5abc",
       "Offset Increment: \"5abc\" is not a number; it must be a number the project can store (at most "
       "3.4E+38 either way). The settings keep none."},
      {nullptr, w.txtOIncr, "2,5", "Offset Increment: \"2,5\" is not *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.combo) c.combo->setText(c.typed);
    if (c.box) c.box->setText(c.typed);
    s.expect(c.message);
    w.cmdOK->press();
    ASSERT_TRUE(s.scriptDone());
    // Checks the end of the message also for the cases matched by their beginning alone: the value
    // kept depends on which box was refused.
    EXPECT_TRUE(
        s.shown().back().ends_with(" The settings keep " + std::string(c.combo == w.cboRound   ? "0.005."
                                                                       : c.combo == w.cboCIncr ? "25."
                                                                                               : "none.")));
    EXPECT_TRUE(w.fraSet->isVisibleTo(&w)) << "the settings stay open";
    EXPECT_EQ(w.cboRound->text(), "0.005");
    EXPECT_EQ(w.cboCIncr->text(), "25");
    // The offset increment has no value in use yet, so a refusal empties its box.
    EXPECT_EQ(w.txtOIncr->text(), "");
    EXPECT_FLOAT_EQ(w.RndStp, 0.005f);
    EXPECT_EQ(w.IncrInUse, "25");
  }
  // Covers 0 for no rounding, both ends of the range, and a value with blanks around it.
  for (const char* taken : {"0", "1", "0.001", " 0.05 "}) {
    w.cboRound->setText(taken);
    w.cmdOK->press();
    EXPECT_FALSE(w.fraSet->isVisibleTo(&w)) << taken;
    // The text in use is kept as typed, blanks included, while RndStp holds the number: " 0.05 "
    // gives 0.05.
    EXPECT_EQ(w.RoundInUse, taken);
    // OK closed the frame, so it is opened again for the next value and for the last part of the
    // test.
    w.mnuSettings->trigger();
  }
  EXPECT_FLOAT_EQ(w.RndStp, 0.05f);
  // All three are changed under one OK, so accepting one must not keep the others from being
  // taken.
  w.cboRound->setText("0.01");
  w.cboCIncr->setText(" 12.5 ");
  w.txtOIncr->setText(" 2.5 ");
  w.cmdOK->press();
  EXPECT_FALSE(w.fraSet->isVisibleTo(&w));
  EXPECT_FLOAT_EQ(w.RndStp, 0.01f);
  EXPECT_EQ(w.RoundInUse, "0.01");
  EXPECT_EQ(w.IncrInUse, " 12.5 ");
  EXPECT_EQ(w.OIncrInUse, " 2.5 ");
}

// New steps from the last chainage by the increment the settings took: one typed and not yet
// taken by OK, or one OK refused, steps nothing.
TEST_F(SectionSettings, NewStepsByTheChainageIncrementOkTook) {
  forms::ScriptedUi s;
  // Set before open, which would otherwise make a project whose chainage is 00-000.
  project = makeProject("NH4", {{"02-540"}});
  frmMain& w = open(s);
  // Reads what New proposes without saving it. The last stored chainage therefore stays 02-540,
  // and each proposal is 540 plus the increment in use: 565 with 25, 560 with 20.
  auto proposed = [&] {
    w.cmdNew->press();
    const std::string chn = w.txtChn->text();
    w.Dsb();
    return chn;
  };
  EXPECT_EQ(proposed(), "02-565") << "the default 25";
  w.mnuSettings->trigger();
  w.cboCIncr->setText("20");
  EXPECT_EQ(proposed(), "02-565") << "typed, not taken";
  w.cmdOK->press();
  EXPECT_EQ(proposed(), "02-560");
  w.mnuSettings->trigger();
  for (const char* typed : {"2O", "12,5"}) {
    w.cboCIncr->setText(typed);
    s.expect(std::string("Chainage Increment: \"") + typed + "\" *");
    w.cmdOK->press();
    ASSERT_TRUE(s.scriptDone());
    EXPECT_EQ(w.cboCIncr->text(), "20") << "the box shows the one in use again";
    EXPECT_EQ(proposed(), "02-560");
  }
}

// A colour or chainage increment the settings would refuse is neither read from Setup.ini nor
// written to it: the line is skipped, and the file gets "ByLayer" or the increment in use.
TEST_F(SectionSettings, SetupKeepsNoColourOrIncrementTheSettingsWouldRefuse) {
  // The last line is refused after Incr50 was taken, so the increment stays at 50 and does not
  // return to the default 25.
  writeFile(program / "Setup.ini", "c00-&H1A\r\nc01-300\r\nc02-12\r\nc03-ByBlock\r\nIncr50\r\nIncr2O\r\n");
  {
    forms::ScriptedUi s;  // no message expected
    frmMain& w = open(s);
    EXPECT_EQ(w.txtCol[0].text(), "ByLayer");
    EXPECT_EQ(w.txtCol[1].text(), "ByLayer");
    EXPECT_EQ(w.txtCol[2].text(), "12");
    EXPECT_EQ(w.txtCol[3].text(), "ByBlock");
    EXPECT_EQ(w.cboCIncr->text(), "50");
    EXPECT_EQ(w.IncrInUse, "50");
    // Typed and never confirmed nor left (no focus move refused them).
    w.txtCol[4].setText("&H1A");
    // A valid colour is written from its box although OK was never pressed. The chainage increment
    // is not: the typed 12,5 gives way to the 50 in use.
    w.txtCol[5].setText("9");
    w.cboCIncr->setText("12,5");
    w.cmdExit->press();
  }
  const std::string file = readFile(program / "Setup.ini");
  for (const char* line : {"c04-ByLayer\r\n", "c05-9\r\n", "Incr50\r\n", "c02-12\r\n"})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  // The refused text occurs both in the old file and in a box, so this shows that neither found
  // its way into the new one.
  EXPECT_EQ(file.find("&H1A"), std::string::npos);
}

TEST_F(SectionSettings, SettingsFrameCoversTheGridAlsoWhileEditing) {
  forms::ScriptedUi s;
  frmMain& w = open(s);
  w.txtChn->setText("00-000");
  // Editing is started first because the frame then has to cover the grid and its edit controls,
  // and give them back when it closes.
  w.cmdEdit->press();
  w.mnuSettings->trigger();
  EXPECT_TRUE(w.fraSet->isVisibleTo(&w));
  EXPECT_FALSE(w.MSFG->isVisibleTo(&w));
  EXPECT_FALSE(w.FMain->isVisibleTo(&w));
  EXPECT_FALSE(w.txtFillTxt->isVisibleTo(&w));
  // An ordinary key changes nothing, which shows that the controls appear because of Ctrl+G and
  // not because of any key press.
  int other = 'g';
  w.cmdOK_KeyPress(other);
  EXPECT_FALSE(w.chkAlignment->isVisibleTo(&w));
  // Ctrl+G arrives as character code 7, G being the seventh letter.
  int ctrlG = 7;
  w.cmdOK_KeyPress(ctrlG);
  EXPECT_TRUE(w.chkAlignment->isVisibleTo(&w));
  EXPECT_TRUE(w.txtFillTxt->isVisibleTo(&w));
  w.cboRound->setText("0.05");
  w.cmdOK->press();
  EXPECT_FALSE(w.fraSet->isVisibleTo(&w));
  EXPECT_TRUE(w.MSFG->isVisibleTo(&w));
  // The row button is back together with the grid, so the edit goes on where the settings
  // interrupted it.
  EXPECT_TRUE(w.cmdAddRow->isVisibleTo(&w));
  EXPECT_FLOAT_EQ(w.RndStp, 0.05f);
}

}  // namespace
