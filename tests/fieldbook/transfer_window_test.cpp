#include <gtest/gtest.h>

#include "fieldbook/frmgrl.h"
#include "fieldbook/mdltools.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "shared/project/layout.h"
#include "tests/fieldbook/project_fixture.h"
#include "tests/fieldbook/transfer_fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

constexpr forms::Color kMarked = forms::rgb(250, 200, 50);
constexpr forms::Color kWhite = forms::rgb(255, 255, 255);

// The field-book window with `book` opened and its export frame open.
frmGrl& openWithExportFrame(const fs::path& book) {
  frmGrl& w = forms::get<frmGrl>();
  w.show();
  EXPECT_TRUE(w.op(book));
  w.cmdExport->press();
  EXPECT_TRUE(w.fExport->visibleFlag());
  return w;
}

class TransferWindowTest : public ::testing::Test, public TransferFolders {
 protected:
  void SetUp() override { IniFld(); }
  void TearDown() override { forms::unloadAll(); }

  // "Ring Road.grl": a bench mark without an offset, then sights at 540.5 (centre and 3 m
  // left) and 00-560 (centre), opened in the window with the export frame open.
  frmGrl& openFrame(std::vector<Record> extra = {}) {
    std::vector<Record> records = {
        {"00-000", {}, 1.5, {}, {}, {}, 100.0, "BM"},
        {"540.5", 0.0, {}, 1.2, {}, {}, {}, {}},
        {"540.5", -3.0, {}, 1.4, {}, {}, {}, {}},
        {"00-560", 0.0, {}, {}, 0.9, {}, {}, {}},
    };
    records.insert(records.end(), extra.begin(), extra.end());
    file = book("Ring Road.grl", records);
    RootPath() = root.string();
    return openWithExportFrame(file);
  }
  static bool editing(frmGrl& w) { return !w.fExport->visibleFlag() && w.cmdOpen->isEnabled(); }
  fs::path file;
};

TEST_F(TransferWindowTest, TransferMakesTheProjectUnderAFreeNameAndClosesTheFrame) {
  fs::create_directories(root / "Ring Road");
  forms::ScriptedUi s;
  frmGrl& w = openFrame();
  ASSERT_TRUE(w.optWTot->value());
  s.expect((root / "Ring Road").string() + " Folder is Allready Exists...");
  s.expect((root / "Ring RoadX").string() + " Folder is Created");
  w.cmdTr->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_TRUE(editing(w));
  EXPECT_EQ(w.txtLW->text(), "3.75");
  EXPECT_EQ(w.txtRW->text(), "3.75");
  EXPECT_EQ(w.MSFG->textMatrix(2, cChn), "00-540.5") << "the chainage as stored";
  EXPECT_TRUE(w.Changed) << "the grid changed";
  EXPECT_EQ(w.MSFG->cellBackColor(2, cRL), kWhite);
  const fs::path dir = root / "Ring RoadX";
  EXPECT_EQ(rows(dir, "CSect", {"Chn", "Side", "Oft", "Grl", "Frl"}),
            (std::vector<std::string>{"00-540.5|C|0|100.3|100.3", "00-540.5|L|3|100.1|null",
                                      "00-560|C|0|100.6|100.6"}));
  EXPECT_EQ(
      rows(dir, "LSect", {"Chn", "LRW", "RRW", "LG", "RG", "LCamW"}),
      (std::vector<std::string>{"00-540.5|3.75|3.75|True|True|1.875", "00-560|3.75|3.75|True|True|1.875"}));
  EXPECT_EQ(FieldBookFolders::records(dir / "Ring Road.grl").size(), 4u) << "the book as saved";
  EXPECT_EQ(FieldBookFolders::records(file)[1].substr(0, 6), "540.5|") << "the saved book keeps its text";
}

