#include <gtest/gtest.h>

#include <fstream>

#include "fieldbook/frmgrl.h"
#include "platform/forms/keys.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "tests/fieldbook/fixture.h"
#include "tests/fieldbook/project_fixture.h"

using namespace fieldbook;
namespace fs = std::filesystem;

namespace {

class FrlWindowTest : public ::testing::Test, public FieldBookFolders {
 protected:
  fs::path project = FixtureProject::make(home / "Road" / "NH4");
  std::vector<std::string> before = FixtureProject::dump(project);

  // The export frame open over a book at 00-020: the bench mark, its centre and a left reading
  // at 3.5 (reduced to 100.500 and 100.200 when the frame opens).
  frmGrl& frame() {
    sys::writeLines(prog / "rod.dxf", {"0", "EOF"});
    frmGrl& w = forms::get<frmGrl>();
    w.show();
    w.setGridRows({
        {"00-000", "", "0", "", "1.5", "", "", "", "100.000", "BM"},
        {"00-020", "", "0", "", "", "1.0", "", "", "", ""},
        {"00-020", "3.5", "", "", "", "1.3", "", "", "", ""},
    });
    w.cmdExport->press();
    EXPECT_TRUE(w.fExport->visibleFlag());
    return w;
  }
  std::vector<std::string> dump() { return FixtureProject::dump(project); }
  static bool has(const std::vector<std::string>& d, const std::string& line) {
    return std::find(d.begin(), d.end(), line) != d.end();
  }

