/*
 * Runs the window's file commands (save, save as, new, open, append and the recent items) against
 * real database files in temporary folders. Each test scripts the dialog answers in the order the
 * command will ask for them, runs the command, then compares the caption, the grid and the Changed
 * flag with the records read back from disk. The recurring rule is that a cancelled or failed
 * command leaves both the window and the files as they were. GRL.KZT in the program folder holds
 * the recent books.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fieldbook/frmgrl.h"
#include "fieldbook/mdltools.h"
#include "platform/forms/testing/scripted_ui.h"
#include "tests/fieldbook/fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test, public FieldBookFolders {
 protected:
  // A bench mark with its height of instrument (100.000 + 1.5 = 101.500), a sight 2.5 to the left,
  // and a change point with both a back and a fore sight. It makes three records when saved and
  // four grid rows with the headings.
  const std::vector<Row> sample = {
      {"00-000", "", "0", "", "1.5", "", "", "101.500", "100.000", ""},
      {"00-000", "2.5", "", "", "", "1.25", "", "", "", ""},
      {"CP", "", "", "", "0.98", "", "1.2", "", "", ""},
  };
  frmGrl& window() {
    frmGrl& w = forms::get<frmGrl>();
    w.show();
    return w;
  }
  // The caption of a window with a named book. An unnamed window's caption has a differently
  // spelled prefix, so the tests write that one out in full.
  std::string caption(const fs::path& p) { return "VarnokGrl-" + p.string(); }
};

TEST_F(FilesTest, FirstSaveNamesTheBookSecondSaveKeepsABackup) {
  forms::ScriptedUi s;
  frmGrl& w = window();
  w.setGridRows(sample);
  // Set by hand so that the check further down can tell whether saving clears it.
  w.Changed = true;
  s.answerSaveFile(home / "survey");  // typed without the extension
  ASSERT_TRUE(w.cmdSave_Click());
  fs::path file = home / "survey.grl";
  EXPECT_EQ(w.caption(), caption(file));
  EXPECT_EQ(records(file).size(), 3u);
  EXPECT_FALSE(fs::exists(file.string() + ".bak")) << "no backup of a new book";
  // The list has four lines, newest first, and unused places are kept as empty lines.
  EXPECT_EQ(sys::readLines(prog / "GRL.KZT"), (std::vector<std::string>{file.string(), "", "", ""}));
  EXPECT_TRUE(w.mnuX1->visible());
  EXPECT_EQ(w.mnuX1->caption(), file.string());
  EXPECT_TRUE(w.Changed) << "Save leaves the flag";

  // Read before the second save, because the backup must hold what the file held until then.
  auto before = records(file);
  // One row instead of three, so the new file and its backup cannot be mistaken for each other.
  w.setGridRows({sample[0]});
  ASSERT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(records(file.string() + ".bak"), before);
  EXPECT_EQ(records(file).size(), 1u);
  EXPECT_TRUE(s.shown().empty());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

// The answers here are easy to confuse: Yes goes back to the dialog for another name, No
// overwrites the file, and Cancel gives up with a false result.
TEST_F(FilesTest, FirstSaveOverAnExistingFileAsksYesAgainNoOverwritesCancelCancels) {
  fs::path existing =
      book("survey.grl", {{"keep", 0.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}});
  forms::ScriptedUi s;
  frmGrl& w = window();
  w.setGridRows(sample);
  const char* q = "This File is allready exists please give another Name";

  s.answerSaveFile(home / "survey");
  s.answer(q, forms::Answer::Cancel);
  EXPECT_FALSE(w.cmdSave_Click());
  EXPECT_EQ(records(existing).size(), 1u);
  EXPECT_EQ(w.caption(), "VarnokGRL-NoName.grl");

  // The typed extension is replaced, not extended: survey.txt becomes survey.grl, which exists,
  // and so the question comes up.
  s.answerSaveFile(home / "survey.txt");
  s.answer(q, forms::Answer::Yes);  // another name
  s.answerSaveFile(home / "other");
  ASSERT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(w.caption(), caption(home / "other.grl"));
  EXPECT_EQ(records(existing).size(), 1u);

  // Cancelling the dialog itself also returns false, with no question asked.
  s.answerSaveFile(std::nullopt);
  EXPECT_FALSE(w.mnuSaveAs_Click());
  s.answerSaveFile(home / "survey.grl");
  s.answer(q, forms::Answer::No);  // overwrite
  ASSERT_TRUE(w.mnuSaveAs_Click());
  EXPECT_EQ(records(existing).size(), 3u);
  EXPECT_EQ(w.caption(), caption(existing));
  // The window now shows survey.grl, yet the newest entry is still the book stored by Save.
  EXPECT_EQ(sys::readLines(prog / "GRL.KZT")[0], (home / "other.grl").string()) << "Save As leaves the list";
  EXPECT_EQ(sys::readLines(prog / "GRL.KZT")[1], "");
}

// Cells are checked before the file is touched. If the check came later, a bad cell in the last
// row could leave a half-written book or replace a good backup.
TEST_F(FilesTest, ASaveThatCannotStoreACellChangesNothing) {
  forms::ScriptedUi s;
  frmGrl& w = window();
  s.answerSaveFile(home / "a.grl");
  w.setGridRows(sample);
  ASSERT_TRUE(w.cmdSave_Click());
  auto rows = sample;
  // Index 2 is the third data row, which the message counts as row 3.
  rows[2][cFS] = "1.2.3";
  w.setGridRows(rows);
  s.expect(
      "Row 3, column F.S.: \"1.2.3\" is not a number; it must be a depth or height (from -10,000 to "
      "10,000 m). The field book was not saved.");
  EXPECT_FALSE(w.cmdSave_Click());
  EXPECT_EQ(records(home / "a.grl").size(), 3u);
  // A reading no staff reading can be is refused as a text is, and the file keeps what it held.
  const auto kept = records(home / "a.grl");
  rows = sample;
  // This one does parse as a number, so it tests the range check and gets a different message from
  // the text above.
  rows[2][cIS] = "1e38";
  w.setGridRows(rows);
  s.expect(
      "Row 3, column I.S.: \"1e38\" is not a depth or height (from -10,000 to 10,000 m). The field book "
      "was not saved.");
  EXPECT_FALSE(w.cmdSave_Click());
  EXPECT_EQ(records(home / "a.grl"), kept);
  // The file existed at both refused saves, so a backup would be here if either had got as far as
  // making one.
  EXPECT_FALSE(fs::exists(home / "a.grl.bak"));
}

TEST_F(FilesTest, WithoutTheTemplateNoBookIsMadeAndTheCellTurnsPink) {
  // The fixture's constructor made the template, so it has to be removed before the window needs
  // it. New books depend on it.
  fs::remove(prog / "grl.mdb");
  forms::ScriptedUi s;
  frmGrl& w = window();
  w.setGridRows(sample);
  // Selects a known cell, since the failure colours the selected one.
  w.MSFG->select(2, 4, 2, 4);
  s.answerSaveFile(home / "a.grl");
  s.expect("File not found*");
  EXPECT_FALSE(w.cmdSave_Click());
  EXPECT_FALSE(fs::exists(home / "a.grl"));
  EXPECT_EQ(w.MSFG->cellBackColor(2, 4), forms::rgb(240, 210, 220));
  EXPECT_EQ(w.caption(), "VarnokGRL-NoName.grl");
  s.answerSaveFile(home / "b.grl");
  s.expect("File not found*");
  // New depends on the template too. Its failure must come before the grid is cleared, or the rows
  // on screen would be lost with no book to replace them.
  w.cmdNew_Click();
  EXPECT_FALSE(fs::exists(home / "b.grl"));
  EXPECT_EQ(w.MSFG->rows(), 4) << "the grid stays";
}

TEST_F(FilesTest, NewOverAnExistingNameAsks) {
  fs::path existing = book("old.grl", {{"keep", 0.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}});
  forms::ScriptedUi s;
  frmGrl& w = window();
  w.setGridRows(sample);
  w.Changed = true;
  // Yes means the opposite of what it means when saving: here it empties the existing file, No
  // returns to the dialog and Cancel stops.
  const char* q = "Given Filename is allready exists Do you want to EMPTY the given file...";

  // No to the first question ends the command before any dialog opens.
  s.answer("Check current file is saved or not..To Create another Press Yes", forms::Answer::No);
  w.cmdNew_Click();
  s.answer("Check current file is saved or not..To Create another Press Yes", forms::Answer::Yes);
  s.answerSaveFile(existing);
  s.answer(q, forms::Answer::No);  // the dialog again
  s.answerSaveFile(existing);
  s.answer(q, forms::Answer::Cancel);
  w.cmdNew_Click();
  // Neither No nor Cancel may touch the file or the grid, so the one record and all four grid rows
  // are still there.
  EXPECT_EQ(records(existing).size(), 1u);
  EXPECT_EQ(w.MSFG->rows(), 4);

  s.answer("Check current file is saved or not..To Create another Press Yes", forms::Answer::Yes);
  s.answerSaveFile(existing);
  s.answer(q, forms::Answer::Yes);
  w.Changed = true;
  w.cmdNew_Click();
  EXPECT_TRUE(records(existing).empty()) << "emptied";
  EXPECT_EQ(w.caption(), caption(existing));
  // The heading row and one blank row, as for any empty book.
  EXPECT_EQ(w.MSFG->rows(), 2);
  for (int c = 0; c < kCols; ++c) EXPECT_EQ(w.MSFG->textMatrix(1, c), "");
  EXPECT_EQ(w.MSFG->row(), 1);
  EXPECT_EQ(w.MSFG->col(), cRL);
  EXPECT_FALSE(w.Changed);
  EXPECT_TRUE(s.scriptDone());
}

TEST_F(FilesTest, OpenLoadsABookAndRejectedFilesLeaveTheWindowAsItWas) {
  // The first chainage has a "CH" prefix that loading strips. The second record's offset of -2.0
  // lands in the Left column as "2", because the sign stands for the side.
  fs::path good = book("good.grl", {{"CH01-020", 0.0, 1.5, nullptr, nullptr, 101.5, 100.0, nullptr},
                                    {"01-030", -2.0, nullptr, 1.0, nullptr, nullptr, nullptr, nullptr}});
  fs::path text = home / "text.grl";
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // window tries to open it.
  std::ofstream(text) << "plain text";
  fs::path otherPassword = home / "other.grl";
  // A sound database that the field-book password cannot open. It must be refused with the same
  // message as a plain text file.
  dao::Database::create(otherPassword, "another password").close();

  forms::ScriptedUi s;
  frmGrl& w = window();
  s.answerOpenFile(good);
  w.cmdOpen_Click();
  EXPECT_EQ(w.caption(), caption(good));
  ASSERT_EQ(w.MSFG->rows(), 3);
  EXPECT_EQ(w.MSFG->textMatrix(1, 0), "01-020");
  EXPECT_EQ(w.MSFG->textMatrix(1, 7), "101.500");
  EXPECT_EQ(w.MSFG->textMatrix(2, 1), "2");
  // Taken from the first record, as the second has no height of instrument.
  EXPECT_EQ(w.CurHI, Level::fromText("101.5"));
  EXPECT_EQ(w.MSFG->row(), 2) << "one row down";
  EXPECT_FALSE(w.Changed);

  for (const fs::path& bad : {text, otherPassword}) {
    s.answerOpenFile(bad);
    s.expect("Your Selected file is not a grl database file");
    w.cmdOpen_Click();
    EXPECT_EQ(w.caption(), caption(good)) << bad;
    EXPECT_EQ(w.MSFG->rows(), 3);
    EXPECT_EQ(w.MSFG->textMatrix(1, 0), "01-020");
    EXPECT_TRUE(w.MSFG->visibleFlag());
  }
  // A missing file is reported with its own error number, not as a file of the wrong kind.
  s.answerOpenFile(home / "gone.grl");
  s.expect("3024  *");
  w.cmdOpen_Click();
  EXPECT_EQ(w.caption(), caption(good));

  // An empty book: the headings and one empty row.
  fs::path empty = book("empty.grl", {});
  s.answerOpenFile(empty);
  w.cmdOpen_Click();
  EXPECT_EQ(w.caption(), caption(empty));
  EXPECT_EQ(w.MSFG->rows(), 2);
  EXPECT_EQ(w.MSFG->textMatrix(1, 0), "");
}

TEST_F(FilesTest, OpenAndRecentItemsOfferToSaveChangesFirst) {
  fs::path a = book("a.grl", {{"00-000", 0.0, nullptr, nullptr, nullptr, nullptr, 100.0, nullptr}});
  fs::path b = book("b.grl", {{"00-000", 0.0, nullptr, nullptr, nullptr, nullptr, 200.0, nullptr}});
  // b comes first, so the first recent item opens b while a is the book on screen.
  sys::writeLines(prog / "GRL.KZT", {b.string(), a.string(), "", ""});
  forms::ScriptedUi s;
  frmGrl& w = window();
  // Loads the book directly, without the save question that the commands ask.
  ASSERT_TRUE(w.op(a));
  w.MSFG->setTextMatrix(1, 8, "150");
  w.Changed = true;
  const char* q = "Do you want to Save the changes you made to this file";

  s.answer(q, forms::Answer::Cancel);
  w.mnuX1->trigger();
  EXPECT_EQ(w.caption(), caption(a));

  s.answer(q, forms::Answer::Yes);  // saves a, then opens b
  w.mnuX1->trigger();
  EXPECT_EQ(w.caption(), caption(b));
  EXPECT_FALSE(w.Changed);
  // The edited level reached the file before b replaced it in the window.
  EXPECT_EQ(records(a)[0], "00-000|0|null|null|null|null|150|null");
  EXPECT_EQ(w.MSFG->textMatrix(1, 8), "200.000");

  // A save that does not store keeps the window's book.
  w.MSFG->setTextMatrix(1, 4, "x");
  w.Changed = true;
  s.answer(q, forms::Answer::Yes);
  s.expect("Row 1, column B.S.:*");
  w.cmdOpen_Click();
  EXPECT_EQ(w.caption(), caption(b));
  EXPECT_TRUE(w.Changed);

  s.answer(q, forms::Answer::No);
  s.answerOpenFile(std::nullopt);
  w.cmdOpen_Click();
  EXPECT_FALSE(w.Changed);
  EXPECT_TRUE(s.scriptDone());
}

// The book dialogs open beside the book shown, else in the projects root, else at home; never in
// the folder the program was started from.
TEST_F(FilesTest, BookDialogsOpenBesideTheBookElseInTheProjectsRoot) {
  fs::create_directories(home / "Books");
  const fs::path b = home / "Books" / "b.grl";
  // book() writes straight into the home folder, so the file is copied to give the book a folder
  // of its own.
  fs::copy_file(book("b.grl", {}), b);
  forms::ScriptedUi s;
  frmGrl& w = window();
  s.answerOpenFile(std::nullopt);
  w.cmdOpen_Click();
  // RootPath() hands out a reference to the setting itself. The old value is kept and put back,
  // both for the third dialog and for later tests.
  const std::string root = RootPath();
  RootPath() = (home / "Gone").string();  // a root that is not there
  s.answerOpenFile(std::nullopt);
  w.cmdOpen_Click();
  RootPath() = root;
  s.answerOpenFile(b);
  w.cmdOpen_Click();
  s.answerOpenFile(std::nullopt);
  w.mnuAppend_Click();
  s.answerSaveFile(std::nullopt);
  w.mnuSaveAs_Click();
  s.answerOpenFile(std::nullopt);
  w.cmdImpExl->press();
  // In order: the projects root, home while the root is missing, the root again once restored,
  // then the folder of the opened book for Append, Save As and the import.
  EXPECT_EQ(s.dialogFolders(), (std::vector<fs::path>{home / "Road", home.path(), home / "Road",
                                                      home / "Books", home / "Books", home / "Books"}));
}

TEST_F(FilesTest, AppendAddsTheRowsBelowAndMarksTheBookChanged) {
  fs::path more = book("more.grl", {{"01-000", 0.0, nullptr, 1.1, nullptr, nullptr, nullptr, nullptr},
                                    {"CP", nullptr, 0.9, nullptr, 1.3, 102.25, nullptr, nullptr}});
  fs::path empty = book("empty.grl", {});
  forms::ScriptedUi s;
  frmGrl& w = window();
  w.setGridRows(sample);
  s.answerOpenFile(empty);
  w.mnuAppend_Click();
  EXPECT_EQ(w.MSFG->rows(), 4);
  // Appending no rows is no change, so the flag stays down.
  EXPECT_FALSE(w.Changed);

  s.answerOpenFile(more);
  w.mnuAppend_Click();
  // The headings, the three rows already there and the two appended.
  ASSERT_EQ(w.MSFG->rows(), 6);
  EXPECT_EQ(w.MSFG->textMatrix(3, 0), "CP") << "the rows before stay";
  EXPECT_EQ(w.MSFG->textMatrix(4, 0), "01-000");
  EXPECT_EQ(w.MSFG->textMatrix(5, 7), "102.250");
  // The height of instrument follows the last one appended, so that readings typed next continue
  // from it.
  EXPECT_EQ(w.CurHI, Level::fromText("102.25"));
  EXPECT_TRUE(w.Changed);
  // Append takes the rows but not the name: the book is still unnamed.
  EXPECT_EQ(w.caption(), "VarnokGRL-NoName.grl");

  fs::path text = home / "text.grl";
  std::ofstream(text) << "plain text";
  s.answerOpenFile(text);
  s.expect("Your Selected file is not a grl database file");
  w.mnuAppend_Click();
  EXPECT_EQ(w.MSFG->rows(), 6);
}

}  // namespace
