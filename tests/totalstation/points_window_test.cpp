/*
 * Reads point files through the station window's open dialog and checks all that a load touches:
 * the Orgn table, the points in memory, the first grid, the remarks list and the file name. A good
 * file must replace all of these together, and a bad file or a failed store must leave them as
 * they were. Most tests go through pick(), which scripts the dialog and the expected messages
 * before pressing the button; one calls loadPoints directly to see its exception. Later picks
 * depend on earlier ones, since the window remembers the last file.
 */
#include <gtest/gtest.h>

#include "shared/numbers/vb.h"
#include "tests/totalstation/station_fixture.h"

namespace fs = std::filesystem;
using tostavi::frmTostn;

namespace {

class PointFiles : public ::testing::Test, public StationFolders {
 protected:
  void SetUp() override { w = &start(); }

  // Picks `path` in the open dialog and reads it, expecting `messages`.
  void pick(std::optional<fs::path> path, std::vector<std::string> messages = {}) {
    // The answer and the messages must be queued before the press, which runs the whole load. An
    // empty path stands for Cancel.
    forms::ScriptedUi s;
    s.answerOpenFile(path);
    for (auto& m : messages) s.expect(m);
    w->btnFlselect->press();
  }

  std::vector<std::string> gridRow(int r) {
    std::vector<std::string> out;
    for (int c = 0; c < 5; ++c) out.push_back(w->MSFG[0].textMatrix(r, c));
    return out;
  }
  std::vector<std::string> remarks() {
    std::vector<std::string> out;
    for (int i = 0; i < w->cboRem->listCount(); ++i) out.push_back(w->cboRem->list(i));
    return out;
  }
  // Going through a double gives one spelling whatever type the column returns, so a cell reads
  // "10000" and a zero level "0".
  static std::string num(dao::Recordset& rs, const char* f) { return vb::CStr(rs.get(f).toDouble()); }
  // Reads the rows back from the database, not from memory, so a test sees what was really stored.
  std::vector<std::string> orgn() {
    std::vector<std::string> out;
    auto rs = tostavi::station().DbMain.openTable("Orgn");
    for (; !rs.eof(); rs.moveNext())
      out.push_back(num(rs, "Srno") + "," + num(rs, "x") + "," + num(rs, "y") + "," + num(rs, "z") + "," +
                    rs.get("rm").toText() + "," + num(rs, "xc") + "," + num(rs, "yc"));
    return out;
  }

