// The design tables: their texts and merged headings, the super-elevation as a percentage and as
// a fraction, and the window's calculator, key filters and speed-copying click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "fixture.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/plan/designtables.h"
#include "roaddesign/plan/frmdesign.h"
#include "shared/conv/fieldrange.h"
#include "shared/helpwin/helpwin.h"

namespace plantest {
namespace {

using Texts = std::vector<std::string>;

TEST(DesignTables, SpeedsByClassAndTerrainWithMergedHeadings) {
  forms::FlexGrid g;
  plan::layOutDesignSpeeds(g);
  // One heading row and two rows, "Ruling" and "Minimum", for each of the four road classes. A
  // class therefore starts at an odd row, and row 4 is the second row of class 2.
  ASSERT_EQ(g.rows(), 9);
  ASSERT_EQ(g.cols(), 6);
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_EQ(g.fixedCols(), 2);
  EXPECT_EQ(rowTexts(g, 0, 0, 5),
            (Texts{"Road class", "Road class", "Plain", "Rolling", "Mountainous", "Steep"}));
  EXPECT_EQ(rowTexts(g, 1, 0, 5), (Texts{"1. NH & SH", "Ruling", "100", "80", "50", "40"}));
  EXPECT_EQ(rowTexts(g, 4, 0, 5), (Texts{"2. M.D.R.", "Minimum", "65", "50", "30", "20"}));
  EXPECT_EQ(rowTexts(g, 8, 0, 5), (Texts{"4. V.R.", "Minimum", "40", "35", "20", "20"}));
  const int widths[] = {900, 700, 700, 700, 900, 700};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(g.colWidth(c), widths[c]);
  // A merged range is given as top row, left column, bottom row, right column. Asking for any cell
  // inside it, such as the second one here, returns the whole range.
  EXPECT_EQ(g.mergedRange(0, 1), (forms::CellRange{0, 0, 0, 1})) << "one heading over both class columns";
  EXPECT_EQ(g.mergedRange(4, 0), (forms::CellRange{3, 0, 4, 0})) << "one class cell over its two rows";
  EXPECT_TRUE(g.mergedRange(4, 2).single());
}

TEST(DesignTables, LeastRadiiBySpeedAndTerrain) {
  forms::FlexGrid g;
  plan::layOutMinimumRadii(g);
  // One heading row and nine speeds. Unlike the speed table no column is fixed, so the speeds in
  // column 0 are ordinary cells.
  ASSERT_EQ(g.rows(), 10);
  ASSERT_EQ(g.cols(), 4);
  EXPECT_EQ(g.fixedCols(), 0);
  EXPECT_EQ(rowTexts(g, 0, 0, 3),
            (Texts{"Speed(km/h)", "Plain/Rolling", "Hilly(Not Snow)", "Hilly(SnowBound)"}));
  EXPECT_EQ(rowTexts(g, 1, 0, 3), (Texts{"20", "NR", "14", "15"}));
  EXPECT_EQ(rowTexts(g, 4, 0, 3), (Texts{"35", "45", "40", "45"}));
  EXPECT_EQ(rowTexts(g, 9, 0, 3), (Texts{"100", "360", "NA", "NA"}));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g.colWidth(c), 1100);
}

TEST(DesignTables, SuperElevationAsPercentageAndFraction) {
  struct Case {
    const char *speed, *radius, *percent, *fraction;
  };
  // Both use speed² / (225 x radius): 65² / (225 x 230) = 0.08164, shown as 8.164 or 0.082.
  // Nothing is capped here, so 80 gives 12.367, unlike the 7 that superElevationText stops at. A
  // speed that is empty or no number counts as 0 and gives "0.000"; a radius of 0 or an empty one
  // gives a bare "0", as there is nothing to divide by.
  for (const Case& c : std::vector<Case>{{"65", "230", "8.164", "0.082"},
                                         {"", "100", "0.000", "0.000"},
                                         {"abc", "100", "0.000", "0.000"},
                                         {"65", "0", "0", "0"},
                                         {"65", "", "0", "0"},
                                         {"80", "230", "12.367", "0.124"}}) {
    EXPECT_EQ(plan::superElevationPercent(c.speed, c.radius), c.percent) << c.speed << " / " << c.radius;
    EXPECT_EQ(plan::superElevationFraction(c.speed, c.radius), c.fraction) << c.speed << " / " << c.radius;
  }
}

// A speed or radius beyond every number (a run of pasted digits) names its box and the range it
// takes instead of a bare "Overflow".
TEST(DesignTables, ABoxBeyondEveryNumberIsNamedWithItsRange) {
  // 5000 nines are beyond double precision as well, so the text cannot be converted first and
  // checked against the limit afterwards.
  const std::string digits(5000, '9');
  const std::string range = " is not a number the project can store (at most 3.4E+38 either way).";
  for (const auto& [speed, radius, refusal] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {digits, "100", "V: " + road::quoteForRefusal(digits) + range},
           {"65", digits, "R: " + road::quoteForRefusal(digits) + range}}) {
    // Both functions must refuse with the same words, so whichever one the window calls the user
    // reads the same message.
    for (auto e : {&plan::superElevationPercent, &plan::superElevationFraction}) {
      try {
        e(speed, radius);
        // Reached only when nothing was thrown. The catch is written out because the text of the
        // exception is compared, not just its type.
        ADD_FAILURE() << "taken";
      } catch (const std::invalid_argument& x) {
        EXPECT_EQ(x.what(), refusal);
      }
    }
  }
}

