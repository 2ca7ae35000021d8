// The grid keys, row buttons and chainage commands of the main window, through the scripted Ui
// and keys sent to the grid as the user types them.
#include <QApplication>
#include <QClipboard>

#include "backup_copy.h"
#include "fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/gridkeys.h"
#include "roaddesign/section/project.h"

namespace fs = std::filesystem;
using forms::Answer;
using Rows = std::vector<std::vector<std::string>>;
using Names = std::vector<std::string>;

namespace {

class GridWindow : public sectiontest::ProjectFixture {
 protected:
  frmMain& open(const std::vector<sectiontest::LRow>& chainages) {
    fs::path dir = makeProject("P", chainages);
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(dir.string()));
    return w;
  }
  static Rows cells(const frmMain& w, int ncols = 4) {
    Rows out;
    for (int r = 1; r < w.MSFG->rows(); ++r) {
      out.emplace_back();
      for (int c = 0; c < ncols; ++c) out.back().push_back(w.MSFG->textMatrix(r, c));
    }
    return out;
  }
  static void fill(frmMain& w, const Rows& rows) {
    w.MSFG->setRows(static_cast<int>(rows.size()) + 1);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) w.MSFG->setTextMatrix(r + 1, c, rows[r][c]);
  }
  static Names listed(const frmMain& w) {
    Names out;
    for (int i = 0; i < w.lstChn->listCount(); ++i) out.push_back(w.lstChn->list(i));
    return out;
  }
  static void at(frmMain& w, int r, int c) {
    w.MSFG->setRow(r);
    w.MSFG->setCol(c);
  }
  // Rows stored under a chainage in CSect / NLay.
  static long stored(const char* table, const std::string& chn) {
    return static_cast<long>(
        road::DbRoad.openQuery(std::string("SELECT Count(*) AS n FROM ") + table + " WHERE Chn = ?", {chn})
            .get("n")
            .toDouble());
  }
  static void addStored(const std::string& chn, int readings) {
    for (int k = 0; k < readings; ++k)
      road::DbRoad.execute("INSERT INTO CSect (Chn, Side, Oft, Grl) VALUES (?, ?, ?, ?)",
                           {chn, k == 0 ? "C" : "L", static_cast<double>(k), 100.0});
    road::DbRoad.execute("INSERT INTO NLay (Chn, L0n) VALUES (?, ?)", {chn, "B.T."});
  }
};

TEST_F(GridWindow, SectionTypedKeyByKeyFromAnEmptyGrid) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  ASSERT_TRUE(w.editMode());
  EXPECT_EQ(w.txtChn->text(), "00-000");
  at(w, 1, section::kGrl);
  forms::sim::typeText(w.MSFG, "100\r100.5\r");              // centre G.R.L., F.R.L.: row 2 starts
  forms::sim::typeText(w.MSFG, "2\r101\r5\r102\r9\r103\r");  // three left readings
  forms::sim::typeText(w.MSFG, "3\r99\r");                   // a falling offset: the right side
  w.optFx->setValue(true);
  w.txtOIncr->setText("3");
  forms::sim::typeText(w.MSFG, "6\r98\r97");  // the offset after 6 comes from the increment
  EXPECT_EQ(cells(w), (Rows{{"Center", "0", "100", "100.5"},
                            {"Left", "2", "101", ""},
                            {"Left", "5", "102", ""},
                            {"Left", "9", "103", ""},
                            {"Right", "3", "99", ""},
                            {"Right", "6", "98", ""},
                            {"Right", "9", "97", ""}}));
  EXPECT_EQ(w.CurSd, "R");
  EXPECT_TRUE(w.CorrMade);
}

TEST_F(GridWindow, KeysOutsideEditModeAskFirst) {
  forms::ScriptedUi s;
  frmMain& w = open({{"00-000"}});
  fill(w, {{"Center", "0", "100"}});
  at(w, 1, section::kGrl);
  s.answer("This is not in edit mode, Do you want to edit this???", Answer::No);
  forms::sim::typeText(w.MSFG, "5");
  EXPECT_EQ(w.MSFG->textMatrix(1, section::kGrl), "100");
  EXPECT_FALSE(w.editMode());
  EXPECT_FALSE(w.CorrMade);

  // Yes opens edit mode and the key takes effect.
  w.txtChn->setText("00-000");
  s.answer("This is not in edit mode, Do you want to edit this???", Answer::Yes);
  forms::sim::pressKey(w.MSFG, forms::key::Delete);
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(w.MSFG->textMatrix(1, section::kGrl), "");
  EXPECT_TRUE(w.CorrMade);
  EXPECT_EQ(s.shown().size(), 2u);
}

