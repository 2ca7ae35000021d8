/*
 * Binds project drawings through road::ConAcad and checks what the shared pointers AcadDoc and
 * AcadMS show afterwards. A test makes a project folder, writes small DXF files whose layer name
 * tells them apart, and calls ConAcad with a base name and folder, or with no arguments for the
 * drawing already current. A refusal returns false and must leave those pointers on the earlier
 * drawing, so the tests keep the old address and compare it. Messages are queued in ScriptedUi
 * before the call that raises them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/forms/testing/scripted_ui.h"
#include "shared/project/acad.h"
#include "tests/shared/project/project_fixture.h"

namespace fs = std::filesystem;

namespace {

class ConAcadTest : public ::testing::Test, public ProjectFolders {};

TEST_F(ConAcadTest, BindsEachProjectDrawingAndOpensItOnlyWhenItIsNotCurrent) {
  auto dir = project("NH4");
  drawing(dir / "Road.dxf", "ROADMARK");
  drawing(dir / "LRod.dxf", "LRODMARK");
  forms::ScriptedUi s;

  ASSERT_TRUE(road::ConAcad("Road", dir));
  ASSERT_NE(road::AcadDoc, nullptr);
  EXPECT_EQ(road::AcadDoc->name(), "Road.dxf");
  EXPECT_NE(road::AcadDoc->layers().find("ROADMARK"), nullptr);
  // AcadMS points inside the document that AcadDoc names, so the two must move together.
  EXPECT_EQ(road::AcadMS, &road::AcadDoc->modelSpace());
  EXPECT_TRUE(road::AcadApp->visible());
  cad::Document* road = road::AcadDoc;
  size_t open = cad::application().documents().size();

  // Called again: nothing more is opened.
  ASSERT_TRUE(road::ConAcad("ROAD", dir));
  // The name was spelled "ROAD" this time while the file is Road.dxf, so the match with the open
  // drawing ignores letter case.
  EXPECT_EQ(road::AcadDoc, road);
  EXPECT_EQ(cad::application().documents().size(), open);

  ASSERT_TRUE(road::ConAcad("LRod", dir));
  EXPECT_EQ(road::AcadDoc->name(), "LRod.dxf");
  EXPECT_NE(road::AcadDoc->layers().find("LRODMARK"), nullptr);
  EXPECT_EQ(&cad::application().activeDocument(), road::AcadDoc);
}

TEST_F(ConAcadTest, AMissingDrawingIsRefusedAndTheLinksStayWhereTheyWere) {
  auto dir = project("NH4");
  drawing(dir / "Road.dxf", "ROADMARK");
  forms::ScriptedUi s;
  ASSERT_TRUE(road::ConAcad("Road", dir));
  cad::Document* before = road::AcadDoc;

  s.expect("LRod.dxf drawing file is not found in the specific project directory");
  EXPECT_FALSE(road::ConAcad("LRod", dir));
  EXPECT_EQ(road::AcadDoc, before);
  EXPECT_EQ(&cad::application().activeDocument(), before) << "nothing else became current";

  // A name that already carries the extension is not a project drawing either.
  s.expect("Road.dxf.dxf drawing file is not found in the specific project directory");
  // ConAcad adds ".dxf" to whatever name it gets, so "Road.dxf" is looked up as Road.dxf.dxf and
  // refused although Road.dxf exists.
  EXPECT_FALSE(road::ConAcad("Road.dxf", dir));
  EXPECT_TRUE(s.scriptDone());
}

TEST_F(ConAcadTest, ADamagedDrawingIsRefusedNamingTheFileAndIsNotSavedOver) {
  auto dir = project("NH4");
  drawing(dir / "LRod.dxf", "LRODMARK");
  // The text stops inside a LINE entity, after its layer and first coordinate, with neither the
  // end of the section nor the EOF marker.
  const std::string cut = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n";
  std::ofstream(dir / "Road.dxf", std::ios::binary) << cut;
  forms::ScriptedUi s;
  // A good drawing is bound first, so that the refusal has an earlier binding to preserve.
  ASSERT_TRUE(road::ConAcad("LRod", dir));
  cad::Document* before = road::AcadDoc;

  s.expect("The drawing file cannot be read and is left as it is: " + (dir / "Road.dxf").string() +
           ": the file ends before its EOF marker: it is cut off");
  EXPECT_FALSE(road::ConAcad("Road", dir));
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(road::AcadDoc, before);
  // Whatever is drawn and saved next goes to the drawing that is open, not over the damaged one.
  road::AcadDoc->save();
  // Had the refused call left AcadDoc on Road.dxf, the save above would have replaced these bytes.
  // Reading in binary compares them exactly.
  std::ifstream in(dir / "Road.dxf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
}

// Another program saves over a bound drawing: every way a command binds it reads it again, the
// same document, so that what was done outside is kept by the next save.
TEST_F(ConAcadTest, ADrawingChangedOnDiskIsReadAgainWhenBound) {
  auto dir = project("NH4");
  drawing(dir / "Road.dxf", "ROADMARK");
  drawing(dir / "LRod.dxf", "LRODMARK");
  forms::ScriptedUi s;
  struct Route {
    const char* name;
    std::function<bool()> bind;
  };
  // The second route moves to LRod and back, which covers a drawing that is open but not current.
  // The third passes no name, so it depends on Road being current when it runs.
  const std::vector<Route> routes = {
      {"named, already current", [&] { return road::ConAcad("Road", dir); }},
      {"named, another drawing current",
       [&] { return road::ConAcad("LRod", dir) && road::ConAcad("Road", dir); }},
      {"the current drawing", [&] { return road::ConAcad(); }},
  };
  int n = 0;
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(road::ConAcad("Road", dir));
    cad::Document* doc = road::AcadDoc;
    // The passes use OUTSIDE1, OUTSIDE2 and OUTSIDE3, so a layer left from an earlier pass cannot
    // satisfy the check of a later one.
    const std::string mark = "OUTSIDE" + std::to_string(++n);
    {
      auto other = cad::Document::load(dir / "Road.dxf");
      other->layers().add(mark);
      other->saveAs(dir / "Road.dxf");
    }
    ASSERT_TRUE(r.bind());
    // The content is replaced inside the same document object, so an address taken before the
    // reread still holds. AcadMS is compared again below because it must match the model space
    // after the reread.
    EXPECT_EQ(road::AcadDoc, doc);
    EXPECT_NE(doc->layers().find(mark), nullptr);
    EXPECT_EQ(road::AcadMS, &doc->modelSpace());
  }
  EXPECT_TRUE(s.scriptDone());
}

// Damaged on disk after it was bound: refused as at a first open, on every route, and never
// saved over.
TEST_F(ConAcadTest, ADrawingDamagedOnDiskAfterItWasBoundIsRefused) {
  auto dir = project("NH4");
  drawing(dir / "Road.dxf", "ROADMARK");
  forms::ScriptedUi s;
  ASSERT_TRUE(road::ConAcad("Road", dir));
  cad::Document* doc = road::AcadDoc;
  const std::string cut = "  0\nSECTION\n  2\nENTITIES\n";
  std::ofstream(dir / "Road.dxf", std::ios::binary) << cut;
  const std::string refused =
      "The drawing file cannot be read and is left as it is: " + (dir / "Road.dxf").string() +
      ": the file ends before its EOF marker: it is cut off";
  // An expected message serves one refusal, so the same text is queued again before the second
  // route.
  s.expect(refused);
  EXPECT_FALSE(road::ConAcad("Road", dir));
  s.expect(refused);
  EXPECT_FALSE(road::ConAcad());
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(road::AcadDoc, doc) << "the links stay as they were";
  // The layer is still in memory: a failed reread must not empty the document that stays bound.
  EXPECT_NE(doc->layers().find("ROADMARK"), nullptr);
  std::ifstream in(dir / "Road.dxf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
}

}  // namespace
