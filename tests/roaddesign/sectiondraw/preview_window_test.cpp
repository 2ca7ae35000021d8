// The preview window through the main window and the scripted Ui: opening it, the settings file,
// zoom and origin, the ground segments on the picture, stepping through the chainages, Check
// and Save.
#include <cmath>

#include "../section/check_fixture.h"
#include "platform/forms/keys.h"
#include "platform/sys/sys.h"
#include "roaddesign/sectiondraw/frmprview.h"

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

    // Zoom stops before the picture outgrows its limits, both ways.
    for (int i = 0; i < 40; ++i) p.cmdP->press();
    EXPECT_LE(std::max(p.picWidth(), p.picHeight()), 12000);
    EXPECT_GT(std::max(p.picWidth(), p.picHeight()) * 1.1f, 12000);
    for (int i = 0; i < 80; ++i) p.cmdM->press();
    EXPECT_GE(std::max(p.picWidth(), p.picHeight()), 200);
    EXPECT_LT(std::max(p.picWidth(), p.picHeight()) / 1.1f, 200);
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

TEST_F(PreviewWindow, RefusedLoadKeepsListAndGridOnOneChainage) {
  frmMain& w = open({{"00-000"}, {"00-020"}});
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
  auto stored = [&](const std::string& chn) {
    dao::Database db = openDb(fs_);
    dao::Recordset rs = db.openQuery("SELECT Chn FROM LSect WHERE Chn = ?", {dao::Value(chn)});
    return !rs.eof();
  };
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
  EXPECT_FALSE(stored("00-100"));

  typeSection(w, kFillSection);
  preview(w, [](frmPrview& p) { p.cmdSave->press(); });
  EXPECT_TRUE(stored("00-100"));
}

}  // namespace
