/*
 * Runs transferBook on small hand-made field books in temporary folders and reads back the project
 * folder it leaves. Most tests build a Transfer with job(), which gathers rows, export settings,
 * the projects root and a saved book, then check both the fields the call fills in (folder,
 * errors, refusal, marks, rewritten, row) and the stored tables. Bad data ends in one of two ways:
 * chainages, repeats and levels are marked and counted and the call returns with an empty folder,
 * while bad boxes, names, roots and templates throw. In both cases nothing may remain under the
 * projects root. Cases in a loop share one set of folders, so each pass has to undo what it made.
 */
#include <gtest/gtest.h>

#include "fieldbook/mdltools.h"
#include "fieldbook/transfer.h"
#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"
#include "tests/fieldbook/transfer_fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

// Builds one grid row in column order. The four empty strings stand for B.S., I.S., F.S. and
// Hgt.Inst, so a test states the reduced level directly instead of having it worked out from staff
// readings.
Row reading(std::string chn, std::string left, std::string center, std::string right, std::string rl,
            std::string rem = "") {
  return {std::move(chn), std::move(left), std::move(center), std::move(right), "", "", "", "",
          std::move(rl),  std::move(rem)};
}

// The rows whose cell the transfer marked as bad, in any column or in column `col` alone.
std::vector<int> badRows(const Transfer& t, int col = -1) {
  std::vector<int> out;
  // Rows come out in the order of the marks, and a row with two bad cells would be listed twice.
  // Comparing the result for any column with the result for one column therefore shows that no
  // other column was marked.
  for (const CellMark& m : t.marks)
    if (m.bad && (col < 0 || m.col == col)) out.push_back(m.row);
  return out;
}

// The order of the names fixes the order of the values in the joined texts the tests expect, so
// "00-000|C|0|99.5|..." reads as Chn, Side, Oft, Grl. A column added here must be added to those
// texts as well.
const std::vector<std::string> kCSect = {"Chn", "Side", "Oft", "Grl", "Frl", "Rmk", "Calc", "Area"};
const std::vector<std::string> kLSect = {
    "Chn",    "Grl", "Frl",  "LRW",  "RRW", "RCam", "CSlp",   "FSlp",   "RGIS",  "DrnTWid", "DrnWid", "RGW",
    "DrnDep", "RGD", "RGOS", "LGOS", "LG",  "RG",   "CamPer", "ShdPer", "TKPer", "LCamW",   "RCamW"};

class TransferTest : public ::testing::Test, public TransferFolders {
 protected:
  void SetUp() override { IniFld(); }

  // A transfer of `rows` from a saved book "Ring Road.grl" with the frame's start values but
  // 3.75 a side (the Total option's 7.5) and no right gutter.
  Transfer job(std::vector<Row> rows) {
    Transfer t;
    t.rows = std::move(rows);
    // The values are matched to the fields of ExportSettings by position: four name boxes, two
    // widths, two slopes, four gutter sizes, the left and right gutter switches, then the
    // carriageway. A field inserted in the middle of the struct would shift them without a compile
    // error wherever the types still fit.
    t.settings = {"NH4 Ringas", "",     "P. W. Division ",
                  "",           "3.75", "3.75",
                  "1.0",        "2.0",  "0.5",
                  "0.5",        "0.5",  "1",
                  true,         false,  "3.75"};
    t.root = root;
    t.book = home / "Ring Road.grl";
    // The book is written only when it is missing, so a test may call job() for every case of a
    // loop, and a case that deleted the book gets a new one on the next pass. It holds no records,
    // because the transfer takes its readings from t.rows.
    if (!fs::exists(t.book)) book("Ring Road.grl", {});
    // The callback holds the fixture's this pointer, so the Transfer must not outlive the test.
    // Paths add up over several transfers in one test.
    t.taken = [this](const fs::path& p) { taken.push_back(p); };
    return t;
  }
  std::vector<fs::path> taken;
};

