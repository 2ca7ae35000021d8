// Help, about, tip of the day and the older settings dialog.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/forms/testing/scripted_ui.h"
#include "platform/sys/sys.h"
#include "shared/helpwin/helpwin.h"

namespace fs = std::filesystem;

namespace {

class HelpWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    program = fs::path(tmp.path().toStdString()) / "prog";
    fs::create_directories(program);
    sys::setProgramFolder(program);
  }
  void TearDown() override {
    forms::unloadAll();
    sys::setProgramFolder({});
  }
  void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  QTemporaryDir tmp;
  fs::path program;
};

TEST_F(HelpWindows, HelpShowsTheHtmlFileOrStaysEmpty) {
  forms::ScriptedUi s;
  EXPECT_TRUE(forms::get<frmHelp>().RTB->text().empty());
  forms::unloadAll();
  write(program / "Varnok.htm", "<html><body><h1>Chainages</h1><p>Type 02-540.</p></body></html>");
  frmHelp& h = forms::get<frmHelp>();
  EXPECT_EQ(h.caption(), "Help! Help!! Help!!!");
  EXPECT_NE(h.RTB->text().find("Type 02-540."), std::string::npos);
  EXPECT_EQ(h.RTB->text().find("<p>"), std::string::npos) << "shown as HTML, not as source";
  h.cmdOK->press();
  EXPECT_FALSE(forms::isLoaded<frmHelp>());
}

TEST_F(HelpWindows, ShippedHelpFileIsInTheProgramFolder) {
  fs::path shipped = fs::path(ROAD_PROGRAM_DIR) / "Varnok.htm";
  ASSERT_TRUE(fs::exists(shipped));
  EXPECT_NE(read(shipped).find("Setup.ini"), std::string::npos);
  EXPECT_TRUE(fs::exists(fs::path(ROAD_PROGRAM_DIR) / "TIPOFDAY.TXT"));
}

