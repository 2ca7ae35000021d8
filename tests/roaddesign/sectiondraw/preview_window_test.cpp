// The preview window through the main window and the scripted Ui: opening it, the settings file,
// zoom and origin, the ground segments on the picture, stepping through the chainages, Check
// and Save.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>

#include "../section/check_fixture.h"
#include "platform/forms/keys.h"
#include "platform/forms/printing.h"
#include "platform/forms/qtui.h"
#include "platform/sys/sys.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/sectiondraw/frmprview.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;

namespace {

using namespace sectiontest;

const std::vector<Row> kSection = {{"Centr", "0", "100.5", "100.7"},
                                   {"Left", "3", "100.4", ""},
                                   {"Left", "6", "100.2", ""},
                                   {"Right", "4", "100.2", ""}};

class PreviewWindow : public CheckWindow {
 protected:
  void SetUp() override {
    CheckWindow::SetUp();
    connectPreviewWindow();
  }
  void TearDown() override {
    frmMain::previewWindowHook() = nullptr;
    CheckWindow::TearDown();
  }

  // The main window on a project with these chainages, the first loaded, kSection in its grid.
  frmMain& open(const std::vector<LRow>& chainages = {{"00-000"}}) {
    fs_ = makeProject("P", chainages);
    forms::ScriptedUi s;
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(fs_.string()));
    typeSection(w, kSection);
    w.txtDtm->setText("99");
    return w;
  }

  // Runs `f` on the preview opened from the main window, then closes it.
  void preview(frmMain& w, const std::function<void(frmPrview&)>& f) {
    forms::ScriptedUi s;
    s.onModal<frmPrview>([&](frmPrview& p) {
      f(p);
      if (forms::isLoaded<frmPrview>()) p.cmdClose->press();
    });
    int key = 'p';
    w.MSFG_KeyPress(key);
  }

  fs::path settingsFile() const { return program / "Prv.ini"; }

  // Whether the project holds the chainage.
  bool storedChainage(const std::string& chn) {
    dao::Database db = openDb(fs_);
    dao::Recordset rs = db.openQuery("SELECT Chn FROM LSect WHERE Chn = ?", {dao::Value(chn)});
    return !rs.eof();
  }

  // The stored chainages a step loads get their centre reading from their LSect row: a ground
  // level there, so that the sheet has a ground to draw.
  void groundAtTheCentres() {
    dao::Database db = openDb(fs_);
    db.execute("UPDATE LSect SET Grl = 100.5, Frl = 100.7");
  }
};

TEST_F(PreviewWindow, GridKeyAndRightButtonOpenThePreview) {
  frmMain& w = open();
  for (bool editing : {false, true}) {
    if (editing) w.Enb();
    for (int key : {'p', 'P'}) {
      forms::ScriptedUi s;
      s.onModal<frmPrview>([](frmPrview& p) {
        EXPECT_EQ(p.caption(), "Preview");
        p.cmdClose->press();
      });
      w.MSFG_KeyPress(key);
      EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmPrview"}));
    }
  }
  forms::ScriptedUi s;
  s.onModal<frmPrview>([](frmPrview& p) { p.cmdClose->press(); });
  w.MSFG_MouseUp(1, 0, 10, 10);
  EXPECT_TRUE(s.modals().empty()) << "the left button opens nothing";
  w.MSFG_MouseUp(2, 0, 10, 10);
  EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmPrview"}));
  EXPECT_TRUE(w.MSFG->visibleFlag());
}

TEST_F(PreviewWindow, BackgroundSettingIsReadAndWrittenByClose) {
  struct Case {
    std::optional<std::string> file;
    int background;
  };
  const Case cases[] = {{std::nullopt, 1}, {"pelorin\r\n", 1}, {"Pelorin \r\n", 1}, {"", 1},
                        {"Dovesk\r\n", 1}, {"Pelorin\r\n", 0}, {"Pelorin\n", 0},    {"Pelorin", 0}};
  frmMain& w = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.value_or("(none)"));
    fs::remove(settingsFile());
    if (c.file) writeFile(settingsFile(), *c.file);
    preview(w, [&](frmPrview& p) {
      EXPECT_EQ(p.chkBKG->value(), c.background);
      EXPECT_EQ(p.chkUPto->visibleFlag(), c.background == 1);
    });
    // Close writes the file whether or not anything changed.
    EXPECT_EQ(readFile(settingsFile()), c.background ? "Dovesk\r\n" : "Pelorin\r\n");
  }
  preview(w, [](frmPrview& p) { p.chkBKG->setValue(1); });
  EXPECT_EQ(readFile(settingsFile()), "Dovesk\r\n");
  // "P" typed in the background box closes the window as Close does.
  forms::ScriptedUi s;
  s.onModal<frmPrview>([](frmPrview& p) {
    p.chkBKG->setValue(0);
    int key = 'P';
    p.chkBKG->onKeyPress(key);
    EXPECT_FALSE(forms::isLoaded<frmPrview>());
  });
  int key = 'p';
  w.MSFG_KeyPress(key);
  EXPECT_EQ(readFile(settingsFile()), "Pelorin\r\n");
}