// A cancelled input box, or an answer that is no number ("0.5abc" is not 0.5), changes nothing;
// the answer is refused by the box's title.
TEST_F(GridWindow, CancelledOrRefusedInputBoxChangesNothing) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  fill(w, {{"Center", "0", "101.231", "101"}, {"Left", "5", "100.2"}});
  for (const char* key : {"+", "-", "a"}) {
    for (std::optional<std::string> answer :
         {std::optional<std::string>(), std::optional<std::string>("0.5abc"),
          std::optional<std::string>("&H1A")}) {
      SCOPED_TRACE(std::string(key) + " " + answer.value_or("Cancel"));
      at(w, 2, section::kGrl);
      w.CorrMade = false;
      s.answerInput(key[0] == '+'   ? "Enter Number to Add:"
                    : key[0] == '-' ? "Enter Number to Subtract:"
                                    : "Enter + or - Number to change all G.R.L's :",
                    answer);
      if (answer)
        s.expect(std::string(key[0] == '+'   ? "Addition"
                             : key[0] == '-' ? "Minus Value"
                                             : "Modification") +
                 ": \"" + *answer + "\" is not a number; *");
      forms::sim::typeText(w.MSFG, key);
      EXPECT_EQ(cells(w), (Rows{{"Center", "0", "101.231", "101"}, {"Left", "5", "100.2", ""}}));
      EXPECT_EQ(w.MSFG->row(), 2);
      EXPECT_FALSE(w.CorrMade);
    }
  }
  s.answerInput("Enter Number to Add:", "0.5");
  forms::sim::typeText(w.MSFG, "+");
  EXPECT_EQ(w.MSFG->textMatrix(2, section::kGrl), "100.7");
  EXPECT_TRUE(w.CorrMade);
}

TEST_F(GridWindow, CopyAndPasteThroughTheClipboard) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  fill(w, {{"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Left", "10", "100.4"}});
  w.MSFG->select(2, section::kOffset, 3, section::kGrl);
  forms::sim::pressKey(w.MSFG, forms::key::letter('c'), forms::CtrlMask);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Left\t5\t100.2\rLeft\t10\t100.4\r");

  // Into the next section with the same readings: row 2 started, the cursor on its Offset.
  fill(w, {{"Center", "0", "99"}, {"Left", "", ""}});
  at(w, 2, section::kOffset);
  forms::sim::pressKey(w.MSFG, forms::key::letter('v'), forms::CtrlMask);
  EXPECT_EQ(cells(w, 3), (Rows{{"Center", "0", "99"}, {"Left", "5", "100.2"}, {"Left", "10", "100.4"}}));

  // One that does not fit: nothing changes.
  at(w, 3, section::kArea);
  s.expect("The copied cells do not fit in the grid; nothing is pasted.");
  forms::sim::pressKey(w.MSFG, forms::key::letter('v'), forms::CtrlMask);
  EXPECT_EQ(cells(w, 8)[2], (std::vector<std::string>{"Left", "10", "100.4", "", "", "", "", ""}));
}

TEST_F(GridWindow, RowKeysInsertAndDelete) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  w.txtRW->setText("3.75");
  fill(w, {{"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Right", "5", "99.8"}});
  at(w, 3, section::kGrl);
  w.CorrMade = false;
  forms::sim::typeText(w.MSFG, "w");
  EXPECT_EQ(cells(w, 3),
            (Rows{{"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Left", "", ""}, {"Right", "5", "99.8"}}));
  EXPECT_TRUE(w.CorrMade);
  forms::sim::typeText(w.MSFG, "o");
  EXPECT_EQ(cells(w, 3), (Rows{{"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Right", "5", "99.8"}}));
  at(w, 1, section::kOffset);
  w.cmdAddRow->press();
  EXPECT_EQ(cells(w, 3).back(), (std::vector<std::string>{"Right", "4.75", "100"}));
  EXPECT_EQ(w.MSFG->rows(), 5);
}

