// The batch run over a chainage range, the whole-project keys of the Draw button and the
// formation-level tools of the Start button, through the scripted Ui on a project of a dozen
// sections.
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "backup_copy.h"
#include "check_fixture.h"
#include "platform/cad/document.h"
#include "platform/dao/recordset.h"
#include "roaddesign/fitting/batch.h"
#include "roaddesign/fitting/frmfront.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/section/statement_hook.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"
#include "tests/support/child_limits.h"

namespace fs = std::filesystem;

namespace {

using namespace sectiontest;

std::string chainage(int k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "00-%03d", k * 10);
  return buf;
}

// Section k: level ground, the centre formation alternately above it (filling) and below it
// (cutting). `noFrl` leaves the centre without a formation level, which the check refuses.
std::vector<Row> sectionRows(int k, bool noFrl = false) {
  const double frl = k % 2 == 0 ? 100.3 + 0.05 * k : 99.4 - 0.05 * k;
  std::vector<Row> rows = {{"Centr", "0", "100", noFrl ? "--" : vb::CStr(frl)}};
  for (const char* side : {"Left", "Right"})
    for (int off : {2, 5, 10, 15, 20, 30}) rows.push_back({side, std::to_string(off), "100", ""});
  return rows;
}

class BatchWindow : public CheckWindow {
 protected:
  static constexpr int kSections = 12;

  // A project of twelve stored, unchecked sections; section `failing` (if any) has no centre
  // formation level.
  frmMain& openProjectOfSections(const std::string& name, int failing = -1) {
    std::vector<std::vector<Row>> sections;
    for (int k = 0; k < kSections; ++k) sections.push_back(sectionRows(k, k == failing));
    return openProjectOf(name, sections);
  }

  // A project of these stored, unchecked sections, section k as chainage k.
  frmMain& openProjectOf(const std::string& name, const std::vector<std::vector<Row>>& sections) {
    fs::path dir = makeProject(name, {});
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod.dxf", dir / "Road.dxf");
    forms::ScriptedUi s;
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(dir.string()));
    for (size_t k = 0; k < sections.size(); ++k) EXPECT_TRUE(storeTyped(w, static_cast<int>(k), sections[k]));
    w.chkSameGrl->setValue(1);
    return w;
  }

  // Types a section into the grid and saves it as chainage k, with formation widths of 3.75.
  static bool storeTyped(frmMain& w, int k, const std::vector<Row>& rows) {
    w.Enb();
    typeSection(w, rows);
    w.txtChn->setText(chainage(k));
    w.txtLW->setText("3.75");
    w.txtRW->setText("3.75");
    return w.SavMe();
  }

  void closeWindow() {
    forms::unloadAll();
    road::closeProject();
  }

  // The stored rows of a chainage: its LSect areas and its CSect readings, as text.
  std::vector<std::string> stored(const fs::path& project, const std::string& chn) {
    dao::Database db = openDb(project);
    std::vector<std::string> out;
    auto ls = db.openQuery("SELECT LfA, RfA, LcA, RcA, LGA, RGA, LRW, RRW FROM LSect WHERE Chn = ?", {chn});
    for (int c = 0; c < 8; ++c) out.push_back(ls.get(c).toText());
    auto cs = db.openQuery(
        "SELECT Side, Oft, Grl, Frl, Area, Calc FROM CSect WHERE Chn = ? ORDER BY Side, Oft", {chn});
    for (; !cs.eof(); cs.moveNext()) {
      std::string r;
      for (int c = 0; c < 6; ++c) r += cs.get(c).toText() + " ";
      out.push_back(r);
    }
    return out;
  }

  static void runBatch(frmMain& w, const std::string& from, const std::string& to) {
    w.mnuAuto_Click();
    EXPECT_TRUE(w.ff5->visibleFlag());
    w.cboFrChn->setText(from);
    w.cboToChn->setText(to);
    w.cmdStart->press();
  }

  // A run over every chainage: the batch with its check or its calculation (`key` 0), or the
  // Draw button's key.
  static void runOverEveryChainage(frmMain& w, int key, bool cal) {
    if (key == 0) {
      w.chkSS[3].setValue(cal ? 1 : 0);
      runBatch(w, chainage(0), chainage(kSections - 1));
    } else {
      w.cmdDraw_KeyPress(key);
    }
  }

  // The main window after a run that a failure cut short: shown again, the progress window gone,
  // saves asking again before they overwrite, and the batch frame left open for another start.
  static void expectBackAfterARunCutShort(const frmMain& w, int key) {
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(forms::isLoaded<fitting::frmFront>());
    EXPECT_TRUE(w.AskUser);
    EXPECT_EQ(w.ff5->visibleFlag(), key == 0) << "the batch frame stays open for another start";
  }
};

TEST(BatchRange, EntriesFromTheStartWhileTheOneBeforeSortsBeforeTheEnd) {
  const std::vector<std::string> list = {"00-000", "00-100", "00-100X", "00-125", "00-150", "00-175"};
  struct Case {
    const char* from;
    const char* to;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"00-100", "00-150", {1, 2, 3, 4}},  // the duplicate lies inside the range
      {"00-000", "00-100", {0, 1}},        // the duplicate after the end is not processed
      {"00-100X", "00-125", {1, 2, 3}},    // the X mark does not matter for the start
      {"00-150", "00-150", {}},            // from equal to to
      {"00-175", "00-100", {}},            // from after to
      {"00-050", "00-150", {}},            // a start that is not listed
      {"00-125", "99-999", {3, 4, 5}},     // an end after every entry stops at the list's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    EXPECT_EQ(fitting::batchRange(list, c.from, c.to), c.want);
  }
}

TEST(BatchProgress, PositionWithinTheRange) {
  EXPECT_EQ(fitting::batchProgress(0, 3), 33);
  EXPECT_EQ(fitting::batchProgress(1, 3), 66);
  EXPECT_EQ(fitting::batchProgress(2, 3), 100);
  EXPECT_EQ(fitting::batchSummary("Completed", {}), "Completed");
  EXPECT_EQ(fitting::batchSummary("Completed", {"00-010", "00-020"}),
            "2 chainage(s) not checked or not saved:\n00-010\n00-020");
}