TEST_F(PreviewWindow, ZoomScalesPictureAndFontWithinLimits) {
  frmMain& w = open();
  preview(w, [](frmPrview& p) {
    const float w0 = p.picWidth(), h0 = p.picHeight();
    float expectW = w0, expectF = 7;
    for (int i = 0; i < 10; ++i) {
      p.cmdP->press();
      expectW *= 1.1f;
      expectF *= 1.1f;
    }
    EXPECT_EQ(p.picWidth(), expectW);
    EXPECT_EQ(p.PrvFnt, expectF);
    EXPECT_NEAR(p.picWidth() / w0, 2.594, 0.001);
    EXPECT_EQ(p.pic->width(), std::lround(expectW));
    EXPECT_NEAR(p.CmUnit, std::min(p.picWidth() / 30.0, p.picHeight() / 22.7), 0.05)
        << "the sheet follows the picture";
    p.cmdM->press();
    p.cmdP->press();
    EXPECT_NEAR(p.picWidth(), expectW, 0.01);

    // At the smaller limit the button changes neither the picture nor the font (the limits
    // themselves, both ways, are the engine's table: a 12,000-unit picture is slow to paint).
    p.cmdO->press();  // the viewport's size
    for (int i = 0; i < 40 && p.picWidth() / 1.1f >= 200; ++i) p.cmdM->press();
    const float smallest = p.picWidth(), font = p.PrvFnt;
    p.cmdM->press();
    EXPECT_EQ(p.picWidth(), smallest);
    EXPECT_EQ(p.PrvFnt, font);
    EXPECT_GE(std::max(p.picWidth(), p.picHeight()), 200);
    (void)h0;

    // Origin: the viewport's size at its corner, with the tiny font until the next zoom.
    p.pic->move(-40, -70);
    p.cmdO->press();
    EXPECT_EQ(p.pic->size(), p.pic2->size());
    EXPECT_EQ(p.pic->pos(), QPoint(0, 0));
    EXPECT_EQ(p.PrvFnt, 0.25f);
  });
}

TEST_F(PreviewWindow, SegmentsOnThePictureAreThoseOfTheLastDrawing) {
  frmMain& w = open();
  preview(w, [&](frmPrview& p) {
    ASSERT_EQ(p.pic->lines().size(), 3u);
    EXPECT_EQ(p.pic->lines()[0]->tag, "L6,1.2,L3,1.4");
    EXPECT_EQ(p.pic->lines()[2]->tag, "R0,1.5,R4,1.2");
    EXPECT_EQ(p.PrvDtm, 99);
    // A smaller section drawn next: only its own segments remain.
    typeSection(w, {{"Centr", "0", "100", ""}, {"Right", "2", "100.5", ""}});
    p.chkUPto->setValue(0);  // redraws
    ASSERT_EQ(p.pic->lines().size(), 1u);
    EXPECT_EQ(p.pic->lines()[0]->tag, "R0,1,R2,1.5");
    EXPECT_TRUE(w.MSFG->visibleFlag());
    EXPECT_EQ(w.MSFG->row(), 2);
    EXPECT_EQ(w.MSFG->col(), 6);
  });
}

TEST_F(PreviewWindow, ZeroScaleIsReportedAndTheScaleBoxLeftAlone) {
  frmMain& w = open();
  w.cboScale->setText("0");
  forms::ScriptedUi s;
  s.expect("Division by zero");
  s.onModal<frmPrview>([](frmPrview& p) {
    EXPECT_TRUE(p.pic->lines().empty());
    p.cmdClose->press();
  });
  int key = 'p';
  w.MSFG_KeyPress(key);
  EXPECT_EQ(w.cboScale->text(), "0");
}

TEST_F(PreviewWindow, NoAreaDisplayRecordsEveryDrawing) {
  frmMain& w = open();
  w.txtChn->setText("00-000");
  w.optArea[3].setValue(true);
  preview(w, [](frmPrview& p) { p.cmdP->press(); });
  EXPECT_EQ(readFile(fs_ / "Area.txt"), "Chn = 00-000\r\nChn = 00-000\r\n");
}

