/*
 * Checks the main field-book window around its data: what loading it sets up, how it follows a
 * resize, and how its buttons, menus and ways of closing reach their commands. Each test first
 * creates a ScriptedUi, which answers dialogs and records messages, and then gets the window,
 * whose loading reads the settings files in the program folder. Files and scripted answers must
 * therefore be in place before the step that uses them. The window is a shared instance, so a test
 * that needs a second load unloads all forms first. Ending the program is observed through the
 * counter ended.
 */
#include <gtest/gtest.h>

#include <QFont>

#include "fieldbook/frmgrl.h"
#include "fieldbook/mdltools.h"
#include "platform/forms/testing/scripted_ui.h"
#include "shared/helpwin/helpwin.h"
#include "shared/windows/pelorin.h"
#include "shared/windows/pwd_window.h"
#include "tests/fieldbook/fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

class WindowTest : public ::testing::Test, public FieldBookFolders {};

TEST_F(WindowTest, ANewInstallationOpensWithDefaultsAndNoRecentItems) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  EXPECT_EQ(w.caption(), "VarnokGRL-NoName.grl");
  EXPECT_FALSE(w.Changed);
  EXPECT_EQ(w.CurSd, "C");
  EXPECT_EQ(RootPath(), (home / "Road").string());
  EXPECT_TRUE(fs::is_directory(home / "Road"));
  EXPECT_FALSE(fs::exists(prog / "set.ini")) << "the load writes no settings";
  for (auto* m : {w.mnuX1, w.mnuX2, w.mnuX3, w.mnuX4}) EXPECT_FALSE(m->visible());
  const char* headings[] = {"Chainage", "Left", "Center",   "Right",    "B.S.",
                            "I.S.",     "F.S.", "Hgt.Inst", "R.Level.", "Remark"};
  const int widths[] = {900, 700, 650, 700, 700, 700, 700, 830, 920, 1600};
  // One heading row and one empty row for data. The cursor is expected in the first cell of the
  // data row, not in the headings.
  ASSERT_EQ(w.MSFG->rows(), 2);
  ASSERT_EQ(w.MSFG->cols(), 10);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(w.MSFG->textMatrix(0, c), headings[c]);
    EXPECT_EQ(w.MSFG->colWidth(c), widths[c]);
    EXPECT_TRUE(w.MSFG->cellFontBold(0, c));
  }
  EXPECT_EQ(w.MSFG->row(), 1);
  EXPECT_EQ(w.MSFG->col(), 0);
  EXPECT_FALSE(w.cmdExport->isEnabled()) << "no drawing template in the program folder";
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(WindowTest, TheProjectsRootComesFromSetIniOrFallsBackWithAMessage) {
  // The root is the text after the "002 " at the start of the line. The second half of the test
  // writes just "00", too short to hold a path, which leads to the message and the default root.
  sys::writeLines(prog / "set.ini", {"002 /data/roads"});
  {
    forms::ScriptedUi s;
    forms::get<frmGrl>();
    EXPECT_EQ(RootPath(), "/data/roads");
  }
  // Without this the next forms::get would return the window already loaded, and the new settings
  // would not be read.
  forms::unloadAll();
  // Where file names are case-sensitive, removing set.ini leaves just the name in capitals, so the
  // message expected below also shows that the file is found whatever its letter case.
  sys::writeLines(prog / "SET.INI", {"00"});
  fs::remove(prog / "set.ini");
  // Two recent books fill two of the four menu items, and the third stays hidden. They are read
  // after the failing setting, so they also show that the error did not stop the load.
  sys::writeLines(prog / "GRL.KZT", {"/d/a.grl", "/d/b.grl"});
  forms::ScriptedUi s;
  s.expect("Invalid procedure call or argument*");
  frmGrl& w = forms::get<frmGrl>();
  EXPECT_EQ(RootPath(), (home / "Road").string());
  // The later steps still ran.
  EXPECT_EQ(w.MSFG->textMatrix(0, 0), "Chainage");
  EXPECT_TRUE(w.mnuX1->visible());
  EXPECT_EQ(w.mnuX2->caption(), "/d/b.grl");
  EXPECT_FALSE(w.mnuX3->visible());
}

