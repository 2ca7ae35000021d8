// A program ends once no window of it is loaded and control is back in its outermost event loop:
// each test runs the application's event loop, acts once it runs, and sees whether the loop was
// left (the program ended) or ran on until a guard left it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/qtui.h"
#include "platform/forms/window.h"

namespace {

constexpr int kRanOn = 7;

// Runs the event loop: `act` runs once the loop runs; the loop is left by the program's end
// (code 0) or, 300 ms after `act` returned, by a guard (kRanOn).
int runLoop(const std::function<void()>& act) {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kRanOn); });
  QTimer::singleShot(0, &guard, [&] {
    act();
    guard.start(300);
  });
  return QApplication::exec();
}

// The close box, or Alt+F4: the window system asks the window to close.
void closeBox(QWidget& w) {
  ASSERT_NE(w.windowHandle(), nullptr) << "a window shown";
  w.windowHandle()->close();
}

// The message box on screen now goes, as its OK would take it away, once `ms` have passed.
void takeTheBoxAwayIn(int ms) {
  QTimer::singleShot(ms, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->hide();
  });
}

struct frmFirst : forms::Window {
  forms::CommandButton* cmdOK = new forms::CommandButton("OK", body());
};
struct frmSecond : forms::Window {};
struct frmHiddenBeside : forms::Window {};
// Shown modally from frmFirst; its OK unloads the window it was opened from, then itself.
struct frmAsked : forms::Window {
  forms::CommandButton* cmdOK = new forms::CommandButton("OK", body());
  frmAsked() {
    cmdOK->onClick = [this] {
      forms::unload<frmFirst>();
      forms::unload(*this);
    };
  }
};

struct ProgramEnd : ::testing::Test {
  void TearDown() override { forms::unloadAll(); }
};

TEST_F(ProgramEnd, TheOnlyLoadedWindowClosedByItsCloseBoxEndsTheProgram) {
  forms::get<frmFirst>().show();
  EXPECT_EQ(runLoop([] { closeBox(forms::get<frmFirst>()); }), 0);
  EXPECT_FALSE(forms::isLoaded<frmFirst>());
}

// A start-up that refused (it said why in a message box, and loaded no window) ends the program as
// its loop starts, instead of leaving it waiting with nothing on screen; one that loaded a window,
// shown or hidden, runs on.
TEST_F(ProgramEnd, AStartUpThatLoadedNoWindowEndsTheProgramAsItsLoopStarts) {
  auto run = [] {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kRanOn); });
    guard.start(300);
    return forms::runProgram();
  };
  EXPECT_EQ(run(), 0);
  forms::get<frmHiddenBeside>();
  EXPECT_EQ(run(), kRanOn);
}

// A window hidden but loaded keeps the program running; a top-level widget that is no window of
// the program (the drawing window) does not, nor does a window the toolkit shows on its own.
TEST_F(ProgramEnd, AHiddenLoadedWindowKeepsTheProgramRunningAWidgetOfItsOwnDoesNot) {
  forms::get<frmHiddenBeside>();
  forms::get<frmFirst>().show();
  EXPECT_EQ(runLoop([] { closeBox(forms::get<frmFirst>()); }), kRanOn);
  EXPECT_TRUE(forms::isLoaded<frmHiddenBeside>());
  forms::unloadAll();

  QWidget drawing;
  drawing.show();
  forms::get<frmFirst>().show();
  EXPECT_EQ(runLoop([] { closeBox(forms::get<frmFirst>()); }), 0);
}

// A handler that leaves its window for the next one never ends the program on the way, whichever
// it does first, nor while a message box or a window it shows modally is still up; one that
// leaves no window ends it once it has returned.
TEST_F(ProgramEnd, AHandlerThatLeavesItsWindowForTheNextRunsOn) {
  forms::QtUi qt;
  const auto unloadFirst = [] { forms::unload<frmFirst>(); };
  const auto showSecond = [] { forms::get<frmSecond>().show(); };
  const auto message = [] {
    takeTheBoxAwayIn(50);
    forms::ui().msgBox("Project created");
  };
  const auto modal = [] {
    QTimer::singleShot(50, [] { forms::get<frmAsked>().cmdOK->press(); });
    forms::get<frmAsked>().showModal();
  };
  struct Case {
    std::string name;
    std::vector<std::function<void()>> steps;
    int left;
  } cases[] = {
      {"unloads, then shows the next", {unloadFirst, showSecond}, kRanOn},
      {"shows the next, then unloads", {showSecond, unloadFirst}, kRanOn},
      {"unloads, a message box, then shows the next", {unloadFirst, message, showSecond}, kRanOn},
      {"a modal window unloads it, then shows the next", {modal, showSecond}, kRanOn},
      {"unloads, a message box, and shows nothing", {unloadFirst, message}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmFirst& first = forms::get<frmFirst>();
    first.cmdOK->onClick = [&c] {
      for (const auto& step : c.steps) step();
    };
    first.show();
    EXPECT_EQ(runLoop([] { forms::get<frmFirst>().cmdOK->press(); }), c.left);
    EXPECT_FALSE(forms::isLoaded<frmFirst>());
    forms::unloadAll();
  }
}

// The end of a test unloads every window at once: no end follows, nor does a window unloaded in
// one run of the event loop end the next one; the rule still holds in the run after.
TEST_F(ProgramEnd, UnloadingEveryWindowAtOnceAndAnEarlierRunEndNothing) {
  forms::get<frmFirst>().show();
  EXPECT_EQ(runLoop([] { forms::unloadAll(); }), kRanOn);

  forms::get<frmFirst>().show();
  EXPECT_EQ(runLoop([] {
              forms::unload<frmFirst>();
              QCoreApplication::exit(5);
            }),
            5);
  EXPECT_EQ(runLoop([] {}), kRanOn);

  forms::get<frmFirst>().show();
  EXPECT_EQ(runLoop([] { closeBox(forms::get<frmFirst>()); }), 0);
}

}  // namespace