TEST_F(PreviewWindow, ChainageStepsStopAtTheEndsOfTheList) {
  frmMain& w = open({{"00-000"}, {"00-020"}, {"00-040"}});
  groundAtTheCentres();
  auto step = [](frmPrview& p, int key) { p.pic_KeyDown(key, 0); };
  preview(w, [&](frmPrview& p) {
    w.lstChn->setListIndex(0);
    {
      forms::ScriptedUi s;
      s.expect("This 1st Section");
      step(p, forms::key::PageDown);
    }
    EXPECT_EQ(w.lstChn->listIndex(), 0);
    {
      forms::ScriptedUi s;
      step(p, forms::key::PageUp);
      step(p, forms::key::PageUp);
      s.expect("This Last Section");
      step(p, forms::key::PageUp);
    }
    EXPECT_EQ(w.lstChn->listIndex(), 2);
    EXPECT_EQ(w.txtChn->text(), "00-040");
    w.lstChn->setListIndex(-1);
    {
      forms::ScriptedUi s;
      s.expect("This 1st Section");
      step(p, forms::key::PageDown);
      step(p, forms::key::PageUp);
    }
    EXPECT_EQ(w.lstChn->listIndex(), 0);
    EXPECT_EQ(w.txtChn->text(), "00-000");
  });
}

// A chainage stepped to whose centre has no ground level (here none of its readings has one)
// is not drawn on the datum line: the sheet stays empty and says why.
TEST_F(PreviewWindow, AStepToASectionWithoutGroundLeavesTheSheetEmpty) {
  frmMain& w = open({{"00-000"}, {"00-020"}});
  preview(w, [&](frmPrview& p) {
    EXPECT_FALSE(p.pic->lines().empty()) << "the section typed has its ground line";
    w.lstChn->setListIndex(0);
    forms::ScriptedUi s;
    s.expect(
        "Row 1, G.R.L.: the centre reading has no ground level; type its ground level. The section is "
        "not previewed.");
    int key = forms::key::PageUp;
    p.pic_KeyDown(key, 0);
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(w.txtChn->text(), "00-020");
    EXPECT_TRUE(p.pic->lines().empty());
  });
}

// A level typed far beyond any real level (its decimal point missed) or a datum pasted far below
// the ground would lay out a label for every metre between them: the right button refuses the
// preview at once, naming the cell (the grid's current cell on it) or the box. In the open window
// a zoom, or a step to a stored section holding such a level, leaves the sheet empty with the same
// refusal; the window stays open and draws the section again once it is sound. The grid keeps
// what was typed.
TEST_F(PreviewWindow, ALevelOrDatumNoRoadHasIsRefusedAndTheWindowStaysUsable) {
  frmMain& w = open({{"00-000"}, {"00-020"}});
  const std::string rule = " is not a level (from -10,000 to 10,000 m).";
  struct Slip {
    int row, col;  // the grid cell typed into, or row 0 for the datum box
    const char* text;
    std::string refusal;
  };
  const Slip slips[] = {{1, 3, "5569271", "Row 1, F.R.L.: \"5569271\"" + rule},
                        {2, 2, "55692710", "Row 2, G.R.L.: \"55692710\"" + rule},
                        {0, 0, "-5000000", "Datum: \"-5000000\"" + rule}};
  auto type = [&](const Slip& slip, const char* text) {
    if (slip.row == 0)
      w.txtDtm->setText(text);
    else
      w.MSFG->setTextMatrix(slip.row, slip.col, text);
  };
  auto typed = [&](const Slip& slip) {
    return slip.row == 0 ? w.txtDtm->text() : w.MSFG->textMatrix(slip.row, slip.col);
  };
  for (const Slip& slip : slips) {
    SCOPED_TRACE(slip.text);
    const std::string sound = typed(slip);
    type(slip, slip.text);
    {
      forms::ScriptedUi s;
      s.expect(slip.refusal + " The section is not previewed.");
      w.MSFG_MouseUp(2, 0, 10, 10);
      EXPECT_TRUE(s.scriptDone());
      EXPECT_TRUE(s.modals().empty());
    }
    if (slip.row > 0) {
      EXPECT_EQ(w.MSFG->row(), slip.row);
      EXPECT_EQ(w.MSFG->col(), slip.col);
    }
    EXPECT_EQ(typed(slip), slip.text);
    type(slip, sound.c_str());

    preview(w, [&](frmPrview& p) {
      ASSERT_FALSE(p.pic->lines().empty());
      type(slip, slip.text);
      {
        forms::ScriptedUi s;
        s.expect(slip.refusal + " The section is not previewed.");
        p.cmdP->press();
        EXPECT_TRUE(s.scriptDone());
      }
      EXPECT_TRUE(p.sheet().ops.empty());
      EXPECT_TRUE(p.pic->lines().empty());
      EXPECT_TRUE(forms::isLoaded<frmPrview>());
      EXPECT_EQ(typed(slip), slip.text);
      type(slip, sound.c_str());
      {
        forms::ScriptedUi s;
        p.cmdM->press();
        EXPECT_TRUE(s.shown().empty());
      }
      EXPECT_FALSE(p.pic->lines().empty()) << "drawn again";
    });
  }

  // A stored section holding such a level, stepped to.
  {
    dao::Database db = openDb(fs_);
    db.execute("UPDATE LSect SET Grl = 100.5, Frl = 100.7");
    db.execute("UPDATE LSect SET Frl = 5569271 WHERE Chn = '00-020'");
  }
  preview(w, [&](frmPrview& p) {
    w.lstChn->setListIndex(0);
    forms::ScriptedUi s;
    s.expect("Row 1, F.R.L.: \"5569271.00\"" + rule + " The section is not previewed.");
    int key = forms::key::PageUp;
    p.pic_KeyDown(key, 0);
    EXPECT_TRUE(s.scriptDone());
    EXPECT_EQ(w.txtChn->text(), "00-020");
    EXPECT_TRUE(p.sheet().ops.empty());
    key = forms::key::PageDown;
    p.pic_KeyDown(key, 0);
    EXPECT_EQ(w.txtChn->text(), "00-000");
    EXPECT_FALSE(p.sheet().ops.empty());
  });
}