TEST_F(WindowTest, ThePathWindowWritesSetIniAndSetsTheRoot) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  fs::create_directories(home / "Projects");
  // The handler is registered before the menu item is triggered, because the modal window opens
  // and closes inside trigger().
  s.onModal<sharedwin::frmPelorin>([this](sharedwin::frmPelorin& p) {
    p.Dir1->setPath(home / "Projects");
    p.cmdOK->press();
  });
  w.mnuSetPath->trigger();
  EXPECT_EQ(RootPath(), (home / "Projects").string());
  // The saved line has the same form the load reads, so the chosen folder is found again at the
  // next start.
  EXPECT_EQ(sys::readLines(prog / "set.ini"),
            (std::vector<std::string>{"002 " + (home / "Projects").string()}));
}

// The rule works on plain numbers, so it is tested without a window or the folder fixture.
TEST(ResizeRule, KeepsHalfTheScreenAndSizesTheGrid) {
  using K = ResizeStep;
  struct Case {
    int w, h;
    ResizeStep step;
  } cases[] = {
      {2499, 5000, {}},  // minimised or tiny: left alone
      {5000, 699, {}},
      {9000, 8000, {K::SetWidth, 10000, 8000}},  // narrower than half the screen springs back
      {12000, 5000, {K::SetHeight, 12000, 7500}},
      {12000, 8000, {K::SizeGrid, 9900, 6890}},
      {10000, 7500, {K::SizeGrid, 7900, 6390}},
  };
  // On a screen of 20000 by 15000 the least size is 10000 by 7500, and exactly that size is
  // accepted. The grid gets the window less 2100 in width and 1110 in height, so 12000 by 8000
  // gives 9900 by 6890. The window 699 high is also narrower than half the screen but is left
  // alone, so the check for tiny sizes comes first.
  for (const auto& c : cases) EXPECT_EQ(resizeRule(c.w, c.h, 20000, 15000), c.step) << c.w << " x " << c.h;
}

TEST_F(WindowTest, TheGridFollowsTheWindowSize) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  QSize screen = w.screen()->geometry().size();
  // Three quarters of the screen is above the half that the rule demands, so the window keeps this
  // size and the grid is fitted to it.
  w.resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
  w.show();
  // The rule works in twips and the widgets in pixels, so sizes are converted on the way in and
  // again on the way out.
  ResizeStep step = resizeRule(forms::pixelsToTwips(w.width()), forms::pixelsToTwips(w.height()),
                               forms::pixelsToTwips(screen.width()), forms::pixelsToTwips(screen.height()));
  // Stops the test for any other step, since its width and height would then be meant for the
  // window and not for the grid.
  ASSERT_EQ(step.kind, ResizeStep::SizeGrid);
  EXPECT_EQ(w.MSFG->width(), forms::twipsToPixels(step.width));
  EXPECT_EQ(w.MSFG->height(), forms::twipsToPixels(step.height));
}