TEST_F(GridWindow, NewProposesTheNextChainageAfterAskingAboutCorrections) {
  forms::ScriptedUi s;
  frmMain& w = open({{"02-500"}, {"02-540"}});
  fill(w, {{"Center", "0", "100"}, {"Left", "5", "100.2"}});
  w.CorrMade = true;
  for (Answer a : {Answer::No, Answer::Cancel}) {
    s.answer("You make corrections & not to check or Save!! Are You sure to See another Chainage???", a);
    w.cmdNew->press();
    EXPECT_FALSE(w.editMode());
    EXPECT_EQ(w.MSFG->rows(), 3);
  }
  s.answer("You make corrections & not to check or Save!! Are You sure to See another Chainage???",
           Answer::Yes);
  w.cmdNew->press();
  EXPECT_TRUE(w.editMode());
  EXPECT_FALSE(w.CorrMade);
  EXPECT_FALSE(w.OldSec);
  EXPECT_EQ(w.txtChn->text(), "02-565");
  EXPECT_EQ(cells(w), (Rows{{"Center", "0", "", ""}}));
}

TEST_F(GridWindow, NewWithSameOffsetsKeepsSidesAndOffsetsOnly) {
  forms::ScriptedUi s;
  frmMain& w = open({{"02-540"}});
  w.chkNewSame->setValue(1);
  w.mnuSettings->trigger();
  w.cboCIncr->setText("20");
  w.cmdOK->press();
  fill(w, {{"Center", "0", "100", "100.5", "0.5"},
           {"Left", "2.5", "101", "--", "", "0.2"},
           {"Left", "5", "102"}});
  for (int c = 1; c < 8; ++c) w.MSFG->setCellBackColor(2, c, section::kCalcColor);  // an inserted row
  w.cmdNew->press();
  EXPECT_EQ(cells(w, 8),
            (Rows{{"Center", "0", "", "", "", "", "", ""}, {"Left", "5", "", "", "", "", "", ""}}));
  EXPECT_EQ(w.txtChn->text(), "02-560");
  EXPECT_EQ(w.MSFG->row(), 1);
  EXPECT_EQ(w.MSFG->col(), section::kGrl);
}

TEST_F(GridWindow, RenameAndDeleteCarryReadingsAndLayers) {
  forms::ScriptedUi s;
  frmMain& w = open({{"02-500"}, {"02-520"}, {"02-540"}, {"02-560"}});
  for (const char* c : {"02-500", "02-520", "02-540", "02-560"}) addStored(c, 2);

  w.lstChn->setListIndex(2);
  s.answerInput("Enter new name for 02-540 Chainage", "02-545");
  w.cmdRen->press();
  EXPECT_EQ(listed(w), (Names{"02-500", "02-520", "02-545", "02-560"}));
  EXPECT_EQ(stored("CSect", "02-545"), 2);
  EXPECT_EQ(stored("NLay", "02-545"), 1);
  EXPECT_EQ(stored("NLay", "02-540"), 0);

  // Renaming onto a stored name, to itself or with Cancel changes nothing.
  s.answerInput("Enter new name for 02-545 Chainage", "02-500");
  s.expect("Given Chainage in Allready Exists!!! Give Another name...");
  w.cmdRen->press();
  s.answerInput("Enter new name for 02-545 Chainage", std::nullopt);
  w.cmdRen->press();
  EXPECT_EQ(listed(w), (Names{"02-500", "02-520", "02-545", "02-560"}));

  // Three selected, asked from the bottom up; No to the middle one keeps it.
  for (int i = 0; i < w.lstChn->listCount(); ++i) w.lstChn->setSelected(i, i < 3);
  s.answer("Are you sure to delete 02-545 Reading...", Answer::Yes);
  s.answer("Are you sure to delete 02-520 Reading...", Answer::No);
  s.answer("Are you sure to delete 02-500 Reading...", Answer::Yes);
  w.cmdDel->press();
  EXPECT_EQ(listed(w), (Names{"02-520", "02-560"}));
  EXPECT_EQ(w.lstChn->listIndex(), 0);
  for (const char* gone : {"02-500", "02-545"}) {
    EXPECT_EQ(stored("CSect", gone), 0);
    EXPECT_EQ(stored("NLay", gone), 0) << "a later chainage of this name must not inherit its layers";
  }
  EXPECT_EQ(stored("NLay", "02-520"), 1);
  EXPECT_TRUE(s.scriptDone());
}