TEST_F(PreviewWindow, RefusedLoadKeepsListAndGridOnOneChainage) {
  frmMain& w = open({{"00-000"}, {"00-020"}});
  groundAtTheCentres();
  preview(w, [&](frmPrview& p) {
    w.lstChn->setListIndex(0);
    {
      forms::ScriptedUi s;
      int key = forms::key::PageUp;
      p.pic_KeyDown(key, 0);  // loads 00-020
    }
    w.lstChn->setListIndex(1);
    w.CorrMade = true;
    for (auto answer : {forms::Answer::No, forms::Answer::Cancel}) {
      forms::ScriptedUi s;
      s.answer("You make corrections & not to check or Save!! Are You sure to See another Chainage???",
               answer);
      int key = forms::key::PageDown;
      p.pic_KeyDown(key, 0);
      EXPECT_EQ(w.lstChn->listIndex(), 1);
      EXPECT_EQ(w.txtChn->text(), "00-020");
    }
    // In edit mode nothing loads either.
    w.Enb();
    forms::ScriptedUi s;
    int key = forms::key::PageDown;
    p.pic_KeyDown(key, 0);
    EXPECT_EQ(w.lstChn->list(w.lstChn->listIndex()), w.txtChn->text());
  });
}

TEST_F(PreviewWindow, SaveStoresOnlyACheckedSection) {
  frmMain& w = open();
  w.Enb();
  // A section the fit cannot take: the check's message, nothing stored.
  typeSection(w, {{"Centr", "0", "100", "--"}, {"Left", "5", "100", ""}, {"Right", "5", "100", ""}});
  w.txtChn->setText("00-100");
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  {
    forms::ScriptedUi s;
    s.onModal<frmPrview>([&](frmPrview& p) {
      {
        forms::ScriptedUi inner;
        inner.expect("*");
        p.cmdSave->press();
      }
      p.cmdClose->press();
    });
    int key = 'p';
    w.MSFG_KeyPress(key);
  }
  EXPECT_FALSE(storedChainage("00-100"));

  typeSection(w, kFillSection);
  preview(w, [](frmPrview& p) { p.cmdSave->press(); });
  EXPECT_TRUE(storedChainage("00-100"));
}

