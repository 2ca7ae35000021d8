// The layer windows through the scripted Ui: the layer window over a range, the parameter sheet
// from the record alterations window, and the road-condition codes window from the tools
// window with its grid keys, Save, Exit and Attach.
#include <gtest/gtest.h>

#include <filesystem>

#include "../section/backup_copy.h"
#include "../section/fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/quantities/frmlayerqry.h"
#include "roaddesign/quantities/frmlayers.h"
#include "roaddesign/quantities/frmldata.h"
#include "roaddesign/quantities/layerwindows.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/fieldrange.h"
#include "shared/helpwin/helpwin.h"

using Texts = std::vector<std::string>;

namespace {

// Fixture for the tests below. Set-up builds and connects a small project; a test then fetches a
// window with forms::get, works its controls as a user would, and judges the result from the texts
// on the window and from SQL run on road::DbRoad, so what is stored is checked apart from what is
// shown.
class LayerWindows : public sectiontest::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // The tests count on these three chainages in this order: list index 0 is 02-540, index 1 is
    // 02-560, and the whole road lists three entries.
    open({{"02-540"}, {"02-560"}, {"02-580"}});
    connectLayerWindows();
  }
  // Replaces the current project, so a test can call it again for other rows. Windows are unloaded
  // and the old project closed before the new one is connected; fetch windows after this call, not
  // before it.
  void open(const std::vector<sectiontest::LRow>& rows) {
    // The counter is static, so it runs on across tests and gives each project made in one run of
    // the program its own name: P1, P2 and so on.
    static int made = 0;
    forms::unloadAll();
    road::closeProject();
    dir = makeProject("P" + std::to_string(++made), rows);
    road::PrjPath = dir.string() + "/";
    road::connectProject(road::PrjPath);
  }
  // Gives one text per row with the fields joined by a space and null written as "-", so a null
  // can be told from an empty text, which leaves nothing between its spaces. Rows come as the SQL
  // yields them: add ORDER BY where more than one is expected.
  Texts query(const std::string& sql) {
    Texts out;
    dao::Recordset q = road::DbRoad.openQuery(sql);
    for (; !q.eof(); q.moveNext()) {
      std::string line;
      for (int i = 0; i < static_cast<int>(q.fields().size()); ++i)
        line += (i ? " " : "") + (q.get(i).isNull() ? std::string("-") : q.get(i).toText());
      out.push_back(line);
    }
    return out;
  }
  static Texts listed(const forms::ListBox& l) {
    Texts out;
    for (int i = 0; i < l.listCount(); ++i) out.push_back(l.list(i));
    return out;
  }
  std::filesystem::path dir;
};

// --- the layer window ------------------------------------------------------------------------