TEST_F(TransferWindowTest, ErrorsAreMarkedCountedAndClearedByTheNextTransfer) {
  forms::ScriptedUi s;
  frmGrl& w = openFrame({{"00-560", 0.0, {}, 1.0, {}, {}, {}, {}}, {"00-580", 2.0, {}, {}, {}, {}, {}, {}}});
  s.expect("There are 2 Errors in your dataentry Please ckeck & then transfer it...");
  w.cmdTr->press();
  EXPECT_TRUE(editing(w));
  EXPECT_EQ(w.MSFG->cellBackColor(5, cChn), kMarked) << "the second centre reading at 00-560";
  EXPECT_EQ(w.MSFG->cellBackColor(6, cRL), kMarked) << "a reading without a level";
  EXPECT_EQ(w.MSFG->cellBackColor(4, cChn), kWhite);
  EXPECT_TRUE(underRoot().empty());

  w.MSFG->setTextMatrix(5, cChn, "00-570");
  w.MSFG->setTextMatrix(6, cRL, "99");
  w.cmdExport->press();
  s.expect((root / "Ring Road").string() + " Folder is Created");
  w.cmdTr->press();
  EXPECT_EQ(w.MSFG->cellBackColor(5, cChn), kWhite);
  EXPECT_EQ(w.MSFG->cellBackColor(6, cRL), kWhite);
}

// A chainage whose metres reach 1000 is refused at the transfer, marked and named; the book's own
// file still holds it as typed.
TEST_F(TransferWindowTest, AChainageOfNoRoadIsMarkedAndNamedAndTheBookSavesAsTyped) {
  forms::ScriptedUi s;
  frmGrl& w = openFrame({{"01-1250", 0.0, {}, 1.0, {}, {}, {}, {}}});
  s.expect(
      "There are 1 Errors in your dataentry Please ckeck & then transfer it...\n"
      "Row 5, Chainage: \"01-1250\" is not a chainage (like 02-540).");
  w.cmdTr->press();
  EXPECT_TRUE(s.scriptDone());
  EXPECT_TRUE(editing(w));
  EXPECT_EQ(w.MSFG->cellBackColor(5, cChn), kMarked);
  EXPECT_TRUE(underRoot().empty());
  EXPECT_EQ(FieldBookFolders::records(file)[4].substr(0, 8), "01-1250|") << "saved as typed";
}

TEST_F(TransferWindowTest, AFailureInTheWalkMarksItsRowAndLeavesNothing) {
  forms::ScriptedUi s;
  frmGrl& w = openFrame({{"00-580", 2.0, {}, {}, {}, {}, {}, {}}});
  w.MSFG->setTextMatrix(5, cRL, "99.5");
  {
    // The project template refuses the fifth row's reading.
    dao::Database t = road::openProjectDb(prog / "Rod.mdb");
    t.execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON CSect WHEN NEW.Chn = '00-580' BEGIN SELECT RAISE(ABORT, "
        "'refused'); END");
    t.close();
  }
  s.expect("refused");
  w.cmdTr->press();
  EXPECT_TRUE(editing(w));
  EXPECT_EQ(w.MSFG->cellBackColor(5, cChn), kMarked);
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
  EXPECT_TRUE(underRoot().empty());
}

TEST_F(TransferWindowTest, LeftWidthsMustBothBeGivenBeforeAnythingIsSaved) {
  forms::ScriptedUi s;
  frmGrl& w = openFrame();
  w.optWLR->setValue(true);
  w.txtRW->setText("");
  s.expect("Enter Right Roadwidth 1st ...");
  w.cmdTr->press();
  EXPECT_TRUE(w.fExport->visibleFlag()) << "the frame stays open";
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_FALSE(fs::exists(file.string() + ".bak")) << "not saved";
  EXPECT_TRUE(underRoot().empty());
}

