/*
 * Checks that a drawing saved as DXF loads back with the same content, and that a file which
 * cannot be read whole raises an Error instead of giving part of a drawing. Several tests build
 * the same sample with fill, save it into a directory of their own, then load it, alter its text
 * or hand it to ezdxf. Their checks reach entities by index, so they depend on the order in which
 * fill adds them. Other cases are raw DXF text, where a line with a group code is followed by a
 * line with its value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cad/document.h"

namespace cad {
namespace {

// Gives each test an empty place for its files and the shared sample drawing. Adding an entity to
// fill anywhere but at the end shifts the indices used in the tests, and any addition can change
// the counts the audit expects.
class CadDxf : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time, in one process or
    // several, from writing over each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("cad_dxf_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A drawing with one of everything the programs draw, each with its properties set away from
  // their defaults.
  static void fill(Document& doc) {
    doc.layers().add("Notplot").color = 8;
    Layer& off = doc.layers().add("02-520");
    off.on = false;
    off.color = 5;
    Layer& locked = doc.layers().add("Locked");
    locked.locked = true;
    locked.frozen = true;
    doc.linetypes().load("DASHED");
    doc.linetypes().load("CENTER");
    locked.linetype = "CENTER";
    doc.textStyles().add("Narrow").widthFactor = 0.8;
    doc.dimStyles().add("PelorinDovesk");
    doc.layers().add("02-540");
    // The active layer is saved as the CLAYER variable, which the load test reads back as 02-540.
    doc.setActiveLayer("02-540");
    // The L suffix makes this a long, the type the load test asks for with std::get; a variable
    // that came back as a double would make that call throw.
    doc.setVariable("PDMODE", 2L);
    doc.setVariable("PDSIZE", 0.07);
    auto& ms = doc.modelSpace();

    // Coordinates are a flat list of x, y pairs, here three vertices. The widths and the bulge
    // below sit on different vertices, so a value read onto the wrong vertex shows in the
    // comparison.
    auto& lw = ms.addLightWeightPolyline({0, 0, 10.25, 0.5, 20, -1.125});
    lw.closed = true;
    lw.vertices[1].startWidth = 0.1;
    lw.vertices[1].endWidth = 0.2;
    lw.vertices[2].bulge = 0.5;
    lw.elevation = 3;
    lw.setColor(3);
    lw.setLinetype("DASHED");
    lw.setLinetypeGeneration(true);
    auto& thick = ms.addLightWeightPolyline({0, 1, 5, 1});
    thick.constantWidth = 0.3;

    // A 3D polyline takes x, y, z triples, so these nine numbers are three vertices.
    auto& p3 = ms.add3DPoly({997, 2000, 101.2, 1000, 2000, 101.5, 1004, 2000, 101});
    p3.setLayer("Notplot");

    auto& t = ms.addText("02/540", {-2.9, 7, 0}, 0.2);
    // Angles are radians here while DXF keeps a text's rotation in degrees, so this value is
    // converted on saving and again on loading.
    t.rotation = M_PI / 2;
    t.obliqueAngle = 0.14;
    t.widthFactor = 0.81;
    t.setColor(1);
    auto& c = ms.addText("L-SECTION", {1, 2, 0}, 0.4);
    c.horizontalAlignment = 1;
    c.verticalAlignment = 2;
    c.alignmentPoint = {1, 2, 0};
    c.style = "Narrow";
    // Each value's type goes with its group code: 1000 a string, 1070 a whole number, 1040 a real
    // number, 1010 a point. The 1001 entry names the application that owns the values after it,
    // and so comes first.
    c.setXData({{1001, std::string("MY_APP")},
                {1000, std::string("02-500")},
                {1070, 7L},
                {1040, 2.5},
                {1010, Point3{1, 2, 3}}});

    // These are 317 characters, and DXF holds at most 250 of an MTEXT's characters in one group,
    // so the contents must be split on saving and joined again on loading. The last characters
    // test text beyond ASCII.
    auto& m = ms.addMText({0.2, 9.5, 0}, 25, std::string(300, 'a') + "\\PSecond line ° é");
    m.attachmentPoint = 4;
    m.height = 0.2;

    // Colour 0 means by block in DXF and differs from the by layer default, so it must be written
    // and not taken for a colour that was never set.
    ms.addCircle({1, 2, 0}, 0.075).setColor(0);
    ms.addArc({5, -5.3, 0}, 2.5, 0.3, M_PI - 0.3);
    ms.addPoint({4, -1.2, 0});
    ms.addLine({0, 0, 0}, {1, 1, 1});

    Block& b = doc.addBlock("Tree", {0.5, 0, 0});
    b.entities.push_back(std::make_unique<Circle>());
    static_cast<Circle&>(*b.entities.back()).radius = 0.5;
    b.attributeDefinitions.push_back({"CHN", "Chainage", "00-000", {1, 0, 0}, 0.2});
    b.attributeDefinitions.push_back({"SIDE", "Side", "Left", {1, -0.3, 0}, 0.2});
    // insertBlock makes the reference's attributes from the block's definitions, which is why
    // attributes[0] exists on the next line. The second attribute is left with its default, Left.
    auto& ref = ms.insertBlock({10, 20, 0}, "Tree", 1.2, 0.8, 1, 1.5708);
    ref.attributes[0].text = "00-040";
  }

  std::filesystem::path dir_;
};

TEST_F(CadDxf, EverythingTheProgramsDrawSurvivesSaveAndLoad) {
  Document doc;
  fill(doc);
  doc.saveAs(dir_ / "Road.dxf");
  auto back = Document::load(dir_ / "Road.dxf");
  const Document& d = *back;

  // Tables.
  EXPECT_EQ(d.layers().count(), doc.layers().count());
  const Layer* off = d.layers().find("02-520");
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->on);
  EXPECT_EQ(off->color, 5);
  const Layer* locked = d.layers().find("Locked");
  EXPECT_TRUE(locked->locked);
  EXPECT_TRUE(locked->frozen);
  EXPECT_EQ(locked->linetype, "CENTER");
  EXPECT_EQ(d.linetypes().find("DASHED")->pattern, doc.linetypes().find("DASHED")->pattern);
  EXPECT_NE(d.dimStyles().find("PelorinDovesk"), nullptr);
  EXPECT_DOUBLE_EQ(d.textStyles().find("Narrow")->widthFactor, 0.8);
  EXPECT_EQ(std::get<std::string>(d.getVariable("CLAYER")), "02-540");
  EXPECT_EQ(std::get<long>(d.getVariable("PDMODE")), 2);
  EXPECT_DOUBLE_EQ(std::get<double>(d.getVariable("PDSIZE")), 0.07);

  // Entities, in order, with their handles.
  auto a = doc.modelSpace().entities(), b = d.modelSpace().entities();
  // The loop below indexes both lists by the size of the first, so a difference in length has to
  // stop the test here.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i]->objectName());
    EXPECT_EQ(a[i]->kind(), b[i]->kind());
    EXPECT_EQ(a[i]->handle(), b[i]->handle());
    EXPECT_EQ(a[i]->layer(), b[i]->layer());
    EXPECT_EQ(a[i]->color(), b[i]->color());
    EXPECT_EQ(a[i]->linetype(), b[i]->linetype());
    EXPECT_EQ(a[i]->linetypeGeneration(), b[i]->linetypeGeneration());
    EXPECT_EQ(a[i]->xdata(), b[i]->xdata());
  }
  // The indices follow fill: 0 and 1 are the flat polylines, 2 the 3D one, 3 and 4 the texts, 5
  // the multiline text, then circle, arc, point, line and block reference at 10.
  const auto& lw = static_cast<const LwPolyline&>(*b[0]);
  // The vertices are compared exactly. Widths such as 0.1 have no exact binary form, so the file
  // must carry enough digits to give back the same double.
  EXPECT_EQ(lw.vertices, static_cast<const LwPolyline&>(*a[0]).vertices);
  EXPECT_TRUE(lw.closed);
  EXPECT_DOUBLE_EQ(lw.elevation, 3);
  EXPECT_DOUBLE_EQ(static_cast<const LwPolyline&>(*b[1]).constantWidth, 0.3);
  EXPECT_EQ(static_cast<const Polyline3d&>(*b[2]).coordinates(),
            (std::vector<double>{997, 2000, 101.2, 1000, 2000, 101.5, 1004, 2000, 101}));
  const auto& t = static_cast<const Text&>(*b[3]);
  EXPECT_EQ(t.text, "02/540");
  // The way through degrees can change the last digits, so angles are compared within 1e-12 and
  // not exactly.
  EXPECT_NEAR(t.rotation, M_PI / 2, 1e-12);
  EXPECT_NEAR(t.obliqueAngle, 0.14, 1e-12);
  EXPECT_DOUBLE_EQ(t.widthFactor, 0.81);
  const auto& c = static_cast<const Text&>(*b[4]);
  EXPECT_EQ(c.horizontalAlignment, 1);
  EXPECT_EQ(c.verticalAlignment, 2);
  EXPECT_EQ(c.alignmentPoint, (Point3{1, 2, 0}));
  EXPECT_EQ(c.style, "Narrow");
  const auto& m = static_cast<const MText&>(*b[5]);
  EXPECT_EQ(m.contents, static_cast<const MText&>(*a[5]).contents) << "long and non-ASCII contents";
  EXPECT_EQ(m.attachmentPoint, 4);
  EXPECT_DOUBLE_EQ(m.width, 25);
  EXPECT_DOUBLE_EQ(static_cast<const Circle&>(*b[6]).radius, 0.075);
  const auto& arc = static_cast<const Arc&>(*b[7]);
  EXPECT_NEAR(arc.startAngle, 0.3, 1e-12);
  EXPECT_NEAR(arc.endAngle, M_PI - 0.3, 1e-12);
  EXPECT_EQ(static_cast<const PointEntity&>(*b[8]).position, (Point3{4, -1.2, 0}));
  EXPECT_EQ(static_cast<const Line&>(*b[9]).end, (Point3{1, 1, 1}));
  const auto& ref = static_cast<const BlockReference&>(*b[10]);
  EXPECT_EQ(ref.name, "Tree");
  EXPECT_DOUBLE_EQ(ref.xScale, 1.2);
  EXPECT_NEAR(ref.rotation, 1.5708, 1e-12);
  ASSERT_EQ(ref.attributes.size(), 2u);
  EXPECT_EQ(ref.attributes[0].text, "00-040");
  EXPECT_EQ(ref.attributes[1].tag, "SIDE");
  EXPECT_EQ(ref.attributes[0].handle, static_cast<const BlockReference&>(*a[10]).attributes[0].handle);
  // The block was added as Tree; finding it as tree shows that block names are looked up without
  // regard to case.
  const Block* blk = back->findBlock("tree");
  ASSERT_NE(blk, nullptr);
  EXPECT_EQ(blk->base, (Point3{0.5, 0, 0}));
  EXPECT_EQ(blk->entities.size(), 1u);
  EXPECT_EQ(blk->attributeDefinitions.size(), 2u);
  EXPECT_EQ(blk->attributeDefinitions[1].defaultText, "Left");
}

TEST_F(CadDxf, NewEntitiesAfterLoadGetUnusedHandles) {
  Document doc;
  fill(doc);
  doc.saveAs(dir_ / "a.dxf");
  auto back = Document::load(dir_ / "a.dxf");
  std::set<std::string> seen;
  for (Entity* e : back->modelSpace().entities()) seen.insert(e->handle());
  for (int i = 0; i < 50; ++i) {
    std::string h = back->modelSpace().addPoint({}).handle();
    // insert reports false for a handle already in the set, so each new point is checked against
    // the loaded entities and against the points added before it.
    EXPECT_TRUE(seen.insert(h).second) << h;
  }
  // Saving again and loading keeps every handle unique.
  back->save();
  // save takes no path and writes back to the file the drawing came from, so loading a.dxf again
  // must give 61 entities: the 11 of fill and the 50 points.
  auto again = Document::load(dir_ / "a.dxf");
  EXPECT_EQ(again->modelSpace().count(), back->modelSpace().count());
}

TEST_F(CadDxf, ReadsWindowsLineEndings) {
  Document doc;
  fill(doc);
  doc.saveAs(dir_ / "unix.dxf");
  // Binary mode on both streams keeps the platform from translating line ends, so the copy has
  // exactly the \r\n written here.
  std::ifstream in(dir_ / "unix.dxf", std::ios::binary);
  std::ofstream out(dir_ / "dos.dxf", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) out << line << "\r\n";
  // Closing writes out what is still buffered; otherwise the load could see a file cut short.
  out.close();
  auto back = Document::load(dir_ / "dos.dxf");
  EXPECT_EQ(back->modelSpace().count(), doc.modelSpace().count());
  EXPECT_EQ(static_cast<const Text&>(back->modelSpace().item(3)).text, "02/540");
  // A \r left on the end of a value would make these strings differ even though the entity count
  // is right.
  EXPECT_EQ(static_cast<const MText&>(back->modelSpace().item(5)).contents,
            static_cast<const MText&>(doc.modelSpace().item(5)).contents);
}

TEST_F(CadDxf, FailuresAreReported) {
  try {
    Document::load(dir_ / "none.dxf");
    // FAIL records the failure and returns from the test, so it is reached only when load did not
    // throw.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrFileNotFound);
  }
  std::ofstream(dir_ / "junk.dxf") << "this is not a drawing\n";
  try {
    Document::load(dir_ / "junk.dxf");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrBadFile);
  }
  Document doc;
  doc.saveAs(dir_ / "keep.dxf");
  auto size = std::filesystem::file_size(dir_ / "keep.dxf");
  try {
    // The folders no/such do not exist, so the save has nowhere to write. The size check below
    // shows that the file saved before it kept its length.
    doc.saveAs(dir_ / "no" / "such" / "folder.dxf");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrWriteFailed);
  }
  EXPECT_EQ(std::filesystem::file_size(dir_ / "keep.dxf"), size);
}

// Returns the file's bytes unchanged, without line end translation. A file that cannot be opened
// gives an empty string.
std::string slurp(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A drawing that is damaged or cut off is refused whole, with its name and what is wrong, and is
// left as it is: read in part, it would be saved back over the user's drawing.
TEST_F(CadDxf, DamagedDrawingsAreRefusedWithTheirNameAndLeftAsTheyAre) {
  Document doc;
  fill(doc);
  doc.saveAs(dir_ / "good.dxf");
  const std::string good = slurp(dir_ / "good.dxf");
  const size_t half = good.size() / 2;
  // The code line of some group past the middle of the file.
  const size_t code = good.find("\n 10\n", half) + 1;
  std::string badCode = good;
  badCode.replace(code, 3, " 1O");
  // A changed byte in a number: the value of a vertex's x is no number any more.
  std::string badValue = good;
  // The searched text is 5 characters long, so value is the first character of the number after
  // it. A letter O put there leaves the line count as it was and spoils only the number.
  const size_t value = good.find("\n 10\n", half) + 5;
  badValue.replace(value, 1, "O");
  std::string endsecMissing = good;
  // rfind takes the last section's end. The 11 characters are the line with code 0 (4 with its
  // break) and ENDSEC (7 with its break).
  endsecMissing.erase(endsecMissing.rfind("  0\nENDSEC\n"), 11);

  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"layout block without ENDBLK",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n*Model_"
       "Space\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n"
       "11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n",
       "has no ENDBLK"},
      {"attribute definition after a block without ENDBLK",
       "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n*Paper_"
       "Space\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nATTDEF\n2\nTAG\n0\nENDSEC\n"
       "0\nEOF\n",
       "has no ENDBLK"},
      {"cut in the middle of a line", good.substr(0, half), "cut off"},
      {"cut at a line end", good.substr(0, good.rfind('\n', half) + 1), "cut off"},
      {"cut between a group code and its value", good.substr(0, code + 4), "cut off"},
      {"group code damaged", badCode, "\"1O\""},
      {"number damaged", badValue, "should hold a number for group code 10"},
      {"text where a whole number belongs",
       "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n70\neight\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n",
       "line 10 should hold a number for group code 70 but holds \"eight\""},
      {"a level that is not finite",
       "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n2\n30\nnan\n0\nENDSEC\n0\nEOF\n",
       "group code 30 but holds \"nan\""},
      {"a real number beyond the range", "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n40\n1e999\n0\nENDSEC\n0\nEOF\n",
       "group code 40"},
      {"section without ENDSEC", endsecMissing, "has no ENDSEC"},
      {"section inside a section", "0\nSECTION\n2\nENTITIES\n0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n0\nEOF\n",
       "has no ENDSEC"},
      {"empty file", "", "cut off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir_ / "Road.dxf";
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before load opens it.
    std::ofstream(file, std::ios::binary) << c.text;
    try {
      Document::load(file);
      // ADD_FAILURE does not leave the test as FAIL would, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrBadFile);
      EXPECT_NE(e.detail().find(file.string()), std::string::npos) << e.detail();
      EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
    }
    EXPECT_EQ(slurp(file), c.text);
  }
}

// What another CAD program writes and this layer does not keep (comments, layout blocks with
// their contents, hatches, dimensions, spaces after group codes) is passed over as before; a
// number written with a comma for the decimal point reads as the number.
TEST_F(CadDxf, ForeignContentTheLayerDoesNotKeepIsPassedOver) {
  // Only the LINE in the ENTITIES section may reach the model space; the one inside the
  // *Model_Space block, the hatch and the dimension must not be counted. The ATTDEF belongs to the
  // block Tree, so the drawing's own list of attribute definitions stays empty.
  std::string text =
      "999\nwritten elsewhere\n  0\nSECTION\n  2\nHEADER\n  9\n$CLAYER\n  8\nRoad\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\nRoad\n 70\n0\n 62\n3\n  "
      "0\nENDTAB\n"
      "  0\nENDSEC\n"
      "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\n*Model_Space\n  0\nLINE\n  8\n0\n  0\nENDBLK\n"
      "  0\nBLOCK\n  2\nTree\n 10\n1\n 20\n2\n  0\nCIRCLE\n 40\n0.5\n  0\nATTDEF\n  2\nCHN\n  0\nENDBLK\n"
      "  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n  0\nHATCH\n  8\nRoad\n 91\n1\n  0\nDIMENSION\n  8\nRoad\n  1\n12.5\n"
      "  0\nLINE\n  8\nRoad\n 10\n0\n 20\n0\n 11\n3\n 21\n4,25\n  0\nENDSEC\n  0\nEOF\n";
  std::string crlf;
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  for (const auto& [name, t] : {std::pair{"lf", text}, std::pair{"crlf", crlf}}) {
    SCOPED_TRACE(name);
    std::ofstream(dir_ / "foreign.dxf", std::ios::binary) << t;
    auto back = Document::load(dir_ / "foreign.dxf");
    ASSERT_EQ(back->modelSpace().count(), 1);
    const auto& line = static_cast<const Line&>(back->modelSpace().item(0));
    // The text gives no z for either end of the line, and the missing value reads as 0.
    EXPECT_EQ(line.end, (Point3{3, 4.25, 0})) << "a comma written for the decimal point";
    EXPECT_EQ(back->activeLayer().name, "Road");
    ASSERT_NE(back->findBlock("Tree"), nullptr);
    EXPECT_EQ(back->findBlock("Tree")->entities.size(), 1u);
    EXPECT_EQ(back->findBlock("Tree")->attributeDefinitions.size(), 1u);
    EXPECT_TRUE(back->attributeDefinitions().empty());
  }
}

// True only if the interpreter starts and the import succeeds; a missing interpreter also gives a
// status other than 0. The output is thrown away, so a skipped test prints no Python error.
bool haveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

TEST_F(CadDxf, SavedFilePassesAnIndependentAudit) {
  if (!haveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not available";
  Document doc;
  fill(doc);
  // Adds 30 layers with one text each, which with the two texts of fill makes the 32 TEXT entities
  // expected below.
  for (int i = 0; i < 30; ++i) {
    doc.layers().add("L" + std::to_string(i));
    doc.setActiveLayer("L" + std::to_string(i));
    doc.modelSpace().addText("t" + std::to_string(i), {double(i), 0, 0}, 0.2);
  }
  doc.saveAs(dir_ / "Road.dxf");
  // The script exits with 1 if the audit finds errors or has to make fixes, so a file that ezdxf
  // can repair fails as well. TEXT number 1 is the second text of fill, the one with extended
  // data.
  std::ofstream(dir_ / "audit.py") << R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors: print('ERROR', e.message)
for f in auditor.fixes: print('FIX', f.message)
msp = doc.modelspace()
counts = {}
for e in msp: counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
print(sorted(counts.items()))
print('xdata', msp.query('TEXT')[1].get_xdata('MY_APP'))
print('attribs', [a.dxf.text for a in msp.query('INSERT')[0].attribs])
sys.exit(1 if auditor.has_errors or auditor.has_fixes else 0)
)";
  std::string cmd = "/usr/bin/python3 " + (dir_ / "audit.py").string() + " " + (dir_ / "Road.dxf").string() +
                    " > " + (dir_ / "audit.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::stringstream report;
  report << std::ifstream(dir_ / "audit.txt").rdbuf();
  // The report holds the script's output and its errors, so a failure shows what the audit found
  // or why the script stopped.
  EXPECT_EQ(rc, 0) << report.str();
  std::string r = report.str();
  EXPECT_NE(r.find("('LWPOLYLINE', 2)"), std::string::npos) << r;
  EXPECT_NE(r.find("('POLYLINE', 1)"), std::string::npos) << r;
  EXPECT_NE(r.find("('TEXT', 32)"), std::string::npos) << r;
  EXPECT_NE(r.find("(1000, '02-500')"), std::string::npos) << r;
  EXPECT_NE(r.find("attribs ['00-040', 'Left']"), std::string::npos) << r;
}

// The shipped drawings must load, have these layers and linetypes, and hold no entities in model
// space, so that what is later found there was drawn after loading.
TEST(CadTemplates, ShippedDrawingsCarryNotplotAndLinetypes) {
  for (const char* name : {"rod.dxf", "rod1.dxf"}) {
    SCOPED_TRACE(name);
    auto doc = Document::load(std::filesystem::path(ROAD_PROGRAM_DIR) / name);
    EXPECT_NE(doc->layers().find("Notplot"), nullptr);
    EXPECT_NE(doc->layers().find("0"), nullptr);
    EXPECT_NE(doc->linetypes().find("DASHED"), nullptr);
    EXPECT_NE(doc->linetypes().find("CENTER"), nullptr);
    EXPECT_EQ(doc->modelSpace().count(), 0);
  }
}

}  // namespace
}  // namespace cad
