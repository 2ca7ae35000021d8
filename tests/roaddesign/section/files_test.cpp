// The contour file.
#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/section/contour.h"
#include "roaddesign/section/frmmain.h"

namespace fs = std::filesystem;

namespace {

class SectionFiles : public sectiontest::ProjectFixture {};

// Indexes passed to substr count from 0, so position 12 in the header is index 11 and position 61
// is index 60.
TEST(SectionContour, HeaderLineByteForByte) {
  const std::string& h = road::contourHeader();
  EXPECT_EQ(h, " 250       9        0         -8        5         2         Pelorin V. Dovesk");
  // The values start at positions 12, 21, 31, 41, 51 and 61 (from 1).
  EXPECT_EQ(h.substr(1, 3), "250");
  EXPECT_EQ(h.substr(11, 1), "9");
  EXPECT_EQ(h.substr(20, 1), "0");
  EXPECT_EQ(h.substr(30, 2), "-8");
  EXPECT_EQ(h.substr(40, 1), "5");
  EXPECT_EQ(h.substr(50, 1), "2");
  EXPECT_EQ(h.substr(60), "Pelorin V. Dovesk");
  // After the name come nine offsets from -8 to 8 in steps of 2, each seven characters wide with
  // no separator: "-02.000" is followed directly by "000.000".
  EXPECT_EQ(road::contourOffsetsLine(),
            "Pelorin -08.000-06.000-04.000-02.000000.000002.000004.000006.000008.000");
}

TEST_F(SectionFiles, ExportReplacesTheFileAndNeverWritesThroughALink) {
  fs::path target = root / "elsewhere.txt";
  writeFile(target, "precious");
  // The link sits at the export's own path, so an export that opened it for writing would
  // overwrite the target outside the home folder.
  fs::create_symlink(target, home / "Contour.cnt");
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  const std::string written = (home / "Contour.cnt").string() + " is written";
  s.expect(written).expect(written);
  w.cmdExport->press();
  w.cmdExport->press();
  // Two presses leave one header line, so the second export replaces the first instead of adding
  // to it. The offsets line is absent from the file and is looked for in the label below.
  EXPECT_EQ(readFile(home / "Contour.cnt"), road::contourHeader() + "\r\n");
  EXPECT_FALSE(fs::is_symlink(home / "Contour.cnt"));
  EXPECT_EQ(readFile(target), "precious");
  EXPECT_NE(w.lblPrint->caption().find("Pelorin -08.000"), std::string::npos);
}

TEST_F(SectionFiles, ExportFailureIsReported) {
  fs::path dir = makeProject("NH4", {{"00-000"}});
  forms::ScriptedUi s;
  frmMain& w = forms::get<frmMain>();
  ASSERT_TRUE(w.openProject(dir.string()));
  // The home folder is switched only after the project has opened, so the missing folder affects
  // the export alone.
  sys::setHomeFolder(root / "no" / "such" / "home");
  s.expect("*");
  w.cmdExport->press();
  EXPECT_EQ(s.shown().size(), 1u);
}

}  // namespace