TEST_F(GridWindow, RemoveXReplacesOlderCopiesByTheirLatestDuplicate) {
  forms::ScriptedUi s;
  frmMain& w = open({{"02-500"}, {"02-520"}, {"02-520X"}, {"02-540"}, {"02-540.5"}, {"02-560X"}});
  s.answer("Are you sure to delete 02-520 Reading...", Answer::Yes);
  s.answerInput("Enter new name for 02-520X Chainage", "02-520");
  s.answerInput("Enter new name for 02-560X Chainage", "02-560");
  s.expect("OK");
  w.cmdRmvX->press();
  EXPECT_EQ(listed(w), (Names{"02-500", "02-520", "02-540", "02-540.5", "02-560"}))
      << "02-540.5 is another chainage, not a copy of 02-540";
  EXPECT_TRUE(s.scriptDone());
}

// Remove-X ends at the first delete or rename that fails, having said why once: it asks nothing
// again, renames nothing after it and claims no success. A backup copied over the project file
// refuses every step alike; a chainage another program deleted fails its own delete only.
TEST_F(GridWindow, RemoveXStopsAtTheFirstFailureWithoutOK) {
  const std::string replaced = sectiontest::kReplacedRefusal;
  const std::string deleteOlder = "Are you sure to delete 02-520 Reading...";
  struct Case {
    const char* what;
    std::vector<sectiontest::LRow> chainages;
    bool backupIn;           // a backup goes over the file before Remove-X
    const char* goneBehind;  // a chainage deleted by another program, still listed
    Names shown;
    Names listedAfter;
  };
  const Case cases[] = {
      {"nothing refused",
       {{"02-500"}, {"02-520"}, {"02-520X"}, {"02-560X"}},
       false,
       nullptr,
       {deleteOlder, "OK"},
       {"02-500", "02-520", "02-560"}},
      {"the backup in, at the delete of the older copy",
       {{"02-500"}, {"02-520"}, {"02-520X"}, {"02-560X"}},
       true,
       nullptr,
       {deleteOlder, replaced},
       {"02-500", "02-520", "02-520X", "02-560X"}},
      {"the backup in, at the rename of a lone copy",
       {{"02-500"}, {"02-560X"}},
       true,
       nullptr,
       {replaced},
       {"02-500", "02-560X"}},
      {"the older copy deleted behind the list",
       {{"02-500"}, {"02-520"}, {"02-520X"}, {"02-560X"}},
       false,
       "02-520",
       {deleteOlder, "Item not Found...."},
       {"02-500", "02-520", "02-520X", "02-560X"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    forms::unloadAll();
    road::closeProject();
    forms::ScriptedUi s;
    const fs::path dir = makeProject("P" + std::to_string(n++), c.chainages);
    frmMain& w = forms::get<frmMain>();
    ASSERT_TRUE(w.openProject(dir.string()));
    // The older copy has one reading, its later duplicate three.
    for (const sectiontest::LRow& r : c.chainages) addStored(r.chn, r.chn == "02-520X" ? 3 : 1);
    const fs::path file = dir / "Road.mdb";
    std::string backup;
    if (c.backupIn) {
      backup = sectiontest::olderBackup(road::DbRoad, file, "02-500");
      sectiontest::copyOverInPlace(file, backup);
    }
    if (c.goneBehind) road::DbRoad.execute("DELETE FROM LSect WHERE Chn = ?", {std::string(c.goneBehind)});
    const bool done = c.shown.back() == "OK";
    for (const std::string& m : c.shown) {
      if (m == deleteOlder) {
        s.answer(m, Answer::Yes);
        continue;
      }
      if (m == "OK") {
        s.answerInput("Enter new name for 02-520X Chainage", "02-520");
        s.answerInput("Enter new name for 02-560X Chainage", "02-560");
      }
      s.expect(m);
    }
    w.cmdRmvX->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(s.shown(), c.shown);
    EXPECT_EQ(listed(w), c.listedAfter);
    if (!done) {
      EXPECT_TRUE(s.prompts().empty()) << "nothing is renamed after the failure";
    }
    if (c.backupIn) {
      EXPECT_EQ(sectiontest::bytesSeenOutside(file), backup)
          << "the backup is in place, written over by nothing";
    } else if (done) {
      EXPECT_EQ(stored("CSect", "02-520"), 3) << "the later copy's readings under the plain name";
      EXPECT_EQ(stored("CSect", "02-520X"), 0);
      EXPECT_EQ(stored("LSect", "02-560"), 1);
    }
  }
}

TEST_F(GridWindow, ShiftInBothDirections) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  const Rows section = {{"Center", "0", "100", "100.5"},
                        {"Left", "2", "101", ""},
                        {"Left", "5", "102", ""},
                        {"Right", "3", "99", ""}};
  fill(w, section);
  w.cmdShifting->press();
  EXPECT_TRUE(w.fShift->visibleFlag());

  s.expect("Select Side 1st...");
  w.cmdShift->press();
  w.optSLeft->setValue(true);
  s.expect("Enter Shifting Distance ....");
  w.cmdShift->press();
  EXPECT_EQ(cells(w), section);

  w.CorrMade = false;
  w.txtShift->setText("1");
  w.cmdShift->press();
  EXPECT_EQ(cells(w), (Rows{{"Center", "0", "100.5", "--"},
                            {"Left", "1", "101", "--"},
                            {"Left", "4", "102", "--"},
                            {"Right", "1", "100", "100.5"},
                            {"Right", "4", "99", "--"}}));
  EXPECT_FALSE(w.fShift->visibleFlag());
  EXPECT_TRUE(w.CorrMade);

  // Back to the right by 1: the old centre line, the added centre row now a reading on it.
  w.cmdShifting->press();
  w.optSRight->setValue(true);
  w.cmdShift->press();
  EXPECT_EQ(cells(w), (Rows{{"Center", "0", "100", "100.5"},
                            {"Left", "1", "100.5", "--"},
                            {"Left", "2", "101", "--"},
                            {"Left", "5", "102", "--"},
                            {"Right", "3", "99", "--"}}));

  // Beyond the farthest right reading there is nothing to take the level from.
  w.txtShift->setText("4");
  w.cmdShifting->press();
  s.expect("The new centre line has no reading on its right side*");
  w.cmdShift->press();
  EXPECT_TRUE(w.fShift->visibleFlag()) << "the frame stays open";
  EXPECT_EQ(w.MSFG->rows(), 6);
}

}  // namespace