TEST_F(WindowTest, ButtonsAndToolTips) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  struct Case {
    forms::CommandButton* b;
    const char* caption;
    const char* tip;
  } cases[] = {
      {w.cmdDel, "&Del Row", "It Delete Current Row."},
      {w.cmdDels, "...", "It Deletes Number of Rows from Current Row to below permanantly."},
      {w.cmdIns, "&Ins Row", "It Inserts Row above the Current row."},
      {w.cmdInss, "...", "It inserts Number of Rows above the Current Row"},
      {w.cmdList, "&Settings", "For Seting the chainage Increments & fixed Offsets"},
      {w.cmdNew, "&New", "To Create New Project."},
      {w.cmdOpen, "&Open", "To Open Existing Project."},
      {w.cmdCal, "&Cal", "To Calculates HI & RL's"},
      {w.cmdCP, "CP", ""},
      {w.cmdSave, "&Save", "It Saves current Project"},
      {w.cmdExit, "E&xit", "To Close the Software."},
      {w.cmdExpTxt, "Export to CSV-File",
       "To create CSV files that directly open to EXCEL for Printing Purpose"},
      {w.cmdImpExl, "Import From Excel",
       "It Imports the Data from EXCEL(but excel sheet must be open and data must be in format.)"},
      {w.cmdExport, "Export to Varnok Road Software", "To Exports the Rls to Road Software."},
      {w.cmdL, "L =>Left Side", "To goto the LEFT side"},
      {w.cmdR, "R =>Right Side", "To goto the RIGHT side"},
      {w.cmdS, "* =>Next Chainage", "To set Next Chainage by given Chainage Increment."},
      {w.cmdP, "P =>Change Point", "To Enter the CP (Change Point)"},
  };
  // Ties the table to the window's own list: a button added to buttons() without a line here fails
  // the test. Captions and tips are compared letter for letter, with & before the access key.
  EXPECT_EQ(w.buttons().size(), std::size(cases));
  for (const auto& c : cases) {
    EXPECT_EQ(c.b->caption(), c.caption);
    EXPECT_EQ(c.b->toolTipText(), c.tip) << c.caption;
  }
}

TEST_F(WindowTest, HoverGivesFocusAndBoldCaptionsTheBackgroundClearsThem) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  w.show();
  w.activateWindow();
  // Calls the handler directly, so the test does not depend on where the real mouse pointer is.
  w.buttonMouseMove(w.cmdSave);
  EXPECT_TRUE(w.cmdSave->font().bold());
  w.buttonMouseMove(w.cmdNew);
  EXPECT_TRUE(w.cmdNew->font().bold());
  w.buttonMouseMove(w.cmdOpen);
  w.Form_MouseMove();
  for (auto* b : w.buttons()) EXPECT_FALSE(b->font().bold()) << b->caption();
  // onMouseMove is empty for a button without a hover effect. Both kinds are checked, so that
  // neither connecting all buttons nor connecting none would pass.
  EXPECT_TRUE(w.cmdL->onMouseMove == nullptr ? false : true);
  EXPECT_FALSE(w.cmdDels->onMouseMove) << "no hover effect";
}

TEST_F(WindowTest, MenuItemsAndShortcutsReachTheirCommands) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  struct Case {
    forms::MenuItem* item;
    const char* shortcut;
    bool enabled;
  } cases[] = {
      {w.mnuNew, "Ctrl+N", true},      {w.mnuOpen, "Ctrl+O", true},   {w.mnuSaveAs, "", true},
      {w.mnuSave, "Ctrl+S", true},     {w.mnuAppend, "", true},       {w.mnuExit, "Ctrl+X", true},
      {w.mnuSettings, "Ctrl+T", true}, {w.mnuExport, "Ctrl+E", true}, {w.mnuExcel, "", true},
      {w.mnuImport, "Ctrl+I", true},   {w.mnuSetPath, "", true},      {w.mnuPass, "", true},
      {w.MnuHelp1, "F1", true},        {w.mnuAbout, "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item->action()->shortcut().toString().toStdString(), c.shortcut) << c.item->caption();
    EXPECT_EQ(c.item->enabled(), c.enabled) << c.item->caption();
  }
  w.mnuSettings->trigger();
  // The settings frame locks the grid while it is open, so it is closed with OK before the other
  // commands are tried.
  EXPECT_TRUE(w.ff->visibleFlag());
  EXPECT_FALSE(w.MSFG->isEnabled());
  w.cmdOK->press();

  // Each item runs its command: the dialogs and windows it opens tell which.
  s.answerSaveFile(std::nullopt);  // New
  w.mnuNew->trigger();
  s.answerOpenFile(std::nullopt);  // Open
  w.mnuOpen->trigger();
  s.answerSaveFile(std::nullopt);  // Save of an unnamed book
  s.expect("1st Give new name");
  w.mnuSave->trigger();
  s.answerSaveFile(std::nullopt);  // Save As
  w.mnuSaveAs->trigger();
  s.answerOpenFile(std::nullopt);  // Append
  w.mnuAppend->trigger();
  EXPECT_EQ(s.dialogs().size(), 5u);
  s.onModal<sharedwin::frmPelorin>([](sharedwin::frmPelorin& p) { p.cmdCancel->press(); });
  s.onModal<sharedwin::frmPwd>([](sharedwin::frmPwd& p) { p.cmdCancel->press(); });
  s.onModal<frmHelp>([](frmHelp& h) { h.cmdOK->press(); });
  s.onModal<frmAbout>([](frmAbout& a) { a.cmdOK->press(); });
  s.expect("*");  // no help file in the program folder
  // The text is shared by all help windows, so it is set for this run and cleared again right
  // after it.
  frmHelp::missingMessage() = "Sorry, Help File not available ...";
  for (auto* m : {w.mnuSetPath, w.mnuPass, w.MnuHelp1, w.mnuAbout}) m->trigger();
  frmHelp::missingMessage().clear();
  EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmPelorin", "frmPwd", "frmHelp", "frmAbout"}));
  EXPECT_EQ(ended, 0);
  // Exit comes last. Nothing was changed in the book, so it ends at once without the save
  // question.
  w.mnuExit->trigger();
  EXPECT_EQ(ended, 1);
}

