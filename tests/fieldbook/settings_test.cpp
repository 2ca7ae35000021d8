#include "fieldbook/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fieldbook/frmgrl.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/scripted_ui.h"
#include "tests/fieldbook/fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> entries(const forms::ListBox& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.listCount(); ++i) out.push_back(l.list(i));
  return out;
}

TEST(SettingsFile, LinesRoundTripInTheirOrderAndCodes) {
  Settings s;
  s.increment = "20";
  s.side = 1;
  s.fixedOffsets = true;
  s.offsets = {"L01.50", "R01.50"};
  const std::vector<std::string> lines = {"0120", "021", "031",      "040",     "050",
                                          "51",   "061", "61L01.50", "61R01.50"};
  EXPECT_EQ(settingsLines(s), lines);
  Settings back;
  readSettingsLines(lines, back);
  EXPECT_EQ(back, s);
}

TEST(SettingsFile, ABadLineIsSkippedAloneAndOtherCodesIgnored) {
  Settings s;
  readSettingsLines({"017.5", "025", "03x", "041", "99whatever", "", "0", "51 2.5", "061", "61L02.50"}, s);
  EXPECT_EQ(s.increment, "7.5");
  EXPECT_EQ(s.side, 0) << "no list position 5";
  EXPECT_TRUE(s.dumpyCheck) << "x is no check value";
  EXPECT_TRUE(s.finalList) << "the lines after a bad one still count";
  EXPECT_EQ(s.addText, " 2.5");
  EXPECT_TRUE(s.fixedOffsets);
  EXPECT_EQ(s.offsets, std::vector<std::string>{"L02.50"});
  readSettingsLines({"02-1"}, s);
  EXPECT_EQ(s.side, -1);
}

// The chainage increment is read by the road design program's rule: a line whose value is no
// increment ("1O" with a letter O would step the entry by 1 m, "12,5" by 12) is skipped and the
// increment before it stays.
TEST(SettingsFile, ALineWhoseIncrementIsNoIncrementIsSkipped) {
  for (const char* bad : {"1O", "12,5", "0", "", "-5", "&HA"}) {
    SCOPED_TRACE(bad);
    Settings s;
    readSettingsLines({"0120", std::string("01") + bad, "041"}, s);
    EXPECT_EQ(s.increment, "20");
    EXPECT_TRUE(s.finalList) << "the lines after it still count";
  }
}

TEST(FixedOffsetList, EntriesGoBySideThenValue) {
  std::vector<std::string> list;
  for (auto [side, v] :
       std::vector<std::pair<char, double>>{{'R', 3}, {'L', 120}, {'L', 1.5}, {'L', 20}, {'R', 1.5}}) {
    std::string e = offsetEntry(side, v);
    list.insert(list.begin() + offsetPosition(list, e), e);
  }
  EXPECT_EQ(list, (std::vector<std::string>{"L01.50", "L20.00", "L120.00", "R01.50", "R03.00"}));
  OffsetTables t = offsetTables(list);
  ASSERT_EQ(t.left.size(), 3u);
  EXPECT_EQ(t.left[1], Level::fromText("20"));
  EXPECT_EQ(t.left[2], Level::fromText("120"));
  ASSERT_EQ(t.right.size(), 2u);
  // A list of right offsets only: none on the left.
  OffsetTables r = offsetTables({"R01.50", "R03.00", "R06.00"});
  EXPECT_EQ(r.left.size(), 0u);
  EXPECT_EQ(r.right.size(), 3u);
}

class SettingsFrameTest : public ::testing::Test, public FieldBookFolders {};