TEST_F(LayerWindows, LayerWindowListsTheRangeAndTakeAllAtOnce) {
  forms::ScriptedUi s;
  frmLayerQry& w = forms::get<frmLayerQry>();
  EXPECT_EQ(w.caption(), "Layer Quary");
  EXPECT_EQ(w.cboFrChn->text(), "02-540");
  EXPECT_EQ(w.cboToChn->text(), "02-580");
  EXPECT_EQ(listed(*w.lstChn), (Texts{"02-540", "02-560", "02-580"}));
  // The control arrays count from 0 while the messages count from 1: index 1 here is the "Layer 2"
  // of the refusals tested further down.
  EXPECT_EQ(w.txtLay[1].text(), "B.B.M.");
  EXPECT_EQ(w.txtLyrH[3].text(), "0.150");
  EXPECT_EQ(w.txtLyrH[9].text(), "0.300");
  EXPECT_EQ(w.txtLColor[9].text(), "256");
  EXPECT_FALSE(w.txtLay[0].visibleFlag());
  EXPECT_FALSE(w.cmdRec->enabled() || w.cmdClear->enabled());

  w.cboFrChn->setText("02-560");
  // Setting the text moves no focus, so the test raises the lost-focus event itself to have the
  // range taken.
  w.cboFrChn->onLostFocus();
  EXPECT_EQ(listed(*w.lstChn), (Texts{"02-560", "02-580"}));
  // All overrides the range: 02-540 comes back into the list although From still holds 02-560.
  w.chkAll->setValue(1);
  EXPECT_EQ(listed(*w.lstChn), (Texts{"02-540", "02-560", "02-580"}));
  w.chkAll->setValue(0);
  // From now names a chainage past the last one, 02-580. Two entries remain, the size of the
  // earlier range 02-560 to 02-580, neither none nor the three of All.
  w.cboFrChn->setText("03-000");
  w.cboFrChn->onLostFocus();
  EXPECT_EQ(listed(*w.lstChn).size(), 2u) << "a From beyond the road leaves the list";

  w.chkLayer[1].setValue(1);
  EXPECT_TRUE(w.txtLyrWL[1].visibleFlag() && w.lblArea[1].visibleFlag());
  // The left width is copied to the right one, and the area is both widths times the height: (3.5
  // + 3.5) x 0.075 = 0.525.
  w.txtLyrWL[1].setText("3.5");
  EXPECT_EQ(w.txtLyrWR[1].text(), "3.5");
  EXPECT_EQ(w.lblArea[1].caption(), "0.525");
  // This layer was given no width here, so its area is 0.0 whatever the height.
  w.txtLyrH[9].setText("0.25");
  EXPECT_EQ(w.lblArea[9].caption(), "0.0");
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(LayerWindows, OkWritesTheTickedLayersIntoEveryListedChainage) {
  // 02-560 already has a row and 02-580 has none, so a single OK has to both change a row and add
  // one.
  road::DbRoad.execute(
      "INSERT INTO NLay (Chn, L1n, L2n, L2h, L1Cr) VALUES ('02-560', 'Old', 'Keep', 0.5, 7)");
  forms::ScriptedUi s;
  frmLayerQry& w = forms::get<frmLayerQry>();
  w.cboFrChn->setText("02-560");
  w.cboFrChn->onLostFocus();
  w.chkLayer[1].setValue(1);
  w.txtLyrWL[1].setText("3.5");
  w.txtLColor[1].setText("300");
  w.cmdOK->press();
  EXPECT_TRUE(s.shown().empty());
  EXPECT_TRUE(forms::isLoaded<frmLayerQry>()) << "the window stays open";
  // The ticked layer replaces the name "Old", while the unticked one gets only its False flag and
  // keeps "Keep" and 0.5. The colour 300 typed above is not stored: 7 stays in the old row and the
  // new row has null. 02-540 lies outside the range and gets no row.
  EXPECT_EQ(
      query("SELECT Chn, L0, L1, L1n, L1h, L1wl, L1wr, L1a, L1Cr, L2, L2n, L2h, L1pl FROM NLay ORDER BY Chn"),
      (Texts{"02-560 False True B.B.M. 0.075 3.5 3.5 0.525 7 False Keep 0.5 -",
             "02-580 False True B.B.M. 0.075 3.5 3.5 0.525 - False - - -"}));
}

TEST_F(LayerWindows, DuplicateChainageWritesItsLastMemberOnly) {
  // Makes 02-540 a chainage with two members. The range 02-540 to 02-540 then lists only 02-540X,
  // and OK adds a row for that one alone, even though the test ticks no layer.
  road::DbRoad.execute("INSERT INTO LSect (Chn) VALUES ('02-540X')");
  forms::ScriptedUi s;
  frmLayerQry& w = forms::get<frmLayerQry>();
  w.cboFrChn->setText("02-540");
  w.cboToChn->setText("02-540");
  w.cboToChn->onLostFocus();
  EXPECT_EQ(listed(*w.lstChn), (Texts{"02-540X"}));
  w.cmdOK->press();
  EXPECT_EQ(query("SELECT Chn FROM NLay"), (Texts{"02-540X"}));
}

TEST_F(LayerWindows, TooLongANameChangesNoChainage) {
  forms::ScriptedUi s;
  frmLayerQry& w = forms::get<frmLayerQry>();
  w.chkLayer[0].setValue(1);
  w.txtLay[0].setText(std::string(51, 'n'));
  // The wording is left open here; what counts is that one message appears for the three listed
  // chainages, not one for each, and that none of them gets a row.
  s.expect("*");
  w.cmdOK->press();
  EXPECT_EQ(s.shown().size(), 1u);
  EXPECT_TRUE(query("SELECT Chn FROM NLay").empty());
}

// OK writes every box of a ticked layer into every listed chainage: a box that is no number by the
// one rule is refused by its layer and box, nothing is written and the keys go to that box; a run
// of pasted digits in a box the area is worked out from is named with its range, not a bare
// "Overflow".
TEST_F(LayerWindows, OkRefusesABoxThatIsNoNumberAndWritesNothing) {
  // A stored row gives the comparison something to lose: a write to 02-560 before the refusal
  // would show up against this height, and a row added for another chainage would show up too.
  road::DbRoad.execute("INSERT INTO NLay (Chn, L1h) VALUES ('02-560', 0.5)");
  const Texts before = query("SELECT Chn, L1, L1h, L1wl, L1Cr FROM NLay ORDER BY Chn");
  frmLayerQry& w = forms::get<frmLayerQry>();
  w.show();
  w.chkLayer[1].setValue(1);
  struct Case {
    forms::TextBox* box;
    const char* text;
    std::string refusal;
  };
  // The texts are a decimal comma, a hexadecimal number in Basic notation and a value above the
  // largest single-precision number (1e39 against about 3.4E+38). The range named depends on the
  // box: height has limits in metres, colour and width only the limit of storage.
  const Case cases[] = {
      {&w.txtLyrH[1], "3,75",
       "Layer 2, Height: \"3,75\" is not a depth or height (from -10,000 to 10,000 m): "
       "use a point for decimals."},
      {&w.txtLyrH[1], "&H1A",
       "Layer 2, Height: \"&H1A\" is not a number; it must be a depth or height (from "
       "-10,000 to 10,000 m)."},
      {&w.txtLColor[1], "&H1A",
       "Layer 2, Color: \"&H1A\" is not a number; it must be a number the project can "
       "store (at most 3.4E+38 either way)."},
      {&w.txtLyrWR[1], "1e39",
       "Layer 2, Right: \"1e39\" is not a number the project can store (at most "
       "3.4E+38 either way)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new script for each case ties scriptDone() to that case's own refusal.
    forms::ScriptedUi s;
    const std::string kept = c.box->text();
    c.box->setText(c.text);
    s.expect(c.refusal + " Nothing was changed.");
    // The focus is put on OK first, so finding it on the refused box afterwards proves that the
    // window moved it there.
    w.cmdOK->setFocus();
    w.cmdOK->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(query("SELECT Chn, L1, L1h, L1wl, L1Cr FROM NLay ORDER BY Chn"), before);
    EXPECT_EQ(w.focusWidget(), c.box) << "the keys are on the refused box";
    // The good text goes back so that the next case has a single bad box; otherwise the earlier
    // one could be refused in its place.
    c.box->setText(kept);
  }

  forms::ScriptedUi s;
  const std::string digits(5000, '9');
  // This refusal is expected before the text is set and without pressing OK: changing the height
  // works out the area at once. Nothing was about to be written, so the message lacks the "Nothing
  // was changed." ending.
  s.expect("Layer 2, Height: " + road::quoteForRefusal(digits) +
           " is not a depth or height (from -10,000 to 10,000 m).");
  w.txtLyrH[1].setText(digits);
  EXPECT_TRUE(s.scriptDone());
}

// --- the parameter sheet ------------------------------------------------------------------------

TEST_F(LayerWindows, ParameterSheetFromTheRecordsButton) {
  // The suffixed chainage is put in first to show that the sheet sorts: 00-500 must come out above
  // 00-500X. With 00-511 to 00-520 that makes twelve rows.
  std::vector<sectiontest::LRow> rows{{"00-500X"}, {"00-500"}};
  for (int i = 1; i <= 10; ++i) rows.push_back({"00-5" + std::to_string(10 + i)});
  open(rows);
  // Only 00-500 gets values; the other eleven rows keep fields without a value, which must load as
  // blanks.
  road::DbRoad.execute("UPDATE LSect SET LRW = 5.5, LCamW = 3.75, SElev = 'L', Wc = 1 WHERE Chn = '00-500'");
  forms::ScriptedUi s;
  frmQuery& q = forms::get<frmQuery>();
  ASSERT_TRUE(q.cmdRec->enabled());
  // These checks run inside cmdRec->press() below, while the sheet is open, and w.close() lets
  // that call return.
  s.onModal<frmLData>([&](frmLData& w) {
    const forms::FlexGrid& g = *w.MSFG;
    EXPECT_EQ(w.caption(), "Data in Excel Format");
    EXPECT_EQ(g.rows(), 2 + 12) << "every row loads, also with fields without a value";
    EXPECT_EQ(g.textMatrix(0, 3), "Shoulder");
    EXPECT_EQ(g.textMatrix(1, 3), "Left");
    EXPECT_EQ(g.textMatrix(1, 9), "SElev");
    EXPECT_EQ(g.mergedRange(0, 3), (forms::CellRange{0, 3, 0, 4}));
    EXPECT_EQ(g.mergedRange(0, 20), (forms::CellRange{0, 20, 1, 20}));
    EXPECT_EQ(g.textMatrix(2, 0), "00-500");
    EXPECT_EQ(g.textMatrix(3, 0), "00-500X");
    // The left shoulder is the road width less the carriageway part: 5.5 - 3.75 = 1.75.
    EXPECT_EQ(g.textMatrix(2, 3), "1.75");
    EXPECT_EQ(g.textMatrix(2, 9), "Left");
    EXPECT_EQ(g.textMatrix(2, 20), "Yes");
    EXPECT_EQ(g.textMatrix(3, 3), "");
    EXPECT_EQ(g.textMatrix(3, 20), "No");
    // Equal neighbours in a column merge: rows 3 to 13 are blank here, while row 2 holds "Left"
    // and stays apart.
    EXPECT_EQ(g.mergedRange(3, 9), (forms::CellRange{3, 9, 13, 9})) << "eleven rows without super-elevation";
    EXPECT_EQ(g.colWidth(0), 1000);
    EXPECT_EQ(g.colWidth(5), 650);
    EXPECT_TRUE(q.pbr1->isHidden());
    w.close();
  });
  q.cmdRec->press();
  // Also proves that the handler ran; had the sheet not opened, the checks inside it would have
  // been skipped without a failure.
  EXPECT_EQ(s.modals(), (Texts{"frmLData"}));
}

// A backup copied over the project file while the record alterations window has the layer window
// open: the layer window's change is refused and says so once. The main window's reload after the
// record alterations window meets the same refusal and does not say it again; the section it
// showed is cleared all the same.
TEST_F(LayerWindows, ALayerChangeTheReplacedFileRefusesIsNotSaidAgainByTheMainWindowsReload) {
  connectQueryWindow();
  forms::ScriptedUi s;
  frmMain& m = forms::get<frmMain>();
  ASSERT_TRUE(m.openProject(dir.string()));
  m.lstChn->setListIndex(1);
  m.lstChn_DblClick();
  ASSERT_EQ(m.txtChn->text(), "02-560");
  const std::filesystem::path file = dir / "Road.mdb";
  const std::string backup = sectiontest::olderBackup(road::DbRoad, file, "02-580");
  // The handlers nest: the menu opens the record alterations window, whose Layer button opens this
  // one. The file is replaced while the project is still connected, just before OK tries to write.
  s.onModal<frmLayerQry>([&](frmLayerQry& w) {
    sectiontest::copyOverInPlace(file, backup);
    w.chkLayer[1].setValue(1);
    w.cmdOK->press();
    w.close();
  });
  s.onModal<frmQuery>([](frmQuery& q) {
    q.cmdLayer->press();
    q.close();
  });
  // Expected once only, though two steps meet the refusal: the layer window's write and the main
  // window's reload.
  s.expect(sectiontest::kReplacedRefusal);
  m.mnuQry->trigger();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(s.shown(), Texts{sectiontest::kReplacedRefusal});
  EXPECT_EQ(m.txtChn->text(), "") << "nothing of the section stays under a name that did not load";
  EXPECT_EQ(sectiontest::bytesSeenOutside(file), backup) << "the backup is in place, written over by nothing";
}

// --- the road-condition codes ------------------------------------------------------------------

class CodesWindow : public LayerWindows {
 protected:
  // Hands the character straight to the grid's key handler, so the tests cover what the window
  // does with a key and not how the key reaches it.
  void key(frmLayers& w, int ascii) { w.MSFG_KeyPress(ascii); }
  void type(frmLayers& w, const std::string& text) {
    // The cast keeps characters above 127 from turning negative where char is signed.
    for (char c : text) key(w, static_cast<unsigned char>(c));
  }
  void at(frmLayers& w, int row, int col) {
    w.MSFG->setRow(row);
    w.MSFG->setCol(col);
  }
  // Reads the rows of every Tno, not just those the window edits, so a save that touched another
  // set would show.
  Texts codes() { return query("SELECT Tno, Sno, Chn, Code, Remk, RemNum FROM Othr ORDER BY Tno, Sno"); }
};

TEST_F(CodesWindow, OpensFromTheToolsWindowAndTypesSavesAndWritesTheCases) {
  forms::ScriptedUi s;
  s.onModal<frmLayers>([&](frmLayers& w) {
    const forms::FlexGrid& g = *w.MSFG;
    EXPECT_EQ(g.rows(), 2);
    EXPECT_EQ(g.textMatrix(1, 0), "1");
    EXPECT_EQ(g.textMatrix(0, 3), "Perticular");
    EXPECT_EQ(w.MSFG2->textMatrix(4, 1), "WBM Bad Det./Murumi/Excavation/New");
    EXPECT_TRUE(w.ff2->visibleFlag() && !w.ff1->visibleFlag());
    EXPECT_FALSE(w.MSFG->isEnabled() || w.txtG[0].isEnabled());
    EXPECT_FALSE(w.cmdExport->enabled());

    w.cmdEdit->press();
    EXPECT_TRUE(w.ff1->visibleFlag() && w.MSFG->isEnabled());
    EXPECT_EQ(g.textMatrix(1, 1), "02-540") << "an empty single row takes the first chainage";
    at(w, 1, 2);
    // The letter is dropped, and Enter looks up code 8, fills in its remark and moves on to column
    // 4.
    type(w, "8a\r");
    EXPECT_EQ(g.textMatrix(1, 2), "8");
    EXPECT_EQ(g.textMatrix(1, 3), " New Alignment");
    EXPECT_EQ(g.textMatrix(1, 4), "New Alignment");
    EXPECT_EQ(g.col(), 4);
    // Enter in the last column of the last row adds a numbered row and goes to its chainage.
    key(w, '\r');
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.textMatrix(2, 0), "2");
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), 1);
    // The x is dropped and 2.7 is taken as code 2, which brings the remark and the height 150.
    type(w, "x2-560\r2.7\r");
    EXPECT_EQ(g.textMatrix(2, 1), "2-560");
    EXPECT_EQ(g.textMatrix(2, 3), " Case - B");
    EXPECT_EQ(g.textMatrix(2, 4), "150");
    // Codes run from 1 to 8, so these are the values just outside at either end and an empty cell.
    // The cursor stays on the code each time.
    for (const char* bad : {"0", "9", ""}) {
      at(w, 2, 2);
      w.MSFG->setText(bad);
      s.expect("Code is not Correct");
      key(w, '\r');
      EXPECT_EQ(g.col(), 2);
    }
    w.MSFG->setText("2");
    key(w, '\b');
    EXPECT_EQ(g.text(), "");
    w.MSFG->setText("2");
    int k = forms::key::F12;
    w.MSFG_KeyDown(k, 0);
    w.MSFG_KeyDown(k, 0);
    EXPECT_EQ(w.MSFG->fontSize(), 12);
    w.MSFG_KeyDown(k, 0);
    EXPECT_EQ(w.MSFG->fontSize(), 8.25);

    w.cmdSave->press();
    EXPECT_TRUE(w.ff2->visibleFlag());
    // What is stored differs from what was typed: 2-560 becomes 02-560, and the height text "New
    // Alignment" becomes 0.
    EXPECT_EQ(codes(), (Texts{"1 1 02-540 8  New Alignment 0", "1 2 02-560 2  Case - B 150"}));

    // Changed after Save, so the new height can reach the case file only through Exit.
    w.txtG[1].setText("160");
    w.cmdExit->press();
  });
  forms::get<frmTools>().cmdLayers->press();
  EXPECT_EQ(s.modals(), (Texts{"frmLayers"}));
  // One line for each of the seven cases, codes 1 to 7, with the changed 160 second; code 8 has no
  // height of its own.
  EXPECT_EQ(readFile(home / kCaseFileName),
            std::string(kCaseFileTitle) + "\r\n75\r\n160\r\n250\r\n325\r\n475\r\n625\r\n825\r\n");
}

