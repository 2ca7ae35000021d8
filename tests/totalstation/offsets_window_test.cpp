/*
 * Drives the offset list of the station window through its own controls: boxes are filled, options
 * set and buttons pressed, then the list is read back with offsets(). Each test starts a fresh
 * window, and messages are announced to a ScriptedUi before the press that brings them up. The
 * list's state carries over from step to step within a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "tests/totalstation/station_fixture.h"

using tostavi::frmTostn;
using List = std::vector<std::string>;

namespace {

class OffsetWindow : public ::testing::Test, public StationFolders {
 protected:
  void SetUp() override {
    w = &start();
    // No point file is read in these tests, so the button is enabled by hand.
    w->btnAdd->setEnabled(true);
  }
  frmTostn* w = nullptr;
};

TEST_F(OffsetWindow, AddingFromTheBoxes) {
  forms::ScriptedUi s;
  w->btnAdd->press();
  // The boxes start with offset 2 and count 3, hence 2, 4 and 6 on both sides.
  EXPECT_EQ(w->offsets(), (List{"L2.00", "L4.00", "L6.00", "R2.00", "R4.00", "R6.00"}));
  EXPECT_EQ(w->txtp->text(), "");
  w->optOff[0].setValue(true);
  EXPECT_FALSE(w->txtNp->visibleFlag());
  w->txtp->setText("10");
  w->btnAdd->press();
  EXPECT_EQ(w->offsets(), (List{"L10.00", "L2.00", "L4.00", "L6.00", "R10.00", "R2.00", "R4.00", "R6.00"}));
  // L4.00 and R4.00 are already listed, so the size stays at 8.
  w->txtp->setText("4");
  w->btnAdd->press();
  EXPECT_EQ(w->offsets().size(), 8u);
  for (const char* bad : {"0", ""}) {
    s.expect("Enter Offset value...");
    w->txtp->setText(bad);
    w->btnAdd->press();
  }
  EXPECT_EQ(w->offsets().size(), 8u);
  w->optOff[1].setValue(true);
  EXPECT_TRUE(w->txtNp->visibleFlag());
}

TEST_F(OffsetWindow, OneEntryKeepsTheBoxAndRefillsFromTheCount) {
  w->optOff[0].setValue(true);
  w->optSd[1].setValue(true);
  w->btnAdd->press();
  EXPECT_EQ(w->offsets(), List{"R2.00"});
  EXPECT_EQ(w->txtp->text(), "2");
  w->txtNp->setText("3");  // unchanged text: nothing happens
  // The refill multiplies the one entry, 2, by 1 to 4. It works although the single-offset option
  // is on.
  w->txtNp->setText("4");
  EXPECT_EQ(w->offsets(), (List{"R2.00", "R4.00", "R6.00", "R8.00"}));
  w->txtNp->setText("2");  // several entries: nothing changes
  EXPECT_EQ(w->offsets().size(), 4u);
  w->cmdCL->press();
  EXPECT_TRUE(w->offsets().empty());
  w->optOff[1].setValue(true);
  w->optSd[0].setValue(true);
  // The list is empty, so typing 0 refills nothing, and the add that follows takes zero offsets.
  w->txtNp->setText("0");
  w->btnAdd->press();
  EXPECT_TRUE(w->offsets().empty());
}

// A count above the bound is refused by ">>" with its box and bound, leaving the list and both
// boxes as they were; pasted into the box over a list of one entry, it leaves the list unchanged
// and says nothing.
TEST_F(OffsetWindow, ACountAboveTheBoundIsRefusedAndChangesNothing) {
  forms::ScriptedUi s;
  w->btnAdd->press();
  const List six{"L2.00", "L4.00", "L6.00", "R2.00", "R4.00", "R6.00"};
  ASSERT_EQ(w->offsets(), six);
  // The successful add emptied this box; without a new offset the press would be refused for that
  // instead of the count.
  w->txtp->setText("2");
  w->txtNp->setText("10001");
  s.expect(
      "Number of offsets: \"10001\" is not a count of offsets (at most 10,000 a side). Nothing was added.");
  w->btnAdd->press();
  EXPECT_EQ(w->offsets(), six);
  EXPECT_EQ(w->txtp->text(), "2");
  EXPECT_EQ(w->txtNp->text(), "10001");

  w->cmdCL->press();
  w->optOff[0].setValue(true);
  w->optSd[2].setValue(true);
  // With the single-offset option on, the 10001 still in the count box does not stop the add.
  w->btnAdd->press();
  ASSERT_EQ(w->offsets(), List{"L2.00"});
  w->optOff[1].setValue(true);
  // A different number is needed here, because setting the text the box already holds triggers no
  // refill.
  w->txtNp->setText("10002");
  EXPECT_EQ(w->offsets(), List{"L2.00"});
  EXPECT_EQ(s.shown().size(), 1u);  // the refill says nothing
  s.expect(
      "Number of offsets: \"10002\" is not a count of offsets (at most 10,000 a side). Nothing was added.");
  w->btnAdd->press();
  EXPECT_EQ(w->offsets(), List{"L2.00"});
  w->txtNp->setText("3");
  EXPECT_EQ(w->offsets(), (List{"L2.00", "L4.00", "L6.00"}));
}

TEST_F(OffsetWindow, RemovingEntries) {
  forms::ScriptedUi s;
  w->btnAdd->press();
  w->lst7->setListIndex(0);
  w->cmdDel->press();
  EXPECT_EQ(w->offsets(), (List{"L4.00", "L6.00", "R2.00", "R4.00", "R6.00"}));
  w->lst7->setListIndex(4);
  // The handler takes the key by reference, so it needs a variable.
  int key = forms::key::Delete;
  w->lst7->onKeyDown(key, 0);
  EXPECT_EQ(w->offsets(), (List{"L4.00", "L6.00", "R2.00", "R4.00"}));
  w->lst7->setListIndex(-1);
  w->cmdDel->press();
  EXPECT_EQ(w->offsets().size(), 4u);
  w->optOff[0].setValue(true);
  for (int left = 3; left >= 0; --left) {
    w->lst7->setListIndex(0);
    w->lst7->onDblClick();
    EXPECT_EQ(static_cast<int>(w->offsets().size()), left);
    // The count box, hidden by the single-offset option, comes back once one entry or none is
    // left.
    EXPECT_EQ(w->txtNp->visibleFlag(), left < 2) << left;
  }
}

TEST_F(OffsetWindow, ADoubleClickMarksAGridCellYellowAndBack) {
  for (int g = 0; g < 3; ++g) {
    forms::FlexGridView& grid = w->MSFG[g];
    grid.setRow(1);
    grid.setCol(1);
    grid.onDblClick();
    EXPECT_EQ(grid.cellBackColor(1, 1), 0x00FFFFu);
    grid.onDblClick();
    EXPECT_EQ(grid.cellBackColor(1, 1), 0xFFFFFFu);
    // Colours are in blue-green-red order, so this is red: a cell of another colour than white
    // goes to white, not to yellow.
    grid.setCellBackColor(1, 1, 0x0000FF);
    grid.onDblClick();
    EXPECT_EQ(grid.cellBackColor(1, 1), 0xFFFFFFu);
  }
}

}  // namespace