// The widths are read by the one rule before anything is saved or made: "3.75m" is no total width
// of 3.75 m, "7,5" no left width of 7 m.
TEST_F(TransferWindowTest, AWidthThatIsNoNumberIsRefusedByNameBeforeAnythingIsSaved) {
  const std::string single = "it must be a number the project can store (at most 3.4E+38 either way).";
  struct Case {
    bool total;
    forms::TextBox* frmGrl::*box;
    const char* text;
    std::string refusal;
  };
  const Case cases[] = {
      {true, &frmGrl::txtTW, "3.75m", "Formation Width, Total: \"3.75m\" is not a number; " + single},
      {true, &frmGrl::txtTW, "&H1A", "Formation Width, Total: \"&H1A\" is not a number; " + single},
      {false, &frmGrl::txtLW, "7,5",
       "Formation Width, Left: \"7,5\" is not a number the project can store (at most 3.4E+38 either way): "
       "use "
       "a point for decimals."},
      {false, &frmGrl::txtRW, "&H1A", "Formation Width, Right: \"&H1A\" is not a number; " + single},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (!file.empty()) fs::remove(file);
    forms::ScriptedUi s;
    frmGrl& w = openFrame();
    (c.total ? w.optWTot : w.optWLR)->setValue(true);
    w.txtLW->setText("3.5");
    w.txtRW->setText("3.5");
    (w.*c.box)->setText(c.text);
    s.expect(c.refusal + " Nothing was transferred.");
    w.cmdTr->press();
    EXPECT_TRUE(s.scriptDone());
    EXPECT_TRUE(w.fExport->visibleFlag()) << "the frame stays open";
    EXPECT_EQ(w.focusWidget(), w.*c.box);
    EXPECT_EQ(w.txtLW->text(), c.box == &frmGrl::txtLW ? c.text : "3.5") << "the halves are not written";
    EXPECT_FALSE(fs::exists(file.string() + ".bak")) << "not saved";
    EXPECT_TRUE(underRoot().empty());
    forms::unloadAll();
  }
}

TEST_F(TransferWindowTest, AnUnsavedBookGoesNoFurther) {
  forms::ScriptedUi s;
  frmGrl& w = forms::get<frmGrl>();
  w.show();
  w.setGridRows({{"00-000", "", "", "", "1.5", "", "", "", "100", "BM"},
                 {"00-020", "", "0", "", "", "1.2", "", "", "", ""}});
  w.cmdExport->press();
  s.answerSaveFile(std::nullopt);
  s.expect("1st Give new name");
  s.expect("1st save this file...");
  w.cmdTr->press();
  EXPECT_TRUE(editing(w));
  EXPECT_TRUE(underRoot().empty());
}

// A book on a sea-level datum, "Coast.grl": the bench mark as the centre reading of 00-000, then
// the centre of 00-020 and its reading 3.5 m left, reduced as the export frame opens. Each of
// the three roads into a project: a new project by Transfer, or the levels sent into the
// fixture project NH4 by "Send as a FRL" or by Ctrl+Enter on Transfer.
class SeaLevelBookWindowTest : public ::testing::Test, public TransferFolders {
 protected:
  enum class Road { Transfer, SendAsFrl, CtrlEnter };
  static constexpr Road kRoads[] = {Road::Transfer, Road::SendAsFrl, Road::CtrlEnter};
  static const char* named(Road r) {
    return r == Road::Transfer ? "Transfer" : r == Road::SendAsFrl ? "Send as a FRL" : "Ctrl+Enter";
  }

  void SetUp() override {
    IniFld();
    RootPath() = root.string();
  }
  void TearDown() override { forms::unloadAll(); }

  // The book with its bench mark at `benchMark` m and the intermediate sights of the centre and
  // the left reading of 00-020, opened with the export frame open.
  frmGrl& openFrame(double benchMark, double centreSight, double leftSight) {
    forms::unloadAll();
    fs::remove(home / "Coast.grl");
    file = book("Coast.grl", {{"00-000", 0.0, 1.5, {}, {}, {}, benchMark, "BM"},
                              {"00-020", 0.0, {}, centreSight, {}, {}, {}, {}},
                              {"00-020", -3.5, {}, leftSight, {}, {}, {}, {}}});
    return openWithExportFrame(file);
  }
  // Runs `road`, answering its dialogs with the fixture project; `shown` (when not empty) is the
  // message it is to end with.
  void take(frmGrl& w, Road road, forms::ScriptedUi& s, const std::string& shown) {
    auto expect = [&] {
      if (!shown.empty()) s.expect(shown);
    };
    if (road == Road::Transfer) {
      expect();
      w.cmdTr->press();
    } else if (road == Road::SendAsFrl) {
      w.chkFRL->setValue(1);
      s.answerOpenFile(project);
      w.cmdSel->press();
      expect();
      w.cmdTr->press();
    } else {
      s.answerOpenFile(project);
      expect();
      forms::sim::pressKey(w.cmdTr, forms::key::Return, forms::CtrlMask);
    }
  }

