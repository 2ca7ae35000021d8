// The haulage window through the scripted Ui, opened by the statement window's Haulage button on
// a project of four chainages: the lead list and its settings, typing in the grid, Calculate,
// the Lead export and the grid workbook.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sheet/reader.h"
#include "platform/sheet/show.h"
#include "platform/sheet/workbook.h"
#include "roaddesign/quantities/frmhollage.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/haulage.h"
#include "roaddesign/section/project.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;
using namespace quantities::haulcol;

namespace quantitiestest {
namespace {

using Texts = std::vector<std::string>;

// Filling at the ends, cutting in the middle.
std::vector<Section> fourChainages() {
  return {{"02-500", {{"Grl", 100.0f}, {"Frl", 100.5f}, {"LfA", 10.0f}}, {}},
          {"02-520", {{"Grl", 100.0f}, {"Frl", 99.5f}, {"LcA", 10.0f}}, {}},
          {"02-540", {{"Grl", 100.0f}, {"Frl", 99.5f}, {"LcA", 10.0f}}, {}},
          {"02-560", {{"Grl", 100.0f}, {"Frl", 100.5f}, {"LfA", 10.0f}}, {}}};
}

class HaulageWindow : public QuantitiesFixture {
 protected:
  void SetUp() override {
    QuantitiesFixture::SetUp();
    connectHaulageWindow();
    dir = openProject("NH7", fourChainages(), {}, "NH7");
  }
  void TearDown() override {
    road::haulageHooks() = {};
    QuantitiesFixture::TearDown();
  }
  // The statement of the whole road, then Haulage with `use` working on the open window.
  void haulage(forms::ScriptedUi& s, const std::function<void(frmHollage&)>& use) {
    frmStmt& st = forms::get<frmStmt>();
    st.cboFrChn->setText("02-500");
    st.cboToChn->setText("02-560");
    st.cmdShow_Click();
    st.cboToChn->setText("02-540");  // changed after the statement: not the rows' range
    s.onModal<frmHollage>([&](frmHollage& h) {
      use(h);
      h.cmdexit->press();
    });
    st.cmdHollage_Click();
  }
  static Texts headings(const forms::FlexGrid& g) {
    Texts out;
    for (int c = 0; c < g.cols(); ++c) out.push_back(g.textMatrix(0, c));
    return out;
  }
  static Texts list(const frmHollage& h) {
    Texts out;
    for (int i = 0; i < h.lst1->listCount(); ++i) out.push_back(h.lst1->list(i));
    return out;
  }
  fs::path dir;
};

TEST_F(HaulageWindow, OpensOnTheStatementRowsAndKeepsTheLeadListInOrder) {
  forms::ScriptedUi s;
  haulage(s, [&](frmHollage& h) {
    EXPECT_EQ(h.caption(), "Hollage (Lead Statement) ");
    const forms::FlexGrid& g = *h.MSFG;
    ASSERT_EQ(g.cols(), 22);
    EXPECT_EQ(g.textMatrix(0, 14), "50m");
    EXPECT_EQ(g.textMatrix(0, 20), "1000m");
    EXPECT_EQ(g.textMatrix(0, 21), "BarrowPit");
    ASSERT_EQ(g.rows(), 5) << "the four chainages, without the statement's total";
    EXPECT_EQ(rowTexts(g, 1, 0, 2), (Texts{"1", "2.5", "--"}));
    EXPECT_EQ(rowTexts(g, 2, 0, 2), (Texts{"2", "2.52", "20.00"}));

    h.cmdSet->press();
    EXPECT_TRUE(h.f1->visibleFlag());
    forms::sim::typeText(h.txt, "0.1x0");
    EXPECT_EQ(h.txt->text(), "0.10") << "the key filter drops the letter";
    h.cmdAdd->press();
    EXPECT_EQ(list(h), (Texts{"0.05", "0.10", "0.30", "0.50", "1.00"}));
    h.cmdOK->press();
    EXPECT_FALSE(h.f1->visibleFlag());
    EXPECT_EQ(headings(g)[16], "100m");
    EXPECT_EQ(g.cols(), 24);

    // Delete spares the first lead, silently; a deleted lead goes at the next OK.
    h.cmdSet->press();
    h.lst1->setListIndex(0);
    forms::sim::pressKey(h.lst1, forms::key::Delete);
    h.lst1->setListIndex(2);
    forms::sim::pressKey(h.lst1, forms::key::Delete);
    EXPECT_EQ(list(h), (Texts{"0.05", "0.10", "0.50", "1.00"}));
    EXPECT_EQ(g.cols(), 24);
    h.cmdOK->press();
    EXPECT_EQ(h.leads(), (std::vector<int>{50, 100, 500, 1000}));
    EXPECT_EQ(headings(g)[18], "500m");

    // A lead is named with the range it takes, a huge one too.
    const std::string range = "a lead distance (from 0.001 to 10,000 km).";
    for (const std::string& bad : Texts{"", "0", "0.0001", "20000", "-1", std::string(5000, '9')}) {
      h.txt->setText(bad);
      s.expect("Lead Dist in KM.: " + road::quoteForRefusal(bad) + " is not " + range);
      h.cmdAdd->press();
    }
    h.txt->setText(".");
    s.expect("Lead Dist in KM.: \".\" holds no number; it must be " + range);
    h.cmdAdd->press();
    EXPECT_EQ(list(h), (Texts{"0.05", "0.10", "0.50", "1.00"}));
    for (const char* more : {"2", "3", "4", "5", "6", "7"}) {
      h.txt->setText(more);
      h.cmdAdd->press();
    }
    EXPECT_EQ(h.lst1->listCount(), 10);
    EXPECT_EQ(h.lst1->list(9), "7") << "numeric order, not text order";
    h.txt->setText("10");
    s.expect("The statement takes at most 10 lead distances.");
    h.cmdAdd->press();
    EXPECT_TRUE(s.scriptDone());
  });
}

// The settings' OK takes the two percentages only as percentages: one that is none (a run of
// pasted digits, "7,5", "&H1A", above 100) is named with its range, the settings stay open on it
// and Calculate refuses it too.
TEST_F(HaulageWindow, SettingsTakeOnlyPercentages) {
  forms::ScriptedUi s;
  haulage(s, [&](frmHollage& h) {
    const std::string range = "a percentage (from 0 to 100).";
    struct Case {
      forms::TextBox* box;
      std::string text, refusal;
    };
    const Case cases[] = {
        {h.txtSoft, std::string(5000, '9'),
         "Soft Strata %: " + road::quoteForRefusal(std::string(5000, '9')) + " is not " + range},
        {h.txtSoft, "&H1A", "Soft Strata %: \"&H1A\" is not a number; it must be " + range},
        {h.txtSoft, "7,5",
         "Soft Strata %: \"7,5\" is not " + range.substr(0, range.size() - 1) +
             ": use a point for decimals."},
        {h.txtUse, "120", "Useable % From Soft Strata: \"120\" is not " + range},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text.substr(0, 10));
      h.cmdSet->press();
      const std::string kept = c.box->text();
      c.box->setText(c.text);
      s.expect(c.refusal);
      h.cmdOK->press();
      EXPECT_TRUE(h.f1->visibleFlag()) << "the settings stay open";
      EXPECT_EQ(h.focusWidget(), c.box);
      s.expect(c.refusal);
      h.cmdcal->press();
      EXPECT_TRUE(s.scriptDone());
      c.box->setText(kept);
      h.cmdOK->press();
      EXPECT_FALSE(h.f1->visibleFlag());
    }
  });
}

TEST_F(HaulageWindow, TypingCalculatingAndExportingTheLeadStatement) {
  forms::ScriptedUi s;
  haulage(s, [&](frmHollage& h) {
    forms::FlexGridView& g = *h.MSFG;
    const fs::path file = dir / "Lead02-500TO02-560.csv";
    const std::string generated =
        "File " + file.string() +
        " is Generated. You can see this file in Excel by double clicking in window explorer";

    // Before any calculation the export holds the headings and the rows as handed over.
    s.expect(generated);
    h.cmdExport->press();
    EXPECT_TRUE(g.visible());
    EXPECT_FALSE(h.pbr1->visibleFlag());
    std::string text = readFile(file);
    EXPECT_EQ(text.substr(0, 24), "\"Name of Work : NH7\"\r\nCh");
    EXPECT_EQ(text.find("Total"), std::string::npos);
    EXPECT_NE(
        text.find("\r\nChan.,Dist.,CtArea,CtMean,CtQty.,HardSt,SoftSt,Useable,FlArea,FlMean,FlQty.,50m,300m,"
                  "500m,1000m,BarrowPit,\r\n"),
        std::string::npos);

    g.select(2, Useable, 2, Useable);
    forms::sim::typeText(&g, "7x5p");
    EXPECT_EQ(g.textMatrix(2, Useable), "75%");
    g.select(2, CtArea, 2, CtArea);
    const std::string area = g.textMatrix(2, CtArea);
    forms::sim::typeText(&g, "9\b");
    EXPECT_EQ(g.textMatrix(2, CtArea), area.substr(0, area.size() - 1)) << "backspace only";

    s.expect("Hollage Calculations are calculated...");
    h.cmdcal->press();
    EXPECT_FALSE(h.pbr1->visibleFlag());
    ASSERT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(5, Chan), "Total");
    const double soft = std::stod(g.textMatrix(2, SoftSt));
    EXPECT_GT(soft, 0);
    EXPECT_EQ(g.textMatrix(2, Useable), vb::Format(soft * 0.75, "#0.000"));

    // The percent typed stays the row's input: a second run gives the same grid.
    s.expect("Hollage Calculations are calculated...");
    h.cmdcal->press();
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(2, Useable), vb::Format(soft * 0.75, "#0.000"));

    s.expect(generated);
    h.cmdExport->press();
    text = readFile(file);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 7u) << "name, headings, four rows and the total";
    EXPECT_EQ(text.size(), text.rfind("\r\n") + 2) << "nothing after the last line";
    for (size_t i = 1; i < lines.size(); ++i)
      EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 16) << lines[i];
    EXPECT_EQ(lines[6].substr(0, 6), "Total,");
  });
}