TEST_F(WindowTest, ExitAndTitleBarCloseAskTheSaveQuestion) {
  struct Case {
    forms::Answer answer;
    bool named;  // the book has a file
    bool ends;
  } cases[] = {
      {forms::Answer::No, false, true},
      {forms::Answer::Cancel, false, false},
      {forms::Answer::Yes, true, true},
      {forms::Answer::Yes, false, false},  // the name dialog cancelled: back to the window
  };
  // Both ways of closing must ask the same question and give the same result, so every case runs
  // once through each.
  for (bool titleBar : {false, true}) {
    for (const auto& c : cases) {
      forms::ScriptedUi s;
      frmGrl& w = forms::get<frmGrl>();
      w.show();
      fs::path file = home / "exit.grl";
      if (c.named) {
        s.answerSaveFile(file);
        ASSERT_TRUE(w.mnuSaveAs_Click());
      }
      w.MSFG->setTextMatrix(1, 8, "100");
      // This flag is what makes closing ask; the end of the test shows that an unchanged book
      // closes without a question.
      w.Changed = true;
      // The counter belongs to the fixture and lasts through all passes, so it is set back before
      // each close.
      ended = 0;
      s.answer("Do you want to Save the changes you made to this file", c.answer);
      if (c.answer == forms::Answer::Yes && !c.named) {
        s.answerSaveFile(std::nullopt);
        s.expect("1st Give new name");
      }
      if (titleBar)
        w.close();
      else
        w.cmdExit->press();
      EXPECT_EQ(ended, c.ends ? 1 : 0)
          << forms::toString(c.answer) << " named " << c.named << " title bar " << titleBar;
      // The window stays loaded even when the program is to end, for the title bar as well, so a
      // cancelled close leaves the book as it was.
      EXPECT_TRUE(forms::isLoaded<frmGrl>());
      if (c.named && c.answer == forms::Answer::Yes) {
        EXPECT_EQ(records(file).size(), 1u) << "saved before ending";
      }
      // Gives the next case a fresh, unnamed and unchanged window; removing the file then makes
      // its Save As start without an existing book.
      forms::unloadAll();
      fs::remove(file);
    }
  }
  // Nothing changed: no question.
  forms::ScriptedUi s;
  ended = 0;
  forms::get<frmGrl>().cmdExit->press();
  EXPECT_EQ(ended, 1);
}

}  // namespace