TEST_F(CodesWindow, SaveRefusedOrFailedKeepsTheStoredRows) {
  road::DbRoad.execute(
      "INSERT INTO Othr (Tno, Sno, Chn, Code, Remk, RemNum) VALUES (1, 1, '02-540', 3, ' Case - C', 250)");
  // A row of another Tno, which the window's grid does not show and a save must leave alone.
  road::DbRoad.execute(
      "INSERT INTO Othr (Tno, Sno, Chn, Code, Remk, RemNum) VALUES (2, 1, '02-560', 1, 'culvert', 0)");
  const Texts before = codes();
  forms::ScriptedUi s;
  frmLayers& w = forms::get<frmLayers>();
  EXPECT_EQ(w.MSFG->textMatrix(1, 1), "02-540");
  w.MSFG->setTextMatrix(1, 1, "02-550");
  w.cmdEdit->press();
  EXPECT_EQ(w.MSFG->textMatrix(1, 1), "02-550") << "a typed chainage stays";
  // Begins with a valid code, so reading only the leading number would let it through as 1.
  w.MSFG->setTextMatrix(1, 2, "1-2");
  s.expect("Row 1: the code must be 1 to 8. Nothing has been saved.");
  w.cmdSave->press();
  EXPECT_EQ(codes(), before);
  // A code or height that is a number and more is not the number it begins with.
  w.MSFG->setTextMatrix(1, 2, "&H5");
  s.expect("Row 1: the code must be 1 to 8. Nothing has been saved.");
  w.cmdSave->press();
  w.MSFG->setTextMatrix(1, 2, "1");
  const std::string height = w.MSFG->textMatrix(1, 4);
  w.MSFG->setTextMatrix(1, 4, "7,5");
  s.expect(
      "Row 1, Height: \"7,5\" is not a number the project can store (at most 3.4E+38 either way): use a "
      "point for decimals. Nothing has been saved.");
  w.cmdSave->press();
  EXPECT_EQ(codes(), before);
  w.MSFG->setTextMatrix(1, 4, height);

  w.MSFG->setTextMatrix(1, 2, "1");
  // The trigger makes the database itself refuse the insert, after the window's own checks have
  // passed. ABORT undoes just the failing statement, so the save has to take back whatever it did
  // before it for the stored rows to match.
  road::DbRoad.execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON Othr BEGIN SELECT RAISE(ABORT, 'refused'); END");
  s.expect("refused");
  w.cmdSave->press();
  EXPECT_EQ(codes(), before);
  EXPECT_TRUE(w.ff1->visibleFlag()) << "still editing";
}