// The batch over a sub-range stores each section as a single Check and Save stores it, and
// leaves the sections outside the range as they were.
TEST_F(BatchWindow, SubRangeIsSavedAsSingleChecksAndSavesWould) {
  const std::string from = chainage(3), to = chainage(7);
  frmMain& batch = openProjectOfSections("Batch");
  fs::path batchDir = road::PrjPath;
  {
    forms::ScriptedUi s;
    runBatch(batch, from, to);
    EXPECT_EQ(s.shown(), std::vector<std::string>{}) << "no question, no failure";
    EXPECT_EQ(s.modeless(), std::vector<std::string>{"frmFront"});
  }
  EXPECT_TRUE(batch.isVisible());
  EXPECT_TRUE(batch.MSFG->visibleFlag());
  EXPECT_FALSE(batch.ff5->visibleFlag());
  EXPECT_FALSE(forms::isLoaded<fitting::frmFront>());
  EXPECT_TRUE(batch.AskUser);
  EXPECT_TRUE(batch.WarnNoMeet) << "the completion message comes back after the run";
  EXPECT_EQ(batch.chkSameGrl->value(), 1);
  closeWindow();

  frmMain& single = openProjectOfSections("Single");
  fs::path singleDir = road::PrjPath;
  {
    forms::ScriptedUi s;
    for (int k = 3; k <= 7; ++k) {
      single.lstChn->setListIndex(k);
      single.lstChn_DblClick();
      single.Enb();
      single.cmdChk_Click();
      s.answer(chainage(k) + " Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
      single.cmdSave_Click();
    }
  }
  closeWindow();

  for (int k = 0; k < kSections; ++k) {
    SCOPED_TRACE(chainage(k));
    const auto b = stored(batchDir, chainage(k)), s = stored(singleDir, chainage(k));
    if (k >= 3 && k <= 7) {
      EXPECT_EQ(b, s);
      EXPECT_GT(b.size(), 1u + 13u) << "the check inserted its points";
    } else {
      EXPECT_EQ(b.size(), 8u + 13u) << "outside the range nothing changed";
    }
  }
}

TEST_F(BatchWindow, FailedCheckIsNeitherSavedNorReportedAsSuccess) {
  frmMain& w = openProjectOfSections("Fail", 4);
  const auto before = stored(road::PrjPath, chainage(4));
  forms::ScriptedUi s;
  s.expect("Enter F.R.L. First");
  s.expect("1 chainage(s) not checked or not saved:\n00-040");
  runBatch(w, chainage(3), chainage(5));
  EXPECT_EQ(w.BatchFailures, std::vector<std::string>{"00-040"});
  EXPECT_EQ(stored(road::PrjPath, chainage(4)), before);
  EXPECT_GT(stored(road::PrjPath, chainage(5)).size(), before.size()) << "the run went on after the failure";
}

// Readings the field book sent to offsets the sections lacked, without a ground level: in 00-040
// at Left 3 (between two levels of its side), in 00-050 at Left 40 (beyond the last). A run that
// checks refuses both, saves neither and names them at its end; a run that calculates fills the
// first one from the levels either side of it and saves it, and refuses the second.
TEST_F(BatchWindow, ReadingsSentWithoutGroundAreNeverGroundAt0m) {
  frmMain& w = openProjectOfSections("Sent");
  const fs::path project = road::PrjPath;
  {
    dao::Database db = openDb(project);
    db.execute("INSERT INTO CSect (Chn, Side, Oft, Frl, Rmk) VALUES (?, 'L', 3, 99.75, 'FF')", {chainage(4)});
    db.execute("INSERT INTO CSect (Chn, Side, Oft, Frl, Rmk) VALUES (?, 'L', 40, 99.5, 'FF')", {chainage(5)});
  }
  const auto sent4 = stored(project, chainage(4)), sent5 = stored(project, chainage(5));
  const std::string left3 =
      "Row 3, G.R.L.: the reading at Left 3.00 has no ground level; type its ground level "
      "or delete the reading.";
  const std::string left40 =
      "Row 8, G.R.L.: the reading at Left 40.00 has no ground level; type its ground level "
      "or delete the reading.";
  {
    forms::ScriptedUi s;
    s.expect(left3 + " Nothing was checked.");
    s.expect(left40 + " Nothing was checked.");
    s.expect("2 chainage(s) not checked or not saved:\n00-040\n00-050");
    runBatch(w, chainage(3), chainage(6));
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(stored(project, chainage(4)), sent4) << "nothing stored from 0 m ground";
  EXPECT_EQ(stored(project, chainage(5)), sent5);
  EXPECT_GT(stored(project, chainage(6)).size(), sent4.size()) << "the run went on";

  w.mnuAuto_Click();
  w.chkSS[3].setValue(1);
  {
    forms::ScriptedUi s;
    s.expect(left40 + " Nothing was calculated.");
    s.expect("1 chainage(s) not checked or not saved:\n00-050");
    runBatch(w, chainage(4), chainage(5));
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(stored(project, chainage(5)), sent5);
  const auto calculated = stored(project, chainage(4));
  const auto l3 = std::find_if(calculated.begin(), calculated.end(),
                               [](const std::string& r) { return r.starts_with("L 3 "); });
  ASSERT_NE(l3, calculated.end());
  EXPECT_TRUE(l3->starts_with("L 3 100 99.75 ")) << *l3 << ": the ground between the levels either side";

  // Ctrl+J draws every section but the one still without ground, and names it at its end.
  {
    forms::ScriptedUi s;
    s.expect("Completed\n00-050, " + left40 + " Nothing was drawn.");
    int key = 10;
    w.cmdDraw_KeyPress(key);
    EXPECT_TRUE(s.scriptDone());
  }
  auto file = cad::Document::load(project / "Road.dxf");
  EXPECT_TRUE(file->layers().find(chainage(4)));
  EXPECT_FALSE(file->layers().find(chainage(5)));
}

// Levels far beyond any real one in two stored sections (written there by another program, or
// before Save held levels to their range): 00-010's centre F.R.L. with its decimal point missed,
// 00-030's ground at Left 5 far below the sea. Every run that checks or calculates refuses each
// once, naming the cell, and names both at its end: nothing of them is fitted, extended, saved or
// drawn. The sections around them are checked (or calculated), saved and drawn as ever.
TEST_F(BatchWindow, ASectionWithALevelNoRoadHasIsNamedAndNeitherSavedNorDrawn) {
  std::vector<std::vector<Row>> sections;
  for (int k = 0; k < 5; ++k) sections.push_back(sectionRows(k));
  frmMain& w = openProjectOf("Slip", sections);
  const fs::path project = road::PrjPath;
  {
    dao::Database db = openDb(project);
    db.execute("UPDATE LSect SET Frl = 5569271 WHERE Chn = ?", {chainage(1)});
    db.execute("UPDATE CSect SET Frl = 5569271 WHERE Chn = ? AND Side = 'C'", {chainage(1)});
    db.execute("UPDATE CSect SET Grl = -5569271 WHERE Chn = ? AND Side = 'L' AND Oft = 5", {chainage(3)});
  }
  const auto slip1 = stored(project, chainage(1)), slip3 = stored(project, chainage(3));
  const std::string rule = " is not a level (from -10,000 to 10,000 m).";
  const std::string frl = "Row 1, F.R.L.: \"5569271.00\"" + rule;
  const std::string grl = "Row 3, G.R.L.: \"-5569271.00\"" + rule;
  const std::vector<std::string> named = {chainage(1), chainage(3)};
  struct Run {
    const char* what;
    int key;   // the Draw button's key, or 0 for the batch
    bool cal;  // the batch's calculation option
  };
  const Run runs[] = {{"the batch with the check", 0, false},
                      {"the batch with the calculation", 0, true},
                      {"Ctrl+G", 7, false}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    const std::string stops = run.cal ? " Nothing was calculated." : " Nothing was checked.";
    {
      forms::ScriptedUi s;
      // Ctrl+G asks before it overwrites each section it saves, in the list's order.
      auto saved = [&](int k) {
        if (run.key != 0)
          s.answer(chainage(k) + " Chainage is allready exists! Do you want to overwrite?",
                   forms::Answer::Yes);
      };
      saved(0);
      s.expect(frl + stops);
      saved(2);
      s.expect(grl + stops);
      saved(4);
      s.expect(fitting::batchSummary(run.key == 0 ? "" : "Completed", named));
      if (run.key == 0) {
        w.mnuAuto_Click();
        w.chkSS[1].setValue(1);
        w.chkSS[3].setValue(run.cal ? 1 : 0);
        runBatch(w, chainage(0), chainage(4));
      } else {
        int key = run.key;
        w.cmdDraw_KeyPress(key);
      }
      EXPECT_TRUE(s.scriptDone());
    }
    EXPECT_EQ(w.BatchFailures, named);
    EXPECT_EQ(stored(project, chainage(1)), slip1) << "nothing stored of 00-010";
    EXPECT_EQ(stored(project, chainage(3)), slip3) << "nothing stored of 00-030";
    auto file = cad::Document::load(project / "Road.dxf");
    for (int k = 0; k < 5; ++k) {
      bool drawn = false;
      for (const auto& l : file->layers()) drawn |= l->name.starts_with(chainage(k));
      EXPECT_EQ(drawn, k % 2 == 0) << chainage(k);
    }
    for (int k : {0, 2, 4}) {
      const auto rows = stored(project, chainage(k));
      EXPECT_TRUE(
          std::any_of(rows.begin(), rows.end(), [](const std::string& r) { return r.ends_with(" True "); }))
          << chainage(k) << ": stored with the meeting points of its check";
    }
  }
}

// Ground crossing 0 m on a sea-level datum, in a project of four sections: 00-000 whose Left 2
// the step rounds to 0.000, 00-010 whose Left 10 has no ground level between -0.120 and 0.120,
// 00-020 whose ground the step keeps off 0.000, 00-030 whose meeting points come out at 0.000.
// Every run refuses the first two once each, stores nothing of them and names them at its end;
// it checks and stores the other two as it always did.
TEST_F(BatchWindow, GroundThatComesOut0Point000IsNeverStoredAsNoLevel) {
  frmMain& w =
      openProjectOf("SeaLevel", {kGroundRoundedTo0, kGroundInterpolatedTo0, kGroundOff0, kMeetingAt0});
  const fs::path project = road::PrjPath;
  const auto rounded = stored(project, chainage(0)), interpolated = stored(project, chainage(1));
  auto runs = [&](const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(stored(project, chainage(0)), rounded) << "nothing stored of 00-000";
    EXPECT_EQ(stored(project, chainage(1)), interpolated) << "nothing stored of 00-010";
    for (int k : {2, 3}) {
      const auto checked = stored(project, chainage(k));
      EXPECT_TRUE(std::any_of(checked.begin(), checked.end(),
                              [](const std::string& r) { return r.ends_with(" True "); }))
          << chainage(k) << ": stored with the rows the check inserted";
    }
  };
  {
    forms::ScriptedUi s;
    s.expect(roundedTo0Refusal("2.00") + " Nothing was checked.");
    s.expect(left10WithoutGround("10.00") + " Nothing was checked.");
    s.expect("2 chainage(s) not checked or not saved:\n00-000\n00-010");
    runBatch(w, chainage(0), chainage(3));
    EXPECT_TRUE(s.scriptDone());
  }
  runs("the batch's check and save");
  const auto off0 = stored(project, chainage(2));
  EXPECT_TRUE(std::any_of(off0.begin(), off0.end(), [](const std::string& r) {
    return r.starts_with("L 2 0.005 ");
  })) << "Left 2 stored as the step rounds it";
  const auto meeting = stored(project, chainage(3));
  EXPECT_EQ(std::count_if(meeting.begin(), meeting.end(),
                          [](const std::string& r) {
                            return r.find(" 0 0 ") != std::string::npos && r.ends_with(" True ");
                          }),
            2)
      << "the meeting points stored with ground 0 and their Calc flag";

  {
    forms::ScriptedUi s;
    s.expect(roundedTo0Refusal("2.00") + " Nothing was checked.");
    s.expect(left10WithoutGround("10.00") + " Nothing was checked.");
    for (int k : {2, 3})
      s.answer(chainage(k) + " Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
    s.expect(fitting::batchSummary("Completed", {chainage(0), chainage(1)}));
    int key = 7;
    w.cmdDraw_KeyPress(key);
    EXPECT_TRUE(s.scriptDone());
  }
  runs("Ctrl+G");

  w.mnuAuto_Click();
  w.chkSS[3].setValue(1);
  {
    forms::ScriptedUi s;
    s.expect(interpolatedTo0Refusal("10.00") + " Nothing was calculated.");
    s.expect("1 chainage(s) not checked or not saved:\n00-010");
    runBatch(w, chainage(1), chainage(3));
    EXPECT_TRUE(s.scriptDone());
  }
  runs("the batch's Cal and save");
  EXPECT_EQ(stored(project, chainage(3)), meeting) << "Cal takes the stored meeting points as they are";

  // Loaded again, the section whose meeting points are at 0 m is taken by Cal, Draw, the
  // preview and the next Check: their ground loads as ground at 0 m, the program's own.
  w.lstChn->setListIndex(w.lstChn->indexOf(chainage(3), 0));
  {
    forms::ScriptedUi s;
    w.lstChn_DblClick();
    int at0 = 0;
    for (int r = 1; r < w.MSFG->rows(); ++r)
      at0 += w.MSFG->textMatrix(r, 2) == "0" && w.MSFG->cellBackColor(r, 1) == fitting::kCalcColor;
    EXPECT_EQ(at0, 2);
    w.Enb();
    EXPECT_TRUE(w.calculateSection());
    w.cmdDraw_Click();
    EXPECT_TRUE(cad::Document::load(project / "Road.dxf")->layers().find(vb::Trim(w.txtChn->text())))
        << "drawn on its layer";
    bool previewed = false;
    const auto hook = frmMain::previewWindowHook();
    frmMain::previewWindowHook() = [&previewed] { previewed = true; };
    w.showPreview();
    frmMain::previewWindowHook() = hook;
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(w.checkSection());
    EXPECT_TRUE(s.shown().empty()) << s.shown().front();
  }
}

// The calculation option wins over the check: the sections are calculated and saved unfitted.
TEST_F(BatchWindow, CalculationOptionSavesWithoutFitting) {
  frmMain& w = openProjectOfSections("Cal");
  w.mnuAuto_Click();
  w.chkSS[3].setValue(1);
  forms::ScriptedUi s;
  runBatch(w, chainage(1), chainage(3));
  EXPECT_TRUE(w.BatchFailures.empty());
  for (int k = 1; k <= 3; ++k) {
    const auto rows = stored(road::PrjPath, chainage(k));
    EXPECT_EQ(rows.size(), 8u + 13u) << "no point inserted";
    EXPECT_EQ(rows[8].substr(0, 2), "C ");
  }
}

// A rounding step typed into the settings and not taken by their OK: a run that checks or
// calculates reads it by the rule too. One that is no number (or none a level's rounding can
// mean) stops the run before its first section with one message naming the box: nothing is
// loaded, checked or saved, and the batch frame stays open. A step the rule takes is the run's.
TEST_F(BatchWindow, ARunWithARoundingStepThatIsNoNumberStopsBeforeItsFirstSection) {
  frmMain& w = openProjectOfSections("Step");
  const fs::path project = road::PrjPath;
  std::vector<std::vector<std::string>> before;
  for (int k = 0; k < kSections; ++k) before.push_back(stored(project, chainage(k)));
  w.mnuSettings->trigger();
  struct Run {
    const char* what;
    std::function<void()> start;
  };
  const Run runs[] = {
      {"check", [&] { runBatch(w, chainage(0), chainage(kSections - 1)); }},
      {"calculation",
       [&] {
         w.mnuAuto_Click();
         w.chkSS[3].setValue(1);
         runBatch(w, chainage(0), chainage(kSections - 1));
         w.chkSS[3].setValue(0);
       }},
      {"Ctrl+G",
       [&] {
         int key = 7;
         w.cmdDraw_KeyPress(key);
       }},
  };
  for (const char* typed : {"5mm", "1e38", "&H1A"}) {
    for (const Run& run : runs) {
      SCOPED_TRACE(std::string(typed) + ", " + run.what);
      w.cboRound->setText(typed);
      w.txtChn->setText("");
      forms::ScriptedUi s;
      s.expect(std::string("Round Figer: \"") + typed + "\" *");
      run.start();
      ASSERT_TRUE(s.scriptDone());
      EXPECT_TRUE(s.shown().back().ends_with(" The run did not start: nothing was checked, drawn or saved."));
      EXPECT_TRUE(s.modeless().empty()) << "no progress window";
      EXPECT_EQ(w.txtChn->text(), "") << "no section loaded";
      EXPECT_TRUE(w.isVisible());
      EXPECT_TRUE(w.AskUser);
    }
  }
  EXPECT_TRUE(w.ff5->visibleFlag()) << "the frame stays open for another start";
  for (int k = 0; k < kSections; ++k) EXPECT_EQ(stored(project, chainage(k)), before[k]) << chainage(k);

  // Typed and not yet taken by OK, a step the rule takes rounds the run's levels.
  w.cboRound->setText("0.5");
  {
    forms::ScriptedUi s;
    runBatch(w, chainage(1), chainage(2));
    EXPECT_EQ(s.shown(), std::vector<std::string>{});
  }
  dao::Database db = openDb(project);
  auto cs = db.openQuery("SELECT Grl, Frl FROM CSect WHERE Chn = ?", {chainage(1)});
  int levels = 0;
  for (; !cs.eof(); cs.moveNext())
    for (int c = 0; c < 2; ++c) {
      const double v = cs.get(c).toFloat();
      EXPECT_NEAR(v * 2, std::round(v * 2), 1e-4) << "a level to the half metre: " << v;
      ++levels;
    }
  EXPECT_GT(levels, 2 * 13) << "the check inserted its points";
}

TEST_F(BatchWindow, CtrlGChecksAndSavesEveryChainageOnceAndListsWhatFailed) {
  frmMain& w = openProjectOfSections("CtrlG", 2);
  // An entry whose record is gone: its load reports it and removes it; the loop goes on.
  w.lstChn->addItem("00-015");
  forms::ScriptedUi s;
  std::vector<std::string> failed;
  for (int i = 0; i < w.lstChn->listCount(); ++i) {
    const std::string chn = w.lstChn->list(i);
    if (chn == "00-015") {
      s.expect("Not Found");
      failed.push_back(chn);
    } else if (chn == chainage(2)) {
      s.expect("Enter F.R.L. First");
      failed.push_back(chn);
    } else {
      s.answer(chn + " Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
    }
  }
  s.expect(fitting::batchSummary("Completed", failed));
  int key = 7;
  w.cmdDraw_KeyPress(key);
  EXPECT_EQ(w.lstChn->listCount(), kSections) << "no duplicates, the missing entry removed";
  for (int k = 0; k < kSections; ++k) {
    if (k == 2) continue;
    EXPECT_GT(stored(road::PrjPath, chainage(k)).size(), 8u + 13u) << chainage(k);
  }
}

// A small disk of its own, mounted at `at` for this test's process alone; false where the
// machine does not let a test mount one.
bool mountSmallDisk(const fs::path& at) {
  fs::create_directories(at);
  return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", at.c_str(), "tmpfs", 0, "size=8m") == 0;
}

// Fills the disk holding `folder` with a file of its own, but for about `leave` bytes.
void fillDiskBut(const fs::path& folder, std::uintmax_t leave) {
  struct statvfs st {};
  ASSERT_EQ(statvfs(folder.c_str(), &st), 0);
  const std::uintmax_t free = static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
  ASSERT_GT(free, leave);
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  for (std::uintmax_t n = 0; n + leave < free; n += block.size()) filler.write(block.data(), block.size());
}

// The disk fills half-way through a saving run: the run stops at the first section the project
// file does not take, with one message that says where and why, and every section saved before
// it stays saved.
TEST_F(BatchWindow, OnAFullDiskTheRunStopsAtTheFirstFailedSaveWithOneMessage) {
  const fs::path disk = root / "disk";
  if (!mountSmallDisk(disk)) GTEST_SKIP() << "this machine does not let a test mount a small disk";
  root = disk;
  frmMain& w = openProjectOfSections("Full");
  const fs::path project = road::PrjPath;
  fillDiskBut(disk, 48 * 1024);
  std::vector<std::string> shown;
  {
    forms::ScriptedUi s;
    s.expect("The run stopped at *");
    runBatch(w, chainage(0), chainage(kSections - 1));
    shown = s.shown();
  }
  ASSERT_EQ(shown.size(), 1u) << "one message for the whole run";
  const std::string& m = shown[0];
  const std::string lead = "The run stopped at ";
  ASSERT_EQ(m.rfind(lead, 0), 0u) << m;
  const std::string at = m.substr(lead.size(), 6);
  EXPECT_NE(m.find(": The disk holding 'Road.mdb' is full: nothing was saved."), std::string::npos) << m;
  EXPECT_TRUE(w.ff5->visibleFlag()) << "the frame stays, to start the run again";
  fs::remove(disk / "filler");
  int stoppedAt = -1;
  for (int k = 0; k < kSections; ++k)
    if (chainage(k) == at) stoppedAt = k;
  ASSERT_GE(stoppedAt, 0) << at;
  if (stoppedAt > 0) {
    EXPECT_NE(m.find("The chainages before " + at + " are saved."), std::string::npos) << m;
  }
  for (int k = 0; k < kSections; ++k) {
    SCOPED_TRACE(chainage(k));
    const auto rows = stored(project, chainage(k));
    if (k < stoppedAt)
      EXPECT_GT(rows.size(), 8u + 13u) << "checked and saved before the disk filled";
    else
      EXPECT_EQ(rows.size(), 8u + 13u) << "as it was stored";
  }
  closeWindow();
  umount2(disk.c_str(), MNT_DETACH);
}

// The scripted Ui, with something done by another program at the moment a given message shows.
class UiWithOutsideAct : public forms::ScriptedUi {
 public:
  UiWithOutsideAct(std::string when, std::function<void()> act)
      : when_(std::move(when)), act_(std::move(act)) {}
  forms::Answer msgBox(std::string_view text, forms::Buttons b, forms::Icon i,
                       std::string_view title) override {
    if (act_ && text == when_) std::exchange(act_, nullptr)();
    return ScriptedUi::msgBox(text, b, i, title);
  }

 private:
  std::string when_;
  std::function<void()> act_;
};

// A backup copied over the project file in the middle of a run: the run stops at the first
// section the file then refuses, to load or to save, with one message that names the section,
// instead of the refusal once for every section left. It says nothing of the sections saved before
// (the file is the backup, which holds none of them) and reads no volumes from the refused file. A
// section simply missing before it is still reported and passed over as before.
TEST_F(BatchWindow, ARunStopsWithOneMessageAtTheFirstSectionAReplacedFileRefuses) {
  const std::string question = " Chainage is allready exists! Do you want to overwrite?";
  struct Run {
    const char* what;
    int key;           // the Draw button's key, or 0 for the batch
    bool cal;          // the batch's calculation option
    bool asks;         // each save asks before overwriting (the batch does not)
    std::string when;  // the message at which the backup goes over the file
    bool loadRefused;  // the refusal comes at the load of 00-020, not at its save
  };
  const Run runs[] = {
      {"the batch with the check", 0, false, false, "Not Found", true},
      {"the batch with the calculation", 0, true, false, "Not Found", true},
      {"Ctrl+G", 7, false, true, "Not Found", true},
      {"Ctrl+J", 10, false, false, "Not Found", true},
      {"Ctrl+G, the file replaced between a load and its save", 7, false, true, chainage(2) + question,
       false},
  };
  int n = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    frmMain& w = openProjectOfSections("Replaced" + std::to_string(n++));
    const fs::path file = fs::path(road::PrjPath) / "Road.mdb";
    const std::string backup = olderBackup(road::DbRoad, file, chainage(kSections - 1));
    // An entry whose record is gone, between 00-010 and 00-020.
    w.lstChn->addItem("00-015");
    std::vector<std::string> shown;
    {
      UiWithOutsideAct s(run.when, [&] { copyOverInPlace(file, backup); });
      if (run.asks)
        for (int k = 0; k < 2; ++k) s.answer(chainage(k) + question, forms::Answer::Yes);
      s.expect("Not Found");
      if (run.asks && !run.loadRefused) s.answer(chainage(2) + question, forms::Answer::Yes);
      s.expect("The run stopped at 00-020: *");
      runOverEveryChainage(w, run.key, run.cal);
      ASSERT_TRUE(s.scriptDone());
      shown = s.shown();
    }
    ASSERT_EQ(bytesSeenOutside(file), backup) << "the backup is in place, written over by nothing";
    EXPECT_EQ(shown.back(), "The run stopped at 00-020: " + kReplacedRefusal + "\n" +
                                fitting::batchSummary("", {"00-015"}));
    EXPECT_EQ(w.BatchFailures, std::vector<std::string>{"00-015"});
    expectBackAfterARunCutShort(w, run.key);
    if (run.loadRefused) {
      EXPECT_EQ(w.txtChn->text(), "") << "nothing of a section shown under a name that did not load";
    }
    closeWindow();
  }
}

// A backup copied over the project file after the last save of a run, before the run writes its
// saves into the file: the file refuses the run's end, and none of its sections is in the file.
// The run says so once, and nothing claims it completed: the batch keeps its frame open and opens
// no statement, Ctrl+G shows no "Completed", and no volumes are read from the refused file.
TEST_F(BatchWindow, ARunWhoseEndTheReplacedFileRefusesSaysOnceThatNoneOfItIsSaved) {
  const std::string question = " Chainage is allready exists! Do you want to overwrite?";
  struct Run {
    const char* what;
    int key;   // the Draw button's key, or 0 for the batch
    bool cal;  // the batch's calculation option
  };
  const Run runs[] = {
      {"the batch with the check", 0, false},
      {"the batch with the calculation", 0, true},
      {"Ctrl+G", 7, false},
  };
  // The last section holds a reading without a ground level, which the check and the calculation
  // refuse after the run's last save: there the backup goes over the file.
  const std::string last = chainage(kSections - 1);
  const std::string noGround =
      "Row 8, G.R.L.: the reading at Left 40.00 has no ground level; type its ground level or delete the "
      "reading.";
  // The statement a saving run ends with, counted (and the hook put back, whatever the end).
  struct Statements {
    int shown = 0;
    Statements() {
      road::statementWindowHook() = [this] { ++shown; };
    }
    ~Statements() { road::statementWindowHook() = {}; }
  } statements;
  int n = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    frmMain& w = openProjectOfSections("EndRefused" + std::to_string(n++));
    const fs::path file = fs::path(road::PrjPath) / "Road.mdb";
    openDb(road::PrjPath)
        .execute("INSERT INTO CSect (Chn, Side, Oft, Frl, Rmk) VALUES (?, 'L', 40, 99.5, 'FF')", {last});
    const std::string backup = olderBackup(road::DbRoad, file, last);
    const std::string refused = noGround + (run.cal ? " Nothing was calculated." : " Nothing was checked.");
    std::vector<std::string> shown;
    {
      UiWithOutsideAct s(refused, [&] { copyOverInPlace(file, backup); });
      if (run.key != 0)
        for (int k = 0; k + 1 < kSections; ++k) s.answer(chainage(k) + question, forms::Answer::Yes);
      s.expect(refused);
      s.expect("The run reached its end*");
      runOverEveryChainage(w, run.key, run.cal);
      ASSERT_TRUE(s.scriptDone());
      shown = s.shown();
    }
    ASSERT_EQ(bytesSeenOutside(file), backup) << "the backup is in place, written over by nothing";
    EXPECT_EQ(shown.back(), "The run reached its end, but none of its sections is saved: " +
                                kReplacedRefusal + "\n" + fitting::batchSummary("", {last}));
    expectBackAfterARunCutShort(w, run.key);
    EXPECT_EQ(statements.shown, 0);
    closeWindow();
  }
}

// Another program holds the project file while the run waits to save a section, and a backup is
// copied over the file meanwhile: the run stops there ("in use"), and its end, which writes the
// sections saved before into the file, finds the backup. None of them is in the file, and the run
// says so; it never says that the chainages before are saved.
TEST_F(BatchWindow, ARunStoppedByAnotherProgramSaysNothingIsSavedWhenItsEndFindsACopyInPlace) {
  const std::string question = " Chainage is allready exists! Do you want to overwrite?";
  frmMain& w = openProjectOfSections("InUseAndReplaced");
  const fs::path project = road::PrjPath, file = project / "Road.mdb";
  const std::string backup = olderBackup(road::DbRoad, file, chainage(kSections - 1));
  w.SaveWait = std::chrono::milliseconds(1500);
  otherprogram::Signal go, holding;
  const pid_t other = otherprogram::startProgram([&] {
    go.wait();
    dao::Database db = openDb(project);
    db.beginTrans();
    db.execute("UPDATE LSect SET Lyr = 5 WHERE Chn = ?", {chainage(0)});
    holding.give();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    copyOverInPlace(file, backup);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    db.rollback();
    return 0;
  });
  std::vector<std::string> shown;
  {
    // The other program takes the file as the run is about to save its fourth section.
    UiWithOutsideAct s(chainage(3) + question, [&] {
      go.give();
      holding.wait();
    });
    for (int k = 0; k <= 3; ++k) s.answer(chainage(k) + question, forms::Answer::Yes);
    s.expect("The run stopped at " + chainage(3) + ": *");
    int key = 7;
    w.cmdDraw_KeyPress(key);
    ASSERT_TRUE(s.scriptDone());
    shown = s.shown();
  }
  EXPECT_EQ(otherprogram::waitFor(other), 0);
  ASSERT_EQ(bytesSeenOutside(file), backup) << "the backup is in place, written over by nothing";
  const std::string& m = shown.back();
  EXPECT_NE(m.find("in use by another program"), std::string::npos) << m;
  EXPECT_NE(m.find("\nNone of its sections is saved: " + kReplacedRefusal), std::string::npos) << m;
  EXPECT_EQ(m.find("are saved"), std::string::npos) << m;
  closeWindow();
}

TEST_F(BatchWindow, CtrlJLoadsEveryChainageWithItsDatum) {
  frmMain& w = openProjectOfSections("CtrlJ");
  forms::ScriptedUi s;
  s.expect("Completed");
  int key = 10;
  w.cmdDraw_KeyPress(key);
  EXPECT_EQ(w.txtChn->text(), chainage(kSections - 1));
  EXPECT_EQ(w.txtDtm->text(), "97") << "the last section's levels reach down to 98.85";
  int other = 'a';
  w.cmdDraw_KeyPress(other);  // any other key does nothing
}

// Ctrl+J and a batch with "Draw Sections to AutoCAD" draw every section, each on its own layer,
// then save and regenerate the drawing once.
TEST_F(BatchWindow, RunsDrawEverySectionThenSaveTheDrawingOnce) {
  frmMain& w = openProjectOfSections("Draw");
  {
    forms::ScriptedUi s;
    s.expect("Completed");
    int key = 10;
    w.cmdDraw_KeyPress(key);
  }
  cad::Document& d = *road::AcadDoc;
  EXPECT_EQ(d.revision(), 1u) << "regenerated once";
  EXPECT_TRUE(d.saved());
  auto file = cad::Document::load(road::PrjPath + "Road.dxf");
  for (int k = 0; k < kSections; ++k) {
    const cad::Layer* l = file->layers().find(chainage(k));
    ASSERT_TRUE(l) << chainage(k);
    EXPECT_EQ(static_cast<bool>(l->on), k == kSections - 1) << "single use shows the last section";
  }

  w.mnuAuto_Click();
  w.chkSS[1].setValue(1);
  {
    forms::ScriptedUi s;
    runBatch(w, chainage(3), chainage(5));
    EXPECT_EQ(s.shown(), std::vector<std::string>{}) << "no datum question, nothing left out";
  }
  EXPECT_EQ(d.revision(), 2u);
  EXPECT_FALSE(w.BatchDraw);
  EXPECT_TRUE(w.NoBatch);
  file = cad::Document::load(road::PrjPath + "Road.dxf");
  for (int k = 3; k <= 5; ++k)
    EXPECT_TRUE(file->layers().find(chainage(k) + "X")) << "drawn again on a free layer";
  EXPECT_TRUE(file->layers().find(chainage(5) + "X")->on);
  EXPECT_FALSE(file->layers().find(chainage(4) + "X")->on) << "each section switches the one before off";
  EXPECT_EQ(w.lstChn->listCount(), kSections) << "the sections are saved under their own names";
}

// A stored section holding a level no road has (its centre's formation level with the decimal
// point missed): a run that draws (Ctrl+J, the batch's "Draw Sections to AutoCAD") leaves it out
// and names it with the refusal in its closing message, as it names a reading without ground; the
// other sections are drawn.
TEST_F(BatchWindow, ASectionHoldingALevelNoRoadHasIsNamedInTheRunsClosingMessage) {
  frmMain& w = openProjectOfSections("Slip");
  openDb(road::PrjPath).execute("UPDATE CSect SET Frl = 5569271 WHERE Chn = ? AND Side = 'C'", {chainage(4)});
  const std::string note =
      chainage(4) +
      ", Row 1, F.R.L.: \"5569271.00\" is not a level (from -10,000 to 10,000 m). Nothing was drawn.";
  {
    forms::ScriptedUi s;
    s.expect("Completed\n" + note);
    int key = 10;
    w.cmdDraw_KeyPress(key);
    EXPECT_TRUE(s.scriptDone());
  }
  auto file = cad::Document::load(road::PrjPath + "Road.dxf");
  EXPECT_FALSE(file->layers().find(chainage(4)));
  EXPECT_TRUE(file->layers().find(chainage(5)));

  w.mnuAuto_Click();
  w.chkSS[0].setValue(0);
  w.chkSS[5].setValue(0);
  w.chkSS[1].setValue(1);
  {
    forms::ScriptedUi s;
    s.expect(note);
    runBatch(w, chainage(3), chainage(5));
    EXPECT_TRUE(s.scriptDone());
  }
  file = cad::Document::load(road::PrjPath + "Road.dxf");
  EXPECT_FALSE(file->layers().find(chainage(4)));
  EXPECT_TRUE(file->layers().find(chainage(3) + "X"));
  EXPECT_TRUE(file->layers().find(chainage(5) + "X"));
}

// A drawing scale slipped below 1 refuses every section of a run that draws, as it refuses the
// single Draw: the run names each in its closing message and nothing is drawn into or saved to
// Road.dxf. At 0.0001 each section once ran the drawing to millions of labels, so those runs go
// apart under a time and memory limit; Ctrl+G, which saves its sections, goes at 0.5, drawn at
// once before. A sound scale draws every section again.
TEST_F(BatchWindow, ARunThatDrawsAtAScaleBelowFullSizeNamesEverySectionAndDrawsNothing) {
  frmMain& w = openProjectOfSections("Scale");
  const fs::path project = road::PrjPath;
  const std::string before = readFile(project / "Road.dxf");
  auto notes = [](const std::string& scale) {
    std::string all;
    for (int k = 0; k < kSections; ++k)
      all += "\n" + chainage(k) + ", Drawing Scale: \"" + scale +
             "\" is not a scale that can be drawn (1 or more: below 1 is larger than full size). Nothing was "
             "drawn.";
    return all;
  };
  // A run in a child: what it said, and whether Road.dxf is as it was.
  auto apart = [&](const std::function<void()>& start) {
    return testsupport::withinLimits([&] {
      forms::ScriptedUi s;
      s.expect("*");
      start();
      std::string out;
      for (const std::string& m : s.shown()) out += m + " | ";
      return out + (readFile(project / "Road.dxf") == before ? "Road.dxf untouched" : "Road.dxf drawn into");
    });
  };
  w.cboScale->setText("0.0001");
  EXPECT_EQ(apart([&] {
              int key = 10;
              w.cmdDraw_KeyPress(key);
            }),
            "Completed" + notes("0.0001") + " | Road.dxf untouched")
      << "Ctrl+J";
  w.mnuAuto_Click();
  w.chkSS[0].setValue(0);
  w.chkSS[5].setValue(0);
  w.chkSS[1].setValue(1);
  EXPECT_EQ(apart([&] { runBatch(w, chainage(0), chainage(kSections - 1)); }),
            notes("0.0001").substr(1) + " | Road.dxf untouched")
      << "the batch with Draw Sections to AutoCAD";

  w.cboScale->setText("0.5");
  {
    forms::ScriptedUi s;
    for (int k = 0; k < kSections; ++k)
      s.answer(chainage(k) + " Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
    s.expect("Completed" + notes("0.5"));
    int key = 7;
    w.cmdDraw_KeyPress(key);
    EXPECT_TRUE(s.scriptDone());
  }
  EXPECT_EQ(readFile(project / "Road.dxf"), before);
  for (int k = 0; k < kSections; ++k)
    EXPECT_GT(stored(project, chainage(k)).size(), 8u + 13u)
        << chainage(k) << " checked and saved all the same";

  w.cboScale->setText("100");
  {
    forms::ScriptedUi s;
    s.expect("Completed");
    int key = 10;
    w.cmdDraw_KeyPress(key);
  }
  auto file = cad::Document::load(project / "Road.dxf");
  for (int k = 0; k < kSections; ++k) EXPECT_TRUE(file->layers().find(chainage(k))) << chainage(k);
}

// A section whose level scale would have more labels than a level's whole range gives at 100 (a
// hill 201 m above the datum at 1 Unit = 1 Cm.) is named in the closing message of a run; the
// sections around it are drawn at that scale, one of them with a hill 200 m high, whose level
// scale holds the most labels a section may have.
TEST_F(BatchWindow, ASectionWhoseLevelScaleWouldPassItsBoundIsNamedInTheRunsClosingMessage) {
  std::vector<std::vector<Row>> sections;
  for (int k = 0; k < 6; ++k) sections.push_back(sectionRows(k));
  sections[2].push_back({"Right", "40", "300", ""});
  sections[4].push_back({"Right", "40", "301", ""});
  frmMain& w = openProjectOf("Hill", sections);
  w.cboScale->setText("1");
  {
    forms::ScriptedUi s;
    s.expect("Completed\n" + chainage(4) +
             ", Drawing Scale: at \"1\" the level scale from the datum 100 up to the section's highest level "
             "301 would have 20,101 labels, more than the 20,001 a section's drawing can have. Nothing was "
             "drawn.");
    int key = 10;
    w.cmdDraw_KeyPress(key);
    EXPECT_TRUE(s.scriptDone());
  }
  auto file = cad::Document::load(road::PrjPath + "Road.dxf");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(file->layers().find(chainage(k)) != nullptr, k != 4) << chainage(k);
  int labels = 0;
  for (cad::Entity* e : file->modelSpace().entities())
    if (e->layer() == chainage(2) && e->kind() == cad::EntityKind::Text) {
      const auto* t = static_cast<const cad::Text*>(e);
      labels += t->insertion.x < -0.5 && t->insertion.x > -1 && t->insertion.y > 0.5;  // not the title
    }
  EXPECT_EQ(labels, 20001);
}

// A run that draws none of forty sections (a drawing scale slipped to 0.0001) names the first
// fourteen in its closing message and counts the rest, so that its box fits on the screen with
// its OK button: Ctrl+J, and the batch with Draw Sections to AutoCAD.
TEST_F(BatchWindow, ARunsClosingMessageNamesTheFirstSectionsAndCountsTheRest) {
  std::vector<std::vector<Row>> sections;
  for (int k = 0; k < 40; ++k) sections.push_back(sectionRows(k));
  frmMain& w = openProjectOf("Forty", sections);
  w.cboScale->setText("0.0001");
  std::string named;
  for (int k = 0; k < 14; ++k)
    named +=
        "\n" + chainage(k) +
        ", Drawing Scale: \"0.0001\" is not a scale that can be drawn (1 or more: below 1 is larger than "
        "full size). Nothing was drawn.";
  named += "\n\u2026 and 26 more";
  {
    forms::ScriptedUi s;
    s.expect("Completed" + named);
    int key = 10;
    w.cmdDraw_KeyPress(key);
    EXPECT_TRUE(s.scriptDone());
  }
  w.mnuAuto_Click();
  w.chkSS[0].setValue(0);
  w.chkSS[5].setValue(0);
  w.chkSS[1].setValue(1);
  forms::ScriptedUi s;
  s.expect(named.substr(1));
  runBatch(w, chainage(0), chainage(39));
  EXPECT_TRUE(s.scriptDone());
}

TEST_F(BatchWindow, MissingDrawingIsReportedOnceAndTheRunGoesOn) {
  frmMain& w = openProjectOfSections("NoDrawing");
  fs::remove(road::PrjPath + "Road.dxf");
  forms::ScriptedUi s;
  s.expect("Road.dxf drawing file is not found in the specific project directory");
  s.expect("Completed\nRoad.dxf could not be opened: no section was drawn after that.");
  int key = 10;
  w.cmdDraw_KeyPress(key);
  EXPECT_EQ(w.txtChn->text(), chainage(kSections - 1)) << "every section was loaded";
}

TEST_F(BatchWindow, LevelTransferTwiceGivesTheSameLevelsAndReloadsTheSection) {
  frmMain& w = openProjectOfSections("Frl");
  {
    dao::Database db = openDb(road::PrjPath);
    auto vc = db.openTable("VCur");
    int sno = 1;
    for (auto [chn, lvl] : {std::pair{"00-000", 101.0f}, std::pair{"00-110", 102.1f}}) {
      vc.addNew();
      vc.set("SNo", sno++);
      vc.set("Chn", chn);
      vc.set("FFrl", lvl);
      vc.update();
    }
    auto ot = db.openTable("Othr");
    ot.addNew();
    ot.set("Tno", 1);
    ot.set("Chn", "00-000");
    ot.set("RemNum", 200.0f);
    ot.update();
  }
  w.lstChn->setListIndex(5);
  w.lstChn_DblClick();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    forms::ScriptedUi s;
    s.expect("This action -> Subtract the Layer thickness from your DATA..");
    int key = 10;
    w.cmdStart_KeyPress(key);
    // 00-050: design 101.5 less the 0.2 crust.
    dao::Database db = openDb(road::PrjPath);
    auto ls = db.openQuery("SELECT Frl, Lyr FROM LSect WHERE Chn = ?", {std::string("00-050")});
    EXPECT_NEAR(ls.get(0).toDouble(), 101.3, 1e-4);
    EXPECT_FLOAT_EQ(ls.get(1).toFloat(), 200);
    EXPECT_EQ(w.txtChn->text(), "00-050");
    EXPECT_NEAR(vb::Val(w.MSFG->textMatrix(1, 3)), 101.3, 1e-3)
        << "the section on screen shows the new level";
  }
}

// A reading that lies exactly on the design line where a side meets the ground is the meeting
// point itself: the checked section has one row at each offset of a side, its areas are those of
// the same section with that reading a millimetre off the line, and Save and the batch store it.
// The window's template: formation edge 3.75 at 100.0 (centre 100.15, camber and shoulder in
// percent), gutters of 1 m depth, 0.5 m bottom and 0.5 slopes (4.25 to 5.25 in cutting), side
// slopes 1 : 1 in cutting and 2 : 1 in filling.
TEST_F(BatchWindow, AReadingOnTheSlopeIsTheMeetingPointAndTheSectionIsStored) {
  struct Case {
    const char* name;
    char side;                                                  // the side whose reading lies on the line
    const char* centreGround;                                   // above 100.15 cutting, below it filling
    std::vector<std::pair<const char*, const char*>> readings;  // offset, ground
    int onLine;                                                 // index of the reading on the line
    const char* offLine;                                        // its ground a millimetre away
  };
  const Case cases[] = {
      {"filling left", 'L', "99.3", {{"2", "99.2"}, {"5.75", "99"}, {"8", "98.5"}}, 1, "98.999"},
      {"filling right", 'R', "99.3", {{"2", "99.2"}, {"5.75", "99"}, {"8", "98.5"}}, 1, "99.001"},
      {"cutting beyond the gutter left",
       'L',
       "100.5",
       {{"2", "100.6"}, {"6.25", "101"}, {"8", "101.5"}},
       1,
       "101.001"},
      {"cutting beyond the gutter right",
       'R',
       "100.5",
       {{"2", "100.6"}, {"6.25", "101"}, {"8", "101.5"}},
       1,
       "100.999"},
      {"gutter inner bottom corner",
       'L',
       "100.5",
       {{"2", "100.6"}, {"4.25", "99"}, {"4.5", "98.9"}},
       1,
       "99.001"},
  };
  auto rowsOf = [](const Case& c, bool moved) {
    std::vector<Row> rows = {{"Centr", "0", c.centreGround, "100.15"}};
    for (const char* side : {"Left", "Right"}) {
      for (size_t i = 0; i < c.readings.size(); ++i) {
        const bool on = side[0] == c.side && static_cast<int>(i) == c.onLine;
        rows.push_back({side, c.readings[i].first, on && moved ? c.offLine : c.readings[i].second, ""});
      }
      if (side[0] != c.side) rows.back().offset = "9";  // the other side is not on the line
    }
    return rows;
  };
  // Chainage 2k holds case k with its reading on the line, 2k + 1 the same moved off it.
  const int n = static_cast<int>(std::size(cases));
  fs::path dir = makeProject("OnLine", {});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  for (int k = 0; k < 2 * n; ++k) {
    ASSERT_TRUE(storeTyped(w, k, rowsOf(cases[k / 2], k % 2 == 1)));
  }
  auto sideOffsets = [](const std::vector<std::string>& rows) {
    std::vector<std::string> keys;
    for (size_t i = 8; i < rows.size(); ++i) {
      std::istringstream in(rows[i]);
      std::string side, offset;
      in >> side >> offset;
      keys.push_back(side + " " + offset);
    }
    return keys;
  };
  auto expectStoredAlike = [&](int k) {
    const auto on = stored(dir, chainage(2 * k)), off = stored(dir, chainage(2 * k + 1));
    ASSERT_GT(on.size(), 8u + 7u) << "the check inserted its points";
    auto keys = sideOffsets(on);
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end())
        << "two rows of one side at one offset";
    for (int a = 0; a < 6; ++a) EXPECT_NEAR(vb::Val(on[a]), vb::Val(off[a]), 0.01) << "area " << a;
  };

  runBatch(w, chainage(0), chainage(2 * n - 1));
  EXPECT_EQ(s.shown(), std::vector<std::string>{});
  EXPECT_TRUE(w.BatchFailures.empty());
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(std::string("batch, ") + cases[k].name);
    expectStoredAlike(k);
  }

  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(std::string("check and save, ") + cases[k].name);
    w.lstChn->setListIndex(2 * k);
    w.lstChn_DblClick();
    w.Enb();
    w.cmdChk_Click();
    std::vector<std::string> keys;
    for (int r = 1; r < w.MSFG->rows(); ++r)
      keys.push_back(w.MSFG->textMatrix(r, 0) + " " + w.MSFG->textMatrix(r, 1));
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end())
        << "two rows of one side at one offset";
    s.answer(chainage(2 * k) + " Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
    w.cmdSave_Click();
    EXPECT_TRUE(s.scriptDone());
    expectStoredAlike(k);
  }
  EXPECT_EQ(s.shown().size(), static_cast<size_t>(n)) << "only the overwrite questions";
}

