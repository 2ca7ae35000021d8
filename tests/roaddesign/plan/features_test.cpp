// The roadside features: typing and rows on the grid model, what Save stores and refuses, and the
// window over a small Othr (a road-condition row, two linear works, a point feature).
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/plan/features.h"
#include "roaddesign/plan/frmothers.h"
#include "roaddesign/section/project.h"
#include "shared/schema/schema.h"

namespace plantest {
namespace {

using Texts = std::vector<std::string>;

// A grid of its own for each test: the model cannot be copied.
struct Grid {
  // Members are built before the constructor body runs, so g is ready to be laid out here although
  // it is declared below.
  explicit Grid(int grid) { plan::layOutFeatureGrid(g, grid); }
  forms::FlexGrid g;
};

// Types `keys` into the current cell ('\r' Enter, '\b' Backspace); false when a code was refused.
bool type(forms::FlexGrid& g, int grid, std::string_view keys) {
  // The key press stands left of && so that keys after a refused code still reach the grid; with
  // the operands swapped, the first refusal would swallow the rest of the text. The cast keeps a
  // byte above 127 from becoming negative where char is signed.
  bool ok = true;
  for (char k : keys) ok = plan::featureKeyPress(g, grid, static_cast<unsigned char>(k)) && ok;
  return ok;
}

// The code is put straight into the cell, so texts a user could hardly type reach the check too. A
// fraction is cut off, not rounded: "6.9" counts as 6 and gives " Others", while 7 is refused for
// linear works. The upper limit depends on the grid, 18 being the last code of the point features.
TEST(FeatureGrid, EnterInACodeCellWritesItsParticularOrRefusesTheCode) {
  struct Case {
    int grid;
    std::string code;
    bool accepted;
    std::string particular;
  };
  const Case cases[] = {
      {plan::kLinearWorks, "7", false, ""},
      {plan::kLinearWorks, "0", false, ""},
      {plan::kLinearWorks, "-1", false, ""},
      {plan::kLinearWorks, "", false, ""},
      {plan::kLinearWorks, "2", true, " Minor Bridge"},
      {plan::kLinearWorks, "6.9", true, " Others"},
      {plan::kPointFeatures, "18", true, " Others"},
      {plan::kPointFeatures, "19", false, ""},
      {plan::kPointFeatures, "3", true, "Tree"},
      {plan::kPointFeatures, "10", true, " Information Board"},
  };
  for (const Case& c : cases) {
    // A new grid for each case keeps a particular written by an earlier code from passing as the
    // result of this one.
    Grid grid(c.grid);
    forms::FlexGrid& g = grid.g;
    g.setCol(2);
    g.setText(c.code);
    EXPECT_EQ(type(g, c.grid, "\r"), c.accepted) << c.code;
    // Acceptance moves on to the particular in column 3. A refusal stays in column 2 and leaves
    // the wrong code in place to be corrected.
    EXPECT_EQ(g.col(), c.accepted ? 3 : 2) << c.code;
    EXPECT_EQ(g.textMatrix(1, 3), c.particular) << c.code;
    EXPECT_EQ(g.textMatrix(1, 2), c.code) << c.code;
  }
}

// Keys are dropped one by one as they come, so the expected text is what survives the filter. In
// "12-3-4a" the second minus and the letter go, leaving "12-34".
TEST(FeatureGrid, TypingKeepsChainagesAndCodesToDigitsAndOneMinusAndTakesAnyTextBeyond) {
  Grid grid(plan::kLinearWorks);
  forms::FlexGrid& g = grid.g;
  type(g, 0, "12-3-4a");
  EXPECT_EQ(g.textMatrix(1, 1), "12-34");
  // Five backspaces empty the five characters of "12-34". Of "1.2.3" the second point is then
  // dropped, which joins the 2 and the 3 to "1.23".
  type(g, 0, "\b\b\b\b\b1.2.3");
  EXPECT_EQ(g.textMatrix(1, 1), "1.23");
  g.setCol(3);
  type(g, 0, "Pipe, 2 x 1.2.m -");
  EXPECT_EQ(g.textMatrix(1, 3), "Pipe, 2 x 1.2m -") << "one point per cell, everything else as typed";
  // The key arrives as the single byte 0xE9 but the cell holds UTF-8, so two bytes are added.
  plan::featureKeyPress(g, 0, 0xE9);  // é
  EXPECT_EQ(g.textMatrix(1, 3), "Pipe, 2 x 1.2m -\xC3\xA9");
  // Two backspaces take away é and the minus. If Backspace removed bytes instead of characters,
  // the minus would still be there.
  type(g, 0, "\b\b");
  EXPECT_EQ(g.textMatrix(1, 3), "Pipe, 2 x 1.2m ");
}

// One Enter ends each cell. The Enter after "5" also fills in "Well", the next one passes over
// that particular, and the Enter after the remark in column 5, the last, appends row 2 with its
// number and goes to its chainage.
TEST(FeatureGrid, EnterWalksTheRowAndOpensANumberedRowAtTheEnd) {
  Grid grid(plan::kPointFeatures);
  forms::FlexGrid& g = grid.g;
  type(g, 1, "00-120\r5\r\r-3.5\rnear bridge\r");
  EXPECT_EQ(rowTexts(g, 1, 0, 5), (Texts{"1", "00-120", "5", "Well", "-3.5", "near bridge"}));
  // Fatal on failure, because the lines below read row 2.
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.textMatrix(2, 0), "2");
  EXPECT_EQ(g.row(), 2);
  EXPECT_EQ(g.col(), 1);

