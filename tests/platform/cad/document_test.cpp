/*
 * Checks the drawing model through its public calls, from layers and entities to blocks, selection
 * sets and the application that holds the open documents. Most tests build a Document in memory,
 * change it and look at the state afterwards; refusals are turned into numbers by errorNumber,
 * often followed by a check that the refused call changed nothing. Tests that need files write
 * them in the temporary folder under names holding the process id, so that test processes running
 * side by side do not meet. The application is one object for the whole process, so its fixture
 * closes the open documents before and after a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/cad/application.h"
#include "platform/cad/scripted_picker.h"

namespace cad {
namespace {

// Runs f and gives the number of the Error it throws, or 0 when it returns, so that success and
// refusal can be compared in one expectation. An exception of another type is not caught here and
// fails the calling test.
long errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST(CadLayers, NamesMatchWithoutCaseAndEntitiesNeedAnExistingLayer) {
  Document doc;
  Layer& a = doc.layers().add("02-540");
  // The addresses are compared, not the names: adding a name that exists must hand back the very
  // layer already in the table, without an error.
  EXPECT_EQ(&doc.layers().add("02-540"), &a);
  EXPECT_EQ(doc.layers().find("NOTPLOT"), nullptr);
  doc.layers().add("Notplot");
  EXPECT_NE(doc.layers().find("NOTPLOT"), nullptr);

  Text& t = doc.modelSpace().addText("x", {}, 0.2);
  EXPECT_EQ(t.layer(), "0");
  t.setLayer("notplot");
  EXPECT_EQ(t.layer(), "Notplot") << "the layer's own spelling is kept";
  EXPECT_EQ(errorNumber([&] { t.setLayer("02-560"); }), kErrKeyNotFound);
  EXPECT_EQ(t.layer(), "Notplot");

  doc.setActiveLayer("02-540");
  EXPECT_EQ(std::get<std::string>(doc.getVariable("clayer")), "02-540");
  EXPECT_EQ(doc.modelSpace().addCircle({}, 1).layer(), "02-540") << "new entities go on the current layer";
  // The variable and the active layer are two ways to the same state: setting one shows in the
  // other, and the variable's name matches in any letter case.
  doc.setVariable("CLayer", std::string("0"));
  EXPECT_EQ(doc.activeLayer().name, "0");
  EXPECT_EQ(errorNumber([&] { doc.setVariable("CLAYER", std::string("nope")); }), kErrKeyNotFound);
}

// A layer name goes into the drawing file as a symbol name: what such a name cannot hold is
// refused when the layer is added, and validLayerName says so first.
TEST(CadLayers, NamesADrawingFileCannotHoldAreRefused) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The NUL case gives its length of 3 explicitly; built from a plain literal the string would
  // stop at the NUL and become "a", a name that is accepted. The bytes of "\xC3\xBC" lie above
  // 0x7F and are accepted, while the control character 0x7F itself is refused.
  const std::vector<Case> cases = {
      {"02-540", true},  {"02-540.5X", true},     {"Notplot", true}, {"$Me 2 (old)", true},
      {"a'b#c&d", true}, {"Kreuz\xC3\xBC", true}, {"", false},       {"00/120", false},
      {"a<b", false},    {"a>b", false},          {"a\\b", false},   {"a\"b", false},
      {"a:b", false},    {"a;b", false},          {"a?b", false},    {"a*b", false},
      {"a|b", false},    {"a=b", false},          {"a,b", false},    {"a`b", false},
      {"a\tb", false},   {"a\nb", false},         {"a\x7F", false},  {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(validLayerName(c.name), c.ok);
    Document doc;
    long err = errorNumber([&] { doc.layers().add(c.name); });
    EXPECT_EQ(err, c.ok ? 0 : kErrInvalidInput);
    // A new drawing already holds layer "0", so the count is 2 after an accepted name and stays 1
    // after a refused one.
    EXPECT_EQ(doc.layers().count(), c.ok ? 2 : 1) << "a refused name adds nothing";
  }
}

// A drawing written before the rule (or by another program) that holds such a name still opens,
// and the name is kept; only adding it anew is refused.
TEST(CadLayers, AFileHoldingARefusedNameStillOpens) {
  auto file = std::filesystem::temp_directory_path() / ("cad_oldname_" + std::to_string(::getpid()) + ".dxf");
  {
    Document d;
    d.layers().add("00-120");
    d.setActiveLayer("00-120");
    d.modelSpace().addText("old", {}, 0.2);
    d.saveAs(file);
  }
  // Since add() refuses "00/120", the file is first saved with "00-120" and the name is then
  // changed in its text, both in the layer table and on the entity.
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  // The search resumes at the place just replaced; it still ends, because "00/120" does not
  // contain the text looked for.
  for (size_t at = text.find("00-120"); at != std::string::npos; at = text.find("00-120", at))
    text.replace(at, 6, "00/120");
  std::ofstream(file, std::ios::binary) << text;
  auto doc = Document::load(file);
  ASSERT_NE(doc->layers().find("00/120"), nullptr);
  EXPECT_EQ(doc->modelSpace().item(0).layer(), "00/120");
  EXPECT_EQ(errorNumber([&] { doc->layers().add("00/120"); }), kErrInvalidInput);
  std::filesystem::remove(file);
}

// One rule for every drawing: the chainage itself when free, else with "X" appended until no
// layer has that name, whatever its letter case.
TEST(CadLayers, FreeNameAppendsXUntilNoLayerHasIt) {
  Document doc;
  // With these names taken, "02-540" is not free, "02-540X" is blocked by "02-540x", and so
  // "02-540XX" is the answer. "Notplot" is blocked by "NOTPLOT" and becomes "NotplotX", which
  // keeps the spelling that was asked for.
  for (const char* l : {"02-540x", "02-520", "02-540", "NOTPLOT"}) doc.layers().add(l);
  for (auto [base, want] : {std::pair{"02-540", "02-540XX"},
                            {"02-520", "02-520X"},
                            {"02-560", "02-560"},
                            {"Notplot", "NotplotX"},
                            {"02-540X", "02-540XX"}})
    EXPECT_EQ(freeLayerName(doc, base), want) << base;
}

TEST(CadLayers, ManyLayersAreFoundByName) {
  Document doc;
  // Adding has to look for an existing name, so a walk through the table at each add would cost
  // about 200 million comparisons for 20000 layers. Layer "0" is the first item, which makes the
  // count 20001 and puts "L0" at index 1.
  for (int i = 0; i < 20000; ++i) doc.layers().add("L" + std::to_string(i));
  EXPECT_EQ(doc.layers().count(), 20001);
  EXPECT_EQ(doc.layers().find("l19999")->name, "L19999");
  EXPECT_EQ(doc.layers().item(1).name, "L0") << "layers keep the order they were made in";
}

TEST(CadEntities, ColourAndLinetypeRules) {
  Document doc;
  Text& t = doc.modelSpace().addText("x", {}, 0.2);
  struct Case {
    int colour;
    bool ok;
  };
  // The accepted range is 0 to 256 with both ends included. The two refused values come last, so
  // that the check after the loop can show the colour is still 256, the last one accepted.
  for (Case c :
       {Case{0, true}, Case{7, true}, Case{255, true}, Case{256, true}, Case{-1, false}, Case{257, false}}) {
    long n = errorNumber([&] { t.setColor(c.colour); });
    EXPECT_EQ(n == 0, c.ok) << c.colour;
  }
  EXPECT_EQ(t.color(), 256);

  EXPECT_EQ(errorNumber([&] { t.setLinetype("DASHED"); }), kErrKeyNotFound) << "not loaded yet";
  EXPECT_EQ(t.linetype(), "ByLayer");
  // Loading finds the linetype in any letter case but stores it under the file's spelling, so the
  // entity reports "DASHED" although "dashed" was loaded and "Dashed" was set.
  doc.linetypes().load("dashed");
  t.setLinetype("Dashed");
  EXPECT_EQ(t.linetype(), "DASHED");
  // "ByLayer" needs no loading, and its spelling too is brought to the standard form.
  t.setLinetype("BYLAYER");
  EXPECT_EQ(t.linetype(), "ByLayer");
}

TEST(CadLinetypes, StandardFileLoadsOnceEach) {
  Document doc;
  for (const char* name : {"DASHED", "HIDDEN", "CENTER", "DOT", "DASHDOT", "PHANTOM", "DIVIDE", "BORDER",
                           "CENTER2", "DASHEDX2"}) {
    SCOPED_TRACE(name);
    doc.linetypes().load(name);
    const Linetype* lt = doc.linetypes().find(name);
    ASSERT_NE(lt, nullptr);
    EXPECT_FALSE(lt->pattern.empty());
    EXPECT_EQ(errorNumber([&] { doc.linetypes().load(name); }), kErrDuplicate);
  }
  // The dash lengths of CENTER2 are half those of CENTER, which shows that the two names did not
  // get the same pattern.
  EXPECT_EQ(doc.linetypes().find("CENTER2")->pattern[0] * 2, doc.linetypes().find("CENTER")->pattern[0]);
  EXPECT_EQ(errorNumber([&] { doc.linetypes().load("WIGGLY"); }), kErrInvalidInput);
  // DASHED was loaded in the loop above, so the duplicate is reported even though a different file
  // is named.
  EXPECT_EQ(errorNumber([&] { doc.linetypes().load("DASHED", "other.lin"); }), kErrDuplicate);
}

TEST(CadEntities, ExtendedDataPerApplication) {
  Document doc;
  Text& t = doc.modelSpace().addText("95", {-1, 0, 0}, 0.2);
  EXPECT_TRUE(t.getXData("MY_APP").empty());
  // A list begins with code 1001, which names the application the values after it belong to. The
  // other codes fix the type of their value: 1000 a string, 1070 a whole number, 1040 a real and
  // 1010 a point.
  t.setXData({{1001, std::string("MY_APP")}, {1000, std::string("02-500")}});
  t.setXData({{1001, std::string("OTHER")}, {1070, 5L}, {1040, 2.5}, {1010, Point3{1, 2, 3}}});
  t.setXData({{1001, std::string("MY_APP")}, {1000, std::string("02-520")}});
  auto x = t.getXData("my_app");
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(std::get<std::string>(x[1].value), "02-520") << "a second call replaces the application's data";
  EXPECT_EQ(t.getXData("OTHER").size(), 4u);
  // An application is listed once, in order of first use, although MY_APP set its data twice.
  EXPECT_EQ(doc.appIds(), (std::vector<std::string>{"MY_APP", "OTHER"}));
  // Two ways to be refused: a list that does not begin with an application name, and a list that
  // does but holds code 5, which is no extended data code.
  EXPECT_EQ(errorNumber([&] { t.setXData({{1000, std::string("no app")}}); }), kErrInvalidInput);
  EXPECT_EQ(errorNumber([&] {
              t.setXData({{1001, std::string("A")}, {5, std::string("x")}});
            }),
            kErrInvalidInput);
}

TEST(CadModelSpace, ErasingWhileWalkingAndLockedLayers) {
  Document doc;
  auto& ms = doc.modelSpace();
  doc.layers().add("Notplot");
  doc.layers().add("02-540");
  doc.layers().add("notes");
  doc.layers().add("Locked").locked = true;
  // "notes" begins with a small letter on purpose: the loop below compares letter case, so this
  // line is erased while those on "Notplot" are spared.
  std::vector<std::string> layers{"02-540", "Notplot", "0", "notes", "02-540", "Notplot"};
  for (const auto& l : layers) ms.addLine({}, {1, 1, 0}).setLayer(l);
  Entity& locked = ms.addPoint({});
  locked.setLayer("Locked");

  // Clearing a drawing: every entity examined once, those on layers beginning with "N" spared.
  std::vector<Entity*> all = ms.entities();
  std::string lockedError;
  // The walk goes over a separate list of pointers, so erasing an entity from model space does not
  // shift the elements still to come.
  for (Entity* e : all) {
    if (e->layer().starts_with("N")) continue;
    try {
      e->erase();
    } catch (const Error& err) {
      lockedError = err.what();
    }
  }
  EXPECT_EQ(lockedError, "On locked layer");
  // Of seven entities, the two on "02-540", the one on "0" and the one on "notes" are gone. The
  // rest close up and keep their order, so the point on the locked layer moves from index 6 to 2.
  ASSERT_EQ(ms.count(), 3);
  EXPECT_EQ(ms.item(0).layer(), "Notplot");
  EXPECT_EQ(ms.item(1).layer(), "Notplot");
  EXPECT_EQ(&ms.item(2), &locked);
  EXPECT_TRUE(all[0]->erased()) << "a reference to an erased entity stays usable";
  // The object outlives its erasure, but its handle no longer leads to it from the drawing.
  EXPECT_EQ(doc.handleToObject(all[0]->handle()), nullptr);
  EXPECT_EQ(errorNumber([&] { ms.item(3); }), kErrInvalidInput);
}

TEST(CadSelectionSets, FirstFreeNameAndPickedEntities) {
  Document doc;
  doc.selectionSets().add("SS1");
  doc.selectionSets().add("ss2");
  std::string used;
  // The loop tries numbers until an add succeeds and fills `used`, which ends it. SS1 is taken,
  // SS2 is taken by "ss2" since letter case does not count, and SS3 is free.
  for (int n = 1; n <= 999 && used.empty(); ++n) {
    try {
      used = doc.selectionSets().add("SS" + std::to_string(n)).name();
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrDuplicate);
    }
  }
  EXPECT_EQ(used, "SS3");

  auto& ms = doc.modelSpace();
  Entity& pl = ms.addLightWeightPolyline({0, 0, 10, 0});
  Entity& tx = ms.addText("95", {}, 0.2);
  ScriptedPicker picker;
  // The answers are queued and used up in order: the first selectOnScreen gets the two entities,
  // the second gets Esc.
  picker.select(std::vector<Entity*>{&tx, &pl}).escape();
  SelectionSet& s = *doc.selectionSets().find("SS3");
  s.selectOnScreen();
  ASSERT_EQ(s.count(), 2);
  EXPECT_EQ(&s.item(0), &tx) << "entities in the order they were picked";
  s.selectOnScreen();
  EXPECT_EQ(s.count(), 2) << "Esc adds nothing";
  // Erasing an entity takes it out of the selection set as well, and the polyline moves up to
  // index 0.
  tx.erase();
  EXPECT_EQ(s.count(), 1);
  EXPECT_EQ(&s.item(0), &pl);
  s.clear();
  EXPECT_EQ(s.count(), 0);
  // Both selections asked the user, including the one ended by Esc.
  EXPECT_EQ(picker.prompts().size(), 2u);
}

TEST(CadVariables, PointStyleAndUnknownNames) {
  Document doc;
  doc.setVariable("PDMODE", 2L);
  doc.setVariable("pdsize", 0.07);
  doc.setVariable("PDSIZE", 1L);  // a whole number where a real is kept
  EXPECT_EQ(std::get<long>(doc.getVariable("PDMODE")), 2);
  EXPECT_DOUBLE_EQ(std::get<double>(doc.getVariable("PDSIZE")), 1.0);
  doc.setVariable("SDI", 1L);
  EXPECT_EQ(std::get<long>(doc.getVariable("SDI")), 1);
  EXPECT_EQ(errorNumber([&] { doc.getVariable("NOSUCHVAR"); }), kErrInvalidInput);
  // The variable keeps the type it has: PDMODE is a whole number, so text is refused, whereas
  // PDSIZE above took a whole number and kept it as a real.
  EXPECT_EQ(errorNumber([&] { doc.setVariable("PDMODE", std::string("x")); }), kErrInvalidInput);
}

TEST(CadBlocks, InsertByNameGivesAttributesAtTheirPlaces) {
  Document doc;
  Block& b = doc.addBlock("CD-Work", {1, 0, 0});
  b.attributeDefinitions.push_back({"CHN", "Chainage", "00-000", {2, 0, 0}, 0.2});
  b.attributeDefinitions.push_back({"SIDE", "Side", "", {1, 1, 0}, 0.2});
  b.attributeDefinitions.push_back({"REM", "Remark", "", {1, 2, 0}, 0.2});
  // The block's base point (1, 0) lands on the insertion point (10, 20). Offsets from the base are
  // scaled by 2 in x and 3 in y first and then turned by 90 degrees; turning first would give
  // other places.
  BlockReference& r = doc.modelSpace().insertBlock({10, 20, 0}, "cd-work", 2, 3, 1, M_PI / 2);
  EXPECT_EQ(r.name, "CD-Work");
  auto atts = r.getAttributes();
  ASSERT_EQ(atts.size(), 3u);
  EXPECT_EQ(atts[0]->tag, "CHN");
  EXPECT_EQ(atts[0]->text, "00-000");
  // (2,0) is 1 unit right of the base: x-scaled to 2 and turned a quarter: (10, 22).
  EXPECT_NEAR(atts[0]->position.x, 10, 1e-9);
  EXPECT_NEAR(atts[0]->position.y, 22, 1e-9);
  // (1, 1) is 1 unit above the base: scaled in y to 3 and turned a quarter it points left, giving
  // x = 10 - 3 = 7. The text height follows the y scale, 0.2 * 3 = 0.6.
  EXPECT_NEAR(atts[1]->position.x, 7, 1e-9);
  EXPECT_NEAR(atts[1]->height, 0.6, 1e-12);
  // getAttributes gives pointers to the reference's own attributes, not copies, so text written
  // through them is found again in r.attributes.
  atts[2]->text = "Culvert";
  EXPECT_EQ(r.attributes[2].text, "Culvert");
  EXPECT_NE(atts[0]->handle, atts[1]->handle);
  // The name is neither a block of the drawing nor a drawing file that can be found, which gives
  // the block file error.
  EXPECT_EQ(errorNumber([&] { doc.modelSpace().insertBlock({}, "Nothing", 1, 1, 1, 0); }), kErrBlockFile);
}

TEST(CadBlocks, InsertFromABlockDrawingFile) {
  auto dir = std::filesystem::temp_directory_path() / ("cad_blocks_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    Document tree;
    tree.layers().add("Trees").color = 3;
    // The layer has to be current before the circle is added, because an entity takes its layer at
    // that moment.
    tree.setActiveLayer("Trees");
    tree.modelSpace().addCircle({0, 0, 0}, 0.5);
    tree.attributeDefinitions().push_back({"CHN", "Chainage", "?", {0.6, 0, 0}, 0.2});
    tree.attributeDefinitions().push_back({"SIDE", "Side", "?", {0.6, -0.3, 0}, 0.2});
    tree.attributeDefinitions().push_back({"REM", "Remark", "?", {0.6, -0.6, 0}, 0.2});
    tree.saveAs(dir / "Tree.dxf");
  }
  Document doc;
  // The programs name block drawings with a backslash and ".dwg".
  std::string given = (dir / "TREE.dwg").string();
  // The path now differs from the file on disk in three ways: its separators, its extension (.dwg
  // for .dxf) and the letter case of its name (TREE for Tree). Finding the file has to bridge all
  // three.
  std::replace(given.begin(), given.end(), '/', '\\');
  BlockReference& r = doc.modelSpace().insertBlock({5, 5, 0}, given, 1, 1, 1, 0);
  // The block is named after the path as given, not after the file found, and findBlock below
  // still reaches it as "Tree".
  EXPECT_EQ(r.name, "TREE");
  ASSERT_EQ(r.attributes.size(), 3u);
  EXPECT_EQ(r.attributes[2].tag, "REM");
  Block* b = doc.findBlock("Tree");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->entities.size(), 1u);
  EXPECT_EQ(b->entities[0]->layer(), "Trees");
  EXPECT_NE(doc.layers().find("Trees"), nullptr) << "the block's layers come with it";
  // A second insert uses the definition already in the drawing.
  doc.modelSpace().insertBlock({6, 5, 0}, given, 1, 1, 1, 0);
  EXPECT_EQ(doc.blocks().size(), 1u);
  EXPECT_EQ(errorNumber([&] { doc.modelSpace().insertBlock({}, (dir / "Wel.dwg").string(), 1, 1, 1, 0); }),
            kErrBlockFile);
  std::filesystem::remove_all(dir);
}

class CadApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application outlives a single test, so documents left open by an earlier one would
    // change the count, the active document and the "Drawing1.dxf" name expected here.
    application().closeAll();
    dir_ = std::filesystem::temp_directory_path() / ("cad_app_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Documents are closed before their folder is removed, so none stays open for a file that is
    // gone.
    application().closeAll();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(CadApplication, OpenMakesActiveAndReturnsAnOpenDocument) {
  Application& app = application();
  EXPECT_EQ(&app, &application()) << "one instance per process";
  // With nothing open, asking for the active document makes a new one, which has a name but no
  // path until it is saved.
  Document& fresh = app.activeDocument();
  EXPECT_EQ(fresh.name(), "Drawing1.dxf");
  EXPECT_TRUE(fresh.path().empty());
  fresh.saveAs(dir_ / "Road.dxf");
  // A Document built directly is not registered with the application; it serves to put a file on
  // disk and leaves the list of open documents alone.
  Document().saveAs(dir_ / "LRod.dxf");

  Document& road = app.open(dir_ / "Road.dxf");
  EXPECT_EQ(&road, &fresh) << "a document already open is returned";
  Document& lrod = app.open(dir_ / "LRod.dxf");
  EXPECT_EQ(&app.activeDocument(), &lrod);
  EXPECT_EQ(lrod.name(), "LRod.dxf");
  EXPECT_EQ(lrod.baseName(), "LRod");
  EXPECT_EQ(lrod.path(), std::filesystem::absolute(dir_).lexically_normal());
  EXPECT_EQ(app.caption(), "Drawing - [LRod.dxf]");
  // Paths are compared after normalising, so the extra "." does not open Road.dxf a second time
  // and the list stays at two documents.
  EXPECT_EQ(&app.open(dir_ / "." / "Road.dxf"), &road);
  EXPECT_EQ(&app.activeDocument(), &road);
  EXPECT_EQ(app.documents().size(), 2u);
}

TEST_F(CadApplication, MissingDrawingIsAFilerError) {
  // The exception is caught here rather than through errorNumber because its message and detail
  // are checked too: the message is the general one, and the detail names the file.
  try {
    application().open(dir_ / "LRod.dxf");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
    EXPECT_STREQ(e.what(), "Filer error");
    EXPECT_NE(e.detail().find("LRod.dxf"), std::string::npos);
  }
  EXPECT_TRUE(application().documents().empty());
}

// A drawing another program saved over (or damaged) while it was open here: opening it again
// reads what is on disk rather than keeping the old contents to save over it.
TEST_F(CadApplication, AnOpenDrawingChangedOnDiskIsReadAgain) {
  Application& app = application();
  const auto road = dir_ / "Road.dxf";
  {
    Document d;
    d.layers().add("02-540");
    d.setActiveLayer("02-540");
    d.modelSpace().addText("mine", {}, 0.2);
    d.saveAs(road);
    Document().saveAs(dir_ / "LRod.dxf");
  }
  Document& doc = app.open(road);
  // This reference is held across the reload below, to show what becomes of an entity whose
  // drawing is read again.
  Entity& mine = doc.modelSpace().item(0);
  EXPECT_FALSE(doc.changedOnDisk());
  EXPECT_FALSE(doc.reloadIfChanged()) << "nothing changed: nothing is read";

  // Another program adds a layer and a line.
  {
    auto other = Document::load(road);
    other->layers().add("Survey");
    other->setActiveLayer("Survey");
    other->modelSpace().addLine({0, 0, 0}, {5, 5, 0});
    other->saveAs(road);
  }
  EXPECT_TRUE(doc.changedOnDisk());
  // Another drawing is made active first, so that opening Road.dxf has to do two things: read the
  // changed file and make its document active again.
  app.open(dir_ / "LRod.dxf");
  EXPECT_EQ(&app.open(road), &doc) << "the same document, read again";
  EXPECT_EQ(&app.activeDocument(), &doc);
  ASSERT_NE(doc.layers().find("Survey"), nullptr);
  ASSERT_EQ(doc.modelSpace().count(), 2);
  EXPECT_EQ(doc.modelSpace().item(1).kind(), EntityKind::Line);
  EXPECT_EQ(doc.modelSpace().item(1).document(), &doc);
  EXPECT_TRUE(mine.erased()) << "a reference to the old contents stays valid, out of the drawing";
  EXPECT_TRUE(doc.saved());
  EXPECT_FALSE(doc.changedOnDisk());
  doc.layers().find("Survey")->on = false;
  // Three layers exist after the reload, "0", "02-540" and "Survey". Two are left once Survey is
  // off, which holds only if the reloaded layer reports its switch to this document.
  EXPECT_EQ(doc.layers().layersOn().size(), 2u) << "layers read again still tell the drawing";

  // An unsaved change is kept: the file is not read over it.
  doc.modelSpace().addCircle({}, 1);
  // An empty drawing now lies on disk while the document has an unsaved circle. The reload is
  // declined and the count stays at 3: the text, the line and the circle.
  Document().saveAs(road);
  EXPECT_FALSE(doc.reloadIfChanged());
  EXPECT_EQ(doc.modelSpace().count(), 3);
  // Saving puts the three entities back on disk and leaves no unsaved change, which would
  // otherwise keep the damaged file below from being read at all.
  doc.save();

  // Damaged on disk: refused as at a first open, the document and the file left as they are.
  const std::string cut = "  0\nSECTION\n  2\nENTITIES\n";
  std::ofstream(road, std::ios::binary) << cut;
  app.open(dir_ / "LRod.dxf");
  Document* lrod = &app.activeDocument();
  // Opening twice matters: if the failed first attempt marked the file as read, the second would
  // find nothing changed and hand back the old document without an error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(errorNumber([&] { app.open(road); }), kErrBadFile) << "refused every time";
    EXPECT_EQ(&app.activeDocument(), lrod);
  }
  EXPECT_EQ(doc.modelSpace().count(), 3);
  std::ifstream in(road, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
}

// The layers that are on are found without walking the table, however they were switched.
TEST(CadLayers, LayersOnFollowEverySwitch) {
  Document d;
  for (int i = 0; i < 5; ++i) d.layers().add("L" + std::to_string(i));
  d.layers().find("L1")->on = false;
  d.layers().find("L3")->on = false;
  auto names = [&] {
    std::vector<std::string> n;
    for (Layer* l : d.layers().layersOn()) n.push_back(l->name);
    // Sorted, because the order in which layersOn lists the layers is not part of what is tested.
    std::sort(n.begin(), n.end());
    return n;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"0", "L0", "L2", "L4"}));
  d.layers().find("L1")->on = true;
  d.layers().find("L1")->on = true;  // twice on, listed once
  Layer copy = *d.layers().find("L0");
  copy.on = false;  // a copy outside the drawing changes nothing in it
  EXPECT_TRUE(d.layers().find("L0")->on);
  // add() returns the existing L0, and the assignment carries the copy's off state into it. L0
  // therefore leaves the list, while L1 is back from the switch above.
  d.layers().add("L0") = copy;  // assigning a whole layer switches it as the copy says
  EXPECT_EQ(names(), (std::vector<std::string>{"0", "L1", "L2", "L4"}));
  // Layers are switched off while the result of layersOn() is being walked, so that result must
  // not shrink as the switches take effect.
  for (Layer* l : d.layers().layersOn()) l->on = false;
  EXPECT_TRUE(d.layers().layersOn().empty());
}

TEST(CadVisibility, ViewsHearOfItOnlyWhenItChanges) {
  struct Counter : ApplicationListener {
    int shown = 0;
    void visibleChanged(bool) override { ++shown; }
    void activeDocumentChanged(Document*) override {}
    void regenerated(Document&) override {}
  } c;
  Application& app = application();
  // Set before the listener is added, so the count starts from a known hidden state whatever an
  // earlier test left behind.
  app.setVisible(false);
  app.addListener(&c);
  app.setVisible(true);
  app.setVisible(true);
  app.setVisible(true);
  app.setVisible(false);
  // The listener lives on this test's stack and the application does not, so it has to be removed
  // before the test returns.
  app.removeListener(&c);
  // Four calls make two changes, hidden to shown and shown to hidden; the two repeated calls with
  // true are not reported.
  EXPECT_EQ(c.shown, 2);
}

}  // namespace
}  // namespace cad