class PathGuard {
 public:
  explicit PathGuard(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathGuard() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST_F(HelpWindows, AboutShowsTitleAndVersion) {
  forms::ScriptedUi s;
  forms::setAppTitle("Carvelo");
  frmAbout& a = forms::get<frmAbout>();
  EXPECT_EQ(a.caption(), "About Carvelo");
  EXPECT_EQ(a.lblTitle->caption(), "Carvelo");
  EXPECT_EQ(a.lblVersion->caption().rfind("Version ", 0), 0u);
  EXPECT_NE(a.lblVersion->caption().find('.'), std::string::npos);
  EXPECT_EQ(a.cmdOK->caption(), "OK");
  EXPECT_EQ(a.cmdSysInfo->caption(), "&System Info...");
}

TEST_F(HelpWindows, SystemInfoUnavailableWithoutAProgram) {
  fs::path bin = program / "bin";
  fs::create_directories(bin);
  PathGuard path(bin.string());
  forms::ScriptedUi s;
  s.expect("System Information Is Unavailable At This Time");
  forms::get<frmAbout>().cmdSysInfo->press();
}

TEST_F(HelpWindows, SystemInfoStartsTheProgramFoundOnPath) {
  fs::path bin = program / "bin";
  fs::create_directories(bin);
  fs::path marker = program / "started";
  fs::path exe = bin / frmAbout::sysInfoPrograms().back();
  write(exe, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  fs::permissions(exe, fs::perms::owner_all);
  PathGuard path(bin.string() + ":/usr/bin:/bin");
  forms::ScriptedUi s;  // no message
  forms::get<frmAbout>().cmdSysInfo->press();
  for (int i = 0; i < 100 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(marker));
}

TEST_F(HelpWindows, TipsComeFromTheFileInFileOrder) {
  write(program / "TIPOFDAY.TXT", "first tip\r\nsecond tip\nthird tip\r\n");
  forms::ScriptedUi s;
  frmTip& t = forms::get<frmTip>();
  EXPECT_EQ(t.tips(), (std::vector<std::string>{"first tip", "second tip", "third tip"}));
  for (int i = 0; i < 20; ++i) {
    ASSERT_GE(t.currentTip(), 1);
    ASSERT_LE(t.currentTip(), 3);
    EXPECT_EQ(t.lblTipText->caption(), t.tips()[t.currentTip() - 1]);
    t.cmdNextTip->press();
  }
  EXPECT_EQ(t.chkLoadTipsAtStartup->value(), 1);
}

// Every draw names a tip of the file, also a draw of 1 (which the random draw can give).
TEST(TipOfTheDay, EveryDrawNamesATipOfTheFile) {
  const struct {
    std::size_t count;
    double unit;
    int tip;
  } cases[] = {{3, 0, 1}, {3, 0.34, 2}, {3, 0.999, 3}, {3, 1, 3}, {1, 1, 1}, {0, 0.5, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(frmTip::tipNumber(c.count, c.unit), c.tip) << c.count << " " << c.unit;
}

TEST_F(HelpWindows, EmptyTipFileShowsNothingAndMissingFileExplains) {
  write(program / "TIPOFDAY.TXT", "");
  {
    forms::ScriptedUi s;
    frmTip& t = forms::get<frmTip>();
    EXPECT_TRUE(t.lblTipText->caption().empty());
    t.cmdNextTip->press();
    EXPECT_TRUE(t.lblTipText->caption().empty());
  }
  forms::unloadAll();
  fs::remove(program / "TIPOFDAY.TXT");
  forms::ScriptedUi s;
  EXPECT_EQ(
      forms::get<frmTip>().lblTipText->caption().rfind("That the TIPOFDAY.TXT file was not found? \n\n", 0),
      0u);
}

TEST_F(HelpWindows, ShowTipsAtStartupChoiceIsKeptInTheProgramFolder) {
  write(program / "TIPOFDAY.TXT", "a tip\r\n");
  forms::ScriptedUi s;
  EXPECT_TRUE(frmTip::showTipsAtStartup());
  frmTip& t = forms::get<frmTip>();
  EXPECT_FALSE(fs::exists(program / kTipSettingsFileName)) << "opening stores nothing";
  t.chkLoadTipsAtStartup->setValue(0);
  EXPECT_FALSE(frmTip::showTipsAtStartup());
  EXPECT_NE(read(program / kTipSettingsFileName).find("Show Tips at Startup=0"), std::string::npos);
  forms::unloadAll();
  forms::get<frmTip>();
  EXPECT_FALSE(forms::isLoaded<frmTip>()) << "a stored 0 unloads the window at once";
  frmTip::setShowTipsAtStartup(true);
  EXPECT_TRUE(frmTip::showTipsAtStartup());
}

TEST_F(HelpWindows, OlderSettingsDialogReadsAndWritesSetupKeepingOtherLines) {
  write(program / "Setup.ini",
        "c00-5\r\nArea2\r\nGRLD\r\nSGRL1\r\nIncr50\r\nDigt1\r\nGSlp0\r\nTmpl15\r\nNilQ0\r\n");
  forms::ScriptedUi s;
  frmSettings& w = forms::get<frmSettings>();
  EXPECT_EQ(w.caption(), "Settings..");
  EXPECT_EQ(w.txtCol[0].text(), "5");
  EXPECT_TRUE(w.optArea[2].value());
  EXPECT_EQ(w.chkGLD->value(), 1);
  EXPECT_EQ(w.chkSameGrl->value(), 1);
  EXPECT_EQ(w.txtCIncr->text(), "50");
  EXPECT_EQ(w.cboDigit->text(), "1");
  w.txtCol[6].setText("ByBlock");
  w.cmdOK->press();
  EXPECT_TRUE(forms::isLoaded<frmSettings>()) << "the window stays open";
  EXPECT_EQ(
      read(program / "Setup.ini"),
      "c00-5\r\nc01-ByLayer\r\nc02-ByLayer\r\nc03-ByLayer\r\nc04-ByLayer\r\nc05-ByLayer\r\nc06-ByBlock\r\n"
      "Incr50\r\nArea2\r\nFRLD0\r\nGRLD1\r\nDigt1\r\nSGRL1\r\nGSlp0\r\nTmpl15\r\nNilQ0\r\n");
}

TEST_F(HelpWindows, OlderSettingsDialogWithoutFileKeepsDesignValues) {
  forms::ScriptedUi s;
  frmSettings& w = forms::get<frmSettings>();
  EXPECT_EQ(w.txtCol[3].text(), "ByLayer");
  EXPECT_EQ(w.txtCIncr->text(), "25");
}

TEST_F(HelpWindows, ToolsWindowButtons) {
  forms::ScriptedUi s;
  frmTools& t = forms::get<frmTools>();
  EXPECT_EQ(t.caption(), "Tools.");
  EXPECT_EQ(t.cmdHor->caption(), "Horizontal Curve");
  EXPECT_EQ(t.cmdSuper->caption(), "SuperElevation");
}

TEST_F(HelpWindows, ToolsWindowButtonsRunTheirHooksAndAreDisabledWithoutOne) {
  forms::ScriptedUi s;
  using Hook = std::function<void()>& (*)();
  const std::pair<forms::CommandButton * frmTools::*, Hook> buttons[] = {
      {&frmTools::cmdHor, &frmTools::horizontalCurveWindowHook},
      {&frmTools::cmdSuper, &frmTools::designTablesWindowHook},
      {&frmTools::cmdLayers, &frmTools::layersWindowHook}};
  for (auto [button, hook] : buttons) {
    int runs = 0;
    hook() = [&runs] { ++runs; };
    frmTools& t = forms::get<frmTools>();
    EXPECT_TRUE((t.*button)->isEnabled()) << (t.*button)->caption();
    (t.*button)->press();
    EXPECT_EQ(runs, 1) << (t.*button)->caption();
    for (auto [other, otherHook] : buttons) {
      if (other == button) continue;
      EXPECT_FALSE((t.*other)->isEnabled()) << (t.*other)->caption();
    }
    hook() = nullptr;
    forms::unload(t);
  }
}

}  // namespace