  // From the open export frame: "Send as a FRL" Transfer into the project, then Ctrl+Enter on
  // Transfer, each showing `refusal` and leaving the project as it was; the frame is left open.
  void bothRoadsRefuse(forms::ScriptedUi& s, frmGrl& w, const std::string& refusal) {
    w.chkFRL->setValue(1);
    s.answerOpenFile(project);
    w.cmdSel->press();
    s.expect(refusal);
    w.cmdTr->press();
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(w.fExport->visibleFlag());

    w.cmdExport->press();
    w.chkFRL->setValue(0);
    s.answerOpenFile(project);
    s.expect(refusal);
    forms::sim::pressKey(w.cmdTr, forms::key::Return, forms::CtrlMask);
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(w.fExport->visibleFlag());
    EXPECT_TRUE(s.scriptDone());
  }
};

TEST_F(FrlWindowTest, SendAsFrlWritesIntoTheChosenProjectAndClosesTheFrame) {
  forms::ScriptedUi s;
  frmGrl& w = frame();
  w.chkFRL->setValue(1);
  ASSERT_TRUE(w.cmdSel->isEnabled());
  s.answerOpenFile(project);
  w.cmdSel->press();
  ASSERT_EQ(w.lblProj->caption(), project.string());
  s.answerOpenFile(std::nullopt);
  w.cmdSel->press();
  EXPECT_EQ(w.lblProj->caption(), project.string()) << "cancelled: the project stays";
  EXPECT_EQ(s.dialogFolders(), (std::vector<fs::path>{home / "Road", project.parent_path()}))
      << "the projects root, then the chosen project's folder";
  w.cmdTr->press();
  auto d = dump();
  EXPECT_TRUE(has(d, "00-000 100 100")) << "the bench mark's centre reading";
  EXPECT_TRUE(has(d, "00-020 101 100.5"));
  EXPECT_TRUE(has(d, "00-020 L 3.5 100.5 100.2 1.25 False GF"));
  EXPECT_TRUE(s.shown().empty()) << "no closing message";
  EXPECT_FALSE(w.fExport->visibleFlag());
  EXPECT_TRUE(w.cmdSave->isEnabled());
  EXPECT_TRUE(w.MSFG->visibleFlag());
  EXPECT_FALSE(w.pbr1->visibleFlag());
}

TEST_F(FrlWindowTest, SendAsFrlWithoutAProjectOrIntoAFileThatIsNoProjectWritesNothing) {
  forms::ScriptedUi s;
  frmGrl& w = frame();
  w.chkFRL->setValue(1);
  s.expect("1st Select Project...");
  w.cmdTr->press();
  EXPECT_FALSE(w.fExport->visibleFlag());

  // A field book chosen as the project: refused by the database layer, nothing written anywhere.
  fs::path book = this->book("other.grl", {});
  w.cmdExport->press();
  s.answerOpenFile(book);
  w.cmdSel->press();
  s.expect("*");
  w.cmdTr->press();
  EXPECT_EQ(records(book).size(), 0u);
  EXPECT_EQ(dump(), before);
  EXPECT_FALSE(w.fExport->visibleFlag());
  EXPECT_TRUE(w.cmdSave->isEnabled());
  EXPECT_TRUE(s.scriptDone());
}

TEST_F(FrlWindowTest, CtrlEnterOnTransferAsksForTheProjectAndLeavesTheFrameOpen) {
  forms::ScriptedUi s;
  frmGrl& w = frame();
  s.answerOpenFile(std::nullopt);  // cancelled: nothing written, nothing said
  forms::sim::pressKey(w.cmdTr, forms::key::Return, forms::CtrlMask);
  EXPECT_EQ(dump(), before);

  s.answerOpenFile(project);
  forms::sim::pressKey(w.cmdTr, forms::key::Return, forms::CtrlMask);
  auto d = dump();
  EXPECT_TRUE(has(d, "00-020 101 100.5"));
  EXPECT_TRUE(has(d, "00-020 C 0 100.5 100.5 1.25 False GG"));
  EXPECT_TRUE(has(d, "00-020 L 3.5 100.5 100.2 1.25 False GG")) << "this road writes no Rmk";
  EXPECT_TRUE(w.fExport->visibleFlag());
  EXPECT_FALSE(w.cmdSave->isEnabled());
  EXPECT_EQ(s.dialogs().size(), 2u);
  EXPECT_EQ(s.dialogFolders(), (std::vector<fs::path>{home / "Road", home / "Road"})) << "the projects root";
  EXPECT_TRUE(s.shown().empty());
}

// A reading Save would refuse ("&H1A" pasted into an I.S. cell: the reduction reads 26 from it)
// is refused on both roads by its row and column, and the project keeps what it held.
TEST_F(FrlWindowTest, BothRoadsRefuseAReadingTheFieldBookCannotSave) {
  for (const char* text : {"&H1A", "12abc"}) {
    SCOPED_TRACE(text);
    forms::ScriptedUi s;
    frmGrl& w = frame();
    w.cmdCancel->press();
    w.MSFG->setTextMatrix(3, cIS, text);
    w.cmdExport->press();
    ASSERT_TRUE(w.fExport->visibleFlag());
    ASSERT_FALSE(w.MSFG->textMatrix(3, cRL).empty()) << "the reduction reads the cell's leading number";
    const std::string refusal =
        std::string("Row 3, column I.S.: \"") + text +
        "\" is not a number; it must be a depth or height (from -10,000 to 10,000 m). Nothing was sent.";

    bothRoadsRefuse(s, w, refusal);
    w.cmdCancel->press();
  }
}

// A centre reading without a sight keeps the R.Level. the user emptied through the reduction:
// both roads refuse it by its row, and the project stays as it was.
TEST_F(FrlWindowTest, BothRoadsRefuseAReadingWhoseLevelIsEmpty) {
  forms::ScriptedUi s;
  frmGrl& w = frame();
  w.cmdCancel->press();
  w.MSFG->setTextMatrix(2, cIS, "");
  w.MSFG->setTextMatrix(2, cRL, "");
  w.cmdExport->press();
  ASSERT_TRUE(w.fExport->visibleFlag());
  ASSERT_TRUE(w.MSFG->textMatrix(2, cRL).empty());
  const std::string refusal =
      "Row 2, R.Level.: the cell is empty, and a road project would take it as no level. Nothing was sent.";

  bothRoadsRefuse(s, w, refusal);
}

}  // namespace
