// The close box (or Alt+F4) of every window that can be a program's only loaded one, in each of
// the three programs, with the programs' own ending: the start-up chain runs in the event loop,
// one step a turn, up to the window, which the window system then asks to close. The program ends
// (its event loop is left), or shows the window it goes back to; it never runs on without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fieldbook/frmgrl.h"
#include "fieldbook/frmsplash.h"
#include "fieldbook/mdltools.h"
#include "platform/cad/application.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/forms/window.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/wiring.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/infosis.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/helpwin/helpwin.h"
#include "shared/windows/login_window.h"
#include "shared/windows/program.h"
#include "tests/roaddesign/integration/carvelo_wiring.h"
#include "tests/roaddesign/integration/shipped_folders.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRanOn = 7;

template <class T>
forms::Window* loadedWindow() {
  return forms::isLoaded<T>() ? &forms::get<T>() : nullptr;
}

class ProgramsFixture : public ShippedFolders {
 public:
  ProgramsFixture() {
    make({"Rod.mdb", "rod.dxf", "rod1.dxf", "grl.mdb", "main.mdb", "suprt.dll", "fnt.fnt", "dbkeys.ini"},
         {"Rod.mdb", "rod.dxf", "rod1.dxf", "grl.mdb", "main.mdb", "suprt.dll"});
    saved_ = fs::current_path();
    helpFile_ = frmHelp::helpFile();
    missingHelp_ = frmHelp::missingMessage();
    // The programs' own ending: every window unloaded and the event loop left.
    sharedwin::endProgramHook() = [] { forms::endProgram(); };
    road::exitProgram = [] { forms::endProgram(); };
    road::connectChooserAndMainWindow();
  }
  ~ProgramsFixture() {
    endCarvelo();
    tostavi::closeStation();
    sharedwin::frmLogin::drawingNote() = true;
    frmHelp::helpFile() = helpFile_;
    frmHelp::missingMessage() = missingHelp_;
    fs::current_path(saved_);
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }

  forms::ScriptedUi ui;

 private:
  fs::path saved_;
  std::string helpFile_, missingHelp_;
};

using Step = std::function<void(ProgramsFixture&)>;

// Runs the programs' event loop: each step in a turn of its own, 20 ms after the one before
// returned, so that the program could end between any two; then the loop runs on for 300 ms.
// Returns 0 when the program ended, kRanOn when it ran on; `done` counts the steps run.
int runSteps(ProgramsFixture& f, const std::vector<Step>& steps, size_t& done) {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kRanOn); });
  done = 0;
  std::function<void()> turn = [&] {
    if (done == steps.size()) {
      guard.start(300);
      return;
    }
    steps[done](f);
    ++done;
    QTimer::singleShot(20, &guard, turn);
  };
  QTimer::singleShot(0, &guard, turn);
  return QApplication::exec();
}

// --- the steps of the start-up chains ----------------------------------------------------------

void lendrikStarts(ProgramsFixture&) { fieldbook::Main(); }
void lendrikVersionTicks(ProgramsFixture&) { forms::get<fieldbook::frmSplash>().Timer1_Timer(); }
void lendrikInformationOK(ProgramsFixture&) {
  fieldbook::frmStart& info = forms::get<fieldbook::frmStart>();
  info.tim_Timer();
  info.cmdOK->press();
}
void logsIn(ProgramsFixture&) {
  sharedwin::frmLogin& login = forms::get<sharedwin::frmLogin>();
  login.txtPassword->setText("road");
  login.cmdOK->press();
}
void lendrikBookChanges(ProgramsFixture& f) {
  forms::get<fieldbook::frmGrl>().Changed = true;
  f.ui.answer("Do you want to Save the changes you made to this file", forms::Answer::Cancel);
}
void carveloStarts(ProgramsFixture&) { road::Main(); }
void carveloNew(ProgramsFixture&) { forms::get<road::frmOpen>().cmdNew->press(); }
void carveloCreatesNH4(ProgramsFixture&) {
  road::frmInfosis& info = forms::get<road::frmInfosis>();
  info.txtPath->setText("NH4");
  info.txtPName->setText("Ring Road");
  info.cmdOK->press();
}
void tostaviStarts(ProgramsFixture&) { ASSERT_TRUE(tostavi::Main()); }
void tostaviVersionTicks(ProgramsFixture&) { forms::get<tostavi::frmSplash>().Timer1_Timer(); }