  frmTostn* w = nullptr;
};

// Holds the cases a good file may contain: an empty line, which makes no point, a level of 0, a
// repeated remark, and fields after the remark, which are dropped.
const char* kGood =
    "1,500000.125,200000.5,101.25,CL\r\n"
    "2,500010,200000,101.5,tree\r\n"
    "\r\n"
    "3,500020,200000,0,CL\r\n"
    "4,500030,200001,100.75,Edge,x,y\r\n";

TEST_F(PointFiles, AGoodFileFillsThePointsTheGridAndTheRemarks) {
  w->optLC[1].setValue(true);
  pick(file("NH4 km 2.csv", kGood));
  // The last two figures are the cells, coordinates divided by 50 and rounded down: 500030 / 50 =
  // 10000.6 gives 10000, and 200001 / 50 = 4000.02 gives 4000.
  EXPECT_EQ(orgn(), (std::vector<std::string>{
                        "1,500000.125,200000.5,101.25,CL,10000,4000", "2,500010,200000,101.5,tree,10000,4000",
                        "3,500020,200000,0,CL,10000,4000", "4,500030,200001,100.75,Edge,10000,4000"}));
  forms::FlexGrid& g = w->MSFG[0];
  // Four points and the heading row.
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(gridRow(1), (std::vector<std::string>{"1", "500000.125", "200000.5", "101.25", "CL"}));
  EXPECT_EQ(gridRow(3), (std::vector<std::string>{"3", "500020", "200000", "0", "CL"}));
  EXPECT_EQ(g.textMatrix(0, 1), "Noerthing");
  EXPECT_TRUE(g.visible());
  EXPECT_FALSE(w->lbll->visibleFlag());
  EXPECT_EQ(remarks(), (std::vector<std::string>{"CL", "Edge", "tree"}));
  // The remarks are listed but none is chosen for the user.
  EXPECT_EQ(w->cboRem->listIndex(), -1);
  EXPECT_EQ(w->txtFName->text(), "NH4 km 2");
  EXPECT_EQ(w->lblFN->caption(), (home.path() / "NH4 km 2.csv").string());
  EXPECT_EQ(w->lblFN->toolTipText(), w->lblFN->caption());
  EXPECT_FLOAT_EQ(w->levelStep(), 0.1f);
  for (QWidget* c : std::initializer_list<QWidget*>{w->btnAdd, w->txtChIn, w->txtNp, w->cboRem})
    EXPECT_TRUE(c->isEnabled());
  EXPECT_EQ(tostavi::station().points.size(), 4u);
}

TEST_F(PointFiles, ASecondFileReplacesEveryRowOfTheFirst) {
  pick(file("first.txt", kGood));
  // The second file has no row 4, so this cell disappears with it. When the third file brings row
  // 4 back, the old colour must not return.
  w->MSFG[0].setCellBackColor(4, 4, 0x00FFFF);
  pick(file("second.txt", "7,1,2,3,K\n"));
  EXPECT_EQ(orgn(), std::vector<std::string>{"7,1,2,3,K,0,0"});
  ASSERT_EQ(w->MSFG[0].rows(), 2);
  EXPECT_EQ(gridRow(1), (std::vector<std::string>{"7", "1", "2", "3", "K"}));
  EXPECT_EQ(remarks(), std::vector<std::string>{"K"});
  EXPECT_EQ(w->txtFName->text(), "second");
  pick(file("third.txt", kGood));
  EXPECT_NE(w->MSFG[0].cellBackColor(4, 4), 0x00FFFFu);
}

TEST_F(PointFiles, ABadFileChangesNothing) {
  const std::string format = "File Format Is Not Valid. Select another File...\nLine ";
  const std::string longRemark(51, 'R');
  struct Case {
    const char* name;
    std::string bytes, message;
  };
  // The message shows at most 60 characters of the line, so the long remark appears as the 8
  // characters "1,1,1,1," and 52 of its own.
  const Case cases[] = {
      {"short.txt", "1,1,1,1,A\n2,1,1,1,A\n9,1000\n4,1,1,1,A\n",
       format + "3: 9,1000\nFewer than four fields."},
      {"text.txt", "1,1,1,1,A\n2,1O0,1,1,A\n",
       format + "2: 2,1O0,1,1,A\nA coordinate or level that is blank or not a number."},
      {"long.txt", "1,1,1,1," + longRemark + "\n",
       format + "1: 1,1,1,1," + longRemark.substr(0, 52) + "\nA remark longer than 50 characters."},
      {"empty.txt", "", "There is no point in this File. Select another File..."},
      {"blank.txt", "\r\n\r\n\r\n", "There is no point in this File. Select another File..."},
  };
  // A good file goes first, so that there is something for each bad one to spoil.
  pick(file("good.csv", kGood));
  const auto rowsBefore = orgn();
  const auto remarksBefore = remarks();
  const auto labelBefore = w->lblFN->caption();
  for (const Case& c : cases) {
    pick(file(c.name, c.bytes), {c.message});
    EXPECT_EQ(orgn(), rowsBefore) << c.name;
    // Stops the test here if rows are missing, since the next check reads row 4.
    ASSERT_EQ(w->MSFG[0].rows(), 5) << c.name;
    EXPECT_EQ(gridRow(4), (std::vector<std::string>{"4", "500030", "200001", "100.75", "Edge"})) << c.name;
    EXPECT_EQ(remarks(), remarksBefore) << c.name;
    EXPECT_EQ(w->txtFName->text(), "good") << c.name;
    EXPECT_EQ(w->lblFN->caption(), labelBefore) << c.name;
    EXPECT_TRUE(w->MSFG[0].visible()) << c.name;
    EXPECT_FALSE(w->lbll->visibleFlag()) << c.name;
  }
}

// The old rows go while the file is still being read; a store that then fails half-way
// must bring them back, with the grid and the points as the previous file left them.
TEST_F(PointFiles, AStoreThatFailsHalfWayChangesNothing) {
  pick(file("good.csv", kGood));
  const auto rowsBefore = orgn();
  // The trigger makes the database refuse one particular row. It is the second of three, so the
  // old rows are gone and a new one is already in when the insert fails.
  tostavi::station().DbMain.execute(
      "Create Trigger refuse Before Insert On Orgn When New.rm = 'boom' Begin Select Raise(Abort, "
      "'refused'); "
      "End");
  forms::FlexGrid& g = w->MSFG[0];
  // Called without the window, so that the exception reaches the test.
  EXPECT_THROW(tostavi::loadPoints("7,1,2,3,K\n8,1,2,3,boom\n9,1,2,3,K\n", g), std::exception);
  EXPECT_EQ(orgn(), rowsBefore);
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(gridRow(4), (std::vector<std::string>{"4", "500030", "200001", "100.75", "Edge"}));
  // The points in memory must match the restored table, so they may be replaced only once the
  // store has succeeded.
  EXPECT_EQ(tostavi::station().points.size(), 4u);
  // The database is free again for the next file.
  EXPECT_FALSE(tostavi::loadPoints("7,1,2,3,K\n", g).fault);
  // The trigger is still there, but it lets this row pass as its remark is not 'boom'.
  EXPECT_EQ(orgn(), std::vector<std::string>{"7,1,2,3,K,0,0"});
}

TEST_F(PointFiles, ABadFirstFileLeavesTheGridEmpty) {
  pick(file("bad.txt", "1,1\n"),
       {"File Format Is Not Valid. Select another File...\nLine 1: 1,1\nFewer than four fields."});
  // An empty grid keeps two rows, the heading and one blank.
  EXPECT_EQ(w->MSFG[0].rows(), 2);
  EXPECT_EQ(w->MSFG[0].textMatrix(1, 0), "");
  EXPECT_EQ(w->txtFName->text(), "Varnok");
  EXPECT_FALSE(tostavi::station().pointsRead);
}

TEST_F(PointFiles, TheDialogsNames) {
  {
    // With no earlier file to fall back on, Cancel brings up the message. The block ends this
    // script before pick() makes its own.
    forms::ScriptedUi s;
    s.answerOpenFile(std::nullopt);
    s.expect("Not Valid File.Select File Again.");
    w->btnFlselect->press();
    EXPECT_EQ(s.dialogs(), std::vector<std::string>{"open: (*.txt)|*.txt|(*.csv)|*.csv"});
  }
  // Cancel after a pick reads the same file again.
  auto p = file("pts1.csv", kGood);
  pick(p);
  // The temporary stream closes at the end of the statement, so the new content is on disk before
  // the next pick. Only a real second reading can then give the row with Z.
  std::ofstream(p, std::ios::binary) << "9,1,2,3,Z\n";
  pick(std::nullopt);
  EXPECT_EQ(orgn(), std::vector<std::string>{"9,1,2,3,Z,0,0"});
  EXPECT_EQ(w->txtFName->text(), "pts1");
  // A name of fewer than four characters proposes nothing.
  pick(file("ab", kGood));
  EXPECT_EQ(w->txtFName->text(), "pts1");
  // The short name stops only the proposal: the file itself is read, and its four points replace
  // the single one.
  EXPECT_EQ(w->MSFG[0].rows(), 5);
}

// The dialog opens beside the point file read last, else in the projects root, else at home.
TEST_F(PointFiles, TheDialogOpensBesideTheLastFileElseInTheProjectsRoot) {
  // One script serves all four presses, because dialogFolders() is compared as a single list at
  // the end.
  forms::ScriptedUi s;
  s.answerOpenFile(std::nullopt);
  s.expect("Not Valid File.Select File Again.");
  w->btnFlselect->press();
  // Until this folder exists the dialog falls back to home. The second and third openings both
  // start in it, as no file has been read by then.
  fs::create_directories(home.path() / "Road");
  s.answerOpenFile(std::nullopt);
  s.expect("Not Valid File.Select File Again.");
  w->btnFlselect->press();
  fs::create_directories(home.path() / "Survey");
  const fs::path p = home.path() / "Survey" / "pts1.csv";
  std::ofstream(p, std::ios::binary) << kGood;
  s.answerOpenFile(p);
  w->btnFlselect->press();
  s.answerOpenFile(std::nullopt);
  // Cancel reads pts1.csv again, so no message is expected this time.
  w->btnFlselect->press();
  EXPECT_EQ(s.dialogFolders(), (std::vector<fs::path>{home.path(), home.path() / "Road", home.path() / "Road",
                                                      home.path() / "Survey"}));
  EXPECT_EQ(w->txtFName->text(), "pts1");
}

TEST_F(PointFiles, AFileThatIsGoneLeavesThePointsAndListsTheirRemarks) {
  pick(file("gone.txt", kGood));
  // Emptied by hand so that the check below can tell a refilled list from one that was never
  // touched.
  w->cboRem->clear();
  fs::remove(home.path() / "gone.txt");
  // Cancel falls back on the removed file. The points stay, and the remarks are listed anew from
  // them, without a message.
  pick(std::nullopt);
  EXPECT_EQ(orgn().size(), 4u);
  EXPECT_EQ(remarks(), (std::vector<std::string>{"CL", "Edge", "tree"}));
}

}  // namespace
