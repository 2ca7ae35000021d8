/*
 * Checks how field books are saved to and read from database files on disk, along with file
 * naming, backups and the recent list. The tests save rows with writeBook, then either read them
 * back through readBook or look at the stored fields through records, which gives one line per
 * record with bars between fields and "null" for a missing value. Comparing the two views shows
 * what is lost or reshaped on the way. Books that writeBook could not have produced are built
 * directly, and refused saves are followed by a look at what the file still holds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fieldbook/grlfile.h"
#include "tests/fieldbook/fixture.h"
#include "tests/support/killed_journal.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

class GrlFileTest : public ::testing::Test, public FieldBookFolders {
 protected:
  // Gives a test an empty book under the home folder. copyTemplate needs grl.mdb in the program
  // folder, so this must run before a test removes that template.
  fs::path fresh(const std::string& name) {
    fs::path p = home / name;
    copyTemplate(p);
    return p;
  }
};

// A record holds chainage, one offset, B.S., I.S., F.S., height of instrument, level and remark,
// so the three offset columns of a row share a single stored field.
TEST_F(GrlFileTest, EveryKindOfRowComesBackAsSaved) {
  std::vector<Row> rows = {
      {"00-000", "", "0", "", "1.5", "", "", "101.500", "100.000", "BM on culvert"},  // bench mark
      {"00-000", "2.5", "", "", "", "1.25", "", "", "", ""},                          // left
      {"00-000", "", "", "3.75", "", "1.305", "", "", "", ""},                        // right
      {"CP", "", "", "", "0.98", "", "1.2", "101.28", "100.3", ""},                   // change point
      {"", "", "", "", "", "", "0.5", "", "100.78", "TBM"},                           // temporary bench mark
      {"", "", "", "", "", "", "", "", "", ""},                                       // empty
  };
  fs::path file = fresh("survey.grl");
  writeBook(file, rows);
  Book back = readBook(file);
  // Heights and levels come back with three decimals, so "101.28" becomes "101.280", while sights
  // such as "1.5" and "0.98" return unpadded. The expected rows are adjusted for that before
  // comparing.
  rows[3][cHI] = "101.280";
  rows[3][cRL] = "100.300";
  rows[4][cRL] = "100.780";
  EXPECT_EQ(back.rows, rows);
  // lastHI comes from the last row that has a height, here the change point's 101.28 and not the
  // bench mark's 101.5. The two later rows without one do not clear it.
  ASSERT_TRUE(back.lastHI);
  EXPECT_DOUBLE_EQ(*back.lastHI, 101.28);
  // Rows without an offset store none, so they do not come back as centre readings.
  EXPECT_EQ(records(file)[4], "|null|null|null|0.5|null|100.78|TBM");
}

// The stored offset is signed: right is positive, left negative, centre 0. With left 2, centre 0
// and right 3 the record keeps 3; without the right one it keeps -2, and the other entries are not
// stored.
TEST_F(GrlFileTest, TheOffsetOfARowWithSeveralIsRightThenLeftThenCenter) {
  fs::path file = fresh("offsets.grl");
  writeBook(file, {{"01-000", "2", "0", "3", "", "", "", "", "", ""},
                   {"01-000", "2", "0", "", "", "", "", "", "", ""}});
  auto rec = records(file);
  // The closing bar is part of the compared text, so that an offset such as 30 or 3.5 cannot pass
  // for 3.
  EXPECT_EQ(rec[0].substr(0, 9), "01-000|3|");
  EXPECT_EQ(rec[1].substr(0, 10), "01-000|-2|");
}

TEST_F(GrlFileTest, OlderFilesAndUncleanChainagesReadAsTheGridShowsThem) {
  // These records bypass writeBook, so they can hold a leading space, a "CH" prefix and null
  // chainages. Reading strips the space and prefix but leaves "CP" alone, turns null into empty
  // text, and puts offset 0 in Center and -2.25 in Left as "2.25".
  fs::path file = book("old.grl", {
                                      {" CH01-020", 0.0, 1.5, nullptr, nullptr, 101.5, 100.0, nullptr},
                                      {"CP", 0.0, nullptr, nullptr, 1.2, nullptr, nullptr, nullptr},
                                      {"01-030", -2.25, nullptr, 1.0, nullptr, nullptr, nullptr, nullptr},
                                      {nullptr, nullptr, nullptr, nullptr, nullptr, 99.0, nullptr, "x"},
                                  });
  Book b = readBook(file);
  ASSERT_EQ(b.rows.size(), 4u);
  EXPECT_EQ(b.rows[0], (Row{"01-020", "", "0", "", "1.5", "", "", "101.500", "100.000", ""}));
  EXPECT_EQ(b.rows[1], (Row{"CP", "", "0", "", "", "", "1.2", "", "", ""}));
  EXPECT_EQ(b.rows[2], (Row{"01-030", "2.25", "", "", "", "1", "", "", "", ""}));
  EXPECT_EQ(b.rows[3], (Row{"", "", "", "", "", "", "", "99.000", "", "x"}));
  EXPECT_DOUBLE_EQ(*b.lastHI, 99.0);

  // A book without records is valid: it gives no rows and no last height, instead of an error.
  Book none = readBook(book("empty.grl", {}));
  EXPECT_TRUE(none.rows.empty());
  EXPECT_FALSE(none.lastHI);
}

TEST_F(GrlFileTest, ACellTheFileCannotHoldStopsTheSaveNamingRowAndColumn) {
  const Row good = {"00-000", "", "0", "", "1.5", "", "", "", "100", ""};
  const std::string notSaved = " The field book was not saved.";
  // Each kind of column has its own bound. 1e38 would pass the single-precision bound used for
  // offsets, yet it fails as a sight because that must lie within 10,000 m either way.
  const std::string sight = "it must be a depth or height (from -10,000 to 10,000 m).",
                    level = "it must be a level (from -10,000 to 10,000 m).",
                    single = "it must be a number the project can store (at most 3.4E+38 either way).";
  struct Case {
    int col;
    std::string text;
    std::string message;
  } cases[] = {
      {cBS, "1.2x", "Row 2, column B.S.: \"1.2x\" is not a number; " + sight + notSaved},
      {cRL, "abc", "Row 2, column R.Level.: \"abc\" holds no number; " + level + notSaved},
      {cLeft, "&H1A", "Row 2, column Left: \"&H1A\" is not a number; " + single + notSaved},
      {cRight, "2.5m", "Row 2, column Right: \"2.5m\" is not a number; " + single + notSaved},
      // A sight or level beyond what a level can hold: "1e38" would be kept beside the levels.
      {cIS, "1e38",
       "Row 2, column I.S.: \"1e38\" is not a depth or height (from -10,000 to 10,000 m)." + notSaved},
      {cHI, "-1e5", "Row 2, column Hgt.Inst: \"-1e5\" is not a level (from -10,000 to 10,000 m)." + notSaved},
      {cFS, "7,5",
       "Row 2, column F.S.: \"7,5\" is not a depth or height (from -10,000 to 10,000 m): use a "
       "point for decimals." +
           notSaved},
      {cChn, std::string(26, '1'),
       "Row 2, column Chainage: a chainage holds at most 25 characters. The field book was not saved."},
      {cRem, std::string(51, 'r'),
       "Row 2, column Remark: a remark holds at most 50 characters. The field book was not saved."},
  };
  fs::path file = fresh("kept.grl");
  // One good row is saved first, so a refused save that had already emptied or extended the table
  // would show in the record count.
  writeBook(file, {good});
  for (const auto& c : cases) {
    Row bad = good;
    bad[c.col] = c.text;
    // Rows are counted from 1 in the message, so the bad row, second in the list, is "Row 2".
    // unstorableCell gives the text without touching a file; writeBook must refuse the same rows.
    EXPECT_EQ(unstorableCell({good, bad}).value_or(""), c.message);
    EXPECT_THROW(writeBook(file, {good, bad}), UnstorableCell);
    EXPECT_EQ(records(file).size(), 1u) << "the book keeps what it held";
  }
  // The limits are inclusive: 25 and 50 characters fit, while the cases above fail at 26 and 51.
  Row longest = good;
  longest[cChn] = std::string(25, '1');
  longest[cRem] = std::string(50, 'r');
  EXPECT_FALSE(unstorableCell({longest}));
}

TEST_F(GrlFileTest, FilesThatAreNoFieldBooksAreRefused) {
  fs::path text = home / "notes.grl";
  std::ofstream(text) << "not a database\n";
  EXPECT_THROW(readBook(text), NotAFieldBook);

  fs::path otherPassword = home / "other.grl";
  // Closed at once, so the refusal comes from the password and not from a handle still open on the
  // file.
  dao::Database::create(otherPassword, "something else").close();
  EXPECT_THROW(readBook(otherPassword), NotAFieldBook);

  fs::path noTable = home / "project.grl";
  // This one has the right password but another table, so opening succeeds and the refusal depends
  // on looking for the book's own table. writeBook must refuse it even with no rows to store.
  dao::Database db = dao::Database::create(noTable, dbkeys::password(dbkeys::Key::FieldBook));
  db.createTable({"LSect", {{"Chn", dao::FieldType::Text, 25}}, {}});
  db.close();
  EXPECT_THROW(readBook(noTable), NotAFieldBook);
  EXPECT_THROW(writeBook(noTable, {}), NotAFieldBook);

  // A missing file is reported by the database error's number, which the caller can tell apart
  // from a file of the wrong kind. ADD_FAILURE catches the case where nothing is thrown.
  try {
    readBook(home / "missing.grl");
    ADD_FAILURE() << "a missing file reads";
  } catch (const dao::Error& e) {
    EXPECT_EQ(e.number(), dao::err::kFileNotFound);
  }
}

// An existing extension is matched without regard to case and kept as typed, and ".txt" is
// replaced. A dot in a folder name does not count, and the short ".gr" stays in the name, giving
// "s.gr.grl".
TEST(NormaliseName, GivesEveryNameTheFieldBookExtension) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"/d/survey", "/d/survey.grl"},       {"/d/survey.txt", "/d/survey.grl"},
               {"/d/survey.GRL", "/d/survey.GRL"},   {"/d/survey.grl", "/d/survey.grl"},
               {"/d/sur.vey/a", "/d/sur.vey/a.grl"}, {"/d/s.gr", "/d/s.gr.grl"}};
  for (const auto& c : cases) EXPECT_EQ(normaliseName(c.in), fs::path(c.out)) << c.in;
}

TEST_F(GrlFileTest, TemplateCopyAndBackup) {
  fs::path file = fresh("a.grl");
  writeBook(file, {{"00-000", "", "0", "", "", "", "", "", "1", ""}});
  backup(file);
  EXPECT_EQ(records(file.string() + ".bak"), records(file));
  copyTemplate(file);  // replaces what was there
  EXPECT_TRUE(records(file).empty());

  // Without its template the copy must throw and leave no partial file at the destination.
  fs::remove(prog / "grl.mdb");
  try {
    copyTemplate(home / "b.grl");
    ADD_FAILURE() << "copied a missing template";
  } catch (const sys::FileError& e) {
    EXPECT_EQ(e.number(), 53);
  }
  EXPECT_FALSE(fs::exists(home / "b.grl"));
}

// A run of saves killed after a commit leaves the rows in the book's journal: an emptied book must
// not take them back, and a backup must hold them.
TEST_F(GrlFileTest, AnEmptiedBookAndABackupReadTheLastSaveLeftInTheJournal) {
  fs::path file = fresh("a.grl");
  writeBook(file, {{"00-000", "", "0", "", "", "", "", "", "1", ""}});
  // Inserts through the database directly, naming only chainage and level, which is why the other
  // fields of "00-020" read as null below.
  auto leaveSaveInJournal = [&] {
    dao::Database db = dao::Database::open(file, dbkeys::password(dbkeys::Key::FieldBook));
    testsupport::leaveAsKilled(file, db,
                               [&] { db.execute("Insert Into Grl (Chn, rl) Values ('00-020', 2)"); });
  };
  leaveSaveInJournal();
  backup(file);
  EXPECT_EQ(records(file.string() + ".bak"),
            (std::vector<std::string>{"00-000|0|null|null|null|null|1|null",
                                      "00-020|null|null|null|null|null|2|null"}));

  // A fresh commit is left pending so that the journal has something to replay. If the old journal
  // outlived the copy, its rows would reappear in the new, empty book.
  leaveSaveInJournal();
  copyTemplate(file);
  EXPECT_TRUE(records(file).empty());
}

// The list has four slots, padded with empty text. addRecent returns whether it added the name;
// adding a fifth drops the oldest, so "/d/a.grl" goes when "/d/e.grl" arrives.
TEST_F(GrlFileTest, RecentListKeepsFourNewestFirstWithoutReordering) {
  EXPECT_EQ(readRecent(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_TRUE(addRecent("/d/a.grl"));
  EXPECT_EQ(sys::readLines(prog / "GRL.KZT"), (std::vector<std::string>{"/d/a.grl", "", "", ""}));
  addRecent("/d/b.grl");
  addRecent("/d/c.grl");
  EXPECT_FALSE(addRecent("/d/a.grl")) << "listed already: the order stays";
  EXPECT_TRUE(addRecent("/d/A.grl")) << "letter case counts";
  EXPECT_EQ(readRecent(), (std::vector<std::string>{"/d/A.grl", "/d/c.grl", "/d/b.grl", "/d/a.grl"}));
  addRecent("/d/e.grl");
  EXPECT_EQ(readRecent(), (std::vector<std::string>{"/d/e.grl", "/d/A.grl", "/d/c.grl", "/d/b.grl"}));
  EXPECT_EQ(sys::readLines(prog / "GRL.KZT").size(), 4u);
}

}  // namespace