// Drains beyond a side in filling and the template's gutters in cutting, with a reading exactly
// where a corner or the back slope meets the ground, or within the rounding of a corner's offset
// (two offset digits): the checked section has one row at each offset of a side, Save stores it,
// and its areas are those of the same section with that reading a millimetre off (levels rounded
// to the millimetre).
// The drains (the gutter switch clear) lie beyond a null point at 5.75 (the filling slope 2 : 1
// from the formation edge meets ground at 99): inner bottom 6.25 and outer bottom 6.75 at 98,
// outer top 7.25 at 99, then the back slope 1 : 1. The template's gutters in cutting have their
// corners at 4.25, 4.75 (99) and 5.25 (100).
TEST_F(BatchWindow, ADrainOrGutterCornerOnAReadingIsThatReadingAndTheSectionIsStored) {
  using Readings = std::vector<std::pair<const char*, const char*>>;  // offset, ground
  struct Case {
    const char* name;
    bool drain;
    Readings at, off;  // the left side, the reading at the spot and a millimetre off it
  };
  auto drain = [](Readings tail) {
    Readings r = {{"2", "99.2"}, {"4", "99"}, {"6", "99"}};
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
  };
  auto gutter = [](const char* offset, const char* ground) {
    Readings r = {{"2", "100.6"}, {"8", "101.5"}};
    r.insert(vb::Val(offset) < 2 ? r.begin() : r.begin() + 1, {offset, ground});
    return r;
  };
  const Case cases[] = {
      {"drain inner bottom", true, drain({{"6.25", "98"}, {"9", "97"}}),
       drain({{"6.25", "98.001"}, {"9", "97"}})},
      {"drain outer bottom", true, drain({{"6.75", "98"}, {"9", "97"}}),
       drain({{"6.75", "98.001"}, {"9", "97"}})},
      {"drain outer top", true, drain({{"7.25", "99"}, {"9", "98"}}),
       drain({{"7.25", "99.001"}, {"9", "98"}})},
      {"drain back slope", true, drain({{"8", "99.75"}, {"9", "99"}}), drain({{"8", "99.751"}, {"9", "99"}})},
      {"drain on level ground", true, drain({{"9", "99"}}), drain({{"9", "99.001"}})},
      {"carriageway edge", false, gutter("1.875", "100.6"), gutter("1.876", "100.6")},
      {"formation edge", false, gutter("3.75", "100.8"), gutter("3.751", "100.8")},
      {"gutter inner bottom", false, gutter("4.25", "100.8"), gutter("4.251", "100.8")},
      {"gutter outer bottom", false, gutter("4.75", "100.8"), gutter("4.751", "100.8")},
      {"gutter outer top", false, gutter("5.25", "100.9"), gutter("5.251", "100.9")},
  };
  auto rowsOf = [](const Case& c, bool off) {
    std::vector<Row> rows = {{"Centr", "0", c.drain ? "99.3" : "100.5", "100.15"}};
    for (const auto& [offset, ground] : off ? c.off : c.at) rows.push_back({"Left", offset, ground, ""});
    const Readings right = c.drain ? Readings{{"2", "99.2"}, {"4", "99"}, {"9", "99.5"}}
                                   : Readings{{"2", "100.6"}, {"8", "101.5"}};
    for (const auto& [offset, ground] : right) rows.push_back({"Right", offset, ground, ""});
    return rows;
  };
  // No two rows of a side show one offset, as Save reads them.
  auto distinct = [](const forms::FlexGrid& g) {
    std::vector<std::pair<std::string, float>> keys;
    for (int r = 1; r < g.rows(); ++r)
      keys.emplace_back(g.textMatrix(r, 0), static_cast<float>(vb::Val(g.textMatrix(r, 1))));
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
  };

  // Chainage 2k holds case k with its reading at the spot, 2k + 1 the same a millimetre off.
  const int n = static_cast<int>(std::size(cases));
  fs::path dir = makeProject("Drains", {});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  w.cboRound->setText("0.001");  // levels to the millimetre, so that one is a millimetre off
  for (int k = 0; k < 2 * n; ++k) {
    ASSERT_TRUE(storeTyped(w, k, rowsOf(cases[k / 2], k % 2 == 1)));
  }
  for (int k = 0; k < 2 * n; ++k) {
    const Case& c = cases[k / 2];
    SCOPED_TRACE(std::string(c.name) + (k % 2 == 1 ? ", a millimetre off" : ", at the spot"));
    w.lstChn->setListIndex(k);
    w.lstChn_DblClick();
    w.Enb();
    w.chkGut->setValue(c.drain ? 0 : 1);
    w.cmdChk_Click();
    EXPECT_TRUE(distinct(*w.MSFG)) << "two rows of one side at one offset";
    s.answer(chainage(k) + " Chainage is allready exists! Do you want to overwrite?", forms::Answer::Yes);
    w.cmdSave_Click();
    ASSERT_TRUE(s.scriptDone()) << "Save stores the checked section";
    EXPECT_GT(stored(dir, chainage(k)).size(), 8u + 2 * 3 + 4) << "the check inserted its points";
  }
  EXPECT_EQ(s.shown().size(), static_cast<size_t>(2 * n)) << "only the overwrite questions";
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(cases[k].name);
    const auto at = stored(dir, chainage(2 * k)), off = stored(dir, chainage(2 * k + 1));
    for (int a = 0; a < 6; ++a) EXPECT_NEAR(vb::Val(at[a]), vb::Val(off[a]), 0.01) << "area " << a;
    EXPECT_GT(vb::Val(at[cases[k].drain ? 0 : 2]), 0.5) << "the side is in filling or cutting";
  }
}

}  // namespace