struct Row {
  std::string name;
  std::vector<Step> chain;         // from the start to the window
  forms::Window* (*window)();      // the window closed
  forms::Window* (*shownAfter)();  // the window shown after the close; null: the program ends
};

std::vector<Row> closeBoxRows() {
  const std::vector<Step> lendrikLogin = {lendrikStarts, lendrikVersionTicks, lendrikInformationOK};
  const std::vector<Step> lendrikBook = {lendrikStarts, lendrikVersionTicks, lendrikInformationOK, logsIn};
  return {
      {"LendrikVersionScreen", {lendrikStarts}, loadedWindow<fieldbook::frmSplash>, nullptr},
      {"LendrikInformationScreen",
       {lendrikStarts, lendrikVersionTicks},
       loadedWindow<fieldbook::frmStart>,
       nullptr},
      {"LendrikLogin", lendrikLogin, loadedWindow<sharedwin::frmLogin>, nullptr},
      {"LendrikFieldBookUnchanged", lendrikBook, loadedWindow<fieldbook::frmGrl>, nullptr},
      {"LendrikFieldBookChangedAndTheQuestionCancelled",
       {lendrikStarts, lendrikVersionTicks, lendrikInformationOK, logsIn, lendrikBookChanges},
       loadedWindow<fieldbook::frmGrl>,
       loadedWindow<fieldbook::frmGrl>},
      {"CarveloLogin", {carveloStarts}, loadedWindow<sharedwin::frmLogin>, nullptr},
      {"CarveloChooser", {carveloStarts, logsIn}, loadedWindow<road::frmOpen>, nullptr},
      {"CarveloProjectInformationAfterNew",
       {carveloStarts, logsIn, carveloNew},
       loadedWindow<road::frmInfosis>,
       nullptr},
      {"CarveloMainWindowGoesBackToTheChooser",
       {carveloStarts, logsIn, carveloNew, carveloCreatesNH4},
       loadedWindow<frmMain>,
       loadedWindow<road::frmOpen>},
      {"TostaviVersionScreen", {tostaviStarts}, loadedWindow<tostavi::frmSplash>, nullptr},
      {"TostaviWorkingWindow",
       {tostaviStarts, tostaviVersionTicks},
       loadedWindow<tostavi::frmTostn>,
       nullptr},
  };
}

// Each row starts from fresh program and home folders.
TEST(CloseBox, EveryFirstScreenAndMainWindowEndsTheProgramOrShowsTheWindowItGoesBackTo) {
  for (const Row& row : closeBoxRows()) {
    SCOPED_TRACE(row.name);
    ProgramsFixture f;
    bool closed = false;
    std::vector<Step> steps = row.chain;
    steps.push_back([&](ProgramsFixture&) {
      forms::Window* w = row.window();
      ASSERT_NE(w, nullptr) << "the chain leads to the window";
      ASSERT_TRUE(w->isVisible());
      ASSERT_NE(w->windowHandle(), nullptr);
      closed = true;
      w->windowHandle()->close();  // as the window manager asks, for the close box or Alt+F4
    });
    size_t done = 0;
    const int left = runSteps(f, steps, done);
    EXPECT_EQ(done, steps.size()) << "the start-up chain ran through without ending the program";
    EXPECT_TRUE(closed);
    if (row.shownAfter) {
      EXPECT_EQ(left, kRanOn) << "the program runs on";
      forms::Window* after = row.shownAfter();
      EXPECT_TRUE(after && after->isVisible());
    } else {
      EXPECT_EQ(left, 0) << "the program ended";
    }
    EXPECT_TRUE(f.ui.scriptDone());
  }
}

}  // namespace