  g.setRow(1);
  g.setCol(5);
  type(g, 1, "\r");
  EXPECT_EQ(g.rows(), 3) << "Enter on the last column above the last row only moves down";
  EXPECT_EQ(g.row(), 2);
}

// The size is read after each press, so the list starts with the result of the first one; the
// third press goes from 12 back to 8.25.
TEST(FeatureGrid, F12CyclesTheFontAndDeleteEmptiesTheCell) {
  Grid grid(plan::kLinearWorks);
  forms::FlexGrid& g = grid.g;
  g.setText("00-100");
  std::vector<double> sizes;
  for (int k = 0; k < 3; ++k) {
    plan::featureKeyDown(g, forms::key::F12);
    sizes.push_back(g.fontSize());
  }
  EXPECT_EQ(sizes, (std::vector<double>{9.75, 12, 8.25}));
  plan::featureKeyDown(g, forms::key::Delete);
  EXPECT_EQ(g.text(), "");
}

// Insert pushes the current row down and Delete pulls the later rows up. In both, column 0 is
// numbered anew while the other columns travel with their row.
TEST(FeatureGrid, InsertOpensTheCurrentRowAndDeleteClosesUp) {
  Grid grid(plan::kLinearWorks);
  forms::FlexGrid& g = grid.g;
  g.setRows(3);
  g.setTextMatrix(1, 1, "00-100");
  g.setTextMatrix(2, 0, "2");
  g.setTextMatrix(2, 1, "00-200");
  // A text in the last column shows that the row is moved in its full width.
  g.setTextMatrix(2, 6, "old");
  g.setRow(2);
  g.setCol(4);
  plan::insertFeatureRow(g);
  ASSERT_EQ(g.rows(), 4);
  // The new row takes number 2 and the place of "00-200", which becomes row 3. The cursor goes
  // from column 4 to the chainage, where typing begins.
  EXPECT_EQ(rowTexts(g, 2, 0, 6), (Texts{"2", "", "", "", "", "", ""}));
  EXPECT_EQ(rowTexts(g, 3, 0, 1), (Texts{"3", "00-200"}));
  EXPECT_EQ(g.textMatrix(3, 6), "old");
  EXPECT_EQ(g.row(), 2);
  EXPECT_EQ(g.col(), 1);

  // Deleting row 1 moves the empty row and "00-200" up by one and leaves row 2 current. The next
  // deletion therefore takes "00-200", and the last one finds a single row below the heading.
  g.setRow(1);
  plan::deleteFeatureRow(g);
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(rowTexts(g, 1, 0, 1), (Texts{"1", ""}));
  EXPECT_EQ(rowTexts(g, 2, 0, 1), (Texts{"2", "00-200"}));
  EXPECT_EQ(g.row(), 2);

  plan::deleteFeatureRow(g);
  plan::deleteFeatureRow(g);
  EXPECT_EQ(g.rows(), 2) << "the only row is emptied and kept";
  EXPECT_EQ(rowTexts(g, 1, 0, 6), (Texts{"1", "", "", "", "", "", ""}));
}

// A row counts as stored when it has a chainage, and the running number counts stored rows of its
// kind, so the third linear row becomes 2|2. Blank text, spaces included, gives "--" for
// particular and remark, Null for code and length, and 1 for the width of a linear work.
TEST(FeatureGrid, SaveNumbersStoredRowsWithoutGapsAndFillsTheDefaults) {
  Grid l(plan::kLinearWorks), p(plan::kPointFeatures);
  forms::FlexGrid &linear = l.g, &points = p.g;
  linear.setRows(4);
  // Ten characters over the 50 kept for a linear work's remark; the same text is kept whole for a
  // point feature.
  const std::string longRemark(60, 'r');
  // The list starts with an unused text so that its index is the column number.
  for (int c = 1; c <= 6; ++c)
    linear.setTextMatrix(1, c, Texts{"", "00-100", "1", "", "12", "", longRemark}[c]);
  // The particular alone does not make this a stored row.
  linear.setTextMatrix(2, 3, "no chainage");
  for (int c = 1; c <= 6; ++c)
    linear.setTextMatrix(3, c, Texts{"", "00-300", " ", "Slab", " ", "7.5", "  "}[c]);
  points.setTextMatrix(1, 1, "00-050");
  // The remark is column 5 here, since the point features have no width column.
  points.setTextMatrix(1, 5, longRemark);
  // Null gets a word of its own, otherwise it could not be told from an empty text.
  auto text = [](const dao::Value& v) { return v.isNull() ? std::string("Null") : v.toText(); };
  Texts got;
  for (const plan::FeatureRecord& r : plan::featuresToStore(linear, points))
    got.push_back(std::to_string(r.tno) + "|" + std::to_string(r.sno) + "|" + text(r.chn) + "|" +
                  text(r.code) + "|" + text(r.remk) + "|" + text(r.remNum) + "|" + text(r.remTx) + "|" +
                  text(r.widt));
  EXPECT_EQ(got,
            (Texts{"2|1|00-100|1|--|12|" + std::string(50, 'r') + "|1", "2|2|00-300|Null|Slab|Null|--|7.5",
                   "3|1|00-050|Null|--|Null|" + longRemark + "|Null"}));
}

// The linear works are checked before the point features, so with faults in both grids the width
// in "Notetions" is named first, and the offset in "Symbols" once that is cleared.
TEST(FeatureGrid, SaveCheckNamesTheFirstCellTheTableCannotTake) {
  Grid l(plan::kLinearWorks), p(plan::kPointFeatures);
  forms::FlexGrid &linear = l.g, &points = p.g;
  dao::TableDef othr = schema::othr();
  // The template's Othr has no Widt; without the added field the width could not be checked
  // against the table.
  othr.fields.push_back(schema::othrWidt());
  linear.setRows(3);
  linear.setTextMatrix(1, 1, "00-100");
  linear.setTextMatrix(2, 1, "00-200");
  EXPECT_FALSE(plan::checkFeatures(plan::featuresToStore(linear, points), othr));

  points.setTextMatrix(1, 1, "00-300");
  points.setTextMatrix(1, 4, "left");
  linear.setTextMatrix(2, 5, "wide");
  const auto problem = plan::checkFeatures(plan::featuresToStore(linear, points), othr);
  ASSERT_TRUE(problem);
  // The comparison stops after the first letter of the reason, which leaves the wording of the
  // conversion error free.
  EXPECT_EQ(problem->substr(0, 37), "\"Notetions\", row 2, column \"Width\": D");
  linear.setTextMatrix(2, 5, "");
  EXPECT_EQ(plan::checkFeatures(plan::featuresToStore(linear, points), othr)->substr(0, 35),
            "\"Symbols\", row 1, column \"Offset\": ");
  points.setTextMatrix(1, 4, "-2");
  // A chainage is a chainage text of the road, as typed everywhere: "01-1250" and "12-34" are none.
  for (const char* chn : {"01-1250", "12-34"}) {
    // The key filter lets "12-34" through, as the typing test above shows, so the form of a
    // chainage has to be checked at saving.
    points.setTextMatrix(1, 1, chn);
    EXPECT_EQ(*plan::checkFeatures(plan::featuresToStore(linear, points), othr),
              "\"Symbols\", row 1, column \"Chainage\": \"" + std::string(chn) +
                  "\" is not a chainage (like 02-540).\nNothing is saved.");
  }
  // 26 characters, one more than Chn takes: the size of the field is reported, not the form of the
  // chainage.
  points.setTextMatrix(1, 1, std::string(26, '1'));
  EXPECT_TRUE(
      plan::checkFeatures(plan::featuresToStore(linear, points), othr)
          ->starts_with("\"Symbols\", row 1, column \"Chainage\": The field 'Chn' (Text(25)) is too small"));
}

// A road-condition row, two linear works (the second without code and with a width of 0) and a
// point feature.
const std::vector<Feature> kFourRows{
    {1, "00-000", 3, "Crust", 40.f, "BT", {}},
    {2, "00-100", 1, " CD-Work (Culvert)", 12.f, "--", 2.5f},
    {3, "00-150", 3, "Tree", -4.5f, "Neem", {}},
    {2, "00-400", {}, "Slab", {}, "--", 0.f},
};

class FeaturesWindow : public PlanFixture {
 protected:
  // No apexes are passed, as these tests read Othr alone. The project has to be open before the
  // window is fetched, since its grids are filled from the stored rows.
  frmOthers& open() {
    openPlanProject({}, kFourRows);
    return forms::get<frmOthers>();
  }
};

TEST_F(FeaturesWindow, LoadsEachKindIntoItsTabAndLeavesTheRoadConditionRowsAlone) {
  forms::ScriptedUi s;
  frmOthers& w = open();
  EXPECT_EQ(w.SSTPelorin->tabCaption(0), "Notetions");
  EXPECT_EQ(w.SSTPelorin->tabCaption(1), "Symbols");
  EXPECT_EQ(w.lbl.at(102)->caption(), "2. Minor Bridge");
  EXPECT_EQ(w.lbl.at(218)->caption(), "18. Others");
  EXPECT_EQ(rowTexts(w.MSFG[0], 0, 0, 6),
            (Texts{"SrNo", "Chainage", "Code", "Perticular", "Length", "Width", "Remark"}));
  // The heading counts as a row, so two linear works make three.
  ASSERT_EQ(w.MSFG[0].rows(), 3);
  EXPECT_EQ(rowTexts(w.MSFG[0], 1, 0, 6),
            (Texts{"1", "00-100", "1", " CD-Work (Culvert)", "12", "2.5", "--"}));
  // This row was stored fourth but is numbered within its own tab. Its Null code and length are
  // shown as 0, and its width of 0 as an empty cell.
  EXPECT_EQ(rowTexts(w.MSFG[0], 2, 0, 6), (Texts{"2", "00-400", "0", "Slab", "0", "", "--"}));
  ASSERT_EQ(w.MSFG[1].rows(), 2);
  EXPECT_EQ(rowTexts(w.MSFG[1], 1, 0, 5), (Texts{"1", "00-150", "3", "Tree", "-4.5", "Neem"}));
  EXPECT_FALSE(w.editMode());
  EXPECT_FALSE(w.f1[0].visibleFlag());
}

// Saving rewrites the linear works and point features from the grids and numbers each kind from 1.
// Row 00-400 changes on the way: the 0 shown for its Null code and length is now stored, and its
// empty width becomes the default 1.
TEST_F(FeaturesWindow, SaveRewritesBothKindsAndKeepsTheRoadConditionRows) {
  forms::ScriptedUi s;
  frmOthers& w = open();
  w.cmdEdit->press();
  w.MSFG[0].setRow(1);
  w.cmdDelRow[0].press();
  w.cmdAddRow[1].press();  // a row above the tree
  w.MSFG[1].setRow(1);
  w.MSFG[1].setCol(1);
  forms::sim::typeText(&w.MSFG[1], "00-020");
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_FALSE(w.editMode());
  EXPECT_EQ(storedOthr(), (Texts{"1|1|00-000|3|Crust|40|BT|", "2|1|00-400|0|Slab|0|--|1",
                                 "3|1|00-020||--||--|", "3|2|00-150|3|Tree|-4.5|Neem|"}));
  // Edit mode has already ended here, yet the save is carried out.
  EXPECT_TRUE(w.cmdSave_Click());
  EXPECT_EQ(storedOthr().size(), 4u) << "saving again rewrites the same rows";
  EXPECT_EQ(storedOthr().front(), "1|1|00-000|3|Crust|40|BT|");
}

TEST_F(FeaturesWindow, ALengthThatIsNoNumberRefusesTheSaveAndLeavesOthrAsItWas) {
  forms::ScriptedUi s;
  frmOthers& w = open();
  const Texts before = storedOthr();
  w.cmdEdit->press();
  // Columns beyond the code take any text when typed, so a length is not known to be a number
  // until it is saved.
  w.MSFG[0].setTextMatrix(1, 4, "abc");
  w.MSFG[0].setTextMatrix(2, 1, "");  // would be deleted by a save
  s.expect("\"Notetions\", row 1, column \"Length\": Data type conversion error: \"abc\" is not a number*");
  EXPECT_FALSE(w.cmdSave_Click());
  EXPECT_TRUE(w.editMode());
  EXPECT_EQ(storedOthr(), before);
}

// In view mode the "5" and its Enter change nothing. Of the three double clicks, the first stores
// its answer with the spaces around it, while a blank answer and a cancelled prompt leave the cell
// alone.
TEST_F(FeaturesWindow, TypingWorksInEditModeOnlyWhileDeleteAndDoubleClickWorkInEither) {
  forms::ScriptedUi s;
  frmOthers& w = open();
  forms::FlexGridView& g = w.MSFG[0];
  g.setRow(1);
  g.setCol(2);
  forms::sim::typeText(&g, "5\r");
  EXPECT_EQ(rowTexts(g, 1, 2, 3), (Texts{"1", " CD-Work (Culvert)"})) << "view mode";

  const char* prompt = "Enter New Text: ";
  s.answerInput(prompt, "  near km 1 ");
  s.answerInput(prompt, "   ");
  s.answerInput(prompt, std::nullopt);
  g.setCol(3);
  for (int k = 0; k < 3; ++k) g.onDblClick();
  EXPECT_EQ(g.textMatrix(1, 3), "  near km 1 ");
  forms::sim::pressKey(&g, forms::key::Delete);
  EXPECT_EQ(g.textMatrix(1, 3), "");

  w.cmdEdit->press();
  g.setCol(2);
  forms::sim::pressKey(&g, forms::key::Delete);
  s.expect("Code is not Correct");
  // The refused 9 stays in the cell, which is why the next typing starts with a backspace.
  forms::sim::typeText(&g, "9\r");
  EXPECT_EQ(g.col(), 2);
  forms::sim::typeText(&g, "\b2\r");
  EXPECT_EQ(rowTexts(g, 1, 2, 3), (Texts{"2", " Minor Bridge"}));
  EXPECT_TRUE(s.scriptDone());
}

// Delete empties a cell as a keyboard gives it (its text is the character 127), and what is
// typed after it is all the cell holds, on screen and once saved.
TEST_F(FeaturesWindow, DeleteThenTypingStoresOnlyWhatWasTyped) {
  forms::ScriptedUi s;
  frmOthers& w = open();
  w.cmdEdit->press();
  // Chainage and code are left as loaded: the chainage is what makes a row stored, and both help
  // to find the rows again.
  const struct {
    int tab, col;
    const char* typed;
  } cells[] = {{0, 3, "Pipe"}, {0, 4, "9"},    {0, 5, "3"},  {0, 6, "new"},
               {1, 3, "Neem"}, {1, 4, "-2.5"}, {1, 5, "old"}};
  for (const auto& c : cells) {
    SCOPED_TRACE(std::to_string(c.tab) + " " + std::to_string(c.col));
    forms::FlexGridView& g = w.MSFG[c.tab];
    g.setRow(1);
    g.setCol(c.col);
    forms::sim::pressKey(&g, forms::key::Delete);
    EXPECT_EQ(g.textMatrix(1, c.col), "");
    forms::sim::typeText(&g, c.typed);
    EXPECT_EQ(g.textMatrix(1, c.col), c.typed);
  }
  ASSERT_TRUE(w.cmdSave_Click());
  const Texts stored = storedOthr();
  // Othr keeps the width after the remark, so the 3 typed in column 5 is the last value of the
  // linear work. The point feature ends with an empty width.
  for (const char* row : {"2|1|00-100|1|Pipe|9|new|3", "3|1|00-150|3|Neem|-2.5|old|"})
    EXPECT_NE(std::find(stored.begin(), stored.end(), row), stored.end())
        << row << " in " << ::testing::PrintToString(stored);
}

TEST_F(FeaturesWindow, ExportWritesTheCurrentTabWholeWithItsMessage) {
  forms::ScriptedUi s;
  frmOthers& w = open();
  // This text is in the grid and was not saved, so finding it in the file shows that the grid is
  // exported, not the table. Its comma puts it in quotes.
  w.MSFG[1].setTextMatrix(1, 5, "Neem, old");
  w.SSTPelorin->setTab(1);
  // The message has to be scripted before the press, because it comes up during it.
  s.expect(dir.string() + "/Oth1.csv file is Generated.");
  w.cmdExport->press();
  EXPECT_EQ(readFile(dir / "Oth1.csv"),
            "SrNo,Chainage,Code,Perticular,Offset,Remark,\r\n1,00-150,3,Tree,-4.5,\"Neem, old\",\r\n");
  w.SSTPelorin->setTab(0);
  s.expect(dir.string() + "/Oth0.csv file is Generated.");
  w.cmdExport->press();
  EXPECT_TRUE(
      readFile(dir / "Oth0.csv").starts_with("SrNo,Chainage,Code,Perticular,Length,Width,Remark,\r\n1,"));
}

}  // namespace
}  // namespace plantest