// Follows one book through everything a good transfer makes. Row 1 has the same chainage and
// centre offset as row 2, yet no error is expected: the bench mark is left out before repeats are
// looked for. The change point and the remark row without an offset give no rows either, so eight
// grid rows become five CSect rows.
TEST_F(TransferTest, AFixtureBookBecomesAWholeProjectFolder) {
  Transfer t = job({
      reading("00-000", "", "0", "", "100.000", "TBM"),  // the bench mark: not a reading of the road
      reading("00-000", "", "0", "", "99.500"), reading("00-000", "3.5", "", "", "99.200"),
      reading("00-000", "", "", "4", "99.100"), reading("cp", "", "", "", "99.000"),
      reading("540.5", "", "0", "", "98.750"), reading("540.5", "2", "", "", "98.600"),
      reading("00-560", "", "", "", "", "culvert"),  // a remark row without an offset
  });
  transferBook(t);

  EXPECT_EQ(t.folder, root / "Ring Road");
  EXPECT_EQ(t.errors, 0);
  // Row numbers in rewritten and in the marks count from 1, as in the grid, while t.rows is
  // indexed from 0. Rows 6 and 7 are therefore t.rows[5] and t.rows[6], where "540.5" has become
  // "00-540.5".
  EXPECT_EQ(t.rewritten, (std::vector<int>{6, 7}));
  EXPECT_EQ(t.rows[5][cChn], "00-540.5");
  EXPECT_EQ(t.rows[6][cChn], "00-540.5");
  // Marks may be present after a good transfer: one with bad set to false says that the cell was
  // checked and is in order.
  for (const CellMark& m : t.marks) EXPECT_FALSE(m.bad) << m.row << "," << m.col;
  EXPECT_EQ(underRoot(), std::vector<std::string>{"Ring Road"}) << "no working folder left behind";
  for (const char* f : {"Road.mdb", "Road.dxf", "LRod.dxf", "Ring Road.grl"})
    EXPECT_TRUE(fs::is_regular_file(t.folder / f)) << f;

  // Offsets and levels are stored as numbers, so "99.500" comes back as 99.5. The level goes into
  // Grl for every reading, but into Frl only for the centre one; side readings leave it null.
  EXPECT_EQ(rows(t.folder, "CSect", kCSect), (std::vector<std::string>{
                                                 "00-000|C|0|99.5|99.5|GG|null|null",
                                                 "00-000|L|3.5|99.2|null|GG|null|null",
                                                 "00-000|R|4|99.1|null|GG|null|null",
                                                 "00-540.5|C|0|98.75|98.75|GG|null|null",
                                                 "00-540.5|L|2|98.6|null|GG|null|null",
                                             }));
  // There is one design row for each chainage with a centre reading, and both of its levels are
  // that reading's level. The settings fill the rest: the gutter switches give True and False, and
  // the carriageway of 3.75 is halved into 1.875 for LCamW and RCamW.
  EXPECT_EQ(
      rows(t.folder, "LSect", kLSect),
      (std::vector<std::string>{
          "00-000|99.5|99.5|3.75|3.75|0.09|1|2|0.5|0.5|0.5|0.5|1|1|0.5|0.5|True|False|3|5|1|1.875|1.875",
          "00-540.5|98.75|98.75|3.75|3.75|0.09|1|2|0.5|0.5|0.5|0.5|1|1|0.5|0.5|True|False|3|5|1|1.875|1.875",
      }));
  EXPECT_EQ(rows(t.folder, "dddd", {"dddd"}),
            (std::vector<std::string>{"NH4 Ringas", "Type here SubDn - Shri. Pelorin Dovesk",
                                      "P. W. Division ", "$Shri. Pelorin Dovesk", ""}));
  EXPECT_TRUE(rows(t.folder, "Plan", {"Chn"}).empty()) << "no template rows";
}