// Ground crossing 0 m on a sea-level datum. A ground the step rounds to 0.000 is refused once by
// the preview's Check and once by its Save, by its row, and nothing is stored. A section whose
// meeting points come out at 0.000 is checked, stored and shown with their ground at 0 m.
TEST_F(PreviewWindow, GroundThatComesOut0Point000IsNeverSavedFromThePreview) {
  frmMain& w = open();
  w.Enb();
  typeSection(w, kGroundRoundedTo0);
  w.txtChn->setText("00-100");
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  {
    forms::ScriptedUi s;
    s.onModal<frmPrview>([&](frmPrview& p) {
      for (forms::CommandButton* b : {p.cmdChk, p.cmdSave}) {
        forms::ScriptedUi inner;
        inner.expect(roundedTo0Refusal() + " Nothing was checked.");
        b->press();
        EXPECT_TRUE(inner.scriptDone());
        EXPECT_EQ(w.MSFG->rows(), static_cast<int>(kGroundRoundedTo0.size()) + 1) << "nothing fitted";
      }
      p.cmdClose->press();
    });
    int key = 'p';
    w.MSFG_KeyPress(key);
  }
  EXPECT_FALSE(storedChainage("00-100"));

  typeSection(w, kMeetingAt0);
  preview(w, [&](frmPrview& p) {
    p.cmdSave->press();
    const sectiondraw::Sheet& sheet = p.sheet();
    const auto at0 = std::count_if(sheet.rows.begin(), sheet.rows.end(), [&](const sectiondraw::SheetRow& r) {
      return r.inserted && r.height + static_cast<float>(sheet.state.datum) == 0;
    });
    EXPECT_EQ(at0, 2) << "the meeting points stand at 0 m, not on the datum line";
  });
  EXPECT_TRUE(storedChainage("00-100"));
}

// A level typed far beyond any real level (a decimal point missed, a minus typed, a digit too
// many) is refused by every way the section is checked or calculated, before anything is fitted,
// extended or written: the Check button, the grid's c key, the preview's Check and its Save, and
// Cal. The refusal names the cell as Save names it; the grid stays row for row as it was, the
// area labels and the datum keep what they showed, and nothing is stored. Corrected, the section
// checks and stores only the readings typed and the meeting points the Check adds: no ground was
// extended out to where a slope from the slip would meet it.
TEST_F(PreviewWindow, ALevelNoRoadHasIsRefusedByEveryCheckAndCalculationAndNothingOfItIsKept) {
  frmMain& w = open();
  // A small road to 6 m either side, the ground falling to the left and rising to the right.
  const std::vector<Row> road = {{"Centr", "0", "100.000", "100.5"}, {"Left", "2", "99.95", ""},
                                 {"Left", "4", "99.9", ""},          {"Left", "6", "99.85", ""},
                                 {"Right", "2", "100.05", ""},       {"Right", "4", "100.1", ""},
                                 {"Right", "6", "100.15", ""}};
  const std::string rule = " is not a level (from -10,000 to 10,000 m).";
  struct Slip {
    int row, col;
    const char* text;
    std::string refusal;
  };
  const Slip slips[] = {{1, 3, "5569271", "Row 1, F.R.L.: \"5569271\"" + rule},
                        {1, 3, "1001250", "Row 1, F.R.L.: \"1001250\"" + rule},
                        {1, 3, "-5569271", "Row 1, F.R.L.: \"-5569271\"" + rule},
                        {3, 2, "55692710", "Row 3, G.R.L.: \"55692710\"" + rule}};
  const std::string checked = " Nothing was checked.", calculated = " Nothing was calculated.";
  const std::string previewed = " The section is not previewed.";
  struct Way {
    const char* what;
    std::function<void(const Slip&)> run;
  };
  auto inPreview = [&](auto button) {
    return [&, button](const Slip& slip) {
      preview(w, [&](frmPrview& p) {
        w.MSFG->setTextMatrix(slip.row, slip.col, slip.text);
        forms::ScriptedUi s;
        s.expect(slip.refusal + checked);
        s.expect(slip.refusal + previewed);
        (p.*button)->press();
        EXPECT_TRUE(s.scriptDone());
      });
    };
  };
  auto inMain = [&](const std::string& stops, std::function<void()> run) {
    return [&, stops, run](const Slip& slip) {
      w.MSFG->setTextMatrix(slip.row, slip.col, slip.text);
      forms::ScriptedUi s;
      s.expect(slip.refusal + stops);
      run();
      EXPECT_TRUE(s.scriptDone());
    };
  };
  // The Check button last: its section is then corrected as a user would, in the grid it left.
  const Way ways[] = {
      {"the grid's c key", inMain(checked,
                                  [&] {
                                    int key = 'c';
                                    w.MSFG_KeyPress(key);
                                  })},
      {"the preview's Check", inPreview(&frmPrview::cmdChk)},
      {"the preview's Save", inPreview(&frmPrview::cmdSave)},
      {"Cal", inMain(calculated, [&] { w.cmdCal->press(); })},
      {"the Check button", inMain(checked, [&] { w.cmdChk->press(); })},
  };
  w.chkSameGrl->setValue(1);
  int section = 100;
  for (const Slip& slip : slips) {
    // Each way on a chainage of its own, so that every check may extend the sides afresh.
    std::string chn;
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(slip.text) + " by " + way.what);
      chn = "00-" + std::to_string(section++);
      w.Enb();
      typeSection(w, road);
      w.txtChn->setText(chn);
      w.txtLW->setText("3.75");
      w.txtRW->setText("3.75");
      w.txtCamWt[0].setText("1.875");
      w.lblFL->setCaption("as before");
      w.txtDtm->setText("99");
      forms::FlexGrid before(2, 8, 1, 1);
      copyGrid(*w.MSFG, before);
      before.setTextMatrix(slip.row, slip.col, slip.text);
      way.run(slip);
      ASSERT_EQ(w.MSFG->rows(), before.rows()) << "no row added or removed";
      for (int r = 1; r < before.rows(); ++r) {
        for (int c = 0; c < 8; ++c)
          EXPECT_EQ(w.MSFG->textMatrix(r, c), before.textMatrix(r, c)) << r << "," << c;
        EXPECT_NE(w.MSFG->cellBackColor(r, 1), fitting::kCalcColor) << r;
      }
      EXPECT_EQ(w.MSFG->row(), slip.row);
      EXPECT_EQ(w.MSFG->col(), slip.col);
      EXPECT_EQ(w.lblFL->caption(), "as before");
      EXPECT_EQ(w.txtDtm->text(), "99");
      EXPECT_FALSE(storedChainage(chn));
    }

    // Corrected, checked and saved: the readings typed and the meeting points, none beyond 6 m.
    SCOPED_TRACE(std::string(slip.text) + " corrected");
    const Row& sound = road[static_cast<size_t>(slip.row - 1)];
    w.MSFG->setTextMatrix(slip.row, slip.col, slip.col == 2 ? sound.grl : sound.frl);
    {
      forms::ScriptedUi s;
      w.cmdChk->press();
      w.cmdSave_Click();
      EXPECT_TRUE(s.shown().empty()) << s.shown().front();
    }
    dao::Database db = openDb(fs_);
    dao::Recordset rs = db.openQuery("SELECT Side, Oft, Calc FROM CSect WHERE Chn = ?", {dao::Value(chn)});
    int typed = 0, meeting = 0;
    for (; !rs.eof(); rs.moveNext()) {
      const std::string side = rs.get(0).toText();
      const double oft = rs.get(1).toDouble();
      EXPECT_LE(oft, 6) << side;
      if (rs.get(2).toBool()) {
        ++meeting;
        continue;
      }
      ++typed;
      EXPECT_TRUE(
          std::any_of(road.begin(), road.end(),
                      [&](const Row& r) { return r.side.substr(0, 1) == side && vb::Val(r.offset) == oft; }))
          << side << " " << oft << " was not typed";
    }
    EXPECT_EQ(typed, static_cast<int>(road.size()));
    EXPECT_GT(meeting, 0);
  }
}