namespace {

TEST_F(GridWindow, FunctionKeysCrossingExchangeFontAndEscape) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  fill(w, {{"Center", "0", "100", "100", "0.2", "0"},
           {"Left", "2", "100", "100.4", "0.4", "0"},
           {"Left", "6", "100.6", "100", "0", "0.6"},
           {"Right", "4", "99", "", "", ""}});
  w.chkLayer[0].setValue(1);
  w.CorrMade = false;
  forms::sim::pressKey(w.MSFG, forms::key::F8);
  EXPECT_EQ(cells(w, 2),
            (Rows{{"Center", "0"}, {"Left", "2"}, {"Left", "3.60"}, {"Left", "6"}, {"Right", "4"}}));
  EXPECT_EQ(w.chkLayer[0].value(), 0) << "the layer boxes are cleared first";
  EXPECT_TRUE(w.CorrMade);

  w.chkLayer[3].setValue(1);
  forms::sim::typeText(w.MSFG, "x");
  EXPECT_EQ(cells(w, 2),
            (Rows{{"Center", "0"}, {"Left", "4"}, {"Right", "2"}, {"Right", "3.60"}, {"Right", "6"}}));
  EXPECT_EQ(w.chkLayer[3].value(), 0);

  forms::sim::pressKey(w.MSFG, forms::key::F12);
  EXPECT_DOUBLE_EQ(w.MSFG->fontSize(), 9.75);

  // Esc reaches the grid outside edit mode: after the question the emptied cell's value is back.
  w.MSFG->setTextMatrix(2, section::kGrl, "12.300");
  at(w, 2, section::kGrl);
  forms::sim::pressKey(w.MSFG, forms::key::Delete);
  EXPECT_EQ(w.MSFG->textMatrix(2, section::kGrl), "");
  w.cmdCancel->press();
  ASSERT_FALSE(w.editMode());
  s.answer("This is not in edit mode, Do you want to edit this???", Answer::Yes);
  forms::sim::pressKey(w.MSFG, forms::key::Escape);
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(w.MSFG->textMatrix(2, section::kGrl), "12.3");
}

}  // namespace