TEST_F(TransferTest, BlankNameBoxesTakeTheDefaultLinesAndTheSurveyorFollowsADollar) {
  // Sets just the four name boxes and leaves the other settings at their defaults, since the lines
  // under test come from these boxes.
  auto boxes = [](const char* name, const char* subDiv, const char* div, const char* survey) {
    ExportSettings s;
    s.name = name;
    s.subDiv = subDiv;
    s.div = div;
    s.survey = survey;
    return s;
  };
  // A box holding nothing but spaces counts as blank and takes its default line, but text that is
  // kept is not trimmed: " " is replaced, while " Sub " goes in with both its spaces.
  struct Case {
    ExportSettings s;
    std::vector<std::string> lines;
  } cases[] = {
      {boxes("", " ", "", ""),
       {"Type here ProjectName - Shri. Pelorin Dovesk", "Type here SubDn - Shri. Pelorin Dovesk",
        "Type here div. - Shri. Pelorin Dovesk", "$Shri. Pelorin Dovesk", ""}},
      {boxes("NH4", " Sub ", "Div", ""), {"NH4", " Sub ", "Div", "$Shri. Pelorin Dovesk", ""}},
      {boxes("NH4", "Sub", "Div", "R. K. Sharma"), {"NH4", "Sub", "Div", "$R. K. Sharma", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(projectLines(c.s), c.lines);
}

TEST_F(TransferTest, ABookWithoutCentreReadingsGivesNoDesignRows) {
  // Both side readings are good and reach CSect. LSect stays empty because a design row needs the
  // level of a centre reading, and the transfer still counts as a success.
  Transfer t = job({reading("00-000", "2", "", "", "99.5"), reading("00-000", "", "", "2", "99.4")});
  transferBook(t);
  EXPECT_EQ(rows(t.folder, "CSect", {"Side"}), (std::vector<std::string>{"L", "R"}));
  EXPECT_TRUE(rows(t.folder, "LSect", {"Chn"}).empty());
}

// A chainage enters the project only as a chainage text of the road (metres below 1000, below
// 10,000 km): anything else marks the Chainage cell, counts an error and is named; the book then
// makes nothing. The typical slip: the centre row of 00-010 retyped as 01-1250.
TEST_F(TransferTest, AChainageOfNoRoadIsMarkedNamedAndMakesNothing) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int errors;
    std::string refusal;
    std::vector<int> marked;  // rows whose Chainage cell is marked
  };
  // The two refusals differ in kind. "01-1250" has 1250 m after the dash, which is not below 1000,
  // so the hint shows the form of a chainage; "10000-000" has the right form but lies past the
  // last kilometre, so the hint gives the range. The third case shows that a centre reading may
  // follow the side readings of its chainage.
  const Case cases[] = {
      {"01-1250 typed over the centre row of 00-010",
       {reading("00-000", "", "0", "", "100.3"), reading("00-000", "2", "", "", "100.2"),
        reading("01-1250", "", "0", "", "100.25"), reading("00-010", "2", "", "", "100.15"),
        reading("00-020", "", "0", "", "100.1")},
       1,
       "Row 3, Chainage: \"01-1250\" is not a chainage (like 02-540).",
       {3}},
      {"beyond 10,000 km",
       {reading("10000-000", "", "0", "", "99.5")},
       1,
       "Row 1, Chainage: \"10000-000\" is not a chainage (from 00-000 to 9999-999.999).",
       {1}},
      {"a centre reading written after the side ones",
       {reading("00-000", "2", "", "", "99.5"), reading("00-000", "", "0", "", "99.6")},
       0,
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Transfer t = job(c.rows);
    transferBook(t);
    EXPECT_EQ(t.errors, c.errors);
    EXPECT_EQ(t.refusal, c.refusal);
    EXPECT_EQ(badRows(t), c.marked);
    if (c.errors) {
      // Marked cells do not make transferBook throw. It returns normally, and the empty folder
      // together with the error count tells the caller that no project was made.
      EXPECT_TRUE(t.folder.empty());
      EXPECT_TRUE(underRoot().empty());
    } else {
      EXPECT_EQ(rows(t.folder, "LSect", {"Chn"}), (std::vector<std::string>{"00-000"}));
      // Clears the root for the next case. A folder left here would take the name "Ring Road" and
      // would break the check for an empty root in a case with errors.
      fs::remove_all(t.folder);
    }
  }
}

TEST_F(TransferTest, RepeatedReadingsAndMissingLevelsAreMarkedCountedAndMakeNothing) {
  // Taken before the transfer so that the comparison at the end would show a working file left
  // beside the templates.
  const auto before = inProgramFolder();
  Transfer t = job({
      reading("00-000", "", "0", "", "99.5"),
      reading("00-000", "", "0.0", "", "99.4"),  // a second centre reading: both are stored at 0
      reading("00-020", "3.30", "", "", "99.3"),
      reading("00-020", "3.3", "", "", "99.2"),  // the same offset as a single
      reading("00-020", "", "", "3.3", "99.1"),  // the other side is another reading
      reading("00-040", "", "0", "", ""),
      reading("00-040", "", "", "2", " "),
  });
  transferBook(t);
  EXPECT_EQ(t.errors, 4);
  EXPECT_TRUE(t.folder.empty());
  // Every row is checked, not just those up to the first error. The chainage cell is checked
  // first, and a repeated reading ends the check of its row there, so rows 2 and 4 have one mark.
  // A row that passes gets a false mark for its level too, and rows 6 and 7 get a true one for a
  // blank level, the single space included. That makes four errors.
  EXPECT_EQ(t.marks, (std::vector<CellMark>{{1, cChn, false},
                                            {1, cRL, false},
                                            {2, cChn, true},
                                            {3, cChn, false},
                                            {3, cRL, false},
                                            {4, cChn, true},
                                            {5, cChn, false},
                                            {5, cRL, false},
                                            {6, cChn, false},
                                            {6, cRL, true},
                                            {7, cChn, false},
                                            {7, cRL, true}}));
  EXPECT_TRUE(underRoot().empty());
  EXPECT_EQ(inProgramFolder(), before) << "no working copy in the program folder";
}

// On a sea-level datum a reduced level can come out 0.000, which a road project's files read as
// no level: its R.Level. cell is marked, counted and named, and the book makes nothing. A level
// a millimetre or less off 0 either way is a level, and goes in as reduced.
TEST_F(TransferTest, AReducedLevelThatReadsAsNoLevelIsMarkedNamedAndMakesNothing) {
  // The level appears in the message without the spaces around it, so the cell " 0.0004 " is named
  // as 0.0004.
  auto refusal = [](int row, const std::string& level) {
    return "Row " + std::to_string(row) + ", R.Level.: the reduced level " + level +
           " reads as no level in a road project's files; a bench mark that keeps every level off 0.000 "
           "(such as 100.000) avoids it. Nothing was transferred.";
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int errors;
    std::string refusal;      // the first named
    std::vector<int> marked;  // rows whose R.Level. cell is marked
  };
  // The limit lies at half a millimetre: 0.0004 and -0.0004 are refused, while -0.0005 is accepted
  // and read back as -5e-04. In the second case both rows are marked and counted, but the refusal
  // names row 2, the first of them.
  const Case cases[] = {
      {"the bench mark's centre reading at 0.000",
       {reading("00-000", "", "0", "", "0.000", "BM"), reading("00-000", "3.5", "", "", "0.250")},
       1,
       refusal(1, "0.000"),
       {1}},
      {"a side reading and a centre reading, each under half a millimetre off 0",
       {reading("00-000", "", "0", "", "0.120"), reading("00-000", "3.5", "", "", " 0.0004 "),
        reading("00-020", "", "0", "", "-0.0004")},
       2,
       refusal(2, "0.0004"),
       {2, 3}},
      {"levels either side of 0 m",
       {reading("00-000", "", "0", "", "-0.350"), reading("00-000", "3.5", "", "", "0.420"),
        reading("00-000", "", "", "2", "0.001"), reading("00-000", "", "", "4", "-0.0005")},
       0,
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Transfer t = job(c.rows);
    transferBook(t);
    EXPECT_EQ(t.errors, c.errors);
    EXPECT_EQ(t.refusal, c.refusal);
    EXPECT_EQ(badRows(t), c.marked);
    // The same rows as in the check over all columns, so the bad marks sit in the R.Level. cells
    // and nowhere else.
    EXPECT_EQ(badRows(t, cRL), c.marked) << "the R.Level. cells";
    if (c.errors) {
      EXPECT_TRUE(t.folder.empty());
      EXPECT_TRUE(underRoot().empty());
    } else {
      EXPECT_EQ(rows(t.folder, "CSect", {"Side", "Oft", "Grl", "Frl"}),
                (std::vector<std::string>{"C|0|-0.35|-0.35", "L|3.5|0.42|null", "R|2|0.001|null",
                                          "R|4|-5e-04|null"}));
      EXPECT_EQ(rows(t.folder, "LSect", {"Grl", "Frl"}), std::vector<std::string>{"-0.35|-0.35"});
      fs::remove_all(t.folder);
    }
  }
}

TEST_F(TransferTest, ChainagesMatchWithoutRegardToLetterCase) {
  Transfer t = job({reading("00-010x", "", "0", "", "99.5"), reading("00-010X", "", "0", "", "99.4")});
  transferBook(t);
  // One error, not two: the first row stands, and the second counts as a repeat of its centre
  // reading because the chainages differ only in the case of the x.
  EXPECT_EQ(t.errors, 1);
}

TEST_F(TransferTest, ATakenNameGetsXUntilOneIsFree) {
  fs::create_directories(root / "Ring Road");
  // A plain file blocks a name just as a folder does. Both taken names are reported in the order
  // tried, and the third, "Ring RoadXX", is used; the copy of the book inside keeps its own name.
  sys::writeLines(root / "Ring RoadX", {"a file"});
  Transfer t = job({reading("00-000", "", "0", "", "99.5")});
  transferBook(t);
  EXPECT_EQ(taken, (std::vector<fs::path>{root / "Ring Road", root / "Ring RoadX"}));
  EXPECT_EQ(t.folder, root / "Ring RoadXX");
  EXPECT_TRUE(fs::is_empty(root / "Ring Road")) << "an existing folder is never written into";
  EXPECT_TRUE(fs::is_regular_file(t.folder / "Ring Road.grl"));
}

// Each case breaks one thing the transfer depends on. Row 0 is expected throughout, meaning that
// the failure came before the walk over the readings had reached its first row.
TEST_F(TransferTest, AFailureAtAnyStepLeavesNothingUnderTheRoot) {
  struct Case {
    const char* name;
    std::function<void(Transfer&)> breakIt;
    int row;  // the row walked when it failed
  } cases[] = {
      {"drawing template missing", [this](Transfer&) { fs::remove(prog / "rod1.dxf"); }, 0},
      {"database template missing", [this](Transfer&) { fs::remove(prog / "Rod.mdb"); }, 0},
      {"book gone", [](Transfer& t) { fs::remove(t.book); }, 0},
      // Cells the book's Save refuses are refused before anything is made.
      {"a level that is no number", [](Transfer& t) { t.rows[1][cRL] = "99.x"; }, 0},
      {"a chainage too long to store", [](Transfer& t) { t.rows[1][cChn] = "00-020.12345678901234567890"; },
       0},
  };
  // One of the cases deletes the database template, so a copy is kept outside the program folder
  // and put back at the start of each pass.
  fs::copy_file(prog / "Rod.mdb", home / "Rod.kept");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(home / "Rod.kept", prog / "Rod.mdb", fs::copy_options::overwrite_existing);
    Transfer t = job({reading("00-000", "", "0", "", "99.5"), reading("00-020", "", "0", "", "99.4")});
    c.breakIt(t);
    // The failures come from different sources, such as a missing file or a refused cell, so the
    // test asks for an exception of any type and judges by what is left on disk.
    EXPECT_ANY_THROW(transferBook(t));
    EXPECT_EQ(t.row, c.row);
    EXPECT_TRUE(underRoot().empty());
    // Puts back a minimal drawing template, which the first case deleted. Without it the later
    // cases would fail for that reason and not for their own.
    sys::writeLines(prog / "rod1.dxf", {"0", "EOF"});
  }
}

TEST_F(TransferTest, ARootThatIsNoFolderOrABookNameThatIsNoFolderNameIsRefused) {
  Transfer t = job({reading("00-000", "", "0", "", "99.5")});
  t.root = home / "Gone";
  EXPECT_THROW(transferBook(t), TransferRefused);
  // A missing root is refused, not created, so a mistyped path does not start a new folder tree.
  EXPECT_FALSE(fs::exists(home / "Gone"));
  // Without the extension these names are empty or consist of dots, which cannot name a project
  // folder. The extension is cut off whatever its letter case, as the two good names below show.
  for (const char* name : {".grl", "..grl", "...GRL"})
    EXPECT_THROW(projectName(home / name), TransferRefused) << name;
  EXPECT_EQ(projectName("/d/Survey/Ring Road.GRL"), "Ring Road");
  EXPECT_EQ(projectName("/d/Survey/Ring Road.mdb"), "Ring Road");
}

// Every LSect row of the new project takes the export frame's design values: each box is read by
// the one rule, and one that is a number and more ("3.75m", "1:1") or has a comma is refused by
// name before anything is made; so is a reading the book's Save refuses.
TEST_F(TransferTest, ADesignBoxOrReadingThatIsNoNumberIsRefusedByNameAndMakesNothing) {
  const std::string single = "it must be a number the project can store (at most 3.4E+38 either way).";
  const std::string comma =
      "is not a number the project can store (at most 3.4E+38 either way): use a point "
      "for decimals.";
  const std::string nothing = " Nothing was transferred.";
  struct Case {
    // A pointer to member lets each case name the box it spoils; t.settings.*c.box then writes to
    // that box while the others keep the good values from job().
    std::string ExportSettings::*box;
    const char* text;
    std::string refusal;
  };
  const Case cases[] = {
      {&ExportSettings::leftWidth, "7,5", "Formation Width, Left: \"7,5\" " + comma},
      {&ExportSettings::rightWidth, "&H1A", "Formation Width, Right: \"&H1A\" is not a number; " + single},
      {&ExportSettings::cut, "1:1", "Slopes, In Cutting: \"1:1\" is not a number; " + single},
      {&ExportSettings::fill, "7,5", "Slopes, In Filling: \"7,5\" " + comma},
      {&ExportSettings::gutterInner, "&H1A", "Gutter, Inner Side: \"&H1A\" is not a number; " + single},
      {&ExportSettings::gutterOuter, "7,5", "Gutter, Outter Side: \"7,5\" " + comma},
      {&ExportSettings::gutterBottom, "&H1A", "Gutter, B.Width: \"&H1A\" is not a number; " + single},
      {&ExportSettings::gutterDepth, "7,5", "Gutter, Depth: \"7,5\" " + comma},
      {&ExportSettings::carriageway, "3.75m", "Carriage Way Width: \"3.75m\" is not a number; " + single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Transfer t = job({reading("00-000", "", "0", "", "99.5")});
    t.settings.*c.box = c.text;
    // The exception is caught by hand because its full text is compared. Adding a std::string on
    // the right makes that a comparison of contents, and ADD_FAILURE reports a transfer that
    // wrongly went through.
    try {
      transferBook(t);
      ADD_FAILURE() << "transferred";
    } catch (const TransferRefused& e) {
      EXPECT_EQ(e.what(), c.refusal + nothing);
    }
    EXPECT_TRUE(fs::is_empty(root)) << "nothing under the projects root";
  }
  // The same rule applied to a grid cell: the message names row and column where it named the box
  // before.
  Transfer t = job({reading("00-000", "", "0", "", "99.5"), reading("00-000", "&H1A", "", "", "99.2")});
  try {
    transferBook(t);
    ADD_FAILURE() << "transferred";
  } catch (const TransferRefused& e) {
    EXPECT_EQ(e.what(), "Row 2, column Left: \"&H1A\" is not a number; " + single + nothing);
  }
  EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(TransferTest, TheHomeRoadFolderIsMadeWhenMissing) {
  fs::remove_all(root);
  fs::create_directories(home / "Elsewhere");
  Transfer t = job({reading("00-000", "", "0", "", "99.5")});
  // The project goes to another root on purpose, so that the Road folder found afterwards cannot
  // be a by-product of making the project.
  t.root = home / "Elsewhere";
  transferBook(t);
  EXPECT_TRUE(fs::is_directory(root));
  EXPECT_EQ(t.folder, home / "Elsewhere" / "Ring Road");
}

}  // namespace

// A template whose LSect lacks some columns, one of them spelt in small letters.
class OldTemplateTransferTest : public ::testing::Test, public TransferFolders {
 protected:
  static dao::TableDef oldLSect() {
    dao::TableDef t = schema::lsect();
    // Drops two columns that the transfer has to write and respells a third. The respelt one shows
    // that a column is found whatever its letter case, so its value must land in camper.
    std::erase_if(t.fields, [](const dao::FieldDef& f) { return f.name == "TKPer" || f.name == "LG"; });
    for (auto& f : t.fields)
      if (f.name == "CamPer") f.name = "camper";
    return t;
  }
  // The altered table goes to the base class, whose constructor runs before this body, so the
  // folders are set up with the old template by the time IniFld is called.
  OldTemplateTransferTest() : TransferFolders(oldLSect()) { IniFld(); }
};

TEST_F(OldTemplateTransferTest, MissingDesignColumnsAreAddedBeforeTheRowsAreWritten) {
  Transfer t;
  t.rows = {reading("00-000", "", "0", "", "99.5")};
  // Different values left and right show up any swap: widths 3 and 4, left gutter off and right
  // gutter on. The carriageway of 7 gives 3.5 for LCamW.
  t.settings = {"", "", "", "", "3", "4", "1", "2", "0.5", "0.5", "0.5", "1", false, true, "7"};
  t.root = root;
  t.book = book("NH4.grl", {});
  transferBook(t);
  // TKPer and LG were missing from the template, so reading 1 and False here proves that the
  // columns were added and also filled.
  EXPECT_EQ(rows(t.folder, "LSect", {"Chn", "LRW", "RRW", "TKPer", "LG", "RG", "camper", "LCamW"}),
            std::vector<std::string>{"00-000|3|4|1|False|True|3|3.5"});
}
