/*
 * Checks that showing a workbook saves it first and then hands the saved file to a launcher, and
 * that the desktop launcher picks and starts the right program. The tests of show() swap in a
 * launcher that records paths and starts nothing. The desktop launcher tests do start processes,
 * but these are small scripts in a temporary folder that stands in for PATH. The launcher and PATH
 * are both shared by the whole process, so each is put back when its test ends.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <fstream>
#include <vector>

#include "platform/sheet/show.h"
#include "tests/platform/sheet/zip_fixture.h"

namespace {

using sheet_test::TempDir;

// Installs a recording launcher for the test's scope and puts the earlier one back after.
class RecordingLauncher {
 public:
  // The return value `starts` plays the part of "a program was started". The lambda holds `this`,
  // so the recorder has to stay in place for as long as it is installed.
  explicit RecordingLauncher(bool starts) {
    previous_ = sheet::setLauncher([this, starts](const std::filesystem::path& f) {
      opened.push_back(f);
      return starts;
    });
  }
  // The body runs before the members are destroyed, so the lambda is uninstalled while `opened`
  // still exists.
  ~RecordingLauncher() { sheet::setLauncher(std::move(previous_)); }
  std::vector<std::filesystem::path> opened;

 private:
  sheet::Launcher previous_;
};

TEST(sheet_Show, SavesThenOpensTheSavedFile) {
  TempDir dir;
  RecordingLauncher launcher(true);
  sheet::Workbook book;
  book.activeSheet().cell("A1").setValue("Bearing Statement");
  const auto shown = sheet::show(book, dir / "BearingStmt");
  ASSERT_TRUE(shown.save) << shown.save.error;
  EXPECT_TRUE(shown.opened);
  EXPECT_EQ(launcher.opened, std::vector<std::filesystem::path>{dir / "BearingStmt.xlsx"});
  EXPECT_TRUE(std::filesystem::exists(dir / "BearingStmt.xlsx"));
  EXPECT_EQ(shown.message(), (dir / "BearingStmt.xlsx").string() + " is written")
      << "said even when a program was started: it may not take the file";
}

TEST(sheet_Show, NoProgramOrNoSaveIsReportedWithTheFileName) {
  TempDir dir;
  {
    // Each recorder has its own block, so the first is uninstalled before the second goes in.
    RecordingLauncher launcher(false);
    const auto shown = sheet::show(sheet::Workbook(), dir / "book");
    EXPECT_TRUE(shown.save);
    EXPECT_FALSE(shown.opened);
    EXPECT_NE(shown.message().find((dir / "book.xlsx").string()), std::string::npos);
  }
  {
    // This launcher would report success, so only the failed save can keep `opened` false.
    RecordingLauncher launcher(true);
    const auto shown = sheet::show(sheet::Workbook(), dir / "missing" / "book");
    EXPECT_FALSE(shown.save);
    EXPECT_FALSE(shown.opened);
    EXPECT_TRUE(launcher.opened.empty()) << "nothing is opened when the save failed";
    EXPECT_NE(shown.message().find((dir / "missing" / "book.xlsx").string()), std::string::npos);
  }
}

// The desktop launcher against stand-in programs on a private search path.
class sheet_DesktopLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPath_ = qgetenv("PATH");
    // PATH is replaced, not extended, so programs installed on the machine cannot be found.
    qputenv("PATH", QByteArray::fromStdString(dir.path().string()));
  }
  void TearDown() override { qputenv("PATH", savedPath_); }

  // A stand-in program that writes its arguments, one a line, to a file.
  std::filesystem::path fakeProgram(const std::string& name) {
    const auto out = dir / (name + ".args");
    const auto program = dir / name;
    // The script writes to a ".tmp" file and then renames it, so waitFor, which watches for the
    // final name, never reads half the arguments. mv needs its full path because PATH holds only
    // the test folder.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                           << ".tmp'\n/bin/mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return out;
  }

  // The launched program runs on its own, so its output is polled for up to 5 seconds. If it never
  // comes, readText gives an empty string and the comparison fails instead of hanging.
  static std::string waitFor(const std::filesystem::path& file) {
    QElapsedTimer t;
    t.start();
    while (!std::filesystem::exists(file) && t.elapsed() < 5000) QThread::msleep(10);
    return sheet_test::readText(file);
  }

  TempDir dir;

 private:
  QByteArray savedPath_;
};

TEST_F(sheet_DesktopLauncher, NoProgramOnThePathOpensNothing) {
  EXPECT_FALSE(sheet::desktopLauncher(dir / "book.xlsx"));
}

TEST_F(sheet_DesktopLauncher, TheFileGoesAsOneArgumentWithoutAShell) {
  const auto xdgArgs = fakeProgram("xdg-open");
  const auto officeArgs = fakeProgram("libreoffice");
  // A shell would split this name at the spaces and semicolon and run the touch command. Passed as
  // one argument, it gives exactly one line in the script's output.
  const auto file = dir / "Ring Road; $(touch hacked) 'x'.xlsx";
  ASSERT_TRUE(sheet::desktopLauncher(file));
  EXPECT_EQ(waitFor(xdgArgs), file.string() + "\n") << "xdg-open is preferred";
  EXPECT_FALSE(std::filesystem::exists(officeArgs));
  // A relative "hacked" would land in the working folder if the substitution had run.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "hacked"));
}

TEST_F(sheet_DesktopLauncher, FallsBackToTheOfficeProgram) {
  // With no xdg-open in the folder, the second choice has to be taken.
  const auto officeArgs = fakeProgram("libreoffice");
  ASSERT_TRUE(sheet::desktopLauncher(dir / "EarthWork.xlsx"));
  EXPECT_EQ(waitFor(officeArgs), (dir / "EarthWork.xlsx").string() + "\n");
}

}  // namespace