// A lead statement kept in a sheet replaces the rows and colours of the statement: numbers as
// "#0.000" (a number typed as text too), other texts ("1,5", "&H1A") as they stand, down to the first row
// without a chainage. A cancelled choice changes nothing and an unreadable file is reported.
TEST_F(HaulageWindow, ReadFromASheetReplacesTheRowsDownToTheFirstEmptyChainage) {
  sheet::Workbook book;
  sheet::Worksheet& ws = book.sheet("Sheet1");
  const std::vector<std::vector<std::string>> cells = {
      {"Chan.", "", "CtArea", "CtMean", "CtQty.", "FlArea", "FlMean", "FlQty."},
      {"2.5", "x", "10", "--", "", "0", "1.5", "133.5284"},
      {"km 2.52", "", "166.91", "12.5", "=1+1", "n/a", "", "0.00999"},
      {"", "", "7"},
      {"2.56", "", "8"}};
  for (size_t r = 0; r < cells.size(); ++r)
    for (size_t c = 0; c < cells[r].size(); ++c)
      ws.cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1).setValue(cells[r][c]);
  ws.cell(3, 4).setText("12.5");  // a number kept as text
  ws.cell(2, 5).setText("1,5");   // texts that are no number as a typed one is: as they stand
  ws.cell(3, 7).setText("&H1A");
  ws.cell(3, 5).setFormula("=C3*2", 333.82);
  ASSERT_TRUE(book.saveAs(dir / "kept.xlsx"));
  fs::path damaged = dir / "damaged.xlsx";
  std::ofstream(damaged) << "not a workbook";

  forms::ScriptedUi s;
  haulage(s, [&](frmHollage& h) {
    forms::FlexGridView& g = *h.MSFG;
    s.expect("Hollage Calculations are calculated...");
    h.cmdcal->press();
    const std::vector<std::string> calculated = rowTexts(g, 2, 0, g.cols() - 1);
    s.answerOpenFile(std::nullopt);
    h.XlPut();
    EXPECT_EQ(rowTexts(g, 2, 0, g.cols() - 1), calculated) << "cancelled";
    s.answerOpenFile(damaged);
    s.expect("Not an .xlsx workbook: " + damaged.string());
    h.XlPut();
    EXPECT_EQ(rowTexts(g, 2, 0, g.cols() - 1), calculated) << "unreadable";

    s.answerOpenFile(dir / "kept.xlsx");
    h.XlPut();
    ASSERT_EQ(g.rows(), 3) << "the headings and the two rows above the empty chainage";
    EXPECT_EQ(g.cols(), 22);
    EXPECT_EQ(g.textMatrix(0, 21), "BarrowPit");
    EXPECT_EQ(rowTexts(g, 1, SrNo, FlQty),
              (Texts{"1", "2.5", "", "10.000", "--", "1,5", "", "", "", "0.000", "1.500", "133.528"}));
    EXPECT_EQ(rowTexts(g, 2, SrNo, FlQty), (Texts{"2", "km 2.52", "", "166.910", "12.500", "333.820", "", "",
                                                  "", "n/a", "&H1A", "0.010"}));
    for (int r = 1; r < g.rows(); ++r)
      for (int c = Dif; c < g.cols(); ++c) {
        EXPECT_EQ(g.textMatrix(r, c), "") << r << "," << c;
        EXPECT_FALSE(g.cellBackColorSet(r, c)) << "no colour of the earlier run: " << r << "," << c;
      }
  });
}