// --- picking, dragging and printing ---------------------------------------------------------

void mouse(QWidget* w, QEvent::Type t, Qt::MouseButton b, Qt::MouseButtons held, QPointF at) {
  QMouseEvent e(t, at, w->mapToGlobal(at), b, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// A left-button drag on the sheet picture from `from` by `dy` picture units, in small steps.
void dragUp(forms::PictureBox* pic, QPointF from, double dy) {
  mouse(pic, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
  for (double d = 4; d < dy + 4; d += 4) {
    const QPointF at(from.x(), from.y() - std::min(d, dy));
    mouse(pic, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at);
  }
  mouse(pic, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(from.x(), from.y() - dy));
}

// The first segment ends at the left reading at 3 m (G.R.L. 100.4).
QPointF leftReading(const frmPrview& p) {
  const forms::LineShape& l = *p.pic->lines().front();
  return {l.x2, l.y2};
}

TEST_F(PreviewWindow, DragOnTheSheetWritesIntoTheGrid) {
  frmMain& w = open();
  preview(w, [&](frmPrview& p) {
    const QPointF at = leftReading(p);
    dragUp(p.pic, at, 12);
    EXPECT_EQ(w.MSFG->textMatrix(2, 1), "3.00");
    // The level of the dropped end: the reading's own level raised by the drag, in the sheet's
    // units per metre.
    EXPECT_NEAR(vb::Val(w.MSFG->textMatrix(2, 2)), 100.4 + 12.0 / p.MUnit, 0.003);
    EXPECT_NEAR(p.pic->lines()[0]->y2, at.y() - 12, 1e-6) << "the segment followed the pointer";
    EXPECT_NEAR(p.pic->lines()[1]->y1, at.y() - 12, 1e-6);
    EXPECT_FALSE(p.lTip->visibleFlag());
    EXPECT_EQ(p.s1->borderColor(), 16711680u);
    EXPECT_EQ(w.MSFG->textMatrix(1, 2), "100.5") << "the other readings stay";
  });
}

// The dragged level is rounded by the main window's rounding step as its box holds it: a step
// that is no number (or none a level's rounding can mean) is named, the reading stays where the
// grid has it and the sheet shows it there again; one the rule takes rounds the level.
TEST_F(PreviewWindow, ADragRoundsByTheRoundingStepOrIsRefusedWithIt) {
  frmMain& w = open();
  for (const char* typed : {"5mm", "1e38"}) {
    SCOPED_TRACE(typed);
    w.cboRound->setText(typed);
    preview(w, [&](frmPrview& p) {
      const QPointF at = leftReading(p);
      forms::ScriptedUi s;
      s.expect(std::string("Round Figer: \"") + typed + "\" *");
      dragUp(p.pic, at, 12);
      ASSERT_TRUE(s.scriptDone());
      EXPECT_TRUE(s.shown().back().ends_with(" The reading was not moved."));
      EXPECT_EQ(w.MSFG->textMatrix(2, 1), "3");
      EXPECT_EQ(w.MSFG->textMatrix(2, 2), "100.4");
      EXPECT_NEAR(p.pic->lines().front()->y2, at.y(), 1e-6) << "the segment is back on the reading";
    });
  }
  w.cboRound->setText("0.5");
  preview(w, [&](frmPrview& p) {
    dragUp(p.pic, leftReading(p), 12);
    const double level = vb::Val(w.MSFG->textMatrix(2, 2));
    EXPECT_NEAR(level * 2, std::round(level * 2), 1e-6) << level;
    EXPECT_NEAR(level, 100.4 + 12.0 / p.MUnit, 0.25);
  });
}

TEST_F(PreviewWindow, OrthoLabelTogglesItsCaptionAndLook) {
  frmMain& w = open();
  preview(w, [&](frmPrview& p) {
    EXPECT_EQ(p.lblOrtho->caption(), "Ortho ON");
    EXPECT_EQ(p.lblOrtho->frameShape(), QFrame::NoFrame);
    mouse(p.lblOrtho, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(2, 2));
    EXPECT_EQ(p.lblOrtho->caption(), "Ortho OFF");
    EXPECT_NE(p.lblOrtho->frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(p.picker().ortho);
    // Ortho off: a drag sideways moves the offset too.
    const QPointF at = leftReading(p);
    mouse(p.pic, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    mouse(p.pic, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPointF(5, 0));
    mouse(p.pic, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPointF(5, 0));
    EXPECT_NEAR(vb::Val(w.MSFG->textMatrix(2, 1)), 3 - 5 / static_cast<double>(p.MUnit), 0.006);
    p.lblOrtho_Click();
    EXPECT_EQ(p.lblOrtho->caption(), "Ortho ON");
    EXPECT_EQ(p.lblOrtho->frameShape(), QFrame::NoFrame);
  });
  preview(w, [](frmPrview& p) { EXPECT_EQ(p.lblOrtho->caption(), "Ortho ON") << "on at every opening"; });
}

TEST_F(PreviewWindow, RightReleaseOnTheSheetClosesWithoutWritingTheSettings) {
  frmMain& w = open();
  writeFile(settingsFile(), "Pelorin\r\n");
  preview(w, [](frmPrview& p) {
    p.chkBKG->setValue(1);
    mouse(p.pic, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPointF(50, 50));
    mouse(p.pic, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPointF(50, 50));
    EXPECT_FALSE(forms::isLoaded<frmPrview>());
  });
  EXPECT_EQ(readFile(settingsFile()), "Pelorin\r\n");
}

struct PdfPages {
  int count = 0;
  double width = 0, height = 0;  // of the first page, points
};

PdfPages pdfPages(const std::string& pdf) {
  PdfPages p;
  const std::regex page(R"(/Type\s*/Page[^s])");
  p.count = static_cast<int>(
      std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
  std::smatch m;
  if (std::regex_search(pdf, m,
                        std::regex(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+))"))) {
    p.width = std::stod(m[3]) - std::stod(m[1]);
    p.height = std::stod(m[4]) - std::stod(m[2]);
  }
  return p;
}

TEST_F(PreviewWindow, PlotChoosesThePrinterAndOkPrintsALandscapePage) {
  frmMain& w = open();
  const fs::path pdf = root / "sheet.pdf";
  forms::setPrintToFile(pdf);
  preview(w, [&](frmPrview& p) {
    EXPECT_FALSE(p.f1->visibleFlag());
    {
      forms::ScriptedUi s;
      s.answerPrinter("Office", forms::Orientation::Landscape);
      p.cmdShowPrint->press();
    }
    EXPECT_TRUE(p.f1->visibleFlag());
    EXPECT_EQ(p.lblPtrName->caption(), "Office");
    EXPECT_TRUE(p.optLand[0].value());
    EXPECT_EQ(p.printerOrientation(), 2);
    {
      forms::ScriptedUi s;  // cancelled: the frame and what it shows stay
      s.answerPrinter(std::nullopt);
      p.cmdShowPrint->press();
    }
    EXPECT_TRUE(p.f1->visibleFlag());
    EXPECT_EQ(p.lblPtrName->caption(), "Office");
    EXPECT_TRUE(p.optLand[0].value());
    {
      forms::ScriptedUi s;
      s.answerPrinter("Office", forms::Orientation::Portrait);
      p.cmdShowPrint->press();
    }
    EXPECT_TRUE(p.optLand[1].value());
    for (int job = 0; job < 2; ++job) {
      SCOPED_TRACE(job);
      fs::remove(pdf);
      p.cmdPrint->press();
      const PdfPages pages = pdfPages(readFile(pdf));
      EXPECT_EQ(pages.count, 1);
      EXPECT_GT(pages.width, pages.height) << "landscape whatever the dialog said";
      EXPECT_TRUE(p.f1->visibleFlag());
      EXPECT_EQ(p.printerOrientation(), 1);
    }
    // Picking after a print still works with the screen's sheet.
    const double cm = p.CmUnit;
    const QPointF at = leftReading(p);
    dragUp(p.pic, at, 8);
    EXPECT_EQ(p.CmUnit, cm);
    EXPECT_EQ(w.MSFG->textMatrix(2, 1), "3.00");
    EXPECT_NEAR(vb::Val(w.MSFG->textMatrix(2, 2)), 100.4 + 8.0 / p.MUnit, 0.003);
    p.cmdCancel->press();
    EXPECT_FALSE(p.f1->visibleFlag());
  });
  forms::setPrintToFile({});
}

// "Print to File (PDF)" chosen in the printer dialog itself: the device line names the file and
// OK writes the offsets page into it.
TEST_F(PreviewWindow, PlotToAPdfFileChosenInThePrinterDialogWritesThatFile) {
  frmMain& w = open();
  const fs::path pdf = root / "offsets.pdf";
  preview(w, [&](frmPrview& p) {
    {
      forms::QtUi qt;
      bool chosen = false;
      QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* printers = d->findChild<QComboBox*>("printers");
        auto* file = d->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(printers && file);
        const int toFile = printers->findText("Print to File (PDF)");
        ASSERT_GE(toFile, 0);
        printers->setCurrentIndex(toFile);
        file->setText(QString::fromStdString(pdf.string()));
        chosen = true;
        d->accept();
      });
      p.cmdShowPrint->press();
      ASSERT_TRUE(chosen);
    }
    EXPECT_EQ(p.lblPtrName->caption(), pdf.string());
    forms::ScriptedUi s;  // nothing to say
    p.cmdPrint->press();
    const PdfPages pages = pdfPages(readFile(pdf));
    EXPECT_EQ(pages.count, 1);
    EXPECT_GT(pages.width, pages.height);
  });
}

TEST_F(PreviewWindow, FailedPrintIsReportedAndKeepsTheOrientation) {
  frmMain& w = open();
  forms::setPrintToFile(root / "no such folder" / "sheet.pdf");
  preview(w, [&](frmPrview& p) {
    {
      forms::ScriptedUi s;
      s.answerPrinter("Office", forms::Orientation::Landscape);
      p.cmdShowPrint->press();
    }
    forms::ScriptedUi s;
    s.expect("The printer could not be started.");
    p.cmdPrint->press();
    EXPECT_EQ(p.printerOrientation(), 2);
    EXPECT_TRUE(p.f1->visibleFlag());
  });
  forms::setPrintToFile({});
  EXPECT_FALSE(fs::exists(root / "no such folder"));
}

}  // namespace
