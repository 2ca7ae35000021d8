// The record alterations window through the scripted Ui: its state at opening, the key filter,
// the panel's switches, and each record operation with its questions, range and failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "../section/backup_copy.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "query_fixture.h"
#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"

using Texts = std::vector<std::string>;
using forms::Answer;

namespace {

Texts entries(const forms::ComboBox& c) {
  Texts out;
  for (int i = 0; i < c.listCount(); ++i) out.push_back(c.list(i));
  return out;
}

class QueryWindow : public querytest::QueryProject {
 protected:
  // The chainages whose LSect row or any reading differs between two snapshots.
  std::set<std::string> changed(const Texts& before, const Texts& after) {
    // Compares by position, so it holds only for changes that leave the number and order of rows
    // alone, such as level changes but not chainage shifts. The chainage is the text before the
    // first space: "00-020 100.5 0" gives "00-020". The set merges a section row and its readings
    // into one entry.
    std::set<std::string> out;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
      if (before[i] != after[i]) out.insert(after[i].substr(0, after[i].find(' ')));
    return out;
  }
  // Covers the levels, chainages and offsets only. Layers and design fields are not in it, so
  // tests that concern those ask for them separately.
  Texts all() {
    Texts t = sections(), r = readings();
    t.insert(t.end(), r.begin(), r.end());
    return t;
  }
  void range(frmQuery& w, const char* from, const char* to) {
    w.cboFrChn->setText(from);
    w.cboToChn->setText(to);
  }
};

TEST_F(QueryWindow, OpensInItsInitialStateWithTheRangeBoxesFilled) {
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  EXPECT_EQ(w.caption(), "Record Alternations");
  EXPECT_EQ(w.Label1->caption().substr(0, 41), "NOTE: It will Only changes the Data in th");
  EXPECT_EQ(w.cmdOK->toolTipText(), "to Apply above Changes and Close window");
  EXPECT_EQ(w.cboToChn->toolTipText(), "uoto Where above Changes are Apply");
  EXPECT_EQ(w.cmdFRL->caption(), "+/-  FRL's");
  EXPECT_EQ(w.chk[20].caption(), "Carrage Camber %");
  for (int k = 0; k < 24; ++k) {
    EXPECT_EQ(w.chk[k].value(), 0) << k;
    // Boxes 14 to 19 wait for the camber switch and its height option, 22 and 23 for chkExt; the
    // remaining boxes show from the start.
    bool hidden = (k >= 14 && k <= 19) || k == 22 || k == 23;
    EXPECT_EQ(w.chk[k].visibleFlag(), !hidden) << k;
    // Not every check box has a text box; box 0, for example, goes with the list cboFill.
    if (w.txt[k]) {
      EXPECT_FALSE(w.txt[k]->visibleFlag()) << k;
      EXPECT_EQ(w.txt[k]->text(), "") << k;
    }
  }
  for (QWidget* c : std::initializer_list<QWidget*>{w.cboFill, w.cboCut, w.fGutL, w.fGutR, w.pbr1})
    EXPECT_TRUE(c->isHidden());
  EXPECT_EQ(w.chkPer->value(), 1);
  EXPECT_TRUE(w.optCam[0].value() && w.optLGut[0].value() && w.optRGut[0].value());
  EXPECT_TRUE(w.fraCam->visibleFlag());
  EXPECT_EQ(w.cboFill->text(), "2.0");
  EXPECT_EQ(w.cboCut->text(), "1.0");
  EXPECT_FALSE(w.cmdLayer->enabled()) << "no layer window installed";

  // 00-040 is missing because its duplicate 00-040X is listed in its place. It can still be typed
  // into a range box, as the range test does.
  EXPECT_EQ(entries(*w.cboFrChn), (Texts{"00-000", "00-020", "00-040X", "00-100"}));
  EXPECT_EQ(w.cboFrChn->text(), "00-000");
  EXPECT_EQ(w.cboToChn->text(), "00-100");

  // With every chainage chosen the range has no meaning, so both boxes go together with their
  // labels.
  w.chkAll->setValue(1);
  for (QWidget* c : std::initializer_list<QWidget*>{w.cboFrChn, w.cboToChn, w.lbl.at(39), w.lbl.at(40)})
    EXPECT_TRUE(c->isHidden());
  w.chkAll->setValue(0);
  EXPECT_TRUE(w.cboFrChn->visibleFlag() && w.lbl.at(40)->visibleFlag());
  EXPECT_EQ(w.lbl[40].caption(), "From");
}

TEST_F(QueryWindow, ValueBoxesTakeDigitsOnePointColonAndSlashOnly) {
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  w.chk[2].setValue(1);
  forms::TextBox& t = *w.txt[2];
  // The second point is dropped and typing goes on, so the 3 lands after the 2: "1.23".
  forms::sim::typeText(&t, "1.2.3");
  EXPECT_EQ(t.text(), "1.23");
  forms::sim::typeText(&t, "-a ");
  EXPECT_EQ(t.text(), "1.23");
  forms::sim::typeText(&t, ":/");
  EXPECT_EQ(t.text(), "1.23:/");
  // Selects all six characters. Replacing them with a point would leave only one, yet the filter
  // looks at the text as it stands before the key.
  t.setSelStart(0);
  t.setSelLength(6);
  forms::sim::typeText(&t, ".");
  EXPECT_EQ(t.text(), "1.23:/") << "a second point is refused even over a selection";
  // The backspace has to pass the filter, or a value could not be deleted; here it removes the
  // selection that the refused point left in place.
  forms::sim::typeText(&t, "\b");
  EXPECT_EQ(t.text(), "");
}

TEST_F(QueryWindow, LevelButtonsChangeEveryLevelThatHasOne) {
  // run queues the answer and may set the range, and press starts the command. The expected lists
  // hold every row, so a level changed by mistake shows as well as one missed.
  struct Case {
    const char* name;
    std::function<void(forms::ScriptedUi&, frmQuery&)> run;
    std::function<void(frmQuery&)> press;
    Texts sections;
    Texts readings;
  } cases[] = {
      {"+/- FRL's 0.5",
       [](forms::ScriptedUi& s, frmQuery&) {
         // Formation levels of 0 and those without a value stay as they are: only a real level is
         // raised, as 101 to 101.5.
         s.answerInput("Enter +/- Value in Meters to change the FRL's...", "0.5");
       },
       [](frmQuery& w) { w.cmdFRL->press(); },
       {"00-000 100 101.5", "00-020 100.5 0", "00-040 101 -", "00-040X 101.5 102.5", "00-100 - 103.5"},
       {"00-000 C 0 100 101.5", "00-000 L 5 99.5 0", "00-000 R 5 99 -", "00-020 C 0 100.5 0",
        "00-020 L 5 100 101.5", "00-040 C 0 101 -", "00-040X C 0 101.5 102.5", "00-100 L 5 102 103.5",
        "00-100 R 5 - 104.5"}},
      {"+/- All GRL's -0.25 over every chainage",
       [](forms::ScriptedUi& s, frmQuery& w) {
         // The From box is put on the last chainage, so a change of the earlier ones can come only
         // from chkAll overriding the range.
         w.cboFrChn->setText("00-100");
         w.chkAll->setValue(1);
         s.answerInput("Enter +/- Value in Meters to change All GRL's...", "-0.25");
       },
       [](frmQuery& w) { w.cmdGRL->press(); },
       {"00-000 99.75 101", "00-020 100.25 0", "00-040 100.75 -", "00-040X 101.25 102", "00-100 - 103"},
       {"00-000 C 0 99.75 101", "00-000 L 5 99.25 0", "00-000 R 5 98.75 -", "00-020 C 0 100.25 0",
        "00-020 L 5 99.75 101", "00-040 C 0 100.75 -", "00-040X C 0 101.25 102", "00-100 L 5 101.75 103",
        "00-100 R 5 - 104"}},
      {"FRL trns. to GRL, Yes",
       [](forms::ScriptedUi& s, frmQuery&) {
         // A formation level of 0 or none leaves the ground level alone, while a ground level
         // without a value is filled: 00-100 gets 103.
         s.answer("Are you Sure to Convert FRL to GRL, because once tranfer then its Final", Answer::Yes);
       },
       [](frmQuery& w) { w.cmdFRLGRL->press(); },
       {"00-000 101 101", "00-020 100.5 0", "00-040 101 -", "00-040X 102 102", "00-100 103 103"},
       {"00-000 C 0 101 101", "00-000 L 5 99.5 0", "00-000 R 5 99 -", "00-020 C 0 100.5 0",
        "00-020 L 5 101 101", "00-040 C 0 101 -", "00-040X C 0 102 102", "00-100 L 5 103 103",
        "00-100 R 5 104 104"}},
      {"FRL = GRL + 0",
       [](forms::ScriptedUi& s, frmQuery&) {
         // Zero is a real answer here, unlike for the +/- buttons: it makes the formation equal to
         // the ground. A formation level of 0 or none is filled in, but where the ground has no
         // level the formation level stays, as 103 does on 00-100.
         s.answerInput("Enter value to add in GRL and take as FRL (?)", "0");
       },
       [](frmQuery& w) { w.cmdGRLFRL->press(); },
       {"00-000 100 100", "00-020 100.5 100.5", "00-040 101 101", "00-040X 101.5 101.5", "00-100 - 103"},
       {"00-000 C 0 100 100", "00-000 L 5 99.5 99.5", "00-000 R 5 99 99", "00-020 C 0 100.5 100.5",
        "00-020 L 5 100 100", "00-040 C 0 101 101", "00-040X C 0 101.5 101.5", "00-100 L 5 102 102",
        "00-100 R 5 - 104"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each command stores its change, so the next case needs an unchanged project.
    fresh();
    forms::ScriptedUi s;
    frmQuery& w = forms::get<frmQuery>();
    c.run(s, w);
    s.expect("OK");
    c.press(w);
    EXPECT_EQ(sections(), c.sections);
    EXPECT_EQ(readings(), c.readings);
    EXPECT_FALSE(forms::isLoaded<frmQuery>()) << "the window closes after the change";
  }
}

// A value typed kilometres too large would store levels no road has, which every other command
// then refuses: a change that would store one is refused naming the chainage and that level, and
// nothing changes. Each change reaches the range's edge (-10,000 or 10,000 m) on one level and
// passes it on the next.
TEST_F(QueryWindow, ALevelChangeThatWouldStoreALevelBeyondTheLevelRangeChangesNothing) {
  const std::string rule = " is not a level (from -10,000 to 10,000 m). Nothing has been changed.";
  struct Case {
    const char* name;
    std::function<void(forms::ScriptedUi&)> answer;
    std::function<void(frmQuery&)> press;
    std::string refusal;
  } cases[] = {
      {"+/- FRL's 10000",
       [](forms::ScriptedUi& s) {
         s.answerInput("Enter +/- Value in Meters to change the FRL's...", "10000");
       },
       [](frmQuery& w) { w.cmdFRL->press(); },
       "A level of chainage 00-000 would be out of range: \"10101\"" + rule},
      {"+/- All GRL's -10100",
       [](forms::ScriptedUi& s) {
         // The centre, 100 - 10100 = -10000, is still allowed; the left reading, 99.5 - 10100 =
         // -10000.5, is the first beyond. In the next case 100 + 9900 = 10000 passes on 00-000 and
         // 100.5 + 9900 = 10000.5 is refused on 00-020.
         s.answerInput("Enter +/- Value in Meters to change All GRL's...", "-10100");
       },
       [](frmQuery& w) { w.cmdGRL->press(); },
       "A level of chainage 00-000 would be out of range: \"-10000.5\"" + rule},
      {"FRL = GRL + 9900",
       [](forms::ScriptedUi& s) { s.answerInput("Enter value to add in GRL and take as FRL (?)", "9900"); },
       [](frmQuery& w) { w.cmdGRLFRL->press(); },
       "A level of chainage 00-020 would be out of range: \"10000.5\"" + rule},
      {"FRL trns. to GRL of a formation level stored beyond the range",
       [](forms::ScriptedUi& s) {
         // Written straight to the table, since the window itself would refuse to store such a
         // level.
         road::DbRoad.execute("UPDATE CSect SET Frl = 10100 WHERE Chn = '00-040X'");
         s.answer("Are you Sure to Convert FRL to GRL, because once tranfer then its Final", Answer::Yes);
       },
       [](frmQuery& w) { w.cmdFRLGRL->press(); },
       "A level of chainage 00-040X would be out of range: \"10100\"" + rule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    forms::ScriptedUi s;
    frmQuery& w = forms::get<frmQuery>();
    w.chkAll->setValue(1);
    c.answer(s);
    // Taken after the answer step, because one case plants its own level there and that level
    // belongs to the state to be kept.
    const Texts before = all();
    s.expect(c.refusal);
    c.press(w);
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(all(), before);
    EXPECT_TRUE(forms::isLoaded<frmQuery>());
  }
}

// Another program (the field book sending formation levels) is storing a level when the change
// starts: the change waits for it and adds to the level it stored, never to the one before.
TEST_F(QueryWindow, ALevelChangeAddsToALevelAnotherProgramIsStoring) {
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  dao::Database other = openDb(dir);
  // The transaction is open and its update made before the thread starts, so the level is already
  // held when the button is pressed. The press then runs on this thread while the other one
  // commits after 300 ms.
  other.beginTrans();
  other.execute("UPDATE CSect SET Frl = 150 WHERE Chn = '00-020' AND Side = 'L'");
  std::thread send([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.commitTrans();
  });
  s.answerInput("Enter +/- Value in Meters to change the FRL's...", "0.5");
  s.expect("OK");
  w.cmdFRL->press();
  // The thread uses this connection, so it must have ended before the connection is closed.
  send.join();
  other.close();
  // 150 + 0.5. A result of 101.5 would mean that the old level, 101, had been read before the
  // wait.
  EXPECT_THAT(readings(), ::testing::Contains("00-020 L 5 100 150.5"));
}

TEST_F(QueryWindow, AnswersThatMeanNoChangeChangeNothingAndSayNothing) {
  const Texts before = all();
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  // A zero, an empty text and no answer at all each end the command without a message.
  for (std::optional<std::string> a :
       {std::optional<std::string>("0"), std::optional<std::string>(""), std::optional<std::string>()}) {
    s.answerInput("Enter +/- Value in Meters to change the FRL's...", a);
    w.cmdFRL->press();
    s.answerInput("Enter +/- Value in Meters to change All GRL's...", a);
    w.cmdGRL->press();
    s.answerInput("Enter +/- Value in Meters to change then chainages...", a);
    w.cmdChn->press();
  }
  // These questions are message boxes and so are recorded in shown(), once for each of the two
  // answers; the input questions are not.
  for (Answer a : {Answer::No, Answer::Cancel}) {
    s.answer("Are you Sure to Convert FRL to GRL, because once tranfer then its Final", a);
    w.cmdFRLGRL->press();
  }
  // Zero is not in this list because for this button it is a change. Blanks alone count as no
  // answer.
  for (std::optional<std::string> a : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
    s.answerInput("Enter value to add in GRL and take as FRL (?)", a);
    w.cmdGRLFRL->press();
  }
  // Only the questions.
  EXPECT_EQ(s.shown(), Texts(2, "Are you Sure to Convert FRL to GRL, because once tranfer then its Final"));
  EXPECT_EQ(all(), before);
  EXPECT_TRUE(forms::isLoaded<frmQuery>());
}

// A text without a number would read 0, one with more than a number the number it begins with,
// and a comma would cut "1,5" to 1: each is refused by name, and nothing changes.
TEST_F(QueryWindow, AnswersThatAreNoNumberOrHoldACommaAreRefusedByName) {
  const Texts before = all();
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  const struct {
    const char* answer;
    const char* refusal;
  } cases[] = {
      {"abc",
       "The value: \"abc\" holds no number; it must be a number the project can store (at most 3.4E+38 "
       "either way). Nothing has been changed."},
      {"12.5m",
       "The value: \"12.5m\" is not a number; it must be a number the project can store (at most 3.4E+38 "
       "either way). Nothing has been changed."},
      {"&H1A",
       "The value: \"&H1A\" is not a number; it must be a number the project can store (at most 3.4E+38 "
       "either way). Nothing has been changed."},
      {"1,5",
       "The value: \"1,5\" is not a number the project can store (at most 3.4E+38 either way): use a "
       "point for decimals. Nothing has been changed."},
  };
  for (const auto& c : cases) {
    // The script is used in order, so each question is followed by its refusal and the buttons
    // below must be pressed in the same order as the questions here.
    for (const char* question : {"Enter +/- Value in Meters to change the FRL's...",
                                 "Enter +/- Value in Meters to change All GRL's...",
                                 "Enter +/- Value in Meters to change then chainages...",
                                 "Enter value to add in GRL and take as FRL (?)"}) {
      s.answerInput(question, c.answer);
      s.expect(c.refusal);
    }
    w.cmdFRL->press();
    w.cmdGRL->press();
    w.cmdChn->press();
    w.cmdGRLFRL->press();
    EXPECT_TRUE(s.scriptDone());
  }
  // One comparison after all sixteen refusals is enough, since any write among them would still
  // show.
  EXPECT_EQ(all(), before);
  EXPECT_TRUE(forms::isLoaded<frmQuery>());
}

TEST_F(QueryWindow, RangeBoxesChooseTheChainagesChanged) {
  // The ends count as inside the range. A range ending at 00-040 does not take in 00-040X, which
  // sorts after it. With From after To nothing is changed, yet the command still reports OK and
  // closes the window.
  struct Case {
    bool all;
    const char *from, *to;
    std::set<std::string> want;
  } cases[] = {
      {false, "00-040X", "00-100", {"00-040X", "00-100"}},
      {false, "00-020", "00-040X", {"00-020", "00-040", "00-040X"}},
      {false, "00-020", "00-040", {"00-020", "00-040"}},
      {false, "00-100", "00-020", {}},
      {true, "00-100", "00-020", {"00-000", "00-020", "00-040", "00-040X", "00-100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
    // The project is not renewed between cases and ground levels keep rising by 1, so each case
    // needs its own starting snapshot.
    const Texts before = all();
    forms::ScriptedUi s;
    frmQuery& w = forms::get<frmQuery>();
    range(w, c.from, c.to);
    w.chkAll->setValue(c.all ? 1 : 0);
    // A ground level is changed on all five chainages when all are chosen: 00-100 has none in its
    // section row, but its left reading has one and brings it into the set.
    s.answerInput("Enter +/- Value in Meters to change All GRL's...", "1");
    s.expect("OK");
    w.cmdGRL->press();
    EXPECT_EQ(changed(before, all()), c.want);
    EXPECT_FALSE(forms::isLoaded<frmQuery>());
  }
}

TEST_F(QueryWindow, FromBeyondEveryChainageOrAFailureChangesNothingAndKeepsTheWindow) {
  const Texts before = all();
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  // No stored chainage lies at or after this From. The level command finds that out only after its
  // question, while OK asks nothing and gives the message at once.
  range(w, "99-000", "99-100");
  s.answerInput("Enter +/- Value in Meters to change the FRL's...", "1");
  s.expect("No current record.");
  w.cmdFRL->press();
  s.expect("No current record.");
  w.cmdOK->press();
  EXPECT_TRUE(forms::isLoaded<frmQuery>());

  // Makes the update fail for the readings of one chainage only. Whatever the command wrote before
  // reaching them has to be taken back for the snapshot to match. The trigger text comes through
  // as the message.
  road::DbRoad.execute(
      "CREATE TRIGGER refuse BEFORE UPDATE ON CSect WHEN OLD.Chn = '00-100' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END");
  range(w, "00-000", "00-100");
  s.answerInput("Enter +/- Value in Meters to change All GRL's...", "1");
  s.expect("refused");
  w.cmdGRL->press();
  s.answerInput("Enter +/- Value in Meters to change then chainages...", "5");
  s.expect("refused");
  w.cmdChn->press();
  EXPECT_EQ(all(), before);
  // A shift also renames layer rows, which the snapshot above does not hold.
  EXPECT_EQ(layers(), (Texts{"00-040X B.T. 00-040X", "00-100 B.T. 00-100"}));
  EXPECT_TRUE(forms::isLoaded<frmQuery>());
}

// --- chainage shift -------------------------------------------------------------------------

TEST_F(QueryWindow, ShiftUpMovesRowsReadingsAndLayersFromTheLastChainageDown) {
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  // 00-040 lies just outside the range and stays, while its duplicate moves and keeps its letter:
  // 00-040X becomes 00-045X. An upward shift has to begin at the far end in general, as a row
  // moved first could land on a chainage that has not yet moved away.
  range(w, "00-040X", "00-100");
  s.answerInput("Enter +/- Value in Meters to change then chainages...", "5");
  s.expect("OK");
  w.cmdChn->press();
  EXPECT_EQ(sections(),
            (Texts{"00-000 100 101", "00-020 100.5 0", "00-040 101 -", "00-045X 101.5 102", "00-105 - 103"}));
  // Index 6 follows three readings of 00-000, two of 00-020 and one of 00-040.
  EXPECT_EQ(readings()[6], "00-045X C 0 101.5 102");
  EXPECT_EQ(readings()[7], "00-105 L 5 102 103");
  EXPECT_EQ(readings()[8], "00-105 R 5 - 104") << "a chainage without a centre reading takes its readings";
  // The key has moved but the layer's text still names the old chainage, so these are the same
  // rows under new names.
  EXPECT_EQ(layers(), (Texts{"00-045X B.T. 00-040X", "00-105 B.T. 00-100"}));
  // 00-040 is listed now: its duplicate has become 00-045X and no longer stands in for it.
  EXPECT_EQ(entries(*w.cboFrChn), (Texts{"00-000", "00-020", "00-040", "00-045X", "00-105"}));
  EXPECT_FALSE(forms::isLoaded<frmQuery>());
}

TEST_F(QueryWindow, ShiftDownMovesFromTheFirstChainageUp) {
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  range(w, "00-020", "00-040X");
  // The mirror of the upward shift: 00-020 must leave before another chainage could take its
  // place. 00-040 and 00-040X move together to 00-030 and 00-030X and stay a pair.
  s.answerInput("Enter +/- Value in Meters to change then chainages...", "-10");
  s.expect("OK");
  w.cmdChn->press();
  EXPECT_EQ(sections(),
            (Texts{"00-000 100 101", "00-010 100.5 0", "00-030 101 -", "00-030X 101.5 102", "00-100 - 103"}));
  EXPECT_EQ(readings()[3], "00-010 C 0 100.5 0");
  EXPECT_EQ(readings()[4], "00-010 L 5 100 101");
  // Only the layer of 00-040X is in the range; the one of 00-100 keeps its chainage.
  EXPECT_EQ(layers(), (Texts{"00-030X B.T. 00-040X", "00-100 B.T. 00-100"}));
}

TEST_F(QueryWindow, ShiftTakesTheNumberTypedAndRefusesClashesBeforeWriting) {
  const Texts before = all();
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  // Shifted by 20, 00-000 would take 00-020, which is free because that one moves too. 00-020
  // would take 00-040, which is outside the range and stays, so that is the clash named.
  range(w, "00-000", "00-020");
  s.answerInput("Enter +/- Value in Meters to change then chainages...", "20");
  s.expect("Chainage 00-040 would be given to two chainages. Nothing has been shifted.");
  w.cmdChn->press();
  w.chkAll->setValue(1);
  // With -50 the chainages at 0, 20 and 40 would all fall below zero, and the refusal names 00-000
  // for them.
  s.answerInput("Enter +/- Value in Meters to change then chainages...", "-50");
  s.expect("Chainage 00-000 would be given to two chainages. Nothing has been shifted.");
  w.cmdChn->press();
  EXPECT_EQ(all(), before);
  EXPECT_TRUE(forms::isLoaded<frmQuery>());

  // Blanks around the number are accepted and decimals are kept, with the letter after them: 40 +
  // 12.5 gives 00-052.5, and its duplicate 00-052.5X. chkAll is still marked, so all five
  // chainages move.
  s.answerInput("Enter +/- Value in Meters to change then chainages...", " 12.5 ");
  s.expect("OK");
  w.cmdChn->press();
  EXPECT_EQ(sections(), (Texts{"00-012.5 100 101", "00-032.5 100.5 0", "00-052.5 101 -",
                               "00-052.5X 101.5 102", "00-112.5 - 103"}));
}

// --- design fields ---------------------------------------------------------------------------

TEST_F(QueryWindow, SwitchesShowTheirFieldsByTheOrderOfClicks) {
  // The result depends on the order as well as on the final marks. The height boxes, 16 to 19,
  // appear when the height option is chosen while chkCam is marked; marking chkCam afterwards
  // shows only 14 and 15 until the option is chosen again.
  struct Case {
    Texts clicks;
    std::set<int> shown;  // among the check boxes 14 to 23
    bool camberModes;
  } cases[] = {
      {{}, {20, 21}, true},
      {{"cam"}, {14, 15, 20, 21}, true},
      {{"per"}, {}, false},
      {{"hight", "cam"}, {14, 15}, true},  // Camber marked: the heights stay hidden
      {{"cam", "hight"}, {14, 15, 16, 17, 18, 19}, true},
      {{"hight", "cam", "pct", "hight"}, {14, 15, 16, 17, 18, 19}, true},
      {{"ext"}, {20, 21, 22, 23}, true},
      {{"ext", "ext"}, {20, 21}, true},
      {{"cam", "per"}, {14, 15}, false},
      {{"cam", "per", "per"}, {14, 15, 20, 21}, true},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& k : c.clicks) name += k + " ";
    SCOPED_TRACE(name);
    forms::ScriptedUi s;
    frmQuery& w = forms::get<frmQuery>();
    // chkPer starts marked, so the first "per" clears it, hiding boxes 20 and 21 and the camber
    // modes, and the second brings them back. The other two start unmarked.
    auto toggle = [](forms::CheckBox* b) { b->setValue(b->value() == 1 ? 0 : 1); };
    for (const std::string& k : c.clicks) {
      if (k == "cam") toggle(w.chkCam);
      if (k == "per") toggle(w.chkPer);
      if (k == "ext") toggle(w.chkExt);
      if (k == "hight") w.optCam[1].setValue(true);
      if (k == "pct") w.optCam[0].setValue(true);
    }
    std::set<int> shown;
    for (int k = 14; k <= 23; ++k)
      if (w.chk[k].visibleFlag()) shown.insert(k);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(w.fraCam->visibleFlag(), c.camberModes);
    // Closing gives the next case a window in its initial state, on which the click lists depend.
    w.cmdClose->press();
  }

  // A marked box follows its check box's group and keeps its text and mark while hidden.
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  w.chkCam->setValue(1);
  w.chk[14].setValue(1);
  w.txt[14]->setText("3.5");
  EXPECT_TRUE(w.txt[14]->visibleFlag());
  // Only the visibility follows the switch. OK also writes a marked box that is hidden, so losing
  // the text here would change what is stored.
  w.chkCam->setValue(0);
  EXPECT_FALSE(w.chk[14].visibleFlag() || w.txt[14]->visibleFlag());
  EXPECT_EQ(w.chk[14].value(), 1);
  EXPECT_EQ(w.txt[14]->text(), "3.5");
}

TEST_F(QueryWindow, MarkingTheSecondOfAPairCopiesTheFirstSelected) {
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  w.chk[2].setValue(1);
  w.txt[2]->setText("7.5");
  w.chk[3].setValue(1);
  EXPECT_EQ(w.txt[3]->text(), "7.5");
  // The copied text is selected in full, three characters, so that typing replaces it instead of
  // adding to it.
  EXPECT_EQ(w.txt[3]->selStart(), 0);
  EXPECT_EQ(w.txt[3]->selLength(), 3);
  w.chk[20].setValue(1);
  w.txt[20]->setText("2.5");
  w.chk[21].setValue(1);
  EXPECT_EQ(w.txt[21]->text(), "2.5");
  w.chk[6].setValue(1);
  EXPECT_EQ(w.txt[6]->text(), "") << "a hidden partner gives nothing";
}

TEST_F(QueryWindow, OkWritesTheMarkedFieldsOverTheRangeAndKeepsTheMarks) {
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  // Two of the five chainages, so that 00-040 can show below that nothing is written outside the
  // range.
  range(w, "00-000", "00-020");
  w.chk[0].setValue(1);
  w.cboFill->setText("1.5");
  w.chk[2].setValue(1);
  w.txt[2]->setText("7.5");
  w.chk[4].setValue(1);
  // Option 1 under the marked box 4 is what stores LG as False.
  w.optLGut[1].setValue(true);
  w.chkCam->setValue(1);
  w.chk[14].setValue(1);
  w.txt[14]->setText("3.5");
  // Hides box 14 again after it was filled. Its 3.5 must still reach LCamW, because the mark
  // decides what is written and not the visibility.
  w.chkCam->setValue(0);
  w.cmdOK->press();
  EXPECT_TRUE(s.shown().empty());
  EXPECT_FALSE(forms::isLoaded<frmQuery>());
  for (const char* c : {"00-000", "00-020"}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(field(c, "FSlp"), "1.5");
    EXPECT_EQ(field(c, "LRW"), "7.5");
    EXPECT_EQ(field(c, "LG"), "False");
    EXPECT_EQ(field(c, "LCamW"), "3.5");
    EXPECT_EQ(field(c, "Rem1"), "T") << "the existing-carriageway mark stays";
  }
  // The window shows chkPer marked, but nobody touched the camber modes, so the stored 0 is not
  // replaced by what the window shows.
  EXPECT_EQ(field("00-000", "TKPer"), "0") << "the camber mode stays";
  // The value already stored is kept, a row in the range without one gets "N", and a row outside
  // the range stays without one.
  EXPECT_EQ(field("00-000", "SElev"), "L");
  EXPECT_EQ(field("00-020", "SElev"), "N");
  EXPECT_EQ(field("00-040", "SElev"), "");
  EXPECT_EQ(field("00-040", "LRW"), "");
}

// The cases share one project and build on each other. The row starts with "T" and 0; the second
// case stores 1 in TKPer, and the last two, which touch only chkExt, still find that 1. Marking
// chkExt and clearing it again counts as setting it, so Rem1 becomes a blank, whereas an untouched
// chkExt leaves "T". Changing the order of the cases changes the expected values.
TEST_F(QueryWindow, OkWritesTheModesTheUserSet) {
  struct Case {
    std::function<void(frmQuery&)> set;
    const char *rem1, *tkper;
  } cases[] = {
      {[](frmQuery& w) { w.optCam[1].setValue(true); }, "T", "0"},
      {[](frmQuery& w) {
         w.optCam[1].setValue(true);
         w.optCam[0].setValue(true);
       },
       "T", "1"},
      {[](frmQuery& w) { w.chkExt->setValue(1); }, "T", "1"},
      {[](frmQuery& w) {
         w.chkExt->setValue(1);
         w.chkExt->setValue(0);
       },
       " ", "1"},
  };
  for (const Case& c : cases) {
    forms::ScriptedUi s;
    frmQuery& w = forms::get<frmQuery>();
    range(w, "00-000", "00-000");
    c.set(w);
    w.cmdOK->press();
    EXPECT_EQ(field("00-000", "Rem1"), c.rem1);
    EXPECT_EQ(field("00-000", "TKPer"), c.tkper);
  }
}

TEST_F(QueryWindow, OkRefusesAMarkedEmptyBox) {
  const Texts before = all();
  forms::ScriptedUi s;
  frmQuery& w = forms::get<frmQuery>();
  // A valid box comes before the empty one, so the test can tell whether the first is written
  // before the second is refused.
  w.chk[2].setValue(1);
  w.txt[2]->setText("7.5");
  w.chk[7].setValue(1);
  s.expect("Enter a value for Gutter Bottom Width (Right), or unmark it.");
  w.cmdOK->press();
  EXPECT_TRUE(forms::isLoaded<frmQuery>());
  // The snapshot compared next holds no design fields, so this one is read directly.
  EXPECT_EQ(field("00-000", "LRW"), "");
  EXPECT_EQ(all(), before);
}

// --- the main window -------------------------------------------------------------------------

class QueryFromMainWindow : public QueryWindow {
 protected:
  void SetUp() override {
    QueryWindow::SetUp();
    // Comes after the base SetUp, so the project is in place; the tests below then reach the
    // window through the main window's menu item.
    connectQueryWindow();
  }
  // Loads the main window on the fixture's project and opens one section as a double click in the
  // list would. The unnamed parameter obliges the caller to have a scripted Ui before the window
  // is loaded.
  frmMain& openAt(forms::ScriptedUi&, const std::string& chn) {
    frmMain& m = forms::get<frmMain>();
    EXPECT_TRUE(m.openProject(dir.string()));
    m.lstChn->setListIndex(m.lstChn->indexOf(chn));
    m.lstChn_DblClick();
    EXPECT_EQ(m.txtChn->text(), chn);
    return m;
  }
};

TEST_F(QueryFromMainWindow, CtrlQOpensTheWindowAndTheMainWindowReloadsAfterTheCloseBox) {
  forms::ScriptedUi s;
  frmMain& m = openAt(s, "00-000");
  EXPECT_TRUE(m.mnuQry->enabled());
  EXPECT_EQ(m.MSFG->textMatrix(1, 2), "100.00");
  // Only registers what to do with the window. It runs inside the trigger call below, while the
  // main window is waiting, and has to close the query window for that call to return.
  s.onModal<frmQuery>([&](frmQuery& w) {
    EXPECT_EQ(w.cboFrChn->text(), "00-000");
    EXPECT_EQ(w.cboToChn->text(), "00-100");
    // Stored meanwhile by another program: the reload shows it.
    road::DbRoad.execute("UPDATE CSect SET Grl = 100.5 WHERE Chn = '00-000' AND Side = 'C'");
    w.close();
  });
  m.mnuQry->trigger();
  EXPECT_EQ(s.modals(), (Texts{"frmQuery"}));
  // Nothing was changed through the query window, so 100.50 can come only from reading the section
  // again after the close.
  EXPECT_EQ(m.MSFG->textMatrix(1, 2), "100.50");

  // Once editing has begun a reload would discard the unsaved section, so the command gives its
  // message and opens nothing: the count of modal windows stays at 1.
  m.cmdEdit_Click();
  s.expect("Current C/S is not saved, 1st save it");
  m.mnuQry_Click();
  EXPECT_EQ(s.modals().size(), 1u) << "not over a section being edited";
}

TEST_F(QueryFromMainWindow, AfterAShiftTheMainWindowShowsTheMovedSection) {
  forms::ScriptedUi s;
  frmMain& m = openAt(s, "00-100");
  s.onModal<frmQuery>([&](frmQuery& w) {
    // To keeps its initial value, the last chainage, so 00-040X and 00-100 move and the section
    // open in the main window is one of them.
    w.cboFrChn->setText("00-040X");
    s.answerInput("Enter +/- Value in Meters to change then chainages...", "5");
    s.expect("OK");
    w.cmdChn->press();
  });
  m.mnuQry->trigger();
  Texts listed;
  for (int i = 0; i < m.lstChn->listCount(); ++i) listed.push_back(m.lstChn->list(i));
  EXPECT_EQ(listed, (Texts{"00-000", "00-020", "00-040", "00-045X", "00-105"}));
  // The moved chainage is the last of five. The selection and the text box both follow it,
  // although the old name 00-100 no longer exists.
  EXPECT_EQ(m.lstChn->listIndex(), 4);
  EXPECT_EQ(m.txtChn->text(), "00-105");
}

// A backup copied over the project file while the window is open: every step on the project is
// then refused alike. A change the file refuses says so once: the main window's reload after the
// window meets the same refusal and does not say it again, but still clears the section it showed.
// A window closed without a change has said nothing, and the reload's refusal is shown.
TEST_F(QueryFromMainWindow, AReplacedFileIsSaidOnceWhenTheWindowHasSaidItAndElseByTheReload) {
  struct Case {
    const char* what;
    const char* prompt;                    // the question the change asks first, if any
    const char* reply;                     // its answer
    std::function<void(frmQuery&)> press;  // what the user does once the backup is in place
  };
  const Case cases[] = {
      {"+/- FRL's", "Enter +/- Value in Meters to change the FRL's...", "0.5",
       [](frmQuery& w) { w.cmdFRL->press(); }},
      {"FRL = GRL + X", "Enter value to add in GRL and take as FRL (?)", "1",
       [](frmQuery& w) { w.cmdGRLFRL->press(); }},
      {"the design fields' OK", nullptr, nullptr,
       [](frmQuery& w) {
         w.chk[2].setValue(1);
         w.txt[2]->setText("7.5");
         w.cmdOK->press();
       }},
      {"+/- Chainages", "Enter +/- Value in Meters to change then chainages...", "5",
       [](frmQuery& w) { w.cmdChn->press(); }},
      {"no change, the close box", nullptr, nullptr, [](frmQuery&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left a backup in place of the project file, so each case starts from a new
    // project.
    fresh();
    forms::ScriptedUi s;
    frmMain& m = openAt(s, "00-020");
    const std::filesystem::path file = dir / "Road.mdb";
    // Keeps the backup's bytes as well, so that the file can be compared with them at the end.
    const std::string backup = sectiontest::olderBackup(road::DbRoad, file, "00-100");
    s.onModal<frmQuery>([&](frmQuery& w) {
      // Done with the window already open, so the program is still connected to the project when
      // the file under it is replaced.
      sectiontest::copyOverInPlace(file, backup);
      c.press(w);
      // A refused change leaves the window open, and the trigger call would not return until it is
      // closed. In the last case this close is the only step.
      if (forms::isLoaded<frmQuery>()) w.close();
    });
    // Queued before the trigger, because the question is asked while that call is running. Two
    // cases ask nothing.
    if (c.prompt) s.answerInput(c.prompt, c.reply);
    s.expect(sectiontest::kReplacedRefusal);
    m.mnuQry->trigger();
    EXPECT_TRUE(s.scriptDone());
    // One message in every case: from the window when it tried a change, from the reload when it
    // did not. A second copy would make this list longer.
    EXPECT_EQ(s.shown(), Texts{sectiontest::kReplacedRefusal});
    EXPECT_EQ(m.txtChn->text(), "") << "nothing of the section stays under a name that did not load";
    EXPECT_EQ(sectiontest::bytesSeenOutside(file), backup)
        << "the backup is in place, written over by nothing";
  }
}

}  // namespace