TEST_F(CodesWindow, AttachSetsFormationLevelsAndCrustFromTheStoredCodes) {
  road::DbRoad.execute("UPDATE LSect SET Grl = 100, Frl = 99");
  // Attach works from the rows with Tno 1; this one, with its 500, must count for nothing, hence
  // the message below.
  road::DbRoad.execute("INSERT INTO Othr (Tno, Sno, Chn, RemNum) VALUES (2, 1, '02-540', 500)");
  for (const char* c : {"02-540", "02-580"})
    road::DbRoad.execute("INSERT INTO CSect (Chn, Side, Oft, Grl, Frl) VALUES (?, 'C', 0, 101, 0)", {c});
  // A reading at the left, not the centre: its level has to stay 0 after Attach.
  road::DbRoad.execute("INSERT INTO CSect (Chn, Side, Oft, Grl, Frl) VALUES ('02-560', 'L', 5, 102, 0)");
  forms::ScriptedUi s;
  // The main window shows 02-540; Attach loads it again with its new levels.
  frmMain& m = forms::get<frmMain>();
  ASSERT_TRUE(m.openProject(dir.string()));
  m.lstChn->setListIndex(0);
  m.lstChn_DblClick();
  EXPECT_EQ(m.MSFG->textMatrix(1, 3), "");
  frmLayers& w = forms::get<frmLayers>();
  s.expect("There is no any Records saved...");
  w.cmdAttach->press();
  EXPECT_EQ(query("SELECT Frl FROM LSect WHERE Frl <> 99").size(), 0u);

  road::DbRoad.execute("INSERT INTO Othr (Tno, Sno, Chn, RemNum) VALUES (1, 1, '02-540', 150)");
  road::DbRoad.execute("INSERT INTO Othr (Tno, Sno, Chn, RemNum) VALUES (1, 2, '02-560', 325)");
  w.cmdAttach->press();
  // The level is the ground level plus the crust in millimetres: 100 + 150 / 1000 = 100.15. 02-580
  // has no code and takes the 325 of the last coded chainage before it.
  EXPECT_EQ(query("SELECT Chn, Frl, Lyr FROM LSect ORDER BY Chn"),
            (Texts{"02-540 100.15 150", "02-560 100.325 325", "02-580 100.325 325"}));
  EXPECT_EQ(query("SELECT Chn, Side, Frl FROM CSect ORDER BY Chn"),
            (Texts{"02-540 C 101.15", "02-560 L 0", "02-580 C 101.325"}));
  EXPECT_EQ(s.shown(), Texts{"There is no any Records saved..."});
  // The test does not touch the main window after Attach, so the new level, 101 + 0.15, shows that
  // it was loaded again.
  EXPECT_EQ(m.MSFG->textMatrix(1, 3), "101.15");
}