namespace {

TEST_F(GridWindow, NextPreviousAndSaveThenNewKeys) {
  forms::ScriptedUi s;
  frmMain& w = open({{"00-000"}, {"00-020"}});
  addStored("00-000", 1);
  addStored("00-020", 1);
  w.lstChn->setListIndex(0);
  w.lstChn_DblClick();
  w.cmdEdit_Click();
  ASSERT_TRUE(w.editMode());

  // v: the section is saved, the next chainage loaded and opened for editing.
  s.answer("00-000 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  forms::sim::typeText(w.MSFG, "v");
  EXPECT_EQ(w.lstChn->listIndex(), 1);
  EXPECT_EQ(w.txtChn->text(), "00-020");
  EXPECT_TRUE(w.editMode());

  // v on the last chainage saves and reloads that one.
  s.answer("00-020 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  forms::sim::typeText(w.MSFG, "v");
  EXPECT_EQ(w.txtChn->text(), "00-020");
  EXPECT_TRUE(w.editMode());

  // q: saved, then a new chainage after the last one.
  s.answer("00-020 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  forms::sim::typeText(w.MSFG, "q");
  EXPECT_EQ(w.txtChn->text(), "00-045");
  EXPECT_TRUE(w.editMode());
  EXPECT_FALSE(w.OldSec);
  EXPECT_TRUE(s.scriptDone());
}

}  // namespace

namespace {

// A cell whose text has reached the length limit takes no further digit or point (nor marks the
// section); Enter still moves on from it, so a long level is typed like any other.
TEST_F(GridWindow, FullCellTakesNoMoreDigitsButEnterMovesOn) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  fill(w, {{"Center", "0", "100"}, {"Left", "2", "101"}, {"Right", "3", "1250.505"}});
  at(w, 3, section::kGrl);
  w.CorrMade = false;
  for (const char* keys : {"7", "."}) {
    SCOPED_TRACE(keys);
    forms::sim::typeText(w.MSFG, keys);
    EXPECT_EQ(cells(w),
              (Rows{{"Center", "0", "100", ""}, {"Left", "2", "101", ""}, {"Right", "3", "1250.505", ""}}));
    EXPECT_EQ(w.MSFG->row(), 3);
    EXPECT_EQ(w.MSFG->col(), section::kGrl);
    EXPECT_FALSE(w.CorrMade);
  }
  forms::sim::typeText(w.MSFG, "\r");
  EXPECT_EQ(w.MSFG->textMatrix(3, section::kGrl), "1250.505");
  EXPECT_FALSE(w.MSFG->row() == 3 && w.MSFG->col() == section::kGrl) << "Enter moves on";
}

// Keys whose condition fails fall through to "any other key": they only mark the section.
TEST_F(GridWindow, KeysWhoseConditionFailsOnlyMarkTheSection) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  const Rows section = {
      {"Center", "0", "100", "0"}, {"Left", "5", "100.2", "--"}, {"Left", "10", "100.4", ""}};
  struct Case {
    const char* key;
    int row, col;
  };
  const Case cases[] = {{"a", 1, section::kGrl},   // the shift of all levels needs a side reading
                        {"z", 2, section::kGrl},   // two readings above are needed
                        {"z", 3, section::kFrl},   // on the G.R.L. only
                        {"y", 2, section::kGrl},   // on the F.R.L. only
                        {"m", 2, section::kFrl},   // on the G.R.L. only
                        {"l", 1, section::kGrl},   // not on the centre
                        {"[", 2, section::kFrl}};  // on the centre's F.R.L. only
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    fill(w, section);
    at(w, c.row, c.col);
    w.OldVal = 0;
    w.CorrMade = false;
    forms::sim::typeText(w.MSFG, c.key);
    EXPECT_EQ(cells(w), section);
    EXPECT_EQ(w.MSFG->row(), c.row);
    EXPECT_EQ(w.MSFG->col(), c.col);
    EXPECT_TRUE(w.CorrMade);
  }

  // a on row 2: every G.R.L. moves; an F.R.L. of 0 stays 0, and "--" stays.
  fill(w, section);
  at(w, 2, section::kGrl);
  s.answerInput("Enter + or - Number to change all G.R.L's :", "0.5");
  forms::sim::typeText(w.MSFG, "a");
  EXPECT_EQ(cells(w),
            (Rows{{"Center", "0", "100.5", "0"}, {"Left", "5", "100.7", "--"}, {"Left", "10", "100.9", ""}}));
  EXPECT_EQ(w.MSFG->row(), 3);
  EXPECT_EQ(w.MSFG->col(), section::kFrl);
}

// In edit mode Esc belongs to the Cancel button: edit mode ends and the grid keeps its text.
TEST_F(GridWindow, EscapeInEditModeIsTheCancelButton) {
  forms::ScriptedUi s;
  frmMain& w = open({{"00-000"}});
  addStored("00-000", 1);
  w.lstChn->setListIndex(0);
  w.lstChn_DblClick();
  w.cmdEdit_Click();
  ASSERT_TRUE(w.editMode());
  at(w, 1, section::kGrl);
  w.OldVal = 55;
  forms::sim::pressKey(w.MSFG, forms::key::Escape);
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(w.MSFG->textMatrix(1, section::kGrl), "100.00");

  // Outside edit mode it reaches the grid; on a cell that read "--" there is nothing to restore:
  // the key only marks the section.
  w.MSFG->setTextMatrix(1, section::kGrl, "--");
  at(w, 1, section::kOffset);
  at(w, 1, section::kGrl);  // selecting the cell takes its value (0) for Esc
  w.CorrMade = false;
  s.answer("This is not in edit mode, Do you want to edit this???", Answer::Yes);
  forms::sim::pressKey(w.MSFG, forms::key::Escape);
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(w.MSFG->textMatrix(1, section::kGrl), "--");
  EXPECT_TRUE(w.CorrMade);
}

// t on the first chainage saves it and opens it again for editing.
TEST_F(GridWindow, PreviousKeyOnTheFirstChainageReloadsIt) {
  forms::ScriptedUi s;
  frmMain& w = open({{"00-000"}, {"00-020"}});
  addStored("00-000", 1);
  addStored("00-020", 1);
  w.lstChn->setListIndex(0);
  w.lstChn_DblClick();
  w.cmdEdit_Click();
  s.answer("00-000 Chainage is allready exists! Do you want to overwrite?", Answer::Yes);
  forms::sim::typeText(w.MSFG, "t");
  EXPECT_EQ(w.lstChn->listIndex(), 0);
  EXPECT_EQ(w.txtChn->text(), "00-000");
  EXPECT_TRUE(w.editMode());
  EXPECT_TRUE(s.scriptDone());
}

// Clear All unticks the ten layer boxes through their own click handlers (the layer's boxes
// hide).
TEST_F(GridWindow, ClearAllUnticksEveryLayerThroughItsHandler) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  for (int i : {0, 4, 9}) w.chkLayer[i].setValue(1);
  ASSERT_TRUE(w.txtLay[4].visibleFlag());
  w.cmdClear->press();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(w.chkLayer[i].value(), 0) << i;
    EXPECT_FALSE(w.txtLay[i].visibleFlag()) << i;
  }
}