TEST_F(SettingsFrameTest, OffsetEditorAddsDeletesAndComplains) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  w.cmdList->press();
  EXPECT_TRUE(w.ff->visibleFlag());
  EXPECT_FALSE(w.MSFG->isEnabled());
  EXPECT_FALSE(w.lstOft->visibleFlag()) << "the editor shows with Fixed Offsets";
  w.chkOft->setValue(1);
  EXPECT_TRUE(w.lstOft->visibleFlag());
  EXPECT_TRUE(w.optBoth->value());
  w.txtOft->setText("1.5");
  w.cmdAdd->press();
  EXPECT_EQ(entries(*w.lstOft), (std::vector<std::string>{"L01.50", "R01.50"}));
  EXPECT_EQ(w.txtOft->text(), "");
  for (const char* bad : {"0", ""}) {
    s.expect("Enter Offset Distance 1st...");
    w.txtOft->setText(bad);
    w.cmdAdd->press();
  }
  // The offset goes into the settings file and every fixed offset of the grid: a text that is no
  // number by the one rule is refused by name, not taken for the number it begins with.
  const std::string single = "a number the project can store (at most 3.4E+38 either way)";
  for (const auto& [bad, refusal] : std::vector<std::pair<std::string, std::string>>{
           {"abc", "Offset: \"abc\" holds no number; it must be " + single + "."},
           {"&HA", "Offset: \"&HA\" holds no number; it must be " + single + "."},
           {"1O", "Offset: \"1O\" is not a number; it must be " + single + "."},
           {"2,5", "Offset: \"2,5\" is not " + single + ": use a point for decimals."}}) {
    s.expect(refusal + " Nothing was added.");
    w.txtOft->setText(bad);
    w.cmdAdd->press();
    EXPECT_EQ(w.txtOft->text(), bad) << "the box keeps the text to mend";
  }
  EXPECT_EQ(w.lstOft->listCount(), 2);
  w.lstOft->setListIndex(-1);
  s.expect("Select Reading from list 1st...");
  int del = forms::key::Delete;
  w.lstOft_KeyDown(del, 0);
  EXPECT_TRUE(s.scriptDone());
  w.lstOft->setListIndex(0);
  w.lstOft_KeyDown(del, 0);
  EXPECT_EQ(entries(*w.lstOft), std::vector<std::string>{"R01.50"});
  // While the frame shows, the key buttons reach no grid.
  w.cmdS->press();
  EXPECT_EQ(w.MSFG->textMatrix(1, cCenter), "");
  w.cmdOK->press();
  EXPECT_FALSE(w.ff->visibleFlag());
  EXPECT_TRUE(w.MSFG->isEnabled());
  EXPECT_EQ(w.Oft.right.size(), 1u);
}

TEST_F(SettingsFrameTest, OkWritesTheFileAndTheNextLoadRestoresItWithoutOffsetsInForce) {
  {
    forms::ScriptedUi s;
    frmGrl& w = forms::get<frmGrl>();
    w.cmdList->press();
    w.cboIncr->setText("7.5");
    w.cboSide->setListIndex(1);
    w.chkAdd->setValue(1);
    EXPECT_TRUE(w.txtAdd->visibleFlag());
    w.chkOft->setValue(1);
    w.optLeft->setValue(true);
    for (const char* v : {"1.5", "120", "20"}) {
      w.txtOft->setText(v);
      w.cmdAdd->press();
    }
    EXPECT_EQ(entries(*w.lstOft), (std::vector<std::string>{"L01.50", "L20.00", "L120.00"}));
    w.cmdOK->press();
    ASSERT_EQ(w.Oft.left.size(), 3u);
    EXPECT_EQ(w.Oft.left[1], Level::fromText("20"));
    EXPECT_EQ(bytes(prog / "VarnokGRL.KZT"),
              "017.5\r\n021\r\n031\r\n040\r\n051\r\n51\r\n061\r\n61L01.50\r\n61L20.00\r\n61L120.00\r\n");
    EXPECT_TRUE(s.shown().empty());
  }
  forms::unloadAll();
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  EXPECT_EQ(w.cboIncr->text(), "7.5");
  EXPECT_EQ(w.cboSide->text(), "Right");
  EXPECT_TRUE(w.txtAdd->visibleFlag()) << "restoring a check runs its click action";
  EXPECT_TRUE(w.lstOft->visibleFlag());
  EXPECT_EQ(entries(*w.lstOft), (std::vector<std::string>{"L01.50", "L20.00", "L120.00"}));
  EXPECT_TRUE(w.Oft.left.empty()) << "no fixed offset is in force until OK";
  w.show();
  w.setGridRows({{"00-000", "", "", "", "", "", "", "", "100"}});
  w.MSFG->select(1, cBS, 1, cBS);
  for (int k : {'1', '\r'}) w.MSFG_KeyPress(k);
  EXPECT_EQ(w.MSFG->textMatrix(1, cHI), "101");
  EXPECT_EQ(w.MSFG->textMatrix(2, cRight), "") << "nothing proposed";
  EXPECT_EQ(w.MSFG->textMatrix(2, cCenter), "0");
  EXPECT_EQ(w.CurSd, "R");
  // Confirmed, the offsets are proposed; the increment comes from the restored text.
  w.cmdList->press();
  w.cboSide->setListIndex(0);
  w.cmdOK->press();
  w.CurSd = "C";
  w.MSFG->select(2, cIS, 2, cIS);
  for (int k : {'1', '\r'}) w.MSFG_KeyPress(k);
  EXPECT_EQ(w.MSFG->textMatrix(3, cLeft), "1.5");
  w.MSFG->select(3, cIS, 3, cIS);
  for (int k : {'*'}) w.MSFG_KeyPress(k);
  EXPECT_EQ(w.MSFG->textMatrix(3, cChn), "00-007.5");
}