// A crust on a ground level at the edge of the level range would give a formation level no road
// has: the level is refused with its chainage, and no level is attached anywhere.
TEST_F(CodesWindow, AttachThatWouldGiveALevelBeyondTheLevelRangeAttachesNothing) {
  road::DbRoad.execute("UPDATE LSect SET Grl = 100, Frl = 99");
  for (const char* c : {"02-540", "02-580"})
    road::DbRoad.execute("INSERT INTO CSect (Chn, Side, Oft, Grl, Frl) VALUES (?, 'C', 0, 101, 0)", {c});
  // The single code carries on to the chainages after it, so 02-560 and 02-580 get 150 too, and
  // 9999.9 + 0.15 = 10000.05 passes the upper limit of 10,000.
  road::DbRoad.execute("INSERT INTO Othr (Tno, Sno, Chn, RemNum) VALUES (1, 1, '02-540', 150)");
  struct Case {
    const char* sql;
    std::string refusal;
  } cases[] = {
      {"UPDATE LSect SET Grl = 9999.9 WHERE Chn = '02-560'",
       "Chainage 02-560, F.R.L.: \"10000.05\" is not a level (from -10,000 to 10,000 m). No level was "
       "attached."},
      {"UPDATE CSect SET Grl = 9999.9 WHERE Chn = '02-580'",
       "Chainage 02-580, F.R.L. at Center: \"10000.05\" is not a level (from -10,000 to 10,000 m). No level "
       "was attached."},
  };
  forms::ScriptedUi s;
  frmLayers& w = forms::get<frmLayers>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Ground levels are reset first, or the 9999.9 of the previous case would still be refused.
    road::DbRoad.execute("UPDATE LSect SET Grl = 100");
    road::DbRoad.execute("UPDATE CSect SET Grl = 101");
    road::DbRoad.execute(c.sql);
    // Both tables are compared: in the second case the chainage levels are all in range and only a
    // centre reading fails, yet neither table may change.
    const Texts before = query("SELECT Chn, Frl, Lyr FROM LSect ORDER BY Chn"),
                readings = query("SELECT Chn, Frl FROM CSect ORDER BY Chn");
    s.expect(c.refusal);
    w.cmdAttach->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(query("SELECT Chn, Frl, Lyr FROM LSect ORDER BY Chn"), before);
    EXPECT_EQ(query("SELECT Chn, Frl FROM CSect ORDER BY Chn"), readings);
  }
}

}  // namespace