class DesignWindow : public PlanFixture {};

TEST_F(DesignWindow, CalculatorClickAndKeys) {
  forms::ScriptedUi s;
  openPlanProject({{"1", "00-000", 30}, {"2", "00-500", 100}});
  // Registered before the button at the end is pressed: the window is modal, so this body runs
  // while that press is still waiting.
  s.onModal<frmDesign>([](frmDesign& w) {
    EXPECT_EQ(w.MSFG->textMatrix(1, 2), "100");
    EXPECT_EQ(w.MSFG1->textMatrix(8, 1), "230");
    for (forms::TextBox* t : {w.txtV, w.txtR, w.txte}) EXPECT_EQ(t->text(), "");
    // Both tables show whole, without scrolling, and every class, speed and heading reads whole
    // in the desktop's font.
    QApplication::processEvents();
    for (forms::FlexGridView* g : {w.MSFG, w.MSFG1}) {
      g->flush();
      EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0);
      EXPECT_EQ(g->verticalScrollBar()->maximum(), 0);
      for (int r = 0; r < g->rows(); ++r)
        for (int c = 0; c < g->cols(); ++c) {
          const forms::CellRange m = g->mergedRange(r, c);
          // A merged cell shows its text once, over the whole range. Only its top left cell is
          // measured; the others would compare the same text again.
          if (m.row1 != r || m.col1 != c) continue;
          const QString t = QString::fromStdString(g->textMatrix(r, c));
          EXPECT_LE(QFontMetrics(g->cellFont(r, c)).horizontalAdvance(t), g->cellTextRoom(r, c))
              << t.toStdString();
        }
    }

    // The filters drop single keys and keep the rest: the "a" here, and the minus and the second
    // decimal point in the radius.
    forms::sim::typeText(w.txtV, "6a5");
    forms::sim::typeText(w.txtR, "2-30..");
    EXPECT_EQ(w.txtV->text(), "65");
    EXPECT_EQ(w.txtR->text(), "230.");
    w.cmdcal->press();
    EXPECT_EQ(w.txte->text(), "8.164");
    // Focus moves only in an active window. The radius box must first have the focus before
    // leaving it can trigger anything; e then changes from the percentage 8.164 to the fraction
    // 0.082.
    w.activateWindow();
    QApplication::processEvents();
    w.txtR->setFocus();
    w.txtV->setFocus();  // leaving the radius box
    EXPECT_EQ(w.txte->text(), "0.082");

    // A click on "65" of "2. M.D.R." / "Minimum" under "Plain" copies it; e waits (the speed box
    // left for the click gave it for 40 km/h).
    w.txtV->setText("40");
    w.MSFG->flush();
    QPoint at(-1, -1);
    // Looks for the first pixel that belongs to row 4, column 2, so the test does not depend on
    // the font or on row heights. The click goes 3 pixels further in, off the cell's edge. The -1
    // means not found yet and also ends the outer loop, which the break does not leave.
    for (int y = 0; y < w.MSFG->viewport()->height() && at.x() < 0; ++y)
      for (int x = 0; x < w.MSFG->viewport()->width(); ++x)
        if (w.MSFG->cellAt({x, y}) == std::pair{4, 2}) {
          at = {x + 3, y + 3};
          break;
        }
    ASSERT_GE(at.x(), 0);
    QTest::mouseClick(w.MSFG->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w.txtV->text(), "65");
    // 40² / (225 x 230) = 0.031. With the copied 65 it would be 0.082, so this shows that the
    // click copies the speed without calculating.
    EXPECT_EQ(w.txte->text(), "0.031");

    // The limits beside the calculator.
    Texts captions;
    // The captions are compared whole, including the runs of spaces that line up the figures.
    for (const forms::Label* l : w.findChildren<forms::Label*>()) captions.push_back(l->caption());
    for (const char* limit :
         {"Maximum permissible Superelevation", "Hill roads not affected by snow   :    10%",
          "Plain/rolling terrain     :     7%", "For expressways        :    4%"})
      EXPECT_NE(std::find(captions.begin(), captions.end(), limit), captions.end()) << limit;
    // Closes the modal window, which lets the press below return and the test end.
    forms::unload(w);
  });
  forms::get<frmTools>().cmdSuper->press();
}

}  // namespace
}  // namespace plantest