// An increment the settings' OK cannot take is refused by name: the frame stays open with the
// increment in use, the file is not written, and the entry goes on stepping by that one. One it
// takes is the entry's from then on, and the file's.
TEST_F(SettingsFrameTest, AnIncrementThatIsNoNumberIsRefusedAndTheOneInUseKept) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  w.show();
  w.setGridRows({{"00-000", "", "0", "", "1.5", "", "", "", "100"}, {"00-000"}});
  for (const char* typed : {"1O", "12,5", "0"}) {
    SCOPED_TRACE(typed);
    w.cmdList->press();
    w.cboIncr->setText(typed);
    s.expect(std::string("Chainage Increment: \"") + typed + "\" *");
    w.cmdOK->press();
    ASSERT_TRUE(s.scriptDone());
    EXPECT_TRUE(s.shown().back().ends_with(" The settings keep 10.")) << s.shown().back();
    EXPECT_EQ(w.cboIncr->text(), "10");
    EXPECT_TRUE(w.ff->visibleFlag()) << "the frame stays open";
    EXPECT_FALSE(fs::exists(prog / "VarnokGRL.KZT"));
  }
  w.cmdOK->press();
  EXPECT_FALSE(w.ff->visibleFlag());
  w.MSFG->select(2, cChn, 2, cChn);
  int star = '*';
  w.MSFG_KeyPress(star);
  EXPECT_EQ(w.MSFG->textMatrix(2, cChn), "00-010");
  // Typed into the box and not yet taken by OK, a text that is no increment steps by the one in
  // use too.
  w.cboIncr->setText("1O");
  w.MSFG->setTextMatrix(2, cChn, "");
  w.MSFG->select(2, cChn, 2, cChn);
  star = '*';
  w.MSFG_KeyPress(star);
  EXPECT_EQ(w.MSFG->textMatrix(2, cChn), "00-010");

  w.cmdList->press();
  w.cboIncr->setText("20");
  w.cmdOK->press();
  EXPECT_EQ(s.shown().size(), 3u);
  EXPECT_EQ(bytes(prog / "VarnokGRL.KZT").substr(0, 6), "0120\r\n");
  w.MSFG->select(2, cChn, 2, cChn);
  star = '*';
  w.MSFG_KeyPress(star);
  EXPECT_EQ(w.MSFG->textMatrix(2, cChn), "00-020") << "20 m on from the reading above";
}

TEST_F(SettingsFrameTest, AStoredNoSideRestoresNoSelectionAndTheEntryGoesRight) {
  sys::writeLines(prog / "varnokgrl.kzt", {"02-1", "03bad", "040"});
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  EXPECT_EQ(w.cboSide->listIndex(), -1);
  EXPECT_EQ(w.chk005->value(), 1);
  EXPECT_TRUE(s.shown().empty());
  w.show();
  w.setGridRows({{"00-000", "", "", "", "", "", "", "", "100"}});
  w.MSFG->select(1, cChn, 1, cChn);
  int enter = '\r';
  w.MSFG_KeyPress(enter);
  EXPECT_EQ(w.CurSd, "R");
  EXPECT_EQ(w.MSFG->col(), cRight);
}

}  // namespace