namespace {

// The captions of the labels in a widget, in layout order.
template <class Form>
std::vector<std::string> labelCaptions(const Form& w) {
  std::vector<std::string> out;
  for (auto* l : w.template findChildren<forms::Label*>()) out.push_back(l->caption());
  return out;
}

TEST_F(BatchWindow, BatchFrameAndProgressWindowTexts) {
  frmMain& w = forms::get<frmMain>();
  EXPECT_EQ(w.ff5->caption(), "Automatic Calculations:");
  const auto frame = labelCaptions(*w.ff5);
  for (const char* want : {"From Chainage:", "To Chainage:"})
    EXPECT_NE(std::find(frame.begin(), frame.end(), want), frame.end()) << want;
  struct Option {
    const char* caption;
    const char* tip;
    int value;
    bool visible;
  };
  const Option options[] = {
      {"Save Data While Calculation", "Given Chainages are saved to get updated Quantity.", 1, true},
      {"Draw Sections to AutoCAD", "C/S of Given Chainages will be drawn to AutoCAD", 0, true},
      {"Give Massage for not Completion",
       "If there is no any null (meet) point then it gives massage to you.", 0, false},
      {"Use Cal Button Procedure", "It only calculates the Area", 0, true},
      {"Increase Offset with Same GRL.", "if there is no null(meet) point then it increases last reading.", 1,
       true},
      {"Use Check Button Procedure", "Given Chainages are checked.", 1, true}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(w.chkSS[k].caption(), options[k].caption);
    EXPECT_EQ(w.chkSS[k].toolTipText(), options[k].tip);
    EXPECT_EQ(w.chkSS[k].value(), options[k].value);
    EXPECT_EQ(w.chkSS[k].visibleFlag(), options[k].visible);
  }
  EXPECT_EQ(w.cmdStart->caption(), "&Start");
  EXPECT_EQ(w.cmdStart->toolTipText(), "To Start the Process.");
  EXPECT_EQ(w.cmdCancel1->caption(), "&Cancel");
  EXPECT_EQ(w.cmdDwg->caption(), "Clear Drawing");

  // The completion message can be chosen only without the extension of the last reading.
  w.chkSS[4].setValue(0);
  w.chkSS_Click(4);
  EXPECT_TRUE(w.chkSS[2].visibleFlag());
  w.chkSS[2].setValue(1);
  w.chkSS[4].setValue(1);
  w.chkSS_Click(4);
  EXPECT_FALSE(w.chkSS[2].visibleFlag());
  EXPECT_EQ(w.chkSS[2].value(), 0);

  auto& front = forms::get<fitting::frmFront>();
  EXPECT_EQ(front.caption(), "==>> Please Wait.....");
  const auto fixed = labelCaptions(front);
  for (const char* want : {"From Chainage", "  To  Chainage",
                           "You must complete this process do not try to stop this Process..."})
    EXPECT_NE(std::find(fixed.begin(), fixed.end(), want), fixed.end()) << want;
  forms::unloadAll();
}

}  // namespace
