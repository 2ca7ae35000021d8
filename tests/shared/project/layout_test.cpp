/*
 * Checks the small rules on which project files and screens depend: the column list, log records,
 * the start folder of file dialogs, missing tables, template copies, the two settings files,
 * chainage boxes and grid clearing. Most tests call one function on a table of cases. Those that
 * need files work in the temporary folders of ProjectFolders, where home stands for the user's
 * folder and prog for the program's. Database tests open the project's Road.mdb and close it
 * before they end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/testing/scripted_ui.h"
#include "shared/project/chnlist.h"
#include "shared/project/layout.h"
#include "shared/project/root.h"
#include "tests/shared/project/project_fixture.h"

namespace fs = std::filesystem;

namespace {

class ProjectLayoutTest : public ::testing::Test, public ProjectFolders {};

TEST_F(ProjectLayoutTest, TheLSectColumnListHoldsSixtyNamesAndFiftyTypeCodes) {
  // LstFld fills the table that LFld returns, so it is called first. Rows count from 1 and row 0
  // stays blank; rows 51 to 60 carry a name but an empty type code, which gives sixty names and
  // fifty codes.
  road::LstFld();
  const auto& t = road::LFld();
  EXPECT_EQ(t[0][0], "");
  EXPECT_EQ(t[1][0], "Chn");
  EXPECT_EQ(t[1][1], "T25");
  EXPECT_EQ(t[7][1], "Y");
  EXPECT_EQ(t[11][1], "T01");
  EXPECT_EQ(t[20][0], "RfA");
  EXPECT_EQ(t[20][1], "T50");
  EXPECT_EQ(t[34][1], "B");
  EXPECT_EQ(t[50][0], "Lyr");
  EXPECT_EQ(t[50][1], "N");
  EXPECT_EQ(t[51][0], "Lyr0");
  EXPECT_EQ(t[51][1], "");
  EXPECT_EQ(t[60][0], "Lyr9");
}

TEST_F(ProjectLayoutTest, ALogRecordIsItsPlainTextRaisedIntoPrintableCharacters) {
  vb::Date when{2024, 3, 5, 10, 15, 30};
  struct Case {
    const char* kind;
    std::string plain;
  } cases[] = {{road::kLogStart, "Start05/03/2024[10:15:30]"}, {road::kLogEnd, "End  05/03/2024[10:15:30]"}};
  for (const auto& c : cases) {
    std::string rec = road::logRecord(c.kind, when);
    // The kind takes 5 characters ("End" is padded with two spaces), the date 10 and the bracketed
    // time 10, which makes 25. Raising the characters does not change the length.
    ASSERT_EQ(rec.size(), 25u);
    for (size_t i = 0; i < rec.size(); ++i) {
      EXPECT_EQ(rec[i], c.plain[i] + road::kLogShift) << c.kind << " at " << i;
      EXPECT_TRUE(rec[i] > 32 && rec[i] < 127) << "printable";
    }
  }
}

TEST_F(ProjectLayoutTest, ALogRecordIsNeverShownAsAProjectLine) {
  const std::string start = road::logRecord(road::kLogStart, vb::Date{2024, 3, 5, 10, 15, 30});
  const std::string end = road::logRecord(road::kLogEnd, vb::Date{1999, 12, 31, 23, 59, 59});
  std::string otherKind = start;
  otherKind[0] = 'Y';  // "Ttart"
  std::string noDigit = start;
  noDigit[6] = 'X';  // a letter where the day's second digit stands
  // The last four cases each break a real record in one way: a character short, a character long,
  // another kind, or a letter in place of a digit. A project name must therefore match in length,
  // kind and digit positions before it is hidden.
  const std::pair<std::string, bool> cases[] =
      {
          {start, true},
          {end, true},
          {"Xyfwy684674757;`77?96?6<b", true},  // as a chooser showed it for a converted project
          {"NH4 Widening", false},
          {"", false},
          {start.substr(0, 24), false},
          {start + " ", false},
          {otherKind, false},
          {noDigit, false},
      };
  for (const auto& [stored, isLog] : cases) {
    EXPECT_EQ(road::isLogRecord(stored), isLog) << stored;
    // projectLine blanks a log record and returns other text unchanged.
    EXPECT_EQ(road::projectLine(stored), isLog ? "" : stored) << stored;
  }
}

TEST_F(ProjectLayoutTest, AFileDialogOpensInTheOpenFolderElseTheProjectsRootElseHome) {
  const fs::path books = home.path() / "Books", root = home.path() / "Road";
  fs::create_directories(books);
  fs::create_directories(root);
  std::ofstream(home.path() / "a file") << "x";
  // A folder counts only if it exists and is a directory. "Gone" fails the first condition and "a
  // file" the second, so both fall through to the root, and a missing or empty root falls through
  // to home.
  struct Case {
    fs::path open, root, start;
  } cases[] = {
      {books, root, books},
      {{}, root, root},
      {home.path() / "Gone", root, root},
      {home.path() / "a file", root, root},
      {{}, home.path() / "Gone", home.path()},
      {{}, {}, home.path()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(road::dialogFolder(c.open, c.root), c.start) << c.open << " " << c.root;
}

TEST_F(ProjectLayoutTest, MissingTablesAreMadeOnceWithTheirColumnsAndIndexes) {
  auto dir = project("Old", false);
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  // The result names the tables made by this call, so the empty list from the second call shows
  // that existing tables are left alone.
  EXPECT_EQ(road::addMissingTables(db), (std::vector<std::string>{"NLay", "VCur"}));
  EXPECT_EQ(db.tableDef("NLay").fields.size(), 147u);
  EXPECT_EQ(db.tableDef("VCur").fields.size(), 14u);
  EXPECT_EQ(db.indexNames("VCur"), (std::vector<std::string>{"Chn", "SNo"}));
  EXPECT_TRUE(road::addMissingTables(db).empty());
  db.close();
}

TEST_F(ProjectLayoutTest, TemplatesAreCopiedOnlyWhenTheFolderLacksTheFileInAnyLetterCase) {
  auto dir = home.path() / "P";
  fs::create_directories(dir);
  drawing(dir / "road.DXF", "MINE");
  // road.DXF already stands for Road.dxf, so nothing is copied. Without the case-blind match, a
  // folder on a case-sensitive disk would end up with two road drawings.
  EXPECT_FALSE(road::copyIfMissing(dir, road::kRoadDrawing, road::kRoadDrawingTemplate));
  EXPECT_FALSE(fs::exists(dir / "Road.dxf"));
  EXPECT_TRUE(road::copyIfMissing(dir, road::kLRodDrawing, road::kLRodDrawingTemplate));
  EXPECT_TRUE(fs::exists(dir / "LRod.dxf"));
  // The template and the copy made above both go, so the next call needs a template that is not
  // there.
  fs::remove(prog / "rod1.dxf");
  fs::remove(dir / "LRod.dxf");
  try {
    road::copyIfMissing(dir, road::kLRodDrawing, road::kLRodDrawingTemplate);
    FAIL() << "a missing template is an error";
  } catch (const sys::FileError& e) {
    EXPECT_EQ(e.number(), 53);
  }
}

TEST_F(ProjectLayoutTest, PelorinHoldsOneLineWithOneTrailingSeparator) {
  // No slash, one slash and two slashes at the end are all stored as "/a/b/", so a reader can
  // append a file name directly.
  for (const char* given : {"/a/b", "/a/b/", "/a/b//"}) {
    road::writePelorin(given);
    EXPECT_EQ(sys::readLines(prog / "Pelorin.tmp"), std::vector<std::string>{"/a/b/"}) << given;
  }
  // The root folder is nothing but a separator; it must come back as "/", neither doubled nor
  // emptied.
  road::writePelorin("/");
  EXPECT_EQ(road::readPelorin(), "/");
}

TEST_F(ProjectLayoutTest, TheProjectsRootFileIsReadWithoutItsFirstFourCharacters) {
  // With no set.ini there is no root to report. The next call chooses home/Road and writes it to
  // the file, so the order of these checks matters.
  EXPECT_EQ(road::readProjectsRoot(), std::nullopt);
  EXPECT_EQ(road::projectsRootCreatingDefault(), (home.path() / "Road").string());
  EXPECT_EQ(sys::readLines(prog / "set.ini"),
            std::vector<std::string>{"002 " + (home.path() / "Road").string()});
  road::writeProjectsRoot("  /srv/work  ");
  // The blanks around the path are gone after the round trip, while the four leading characters
  // "002 " are skipped on reading.
  EXPECT_EQ(road::readProjectsRoot(), "/srv/work");
  // A line of three characters is shorter than the part to be skipped, so reading it is an error
  // and not an empty root.
  sys::writeLines(prog / "set.ini", {"002"});
  EXPECT_THROW(road::readProjectsRoot(), forms::Error);
}

// --- chainage lists and grids -------------------------------------------------------------------

TEST_F(ProjectLayoutTest, FilChnListsEachRunOfXChainagesOnceByItsLastRow) {
  auto dir = project("Chn");
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  // The rows go in unsorted. In order they are 02-520, 02-540, 02-540X, 02-560; the middle two
  // form one run and its last row, 02-540X, is listed for it.
  for (const char* c : {"02-560", "02-540X", "02-520", "02-540"})
    db.execute("Insert Into LSect (Chn) Values (?)", {c});
  dao::Recordset rs = db.openTable("LSect");
  forms::ComboBox from, to;
  forms::ScriptedUi s;
  road::FilChn(rs, from, to);
  std::vector<std::string> got;
  for (int i = 0; i < from.listCount(); ++i) got.push_back(from.list(i));
  EXPECT_EQ(got, (std::vector<std::string>{"02-520", "02-540X", "02-560"}));
  EXPECT_EQ(to.listCount(), 3);
  EXPECT_EQ(from.text(), "02-520");
  EXPECT_EQ(to.text(), "02-560");
  // FilChn leaves the recordset past its last row, so a caller must move it before reading a row.
  EXPECT_TRUE(rs.eof());

  // An empty table: the message, and the boxes keep what they held.
  db.execute("Delete * From LSect");
  // The same recordset is used again after the delete, so FilChn has to notice that the table is
  // now empty.
  s.expect("There is no Data Entry...");
  road::FilChn(rs, from, to);
  EXPECT_EQ(from.listCount(), 3);
  rs.close();
  db.close();
}

TEST_F(ProjectLayoutTest, FilChnOnOneRowAndOnRunsOfSmallAndDoubledX) {
  // A small x extends a run like a capital one, and so does a second X: 00-020, 00-020X and
  // 00-020XX leave just 00-020XX. With a single entry, both boxes show it.
  struct Case {
    std::vector<std::string> rows, listed;
    std::string from, to;
  } cases[] = {
      {{"01-000"}, {"01-000"}, "01-000", "01-000"},
      {{"00-020", "00-020x", "00-040"}, {"00-020x", "00-040"}, "00-020x", "00-040"},
      {{"00-020", "00-020X", "00-020XX"}, {"00-020XX"}, "00-020XX", "00-020XX"},
  };
  auto dir = project("Chn");
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  forms::ScriptedUi s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.front());
    // The cases share one database, so rows of the previous case are cleared first; otherwise they
    // would join the list.
    db.execute("Delete * From LSect");
    for (const auto& r : c.rows) db.execute("Insert Into LSect (Chn) Values (?)", {r});
    dao::Recordset rs = db.openTable("LSect");
    forms::ComboBox from, to;
    road::FilChn(rs, from, to);
    std::vector<std::string> got;
    for (int i = 0; i < to.listCount(); ++i) got.push_back(to.list(i));
    EXPECT_EQ(got, c.listed);
    EXPECT_EQ(from.listCount(), to.listCount());
    EXPECT_EQ(from.text(), c.from);
    EXPECT_EQ(to.text(), c.to);
    rs.close();
  }
  db.close();
}

TEST_F(ProjectLayoutTest, ClrGridLeavesTheHeadingAndOneBlankRow) {
  forms::FlexGrid g(40, 8, 1, 0);
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 8; ++c) g.setTextMatrix(r, c, "x");
  // The current cell is put at row 30, which no longer exists once the grid has two rows. ClrGrid
  // must bring it back inside, to row 1, column 1.
  g.setRow(30);
  g.setCol(5);
  road::ClrGrid(g);
  EXPECT_EQ(g.rows(), 2);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(g.textMatrix(1, c), "") << c;
    EXPECT_EQ(g.textMatrix(0, c), "x") << "the heading stays";
  }
  EXPECT_EQ(g.row(), 1);
  EXPECT_EQ(g.col(), 1);
}

}  // namespace