// A new name is a chainage text of the road, as the save requires (metres below 1000): anything
// else is refused by name and changes nothing; blanks around it are dropped.
TEST_F(GridWindow, RenameTakesOnlyChainageTexts) {
  forms::ScriptedUi s;
  frmMain& w = open({{"02-520"}, {"02-540X"}});
  addStored("02-540X", 2);
  auto refused = [](const char* name) {
    return "New name for 02-540X: \"" + std::string(name) +
           "\" is not a chainage (like 02-540). Nothing is renamed.";
  };
  struct Case {
    const char* answer;
    std::string message;  // empty: none
    Names after;
  };
  const Case cases[] = {
      {"2540", refused("2540"), {"02-520", "02-540X"}},
      {"02-54", refused("02-54"), {"02-520", "02-540X"}},
      {"02-540 m", refused("02-540 m"), {"02-520", "02-540X"}},
      {"01-1250", refused("01-1250"), {"02-520", "02-540X"}},
      {"  ", "", {"02-520", "02-540X"}},
      {" 02-540X ", "", {"02-520", "02-540X"}},  // its own name: nothing, no message
      {"02-520", "Given Chainage in Allready Exists!!! Give Another name...", {"02-520", "02-540X"}},
      {" 02-540.5X ", "", {"02-520", "02-540.5X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string entry = w.lstChn->list(1);
    w.lstChn->setListIndex(1);
    s.answerInput("Enter new name for " + entry + " Chainage", c.answer);
    if (!c.message.empty()) s.expect(c.message);
    w.cmdRen->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(listed(w), c.after);
    EXPECT_EQ(stored("CSect", c.after[1]), 2);
    EXPECT_EQ(stored("NLay", c.after[1]), 1);
  }
  EXPECT_EQ(stored("CSect", "02-540X"), 0);
}

}  // namespace

namespace {

// The scripted Ui that also keeps the default answers the input boxes offered.
class DefaultsUi : public forms::ScriptedUi {
 public:
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override {
    offered.emplace_back(defaultText);
    titles.emplace_back(title);
    return ScriptedUi::inputBox(prompt, title, defaultText);
  }
  Names offered, titles;
};

TEST_F(GridWindow, RenameOfADuplicateOffersTheNameWithoutItsX) {
  DefaultsUi s;
  frmMain& w = open({{"02-540"}, {"02-540X"}});
  addStored("02-540", 1);
  addStored("02-540X", 3);
  w.lstChn->setListIndex(1);
  s.answerInput("Enter new name for 02-540X Chainage", "02-540");
  s.expect("Given Chainage in Allready Exists!!! Give Another name...");
  w.cmdRen->press();
  EXPECT_EQ(s.offered, (Names{"02-540"}));
  EXPECT_EQ(s.titles, (Names{"Are you sure"}));
  EXPECT_EQ(stored("CSect", "02-540X"), 3);

  w.lstChn->setListIndex(0);
  w.lstChn->setSelected(1, false);
  s.answer("Are you sure to delete 02-540 Reading...", Answer::Yes);
  w.cmdDel->press();
  w.lstChn->setListIndex(0);
  s.answerInput("Enter new name for 02-540X Chainage", "02-540");
  w.cmdRen->press();
  EXPECT_EQ(listed(w), (Names{"02-540"}));
  EXPECT_EQ(stored("CSect", "02-540"), 3) << "every reading of the duplicate moved";
  EXPECT_EQ(stored("NLay", "02-540"), 1);
  EXPECT_EQ(stored("CSect", "02-540X"), 0);
  EXPECT_TRUE(s.scriptDone());
}

}  // namespace

namespace {

// The messages that stop Rename and Delete, and where the list's selection ends.
TEST_F(GridWindow, RenameAndDeleteStopsAndTheSelectionAfterwards) {
  forms::ScriptedUi s;
  frmMain& w = open({{"02-500"}, {"02-520"}, {"02-540"}, {"02-560"}});
  for (const char* c : {"02-500", "02-520", "02-540", "02-560"}) addStored(c, 1);
  w.lstChn->setListIndex(-1);
  s.expect("Select Chainage Frist to rename....");
  w.cmdRen->press();
  s.expect("Select Chainage Frist to Delete....");
  w.cmdDel->press();

  // An entry whose LSect row has gone: no input box for Rename; Delete keeps what it deleted
  // before it met the entry, and leaves the selection as it was.
  road::DbRoad.execute("DELETE FROM LSect WHERE Chn = ?", {"02-520"});
  w.lstChn->setListIndex(1);
  s.expect("Chainage not Found....");
  w.cmdRen->press();
  w.lstChn->setSelected(3, true);
  s.answer("Are you sure to delete 02-560 Reading...", Answer::Yes);
  s.answer("Are you sure to delete 02-520 Reading...", Answer::Yes);
  s.expect("Item not Found....");
  w.cmdDel->press();
  EXPECT_EQ(listed(w), (Names{"02-500", "02-520", "02-540"}));
  EXPECT_EQ(stored("CSect", "02-560"), 0);
  EXPECT_TRUE(w.lstChn->selected(1));

  // The first selected position lies beyond the end afterwards: the last entry is selected.
  for (int i = 0; i < w.lstChn->listCount(); ++i) w.lstChn->setSelected(i, i == 2);
  w.lstChn->setListIndex(2);
  s.answer("Are you sure to delete 02-540 Reading...", Answer::Yes);
  w.cmdDel->press();
  EXPECT_EQ(listed(w), (Names{"02-500", "02-520"}));
  EXPECT_EQ(w.lstChn->listIndex(), 1);
  EXPECT_TRUE(s.scriptDone());
  const forms::ScriptedUi::Message& asked = s.messages().back();
  EXPECT_EQ(asked.title, "Delete");
  EXPECT_EQ(asked.buttons, forms::Buttons::YesNoCancel);
}

// z where the two readings above share one offset: the failure's description, nothing changed.
TEST_F(GridWindow, LevelInLineOverOneOffsetShowsTheFailure) {
  forms::ScriptedUi s;
  frmMain& w = open({});
  w.cmdNew_Click();
  const Rows section = {
      {"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Left", "5", "100.4"}, {"Left", "9", ""}};
  fill(w, section);
  at(w, 4, section::kGrl);
  s.expect("Division by zero");
  forms::sim::typeText(w.MSFG, "z");
  EXPECT_EQ(
      cells(w, 3),
      (Rows{{"Center", "0", "100"}, {"Left", "5", "100.2"}, {"Left", "5", "100.4"}, {"Left", "9", ""}}));
  EXPECT_TRUE(s.scriptDone());
}

}  // namespace
