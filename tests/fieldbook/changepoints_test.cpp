/*
 * Checks the list of change points at three levels: the rows picked from a book, the window that
 * shows them and writes them to a CSV file, and the window's resize rule. The window tests fill
 * the grid of frmGrl, register a handler for the modal frmCP, then press cmdCP, so that the checks
 * run while the list is open. Messages a step will show are announced to ScriptedUi beforehand.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fieldbook/changepoints.h"
#include "fieldbook/frmcp.h"
#include "fieldbook/frmgrl.h"
#include "platform/forms/testing/scripted_ui.h"
#include "tests/fieldbook/fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

// A reduced book: the bench mark "BM", readings at 02-520 and 02-540, a change point taken at
// 02-540, a "TBM" reading, and a trailing empty row.
const std::vector<Row> kBook = {
    {"02-500", "", "0", "", "1.500", "", "", "101.500", "100.000", "BM"},
    {"02-520", "", "0", "", "", "1.200", "", "", "100.300", ""},
    {"02-540", "3.5", "", "", "", "1.400", "", "", "100.100", ""},
    {"cp", "", "", "", "1.100", "", "0.900", "101.700", "100.600", ""},
    {"02-560", "", "0", "", "", "2.000", "", "", "99.700", "TBM"},
    {},
};

// The last column is the row's position in the book, counted from 1. The "cp" row is the fourth
// and takes "02-540" from the row above, but not that row's Left offset of 3.5. Its levels follow
// from the bench mark: 101.500 - 0.900 = 100.600, and 100.600 + 1.100 = 101.700. Row 5 is listed
// for its remark, and the trailing empty row is left out.
TEST(ChangePointList, BenchMarkOnceChangePointsAtTheRowAboveRemarkRowsAtTheirOwnChainage) {
  EXPECT_EQ(changePointRows(kBook),
            (std::vector<CpRow>{
                {"02-500", "", "0", "", "1.500", "", "", "101.500", "100.000", "BM", "1"},
                {"02-540", "", "", "", "1.100", "", "0.900", "101.700", "100.600", "", "4"},
                {"02-560", "", "0", "", "", "2.000", "", "", "99.700", "TBM", "5"},
            }));
  // Neither row has a remark or is a change point; the first one still stands in as bench mark,
  // numbered 1 by its place in the rows passed in.
  EXPECT_EQ(changePointRows({kBook[1], kBook[2]}),
            (std::vector<CpRow>{{"02-520", "", "0", "", "", "1.200", "", "", "100.300", "", "1"}}))
      << "without change points or remarks: the bench mark only";
}

class ChangePointWindowTest : public ::testing::Test, public FieldBookFolders {};

TEST_F(ChangePointWindowTest, CPListsTheBookAndADoubleClickWritesCpCsvEachTimeAfresh) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  w.show();
  w.setGridRows(kBook);
  // The CSV name is built from the saved book's name, Road1.grl giving Road1cp.csv, so the book
  // needs a file first.
  s.answerSaveFile(home / "Road1.grl");
  ASSERT_TRUE(w.cmdSave_Click());

  const fs::path cp = home / "Road1cp.csv";
  int opened = 0;
  s.onModal<frmCP>([&](frmCP& f) {
    ++opened;
    EXPECT_EQ(f.caption(), "All Change Points.");
    // The ten columns of the book plus the row number, which is kept in a column of width 1.
    ASSERT_EQ(f.MSFG->cols(), 11);
    EXPECT_EQ(f.MSFG->colWidth(10), 1);
    EXPECT_EQ(f.MSFG->colWidth(9), 1600);
    EXPECT_TRUE(f.MSFG->cellFontBold(0, 0));
    ASSERT_EQ(f.MSFG->rows(), 4) << "heading and three listed rows, no empty row after them";
    EXPECT_EQ(f.MSFG->textMatrix(2, 0), "02-540");
    EXPECT_EQ(f.MSFG->textMatrix(2, 10), "4");
    s.expect(cp.string() + " File is Created");
    f.MSFG->onDblClick();
    f.hide();
  });
  w.cmdCP->press();
  // The row-number column has an empty heading, and a comma also follows the last cell, hence the
  // two commas after "Remark".
  EXPECT_EQ(fileText(cp),
            "Chainage,Left,Center,Right,B.S.,I.S.,F.S.,Hgt.Inst,R.Level.,Remark,,\r\n"
            "02-500,,0,,1.500,,,101.500,100.000,BM,1,\r\n"
            "02-540,,,,1.100,,0.900,101.700,100.600,,4,\r\n"
            "02-560,,0,,,2.000,,,99.700,TBM,5,\r\n");
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());

  // A second click lists the book afresh (not after the first list), and writes the file anew.
  w.setGridRows({kBook[0], kBook[1]});
  // The second book is shorter on purpose: rows left over from the first list would show up in the
  // count and in the file.
  s.onModal<frmCP>([&](frmCP& f) {
    ++opened;
    EXPECT_EQ(f.MSFG->rows(), 2);
    s.expect(cp.string() + " File is Created");
    f.MSFG->onDblClick();
    EXPECT_TRUE(f.MSFG->visibleFlag());
    f.hide();
  });
  w.cmdCP->press();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(fileText(cp),
            "Chainage,Left,Center,Right,B.S.,I.S.,F.S.,Hgt.Inst,R.Level.,Remark,,\r\n"
            "02-500,,0,,1.500,,,101.500,100.000,BM,1,\r\n");
}

TEST_F(ChangePointWindowTest, ABookWithoutAFileWritesNoCpCsv) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  w.setGridRows(kBook);
  s.onModal<frmCP>([&](frmCP& f) {
    s.expect("1st save this file...");
    f.MSFG->onDblClick();
    f.hide();
  });
  w.cmdCP->press();
  EXPECT_FALSE(fs::exists(home / "NoNamecp.csv"));
  // A bare file name would land in the working directory, so that is checked as well as the home
  // folder.
  EXPECT_FALSE(fs::exists("NoNamecp.csv"));
  EXPECT_TRUE(s.scriptDone());
}

TEST(ChangePointResize, TheListKeepsHalfTheScreenAndItsGridFillsTheWindow) {
  using K = ResizeStep;
  // The grid gets the window's size less 500 and 1110: 12000 - 500 = 11500 and 8000 - 1110 = 6890.
  // Below half the screen the window is enlarged first, 9000 to 10000 in width or 5000 to 7500 in
  // height. At a width of 2400 the rule does nothing, although both sides are below half.
  EXPECT_EQ(resizeRule(12000, 8000, 20000, 15000, 500), (ResizeStep{K::SizeGrid, 11500, 6890}));
  EXPECT_EQ(resizeRule(9000, 8000, 20000, 15000, 500), (ResizeStep{K::SetWidth, 10000, 8000}));
  EXPECT_EQ(resizeRule(12000, 5000, 20000, 15000, 500), (ResizeStep{K::SetHeight, 12000, 7500}));
  EXPECT_EQ(resizeRule(2400, 5000, 20000, 15000, 500), ResizeStep{});

  forms::ScriptedUi s;
  frmCP& f = forms::get<frmCP>();
  QSize screen = f.screen()->geometry().size();
  // Three quarters of the screen is above the half limit on both sides, so showing the window
  // sizes the grid and leaves the window as it is.
  f.resize(screen.width() * 3 / 4, screen.height() * 3 / 4);
  f.show();
  EXPECT_EQ(f.MSFG->width(), forms::twipsToPixels(forms::pixelsToTwips(f.width()) - 500));
  EXPECT_EQ(f.MSFG->height(), forms::twipsToPixels(forms::pixelsToTwips(f.height()) - 1110));
  forms::unloadAll();
}

}  // namespace
