/*
 * Follows the project form in its two modes, chosen by the global road::NewPrj. In new project
 * mode the form is reached from the chooser's New button, checks the typed name, makes the folder
 * from the templates and hands it to the main window hook. In information mode ExPro gives it an
 * open project's tables, and OK rewrites the project lines in place. The tests read the results
 * back from the dddd table, the folders on disk and the list of folders handed over.
 */
#include <gtest/gtest.h>

#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/infosis.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/project/root.h"
#include "shared/windows/program.h"
#include "tests/shared/project/project_fixture.h"

namespace fs = std::filesystem;
using road::frmInfosis;

namespace {

class NewProjectTest : public ::testing::Test, public ProjectFolders {
 protected:
  void SetUp() override {
    fs::create_directories(home.path() / "Road");
    // Returning true tells the caller that the main window opened. The folder is kept in a member,
    // so the hook stays valid until TearDown clears it.
    road::mainWindowHook() = [this](const std::string& folder) {
      handedOver.push_back(folder);
      return true;
    };
    sharedwin::endProgramHook() = [] {};
  }
  void TearDown() override {
    forms::unloadAll();
    road::mainWindowHook() = nullptr;
    sharedwin::endProgramHook() = nullptr;
    road::NewPrj = false;
  }
  // Reaches the form the way a user does, because pressing New is what sets NewPrj and closes the
  // chooser. The checks are EXPECT and not ASSERT, since an ASSERT cannot be used in a function
  // that returns a value.
  frmInfosis& fromChooser() {
    forms::get<road::frmOpen>().cmdNew->press();
    EXPECT_FALSE(forms::isLoaded<road::frmOpen>());
    EXPECT_TRUE(road::NewPrj);
    return forms::get<frmInfosis>();
  }
  std::vector<std::string> handedOver;
};

TEST_F(NewProjectTest, ANewProjectIsMadeFromTheTemplatesUnderTheProjectsRoot) {
  fs::create_directories(home.path() / "Work");
  // The root is set before the form is built, as the form's path box already proposes it when it
  // opens.
  road::writeProjectsRoot((home.path() / "Work").string());
  forms::ScriptedUi s;
  frmInfosis& w = fromChooser();
  EXPECT_FALSE(w.txtPath->locked());
  EXPECT_EQ(w.txtPath->text(), (home.path() / "Work").string() + "/");
  w.txtPath->setText("NH4");
  w.txtPName->setText("  Ring Road  ");
  w.txtDiv->setText("");
  w.txtSubDiv->setText("P. W. Sub-Division ");
  w.txtSurvey->setText("");
  w.cmdOK->press();

  fs::path dir = home.path() / "Work" / "NH4";
  EXPECT_EQ(handedOver, std::vector<std::string>{dir.string() + "/"});
  for (const char* f : {"Road.mdb", "Road.dxf", "LRod.dxf"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  // Rows are stored as name, sub-division, division and surveyor, so txtSubDiv comes before
  // txtDiv. Outer spaces are trimmed, and an empty division or surveyor gets a default text. The
  // surveyor's row starts with a "$".
  EXPECT_EQ(column(dir / "Road.mdb", "dddd", "dddd"),
            (std::vector<std::string>{"Ring Road", "P. W. Sub-Division", "P.W.D.", "$Suryed by"}));
  for (const char* t : {"LSect", "CSect", "Plan"})
    EXPECT_TRUE(column(dir / "Road.mdb", t, "Chn").empty()) << t;
  EXPECT_EQ(sys::readLines(prog / "Pelorin.tmp"), std::vector<std::string>{dir.string() + "/"});
  EXPECT_FALSE(w.isVisible());
}

// The boxes whose lines are stored in the project's dddd field take at most what it holds, so
// a long name of work is cut where the typing stops, not refused by the database at the end.
TEST_F(NewProjectTest, ProjectLinesTakeAtMostWhatTheirFieldHolds) {
  forms::ScriptedUi s;
  frmInfosis& w = fromChooser();
  w.txtPath->setText("NH4");
  // 300 characters are typed into boxes whose field holds 255. The surveyor's box stops at 254,
  // because the "$" put before it takes one place: 1 + 254 = 255.
  w.txtPName->setText(std::string(300, 'n'));
  w.txtDiv->setText(std::string(300, 'd'));
  w.txtSubDiv->setText(std::string(300, 's'));
  w.txtSurvey->setText(std::string(300, 'v'));
  w.cmdOK->press();
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(column(home.path() / "Road" / "NH4" / "Road.mdb", "dddd", "dddd"),
            (std::vector<std::string>{std::string(255, 'n'), std::string(255, 's'), std::string(255, 'd'),
                                      "$" + std::string(254, 'v')}));
}

TEST_F(NewProjectTest, AnEmptyNameBoxGivesThePathAsTheNameOfWork) {
  forms::ScriptedUi s;
  frmInfosis& w = fromChooser();
  // A full path is accepted as well as a bare name, provided its parent folder exists.
  w.txtPath->setText((home.path() / "Road" / "SH9").string());
  w.txtPName->setText("");
  // A box with nothing but spaces counts as empty, so the sub-division gets its default text.
  w.txtSubDiv->setText(" ");
  w.txtDiv->setText("P. W. Division ");
  w.txtSurvey->setText("Ravi");
  w.cmdOK->press();
  fs::path dir = home.path() / "Road" / "SH9";
  EXPECT_EQ(column(dir / "Road.mdb", "dddd", "dddd"),
            (std::vector<std::string>{dir.string(), "P.W.Sub Dn.", "P. W. Division", "$Ravi"}));
}

TEST_F(NewProjectTest, TypedNamesThatAreNotOneNewFolderAreRefusedWithAMessage) {
  std::string root = (home.path() / "Road").string();
  // The cases fall into groups: no text at all, the projects root itself in several spellings
  // (letter case does not matter), a name ending in a separator, names that are not one plain
  // folder name, and the bar. 256 characters is one more than Linux allows in a file name.
  struct Case {
    std::string typed, message;
  } cases[] = {
      {"   ", "Path name must have some text..."},
      {root + "/", "Give valid new name or path for Project.."},
      {root, "Give valid new name or path for Project.."},
      {(home.path() / "ROAD").string(), "Give valid new name or path for Project.."},
      {"NH4/", "Give valid new name or path for Project.."},
      {"../Escape", "The project name must be one folder name*"},
      {"a/b", "The project name must be one folder name*"},
      {"..", "The project name must be one folder name*"},
      {std::string(256, 'n'), "The project name must be one folder name*"},
      {"NH|4", "A project folder must not hold \"|\"."},
  };
  forms::ScriptedUi s;
  frmInfosis& w = fromChooser();
  // The same form is used for each case, so a refusal must also leave it open and ready for the
  // next attempt.
  for (const auto& c : cases) {
    s.expect(c.message);
    w.txtPath->setText(c.typed);
    w.cmdOK->press();
  }
  EXPECT_TRUE(handedOver.empty());
  EXPECT_TRUE(fs::is_empty(home.path() / "Road"));
  EXPECT_FALSE(fs::exists(home.path() / "Escape"));

  // With the root elsewhere, the home Road folder is still no new project.
  fs::remove(home.path() / "Road");
  // fs::remove deletes a folder only when it is empty, which the check above has just shown.
  fs::create_directories(home.path() / "Work");
  road::writeProjectsRoot((home.path() / "Work").string());
  s.expect("Give valid new name or path for Project..");
  w.txtPath->setText(root);
  w.cmdOK->press();
  EXPECT_FALSE(fs::exists(home.path() / "Road"));
}

TEST_F(NewProjectTest, ABarIsRefusedInTheNameOnlyWhereverTheNameIsTyped) {
  forms::ScriptedUi s;
  frmInfosis& w = fromChooser();
  w.txtPath->setText("NH4");
  // The recent list stores its fields with bars between them, as path|name|start|end, so a bar
  // inside the name would shift the fields after it.
  w.txtPName->setText("Ring|Road");
  s.expect("A project name must not hold \"|\".");
  w.cmdOK->press();
  EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4"));

  // Other lines are not part of the recent list and may hold it.
  w.txtPName->setText("Ring Road");
  w.txtSubDiv->setText("Sub|Div");
  w.cmdOK->press();
  fs::path dir = home.path() / "Road" / "NH4";
  ASSERT_EQ(handedOver, std::vector<std::string>{dir.string() + "/"});
  EXPECT_EQ(column(dir / "Road.mdb", "dddd", "dddd")[1], "Sub|Div");

  // Information mode refuses it too and writes nothing.
  road::NewPrj = false;
  // From here the same form works in information mode: NewPrj is off, and ExPro supplies the
  // tables that OK writes to.
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  w.ExPro(dir.string() + "/", db.openTable("dddd"), db.openTable("LSect"));
  w.txtPName->setText("A|B");
  s.expect("A project name must not hold \"|\".");
  w.cmdOK->press();
  db.close();
  EXPECT_EQ(column(dir / "Road.mdb", "dddd", "dddd")[0], "Ring Road");
}

TEST_F(NewProjectTest, AnExistingFolderOrAMissingParentIsReportedAndAFailedMakingLeavesNoFolder) {
  fs::create_directories(home.path() / "Road" / "Old");
  forms::ScriptedUi s;
  frmInfosis& w = fromChooser();
  s.expect("Given Name is Allready Exists...Give another name...");
  w.txtPath->setText("Old");
  w.cmdOK->press();
  s.expect("1st check your path is correct*");
  // Here the folder above the new one is missing. It is reported, not created along with the
  // project.
  w.txtPath->setText((home.path() / "Nowhere" / "NH4").string());
  w.cmdOK->press();

  // A template missing half-way: the folder made is removed, so a retry works.
  fs::rename(prog / "rod1.dxf", prog / "away.dxf");
  s.expect("File not found*");
  w.txtPath->setText("NH4");
  w.cmdOK->press();
  EXPECT_FALSE(fs::exists(home.path() / "Road" / "NH4"));
  fs::rename(prog / "away.dxf", prog / "rod1.dxf");
  // The path box still holds "NH4". Had the failed attempt left its folder behind, this press
  // would be refused because the name already exists.
  w.cmdOK->press();
  EXPECT_EQ(handedOver, std::vector<std::string>{(home.path() / "Road" / "NH4").string() + "/"});
}

TEST_F(NewProjectTest, AnUnreadableRootSettingIsReportedAndTheDesignPathStays) {
  sys::writeLines(prog / "set.ini", {"00"});
  forms::ScriptedUi s;
  // The message is expected before the form is fetched, because the setting is read while the form
  // is being built.
  s.expect("Invalid procedure call or argument");
  EXPECT_EQ(forms::get<frmInfosis>().txtPath->text(), (home.path() / "Road").string() + "/");
}

TEST_F(NewProjectTest, ARootAtTheTopOfTheTreeIsProposedWithOneSeparator) {
  // The root already ends in a separator here, so adding one without looking would give "//".
  road::writeProjectsRoot("/");
  forms::ScriptedUi s;
  EXPECT_EQ(forms::get<frmInfosis>().txtPath->text(), "/");
}

TEST_F(NewProjectTest, CloseInNewProjectModeGoesBackToTheChooser) {
  forms::ScriptedUi s;
  frmInfosis& w = fromChooser();
  w.cmdClose->press();
  EXPECT_FALSE(forms::isLoaded<frmInfosis>());
  EXPECT_TRUE(forms::isLoaded<road::frmOpen>());
}

TEST_F(NewProjectTest, InformationModeShowsAndRewritesTheProjectLines) {
  auto dir = project("NH4", true, {"NH4", "Sub"});
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  // The chainages are inserted out of order on purpose: start and end must be the lowest and
  // highest, not the first and last rows. The length is 2 x 1000 + 540 - 0 = 2540.
  for (const char* c : {"02-540", "00-000", "01-000"}) db.execute("Insert Into LSect (Chn) Values (?)", {c});
  forms::ScriptedUi s;
  frmInfosis& w = forms::get<frmInfosis>();
  // The project has two lines, so there is no third row to fill this box, and the text set here
  // must survive ExPro.
  w.txtDiv->setText("kept");
  w.ExPro(dir.string() + "/", db.openTable("dddd"), db.openTable("LSect"));
  EXPECT_EQ(w.txtPName->text(), "NH4");
  EXPECT_EQ(w.txtSubDiv->text(), "Sub");
  EXPECT_EQ(w.txtDiv->text(), "kept") << "a box without its row keeps its text";
  EXPECT_EQ(w.lblStart->caption(), "00-000");
  EXPECT_EQ(w.lblEnd->caption(), "02-540");
  EXPECT_EQ(w.lblLen->caption(), "2540 Mtr.");
  EXPECT_EQ(w.lblNos->caption(), "3");
  std::vector<std::string> shown;
  road::projectNameHook() = [&](const std::string& n) { shown.push_back(n); };
  w.txtPName->setText(" New name ");
  w.txtSubDiv->setText("S2");
  w.cmdOK->press();
  road::projectNameHook() = nullptr;
  db.close();
  // Unlike the making of a new project, this mode keeps the outer spaces of the name. It also adds
  // no row for the division, although its box holds text.
  EXPECT_EQ(column(dir / "Road.mdb", "dddd", "dddd"), (std::vector<std::string>{" New name ", "S2"}));
  EXPECT_EQ(shown, std::vector<std::string>{" New name "}) << "the main window's name box follows";
}

TEST_F(NewProjectTest, InformationModeShowsNoLogRecordAsAProjectLine) {
  const std::string log = road::logRecord(road::kLogStart, vb::Date{2024, 3, 5, 10, 15, 30});
  // Log records stand where the name and the sub-division belong. Each row keeps its place, so
  // "Div" in the third row still reaches the division box.
  auto dir = project("Converted", true, {log, log, "Div"});
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  forms::ScriptedUi s;
  frmInfosis& w = forms::get<frmInfosis>();
  w.ExPro(dir.string() + "/", db.openTable("dddd"), db.openTable("LSect"));
  EXPECT_EQ(w.txtPName->text(), "");
  EXPECT_EQ(w.txtSubDiv->text(), "");
  EXPECT_EQ(w.txtDiv->text(), "Div");
  db.close();
}

TEST_F(NewProjectTest, InformationModeOnAnEmptyLSectShowsDashesAndAnEmptySurveyorIsADollarAlone) {
  auto dir = project("NH4", true, {"NH4", "Sub", "Div", "$Me", "log"});
  dao::Database db = road::openProjectDb(dir / "Road.mdb");
  forms::ScriptedUi s;
  frmInfosis& w = forms::get<frmInfosis>();
  w.ExPro(dir.string() + "/", db.openTable("dddd"), db.openTable("LSect"));
  EXPECT_EQ(w.txtPath->text(), dir.string() + "/");
  EXPECT_EQ(w.txtDiv->text(), "Div");
  EXPECT_EQ(w.txtSurvey->text(), "Me") << "without its leading $";
  for (auto* l : {w.lblStart, w.lblEnd, w.lblLen, w.lblNos}) EXPECT_EQ(l->caption(), "--");
  // An emptied surveyor's box is stored as "$" alone here, whereas a new project would get the
  // default text.
  w.txtSurvey->setText("");
  w.cmdOK->press();
  db.close();
  EXPECT_EQ(column(dir / "Road.mdb", "dddd", "dddd"),
            (std::vector<std::string>{"NH4", "Sub", "Div", "$", "log"}))
      << "four rows rewritten, the log row untouched";
}

}  // namespace