  fs::path project = FixtureProject::make(home / "Projects" / "NH4");
  fs::path file;
};

// A bench mark of 0.000 makes the first reading's reduced level 0.000, which a project's files
// would read as no level: every road refuses it by its row and writes nothing, where a blank
// R.Level. would be refused or sent as before. The book itself keeps the level it was given.
TEST_F(SeaLevelBookWindowTest, EveryRoadRefusesALevelThatReadsAsNoLevelAndWritesNothing) {
  const std::vector<std::string> before = FixtureProject::dump(project);
  const std::string why =
      "Row 1, R.Level.: the reduced level 0.000 reads as no level in a road project's files; a bench mark "
      "that keeps every level off 0.000 (such as 100.000) avoids it.";
  for (Road road : kRoads) {
    SCOPED_TRACE(named(road));
    forms::ScriptedUi s;
    frmGrl& w = openFrame(0.0, 1.0, 1.3);
    ASSERT_EQ(w.MSFG->textMatrix(1, cRL), "0.000");
    ASSERT_EQ(w.MSFG->textMatrix(2, cRL), "0.500");
    take(w, road, s,
         road == Road::Transfer
             ? "There are 1 Errors in your dataentry Please ckeck & then transfer it...\n" + why +
                   " Nothing was transferred."
             : why + " Nothing was sent.");
    EXPECT_TRUE(s.scriptDone());
    EXPECT_TRUE(underRoot().empty()) << "no project made";
    EXPECT_EQ(FixtureProject::dump(project), before) << "the project unchanged";
    if (road == Road::Transfer) {
      EXPECT_EQ(w.MSFG->cellBackColor(1, cRL), kMarked);
      EXPECT_EQ(w.MSFG->cellBackColor(2, cRL), kWhite);
      EXPECT_TRUE(FieldBookFolders::records(file)[0].ends_with("|0|BM")) << "the book saved as reduced";
    }
  }
}

// Levels either side of 0 m (0.420 at the bench mark, -0.350 and 0.420 at 00-020) go into the
// project on every road as they were reduced.
TEST_F(SeaLevelBookWindowTest, EveryRoadTakesLevelsEitherSideOf0) {
  for (Road road : kRoads) {
    SCOPED_TRACE(named(road));
    forms::ScriptedUi s;
    frmGrl& w = openFrame(0.42, 2.27, 1.5);
    ASSERT_EQ(w.MSFG->textMatrix(2, cRL), "-0.350");
    take(w, road, s, road == Road::Transfer ? (root / "Coast").string() + " Folder is Created" : "");
    EXPECT_TRUE(s.scriptDone());
    if (road == Road::Transfer) {
      EXPECT_EQ(rows(root / "Coast", "CSect", {"Chn", "Side", "Oft", "Grl", "Frl"}),
                (std::vector<std::string>{"00-000|C|0|0.42|0.42", "00-020|C|0|-0.35|-0.35",
                                          "00-020|L|3.5|0.42|null"}));
      EXPECT_EQ(rows(root / "Coast", "LSect", {"Chn", "Grl", "Frl"}),
                (std::vector<std::string>{"00-000|0.42|0.42", "00-020|-0.35|-0.35"}));
      continue;
    }
    const std::vector<std::string> d = FixtureProject::dump(project);
    const std::string mark = road == Road::SendAsFrl ? " GF" : " GG";
    for (const std::string& line : std::vector<std::string>{"00-000 100 0.42", "00-020 101 -0.35",
                                                            "00-020 C 0 100.5 -0.35 1.25 False" + mark,
                                                            "00-020 L 3.5 100.5 0.42 1.25 False" + mark})
      EXPECT_NE(std::find(d.begin(), d.end(), line), d.end()) << line;
    fs::remove_all(project.parent_path());
    project = FixtureProject::make(project.parent_path());
  }
}

}  // namespace