TEST_F(HaulageWindow, GridWorkbookPutsEveryFilledCellBelowTheTitle) {
  forms::ScriptedUi s;
  std::vector<fs::path> opened;
  sheet::Launcher previous = sheet::setLauncher([&](const fs::path& f) {
    opened.push_back(f);
    return true;
  });
  forms::FlexGrid g(3, 28, 1, 1);
  g.setTextMatrix(0, 0, "Chan.");
  g.setTextMatrix(1, 0, "2.52");
  g.setTextMatrix(1, 27, "far");
  g.setTextMatrix(2, 1, "=1+1");
  frmHollage& h = forms::get<frmHollage>();
  s.expect((dir / "Grid1.xlsx").string() + " is written");
  s.expect((dir / "Grid2.xlsx").string() + " is written");
  h.MsfgPrint(g, "Lead Statement of NH7");
  h.MsfgPrint(g, "again");
  sheet::setLauncher(std::move(previous));

  ASSERT_EQ(opened, (std::vector<fs::path>{dir / "Grid1.xlsx", dir / "Grid2.xlsx"}));
  const sheet::SheetData d = sheet::XlsxReader(opened[0]).sheet("Sheet1");
  EXPECT_EQ(d.value("A1").asText(), "Lead Statement of NH7");
  EXPECT_EQ(d.value("A2").asText(), "Chan.");
  EXPECT_EQ(d.value("A3").type, sheet::ValueType::Number);
  EXPECT_EQ(d.value("A3").number, 2.52);
  EXPECT_EQ(d.value("AB3").asText(), "far");
  EXPECT_EQ(d.value("B4").formula, "=1+1") << "typed as the spreadsheet takes it";
  EXPECT_TRUE(d.value("B2").empty());
  EXPECT_EQ(d.lastRow(), 4);
  forms::unload(h);
}

}  // namespace
}  // namespace quantitiestest
