// The layer quantity statement: the engine on plain rows, the window on a fixture project, the
// remembered range and the comma-separated export.
#include "roaddesign/quantities/layerstmt.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/frmstmtlyr.h"

namespace fs = std::filesystem;

namespace quantitiestest {

// Layers 0 ("GSB") and 2 ("WMM") in use, layer 1 never (though named and with an area); layer 2
// switched off at 02-521 where an old area of 5 m² is still stored.
road::LayerRow layerRow(const std::string& chn, float gsb, bool wmmInUse, float wmm) {
  road::LayerRow r;
  r.chn = chn;
  r.inUse[0] = true;
  // One row names layer 0 differently, yet the statement must keep the heading GSB that the row
  // before it gives.
  r.names[0] = chn == "02-521" ? "Other name" : "GSB";
  r.areas[0] = gsb;
  r.inUse[2] = wmmInUse;
  r.names[2] = "WMM";
  r.areas[2] = wmm;
  r.names[1] = "Never";
  r.areas[1] = 7;
  return r;
}

// The distances between these rows are 1, 1, 18 and 0 m, 20 m together; the X entry lies at the
// same place as the one before it.
std::vector<road::LayerRow> layerRows() {
  return {layerRow("02-520", 1.234f, true, 2), layerRow("02-521", 1.234f, false, 5),
          layerRow("02-522", 3.458f, true, 2), layerRow("02-540", 1, true, 2),
          layerRow("02-540X", 3, true, 2)};
}

using Cells = std::vector<std::string>;

TEST(quantities_LayerStatement, GroupsOfTheLayersInUseWithMeansQuantitiesAndTotals) {
  road::LayerStatement s = road::makeLayerStatement(layerRows());
  EXPECT_EQ(s.groups, 2);
  // Two heading rows, five chainages and the total. The test stops here on another count, since
  // the lines below index the rows directly.
  ASSERT_EQ(s.cells.size(), 8u);
  EXPECT_EQ(s.cells[0], (Cells{"SNo", "Chn.", "Dist.", "GSB", "GSB", "GSB", "WMM", "WMM", "WMM"}));
  EXPECT_EQ(s.cells[1], (Cells{"", "", "", "Area", "Mean", "Qty.", "Area", "Mean", "Qty."}));
  EXPECT_EQ(s.cells[2], (Cells{"1", "02-520", "--", "1.234", "--", "--", "2.0", "--", "--"}));
  // The mean is taken with the row before: WMM has (2.0 + 0.0) / 2 = 1.0, times 1 m.
  EXPECT_EQ(s.cells[3], (Cells{"2", "02-521", "1.0", "1.234", "1.234", "1.234", "0.0", "1.0", "1.0"}))
      << "a layer not in use counts 0 whatever area is stored";
  EXPECT_EQ(s.cells[4], (Cells{"3", "02-522", "1.0", "3.458", "2.346", "2.346", "2.0", "1.0", "1.0"}));
  // The mean is still worked out, (1 + 3) / 2 = 2.0, but over no distance it adds no quantity.
  EXPECT_EQ(s.cells[6], (Cells{"5", "02-540X", "0.0", "3.0", "2.0", "0.0", "2.0", "2.0", "0.0"}));
  // GSB adds 1.234 + 2.346 + 40.122 + 0, where 40.122 is the mean 2.229 over the 18 m to 02-540.
  EXPECT_EQ(s.cells[7], (Cells{"", "Total", "20", "", "", "43.702", "", "", "38.0"}));

  std::vector<road::LayerRow> three = layerRows();
  three.resize(3);
  s = road::makeLayerStatement(three);
  EXPECT_EQ(s.cells.back(), (Cells{"", "Total", "2", "", "", "3.58", "", "", "2.0"}))
      << "the total adds the quantities shown, 1.234 and 2.346";
}

TEST(quantities_LayerStatement, OneRowAndNoLayerInUse) {
  // WMM is in use in no row here, so its columns are gone. With no row before it, the only row has
  // no distance, mean or quantity.
  road::LayerStatement one = road::makeLayerStatement({layerRow("00-000", 1, false, 0)});
  EXPECT_EQ(one.cells[2], (Cells{"1", "00-000", "--", "1.0", "--", "--"}));
  EXPECT_EQ(one.cells[3], (Cells{"", "Total", "0", "", "", "0.0"}));
  road::LayerRow none;
  none.chn = "00-000";
  // With no layer in use the statement still has its headings and total, cut down to the first
  // three columns.
  road::LayerStatement empty = road::makeLayerStatement({none, none});
  EXPECT_EQ(empty.cells[0], (Cells{"SNo", "Chn.", "Dist."}));
  EXPECT_EQ(empty.cells.back(), (Cells{"", "Total", "0"}));
}

TEST(quantities_CsvReport, CellsThatWouldSplitAreQuoted) {
  road::CsvReport r{"NH \"4\", East", "Layers Quantity", {{"1", "GSB, graded", "say \"x\"", "2.5"}}};
  // A cell with a comma or a quote is put in quotes and its inner quotes are doubled. A comma
  // follows each cell, the last one too, and an empty line ends the report.
  EXPECT_EQ(road::csvReportText(r),
            "\"Name of Work : NH \"\"4\"\", East\"\r\nLayers Quantity\r\n1,\"GSB, graded\",\"say "
            "\"\"x\"\"\",2.5,\r\n\r\n");
}

// A stored layer row with layer 0 alone in use.
Fields nlay(const std::string& chn, float gsb, const std::string& name = "GSB") {
  return {{"Chn", chn}, {"L0", true}, {"L0n", name}, {"L0a", gsb}};
}

class LayerWindow : public QuantitiesFixture {
 protected:
  // Opens the layer statement from the statement window's Layer button; `check` runs on it.
  void openLayers(const std::function<void(frmStmtLyr&)>& check) {
    forms::ScriptedUi s;
    s.onModal<frmStmtLyr>([&](frmStmtLyr& w) {
      check(w);
      // The window is modal, so the press on Layer returns only once the handler has closed it.
      w.cmdexit_Click();
    });
    frmStmt& st = forms::get<frmStmt>();
    // Needs a project opened beforehand. A failure here leaves only this helper, and the calling
    // test runs on.
    ASSERT_TRUE(st.cmdLayer->isEnabled());
    st.cmdLayer->press();
    // Without this, a window that never opened would pass unnoticed, as none of the checks in
    // `check` would have run.
    EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmStmtLyr"}));
  }
  fs::path dir;
};

TEST_F(LayerWindow, OpensOnItsRememberedRangeAndAnEmptyRangeChangesNothing) {
  dir = openProject("NH8", {{"00-000", {}, {}}, {"00-500", {}, {}}, {"01-000", {}, {}}},
                    {nlay("00-000", 1), nlay("00-500", 1), nlay("01-000", 3)});
  openLayers([&](frmStmtLyr& w) {
    EXPECT_EQ(w.cboFrChn->text(), "00-000");
    EXPECT_EQ(w.cboToChn->text(), "01-000");
    EXPECT_EQ(w.cboDigit->text(), "3");
    EXPECT_EQ(w.MSFG->rows(), 6);
    // The total quantity: 500 m x 1 + 500 m x (1 + 3) / 2 = 1500.
    EXPECT_EQ(w.MSFG->textMatrix(5, 5), "1500.0");
    EXPECT_TRUE(w.MSFG->cellFontBold(1, 3));
    EXPECT_EQ(w.MSFG->colWidth(1), 1100);
    w.cboToChn->setText("00-500");
    EXPECT_TRUE(w.cmdShow_Click());
  });
  EXPECT_EQ(readFile(dir / "tm1.tmp"), "00-000\r\n00-500\r\n");
  openLayers([&](frmStmtLyr& w) {
    EXPECT_EQ(w.cboToChn->text(), "00-500") << "the remembered range";
    EXPECT_EQ(w.MSFG->rows(), 5);
    // A second script, for the message that comes up while the window is open.
    forms::ScriptedUi s;
    s.expect("There is no records of Layer");
    w.cboFrChn->setText("05-000");
    w.cboToChn->setText("06-000");
    EXPECT_FALSE(w.cmdShow_Click());
    EXPECT_EQ(w.MSFG->rows(), 5);
  });
  // The range that found nothing is not remembered, so the next opening still has a statement to
  // show.
  EXPECT_EQ(readFile(dir / "tm1.tmp"), "00-000\r\n00-500\r\n");
}

TEST_F(LayerWindow, TheExportIsNamedAfterTheStatementItHolds) {
  dir = openProject("NH8", {{"00-000", {}, {}}, {"00-500", {}, {}}}, {nlay("00-000", 1), nlay("00-500", 1)},
                    "NH4");
  openLayers([&](frmStmtLyr& w) {
    w.cboToChn->setText("09-000");  // changed after the statement, not shown
    forms::ScriptedUi s;
    s.expect("File " + (dir / "LayersQty00-000to00-500.csv").string() + " is Generated");
    w.cmdExp_Click();
    EXPECT_TRUE(w.MSFG->visible());
    EXPECT_FALSE(w.pbr1->visibleFlag());
  });
  // The export writes chainages in kilometres between spaces, so 00-500 becomes " .5 ". The name
  // of the work is in quotes even without a comma in it.
  EXPECT_EQ(readFile(dir / "LayersQty00-000to00-500.csv"),
            "\"Name of Work : NH4\"\r\n"
            "Layers Quantity\r\n"
            "SNo,Chn.,Dist.,GSB,GSB,GSB,\r\n"
            ",,,Area,Mean,Qty.,\r\n"
            "1, 0 ,--,1.0,--,--,\r\n"
            "2, .5 ,500.0,1.0,1.0,500.0,\r\n"
            ",Total,500,,,500.0,\r\n"
            "\r\n");
}

TEST_F(LayerWindow, QuotesAndCommasStayInTheirCellsAndASlashIsRefused) {
  dir = openProject("NH8", {{"00-000", {}, {}}, {"00-500", {}, {}}},
                    {nlay("00-000", 1, "GSB, graded"), nlay("00-500", 1)}, "NH \"4\"");
  openLayers([&](frmStmtLyr& w) {
    forms::ScriptedUi s;
    s.expect("File *");
    w.cmdExp_Click();
    w.cboToChn->setText("00-500/../../x");
    // The To is only compared as text, so the statement accepts this one and the range is
    // remembered with it.
    EXPECT_TRUE(w.cmdShow_Click());
  });
  const std::string text = readFile(dir / "LayersQty00-000to00-500.csv");
  EXPECT_EQ(text.substr(0, 33), "\"Name of Work : NH \"\"4\"\"\"\r\nLayers");
  EXPECT_NE(text.find("SNo,Chn.,Dist.,\"GSB, graded\",\"GSB, graded\",\"GSB, graded\",\r\n"),
            std::string::npos);

  // This opening builds its statement from the remembered range, so the export would now put the
  // slashes into the file name.
  openLayers([&](frmStmtLyr& w) {
    EXPECT_EQ(w.cboToChn->text(), "00-500/../../x");
    forms::ScriptedUi s;
    s.expect("The chainage \"00-500/../../x\" cannot be part of a file name*");
    w.cmdExp_Click();
  });
  // With the slashes taken as folders, the name would lead out of the project folder to this file.
  EXPECT_FALSE(fs::exists(root / "x.csv"));
  EXPECT_FALSE(fs::exists(dir / "LayersQty00-000to00-500"));
}

}  // namespace quantitiestest
